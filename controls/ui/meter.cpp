// The progress meter (see meter.h).
#include "controls/ui/meter.h"

#include <algorithm>

#include "platform/ui/bitmap.h"

namespace controls {

using namespace platform;

// New meters start 200 x 24 pixels.
TOvcCustomMeter::TOvcCustomMeter(TComponent* owner) : TOvcBase(owner) { SetBounds(0, 0, 200, 24); }

void TOvcCustomMeter::SetPercent(int value) {
  // The value is clamped to 0..100 before narrowing, so -5 becomes 0 and 250 becomes 100 instead
  // of wrapping. The text is rebuilt every time, but Change redraws only when the percent differs.
  uint8_t p = static_cast<uint8_t>(std::clamp(value, 0, 100));
  percentText_ = std::to_string(p) + "%";
  Change(percent_, p);
}

// Used pixels are percent * extent / 100 in integer arithmetic. Under 3 pixels nothing is shown as
// used; at or past the full extent there is no divider. Otherwise used is capped at extent - 3 and
// one pixel is kept for the divider: 33% of 200 gives {66, 133}, since 66 + 1 + 133 = 200, while
// 2% of 100 gives {0, 100}.
TOvcCustomMeter::Extents TOvcCustomMeter::Split(int percent, int extent) {
  int used = percent * extent / 100;
  if (used < 3) return {0, extent};
  if (used >= extent) return {extent, 0};
  used = std::min(used, extent - 3);
  return {used, extent - used - 1};
}

void TOvcCustomMeter::Paint() {
  int w = ClientWidth(), h = ClientHeight();
  if (w <= 0 || h <= 0) return;
  TBitmap picture(w, h);
  picture.Canvas().Font = Font();
  PaintMeter(picture.Canvas(), w, h);
  Canvas()->BitBlt(0, 0, w, h, picture.Canvas(), 0, 0);
}

void TOvcCustomMeter::PaintMeter(TCanvas& c, int w, int h) {
  // The second, inner shadow line is drawn only when both sides exceed 5 pixels.
  bool doubleEdges = w > 5 && h > 5;
  bool horizontal = orientation_ == TMeterOrientation::moHorizontal;
  Extents e = Split(percent_, horizontal ? w : h);
  c.Pen.Style = TPenStyle::psSolid;
  c.Pen.Mode = TPenMode::pmCopy;
  c.Pen.Width = 1;
  c.Brush.Style = TBrushStyle::bsSolid;
  // The percentage text is drawn over the bar without a background box.
  c.BkMode = TBkMode::Transparent;
  // Horizontal meters fill from the left; vertical ones fill from the bottom.
  if (horizontal) PaintHorizontal(c, w, h, e, doubleEdges);
  else PaintVertical(c, w, h, e, doubleEdges);
  if (!showPercent_) return;
  c.Font = Font();
  c.Brush.Style = TBrushStyle::bsClear;
  TSize size = c.TextExtent(percentText_);
  // The text is centred both ways in the meter.
  c.TextOut((w - size.cx) / 2, (h - size.cy) / 2, percentText_);
}

// Draws the used part on the left with its shadow along the left and top edges, the divider in
// column e.used, and the unused fill from e.used + 1 to the right edge.
void TOvcCustomMeter::PaintHorizontal(TCanvas& c, int w, int h, Extents e, bool doubleEdges) {
  if (e.used > 0) {
    c.Brush.Color = usedColor_;
    c.FillRect(TRect{0, 0, e.used, h});
    c.Pen.Color = usedShadow_;
    c.Polyline({{0, h - 1}, {0, 0}, {e.used, 0}});
    if (doubleEdges) c.Polyline({{1, h - 2}, {1, 1}, {e.used, 1}});
  }
  if (e.unused == 0) return;
  c.Pen.Color = dividerColor_;
  c.MoveTo(e.used, 0);
  c.LineTo(e.used, h);
  c.Brush.Color = unusedColor_;
  c.FillRect(TRect{e.used + 1, 0, w, h});
  c.Pen.Color = unusedShadow_;
  c.MoveTo(e.used + 1, 0);
  c.LineTo(w, 0);
  if (doubleEdges) {
    c.MoveTo(e.used + 1, 1);
    c.LineTo(w, 1);
  }
}

// Draws the unused part on top, its divider at row e.unused, and the used part below it. The used
// part starts at row 0 when nothing is unused, otherwise one row below the divider.
void TOvcCustomMeter::PaintVertical(TCanvas& c, int w, int h, Extents e, bool doubleEdges) {
  if (e.unused > 0) {
    c.Brush.Color = unusedColor_;
    c.FillRect(TRect{0, 0, w, e.unused});
    c.Pen.Color = unusedShadow_;
    c.Polyline({{0, e.unused - 1}, {0, 0}, {w, 0}});
    if (doubleEdges) c.Polyline({{1, e.unused - 1}, {1, 1}, {w, 1}});
    c.Pen.Color = dividerColor_;
    c.MoveTo(0, e.unused);
    c.LineTo(w, e.unused);
  }
  if (e.used == 0) return;
  int top = e.unused == 0 ? 0 : e.unused + 1;
  c.Brush.Color = usedColor_;
  c.FillRect(TRect{0, top, w, h});
  c.Pen.Color = usedShadow_;
  c.MoveTo(0, top);
  c.LineTo(0, h);
  if (doubleEdges) {
    c.MoveTo(1, top);
    c.LineTo(1, h);
  }
}

namespace {
// Only the two exact enumerator names are accepted; any other name throws.
TMeterOrientation OrientationFromName(const std::string& name) {
  if (name == "moHorizontal") return TMeterOrientation::moHorizontal;
  if (name == "moVertical") return TMeterOrientation::moVertical;
  throw EFormLayoutError("unknown meter orientation " + name);
}
}  // namespace

// Each property goes through its setter, so the meter redraws only when a value changes; other
// names go to TOvcBase.
bool TOvcCustomMeter::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "DividerColor") SetDividerColor(LayoutColor(v));
  else if (name == "Orientation") SetOrientation(OrientationFromName(LayoutIdent(v)));
  else if (name == "Percent") SetPercent(LayoutInt(v));
  else if (name == "ShowPercent") SetShowPercent(LayoutBool(v));
  else if (name == "UsedColor") SetUsedColor(LayoutColor(v));
  else if (name == "UsedShadow") SetUsedShadow(LayoutColor(v));
  else if (name == "UnusedColor") SetUnusedColor(LayoutColor(v));
  else if (name == "UnusedShadow") SetUnusedShadow(LayoutColor(v));
  else return TOvcBase::SetLayoutProperty(name, v, events);
  return true;
}

// Guarded by a local flag so the classes are registered once.
void RegisterMeterClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterComponentClass("TOvcController", [](TComponent* owner) { return new TOvcController(owner); });
  RegisterComponentClass("TOvcMeter", [](TComponent* owner) { return new TOvcMeter(owner); });
}

}  // namespace controls
