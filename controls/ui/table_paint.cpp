// The data table's redraw lock, cell-exact invalidation, scrolling of the window content
// and painting of cells, grid lines, the unused area and the active-cell frame.
#include <algorithm>

#include "controls/ui/table.h"

namespace controls {

using namespace platform;

// --- Redraw lock and invalidation ---------------------------------------------------------

void TOvcTable::SetRedrawEnabled(bool enable) {
  if (!enable) {
    // The lock nests: only the first disable (count going from 0 to 1) hides an open editor, and
    // later disables just count.
    if (++lockCount_ == 1 && HandleAllocated()) HideEditorForLock();
    return;
  }
  // Only the enable that balances the first disable does the deferred work; inner enables return
  // here.
  if (--lockCount_ > 0) return;
  // Resetting to 0 keeps an enable without a matching disable from leaving the count negative.
  lockCount_ = 0;
  // The order matters: scroll bars held back by UpdateScrollBars come first, then the collected
  // cells are repainted, then the editor returns over its cell's new place.
  if (scrollPending_) UpdateScrollBars();
  FlushInvalidCells();
  ShowEditorAfterLock();
}

// An open editor is hidden while the table changes under it (scrolling, moving rows), so it
// never shows over the wrong cell; the table holds the focus meanwhile.
void TOvcTable::HideEditorForLock() {
  if (editingCell_ == nullptr || hiddenEdit_) return;
  TWinControl* editor = editingCell_->Editor();
  if (editor == nullptr) return;
  editorHadFocus_ = editor->Focused();
  // The editor gets the focus back as it was, its caret where the typing stopped.
  if (auto* field = dynamic_cast<TOvcBaseEntryField*>(editor); field != nullptr && editorHadFocus_)
    field->HoldThroughFocusLoss(true);
  // The cell under the editor is queued for repaint so its own content shows once the editor is
  // gone.
  InvalidateCell(activeRow_, activeCol_);
  editingCell_->EditHide();
  hiddenEdit_ = true;
  // The table takes the focus so it does not move to another control while the editor is hidden.
  if (editorHadFocus_ && CanFocus()) SetFocus();
}

// The editor comes back on its cell where the cell now stands; while the cell is out of
// view it stays hidden and comes back when a later change shows the cell again.
void TOvcTable::ShowEditorAfterLock() {
  if (!hiddenEdit_ || editingCell_ == nullptr || !HandleAllocated()) return;
  const TRect cell = CellRect(activeRow_, activeCol_);
  // An empty rect means the active cell is out of view; hiddenEdit_ stays true so a later unlock
  // tries again.
  if (cell.IsEmpty()) return;
  // The editor fits inside the cell's normal grid lines; the handler may adjust that rect before
  // the move.
  TRect r = GridPenSet.NormalGrid.Inside(cell);
  TOvcTblEditorStyle style = TOvcTblEditorStyle::tesNormal;
  if (!Quiet() && OnSizeCellEditor) OnSizeCellEditor(this, activeRow_, activeCol_, r, style);
  editingCell_->EditMove(r);
  hiddenEdit_ = false;
  TWinControl* editor = editingCell_->Editor();
  if (editorHadFocus_ && editor != nullptr && editor->CanFocus()) editor->SetFocus();
}

void TOvcTable::FlushInvalidCells() {
  // While locked, the cells stay queued; SetRedrawEnabled flushes them when the lock ends.
  if (!HandleAllocated() || lockCount_ > 0) return;
  // With the whole area marked, one invalidation of the full client replaces the per-cell rects.
  if (invalid_.WholeArea()) {
    InvalidateRect(Handle(), nullptr);
  } else {
    for (const TOvcCellNum& c : invalid_.Cells()) {
      const TRect r = CellRect(c.Row, c.Col);
      // A queued cell that has since scrolled out of view gives an empty rect and is skipped.
      if (!r.IsEmpty()) InvalidateRect(Handle(), &r);
    }
  }
  invalid_.Clear();
}

void TOvcTable::InvalidateCell(int32_t row, int32_t col) {
  // Cells outside the visible row or column lists are not queued, since they have no place on
  // screen.
  if (VisibleRowIndex(row) < 0 || VisibleColIndex(col) < 0) return;
  invalid_.AddCell(row, col);
  if (lockCount_ == 0) FlushInvalidCells();
}

void TOvcTable::InvalidateRow(int32_t row) {
  if (VisibleRowIndex(row) < 0) return;
  for (const VisibleEntry& c : visCols_) invalid_.AddCell(row, c.Num);
  if (lockCount_ == 0) FlushInvalidCells();
}

void TOvcTable::InvalidateColumn(int32_t col) {
  if (VisibleColIndex(col) < 0) return;
  for (const VisibleEntry& r : visRows_) invalid_.AddCell(r.Num, col);
  if (lockCount_ == 0) FlushInvalidCells();
}

void TOvcTable::InvalidateTable() {
  for (const VisibleEntry& r : visRows_)
    for (const VisibleEntry& c : visCols_) invalid_.AddCell(r.Num, c.Num);
  // Besides the cells, the whole area is marked, so the unused area around them repaints too.
  invalid_.MarkAll();
  if (lockCount_ == 0) FlushInvalidCells();
}

// --- Scrolling the content ------------------------------------------------------------------

void TOvcTable::SetTopLeftCell(int32_t row, int32_t col) {
  // The std::max keeps the clamp range valid when lastTopRow_ is below lockedRows_: with 2 locked
  // rows and lastTopRow_ 1, the range is [2,2].
  row = std::clamp(row, lockedRows_, std::max(lockedRows_, lastTopRow_));
  col = std::clamp(col, lockedCols_, std::max(lockedCols_, lastLeftCol_));
  if (row < RowLimit()) row = ClampRow(row);
  if (col < ColCount()) col = ClampCol(col);
  if (!Quiet() && OnTopLeftCellChanging) OnTopLeftCellChanging(this, row, col);
  if (row == topRow_ && col == leftCol_) return;
  // Without a window handle there is nothing to scroll or repaint, so only the fields change.
  if (!HandleAllocated()) {
    topRow_ = row;
    leftCol_ = col;
    return;
  }
  // The lock gathers the invalidations of both scroll steps into one flush and hides the editor
  // while the cells move.
  SetRedrawEnabled(false);
  if (row != topRow_) ScrollRows(row);
  if (col != leftCol_) ScrollCols(col);
  SetRedrawEnabled(true);
  UpdateScrollBars();
  if (!Quiet() && OnTopLeftCellChanged) OnTopLeftCellChanged(this, topRow_, leftCol_);
}

void TOvcTable::ScrollRows(int32_t newTop) {
  // The old layout is copied before BuildVisibleRows replaces it, because the pixel shift is
  // measured against it.
  const std::vector<VisibleEntry> old = visRows_;
  const int32_t oldEnd = visRowsEnd_;
  // The new top's index is looked up in the old layout; it is 0 or more when scrolling down within
  // the screen.
  const int oldIndex = VisibleRowIndex(newTop);
  topRow_ = newTop;
  BuildVisibleRows();
  const int lockedCount = static_cast<int>(std::count_if(old.begin(), old.end(), [&](const VisibleEntry& e) { return e.Num < lockedRows_; }));
  // lockedBottom is the y where the scrollable rows begin: the old offset of the first unlocked
  // row, or the old end when every shown row was locked.
  const int32_t lockedBottom = lockedCount < static_cast<int>(old.size()) ? old[static_cast<size_t>(lockedCount)].Offset : oldEnd;
  const int newIndex = VisibleRowIndex(newTop);
  // A move by less than a screen shifts the pixels and repaints only the rows uncovered.
  int32_t dy = 0;
  // Scrolling down: if lockedBottom is 20 and the new top stood at 80, dy is 60 and the content
  // moves up 60 pixels.
  if (oldIndex >= 0) dy = old[static_cast<size_t>(oldIndex)].Offset - lockedBottom;
  else if (newIndex >= 0 && lockedCount < static_cast<int>(old.size())) {
    // The first unlocked row shown before, where it stands now. A table so short that it
    // showed only its locked rows had none.
    const int back = VisibleRowIndex(old[static_cast<size_t>(lockedCount)].Num);
    // Scrolling up: dy is negative, the distance the old first unlocked row has moved down.
    if (back >= 0) dy = -(visRows_[static_cast<size_t>(back)].Offset - lockedBottom);
  }
  const TRect area{0, lockedBottom, ClientWidth(), ClientHeight()};
  // A shift as large as the area leaves nothing reusable, so the else branch repaints every
  // unlocked row instead.
  if (dy != 0 && std::abs(dy) < area.Height()) {
    ScrollWindow(Handle(), 0, -dy, &area);
    for (const VisibleEntry& e : visRows_) {
      if (e.Num < lockedRows_) continue;
      // A row keeps its pixels only if it was shown before at exactly the shifted offset and lay
      // fully inside the client; a row that was cut off at the bottom is repainted.
      const bool wasShown = std::any_of(old.begin(), old.end(), [&](const VisibleEntry& o) {
        return o.Num == e.Num && o.Offset - dy == e.Offset && o.Offset + RowHeight(o.Num) <= ClientHeight();
      });
      if (!wasShown) InvalidateRow(e.Num);
    }
    // A changed end of the rows changes the unused area below them, so everything is repainted.
    if (visRowsEnd_ != oldEnd) invalid_.MarkAll();
  } else {
    for (const VisibleEntry& e : visRows_)
      if (e.Num >= lockedRows_) InvalidateRow(e.Num);
    if (visRowsEnd_ != oldEnd) invalid_.MarkAll();
  }
}

// Columns are not pixel-scrolled: every unlocked column and the whole area are marked for repaint.
void TOvcTable::ScrollCols(int32_t newLeft) {
  leftCol_ = newLeft;
  BuildVisibleCols();
  for (const VisibleEntry& c : visCols_)
    if (c.Num >= lockedCols_) InvalidateColumn(c.Num);
  invalid_.MarkAll();
}

void TOvcTable::UpdateScrollBars() {
  if (!HandleAllocated()) return;
  // The update is only noted here; SetRedrawEnabled performs it when the lock ends.
  if (lockCount_ > 0) {
    scrollPending_ = true;
    return;
  }
  scrollPending_ = false;
  if (HasVertBar()) {
    const int32_t d = VScrollDivisor();
    // A divisor other than 1 scales both range and position down; lastTopRow_ 200000 with d 4
    // gives a range up to 50000.
    SetScrollRange(Handle(), SB_VERT, lockedRows_, d == 1 ? lastTopRow_ : lastTopRow_ / d, false);
    SetScrollPos(Handle(), SB_VERT, d == 1 ? topRow_ : topRow_ / d, true);
  }
  if (!HasHorzBar()) return;
  int32_t pos = 0, count = 0;
  // The horizontal bar counts only unhidden unlocked columns. With column 0 locked, column 3
  // hidden, leftCol_ 4 and lastLeftCol_ 5, pos is 2 (columns 1 and 2), count is 4, and the range
  // is 0..3.
  for (int32_t c = lockedCols_; c < ColCount(); ++c) {
    if (columns_[static_cast<size_t>(c)].Hidden) continue;
    if (c < leftCol_) ++pos;
    if (c <= lastLeftCol_) ++count;
  }
  SetScrollRange(Handle(), SB_HORZ, 0, std::max(0, count - 1), false);
  SetScrollPos(Handle(), SB_HORZ, pos, true);
}

// --- Painting ----------------------------------------------------------------------------------

void TOvcTable::Paint() {
  const TRect box = Canvas()->ClipRect();
  // Painting is limited to the part of the clip rect that lies inside the client area.
  PaintTable(*Canvas(), IntersectRect(box, TRect{0, 0, ClientWidth(), ClientHeight()}));
}

void TOvcTable::PaintTable(TCanvas& c, const TRect& box) {
  lastPainted_.clear();
  // A paint request during a lock draws nothing; the cells it touches are queued and repainted by
  // the flush at unlock.
  if (lockCount_ > 0) {
    // Held back: the cells of the box wait in the invalid-cell array.
    for (const VisibleEntry& r : visRows_)
      for (const VisibleEntry& col : visCols_)
        if (!IntersectRect(CellRect(r.Num, col.Num), box).IsEmpty()) invalid_.AddCell(r.Num, col.Num);
    return;
  }
  // first and last bound the run of visible columns that overlap the box horizontally; -1 means
  // none do, and no cells are drawn.
  int first = -1, last = -1;
  for (size_t i = 0; i < visCols_.size(); ++i) {
    const int32_t x = visCols_[i].Offset, w = ColumnWidth(visCols_[i].Num);
    if (x + w <= box.Left || x >= box.Right) continue;
    if (first < 0) first = static_cast<int>(i);
    last = static_cast<int>(i);
  }
  if (first >= 0)
    for (const VisibleEntry& r : visRows_) {
      if (r.Offset + RowHeight(r.Num) <= box.Top || r.Offset >= box.Bottom) continue;
      PaintCellsOfRow(c, r.Num, first, last);
    }
  // The unused area is filled only when the box reaches past the last column or row.
  if (box.Right > visColsEnd_ || box.Bottom > visRowsEnd_) PaintUnusedArea(c);
  // The frame is drawn after the cells so it stays on top of them.
  DrawActiveFrame(c);
}

void TOvcTable::PaintCellsOfRow(TCanvas& c, int32_t row, int firstVis, int lastVis) {
  for (int i = firstVis; i <= lastVis; ++i) {
    const int32_t col = visCols_[static_cast<size_t>(i)].Num;
    const TRect r = CellRect(row, col);
    const bool locked = row < lockedRows_ || col < lockedCols_;
    lastPainted_.push_back({row, col});
    TOvcBaseTableCell* cell = ResolveCell(row, col);
    // A position without a cell object is filled plainly, in the locked colour inside locked rows
    // or columns.
    if (cell == nullptr) {
      c.Brush.Style = TBrushStyle::bsSolid;
      c.Brush.Color = locked ? Colors.Locked : Color();
      c.FillRect(r);
    } else {
      TOvcCellAttributes attr;
      // The attributes start from the table's font, and the cell overrides what it resolves for
      // that position.
      attr.caFont = Font();
      cell->ResolveAttributes(row, col, attr);
      TOvcCellData data;
      DoGetCellData(row, col, data, TOvcCellDataPurpose::dpPaint);
      cell->DoOwnerDraw(c, r, row, col, attr, data);
    }
    (locked ? GridPenSet.LockedGrid : GridPenSet.NormalGrid).DrawCellLines(c, r, Color());
  }
}

void TOvcTable::PaintUnusedArea(TCanvas& c) {
  // A handler fully replaces the default fill.
  if (OnPaintUnusedArea) {
    OnPaintUnusedArea(this);
    return;
  }
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = ColorUnused;
  if (visColsEnd_ < ClientWidth()) c.FillRect(TRect{visColsEnd_, 0, ClientWidth(), ClientHeight()});
  // The bottom strip stops at visColsEnd_, since the right strip already covers the corner.
  if (visRowsEnd_ < ClientHeight()) c.FillRect(TRect{0, visRowsEnd_, visColsEnd_, ClientHeight()});
}

// The frame around the active cell, or around the whole active row with otoBrowseRow.
TRect TOvcTable::ActiveFrameArea() const {
  if (!Has(otoBrowseRow)) return CellRect(activeRow_, activeCol_);
  const int ri = VisibleRowIndex(activeRow_);
  // An active row out of view gives an empty rect, which DrawActiveFrame skips.
  if (ri < 0 || visCols_.empty()) return {};
  const int32_t top = visRows_[static_cast<size_t>(ri)].Offset;
  return TRect{visCols_.front().Offset, top, std::min(visColsEnd_, ClientWidth()), top + RowHeight(activeRow_)};
}

void TOvcTable::DrawActiveFrame(TCanvas& c) {
  if (InEditingState()) return;
  const TRect cell = ActiveFrameArea();
  if (cell.IsEmpty()) return;
  const bool focused = Focused();
  const TOvcGridPen& pen = focused ? GridPenSet.CellWhenFocused : GridPenSet.CellWhenUnfocused;
  if (pen.Effect() == TGridEffect::geNone) return;
  // Right and bottom are pulled in by one pixel so the frame's lines fall inside the cell.
  TRect r = GridPenSet.NormalGrid.Inside(TRect{cell.Left, cell.Top, cell.Right - 1, cell.Bottom - 1});
  c.Pen.Width = 1;
  c.Pen.Style = pen.Style();
  c.Pen.Mode = TPenMode::pmCopy;
  c.Brush.Color = Color();
  c.BkColor = focused ? Colors.ActiveFocused : Colors.ActiveUnfocused;
  c.Pen.Color = pen.NormalColor();
  const TGridEffect e = pen.Effect();
  if (e == TGridEffect::geVertical || e == TGridEffect::geBoth || e == TGridEffect::ge3D) {
    c.MoveTo(r.Left, r.Top);
    c.LineTo(r.Left, r.Bottom);
  }
  if (e == TGridEffect::geHorizontal || e == TGridEffect::geBoth || e == TGridEffect::ge3D) {
    c.MoveTo(r.Left, r.Top);
    c.LineTo(r.Right, r.Top);
  }
  // For the 3D effect, the right and bottom edges use the second colour.
  if (e == TGridEffect::ge3D) c.Pen.Color = pen.SecondColor();
  if (e != TGridEffect::geHorizontal) {
    c.MoveTo(r.Right, r.Top);
    // The +1 reaches the corner pixel at the end of the edge.
    c.LineTo(r.Right, r.Bottom + 1);
  }
  if (e != TGridEffect::geVertical) {
    c.MoveTo(r.Left, r.Bottom);
    c.LineTo(r.Right + 1, r.Bottom);
  }
}

}  // namespace controls
