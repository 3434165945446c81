// Printing for real: a private CUPS with a cups-pdf queue and a driver-less queue, listed
// beside "Print to PDF", and reports printed through them. Every PDF is read back with
// poppler's tools: page count and size, words at their places, fonts, and the shading of a
// box as grey pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "platform/ui/printer.h"
#include "reports/device.h"
#include "reports/file_printer.h"
#include "reports/report_filer.h"
#include "reports/memo_buf.h"
#include "reports/platform_print_service.h"
#include "platform/base/dialogs.h"
#include "reports/printer_report.h"
#include "tests/reports/pdf_tools.h"
#include "tests/reports/private_cups.h"

namespace reports {
namespace {

using namespace reports::testing;
namespace fs = std::filesystem;

PrivateCups* g_cups = nullptr;
std::string g_cupsError;

class CupsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    auto* cups = new PrivateCups;
    if (cups->Start()) {
      g_cups = cups;
    } else {
      g_cupsError = cups->Error();
      delete cups;
    }
  }
  void TearDown() override {
    delete g_cups;
    g_cups = nullptr;
  }
};
const auto* g_env = ::testing::AddGlobalTestEnvironment(new CupsEnvironment);

bool InCi() { return std::getenv("CI") != nullptr; }

class Printing : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!g_cups || !PopplerInstalled()) {
      std::string why = g_cups ? "poppler-utils not installed" : "private CUPS unavailable: " + g_cupsError;
      if (InCi()) FAIL() << why;
      GTEST_SKIP() << why;
    }
    InstallPlatformPrintService();
    ResetRPDev();
    dir_ = fs::path(BRIMVALE_BINARY_DIR) / "reports-printing";
    fs::create_directories(dir_);
  }
  void TearDown() override { ResetRPDev(); }

  std::string PdfPath(const std::string& name) const { return (dir_ / (name + ".pdf")).string(); }

  // Prints with `body` to "Print to PDF" at `dpi` into `pdf`.
  void PrintToPdf(const std::string& pdf, int dpi, const std::function<void(TBaseReport*)>& body) {
    ASSERT_TRUE(RPDev().SelectPrinter(platform_pdf_, true));
    RPDev().SetResolution(dpi);
    RPDev().SetOutputFile(pdf);
    fs::remove(pdf);
    TPrinterReport r(nullptr);
    r.SetMarginLeft(1);
    r.SetMarginRight(1);
    r.SetMarginTop(1);
    r.SetMarginBottom(1);
    r.OnPrint = body;
    r.Execute();
    ASSERT_TRUE(fs::exists(pdf));
  }

  // Prints with `body` through the cups-pdf queue at `dpi`; answers the PDF it wrote.
  std::string PrintToQueue(int dpi, const std::function<void(TBaseReport*)>& body) {
    if (!RPDev().SelectPrinter(g_cups->PdfQueue(), true)) return {};
    RPDev().SetResolution(dpi);
    RPDev().SetOutputFile("");  // a file named for the job would take it from the queue
    TPrinterReport r(nullptr);
    r.SetTitle("queue job");
    r.SetMarginLeft(1);
    r.SetMarginRight(1);
    r.SetMarginTop(1);
    r.SetMarginBottom(1);
    r.OnPrint = body;
    r.Execute();
    return g_cups->WaitForPdf(g_cups->PdfQueue());
  }

  fs::path dir_;
  const std::string platform_pdf_ = "Print to PDF";
};

const PdfWord* Find(const std::vector<PdfWord>& words, const std::string& text) {
  for (const auto& w : words)
    if (w.text == text) return &w;
  return nullptr;
}

void LayoutPage(TBaseReport* r) {
  r->SetFont("Arial", 12);
  r->PrintLn("LeftLine");
  r->PrintRight("RightLine", r->SectionRight(), r->YPos());
  r->NewLine();
  r->PrintCenter("CentreLine", r->PageWidth() / 2, r->YPos());
  r->NewLine();
  r->PrintBlock("alpha beta gamma delta", r->SectionLeft(), r->SectionRight() - r->SectionLeft());
  r->NewLine();
  r->NewLine();
  r->SetTab(1, pjLeft, 2, 10, blAll, 30);
  r->SetTab(-1, pjRight, 2, 10, blAll, 0);
  r->SetTab(-1, pjCenter, 2.5, 10, blAll, 0);
  r->PrintLn("CellOne\tCellTwo\tCellThree");
  r->ClearTabs();
  r->NewLine();
  r->SetBold(true);
  r->Print("BoldWord ");
  r->SetBold(false);
  r->SetItalic(true);
  r->Print("ItalicWord ");
  r->SetItalic(false);
  r->SetUnderline(true);
  r->Print("UnderWord");
  r->SetUnderline(false);
  r->NewLine();
  r->SetBrush(platform::RGB(128, 128, 128), platform::TBrushStyle::bsSolid);
  r->Rectangle(1, 5, 3, 6);
  r->NewPage();
  r->PrintLn("SecondPage");
}

