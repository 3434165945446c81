// The data table: a grid of rows and columns whose cells are painted and edited by cell
// components (table_cells.h) and whose values stay with the owner, who lends them cell by
// cell through OnGetCellData. The table keeps only geometry (rows, columns, locked areas,
// active cell, top-left scroll position), the selection and the cells waiting to be
// repainted: invalidation collects cells, and the last redraw lock to end repaints exactly
// those. Keys come as commands of the controller's "Grid" table.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/table_rows.h"
#include "controls/table_selection.h"
#include "controls/ui/controller.h"
#include "controls/ui/table_cell_overrides.h"
#include "controls/ui/table_cells.h"
#include "controls/ui/table_colors.h"
#include "controls/ui/table_columns.h"
#include "controls/ui/table_types.h"

namespace controls {

// Private messages the table posts to itself.
enum : platform::UINT {
  ctim_StartEdit = platform::WM_USER + 0x60,
  ctim_ForwardChar,   // wParam key, lParam character: the first keystroke of a new editor
  ctim_ForwardClick,  // lParam the button-down point
  ctim_EditorKey,     // wParam key, lParam the shift flags it was pressed with: a key the
                      // cell editor hands to the table
};

using TCellDataNotifyEvent = std::function<void(platform::TObject* Sender, int32_t RowNum, int32_t ColNum,
                                                TOvcCellData& Data, TOvcCellDataPurpose Purpose)>;
using TCellAttrNotifyEvent =
    std::function<void(platform::TObject* Sender, int32_t RowNum, int32_t ColNum, TOvcCellAttributes& CellAttr)>;
using TCellMovingNotifyEvent =
    std::function<void(platform::TObject* Sender, uint16_t Command, int32_t& RowNum, int32_t& ColNum)>;
using TCellNotifyEvent = std::function<void(platform::TObject* Sender, int32_t RowNum, int32_t ColNum)>;
using TCellBeginEditNotifyEvent =
    std::function<void(platform::TObject* Sender, int32_t RowNum, int32_t ColNum, bool& AllowIt)>;
using TCellEndEditNotifyEvent = std::function<void(platform::TObject* Sender, TOvcBaseTableCell* Cell,
                                                   int32_t RowNum, int32_t ColNum, bool& AllowIt)>;
using TRowNotifyEvent = std::function<void(platform::TObject* Sender, int32_t RowNum)>;
using TColumnsChangedEvent =
    std::function<void(platform::TObject* Sender, int32_t ColNum1, int32_t ColNum2, TOvcTblActions Action)>;
using TColNotifyEvent = std::function<void(platform::TObject* Sender, int32_t ColNum)>;
using TTopLeftChangingEvent = std::function<void(platform::TObject* Sender, int32_t& RowNum, int32_t& ColNum)>;
using TSizeCellEditorEvent = std::function<void(platform::TObject* Sender, int32_t RowNum, int32_t ColNum,
                                                platform::TRect& CellRect, TOvcTblEditorStyle& CellStyle)>;

class TOvcTable : public TOvcBase {
 public:
  explicit TOvcTable(platform::TComponent* owner);
  ~TOvcTable() override;

  // Geometry.
  int32_t RowLimit() const { return rows_.Limit(); }
  // Only values above LockedRows.
  void SetRowLimit(int32_t n);
  int32_t ColCount() const { return columns_.Count(); }
  // Only values above LockedCols; new columns are 150 wide.
  void SetColCount(int32_t n);
  int32_t LockedRows() const { return lockedRows_; }
  void SetLockedRows(int32_t n);
  int32_t LockedCols() const { return lockedCols_; }
  void SetLockedCols(int32_t n);
  int32_t TopRow() const { return topRow_; }
  int32_t LeftCol() const { return leftCol_; }
  void SetTopRow(int32_t r) { SetTopLeftCell(r, leftCol_); }
  void SetLeftCol(int32_t c) { SetTopLeftCell(topRow_, c); }
  void SetTopLeftCell(int32_t row, int32_t col);
  int32_t ActiveRow() const { return activeRow_; }
  int32_t ActiveCol() const { return activeCol_; }
  void SetActiveRow(int32_t r) { SetActiveCell(r, activeCol_); }
  void SetActiveCol(int32_t c) { SetActiveCell(activeRow_, c); }
  void SetActiveCell(int32_t row, int32_t col);
  TOvcTableRows& Rows() { return rows_; }
  TOvcTableColumn& Column(int32_t col);
  // The column list: insert, delete and exchange columns; the table follows each change.
  TOvcTableColumns& Columns() { return columns_; }
  int32_t ColumnWidth(int32_t col) const;
  void SetColumnWidth(int32_t col, int32_t width);
  void SetColumnCell(int32_t col, TOvcBaseTableCell* cell);

