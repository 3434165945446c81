// The layout of one recipe on a page or an index card.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "recipe/recipe_text.h"
#include "recipe/report/recipe_html.h"
#include "recipe/report/recipe_print_job.h"
#include "reports/report_bitmap.h"

namespace recipe {

using reports::TBaseReport;

namespace {

// Font sizes per inch of the page's longer side when AutoSize is on, for portrait (height) and
// landscape (width); ComputeSizes multiplies by the side and rounds.
constexpr double kTitlePerInchPortrait = 1.8181818181818181;
constexpr double kSubtitlePerInchPortrait = 1.36986301369863;
constexpr double kDetailPerInchPortrait = 1.0;
constexpr double kTitlePerInchLandscape = 2.2222222222222223;
constexpr double kSubtitlePerInchLandscape = 1.5873015873015872;
constexpr double kDetailPerInchLandscape = 1.1111111111111112;
// Without AutoSize the subtitle is this share of the title font's size: a 24-point title gives
// lround(15.98) = 16.
constexpr double kSubtitleShare = 0.666;
// Size shares of the detail size for the cookbook line, the notes and the blank line under the
// "Preparation" heading.
constexpr double kCookbookLineShare = 0.75;
constexpr double kNotesShare = 0.85;
constexpr double kPrepGapShare = 1.25;
// The notes are inset by this share of the section width on each side: 5% left and 5% right.
constexpr double kNotesInset = 0.05;
// The column unit is a fifth of the section width, so the table's 1 + 3 + 1 units and the list's
// 2.5 + 2.5 units each fill the whole width.
constexpr double kColumnShare = 0.2;
// Widths in column units: the table's text column, and each column of the two-column list.
constexpr double kTableTextColumns = 3, kListColumns = 2.5;
// The picture runs from a quarter to three quarters of the section width, and its height is 0.7 of
// its own width.
constexpr double kPictureLeft = 0.25, kPictureRight = 0.75, kPictureAspect = 0.7;
// A recipe with a picture starts on a new page unless this many lines more are left.
constexpr int kPictureLines = 12;
// FitToColumn divides this by 100 to get inches, so a cell loses 0.08 inch on each side.
constexpr double kCellMargin = 8;  // hundredths of an inch
// The footer's band above the section's bottom, and its baseline in it; the band is as wide
// as twice the half width, centred.
constexpr double kFooterBandTop = 0.5, kFooterBandBottom = 0.25, kFooterBaseline = 0.28;
// Half the width of the footer's band, so the band is 6 inches wide around CentreX.
constexpr double kFurnitureHalfWidth = 3.0;
// The letter sheet the card distances are given for.
constexpr double kLetterWidth = 8.5, kLetterHeight = 11;
// Distance of a card's left and right edges from the letter sheet's sides.
constexpr double kCard3x5Side = 1.8, kCard4x6Side = 1.25;
// Tops of the three 3x5 cards on a letter sheet; each card is 3 inches high, so the cards end at
// 4, 7 and 10.
constexpr double kCard3x5Tops[3] = {1.0, 4.0, 7.0};
constexpr double kCard3x5Height = 3.0, kCard3x5Width = 5.0;
// Only the first and third entries are read: position 1 takes the top at 1.5 and positions 2 and 3
// take 5.5.
constexpr double kCard4x6Tops[3] = {1.5, 0, 5.5};
constexpr double kCard4x6Height = 4.0, kCard4x6Width = 6.0;

// A text made only of blanks counts as empty.
bool BlankText(std::string_view s) { return TrimText(s).empty(); }

}  // namespace

RecipePrintJob::RecipePrintJob(RecipePrintSettings settings, PrintRunHost host, QuantityContext& quantities)
    : Settings(std::move(settings)), Host(std::move(host)), quantities_(quantities) {}

RecipePrintJob::~RecipePrintJob() = default;

// A `which` of 1 gives the title font of the current paper mode; any other value gives the detail
// font stored right after it.
const PrintFont& RecipePrintJob::ModeFont(int which) const {
  int base = Paper == PaperMode::Card3x5 ? kCard3x5TitleFont : Paper == PaperMode::Card4x6 ? kCard4x6TitleFont
                                                                                         : kPageTitleFont;
  return Settings.Fonts[base + (which == 1 ? 0 : 1)];
}

// All style flags are cleared here, so bold, italic and the rest come only from a later
// ApplyFontStyle.
void RecipePrintJob::UseFont(int which, double size) {
  r_->SetFont(ModeFont(which).Name, size);
  r_->SetBold(false);
  r_->SetItalic(false);
  r_->SetUnderline(false);
  r_->SetStrikeOut(false);
  r_->SetFontColor(ModeFont(which).Color);
}

// On page paper, the bold and italic flags are also kept in TitleBold/TitleItalic or
// DetailBold/DetailItalic; card modes leave those fields as they were.
void RecipePrintJob::ApplyFontStyle(int which) {
  const PrintFont& f = ModeFont(which);
  r_->SetBold(f.Bold);
  r_->SetItalic(f.Italic);
  r_->SetUnderline(f.Underline);
  r_->SetStrikeOut(f.StrikeOut);
  r_->SetFontColor(f.Color);
  if (Paper != PaperMode::Page) return;
  (which == 1 ? TitleBold : DetailBold) = f.Bold;
  (which == 1 ? TitleItalic : DetailItalic) = f.Italic;
}

// Picks the title, subtitle and detail point sizes from the page size or from the mode's fonts;
// the later layout steps read them from sizes_.
void RecipePrintJob::ComputeSizes() {
  if (Settings.AutoSize) {
    const double w = r_->PageWidth(), h = r_->PageHeight();
    const bool portrait = w < h;
    // Portrait letter (11 inches high): title lround(20.0) = 20, subtitle lround(15.07) = 15,
    // detail 11; landscape with an 11-inch width gives 24, 17 and 12.
    sizes_.Title = int(std::lround(portrait ? h * kTitlePerInchPortrait : w * kTitlePerInchLandscape));
    sizes_.Subtitle = int(std::lround(portrait ? h * kSubtitlePerInchPortrait : w * kSubtitlePerInchLandscape));
    sizes_.Detail = int(std::lround(portrait ? h * kDetailPerInchPortrait : w * kDetailPerInchLandscape));
    return;
  }
  sizes_.Title = int(std::lround(ModeFont(1).Size));
  sizes_.Subtitle = int(std::lround(ModeFont(1).Size * kSubtitleShare));
  sizes_.Detail = int(std::lround(ModeFont(2).Size));
}

// ---- margins, cards and page furniture

bool RecipePrintJob::FurnitureWanted() const {
  // Page numbers and footers appear only in cookbook runs on page paper, and only when one of the
  // two is set.
  return !SingleRun && Paper == PaperMode::Page && (Book.PageNumbers || !TrimText(Book.Footer).empty());
}

// The y position of the bottom margin line, measured from the page top; the page number and footer
// sit just above it.
double RecipePrintJob::FurnitureBottom() const { return r_->PageHeight() - Settings.Margins[kMarginBottom]; }

// Sets the report this job draws on and its margins: page paper takes the settings' margins, while
// cards place the section on one card of a letter sheet centred on the paper. Also draws cut lines
// and recomputes ColumnUnit and CentreX.
void RecipePrintJob::SetCardMargins(TBaseReport& report) {
  r_ = &report;
  const auto& m = Settings.Margins;
  double top = m[kMarginTop], bottom = m[kMarginBottom], right = m[kMarginRight], left = m[kMarginLeft];
  // Page numbers and the footer get their own band below the text.
  if (FurnitureWanted()) bottom += TrimText(Book.Footer).empty() ? 0.25 : 0.5;
  // Offsets that centre the letter sheet on the paper; both are 0 on letter paper.
  const double dx = (report.PageWidth() - kLetterWidth) / 2, dy = (report.PageHeight() - kLetterHeight) / 2;
  // CardPosition outside 1..3 is clamped. Example, letter paper and 3x5 card 2: top = 4.0, bottom
  // = 11 - 7 = 4.0, and left = right = 1.8, before the tweaks.
  const int pos = std::clamp(CardPosition, 1, 3) - 1;
  if (Paper == PaperMode::Card3x5) {
    top = dy + kCard3x5Tops[pos] + m[kTweak3x5Top];
    bottom = report.PageHeight() - (dy + kCard3x5Tops[pos] + kCard3x5Height) + m[kTweak3x5Bottom];
    right = dx + kCard3x5Side + m[kTweak3x5Right];
    left = dx + kCard3x5Side + m[kTweak3x5Left];
  } else if (Paper == PaperMode::Card4x6) {
    // A sheet holds two 4x6 cards, so card 1 takes the upper one and any other position takes the
    // lower one.
    const int p = pos == 0 ? 0 : 2;
    top = dy + kCard4x6Tops[p] + m[kTweak4x6Top];
    bottom = report.PageHeight() - (dy + kCard4x6Tops[p] + kCard4x6Height) + m[kTweak4x6Bottom];
    right = dx + kCard4x6Side + m[kTweak4x6Right];
    left = dx + kCard4x6Side + m[kTweak4x6Left];
  }
  report.SetMarginTop(top);
  report.SetMarginBottom(bottom);
  report.SetMarginRight(right);
  report.SetMarginLeft(left);
  DrawCardCutLines();
  // The section bounds read below come after ResetSection, so the column unit and centre follow
  // the margins just set.
  report.ResetSection();
  const double width = report.SectionRight() - report.SectionLeft();
  // Example: a 6.5-inch section gives a 1.3-inch column unit and a centre 3.25 inches from its
  // left edge.
  ColumnUnit = kColumnShare * width;
  CentreX = report.SectionLeft() + 0.5 * width;
}

void RecipePrintJob::DrawCardCutLines() {
  // Cut lines are drawn only on card paper, only when cut lines are allowed and only on a pass
  // that draws.
  if (Paper == PaperMode::Page || !CutLinesAllowed || !Drawing()) return;
  const bool wanted = Paper == PaperMode::Card3x5 ? Settings.CutLines3x5 : Settings.CutLines4x6;
  // A new sheet: the top card of the first page, or any top card of a card run's sheet.
  if (!wanted || CardPosition != 1 || !pageFresh_) return;
  const double dx = (r_->PageWidth() - kLetterWidth) / 2, dy = (r_->PageHeight() - kLetterHeight) / 2;
  r_->SetPen(0, platform::TPenStyle::psDot, 1, platform::TPenMode::pmCopy);
  auto line = [&](double x1, double y1, double x2, double y2) {
    r_->MoveTo(x1 + dx, y1 + dy);
    r_->LineTo(x2 + dx, y2 + dy);
  };
  if (Paper == PaperMode::Card3x5) {
    // Dotted lines across the whole sheet at every 3x5 card edge, and down it at 1.8 and 6.8
    // inches.
    for (double y : {1.0, 4.0, 7.0, 10.0}) line(0, y, kLetterWidth, y);
    for (double x : {kCard3x5Side, kCard3x5Side + kCard3x5Width}) line(x, kLetterHeight, x, 0);
  } else {
    // The 4x6 card edges: the two cards span 1.5 to 5.5 and 5.5 to 9.5, and the sides lie at 1.25
    // and 7.25.
    for (double y : {1.5, 5.5, 9.5}) line(0, y, kLetterWidth, y);
    for (double x : {kCard4x6Side, kCard4x6Side + kCard4x6Width}) line(x, kLetterHeight, x, 0);
  }
  // The solid pen goes back so that table borders and later lines are not dotted.
  r_->SetPen(0, platform::TPenStyle::psSolid, 1, platform::TPenMode::pmCopy);
}

void RecipePrintJob::Home() {
  r_->SetLineNum(1);
  r_->SetXPos(r_->SectionLeft());
}

// The number is 10-point detail font, centred 0.07 inch above the bottom margin line.
void RecipePrintJob::PrintPageNumber() {
  if (!Book.PageNumbers) return;
  UseFont(2, 10);
  r_->PrintCenter("Page " + std::to_string(PageNumber), CentreX, FurnitureBottom() - 0.07);
}

void RecipePrintJob::PrintPageFooter() {
  const std::string footer = TrimText(Book.Footer);
  if (footer.empty()) return;
  UseFont(2, 11);
  const double bottom = FurnitureBottom();
  const double width = r_->TextWidth(footer);
  // The text rectangle takes the text's top; the footer stands on its baseline.
  const double top = bottom - kFooterBaseline - r_->ToUnits(r_->Font().Ascent);
  // The clip rectangle is the band; the text starts at half its measured width left of the centre.
  r_->TextRect(CentreX - kFurnitureHalfWidth, bottom - kFooterBandTop, CentreX + kFurnitureHalfWidth,
               bottom - kFooterBandBottom, CentreX - width / 2, top, footer);
}

void RecipePrintJob::PrintPageHeader() {
  const std::string header = TrimText(Book.Header);
  if (header.empty()) return;
  UseFont(2, 11);
  // The header is on the page's first line, and two NewLines leave a blank line before the recipe.
  Home();
  r_->PrintCenter(header, CentreX, r_->YPos());
  r_->NewLine();
  r_->NewLine();
}

// Ends the page of a cookbook run with its furniture and starts the next with its header.
void RecipePrintJob::FinishPage() {
  // Single runs get no furniture, but the page count still moves on.
  if (!SingleRun) {
    PrintPageNumber();
    PrintPageFooter();
  }
  r_->NewPage();
  ++PageNumber;
  // A fresh page lets the next recipe skip its early page break for a picture and lets card cut
  // lines be drawn.
  pageFresh_ = true;
  if (!SingleRun) PrintPageHeader();
}

// A page or card break when fewer than `lines` lines are left (at least one: a row needs
// its own line). True when the layout moved on.
bool RecipePrintJob::CheckPageBreak(int lines) {
  // Example: three lines left with lines = 3 means no break; lines = 0 is treated as 1.
  if (r_->LinesLeft() >= std::max(lines, 1)) return false;
  // Card runs with passes never start a new page here: each overflow moves on to the next card,
  // and only the card whose number equals the pass draws. With cardPass_ = 2, card 1 lays out
  // without drawing, card 2 draws, and reaching card 3 stops the layout. kMaxCardPasses bounds the
  // count as well.
  if (Paper != PaperMode::Page && cardPass_ > 0) {
    ++cardCounter_;
    drawing_ = cardCounter_ == cardPass_;
    if (cardCounter_ > cardPass_ || cardCounter_ > kMaxCardPasses) stopped_ = true;
    SetCardMargins(*r_);
    Home();
    return true;
  }
  if (Paper == PaperMode::Page && !SingleRun) {
    FinishPage();
    return true;
  }
  // Single runs and card runs without passes start a new sheet here.
  ++PageNumber;
  r_->NewPage();
  pageFresh_ = true;
  // 4x6 cards alternate between positions 1 and 3; 3x5 cards go 1, 2, 3, 1.
  if (Paper == PaperMode::Card4x6) CardPosition = CardPosition == 1 ? 3 : 1;
  else if (Paper == PaperMode::Card3x5) CardPosition = CardPosition % 3 + 1;
  SetCardMargins(*r_);
  Home();
  return true;
}

// ---- text helpers: nothing is drawn while another card of a card run is laid out

void RecipePrintJob::Text(const std::string& text, double x) {
  // Nothing is printed on a pass that doesn't draw or after a stop; the cursor moves only by the
  // caller's NewLine calls.
  if (!Drawing() || stopped_) return;
  r_->PrintCenter(text, x, r_->YPos());
  drewAnything_ = true;
  pageFresh_ = false;
}

void RecipePrintJob::Centred(const std::string& text) { Text(text, CentreX); }

// A heading line too wide for the section goes on as many lines as it needs, each centred:
// words move to the next line, and a word wider than the section alone is broken inside.
void RecipePrintJob::CentredLines(const std::string& text) {
  // The lines are split by the report's memo wrapping over the section width.
  reports::TMemoBuf memo;
  memo.BaseReport = r_;
  memo.Justify = reports::pjCenter;
  memo.PrintStart = r_->SectionLeft();
  memo.PrintEnd = r_->SectionRight();
  memo.SetData(text);
  bool first = true;
  // The do-while prints at least one line, so an empty title still takes its line. NewLine comes
  // only between the pieces, so the caller controls the spacing above.
  do {
    bool eol = false;
    const std::string line = memo.Empty() ? std::string() : TrimText(memo.GetNextLine(eol));
    if (!first) NewLine();
    Centred(line);
    first = false;
  } while (!memo.Empty());
}

void RecipePrintJob::NewLine() { r_->NewLine(); }

unsigned char RecipePrintJob::PrepJustify() const {
  switch (Settings.Prep) {
    case PrepAlign::Center: return reports::pjCenter;
    case PrepAlign::Right: return reports::pjRight;
    case PrepAlign::Block: return reports::pjBlock;
    case PrepAlign::Left: break;
  }
  return reports::pjLeft;
}

int RecipePrintJob::WrapWidth() const {
  if (Paper == PaperMode::Card3x5) return ClampWrapWidth(Settings.Wrap3x5);
  if (Paper == PaperMode::Card4x6) return ClampWrapWidth(Settings.Wrap4x6);
  return ClampWrapWidth(Settings.Wrap8x11);
}

// Counts the lines the memo wraps `text` into between `left` and `right`, without printing;
// LinesNeeded uses it.
int RecipePrintJob::MemoLines(const std::string& text, double left, double right) {
  reports::TMemoBuf memo;
  memo.BaseReport = r_;
  memo.PrintStart = left;
  memo.PrintEnd = right;
  memo.SetData(text);
  return memo.LineCount();
}

void RecipePrintJob::PrintMemoText(const std::string& text, unsigned char justify, bool directions) {
  reports::TMemoBuf memo;
  memo.BaseReport = r_;
  memo.Justify = justify;
  memo.PrintStart = r_->SectionLeft();
  memo.PrintEnd = r_->SectionRight();
  memo.SetData(text);
  // Loops one memo step at a time so a page or card break can come between lines.
  while (!memo.Empty() && !stopped_) {
    if (r_->LinesLeft() < 1) {
      CheckPageBreak(1);
      if (stopped_) return;
      // A new card sets new margins, so the memo's edges are read again from the section.
      memo.PrintStart = r_->SectionLeft();
      memo.PrintEnd = r_->SectionRight();
      // Directions that run onto a new page in table mode get a "Preparation (cont.)" heading,
      // with the same spacing and fonts as the first heading.
      if (directions && Settings.BothQuantities && Paper == PaperMode::Page) {
        UseFont(1, sizes_.Subtitle);
        ApplyFontStyle(1);
        Centred("Preparation (cont.)");
        NewLine();
        UseFont(2, std::lround(sizes_.Detail * kPrepGapShare));
        NewLine();
        UseFont(2, sizes_.Detail);
        ApplyFontStyle(2);
      }
    }
    // On a pass that doesn't draw, the line is still taken from the memo and the cursor moves, so
    // the card count stays in step with the pass that draws.
    if (!Drawing()) {
      bool eol = false;
      memo.GetNextLine(eol);
      NewLine();
      continue;
    }
    // Through the report's memo output, a line at a time: a document writer keeps the
    // memo's paragraphs whole with their edges, where paper takes line after line.
    r_->PrintMemo(memo, 1, false);
    drewAnything_ = true;
    pageFresh_ = false;
  }
}

// ---- quantities and texts

std::string RecipePrintJob::YieldWord(const storage::TRecipeRec& recipe, const std::string& count) const {
  std::string word = TrimText(recipe.Yield.view());
  // Only a count of exactly "1" drops a trailing s or S: "1" with "Servings" gives "Serving",
  // while "2" keeps "Servings".
  if (TrimText(count) == "1" && !word.empty() && (word.back() == 's' || word.back() == 'S')) word.pop_back();
  return word;
}

std::string RecipePrintJob::YieldLine(const storage::TRecipeRec& recipe) const {
  // The count follows the quantities chosen: Servings for the original quantities and ReCalc for
  // the recalculated ones.
  const std::string count = TrimText(UseOriginalQty ? recipe.Servings.view() : recipe.ReCalc.view());
  std::string line;
  if (!count.empty()) line = "Yield: " + count + " " + YieldWord(recipe, count);
  const std::string time = TrimText(recipe.PrepTime.view());
  // A time of ":" or "00:00" counts as no time. Example: "4", "Servings" and "00:45" give "Yield:
  // 4 Servings   Preparation Time: 00:45".
  if (!time.empty() && time != ":" && time != "00:00")
    line = line.empty() ? "Preparation Time: " + time : line + "   Preparation Time: " + time;
  return line;
}

// Sets UseOriginalQty. A recipe without a recalc count always prints its originals; otherwise the
// setting, the cookbook's choice, a kept answer or a question to the host decides.
void RecipePrintJob::ChooseQuantities(const storage::TRecipeRec& recipe) {
  const bool noRecalc = BlankText(recipe.ReCalc.view());
  UseOriginalQty = noRecalc || Settings.OrigQty;
  if (!SingleRun) {
    // The cookbook's "Servings:" choice; a recipe without a recalc count keeps its own.
    UseOriginalQty = noRecalc || Book.OriginalQty;
    return;
  }
  // A single run asks nothing when there is no recalc count, when both quantity columns print or
  // when originals are set.
  if (noRecalc || Settings.BothQuantities || Settings.OrigQty) return;
  const std::string name = TrimText(recipe.RecipeName.view());
  // When asking is off, an earlier answer for the same trimmed name is reused; without one, the
  // recalculated quantities print.
  if (!AskQuantities) {
    const auto kept = QuantityAnswers.find(name);
    if (kept != QuantityAnswers.end()) UseOriginalQty = kept->second;
    return;
  }
  // In card runs with all recipes marked, the answer is kept per name so that later layouts of the
  // same recipe don't ask again.
  if (Paper != PaperMode::Page && AllMarked) {
    auto found = cardAnswers_.find(name);
    if (found != cardAnswers_.end()) {
      UseOriginalQty = found->second;
      return;
    }
  }
  const std::string title =
      "Print " + name + " for how many " + YieldWord(recipe, recipe.Servings.str()) + "?";
  // Without an AskRecalc handler, or on a "no", the original quantities print.
  const bool recalc =
      Host.AskRecalc && Host.AskRecalc(title, TrimText(recipe.Servings.view()), TrimText(recipe.ReCalc.view()));
  UseOriginalQty = !recalc;
  QuantityAnswers[name] = UseOriginalQty;
  if (Paper != PaperMode::Page && AllMarked) cardAnswers_[name] = UseOriginalQty;
}

int RecipePrintJob::LinesNeeded(TBaseReport& report, const storage::TRecipeRec& recipe) {
  r_ = &report;
  // An estimate of the recipe's lines: 5 fixed lines plus one for each optional heading line, then
  // the wrapped notes, the ingredient rows and the wrapped directions.
  int lines = 5;
  if (!BlankText(Settings.Subtitle) || !Settings.BothQuantities) ++lines;
  if (Settings.PrintCategory) ++lines;
  if (Settings.PrintCookbookLine) lines += 2;
  const double left = report.SectionLeft(), right = report.SectionRight();
  const std::string notes = NoteText(recipe);
  if (Settings.PrintNotes && !notes.empty()) lines += MemoLines(notes, left, right);
  if (Settings.BothQuantities) ++lines;
  int rows = 0;
  for (int i = 0; i < storage::kMaxIngredientLines; ++i)
    if (!BlankText(recipe.OrigQty[i].view()) || !BlankText(recipe.IngName[i].view()) ||
        !BlankText(recipe.Preparation[i].view()))
      ++rows;
  // The list prints two rows per line: 7 ingredient lines take 4. Rows are counted before any
  // wrapping.
  lines += Settings.BothQuantities ? rows : (rows + 1) / 2;
  const std::string directions = DirectionsText(recipe);
  if (!directions.empty()) lines += MemoLines(directions, left, right);
  return lines;
}

// ---- ingredients

void RecipePrintJob::SetTableTabs() {
  // The table is one unit for the original quantity, three for the text and one for the
  // recalculated quantity.
  const int lines = Settings.Borders ? reports::blAll : reports::blNone;
  r_->ClearTabs();
  r_->SetTab(r_->SectionLeft(), reports::pjLeft, ColumnUnit, kCellMargin, lines, 0);
  r_->SetTab(-1, reports::pjLeft, kTableTextColumns * ColumnUnit, kCellMargin, lines, 0);
  r_->SetTab(-1, reports::pjLeft, ColumnUnit, kCellMargin, lines, 0);
  // Borders are drawn in the detail font's colour.
  if (Settings.Borders) r_->SetPen(ModeFont(2).Color, platform::TPenStyle::psSolid, 1, platform::TPenMode::pmCopy);
}

void RecipePrintJob::SetTwoColumnTabs() {
  // The detail font is set first with no style flags, so the tabs and any later measuring use it.
  UseFont(2, sizes_.Detail);
  const int lines = Settings.Borders ? reports::blAll : reports::blNone;
  r_->ClearTabs();
  r_->SetTab(r_->SectionLeft(), reports::pjLeft, kListColumns * ColumnUnit, kCellMargin, lines, 0);
  r_->SetTab(-1, reports::pjLeft, kListColumns * ColumnUnit, kCellMargin, lines, 0);
  if (Settings.Borders) r_->SetPen(ModeFont(2).Color, platform::TPenStyle::psSolid, 1, platform::TPenMode::pmCopy);
}

void RecipePrintJob::PrintIngredientHeader(const storage::TRecipeRec& recipe) {
  UseFont(1, sizes_.Subtitle);
  ApplyFontStyle(1);
  SetTableTabs();
  const std::string servings = TrimText(recipe.Servings.view()), recalc = TrimText(recipe.ReCalc.view());
  // The heading cells read like "4 Servings", "Ingredient Name" and "8 Servings".
  const std::string cells[3] = {servings + " " + YieldWord(recipe, servings), "Ingredient Name",
                                recalc + " " + YieldWord(recipe, recalc)};
  for (const std::string& cell : cells) {
    if (!Drawing() || stopped_) continue;
    r_->PrintTab(cell);
  }
  NewLine();
  UseFont(2, sizes_.Detail);
  ApplyFontStyle(2);
  // The tabs are set again after the font changes back to detail, for the rows that follow.
  SetTableTabs();
}

// Wraps the rows' texts to the inner width of a column `columns` column units wide, in the
// font in force.
void RecipePrintJob::FitToColumn(std::vector<IngredientRow>& rows, double columns) {
  // Example: a 1.3-inch unit over 3 columns gives 3.9 - 0.16 = 3.74 inches of room for the text.
  const double inner = columns * ColumnUnit - 2 * kCellMargin / 100;
  FitRows(rows, [this, inner](const std::string& text) { return r_->TextWidth(text) <= inner; });
}

void RecipePrintJob::LayoutTable(const storage::TRecipeRec& recipe, const RecalcColumn& recalc) {
  // Rows are first wrapped by character count (WrapRows), then by measured width in the detail
  // font set by the header (FitToColumn).
  IngredientRows rows = TableRows(recipe, recalc);
  WrapRows(rows, WrapWidth());
  PrintIngredientHeader(recipe);
  std::vector<IngredientRow> filled = FilledRows(rows);
  FitToColumn(filled, kTableTextColumns);
  for (const IngredientRow& row : filled) {
    if (stopped_) return;
    // Each row needs one line; after a break the column heading is printed again at the top of the
    // new page or card.
    if (CheckPageBreak(1)) {
      if (stopped_) return;
      PrintIngredientHeader(recipe);
    }
    if (Drawing()) {
      // A quantity too wide for its cell is cut there.
      for (const std::string* cell : {&row.Qty, &row.Text, &row.Recalc}) r_->PrintTab(*cell);
      drewAnything_ = true;
      pageFresh_ = false;
    }
    NewLine();
  }
  r_->ClearTabs();
}

void RecipePrintJob::LayoutList(const storage::TRecipeRec& recipe, const RecalcColumn& recalc) {
  IngredientRows rows = ListRows(recipe, recalc, UseOriginalQty);
  WrapRows(rows, WrapWidth());
  SetTwoColumnTabs();
  std::vector<IngredientRow> filled = FilledRows(rows);
  FitToColumn(filled, kListColumns);
  // The list fills column-wise: with 5 rows, half = 3, so row 0 pairs with row 3, row 1 with row
  // 4, and row 2 with an empty cell.
  const std::size_t half = (filled.size() + 1) / 2;
  for (std::size_t i = 0; i < half && !stopped_; ++i) {
    if (CheckPageBreak(1)) {
      if (stopped_) return;
      SetTwoColumnTabs();
    }
    if (Drawing()) {
      r_->PrintTab(filled[i].Text);
      r_->PrintTab(i + half < filled.size() ? filled[i + half].Text : std::string());
      drewAnything_ = true;
      pageFresh_ = false;
    }
    NewLine();
  }
  r_->ClearTabs();
}

// ---- HTML pages: the same sections as on paper, through the HTML writer

TRecipeHtmlWriter& RecipePrintJob::HtmlWriter() {
  // A new writer is made for each new report; for the same report the writer and its IndexAnchor
  // carry on from recipe to recipe.
  if (!html_ || htmlReport_ != r_) {
    html_ = std::make_unique<TRecipeHtmlWriter>(*r_);
    htmlReport_ = r_;
    // The pages always use the page fonts.
    const PrintFont& title = Settings.Fonts[kPageTitleFont];
    const PrintFont& detail = Settings.Fonts[kPageDetailFont];
    html_->TitleFont = {title.Name, static_cast<platform::TColor>(title.Color), title.Bold, title.Italic};
    html_->DetailFont = {detail.Name, static_cast<platform::TColor>(detail.Color), detail.Bold, detail.Italic};
  }
  return *html_;
}

void RecipePrintJob::LayoutRecipeHtml(const storage::TRecipeRec& recipe, const RecalcColumn& recalc) {
  TRecipeHtmlWriter& html = HtmlWriter();
  // Any nonzero mark makes the title carry an index anchor.
  const bool marks = std::any_of(Marks.begin(), Marks.end(), [](std::int32_t ref) { return ref != 0; });
  html.Title(TrimText(recipe.RecipeName.view()), marks);
  if (Settings.PrintSubtitle && !BlankText(Settings.Subtitle)) html.Subtitle(TrimText(Settings.Subtitle));
  if (Settings.PrintCategory)
    html.CategoryLine(TrimText(recipe.Category.view()), Settings.ThirdKeyHeading, TrimText(recipe.MainIng.view()));
  if (Settings.PrintCookbookLine) html.CookbookLine(Settings.CookbookPath + " - " + Settings.VersionText);
  if (!Settings.BothQuantities) {
    const std::string yield = YieldLine(recipe);
    if (!yield.empty()) html.YieldLine(yield);
  }
  reports::TMemoBuf memo;
  memo.BaseReport = r_;
  memo.PrintStart = r_->SectionLeft();
  memo.PrintEnd = r_->SectionRight();
  const std::string notes = NoteText(recipe);
  if (Settings.PrintNotes && !notes.empty()) {
    memo.SetData(notes);
    html.Notes(memo, Settings.ItalicNotes);
  }
  if (Settings.BothQuantities) {
    // The HTML table and list are wrapped only by character count; the browser handles widths.
    IngredientRows rows = TableRows(recipe, recalc);
    WrapRows(rows, WrapWidth());
    std::vector<HtmlIngredientRow> cells;
    for (const IngredientRow& row : FilledRows(rows)) cells.push_back({row.Qty, row.Text, row.Recalc});
    const std::string servings = TrimText(recipe.Servings.view());
    html.IngredientTable(Settings.Borders, servings, YieldWord(recipe, servings), TrimText(recipe.ReCalc.view()),
                         cells);
    html.DirectionsHeading();
  } else {
    IngredientRows rows = ListRows(recipe, recalc, UseOriginalQty);
    WrapRows(rows, WrapWidth());
    const std::vector<IngredientRow> filled = FilledRows(rows);
    const std::size_t half = (filled.size() + 1) / 2;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::size_t i = 0; i < half; ++i)
      pairs.emplace_back(filled[i].Text, i + half < filled.size() ? filled[i + half].Text : "");
    html.IngredientList(Settings.Borders, pairs);
  }
  // The same memo object is reused for the directions after the notes.
  memo.SetData(DirectionsText(recipe));
  html.Directions(memo);
  html.EndRecipe();
}

