// Recipes on paper through "Print to PDF": one recipe on a letter page, an A4 page and
// every card of the 3x5 and 4x6 sheets on both papers (pdfinfo for the paper, pdftotext
// -bbox for the title, the two ingredient columns, the directions, and no word outside the
// card), and a 300-recipe cookbook with header, footer, contents and double-sided passes
// whose contents give the pages where the recipes begin.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <tuple>

#include "recipe/report/book_pass_player.h"
#include "recipe/report/book_passes.h"
#include "recipe/report/recipe_print_job.h"
#include "reports/device.h"
#include "reports/file_printer.h"
#include "reports/platform_print_service.h"
#include "reports/printer_report.h"
#include "reports/report_filer.h"
#include "tests/recipe/print/print_test_support.h"
#include "tests/reports/pdf_tools.h"
#include "tests/reports/private_cups.h"

namespace recipe::testing {
namespace {

using reports::testing::PdfWord;
using reports::testing::PdfWords;

constexpr double kPoints = 72;

class RecipePdf : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!reports::testing::PopplerInstalled()) {
      if (std::getenv("CI")) FAIL() << "poppler-utils not installed";
      GTEST_SKIP() << "poppler-utils not installed";
    }
    reports::InstallPlatformPrintService();
    reports::ResetRPDev();
    ASSERT_TRUE(reports::RPDev().SelectPrinter("Print to PDF", true));
  }
  // Prints the job's run to `pdf` on the named paper.
  void PrintTo(RecipePrintJob& job, const std::string& paper, const std::string& pdf) {
    // Letter is "US Letter" or "Letter / ANSI A" as the window layer names it (false: it
    // was chosen already; pdfinfo shows the paper).
    reports::RPDev().SelectPaper(paper, paper != "Letter");
    reports::RPDev().SetOutputFile(pdf);
    reports::TPrinterReport report(nullptr);
    report.OnPrint = [&job](reports::TBaseReport* r) { job.PrintMarkedRecipes(*r); };
    report.Execute();
  }
  // The program's way: the run recorded to a report file, which is then played on paper.
  void PrintRecordedTo(RecipePrintJob& job, const std::string& paper, const std::string& pdf) {
    reports::RPDev().SelectPaper(paper, paper != "Letter");
    reports::RPDev().SetOutputFile(pdf);
    const std::string recorded = pdf + ".rpt";
    {
      reports::TReportFiler filer(nullptr);
      filer.FileName = recorded;
      filer.StreamMode = reports::smFile;
      filer.OnPrint = [&job](reports::TBaseReport* r) { job.PrintMarkedRecipes(*r); };
      filer.Execute();
    }
    reports::TFilePrinter player(nullptr);
    player.FileName = recorded;
    player.StreamMode = reports::smFile;
    player.Execute();
  }
};

storage::TRecipeRec Pie() {
  return Recipe("Apple Pie", "Desserts", "Apples", "8", "",
                {{"6", "apples", "sliced"}, {"1 cup", "sugar", ""}, {"2 tsp", "cinnamon", ""}, {"2", "crusts", ""},
                 {"2 tbsp", "butter", ""}, {"1 tbsp", "lemon juice", ""}},
                "Toss the apples with the sugar, cinnamon and lemon juice.\r\nFill the lower crust, dot with "
                "butter, cover with the upper crust and bake for forty minutes until golden.");
}

const PdfWord* Find(const std::vector<PdfWord>& words, const std::string& text) {
  for (const PdfWord& w : words)
    if (w.text == text) return &w;
  return nullptr;
}

