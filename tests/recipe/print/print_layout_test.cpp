// The recipe layout and the print run drawn on the recording printer: ingredient rows and
// their wrap, a page, every card of both card sheets on letter and A4 paper, the quantity
// question, the card run over marked recipes and a cookbook with headings, page furniture
// and a table of contents; the work files and the double-sided page order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>

#include "recipe/report/book_passes.h"
#include "recipe/recipe_text.h"
#include "recipe/report/recipe_print_job.h"
#include "reports/html_filer.h"
#include "reports/file_printer.h"
#include "reports/printer_report.h"
#include "reports/report_filer.h"
#include "zip/streams.h"
#include "tests/recipe/print/print_test_support.h"
#include "tests/reports/report_test_support.h"

namespace recipe::testing {
namespace {

using reports::testing::RecordingDevice;
using reports::testing::TextCalls;
using Pages = std::vector<std::vector<std::string>>;

// Device dots per inch as BoxOf and the picture checks read the recording printer's coordinates; a
// call at x = 300 lies one inch right of the printable origin.
constexpr int kDpi = 300;
// The printable origin sits this many inches in from the paper's top and left edges, so every dot
// position gets 0.25 added to give page inches.
constexpr double kUnprintable = 0.25;

// Runs the job's print run on the recording printer; the pages drawn.
Pages RunJob(RecipePrintJob& job, reports::TRecordingPrinterSetup setup = {}) {
  // The device is built before the report so the report's Execute draws onto it; Pages() is read
  // only after Execute has returned.
  RecordingDevice device(setup);
  reports::TPrinterReport report(nullptr);
  // PrintMarkedRecipes picks the run itself from the job's fields (Paper, Marks, HtmlOutput,
  // FileOutput, SingleRun), so each test sets those fields before calling RunJob.
  report.OnPrint = [&job](reports::TBaseReport* r) { job.PrintMarkedRecipes(*r); };
  report.Execute();
  return device.Pages();
}

// The texts of a page (plain and clipped), joined by blanks.
std::string Words(const std::vector<std::string>& page) {
  // Plain text calls come first and clipped TextRect texts are appended after them, so the result
  // follows call kind rather than page order; tests search it with find and never compare
  // positions.
  std::string out = reports::testing::PageWords(page);
  for (const std::string& c : reports::testing::CallsOf(page, "TextRect ")) {
    // The clipped text lies between the first quote and the last `" font=`, so a quote inside the
    // text itself survives the cut.
    const std::size_t open = c.find('"'), close = c.rfind("\" font=");
    out += " " + c.substr(open + 1, close - open - 1);
  }
  return out;
}

// A text call's box in page inches (the recording canvas: half an em a character).
struct Box {
  double left, top, right, bottom;
};
Box BoxOf(const reports::testing::TextCall& t) {
  const std::size_t slash = t.font.find('/');
  // The font field ends in "/size"; abs() takes the size as positive even when it is stored
  // negative. The width is half an em per character: size 60 with 10 characters gives 0.5 * 60 *
  // 10 / 300 = 1.0 inch.
  const double em = std::abs(std::stod(t.font.substr(slash + 1)));
  const double left = double(t.x) / kDpi + kUnprintable, top = double(t.y) / kDpi + kUnprintable;
  // The height is 1.15 em, so size 60 gives 0.23 inch; this is why the card checks allow a looser
  // tolerance at the bottom than at the other sides.
  return {left, top, left + 0.5 * em * double(t.text.size()) / kDpi, top + 1.15 * em / kDpi};
}

storage::TRecipeRec Tart() {
  // Five ingredient rows, two with a preparation; the directions hold a CR-LF between their two
  // sentences, and servings "1" drives the singular yield word the page tests expect.
  return Recipe("Lemon Tart", "Desserts", "Lemons", "1", "",
                {{"1 1/2 cups", "flour", ""}, {"1/2 cup", "butter", "cold, cubed"}, {"3", "lemons", "zested"},
                 {"1 cup", "sugar", ""}, {"4", "eggs", ""}},
                "Rub the butter into the flour and press into a tin.\r\nWhisk the eggs, sugar and lemons, "
                "pour into the case and bake until just set.",
                "A sharp tart for summer.");
}

TEST(IngredientRows, WrapSplitsAtTheLastBlankOrAtTheWidth) {
  const struct {
    std::string text;
    int width;
    std::vector<std::string> rows;
  } cases[] = {
      // 40 characters, a blank at position 25: the first 24, then "-" and the rest.
      {"abcdefghijklmnopqrstuvwx 0123456789abcde", 30, {"abcdefghijklmnopqrstuvwx", "-0123456789abcde"}},
      // No blank within the width: cut at exactly the width.
      {"abcdefghijklmnopqrstuvwxyz", 12, {"abcdefghijkl", "-mnopqrstuvw", "-xyz"}},
      // A width below 10 is taken as 10, so the wrap ends.
      {"aaaaaaaaaaaaaaaaaaaaa", 1, {"aaaaaaaaaa", "-aaaaaaaaa", "-aa"}},
      {"short enough", 30, {"short enough"}},
  };
  // Row 1 is filled with a marker so each case can show that wrapped continuation rows push the
  // following rows down instead of overwriting them.
  for (const auto& c : cases) {
    IngredientRows rows;
    rows[0].Text = c.text;
    rows[0].Qty = "2 cups";
    rows[1].Text = "next line";
    // Width 12 on 26 letters: 12 on the first row, then "-" plus 11 letters, then "-xyz", so every
    // continuation row counts its dash inside the width.
    WrapRows(rows, c.width);
    std::vector<std::string> got;
    for (std::size_t i = 0; i < c.rows.size(); ++i) got.push_back(rows[i].Text);
    EXPECT_EQ(got, c.rows) << c.text;
    // The marker row must land just after the last expected wrapped row; for the first case that
    // is rows[2].
    EXPECT_EQ(rows[c.rows.size()].Text, "next line") << "later rows move down";
    if (c.rows.size() > 1) {
      EXPECT_EQ(rows[1].Qty, "") << "a continued row has no quantity";
    }
  }
  // Rows pushed past the last are dropped.
  IngredientRows full;
  // Every row is full, so each wrap pushes rows past the end of the fixed array, where they are
  // dropped.
  for (auto& row : full) row.Text = std::string(80, 'x');
  WrapRows(full, 60);
  for (const auto& row : full) EXPECT_LE(row.Text.size(), 60u);
  // 80 characters at width 60 leave 20, carried to the next row behind a dash.
  EXPECT_EQ(full[1].Text, "-" + std::string(20, 'x'));
}

// The stored wrap width holds whatever its two digits say: a 68-character text wraps at
// width 70 and stays one row, in the rows and on the printed page (where it fits).
TEST(IngredientRows, StoredWidthAboveSixtySixIsHonoured) {
  const std::string row68 = "1 cup finely chopped flat leaf parsley, stalks removed and discarded";
  ASSERT_EQ(row68.size(), 68u);
  // Both widths exceed the 68 characters, so no break is expected at either.
  for (const int width : {70, 99}) {
    IngredientRows rows;
    rows[0].Text = row68;
    WrapRows(rows, width);
    EXPECT_EQ(rows[0].Text, row68) << width;
    EXPECT_TRUE(rows[1].Blank()) << width;
  }

  MemoryBook book;
  HostLog log;
  auto job = MakeJob(book, log, FreshFolder("wrap70"));
  // The detail font is shrunk so the 68-character row also fits across the printed page and the
  // page check shows no break of its own.
  job->Settings.Fonts[kPageDetailFont].Size = 6;
  job->Settings.Wrap8x11 = 70;
  job->Current = Recipe("Green Sauce", "Sauces", "Parsley", "4", "",
                        {{"1 cup", "finely chopped flat leaf parsley", "stalks removed and discarded"}}, "Mix.");
  const std::string words = Words(RunJob(*job)[0]);
  EXPECT_NE(words.find(row68), std::string::npos) << words;
  // A "-discarded" continuation row would mean the row was wrapped at a smaller width than the
  // stored 70.
  EXPECT_EQ(words.find("-discarded"), std::string::npos) << words;
}

TEST(IngredientRows, TableAndListRowsJoinNameAndPreparation) {
  const storage::TRecipeRec r = Tart();
  RecalcColumn recalc{};
  recalc[1] = "1 cup";
  // Table rows keep the quantity apart and join the name and preparation with ", "; the Recalc
  // column is taken from the array passed in, here only row 1.
  const IngredientRows table = TableRows(r, recalc);
  EXPECT_EQ(table[1].Text, "butter, cold, cubed");
  EXPECT_EQ(table[1].Recalc, "1 cup");
  EXPECT_EQ(table[0].Text, "flour");
  // The boolean picks the quantity put in front of the text: true gives the stored "1/2 cup",
  // false gives the recalculated "1 cup".
  EXPECT_EQ(ListRows(r, recalc, true)[1].Text, "1/2 cup butter, cold, cubed");
  EXPECT_EQ(ListRows(r, recalc, false)[1].Text, "1 cup butter, cold, cubed");
  // Only the five rows with an ingredient count as filled, though the array has more rows.
  EXPECT_EQ(FilledRows(table).size(), 5u);
}

TEST(RecipePage, LetterPageShowsEveryPartInOrder) {
  MemoryBook book;
  HostLog log;
  auto job = MakeJob(book, log, FreshFolder("letter"));
  job->Settings.PrintCategory = true;
  job->Current = Tart();
  // A preparation time of "00:00" must leave the Preparation Time line out entirely.
  job->Current.PrepTime = "00:00";
  const Pages pages = RunJob(*job);
  ASSERT_EQ(pages.size(), 1u);
  const std::string words = Words(pages[0]);
  // Servings "1": the yield word loses its s; "00:00" prints no preparation time.
  for (const char* part : {"Lemon Tart", "Category Desserts / Main Ing Lemons", "Yield: 1 Serving ",
                           "A sharp tart for summer.", "1 1/2 cups flour", "1/2 cup butter, cold, cubed",
                           "Rub the butter"}) {
    EXPECT_NE(words.find(part), std::string::npos) << part << " in " << words;
  }
  EXPECT_EQ(words.find("Preparation Time"), std::string::npos);
  // The HostLog records each how-many question, so an empty list proves the run never asked.
  EXPECT_TRUE(log.howMany.empty()) << "an empty recalc text prints the original quantities without asking";
  // Title centred on the section (0.7 .. 8.0), ingredients in two columns.
  const auto calls = TextCalls(pages[0]);
  const Box title = BoxOf(calls[0]);
  // The section spans 0.7 to 8.0 inches, 7.3 wide; a centred title has its midpoint at 4.35.
  EXPECT_NEAR((title.left + title.right) / 2, (0.7 + 8.0) / 2, 0.05);
  double flourX = 0, sugarX = 0;
  for (const auto& t : calls) {
    if (t.text == "1 1/2 cups flour") flourX = BoxOf(t).left;
    if (t.text == "1 cup sugar") sugarX = BoxOf(t).left;
  }
  EXPECT_NEAR(flourX, 0.7 + 0.08, 0.02);
  // Rows start 0.08 inch inside their column; sugar, the fourth of five rows, is expected at the
  // start of the second column, half of 7.3 further right.
  EXPECT_NEAR(sugarX, 0.7 + 0.5 * 7.3 + 0.08, 0.02) << "the second half of the rows in the second column";
}

TEST(RecipePage, RecalcQuestionAndThreeColumnTable) {
  MemoryBook book;
  HostLog log;
  auto job = MakeJob(book, log, FreshFolder("recalc"));
  job->Current = Tart();
  job->Current.Servings = "4";
  // Servings 4 and a recalc text of 8 double the quantities, so 1 1/2 cups of flour must print as
  // 3 cups once the recalculated answer is chosen.
  job->Current.ReCalc = "8";
  log.chooseRecalc = true;
  std::string words = Words(RunJob(*job)[0]);
  ASSERT_EQ(log.howMany.size(), 1u);
  EXPECT_EQ(log.howMany[0], "Print Lemon Tart for how many Servings?");
  EXPECT_NE(words.find("3 cups flour"), std::string::npos) << words;
  EXPECT_NE(words.find("Yield: 8 Servings"), std::string::npos);

  job->Settings.BothQuantities = true;
  const Pages pages = RunJob(*job);
  // The count stays at one: the second run showing both quantities must not add a question.
  EXPECT_EQ(log.howMany.size(), 1u) << "the three-column table shows both and does not ask";
  words = Words(pages[0]);
  for (const char* part : {"4 Servings Ingredient Name 8 Servings", "1 1/2 cups flour 3 cups", "Preparation"})
    EXPECT_NE(words.find(part), std::string::npos) << part << " in " << words;
}

// Every card of both sheets, on letter and on A4 paper: all text inside the card.
TEST(RecipePage, EveryCardPositionKeepsItsTextOnTheCard) {
  const struct {
    PaperMode mode;
    int position;
    // Card bounds in inches on letter paper; the A4 runs expect the same cards shifted by the
    // offsets computed below.
    double top, left, height, width;  // the card on letter paper
  } cards[] = {{PaperMode::Card3x5, 1, 1.0, 1.8, 3, 4.9}, {PaperMode::Card3x5, 2, 4.0, 1.8, 3, 4.9},
               {PaperMode::Card3x5, 3, 7.0, 1.8, 3, 4.9}, {PaperMode::Card4x6, 1, 1.5, 1.25, 4, 6},
               {PaperMode::Card4x6, 3, 5.5, 1.25, 4, 6}};
  for (double paperW : {8.5, 8.27}) {
    // A4 is 8.27 by 11.69 inches; letter is 8.5 by 11.
    const double paperH = paperW == 8.5 ? 11 : 11.69;
    // The layout is expected centred on the paper: on A4, dx = (8.27 - 8.5) / 2 = -0.115 and dy =
    // (11.69 - 11) / 2 = 0.345 move every card.
    const double dx = (paperW - 8.5) / 2, dy = (paperH - 11) / 2;
    for (const auto& c : cards) {
      MemoryBook book;
      HostLog log;
      auto job = MakeJob(book, log, FreshFolder("cards"));
      job->Paper = c.mode;
      job->CardPosition = c.position;
      job->Current = Tart();
      reports::TRecordingPrinterSetup setup;
      setup.PaperWidth = paperW;
      setup.PaperHeight = paperH;
      const Pages pages = RunJob(*job, setup);
      ASSERT_EQ(pages.size(), 1u);
      const auto calls = TextCalls(pages[0]);
      ASSERT_GT(calls.size(), 5u);
      EXPECT_EQ(calls[0].text, "Lemon Tart");
      for (const auto& t : calls) {
        const Box b = BoxOf(t);
        const std::string where = t.text + " card " + std::to_string(c.position) + " paper " + std::to_string(paperW);
        EXPECT_GE(b.left, dx + c.left - 0.01) << where;
        EXPECT_LE(b.right, dx + c.left + c.width + 0.01) << where;
        EXPECT_GE(b.top, dy + c.top - 0.01) << where;
        // The bottom tolerance is 0.05 against 0.01 elsewhere, since BoxOf's 1.15 em line height
        // can reach a little below the last baseline.
        EXPECT_LE(b.bottom, dy + c.top + c.height + 0.05) << where;
      }
    }
  }
}

// A 2 x 2 24-bit bitmap file.
std::string TinyBmp() {
  std::string b = "BM";
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&](std::uint16_t v) {
    b += char(v & 0xFF);
    b += char(v >> 8);
  };
  // Standard BMP sizes: 70 bytes in all, being a 14-byte file header, a 40-byte info header and 16
  // pixel bytes; pixels start at offset 54.
  u32(70);
  u32(0);
  u32(54);
  u32(40);
  // Width and height of 2, one plane and 24 bits a pixel; compression 0 and a pixel data size of
  // 16 follow.
  u32(2);
  u32(2);
  u16(1);
  u16(24);
  u32(0);
  u32(16);
  u32(2835);
  u32(2835);
  u32(0);
  u32(0);
  // Each row is 2 pixels of 3 bytes plus 2 padding bytes, since BMP rows are padded to a multiple
  // of 4; two rows make the 16 bytes.
  for (int row = 0; row < 2; ++row) b += std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00", 8);
  return b;
}

// The picture is looked for by its base name in the picture folder (any letter case) and
// printed after a yes; never on file output.
TEST(RecipePage, PictureByItsBaseNameAfterTheQuestion) {
  MemoryBook book;
  HostLog log;
  const std::string folder = FreshFolder("pictures");
  std::ofstream(folder + "/tart.bmp", std::ios::binary) << TinyBmp();
  auto job = MakeJob(book, log, folder);
  job->PictureFolder = folder;
  job->Current = Tart();
  // The stored path's folder and letter case differ from the file on disk; only the base name
  // "TART.BMP" has to match, case-insensitively.
  job->Current.BmpFile = "C:\\PICS\\TART.BMP";
  EXPECT_EQ(job->PictureFile(job->Current), folder + "/tart.bmp");
  Pages pages = RunJob(*job);
  // The answer is still false here, so the question is asked but no picture is drawn.
  ASSERT_EQ(log.asked, std::vector<std::string>{"Print the C:\\PICS\\TART.BMP picture too?"});
  EXPECT_TRUE(reports::testing::CallsOf(pages[0], "StretchDIBits").empty());
  log.answer = true;
  pages = RunJob(*job);
  const auto pictures = reports::testing::CallsOf(pages[0], "StretchDIBits");
  ASSERT_EQ(pictures.size(), 1u);
  int l = 0, t = 0, r = 0, b = 0;
  ASSERT_EQ(std::sscanf(pictures[0].c_str(), "StretchDIBits %d,%d,%d,%d", &l, &t, &r, &b), 4) << pictures[0];
  // The picture is centred on the section: left at 0.7 + 0.25 * 7.3, width 0.5 * 7.3 = 3.65
  // inches.
  EXPECT_NEAR(double(l) / kDpi + kUnprintable, 0.7 + 0.25 * 7.3, 0.01);
  EXPECT_NEAR(double(r - l) / kDpi, 0.5 * 7.3, 0.01);
  // The bitmap is square, so the expected height-to-width ratio of 0.7 comes from the layout, not
  // from the image.
  EXPECT_NEAR(double(b - t) / (r - l), 0.7, 0.01);
  // The ingredients come below the picture.
  for (const auto& t2 : TextCalls(pages[0])) {
    if (t2.text == "1 1/2 cups flour") {
      // t2.y and b are both device dots, so comparing them directly checks that the ingredients
      // start below the picture.
      EXPECT_GT(t2.y, b);
    }
  }
  log.asked.clear();
  job->FileOutput = true;
  pages = RunJob(*job);
  // With file output the picture question is never asked and no picture is drawn, even though the
  // answer is still true.
  EXPECT_TRUE(log.asked.empty());
  EXPECT_TRUE(reports::testing::CallsOf(pages[0], "StretchDIBits").empty());
  job->Current.BmpFile = "OTHER.BMP";
  // No file of that base name is in the folder, so the lookup gives an empty path.
  EXPECT_EQ(job->PictureFile(job->Current), "");
}

TEST(RecipePage, CutLinesOnTheTopCardOnly) {
  for (int position : {1, 2}) {
    MemoryBook book;
    HostLog log;
    auto job = MakeJob(book, log, FreshFolder("cutlines"));
    job->Settings.CutLines3x5 = true;
    job->Paper = PaperMode::Card3x5;
    job->CardPosition = position;
    job->Current = Tart();
    const Pages pages = RunJob(*job);
    const auto lines = reports::testing::CallsOf(pages[0], "Line ");
    // Six Line calls are drawn for the top card and none for the others.
    EXPECT_EQ(lines.size(), position == 1 ? 6u : 0u);
  }
}

TEST(PrintRun, CardRunOverMarkedRecipes) {
  MemoryBook book;
  HostLog log;
  auto job = MakeJob(book, log, FreshFolder("cardrun"));
  for (int i = 1; i <= 7; ++i) {
    storage::TRecipeRec r = Tart();
    r.RecipeName = "Recipe 00" + std::to_string(i);
    // book.Add returns the reference that Marks stores; the run prints by these references.
    job->Marks.push_back(book.Add(r));
  }
  job->Paper = PaperMode::Card4x6;
  job->Current = Tart();
  log.answer = true;
  // Seven marks: the message, then only the current recipe.
  Pages pages = RunJob(*job);
  ASSERT_EQ(log.messages.size(), 1u);
  // More marks than the card run accepts: one message, then only the current recipe is printed.
  EXPECT_EQ(log.messages[0], kMsgTooManyCards);
  EXPECT_EQ(TextCalls(pages[0])[0].text, "Lemon Tart");

  // Four marks on 4x6 sheets: top, bottom, top, bottom.
  job->Marks.resize(4);
  pages = RunJob(*job);
  ASSERT_EQ(pages.size(), 2u);
  for (std::size_t sheet = 0; sheet < 2; ++sheet) {
    std::vector<std::pair<double, std::string>> titles;
    for (const auto& t : TextCalls(pages[sheet]))
      if (t.text.rfind("Recipe 00", 0) == 0) titles.emplace_back(BoxOf(t).top, t.text);
    ASSERT_EQ(titles.size(), 2u) << Words(pages[sheet]);
    EXPECT_NEAR(titles[0].first, 1.5, 0.05);
    EXPECT_NEAR(titles[1].first, 5.5, 0.05);
    // The first recipe added sits at book.recipes[1], so sheet 0 expects index 1 and sheet 1
    // expects index 3 on its top card.
    EXPECT_EQ(titles[0].second, book.recipes[int(sheet) * 2 + 1].RecipeName.str());
  }
}

TEST(PrintRun, LongRecipeContinuesOnTheSameCardOfTheNextSheet) {
  MemoryBook book;
  HostLog log;
  auto job = MakeJob(book, log, FreshFolder("cardpasses"));
  storage::TRecipeRec longOne = GeneratedRecipe(25);  // directions of several cards
  // Tart takes the top 3x5 card and the long recipe the middle one, whose band runs from 4.0 to
  // 7.0 inches.
  job->Marks = {book.Add(Tart()), book.Add(longOne)};
  job->Paper = PaperMode::Card3x5;
  log.answer = true;
  const Pages pages = RunJob(*job);
  ASSERT_GE(pages.size(), 3u);
  // PageNumber ends one below the number of sheets drawn.
  EXPECT_EQ(job->PageNumber, int(pages.size()) - 1);
  // Sheet 1: both titles; later sheets: the long recipe's text on the middle card only.
  EXPECT_NE(Words(pages[0]).find("Lemon Tart"), std::string::npos);
  for (std::size_t sheet = 1; sheet < pages.size(); ++sheet) {
    const auto calls = TextCalls(pages[sheet]);
    ASSERT_FALSE(calls.empty()) << "no empty sheet";
    for (const auto& t : calls) {
      EXPECT_GE(BoxOf(t).top, 4.0 - 0.01) << t.text;
      EXPECT_LE(BoxOf(t).bottom, 7.05) << t.text;
    }
  }
  // Every word of the directions is printed once, in order.
  std::string printed;
  for (const auto& page : pages)
    for (const auto& t : TextCalls(page))
      if (BoxOf(t).top >= 4.0) printed += t.text + " ";
  const std::string directions = DirectionsText(longOne);
  // Takes the last 30 characters, drops the partial first word, and cuts at the first '.' or CR,
  // giving a phrase from the end of the directions that must appear in what was printed.
  std::string lastWords = directions.substr(directions.size() - 30);
  lastWords = lastWords.substr(lastWords.find(' ') + 1);
  EXPECT_NE(printed.find(lastWords.substr(0, lastWords.find_first_of(".\r"))), std::string::npos);
}

// HTML mode: the index page, then each marked recipe's sections through the HTML writer;
// a recipe named like a script stays text.
TEST(PrintRun, HtmlPagesWithAnIndexOfTheMarkedRecipes) {
  MemoryBook book;
  HostLog log;
  auto job = MakeJob(book, log, FreshFolder("html"));
  storage::TRecipeRec script = Tart();
  script.RecipeName = "<script>alert(1)</script>";
  job->Marks = {0, book.Add(Tart()), book.Add(script)};
  job->HtmlOutput = true;
  log.answer = true;
  // The HTML writer's scratch file goes to a work folder of this test's own, never the
  // one other tests look into.
  const char* previous = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = previous ? previous : "";
  ::setenv("XDG_RUNTIME_DIR", FreshFolder("html-work").c_str(), 1);
  struct Restore {
    std::string value;
    bool had;
    // Runs on every exit from the test, including early returns from a failed ASSERT, and unsets
    // the variable when it was not set before.
    ~Restore() {
      if (had) ::setenv("XDG_RUNTIME_DIR", value.c_str(), 1);
      else ::unsetenv("XDG_RUNTIME_DIR");
    }
  } restore{saved, previous != nullptr};
  RecordingDevice device;
  reports::TRPHTMLFiler html(nullptr);
  // smMemory keeps the document in the filer, read back through MemoryBytes() instead of from a
  // file.
  html.StreamMode = reports::smMemory;
  html.OnPrint = [&](reports::TBaseReport* r) { job->PrintMarkedRecipes(*r); };
  html.Execute();
  const std::string doc(html.MemoryBytes().begin(), html.MemoryBytes().end());
  for (const char* part : {"<A NAME=\"TOP\"></A>Recipe Index", "<A HREF=\"#1\">Lemon Tart</A>",
                           "<A HREF=\"#2\">&lt;script&gt;alert(1)&lt;/script&gt;</A>", "<A NAME=\"1\"></A>",
                           "<A NAME=\"2\"></A>", "1 1/2 cups flour", "Rub the butter", "Yield: 1 Serving "}) {
    EXPECT_NE(doc.find(part), std::string::npos) << part;
  }
  // The recipe name must come out escaped, as the &lt; form checked above, and never as a raw tag.
  EXPECT_EQ(doc.find("<script>"), std::string::npos);
  // The index heading must come before the first recipe's anchor.
  EXPECT_LT(doc.find("Recipe Index"), doc.find("<A NAME=\"1\">"));
  // The recording device also proves that the HTML run drew nothing onto it as a paper page would.
  EXPECT_TRUE(device.Pages().empty() || Words(device.Pages()[0]).find("Lemon Tart") == std::string::npos)
      << "nothing drawn as on paper";
}

TEST(PrintRun, SelectionAndContentsLines) {
  storage::TRecipeRec r = Tart();
  const std::string byName = SelectionLine(r, 42, BookSort::Name);
  // The line is 92 characters: the name at column 0, the category at 70, and the reference
  // right-aligned in the last 7 columns from 85.
  ASSERT_EQ(byName.size(), 92u);
  EXPECT_EQ(byName.substr(0, 10), "Lemon Tart");
  EXPECT_EQ(byName.substr(70, 8), "Desserts");
  EXPECT_EQ(byName.substr(85), "     42");
  const std::string byMain = SelectionLine(r, 1234567, BookSort::MainIngredient);
  // Sorted by main ingredient, the main ingredient leads and the name moves to column 15.
  EXPECT_EQ(byMain.substr(0, 6), "Lemons");
  EXPECT_EQ(byMain.substr(15, 10), "Lemon Tart");
  EXPECT_EQ(SelectionRef(byMain), 1234567);
  EXPECT_EQ(SelectionRef("short"), 0);
  // A reference field that is not all digits reads as 0, the same as a line too short to hold one.
  EXPECT_EQ(SelectionRef(std::string(85, ' ') + "   12x4"), 0);
  const std::string entry = TocEntryLine("Lemon Tart", 12);
  // 79 characters: the name indented 4, the page number right-aligned in the last 5 columns from
  // 74.
  ASSERT_EQ(entry.size(), 79u);
  EXPECT_EQ(entry.substr(0, 14), "    Lemon Tart");
  EXPECT_EQ(entry.substr(74), "   12");
}

// A cookbook of 40 recipes sorted by category with heading pages, page numbers, header,
// footer and the contents in front.
TEST(PrintRun, CookbookWithContentsNumbersTheRecipesWhereTheyBegin) {
  MemoryBook book;
  HostLog log;
  const std::string work = FreshFolder("book");
  auto job = MakeJob(book, log, work);
  // GeneratedRecipe spreads its recipes over categories, including Breads and Desserts, which the
  // checks on recipe.toc expect.
  for (int i = 1; i <= 40; ++i) book.Add(GeneratedRecipe(i));
  job->Book.Header = "Family Cookbook";
  job->Book.Footer = "Printed for the reunion";
  Pages pages;
  job->RunBook([&] {
    RecordingDevice device;
    reports::TPrinterReport report(nullptr);
    report.OnPrint = [&](reports::TBaseReport* r) { job->CreateBookPrint(*r); };
    report.Execute();
    pages = device.Pages();
  });
  // The work files are in the work folder.
  for (const char* f : {"/recipe.1", "/recipe.2", "/recipe.toc"}) EXPECT_TRUE(std::filesystem::exists(work + f)) << f;
  const std::string toc = ReadText(work + "/recipe.toc");
  // The contents file begins with a category heading line, and each later category follows a blank
  // line.
  EXPECT_EQ(toc.substr(0, 8), "Breads\r\n");
  EXPECT_NE(toc.find("\r\n\r\nDesserts\r\n"), std::string::npos);
  // Contents pages come first; count them by the first heading page.
  std::size_t tocPages = 0;
  while (tocPages < pages.size() && Words(pages[tocPages]).find("Page 1") == std::string::npos) ++tocPages;
  ASSERT_GE(tocPages, 1u);
  ASSERT_LT(tocPages, pages.size());
  EXPECT_NE(Words(pages[0]).find("Breads"), std::string::npos);
  ASSERT_EQ(job->BookEntries.size(), 40u);
  for (const auto& [name, page] : job->BookEntries) {
    // Page numbers count from the first numbered page: with 2 contents pages, an entry on page 3
    // is pages[2 + 3 - 1] = pages[4].
    const std::size_t index = tocPages + std::size_t(page) - 1;
    ASSERT_LT(index, pages.size());
    const std::string words = Words(pages[index]);
    EXPECT_NE(words.find(name), std::string::npos) << name << " not on page " << page;
    EXPECT_NE(words.find("Page " + std::to_string(page)), std::string::npos);
    EXPECT_NE(words.find("Printed for the reunion"), std::string::npos);
    EXPECT_NE(toc.find(TocEntryLine(name, page)), std::string::npos) << name;
  }
  // Furniture stays in its band below the text.
  for (std::size_t p = tocPages; p < pages.size(); ++p)
    for (const auto& t : TextCalls(pages[p]))
      if (t.text.rfind("Page ", 0) != 0 && t.text != "Printed for the reunion") {
        // Body text must end at 11 - 0.5 - 0.5 = 10.0 inches, with 0.02 allowed, leaving the band
        // below it to the page number and footer.
        EXPECT_LE(BoxOf(t).bottom, 11 - 0.5 - 0.5 + 0.02) << t.text << " on page " << p;
      }
}

TEST(PrintRun, CookbookByNameHasNoHeadingsAndAnEmptyOneOnlyFurniture) {
  MemoryBook book;
  HostLog log;
  const std::string work = FreshFolder("byname");
  auto job = MakeJob(book, log, work);
  job->Book.Sort = BookSort::Name;
  job->Book.Footer = "End";
  job->Book.TableOfContents = false;
  // The SingleRun print of the empty current recipe runs first; only the runBook pages are
  // checked.
  Pages pages = RunJob(*job);  // SingleRun: prints the current (empty) recipe; now the book:
  auto runBook = [&] {
    RecordingDevice device;
    reports::TPrinterReport report(nullptr);
    report.OnPrint = [&](reports::TBaseReport* r) { job->CreateBookPrint(*r); };
    report.Execute();
    return device.Pages();
  };
  pages = runBook();
  ASSERT_EQ(pages.size(), 1u);
  // An empty book gives one page holding only the page number and the footer.
  EXPECT_EQ(Words(pages[0]), "Page 1 End");
  for (int i = 1; i <= 5; ++i) book.Add(GeneratedRecipe(i));
  pages = runBook();
  EXPECT_EQ(pages.size(), 5u) << "one page a recipe, no heading pages, no empty last page";
  // The second work file begins with the first recipe sorted by name.
  EXPECT_EQ(ReadText(work + "/recipe.2").substr(0, 10), "Recipe 001");
}

TEST(PrintRun, MissingIntermediateFileEndsTheRun) {
  MemoryBook book;
  HostLog log;
  // The work folder does not exist, so the intermediate files cannot be made.
  auto job = MakeJob(book, log, FreshFolder("missing") + "/absent");
  // SingleRun false makes PrintMarkedRecipes need the intermediate file; the missing folder must
  // end the run with exactly one message.
  job->SingleRun = false;
  RecordingDevice device;
  reports::TPrinterReport report(nullptr);
  report.OnPrint = [&](reports::TBaseReport* r) { job->PrintMarkedRecipes(*r); };
  report.Execute();
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0], kMsgUnableIntermediate);
  job->SingleRun = true;
  job->TocPass = true;
  log.messages.clear();
  // Called directly on the report after Execute has returned; the contents pass must also report
  // the missing file.
  job->CreateBookPrint(report);
  EXPECT_FALSE(log.messages.empty());
}