TEST_F(Printing, ThePrivateQueuesAreListedBesidePrintToPdf) {
  const auto& list = RPDev().Printers();
  EXPECT_GE(list.IndexOf("Print to PDF on FILE:"), 0);
  EXPECT_GE(list.IndexOf(g_cups->PdfQueue() + " on CUPS"), 0);
  EXPECT_GE(list.IndexOf(g_cups->RawQueue() + " on CUPS"), 0);
  ASSERT_TRUE(RPDev().SelectPrinter(g_cups->PdfQueue(), true));
  EXPECT_NE(RPDev().Driver(), "Generic");
  EXPECT_GE(RPDev().Papers().IndexOf("US Letter"), 0) << RPDev().Papers().Text();
  EXPECT_TRUE(RPDev().SelectPaper("US Legal", true));
  EXPECT_EQ(RPDev().DevMode()->PaperSize, 5);
  EXPECT_GT(RPDev().MaxCopies(), 1);
}

TEST_F(Printing, TextLandsWhereTheReportPutsIt) {
  std::string pdf = PdfPath("layout");
  PrintToPdf(pdf, 1200, LayoutPage);
  EXPECT_EQ(PdfPages(pdf), 2);
  EXPECT_EQ(PdfPageSize(pdf), "612 x 792");
  auto words = PdfWords(pdf);
  auto at = [&](const char* text) {
    const PdfWord* w = Find(words, text);
    EXPECT_NE(w, nullptr) << text;
    return w ? *w : PdfWord{};
  };
  constexpr double kTolerance = 1.5;  // points
  EXPECT_NEAR(at("LeftLine").xMin, 72, kTolerance);
  EXPECT_NEAR(at("RightLine").xMax, 540, kTolerance);
  PdfWord centre = at("CentreLine");
  EXPECT_NEAR((centre.xMin + centre.xMax) / 2, 306, kTolerance);
  EXPECT_NEAR(at("alpha").xMin, 72, kTolerance);
  EXPECT_NEAR(at("delta").xMax, 540, kTolerance);
  EXPECT_GT(at("beta").xMin - at("alpha").xMax, 100);  // the gaps were widened
  EXPECT_NEAR(at("CellOne").xMin, 1.1 * 72, kTolerance);
  EXPECT_NEAR(at("CellTwo").xMax, 4.9 * 72, kTolerance);
  PdfWord three = at("CellThree");
  EXPECT_NEAR((three.xMin + three.xMax) / 2, 6.25 * 72, kTolerance);
  EXPECT_EQ(at("SecondPage").page, 2);
  // Lines follow at six to the inch.
  EXPECT_NEAR(at("RightLine").yMax - at("LeftLine").yMax, 12, 0.5);

  std::string fonts = PdfFonts(pdf);
  EXPECT_NE(fonts.find("LiberationSans-Bold"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("LiberationSans-Italic"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("LiberationSans "), std::string::npos) << fonts;

  GreyPage page = RasterisePage(pdf, 1, 150);
  ASSERT_GT(page.width, 0);
  EXPECT_NEAR(page.At(2 * 72, 5.5 * 72), 128, 12);  // the grey box is filled
  PdfWord cell = at("CellOne");
  double middle = (cell.yMin + cell.yMax) / 2;
  int shade = page.At(2.9 * 72, middle);  // inside the shaded cell, right of its text
  EXPECT_NEAR(shade, 178, 12);
  PdfWord bare = at("CellTwo");
  EXPECT_GT(page.At(3.1 * 72, (bare.yMin + bare.yMax) / 2), 240);  // the cell beside it is not
  // The underline: a dark row right under the underlined word, none under the italic one.
  auto underlined = [&](const PdfWord& w) {
    for (double y = w.yMax - 4; y <= w.yMax + 3; y += 72.0 / 150) {
      int dark = 0, total = 0;
      for (double x = w.xMin + 1; x < w.xMax - 1; x += 72.0 / 150, ++total) dark += page.At(x, y) < 128;
      if (total > 0 && dark > total * 9 / 10) return true;
    }
    return false;
  };
  EXPECT_TRUE(underlined(at("UnderWord")));
  EXPECT_FALSE(underlined(at("ItalicWord")));
}

std::string ManyWords(int count, std::vector<std::string>* words) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    std::string w = "word" + std::to_string(i * 7919 % 100003);
    if (words) words->push_back(w);
    text += w;
    text += i % 89 == 88 ? "\r\n" : " ";
  }
  return text;
}

