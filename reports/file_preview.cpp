// The file preview: zoom, fitting, page moves and rendering a page onto its surface.
#include "reports/file_preview.h"

#include <algorithm>
#include <cmath>

namespace reports {

namespace {
constexpr double kMinZoom = 10, kMaxZoom = 200;
// A fitted zoom is not limited to the range above, but a scroll box too small for any page
// must not turn it to nothing or below.
constexpr double kMinFitZoom = 1;
// Scale and zoom are both percentages.
constexpr double kPercentOfPercent = 0.0001;
constexpr double kFitWidthBelow = -1.9;
constexpr int kFitSlack = 4;
constexpr platform::TColor kShadowColor = 0xC0C0C0;
constexpr platform::TColor kBackground = 0x808080;
constexpr int kRulerSize = 20;
constexpr int kRulerFontPoints = 7;
constexpr const char* kRulerFont = "Arial";
// Ticks: an inch ruler every 1/8 inch, a centimetre ruler every millimetre.
constexpr int kEighthsPerInch = 8;
constexpr double kMMPerInch = 25.4;
constexpr int kMMPerCM = 10;
constexpr int kTickWhole = 10, kTickHalf = 7, kTickQuarter = 5, kTickSmall = 3, kTickHalfCM = 6;
// Grid lines closer than this many pixels are not drawn (they would only fill the page).
constexpr double kMinGridPixels = 2;

bool VerticalRuler(TRulerType t) { return t == rtVertCm || t == rtBothCm || t == rtVertIn || t == rtBothIn; }
bool HorizontalRuler(TRulerType t) { return t == rtHorizCm || t == rtBothCm || t == rtHorizIn || t == rtBothIn; }
bool InchRuler(TRulerType t) { return t == rtHorizIn || t == rtVertIn || t == rtBothIn; }

// Length of tick k and the number it carries (-1: none).
int TickLength(bool inches, int k, int& number) {
  number = -1;
  if (inches) {
    if (k % kEighthsPerInch == 0) { number = k / kEighthsPerInch; return kTickWhole; }
    if (k % (kEighthsPerInch / 2) == 0) return kTickHalf;
    return k % 2 == 0 ? kTickQuarter : kTickSmall;
  }
  if (k % kMMPerCM == 0) { number = k / kMMPerCM; return kTickWhole; }
  return k % (kMMPerCM / 2) == 0 ? kTickHalfCM : kTickSmall;
}
}  // namespace

int TFilePreview::RulerWidth() const { return VerticalRuler(RulerType) ? kRulerSize : 0; }
int TFilePreview::RulerHeight() const { return HorizontalRuler(RulerType) ? kRulerSize : 0; }

TFilePreview::~TFilePreview() {
  if (running_) Finish();
}

platform::TCanvas& TFilePreview::GetCanvas() {
  if (surface_ == nullptr) RaiseReportError(kCanvasNotActive);
  return *surface_;
}

void TFilePreview::ReadPrinterMetrics() {
  SetResolution(ScreenPPI, ScreenPPI);
  const TReportFileHeader& h = Header();
  SetPaperGeometry(0, 0, 0, 0, std::max(1, static_cast<int>(std::lround(h.PageWidth * ScreenPPI))),
                   std::max(1, static_cast<int>(std::lround(h.PageHeight * ScreenPPI))));
}

platform::TSize TFilePreview::TextExtent(const std::string& text) {
  platform::TSize size = TFilePrinter::TextExtent(text);
  size.cx = static_cast<int>(std::lround(size.cx * FontStretch()));
  return size;
}

int TFilePreview::BaselineRow() const {
  const double descent = RecordedLineDescent();
  if (!(descent > 0)) return TFilePrinter::BaselineRow();
  const double pixelsPerInch = YDPI() * ScaleY() * Zoom() * kPercentOfPercent;
  return YDIn(YPosIn() + descent) - static_cast<int>(std::lround(descent * pixelsPerInch));
}

void TFilePreview::SetZoomFactor(double z) {
  // A zoom that is no number (typed "nan") keeps the one shown; the change still tells
  // the window, which shows the kept zoom again.
  if (std::isnan(z)) z = zoomFactor_;
  else if (z <= kFitWidthBelow) z = std::max(kMinFitZoom, ZoomPageWidthFactor());
  else if (z <= 0) z = std::max(kMinFitZoom, ZoomPageFactor());
  else z = std::clamp(z, kMinZoom, kMaxZoom);
  zoomFactor_ = z;
  if (OnZoomChange) OnZoomChange(this);
  else if (running_) RedrawPage();
}

double TFilePreview::ZoomPageWidthFactor() const {
  double w = Header().PageWidth * ScreenPPI, h = Header().PageHeight * ScreenPPI;
  if (w <= 0) return 100;
  auto fit = [&](double avail) {
    if (MarginMethod == mmScaled) return 100 * avail / (w * (1 + 0.02 * MarginPercent));
    double m = std::round(w * 0.01 * MarginPercent);
    return 100 * (avail - 2 * m) / w;
  };
  double avail = ViewWidth - shadowDepth_ - RulerWidth();
  double z = fit(avail);
  // A page taller than the view brings the vertical scroll bar: fit beside it.
  double margin = w * 0.01 * MarginPercent * (MarginMethod == mmScaled ? z / 100 : 1);
  if (h * z / 100 + 2 * std::round(margin) + shadowDepth_ > ViewHeight - RulerHeight())
    z = fit(avail - ScrollBarWidth);
  return z;
}

double TFilePreview::ZoomPageFactor() const {
  double w = Header().PageWidth * ScreenPPI, h = Header().PageHeight * ScreenPPI;
  double aw = ViewWidth - shadowDepth_ - RulerWidth() - kFitSlack;
  double ah = ViewHeight - shadowDepth_ - RulerHeight() - kFitSlack;
  if (w <= 0 || h <= 0) return 100;
  if (MarginMethod == mmScaled)
    return 100 * std::min(aw / (w * (1 + 0.02 * MarginPercent)), ah / (h + w * 0.02 * MarginPercent));
  double m = std::round(w * 0.01 * MarginPercent);
  return 100 * std::min((aw - 2 * m) / w, (ah - 2 * m) / h);
}

void TFilePreview::SetMonochrome(bool on) {
  if (on && shadowDepth_ > 0)
    RaiseReportError("Monochrome not allowed while shadows are in effect.\r\nChange ShadowDepth to 0 first");
  monochrome_ = on;
}

void TFilePreview::SetShadowDepth(int depth) {
  if (depth > 0 && monochrome_)
    RaiseReportError("Shadows not allowed while monochrome in effect.\r\nChange Monochrome to false first");
  shadowDepth_ = std::max(0, depth);
}

void TFilePreview::Start() {
  if (!PageCanvas) RaiseReportError("ScrollBox must be assigned for FilePreview component");
  StampStart();
  ResetAbort();
  OpenStream();
  ReadHeader();
  running_ = true;
  PrintPage(1);
}

void TFilePreview::Finish() {
  running_ = false;
  surface_ = nullptr;
  CloseStream();
}

void TFilePreview::NextPage() {
  if (running_ && HasNextPage()) PrintPage(PageNumber() + PageInc);
}

void TFilePreview::PrevPage() {
  if (running_ && HasPrevPage()) PrintPage(std::max(1, PageNumber() - PageInc));
}

int TFilePreview::Margin() const {
  double m = Header().PageWidth * ScreenPPI * 0.01 * MarginPercent;
  if (MarginMethod == mmScaled) m *= zoomFactor_ / 100;
  return static_cast<int>(std::lround(m));
}

// The paper of one page at (x, y): its shadow, the white page and the grid lines.
void TFilePreview::DrawPaper(platform::TCanvas& c, int x, int y, int w, int h, double scale) {
  c.Brush = platform::TBrush{kShadowColor, platform::TBrushStyle::bsSolid};
  if (shadowDepth_ > 0) c.FillRect({x + shadowDepth_, y + shadowDepth_, x + w + shadowDepth_, y + h + shadowDepth_});
  c.Brush.Color = platform::clWhite;
  c.FillRect({x, y, x + w, y + h});
  c.Pen = GridPen;
  if (GridVert > 0 && GridVert * scale >= kMinGridPixels) {
    for (int k = 1;; ++k) {
      int gx = x + static_cast<int>(std::lround(k * GridVert * scale));
      if (gx >= x + w) break;
      c.MoveTo(gx, y);
      c.LineTo(gx, y + h);
    }
  }
  if (GridHoriz > 0 && GridHoriz * scale >= kMinGridPixels) {
    for (int k = 1;; ++k) {
      int gy = y + static_cast<int>(std::lround(k * GridHoriz * scale));
      if (gy >= y + h) break;
      c.MoveTo(x, gy);
      c.LineTo(x + w, gy);
    }
  }
}

// A ruler along a page's top (horizontal) or left edge from `start` over `length` pixels.
void TFilePreview::DrawRuler(platform::TCanvas& c, bool horizontal, int start, int length, double scale) {
  bool inches = InchRuler(RulerType);
  double step = inches ? scale / kEighthsPerInch : scale / kMMPerInch;
  c.Pen = platform::TPen{};
  c.Brush = platform::TBrush{platform::clWhite, platform::TBrushStyle::bsSolid};
  c.Font = platform::TFont{};
  c.Font.Name = kRulerFont;
  c.Font.PixelsPerInch = ScreenPPI;
  c.Font.SetSize(kRulerFontPoints);
  c.Font.Color = platform::clBlack;
  if (horizontal) c.FillRect({start, 0, start + length, kRulerSize});
  else c.FillRect({0, start, kRulerSize, start + length});
  for (int k = 0;; ++k) {
    int at = start + static_cast<int>(std::lround(k * step));
    if (at >= start + length) break;
    int number = -1;
    int tick = TickLength(inches, k, number);
    if (horizontal) {
      c.MoveTo(at, kRulerSize - 1);
      c.LineTo(at, kRulerSize - 1 - tick);
      if (number > 0) c.TextOut(at + 2, 1, std::to_string(number));
    } else {
      c.MoveTo(kRulerSize - 1, at);
      c.LineTo(kRulerSize - 1 - tick, at);
      if (number > 0) c.TextOut(1, at + 1, std::to_string(number));
    }
  }
}

// Plays page `page`'s records with its top-left corner at (x, y); false when the file holds
// no such page.
bool TFilePreview::PlayPageAt(int page, int x, int y) {
  if (!GotoPage(page)) return false;
  SetZoom(zoomFactor_);
  SetDeviceOrigin(x, y);
  ReadPrinterMetrics();
  SetPrinting(true);
  try {
    BeginPage(page);
    GotoPage(page);  // back to the start of the page's records
    PlayRecords();
  } catch (...) {
    SetPrinting(false);
    throw;
  }
  FlushLines();
  SetPrinting(false);
  return true;
}

// A page that cannot be read ends the preview: its error is told once, and the moves and
// zooms after it find nothing running (a stopped job ends without a word).
void TFilePreview::PrintPage(int n) {
  if (!running_) return;
  try {
    DrawPages(n);
  } catch (const EReportAbort&) {
    Finish();
  } catch (...) {
    Finish();
    throw;
  }
}

// Renders page n (and the pages after it, PagesWide by PagesHigh of them) with the rulers
// along the first row's top and the first column's left.
void TFilePreview::DrawPages(int n) {
  if (monochrome_) shadowDepth_ = 0;
  GotoPage(n);
  int first = PageNumber();
  if (OnPageChange) OnPageChange(this);
  double scale = ScreenPPI * zoomFactor_ / 100;
  int pageW = std::max(1, static_cast<int>(std::lround(Header().PageWidth * scale)));
  int pageH = std::max(1, static_cast<int>(std::lround(Header().PageHeight * scale)));
  int wide = std::max(1, PagesWide), high = std::max(1, PagesHigh);
  margin_ = Margin();
  int cellW = pageW + margin_ + shadowDepth_, cellH = pageH + margin_ + shadowDepth_;
  pageLeft_ = RulerWidth() + margin_;
  pageTop_ = RulerHeight() + margin_;
  surfaceW_ = pageLeft_ + wide * cellW;
  surfaceH_ = pageTop_ + high * cellH;
  surface_ = &PageCanvas(surfaceW_, surfaceH_);
  platform::TCanvas& c = *surface_;
  c.Brush = platform::TBrush{kBackground, platform::TBrushStyle::bsSolid};
  c.FillRect({0, 0, surfaceW_, surfaceH_});
  for (int col = 0; col < wide && RulerHeight() > 0; ++col) DrawRuler(c, true, pageLeft_ + col * cellW, pageW, scale);
  for (int row = 0; row < high && RulerWidth() > 0; ++row) DrawRuler(c, false, pageTop_ + row * cellH, pageH, scale);
  int pages = Pages();
  for (int i = 0; i < wide * high && first + i <= pages; ++i) {
    int x = pageLeft_ + (i % wide) * cellW, y = pageTop_ + (i / wide) * cellH;
    DrawPaper(c, x, y, pageW, pageH, scale);
    if (!PlayPageAt(first + i, x, y)) break;
  }
  if (PageNumber() != first) GotoPage(first);
  if (OnPageDrawn) OnPageDrawn(this);
}

}  // namespace reports
