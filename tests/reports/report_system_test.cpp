// The report system with its real windows, headless: the setup dialog's choices by clicks,
// keys and scripted file dialogs; the preview window driven by its buttons, edits and keys
// and its page compared with the PDF printed from it; the status window's Cancel stopping a
// long report between pages with a complete report file of the pages done; printing
// straight to a file, through a report file with copies made by the program, and a
// temporary report file that does not outlive the run. Output goes to "Print to PDF".
#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/testing/ui_testing.h"
#include "tests/platform/ui/xdotool_input.h"
#include "reports/device.h"
#include "reports/file_printer.h"
#include "reports/platform_print_service.h"
#include "reports/ui/report_preview_form.h"
#include "reports/ui/report_setup_form.h"
#include "reports/ui/report_status_form.h"
#include "reports/ui/report_system.h"
#include "tests/reports/pdf_tools.h"
#include "tests/reports/private_cups.h"

namespace reports {
namespace {

using namespace platform;
using namespace platform::testing;
using namespace reports::testing;
namespace fs = std::filesystem;

constexpr const char* kPdfPrinter = "Print to PDF";

// A private CUPS for the queue test, started before any test looks at the printers (the
// window layer's printer reads CUPS_SERVER at its first look).
PrivateCups* g_queue = nullptr;
std::string g_queueError;

class QueueEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    auto cups = std::make_unique<PrivateCups>();
    if (cups->Start()) g_queue = cups.release();
    else g_queueError = cups->Error();
  }
  void TearDown() override {
    delete g_queue;
    g_queue = nullptr;
  }
};
const auto* g_queueEnv = ::testing::AddGlobalTestEnvironment(new QueueEnvironment);

// Pages of numbered lines: "Page <p> line <l>".
TBaseReport::TReportEvent Lines(int pages, int lines, std::function<void(int page)> atPage = {}) {
  return [=](TBaseReport* r) {
    r->SetFont("Arial", 12);
    for (int p = 1; p <= pages; ++p) {
      if (p > 1) r->NewPage();
      if (atPage) atPage(p);
      r->GotoXY(1, 1);
      for (int l = 1; l <= lines; ++l) r->PrintLn("Page " + std::to_string(p) + " line " + std::to_string(l));
    }
  };
}

// The report system with a handle on the setup and status windows it makes.
class WatchedSystem : public TReportSystem {
 public:
  using TReportSystem::TReportSystem;
  void DoSetup(int mode, TForm*& form) override {
    TReportSystem::DoSetup(mode, form);
    Setup = static_cast<TRPSetupForm*>(form);
    if (mode == omCreate) Setup->FromPreview = SetupFromPreview;
  }
  bool SetupFromPreview = false;
  void DoStatus(int mode, TForm*& form) override {
    TReportSystem::DoStatus(mode, form);
    if (mode == omCreate) Status = static_cast<TRPStatusForm*>(form);
    if (mode == omShow && Status) StatusShown = true;
    if (mode == omFree) Status = nullptr;
  }
  TRPSetupForm* Setup = nullptr;
  TRPStatusForm* Status = nullptr;
  bool StatusShown = false;
};

class ReportSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallPlatformPrintService();
    ResetRPDev();
    ASSERT_TRUE(RPDev().SelectPrinter(kPdfPrinter, true));
    dir_ = fs::path(BRIMVALE_BINARY_DIR) / "reports-system";
    fs::create_directories(dir_);
  }
  void TearDown() override { ResetRPDev(); }

  std::string Path(const std::string& name) const {
    fs::path p = dir_ / name;
    fs::remove(p);
    return p.string();
  }
  void NeedPoppler() {
    if (!PopplerInstalled()) {
      if (std::getenv("CI")) FAIL() << "poppler-utils not installed";
      GTEST_SKIP() << "poppler-utils not installed";
    }
  }

  fs::path dir_;
};

// ---- the setup dialog