TEST_F(RecipePdf, OneRecipeOnLetterA4AndEveryCard) {
  const struct {
    const char* paper;
    PaperMode mode;
    int position;
    double top, left, height, width;  // inches, on letter paper (0: the page margins)
  } cases[] = {
      {"Letter", PaperMode::Page, 1, 0, 0, 0, 0},           {"A4", PaperMode::Page, 1, 0, 0, 0, 0},
      {"Letter", PaperMode::Card3x5, 1, 1.0, 1.8, 3, 4.9},  {"Letter", PaperMode::Card3x5, 2, 4.0, 1.8, 3, 4.9},
      {"Letter", PaperMode::Card3x5, 3, 7.0, 1.8, 3, 4.9},  {"Letter", PaperMode::Card4x6, 1, 1.5, 1.25, 4, 6},
      {"Letter", PaperMode::Card4x6, 3, 5.5, 1.25, 4, 6},   {"A4", PaperMode::Card3x5, 1, 1.0, 1.8, 3, 4.9},
      {"A4", PaperMode::Card3x5, 2, 4.0, 1.8, 3, 4.9},         {"A4", PaperMode::Card3x5, 3, 7.0, 1.8, 3, 4.9},
      {"A4", PaperMode::Card4x6, 1, 1.5, 1.25, 4, 6},          {"A4", PaperMode::Card4x6, 3, 5.5, 1.25, 4, 6},
  };
  const std::string dir = FreshFolder("pdf-cards");
  for (const auto& c : cases) {
    const std::string where = std::string(c.paper) + " mode " + std::to_string(int(c.mode)) + " card " +
                              std::to_string(c.position);
    MemoryBook book;
    HostLog log;
    auto job = MakeJob(book, log, dir);
    job->Paper = c.mode;
    job->CardPosition = c.position;
    job->Current = Pie();
    const std::string pdf = dir + "/" + std::to_string(&c - cases) + ".pdf";
    PrintTo(*job, c.paper, pdf);
    ASSERT_EQ(reports::testing::PdfPages(pdf), 1) << where;
    const std::string size = reports::testing::PdfPageSize(pdf);
    EXPECT_EQ(size, std::string(c.paper) == "A4" ? "595 x 842" : "612 x 792") << where;
    const double pageW = std::string(c.paper) == "A4" ? 595.0 : 612.0, pageH = std::string(c.paper) == "A4" ? 842.0 : 792.0;
    const std::vector<PdfWord> words = PdfWords(pdf);
    // Title, ingredients in two columns, directions.
    const PdfWord* apple = Find(words, "Apple");
    const PdfWord* apples = Find(words, "apples,");
    const PdfWord* crusts = Find(words, "crusts");
    const PdfWord* sugar = Find(words, "sugar");
    ASSERT_TRUE(apple && apples && crusts && sugar) << where;
    EXPECT_NE(Find(words, "Toss"), nullptr) << where;
    EXPECT_NE(Find(words, "golden."), nullptr) << where;
    EXPECT_LT(apple->yMax, apples->yMin) << "title above the ingredients: " << where;
    EXPECT_GT(crusts->xMin - apples->xMin, 1.5 * kPoints) << "crusts begins the second column: " << where;
    EXPECT_NEAR(crusts->yMin, Find(words, "6")->yMin, 1) << "rows side by side: " << where;
    double left, top, right, bottom;
    if (c.mode == PaperMode::Page) {
      left = 0.7 * kPoints;
      top = 0.5 * kPoints;
      right = pageW - 0.5 * kPoints;
      bottom = pageH - 0.5 * kPoints;
    } else {
      const double dx = (pageW - 8.5 * kPoints) / 2, dy = (pageH - 11 * kPoints) / 2;
      left = dx + c.left * kPoints;
      top = dy + c.top * kPoints;
      right = left + c.width * kPoints;
      bottom = top + c.height * kPoints;
    }
    for (const PdfWord& w : words) {
      EXPECT_GE(w.xMin, left - 1) << w.text << " " << where;
      EXPECT_LE(w.xMax, right + 1) << w.text << " " << where;
      EXPECT_GE(w.yMin, top - 1) << w.text << " " << where;
      EXPECT_LE(w.yMax, bottom + 2) << w.text << " " << where;
    }
  }
}

