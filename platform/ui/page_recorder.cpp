// The print job's pages as recorded drawing calls.
#include "platform/ui/page_recorder.h"

#include <memory>

namespace platform {

namespace {

// A copy of a memory bitmap's pixels, as the source of a recorded copy.
class HeldImage : public TQtCanvas {
 public:
  // Built with no painter: it serves only as a copy source through Image(), which returns the copy
  // it owns.
  explicit HeldImage(QImage image) : TQtCanvas(nullptr), image_(std::move(image)) {}
  const QImage* Image() const override { return &image_; }

 private:
  QImage image_;
};

// Null when the source is not a Qt canvas backed by an image, so BitBlt and StretchBlt cannot
// record its pixels.
std::shared_ptr<HeldImage> Hold(TCanvas& source) {
  auto* q = dynamic_cast<TQtCanvas*>(&source);
  if (q == nullptr || q->Image() == nullptr) return nullptr;
  return std::make_shared<HeldImage>(q->Image()->copy());
}

// Text measured as the printer's canvas measures it: fonts in device pixels, unhinted.
template <class Work>
auto Measure(const TFont& font, Work work) {
  // The 1x1 probe gives DrawText a painter; design metrics make the sizes match the design-metrics
  // canvas EndDoc plays the pages on.
  QImage probe(1, 1, QImage::Format_RGB32);
  QPainter painter(&probe);
  TQtCanvas canvas(&painter);
  canvas.SetDesignMetrics(true);
  canvas.Font = font;
  return work(canvas);
}

// The same for extents and metrics, which a design-metrics canvas answers from its fonts
// alone, without painting anywhere.
template <class Work>
auto MeasureUnpainted(const TFont& font, Work work) {
  TQtCanvas canvas(nullptr);
  canvas.SetDesignMetrics(true);
  canvas.Font = font;
  return work(canvas);
}

}  // namespace

void TPageRecorder::StartPage(bool landscape, const QPageSize& size) {
  // Each page starts its pen position at the origin; the deque keeps earlier pages in place as
  // this one is added.
  pages_.push_back(Page{{}, landscape, size});
  pos_ = TPoint{0, 0};
}

void TPageRecorder::Play(const Page& page, TCanvas& canvas) {
  for (const Call& call : page.calls) call(canvas);
}

void TPageRecorder::Add(const Call& call) {
  // Calls before the first StartPage are dropped.
  if (pages_.empty()) return;
  TFont font = Font;
  TPen pen = Pen;
  TBrush brush = Brush;
  TBkMode bkMode = BkMode;
  TColor bkColor = BkColor;
  // The drawing state of this moment is set on the playback canvas before each call, so later
  // changes to Font, Pen or Brush here never reach calls already recorded.
  pages_.back().calls.push_back([=](TCanvas& c) {
    c.Font = font;
    c.Pen = pen;
    c.Brush = brush;
    c.BkMode = bkMode;
    c.BkColor = bkColor;
    call(c);
  });
}

void TPageRecorder::TextOut(int x, int y, std::string_view text) {
  // The text is copied, as the view may not outlive this call while the recorded call runs at
  // playback.
  std::string s(text);
  Add([=](TCanvas& c) { c.TextOut(x, y, s); });
  pos_ = {x + TextExtent(text).cx, y};
}

void TPageRecorder::TextRect(const TRect& r, int x, int y, std::string_view text) {
  std::string s(text);
  Add([=](TCanvas& c) { c.TextRect(r, x, y, s); });
}

int TPageRecorder::DrawText(std::string_view text, TRect& r, unsigned flags) {
  TRect measured = r;
  // Always measured now, so the height is returned at once; with DT_CALCRECT nothing is recorded
  // and r receives the measured box.
  int height = Measure(Font, [&](TCanvas& c) { return c.DrawText(text, measured, flags | DT_CALCRECT); });
  if (flags & DT_CALCRECT) {
    r = measured;
    return height;
  }
  std::string s(text);
  // Playback draws into a fresh copy of box each time, so every copy of the page starts from the
  // rectangle as recorded.
  TRect box = r;
  Add([=](TCanvas& c) {
    TRect drawn = box;
    c.DrawText(s, drawn, flags);
  });
  return height;
}

TSize TPageRecorder::TextExtent(std::string_view text) {
  return MeasureUnpainted(Font, [&](TCanvas& c) { return c.TextExtent(text); });
}

TTextMetric TPageRecorder::GetTextMetrics() {
  return MeasureUnpainted(Font, [](TCanvas& c) { return c.GetTextMetrics(); });
}

void TPageRecorder::FillRect(const TRect& r) {
  Add([=](TCanvas& c) { c.FillRect(r); });
}

void TPageRecorder::FrameRect(const TRect& r) {
  Add([=](TCanvas& c) { c.FrameRect(r); });
}

void TPageRecorder::Rectangle(const TRect& r) {
  Add([=](TCanvas& c) { c.Rectangle(r); });
}

void TPageRecorder::MoveTo(int x, int y) { pos_ = {x, y}; }

void TPageRecorder::LineTo(int x, int y) {
  TPoint from = pos_;
  Add([=](TCanvas& c) {
    c.MoveTo(from.X, from.Y);
    c.LineTo(x, y);
  });
  pos_ = {x, y};
}

void TPageRecorder::Polyline(const std::vector<TPoint>& points) {
  Add([=](TCanvas& c) { c.Polyline(points); });
  if (!points.empty()) pos_ = points.back();
}

void TPageRecorder::Polygon(const std::vector<TPoint>& points) {
  Add([=](TCanvas& c) { c.Polygon(points); });
}

void TPageRecorder::Ellipse(const TRect& r) {
  Add([=](TCanvas& c) { c.Ellipse(r); });
}

void TPageRecorder::InvertRect(const TRect& r) {
  Add([=](TCanvas& c) { c.InvertRect(r); });
}

void TPageRecorder::DrawFocusRect(const TRect& r) {
  Add([=](TCanvas& c) { c.DrawFocusRect(r); });
}

void TPageRecorder::RoundRect(const TRect& r, int cx, int cy) {
  Add([=](TCanvas& c) { c.RoundRect(r, cx, cy); });
}

void TPageRecorder::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  Add([=](TCanvas& c) { c.Arc(x1, y1, x2, y2, x3, y3, x4, y4); });
}

