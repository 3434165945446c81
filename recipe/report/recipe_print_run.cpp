// The print run: the current recipe, the marked recipes on pages or cards, and a whole
// cookbook with heading pages, page furniture and a table of contents.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <strings.h>

#include "recipe/recipe_text.h"
#include "recipe/report/recipe_html.h"
#include "recipe/report/recipe_print_job.h"
#include "storage/util/sorter.h"

namespace recipe {

using reports::TBaseReport;

namespace {

// Field widths of a selection line: 70 + 15 + 7 make the 92 characters of kSelectionLineLength.
// The reference therefore starts at offset 85, which is where SelectionRef reads it.
constexpr int kNameField = 70, kSortField = 15, kRefField = 7;
constexpr int kTocPageField = 5;
constexpr int kTocIndent = 4;
constexpr std::size_t kHeadingMax = 20;
// A sort record is one byte longer than a line. After the memset, a 92-character line copied into
// it still ends in a NUL.
constexpr int kSortRecord = kSelectionLineLength + 1;
constexpr int kSortCapacity = 9999;
constexpr int kHeadingLinesFirst = 4, kHeadingLinesLater = 6;
constexpr double kTocTabs[4] = {0.25, 0.25, 3.5, 1.0};
constexpr double kCellMargin = 8;

// Pad also cuts longer text: resize turns a 75-character name into its first 70 characters.
std::string Pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// Too-long text keeps its last n characters: "12345678" in 7 gives "2345678", while "42" gives
// five blanks and "42".
std::string RightAligned(const std::string& s, std::size_t n) {
  return s.size() >= n ? s.substr(s.size() - n) : std::string(n - s.size(), ' ') + s;
}

// Compares case-insensitively over the whole record: sort field, then name, then reference.
// References compare in numeric order because shorter numbers are padded with blanks, which sort
// below digits.
int CompareLines(const void* a, const void* b) {
  return strncasecmp(static_cast<const char*>(a), static_cast<const char*>(b), kSortRecord);
}

bool BlankText(std::string_view s) { return TrimText(s).empty(); }

// The heading is the trimmed category when sorting by category and the main ingredient for the
// other sorts. PrintBook asks for one only when the sort is not by name.
std::string SortHeading(const storage::TRecipeRec& recipe, BookSort sort) {
  return TrimText(sort == BookSort::Category ? recipe.Category.view() : recipe.MainIng.view());
}

}  // namespace

// Example, category sort with category "Soups", name "Minestrone" and reference 42: "Soups" padded
// to 15, "Minestrone" padded to 70, then "     42", 92 characters in all.
std::string SelectionLine(const storage::TRecipeRec& recipe, std::int32_t ref, BookSort sort) {
  const std::string name = Pad(recipe.RecipeName.str(), kNameField);
  std::string line;
  switch (sort) {
    case BookSort::Name: line = name + Pad(recipe.Category.str(), kSortField); break;
    case BookSort::Category: line = Pad(recipe.Category.str(), kSortField) + name; break;
    case BookSort::MainIngredient: line = Pad(recipe.MainIng.str(), kSortField) + name; break;
  }
  return line + RightAligned(std::to_string(ref), kRefField);
}

// A short line, an empty field or one with anything but digits (a sign included) gives 0, which
// every caller skips as no recipe.
std::int32_t SelectionRef(const std::string& line) {
  if (line.size() < kSelectionLineLength) return 0;
  const std::string field = TrimText(line.substr(kNameField + kSortField, kRefField));
  if (field.empty() || field.find_first_not_of("0123456789") != std::string::npos) return 0;
  return static_cast<std::int32_t>(std::stol(field));
}

// Gives 4 + 70 + 5 = 79 characters. The four leading blanks are what PrintToc uses to tell an
// entry from a heading.
std::string TocEntryLine(const std::string& name, int page) {
  return std::string(kTocIndent, ' ') + Pad(name, kNameField) + RightAligned(std::to_string(page), kTocPageField);
}

// ---- work files

bool RecipePrintJob::WriteSelectionFile(BookRecipes which) {
  // The file is rewritten on each run. References of 0, or ones Fetch cannot read, are skipped, so
  // the "n of total" count can end below total.
  std::ofstream out(SelectionFile1(), std::ios::binary | std::ios::trunc);
  if (!out) {
    if (Host.Message) Host.Message(kMsgUnableWriteIntermediate);
    return false;
  }
  const std::vector<std::int32_t> refs = Selection ? Selection(which) : std::vector<std::int32_t>{};
  const int total = static_cast<int>(refs.size());
  int n = 0;
  storage::TRecipeRec recipe;
  for (std::int32_t ref : refs) {
    if (ref == 0 || !Fetch || !Fetch(ref, recipe)) continue;
    ++n;
    if (Host.Status)
      Host.Status(which == BookRecipes::Marked ? "Writing out " + std::to_string(n) + " of " + std::to_string(total)
                                               : "Writing out " + std::to_string(n) + ".");
    out << SelectionLine(recipe, ref, Book.Sort) << "\r\n";
  }
  out.close();
  if (Host.Status) Host.Status("Step 1 file created...");
  // Reading the stream after close reports a failed write or close as false.
  return bool(out);
}

// Each line of recipe.1 becomes a fixed record for the sorter, which is sized for 9999 records.
// The sorted records are written back as CR LF lines to recipe.2.
bool RecipePrintJob::SortSelectionFile() {
  if (Host.Status) Host.Status("Sorting...");
  std::ifstream in(SelectionFile1(), std::ios::binary);
  if (!in) return false;
  storage::TStSorterOptions options;
  options.workFolder = WorkFolder;
  storage::TStSorter sorter(storage::SortMemoryNeeded(kSortRecord, kSortCapacity), kSortRecord, options);
  sorter.SetCompare(CompareLines);
  std::string line;
  char record[kSortRecord];
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Zeroing the record first leaves a shorter line ending in NULs. The comparison and the
    // strnlen on output then stop at the line's end.
    std::memset(record, 0, sizeof record);
    std::memcpy(record, line.data(), std::min<std::size_t>(line.size(), kSelectionLineLength));
    sorter.Put(record);
  }
  std::ofstream out(SelectionFile2(), std::ios::binary | std::ios::trunc);
  if (!out) return false;
  while (sorter.Get(record)) out << std::string(record, strnlen(record, kSelectionLineLength)) << "\r\n";
  out.close();
  return bool(out);
}

