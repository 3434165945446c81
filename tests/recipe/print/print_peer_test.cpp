// A printout's RTF and HTML documents read by their real readers. The RTF of a cookbook
// with contents, converted to text by LibreOffice, keeps every entry's name and page number
// apart, and the numbers are the pages where the recipes begin; laid out by LibreOffice, its
// pages hold what the printed pages hold, the notes inset as on paper. The HTML pages of one recipe
// and of all marked recipes declare their encoding, carry the recipe's or the cookbook's
// name as title, raise nothing a browser's parser would have to mend (Python's html.parser,
// html_check.py), and headless Chromium shows that title.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "recipe/report/recipe_print_job.h"
#include "reports/html_filer.h"
#include "reports/printer_report.h"
#include "reports/rtf_filer.h"
#include "tests/recipe/print/print_test_support.h"
#include "tests/reports/pdf_tools.h"
#include "tests/reports/private_cups.h"
#include "tests/reports/report_test_support.h"

namespace recipe::testing {
namespace {

namespace fs = std::filesystem;
using reports::testing::RecordingDevice;
using reports::testing::RunProgram;

using reports::testing::PeerMissing;
constexpr const char* kSoffice = reports::testing::kSofficePath;
constexpr const char* kChromium = reports::testing::kChromiumPath;
constexpr const char* kPython = reports::testing::kPythonPath;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

// The job's cookbook (with its contents pass when wanted) written to `file` as Rich Text.
void WriteRtfBook(RecipePrintJob& job, const std::string& file) {
  job.RunBook([&] {
    reports::TRTFFiler filer(nullptr);
    filer.FileName = file;
    filer.OnPrint = [&](reports::TBaseReport* r) { job.CreateBookPrint(*r); };
    filer.Execute();
  });
}

// `file` converted by LibreOffice (a private profile in `dir`) to `format`, written into
// `dir`/`to`; answers the converted file's path.
std::string ConvertWithLibreOffice(const std::string& dir, const std::string& file, const std::string& format,
                                   const std::string& to) {
  fs::create_directories(dir + "/profile");
  bool ok = false;
  RunProgram({kSoffice, "-env:UserInstallation=file://" + dir + "/profile", "--headless", "--norestore",
              "--convert-to", format, "--outdir", dir + "/" + to, file},
             &ok);
  return dir + "/" + to + "/" + fs::path(file).stem().string() + "." + to;
}

TEST(RtfCookbookInLibreOffice, ContentsKeepNameAndPageApart) {
  if (PeerMissing(kSoffice, "LibreOffice")) GTEST_SKIP() << "LibreOffice is not installed";
  const std::string dir = FreshFolder("rtf-contents");
  RecordingDevice device;
  MemoryBook book;
  HostLog log;
  auto job = MakeJob(book, log, dir);
  for (int i = 1; i <= 14; ++i) book.Add(GeneratedRecipe(i));
  job->Book.Sort = BookSort::Category;
  const std::string rtf = dir + "/cookbook.rtf";
  WriteRtfBook(*job, rtf);
  ASSERT_TRUE(log.messages.empty()) << log.messages[0];
  ASSERT_EQ(job->BookEntries.size(), 14u);

  std::ifstream in(ConvertWithLibreOffice(dir, rtf, "txt:Text (encoded):UTF8", "txt"), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(text.empty()) << "soffice wrote no text";
  const std::vector<std::string> lines = Lines(text);
  for (const auto& [name, page] : job->BookEntries) {
    // The contents line of the recipe: its name, blank space, its page number.
    const std::regex entry("^\\s*" + name + "\\s+([0-9]+)\\s*$");
    std::smatch found;
    bool listed = false;
    for (const std::string& line : lines)
      if (std::regex_match(line, found, entry)) {
        listed = true;
        EXPECT_EQ(std::stoi(found[1]), page) << line;
        break;
      }
    EXPECT_TRUE(listed) << name << " has no contents line of its own in\n" << text.substr(0, 2000);
  }
}

// The words of a page in reading order: lines top to bottom (words whose tops lie within
// a few points make one line), each left to right.
std::vector<std::string> ReadingOrder(std::vector<reports::testing::PdfWord> words) {
  std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.yMin < b.yMin; });
  std::vector<std::vector<reports::testing::PdfWord>> lines;
  for (const auto& w : words) {
    if (lines.empty() || w.yMin - lines.back().front().yMin > 3) lines.emplace_back();
    lines.back().push_back(w);
  }
  std::vector<std::string> out;
  for (auto& line : lines) {
    std::sort(line.begin(), line.end(), [](const auto& a, const auto& b) { return a.xMin < b.xMin; });
    for (const auto& w : line) out.push_back(w.text);
  }
  return out;
}

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// A twips value of the RTF's page set-up, in points.
double SetupPoints(const std::string& rtf, const std::string& word) {
  std::smatch m;
  if (!std::regex_search(rtf, m, std::regex("\\\\" + word + "([0-9]+)"))) return -1;
  return std::stod(m[1]) / 20;
}

// A cookbook in Rich Text as LibreOffice reads it: laid out, every page holds the words of
// the printed page in their order, the footer's box at its foot; as text, the header, the
// headings and each page number are paragraphs of their own, and a note or a paragraph of the directions is one paragraph,
// not a line each; laid out, the notes keep the inset they have on paper.
TEST(RtfCookbookInLibreOffice, PagesAndParagraphsAsOnPaperNotesInset) {
  if (PeerMissing(kSoffice, "LibreOffice")) GTEST_SKIP() << "LibreOffice is not installed";
  if (!reports::testing::PopplerInstalled()) GTEST_SKIP() << "poppler-utils is not installed";
  const std::string dir = FreshFolder("rtf-pages");
  RecordingDevice device;
  MemoryBook book;
  HostLog log;
  auto job = MakeJob(book, log, dir);
  const std::string note =
      "Nutmeg notes wander here and there, saffron kept close, and the cooks remarks about "
      "nutmeg and saffron run on long enough to wrap over several lines inside the inset box of "
      "the note, nutmeg again, saffron again.";
  const std::vector<std::string> paragraphs = {
      "Stir the pot slowly while the water heats, then add everything and simmer until tender; taste "
      "it now and then and season it well with salt.",
      "Serve at once with bread and butter, or keep it warm in a low oven for an hour."};
  const char* names[][2] = {{"Alpha", "Beef"}, {"Bravo", "Beef"}, {"Charlie", "Fish"}};
  for (const auto& [name, category] : names)
    book.Add(Recipe(name, category, "Main", "4", "", {{"1 cup", "flour", ""}, {"2", "eggs", "beaten"}},
                    paragraphs[0] + "\r\n" + paragraphs[1], note));
  job->Settings.ItalicNotes = false;
  job->Book.Sort = BookSort::Category;
  job->Book.TableOfContents = false;
  job->Book.Header = "Hdrtext";
  job->Book.Footer = "Ftrtext";
  const std::string rtfFile = dir + "/cookbook.rtf";
  WriteRtfBook(*job, rtfFile);
  ASSERT_TRUE(log.messages.empty()) << log.messages[0];
  // The same book on paper.
  job->RunBook([&] {
    reports::TPrinterReport printer(nullptr);
    printer.OnPrint = [&](reports::TBaseReport* r) { job->CreateBookPrint(*r); };
    printer.Execute();
  });
  const auto& paper = device.Pages();
  ASSERT_EQ(paper.size(), 5u);  // two heading pages, three recipes

  const std::string pdf = ConvertWithLibreOffice(dir, rtfFile, "pdf", "pdf");
  ASSERT_TRUE(fs::exists(pdf)) << "soffice wrote no PDF";
  const std::vector<reports::testing::PdfWord> words = reports::testing::PdfWords(pdf);
  ASSERT_EQ(reports::testing::PdfPages(pdf), static_cast<int>(paper.size()));
  for (std::size_t p = 0; p < paper.size(); ++p) {
    std::vector<reports::testing::PdfWord> onPage;
    for (const auto& w : words)
      if (w.page == static_cast<int>(p) + 1) onPage.push_back(w);
    // The footer, a text box at the foot of the page, is drawn clipped on paper.
    std::vector<std::string> printed = SplitWords(reports::testing::PageWords(paper[p]));
    ASSERT_EQ(reports::testing::CallsOf(paper[p], "TextRect").size(), 1u) << "page " << p + 1;
    printed.push_back("Ftrtext");
    EXPECT_EQ(ReadingOrder(onPage), printed) << "page " << p + 1;
  }

  const std::string txt = ConvertWithLibreOffice(dir, rtfFile, "txt:Text (encoded):UTF8", "txt");
  std::vector<std::string> lines;
  std::string text = ReadText(txt);
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);  // the byte order mark
  for (const std::string& line : Lines(text))
    if (!line.empty()) lines.push_back(line);
  auto count = [&lines](const std::string& line) { return std::count(lines.begin(), lines.end(), line); };
  EXPECT_EQ(count("Hdrtext"), 5) << text;
  EXPECT_EQ(count("Beef"), 1);
  EXPECT_EQ(count("Fish"), 1);
  for (int page = 1; page <= 5; ++page) EXPECT_EQ(count("Page " + std::to_string(page)), 1) << page;
  EXPECT_EQ(count(note), 3);
  for (const std::string& paragraph : paragraphs) EXPECT_EQ(count(paragraph), 3) << paragraph;