TEST_F(ReportSystemTest, SetupDialogOffersWhatTheSystemAllows) {
  TReportSystem rs(nullptr);
  rs.SystemSetups = kAllSystemSetups & ~(ssAllowDestFile | ssAllowCopies);
  rs.DefaultDest = rdPrinter;
  rs.SystemPrinter().Copies = 2;
  TRPSetupForm form(nullptr);
  form.ReportSystem = &rs;
  EXPECT_EQ(form.Caption(), "Report Setup");
  EXPECT_EQ(form.ClientWidth(), 287);
  EXPECT_EQ(form.ClientHeight(), 218);
  EXPECT_FALSE(form.SelectionED->Visible());
  EXPECT_FALSE(form.FromED->Enabled());
  WhenIdle([&] {
    EXPECT_EQ(form.PrinterLabel->Caption(), "Print to PDF on FILE:");
    EXPECT_TRUE(form.PrinterRB->Checked());
    EXPECT_FALSE(form.FileRB->Enabled());
    EXPECT_FALSE(form.CopiesED->Enabled());
    EXPECT_FALSE(form.CopiesLabel->Enabled());
    EXPECT_EQ(form.CopiesED->Text(), "2");
    EXPECT_FALSE(form.FileNameED->Enabled());
    CaptureToPng(&form, "report-setup");
    Click(form.PreviewRB, 6, 8);
    Click(form.OKBB);
  });
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(rs.ReportDest, rdPreview);
  EXPECT_EQ(rs.SystemPrinter().Copies, 2);

  // The accelerators: Alt+P the printer, Alt+O collate; Enter is OK.
  WhenIdle([&] {
    PressKey('P', ssAlt);
    EXPECT_TRUE(form.PrinterRB->Checked());
    PressKey('O', ssAlt);
    RunLoopUntil([&] { return form.CollateCK->Checked(); }, 2000);  // the box clicks as a button does
    EXPECT_TRUE(form.CollateCK->Checked());
    PressKey(VK_RETURN);
  });
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(rs.ReportDest, rdPrinter);
  EXPECT_TRUE(rs.SystemPrinter().Collate);
}

// Under a window manager, keys typed through the X server: each destination's letter
// presses its radio button as a click does, so the file name and its button follow the
// choice both ways, and after a click as well.
TEST_F(ReportSystemTest, UnderAWindowManagerDestinationLettersPressAsClicks) {
  if (PlatformName() != "xcb") GTEST_SKIP() << "needs a window manager on X11 (test reports_setup_keys_wm)";
  if (OnPath("xdotool").empty()) GTEST_SKIP() << "xdotool (scripts/packages/app.list)";
  TReportSystem rs(nullptr);
  rs.DefaultDest = rdPrinter;
  TRPSetupForm form(nullptr);
  form.ReportSystem = &rs;
  auto fileChosen = [&](bool chosen) {
    return form.FileRB->Checked() == chosen && form.FileNameED->Enabled() == chosen &&
           form.FileNameSB->Enabled() == chosen;
  };
  WhenIdle([&] {
    auto active = [&] { return QApplication::activeWindow() == form.Widget(); };
    if (!RunLoopUntil(active, 15000)) RunTool({"xdotool", "windowactivate", "--sync", std::to_string(form.Widget()->winId())});
    ASSERT_TRUE(RunLoopUntil(active)) << "the setup never became active";
    ASSERT_TRUE(fileChosen(false));
    Keys({"alt+f"});
    EXPECT_TRUE(fileChosen(true)) << "Alt+F";
    Keys({"alt+p"});
    EXPECT_TRUE(form.PrinterRB->Checked());
    EXPECT_TRUE(fileChosen(false)) << "Alt+P";
    ClickAt(form.FileRB, 6, 8);
    EXPECT_TRUE(fileChosen(true)) << "a click on File";
    Keys({"alt+v"});
    EXPECT_TRUE(form.PreviewRB->Checked());
    EXPECT_TRUE(fileChosen(false)) << "Alt+V";
    Keys({"Return"});
  });
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(rs.ReportDest, rdPreview);
}