// ---- the run

bool RecipePrintJob::LoadMarkedRecipe(int n, storage::TRecipeRec& recipe) {
  // n counts only the non-zero marks, from 1, in table order: with Marks {0, 17, 0, 23}, n = 2
  // reads 23. A missing mark or failed read leaves an empty record, with only the directions end
  // marker, and returns false.
  int used = 0;
  for (std::int32_t ref : Marks) {
    if (ref == 0 || ++used != n) continue;
    if (Fetch && Fetch(ref, recipe)) return true;
    break;
  }
  recipe = storage::TRecipeRec{};
  recipe.PrepLen = 1;
  recipe.Directions[0] = storage::kDirectionsEnd;
  return false;
}

// Prints the contents on the second pass of a book, always in page layout. The card or page mode
// is restored at the end.
void RecipePrintJob::PrintToc() {
  std::ifstream toc(TocFile(), std::ios::binary);
  if (!toc) toc.open(TocFile(), std::ios::binary);
  if (!toc) {
    if (Host.Message) Host.Message(kMsgUnableToc);
    StopBook();
    return;
  }
  const PaperMode paper = Paper;
  Paper = PaperMode::Page;
  SetCardMargins(*r_);
  Home();
  UseFont(2, sizes_.Detail);
  ApplyFontStyle(2);
  // Headings in the first cell; names in the second, page numbers in the fourth, so that
  // every output keeps them apart (an RTF file as tabs).
  r_->ClearTabs();
  r_->SetTab(r_->SectionLeft(), reports::pjLeft, kTocTabs[0] * ColumnUnit, kCellMargin, reports::blNone, 0);
  for (int i = 1; i < 4; ++i) r_->SetTab(-1, reports::pjLeft, kTocTabs[i] * ColumnUnit, kCellMargin, reports::blNone, 0);
  std::string line, heading;
  while (std::getline(toc, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Lines without the four-blank indent are headings. The empty line kept between headings only
    // advances a line.
    if (line.compare(0, kTocIndent, std::string(kTocIndent, ' ')) != 0) {
      if (!TrimText(line).empty()) {
        // A heading with two lines or fewer left on the page moves to a new page, so it is not
        // left alone at the bottom.
        if (r_->LinesLeft() <= 2) {
          r_->NewPage();
          Home();
        }
        heading = TrimText(line).substr(0, kHeadingMax);
        r_->Print("\t" + heading);
      }
    } else {
      const std::string name = TrimText(line.substr(kTocIndent, kNameField));
      // The page number is whatever follows column 74, trimmed. A shorter line gives an empty page
      // number.
      const std::string page = line.size() > kTocIndent + kNameField ? TrimText(line.substr(kTocIndent + kNameField)) : "";
      r_->Print("\t\t" + name + "\t\t" + page);
    }
    r_->NewLine();
    // On a page break in a category or main-ingredient sort, the current heading is repeated with
    // "(cont.)" at the top of the new page.
    if (r_->LinesLeft() < 1) {
      r_->NewPage();
      Home();
      if (Book.Sort != BookSort::Name && !heading.empty()) {
        r_->Print("\t" + heading + "  (cont.)");
        r_->NewLine();
      }
    }
  }
  r_->ClearTabs();
  // The contents end on their own page. pageFresh_ keeps the first recipe from starting yet
  // another one.
  r_->NewPage();
  pageFresh_ = true;
  Paper = paper;
}

// Called from the report's OnPrint. It resets the per-run answers and state, prints the contents
// first on a contents pass, then sends the run to the current or marked recipes, the cards, or the
// book.
void RecipePrintJob::PrintMarkedRecipes(TBaseReport& report) {
  r_ = &report;
  report.SetLineHeightMethod(reports::lhmFont);
  cardAnswers_.clear();
  pictureAnswers_.clear();
  html_.reset();
  pageFresh_ = true;
  drawing_ = true;
  stopped_ = false;
  ComputeSizes();
  if (TocPass) {
    PrintToc();
    if (report.Aborted()) return;
  }
  PageNumber = 1;
  IndexAnchor = 1;
  BookEntries.clear();
  const bool marks = std::any_of(Marks.begin(), Marks.end(), [](std::int32_t ref) { return ref != 0; });
  if (SingleRun) {
    // The question is put only when there are marks and asking is allowed or no answer is kept.
    // Otherwise the kept answer is reused, so a rebuild lays out the same recipes.
    const bool asked = marks && (AskQuantities || !AllMarkedAnswer);
    if (asked) AllMarkedAnswer = Host.Ask && Host.Ask(kAskAllMarked);
    AllMarked = marks && AllMarkedAnswer.value_or(false);
    const int count = static_cast<int>(std::count_if(Marks.begin(), Marks.end(), [](std::int32_t ref) { return ref != 0; }));
    // Card runs take at most six marked recipes. With more, the run falls back to the current
    // recipe, and the message appears only when the question was just asked.
    if (AllMarked && Paper != PaperMode::Page && count > kMaxCardMarks) {
      if (asked && Host.Message) Host.Message(kMsgTooManyCards);
      AllMarked = false;
    }
    if (AllMarked && Paper != PaperMode::Page) PrintCardRun();
    else PrintSingleRun();
    return;
  }
  PrintBook();
}

// Example: a cookbook path ending in "\books\Family.rcp" gives "Family". A name that starts with
// its only dot keeps it.
std::string RecipePrintJob::DocumentTitle() const {
  if (!AllMarked) return TrimText(Current.RecipeName.view());
  const std::string& path = Settings.CookbookPath;
  const std::size_t slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

void RecipePrintJob::PrintSingleRun() {
  if (!AllMarked) {
    SetCardMargins(*r_);
    LayoutRecipePage(*r_, Current, 0);
    return;
  }
  if (HtmlOutput) {
    std::vector<std::string> names;
    storage::TRecipeRec marked;
    for (std::int32_t ref : Marks)
      if (ref != 0 && Fetch && Fetch(ref, marked)) names.push_back(marked.RecipeName.str());
    HtmlWriter().WriteIndex(names, HtmlPageStamp(r_->StartDate, r_->StartTime));
  }
  SetCardMargins(*r_);
  Home();
  bool first = true;
  storage::TRecipeRec recipe;
  for (std::int32_t ref : Marks) {
    if (ref == 0 || !Fetch || !Fetch(ref, recipe)) continue;
    if (!first && !HtmlOutput) {
      // With MultiplePerPage, the next recipe follows two blank lines when the lines left cover
      // its own lines plus those two. Otherwise the page is finished.
      if (Settings.MultiplePerPage && r_->LinesLeft() >= LinesNeeded(*r_, recipe) + 2) {
        r_->NewLine();
        r_->NewLine();
      } else {
        FinishPage();
      }
    }
    first = false;
    LayoutRecipePage(*r_, recipe, 0);
    if (HtmlOutput) ++IndexAnchor;
  }
}

// The marked recipes are laid out in groups of one sheet each: three cards on a 3x5 sheet, two on
// a 4x6 sheet.
void RecipePrintJob::PrintCardRun() {
  if (Host.Busy) Host.Busy(true);
  const int perSheet = Paper == PaperMode::Card3x5 ? 3 : 2;
  std::vector<int> marks;  // mark numbers in table order
  for (int n = 1; n <= static_cast<int>(std::count_if(Marks.begin(), Marks.end(), [](std::int32_t ref) { return ref != 0; })); ++n)
    marks.push_back(n);
  int sheets = 0;
  const int startPosition = CardPosition;
  std::size_t next = 0;
  for (bool firstGroup = true; next < marks.size(); firstGroup = false) {
    // The first group starts at the chosen card, later groups at the top.
    std::vector<std::pair<int, storage::TRecipeRec>> group;  // card position, recipe
    // Slots map to card positions: on 3x5, slot s is position s + 1; on 4x6, slot 0 is position 1
    // and slot 1 is position 3. Example: 3x5 starting at card 2 with five marks puts marks 1 and 2
    // at positions 2 and 3, and marks 3 to 5 on the next sheet.
    int slot = firstGroup ? (Paper == PaperMode::Card4x6 ? (startPosition == 1 ? 0 : 1) : startPosition - 1) : 0;
    for (; slot < perSheet && next < marks.size(); ++slot) {
      storage::TRecipeRec recipe;
      LoadMarkedRecipe(marks[next++], recipe);
      // A mark that cannot be read still uses up its slot, which stays empty.
      if (BlankText(recipe.RecipeName.view())) continue;
      group.emplace_back(Paper == PaperMode::Card4x6 ? (slot == 0 ? 1 : 3) : slot + 1, recipe);
    }
    // How many cards the longest recipe of the group takes: that many sheets, and never an
    // empty one after them.
    int passes = 0;
    // The pass that draws nothing counts each recipe's cards into cardCounter_. The group takes as
    // many sheets as its longest recipe, capped at 20.
    for (const auto& [position, recipe] : group) {
      CardPosition = position;
      drawing_ = false;
      SetCardMargins(*r_);
      Home();
      LayoutRecipePage(*r_, recipe, kDryCardPass);
      passes = std::max(passes, std::min(cardCounter_, kMaxCardPasses));
    }
    for (int pass = 1; pass <= passes; ++pass) {
      // Only sheets after the first start a new page, so no empty sheet comes first.
      if (sheets > 0) r_->NewPage();
      ++sheets;
      pageFresh_ = true;
      for (const auto& [position, recipe] : group) {
        CardPosition = position;
        drawing_ = pass == 1;
        SetCardMargins(*r_);
        Home();
        LayoutRecipePage(*r_, recipe, pass);
      }
    }
  }
  CardPosition = startPosition;
  PageNumber = sheets - 1;
  if (Host.Busy) Host.Busy(false);
}

// Finishes a started page and centres the heading after 4 blank lines for the first heading, 6 for
// later ones. It writes the heading to the contents file and finishes its page, so recipes start
// on the next one.
void RecipePrintJob::HeadingPage(const std::string& heading, bool first, std::ofstream* toc) {
  if (!pageFresh_) FinishPage();
  UseFont(1, ModeFont(1).Size);
  ApplyFontStyle(1);
  Home();
  for (int i = 0; i < (first ? kHeadingLinesFirst : kHeadingLinesLater); ++i) r_->NewLine();
  r_->PrintCenter(heading, r_->PageWidth() / 2, r_->YPos());
  pageFresh_ = false;
  if (toc) {
    if (!first) *toc << "\r\n";
    *toc << heading << "\r\n";
  }
  FinishPage();
}

void RecipePrintJob::PrintBook() {
  // A folder under the name opens as a stream that reads nothing: an empty book.
  std::ifstream in;
  // The sorted file recipe.2 gives the book its recipe order.
  if (std::filesystem::is_regular_file(SelectionFile2())) in.open(SelectionFile2(), std::ios::binary);
  if (!in.is_open()) {
    if (Host.Message) Host.Message(kMsgUnableIntermediate);
    StopBook();
    return;
  }
  std::ofstream toc;
  std::ofstream* tocOut = nullptr;
  // A contents file that fails to open only leaves the contents without entries; the book prints
  // on.
  if (Book.TableOfContents) {
    toc.open(TocFile(), std::ios::binary | std::ios::trunc);
    if (toc) tocOut = &toc;
  }
  SetCardMargins(*r_);
  Home();
  PrintPageHeader();
  const bool breaks = Book.BreakOnSort && Book.Sort != BookSort::Name;
  // Lines kept free for the page furniture, 2 each for page numbers, header and footer when
  // present. Page numbers with a footer keep 4.
  const int extra = (Book.PageNumbers ? 2 : 0) + (TrimText(Book.Header).empty() ? 0 : 2) +
                    (TrimText(Book.Footer).empty() ? 0 : 2);
  std::string line, lastHeading;
  bool firstRecipe = true, pageDue = false;
  storage::TRecipeRec recipe;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::int32_t ref = SelectionRef(line);
    if (ref == 0 || !Fetch || !Fetch(ref, recipe)) continue;
    if (breaks) {
      const std::string heading = SortHeading(recipe, Book.Sort).substr(0, kHeadingMax);
      // A new heading page comes with the first recipe or whenever the trimmed heading changes.
      // That page is already finished, so any page break due is dropped.
      if (firstRecipe || heading != lastHeading) {
        HeadingPage(heading, firstRecipe, tocOut);
        lastHeading = heading;
        pageDue = false;
      }
    }
    // Without MultiplePerPage each recipe starts a new page, but the break is taken only when a
    // next recipe is there, so no empty page trails the book.
    if (pageDue) {
      FinishPage();
      pageDue = false;
    } else if (Settings.MultiplePerPage && !pageFresh_) {
      if (LinesNeeded(*r_, recipe) + extra > r_->LinesLeft()) FinishPage();
      else {
        r_->NewLine();
        r_->NewLine();
      }
    }
    firstRecipe = false;
    LayoutRecipePage(*r_, recipe, 0);
    // LayoutRecipePage has set RecipeStartPage to the page this recipe began on.
    const int startPage = RecipeStartPage;
    BookEntries.emplace_back(TrimText(recipe.RecipeName.view()), startPage);
    // The contents name the page where the recipe begins.
    if (tocOut) *tocOut << TocEntryLine(recipe.RecipeName.str(), startPage) << "\r\n";
    if (!Settings.MultiplePerPage) pageDue = true;
  }
  // The last page gets its footer and page number here, since no later recipe finishes it.
  PrintPageFooter();
  PrintPageNumber();
}

void RecipePrintJob::BuildBookReport(TBaseReport& report) {
  if (Host.Status) Host.Status("Building Report...");
  // SingleRun is false only for this call, which makes PrintMarkedRecipes print the book.
  SingleRun = false;
  PrintMarkedRecipes(report);
  SingleRun = true;
  if (Host.Status) Host.Status("Idle...");
}

void RecipePrintJob::CreateBookPrint(TBaseReport& report) {
  // The work files are written and sorted only on the first pass; the contents pass reuses
  // recipe.2. r_ is set before StopBook because StopBook aborts through it.
  if (!TocPass) {
    if (!WriteSelectionFile(Book.Which) || !SortSelectionFile()) {
      if (Host.Message) Host.Message(kMsgUnableIntermediate);
      r_ = &report;
      StopBook();
      return;
    }
  }
  BuildBookReport(report);
}

void RecipePrintJob::StopBook() {
  bookStopped_ = true;
  r_->Abort();
}

// The second run switches TableOfContents off, so PrintBook does not reopen recipe.toc while
// PrintToc reads it. It sets TocPass so the contents print first; both are restored afterwards.
bool RecipePrintJob::RunBook(const std::function<void()>& execute) {
  bookStopped_ = false;
  TocPass = false;
  execute();
  // A book that stopped (its failure told) gets no contents: they would be an earlier
  // run's.
  if (!Book.TableOfContents || bookStopped_) return !bookStopped_;
  Book.TableOfContents = false;
  TocPass = true;
  execute();
  Book.TableOfContents = true;
  TocPass = false;
  return !bookStopped_;
}

}  // namespace recipe