// The text area of a page or card in points from the page's top left, as the job sets its
// margins (MakeJob's: page 0.7 in left, 0.5 in elsewhere; cards without adjustments).
struct TextArea {
  double left, top, right, bottom;
};
TextArea AreaOf(PaperMode mode, int position, double pageW, double pageH) {
  if (mode == PaperMode::Page) return {0.7 * kPoints, 0.5 * kPoints, pageW - 0.5 * kPoints, pageH - 0.5 * kPoints};
  const double dx = (pageW - 8.5 * kPoints) / 2, dy = (pageH - 11 * kPoints) / 2;
  const bool small = mode == PaperMode::Card3x5;
  const double side = small ? 1.8 : 1.25, width = small ? 4.9 : 6, height = small ? 3 : 4;
  const double top = small ? 1.0 + 3.0 * (position - 1) : position == 1 ? 1.5 : 5.5;
  return {dx + side * kPoints, dy + top * kPoints, dx + (side + width) * kPoints, dy + (top + height) * kPoints};
}

// Dark pixels of a page outside `area` (with a point's slack for anti-aliasing).
int InkOutside(const reports::testing::GreyPage& page, const TextArea& area) {
  int dark = 0;
  const double step = 72.0 / page.dpi;
  for (double y = step / 2; y < page.height * step; y += step)
    for (double x = step / 2; x < page.width * step; x += step) {
      const bool inside = x >= area.left - 1 && x <= area.right + 1 && y >= area.top - 1 && y <= area.bottom + 1;
      if (!inside && page.At(x, y) >= 0 && page.At(x, y) < 128) ++dark;
    }
  return dark;
}

// A title longer than the line is set on further lines, each centred, and on paper no
// pixel of it reaches past the margins - on a page and on both cards.
TEST_F(RecipePdf, LongTitleWrapsInsideTheMargins) {
  const std::string title = "Great Grandmother Rosalinds Famous Slow Roasted Lamb Shanks!";
  const struct {
    PaperMode mode;
    int position;
  } cases[] = {{PaperMode::Page, 1}, {PaperMode::Card3x5, 2}, {PaperMode::Card4x6, 1}};
  const std::string dir = FreshFolder("pdf-title");
  for (const auto& c : cases) {
    const std::string where = "mode " + std::to_string(int(c.mode));
    MemoryBook book;
    HostLog log;
    auto job = MakeJob(book, log, dir);
    for (int role : {kPageTitleFont, kCard3x5TitleFont, kCard4x6TitleFont}) {
      job->Settings.Fonts[role].Size = 20;
      job->Settings.Fonts[role].Bold = true;
    }
    job->Paper = c.mode;
    job->CardPosition = c.position;
    job->Current = Pie();
    job->Current.RecipeName = title;
    const std::string pdf = dir + "/title-" + std::to_string(int(c.mode)) + ".pdf";
    PrintTo(*job, "Letter", pdf);
    const TextArea area = AreaOf(c.mode, c.position, 612, 792);
    const reports::testing::GreyPage page = reports::testing::RasterisePage(pdf, 1, 150);
    ASSERT_GT(page.width, 0) << where;
    EXPECT_EQ(InkOutside(page, area), 0) << where;

    // Every word of the title is there, on two or more lines, each centred in the area.
    const std::vector<PdfWord> words = PdfWords(pdf);
    std::map<long, std::pair<double, double>> lines;  // top -> left, right
    for (std::size_t start = 0; start < title.size();) {
      const std::size_t end = std::min(title.find(' ', start), title.size());
      const PdfWord* w = Find(words, title.substr(start, end - start));
      ASSERT_NE(w, nullptr) << title.substr(start, end - start) << " " << where;
      auto [it, added] = lines.emplace(std::lround(w->yMin), std::make_pair(w->xMin, w->xMax));
      it->second = {std::min(it->second.first, w->xMin), std::max(it->second.second, w->xMax)};
      start = end + 1;
    }
    EXPECT_GE(lines.size(), 2u) << where;
    for (const auto& [top, ends] : lines)
      EXPECT_NEAR((ends.first + ends.second) / 2, (area.left + area.right) / 2, 3) << "line at " << top << " " << where;
  }
}

