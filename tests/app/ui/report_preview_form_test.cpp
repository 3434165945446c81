// The previewer driven as a user drives it, over a report file recorded for the test: pages,
// zoom, scrolling, print and done, the setting changes that close it for the report to be
// recorded again, its place in the settings, and the page it shows set beside the PDF that
// the same file prints (rasterised by pdftoppm).
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/print_flags.h"
#include "app/program_state.h"
#include "app/ui/print_form_links.h"
#include "app/ui/report_preview_form.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/testing/ui_testing.h"
#include "reports/device.h"
#include "reports/file_preview.h"
#include "reports/file_printer.h"
#include "reports/platform_print_service.h"
#include "reports/report_filer.h"
#include "tests/app/app_folders.h"
#include "tests/reports/pdf_tools.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using namespace platform;
using namespace platform::testing;
using reports::testing::GreyPage;

constexpr const char* kPdfPrinter = "Print to PDF";

// Three pages with a heading, a tabbed row, a paragraph and a box, so that the preview has
// text of two fonts and lines to show.
void RecordReport(const std::string& file) {
  reports::TReportFiler filer(nullptr);
  filer.SetMarginLeft(1);
  filer.SetMarginRight(1);
  filer.SetMarginTop(1);
  filer.SetMarginBottom(1);
  filer.StreamMode = reports::smFile;
  filer.FileName = file;
  filer.OnPrint = [](reports::TBaseReport* r) {
    for (int page = 1; page <= 3; ++page) {
      if (page > 1) r->NewPage();
      r->SetFont("Arial", 16);
      r->PrintLn("Hearty Lentil Soup, page " + std::to_string(page));
      r->SetFont("Times New Roman", 11);
      r->SetTab(1, reports::pjLeft, 2, 5, reports::blNone, 0);
      r->SetTab(-1, reports::pjRight, 2, 5, reports::blNone, 0);
      r->PrintLn("2 cups\tgreen lentils, rinsed");
      r->PrintLn("1 large\tonion, chopped");
      r->ClearTabs();
      r->PrintLn("Simmer the lentils with the onion and stock until tender, about forty minutes.");
      r->Rectangle(1, 5, 7.5, 6);
    }
  };
  filer.Execute();
}

GreyPage GreyOfImage(TImage& image, int left, int top, int width, int height) {
  GreyPage g;
  g.width = width;
  g.height = height;
  g.pixels.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const TColor c = image.PicturePixel(left + x, top + y);
      g.pixels[static_cast<std::size_t>(y) * width + x] =
          static_cast<unsigned char>((GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3);
    }
  }
  return g;
}

void SaveGreyPng(const GreyPage& g, const std::string& path) {
  QImage image(g.width, g.height, QImage::Format_Grayscale8);
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) image.scanLine(y)[x] = g.pixels[static_cast<std::size_t>(y) * g.width + x];
  image.save(QString::fromStdString(path));
}

class ReportPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reports::InstallPlatformPrintService();
    reports::ResetRPDev();
    ASSERT_TRUE(reports::RPDev().SelectPrinter(kPdfPrinter, false));
    PrintFormLinks() = {};
    PrintFormLinks().PaperMode = [this] { return mode; };
    PrintFormLinks().SettingsChanged = [this] { ++settingsChanged; };
    file = WorkFolder() + "/recipe.rpt";
    RecordReport(file);
    form = std::make_unique<TJMPreviewForm>(nullptr);
  }
  void TearDown() override {
    if (form) form->Hide();
    form.reset();
    ProcessPending();
    PrintFormLinks() = {};
    reports::ResetRPDev();
  }
  void Open() {
    form->Show();
    ProcessPending();
  }
  // Replaces an edit's text as the user does and presses Enter.
  void Enter(TEdit* edit, const std::string& text) {
    edit->SetFocus();
    edit->SelectAll();
    TypeText(text);
    PressKey(VK_RETURN);
  }
  std::string Page() const { return form->PageLabel->Caption(); }

  testing::AppFolders folders;
  recipe::PaperMode mode = recipe::PaperMode::Page;
  int settingsChanged = 0;
  std::string file;
  std::unique_ptr<TJMPreviewForm> form;
};