// A memo printed page after page until it is done.
std::function<void(TBaseReport*)> MemoReport(const std::string& text, int* pages = nullptr) {
  return [text, pages](TBaseReport* r) {
    r->SetFont("Times New Roman", 12);
    TMemoBuf memo;
    memo.BaseReport = r;
    memo.PrintStart = r->SectionLeft();
    memo.PrintEnd = r->SectionRight();
    memo.SetData(text);
    for (;;) {
      memo.PrintLines(r->LinesLeft(), false);
      if (memo.Empty()) break;
      r->NewPage();
    }
    if (pages) *pages = r->CurrentPage();
  };
}

std::vector<std::string> WordsOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

TEST_F(Printing, ALongMemoComesOutWordForWord) {
  std::vector<std::string> words;
  std::string text = ManyWords(20000, &words);
  std::string pdf = PdfPath("memo");
  int pages = 0;
  PrintToPdf(pdf, 1200, MemoReport(text, &pages));
  EXPECT_GT(pages, 30);
  EXPECT_EQ(PdfPages(pdf), pages);
  EXPECT_EQ(WordsOf(PdfText(pdf)), words);
}

// The same report at 1200 dpi to PDF and at 300 dpi through CUPS's cups-pdf queue: the same
// pages with the same lines in the same places (the queue's PDF comes back through
// PostScript, whose fonts carry no text to extract, so the pages are compared rasterised).
TEST_F(Printing, ACupsQueueAt300DpiLaysOutAsThePdfAt1200) {
  std::string text = ManyWords(1500, nullptr);
  auto body = [&](TBaseReport* r) {
    LayoutPage(r);
    MemoReport(text)(r);
  };
  std::string pdf = PdfPath("fine");
  PrintToPdf(pdf, 1200, body);
  std::string queued = PrintToQueue(300, body);
  ASSERT_FALSE(queued.empty()) << "cups-pdf wrote nothing";
  int pages = PdfPages(pdf);
  ASSERT_GT(pages, 2);
  EXPECT_EQ(PdfPages(queued), pages);
  EXPECT_EQ(PdfPageSize(queued), "612 x 792");
  for (int page = 1; page <= pages; ++page) {
    GreyPage a = RasterisePage(pdf, page, 100), b = RasterisePage(queued, page, 100);
    EXPECT_GT(Ink(a), 0.001) << "page " << page;
    // Lines in the same rows with the same left and right ends, within 0.02 inch; what
    // differs is the faint top and bottom row of glyphs redrawn through PostScript (about
    // 4 %), against well over 30 % between two different pages.
    EXPECT_LT(LayoutDifference(a, b, 2), 0.1) << "page " << page;
    if (page > 1) {  // the measure tells different pages apart
      GreyPage other = RasterisePage(pdf, page - 1, 100);
      EXPECT_GT(LayoutDifference(other, b, 2), 0.3) << "page " << page;
    }
  }
}

TEST_F(Printing, ADriverlessQueuePrintsWithItsDefaults) {
  ASSERT_TRUE(RPDev().SelectPrinter(g_cups->RawQueue(), true));
  EXPECT_EQ(RPDev().Driver(), "Local Raw Printer");  // what CUPS names a queue without a driver
  TPrinterReport r(nullptr);
  r.SetTitle("driverless job");
  r.OnPrint = [](TBaseReport* rep) { rep->PrintLn("raw queue"); };
  r.Execute();
  EXPECT_TRUE(g_cups->WaitForCompletedJob(g_cups->RawQueue()));
}