// Dark pixels along a line of the page from (x1, y1) to (x2, y2) (points; one of the two
// directions fixed), each taken as the darkest within `across` points either side of it:
// the share that is dark.
double DarkAlong(const reports::testing::GreyPage& page, double x1, double y1, double x2, double y2, double across) {
  const double step = 72.0 / page.dpi;
  const bool horizontal = y1 == y2;
  const double length = horizontal ? x2 - x1 : y2 - y1;
  int dark = 0, all = 0;
  for (double t = 0; t <= length; t += step, ++all) {
    int darkest = 255;
    for (double d = -across; d <= across; d += step / 2) {
      const int grey = horizontal ? page.At(x1 + t, y1 + d) : page.At(x1 + d, y1 + t);
      if (grey >= 0) darkest = std::min(darkest, grey);
    }
    dark += darkest < 128;
  }
  return all == 0 ? 0 : double(dark) / all;
}

// The darkest horizontal rule across [left, right] between y0 and y1 (points): the share of
// its length that is dark.
double BestRule(const reports::testing::GreyPage& page, double left, double right, double y0, double y1) {
  double best = 0;
  for (double y = y0; y <= y1; y += 72.0 / page.dpi) best = std::max(best, DarkAlong(page, left, y, right, y, 0));
  return best;
}

// "Borders Around Ingredients": the ingredient rows stand in a box whose four sides are on
// the paper - on a page and on both cards, in the list and in the table.
TEST_F(RecipePdf, IngredientBordersArePrinted) {
  const struct {
    PaperMode mode;
    int position;
    bool table;
  } cases[] = {{PaperMode::Page, 1, false},     {PaperMode::Page, 1, true},     {PaperMode::Card3x5, 1, false},
               {PaperMode::Card3x5, 3, true},   {PaperMode::Card4x6, 1, false}, {PaperMode::Card4x6, 3, true}};
  const std::string dir = FreshFolder("pdf-borders");
  for (const bool recorded : {false, true})
  for (const auto& c : cases) {
    const std::string where = "mode " + std::to_string(int(c.mode)) + (c.table ? " table" : " list") +
                              (recorded ? " recorded" : " direct");
    MemoryBook book;
    HostLog log;
    auto job = MakeJob(book, log, dir);
    job->Settings.Borders = true;
    job->Settings.BothQuantities = c.table;
    job->Paper = c.mode;
    job->CardPosition = c.position;
    job->Current = Pie();
    const std::string pdf = dir + "/borders-" + std::to_string(&c - cases) + (recorded ? "-recorded" : "") + ".pdf";
    if (recorded) PrintRecordedTo(*job, "Letter", pdf);
    else PrintTo(*job, "Letter", pdf);
    const std::vector<PdfWord> words = PdfWords(pdf);
    // The rows: from the table's heading or the list's first row ("6 apples, sliced") to
    // the row of "1 tbsp lemon juice", the last in both.
    const PdfWord* first = Find(words, c.table ? "Ingredient" : "apples,");
    const PdfWord* last = Find(words, "lemon");
    ASSERT_TRUE(first && last) << where;
    ASSERT_EQ(last->page, 1) << where;
    const TextArea area = AreaOf(c.mode, c.position, 612, 792);
    const reports::testing::GreyPage page = reports::testing::RasterisePage(pdf, 1, 150);
    ASSERT_GT(page.width, 0) << where;
    const double top = first->yMin, bottom = last->yMax;
    EXPECT_GT(BestRule(page, area.left + 2, area.right - 2, top - 8, top), 0.95) << "top " << where;
    EXPECT_GT(BestRule(page, area.left + 2, area.right - 2, bottom, bottom + 8), 0.95) << "bottom " << where;
    EXPECT_GT(DarkAlong(page, area.left, top, area.left, bottom, 1), 0.95) << "left " << where;
    EXPECT_GT(DarkAlong(page, area.right, top, area.right, bottom, 1), 0.95) << "right " << where;
  }
}

