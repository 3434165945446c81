// Grid pens and table colours (see table_colors.h).
#include "controls/ui/table_colors.h"

#include <map>
#include <string>

namespace controls {

using namespace platform;

// Unlike the setters, notifies once even when every value was already equal.
void TOvcGridPen::Assign(const TOvcGridPen& o) {
  normal_ = o.normal_;
  second_ = o.second_;
  effect_ = o.effect_;
  style_ = o.style_;
  if (OnChange) OnChange();
}

// Takes off the pixels DrawCellLines paints: geBoth on Left 0, Top 0, Right 50, Bottom 20 gives
// Right 49, Bottom 19; ge3D also moves Left and Top in by one.
TRect TOvcGridPen::Inside(const TRect& r) const {
  TRect x = r;
  switch (effect_) {
    case TGridEffect::geVertical: --x.Right; break;
    case TGridEffect::geHorizontal: --x.Bottom; break;
    case TGridEffect::geBoth: --x.Right, --x.Bottom; break;
    case TGridEffect::ge3D: ++x.Left, ++x.Top, --x.Right, --x.Bottom; break;
    default: break;
  }
  return x;
}

void TOvcGridPen::DrawCellLines(TCanvas& c, const TRect& r, TColor tableColor) const {
  if (effect_ == TGridEffect::geNone) return;
  c.Brush.Color = tableColor;
  c.BkColor = tableColor;
  c.Pen.Style = style_;
  c.Pen.Width = 1;
  c.Pen.Mode = TPenMode::pmCopy;
  if (effect_ == TGridEffect::ge3D) {
    c.Pen.Color = second_;
    // The highlight runs up the left edge from two pixels above the bottom, then along the top,
    // leaving the bottom-left corner to the normal line.
    c.Polyline({{r.Left, r.Bottom - 2}, {r.Left, r.Top}, {r.Right - 1, r.Top}});
  }
  c.Pen.Color = normal_;
  // The right edge is drawn for every effect but geHorizontal, the bottom for every effect but
  // geVertical, so ge3D and geBoth get both.
  if (effect_ != TGridEffect::geHorizontal) {
    c.MoveTo(r.Right - 1, r.Top);
    c.LineTo(r.Right - 1, r.Bottom);
  }
  if (effect_ != TGridEffect::geVertical) {
    c.MoveTo(r.Left, r.Bottom - 1);
    c.LineTo(r.Right, r.Bottom - 1);
  }
}

// These setters run before any OnChange is set, so they send no notice.
TOvcGridPenSet::TOvcGridPenSet() {
  NormalGrid.SetStyle(TPenStyle::psDot);
  LockedGrid.SetEffect(TGridEffect::ge3D);
  CellWhenFocused.SetNormalColor(clBlack);
  CellWhenUnfocused.SetNormalColor(clBlack);
  CellWhenUnfocused.SetStyle(TPenStyle::psDash);
}

void TOvcGridPenSet::Assign(const TOvcGridPenSet& o) {
  NormalGrid.Assign(o.NormalGrid);
  LockedGrid.Assign(o.LockedGrid);
  CellWhenFocused.Assign(o.CellWhenFocused);
  CellWhenUnfocused.Assign(o.CellWhenUnfocused);
}

void TOvcGridPenSet::SetOnChange(const std::function<void()>& h) {
  // All four pens share one handler, replacing whatever each had.
  for (TOvcGridPen* p : {&NormalGrid, &LockedGrid, &CellWhenFocused, &CellWhenUnfocused}) p->OnChange = h;
}

bool TOvcTableColors::Set(const std::string& name, TColor c) {
  // The name table is built on each call and maps a name to a member pointer; an unchanged value
  // answers true without notifying.
  const std::map<std::string, TColor TOvcTableColors::*> fields = {
      {"Locked", &TOvcTableColors::Locked}, {"LockedText", &TOvcTableColors::LockedText},
      {"ActiveFocused", &TOvcTableColors::ActiveFocused}, {"ActiveFocusedText", &TOvcTableColors::ActiveFocusedText},
      {"ActiveUnfocused", &TOvcTableColors::ActiveUnfocused},
      {"ActiveUnfocusedText", &TOvcTableColors::ActiveUnfocusedText}, {"Editing", &TOvcTableColors::Editing},
      {"EditingText", &TOvcTableColors::EditingText}, {"Selected", &TOvcTableColors::Selected},
      {"SelectedText", &TOvcTableColors::SelectedText},
  };
  auto it = fields.find(name);
  if (it == fields.end()) return false;
  if (this->*(it->second) == c) return true;
  this->*(it->second) = c;
  if (OnChange) OnChange();
  return true;
}

void TOvcTableColors::Assign(const TOvcTableColors& o) {
  // Copy assignment would take the other object's handler too, so this object's handler is saved
  // and put back before the single notice.
  auto h = OnChange;
  *this = o;
  OnChange = h;
  if (OnChange) OnChange();
}

}  // namespace controls