// ---- pictures

std::string RecipePrintJob::PictureFile(const storage::TRecipeRec& recipe) const {
  std::string name = TrimText(recipe.BmpFile.view());
  // Any folder part before the last backslash, slash or colon is dropped, so pictures are looked
  // up only inside PictureFolder.
  const std::size_t slash = name.find_last_of("\\/:");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  if (name.empty() || name == "." || name == ".." || PictureFolder.empty()) return "";
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path exact = fs::path(PictureFolder) / name;
  // An exact name is tried first, then a scan for a name that differs only in letter case. The
  // error codes keep failures from throwing, and give "" instead.
  if (fs::is_regular_file(exact, ec)) return exact.string();
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  for (const auto& entry : fs::directory_iterator(PictureFolder, ec))
    if (entry.is_regular_file(ec) && lower(entry.path().filename().string()) == lower(name)) return entry.path().string();
  return "";
}

std::string RecipePrintJob::WantedPicture(const storage::TRecipeRec& recipe) {
  const std::string file = PictureFile(recipe);
  if (file.empty()) return "";
  // Cookbook runs follow the book's picture setting without asking; single runs to a file or HTML
  // never print pictures.
  if (!SingleRun) return Book.Pictures ? file : "";
  if (FileOutput || HtmlOutput) return "";
  const std::string name = TrimText(recipe.RecipeName.view());
  auto found = pictureAnswers_.find(name);
  // The host is asked once per recipe name; a missing Ask handler counts as "no".
  if (found == pictureAnswers_.end())
    found = pictureAnswers_
                .emplace(name, Host.Ask && Host.Ask("Print the " + TrimText(recipe.BmpFile.view()) + " picture too?"))
                .first;
  return found->second ? file : "";
}