// The contents of a printed book: each entry's name and page number, read from the
// contents pages' lines.
std::map<std::string, int> ContentsOf(const std::vector<PdfWord>& words, int tocPages) {
  std::map<std::string, int> entries;
  std::map<std::pair<int, long>, std::vector<const PdfWord*>> lines;
  for (const PdfWord& w : words)
    if (w.page <= tocPages) lines[{w.page, std::lround(w.yMin)}].push_back(&w);
  for (const auto& [key, line] : lines) {
    if (line.size() < 2 || line.back()->text.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string name;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) name += (i ? " " : "") + line[i]->text;
    entries[name] = std::stoi(line.back()->text);
  }
  return entries;
}

std::string PageText(const std::vector<PdfWord>& words, int page) {
  std::string out;
  for (const PdfWord& w : words)
    if (w.page == page) out += w.text + " ";
  return out;
}

TEST_F(RecipePdf, CookbookOf300WithContentsAndDoubleSidedPasses) {
  const std::string dir = FreshFolder("pdf-book");
  MemoryBook book;
  HostLog log;
  auto job = MakeJob(book, log, dir);
  for (int i = 1; i <= 300; ++i) book.Add(GeneratedRecipe(i));
  job->Book.Header = "Brimvale Family Cookbook";
  job->Book.Footer = "Printed at home";
  reports::RPDev().SelectPaper("Letter", false);
  // Recorded as the cookbook options record it: a first pass, then the contents pass.
  const std::string recorded = dir + "/recipe.rpt";
  job->RunBook([&] {
    reports::TReportFiler filer(nullptr);
    filer.FileName = recorded;
    filer.StreamMode = reports::smFile;
    filer.OnPrint = [&](reports::TBaseReport* r) { job->CreateBookPrint(*r); };
    filer.Execute();
  });
  ASSERT_TRUE(log.messages.empty()) << log.messages[0];
  const int pages = RecordedPageCount(recorded);
  ASSERT_GT(pages, 300);
  const int recipePages = job->PageNumber;
  const int tocPages = pages - recipePages;
  EXPECT_GE(tocPages, 2) << "300 entries and their headings take more than one page";

  // Single-sided: the whole file.
  const std::string whole = dir + "/book.pdf";
  reports::RPDev().SetOutputFile(whole);
  {
    reports::TFilePrinter player(nullptr);
    player.FileName = recorded;
    player.StreamMode = reports::smFile;
    player.Execute();
  }
  ASSERT_EQ(reports::testing::PdfPages(whole), pages);
  const std::vector<PdfWord> words = PdfWords(whole);
  EXPECT_EQ(PageText(words, tocPages + 1).find("Page 1 "), PageText(words, tocPages + 1).find("Page ")) << "the first page after the contents is page 1";
  const std::map<std::string, int> contents = ContentsOf(words, tocPages);
  ASSERT_EQ(contents.size(), 300u);
  for (const auto& [name, page] : contents) {
    const std::string text = PageText(words, tocPages + page);
    EXPECT_NE(text.find(name + " "), std::string::npos) << name << " does not begin on page " << page;
    EXPECT_NE(text.find("Page " + std::to_string(page) + " "), std::string::npos) << page;
    EXPECT_NE(text.find("Printed at home"), std::string::npos) << page;
    EXPECT_NE(text.find("Brimvale Family Cookbook"), std::string::npos) << page;
    // Begins there: not on the page before.
    if (page > 1) {
      EXPECT_EQ(PageText(words, tocPages + page - 1).find(name + " "), std::string::npos) << name;
    }
  }

  // Double-sided, "Top, Face Up, Rev Order": each pass one job with the message between
  // them; the pages are the single-sided ones, and an odd count starts the first pass with
  // a blank page.
  const std::string pass1 = dir + "/pass1.pdf", pass2 = dir + "/pass2.pdf";
  reports::RPDev().SetOutputFile(pass1);
  std::vector<std::string> between;
  PrintRecordedBook(recorded, PrinterDefinition::TopFaceUpRev, [&](const std::string& message) {
    between.push_back(message);
    reports::RPDev().SetOutputFile(pass2);
  });
  EXPECT_EQ(between, std::vector<std::string>{kMsgReinsertStack});
  const BookPasses passes = BookPassOrder(PrinterDefinition::TopFaceUpRev, pages);
  for (const auto& [pdf, list] : {std::make_pair(pass1, passes.First), std::make_pair(pass2, passes.Second)}) {
    const std::vector<PdfWord> passWords = PdfWords(pdf);
    ASSERT_EQ(reports::testing::PdfPages(pdf), int(list.size())) << pdf;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string got = PageText(passWords, int(i) + 1);
      if (list[i] == kEmptyPage) {
        EXPECT_EQ(got, "") << pdf << " sheet " << i + 1;
      } else {
        EXPECT_EQ(got, PageText(words, list[i])) << pdf << " sheet " << i + 1;
      }
    }
  }
  EXPECT_EQ(passes.First.size() + passes.Second.size(), std::size_t(pages + pages % 2));
  EXPECT_EQ(passes.First.front() == kEmptyPage, pages % 2 == 1);
}