  // Options, looks and cells.
  TOvcTblOptionSet Options() const { return options_; }
  void SetOptions(TOvcTblOptionSet o);
  bool Has(TOvcTblOption o) const { return (options_ & o) != 0; }
  TOvcTblAccess Access() const { return access_; }
  void SetAccess(TOvcTblAccess a);
  TOvcTblAdjust Adjust() const { return adjust_; }
  void SetAdjust(TOvcTblAdjust a);
  // Which scroll bars the window has; a bar it has shows while there is something to scroll.
  platform::TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(platform::TScrollStyle s);
  platform::TColor ColorUnused = platform::clWindow;
  TOvcTableColors Colors;
  TOvcGridPenSet GridPenSet;
  TOvcBaseTableCell* LockedRowsCell() const { return lockedRowsCell_; }
  void SetLockedRowsCell(TOvcBaseTableCell* cell);
  // The cell component that paints (row, col): the locked-rows cell for a locked row, else
  // the column's default cell (either may be null).
  TOvcBaseTableCell* ResolveCell(int32_t row, int32_t col) const;
  void ResolveCellAttributes(int32_t row, int32_t col, TOvcCellAttributes& attr);
  // Drops every reference to a cell that leaves the form.
  void CellRemoved(TOvcBaseTableCell* cell);
  // The cells attached to the table (their Table is this table).
  void IncludeCell(TOvcBaseTableCell* cell);
  void ExcludeCell(TOvcBaseTableCell* cell);
  const std::vector<TOvcBaseTableCell*>& CellList() const { return cellList_; }
  // Tells every attached cell that the table's colour or font changed.
  void NotifyCells();
  // The attached cells as stored in a layout ("CellData"): "Owner.Cell", or "Cell" when the
  // cell's owner has no name.
  std::vector<std::string> CellDataNames() const;
  // Attaches the cells named by the loaded "CellData": on the table's own form first, then
  // on any form of the program whose name matches the stored owner (see FormNameMatches);
  // names whose cell no longer exists are dropped.
  void ResolveCells();
  // True when `owner` names the form: equal, or equal to the form's name cut before its
  // last '_' (a second copy "Form1_1" still finds what was stored under "Form1").
  static bool FormNameMatches(const std::string& owner, const std::string& formName);
  // The cell a stored "Form.Cell" (or "Cell") names: on the table's own form when the form
  // part names it or is empty, else on another form of the program whose name `matches`
  // the form part; null when there is none.
  using FormMatcher = std::function<bool(const std::string& owner, const std::string& formName)>;
  enum class StoredCellSearch { OwnForm, OtherForms, Both };
  TOvcBaseTableCell* FindStoredCell(const std::string& stored, const FormMatcher& matches,
                                    StoredCellSearch where = StoredCellSearch::Both) const;
  // Per-cell overrides of access, alignment, colour, font and cell component.
  TOvcTableCells& Cells() { return cells_; }

  // Repainting.
  void SetRedrawEnabled(bool enable);
  bool RedrawLocked() const { return lockCount_ > 0; }
  void InvalidateCell(int32_t row, int32_t col);
  void InvalidateRow(int32_t row);
  void InvalidateColumn(int32_t col);
  void InvalidateTable();
  const TOvcCellArray& InvalidCells() const { return invalid_; }
  // The cells the last paint drew, in painting order (tests).
  const std::vector<TOvcCellNum>& LastPaintedCells() const { return lastPainted_; }

  // Editing.
  bool InEditingState() const { return editingCell_ != nullptr; }
  // True while a redraw lock (or the active cell being out of view) keeps the open editor
  // hidden; it shows again on the cell when the last lock ends.
  bool EditorHidden() const { return hiddenEdit_; }
  void StartEditingState();
  // Closes the editor, storing its value when `saveValue`; false (editor stays) when the
  // value is invalid or OnEndEdit refuses.
  bool StopEditingState(bool saveValue);
  TOvcBaseTableCell* EditingCell() const { return editingCell_; }

  // Selection.
  TOvcSelectionList& Selection() { return selection_; }
  bool IsCellSelected(int32_t row, int32_t col) const { return selection_.IsSelected(row, col); }

