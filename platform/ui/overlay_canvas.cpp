// A custom control's canvas outside painting: two layers over the control's own painting.
#include "platform/ui/qt_internal.h"

namespace platform {

// Pen modes that combine with what is beneath go to the Xor layer, where drawing the same figure
// twice undoes it; every other mode paints the Copy layer.
TOverlayCanvas::Layer TOverlayCanvas::ForPen() const {
  switch (Pen.Mode) {
    case TPenMode::pmXor:
    case TPenMode::pmNot:
    case TPenMode::pmNotXor: return Layer::Xor;
    default: return Layer::Copy;
  }
}

// Each call opens a new painter on the layer's image with a canvas given this canvas's font, pen,
// brush, background and clip; the inner block closes the painter before LayersChanged, so the
// image is finished when the host is told.
void TOverlayCanvas::On(Layer layer, const std::function<void(TCanvas&)>& draw) {
  QImage& image = layer == Layer::Xor ? host_->XorLayer() : host_->CopyLayer();
  {
    QPainter painter(&image);
    TQtCanvas canvas(&painter);
    canvas.Font = Font;
    canvas.Pen = Pen;
    canvas.Brush = Brush;
    canvas.BkMode = BkMode;
    canvas.BkColor = BkColor;
    if (clipped_) canvas.SetClipRect(clip_);
    draw(canvas);
  }
  host_->LayersChanged();
}

void TOverlayCanvas::TextOut(int x, int y, std::string_view text) {
  On(Layer::Copy, [&](TCanvas& c) { c.TextOut(x, y, text); });
  // The position moves to the end of the text as measured with the current font, e.g. text 21
  // pixels wide at x 10 leaves it at x 31, where a following LineTo starts.
  pos_ = {x + TextExtent(text).cx, y};
}

void TOverlayCanvas::TextRect(const TRect& r, int x, int y, std::string_view text) {
  On(Layer::Copy, [&](TCanvas& c) { c.TextRect(r, x, y, text); });
}

int TOverlayCanvas::DrawText(std::string_view text, TRect& r, unsigned flags) {
  int height = 0;
  // Measuring only: a 1x1 scratch image supplies a painter for the font, and neither layer is
  // touched nor LayersChanged called.
  if (flags & DT_CALCRECT) {
    QImage probe(1, 1, QImage::Format_RGB32);
    QPainter painter(&probe);
    TQtCanvas canvas(&painter);
    canvas.Font = Font;
    return canvas.DrawText(text, r, flags);
  }
  On(Layer::Copy, [&](TCanvas& c) { height = c.DrawText(text, r, flags); });
  return height;
}

TSize TOverlayCanvas::TextExtent(std::string_view text) {
  QFontMetrics fm(ToQFont(Font));
  return TSize{fm.horizontalAdvance(ToQt(text)), fm.height()};
}

TTextMetric TOverlayCanvas::GetTextMetrics() {
  QImage probe(1, 1, QImage::Format_RGB32);
  QPainter painter(&probe);
  TQtCanvas canvas(&painter);
  canvas.Font = Font;
  return canvas.GetTextMetrics();
}

void TOverlayCanvas::FillRect(const TRect& r) {
  On(Layer::Copy, [&](TCanvas& c) { c.FillRect(r); });
}

void TOverlayCanvas::FrameRect(const TRect& r) {
  On(Layer::Copy, [&](TCanvas& c) { c.FrameRect(r); });
}

void TOverlayCanvas::Rectangle(const TRect& r) {
  On(ForPen(), [&](TCanvas& c) { c.Rectangle(r); });
}

// Nothing is drawn; pos_ is kept here because each On call gets a fresh canvas with no position of
// its own, and LineTo hands it over.
void TOverlayCanvas::MoveTo(int x, int y) { pos_ = {x, y}; }

void TOverlayCanvas::LineTo(int x, int y) {
  TPoint from = pos_;
  On(ForPen(), [&](TCanvas& c) {
    c.MoveTo(from.X, from.Y);
    c.LineTo(x, y);
  });
  pos_ = {x, y};
}

void TOverlayCanvas::Polyline(const std::vector<TPoint>& points) {
  On(ForPen(), [&](TCanvas& c) { c.Polyline(points); });
  // An empty list leaves the position where it was.
  if (!points.empty()) pos_ = points.back();
}

void TOverlayCanvas::Polygon(const std::vector<TPoint>& points) {
  On(ForPen(), [&](TCanvas& c) { c.Polygon(points); });
}

void TOverlayCanvas::Ellipse(const TRect& r) {
  On(ForPen(), [&](TCanvas& c) { c.Ellipse(r); });
}

// Inversions always go to the Xor layer, whatever the pen mode, so inverting the same rectangle
// again restores it.
void TOverlayCanvas::InvertRect(const TRect& r) {
  On(Layer::Xor, [&](TCanvas& c) { c.InvertRect(r); });
}

void TOverlayCanvas::DrawFocusRect(const TRect& r) {
  On(Layer::Xor, [&](TCanvas& c) { c.DrawFocusRect(r); });
}

void TOverlayCanvas::RoundRect(const TRect& r, int cx, int cy) {
  On(ForPen(), [&](TCanvas& c) { c.RoundRect(r, cx, cy); });
}

void TOverlayCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  On(ForPen(), [&](TCanvas& c) { c.Arc(x1, y1, x2, y2, x3, y3, x4, y4); });
}

void TOverlayCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  On(ForPen(), [&](TCanvas& c) { c.Pie(x1, y1, x2, y2, x3, y3, x4, y4); });
}

void TOverlayCanvas::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  On(ForPen(), [&](TCanvas& c) { c.Chord(x1, y1, x2, y2, x3, y3, x4, y4); });
}

void TOverlayCanvas::SetClipRect(const TRect& r) {
  clip_ = r;
  clipped_ = true;
}

void TOverlayCanvas::RemoveClip() {
  // With clipped_ false, On sets no clip at all; clip_ is only what ClipRect-style queries would
  // see.
  clip_ = TRect{0, 0, 32767, 32767};
  clipped_ = false;
}

void TOverlayCanvas::BitBlt(int x, int y, int w, int h, TCanvas& source, int sx, int sy, TCopyMode mode) {
  // Only the two inverting copy modes go to the Xor layer; plain copy and every other mode replace
  // pixels on the Copy layer.
  Layer layer = mode == TCopyMode::SrcInvert || mode == TCopyMode::DstInvert ? Layer::Xor : Layer::Copy;
  On(layer, [&](TCanvas& c) { c.BitBlt(x, y, w, h, source, sx, sy, mode); });
}

void TOverlayCanvas::StretchBlt(const TRect& dest, TCanvas& source, const TRect& sourceRect, TCopyMode mode) {
  Layer layer = mode == TCopyMode::SrcInvert || mode == TCopyMode::DstInvert ? Layer::Xor : Layer::Copy;
  On(layer, [&](TCanvas& c) { c.StretchBlt(dest, source, sourceRect, mode); });
}

}  // namespace platform