TEST_F(ReportPreviewTest, FormHoldsItsControlsAndTexts) {
  EXPECT_EQ(form->Name(), "JMPreviewForm");
  EXPECT_EQ(form->Caption(), "Brimvale Previewer");
  const std::vector<std::pair<TSpeedButton*, const char*>> hints = {
      {form->SBZoomIn, "Zoom In"},
      {form->SBZoomOut, "Zoom Out"},
      {form->SBPrevPage, "Prev Page"},
      {form->SBNextPage, "Next Page"},
      {form->SBDone, "Done"},
      {form->SBPrint, "Print"},
      {form->SBZoomPageWidth, "Zoom Page Width"},
      {form->SBZoomPage, "Zoom Whole Page"},
      {form->SBFontTitle, "Change Title Font"},
      {form->SBFontDetail, "Change Detail Font"},
      {form->SpeedButton18, "Defaults/Options"},
  };
  for (auto [button, hint] : hints) EXPECT_EQ(button->Hint(), hint);
  EXPECT_EQ(form->Label1->Caption(), "Zoom %");
  EXPECT_EQ(form->Label1->FocusControl, form->ZoomEdit);
  EXPECT_EQ(form->Label2->Caption(), "Page #");
  EXPECT_EQ(form->Label3->Caption(), "Break @");
  EXPECT_EQ(form->wrap->Hint(), "Enter a number between 10 and 66.");
  EXPECT_EQ(form->PageLabel->Caption(), "Page 1 of 1");
  EXPECT_EQ(form->FilePreview1->Name(), "FilePreview1");
  EXPECT_EQ(form->FilePreview1->ZoomFactor(), 100);
  EXPECT_EQ(form->FilePreview1->ShadowDepth(), 0);
  EXPECT_EQ(form->ReportFile(), file);
  EXPECT_EQ(form->fileprinter1->FileName, file);
  EXPECT_TRUE(form->KeyPreview);
  EXPECT_FALSE(form->GridShown());
}

// Without settings the window sits at 150, 60 and is 615 x 450; its place is read from the
// "Window" keys when it is made and written back when it hides. A previewer never shown
// (the one made at start-up, beside each printout's own) writes nothing over that place.
TEST_F(ReportPreviewTest, PlaceComesFromAndGoesToTheWindowSettings) {
  EXPECT_EQ(form->Left(), 150);
  EXPECT_EQ(form->Top(), 60);
  EXPECT_EQ(form->Width(), 615);
  EXPECT_EQ(form->Height(), 450);
  auto neverShown = std::make_unique<TJMPreviewForm>(nullptr);
  Open();
  form->SetBounds(form->Left(), form->Top(), 700, 520);
  form->PlaceFrame(40, 30);  // the frame's corner, where the settings keep it
  ProcessPending();
  ASSERT_EQ(form->FrameRect().Left, 40);
  ASSERT_EQ(form->FrameRect().Top, 30);
  Click(form->SBDone);
  ProcessPending();
  form.reset();
  neverShown.reset();
  const TIniFile ini(kSettingsFile);
  EXPECT_EQ(ini.ReadInteger("Window", "PreviewLeft", 0), 40);
  EXPECT_EQ(ini.ReadInteger("Window", "PreviewTop", 0), 30);
  EXPECT_EQ(ini.ReadInteger("Window", "PreviewWidth", 0), 700);
  EXPECT_EQ(ini.ReadInteger("Window", "PreviewHeight", 0), 520);
  form = std::make_unique<TJMPreviewForm>(nullptr);
  Open();
  EXPECT_EQ(form->FrameRect().Left, 40);
  EXPECT_EQ(form->FrameRect().Top, 30);
  EXPECT_EQ(form->Width(), 700);
  EXPECT_EQ(form->Height(), 520);
}

