// Font sizes and the face names of the installed metric-compatible fonts.
#include "platform/ui/canvas.h"

#include <algorithm>

#include "platform/base/codepage.h"

namespace platform {

// Rounds the height's magnitude to points. For example, -11 at 96 pixels per inch gives (792 + 48)
// / 96 = 8.
int TFont::Size() const {
  int h = height_ < 0 ? -height_ : height_;
  return (h * 72 + PixelsPerInch / 2) / PixelsPerInch;
}

// The result is negative, meaning character height; 8 points at 96 gives -(804 / 72) = -11.
void TFont::SetSize(int points) { height_ = -((points * PixelsPerInch + 36) / 72); }

// Plain forms for canvases that have nothing better.
void TCanvas::DrawFocusRect(const TRect& r) {
  // Top row, then the bottom row only when the height is over 1, then the sides between them only
  // when it is over 2. This way no pixel is inverted twice, and a second call erases the frame.
  if (r.IsEmpty()) return;
  InvertRect(TRect{r.Left, r.Top, r.Right, r.Top + 1});
  if (r.Height() > 1) InvertRect(TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom});
  if (r.Height() > 2) {
    InvertRect(TRect{r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1});
    if (r.Width() > 1) InvertRect(TRect{r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1});
  }
}

// This default ignores the corner sizes and draws square corners.
void TCanvas::RoundRect(const TRect& r, int, int) { Rectangle(r); }

void TCanvas::Arc(int x1, int y1, int x2, int y2, int, int, int, int) {
  // Only the outline is drawn, for the whole ellipse; the end points are ignored and the brush is
  // restored afterwards.
  TBrush saved = Brush;
  Brush.Style = TBrushStyle::bsClear;
  Ellipse(TRect{x1, y1, x2, y2});
  Brush = saved;
}

// This default fills the whole ellipse, whatever the end points.
void TCanvas::Pie(int x1, int y1, int x2, int y2, int, int, int, int) { Ellipse(TRect{x1, y1, x2, y2}); }

void TCanvas::Chord(int x1, int y1, int x2, int y2, int, int, int, int) { Ellipse(TRect{x1, y1, x2, y2}); }

void TCanvas::StretchBlt(const TRect& dest, TCanvas& source, const TRect& sourceRect, TCopyMode mode) {
  // Copies the unscaled overlap: a 100x50 destination with a 40x80 source copies a 40x50 block.
  BitBlt(dest.Left, dest.Top, std::min(dest.Width(), sourceRect.Width()), std::min(dest.Height(), sourceRect.Height()),
         source, sourceRect.Left, sourceRect.Top, mode);
}

// Pixel by pixel: each source pixel fills its share of `dest` (AND keeps nothing to combine
// with here and draws as a copy).
void TCanvas::StretchDIBits(const TRect& dest, const TDIBits& bits, TCopyMode) {
  // Pixel data shorter than Width x Height draws nothing.
  if (bits.Empty() || dest.IsEmpty() || bits.Pixels.size() < static_cast<std::size_t>(bits.Width) * bits.Height) return;
  TBrush saved = Brush;
  for (int y = 0; y < bits.Height; ++y) {
    // Row bounds are computed in 64 bits to avoid overflow. A destination 10 high with 4 rows
    // gives bands 0-2, 2-5, 5-7 and 7-10; when the destination is smaller than the bits, some
    // bands are empty and skipped.
    int top = dest.Top + static_cast<int>(static_cast<std::int64_t>(dest.Height()) * y / bits.Height);
    int bottom = dest.Top + static_cast<int>(static_cast<std::int64_t>(dest.Height()) * (y + 1) / bits.Height);
    if (bottom == top) continue;
    for (int x = 0; x < bits.Width; ++x) {
      int left = dest.Left + static_cast<int>(static_cast<std::int64_t>(dest.Width()) * x / bits.Width);
      int right = dest.Left + static_cast<int>(static_cast<std::int64_t>(dest.Width()) * (x + 1) / bits.Width);
      if (right == left) continue;
      Brush = TBrush{static_cast<TColor>(bits.Pixels[static_cast<std::size_t>(y) * bits.Width + x]), TBrushStyle::bsSolid};
      FillRect(TRect{left, top, right, bottom});
    }
  }
  // Drawing used the brush, so the caller's brush is restored.
  Brush = saved;
}

// This default does nothing.
void TCanvas::FloodFill(int, int, TColor, TFillStyle) {}

std::string MapFontFace(std::string_view windowsFace) {
  struct Mapping {
    const char* windows;
    const char* installed;
  };
  static constexpr Mapping kFaces[] = {
      {"Arial", "Liberation Sans"},
      {"Helvetica", "Liberation Sans"},
      {"MS Sans Serif", "Liberation Sans"},
      {"Times New Roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},
      {"Courier", "Liberation Mono"},
  };
  // A name matched by AnsiCompareText returns its installed face; any other name comes back as
  // given.
  for (const auto& m : kFaces) {
    if (AnsiCompareText(windowsFace, m.windows) == 0) return m.installed;
  }
  return std::string(windowsFace);
}

}  // namespace platform
