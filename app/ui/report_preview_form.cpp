// The previewer over the report-file preview: its surface is a memory bitmap shown in the
// scroll box; its settings changes go into the program's settings and close the window for
// the report to be recorded again.
#include "app/ui/report_preview_form.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <optional>

#include "app/print_flags.h"
#include "app/program_state.h"
#include "app/settings.h"
#include "app/ui/print_form_links.h"
#include "app/ui/printout_turn.h"
#include "app/ui/window_places.h"
#include "platform/base/dialogs.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "reports/file_preview.h"
#include "reports/file_printer.h"

namespace app {

using namespace platform;

namespace {

constexpr const char* kWindowSection = "Window";
constexpr const char* kReportFileName = "recipe.rpt";
constexpr std::size_t kZoomTextMax = 10;
constexpr double kFitPageWidth = -2, kFitWholePage = -1;
constexpr double kGridStepInches = 1;
constexpr const char* kWrapRangeMessage = "Break Range = 10-66";

std::optional<int> WholeNumber(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::optional<double> Number(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// The zoom as a whole percentage: a fitted zoom is no number a user reads digit by digit.
std::string ZoomText(double zoom) { return std::to_string(std::lround(zoom)).substr(0, kZoomTextMax); }

TFont ToFont(const FontSetting& f) {
  TFont font;
  font.Name = f.Name;
  font.SetSize(f.Size);
  font.Color = static_cast<TColor>(f.Color);
  TFontStyles style = 0;
  if (f.Bold) style |= fsBold;
  if (f.Italic) style |= fsItalic;
  if (f.Underline) style |= fsUnderline;
  if (f.Strikeout) style |= fsStrikeOut;
  font.Style = style;
  return font;
}

FontSetting FromFont(const TFont& font) {
  FontSetting f;
  f.Name = font.Name;
  f.Size = font.Size();
  f.Height = font.Height();
  f.Color = static_cast<uint32_t>(font.Color);
  f.Bold = (font.Style & fsBold) != 0;
  f.Italic = (font.Style & fsItalic) != 0;
  f.Underline = (font.Style & fsUnderline) != 0;
  f.Strikeout = (font.Style & fsStrikeOut) != 0;
  return f;
}

// The title and detail font slots of the current paper.
int TitleSlot() {
  switch (CurrentPaperMode()) {
    case recipe::PaperMode::Card3x5: return kAvery3x5Title;
    case recipe::PaperMode::Card4x6: return kAvery4x6Title;
    default: return kTitleFont;
  }
}
int DetailSlot() { return TitleSlot() + 1; }

bool CutLinesOfCurrentMode() {
  switch (CurrentPaperMode()) {
    case recipe::PaperMode::Card3x5: return Options.Pml3x5;
    case recipe::PaperMode::Card4x6: return Options.Pml4x6;
    default: return false;
  }
}

void TellSettingsChanged() {
  if (PrintFormLinks().SettingsChanged) PrintFormLinks().SettingsChanged();
}

}  // namespace

TJMPreviewForm::TJMPreviewForm(TComponent* owner) : TTraceForm(owner, "JMPreviewForm") {
  BindEvents();
  LoadLayout("JMPREVIEWFORM");
  FindControls();
  MakePreviewer();
  SetReportFile(WorkFolder() + "/" + kReportFileName);
  PlaceFromSettings();
  TakeKeysOnThePage();
}

TJMPreviewForm::~TJMPreviewForm() {
  if (PrintoutWindow() == this) SetPrintoutWindow(nullptr);
  if (Visible()) SavePlace();
}

void TJMPreviewForm::BindEvents() {
  TEventTable& e = Events();
  e.Add<TNotifyEvent>("FormShow", [this](TObject* s) { FormShow(s); });
  e.Add<TNotifyEvent>("FormActivate", [this](TObject* s) { FormActivate(s); });
  // Each printout has a previewer of its own: the place the person left one in is the
  // next one's.
  e.Add<TNotifyEvent>("FormHide", [this](TObject*) {
    SavePlace();
    typingIn_ = nullptr;
    TakeKeysOnThePage();
  });
  e.Add<TCloseEvent>("FormClose", [this](TObject* s, TCloseAction& a) { FormClose(s, a); });
  e.Add<TKeyEvent>("FormKeyDown", [this](TObject* s, std::uint16_t& k, TShiftState sh) { FormKeyDown(s, k, sh); });
  e.Add<TNotifyEvent>("ZoomEditExit", [this](TObject* s) { ZoomEditExit(s); });
  e.Add<TNotifyEvent>("PageEditExit", [this](TObject* s) { PageEditExit(s); });
  e.Add<TNotifyEvent>("wrapEnter", [this](TObject* s) { wrapEnter(s); });
  e.Add<TNotifyEvent>("wrapExit", [this](TObject* s) { wrapExit(s); });
  // Enter in an edit runs its exit handler; any other character is typing in it.
  auto enterRuns = [this](std::function<void()> handler) {
    return [this, handler](TObject* sender, char& key) {
      if (key != '\r') {
        typingIn_ = sender;
        return;
      }
      key = 0;
      handler();
    };
  };
  e.Add<TKeyPressEvent>("ZoomEditKeyPress", enterRuns([this] { ZoomEditExit(ZoomEdit); }));
  e.Add<TKeyPressEvent>("PageEditKeyPress", enterRuns([this] { PageEditExit(PageEdit); }));
  e.Add<TKeyPressEvent>("wrapKeyPress", enterRuns([this] { wrapExit(wrap); }));
  e.Add<TNotifyEvent>("SBZoomInClick", [this](TObject* s) { SBZoomInClick(s); });
  e.Add<TNotifyEvent>("SBZoomOutClick", [this](TObject* s) { SBZoomOutClick(s); });
  e.Add<TNotifyEvent>("SBPrevPageClick", [this](TObject* s) { SBPrevPageClick(s); });
  e.Add<TNotifyEvent>("SBNextPageClick", [this](TObject* s) { SBNextPageClick(s); });
  e.Add<TNotifyEvent>("SBZoomPageWidthClick", [this](TObject* s) { SBZoomPageWidthClick(s); });
  e.Add<TNotifyEvent>("SBZoomPageClick", [this](TObject* s) { SBZoomPageClick(s); });
  e.Add<TNotifyEvent>("SBPrintClick", [this](TObject* s) { SBPrintClick(s); });
  e.Add<TNotifyEvent>("SBDoneClick", [this](TObject* s) { SBDoneClick(s); });
  e.Add<TNotifyEvent>("SBFontTitleClick", [this](TObject* s) { SBFontTitleClick(s); });
  e.Add<TNotifyEvent>("SBFontDetailClick", [this](TObject* s) { SBFontDetailClick(s); });
  e.Add<TNotifyEvent>("SpeedButton1Click", [this](TObject* s) { SpeedButton1Click(s); });
  e.Add<TNotifyEvent>("SpeedButton18Click", [this](TObject* s) { SpeedButton18Click(s); });
}

void TJMPreviewForm::FindControls() {
  Panel1 = Find<TPanel>("Panel1");
  SBZoomIn = Find<TSpeedButton>("SBZoomIn");
  SBZoomOut = Find<TSpeedButton>("SBZoomOut");
  SBPrevPage = Find<TSpeedButton>("SBPrevPage");
  SBNextPage = Find<TSpeedButton>("SBNextPage");
  SBDone = Find<TSpeedButton>("SBDone");
  SBPrint = Find<TSpeedButton>("SBPrint");
  SBZoomPageWidth = Find<TSpeedButton>("SBZoomPageWidth");
  SBZoomPage = Find<TSpeedButton>("SBZoomPage");
  SBFontTitle = Find<TSpeedButton>("SBFontTitle");
  SBFontDetail = Find<TSpeedButton>("SBFontDetail");
  SpeedButton1 = Find<TSpeedButton>("SpeedButton1");
  SpeedButton18 = Find<TSpeedButton>("SpeedButton18");
  Label1 = Find<TLabel>("Label1");
  ZoomEdit = Find<TEdit>("ZoomEdit");
  Label2 = Find<TLabel>("Label2");
  PageEdit = Find<TEdit>("PageEdit");
  Label3 = Find<TLabel>("Label3");
  wrap = Find<TEdit>("wrap");
  PageLabel = Find<TLabel>("PageLabel");
  ScrollBox1 = Find<TScrollBox>("ScrollBox1");
  PageImage = Find<TImage>("PageImage");
  Font1 = Find<TFontDialog>("Font1");
}

void TJMPreviewForm::MakePreviewer() {
  FilePreview1 = std::make_unique<reports::TFilePreview>(nullptr);
  FilePreview1->SetName("FilePreview1");
  FilePreview1->StreamMode = reports::smFile;
  FilePreview1->SetZoomFactor(100);
  FilePreview1->SetShadowDepth(0);
  FilePreview1->GridPen = TPen{clBlack, TPenStyle::psDot, TPenMode::pmCopy, 1};
  // The page's text keeps its printed proportions at every zoom.
  surface_.SetDesignMetrics(true);
  FilePreview1->PageCanvas = [this](int width, int height) -> TCanvas& {
    surface_.SetSize(width, height);
    return surface_.Canvas();
  };
  FilePreview1->OnPageChange = [this](reports::TFilePreview*) { FilePreview1PageChange(); };
  FilePreview1->OnZoomChange = [this](reports::TFilePreview*) { FilePreview1ZoomChange(); };
  fileprinter1 = std::make_unique<reports::TFilePrinter>(nullptr);
  fileprinter1->SetName("fileprinter1");
  fileprinter1->StreamMode = reports::smFile;
}

void TJMPreviewForm::SetReportFile(const std::string& fileName) {
  reportFile_ = fileName;
  FilePreview1->FileName = fileName;
  fileprinter1->FileName = fileName;
}

// Each showing starts with the page focused, so that Home, End and the arrows scroll it (in
// an edit they move the caret). It is the control the window focuses as it shows: focusing
// it later would take the focus out of the zoom edit, whose exit sets the zoom it shows.
void TJMPreviewForm::TakeKeysOnThePage() { SetActiveControl(ScrollBox1); }

void TJMPreviewForm::PlaceFromSettings() {
  const TIniFile ini(kSettingsFile);
  PutWindow(*this, WindowPlace{ini.ReadInteger(kWindowSection, "PreviewLeft", kPreviewLeft),
                               ini.ReadInteger(kWindowSection, "PreviewTop", kPreviewTop),
                               ini.ReadInteger(kWindowSection, "PreviewWidth", kPreviewWidth),
                               ini.ReadInteger(kWindowSection, "PreviewHeight", kPreviewHeight)});
}

// Only a place the window has had: one never shown would write back what it read.
void TJMPreviewForm::SavePlace() {
  const std::optional<WindowPlace> place = PlaceOfWindow(*this);
  if (!place) return;
  TIniFile ini(kSettingsFile);
  ini.WriteInteger(kWindowSection, "PreviewLeft", place->Left);
  ini.WriteInteger(kWindowSection, "PreviewTop", place->Top);
  ini.WriteInteger(kWindowSection, "PreviewWidth", place->Width);
  ini.WriteInteger(kWindowSection, "PreviewHeight", place->Height);
}

bool TJMPreviewForm::Preview() {
  for (;;) {
    ShowModal();
    if (PreviewFinished || !RebuildReportFile) break;
    RebuildReportFile();
    // A report that could not be recorded again (its failure told) is not shown.
    if (PreviewFinished) break;
  }
  return PrintRequested;
}

void TJMPreviewForm::FormShow(TObject*) {
  // A printout asked for while this one shows brings it forward.
  SetPrintoutWindow(this);
  PrintRequested = false;
  PreviewFinished = true;
  try {
    if (!FilePreview1->Running()) FilePreview1->Start();
    FitTo(kFitPageWidth);
  } catch (const std::exception& error) {
    // A report file that cannot be shown is reported and the window does not stay.
    if (FilePreview1->Running()) FilePreview1->Finish();
    Application().HandleException(error);
    ModalResult = mrCancel;
    return;
  }
  ShowSurface();
}

void TJMPreviewForm::FormActivate(TObject*) {
  RebuildReport = false;
  wrap->SetText(std::to_string(CurrentWrap()));
  PrintRequested = false;
}

void TJMPreviewForm::FormClose(TObject*, TCloseAction&) {
  if (FilePreview1->Running()) FilePreview1->Finish();
}

// The keys scroll the page wherever the focus is; only an edit being typed in keeps the
// caret keys (Left, Right, Home, End) for its text, until Enter or leaving it ends the typing.
void TJMPreviewForm::FormKeyDown(TObject*, std::uint16_t& key, TShiftState shift) {
  const bool ctrl = (shift & ssCtrl) != 0;
  const bool inEdit = typingIn_ != nullptr && ActiveControl() == typingIn_;
  const int line = ScrollBox1->VertScrollBar().Increment, column = ScrollBox1->HorzScrollBar().Increment;
  const int pageDown = ScrollBox1->ClientHeight(), pageAcross = ScrollBox1->ClientWidth();
  TScrollBoxBar& horz = ScrollBox1->HorzScrollBar();
  TScrollBoxBar& vert = ScrollBox1->VertScrollBar();
  switch (key) {
    case VK_UP: ScrollBy(0, ctrl ? -pageDown : -line); break;
    case VK_DOWN: ScrollBy(0, ctrl ? pageDown : line); break;
    case VK_PRIOR: ctrl ? ScrollBy(-pageAcross, 0) : ScrollBy(0, -pageDown); break;
    case VK_NEXT: ctrl ? ScrollBy(pageAcross, 0) : ScrollBy(0, pageDown); break;
    case VK_LEFT:
      if (inEdit) return;
      ScrollBy(ctrl ? -pageAcross : -column, 0);
      break;
    case VK_RIGHT:
      if (inEdit) return;
      ScrollBy(ctrl ? pageAcross : column, 0);
      break;
    case VK_HOME:
      if (inEdit) return;
      ctrl ? horz.SetPosition(0) : vert.SetPosition(0);
      break;
    case VK_END:
      if (inEdit) return;
      ctrl ? horz.SetPosition(horz.MaxPosition()) : vert.SetPosition(vert.MaxPosition());
      break;
    default: return;
  }
  key = 0;
}

void TJMPreviewForm::ScrollBy(int dx, int dy) {
  TScrollBoxBar& horz = ScrollBox1->HorzScrollBar();
  TScrollBoxBar& vert = ScrollBox1->VertScrollBar();
  if (dx != 0) horz.SetPosition(std::clamp(horz.Position() + dx, 0, horz.MaxPosition()));
  if (dy != 0) vert.SetPosition(std::clamp(vert.Position() + dy, 0, vert.MaxPosition()));
}

void TJMPreviewForm::FilePreview1PageChange() {
  const int page = FilePreview1->CurrentPage();
  PageEdit->SetText(std::to_string(page));
  PageLabel->SetCaption("Page " + std::to_string(page) + " of " + std::to_string(FilePreview1->Pages()));
}

void TJMPreviewForm::FilePreview1ZoomChange() {
  ZoomEdit->SetText(ZoomText(FilePreview1->ZoomFactor()));
  if (FilePreview1->Running()) FilePreview1->RedrawPage();
}

void TJMPreviewForm::ShowSurface() {
  if (!FilePreview1->Running()) return;
  const int left = PageImage->Left(), top = PageImage->Top();
  PageImage->SetBounds(left, top, FilePreview1->SurfaceWidth(), FilePreview1->SurfaceHeight());
  PageImage->Assign(surface_);
  ScrollBox1->UpdateBars();
}

bool TJMPreviewForm::GridShown() const { return FilePreview1->GridHoriz > 0; }

// A factor of 0 or below asks for a fit as the previewer takes it: -2 (and below) the
// page's width, -1 up to 0 the whole page.
void TJMPreviewForm::ZoomEditExit(TObject*) {
  typingIn_ = nullptr;
  const std::optional<double> zoom = Number(ZoomEdit->Text());
  if (!zoom) {
    // Text that is no zoom changes nothing.
    ZoomEdit->SetText(ZoomText(FilePreview1->ZoomFactor()));
    return;
  }
  if (*zoom <= 0) {
    FitTo(*zoom);
    return;
  }
  FilePreview1->SetZoomFactor(*zoom);
  ShowSurface();
}

void TJMPreviewForm::PageEditExit(TObject*) {
  typingIn_ = nullptr;
  const std::optional<int> page = WholeNumber(PageEdit->Text());
  if (!page) {
    PageEdit->SetText(std::to_string(FilePreview1->CurrentPage()));
    return;
  }
  if (*page == FilePreview1->CurrentPage()) return;
  FilePreview1->PrintPage(std::max(1, *page));
  ShowSurface();
}

void TJMPreviewForm::SBZoomInClick(TObject*) {
  FilePreview1->ZoomIn();
  ShowSurface();
}

void TJMPreviewForm::SBZoomOutClick(TObject*) {
  FilePreview1->ZoomOut();
  ShowSurface();
}

void TJMPreviewForm::SBPrevPageClick(TObject*) {
  FilePreview1->PrevPage();
  ShowSurface();
}

void TJMPreviewForm::SBNextPageClick(TObject*) {
  FilePreview1->NextPage();
  ShowSurface();
}

void TJMPreviewForm::SBZoomPageWidthClick(TObject*) {
  FitTo(kFitPageWidth);
  ShowSurface();
}

void TJMPreviewForm::SBZoomPageClick(TObject*) {
  FitTo(kFitWholePage);
  ShowSurface();
}

// Zooms so that the page's width (or the whole page) fits the scroll box as it is now.
void TJMPreviewForm::FitTo(double fit) {
  // Fitted once, the page may bring the scroll bars and narrow the box: then again.
  for (int tries = 0; tries < 2; ++tries) {
    const int width = ScrollBox1->ClientWidth(), height = ScrollBox1->ClientHeight();
    FilePreview1->ViewWidth = width;
    FilePreview1->ViewHeight = height;
    FilePreview1->SetZoomFactor(fit);
    ShowSurface();
    if (ScrollBox1->ClientWidth() == width && ScrollBox1->ClientHeight() == height) break;
  }
}

void TJMPreviewForm::SBPrintClick(TObject*) {
  PreviewFinished = true;
  Close();
  CutLinesAllowed = CutLinesOfCurrentMode();
  PrintRequested = true;
}

void TJMPreviewForm::SBDoneClick(TObject*) { Close(); }

void TJMPreviewForm::SBFontTitleClick(TObject*) { ChangeFont(TitleSlot()); }

void TJMPreviewForm::SBFontDetailClick(TObject*) { ChangeFont(DetailSlot()); }

void TJMPreviewForm::ChangeFont(int slot) {
  FontSetting& setting = Options.Fonts[static_cast<std::size_t>(slot)];
  Font1->Font = ToFont(setting);
  if (!Font1->Execute()) return;
  setting = FromFont(Font1->Font);
  TellSettingsChanged();
  RebuildReport = true;
  CloseForRebuild();
}

void TJMPreviewForm::SpeedButton1Click(TObject*) {
  const double step = GridShown() ? 0 : kGridStepInches;
  FilePreview1->GridHoriz = step;
  FilePreview1->GridVert = step;
  SpeedButton1->SetDown(step > 0);
  CloseForRebuild();
}

void TJMPreviewForm::wrapEnter(TObject*) { wrapBefore_ = wrap->Text(); }

void TJMPreviewForm::wrapExit(TObject*) {
  typingIn_ = nullptr;
  if (wrap->Text() == wrapBefore_) return;
  const std::optional<int> width = WholeNumber(wrap->Text());
  if (!width) {
    wrap->SetText(wrapBefore_);
    return;
  }
  if (*width < kWrapMin || *width > kWrapMax) {
    wrap->SetText(wrapBefore_);
    Dialogs().MessageBox(kWrapRangeMessage, "", MessageKind::Information, MessageButtons::OK);
    return;
  }
  CurrentWrap() = *width;
  wrapBefore_ = wrap->Text();
  TellSettingsChanged();
  RebuildReport = true;
  CloseForRebuild();
}

void TJMPreviewForm::SpeedButton18Click(TObject*) {
  if (PrintFormLinks().ShowConfigurationEditor) PrintFormLinks().ShowConfigurationEditor();
  RebuildReport = true;
  CloseForRebuild();
}

void TJMPreviewForm::CloseForRebuild() {
  PreviewFinished = false;
  Close();
}

int& TJMPreviewForm::CurrentWrap() {
  switch (CurrentPaperMode()) {
    case recipe::PaperMode::Card3x5: return Options.Wrap3x5;
    case recipe::PaperMode::Card4x6: return Options.Wrap4x6;
    default: return Options.Wrap8x11;
  }
}

}  // namespace app