TEST_F(ReportPreviewTest, PagesMoveByButtonsAndByTheTypedNumber) {
  Open();
  EXPECT_EQ(Page(), "Page 1 of 3");
  EXPECT_EQ(form->PageEdit->Text(), "1");
  Click(form->SBPrevPage);  // stays on the first page
  EXPECT_EQ(Page(), "Page 1 of 3");
  Click(form->SBNextPage);
  EXPECT_EQ(Page(), "Page 2 of 3");
  EXPECT_EQ(form->PageEdit->Text(), "2");
  Click(form->SBNextPage);
  Click(form->SBNextPage);  // stays on the last page
  EXPECT_EQ(Page(), "Page 3 of 3");
  Click(form->SBPrevPage);
  EXPECT_EQ(Page(), "Page 2 of 3");
  struct Case {
    const char* typed;
    const char* page;
  };
  const Case cases[] = {{"1", "Page 1 of 3"}, {"3", "Page 3 of 3"}, {"9", "Page 3 of 3"}, {"0", "Page 1 of 3"},
                        {"x", "Page 1 of 3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Enter(form->PageEdit, c.typed);
    EXPECT_EQ(Page(), c.page);
    EXPECT_EQ(form->PageEdit->Text(), std::string(c.page).substr(5, 1));
  }
  // Leaving the edit moves as Enter does.
  form->PageEdit->SetFocus();
  form->PageEdit->SelectAll();
  TypeText("2");
  PressKey(VK_TAB);
  EXPECT_EQ(Page(), "Page 2 of 3");
}

TEST_F(ReportPreviewTest, ZoomFollowsButtonsFittingAndTheTypedFactor) {
  Open();
  // Shown fitted to the page's width: the page fills the scroll box across.
  const int view = form->ScrollBox1->ClientWidth();
  EXPECT_NEAR(form->PageImage->Width(), view, 2);
  const double fitted = form->FilePreview1->ZoomFactor();
  // The fitted factor, a fraction, shows as a whole percentage.
  ASSERT_NE(fitted, std::round(fitted));
  EXPECT_EQ(form->ZoomEdit->Text(), std::to_string(std::lround(fitted)));
  auto pageWidthAt = [](double zoom) { return static_cast<int>(std::lround(8.5 * 96 * zoom / 100)); };
  Enter(form->ZoomEdit, "66.6");
  EXPECT_EQ(form->ZoomEdit->Text(), "67");
  EXPECT_DOUBLE_EQ(form->FilePreview1->ZoomFactor(), 66.6);
  Enter(form->ZoomEdit, "150");
  EXPECT_EQ(form->ZoomEdit->Text(), "150");
  EXPECT_EQ(form->PageImage->Width(), pageWidthAt(150));
  Click(form->SBZoomIn);
  EXPECT_EQ(form->ZoomEdit->Text(), "160");
  EXPECT_EQ(form->PageImage->Width(), pageWidthAt(160));
  Click(form->SBZoomOut);
  Click(form->SBZoomOut);
  EXPECT_EQ(form->ZoomEdit->Text(), "140");
  Enter(form->ZoomEdit, "500");  // at most 200
  EXPECT_EQ(form->ZoomEdit->Text(), "200");
  for (const char* noZoom : {"big", "nan", "-nan"}) {  // no number: nothing changes
    SCOPED_TRACE(noZoom);
    Enter(form->ZoomEdit, noZoom);
    EXPECT_EQ(form->ZoomEdit->Text(), "200");
    EXPECT_EQ(form->PageImage->Width(), pageWidthAt(200));
  }
  Click(form->SBZoomPage);
  EXPECT_LE(form->PageImage->Height(), form->ScrollBox1->ClientHeight());
  const double wholePage = form->FilePreview1->ZoomFactor();
  EXPECT_LT(wholePage, fitted);
  Click(form->SBZoomPageWidth);
  EXPECT_DOUBLE_EQ(form->FilePreview1->ZoomFactor(), fitted);
  // The factors that ask for a fit, typed: -1 the whole page, -2 the page's width.
  const struct {
    const char* typed;
    double zoom;
  } fits[] = {{"-1", wholePage}, {"-2", fitted}, {"0", wholePage}, {"-5", fitted}};
  for (const auto& c : fits) {
    SCOPED_TRACE(c.typed);
    Enter(form->ZoomEdit, "150");
    Enter(form->ZoomEdit, c.typed);
    EXPECT_DOUBLE_EQ(form->FilePreview1->ZoomFactor(), c.zoom);
    EXPECT_EQ(form->ZoomEdit->Text(), std::to_string(std::lround(c.zoom)));
  }
}

TEST_F(ReportPreviewTest, KeysScrollThePage) {
  Open();
  TScrollBoxBar& vert = form->ScrollBox1->VertScrollBar();
  TScrollBoxBar& horz = form->ScrollBox1->HorzScrollBar();
  // As the preview opens, before anything was clicked, the keys reach the page.
  Click(form->SBZoomIn);  // wider than the window: the page scrolls across too
  ASSERT_GT(horz.MaxPosition(), 0);
  struct Opening {
    const char* name;
    int key;
    int h, v;  // where the page stands afterwards (-1: at the far end)
  };
  const Opening opening[] = {{"end", VK_END, 0, -1}, {"right", VK_RIGHT, horz.Increment, -1},
                             {"home", VK_HOME, horz.Increment, 0}, {"left", VK_LEFT, 0, 0}};
  for (const Opening& c : opening) {
    SCOPED_TRACE(c.name);
    PressKey(c.key);
    EXPECT_EQ(horz.Position(), c.h < 0 ? horz.MaxPosition() : c.h);
    EXPECT_EQ(vert.Position(), c.v < 0 ? vert.MaxPosition() : c.v);
  }
  Enter(form->ZoomEdit, "200");
  ASSERT_GT(vert.MaxPosition(), 0);
  ASSERT_GT(horz.MaxPosition(), 0);
  struct Case {
    const char* name;
    int key;
    TShiftState shift;
    std::function<bool(int h, int v)> where;
  };
  const int page = form->ScrollBox1->ClientHeight();
  const Case cases[] = {
      {"down", VK_DOWN, 0, [&](int h, int v) { return h == 0 && v == vert.Increment; }},
      {"page down", VK_NEXT, 0, [&](int h, int v) { return h == 0 && v == vert.Increment + page; }},
      {"end", VK_END, 0, [&](int h, int v) { return h == 0 && v == vert.MaxPosition(); }},
      {"up", VK_UP, 0, [&](int h, int v) { return h == 0 && v == vert.MaxPosition() - vert.Increment; }},
      {"home", VK_HOME, 0, [&](int h, int v) { return h == 0 && v == 0; }},
      {"ctrl page down: across", VK_NEXT, ssCtrl, [&](int h, int v) { return h > 0 && v == 0; }},
      {"ctrl end: right edge", VK_END, ssCtrl, [&](int h, int v) { return h == horz.MaxPosition() && v == 0; }},
      {"ctrl home: left edge", VK_HOME, ssCtrl, [&](int h, int v) { return h == 0 && v == 0; }},
      {"ctrl down: a page", VK_DOWN, ssCtrl, [&](int h, int v) { return h == 0 && v == page; }},
  };
  form->PageEdit->SetFocus();  // every key scrolls from an edit that is not being typed in
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PressKey(c.key, c.shift);
    EXPECT_TRUE(c.where(horz.Position(), vert.Position())) << horz.Position() << " " << vert.Position();
  }
  // An edit being typed in keeps Home, End, Left and Right for its caret; Enter ends the
  // typing and gives the page its keys back.
  form->PageEdit->SelectAll();
  TypeText("1");
  for (int key : {VK_HOME, VK_END, VK_RIGHT, VK_LEFT}) {
    PressKey(key);
    EXPECT_EQ(vert.Position(), page);
    EXPECT_EQ(horz.Position(), 0);
  }
  PressKey(VK_RETURN);
  EXPECT_EQ(form->PageLabel->Caption().rfind("Page 1 of", 0), 0u);
  PressKey(VK_END);
  EXPECT_EQ(vert.Position(), vert.MaxPosition());
  PressKey(VK_RIGHT);
  EXPECT_EQ(horz.Position(), horz.Increment);
}

