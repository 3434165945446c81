// Qt side of the layer only: a canvas that keeps a print job's pages as lists of drawing
// calls, so that the printer can put out the pages in range, in collated or uncollated
// copies, each with its own orientation and paper, once the job ends. Measuring answers at
// once, with the same fonts the printer's canvas uses; a memory bitmap drawn onto a page is
// copied when it is drawn, so the program may change it afterwards.
#pragma once

#include <QImage>
#include <QPageSize>

#include <deque>
#include <functional>
#include <vector>

#include "platform/ui/qt_internal.h"

namespace platform {

class TPageRecorder : public TCanvas {
 public:
  using Call = std::function<void(TCanvas&)>;
  struct Page {
    std::vector<Call> calls;
    bool landscape = false;
    QPageSize size;
  };

  // Starts the next page with its orientation and paper.
  void StartPage(bool landscape, const QPageSize& size);
  std::deque<Page>& Pages() { return pages_; }
  // Draws the calls of `page` on `canvas`.
  static void Play(const Page& page, TCanvas& canvas);

  void TextOut(int x, int y, std::string_view text) override;
  void TextRect(const TRect& r, int x, int y, std::string_view text) override;
  int DrawText(std::string_view text, TRect& r, unsigned flags) override;
  TSize TextExtent(std::string_view text) override;
  TTextMetric GetTextMetrics() override;
  void FillRect(const TRect& r) override;
  void FrameRect(const TRect& r) override;
  void Rectangle(const TRect& r) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Polyline(const std::vector<TPoint>& points) override;
  void Polygon(const std::vector<TPoint>& points) override;
  void Ellipse(const TRect& r) override;
  void InvertRect(const TRect& r) override;
  void DrawFocusRect(const TRect& r) override;
  void RoundRect(const TRect& r, int cx, int cy) override;
  void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
  void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
  void Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
  void SetClipRect(const TRect& r) override;
  void RemoveClip() override;
  TRect ClipRect() const override { return clip_; }
  void StretchDIBits(const TRect& dest, const TDIBits& bits, TCopyMode mode) override;
  void FloodFill(int x, int y, TColor color, TFillStyle style) override;
  void BitBlt(int x, int y, int w, int h, TCanvas& source, int sx, int sy,
              TCopyMode mode) override;
  void StretchBlt(const TRect& dest, TCanvas& source, const TRect& sourceRect,
                  TCopyMode mode) override;

 private:
  // Keeps `call` with the drawing state of this moment.
  void Add(const Call& call);
  std::deque<Page> pages_;  // pages stay where they are as more are added
  TPoint pos_;
  TRect clip_{0, 0, 32767, 32767};
};

}  // namespace platform