TEST_F(ReportSystemTest, SetupDialogChoicesComeBack) {
  ScriptedDialogs script;
  std::string out = Path("chosen.pdf");
  script.ExpectSaveFile(out);
  TReportSystem rs(nullptr);
  TRPSetupForm form(nullptr);
  form.ReportSystem = &rs;
  WhenIdle([&] {
    Click(form.FileRB, 6, 8);
    EXPECT_TRUE(form.FileNameED->Enabled());
    Click(form.FileNameSB);
    EXPECT_EQ(form.FileNameED->Text(), out);
    EXPECT_FALSE(form.RangeGB->Enabled());  // the range is offered when printing from the preview
    form.CopiesED->SetFocus();
    form.CopiesED->SelectAll();
    TypeText("4");
    Click(form.CollateCK, 6, 8);
    Click(form.OKBB);
  });
  ASSERT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(script.Pending(), 0u);
  EXPECT_EQ(rs.ReportDest, rdFile);
  EXPECT_EQ(rs.OutputFileName, out);
  EXPECT_EQ(rs.SystemPrinter().Copies, 4);
  EXPECT_TRUE(rs.SystemPrinter().Collate);

  // File without a name: OK asks for one; with none given the dialog stays.
  form.FileNameED->SetText("");
  script.ExpectSaveFile(std::nullopt).ExpectSaveFile(out);
  bool stayed = false;
  WhenIdle([&] {
    Click(form.FileRB, 6, 8);
    Click(form.OKBB);
    stayed = form.ModalResult == mrNone;
    Click(form.OKBB);
  });
  ASSERT_EQ(form.ShowModal(), mrOk);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(script.Pending(), 0u);
  EXPECT_EQ(rs.OutputFileName, out);

  // From the preview: the range, not the destination; no number in the copies edit leaves
  // the copies.
  rs.ReportDest = rdPreview;
  form.FromPreview = true;
  WhenIdle([&] {
    EXPECT_TRUE(form.RangeGB->Enabled());
    Click(form.PagesRB, 6, 8);
    EXPECT_TRUE(form.FromED->Enabled());
    EXPECT_TRUE(form.FromED->Focused());
    TypeText("2");
    form.ToED->SetFocus();
    TypeText("3");
    form.CopiesED->SetFocus();
    form.CopiesED->SelectAll();
    TypeText("two");
    Click(form.OKBB);
  });
  ASSERT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(rs.ReportDest, rdPreview);
  EXPECT_EQ(rs.SystemPrinter().Copies, 4);
  // The span is this run's: the option group keeps the pages the program set.
  EXPECT_EQ(rs.PageFrom, 2);
  EXPECT_EQ(rs.PageTo, 3);
  EXPECT_EQ(rs.SystemPrinter().FirstPage, 1);
  EXPECT_EQ(rs.SystemPrinter().LastPage, 9999);
  WhenIdle([&] {
    Click(form.SelectionRB, 6, 8);
    EXPECT_TRUE(form.SelectionED->Visible());
    EXPECT_FALSE(form.FromED->Visible());
    TypeText("1,3");
    PressKey(VK_RETURN);
  });
  ASSERT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(rs.PageSelection, "1,3");
  // The printer set-up dialog, answered by script; the label shows the printer again.
  script.ExpectPrintSetup(true);
  WhenIdle([&] {
    Click(form.SetupBB);
    EXPECT_EQ(form.PrinterLabel->Caption(), "Print to PDF on FILE:");
    PressKey(VK_ESCAPE);
  });
  EXPECT_EQ(form.ShowModal(), mrCancel);
  EXPECT_EQ(script.Pending(), 0u);
}

// ---- the preview window

// Grey pixels of the shown page (the image in the scroll box).
GreyPage GreyOfImage(TImage& image, int width, int height) {
  GreyPage g;
  g.width = width;
  g.height = height;
  g.pixels.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      TColor c = image.PicturePixel(x, y);
      g.pixels[static_cast<std::size_t>(y) * width + x] =
          static_cast<unsigned char>((GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3);
    }
  return g;
}