// Under a window manager (test app_preview_keys_wm), where the window system gives the focus
// back as each showing comes up: Home, End, Left and Right scroll the page in every showing,
// after an edit had the focus and after the preview was rebuilt by Title, Detail and
// Options, and no showing comes up with the focus in an edit.
TEST_F(ReportPreviewTest, UnderAWindowManagerEveryShowingScrollsWithItsKeys) {
  if (PlatformName() != "xcb") GTEST_SKIP() << "needs a window manager on X11 (test app_preview_keys_wm)";
  PrintFormLinks().ShowConfigurationEditor = [] {};
  ScriptedDialogs script;
  FontChoice serif;
  serif.name = "Liberation Serif";
  serif.size = 12;
  TScrollBoxBar& vert = form->ScrollBox1->VertScrollBar();
  TScrollBoxBar& horz = form->ScrollBox1->HorzScrollBar();
  // The page keys as the showing stands; the page wider and taller than the window first.
  const auto pageKeysScroll = [&](const char* showing) {
    SCOPED_TRACE(showing);
    ASSERT_TRUE(RunLoopUntil([&] { return form->Widget()->isActiveWindow(); }));
    for (TWinControl* edit : {static_cast<TWinControl*>(form->ZoomEdit), static_cast<TWinControl*>(form->PageEdit),
                              static_cast<TWinControl*>(form->wrap)})
      EXPECT_FALSE(edit->Focused()) << edit->Name();
    Click(form->SBZoomIn);
    Click(form->SBZoomIn);
    ASSERT_GT(horz.MaxPosition(), 0);
    ASSERT_GT(vert.MaxPosition(), 0);
    form->ZoomEdit->SetFocus();  // an edit that has the focus, not typed in
    ASSERT_TRUE(RunLoopUntil([&] { return form->ZoomEdit->Focused(); }));
    PressKey(VK_END);
    EXPECT_EQ(vert.Position(), vert.MaxPosition());
    PressKey(VK_RIGHT);
    EXPECT_EQ(horz.Position(), horz.Increment);
    PressKey(VK_HOME);
    EXPECT_EQ(vert.Position(), 0);
    PressKey(VK_LEFT);
    EXPECT_EQ(horz.Position(), 0);
  };
  const std::vector<std::function<void()>> rebuilds = {
      [&] {
        script.ExpectFont(serif);
        Click(form->SBFontTitle);
      },
      [&] {
        script.ExpectFont(serif);
        Click(form->SBFontDetail);
      },
      [&] { Click(form->SpeedButton18); },
      [&] { Click(form->SBDone); },
  };
  const char* const names[] = {"first showing", "after Title", "after Detail", "after Options"};
  std::size_t showing = 0;
  const auto act = [&] {
    pageKeysScroll(names[showing]);
    rebuilds[showing]();
  };
  WhenIdle(act);
  form->RebuildReportFile = [&] {
    RecordReport(file);
    ++showing;
    WhenIdle(act);
  };
  form->Preview();
  EXPECT_EQ(showing, rebuilds.size() - 1);
  EXPECT_EQ(script.Pending(), 0u);
}

