// The data table's geometry, active cell, selection and editing cycle (see table.h).
// Painting is in table_paint.cpp, keys, mouse and scrolling in table_input.cpp, layout
// properties in table_layout.cpp.
#include "controls/ui/table.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/ui/forms.h"

namespace controls {

using namespace platform;

namespace {
constexpr int32_t kDefaultColumns = 2;
}

// Each change callback captures this, so the destructor must clear the ones that could fire while
// members are torn down. Column and row list changes go to the layout handlers, colour and grid
// pen changes repaint the whole table, and a cell override change repaints one cell only for
// taSingle. The selection is sized to every column and the row limit here, so IsSelected covers
// the whole grid from the start.
TOvcTable::TOvcTable(TComponent* owner) : TOvcBase(owner) {
  SetBounds(0, 0, 300, 100);
  SetColor(clBtnFace);
  SetBorderStyle(TBorderStyle::bsSingle);
  TabStop = true;
  columns_.SetCount(kDefaultColumns);
  columns_.OnChange = [this](int32_t a, int32_t b, TOvcTblActions act) { OnColumnListChanged(a, b, act); };
  rows_.OnChange = [this](int32_t a, int32_t b, TOvcTblActions act) { OnRowsChanged(a, b, act); };
  Colors.OnChange = [this] { InvalidateTable(); };
  cells_.OnChange = [this](int32_t r, int32_t c, TOvcTblActions a) {
    if (a == TOvcTblActions::taSingle) InvalidateCell(r, c);
    else InvalidateTable();
  };
  GridPenSet.SetOnChange([this] { InvalidateTable(); });
  selection_.SetColCount(ColCount());
  selection_.SetRowCount(RowLimit());
}

TOvcTable::~TOvcTable() {
  // Marked first, so anything that checks the destroying state during the teardown below sees it.
  MarkDestroying();
  // The handlers are dropped before Clear, so emptying the lists runs no layout or repaint on a
  // half-destroyed table.
  cells_.OnChange = nullptr;
  columns_.OnChange = nullptr;
  columns_.Clear();
  // Balances the AddRef taken in SetLockedRowsCell.
  if (lockedRowsCell_ != nullptr) lockedRowsCell_->Release();
  cells_.Clear();
  // The cells live on; they must not reach back into a table that is gone.
  const std::vector<TOvcBaseTableCell*> attached = cellList_;
  // The loop walks a copy, so a DetachTable that calls back into ExcludeCell cannot disturb the
  // iteration.
  for (TOvcBaseTableCell* cell : attached) cell->DetachTable();
}

void TOvcTable::IncludeCell(TOvcBaseTableCell* cell) {
  // Null and duplicates are ignored, so each cell is listed once and NotifyCells reaches it once.
  if (cell == nullptr || std::find(cellList_.begin(), cellList_.end(), cell) != cellList_.end()) return;
  cellList_.push_back(cell);
}

// Removes every occurrence, and does nothing when the cell is not listed.
void TOvcTable::ExcludeCell(TOvcBaseTableCell* cell) { std::erase(cellList_, cell); }

void TOvcTable::NotifyCells() {
  for (TOvcBaseTableCell* cell : cellList_) cell->TableChanged();
}

void TOvcTable::CreateWnd() {
  TOvcBase::CreateWnd();
  // Locked areas stored before the rows and columns were known keep one scrollable of each.
  lockedRows_ = std::min(lockedRows_, RowLimit() - 1);
  lockedCols_ = std::clamp(lockedCols_, 0, std::max(0, ColCount() - 1));
  ShowScrollBar(Handle(), SB_HORZ, HasHorzBar());
  ShowScrollBar(Handle(), SB_VERT, HasVertBar());
  // The layout is rebuilt before SetTopLeftCell, because the top-left is limited by the
  // lastTopRow_ and lastLeftCol_ this computes.
  RebuildLayout();
  SetTopLeftCell(topRow_, leftCol_);
  activeRow_ = ClampRow(activeRow_);
  activeCol_ = ClampCol(activeCol_);
  // The selection restarts on the clamped active cell without keeping anything, so it never refers
  // to cells from before the clamp.
  selection_.StartAt(activeRow_, activeCol_, false);
  UpdateScrollBars();
  if (!Quiet() && OnTopLeftCellChanged) OnTopLeftCellChanged(this, topRow_, leftCol_);
  if (!Quiet() && OnActiveCellChanged) OnActiveCellChanged(this, activeRow_, activeCol_);
  // Posted rather than run directly, so the editor opens after window creation has finished.
  if (Has(otoAlwaysEditing)) PostMessage(Handle(), ctim_StartEdit, 0, 0);
}

void TOvcTable::BoundsChanged() {
  TOvcBase::BoundsChanged();
  if (!HandleAllocated()) return;
  RebuildLayout();
  // A resize changes how many rows and columns fit. The top-left is pulled back to the new last
  // positions so that growing the window leaves no blank space past the last row or column.
  SetTopLeftCell(std::min(topRow_, lastTopRow_), std::min(leftCol_, lastLeftCol_));
  InvalidateTable();
}

void TOvcTable::ChangeScale(int m, int d) {
  TOvcBase::ChangeScale(m, d);
  // Non-positive factors and m == d change nothing, so they skip the rescaling.
  if (m <= 0 || d <= 0 || m == d) return;
  SetRedrawEnabled(false);
  {
    // One layout pass for the whole change.
    auto colHandler = std::exchange(columns_.OnChange, nullptr);
    auto rowHandler = std::exchange(rows_.OnChange, nullptr);
    columns_.ChangeScale(m, d);
    rows_.ChangeScale(m, d);
    columns_.OnChange = std::move(colHandler);
    rows_.OnChange = std::move(rowHandler);
  }
  // A copy is iterated, in case scaling a cell changes cellList_.
  for (TOvcBaseTableCell* cell : std::vector<TOvcBaseTableCell*>(cellList_)) cell->ScaleCell(m, d);
  if (HandleAllocated()) {
    RebuildLayout();
    SetTopLeftCell(std::min(topRow_, lastTopRow_), std::min(leftCol_, lastLeftCol_));
    InvalidateTable();
    UpdateScrollBars();
  }
  SetRedrawEnabled(true);
}

// --- Geometry ----------------------------------------------------------------------------

int32_t TOvcTable::ColumnWidth(int32_t col) const {
  // Out-of-range columns measure 0, so callers can pass any index.
  return col >= 0 && col < ColCount() ? columns_[static_cast<size_t>(col)].Width : 0;
}

void TOvcTable::SetColumnWidth(int32_t col, int32_t width) {
  // Widths below 1 are rejected. Without a window the width is only stored, and CreateWnd lays it
  // out later.
  if (col < 0 || col >= ColCount() || width < 1) return;
  columns_[static_cast<size_t>(col)].Width = width;
  if (!HandleAllocated()) return;
  SetRedrawEnabled(false);
  RebuildLayout();
  InvalidateTable();
  UpdateScrollBars();
  SetRedrawEnabled(true);
}

TOvcTableColumn& TOvcTable::Column(int32_t col) {
  TOvcTableColumn* c = columns_.Column(col);
  // Unlike ColumnWidth, a bad index throws std::out_of_range rather than yielding a default.
  if (c == nullptr) throw std::out_of_range("TOvcTable::Column");
  return *c;
}

void TOvcTable::SetColumnCell(int32_t col, TOvcBaseTableCell* cell) {
  if (columns_.DefaultCell(col) == cell) return;
  // A new default cell is not reported as a column-list change: no layout rebuild and no
  // DoColumnsChanged. Only the column repaints, and only when SetDefaultCell says it took the
  // cell.
  auto handler = std::exchange(columns_.OnChange, nullptr);
  const bool taken = columns_.SetDefaultCell(col, cell);
  columns_.OnChange = std::move(handler);
  if (taken) InvalidateColumn(col);
}

void TOvcTable::SetLockedRowsCell(TOvcBaseTableCell* cell) {
  // Setting the same cell again returns here, so the cell is never released and re-added.
  if (cell == lockedRowsCell_) return;
  // A cell already attached to another table is refused; a cell attached to no table is adopted
  // below.
  if (cell != nullptr && cell->Table() != nullptr && cell->Table() != this) return;
  if (lockedRowsCell_ != nullptr) lockedRowsCell_->Release();
  lockedRowsCell_ = cell;
  if (cell != nullptr) {
    if (cell->Table() == nullptr) cell->SetTable(this);
    // The table holds one reference to its locked-rows cell, dropped on replacement and in the
    // destructor.
    cell->AddRef();
  }
  InvalidateTable();
}

void TOvcTable::CellRemoved(TOvcBaseTableCell* cell) {
  ExcludeCell(cell);
  cells_.CellRemoved(cell);
  // The cell is leaving, so it is forgotten without Release.
  if (lockedRowsCell_ == cell) lockedRowsCell_ = nullptr;
  {
    // A cell leaving the form is no column change the owner hears of: the form may be
    // on its way out.
    auto handler = std::exchange(columns_.OnChange, nullptr);
    columns_.CellRemoved(cell);
    columns_.OnChange = std::move(handler);
  }
  // Every reference to the removed cell goes: the cell list, the per-cell overrides, the
  // locked-rows cell, the column defaults and the editing cell.
  if (editingCell_ == cell) editingCell_ = nullptr;
  InvalidateTable();
}

void TOvcTable::Notification(TComponent* component, TOperation operation) {
  TOvcBase::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  // Only removals of table cells matter here; other components only reach the base class.
  if (auto* cell = dynamic_cast<TOvcBaseTableCell*>(component)) CellRemoved(cell);
}

void TOvcTable::SetRowLimit(int32_t n) {
  // The limit must exceed the locked rows, so at least one scrollable row stays. Example: with 2
  // locked rows, SetRowLimit(2) is ignored.
  if (n <= lockedRows_ || n == RowLimit()) return;
  rows_.SetLimit(n);
  selection_.SetRowCount(n);
  // Capped even without a window. Example: limit 100 becomes 10 and active row 50 becomes 9;
  // ClampRow then moves it off a hidden row once the layout exists.
  activeRow_ = std::min(activeRow_, n - 1);
  topRow_ = std::min(topRow_, n - 1);
  if (!HandleAllocated()) return;
  SetRedrawEnabled(false);
  RebuildLayout();
  SetTopLeftCell(std::min(topRow_, lastTopRow_), leftCol_);
  activeRow_ = ClampRow(activeRow_);
  InvalidateTable();
  UpdateScrollBars();
  SetRedrawEnabled(true);
}

void TOvcTable::SetColCount(int32_t n) {
  if (n <= lockedCols_ || n == ColCount()) return;
  // One layout pass for the whole change, not one per column.
  auto handler = std::exchange(columns_.OnChange, nullptr);
  columns_.SetCount(n);
  columns_.OnChange = std::move(handler);
  selection_.SetColCount(n);
  activeCol_ = std::min(activeCol_, n - 1);
  leftCol_ = std::min(leftCol_, n - 1);
  if (!HandleAllocated()) return;
  SetRedrawEnabled(false);
  RebuildLayout();
  SetTopLeftCell(topRow_, std::min(leftCol_, lastLeftCol_));
  activeCol_ = ClampCol(activeCol_);
  InvalidateTable();
  UpdateScrollBars();
  SetRedrawEnabled(true);
}

void TOvcTable::SetLockedRows(int32_t n) {
  if (n < 0 || n == lockedRows_) return;
  // Before the window exists the rows may not be loaded yet: the value waits for them.
  if (!HandleAllocated()) {
    // Stored unchecked; CreateWnd clamps it to the rows once they exist.
    lockedRows_ = n;
    return;
  }
  // A sound table keeps at least one scrollable row.
  if (n >= RowLimit()) return;
  lockedRows_ = n;
  // Neither the top row nor the active row may sit inside the locked area.
  topRow_ = std::max(topRow_, n);
  activeRow_ = std::max(activeRow_, n);
  if (!HandleAllocated()) return;
  SetRedrawEnabled(false);
  RebuildLayout();
  InvalidateTable();
  UpdateScrollBars();
  SetRedrawEnabled(true);
}

void TOvcTable::SetLockedCols(int32_t n) {
  if (n < 0 || n == lockedCols_) return;
  // Before the window exists the columns may not be loaded yet: the value waits for them.
  if (!HandleAllocated()) {
    // Stored unchecked; CreateWnd clamps it to the columns.
    lockedCols_ = n;
    return;
  }
  if (n >= ColCount()) return;
  lockedCols_ = n;
  // Keeps the left column and the active column out of the locked area.
  leftCol_ = std::max(leftCol_, n);
  activeCol_ = std::max(activeCol_, n);
  if (!HandleAllocated()) return;
  SetRedrawEnabled(false);
  RebuildLayout();
  InvalidateTable();
  UpdateScrollBars();
  SetRedrawEnabled(true);
}

void TOvcTable::SetScrollBars(TScrollStyle s) {
  if (s == scrollBars_) return;
  scrollBars_ = s;
  if (!HandleAllocated()) return;
  SetRedrawEnabled(false);
  // Each bar's visibility follows the new style before the ranges are refreshed.
  ShowScrollBar(Handle(), SB_HORZ, HasHorzBar());
  ShowScrollBar(Handle(), SB_VERT, HasVertBar());
  UpdateScrollBars();
  SetRedrawEnabled(true);
}

void TOvcTable::SetOptions(TOvcTblOptionSet o) {
  // Row browsing and permanent editing forbid resizing and every kind of selection. Example:
  // otoBrowseRow | otoRowSelection ends with otoRowSelection cleared.
  if (o & (otoBrowseRow | otoAlwaysEditing)) {
    o |= otoNoRowResizing | otoNoColResizing | otoNoSelection;
    o &= static_cast<TOvcTblOptionSet>(~(otoMouseDragSelect | otoRowSelection | otoColSelection));
  } else if (o & otoNoSelection) {
    o &= static_cast<TOvcTblOptionSet>(~(otoMouseDragSelect | otoRowSelection | otoColSelection));
  }
  // Row selection and row moving exclude each other. Example: otoRowSelection | otoAllowRowMoves
  // ends without otoAllowRowMoves.
  if (o & otoRowSelection) o &= static_cast<TOvcTblOptionSet>(~otoAllowRowMoves);
  if (o & otoColSelection) o &= static_cast<TOvcTblOptionSet>(~otoAllowColMoves);
  SetRedrawEnabled(false);
  options_ = o;
  deselecting_ = false;
  // Any selection collapses to the active cell, since the new options may no longer allow it.
  if (selection_.HasSelection()) selection_.StartAt(activeRow_, activeCol_, false);
  InvalidateTable();
  SetRedrawEnabled(true);
}

void TOvcTable::SetAccess(TOvcTblAccess a) {
  // The table-wide value is never otxDefault, so ResolveCellAttributes can use it as the final
  // fallback.
  if (a == TOvcTblAccess::otxDefault) a = TOvcTblAccess::otxNormal;
  if (a == access_) return;
  access_ = a;
  InvalidateTable();
}

void TOvcTable::SetAdjust(TOvcTblAdjust a) {
  // As with access, the table-wide alignment never stays otaDefault.
  if (a == TOvcTblAdjust::otaDefault) a = TOvcTblAdjust::otaCenterLeft;
  if (a == adjust_) return;
  adjust_ = a;
  InvalidateTable();
}

int32_t TOvcTable::NextRow(int32_t row, int step) const {
  // Walks in the direction of step, staying at or past the locked rows and below the limit, and
  // skips hidden rows. With no such row it returns row itself, which callers test for as "no
  // move". Example: rows 3 and 4 hidden, NextRow(2, 1) gives 5.
  for (int32_t r = row + step; r >= lockedRows_ && r < RowLimit(); r += step)
    if (!Hidden(r)) return r;
  return row;
}

int32_t TOvcTable::NextCol(int32_t col, int step) const {
  for (int32_t c = col + step; c >= lockedCols_ && c < ColCount(); c += step)
    if (!columns_[static_cast<size_t>(c)].Hidden) return c;
  return col;
}

int32_t TOvcTable::ClampRow(int32_t row) const {
  // Before the window exists the locked rows may still reach past the rows.
  row = std::clamp(row, std::min(lockedRows_, RowLimit() - 1), RowLimit() - 1);
  // A hidden row is replaced by the next visible one below it, else the next one above. When every
  // candidate is hidden, the hidden row itself comes back.
  if (!Hidden(row)) return row;
  const int32_t down = NextRow(row, 1);
  return down != row ? down : NextRow(row, -1);
}

int32_t TOvcTable::ClampCol(int32_t col) const {
  col = std::clamp(col, std::min(lockedCols_, ColCount() - 1), ColCount() - 1);
  // Hidden columns move right first, then left, as in ClampRow.
  if (!columns_[static_cast<size_t>(col)].Hidden) return col;
  const int32_t right = NextCol(col, 1);
  return right != col ? right : NextCol(col, -1);
}

void TOvcTable::BuildVisibleCols() {
  visCols_.clear();
  int32_t x = 0;
  const int32_t cw = ClientWidth();
  // Locked columns are always listed, starting at x = 0, even when they pass the client width.
  for (int32_t c = 0; c < lockedCols_ && c < ColCount(); ++c) {
    if (columns_[static_cast<size_t>(c)].Hidden) continue;
    visCols_.push_back({c, x});
    x += ColumnWidth(c);
  }
  // Scrollable columns follow from leftCol_ until the client width is reached. The last one listed
  // may run past the edge, and visColsEnd_ records its right edge.
  for (int32_t c = leftCol_; c < ColCount() && x < cw; ++c) {
    if (columns_[static_cast<size_t>(c)].Hidden) continue;
    visCols_.push_back({c, x});
    x += ColumnWidth(c);
  }
  visColsEnd_ = x;
}

void TOvcTable::BuildVisibleRows() {
  visRows_.clear();
  int32_t y = 0;
  const int32_t ch = ClientHeight();
  // Locked rows first, then rows from topRow_ until the client height is filled; offsets are
  // client y positions.
  for (int32_t r = 0; r < lockedRows_ && r < RowLimit(); ++r) {
    if (Hidden(r)) continue;
    visRows_.push_back({r, y});
    y += RowHeight(r);
  }
  for (int32_t r = topRow_; r < RowLimit() && y < ch; ++r) {
    if (Hidden(r)) continue;
    visRows_.push_back({r, y});
    y += RowHeight(r);
  }
  visRowsEnd_ = y;
}

void TOvcTable::ComputeLastTopLeft() {
  int32_t lockedH = 0, lockedW = 0;
  for (int32_t r = 0; r < lockedRows_; ++r)
    if (!Hidden(r)) lockedH += RowHeight(r);
  for (int32_t c = 0; c < lockedCols_; ++c)
    if (!columns_[static_cast<size_t>(c)].Hidden) lockedW += ColumnWidth(c);
  const int32_t availH = ClientHeight() - lockedH, availW = ClientWidth() - lockedW;
  int32_t t = ClampRow(RowLimit() - 1), used = RowHeight(t);
  // Backs up from the last visible row while the rows still fit below the locked area, so
  // lastTopRow_ is the highest top that leaves no blank space. Example: 50 px free, 20 px rows,
  // last rows 97 to 99: t = 99 uses 20, 98 brings 40, 97 would be 60, so lastTopRow_ = 98. NextRow
  // never enters the locked rows.
  for (int32_t p = NextRow(t, -1); p != t && used + RowHeight(p) <= availH; p = NextRow(t, -1)) {
    used += RowHeight(p);
    t = p;
  }
  lastTopRow_ = t;
  int32_t l = ClampCol(ColCount() - 1), usedW = ColumnWidth(l);
  // Same back-up over columns for lastLeftCol_.
  for (int32_t p = NextCol(l, -1); p != l && usedW + ColumnWidth(p) <= availW; p = NextCol(l, -1)) {
    usedW += ColumnWidth(p);
    l = p;
  }
  lastLeftCol_ = l;
}

void TOvcTable::RebuildLayout() {
  // The last positions are computed before topRow_ and leftCol_ are clamped to them, and the
  // visible lists are built from the clamped values. max keeps the clamp bounds ordered when the
  // last position falls below the locked count.
  ComputeLastTopLeft();
  topRow_ = std::clamp(topRow_, lockedRows_, std::max(lockedRows_, lastTopRow_));
  leftCol_ = std::clamp(leftCol_, lockedCols_, std::max(lockedCols_, lastLeftCol_));
  BuildVisibleCols();
  BuildVisibleRows();
}

int TOvcTable::VisibleColIndex(int32_t col) const {
  // Locked columns, then ascending scrollable ones: both parts are sorted.
  auto it = std::lower_bound(visCols_.begin(), visCols_.end(), col,
                             [](const VisibleEntry& e, int32_t n) { return e.Num < n; });
  // Returns -1 for a column that is not on screen.
  return it != visCols_.end() && it->Num == col ? static_cast<int>(it - visCols_.begin()) : -1;
}

int TOvcTable::VisibleRowIndex(int32_t row) const {
  // Rows are sorted the same way as columns: locked rows, then ascending rows from topRow_.
  auto it = std::lower_bound(visRows_.begin(), visRows_.end(), row,
                             [](const VisibleEntry& e, int32_t n) { return e.Num < n; });
  return it != visRows_.end() && it->Num == row ? static_cast<int>(it - visRows_.begin()) : -1;
}

TRect TOvcTable::CellRect(int32_t row, int32_t col) const {
  const int ci = VisibleColIndex(col), ri = VisibleRowIndex(row);
  // Off-screen cells give an empty rect. A visible cell's rect may run past the client area.
  if (ci < 0 || ri < 0) return {};
  const int32_t x = visCols_[static_cast<size_t>(ci)].Offset, y = visRows_[static_cast<size_t>(ri)].Offset;
  return TRect{x, y, x + ColumnWidth(col), y + RowHeight(row)};
}

bool TOvcTable::RowFullyVisible(int32_t row) const {
  const int ri = VisibleRowIndex(row);
  // True only when the row's bottom edge lies within the client height; a row cut off at the
  // bottom is not fully visible.
  return ri >= 0 && visRows_[static_cast<size_t>(ri)].Offset + RowHeight(row) <= ClientHeight();
}

bool TOvcTable::ColFullyVisible(int32_t col) const {
  const int ci = VisibleColIndex(col);
  return ci >= 0 && visCols_[static_cast<size_t>(ci)].Offset + ColumnWidth(col) <= ClientWidth();
}

int TOvcTable::HitTest(int x, int y, int32_t& row, int32_t& col) const {
  row = col = -1;
  // Results: 3 outside the client area, 2 inside it but on no cell, 1 for a locked row or column,
  // 0 for a scrollable cell. row and col stay -1 where nothing is hit.
  if (x < 0 || y < 0 || x >= ClientWidth() || y >= ClientHeight()) return 3;
  for (const VisibleEntry& e : visCols_)
    if (x >= e.Offset && x < e.Offset + ColumnWidth(e.Num)) col = e.Num;
  for (const VisibleEntry& e : visRows_)
    if (y >= e.Offset && y < e.Offset + RowHeight(e.Num)) row = e.Num;
  if (row < 0 || col < 0) return 2;
  return (row < lockedRows_ || col < lockedCols_) ? 1 : 0;
}

int32_t TOvcTable::VScrollDivisor() const {
  constexpr int32_t kScaleFrom = 16384, kScaleStep = 1024;
  // The divisor stays 1 until there are 16384 scrollable top positions. Example: lastTopRow_
  // 100000 with no locked rows gives 100000 / 1024 + 1 = 98.
  if (lastTopRow_ - lockedRows_ + 1 < kScaleFrom) return 1;
  return lastTopRow_ / kScaleStep + 1;
}

// The arguments are ignored: any row change redoes the whole layout, and nothing happens while
// quiet or without a window.
void TOvcTable::OnRowsChanged(int32_t, int32_t, TOvcTblActions) {
  if (Quiet() || !HandleAllocated()) return;
  SetRedrawEnabled(false);
  RebuildLayout();
  InvalidateTable();
  UpdateScrollBars();
  SetRedrawEnabled(true);
}

void TOvcTable::OnColumnListChanged(int32_t c1, int32_t c2, TOvcTblActions a) {
  // Runs before the early return, so the selection keeps its column count even while quiet or
  // without a window.
  selection_.SetColCount(ColCount());
  if (Quiet() || !HandleAllocated() || ColCount() <= lockedCols_) return;
  // Per-cell overrides follow inserted, deleted or exchanged columns, so they stay on the same
  // data.
  if (a == TOvcTblActions::taInsert) cells_.InsertCol(c1);
  else if (a == TOvcTblActions::taDelete) cells_.DeleteCol(c1);
  else if (a == TOvcTblActions::taExchange) cells_.ExchangeCols(c1, c2);
  DoColumnsChanged(c1, c2, a);
  SetRedrawEnabled(false);
  activeCol_ = std::min(activeCol_, ColCount() - 1);
  leftCol_ = std::min(leftCol_, ColCount() - 1);
  RebuildLayout();
  SetTopLeftCell(topRow_, std::min(leftCol_, lastLeftCol_));
  activeCol_ = ClampCol(activeCol_);
  InvalidateTable();
  UpdateScrollBars();
  SetRedrawEnabled(true);
}

// --- Events ------------------------------------------------------------------------------

void TOvcTable::DoGetCellData(int32_t row, int32_t col, TOvcCellData& data, TOvcCellDataPurpose purpose) {
  // Reset first, so a table without a handler, without a window or in a quiet state yields empty
  // data.
  data = TOvcCellData{};
  if (!HandleAllocated() || Quiet() || !OnGetCellData) return;
  OnGetCellData(this, row, col, data, purpose);
}

void TOvcTable::DoColumnsChanged(int32_t c1, int32_t c2, TOvcTblActions a) {
  // Column heading cells hear of the change before the owner's event; a copy of the list is
  // walked.
  for (TOvcBaseTableCell* cell : std::vector<TOvcBaseTableCell*>(cellList_))
    if (auto* heads = dynamic_cast<TOvcTCColHead*>(cell)) heads->ColumnsChanged(c1, c2, a);
  if (OnColumnsChanged) OnColumnsChanged(this, c1, c2, a);
}

void TOvcTable::DoEnteringRow(int32_t row) {
  // Fires only when the row changes, so the calls from both starting and stopping an edit on one
  // row report it once. The last row is recorded even while quiet.
  if (row == lastEnteredRow_) return;
  lastEnteredRow_ = row;
  if (!Quiet() && OnEnteringRow) OnEnteringRow(this, row);
}

void TOvcTable::DoEnteringColumn(int32_t col) {
  if (col == lastEnteredCol_) return;
  lastEnteredCol_ = col;
  if (!Quiet() && OnEnteringColumn) OnEnteringColumn(this, col);
}

void TOvcTable::DoActiveCellMoving(uint16_t command, int32_t& row, int32_t& col) {
  if (!Quiet() && OnActiveCellMoving) OnActiveCellMoving(this, command, row, col);
  // The handler may retarget the move. If the target differs and a running edit cannot stop with
  // its value saved, the move is cancelled by pointing back at the current cell.
  if ((row != activeRow_ || col != activeCol_) && InEditingState() && !StopEditingState(true)) {
    row = activeRow_;
    col = activeCol_;
  }
}

// --- Attributes --------------------------------------------------------------------------

TOvcBaseTableCell* TOvcTable::ResolveCell(int32_t row, int32_t col) const {
  // Lookup order: a cell set for this very cell, then the locked-rows cell for locked rows, then
  // the column's default cell. An out-of-range column gives null.
  if (TOvcBaseTableCell* own = cells_.Cell(row, col)) return own;
  if (row < lockedRows_) return lockedRowsCell_;
  if (col < 0 || col >= ColCount()) return nullptr;
  return columns_[static_cast<size_t>(col)].DefaultCell;
}

void TOvcTable::ResolveCellAttributes(int32_t row, int32_t col, TOvcCellAttributes& a) {
  const TOvcCellOverride* own = cells_.Find(row, col);
  // Access and alignment come from the cell override, then from what the caller put in a, then
  // from the table.
  if (own != nullptr && own->Access != TOvcTblAccess::otxDefault) a.caAccess = own->Access;
  if (a.caAccess == TOvcTblAccess::otxDefault) a.caAccess = access_;
  if (own != nullptr && own->Adjust != TOvcTblAdjust::otaDefault) a.caAdjust = own->Adjust;
  if (a.caAdjust == TOvcTblAdjust::otaDefault) a.caAdjust = adjust_;
  if (own != nullptr && own->Font) a.caFont = *own->Font;
  const bool locked = row < lockedRows_ || col < lockedCols_;
  TWinControl* editor = editingCell_ != nullptr ? editingCell_->Editor() : nullptr;
  // Focus in the editor counts as focus in the table, so the edited cell keeps its focused
  // colours.
  const bool focused = Focused() || (editor != nullptr && editor->Focused());
  const bool active = row == activeRow_ && col == activeCol_;
  const bool inActiveRow = Has(otoBrowseRow) && row == activeRow_;
  if ((active || inActiveRow) && focused) {
    // Permanent editing counts as editing only for cells open to normal access. Editing colours go
    // to the active cell alone; the rest of a browsed row gets the focused active colours.
    const bool editing = InEditingState() || (Has(otoAlwaysEditing) && a.caAccess == TOvcTblAccess::otxNormal);
    a.caColor = editing && active ? Colors.Editing : Colors.ActiveFocused;
    a.caFontColor = editing && active ? Colors.EditingText : Colors.ActiveFocusedText;
  } else if (active || inActiveRow) {
    a.caColor = Colors.ActiveUnfocused;
    a.caFontColor = Colors.ActiveUnfocusedText;
  } else if (!locked && selection_.IsSelected(row, col)) {
    a.caColor = Colors.Selected;
    a.caFontColor = Colors.SelectedText;
  } else {
    const bool ownColor = own != nullptr && own->Color != kNoColor;
    if (ownColor) a.caColor = own->Color;
    else if (locked) a.caColor = Colors.Locked;
    if (own != nullptr && own->Font) a.caFontColor = own->Font->Color;
    else if (locked) a.caFontColor = Colors.LockedText;
  }
  // The owner's handler runs last, so it can override every attribute.
  if (!Quiet() && OnGetCellAttributes) OnGetCellAttributes(this, row, col, a);
}

// --- Moving the active cell ----------------------------------------------------------------

void TOvcTable::InvalidateSelectionChange(const std::function<void()>& change) {
  // Records the selected state of every visible cell, in row-major order, before the change, then
  // repaints only the cells that flipped. Off-screen cells are not checked. Example: 10 visible
  // rows of 5 columns take 50 flags.
  std::vector<bool> before;
  for (const VisibleEntry& r : visRows_)
    for (const VisibleEntry& c : visCols_) before.push_back(selection_.IsSelected(r.Num, c.Num));
  change();
  size_t i = 0;
  for (const VisibleEntry& r : visRows_)
    for (const VisibleEntry& c : visCols_)
      if (before[i++] != selection_.IsSelected(r.Num, c.Num)) InvalidateCell(r.Num, c.Num);
}

void TOvcTable::MoveActiveTo(int32_t row, int32_t col, bool extend, bool keep) {
  row = ClampRow(row);
  col = ClampCol(col);
  // Without a window only the position is stored; no selection, event or repaint.
  if (!HandleAllocated()) {
    activeRow_ = row;
    activeCol_ = col;
    return;
  }
  SetRedrawEnabled(false);
  if (extend && !Has(otoNoSelection)) {
    // Extending either adds cells or, when the selection was started on a selected cell with Ctrl,
    // takes them out.
    InvalidateSelectionChange([&] { selection_.ExtendTo(row, col, !deselecting_); });
  } else {
    InvalidateSelectionChange([&] {
      // Ctrl keeps the selection; started on a selected cell, extending it takes cells out.
      deselecting_ = keep && selection_.IsSelected(row, col);
      selection_.StartAt(row, col, keep);
    });
  }
  if (col != activeCol_) InvalidateActiveColumnMarks(activeCol_, col);
  if (row != activeRow_ || col != activeCol_) {
    if (Has(otoBrowseRow)) InvalidateRow(activeRow_);
    else InvalidateCell(activeRow_, activeCol_);
    // The leaving events still see the old position, since activeRow_ and activeCol_ change only
    // after them.
    if (row != activeRow_ && !Quiet() && OnLeavingRow) OnLeavingRow(this, activeRow_);
    if (col != activeCol_ && !Quiet() && OnLeavingColumn) OnLeavingColumn(this, activeCol_);
    activeRow_ = row;
    activeCol_ = col;
    if (Has(otoBrowseRow)) InvalidateRow(row);
    else InvalidateCell(row, col);
    ScrollIntoView(row, col);
    if (Has(otoAlwaysEditing)) PostMessage(Handle(), ctim_StartEdit, 0, 0);
    // Redraw is back on before the scroll bars update and the owner hears of the new cell.
    SetRedrawEnabled(true);
    UpdateScrollBars();
    if (!Quiet() && OnActiveCellChanged) OnActiveCellChanged(this, row, col);
    return;
  }
  // Reached when the cell did not move: only selection changes were repainted.
  SetRedrawEnabled(true);
}

void TOvcTable::SetActiveCell(int32_t row, int32_t col) {
  // Command 0 marks a move that did not come from a key command; the handler may still change the
  // target.
  DoActiveCellMoving(0, row, col);
  // A held Ctrl keeps the selection.
  MoveActiveTo(row, col, false, CtrlHeld());
}

// The high bit of GetKeyState is set while the key is down.
bool TOvcTable::CtrlHeld() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }

