// The data table's grid pens (normal and locked grid lines, the active-cell frame with and
// without the focus) and its colours for locked, active, edited and selected cells. Each
// writer stores a changed value and tells the change handler (the table repaints).
#pragma once

#include <functional>

#include "platform/ui/canvas.h"

namespace controls {

enum class TGridEffect { geNone, geVertical, geHorizontal, geBoth, ge3D };

class TOvcGridPen {
 public:
  platform::TColor NormalColor() const { return normal_; }
  platform::TColor SecondColor() const { return second_; }
  TGridEffect Effect() const { return effect_; }
  platform::TPenStyle Style() const { return style_; }
  void SetNormalColor(platform::TColor c) { Change(normal_, c); }
  void SetSecondColor(platform::TColor c) { Change(second_, c); }
  void SetEffect(TGridEffect e) { Change(effect_, e); }
  void SetStyle(platform::TPenStyle s) { Change(style_, s); }
  void Assign(const TOvcGridPen& other);
  std::function<void()> OnChange;

  // The grid lines of one cell: right and bottom edges (one pixel inside) in NormalColor,
  // with ge3D also the left and top edges in SecondColor.
  void DrawCellLines(platform::TCanvas& c, const platform::TRect& r, platform::TColor tableColor) const;
  // The rectangle an editor or frame may use without covering the grid lines.
  platform::TRect Inside(const platform::TRect& r) const;

 private:
  template <class T>
  void Change(T& field, T v) {
    if (field == v) return;
    field = v;
    if (OnChange) OnChange();
  }
  platform::TColor normal_ = platform::clBtnShadow;
  platform::TColor second_ = platform::clBtnHighlight;
  TGridEffect effect_ = TGridEffect::geBoth;
  platform::TPenStyle style_ = platform::TPenStyle::psSolid;
};

class TOvcGridPenSet {
 public:
  TOvcGridPenSet();
  TOvcGridPen NormalGrid, LockedGrid, CellWhenFocused, CellWhenUnfocused;
  void Assign(const TOvcGridPenSet& other);
  void SetOnChange(const std::function<void()>& handler);
};

class TOvcTableColors {
 public:
  platform::TColor Locked = platform::clBtnFace;
  platform::TColor LockedText = platform::clWindowText;
  platform::TColor ActiveFocused = platform::clHighlight;
  platform::TColor ActiveFocusedText = platform::clHighlightText;
  platform::TColor ActiveUnfocused = platform::clHighlight;
  platform::TColor ActiveUnfocusedText = platform::clHighlightText;
  platform::TColor Editing = platform::clBtnFace;
  platform::TColor EditingText = platform::clWindowText;
  platform::TColor Selected = platform::clHighlight;
  platform::TColor SelectedText = platform::clHighlightText;
  // Sets one colour by name ("ActiveFocused" ...); false for an unknown name.
  bool Set(const std::string& name, platform::TColor c);
  void Assign(const TOvcTableColors& other);
  std::function<void()> OnChange;
};

}  // namespace controls
