// More standard controls of the class library, for the program's forms (TImage is in
// image.h): TShape (rectangle, square, rounded ones,
// ellipse, circle with a pen and a brush), TScrollBox (a bordered area whose children scroll
// with its bars), TRadioGroup (a group box of radio buttons made from its Items) and
// TStringGrid (a table of texts with fixed heading row and column).
//
// Layout properties, beyond those of every control:
//   TShape       Shape = stRectangle | stSquare | stRoundRect | stRoundSquare | stEllipse |
//                stCircle, Pen.Color, Pen.Width, Pen.Style, Pen.Mode, Brush.Color, Brush.Style
//   TScrollBox   BorderStyle, AutoScroll, HorzScrollBar.* and VertScrollBar.* (Range,
//                Position, Increment, Visible, Tracking)
//   TRadioGroup  Items.Strings, ItemIndex, Columns, OnClick
//   TStringGrid  ColCount, RowCount, FixedCols and FixedRows (0 or 1: the heading column and
//                row), DefaultColWidth, DefaultRowHeight, Options (goFixedVertLine,
//                goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goRowSelect,
//                goEditing, goTabs, goAlwaysShowEditor, goThumbTracking, goColSizing,
//                goColMoving, goDrawFocusSelected), ScrollBars, OnSelectCell, OnSetEditText
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/bitmap.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/stringlist.h"

namespace platform {

enum class TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TGraphicControl {
 public:
  explicit TShape(TComponent* owner);
  TShapeType Shape() const { return shape_; }
  void SetShape(TShapeType s);
  const TPen& Pen() const { return pen_; }
  void SetPen(const TPen& p);
  const TBrush& Brush() const { return brush_; }
  void SetBrush(const TBrush& b);
  // Draws the shape into the control's rectangle (0, 0, Width, Height) on `canvas`.
  void PaintOn(TCanvas& canvas) const;
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;

 private:
  TShapeType shape_ = TShapeType::stRectangle;
  TPen pen_;
  TBrush brush_;
};

class TScrollBox;

// One of a scroll box's bars. Range is the extent of the scrolled area (0: as far as the
// children reach); Position how far it is scrolled; Increment the step of the bar's arrows.
class TScrollBoxBar {
 public:
  int Position() const { return position_; }
  void SetPosition(int p);
  int Range() const { return range_; }
  void SetRange(int r);
  int Increment = 8;
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  // The thumb scrolls the area while it is dragged.
  bool Tracking = false;
  // The largest position (0 when all of the range shows).
  int MaxPosition() const;
  bool IsShowing() const;

 private:
  friend class TScrollBox;
  TScrollBoxBar(TScrollBox* box, bool horizontal) : box_(box), horizontal_(horizontal) {}
  TScrollBox* box_;
  bool horizontal_;
  int position_ = 0;
  int range_ = 0;
  bool visible_ = true;
};

// A scroll box moves its children when it scrolls (their Left and Top change), as the class
// library does; its client area lies inside its border and its bars.
class TScrollBox : public TWinControl {
 public:
  explicit TScrollBox(TComponent* owner);
  ~TScrollBox() override;
  TScrollBoxBar& HorzScrollBar() { return horz_; }
  TScrollBoxBar& VertScrollBar() { return vert_; }
  const TScrollBoxBar& HorzScrollBar() const { return horz_; }
  const TScrollBoxBar& VertScrollBar() const { return vert_; }
  // Moves every child by (dx, dy).
  void ScrollBy(int dx, int dy);
  // Scrolls so that the child shows whole (as far as it fits).
  void ScrollInView(TControl* child);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle s);
  bool AutoScroll = true;

  TRect ClientRect() const override;
  TPoint ClientOffset() const override;
  void ChildBoundsChanged(TControl* child) override;
  QWidget* ChildHost() const override;
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;
  void Loaded() override;
  // Shows, hides and sizes the bars for the range and the client size.
  void UpdateBars();
  // The thickness of a bar (the width of the vertical one) and the client area's size with
  // neither bar showing.
  int BarThickness() const;
  TSize ClientSizeWithoutBars() const;