// A text line as pdftotext boxes it: the words of one page that share their top and bottom
// (one font on one baseline).
struct LineBox {
  int page = 0;
  double xMin = 1e9, yMin = 0, xMax = -1e9, yMax = 0;
  std::string text;
};

std::vector<LineBox> LineBoxes(const std::vector<PdfWord>& words) {
  std::map<std::tuple<int, long, long>, LineBox> lines;
  for (const PdfWord& w : words) {
    LineBox& line = lines[{w.page, std::lround(w.yMin * 10), std::lround(w.yMax * 10)}];
    line.page = w.page;
    line.yMin = w.yMin;
    line.yMax = w.yMax;
    line.xMin = std::min(line.xMin, w.xMin);
    line.xMax = std::max(line.xMax, w.xMax);
    line.text += (line.text.empty() ? "" : " ") + w.text;
  }
  std::vector<LineBox> out;
  for (const auto& [key, line] : lines) out.push_back(line);
  return out;
}

// Long ingredient names in both layouts, titles above smaller lines, notes and the page
// furniture of a cookbook printed several recipes a page: on paper no two text lines
// overlap, no word crosses a margin, and the footer's band holds ink on every page.
TEST_F(RecipePdf, CookbookPagesKeepTheirLinesApartInsideTheMargins) {
  const std::string dir = FreshFolder("pdf-lines");
  const std::string longName = "extra virgin olive oil from the first cold pressing of late harvest olives";
  for (const bool table : {false, true}) {
    const std::string where = table ? "three columns" : "two columns";
    MemoryBook book;
    HostLog log;
    auto job = MakeJob(book, log, dir);
    job->Settings.BothQuantities = table;
    job->Settings.MultiplePerPage = true;
    job->Settings.Subtitle = "From the family kitchen";
    job->Settings.PrintCategory = true;
    job->Settings.PrintCookbookLine = true;
    job->Settings.CookbookPath = "/home/cook/FAMILY.RWZ";
    job->Book.TableOfContents = false;
    job->Book.Sort = BookSort::Name;
    job->Book.Header = "Brimvale Family Cookbook";
    job->Book.Footer = "Printed at home";
    for (int i = 1; i <= 6; ++i) {
      storage::TRecipeRec recipe = GeneratedRecipe(i);
      recipe.OrigQty[0] = "2 1/2 tablespoons";
      recipe.IngName[0] = longName.substr(0, 40);
      recipe.Preparation[0] = "warmed gently in a small saucepan first";
      // And the last, in the right column of the list.
      const int last = recipe.IngCount;
      recipe.OrigQty[last] = "3 heaped tablespoons";
      recipe.IngName[last] = longName.substr(0, 40);
      recipe.Preparation[last] = "poured slowly over the finished dish";
      recipe.IngCount = static_cast<uint16_t>(last + 1);
      recipe.OrigQty[1] = "1";
      recipe.IngName[1] = "Supercalifragilisticexpialidociousberry";
      if (i % 2 == 0) recipe.ReCalc = "8";
      const std::string note = "Keep this one for the holidays; it doubles well.";
      std::copy(note.begin(), note.end(), recipe.Note.begin());
      recipe.NoteLen = static_cast<uint16_t>(note.size());
      book.Add(recipe);
    }
    const std::string pdf = dir + (table ? "/table.pdf" : "/list.pdf");
    reports::RPDev().SelectPaper("Letter", false);
    reports::RPDev().SetOutputFile(pdf);
    job->RunBook([&] {
      reports::TPrinterReport report(nullptr);
      report.OnPrint = [&](reports::TBaseReport* r) { job->CreateBookPrint(*r); };
      report.Execute();
    });
    ASSERT_TRUE(log.messages.empty()) << log.messages[0];
    const int pages = reports::testing::PdfPages(pdf);
    ASSERT_GE(pages, 2) << where;
    const std::vector<PdfWord> words = PdfWords(pdf);
    ASSERT_NE(Find(words, "Supercalifragilisticexpialidociousberry"), nullptr) << where;

    // Every word inside the margins (letter paper; left 0.7 in, the others 0.5 in).
    const double left = 0.7 * kPoints, right = 8.0 * kPoints, top = 0.5 * kPoints, bottom = 10.5 * kPoints;
    for (const PdfWord& w : words) {
      EXPECT_GE(w.xMin, left - 1) << w.text << " page " << w.page << ", " << where;
      EXPECT_LE(w.xMax, right + 1) << w.text << " page " << w.page << ", " << where;
      EXPECT_GE(w.yMin, top - 1) << w.text << " page " << w.page << ", " << where;
      EXPECT_LE(w.yMax, bottom + 1) << w.text << " page " << w.page << ", " << where;
    }
    // No two lines that share some width share any height.
    const std::vector<LineBox> lines = LineBoxes(words);
    for (std::size_t a = 0; a < lines.size(); ++a)
      for (std::size_t b = a + 1; b < lines.size(); ++b) {
        const LineBox &p = lines[a], &q = lines[b];
        if (p.page != q.page || p.xMax <= q.xMin || q.xMax <= p.xMin) continue;
        const double shared = std::min(p.yMax, q.yMax) - std::max(p.yMin, q.yMin);
        EXPECT_LE(shared, 0.5) << "\"" << p.text << "\" and \"" << q.text << "\" overlap on page " << p.page << ", "
                               << where;
      }
    // The footer is drawn where it belongs: ink in its band (0.5 to 0.25 in above the bottom
    // margin, 3 in either side of the centre) on every page.
    for (int page = 1; page <= pages; ++page) {
      const reports::testing::GreyPage grey = reports::testing::RasterisePage(pdf, page, 100);
      int inked = 0;
      const double centre = (left + right) / 2;
      for (double y = bottom - 0.5 * kPoints; y <= bottom - 0.25 * kPoints; y += 0.5)
        for (double x = centre - 3 * kPoints; x <= centre + 3 * kPoints; x += 0.5) inked += grey.At(x, y) < 128;
      EXPECT_GT(inked, 50) << "footer band of page " << page << ", " << where;
    }
  }
}