TEST_F(Printing, APrinterThatDisappearsGivesAReportError) {
  ASSERT_TRUE(g_cups->Admin({"-p", "BrimvaleGone", "-E", "-v", "file:///dev/null"}));
  ResetRPDev();
  ASSERT_TRUE(RPDev().SelectPrinter("BrimvaleGone", true));
  ASSERT_TRUE(g_cups->Admin({"-x", "BrimvaleGone"}));
  TPrinterReport r(nullptr);
  bool drew = false;
  r.OnPrint = [&](TBaseReport*) { drew = true; };
  try {
    r.Execute();
    FAIL() << "printed to a printer that is gone";
  } catch (const EReportError& e) {
    EXPECT_EQ(e.Message().rfind("Invalid Printer - BrimvaleGone on CUPS", 0), 0u) << e.Message();
  }
  EXPECT_FALSE(drew);
  EXPECT_FALSE(RPDev().Printing());
}

// A PDF printout that names no output file asks where it goes (the printer dialog's file is
// only proposed); no answer prints nothing and tells nothing.
TEST_F(Printing, APdfPrintoutThatNamesNoFileAsksWhereItGoes) {
  const std::string proposed = PdfPath("proposed"), chosen = PdfPath("chosen");
  fs::remove(proposed);
  fs::remove(chosen);
  ASSERT_TRUE(platform::Printer().SetPrinterName(platform::TPrinter::kPdfPrinter));
  platform::Printer().SetPdfFile(proposed);
  ASSERT_TRUE(RPDev().SelectPrinter(platform_pdf_, true));
  ASSERT_TRUE(RPDev().OutputFile().empty());
  platform::ScriptedDialogs dialogs;
  dialogs.ExpectSaveFile(chosen).ExpectSaveFile(std::nullopt);
  bool drew = false;
  for (int run = 0; run < 2; ++run) {
    TPrinterReport r(nullptr);
    r.OnPrint = [&](TBaseReport* report) {
      drew = run == 1;
      report->Print("Chosen");
    };
    r.Execute();
  }
  EXPECT_FALSE(drew) << "the second printout had no file";
  EXPECT_FALSE(RPDev().Printing());
  EXPECT_EQ(dialogs.Shown(), (std::vector<std::string>{"save PDF files|*.pdf", "save PDF files|*.pdf"}));
  EXPECT_TRUE(dialogs.Failures().empty());
  ASSERT_TRUE(fs::exists(chosen));
  EXPECT_NE(PdfText(chosen).find("Chosen"), std::string::npos);
  EXPECT_FALSE(fs::exists(proposed));
}

// A report file recorded on Letter paper plays on Letter, whatever paper the printer was set
// to since: a preview's report printed later keeps its page.
TEST_F(Printing, APlayedReportKeepsItsRecordedPaper) {
  ASSERT_TRUE(RPDev().SelectPrinter(platform_pdf_, true));
  ASSERT_TRUE(RPDev().SelectPaper("Letter", false) || RPDev().PaperSize() == 1);
  const std::string file = (dir_ / "letter.rpt").string();
  {
    TReportFiler filer(nullptr);
    filer.StreamMode = smFile;
    filer.FileName = file;
    filer.OnPrint = [](TBaseReport* r) {
      r->SetFont("Arial", 12);
      r->PrintRight("EdgeOfLetter", 8.2, 1);
    };
    filer.Execute();
  }
  ASSERT_TRUE(RPDev().SelectPaper("A4", true));
  const std::string pdf = PdfPath("letter-played");
  RPDev().SetOutputFile(pdf);
  TFilePrinter player(nullptr);
  player.StreamMode = smFile;
  player.FileName = file;
  player.Execute();
  EXPECT_EQ(PdfPageSize(pdf), "612 x 792");
  const PdfWord* edge = Find(PdfWords(pdf), "EdgeOfLetter");
  ASSERT_NE(edge, nullptr);
  EXPECT_NEAR(edge->xMax, 8.2 * 72, 2);
}