TEST_F(ReportPreviewTest, PrintAndDoneEndThePreview) {
  struct Case {
    const char* name;
    recipe::PaperMode mode;
    bool pml3x5, pml4x6;
    bool print;
    bool cutLines;
  };
  const Case cases[] = {
      {"done", recipe::PaperMode::Page, true, true, false, false},
      {"print a page: no cut lines", recipe::PaperMode::Page, true, true, true, false},
      {"print 3x5 cards with margin lines", recipe::PaperMode::Card3x5, true, false, true, true},
      {"print 3x5 cards without", recipe::PaperMode::Card3x5, false, true, true, false},
      {"print 4x6 cards with margin lines", recipe::PaperMode::Card4x6, false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mode = c.mode;
    Options.Pml3x5 = c.pml3x5;
    Options.Pml4x6 = c.pml4x6;
    CutLinesAllowed = !c.cutLines;
    PrintRequested = !c.print;
    PreviewFinished = false;
    WhenIdle([&] {
      EXPECT_EQ(Page(), "Page 1 of 3");
      Click(c.print ? form->SBPrint : form->SBDone);
    });
    EXPECT_EQ(form->Preview(), c.print);
    EXPECT_TRUE(PreviewFinished);
    EXPECT_EQ(PrintRequested, c.print);
    if (c.print) {
      EXPECT_EQ(CutLinesAllowed, c.cutLines);
    }
    EXPECT_FALSE(form->FilePreview1->Running());
  }
}

// Each setting changed in the preview closes it; the report is recorded again and the
// preview shows once more, until it is left by Done.
TEST_F(ReportPreviewTest, SettingChangesCloseItForTheReportToBeRecordedAgain) {
  mode = recipe::PaperMode::Card3x5;
  Options.Wrap3x5 = 50;
  Options.Wrap8x11 = 66;
  int configEditorRuns = 0;
  PrintFormLinks().ShowConfigurationEditor = [&] { ++configEditorRuns; };
  ScriptedDialogs script;
  FontChoice serif;
  serif.name = "Times New Roman";
  serif.size = 14;
  serif.bold = true;
  // What the user does in each showing, and what the rebuild that follows it sees.
  struct Step {
    const char* name;
    std::function<void()> act;
    bool rebuildFlag;
  };
  const std::vector<Step> steps = {
      {"wrap out of range, then no number, then 40",
       [&] {
         EXPECT_EQ(form->wrap->Text(), "50");
         script.ExpectMessage("Break Range = 10-66", DialogResult::OK);
         Enter(form->wrap, "9");
         EXPECT_TRUE(form->Visible());
         EXPECT_EQ(form->wrap->Text(), "50");
         script.ExpectMessage("Break Range = 10-66", DialogResult::OK);
         Enter(form->wrap, "67");
         Enter(form->wrap, "x");
         EXPECT_TRUE(form->Visible());
         EXPECT_EQ(Options.Wrap3x5, 50);
         Enter(form->wrap, "40");
       },
       true},
      {"title font cancelled, then chosen",
       [&] {
         EXPECT_EQ(form->wrap->Text(), "40");
         script.ExpectFont(std::nullopt);
         Click(form->SBFontTitle);
         EXPECT_TRUE(form->Visible());
         script.ExpectFont(serif);
         Click(form->SBFontTitle);
       },
       true},
      {"detail font", [&] {
         script.ExpectFont(serif);
         Click(form->SBFontDetail);
       },
       true},
      {"grid on", [&] { Click(form->SpeedButton1); }, false},
      {"defaults and options", [&] {
         EXPECT_TRUE(form->GridShown());
         Click(form->SpeedButton18);
       },
       true},
      {"done", [&] { Click(form->SBDone); }, false},
  };
  std::size_t step = 0;
  std::vector<bool> rebuildFlags;
  WhenIdle(steps[0].act);
  form->RebuildReportFile = [&] {
    rebuildFlags.push_back(RebuildReport);
    EXPECT_FALSE(PreviewFinished);
    EXPECT_FALSE(form->FilePreview1->Running());  // the file is free to be written again
    RecordReport(file);
    ++step;
    ASSERT_LT(step, steps.size());
    WhenIdle(steps[step].act);
  };
  EXPECT_FALSE(form->Preview());
  EXPECT_EQ(step, steps.size() - 1);
  EXPECT_EQ(rebuildFlags, (std::vector<bool>{true, true, true, false, true}));
  EXPECT_EQ(script.Pending(), 0u);
  EXPECT_TRUE(script.Failures().empty());
  EXPECT_EQ(Options.Wrap3x5, 40);
  EXPECT_EQ(Options.Wrap8x11, 66);
  const FontSetting& title = Options.Fonts[kAvery3x5Title];
  EXPECT_EQ(title.Name, "Times New Roman");
  EXPECT_EQ(title.Size, 14);
  EXPECT_TRUE(title.Bold);
  EXPECT_EQ(Options.Fonts[kAvery3x5Field].Name, "Times New Roman");
  EXPECT_NE(Options.Fonts[kTitleFont].Name, "Times New Roman");
  EXPECT_EQ(configEditorRuns, 1);
  EXPECT_EQ(settingsChanged, 3);
  // Activation clears the rebuild flag for the next run.
  EXPECT_FALSE(RebuildReport);
}

TEST_F(ReportPreviewTest, AFileThatCannotBeShownIsReportedAndTheWindowEnds) {
  std::string text(4096, 'x');
  { std::ofstream(file, std::ios::binary) << text; }
  ScriptedDialogs script;
  script.ExpectMessage("Unexpected header code found in report file.", DialogResult::OK);
  EXPECT_FALSE(form->Preview());
  EXPECT_EQ(script.Pending(), 0u);
  EXPECT_TRUE(script.Failures().empty());
  EXPECT_EQ(script.LastKind(), MessageKind::Error);
  EXPECT_FALSE(form->FilePreview1->Running());
}

// The page in the window lines up with the PDF the same file prints: at 100 % and 200 %
// the captured preview and the page rasterised by pdftoppm at 96 and 192 dots per inch have
// the same text rows and line ends (allowing the screen's hinted glyphs their few pixels).
TEST_F(ReportPreviewTest, ThePreviewShowsWhatThePrinterGets) {
  if (!reports::testing::PopplerInstalled()) {
    if (std::getenv("CI")) FAIL() << "poppler-utils not installed";
    GTEST_SKIP() << "poppler-utils not installed";
  }
  const fs::path dir = fs::path(BRIMVALE_BINARY_DIR) / "captures";
  fs::create_directories(dir);
  const std::string pdf = (dir / "jmpreviewform.pdf").string();
  fs::remove(pdf);
  reports::RPDev().SetOutputFile(pdf);
  {
    reports::TFilePrinter player(nullptr);
    player.StreamMode = reports::smFile;
    player.FileName = file;
    player.Execute();
  }
  ASSERT_TRUE(fs::exists(pdf));
  ASSERT_EQ(reports::testing::PdfPages(pdf), 3);
  Open();
  Click(form->SBNextPage);
  for (int zoom : {100, 200}) {
    SCOPED_TRACE(zoom);
    Enter(form->ZoomEdit, std::to_string(zoom));
    const std::string png = CaptureToPng(form.get(), "jmpreviewform-" + std::to_string(zoom));
    ASSERT_FALSE(png.empty());
    QImage window(QString::fromStdString(png));
    ASSERT_FALSE(window.isNull());
    // The page shows in the window, white, below the tool panel.
    const QPoint pageCorner = form->PageImage->Widget()->mapTo(form->Widget(), QPoint(4, 4));
    EXPECT_EQ(window.pixelColor(pageCorner), QColor(255, 255, 255));
    EXPECT_GE(pageCorner.y(), form->Panel1->Height());
    const GreyPage printed = reports::testing::RasterisePage(pdf, 2, 96 * zoom / 100);
    ASSERT_GT(printed.width, 0);
    SaveGreyPng(printed, (dir / ("jmpreviewform-" + std::to_string(zoom) + "-pdf.png")).string());
    ASSERT_GE(form->PageImage->PictureWidth(), printed.width);
    const GreyPage shown = GreyOfImage(*form->PageImage, form->FilePreview1->PageLeft(),
                                       form->FilePreview1->PageTop(), printed.width, printed.height);
    EXPECT_GT(reports::testing::Ink(shown), 0.002);
    EXPECT_LT(reports::testing::LayoutDifference(printed, shown, 3, 24 * zoom / 100, 4 * zoom / 100), 0.1);
  }
  // With the grid on (the preview closes and shows again), dotted lines cross the page
  // every inch.
  form->Hide();
  WhenIdle([&] { Click(form->SpeedButton1); });
  int dark = 0;
  form->RebuildReportFile = [&] {
    WhenIdle([&] {
      Enter(form->ZoomEdit, "100");
      CaptureToPng(form.get(), "jmpreviewform-grid");
      const int left = form->FilePreview1->PageLeft(), top = form->FilePreview1->PageTop();
      for (int y = 0; y < 200; ++y) dark += GetRValue(form->PageImage->PicturePixel(left + 96, top + y)) < 128 ? 1 : 0;
      Click(form->SBDone);
    });
  };
  EXPECT_FALSE(form->Preview());
  EXPECT_TRUE(form->GridShown());
  EXPECT_GT(dark, 50);
}

}  // namespace
}  // namespace app