// The picture in the middle half of the section, 0.7 times as high as wide, below the
// cursor, which then moves to its bottom edge.
void RecipePrintJob::PrintPicture(const std::string& file) {
  NewLine();
  UseFont(2, sizes_.Detail);
  ApplyFontStyle(2);
  const double left = r_->SectionLeft(), width = r_->SectionRight() - left;
  // Example: a 6.5-inch section puts the picture from 1.625 to 4.875 inches in, 2.275 inches high.
  const double x1 = left + kPictureLeft * width, x2 = left + kPictureRight * width;
  const double top = r_->YPos(), bottom = top + kPictureAspect * (x2 - x1);
  if (Drawing() && !stopped_) {
    const std::optional<reports::TReportBitmap> bitmap = reports::TReportBitmap::LoadFromFile(file);
    // A picture that fails to load is reported through RaiseReportError with its file name.
    if (!bitmap) reports::RaiseReportError("Unable to load the picture " + file + ".");
    r_->PrintBitmapRect(x1, top, x2, bottom, *bitmap);
    drewAnything_ = true;
    pageFresh_ = false;
  }
  // The cursor moves past the picture even when nothing is drawn, so passes that don't draw lay
  // out the same lines.
  r_->SetYPos(bottom);
}

// ---- the recipe

void RecipePrintJob::LayoutRecipePage(TBaseReport& report, const storage::TRecipeRec& recipe, int cardPass) {
  // Each call resets the pass state: page paper has no passes, and a card pass of 0 or 1 draws
  // from the first card.
  r_ = &report;
  recipe_ = recipe;
  cardPass_ = Paper == PaperMode::Page ? 0 : cardPass;
  cardCounter_ = 1;
  drawing_ = cardPass_ <= 1;
  stopped_ = false;
  ChooseQuantities(recipe);
  const RecalcColumn recalc = ComputeRecalcQuantities(recipe, quantities_);
  ComputeSizes();
  if (SingleRun && !AllMarked) Home();
  const std::string picture = HtmlOutput ? std::string() : WantedPicture(recipe);
  // In cookbook runs or all-marked runs on page paper, a recipe with a picture starts on a new
  // page unless the page is fresh or it has room for its estimated lines plus 12.
  if (!picture.empty() && (!SingleRun || AllMarked) && Paper == PaperMode::Page && !pageFresh_ &&
      r_->LinesLeft() < LinesNeeded(report, recipe) + kPictureLines)
    FinishPage();
  // Taken after any break, so it is the page the recipe really starts on.
  RecipeStartPage = PageNumber;

  // HTML output stops here, after the quantities and sizes are chosen; no paper layout follows.
  if (HtmlOutput) {
    LayoutRecipeHtml(recipe, recalc);
    return;
  }

  UseFont(1, sizes_.Title);
  ApplyFontStyle(1);
  CentredLines(TrimText(recipe.RecipeName.view()));
  // Each further line moves down by the height of the line above it before it takes its own
  // font, so that a smaller line never reaches into a larger one.
  if (Settings.PrintSubtitle && !BlankText(Settings.Subtitle)) {
    NewLine();
    UseFont(1, sizes_.Subtitle);
    ApplyFontStyle(1);
    CentredLines(TrimText(Settings.Subtitle));
  }
  if (Settings.PrintCategory) {
    NewLine();
    UseFont(2, sizes_.Detail);
    ApplyFontStyle(2);
    CentredLines("Category " + TrimText(recipe.Category.view()) + " / " + Settings.ThirdKeyHeading + " " +
                 TrimText(recipe.MainIng.view()));
  }
  if (Settings.PrintCookbookLine) {
    NewLine();
    UseFont(2, std::lround(sizes_.Detail * kCookbookLineShare));
    ApplyFontStyle(2);
    CentredLines(Settings.CookbookPath + " - " + Settings.VersionText);
  }
  if (!picture.empty()) PrintPicture(picture);
  // The subtitle font is set even without a yield line, and it is the font in force for the notes'
  // NewLine.
  if (!Settings.BothQuantities) {
    const std::string yield = YieldLine(recipe);
    if (!yield.empty()) NewLine();
    UseFont(1, sizes_.Subtitle);
    ApplyFontStyle(1);
    if (!yield.empty()) CentredLines(yield);
  }
  const std::string notes = NoteText(recipe);
  if (Settings.PrintNotes && !notes.empty()) {
    NewLine();
    UseFont(2, std::lround(sizes_.Detail * kNotesShare));
    ApplyFontStyle(2);
    // The italic notes setting overrides the font's own style for the notes only; italic is turned
    // off after them.
    if (Settings.ItalicNotes) r_->SetItalic(true);
    const double left = report.SectionLeft(), width = report.SectionRight() - left;
    report.SetSectionLeft(left + kNotesInset * width);
    report.SetSectionRight(left + (1 - kNotesInset) * width);
    PrintMemoText(notes, PrepJustify(), false);
    // The section goes back to its full width before the ingredients.
    report.SetSectionLeft(left);
    report.SetSectionRight(left + width);
    r_->SetItalic(false);
  }
  NewLine();
  if (Settings.BothQuantities) LayoutTable(recipe, recalc);
  else LayoutList(recipe, recalc);

  const std::string directions = DirectionsText(recipe);
  if (Settings.BothQuantities && !stopped_) {
    // The heading, its gap line and the first directions line need three lines, or a break comes
    // first.
    CheckPageBreak(3);
    UseFont(1, sizes_.Subtitle);
    ApplyFontStyle(1);
    Centred("Preparation");
    NewLine();
    UseFont(2, std::lround(sizes_.Detail * kPrepGapShare));
    NewLine();
  }
  // The directions print in the detail font, justified like the notes by the preparation alignment
  // setting.
  UseFont(2, sizes_.Detail);
  ApplyFontStyle(2);
  if (!directions.empty()) PrintMemoText(directions, PrepJustify(), true);
}

}  // namespace recipe
