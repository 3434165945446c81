// The HTML and RTF writers against their real readers. About 300 recipes of the shared
// Meal-Master files, with one whose name is a script, go through the HTML writer as an
// index and recipe pages; headless Chromium loads them: every link finds its anchor, the
// script-named recipe is text, the console stays silent, and a screenshot is kept. A
// document of the RTF writer opened by LibreOffice gives back exactly its text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "recipe/report/recipe_html.h"
#include "reports/html_filer.h"
#include "reports/memo_buf.h"
#include "reports/rtf_filer.h"
#include "tests/recipe/import/import_test_support.h"
#include "tests/recipe/output/output_test_support.h"
#include "tests/reports/private_cups.h"
#include "tests/reports/report_test_support.h"

namespace recipe {
namespace {

namespace fs = std::filesystem;
using reports::testing::RecordingDevice;
using reports::testing::RunProgram;

using reports::testing::PeerMissing;
constexpr const char* kChromium = reports::testing::kChromiumPath;
constexpr const char* kSoffice = reports::testing::kSofficePath;
constexpr std::size_t kRecipes = 300;
constexpr const char* kScriptName = "<script>document.title='taken'</script>";

// Collapses every run of whitespace to one blank and drops leading and trailing blanks, so "
// a\r\n\tb " becomes "a b". The comparisons apply it to both sides, so line breaks, page breaks
// and tab or column spacing added by the writer or the reader are not counted as differences.
std::string Squeezed(const std::string& text) {
  std::istringstream in(text);
  std::string out;
  for (std::string w; in >> w;) out += (out.empty() ? "" : " ") + w;
  return out;
}

// The printable Windows-1252 characters but the blank, the no-break space and the soft hyphen.
std::string Printable1252() {
  // The loop keeps the 223 bytes from 0x21 to 0xFF and drops eight of them: 0x7F, the five bytes
  // the 1252 code page leaves unassigned, 0xA0 and 0xAD. That leaves 215 characters, which the
  // tests cut into pieces of 70, 70 and 75.
  std::string every;
  for (int c = 0x21; c <= 0xFF; ++c)
    if (c != 0x7F && c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D && c != 0xA0 && c != 0xAD)
      every += static_cast<char>(c);
  return every;
}

// Supplies ImportFile, which the first test calls on each shared file, and Stored, which hands
// back the imported recipes as TRecipeRec records.
class HtmlPages : public testing::ImportTest {};

// The pages of `book` as the print run writes them in HTML mode: the index, then each
// recipe's sections.
void WritePages(const std::vector<storage::TRecipeRec>& book, const std::string& file) {
  RecordingDevice rec;
  // The print callback runs when Execute is called at the end, and it captures book by reference.
  // Everything written through the TRecipeHtmlWriter goes into the one HTML file: the index first,
  // then each recipe.
  reports::TRPHTMLFiler filer(nullptr);
  filer.FileName = file;
  filer.SetTitle("Recipes");
  filer.OnPrint = [&](reports::TBaseReport* r) {
    TRecipeHtmlWriter w(*r);
    w.TitleFont = {"Times New Roman", platform::clNavy, true, false};
    w.DetailFont = {"Arial", platform::clBlack, false, false};
    std::vector<std::string> names;
    for (const auto& recipe : book) names.push_back(recipe.RecipeName.str());
    // A fixed day number and 43200 seconds (twelve hours) keep the footer stamp independent of the
    // clock. The index lists names in book order, so the script-named recipe becomes the 151st
    // index link.
    w.WriteIndex(names, HtmlPageStamp(155000, 43200));
    // One memo buffer, bound to the report, is loaded in turn with each recipe's note and
    // directions.
    reports::TMemoBuf memo;
    memo.BaseReport = r;
    memo.PrintStart = 1;
    memo.PrintEnd = 7.5;
    for (const auto& recipe : book) {
      w.Title(recipe.RecipeName.str(), true);
      w.CategoryLine(recipe.Category.str(), "Main Ingredient", recipe.MainIng.str());
      w.YieldLine(recipe.Servings.str() + " " + recipe.Yield.str());
      const std::string note = testing::NoteOf(recipe);
      // Recipes without a note get no notes section at all.
      if (!note.empty()) {
        memo.SetData(note);
        w.Notes(memo, true);
      }
      // No quantities are recalculated here. The third cell repeats the original quantity, and the
      // servings are passed as both the original and the target amount.
      std::vector<HtmlIngredientRow> rows;
      for (int i = 0; i < storage::CountIngredientLines(recipe); ++i)
        rows.push_back({recipe.OrigQty[i].str(), recipe.IngName[i].str() + " " + recipe.Preparation[i].str(),
                        recipe.OrigQty[i].str()});
      w.IngredientTable(true, recipe.Servings.str(), recipe.Yield.str(), recipe.Servings.str(), rows);
      w.DirectionsHeading();
      memo.SetData(testing::DirectionsOf(recipe));
      w.Directions(memo);
      w.EndRecipe();
    }
  };
  filer.Execute();
}

TEST_F(HtmlPages, ThreeHundredRecipesLoadInChromiumWithEveryLinkResolved) {
  if (PeerMissing(kChromium, "Chromium")) GTEST_SKIP() << "Chromium is not installed";
  // An empty path means the shared data is absent, and the test skips rather than fails.
  const std::string folder = testing::SharedData("recipes/mealmaster");
  if (folder.empty()) GTEST_SKIP() << "shared recipes missing";
  for (const auto& entry : fs::directory_iterator(folder)) ImportFile(entry.path().string());
  std::vector<storage::TRecipeRec> book = Stored();
  // Only 299 imported recipes are kept. The 300th is the renamed copy, inserted at index 150 so
  // that it sits mid-book rather than at either edge.
  ASSERT_GE(book.size(), kRecipes - 1);
  book.resize(kRecipes - 1);
  // The copy keeps every field of the first recipe except its name, so only the name carries
  // markup.
  storage::TRecipeRec script = book.front();
  script.RecipeName = kScriptName;
  book.insert(book.begin() + 150, script);

  const fs::path dir = fs::path(BRIMVALE_BINARY_DIR) / "html-pages";
  // The folder is wiped first, so the anchors, log and screenshot all come from this run.
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string page = (dir / "cookbook.htm").string();
  WritePages(book, page);

  // A user-data folder inside the test folder keeps Chromium off any real profile, and both runs
  // below share it.
  const std::string profile = "--user-data-dir=" + (dir / "profile").string();
  const std::string log = (dir / "console.log").string();
  bool ok = false;
  // --dump-dom prints the DOM after the page loads, so anything a script changed would show in it.
  // --log-file collects browser messages, console output among them, in console.log.
  const std::string dom = RunProgram({kChromium, "--headless", "--no-sandbox", "--disable-gpu", profile,
                                      "--enable-logging", "--v=0", "--log-file=" + log, "--dump-dom",
                                      "file://" + page},
                                     &ok);
  ASSERT_TRUE(ok) << "chromium failed";
  // Every link names an anchor that exists, and every recipe has its anchor.
  std::set<std::string> anchors, links;
  // The regexes are case-insensitive because the writer emits upper-case tags such as <A
  // NAME=...>, while Chromium serializes the DOM in lower case.
  const std::regex anchor("<a name=\"([^\"]+)\">", std::regex::icase), link("<a href=\"#([^\"]+)\">", std::regex::icase);
  for (std::sregex_iterator it(dom.begin(), dom.end(), anchor), end; it != end; ++it) anchors.insert((*it)[1]);
  std::size_t linkCount = 0;
  // linkCount counts every match, but the set keeps only distinct targets, so all 300 back links
  // to TOP collapse into one entry.
  for (std::sregex_iterator it(dom.begin(), dom.end(), link), end; it != end; ++it, ++linkCount)
    links.insert((*it)[1]);
  // 300 recipe anchors plus TOP gives 301. Two anchors with the same name would collapse in the
  // set and lower the count.
  EXPECT_EQ(anchors.size(), kRecipes + 1);  // the recipes and the top
  EXPECT_EQ(linkCount, 2 * kRecipes);       // the index and each "Back to the index"
  for (const std::string& target : links) EXPECT_TRUE(anchors.count(target)) << "dangling link #" << target;
  // The script-named recipe is text in the index and on its page, and never ran.
  EXPECT_NE(dom.find("<title>Recipes</title>"), std::string::npos);
  EXPECT_EQ(dom.find("<script"), std::string::npos);
  const std::string shown = "&lt;script&gt;document.title='taken'&lt;/script&gt;";
  std::size_t seen = 0;
  // The escaped name appears once as the index link and once as the recipe's own title, so the
  // count must be exactly 2.
  for (std::size_t at = dom.find(shown); at != std::string::npos; at = dom.find(shown, at + 1)) ++seen;
  EXPECT_EQ(seen, 2u);
  // Any line the log marks with CONSOLE fails the test, and the whole log is printed to show what
  // it was.
  EXPECT_EQ(testing::ReadFileText(log).find("CONSOLE"), std::string::npos) << testing::ReadFileText(log);

  const std::string shot = (dir / "cookbook.png").string();
  // A second run with a fixed window size keeps a screenshot for people to look at. Its pixels are
  // never compared.
  RunProgram({kChromium, "--headless", "--no-sandbox", "--disable-gpu", profile, "--window-size=1024,1400",
              "--screenshot=" + shot, "file://" + page},
             &ok);
  EXPECT_TRUE(ok && fs::exists(shot) && fs::file_size(shot) > 0) << "no screenshot";
}

TEST(RtfWriterInLibreOffice, DocumentTextComesBackWhole) {
  if (PeerMissing(kSoffice, "LibreOffice")) GTEST_SKIP() << "LibreOffice is not installed";
  const std::string every = Printable1252();  // the RTF specials among them
  // The first line holds braces, a backslash-par and closing braces. The last three pieces hold a
  // page control word, an rtf1 group start and a pasted CR LF. LibreOffice reads all of these back
  // as text only if the writer escapes every one of them.
  const std::vector<std::string> lines = {"Cr\xE8me {br\xFBl\xE9" "e} \\par}} na\xEFve \x80 5", every.substr(0, 70),
                                          every.substr(70, 70), every.substr(140), "End \\page of {\\rtf1 text}}}.",
                                          "a pasted\r\nline break"};
  const fs::path dir = fs::path(BRIMVALE_BINARY_DIR) / "rtf-writer-lo";
  fs::remove_all(dir);
  fs::create_directories(dir / "profile");
  {
    // The filer and its recording device live only inside this block, which ends before
    // LibreOffice is started.
    RecordingDevice rec;
    reports::TRTFFiler filer(nullptr);
    filer.FileName = (dir / "doc.rtf").string();
    filer.SetMarginLeft(1);
    filer.OnPrint = [&](reports::TBaseReport* r) {
      r->SetFont("Times New Roman", 16);
      r->SetBold(true);
      r->PrintCenter(lines[0], 4.25, r->YPos());
      r->NewLine();
      r->SetFont("Arial", 10);
      for (std::size_t i = 1; i < lines.size(); ++i) r->PrintLn(lines[i]);
      // After the page break, two tab stops each take one cell. Those cells are expected back
      // after the last line as "left cell right cell".
      r->NewPage();
      r->SetTab(1, reports::pjLeft, 2, 10, reports::blNone, 0);
      r->SetTab(3, reports::pjRight, 2, 10, reports::blNone, 0);
      r->PrintTab("left cell");
      r->PrintTab("right cell");
      r->NewLine();
    };
    filer.Execute();
  }
  bool ok = false;
  // -env:UserInstallation points LibreOffice at a profile inside the test folder, and the text
  // filter writes doc.txt into the txt folder. ok is not checked, so a failed run shows up as
  // empty text at the assertion below.
  RunProgram({kSoffice, "-env:UserInstallation=file://" + (dir / "profile").string(), "--headless", "--norestore",
              "--convert-to", "txt:Text (encoded):UTF8", "--outdir", (dir / "txt").string(), (dir / "doc.rtf").string()},
             &ok);
  std::string text = testing::ReadFileText((dir / "txt" / "doc.txt").string());
  ASSERT_FALSE(text.empty()) << "soffice wrote no text";
  // LibreOffice's UTF-8 text may begin with a byte-order mark, which is removed before comparing.
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  std::string expected;
  // The lines were written as 1252 bytes but the export is UTF-8, so each expected line is
  // converted first. After squeezing, the pasted CR LF becomes a single blank on both sides.
  for (const std::string& line : lines) expected += testing::Utf8(line) + " ";
  EXPECT_EQ(Squeezed(text), Squeezed(expected + "left cell right cell"));
}

// A document of the HTML writer read by Chromium: every printable 1252 letter and sign, the
// HTML specials among them, a long line and a pasted line break come back as the same text.
TEST(HtmlWriterInChromium, DocumentTextComesBackWhole) {
  if (PeerMissing(kChromium, "Chromium")) GTEST_SKIP() << "Chromium is not installed";
  const std::string every = Printable1252();
  std::string longLine;
  // 120 numbered words make one line of about 1090 characters, so any wrapping by the writer or
  // the browser must keep every word in order.
  for (int i = 0; i < 120; ++i) longLine += "simmer" + std::to_string(i) + " ";
  // The HTML specials here are a tag-like <b>, an ampersand and double quotes. Each must come back
  // as visible text, not as markup.
  const std::vector<std::string> lines = {"Cr\xE8me <b>br\xFBl\xE9" "e</b> & \"na\xEFve\" \x80 5", every.substr(0, 70),
                                          every.substr(70, 70), every.substr(140), longLine,
                                          "a pasted\r\nline break"};
  const fs::path dir = fs::path(BRIMVALE_BINARY_DIR) / "html-writer-chromium";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string page = (dir / "doc.htm").string();
  {
    RecordingDevice rec;
    reports::TRPHTMLFiler filer(nullptr);
    filer.FileName = page;
    // The title holds an ampersand and a high byte. Chromium serializes the ampersand as &amp;,
    // which the title check after the run expects.
    filer.SetTitle("Cr\xE8me & co");
    filer.OnPrint = [&](reports::TBaseReport* r) {
      r->SetFont("Arial", 10);
      for (const std::string& line : lines) r->PrintLn(line);
    };
    filer.Execute();
  }
  bool ok = false;
  const std::string dom = RunProgram({kChromium, "--headless", "--no-sandbox", "--disable-gpu",
                                      "--user-data-dir=" + (dir / "profile").string(), "--dump-dom", "file://" + page},
                                     &ok);
  ASSERT_TRUE(ok) << "chromium failed";
  EXPECT_NE(dom.find("<title>" + testing::Utf8("Cr\xE8me") + " &amp; co</title>"), std::string::npos) << dom;
  const std::size_t body = dom.find("<body>");
  ASSERT_NE(body, std::string::npos) << dom;
  // Everything from <body> onward has its tags replaced by blanks, leaving the visible text with
  // its entity escapes still in place.
  std::string text = std::regex_replace(dom.substr(body), std::regex("<[^>]*>"), " ");
  // &amp; is decoded last, so a literal "&lt;" in the text, serialized as "&amp;lt;", is not
  // turned into "<". Each search resumes after the replacement, so replaced text is never scanned
  // again. &nbsp; becomes a plain blank, so spacing added by the writer is not counted.
  for (const auto& [entity, plain] : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"},
                                      {"&nbsp;", " "}, {"&amp;", "&"}})
    for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + plain.size()))
      text.replace(at, entity.size(), plain);
  std::string expected;
  for (const std::string& line : lines) expected += testing::Utf8(line) + " ";
  EXPECT_EQ(Squeezed(text), Squeezed(expected));
}

}  // namespace
}  // namespace recipe