  // Geometry lookups.
  platform::TRect CellRect(int32_t row, int32_t col) const;
  // 0 scrollable cell, 1 locked cell, 2 beyond the last row or column, 3 outside.
  int HitTest(int x, int y, int32_t& row, int32_t& col) const;
  int32_t LastTopRow() const { return lastTopRow_; }
  int32_t LastLeftCol() const { return lastLeftCol_; }
  // The vertical scroll bar's divisor: 1, or (last top row / 1024) + 1 from 16,384 rows on.
  int32_t VScrollDivisor() const;

  // Key and command handling (also reached by keys the cell editors send back).
  // 2 the table wants the key, 1 a movement, 0 the editor's.
  int FilterKey(uint16_t key);
  void MoveActiveCellCommand(uint16_t command);

  // Events.
  TCellDataNotifyEvent OnGetCellData;
  TCellAttrNotifyEvent OnGetCellAttributes;
  TCellMovingNotifyEvent OnActiveCellMoving;
  TCellNotifyEvent OnActiveCellChanged;
  TCellBeginEditNotifyEvent OnBeginEdit;
  TCellEndEditNotifyEvent OnEndEdit;
  TCellNotifyEvent OnDoneEdit;
  TRowNotifyEvent OnEnteringRow, OnLeavingRow;
  TColNotifyEvent OnEnteringColumn, OnLeavingColumn;
  TColumnsChangedEvent OnColumnsChanged;
  TCellNotifyEvent OnLockedCellClick;
  TSizeCellEditorEvent OnSizeCellEditor;
  TTopLeftChangingEvent OnTopLeftCellChanging;
  TCellNotifyEvent OnTopLeftCellChanged;
  TUserCommandEvent OnUserCommand;
  platform::TNotifyEvent OnClipboardCopy, OnClipboardCut, OnClipboardPaste;
  platform::TNotifyEvent OnPaintUnusedArea;

  // Paints the cells of the update rectangle (or the pending cells) onto `canvas`.
  void PaintTable(platform::TCanvas& canvas, const platform::TRect& box);

  platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
  bool SetLayoutProperty(const std::string& name, const platform::TLayoutValue& value,
                         const platform::TEventTable& events) override;
  void Loaded() override;
  // Column widths, row heights (the default height too) and the cells' own fonts follow
  // the form's scaling, so what grows with the font still fits.
  void ChangeScale(int m, int d) override;
  void Notification(platform::TComponent* component, platform::TOperation operation) override;

 protected:
  void CreateWnd() override;
  void Paint() override;
  void BoundsChanged() override;

 private:
  struct VisibleEntry {
    int32_t Num;
    int32_t Offset;
  };
  // Geometry.
  void BuildVisibleCols();
  void BuildVisibleRows();
  void RebuildLayout();
  void ComputeLastTopLeft();
  int VisibleColIndex(int32_t col) const;
  int VisibleRowIndex(int32_t row) const;
  bool Hidden(int32_t row) const { return rows_.Hidden(row); }
  int32_t RowHeight(int32_t row) const { return rows_.Height(row); }
  int32_t NextRow(int32_t row, int step) const;
  int32_t NextCol(int32_t col, int step) const;
  int32_t ClampRow(int32_t row) const;
  int32_t ClampCol(int32_t col) const;
  bool RowFullyVisible(int32_t row) const;
  bool ColFullyVisible(int32_t col) const;
  void ScrollIntoView(int32_t row, int32_t col);
  void ScrollRows(int32_t newTop);
  void ScrollCols(int32_t newLeft);
  void UpdateScrollBars();
  void OnRowsChanged(int32_t r1, int32_t r2, TOvcTblActions a);
  void OnColumnListChanged(int32_t c1, int32_t c2, TOvcTblActions a);
  // Headings of the attached heading cells follow the columns, then OnColumnsChanged.
  void DoColumnsChanged(int32_t c1, int32_t c2, TOvcTblActions a);

  // Events.
  bool Quiet() const { return Loading() || Destroying(); }
  void DoActiveCellMoving(uint16_t command, int32_t& row, int32_t& col);
  void DoGetCellData(int32_t row, int32_t col, TOvcCellData& data, TOvcCellDataPurpose purpose);
  void DoEnteringRow(int32_t row);
  void DoEnteringColumn(int32_t col);

  // Moving and selecting.
  // `extend` extends the selection from its anchor; otherwise it starts at the new cell,
  // keeping what was selected when `keep` (Ctrl).
  void MoveActiveTo(int32_t row, int32_t col, bool extend, bool keep);
  static bool CtrlHeld();
  void InvalidateActiveColumnMarks(int32_t oldCol, int32_t newCol);
  void InvalidateSelectionChange(const std::function<void()>& change);