  // The notes stand 5% of the section in from either side, the directions take the whole
  // section (the margins the document sets).
  const std::string rtf = ReadText(rtfFile);
  const double left = SetupPoints(rtf, "margl"), right = SetupPoints(rtf, "paperw") - SetupPoints(rtf, "margr");
  constexpr double kInset = 0.05, kSlack = 2;
  const double noteLeft = left + kInset * (right - left), noteRight = right - kInset * (right - left);
  const std::vector<std::string> noteWords = SplitWords(note), directionWords = SplitWords(paragraphs[0]);
  double firstNote = 1e9, firstDirection = 1e9;
  for (const auto& w : words) {
    if (w.page != 2) continue;  // Alpha's page
    const bool inNote = std::find(noteWords.begin(), noteWords.end(), w.text) != noteWords.end();
    const bool inDirections = std::find(directionWords.begin(), directionWords.end(), w.text) != directionWords.end();
    if (inNote && !inDirections) {
      EXPECT_GE(w.xMin, noteLeft - kSlack) << w.text;
      EXPECT_LE(w.xMax, noteRight + kSlack) << w.text;
      firstNote = std::min(firstNote, w.xMin);
    }
    if (inDirections && !inNote) firstDirection = std::min(firstDirection, w.xMin);
  }
  EXPECT_NEAR(firstNote, noteLeft, kSlack);
  EXPECT_NEAR(firstDirection, left, kSlack);
}

