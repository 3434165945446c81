// The printer's settings, each printed through "Print to PDF" and checked with poppler's
// pdfinfo and pdftotext: copies, collation, page range, orientation (also between pages),
// paper size and source, duplex, resolution and the printable area's offsets, the title,
// and the print dialog's choice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/base/dialogs.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/dialogs_qt.h"
#include "platform/ui/printer.h"

namespace platform {
namespace {

using namespace platform::testing;

// Runs a shell command and returns all it wrote to standard output; stderr is not read, the exit
// status is ignored, and a failed popen gives an empty string.
std::string Run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// `command -v` prints the tool's path only when the shell finds it, so an empty answer means the
// tool is not on the PATH.
bool HavePoppler() {
  return Run("command -v pdfinfo").find("pdfinfo") != std::string::npos && Run("command -v pdftotext").find("pdftotext") != std::string::npos;
}

// What pdfinfo says of a file: its page count, title, and each page's size in points.
struct PdfFacts {
  int pages = 0;
  std::string title;
  std::vector<std::pair<double, double>> sizes;
};

// Fields pdfinfo does not report keep their defaults: zero pages, an empty title and no sizes.
PdfFacts Inspect(const std::string& pdf) {
  PdfFacts f;
  // Naming a first and last page makes pdfinfo print a "Page N size" line for each page up to 999,
  // not just one size for the whole file.
  std::string info = Run("pdfinfo -f 1 -l 999 '" + pdf + "' 2>/dev/null");
  std::smatch m;
  if (std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) f.pages = std::stoi(m[1]);
  if (std::regex_search(info, m, std::regex("Title:\\s+([^\\n]*)"))) f.title = m[1];
  std::regex size("Page\\s+\\d+ size:\\s+([0-9.]+) x ([0-9.]+) pts");
  // Each match gives one page's width and height in points, in page order, so sizes[0] is page 1.
  for (auto it = std::sregex_iterator(info.begin(), info.end(), size); it != std::sregex_iterator(); ++it)
    f.sizes.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
  return f;
}

// The words of every page in order, "|" between pages.
std::string PageTexts(const std::string& pdf, int pages) {
  std::string all;
  // pdftotext runs once per page, so each page's words stay apart even when pages repeat.
  for (int p = 1; p <= pages; ++p) {
    std::string text = Run("pdftotext -f " + std::to_string(p) + " -l " + std::to_string(p) + " '" + pdf + "' - 2>/dev/null");
    // Line ends, form feeds and spaces are dropped, so "Page2\n\f" compares as "Page2".
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\f' || c == ' '; }), text.end());
    // Only pages after the first get a separator, so three pages give "Page1|Page2|Page3".
    all += (p > 1 ? "|" : "") + text;
  }
  return all;
}

// Left and top, in points, of the first word of page 1.
std::pair<double, double> FirstWordAt(const std::string& pdf) {
  // With -bbox, pdftotext writes an HTML page with one word element for each word, carrying its
  // box in points.
  std::string html = Run("pdftotext -bbox -f 1 -l 1 '" + pdf + "' - 2>/dev/null");
  std::smatch m;
  // When no word is found the result is {-1, -1}, which no EXPECT_NEAR in the tests accepts.
  if (!std::regex_search(html, m, std::regex("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\""))) return {-1, -1};
  return {std::stod(m[1]), std::stod(m[2])};
}

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils (pdfinfo, pdftotext) not installed";
    // All PDFs go to the captures folder under the build directory, which must exist before the
    // printer writes there.
    std::filesystem::create_directories(std::string(BRIMVALE_BINARY_DIR) + "/captures");
    // Each test gets a fresh printer, so settings from one test do not carry into the next.
    printer = std::make_unique<TPrinter>();
    ASSERT_TRUE(printer->SetPrinterName(TPrinter::kPdfPrinter));
  }
  std::string Pdf(const std::string& name) {
    // Any file left from an earlier run is removed first, so a check can only pass on what this
    // run printed.
    std::string path = std::string(BRIMVALE_BINARY_DIR) + "/captures/printer_" + name + ".pdf";
    std::filesystem::remove(path);
    printer->SetPdfFile(path);
    return path;
  }
  // Prints `pages` pages whose text is "PageN", at the top-left of the printable area.
  void PrintNumberedPages(int pages, const std::function<void(int)>& beforePage = nullptr) {
    ASSERT_TRUE(printer->BeginDoc());
    for (int p = 1; p <= pages; ++p) {
      // beforePage runs before NewPage, so settings it changes apply to the page about to start,
      // never to page 1.
      if (p > 1) {
        if (beforePage) beforePage(p);
        printer->NewPage();
      }
      TCanvas& c = printer->Canvas();
      c.Font.Name = "Arial";
      c.Font.SetSize(12);
      c.TextOut(0, 0, "Page" + std::to_string(p));
    }
    ASSERT_TRUE(printer->EndDoc());
  }
  std::unique_ptr<TPrinter> printer;
};