  // Painting.
  void PaintCellsOfRow(platform::TCanvas& c, int32_t row, int firstVis, int lastVis);
  void PaintUnusedArea(platform::TCanvas& c);
  platform::TRect ActiveFrameArea() const;
  void DrawActiveFrame(platform::TCanvas& c);
  void FlushInvalidCells();
  void HideEditorForLock();
  void ShowEditorAfterLock();

  // Input.
  // `shift`: the shift flags the key was pressed with (GetShiftFlags).
  void KeyDown(platform::WPARAM key, uint8_t shift);
  void CharMsg(char ch);
  void MouseDown(int x, int y, platform::WPARAM keys);
  void MouseMove(int x, int y, platform::WPARAM keys);
  void MouseUp(int x, int y);
  void ScrollMsg(bool vertical, int code, int pos);
  // The mouse wheel turns the rows as the scroll bar's line steps do, without taking the focus.
  void WheelScroll(int delta);
  void PageTo(uint16_t command, int32_t row, int32_t col, int32_t top, int32_t left);
  // Where a page right (left) puts LeftCol.
  int32_t PageRightCol() const;
  int32_t PageLeftCol() const;
  bool FocusAndCheck();

  TOvcTableRows rows_;
  TOvcTableColumns columns_{this};
  std::string pendingLockedRowsCell_;
  std::vector<std::string> pendingCellData_;
  int32_t lockedRows_ = 1, lockedCols_ = 1;
  int32_t topRow_ = 1, leftCol_ = 1;
  int32_t activeRow_ = 1, activeCol_ = 1;
  int32_t lastTopRow_ = 1, lastLeftCol_ = 1;
  bool HasHorzBar() const {
    return scrollBars_ == platform::TScrollStyle::ssHorizontal || scrollBars_ == platform::TScrollStyle::ssBoth;
  }
  bool HasVertBar() const {
    return scrollBars_ == platform::TScrollStyle::ssVertical || scrollBars_ == platform::TScrollStyle::ssBoth;
  }
  platform::TScrollStyle scrollBars_ = platform::TScrollStyle::ssBoth;
  TOvcTblOptionSet options_ = 0;
  TOvcTblAccess access_ = TOvcTblAccess::otxNormal;
  TOvcTblAdjust adjust_ = TOvcTblAdjust::otaCenterLeft;
  TOvcBaseTableCell* lockedRowsCell_ = nullptr;
  std::vector<TOvcBaseTableCell*> cellList_;
  TOvcTableCells cells_;
  std::vector<VisibleEntry> visCols_, visRows_;
  int32_t visColsEnd_ = 0, visRowsEnd_ = 0;
  int lockCount_ = 0;
  TOvcCellArray invalid_;
  std::vector<TOvcCellNum> lastPainted_;
  TOvcSelectionList selection_{1, 10};
  TOvcBaseTableCell* editingCell_ = nullptr;
  bool hiddenEdit_ = false;      // the editor is open but hidden by a redraw lock
  bool editorHadFocus_ = false;  // it had the focus when it was hidden
  bool extend_ = false;
  bool deselecting_ = false;  // extending the selection takes cells out of it (Ctrl on a selected cell)
  bool startEditPending_ = false;
  uint16_t forwardKey_ = 0;
  bool freshEditor_ = false;  // no typed character has reached the new editor yet
  bool scrollPending_ = false;
  int wheelRest_ = 0;  // a turn of the wheel smaller than one notch, kept for the next
  int32_t lastEnteredRow_ = -1, lastEnteredCol_ = -1;
  // Column and row sizing by the mouse: the column (row) and its left (top) edge.
  bool sizeArmed_ = false, sizing_ = false, sizingRows_ = false;
  int32_t sizingCol_ = -1;
  int sizingLeft_ = 0;
  // Where the XOR line that follows the mouse while sizing stands (-1: not drawn).
  int sizingLine_ = -1;
  void ToggleSizingLine(int pos);
  void MoveSizingLine(int pos);
  bool mouseSelect_ = false;
  // Column and row moving by the mouse: the column (row) taken, where it would go, and where
  // the drop line stands (-1: not drawn).
  bool moveArmed_ = false, moving_ = false, movingRows_ = false;
  int32_t moveFrom_ = -1, moveTarget_ = -1;
  int moveLine_ = -1;
  void ArmMove(int x, int y);
  void FollowMove(int x, int y);
  void FinishMove();
  void MoveDropLine(int pos);
  void ToggleDropLine(int pos);
  void MoveLineByExchanges(int32_t from, int32_t to);
  std::string gridTable_ = "Grid";
};

// Registers "TOvcTable" and the cell classes for form layouts.
void RegisterTableClasses();

}  // namespace controls