TEST_F(ReportSystemTest, PreviewWindowDrivenByItsControls) {
  NeedPoppler();
  std::string pdf = Path("from-preview.pdf");
  RPDev().SetOutputFile(pdf);
  WatchedSystem rs(nullptr);
  rs.OnPrint = Lines(3, 30);
  rs.SystemPreview().FormWidth = 700;
  rs.SystemPreview().FormHeight = 560;
  TRPPreviewForm* shown = nullptr;
  GreyPage page100;
  rs.OnPreviewShow = [&](TObject* f) {
    shown = static_cast<TRPPreviewForm*>(f);
    WhenIdle([&] {
      TRPPreviewForm& p = *shown;
      TFilePreview& fp = *p.FilePreview1;
      EXPECT_EQ(p.Caption(), "Report Preview");
      EXPECT_EQ(p.Width(), 700);
      EXPECT_TRUE(p.SBPrint->Visible());
      EXPECT_EQ(p.PageLabel->Caption(), "Page 1 of 3");
      EXPECT_EQ(p.ZoomEdit->Text(), "100.0");
      EXPECT_EQ(p.PageImage->PictureWidth(), 816);
      page100 = GreyOfImage(*p.PageImage, 816, 1056);
      CaptureToPng(&p, "report-preview-100");

      Click(p.SBNextPage);
      Click(p.SBNextPage);
      Click(p.SBNextPage);  // stays on the last page
      EXPECT_EQ(p.PageLabel->Caption(), "Page 3 of 3");
      Click(p.SBPrevPage);
      EXPECT_EQ(p.PageEdit->Text(), "2");
      p.PageEdit->SetFocus();
      p.PageEdit->SelectAll();
      TypeText("3");
      PressKey(VK_RETURN);
      EXPECT_EQ(fp.CurrentPage(), 3);
      p.PageEdit->SelectAll();
      TypeText("9");  // no such page: nothing moves
      PressKey(VK_RETURN);
      EXPECT_EQ(fp.CurrentPage(), 3);
      p.PageEdit->SelectAll();
      TypeText("1");
      PressKey(VK_RETURN);

      struct ZoomCase {
        const char* typed;
        double zoom;
      };
      p.ZoomEdit->SetFocus();
      for (ZoomCase c : {ZoomCase{"50", 50}, ZoomCase{"500", 200}, ZoomCase{"5", 10}, ZoomCase{"x", 10}}) {
        p.ZoomEdit->SelectAll();
        TypeText(c.typed);
        PressKey(VK_RETURN);
        EXPECT_DOUBLE_EQ(fp.ZoomFactor(), c.zoom) << c.typed;
      }
      Click(p.SBZoomIn);
      EXPECT_DOUBLE_EQ(fp.ZoomFactor(), 20);
      EXPECT_EQ(p.ZoomEdit->Text(), "20.0");
      Click(p.SBZoomOut);
      EXPECT_DOUBLE_EQ(fp.ZoomFactor(), 10);
      Click(p.SBZoomPageWidth);
      EXPECT_LE(p.PageImage->PictureWidth(), p.ScrollBox1->ClientWidth());
      EXPECT_GE(p.PageImage->PictureWidth(), p.ScrollBox1->ClientWidth() - 24);
      Click(p.SBZoomPage);
      EXPECT_LE(p.PageImage->PictureHeight(), p.ScrollBox1->ClientHeight());
      EXPECT_LE(p.PageImage->PictureWidth(), p.ScrollBox1->ClientWidth());

      // Keys scroll the page at 200 %.
      fp.SetZoomFactor(200);
      CaptureToPng(&p, "report-preview-200");
      TScrollBoxBar& v = p.ScrollBox1->VertScrollBar();
      TScrollBoxBar& h = p.ScrollBox1->HorzScrollBar();
      PressKey(VK_NEXT);
      EXPECT_EQ(v.Position(), p.ScrollBox1->Height());
      PressKey(VK_DOWN);
      EXPECT_EQ(v.Position(), p.ScrollBox1->Height() + v.Increment);
      PressKey(VK_HOME);
      EXPECT_EQ(v.Position(), 0);
      PressKey(VK_END);
      EXPECT_EQ(v.Position(), v.MaxPosition());
      PressKey(VK_RIGHT, ssCtrl);
      EXPECT_EQ(h.Position(), h.Increment);
      PressKey(VK_LEFT, ssCtrl | ssShift);
      EXPECT_EQ(h.Position(), 0);

      EXPECT_FALSE(fs::exists(pdf));  // nothing printed before the user asks
      Click(p.SBPrint);
      Click(p.SBDone);
    });
  };
  WhenIdle([&] { Click(rs.Setup->OKBB); });
  rs.Execute();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(rs.StatusShown);

  // What the preview showed at 100 % lines up with the PDF printed from it, at 96 dpi.
  ASSERT_EQ(PdfPages(pdf), 3);
  EXPECT_NE(PdfText(pdf).find("Page 3 line 30"), std::string::npos);
  GreyPage printed = RasterisePage(pdf, 1, 96);
  ASSERT_EQ(printed.width, page100.width);
  EXPECT_GT(Ink(page100), 0.002);
  EXPECT_LT(LayoutDifference(printed, page100, 3, 24, 4), 0.1);
}

