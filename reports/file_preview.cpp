// The file preview: zoom, fitting, page moves and rendering a page onto its surface.
#include "reports/file_preview.h"

#include <algorithm>
#include <cmath>

namespace reports {

namespace {
constexpr double kMinZoom = 10, kMaxZoom = 200;
constexpr double kFitWidthBelow = -1.9;
constexpr int kFitSlack = 4;
constexpr platform::TColor kShadowColor = 0xC0C0C0;
constexpr platform::TColor kBackground = 0x808080;
}  // namespace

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

void TFilePreview::SetZoomFactor(double z) {
  if (z <= kFitWidthBelow) z = ZoomPageWidthFactor();
  else if (z <= 0) z = ZoomPageFactor();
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
  double avail = ViewWidth - shadowDepth_;
  double z = fit(avail);
  // A page taller than the view brings the vertical scroll bar: fit beside it.
  double margin = w * 0.01 * MarginPercent * (MarginMethod == mmScaled ? z / 100 : 1);
  if (h * z / 100 + 2 * std::round(margin) + shadowDepth_ > ViewHeight) z = fit(avail - ScrollBarWidth);
  return z;
}

double TFilePreview::ZoomPageFactor() const {
  double w = Header().PageWidth * ScreenPPI, h = Header().PageHeight * ScreenPPI;
  double aw = ViewWidth - shadowDepth_ - kFitSlack, ah = ViewHeight - shadowDepth_ - kFitSlack;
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

void TFilePreview::PrintPage(int n) {
  if (!running_) return;
  if (monochrome_) shadowDepth_ = 0;
  GotoPage(n);
  if (OnPageChange) OnPageChange(this);
  double scale = ScreenPPI * zoomFactor_ / 100;
  int pageW = std::max(1, static_cast<int>(std::lround(Header().PageWidth * scale)));
  int pageH = std::max(1, static_cast<int>(std::lround(Header().PageHeight * scale)));
  margin_ = Margin();
  surfaceW_ = pageW + 2 * margin_ + shadowDepth_;
  surfaceH_ = pageH + 2 * margin_ + shadowDepth_;
  surface_ = &PageCanvas(surfaceW_, surfaceH_);
  platform::TCanvas& c = *surface_;
  c.Brush = platform::TBrush{kBackground, platform::TBrushStyle::bsSolid};
  c.FillRect({0, 0, surfaceW_, surfaceH_});
  if (shadowDepth_ > 0) {
    c.Brush.Color = kShadowColor;
    c.FillRect({margin_ + shadowDepth_, margin_ + shadowDepth_, margin_ + pageW + shadowDepth_,
                margin_ + pageH + shadowDepth_});
  }
  c.Brush.Color = platform::clWhite;
  c.FillRect({margin_, margin_, margin_ + pageW, margin_ + pageH});
  SetZoom(zoomFactor_);
  SetDeviceOrigin(margin_, margin_);
  ReadPrinterMetrics();
  SetPrinting(true);
  try {
    BeginPage(PageNumber());
    GotoPage(n);  // back to the start of the page's records
    PlayRecords();
  } catch (...) {
    SetPrinting(false);
    throw;
  }
  FlushLines();
  SetPrinting(false);
  if (OnPageDrawn) OnPageDrawn(this);
}

}  // namespace reports
