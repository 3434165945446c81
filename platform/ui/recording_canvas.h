// A canvas that draws nothing and records every call as one line of text, for tests that
// check what a control paints ("FillRect 0,0,100,16 brush=#FFFFFF"). Text metrics come from a
// measuring canvas when one is given, else from a fixed cell of 8 x 16 pixels per character.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/canvas.h"

namespace platform {

class TRecordingCanvas : public TCanvas {
 public:
  explicit TRecordingCanvas(TCanvas* measure = nullptr) : measure_(measure) {}

  const std::vector<std::string>& Calls() const { return calls_; }
  void Clear() { calls_.clear(); }
  // Calls whose text starts with `prefix`.
  std::vector<std::string> CallsStartingWith(std::string_view prefix) const;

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
  void BitBlt(int x, int y, int w, int h, TCanvas& source, int sx, int sy,
              TCopyMode mode) override;
  void StretchDIBits(const TRect& dest, const TDIBits& bits, TCopyMode mode) override;
  void FloodFill(int x, int y, TColor color, TFillStyle style) override;
  void StretchBlt(const TRect& dest, TCanvas& source, const TRect& sourceRect,
                  TCopyMode mode) override;

 private:
  void RecordCurve(const char* kind, const int (&p)[8], bool filled);
  void Record(std::string line);
  std::string PenText() const;
  std::string BrushText() const;
  std::string FontText() const;

  TCanvas* measure_;
  std::vector<std::string> calls_;
  TRect clip_{0, 0, 32767, 32767};
  TPoint pos_;
};

// "#RRGGBB" of a colour (system colours resolved).
std::string ColorText(TColor c);
std::string RectText(const TRect& r);

}  // namespace platform