// Printing from the preview lets the window's messages run between pages: a page move or a
// second Print clicked then waits until the printout is done, and odd text typed into the
// page and zoom edits gives way to what is shown.
TEST_F(ReportSystemTest, ThePreviewPrintsWholeWhatEverIsClickedMeanwhile) {
  NeedPoppler();
  std::string pdf = Path("preview-busy.pdf");
  RPDev().SetOutputFile(pdf);
  TReportSystem rs(nullptr);
  rs.SystemSetups = 0;
  rs.OnPrint = Lines(3, 30);
  bool clickedMeanwhile = false;
  rs.OnPreviewShow = [&](TObject* f) {
    auto* p = static_cast<TRPPreviewForm*>(f);
    WhenIdle([p, &clickedMeanwhile] {
      struct Typed {
        TEdit* edit;
        const char* text;
        const char* shown;
      };
      for (Typed t : {Typed{p->PageEdit, "9", "1"}, Typed{p->PageEdit, "-2", "1"}, Typed{p->PageEdit, "", "1"},
                      Typed{p->ZoomEdit, "nan", "100.0"}, Typed{p->ZoomEdit, "1e9", "200.0"}}) {
        SCOPED_TRACE(t.text);
        t.edit->SetFocus();
        t.edit->SelectAll();
        TypeText(t.text);
        PressKey(VK_RETURN);
        EXPECT_EQ(t.edit->Text(), t.shown);
      }
      EXPECT_EQ(p->PageImage->PictureWidth(), 1632);  // 8.5 inches at 96 dpi and 200 %
      WhenIdle([p, &clickedMeanwhile] {
        clickedMeanwhile = true;
        Click(p->SBNextPage);
        Click(p->SBPrint);
      });
      Click(p->SBPrint);
      EXPECT_TRUE(clickedMeanwhile);
      EXPECT_EQ(p->PageLabel->Caption(), "Page 1 of 3");
      EXPECT_TRUE(p->SBNextPage->Enabled());
      Click(p->SBDone);
    });
  };
  rs.Execute();
  EXPECT_TRUE(clickedMeanwhile);
  ASSERT_EQ(PdfPages(pdf), 3);
  const std::string text = PdfText(pdf);
  for (const char* line : {"Page 1 line 1", "Page 2 line 30", "Page 3 line 30"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

// ---- the status window and the runs

std::string ReadReportFile(const std::string& file) {
  return RunProgram({"/usr/bin/python3", std::string(BRIMVALE_SOURCE_DIR) + "/tests/reports/read_report_file.py", file});
}

TEST_F(ReportSystemTest, StatusCancelLeavesTheFinishedPages) {
  std::string pdf = Path("cancelled.pdf");
  std::string file = Path("cancelled.rpt");
  RPDev().SetOutputFile(pdf);
  WatchedSystem rs(nullptr);
  rs.SystemSetups = 0;
  rs.DefaultDest = rdPrinter;
  rs.SystemOptions |= soUseFiler;
  rs.SystemFiler().StreamMode = smFile;
  rs.SystemFiler().FileName = file;
  std::vector<std::string> statusLines;
  // The user presses Cancel as page 4 begins: the three pages done stay.
  rs.OnPrint = Lines(40, 20, [&](int page) {
    ASSERT_NE(rs.Status, nullptr);
    statusLines.push_back(rs.Status->StatusLabel->Caption());
    if (page == 4) Click(rs.Status->CancelButton);
  });
  rs.Execute();
  EXPECT_TRUE(rs.Cancelled);
  EXPECT_EQ(statusLines.front(), "Generating page 1");
  EXPECT_EQ(statusLines.back(), "Generating page 4");
  EXPECT_FALSE(fs::exists(pdf));  // nothing printed
  std::string read = ReadReportFile(file);
  EXPECT_EQ(read.substr(0, read.find('\n')), "pages 3 title=Untitled Report") << read;
  EXPECT_NE(read.find("Page 3 line 20"), std::string::npos) << read;
  EXPECT_EQ(read.find("Page 4 line"), std::string::npos) << read;
  TFilePrinter player(nullptr);
  player.StreamMode = smFile;
  player.FileName = file;
  EXPECT_EQ(player.Pages(), 3);

  // Cancel in the middle of a page: that page goes, the one before stays.
  rs.OnPrint = [&](TBaseReport* r) {
    Lines(1, 20)(r);
    r->NewPage();
    r->PrintLn("Page 2 line 1");
    Click(rs.Status->CancelButton);
    r->PrintLn("Page 2 line 2");
    ADD_FAILURE() << "the report goes on after Cancel";
  };
  rs.Execute();
  EXPECT_TRUE(rs.Cancelled);
  read = ReadReportFile(file);
  EXPECT_EQ(read.substr(0, read.find('\n')), "pages 1 title=Untitled Report") << read;
  EXPECT_EQ(read.find("Page 2 line"), std::string::npos) << read;

  // Printing straight onto the printer, Cancel during page 2 gives the job up: no printout.
  rs.SystemOptions &= ~soUseFiler;
  statusLines.clear();
  rs.OnPrint = Lines(3, 20, [&](int page) {
    statusLines.push_back(rs.Status->StatusLabel->Caption());
    if (page == 2) Click(rs.Status->CancelButton);
  });
  rs.Execute();
  EXPECT_TRUE(rs.Cancelled);
  EXPECT_EQ(statusLines.back(), "Printing page 2");
  EXPECT_FALSE(fs::exists(pdf));
}

TEST_F(ReportSystemTest, StraightToTheChosenFile) {
  NeedPoppler();
  ScriptedDialogs script;
  std::string pdf = Path("straight.pdf");
  script.ExpectSaveFile(pdf);
  WatchedSystem rs(nullptr);
  rs.SystemOptions |= soWaitForOK;
  rs.OnPrint = Lines(2, 10);
  WhenIdle([&] {
    Click(rs.Setup->FileRB, 6, 8);
    Click(rs.Setup->FileNameSB);
    Click(rs.Setup->OKBB);
  });
  bool waited = false;
  rs.OnAfterPrint = [&](TBaseReport*) {
    // The status window turns its button into OK and the run waits for it.
    WhenIdle([&] {
      waited = rs.Status && rs.Status->IsOKButton() && rs.Status->CancelButton->Caption() == "OK";
      CaptureToPng(rs.Status, "report-status");
      Click(rs.Status->CancelButton);
    });
  };
  rs.Execute();
  EXPECT_FALSE(rs.Cancelled);
  EXPECT_TRUE(waited);
  EXPECT_EQ(RPDev().OutputFile(), "");  // the run's file is not left on the device
  ASSERT_EQ(PdfPages(pdf), 2);
  EXPECT_NE(PdfText(pdf).find("Page 2 line 10"), std::string::npos);
}

// The span typed in the setup dialog holds for its run only; typed backwards or with blanks
// it is the same span.
TEST_F(ReportSystemTest, APageSpanIsTheRunsAndTheNextRunPrintsAll) {
  NeedPoppler();
  struct Run {
    const char *from, *to;
    int pages;
    const char* lastLine;
  };
  WatchedSystem rs(nullptr);
  rs.SetupFromPreview = true;  // the dialog offers the range
  rs.DefaultDest = rdPrinter;
  rs.SystemOptions = 0;
  rs.OnPrint = Lines(3, 5);
  for (Run run : {Run{" 3", "2 ", 2, "Page 3 line 5"}, Run{nullptr, nullptr, 3, "Page 3 line 5"}}) {
    SCOPED_TRACE(run.pages);
    std::string pdf = Path("span.pdf");
    RPDev().SetOutputFile(pdf);
    WhenIdle([&] {
      TRPSetupForm& f = *rs.Setup;
      if (run.from) {
        Click(f.PagesRB, 6, 8);
        TypeText(run.from);
        f.ToED->SetFocus();
        TypeText(run.to);
      }
      Click(f.OKBB);
    });
    rs.Execute();
    ASSERT_EQ(PdfPages(pdf), run.pages);
    const std::string text = PdfText(pdf);
    EXPECT_EQ(text.find("Page 1 line") != std::string::npos, run.pages == 3);
    EXPECT_NE(text.find(run.lastLine), std::string::npos);
  }
}

TEST_F(ReportSystemTest, ThroughAReportFileWithCopiesMadeHere) {
  NeedPoppler();
  struct Case {
    TStreamMode mode;
    TSystemOptions options;
    int copies;
  };
  for (Case c : {Case{smTempFile, soUseFiler, 1}, Case{smMemory, 0, 2}, Case{smFile, soUseFiler, 3}}) {
    SCOPED_TRACE(c.mode);
    std::string pdf = Path("played.pdf");
    RPDev().SetOutputFile(pdf);
    TReportSystem rs(nullptr);
    rs.SystemSetups = 0;
    rs.DefaultDest = rdPrinter;
    rs.SystemOptions = c.options;  // no status window
    rs.SystemPrinter().Copies = c.copies;
    rs.SystemFiler().StreamMode = c.mode;
    if (c.mode == smFile) rs.SystemFiler().FileName = Path("played.rpt");
    int generated = 0;
    rs.OnPrint = [&](TBaseReport* r) {
      EXPECT_EQ(r->OutputKind(), 2) << "recorded first";
      ++generated;
      Lines(2, 5)(r);
    };
    rs.Execute();
    EXPECT_EQ(generated, 1);
    EXPECT_EQ(rs.ProgramCopies, c.copies > 1);
    EXPECT_EQ(PdfPages(pdf), 2 * c.copies);
    EXPECT_EQ(fs::exists(rs.SystemFiler().FileName), c.mode == smFile) << "temporary file removed";
    EXPECT_EQ(rs.SystemFiler().Stream, nullptr);
  }
  // Neither a report file asked for nor copies: printed directly.
  std::string pdf = Path("direct.pdf");
  RPDev().SetOutputFile(pdf);
  TReportSystem rs(nullptr);
  rs.SystemSetups = 0;
  rs.DefaultDest = rdPrinter;
  rs.SystemOptions = 0;
  int kind = -1;
  rs.OnPrint = [&](TBaseReport* r) {
    kind = r->OutputKind();
    Lines(1, 5)(r);
  };
  rs.Execute();
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(PdfPages(pdf), 1);
}

TEST_F(ReportSystemTest, OverridesGetEveryMode) {
  TReportSystem rs(nullptr);
  std::vector<int> setupModes, previewModes;
  TForm mine(nullptr);
  rs.OverrideSetup = [&](TReportSystem* s, int mode, TForm*& form) {
    setupModes.push_back(mode);
    if (mode == omCreate) form = &mine;
    EXPECT_EQ(form, mode == omFree && setupModes.size() < 4 ? nullptr : &mine);
    if (mode == omShow) s->ReportDest = rdPreview;
  };
  rs.OverridePreview = [&](TReportSystem*, int mode, TForm*&) { previewModes.push_back(mode); };
  rs.SystemOptions = 0;
  int printed = 0;
  rs.OnPrint = [&](TBaseReport* r) {
    ++printed;
    Lines(1, 1)(r);
  };
  rs.Execute();
  EXPECT_EQ(setupModes, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(previewModes, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(printed, 1);

  // A cancelled setup ends the run.
  setupModes.clear();
  previewModes.clear();
  rs.OverrideSetup = [&](TReportSystem* s, int mode, TForm*&) {
    setupModes.push_back(mode);
    if (mode == omShow) s->Cancelled = true;
  };
  rs.Execute();
  EXPECT_EQ(setupModes.size(), 4u);
  EXPECT_TRUE(previewModes.empty());
  EXPECT_EQ(printed, 1);
}

TEST_F(ReportSystemTest, PreviewOptionsReachTheWindow) {
  WatchedSystem rs(nullptr);
  rs.SystemSetups = 0;
  rs.SystemOptions = soShowStatus;  // a modeless preview, waited for until closed; no printing
  rs.OnPrint = [](TBaseReport* r) {
    r->SetBrush(0xC0C0FF, TBrushStyle::bsSolid);  // a light fill: white in one bit
    r->Rectangle(1, 1, 3, 2);
    Lines(2, 10)(r);
  };
  TSystemPreview& o = rs.SystemPreview();
  o.SetShadowDepth(5);
  EXPECT_THROW(o.SetMonochrome(true), EReportError);
  o.SetShadowDepth(0);
  o.SetMonochrome(true);
  EXPECT_THROW(o.SetShadowDepth(5), EReportError);
  o.SetZoomFactor(-1);
  EXPECT_DOUBLE_EQ(o.ZoomFactor(), 10);
  o.SetZoomFactor(100);
  o.RulerType = rtBothCm;
  o.PagesWide = 2;
  bool checked = false;
  TObject* setUp = nullptr;
  rs.OnPreviewSetup = [&](TObject* preview) {
    setUp = preview;
    EXPECT_TRUE(static_cast<TFilePreview*>(preview)->Monochrome()) << "set up from the options first";
  };
  rs.OnPreviewShow = [&](TObject* f) {
    EXPECT_EQ(setUp, static_cast<TRPPreviewForm*>(f)->FilePreview1.get());
    auto* p = static_cast<TRPPreviewForm*>(f);
    WhenIdle([&, p] {
      EXPECT_FALSE(p->SBPrint->Visible());
      EXPECT_FALSE(p->Modal());
      TImage& image = *p->PageImage;
      EXPECT_EQ(image.PictureWidth(), 20 + 2 * 816);
      EXPECT_EQ(image.PictureHeight(), 20 + 1056);
      int black = 0, other = 0;
      for (int y = 0; y < image.PictureHeight(); y += 3)
        for (int x = 0; x < image.PictureWidth(); x += 3) {
          TColor c = image.PicturePixel(x, y);
          if (c == clBlack) ++black;
          else if (c != clWhite) ++other;
        }
      EXPECT_GT(black, 100);
      EXPECT_EQ(other, 0) << "one bit a pixel";
      EXPECT_EQ(image.PicturePixel(96 + 20 + 48, 96 + 20 + 48), clWhite) << "the light fill";
      CaptureToPng(p, "report-preview-mono");
      checked = true;
      Click(p->SBDone);
    });
  };
  rs.Execute();
  EXPECT_TRUE(checked);
}

// The setup dialog over a real queue of a private CUPS: it names the queue, offers copies
// and collation as the queue does, and the job that reaches the queue holds the copies.
TEST_F(ReportSystemTest, TheSetupDialogsCopiesReachAPrivateCupsQueue) {
  NeedPoppler();
  if (g_queue == nullptr) {
    if (std::getenv("CI")) FAIL() << g_queueError;
    GTEST_SKIP() << g_queueError;
  }
  PrivateCups& cups = *g_queue;
  ASSERT_TRUE(RPDev().SelectPrinter(cups.PdfQueue(), true));
  WatchedSystem rs(nullptr);
  rs.DefaultDest = rdPrinter;
  rs.SystemOptions = 0;
  rs.OnPrint = Lines(2, 3);
  WhenIdle([&] {
    TRPSetupForm& f = *rs.Setup;
    EXPECT_EQ(f.PrinterLabel->Caption(), cups.PdfQueue() + " on CUPS");
    EXPECT_TRUE(f.CopiesED->Enabled());
    EXPECT_TRUE(f.CollateCK->Enabled());
    f.CopiesED->SetFocus();
    f.CopiesED->SelectAll();
    TypeText("2");
    Click(f.CollateCK, 6, 8);
    Click(f.OKBB);
  });
  rs.Execute();
  EXPECT_FALSE(rs.ProgramCopies);  // the queue makes them
  const std::string pdf = cups.WaitForPdf(cups.PdfQueue());
  ASSERT_FALSE(pdf.empty());
  EXPECT_EQ(PdfPages(pdf), 4);
  ResetRPDev();
}

// "File" in the setup dialog with a CUPS queue selected: the printout is written to the
// file and nothing reaches the queue; the next printout without a file goes to the queue again.
TEST_F(ReportSystemTest, AFileChosenWithAQueueSelectedTakesThePrintout) {
  NeedPoppler();
  if (g_queue == nullptr) {
    if (std::getenv("CI")) FAIL() << g_queueError;
    GTEST_SKIP() << g_queueError;
  }
  PrivateCups& cups = *g_queue;
  ASSERT_TRUE(RPDev().SelectPrinter(cups.PdfQueue(), true));
  ScriptedDialogs script;
  const std::string pdf = Path("queue to file.pdf");
  script.ExpectSaveFile(pdf);
  {
    WatchedSystem rs(nullptr);
    rs.SystemOptions = 0;
    rs.OnPrint = Lines(2, 3);
    WhenIdle([&] {
      Click(rs.Setup->FileRB, 6, 8);
      Click(rs.Setup->FileNameSB);
      Click(rs.Setup->OKBB);
    });
    rs.Execute();
    EXPECT_FALSE(rs.Cancelled);
  }
  ASSERT_EQ(PdfPages(pdf), 2);
  EXPECT_NE(PdfText(pdf).find("Page 2 line 3"), std::string::npos);
  EXPECT_EQ(cups.WaitForPdf(cups.PdfQueue(), 2000), "") << "nothing went to the queue";

  WatchedSystem rs(nullptr);
  rs.DefaultDest = rdPrinter;
  rs.SystemOptions = 0;
  rs.OnPrint = Lines(1, 3);
  WhenIdle([&] { Click(rs.Setup->OKBB); });
  rs.Execute();
  const std::string queued = cups.WaitForPdf(cups.PdfQueue());
  ASSERT_FALSE(queued.empty()) << "the queue prints again";
  EXPECT_EQ(PdfPages(queued), 1);
  EXPECT_EQ(script.Pending(), 0u);
  ResetRPDev();
}

}  // namespace
}  // namespace reports