// Headings that mark the active column repaint where the mark leaves and where it goes.
void TOvcTable::InvalidateActiveColumnMarks(int32_t oldCol, int32_t newCol) {
  // Only the locked rows are scanned; both the old and the new column are checked in each.
  for (int32_t r = 0; r < lockedRows_ && r < RowLimit(); ++r)
    for (int32_t c : {oldCol, newCol}) {
      const auto* heads = dynamic_cast<const TOvcTCColHead*>(ResolveCell(r, c));
      if (heads != nullptr && heads->ShowActiveCol) InvalidateCell(r, c);
    }
}

void TOvcTable::ScrollIntoView(int32_t row, int32_t col) {
  int32_t top = topRow_, left = leftCol_;
  // Locked rows never scroll. A row above the top becomes the top at once.
  if (row >= lockedRows_) {
    if (row < top) top = row;
    else
      while (!RowFullyVisible(row) && top < lastTopRow_ && top < row) {
        top = NextRow(top, 1);
        const int32_t keep = topRow_;
        topRow_ = top;
        BuildVisibleRows();
        topRow_ = keep;
      }
  }
  if (col >= lockedCols_) {
    if (col < left) left = col;
    else
      while (!ColFullyVisible(col) && left < lastLeftCol_ && left < col) {
        left = NextCol(left, 1);
        const int32_t keep = leftCol_;
        leftCol_ = left;
        BuildVisibleCols();
        leftCol_ = keep;
      }
  }
  // The trial builds left the lists describing trial positions, so they are rebuilt from the real
  // ones before SetTopLeftCell.
  BuildVisibleRows();
  BuildVisibleCols();
  SetTopLeftCell(top, left);
}

