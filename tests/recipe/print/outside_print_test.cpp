// Collections other programs wrote (the Meal-Master, MasterCook and "@@@@@" files of the
// shared test data, all but the fixtures of one recipe each), imported headless and printed
// as a cookbook three ways: on paper through "Print to PDF" (read by pdftotext), as Rich
// Text (read by LibreOffice) and as the HTML pages of all recipes (read by Python's
// html.parser). Every word of every stored recipe - name, ingredient lines, note and
// directions - is looked for in each output. Run only when BRIMVALE_OUTSIDE_PRINT names a
// folder for the outputs; the counts are printed and must all be whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/base/codepage.h"
#include "recipe/recipe_text.h"
#include "recipe/report/recipe_print_job.h"
#include "reports/device.h"
#include "reports/html_filer.h"
#include "reports/platform_print_service.h"
#include "reports/printer_report.h"
#include "reports/rtf_filer.h"
#include "tests/recipe/import/import_test_support.h"
#include "tests/recipe/print/print_test_support.h"
#include "tests/reports/pdf_tools.h"
#include "tests/reports/private_cups.h"
#include "tests/reports/report_test_support.h"

namespace recipe::testing {
namespace {

namespace fs = std::filesystem;
using reports::testing::RunProgram;

const char* const kCollections[] = {
    "recipes/mealmaster/31000.mmf",          "recipes/mealmaster/mealmaster.mmf",
    "recipes/mealmaster/mealmaster_2_col.mmf", "recipes/mealmaster/mmftest.txt",
    "recipes/mastercook/mastercook_text_export.mxp", "recipes/mastercook/mxptest.txt",
    "recipes/tagged-at/nyctest.txt"};

// A word as the outputs are compared: punctuation at either end set aside.
std::string Bare(const std::string& word) {
  static const std::string kEnds = ".,;:()\"!?";
  const std::size_t b = word.find_first_not_of(kEnds);
  if (b == std::string::npos) return "";
  return word.substr(b, word.find_last_not_of(kEnds) - b + 1);
}

void AddWords(const std::string& utf8, std::vector<std::string>& out) {
  std::istringstream in(utf8);
  for (std::string w; in >> w;)
    if (const std::string bare = Bare(w); !bare.empty()) out.push_back(bare);
}

// The words of a stored recipe the printout shows (UTF-8).
std::vector<std::string> RecipeWords(const storage::TRecipeRec& r) {
  std::vector<std::string> out;
  auto add = [&out](std::string_view cp1252) { AddWords(platform::Cp1252ToUtf8(cp1252), out); };
  add(r.RecipeName.view());
  for (int i = 0; i < storage::kMaxIngredientLines; ++i) {
    add(r.OrigQty[i].view());
    add(r.IngName[i].view());
    add(r.Preparation[i].view());
  }
  add(NoteOf(r));
  add(DirectionsOf(r));
  return out;
}

struct Count {
  int words = 0, found = 0;
  int broken = 0;     // of `found`: a word broken over two lines (wider than the line)
  int continued = 0;  // of `found`: the start of an ingredient's continuation line ("-word")
  std::vector<std::string> missing;  // the first few
};

// Blanks other than the space (LibreOffice keeps a run of spaces with six-per-em spaces)
// become spaces.
std::string PlainSpaces(std::string utf8) {
  for (const char* space : {"\u2006", "\u00A0", "\u2002", "\u2003", "\u2009"})
    for (std::size_t at; (at = utf8.find(space)) != std::string::npos;) utf8.replace(at, std::string(space).size(), " ");
  return utf8;
}

// Each stored word takes one matching word of the output; a word found nowhere whole may
// stand broken over two lines, or as the start of a continuation line.
Count CountIn(const std::vector<storage::TRecipeRec>& recipes, const std::string& outputUtf8) {
  std::vector<std::string> outWords;
  AddWords(PlainSpaces(outputUtf8), outWords);
  std::map<std::string, int> left, continuation;
  for (const std::string& w : outWords) {
    ++left[w];
    if (w.size() > 1 && w[0] == '-' && w[1] != '-') ++continuation[Bare(w.substr(1))];
  }
  auto take = [&left](const std::string& w) {
    auto it = left.find(w);
    if (it == left.end() || it->second == 0) return false;
    --it->second;
    return true;
  };
  Count c;
  std::vector<std::pair<std::string, std::string>> missing;  // recipe, word
  for (const storage::TRecipeRec& r : recipes)
    for (const std::string& w : RecipeWords(r)) {
      ++c.words;
      if (take(w)) ++c.found;
      else missing.emplace_back(platform::Cp1252ToUtf8(TrimText(r.RecipeName.view())), w);
    }
  for (const auto& [name, w] : missing) {
    bool found = false;
    if (continuation[w] > 0) {
      --continuation[w];
      ++c.continued;
      found = true;
    }
    for (std::size_t k = 1; !found && k < w.size(); ++k) {
      if (left[w.substr(0, k)] > 0 && left[w.substr(k)] > 0) {
        take(w.substr(0, k));
        take(w.substr(k));
        ++c.broken;
        found = true;
      }
    }
    if (found) ++c.found;
    else if (c.missing.size() < 10) c.missing.push_back(name + ": " + w);
  }
  return c;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class OutsidePrint : public ImportTest {
 protected:
  void SetUp() override {
    const char* folder = std::getenv("BRIMVALE_OUTSIDE_PRINT");
    if (folder == nullptr) GTEST_SKIP() << "BRIMVALE_OUTSIDE_PRINT not set";
    out_ = folder;
    fs::create_directories(out_);
    ImportTest::SetUp();
  }
  std::string out_;
};

TEST_F(OutsidePrint, EveryStoredWordIsInThePdfRtfAndHtmlCookbooks) {
  int files = 0;
  for (const char* file : kCollections) {
    const std::string path = SharedData(file);
    if (path.empty()) GTEST_SKIP() << "shared data missing";
    ImportFile(path);
    ++files;
  }
  const std::vector<storage::TRecipeRec> stored = Stored();
  std::printf("outside print: %d files, %zu recipes stored\n", files, stored.size());
  ASSERT_FALSE(stored.empty());

  MemoryBook book;
  for (const storage::TRecipeRec& r : stored) book.Add(r);
  HostLog log;
  log.answer = true;  // all marked recipes, where asked
  auto job = MakeJob(book, log, out_);
  job->Book.Sort = BookSort::Category;

  reports::InstallPlatformPrintService();
  reports::ResetRPDev();
  ASSERT_TRUE(reports::RPDev().SelectPrinter("Print to PDF", true));
  reports::RPDev().SelectPaper("Letter", false);
  const std::string pdf = out_ + "/cookbook.pdf", rtf = out_ + "/cookbook.rtf", html = out_ + "/cookbook.htm";
  reports::RPDev().SetOutputFile(pdf);
  job->RunBook([&] {
    reports::TPrinterReport report(nullptr);
    report.OnPrint = [&](reports::TBaseReport* r) { job->CreateBookPrint(*r); };
    report.Execute();
  });
  job->RunBook([&] {
    reports::TRTFFiler filer(nullptr);
    filer.FileName = rtf;
    filer.OnPrint = [&](reports::TBaseReport* r) { job->CreateBookPrint(*r); };
    filer.Execute();
  });
  job->HtmlOutput = job->FileOutput = true;
  job->Marks = book.Refs();
  {
    reports::TRPHTMLFiler filer(nullptr);
    filer.FileName = html;
    filer.OnPrint = [&](reports::TBaseReport* r) { job->PrintMarkedRecipes(*r); };
    filer.Execute();
  }
  ASSERT_TRUE(log.messages.empty()) << log.messages.front();

  bool ok = false;
  RunProgram({reports::testing::kSofficePath, "-env:UserInstallation=file://" + out_ + "/profile", "--headless",
              "--norestore", "--convert-to", "txt:Text (encoded):UTF8", "--outdir", out_ + "/txt", rtf},
             &ok);
  const std::string rtfText = Slurp(out_ + "/txt/cookbook.txt");
  const std::string htmlText = RunProgram(
      {reports::testing::kPythonPath, "-c",
       "import html.parser,sys\n"
       "class P(html.parser.HTMLParser):\n"
       "  def handle_data(self,d): sys.stdout.write(d+' ')\n"
       "P(convert_charrefs=True).feed(open(sys.argv[1],encoding='windows-1252').read())\n",
       html});
  const struct {
    const char* what;
    std::string text;
  } outputs[] = {{"PDF (pdftotext)", RunProgram({"/usr/bin/pdftotext", "-layout", pdf, "-"})},
                 {"RTF (LibreOffice)", rtfText},
                 {"HTML (html.parser)", htmlText}};
  for (const auto& o : outputs) {
    const Count c = CountIn(stored, o.text);
    std::printf("outside print: %-20s %d of %d words (%d broken over two lines, %d on a continuation line)\n",
                o.what, c.found, c.words, c.broken, c.continued);
    EXPECT_EQ(c.found, c.words) << o.what << " misses " << ::testing::PrintToString(c.missing);
  }
}

}  // namespace
}  // namespace recipe::testing