// A report file whose header holds a paper of its own size (width and length in tenths of a
// millimetre) prints on that paper, also when the printer's setup is kept (that keeps source,
// collate, duplex and copies, not the paper); a report recorded on such a paper keeps its size
// in the header.
TEST_F(Printing, AHeadersCustomPaperSizeIsTakenAlsoWhenTheSetupIsKept) {
  ASSERT_TRUE(RPDev().SelectPrinter(platform_pdf_, true));
  ASSERT_TRUE(RPDev().SelectPaper("Letter", false) || RPDev().PaperSize() == 1);
  const std::string title = "Custom paper";
  const std::string file = (dir_ / "custom-paper.rpt").string();
  auto record = [&] {
    TReportFiler filer(nullptr);
    filer.SetTitle(title);
    filer.StreamMode = smFile;
    filer.FileName = file;
    filer.OnPrint = [](TBaseReport* r) {
      r->SetFont("Arial", 12);
      r->PrintLeft("OnItsOwnPaper", 1, 1);
    };
    filer.Execute();
  };
  record();
  // Width 127 mm (360 points) and length 203.2 mm (576 points), after "Z", the version word
  // and the title string, at +39 and +41 of the header's block.
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::size_t block = 1 + 2 + 1 + title.size(), width = block + 39, length = block + 41;
  ASSERT_GT(bytes.size(), length + 2);
  for (const auto& [at, value] : {std::pair{width, 1270}, std::pair{length, 2032}}) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
  }
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  for (const bool keepSetup : {true, false}) {
    ASSERT_TRUE(RPDev().SelectPaper("Letter", false) || RPDev().PaperSize() == 1);
    const std::string pdf = PdfPath(keepSetup ? "custom-paper-kept" : "custom-paper");
    RPDev().SetOutputFile(pdf);
    TFilePrinter player(nullptr);
    player.StreamMode = smFile;
    player.FileName = file;
    player.KeepSetup = keepSetup;
    player.Execute();
    EXPECT_EQ(PdfPageSize(pdf), "360 x 576") << "keep setup " << keepSetup;
    EXPECT_NE(Find(PdfWords(pdf), "OnItsOwnPaper"), nullptr) << "keep setup " << keepSetup;
  }
  // Played without keeping the setup, the printer holds the custom size: recorded again, the
  // header keeps it.
  RPDev().SetOutputFile(std::string());
  record();
  TFilePrinter reader(nullptr);
  reader.StreamMode = smFile;
  reader.FileName = file;
  ASSERT_EQ(reader.Pages(), 1);
  EXPECT_EQ(reader.Header().PaperWidth, 1270);
  EXPECT_EQ(reader.Header().PaperLength, 2032);
  // A paper chosen by name (the one whose code is in force) gives the custom size up.
  RPDev().SelectPaper("Letter", false);
  record();
  TFilePrinter again(nullptr);
  again.StreamMode = smFile;
  again.FileName = file;
  ASSERT_EQ(again.Pages(), 1);
  EXPECT_EQ(again.Header().PaperWidth, 0);
  EXPECT_EQ(again.Header().PaperLength, 0);
}

}  // namespace
}  // namespace reports

namespace reports {
namespace {

// A report recorded to a file and played to "Print to PDF" by range, in reverse and in
// copies gives the text of printing it directly.
TEST_F(Printing, APlayedReportFileGivesTheTextOfDirectPrinting) {
  auto body = [](TBaseReport* r) {
    for (int page = 1; page <= 3; ++page) {
      if (page > 1) r->NewPage();
      r->SetFont("Arial", 12);
      r->PrintLn("Page " + std::to_string(page) + " of \xFD$RPCM10");
      r->SetTab(1, pjLeft, 2, 5, blAll, 20);
      r->SetTab(-1, pjRight, 2, 5, blAll, 0);
      r->PrintLn("cell" + std::to_string(page) + "\tright" + std::to_string(page));
      r->ClearTabs();
      r->PrintBlock("spread words over the line", r->SectionLeft(), 6);
    }
  };
  std::string direct = PdfPath("direct");
  PrintToPdf(direct, 1200, [&](TBaseReport* r) {
    r->TotalPages = 3;
    body(r);
  });
  ASSERT_TRUE(RPDev().SelectPrinter("Print to PDF", true));
  std::string file = (dir_ / "recorded.rpt").string();
  {
    TReportFiler filer(nullptr);
    filer.SetMarginLeft(1);
    filer.SetMarginRight(1);
    filer.SetMarginTop(1);
    filer.SetMarginBottom(1);
    filer.StreamMode = smFile;
    filer.FileName = file;
    filer.TotalPages = 3;
    filer.OnPrint = body;
    filer.Execute();
  }
  auto play = [&](const std::string& name, int first, int last, int copies, const std::string& selection) {
    std::string pdf = PdfPath(name);
    RPDev().SetOutputFile(pdf);
    TFilePrinter player(nullptr);
    player.StreamMode = smFile;
    player.FileName = file;
    player.TotalPages = 3;
    player.Selection = selection;
    player.ExecuteCustom(first, last, copies);
    return pdf;
  };
  auto pageTexts = [](const std::string& pdf) {
    std::map<int, std::string> pages;
    for (const auto& w : PdfWords(pdf)) pages[w.page] += w.text + " ";
    std::vector<std::string> out;
    for (auto& [n, t] : pages) out.push_back(t);
    return out;
  };
  auto want = pageTexts(direct);
  ASSERT_EQ(want.size(), 3u);
  EXPECT_NE(want[0].find("Page 1 of 3"), std::string::npos) << want[0];
  EXPECT_EQ(pageTexts(play("played", 0, 0, 0, "")), want);
  EXPECT_EQ(pageTexts(play("played-range", 2, 3, 0, "")), (std::vector<std::string>{want[1], want[2]}));
  EXPECT_EQ(pageTexts(play("played-reverse", 0, 0, 0, "1-3,R")), (std::vector<std::string>{want[2], want[1], want[0]}));
  EXPECT_EQ(pageTexts(play("played-copies", 1, 2, 2, "")),
            (std::vector<std::string>{want[0], want[1], want[0], want[1]}));
  // Words at the same places as printed directly.
  auto a = PdfWords(direct), b = PdfWords(PdfPath("played"));
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_NEAR(a[i].xMin, b[i].xMin, 0.5) << a[i].text;
    EXPECT_NEAR(a[i].yMax, b[i].yMax, 0.5) << a[i].text;
  }
}

}  // namespace
}  // namespace reports