// --- Editing ----------------------------------------------------------------------------------

void TOvcTable::StartEditingState() {
  // Nothing opens while a cell is already being edited or without a window.
  if (editingCell_ != nullptr || !HandleAllocated()) return;
  bool allow = true;
  if (!Quiet() && OnBeginEdit) OnBeginEdit(this, activeRow_, activeCol_, allow);
  // The owner can refuse the edit before anything scrolls or opens.
  if (!allow) return;
  ScrollIntoView(activeRow_, activeCol_);
  TOvcBaseTableCell* cell = ResolveCell(activeRow_, activeCol_);
  if (cell == nullptr) return;
  TOvcCellAttributes attr;
  attr.caFont = Font();
  cell->ResolveAttributes(activeRow_, activeCol_, attr);
  // Only cells open to normal access can be edited. The entering events fire only after this and
  // the other checks pass.
  if (attr.caAccess != TOvcTblAccess::otxNormal) return;
  TRect r = GridPenSet.NormalGrid.Inside(CellRect(activeRow_, activeCol_));
  TOvcTblEditorStyle style = TOvcTblEditorStyle::tesNormal;
  // The owner may resize the editor rect and change its style.
  if (OnSizeCellEditor) OnSizeCellEditor(this, activeRow_, activeCol_, r, style);
  DoEnteringColumn(activeCol_);
  DoEnteringRow(activeRow_);
  TOvcCellData data;
  DoGetCellData(activeRow_, activeCol_, data, TOvcCellDataPurpose::dpEdit);
  attr.caColor = Colors.Editing;
  attr.caFontColor = Colors.EditingText;
  cell->StartEditing(activeRow_, activeCol_, r, attr, style, data);
  TWinControl* editor = cell->Editor();
  // A cell that produced no editor leaves the table not editing.
  if (editor == nullptr) return;
  editingCell_ = cell;
  if (editor->CanFocus()) editor->SetFocus();
  InvalidateCell(activeRow_, activeCol_);
}

