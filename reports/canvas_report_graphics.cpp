// The canvas report's pictures: bitmaps drawn through the canvas's device-independent
// pixels, a part of another canvas copied, and flood fills.
#include <algorithm>
#include <cmath>

#include "reports/canvas_report.h"

namespace reports {

namespace {

// Colours are compared on their low 24 bits only, so the top byte never affects a match.
constexpr std::uint32_t kRGBMask = 0xFFFFFF;

// The `source` part of the pixels (kept within them).
platform::TDIBits Crop(const platform::TDIBits& bits, const platform::TRect& source) {
  int l = std::clamp(std::min(source.Left, source.Right), 0, bits.Width);
  int r = std::clamp(std::max(source.Left, source.Right), 0, bits.Width);
  int t = std::clamp(std::min(source.Top, source.Bottom), 0, bits.Height);
  int b = std::clamp(std::max(source.Top, source.Bottom), 0, bits.Height);
  platform::TDIBits out;
  out.Width = r - l;
  out.Height = b - t;
  out.Pixels.reserve(static_cast<std::size_t>(out.Width) * out.Height);
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) out.Pixels.push_back(bits.Pixels[static_cast<std::size_t>(y) * bits.Width + x]);
  return out;
}

// 2^24, well inside int, so lround of a clamped value cannot overflow.
constexpr double kPixelLimit = 1 << 24;

// Pixels times a factor, kept within what device pixels may be.
int Scaled(int pixels, double factor) {
  return static_cast<int>(std::lround(std::clamp(pixels * factor, -kPixelLimit, kPixelLimit)));
}

}  // namespace

// A nonzero BitmapRasterMode ANDs the bitmap with what is already drawn. Only PrintBitmap and
// PrintBitmapRect use this; the other bitmap calls use the canvas default or SrcCopy.
platform::TCopyMode TCanvasReport::BitmapMode() const {
  return BitmapRasterMode != 0 ? platform::TCopyMode::SrcAnd : platform::TCopyMode::SrcCopy;
}

// Unless the brush is clear, pixels of the cropped part that match `color` take the brush colour.
// The result is always stretched with SrcCopy.
void TCanvasReport::BrushCopy(double x1, double y1, double x2, double y2, const TReportBitmap& bitmap,
                              const platform::TRect& source, platform::TColor color) {
  if (!BeginDraw()) return;
  platform::TDIBits part = Crop(bitmap.Bits(), source);
  if (Brush().Style != platform::TBrushStyle::bsClear) {
    for (std::uint32_t& p : part.Pixels)
      if ((p & kRGBMask) == (static_cast<std::uint32_t>(color) & kRGBMask)) p = static_cast<std::uint32_t>(Brush().Color);
  }
  GetCanvas().StretchDIBits(DeviceRect(x1, y1, x2, y2), part, platform::TCopyMode::SrcCopy);
}

void TCanvasReport::CopyRect(double x1, double y1, double x2, double y2, platform::TCanvas& source,
                             const platform::TRect& sourceRect) {
  if (!BeginDraw()) return;
  GetCanvas().StretchBlt(DeviceRect(x1, y1, x2, y2), source, sourceRect);
}

// The bitmap is drawn at its own pixel size from the converted top-left corner; no report scaling
// applies.
void TCanvasReport::Draw(double x, double y, const TReportBitmap& bitmap) {
  if (!BeginDraw()) return;
  int l = XD(x), t = YD(y);
  GetCanvas().StretchDIBits({l, t, l + bitmap.Width(), t + bitmap.Height()}, bitmap.Bits());
}

void TCanvasReport::StretchDraw(double x1, double y1, double x2, double y2, const TReportBitmap& bitmap) {
  if (!BeginDraw()) return;
  GetCanvas().StretchDIBits(DeviceRect(x1, y1, x2, y2), bitmap.Bits());
}

void TCanvasReport::FloodFill(double x, double y, platform::TColor color, platform::TFillStyle style) {
  if (!BeginDraw()) return;
  platform::TCanvas& c = GetCanvas();
  ApplyBrush(c);
  c.FloodFill(XD(x), YD(y), color, style);
}

void TCanvasReport::PrintBitmap(double x, double y, double scaleX, double scaleY, const TReportBitmap& bitmap) {
  if (!BeginDraw()) return;
  int l = XD(x), t = YD(y);
  // The factors scale the bitmap's pixels. A 200 px wide bitmap at scaleX 1.5 gets 300 device
  // pixels.
  platform::TRect dest{l, t, l + Scaled(bitmap.Width(), scaleX), t + Scaled(bitmap.Height(), scaleY)};
  GetCanvas().StretchDIBits(dest, bitmap.Bits(), BitmapMode());
}

void TCanvasReport::PrintBitmapRect(double x1, double y1, double x2, double y2, const TReportBitmap& bitmap) {
  if (!BeginDraw()) return;
  GetCanvas().StretchDIBits(DeviceRect(x1, y1, x2, y2), bitmap.Bits(), BitmapMode());
}

}  // namespace reports