#include "platform/ui/bitmap.h"
#include "reports/file_preview.h"

namespace reports {
namespace {

GreyPage GreyOf(platform::TBitmap& bitmap, int left, int top, int width, int height) {
  GreyPage g;
  g.width = width;
  g.height = height;
  g.dpi = 0;
  g.pixels.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      platform::TColor c = bitmap.Pixel(left + x, top + y);
      g.pixels[static_cast<std::size_t>(y) * width + x] =
          static_cast<unsigned char>((platform::GetRValue(c) + platform::GetGValue(c) + platform::GetBValue(c)) / 3);
    }
  }
  return g;
}

// The preview of a recorded report, captured at 100 % and 200 %, lines up with the PDF the
// same file prints, rasterised by pdftoppm at the same scale.
TEST_F(Printing, ThePreviewShowsWhatThePrinterGets) {
  std::string file = (dir_ / "preview.rpt").string();
  auto body = [](TBaseReport* r) {
    r->SetFont("Arial", 12);
    r->PrintLn("Preview heading line");
    r->SetTab(1, pjLeft, 2, 5, blAll, 20);
    r->SetTab(-1, pjRight, 2, 5, blAll, 0);
    r->PrintLn("left cell\tright cell");
    r->ClearTabs();
    r->SetFont("Times New Roman", 11);
    TMemoBuf memo;
    memo.BaseReport = r;
    memo.PrintStart = r->SectionLeft();
    memo.PrintEnd = r->SectionRight();
    memo.SetData(ManyWords(300, nullptr));
    memo.PrintLines(0, false);
    r->Rectangle(1, 8, 4, 9);
  };
  ASSERT_TRUE(RPDev().SelectPrinter("Print to PDF", true));
  {
    TReportFiler filer(nullptr);
    filer.SetMarginLeft(1);
    filer.SetMarginRight(1);
    filer.SetMarginTop(1);
    filer.SetMarginBottom(1);
    filer.StreamMode = smFile;
    filer.FileName = file;
    filer.OnPrint = body;
    filer.Execute();
  }
  std::string pdf = PdfPath("previewed");
  RPDev().SetOutputFile(pdf);
  {
    TFilePrinter player(nullptr);
    player.StreamMode = smFile;
    player.FileName = file;
    player.Execute();
  }
  platform::TBitmap bitmap;
  bitmap.SetDesignMetrics(true);  // as the preview windows' page bitmaps
  TFilePreview preview(nullptr);
  preview.StreamMode = smFile;
  preview.FileName = file;
  preview.MarginPercent = 2;
  preview.PageCanvas = [&](int w, int h) -> platform::TCanvas& {
    bitmap.SetSize(w, h);
    return bitmap.Canvas();
  };
  preview.Start();
  for (int zoom : {100, 200}) {
    preview.SetZoomFactor(zoom);
    std::string png = (dir_ / ("preview-" + std::to_string(zoom) + ".png")).string();
    ASSERT_TRUE(bitmap.SaveToPngFile(png));
    int dpi = 96 * zoom / 100;
    GreyPage printed = RasterisePage(pdf, 1, dpi);
    ASSERT_GT(printed.width, 0);
    GreyPage shown = GreyOf(bitmap, preview.PageLeft(), preview.PageTop(), printed.width, printed.height);
    EXPECT_GT(Ink(shown), 0.002) << zoom;
    // The same lines starting within 3 pixels, in the same rows up to a shift of 0.04 inch
    // for the whole page; their right ends within 3 % of the line (the screen's hinted fonts
    // run a little narrower than the printer's design widths).
    EXPECT_LT(LayoutDifference(printed, shown, 3, 24 * zoom / 100, 4 * zoom / 100), 0.1) << zoom;
  }
  preview.Finish();
}