bool TOvcTable::StopEditingState(bool saveValue) {
  // Nothing being edited counts as a successful stop.
  if (editingCell_ == nullptr) return true;
  TOvcBaseTableCell* cell = editingCell_;
  // Invalid editor data keeps the edit open: the result is false and nothing changes.
  if (!cell->IsEditorDataValid(saveValue)) return false;
  bool allow = true;
  if (!Quiet() && OnEndEdit) OnEndEdit(this, cell, activeRow_, activeCol_, allow);
  if (!allow) return false;
  TWinControl* editor = cell->Editor();
  // A hidden editor no longer has focus itself, so the focus it had before hiding counts.
  const bool hadFocus = (editor != nullptr && editor->Focused()) || (hiddenEdit_ && editorHadFocus_);
  // A hidden editor will not get its focus back: its next edit enters it afresh.
  if (auto* field = dynamic_cast<TOvcBaseEntryField*>(editor); field != nullptr && hiddenEdit_)
    field->HoldThroughFocusLoss(false);
  DoEnteringColumn(activeCol_);
  DoEnteringRow(activeRow_);
  TOvcCellData data;
  DoGetCellData(activeRow_, activeCol_, data, TOvcCellDataPurpose::dpSave);
  // The editing cell and the hidden flag are cleared before the cell stops editing.
  editingCell_ = nullptr;
  hiddenEdit_ = false;
  cell->StopEditing(saveValue, data);
  if (!Quiet() && OnDoneEdit) OnDoneEdit(this, activeRow_, activeCol_);
  if (!Has(otoAlwaysEditing)) InvalidateCell(activeRow_, activeCol_);
  // Focus goes back to the table only when the editor had it.
  if (hadFocus && CanFocus()) SetFocus();
  return true;
}

int TOvcTable::FilterKey(uint16_t key) {
  // Results: 2 for Tab or Enter when they act as arrows, for Escape and for the table-edit
  // command; 1 for a navigation command; 0 for anything else or when there is no controller.
  if ((key == VK_TAB && Has(otoTabToArrow)) || (key == VK_RETURN && Has(otoEnterToArrow)) || key == VK_ESCAPE)
    return 2;
  TOvcController* c = Controller();
  if (c == nullptr) return 0;
  const uint16_t cmd = c->EntryCommands().TranslateUsing({gridTable_}, key);
  // The processor is reset after each key, so no multi-key state carries over to the next call.
  c->EntryCommands().ResetCommandProcessor();
  switch (cmd) {
    case ccTableEdit: return 2;
    case ccBotOfPage: case ccBotRightCell: case ccDown: case ccEnd: case ccFirstPage: case ccHome:
    case ccLastPage: case ccLeft: case ccNextPage: case ccPageLeft: case ccPageRight: case ccPrevPage:
    case ccRight: case ccTopLeftCell: case ccTopOfPage: case ccUp: case ccWordLeft: case ccWordRight:
      return 1;
    default: return 0;
  }
}

}  // namespace controls