// Formatting codes in a recipe's directions, on paper directly and recorded then played: the
// bold and italic words come out in their fonts, and a size code that is no size ("nan",
// "inf", negative) leaves the line's size alone, so every word stays on the line it was in.
TEST_F(RecipePdf, FormattingCodesInDirectionsPrintAsTheySay) {
  const std::string dir = FreshFolder("pdf-codes");
  const std::string directions =
      "Stir \x01" "B1\x04" "Boldly\x01" "B0\x04 then \x01" "I1\x04" "Gently\x01" "I0\x04 now \x01" "Znan\x04" "same "
      "\x01" "Z-5\x04" "size \x01" "Zinf\x04" "here.";
  for (const bool recorded : {false, true}) {
    const std::string where = recorded ? "recorded" : "direct";
    MemoryBook book;
    HostLog log;
    auto job = MakeJob(book, log, dir);
    job->Settings.PrintNotes = false;
    job->Current = Recipe("Code Test", "Tests", "Flour", "4", "", {{"1 cup", "flour", ""}}, directions);
    const std::string pdf = dir + "/" + where + ".pdf";
    if (recorded) PrintRecordedTo(*job, "Letter", pdf);
    else PrintTo(*job, "Letter", pdf);
    const std::string fonts = reports::testing::PdfFonts(pdf);
    EXPECT_NE(fonts.find("Bold"), std::string::npos) << where << "\n" << fonts;
    EXPECT_NE(fonts.find("Italic"), std::string::npos) << where << "\n" << fonts;
    const std::vector<PdfWord> words = PdfWords(pdf);
    const PdfWord* stir = Find(words, "Stir");
    ASSERT_NE(stir, nullptr) << where;
    for (const char* word : {"Boldly", "then", "Gently", "now", "same", "size", "here."}) {
      const PdfWord* w = Find(words, word);
      ASSERT_NE(w, nullptr) << word << " " << where;
      EXPECT_NEAR(w->yMax, stir->yMax, 1) << word << " " << where;
      EXPECT_NEAR(w->yMax - w->yMin, stir->yMax - stir->yMin, 1) << word << " " << where;
    }
  }
}