class HtmlPages : public ::testing::Test {
 protected:
  // The job's HTML document of a run, titled as the program titles it.
  std::string Write(RecipePrintJob& job, const std::string& file) {
    RecordingDevice device;
    reports::TRPHTMLFiler filer(nullptr);
    filer.FileName = file;
    filer.OnPrint = [&](reports::TBaseReport* r) {
      job.PrintMarkedRecipes(*r);
      filer.PageTitle = job.DocumentTitle();
    };
    filer.Execute();
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  static std::string Check(const std::string& file) {
    return RunProgram({kPython, std::string(BRIMVALE_SOURCE_DIR) + "/tests/recipe/print/html_check.py", file});
  }
};

TEST_F(HtmlPages, DeclareTheirEncodingParseCleanlyAndAreTitledWithWhatTheyShow) {
  if (PeerMissing(kPython, "python3")) GTEST_SKIP() << "python3 is not installed";
  const std::string dir = FreshFolder("html-pages");
  MemoryBook book;
  HostLog log;
  auto job = MakeJob(book, log, dir);
  job->HtmlOutput = true;
  job->FileOutput = true;
  job->Settings.CookbookPath = "/home/cook/FAMILY.RWZ";
  job->Settings.PrintCategory = true;
  storage::TRecipeRec brulee = GeneratedRecipe(3);
  brulee.RecipeName = "Cr\xE8me Br\xFBl\xE9" "e & <Friends>";
  for (int i = 1; i <= 4; ++i) job->Marks.push_back(book.Add(i == 2 ? brulee : GeneratedRecipe(i)));

  struct Case {
    const char* file;
    bool all, table;
    std::string title;  // UTF-8, as read back
  } cases[] = {{"one.htm", false, false, "Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9" "e & <Friends>"},
               {"one-table.htm", false, true, "Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9" "e & <Friends>"},
               {"marked.htm", true, false, "FAMILY"}};
  for (const Case& c : cases) {
    job->Current = brulee;
    job->Settings.BothQuantities = c.table;
    log.answer = c.all;  // "Print/Preview all marked recipes?"
    const std::string file = dir + "/" + c.file;
    const std::string page = Write(*job, file);
    EXPECT_NE(page.find("charset=windows-1252"), std::string::npos) << c.file;
    const std::string checked = Check(file);
    EXPECT_NE(checked.find("charset: windows-1252\n"), std::string::npos) << checked;
    EXPECT_NE(checked.find("title: " + c.title + "\n"), std::string::npos) << c.file << "\n" << checked;
    EXPECT_EQ(checked.find("error:"), std::string::npos) << c.file << "\n" << checked;
  }

  if (PeerMissing(kChromium, "Chromium")) GTEST_SKIP() << "Chromium is not installed";
  bool ok = false;
  const std::string dom = RunProgram({kChromium, "--headless", "--no-sandbox", "--disable-gpu",
                                      "--user-data-dir=" + dir + "/profile", "--dump-dom",
                                      "file://" + dir + "/one.htm"},
                                     &ok);
  ASSERT_TRUE(ok) << "chromium failed";
  EXPECT_NE(dom.find("<title>Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9" "e &amp; &lt;Friends&gt;</title>"), std::string::npos)
      << dom.substr(0, 600);
}

}  // namespace
}  // namespace recipe::testing
