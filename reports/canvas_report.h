// TCanvasReport: the report that really draws. Every text and drawing operation of
// TBaseReport is converted to device pixels and drawn on a canvas: the printer's (the
// printer report), a page bitmap (the preview) or whatever canvas an output supplies.
//
// Text is placed by the line's top, baseline and bottom: superscript text has its baseline
// halfway between the line's top and its baseline, subscript text its bottom one pixel
// below the line's bottom, other text follows the font's vertical alignment. Text with
// formatting codes is measured without them and drawn piece by piece, each code applied
// where it stands. Ruled lines go through the report's merging and are drawn at the end of
// the page.
#pragma once

#include "reports/base_report.h"

namespace reports {

// Rectangle frame modes: how the pen's width sits on the given edges.
enum TFrameMode : unsigned char { fmInside = 0, fmSplit = 1, fmOutside = 2 };

class TCanvasReport : public TBaseReport {
 public:
  explicit TCanvasReport(platform::TComponent* owner) : TBaseReport(owner) {}

  void PrintCenter(const std::string& text, double x, double y) override;
  void PrintLeft(const std::string& text, double x, double y) override;
  void PrintRight(const std::string& text, double x, double y) override;
  void PrintBlock(const std::string& text, double x, double width) override;
  void TabRectangle(double x1, double y1, double x2, double y2) override;

  void Arc(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) override;
  void Chord(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) override;
  void DrawFocusRect(double x1, double y1, double x2, double y2) override;
  void Ellipse(double x1, double y1, double x2, double y2) override;
  void FillRect(double x1, double y1, double x2, double y2) override;
  void FrameRect(double x1, double y1, double x2, double y2) override;
  void LineTo(double x, double y) override;
  void MoveTo(double x, double y) override;
  void Pie(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) override;
  void Polygon(const std::vector<platform::TPoint>& points) override;
  void Polyline(const std::vector<platform::TPoint>& points) override;
  void Rectangle(double x1, double y1, double x2, double y2) override;
  void RoundRect(double x1, double y1, double x2, double y2, double w, double h) override;
  void TextRect(double x1, double y1, double x2, double y2, double x, double y,
                const std::string& text) override;
  void PrintData(const std::string& data) override;
  void BrushCopy(double x1, double y1, double x2, double y2, const TReportBitmap& bitmap,
                 const platform::TRect& source, platform::TColor color) override;
  void CopyRect(double x1, double y1, double x2, double y2, platform::TCanvas& source,
                const platform::TRect& sourceRect) override;
  void Draw(double x, double y, const TReportBitmap& bitmap) override;
  void StretchDraw(double x1, double y1, double x2, double y2, const TReportBitmap& bitmap) override;
  void FloodFill(double x, double y, platform::TColor color, platform::TFillStyle style) override;
  void PrintBitmap(double x, double y, double scaleX, double scaleY, const TReportBitmap& bitmap) override;
  void PrintBitmapRect(double x1, double y1, double x2, double y2, const TReportBitmap& bitmap) override;
  void NewPage() override;

 protected:
  // Tells the output whether the page just begun produces output, and re-reads its metrics.
  virtual void StartOutputPage(bool produces);
  // The device pixel that text set on the baseline or the line's bottom stands below it.
  virtual int TextDrop() const { return 1; }
  // The pixel row of the current line's baseline.
  virtual int BaselineRow() const { return YDIn(YPosIn()); }

 private:
  enum class Align { Left, Center, Right };
  // Draws plain text with the report's font at device x on the current line.
  int TextOutAt(const std::string& text, int x, Align align);
  void PrintAligned(const std::string& text, double x, double y, Align align);
  void PrintCoded(const std::string& text, int x);
  platform::TRect DeviceRect(double x1, double y1, double x2, double y2) const;
  platform::TRect PenAdjusted(double x1, double y1, double x2, double y2) const;
  bool BeginDraw();
  platform::TCopyMode BitmapMode() const;
  void ArcShape(int kind, double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                double y4);

  double penX_ = 0, penY_ = 0;  // inches, with the origin
};

}  // namespace reports
