// The report system's preview window (see report_preview_form.h).
#include "reports/ui/report_preview_form.h"

#include <algorithm>
#include <charconv>

#include "reports/ui/report_system.h"

namespace reports {

using namespace platform;

namespace {

// Character code of Enter in key-press events.
constexpr char kEnter = 13;
// The zoom text shown in ZoomEdit is cut to this many characters.
constexpr std::size_t kZoomTextMax = 10;

// The whole text must be a number: "12x" and "" are refused, so the callers fall back to the value
// shown.
bool ParseNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

bool ParseInteger(const std::string& text, int& value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// The bar's position moved by `delta` and kept within 0 ... range - 1.
void MoveBar(TScrollBoxBar& bar, int delta) {
  // With an empty range, last is 0 rather than -1, so the clamp bounds stay in order.
  int last = std::max(0, bar.Range() - 1);
  bar.SetPosition(std::clamp(bar.Position() + delta, 0, last));
}

}  // namespace

TRPPreviewForm::TRPPreviewForm(TComponent* owner) : TForm(owner) {
  TEventTable& e = Events();
  e.Add<TNotifyEvent>("FormShow", [this](TObject* s) { FormShow(s); });
  e.Add<TCloseEvent>("FormClose", [this](TObject* s, TCloseAction& a) { FormClose(s, a); });
  e.Add<TKeyEvent>("FormKeyDown", [this](TObject* s, std::uint16_t& k, TShiftState sh) { FormKeyDown(s, k, sh); });
  e.Add<TNotifyEvent>("SBZoomInClick", [this](TObject* s) { SBZoomInClick(s); });
  e.Add<TNotifyEvent>("SBZoomOutClick", [this](TObject* s) { SBZoomOutClick(s); });
  e.Add<TNotifyEvent>("SBZoomPageWidthClick", [this](TObject* s) { SBZoomPageWidthClick(s); });
  e.Add<TNotifyEvent>("SBZoomPageClick", [this](TObject* s) { SBZoomPageClick(s); });
  e.Add<TNotifyEvent>("SBPrevPageClick", [this](TObject* s) { SBPrevPageClick(s); });
  e.Add<TNotifyEvent>("SBNextPageClick", [this](TObject* s) { SBNextPageClick(s); });
  e.Add<TNotifyEvent>("SBPrintClick", [this](TObject* s) { SBPrintClick(s); });
  e.Add<TNotifyEvent>("SBDoneClick", [this](TObject* s) { SBDoneClick(s); });
  e.Add<TNotifyEvent>("ZoomEditExit", [this](TObject* s) { ZoomEditExit(s); });
  e.Add<TNotifyEvent>("PageEditExit", [this](TObject* s) { PageEditExit(s); });
  e.Add<TKeyPressEvent>("ZoomEditKeyPress", [this](TObject* s, char& k) { ZoomEditKeyPress(s, k); });
  e.Add<TKeyPressEvent>("PageEditKeyPress", [this](TObject* s, char& k) { PageEditKeyPress(s, k); });
  LoadLayout("RPPREVIEWFORM");
  Panel2 = Find<TPanel>("Panel2");
  SBZoomIn = Find<TSpeedButton>("SBZoomIn");
  SBZoomOut = Find<TSpeedButton>("SBZoomOut");
  SBZoomPageWidth = Find<TSpeedButton>("SBZoomPageWidth");
  SBZoomPage = Find<TSpeedButton>("SBZoomPage");
  SBPrevPage = Find<TSpeedButton>("SBPrevPage");
  SBNextPage = Find<TSpeedButton>("SBNextPage");
  SBPrint = Find<TSpeedButton>("SBPrint");
  SBDone = Find<TSpeedButton>("SBDone");
  Label1 = Find<TLabel>("Label1");
  Label2 = Find<TLabel>("Label2");
  PageLabel = Find<TLabel>("PageLabel");
  ZoomEdit = Find<TEdit>("ZoomEdit");
  PageEdit = Find<TEdit>("PageEdit");
  ScrollBox1 = Find<TScrollBox>("ScrollBox1");

  // The page image is made here inside the scroll box. Its 100 by 100 size is replaced by the
  // bitmap's size on each drawn page.
  PageImage = new TImage(this);
  PageImage->SetParent(ScrollBox1);
  PageImage->SetBounds(0, 0, 100, 100);
  // Both are made without an owner and live as long as the form's unique_ptrs.
  FilePrinter1 = std::make_unique<TFilePrinter>(nullptr);
  FilePreview1 = std::make_unique<TFilePreview>(nullptr);
  FilePreview1->OnPageChange = [this](TFilePreview* p) { FilePreview1PageChange(p); };
  FilePreview1->OnZoomChange = [this](TFilePreview* p) { FilePreview1ZoomChange(p); };
  FilePreview1->OnPageDrawn = [this](TFilePreview*) { ShowPageBitmap(); };
  bitmap_.SetDesignMetrics(true);  // the page's text keeps its printed proportions at every zoom
  // The preview draws each page into the form's bitmap through PageSurface. OnPageDrawn then
  // copies it into PageImage.
  FilePreview1->PageCanvas = [this](int w, int h) -> TCanvas& { return PageSurface(w, h); };
}

TRPPreviewForm::~TRPPreviewForm() {
  // A preview that is still running is finished before the form's members are destroyed.
  if (FilePreview1 && FilePreview1->Running()) FilePreview1->Finish();
}

TCanvas& TRPPreviewForm::PageSurface(int width, int height) {
  // The bitmap is resized only when the size changes, and it follows the preview's monochrome
  // setting, so one bitmap is reused from page to page.
  if (bitmap_.Width() != width || bitmap_.Height() != height) bitmap_.SetSize(width, height);
  if (bitmap_.Monochrome() != FilePreview1->Monochrome()) bitmap_.SetMonochrome(FilePreview1->Monochrome());
  return bitmap_.Canvas();
}

void TRPPreviewForm::ShowPageBitmap() {
  // The image keeps its position and takes the bitmap's size. The scroll ranges follow it, so the
  // whole page can be reached.
  PageImage->SetBounds(PageImage->Left(), PageImage->Top(), bitmap_.Width(), bitmap_.Height());
  PageImage->Assign(bitmap_);
  ScrollBox1->HorzScrollBar().SetRange(bitmap_.Width());
  ScrollBox1->VertScrollBar().SetRange(bitmap_.Height());
}

// The area the page is fitted into.
void TRPPreviewForm::FitView() {
  // The fit zooms are worked out from these values, which is why FitView runs before Start and
  // before each fit button.
  FilePreview1->ScreenPPI = Screen().PixelsPerInch();
  TSize view = ScrollBox1->ClientSizeWithoutBars();
  FilePreview1->ViewWidth = view.cx;
  FilePreview1->ViewHeight = view.cy;
  FilePreview1->ScrollBarWidth = ScrollBox1->BarThickness();
}

void TRPPreviewForm::FormShow(TObject*) {
  FitView();
  // The preview starts only once, so showing the form again while it runs does not restart it.
  if (!FilePreview1->Running()) FilePreview1->Start();
}

void TRPPreviewForm::FormClose(TObject*, TCloseAction&) {
  if (FilePreview1->Running()) FilePreview1->Finish();
  // A running preview is finished before Closed is set.
  Closed = true;
}

void TRPPreviewForm::FormKeyDown(TObject*, std::uint16_t& key, TShiftState shift) {
  // Only the Shift, Ctrl and Alt bits are compared; any other bits in `shift` are masked off.
  TShiftState mods = shift & (ssShift | ssCtrl | ssAlt);
  TScrollBoxBar& v = ScrollBox1->VertScrollBar();
  TScrollBoxBar& h = ScrollBox1->HorzScrollBar();
  bool handled = true;
  // With no modifier or Ctrl alone, Up/Down move by the bar's increment and PgUp/PgDn by the box
  // height. Home/End move by the whole range, which MoveBar clamps to the top or bottom.
  if (mods == 0 || mods == ssCtrl) {
    switch (key) {
      case VK_UP: MoveBar(v, -v.Increment); break;
      case VK_DOWN: MoveBar(v, v.Increment); break;
      case VK_PRIOR: MoveBar(v, -ScrollBox1->Height()); break;
      case VK_NEXT: MoveBar(v, ScrollBox1->Height()); break;
      case VK_HOME: MoveBar(v, -v.Range()); break;
      case VK_END: MoveBar(v, v.Range()); break;
      // Left/Right scroll only with Ctrl. Without it the key is left uncleared, so other handlers
      // still see it.
      case VK_LEFT: handled = mods == ssCtrl; if (handled) MoveBar(h, -h.Increment); break;
      case VK_RIGHT: handled = mods == ssCtrl; if (handled) MoveBar(h, h.Increment); break;
      default: handled = false;
    }
  } else if (mods == (ssCtrl | ssShift) && (key == VK_LEFT || key == VK_RIGHT)) {
    // Ctrl+Shift+Left/Right moves the page by a full box width.
    MoveBar(h, key == VK_LEFT ? -ScrollBox1->Width() : ScrollBox1->Width());
  } else {
    handled = false;
  }
  // Clearing the key stops further handling of a key this method used.
  if (handled) key = 0;
}

void TRPPreviewForm::SBZoomInClick(TObject*) { FilePreview1->ZoomIn(); }
void TRPPreviewForm::SBZoomOutClick(TObject*) { FilePreview1->ZoomOut(); }

void TRPPreviewForm::SBZoomPageWidthClick(TObject*) {
  FitView();
  FilePreview1->SetZoomFactor(FilePreview1->ZoomPageWidthFactor());
}

void TRPPreviewForm::SBZoomPageClick(TObject*) {
  FitView();
  FilePreview1->SetZoomFactor(FilePreview1->ZoomPageFactor());
}

void TRPPreviewForm::SBPrevPageClick(TObject*) { FilePreview1->PrevPage(); }
void TRPPreviewForm::SBNextPageClick(TObject*) { FilePreview1->NextPage(); }

// The player reads the same report file (in memory: the same stream) as the preview, and
// lets the window's messages run between pages: while it prints, the tool panel is off, so
// that neither a page move nor a second Print moves the stream under it. The window may
// still be closed; the printout then ends before it goes.
void TRPPreviewForm::SBPrintClick(TObject*) {
  // Nothing happens on a second click during a printout, without a report system, or when the
  // system does not allow printing from the preview.
  if (printing_ || !ReportSystem || !ReportSystem->Has(soAllowPrintFromPreview)) return;
  // The scope's destructor restores the flag and the panel even if Execute throws, because it also
  // runs on unwinding.
  struct PrintingScope {
    TRPPreviewForm& form;
    explicit PrintingScope(TRPPreviewForm& f) : form(f) {
      form.printing_ = true;
      form.Panel2->SetEnabled(false);
    }
    ~PrintingScope() {
      form.printing_ = false;
      form.Panel2->SetEnabled(true);
    }
  } scope(*this);
  FilePrinter1->Execute();
}

void TRPPreviewForm::SBDoneClick(TObject*) { Close(); }

void TRPPreviewForm::FilePreview1PageChange(TFilePreview* p) {
  // The page edit and the label follow the preview after each page move.
  PageEdit->SetText(std::to_string(p->CurrentPage()));
  PageLabel->SetCaption("Page " + std::to_string(p->CurrentPage()) + " of " + std::to_string(p->Pages()));
}

void TRPPreviewForm::FilePreview1ZoomText(TFilePreview& p) {
  char text[32];
  // The zoom is written fixed with one decimal, so 100 becomes "100.0". If the conversion fails,
  // the edit is emptied.
  auto [end, ec] = std::to_chars(text, text + sizeof text, p.ZoomFactor(), std::chars_format::fixed, 1);
  ZoomEdit->SetText(ec == std::errc() ? std::string(text, end).substr(0, kZoomTextMax) : std::string());
}

void TRPPreviewForm::FilePreview1ZoomChange(TFilePreview* p) {
  FilePreview1ZoomText(*p);
  // A zoom change redraws the current page at the new factor.
  p->RedrawPage();
}

// Text that is no zoom, or no page of the file, gives way to what is shown.
void TRPPreviewForm::ZoomEditExit(TObject*) {
  double z = 0;
  // An unchanged zoom skips SetZoomFactor. A text that is not a number puts the shown zoom back,
  // so "abc" is replaced by, for example, "100.0".
  if (ParseNumber(ZoomEdit->Text(), z) && z != FilePreview1->ZoomFactor()) FilePreview1->SetZoomFactor(z);
  else FilePreview1ZoomText(*FilePreview1);
}

void TRPPreviewForm::PageEditExit(TObject*) {
  int n = 0;
  // Only a page from 1 to Pages() that is not the current one gets drawn. For example, 0 or 12 of
  // 10 pages restores the current number, but only while the preview runs.
  if (ParseInteger(PageEdit->Text(), n) && n >= 1 && n <= FilePreview1->Pages() && n != FilePreview1->CurrentPage())
    FilePreview1->PrintPage(n);
  else if (FilePreview1->Running())
    PageEdit->SetText(std::to_string(FilePreview1->CurrentPage()));
}

void TRPPreviewForm::ZoomEditKeyPress(TObject* s, char& key) {
  if (key != kEnter) return;
  // Enter applies the edit the same way leaving it does. The cleared key keeps the edit from
  // handling the Enter itself.
  ZoomEditExit(s);
  key = 0;
}

void TRPPreviewForm::PageEditKeyPress(TObject* s, char& key) {
  if (key != kEnter) return;
  // Enter applies the page the same way leaving the edit does, and the key is then cleared.
  PageEditExit(s);
  key = 0;
}

}  // namespace reports