TEST_F(PrinterTest, CopiesCollationAndRange) {
  struct Case {
    const char* name;
    int copies;
    bool collate;
    int from, to;  // 0: all pages
    const char* expected;
  };
  // Traces: with two uncollated copies each page repeats at once; range_copies prints only page 2,
  // three times over.
  const Case cases[] = {
      {"plain", 1, false, 0, 0, "Page1|Page2|Page3"},
      {"collated", 2, true, 0, 0, "Page1|Page2|Page3|Page1|Page2|Page3"},
      {"uncollated", 2, false, 0, 0, "Page1|Page1|Page2|Page2|Page3|Page3"},
      {"range", 1, false, 2, 3, "Page2|Page3"},
      {"range_copies", 3, true, 2, 2, "Page2|Page2|Page2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string pdf = Pdf(c.name);
    printer->SetCopies(c.copies);
    printer->SetCollate(c.collate);
    // A from of 0 selects all pages; otherwise the range is from..to inclusive.
    ASSERT_TRUE(c.from == 0 ? printer->SetPageRange(TPrintRange::prAllPages)
                            : printer->SetPageRange(TPrintRange::prPageNums, c.from, c.to));
    // Three pages are always drawn; copies, collation and range decide what reaches the file.
    PrintNumberedPages(3);
    PdfFacts facts = Inspect(pdf);
    EXPECT_EQ(PageTexts(pdf, facts.pages), c.expected);
  }
  // Copy counts are clamped: 0 becomes 1 and kMaxCopies + 1 becomes kMaxCopies.
  printer->SetCopies(0);
  EXPECT_EQ(printer->Copies(), 1);
  printer->SetCopies(TPrinter::kMaxCopies + 1);
  EXPECT_EQ(printer->Copies(), TPrinter::kMaxCopies);
  // A range whose start is past its end is refused.
  EXPECT_FALSE(printer->SetPageRange(TPrintRange::prPageNums, 3, 2));
}

TEST_F(PrinterTest, OrientationAndPaperPerPage) {
  std::string pdf = Pdf("layout");
  printer->Title = "Menu Planner";
  ASSERT_TRUE(printer->SelectPaper("letter", false));
  printer->SetOrientation(TPrinterOrientation::poPortrait);
  // Read before the job starts, to show page metrics are available without an open document.
  int portraitHeight = printer->PageHeight();
  // Page 2 is turned, page 3 is A4 (found by part of its name).
  PrintNumberedPages(3, [&](int page) {
    if (page == 2) printer->SetOrientation(TPrinterOrientation::poLandscape);
    if (page == 3) {
      // Page 3 goes back to portrait first, so A4 comes out upright at 595.3 by 841.9 points.
      printer->SetOrientation(TPrinterOrientation::poPortrait);
      EXPECT_TRUE(printer->SelectPaper("a4", false));
    }
  });
  PdfFacts facts = Inspect(pdf);
  ASSERT_EQ(facts.pages, 3);
  EXPECT_EQ(facts.title, "Menu Planner");
  ASSERT_EQ(facts.sizes.size(), 3u);
  // Letter is 8.5 by 11 inches, which at 72 points an inch is 612 by 792.
  EXPECT_NEAR(facts.sizes[0].first, 612, 1);
  EXPECT_NEAR(facts.sizes[0].second, 792, 1);
  EXPECT_NEAR(facts.sizes[1].first, 792, 1);  // landscape letter
  EXPECT_NEAR(facts.sizes[1].second, 612, 1);
  EXPECT_NEAR(facts.sizes[2].first, 595.3, 1);  // A4
  EXPECT_NEAR(facts.sizes[2].second, 841.9, 1);
  // The name reads back as "A4" although "a4" was asked for.
  EXPECT_EQ(printer->PaperName(), "A4");
  // With the second argument true, "A" is not accepted although it is part of "A4".
  EXPECT_FALSE(printer->SelectPaper("A", true));
  printer->SetOrientation(TPrinterOrientation::poLandscape);
  EXPECT_LT(printer->PageHeight(), printer->PageWidth());
  EXPECT_FALSE(printer->SelectPaper("Napkin", false));
  EXPECT_GT(portraitHeight, 0);
}

TEST_F(PrinterTest, ResolutionAndPrintableAreaPlaceTheText) {
  for (int dpi : {300, 600}) {
    SCOPED_TRACE(dpi);
    std::string pdf = Pdf("resolution_" + std::to_string(dpi));
    printer->SetResolution(dpi);
    EXPECT_EQ(printer->Resolution(), dpi);
    ASSERT_TRUE(printer->SelectPaper("letter", false));
    printer->SetOrientation(TPrinterOrientation::poPortrait);
    // At 300 dpi this is 2550 device units, at 600 dpi 5100.
    EXPECT_EQ(printer->PaperWidth(), 85 * dpi / 10);  // 8.5 inches
    EXPECT_EQ(printer->PaperHeight(), 11 * dpi);
    int offsetX = printer->PrintableLeft(), offsetY = printer->PrintableTop();
    EXPECT_GE(offsetX, 0);
    // The page is the paper less the left offset on both sides.
    EXPECT_EQ(printer->PageWidth(), printer->PaperWidth() - 2 * offsetX);
    ASSERT_TRUE(printer->BeginDoc());
    TCanvas& c = printer->Canvas();
    c.Font.Name = "Arial";
    c.Font.SetSize(12);
    // dpi device units are one inch, so this point is 72 points in and 36 down from the printable
    // area's corner.
    c.TextOut(dpi, dpi / 2, "Inch");  // one inch across, half an inch down the printable area
    ASSERT_TRUE(printer->EndDoc());
    auto [left, top] = FirstWordAt(pdf);
    // The offset is turned into points, e.g. an offset of 75 at 300 dpi is 18 points, giving an
    // expected left of 90.
    EXPECT_NEAR(left, 72.0 + offsetX * 72.0 / dpi, 2.0);
    EXPECT_NEAR(top, 36.0 + offsetY * 72.0 / dpi, 3.0);
  }
}

TEST_F(PrinterTest, SourceAndDuplexOfAFile) {
  EXPECT_EQ(printer->PaperSources(), (std::vector<std::string>{"Automatic"}));
  // With the second argument false, "auto" selects "Automatic"; with true, "Manual" is refused and
  // the source stays as it was.
  EXPECT_TRUE(printer->SelectPaperSource("auto", false));
  EXPECT_FALSE(printer->SelectPaperSource("Manual", true));
  EXPECT_EQ(printer->PaperSource(), "Automatic");
  // A file has no sides: it cannot duplex, and its pages come out one to a sheet.
  EXPECT_FALSE(printer->CanDuplex());
  // The PDF printer heads the queue list.
  EXPECT_EQ(TPrinter::Queues().front().Name, TPrinter::kPdfPrinter);
  EXPECT_EQ(TPrinter::Queues().front().MakeAndModel, "PDF");
  std::string pdf = Pdf("source");
  PrintNumberedPages(1);
  EXPECT_EQ(Inspect(pdf).pages, 1);
}

TEST_F(PrinterTest, SettingsAreFixedWhileAJobRuns) {
  std::string pdf = Pdf("fixed");
  ASSERT_TRUE(printer->BeginDoc());
  // A second BeginDoc while a job runs fails.
  EXPECT_FALSE(printer->BeginDoc());
  int dpi = printer->Resolution();
  // These setters are ignored while the job runs; the checks below read back the values from
  // before.
  printer->SetCopies(2);
  printer->SetCollate(true);
  printer->SetResolution(dpi / 2);
  EXPECT_EQ(printer->Copies(), 1);
  EXPECT_FALSE(printer->Collate());
  EXPECT_EQ(printer->Resolution(), dpi);
  EXPECT_FALSE(printer->SetPrinterName(TPrinter::kPdfPrinter));
  EXPECT_FALSE(printer->SetPageRange(TPrintRange::prPageNums, 1, 1));
  EXPECT_FALSE(printer->PrintDialog(1, 2));
  // Drawn into the open job, then thrown away by Abort.
  printer->Canvas().TextOut(0, 0, "Dropped");
  printer->Abort();
  EXPECT_FALSE(std::filesystem::exists(pdf));  // an aborted job leaves no file
  // Once the job is aborted there is no canvas to hand out.
  EXPECT_THROW(printer->Canvas(), std::logic_error);
  printer->SetPdfFile("/no/such/folder/x.pdf");
  // BeginDoc fails when the PDF cannot be created in a folder that does not exist.
  EXPECT_FALSE(printer->BeginDoc());
}

TEST_F(PrinterTest, ThePrintDialogChoosesPagesAndCopies) {
  ScriptedDialogs script;
  // Scripted replies are used in order: this one answers the first PrintDialog call, the next one
  // the second.
  script.ExpectPrintDialog([&](PrintPages& pages) {
    EXPECT_EQ(pages.minPage, 1);
    EXPECT_EQ(pages.maxPage, 4);
    EXPECT_TRUE(pages.allPages);
    pages.allPages = false;
    pages.fromPage = 3;
    pages.toPage = 4;
    printer->SetCopies(2);  // as the person sets them in the dialog
    return true;
  });
  // The second dialog is cancelled, and the range chosen in the first one stays.
  script.ExpectPrintDialog([](PrintPages&) { return false; });
  ASSERT_TRUE(printer->PrintDialog(1, 4));
  EXPECT_EQ(printer->PrintRange(), TPrintRange::prPageNums);
  EXPECT_EQ(printer->FromPage(), 3);
  EXPECT_FALSE(printer->PrintDialog(1, 4));  // cancelled: the choice stays
  EXPECT_EQ(printer->ToPage(), 4);
  std::string pdf = Pdf("dialog");
  PrintNumberedPages(4);
  // Pages 3 and 4 in two copies, with collation still off, so each page repeats at once.
  EXPECT_EQ(PageTexts(pdf, Inspect(pdf).pages), "Page3|Page3|Page4|Page4");  // not collated
  EXPECT_TRUE(script.Failures().empty());
}

TEST_F(PrinterTest, TheQtPrintDialogShowsThePrintersSettings) {
  QtDialogs qt;
  ASSERT_TRUE(printer->SetPageRange(TPrintRange::prPageNums, 2, 3));
  printer->SetCopies(4);
  std::string pdf = Pdf("qt_dialog");
  int fromShown = 0, copiesShown = 0;
  // Runs once the modal dialog's event loop is idle; it reads what the dialog shows and then
  // rejects it.
  WhenIdle([&] {
    auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    fromShown = d->printer()->fromPage();
    copiesShown = d->printer()->copyCount();
    d->reject();
  });
  // The Qt dialog service is put in only for this call, and the saved service is restored
  // afterwards.
  DialogService& saved = Dialogs();
  SetDialogService(&qt);
  bool confirmed = printer->PrintDialog(1, 5);
  SetDialogService(&saved);
  EXPECT_FALSE(confirmed);
  EXPECT_EQ(fromShown, 2);
  EXPECT_EQ(copiesShown, 4);
}

}  // namespace
}  // namespace platform