// A cookbook in a serif face, two recipes to a page, the first with a code in its
// directions: recorded and played, the second recipe's title keeps its own face and size
// after the coded lines, as when the book is printed directly.
TEST_F(RecipePdf, ACodedDirectionsLineLeavesTheNextTitlesFontAlone) {
  const std::string dir = FreshFolder("pdf-codes-book");
  std::map<bool, PdfWord> titles;
  for (const bool recorded : {false, true}) {
    MemoryBook book;
    HostLog log;
    auto job = MakeJob(book, log, dir);
    for (PrintFont& font : job->Settings.Fonts) font.Name = "Times New Roman";
    job->Settings.MultiplePerPage = true;
    job->Settings.PrintNotes = false;
    job->Book.TableOfContents = false;
    job->Book.Sort = BookSort::Name;
    book.Add(Recipe("Alpha Bread", "Breads", "Flour", "4", "", {{"1 cup", "flour", ""}},
                    "Knead \x01" "B1\x04" "firmly\x01" "B0\x04 and bake."));
    book.Add(Recipe("Omega Soup", "Soups", "Water", "4", "", {{"1 cup", "water", ""}}, "Boil."));
    const std::string pdf = dir + (recorded ? "/recorded.pdf" : "/direct.pdf");
    reports::RPDev().SelectPaper("Letter", false);
    reports::RPDev().SetOutputFile(pdf);
    const std::string file = pdf + ".rpt";
    job->RunBook([&] {
      if (!recorded) {
        reports::TPrinterReport report(nullptr);
        report.OnPrint = [&](reports::TBaseReport* r) { job->CreateBookPrint(*r); };
        report.Execute();
        return;
      }
      reports::TReportFiler filer(nullptr);
      filer.FileName = file;
      filer.StreamMode = reports::smFile;
      filer.OnPrint = [&](reports::TBaseReport* r) { job->CreateBookPrint(*r); };
      filer.Execute();
    });
    if (recorded) {
      reports::TFilePrinter player(nullptr);
      player.FileName = file;
      player.StreamMode = reports::smFile;
      player.Execute();
    }
    ASSERT_TRUE(log.messages.empty()) << log.messages[0];
    const std::vector<PdfWord> words = PdfWords(pdf);
    const PdfWord* alpha = Find(words, "Alpha");
    const PdfWord* omega = Find(words, "Omega");
    ASSERT_NE(alpha, nullptr) << recorded;
    ASSERT_NE(omega, nullptr) << recorded;
    EXPECT_EQ(alpha->page, omega->page) << "two recipes to a page";
    titles[recorded] = *omega;
  }
  EXPECT_NEAR(titles[true].xMax - titles[true].xMin, titles[false].xMax - titles[false].xMin, 1);
  EXPECT_NEAR(titles[true].yMax - titles[true].yMin, titles[false].yMax - titles[false].yMin, 1);
}

}  // namespace
}  // namespace recipe::testing
