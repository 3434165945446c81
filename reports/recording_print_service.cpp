// The recording print service.
#include "reports/recording_print_service.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace reports {

namespace {
// The font height's magnitude, at least 1, so a zero-height font still measures text: a height of
// -20 gives an em of 20.
int Em(const platform::TFont& f) { return std::max(1, std::abs(f.Height())); }
}  // namespace

platform::TSize TProportionalRecordingCanvas::TextExtent(std::string_view text) {
  int em = Em(Font);
  // With an em of 20, "abcd" measures 4 * 20 / 2 = 40 wide and 20 * 115 / 100 = 23 high.
  return {static_cast<int>(text.size()) * em / 2, em * 115 / 100};
}

platform::TTextMetric TProportionalRecordingCanvas::GetTextMetrics() {
  int em = Em(Font);
  platform::TTextMetric tm;
  // With an em of 20 (integer division throughout): ascent 18, height 23, descent 5, internal
  // leading 3, average and maximum character width 10.
  tm.tmAscent = em * 90 / 100;
  tm.tmHeight = em * 115 / 100;
  tm.tmDescent = tm.tmHeight - tm.tmAscent;
  tm.tmInternalLeading = tm.tmHeight - em;
  tm.tmAveCharWidth = tm.tmMaxCharWidth = em / 2;
  return tm;
}

std::vector<TRPPrinterInfo> TRecordingPrintService::ListPrinters() {
  // The configured printer always comes first, followed by Others in their given order.
  std::vector<TRPPrinterInfo> list{setup_.Printer};
  list.insert(list.end(), setup_.Others.begin(), setup_.Others.end());
  return list;
}

bool TRecordingPrintService::OpenPrinter(const TRPPrinterInfo&, TRPDevMode& settings) {
  if (!setup_.Reachable) return false;
  // The settings are reset to their defaults, then the first listed paper and bin are selected; an
  // empty list leaves that code at 0.
  settings = TRPDevMode{};
  if (!setup_.Papers.empty()) settings.PaperSize = setup_.Papers.front().second;
  if (!setup_.Bins.empty()) settings.DefaultSource = setup_.Bins.front().second;
  return true;
}

TRPPageInfo TRecordingPrintService::PageInfo(const TRPDevMode& settings) {
  TRPPageInfo p;
  // The job's resolution wins over the setup's DPI. With 300 dpi and Letter in portrait: 2550 by
  // 3300 pixels, offsets of 75, printable 2400 by 3150. Landscape swaps width and height before
  // scaling.
  p.XDPI = p.YDPI = settings.Resolution > 0 ? settings.Resolution : setup_.DPI;
  double w = setup_.PaperWidth, h = setup_.PaperHeight;
  if (settings.Orientation == kDmLandscape) std::swap(w, h);
  p.PhysicalWidth = static_cast<int>(std::lround(w * p.XDPI));
  p.PhysicalHeight = static_cast<int>(std::lround(h * p.YDPI));
  p.OffsetX = static_cast<int>(std::lround(setup_.MarginX * p.XDPI));
  p.OffsetY = static_cast<int>(std::lround(setup_.MarginY * p.YDPI));
  p.PrintableWidth = p.PhysicalWidth - 2 * p.OffsetX;
  p.PrintableHeight = p.PhysicalHeight - 2 * p.OffsetY;
  return p;
}

bool TRecordingPrintService::BeginDoc(const std::string& title, const std::string& outputFile,
                                      const TRPDevMode& settings) {
  // A second BeginDoc during a job fails. The previous job's pages and flags are cleared only
  // here, so they stay readable after EndDoc or AbortDoc.
  if (!setup_.Reachable || inJob_) return false;
  pages_.clear();
  pageSettings_.clear();
  canvas_.Clear();
  canvas_.Font = platform::TFont{};
  // The job canvas's font takes the job's resolution, so font heights convert to pixels at the
  // printer's scale.
  canvas_.Font.PixelsPerInch = settings.Resolution > 0 ? settings.Resolution : setup_.DPI;
  title_ = title;
  outputFile_ = outputFile;
  inJob_ = true;
  ended_ = aborted_ = false;
  // The first page's settings are pushed here and each NewPage pushes one more, so PageSettings
  // has one entry for each page in Pages once the job ends.
  pageSettings_.push_back(settings);
  return true;
}

void TRecordingPrintService::ClosePage() {
  // The page is stored as the calls drawn so far, and the canvas is cleared for the next page.
  pages_.push_back(canvas_.Calls());
  canvas_.Clear();
}

void TRecordingPrintService::NewPage(const TRPDevMode& settings) {
  ClosePage();
  pageSettings_.push_back(settings);
}

bool TRecordingPrintService::EndDoc() {
  if (!inJob_) return false;
  ClosePage();
  inJob_ = false;
  ended_ = true;
  return true;
}

void TRecordingPrintService::AbortDoc() {
  // Outside a job this does nothing; inside one the partly drawn page is still kept as the last
  // page.
  if (!inJob_) return;
  ClosePage();
  inJob_ = false;
  aborted_ = true;
}

}  // namespace reports
