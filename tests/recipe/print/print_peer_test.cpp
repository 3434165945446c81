// A printout's RTF and HTML documents read by their real readers. The RTF of a cookbook
// with contents, converted to text by LibreOffice, keeps every entry's name and page number
// apart, and the numbers are the pages where the recipes begin. The HTML pages of one recipe
// and of all marked recipes declare their encoding, carry the recipe's or the cookbook's
// name as title, raise nothing a browser's parser would have to mend (Python's html.parser,
// html_check.py), and headless Chromium shows that title.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "recipe/report/recipe_print_job.h"
#include "reports/html_filer.h"
#include "reports/rtf_filer.h"
#include "tests/recipe/print/print_test_support.h"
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
  job->RunBook([&] {
    reports::TRTFFiler filer(nullptr);
    filer.FileName = rtf;
    filer.OnPrint = [&](reports::TBaseReport* r) { job->CreateBookPrint(*r); };
    filer.Execute();
  });
  ASSERT_TRUE(log.messages.empty()) << log.messages[0];
  ASSERT_EQ(job->BookEntries.size(), 14u);

  fs::create_directories(dir + "/profile");
  bool ok = false;
  RunProgram({kSoffice, "-env:UserInstallation=file://" + dir + "/profile", "--headless", "--norestore",
              "--convert-to", "txt:Text (encoded):UTF8", "--outdir", dir + "/txt", rtf},
             &ok);
  std::ifstream in(dir + "/txt/cookbook.txt", std::ios::binary);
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