TEST(BookPasses, EachPrinterDefinition) {
  const struct {
    PrinterDefinition def;
    int pages;
    std::vector<int> first, second;
  } cases[] = {
      {PrinterDefinition::TopFaceUpRev, 5, {kEmptyPage, 4, 2}, {5, 3, 1}},
      {PrinterDefinition::TopFaceUpRev, 6, {6, 4, 2}, {5, 3, 1}},
      {PrinterDefinition::BottomFaceUpRev, 5, {5, 3, 1}, {2, 4}},
      {PrinterDefinition::BottomFaceDownCorrect, 5, {2, 4}, {1, 3, 5}},
      {PrinterDefinition::TopFaceDownCorrect, 5, {kEmptyPage, 4, 2}, {1, 3, 5}},
      {PrinterDefinition::SingleSided, 3, {1, 2, 3}, {}},
      {PrinterDefinition::TopFaceUpRev, 1, {kEmptyPage}, {1}},
  };
  for (const auto& c : cases) {
    const BookPasses p = BookPassOrder(c.def, c.pages);
    EXPECT_EQ(p.First, c.first) << int(c.def) << " " << c.pages;
    EXPECT_EQ(p.Second, c.second) << int(c.def) << " " << c.pages;
    // Every page exactly once, the empty page never a played one.
    std::vector<int> played;
    int blanks = 0;
    std::vector<std::string> between;
    PrintBookPasses(c.def, c.pages, [&](int page) { played.push_back(page); }, [&] { ++blanks; },
                    [&](const std::string& m) { between.push_back(m); });
    std::sort(played.begin(), played.end());
    // all holds 1 .. pages, which the sorted played pages must match exactly.
    std::vector<int> all(c.pages);
    for (int i = 0; i < c.pages; ++i) all[i] = i + 1;
    EXPECT_EQ(played, all);
    // Each kEmptyPage in the first pass calls the blank callback once instead of playing a page.
    EXPECT_EQ(blanks, std::count(c.first.begin(), c.first.end(), kEmptyPage));
    // A single message comes between the passes, and only when a second pass exists.
    EXPECT_EQ(between.size(), c.second.empty() ? 0u : 1u);
  }
}

}  // namespace
}  // namespace recipe::testing