 protected:
  void BoundsChanged() override;
  LRESULT DialogCode(WPARAM) const override { return 0; }

 private:
  friend class TScrollBoxBar;
  int Extent(bool horizontal) const;
  TScrollBoxBar horz_{this, true};
  TScrollBoxBar vert_{this, false};
  TBorderStyle borderStyle_ = TBorderStyle::bsSingle;
  bool updating_ = false;
};

class TRadioGroup : public TWinControl {
 public:
  explicit TRadioGroup(TComponent* owner);
  ~TRadioGroup() override;
  TStringList& Items() { return items_; }
  // The checked button's index, or -1. Changing it runs OnClick.
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int i);
  int Columns() const { return columns_; }
  void SetColumns(int n);
  void SetCaption(const std::string& text) override;
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;
  void Loaded() override;
  // Qt side of the layer and tests: the button of item `i`.
  QWidget* Button(int i) const;

 protected:
  void BoundsChanged() override;
  void ApplyFont() override;

 private:
  void MakeButtons();
  void ArrangeButtons();
  TStringList items_;
  int itemIndex_ = -1;
  int columns_ = 1;
  std::vector<QWidget*> buttons_;
};

enum TGridOption : unsigned {
  goFixedVertLine = 1 << 0,
  goFixedHorzLine = 1 << 1,
  goVertLine = 1 << 2,
  goHorzLine = 1 << 3,
  goRangeSelect = 1 << 4,
  goDrawFocusSelected = 1 << 5,
  goColSizing = 1 << 6,
  goRowSelect = 1 << 7,
  goEditing = 1 << 8,
  goTabs = 1 << 9,
  goAlwaysShowEditor = 1 << 10,
  goThumbTracking = 1 << 11,
  // A column's heading dragged elsewhere takes the column's cells, heading and width along.
  goColMoving = 1 << 12,
};
using TGridOptions = unsigned;

using TSelectCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;
using TSetEditEvent = std::function<void(TObject* Sender, int ACol, int ARow, const std::string& Value)>;

// A table of texts. Cells(col, row) counts the fixed heading row and column as 0 when
// there are some, as the class library does.
class TStringGrid : public TWinControl {
 public:
  explicit TStringGrid(TComponent* owner);
  int ColCount() const { return colCount_; }
  int RowCount() const { return rowCount_; }
  void SetColCount(int n);
  void SetRowCount(int n);
  int FixedCols() const { return fixedCols_; }
  int FixedRows() const { return fixedRows_; }
  void SetFixedCols(int n);  // 0 or 1
  void SetFixedRows(int n);  // 0 or 1
  std::string Cells(int col, int row) const;
  void SetCells(int col, int row, const std::string& text);
  int ColWidths(int col) const;
  void SetColWidths(int col, int width);
  void SetDefaultColWidth(int width);
  void SetDefaultRowHeight(int height);
  TGridOptions Options() const { return options_; }
  void SetOptions(TGridOptions o);
  // The focused cell.
  int Col() const;
  int Row() const;
  void SetCell(int col, int row);
  // Stores a cell edit in progress (its text goes to the cell and to OnSetEditText) and
  // closes the editor. A command that reads the cells calls it first: a button pressed
  // by its accelerator, or a menu, leaves the editor open.
  void EndEdit();
  TSelectCellEvent OnSelectCell;
  TSetEditEvent OnSetEditText;
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;

 protected:
  // The grid takes the arrows and typing, and Tab with goTabs.
  LRESULT DialogCode(WPARAM key) const override;

 private:
  void Resize();
  // Moves data column `from` (0 = the first cell column) to `to`, the others closing up.
  void MoveColumn(int from, int to);
  int colCount_ = 5, rowCount_ = 5, fixedCols_ = 1, fixedRows_ = 1;
  TGridOptions options_ = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
  bool syncing_ = false;
};

// Registers the classes of this header (done with the standard classes).
void RegisterExtraClasses();

}  // namespace platform