void TPageRecorder::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  Add([=](TCanvas& c) { c.Pie(x1, y1, x2, y2, x3, y3, x4, y4); });
}

void TPageRecorder::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  Add([=](TCanvas& c) { c.Chord(x1, y1, x2, y2, x3, y3, x4, y4); });
}

// The clip is kept in clip_ as well, so ClipRect answers without any playback.
void TPageRecorder::SetClipRect(const TRect& r) {
  clip_ = r;
  Add([=](TCanvas& c) { c.SetClipRect(r); });
}

void TPageRecorder::RemoveClip() {
  clip_ = TRect{0, 0, 32767, 32767};
  Add([](TCanvas& c) { c.RemoveClip(); });
}

// The pixels are kept with the call: the program may change its copy afterwards.
void TPageRecorder::StretchDIBits(const TRect& dest, const TDIBits& bits, TCopyMode mode) {
  // The shared copy is held by the recorded call, so copies of the call share one set of pixels.
  auto held = std::make_shared<TDIBits>(bits);
  Add([=](TCanvas& c) { c.StretchDIBits(dest, *held, mode); });
}

// Recorded pages have no pixels to read back, so a flood fill is never recorded.
void TPageRecorder::FloodFill(int, int, TColor, TFillStyle) {}  // a printer's pixels cannot be read

void TPageRecorder::BitBlt(int x, int y, int w, int h, TCanvas& source, int sx, int sy, TCopyMode mode) {
  auto held = Hold(source);
  // A source without an image drops the call, except DstInvert, which ignores the source: it plays
  // as InvertRect, e.g. x 5, y 5, w 10, h 20 inverts (5,5)-(15,25).
  if (held == nullptr && mode != TCopyMode::DstInvert) return;
  Add([=](TCanvas& c) {
    if (held != nullptr) c.BitBlt(x, y, w, h, *held, sx, sy, mode);
    else c.InvertRect(TRect{x, y, x + w, y + h});
  });
}

void TPageRecorder::StretchBlt(const TRect& dest, TCanvas& source, const TRect& sourceRect, TCopyMode mode) {
  auto held = Hold(source);
  if (held == nullptr && mode != TCopyMode::DstInvert) return;
  Add([=](TCanvas& c) {
    if (held != nullptr) c.StretchBlt(dest, *held, sourceRect, mode);
    else c.InvertRect(dest);
  });
}

}  // namespace platform
