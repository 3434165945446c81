// The data table's keys, movement commands, mouse (clicks, selection, column sizing) and
// scroll-bar messages (see table.h).
#include <algorithm>
#include <cstdlib>

#include "controls/ui/table.h"

namespace controls {

using namespace platform;

namespace {

constexpr int kSizingZone = 2;       // pixels left of a column's right edge that arm sizing
constexpr int kMinColumnWidth = 6;   // a sized column (or row) keeps at least this size
constexpr uint16_t kFirstNonCommand = 76;
constexpr int kWheelNotch = 120;     // one notch of the mouse wheel
constexpr int kRowsPerNotch = 3;

// The movement an extend command performs.
uint16_t BaseOfExtend(uint16_t c) {
  switch (c) {
    case ccExtendLeft: return ccLeft;
    case ccExtendRight: return ccRight;
    case ccExtendUp: return ccUp;
    case ccExtendDown: return ccDown;
    case ccExtendHome: return ccHome;
    case ccExtendEnd: return ccEnd;
    case ccExtendPgUp: return ccPrevPage;
    case ccExtendPgDn: return ccNextPage;
    case ccExtTopOfPage: return ccTopOfPage;
    case ccExtBotOfPage: return ccBotOfPage;
    case ccExtFirstPage: return ccFirstPage;
    case ccExtLastPage: return ccLastPage;
    default: return 0;
  }
}

bool IsTypedKey(WPARAM key) { return key == VK_SPACE || (key >= '0' && key <= 0x6F) || key >= VK_OEM_1; }

}  // namespace

// --- Keys --------------------------------------------------------------------------------------

void TOvcTable::KeyDown(WPARAM key, uint8_t shift) {
  extend_ = false;
  uint16_t cmd = NoCommand;
  if (key == VK_TAB && Has(otoTabToArrow)) {
    if (shift == 0) cmd = ccRight;
    else if (shift == 2) cmd = ccLeft;
    else return;
  } else if (key == VK_RETURN && Has(otoEnterToArrow)) {
    if (shift != 0) return;
    cmd = ccRight;
  } else if (TOvcController* c = Controller()) {
    cmd = c->EntryCommands().TranslateUsing({gridTable_}, key, shift);
  }
  if (!InEditingState()) {
    const bool typed = cmd >= kFirstNonCommand && cmd <= PartialPair && IsTypedKey(key) && key != VK_ESCAPE;
    if (cmd == ccTableEdit || typed) {
      if (!startEditPending_) PostMessage(Handle(), ctim_StartEdit, 0, 0);
      startEditPending_ = true;
      // The character that follows this key goes to the new editor.
      if (typed) forwardKey_ = static_cast<uint16_t>(key);
      return;
    }
  } else if (!Has(otoAlwaysEditing) && (cmd == ccTableEdit || key == VK_ESCAPE)) {
    StopEditingState(cmd == ccTableEdit);
    return;
  }
  if (cmd == ccCopy) {
    if (OnClipboardCopy) OnClipboardCopy(this);
  } else if (cmd == ccCut) {
    if (OnClipboardCut) OnClipboardCut(this);
  } else if (cmd == ccPaste) {
    if (OnClipboardPaste) OnClipboardPaste(this);
  } else if (cmd >= ccUserFirst) {
    if (OnUserCommand) OnUserCommand(this, cmd);
  } else {
    MoveActiveCellCommand(cmd);
  }
}

void TOvcTable::CharMsg(char ch) {
  if (forwardKey_ == 0) return;
  PostMessage(Handle(), ctim_ForwardChar, forwardKey_, static_cast<unsigned char>(ch));
  forwardKey_ = 0;
}

void TOvcTable::MoveActiveCellCommand(uint16_t command) {
  uint16_t cmd = command;
  if (const uint16_t base = BaseOfExtend(command)) {
    cmd = base;
    extend_ = !Has(otoNoSelection);
  }
  int32_t row = activeRow_, col = activeCol_;
  switch (cmd) {
    case ccLeft: col = NextCol(activeCol_, -1); break;
    case ccRight: col = NextCol(activeCol_, 1); break;
    case ccUp: row = NextRow(activeRow_, -1); break;
    case ccDown: row = NextRow(activeRow_, 1); break;
    case ccHome: col = ClampCol(lockedCols_); break;
    case ccEnd: col = ClampCol(ColCount() - 1); break;
    case ccTopOfPage: row = topRow_; break;
    case ccBotOfPage: {
      row = topRow_;
      for (const VisibleEntry& e : visRows_)
        if (e.Num >= lockedRows_ && RowFullyVisible(e.Num)) row = e.Num;
      break;
    }
    case ccFirstPage: row = ClampRow(lockedRows_); break;
    case ccLastPage: row = ClampRow(RowLimit() - 1); break;
    case ccTopLeftCell: row = ClampRow(lockedRows_), col = ClampCol(lockedCols_); break;
    case ccBotRightCell: row = ClampRow(RowLimit() - 1), col = ClampCol(ColCount() - 1); break;
    case ccNextPage:
    case ccPrevPage: {
      // The view moves by a screenful; the active row keeps its place in it.
      int32_t shown = 0;
      for (const VisibleEntry& e : visRows_)
        if (e.Num >= lockedRows_ && RowFullyVisible(e.Num)) ++shown;
      int32_t top = topRow_;
      for (int32_t i = 0; i < std::max(1, shown); ++i) top = NextRow(top, cmd == ccNextPage ? 1 : -1);
      top = std::clamp(top, lockedRows_, lastTopRow_);
      int32_t steps = 0;
      for (int32_t r = topRow_; r != top; r = NextRow(r, top > topRow_ ? 1 : -1)) ++steps;
      for (int32_t i = 0; i < steps; ++i) row = NextRow(row, top > topRow_ ? 1 : -1);
      if (top == topRow_) row = cmd == ccNextPage ? ClampRow(RowLimit() - 1) : ClampRow(lockedRows_);
      return PageTo(command, row, col, top, leftCol_);
    }
    case ccPageLeft:
    case ccPageRight: {
      // The view pages as the scroll bar pages it; the active column keeps its place in it.
      const int32_t left = cmd == ccPageRight ? PageRightCol() : PageLeftCol();
      const int step = left > leftCol_ ? 1 : -1;
      for (int32_t c = leftCol_; c != left && NextCol(c, step) != c; c = NextCol(c, step)) col = NextCol(col, step);
      if (left == leftCol_) col = cmd == ccPageRight ? ClampCol(ColCount() - 1) : ClampCol(lockedCols_);
      return PageTo(command, row, col, topRow_, left);
    }
    default: return;
  }
  if (cmd == ccLastPage && row == activeRow_ && col == activeCol_) return;
  DoActiveCellMoving(command, row, col);
  if (row == activeRow_ && col == activeCol_) return;
  MoveActiveTo(row, col, extend_, CtrlHeld());
}

// A page command: the view moves to (top, left) and the active cell to (row, col), as one change.
void TOvcTable::PageTo(uint16_t command, int32_t row, int32_t col, int32_t top, int32_t left) {
  DoActiveCellMoving(command, row, col);
  if (row == activeRow_ && col == activeCol_) return;
  SetRedrawEnabled(false);
  SetTopLeftCell(top, left);
  MoveActiveTo(row, col, extend_, CtrlHeld());
  SetRedrawEnabled(true);
}

// --- Mouse -------------------------------------------------------------------------------------

void TOvcTable::MouseDown(int x, int y, WPARAM keys) {
  // An unfocused table takes the focus and handles the press as well, so that what is
  // typed next lands in the cell the person clicked.
  TWinControl* editor = editingCell_ != nullptr ? editingCell_->Editor() : nullptr;
  if (!Focused() && !(editor != nullptr && editor->Focused())) SetFocus();
  if (moveArmed_) {
    moving_ = true;
    moveTarget_ = moveFrom_;
    SetCapture(Handle());
    FollowMove(x, y);
    return;
  }
  if (sizeArmed_) {
    sizing_ = true;
    SetCapture(Handle());
    MoveSizingLine(sizingLeft_ + (sizingRows_ ? RowHeight(sizingCol_) : ColumnWidth(sizingCol_)));
    return;
  }
  int32_t row = -1, col = -1;
  const int hit = HitTest(x, y, row, col);
  const bool shift = (keys & MK_SHIFT) != 0, ctrl = (keys & MK_CONTROL) != 0;
  if (hit == 0) {
    int32_t r = row, c = col;
    DoActiveCellMoving(0, r, c);
    if (r != row || c != col) {
      if (r == activeRow_ && c == activeCol_) return;  // the edit refused to end
      row = r, col = c;
    }
    if (row == activeRow_ && col == activeCol_ && !shift && !ctrl && !Has(otoAlwaysEditing)) {
      PostMessage(Handle(), ctim_StartEdit, 0, 0);
      PostMessage(Handle(), ctim_ForwardClick, 0, MAKELPARAM(x, y));
      return;
    }
    MoveActiveTo(row, col, shift && !Has(otoNoSelection), ctrl);
    // Ctrl on a selected cell takes it out of the selection; a drag goes on taking out.
    if (ctrl && !shift && deselecting_)
      InvalidateSelectionChange([&] { selection_.DeselectRange(col, row, col, row); });
    if (Has(otoMouseDragSelect)) {
      mouseSelect_ = true;
      SetCapture(Handle());
    }
    return;
  }
  if (hit == 1) {
    if (InEditingState() && !StopEditingState(true)) return;
    if (Has(otoNoSelection)) {
      if (!Quiet() && OnLockedCellClick) OnLockedCellClick(this, row, col);
      return;
    }
    const bool rowHead = row >= lockedRows_ && col < lockedCols_;
    const bool colHead = col >= lockedCols_ && row < lockedRows_;
    InvalidateSelectionChange([&] {
      if (Has(otoRowSelection) && rowHead) {
        selection_.Clear();
        selection_.SelectRange(0, row, ColCount() - 1, row);
      } else if (Has(otoColSelection) && colHead) {
        selection_.Clear();
        selection_.SelectRange(col, 0, col, RowLimit() - 1);
      } else if (Has(otoRowSelection) && Has(otoColSelection) && !rowHead && !colHead) {
        selection_.SelectAll();
      }
    });
    return;
  }
  if (hit == 2) {
    if (InEditingState() && !StopEditingState(true)) return;
    MoveActiveTo(row >= 0 ? row : RowLimit() - 1, col >= 0 ? col : ColCount() - 1, false, false);
  }
}

void TOvcTable::MouseMove(int x, int y, WPARAM keys) {
  if (sizing_) {  // a line follows the mouse; the width follows on release
    MoveSizingLine(std::max(sizingRows_ ? y : x, sizingLeft_ + kMinColumnWidth));
    return;
  }
  if (moving_) {
    FollowMove(x, y);
    return;
  }
  if (mouseSelect_ && (keys & MK_LBUTTON)) {
    int32_t row = -1, col = -1;
    HitTest(std::clamp(x, 0, ClientWidth() - 1), std::clamp(y, 0, ClientHeight() - 1), row, col);
    if (row < 0) row = RowLimit() - 1;
    if (col < 0) col = ColCount() - 1;
    DoActiveCellMoving(0, row, col);
    MoveActiveTo(row, col, true, false);
    return;
  }
  // Over the right edge of a heading column the column can be sized.
  sizeArmed_ = false;
  int32_t lockedHeight = 0;
  for (const VisibleEntry& e : visRows_)
    if (e.Num < lockedRows_) lockedHeight = e.Offset + RowHeight(e.Num);
  if (!Has(otoNoColResizing) && y < lockedHeight)
    for (const VisibleEntry& e : visCols_) {
      const int right = e.Offset + ColumnWidth(e.Num);
      if (x >= right - kSizingZone && x <= right) {
        sizeArmed_ = true;
        sizingCol_ = e.Num;
        sizingLeft_ = e.Offset;
      }
    }
  sizingRows_ = false;
  // Over the bottom edge of a row inside the locked columns the row can be sized.
  int32_t lockedWidth = 0;
  for (const VisibleEntry& e : visCols_)
    if (e.Num < lockedCols_) lockedWidth = e.Offset + ColumnWidth(e.Num);
  if (!sizeArmed_ && !Has(otoNoRowResizing) && x < lockedWidth)
    for (const VisibleEntry& e : visRows_) {
      const int bottom = e.Offset + RowHeight(e.Num);
      if (y >= bottom - kSizingZone && y <= bottom) {
        sizeArmed_ = true;
        sizingRows_ = true;
        sizingCol_ = e.Num;
        sizingLeft_ = e.Offset;
      }
    }
  ArmMove(x, y);
  SetWindowCursor(Handle(), !sizeArmed_ ? crDefault : sizingRows_ ? crRowSizing : crColSizing);
}

// A heading cell of a scrollable column (with otoAllowColMoves), or a locked-column cell of a
// scrollable row (with otoAllowRowMoves), can be dragged to another place.
void TOvcTable::ArmMove(int x, int y) {
  moveArmed_ = false;
  if (sizeArmed_) return;
  int32_t row = -1, col = -1;
  if (HitTest(x, y, row, col) != 1) return;
  if (Has(otoAllowColMoves) && row < lockedRows_ && col >= lockedCols_) {
    moveArmed_ = true;
    movingRows_ = false;
    moveFrom_ = col;
  } else if (Has(otoAllowRowMoves) && col < lockedCols_ && row >= lockedRows_) {
    moveArmed_ = true;
    movingRows_ = true;
    moveFrom_ = row;
  }
}

// The target follows the mouse over the scrollable columns (rows); the drop line marks the
// target's near edge, its far edge when moving forward.
void TOvcTable::FollowMove(int x, int y) {
  const int at = movingRows_ ? y : x;
  const auto& list = movingRows_ ? visRows_ : visCols_;
  const int32_t firstScrollable = movingRows_ ? lockedRows_ : lockedCols_;
  for (const VisibleEntry& e : list) {
    if (e.Num < firstScrollable) continue;
    const int size = movingRows_ ? RowHeight(e.Num) : ColumnWidth(e.Num);
    if (at >= e.Offset && at < e.Offset + size) moveTarget_ = e.Num;
  }
  for (const VisibleEntry& e : list) {
    if (e.Num != moveTarget_) continue;
    const int size = movingRows_ ? RowHeight(e.Num) : ColumnWidth(e.Num);
    MoveDropLine(moveTarget_ > moveFrom_ ? e.Offset + size - 1 : e.Offset);
  }
}

// A three-pixel white line in XOR across the client area: drawn twice at one place it is gone.
void TOvcTable::ToggleDropLine(int pos) {
  TCanvas* c = Canvas();
  if (c == nullptr || !HandleAllocated()) return;
  c->Pen.Mode = TPenMode::pmXor;
  c->Pen.Style = TPenStyle::psSolid;
  c->Pen.Color = clWhite;
  c->Pen.Width = 1;
  for (int d = -1; d <= 1; ++d) {
    if (movingRows_) {
      c->MoveTo(0, pos + d);
      c->LineTo(ClientWidth(), pos + d);
    } else {
      c->MoveTo(pos + d, 0);
      c->LineTo(pos + d, ClientHeight());
    }
  }
  c->Pen.Mode = TPenMode::pmCopy;
}

void TOvcTable::MoveDropLine(int pos) {
  if (pos == moveLine_) return;
  if (moveLine_ >= 0) ToggleDropLine(moveLine_);
  moveLine_ = pos;
  if (pos >= 0) ToggleDropLine(pos);
}

// Neighbours change places one pair at a time, so every change is an exchange the
// column (row) list reports.
void TOvcTable::MoveLineByExchanges(int32_t from, int32_t to) {
  const int step = to > from ? 1 : -1;
  for (int32_t i = from; i != to; i += step) {
    if (movingRows_) {
      rows_.Exchange(i, i + step);
      cells_.ExchangeRows(i, i + step);
    } else {
      columns_.Exchange(i, i + step);
    }
  }
}

void TOvcTable::FinishMove() {
  moving_ = false;
  moveArmed_ = false;
  MoveDropLine(-1);
  ReleaseCapture();
  const int32_t from = moveFrom_, to = moveTarget_;
  if (to < 0 || to == from) return;
  SetRedrawEnabled(false);
  MoveLineByExchanges(from, to);
  // The active column (row) follows the one moved, or shifts by one when it lay between.
  int32_t& active = movingRows_ ? activeRow_ : activeCol_;
  if (active == from) active = to;
  else if (from < to && active > from && active <= to) --active;
  else if (to < from && active >= to && active < from) ++active;
  InvalidateTable();
  SetRedrawEnabled(true);
}

// A dotted line across the client area in XOR: drawn twice at one place it is gone.
void TOvcTable::ToggleSizingLine(int pos) {
  TCanvas* c = Canvas();
  if (c == nullptr || !HandleAllocated()) return;
  c->Pen.Mode = TPenMode::pmXor;
  c->Pen.Style = TPenStyle::psDot;
  c->Pen.Color = clWhite;
  c->Pen.Width = 1;
  if (sizingRows_) {
    c->MoveTo(0, pos);
    c->LineTo(ClientWidth(), pos);
  } else {
    c->MoveTo(pos, 0);
    c->LineTo(pos, ClientHeight());
  }
  c->Pen.Mode = TPenMode::pmCopy;
}

void TOvcTable::MoveSizingLine(int pos) {
  if (pos == sizingLine_) return;
  if (sizingLine_ >= 0) ToggleSizingLine(sizingLine_);
  sizingLine_ = pos;
  if (pos >= 0) ToggleSizingLine(pos);
}

void TOvcTable::MouseUp(int x, int y) {
  if (moving_) {
    FinishMove();
    return;
  }
  if (sizing_) {
    sizing_ = false;
    sizeArmed_ = false;
    MoveSizingLine(-1);
    ReleaseCapture();
    if (sizingRows_) {
      // A row keeps at least the minimum height too; the rows report the change.
      rows_.SetHeight(sizingCol_, std::max(y, sizingLeft_ + kMinColumnWidth) - sizingLeft_);
      return;
    }
    SetColumnWidth(sizingCol_, std::max(x, sizingLeft_ + kMinColumnWidth) - sizingLeft_);
    return;
  }
  if (mouseSelect_) {
    mouseSelect_ = false;
    ReleaseCapture();
  }
}

// --- Scroll bars -------------------------------------------------------------------------------

bool TOvcTable::FocusAndCheck() {
  if (!Focused() && !InEditingState()) SetFocus();
  // An open editor stays open and moves with its cell; an invalid value stops the scroll.
  return !InEditingState() || editingCell_->IsEditorDataValid(true);
}

void TOvcTable::ScrollMsg(bool vertical, int code, int pos) {
  if (!FocusAndCheck()) return;
  if ((code == SB_THUMBTRACK && !Has(otoThumbTrack)) || code == SB_ENDSCROLL) return;
  if (vertical) {
    int32_t top = topRow_;
    switch (code) {
      case SB_LINEUP: top = NextRow(topRow_, -1); break;
      case SB_LINEDOWN: top = NextRow(topRow_, 1); break;
      case SB_PAGEDOWN: {
        for (const VisibleEntry& e : visRows_)
          if (e.Num >= lockedRows_ && RowFullyVisible(e.Num)) top = e.Num;
        break;
      }
      case SB_PAGEUP: {
        // The first row for which the old top becomes the last fully visible one.
        int32_t used = 0, avail = ClientHeight();
        for (const VisibleEntry& e : visRows_)
          if (e.Num < lockedRows_) avail = ClientHeight() - (e.Offset + RowHeight(e.Num));
        top = topRow_;
        used = RowHeight(top);
        for (int32_t p = NextRow(top, -1); p != top && used + RowHeight(p) <= avail; p = NextRow(top, -1)) {
          used += RowHeight(p);
          top = p;
        }
        break;
      }
      case SB_TOP: top = lockedRows_; break;
      case SB_BOTTOM: top = lastTopRow_; break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: {
        // One divisor both ways: the thumb's position and the top row always agree.
        const int32_t d = VScrollDivisor();
        int minPos = 0, maxPos = 0;
        GetScrollRange(Handle(), SB_VERT, minPos, maxPos);
        if (d == 1) top = pos;
        else if (pos <= minPos) top = lockedRows_;
        else if (pos >= maxPos) top = lastTopRow_;
        else top = pos * d;
        break;
      }
      default: return;
    }
    SetTopLeftCell(top, leftCol_);
    return;
  }
  int32_t left = leftCol_;
  switch (code) {
    case SB_LINELEFT: left = NextCol(leftCol_, -1); break;
    case SB_LINERIGHT: left = NextCol(leftCol_, 1); break;
    case SB_PAGERIGHT: left = PageRightCol(); break;
    case SB_PAGELEFT: left = PageLeftCol(); break;
    case SB_LEFT: left = lockedCols_; break;
    case SB_RIGHT: left = lastLeftCol_; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      left = lockedCols_;
      for (int i = 0; i < pos; ++i) left = NextCol(left, 1);
      break;
    default: return;
  }
  SetTopLeftCell(topRow_, left);
}

void TOvcTable::WheelScroll(int delta) {
  // An open editor whose value is invalid holds the view, as it holds the scroll bar.
  if (InEditingState() && !editingCell_->IsEditorDataValid(true)) return;
  wheelRest_ += delta;
  const int notches = wheelRest_ / kWheelNotch;
  wheelRest_ -= notches * kWheelNotch;
  int32_t top = topRow_;
  for (int i = 0; i < std::abs(notches) * kRowsPerNotch; ++i) top = NextRow(top, notches > 0 ? -1 : 1);
  if (top != topRow_) SetTopLeftCell(top, leftCol_);
}

// The last fully visible scrollable column: a page right makes it the first one.
int32_t TOvcTable::PageRightCol() const {
  int32_t left = leftCol_;
  for (const VisibleEntry& e : visCols_)
    if (e.Num >= lockedCols_ && ColFullyVisible(e.Num)) left = e.Num;
  return std::min(left, std::max(lockedCols_, lastLeftCol_));
}

// The first column for which the present first one becomes the last fully visible.
int32_t TOvcTable::PageLeftCol() const {
  int32_t avail = ClientWidth();
  for (const VisibleEntry& e : visCols_)
    if (e.Num < lockedCols_) avail = ClientWidth() - (e.Offset + ColumnWidth(e.Num));
  int32_t left = leftCol_, used = ColumnWidth(left);
  for (int32_t p = NextCol(left, -1); p != left && used + ColumnWidth(p) <= avail; p = NextCol(left, -1)) {
    used += ColumnWidth(p);
    left = p;
  }
  return left;
}

// --- Window procedure ------------------------------------------------------------------------

LRESULT TOvcTable::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      if (Has(otoTabToArrow)) code |= DLGC_WANTTAB;
      // Enter moves between cells; Escape, with no cell being edited, is the form's (its
      // Cancel button's).
      if (Has(otoEnterToArrow) && wParam == VK_RETURN) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_ERASEBKGND: return 1;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      TOvcBase::WndProc(msg, wParam, lParam);
      KeyDown(wParam, GetShiftFlags());
      return 0;
    case ctim_EditorKey: {
      // A key the cell editor hands back: the owner's OnKeyDown sees it first. It is read
      // with the shift keys it was pressed with, which may be up by now.
      uint16_t key = static_cast<uint16_t>(wParam);
      const uint8_t flags = static_cast<uint8_t>(lParam);
      if (OnKeyDown) OnKeyDown(this, key, ShiftStateOf(flags));
      if (key != 0) KeyDown(key, flags);
      return 0;
    }
    case WM_CHAR:
      TOvcBase::WndProc(msg, wParam, lParam);
      CharMsg(static_cast<char>(wParam));
      return 0;
    case ctim_StartEdit:
      startEditPending_ = false;
      // Keys typed as the form closed arrive here after it is hidden: an editor opened then
      // would stay open unseen and store that text into the cell when the form shows again.
      if (!Showing()) return 0;
      StartEditingState();
      freshEditor_ = true;
      return 0;
    case ctim_ForwardClick:
      // The click that opened the editor reaches it too, so its caret goes where clicked.
      if (TWinControl* editor = editingCell_ != nullptr && !hiddenEdit_ ? editingCell_->Editor() : nullptr) {
        if (editor->CanFocus()) editor->SetFocus();
        editor->RepeatClick(GET_X_LPARAM(lParam) - editor->Left(), GET_Y_LPARAM(lParam) - editor->Top());
        freshEditor_ = false;
      }
      return 0;
    case ctim_ForwardChar:
      if (TWinControl* editor = editingCell_ != nullptr ? editingCell_->Editor() : nullptr) {
        if (auto* edit = dynamic_cast<TEdit*>(editor)) {
          // A standard edit starts with the first typed character in place of its text;
          // characters typed before it was shown follow.
          const std::string typed(1, static_cast<char>(lParam));
          edit->SetText(freshEditor_ ? typed : edit->Text() + typed);
          edit->SetSelection(static_cast<int>(edit->Text().size()), 0);
        } else {
          SendMessage(editor->Handle(), WM_KEYDOWN, wParam, 0);
          SendMessage(editor->Handle(), WM_CHAR, static_cast<WPARAM>(lParam), 0);
        }
        freshEditor_ = false;
      }
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TOvcBase::WndProc(msg, wParam, lParam);
      if (msg == WM_SETFOCUS && InEditingState() && !hiddenEdit_ && editingCell_->Editor() != nullptr) {
        editingCell_->Editor()->SetFocus();
        return 0;
      }
      if (Has(otoBrowseRow)) InvalidateRow(activeRow_);
      else InvalidateCell(activeRow_, activeCol_);
      return 0;
    case WM_LBUTTONDOWN:
      TOvcBase::WndProc(msg, wParam, lParam);
      MouseDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), wParam);
      return 0;
    case WM_LBUTTONDBLCLK: {
      TOvcBase::WndProc(msg, wParam, lParam);
      int32_t row = -1, col = -1;
      if (HitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), row, col) == 0) {
        if (row != activeRow_ || col != activeCol_) SetActiveCell(row, col);
        PostMessage(Handle(), ctim_StartEdit, 0, 0);
        PostMessage(Handle(), ctim_ForwardClick, 0, lParam);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      TOvcBase::WndProc(msg, wParam, lParam);
      MouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), wParam);
      return 0;
    case WM_LBUTTONUP:
      TOvcBase::WndProc(msg, wParam, lParam);
      MouseUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_MOUSEWHEEL:
      WheelScroll(static_cast<int16_t>(HIWORD(wParam)));
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
      ScrollMsg(msg == WM_VSCROLL, LOWORD(wParam), static_cast<int16_t>(HIWORD(wParam)));
      return 0;
    default: return TOvcBase::WndProc(msg, wParam, lParam);
  }
}

}  // namespace controls