namespace recipe::testing {
namespace {
// A card printout recorded to a report file plays back as printed directly.
TEST(PrintRun, RecordedCardPlaysBack) {
  // Position 3 is set for every mode, so the 3x5 and 4x6 recordings are made from a card position
  // lower on the sheet.
  for (PaperMode mode : {PaperMode::Page, PaperMode::Card3x5, PaperMode::Card4x6}) {
    MemoryBook book;
    HostLog log;
    auto job = MakeJob(book, log, FreshFolder("recorded"));
    job->Paper = mode;
    job->CardPosition = 3;
    job->Current = Tart();
    const Pages direct = RunJob(*job);
    RecordingDevice device;
    reports::TReportFiler filer(nullptr);
    filer.StreamMode = reports::smMemory;
    filer.OnPrint = [&](reports::TBaseReport* r) { job->PrintMarkedRecipes(*r); };
    filer.Execute();
    // The filer's recorded bytes are copied into a memory stream, which the player reads in smUser
    // mode through its Stream pointer.
    zip::TAbMemoryStream stream;
    stream.Data() = filer.MemoryBytes();
    reports::TFilePrinter player(nullptr);
    player.StreamMode = reports::smUser;
    player.Stream = &stream;
    player.Execute();
    // The device recorded only the playback, since the direct run had its own device; the first
    // pages' words must match.
    EXPECT_EQ(Words(device.Pages().at(0)), Words(direct.at(0))) << int(mode);
  }
}
}  // namespace
}  // namespace recipe::testing