// Pictures: a bitmap printed directly and played from a report file give the same PDF page;
// on the preview's page bitmap the pixels land where they belong, the brush copy's colour
// is replaced and a flood fill fills its bounded area.
TEST_F(Printing, PicturesPrintAndPreviewAsDrawn) {
  platform::TDIBits bits;
  bits.Width = 2;
  bits.Height = 2;
  bits.Pixels = {0x0000FF, 0x00FF00, 0x000000, 0xFF0000};  // red, green / black, blue
  TReportBitmap bitmap = TReportBitmap::FromPixels(bits);
  auto body = [&](TBaseReport* r) {
    r->PrintBitmapRect(1, 1, 3, 3, bitmap);
    r->SetBrush(0x00FFFF, platform::TBrushStyle::bsSolid);
    r->BrushCopy(4, 1, 6, 3, bitmap, {0, 0, 2, 2}, 0x00FF00);
    r->SetBrush(platform::clWhite, platform::TBrushStyle::bsClear);
    r->Rectangle(1, 5, 3, 7);
    r->SetBrush(0x00FFFF, platform::TBrushStyle::bsSolid);
    r->FloodFill(2, 6, platform::clBlack, platform::TFillStyle::fsBorder);
  };
  std::string direct = PdfPath("pictures-direct");
  PrintToPdf(direct, 300, body);
  std::string file = (dir_ / "pictures.rpt").string();
  {
    TReportFiler filer(nullptr);
    filer.StreamMode = smFile;
    filer.FileName = file;
    filer.OnPrint = body;
    filer.Execute();
  }
  std::string played = PdfPath("pictures-played");
  RPDev().SetOutputFile(played);
  {
    TFilePrinter player(nullptr);
    player.StreamMode = smFile;
    player.FileName = file;
    player.Execute();
  }
  GreyPage a = RasterisePage(direct, 1, 72), b = RasterisePage(played, 1, 72);
  ASSERT_GT(a.width, 0);
  EXPECT_LT(RasterDifference(a, b), 0.001);
  EXPECT_LT(a.At(1.5 * 72, 2.5 * 72), 40) << "the black pixel";
  EXPECT_GT(a.At(2.5 * 72, 1.5 * 72), 60) << "the green one is lighter";

  platform::TBitmap page;
  TFilePreview preview(nullptr);
  preview.StreamMode = smFile;
  preview.FileName = file;
  preview.PageCanvas = [&](int w, int h) -> platform::TCanvas& {
    page.SetSize(w, h);
    return page.Canvas();
  };
  preview.Start();
  struct Spot {
    double x, y;
    platform::TColor colour;
    const char* what;
  } spots[] = {
      {1.5, 1.5, 0x0000FF, "red"},          {2.5, 1.5, 0x00FF00, "green"},   {1.5, 2.5, 0x000000, "black"},
      {2.5, 2.5, 0xFF0000, "blue"},         {5.5, 1.5, 0x00FFFF, "green became the brush's yellow"},
      {4.5, 1.5, 0x0000FF, "copied red"},   {2.0, 6.0, 0x00FFFF, "filled inside the box"},
      {2.0, 7.5, platform::clWhite, "nothing outside it"},
  };
  for (const Spot& s : spots)
    EXPECT_EQ(page.Pixel(static_cast<int>(s.x * 96), static_cast<int>(s.y * 96)), s.colour) << s.what;
  preview.Finish();
}

}  // namespace
}  // namespace reports
