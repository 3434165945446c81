// The text file viewer (see viewer.h).
#include "widgets/ui/viewer.h"

#include <algorithm>

#include "controls/ovc_exceptions.h"
#include "controls/ui/command_processor.h"
#include "controls/ui/draw_util.h"
#include "widgets/busycursor.h"

namespace widgets {

using namespace platform;
using namespace controls;

namespace {
// Width of the bookmark margin in pixels; MarginWidth returns it only while bookmarks are shown,
// otherwise 0, so every x calculation that adds or subtracts the margin collapses to the bare text
// area.
constexpr int kMarginWidth = 13;
// Number of bookmarks, and also the number of glyphs laid side by side in the markers bitmap,
// since Paint divides the bitmap width by it to get one glyph's width.
constexpr int kMarkerCount = 10;
// Upper bound for the vertical scroll bar range: UpdateScrollBars picks a divisor so that the
// scaled range always stays below this value, however many lines there are.
constexpr int32_t kVertScale = 16384;
// Subtracted from the key code of a marker command to get the bookmark index, so the key '3'
// selects bookmark 3.
constexpr uint16_t kFirstDigitKey = '0';
constexpr const char* kMarkersBitmap = "MARKERS";
// Blanks separate words for MoveWord and for the double-click selection in MouseDouble; every
// other character counts as part of a word.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

EInOutError::EInOutError(uint32_t code) : Exception("I/O error " + std::to_string(code)), ErrorCode(code) {}
EOutOfMemory::EOutOfMemory() : Exception("Out of memory") {}

// ------------------------------------------------------------ construction and settings

TOvcBaseViewer::TOvcBaseViewer(TComponent* owner) : TOvcBase(owner), highlightColors_(clHighlight, clHighlightText) {
  // A Line of -1 marks an unset bookmark: GotoBookmark ignores it, and Paint skips it because it
  // is always below topLine_, which never goes under 0.
  bookmarks_.fill(TViewerPos{-1, -1});
  SetColor(clWindow);
  SetCursor(crIBeam);
  TabStop = true;
  SetBorderStyle(TBorderStyle::bsSingle);
  caret2_ = std::make_unique<TOvcCaretPair>(this);
  // A change to the fixed font alters the cell size, so the rows, columns, scroll bars and caret
  // are all recomputed.
  fixedFont_.OnChange = [this] { Measure(); };
  highlightColors_.OnColorChange = [this] { Invalidate(); };
  SetBounds(Left(), Top(), 200, 150);
}

TOvcBaseViewer::~TOvcBaseViewer() = default;

void TOvcBaseViewer::CreateWnd() {
  TOvcBase::CreateWnd();
  // The markers bitmap is loaded only once; if the window is recreated, the bitmap already held is
  // kept.
  if (!markers_) markers_ = LoadBitmapResource(kMarkersBitmap);
  ShowScrollBar(Handle(), SB_HORZ, scrollBars_ == TScrollStyle::ssHorizontal || scrollBars_ == TScrollStyle::ssBoth);
  ShowScrollBar(Handle(), SB_VERT, scrollBars_ == TScrollStyle::ssVertical || scrollBars_ == TScrollStyle::ssBoth);
  // Measure runs after the handle exists so that the scroll bar ranges and the caret position can
  // actually be applied to the window.
  Measure();
}

void TOvcBaseViewer::SetExpandTabs(bool v) {
  if (v == expandTabs_) return;
  expandTabs_ = v;
  Invalidate();
}

void TOvcBaseViewer::SetMarginColor(TColor c) {
  if (c == marginColor_) return;
  marginColor_ = c;
  Invalidate();
}

void TOvcBaseViewer::SetScrollBars(TScrollStyle s) {
  if (s == scrollBars_) return;
  scrollBars_ = s;
  if (HandleAllocated()) {
    ShowScrollBar(Handle(), SB_HORZ, s == TScrollStyle::ssHorizontal || s == TScrollStyle::ssBoth);
    ShowScrollBar(Handle(), SB_VERT, s == TScrollStyle::ssVertical || s == TScrollStyle::ssBoth);
  }
  Measure();
}

void TOvcBaseViewer::SetShowBookmarks(bool v) {
  if (v == showBookmarks_) return;
  showBookmarks_ = v;
  Measure();
}

void TOvcBaseViewer::SetShowCaret(bool v) {
  if (v == showCaret_) return;
  showCaret_ = v;
  // Hiding the caret collapses any selection (anchor equals caret), so HasSelection turns false
  // and Paint shows no highlight.
  if (!v) anchor_ = caret_;
  // The system caret is shown only while the control has focus; WM_SETFOCUS and WM_KILLFOCUS keep
  // it in step later.
  caret2_->SetVisible(v && Focused());
  Invalidate();
}

void TOvcBaseViewer::SetTabSize(uint8_t n) {
  // Zero is refused because ColumnOf, OffsetOf and Expanded all divide by tabSize_.
  if (n == 0 || n == tabSize_) return;
  tabSize_ = n;
  Invalidate();
}

void TOvcBaseViewer::SetFont(const TFont& f) {
  TOvcBase::SetFont(f);
  // A fixed-pitch face is adopted whole; any other font contributes only its size and colour, so
  // the viewer keeps its current fixed face.
  if (IsFixedFont(f.Name)) {
    fixedFont_.Assign(f);
    return;
  }
  fixedFont_.SetSize(f.Size());
  fixedFont_.SetColor(f.Color);
}

int TOvcBaseViewer::MarginWidth() const { return showBookmarks_ ? kMarginWidth : 0; }

// ------------------------------------------------------------ columns

int32_t TOvcBaseViewer::ColumnOf(std::string_view line, int32_t offset) const {
  // Without tab expansion, one character is one column, so the offset is already the column.
  if (!expandTabs_) return offset;
  int32_t col = 0;
  // Each tab jumps to the next multiple of tabSize_. With tab size 8 and "ab\tc", offset 3 gives
  // a→1, b→2, tab→(2/8+1)*8=8, so column 8.
  for (int32_t i = 0; i < offset && i < static_cast<int32_t>(line.size()); ++i)
    col = line[static_cast<size_t>(i)] == '\t' ? (col / tabSize_ + 1) * tabSize_ : col + 1;
  // Offsets past the end count one column each, so offset 6 on a 4-character line is the end
  // column plus 2.
  return col + std::max(0, offset - static_cast<int32_t>(line.size()));
}

int32_t TOvcBaseViewer::OffsetOf(std::string_view line, int32_t column) const {
  // Without expansion, the column is clamped to the line length so the result is always a valid
  // offset.
  if (!expandTabs_) return std::min<int32_t>(column, static_cast<int32_t>(line.size()));
  int32_t col = 0;
  for (int32_t i = 0; i < static_cast<int32_t>(line.size()); ++i) {
    const int32_t next = line[static_cast<size_t>(i)] == '\t' ? (col / tabSize_ + 1) * tabSize_ : col + 1;
    // A column inside a tab's span maps to the tab itself: for "ab\tc", column 5 falls in [2,8),
    // so the result is offset 2. Columns past the end return the line length.
    if (column < next) return i;
    col = next;
  }
  return static_cast<int32_t>(line.size());
}

std::string TOvcBaseViewer::Expanded(std::string_view line) const {
  // The fast path returns an unchanged copy when there is nothing to expand.
  if (!expandTabs_ || line.find('\t') == std::string_view::npos) return std::string(line);
  std::string out;
  for (char c : line) {
    // Pads to the next multiple of tabSize_ measured on the output so far, matching ColumnOf:
    // "ab\t" becomes "ab" plus 6 spaces with tab size 8.
    if (c == '\t') out.append(static_cast<size_t>(tabSize_ - static_cast<int>(out.size()) % tabSize_), ' ');
    else out += c;
  }
  return out;
}

int32_t TOvcBaseViewer::LineWidth(int32_t line) {
  std::string_view text = Line(line);
  // The width in display columns is the column of the end offset, so tabs count at their expanded
  // width.
  return ColumnOf(text, static_cast<int32_t>(text.size()));
}

// ------------------------------------------------------------ measuring and scrolling

void TOvcBaseViewer::Measure() {
  // A 1x1 bitmap gives a canvas only for reading the fixed font's metrics; nothing is drawn on it.
  TBitmap measure(1, 1);
  measure.Canvas().Font = fixedFont_.Font();
  TTextMetric tm = measure.Canvas().GetTextMetrics();
  // Both are at least 1 because PosAt, Paint and the row and column counts divide by them.
  charWidth_ = std::max(1, tm.tmAveCharWidth);
  lineHeight_ = std::max(1, tm.tmHeight + tm.tmExternalLeading);
  // Each pass re-reads ClientRect after UpdateScrollBars, so a change in the client area caused by
  // the bars is picked up in the next pass's row and column counts.
  for (int pass = 0; pass < 3; ++pass) {
    TRect cr = ClientRect();
    // Only whole cells count as visible, and the margin is excluded from the width.
    visibleCols_ = std::max(1, (cr.Width() - MarginWidth()) / charWidth_);
    visibleRows_ = std::max(1, cr.Height() / lineHeight_);
    UpdateScrollBars();
  }
  caret2_->SetCellHeight(lineHeight_);
  caret2_->SetCellWidth(charWidth_);
  PlaceCaret();
  Invalidate();
}

// The top line can go no further than showing the last full page; with fewer lines than rows it is
// 0.
int32_t TOvcBaseViewer::MaxTopLine() { return std::max(int32_t(0), LineCount() - visibleRows_); }

void TOvcBaseViewer::UpdateScrollBars() {
  const int32_t range = MaxTopLine();
  divisor_ = range / kVertScale + 1;
  // The divisor is updated even without a handle because VScroll uses it to convert thumb
  // positions back to lines.
  if (!HandleAllocated()) return;
  if (scrollBars_ == TScrollStyle::ssVertical || scrollBars_ == TScrollStyle::ssBoth) {
    SetScrollRange(Handle(), SB_VERT, 0, range / divisor_, false);
    SetScrollPos(Handle(), SB_VERT, topLine_ / divisor_, true);
  }
  if (scrollBars_ == TScrollStyle::ssHorizontal || scrollBars_ == TScrollStyle::ssBoth) {
    // The horizontal range is fixed at kViewerLineMax rather than the widest line, so it needs no
    // scan of the lines.
    SetScrollRange(Handle(), SB_HORZ, 0, static_cast<int>(kViewerLineMax), false);
    SetScrollPos(Handle(), SB_HORZ, leftCol_, true);
  }
}

void TOvcBaseViewer::ResetView() {
  topLine_ = leftCol_ = 0;
  // Caret and anchor both go to 0,0, which clears any selection along with the scroll position.
  caret_ = anchor_ = TViewerPos{};
  UpdateScrollBars();
  Invalidate();
  PlaceCaret();
}

void TOvcBaseViewer::SetTopLine(int32_t line) { Scroll(0, line - topLine_); }

void TOvcBaseViewer::Scroll(int32_t cols, int32_t lines) {
  // Both axes are clamped: columns to 0..kViewerLineMax, lines to 0..MaxTopLine.
  const int32_t newLeft = std::clamp(leftCol_ + cols, int32_t(0), static_cast<int32_t>(kViewerLineMax));
  const int32_t newTop = std::clamp(topLine_ + lines, int32_t(0), MaxTopLine());
  // If neither value changes, there is no repaint, no event and no caret update.
  if (newLeft == leftCol_ && newTop == topLine_) return;
  const bool topChanged = newTop != topLine_;
  leftCol_ = newLeft;
  topLine_ = newTop;
  UpdateScrollBars();
  Invalidate();
  // Fires only for vertical changes, after the state and bars are already updated, so handlers see
  // the new top line.
  if (topChanged && OnTopLineChanged) OnTopLineChanged(this, topLine_);
  // Re-placed last, so the caret is hidden when scrolled out of view and shown again when it comes
  // back.
  PlaceCaret();
}

void TOvcBaseViewer::ScrollToCaret() {
  int32_t dl = 0, dc = 0;
  if (caret_.Line < topLine_) dl = caret_.Line - topLine_;
  else if (caret_.Line >= topLine_ + visibleRows_) dl = caret_.Line - (topLine_ + visibleRows_ - 1);
  if (caret_.Col < leftCol_) dc = caret_.Col - leftCol_;
  else if (caret_.Col > leftCol_ + visibleCols_ - 1) dc = caret_.Col - (leftCol_ + visibleCols_ - 1);
  if (dl != 0 || dc != 0) Scroll(dc, dl);
}

void TOvcBaseViewer::VScroll(int code, int pos) {
  switch (code) {
    case SB_LINEUP: Scroll(0, -1); break;
    case SB_LINEDOWN: Scroll(0, 1); break;
    case SB_PAGEUP: Scroll(0, -visibleRows_); break;
    case SB_PAGEDOWN: Scroll(0, visibleRows_); break;
    case SB_TOP: SetTopLine(0); break;
    case SB_BOTTOM: SetTopLine(MaxTopLine()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      int min = 0, max = 0;
      // The bar's current maximum identifies the end position.
      GetScrollRange(Handle(), SB_VERT, min, max);
      // The thumb position is scaled back by the divisor. At the end it jumps to the exact last
      // top line, because with divisor 7 and max 14285, 14285*7=99995 would fall short of 100000.
      SetTopLine(pos >= max ? MaxTopLine() : pos * divisor_);
      break;
    }
    default: break;
  }
}

void TOvcBaseViewer::HScroll(int code, int pos) {
  switch (code) {
    case SB_LINELEFT: Scroll(-1, 0); break;
    case SB_LINERIGHT: Scroll(1, 0); break;
    case SB_PAGELEFT: Scroll(-visibleCols_, 0); break;
    case SB_PAGERIGHT: Scroll(visibleCols_, 0); break;
    case SB_THUMBTRACK:
    // Horizontal positions are unscaled; pos is the signed 16-bit value decoded in WndProc.
    case SB_THUMBPOSITION: Scroll(pos - leftCol_, 0); break;
    default: break;
  }
}

// ------------------------------------------------------------ caret and selection

void TOvcBaseViewer::PlaceCaret() {
  if (!HandleAllocated()) return;
  // The column test accepts Col == leftCol_ + visibleCols_, so a caret just past the last whole
  // cell is still drawn.
  const bool visible = showCaret_ && caret_.Line >= topLine_ && caret_.Line < topLine_ + visibleRows_ &&
                       caret_.Col >= leftCol_ && caret_.Col <= leftCol_ + visibleCols_;
  // -1 coordinates are used for a hidden or off-view caret.
  const int x = visible ? MarginWidth() + (caret_.Col - leftCol_) * charWidth_ : -1;
  const int y = visible ? (caret_.Line - topLine_) * lineHeight_ : -1;
  // SetPosition takes the row coordinate first, then the column coordinate.
  caret2_->SetPosition(y, x);
  // The status is posted, not sent, and reaches OnShowStatus through OM_SHOWSTATUS in WndProc,
  // with the column in wParam and the line in lParam.
  if (showCaret_) PostMessage(Handle(), OM_SHOWSTATUS, static_cast<WPARAM>(caret_.Col), static_cast<LPARAM>(caret_.Line));
}

void TOvcBaseViewer::MoveCaret(TViewerPos p, bool extend) {
  const int32_t count = LineCount();
  p.Line = std::clamp(p.Line, int32_t(0), std::max(int32_t(0), count - 1));
  std::string_view text = Line(p.Line);
  // Snaps the column to a character boundary: for "ab\tc", column 5 becomes offset 2 and then
  // column 2; a column past the end clamps to the line's width.
  p.Col = ColumnOf(text, OffsetOf(text, std::max(p.Col, int32_t(0))));
  // Taken before caret_ changes, so a selection that is about to collapse is still repainted away.
  const bool repaint = HasSelection() || extend;
  caret_ = p;
  if (!extend) anchor_ = caret_;
  if (repaint) Invalidate();
  // Scroll also calls PlaceCaret when it moves; the explicit PlaceCaret covers the case where no
  // scroll was needed.
  ScrollToCaret();
  PlaceCaret();
}

void TOvcBaseViewer::SetCaret(int32_t line, int32_t col) { MoveCaret(TViewerPos{line, col}, false); }

void TOvcBaseViewer::SetSelection(TViewerPos from, TViewerPos to) {
  // The anchor ends up at from and the caret at to, so the caret side is the one that keys extend.
  MoveCaret(from, false);
  MoveCaret(to, true);
}

std::string TOvcBaseViewer::CaretLineText() { return std::string(Line(caret_.Line)); }

std::string TOvcBaseViewer::SelectedText() {
  if (!HasSelection()) return {};
  // operator<=> orders by Line first and then Col, so a and b are the selection's start and end in
  // text order.
  const TViewerPos a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
  std::string out;
  for (int32_t n = a.Line; n <= b.Line; ++n) {
    std::string_view text = Line(n);
    // Columns are converted to byte offsets only on the first and last lines; middle lines are
    // taken whole.
    const int32_t from = n == a.Line ? OffsetOf(text, a.Col) : 0;
    const int32_t to = n == b.Line ? OffsetOf(text, b.Col) : static_cast<int32_t>(text.size());
    if (to > from) out.append(text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
    // Lines are joined with CRLF; no break is added after the last line.
    if (n < b.Line) out += "\r\n";
    // Stops once the text is over kViewerCopyMax, which is enough for CopyToClipboard to refuse it
    // without building the whole selection.
    if (out.size() > kViewerCopyMax) break;
  }
  return out;
}

void TOvcBaseViewer::CopyToClipboard() {
  const std::string text = SelectedText();
  if (text.empty()) return;
  // An oversized copy throws before the clipboard is touched.
  if (text.size() > kViewerCopyMax) throw ERegionTooLarge();
  if (!SetClipboardText(text)) throw EOutOfMemory();
}

void TOvcBaseViewer::SetBookmark(int n) {
  if (n < 0 || n >= kMarkerCount) return;
  // Stores the caret, replacing any earlier mark at that index; several bookmarks may share a
  // line.
  bookmarks_[static_cast<size_t>(n)] = caret_;
  Invalidate();
}

void TOvcBaseViewer::GotoBookmark(int n) {
  // Out-of-range indexes and unset marks (Line -1) are ignored.
  if (n < 0 || n >= kMarkerCount || bookmarks_[static_cast<size_t>(n)].Line < 0) return;
  MoveCaret(bookmarks_[static_cast<size_t>(n)], false);
}

// ------------------------------------------------------------ commands

void TOvcBaseViewer::MoveWord(bool right, bool extend) {
  std::string_view text = Line(caret_.Line);
  int32_t i = OffsetOf(text, caret_.Col);
  const int32_t length = static_cast<int32_t>(text.size());
  auto word = [&](int32_t k) { return !IsBlank(text[static_cast<size_t>(k)]); };
  // Moving right skips the rest of the current word and then the blanks: in "foo  bar", offset 1
  // moves to 3 and then to 5, the start of "bar". At the line end it goes to the next line's
  // start, and MoveCaret clamps the line number.
  if (right) {
    if (i >= length) {
      MoveCaret(TViewerPos{caret_.Line + 1, 0}, extend);
      return;
    }
    while (i < length && word(i)) ++i;
    while (i < length && !word(i)) ++i;
  } else {
    // Moving left from the line start goes to the end of the previous line; otherwise it skips
    // blanks and then the word, stopping at the word's first character.
    if (i == 0) {
      if (caret_.Line > 0) MoveCaret(TViewerPos{caret_.Line - 1, LineWidth(caret_.Line - 1)}, extend);
      return;
    }
    while (i > 0 && !word(i - 1)) --i;
    while (i > 0 && word(i - 1)) --i;
  }
  MoveCaret(TViewerPos{caret_.Line, ColumnOf(text, i)}, extend);
}

// Commands without a caret scroll the view.
bool TOvcBaseViewer::ScrollCommand(uint16_t command) {
  // Used when no caret is shown, so arrow and page keys move the view instead of a caret.
  switch (command) {
    case ccUp:
    case ccScrollUp: Scroll(0, -1); return true;
    case ccDown:
    case ccScrollDown: Scroll(0, 1); return true;
    case ccLeft: Scroll(-1, 0); return true;
    case ccRight: Scroll(1, 0); return true;
    case ccHome: Scroll(-leftCol_, 0); return true;
    // Puts the last visible column at kViewerLineMax; Scroll clamps any overshoot.
    case ccEnd: Scroll(static_cast<int32_t>(kViewerLineMax) - visibleCols_ - leftCol_, 0); return true;
    case ccFirstPage: SetTopLine(0); return true;
    case ccLastPage: SetTopLine(MaxTopLine()); return true;
    case ccPrevPage: Scroll(0, -visibleRows_); return true;
    case ccNextPage: Scroll(0, visibleRows_); return true;
    default: return false;
  }
}

bool TOvcBaseViewer::DoCommand(uint16_t command, uint16_t key) {
  // Every command at or above ccUserFirst goes to OnUserCommand and counts as handled even when no
  // handler is set.
  if (command >= ccUserFirst) {
    if (OnUserCommand) OnUserCommand(this, command);
    return true;
  }
  if (!showCaret_) return ScrollCommand(command);
  // A page is one row less than the view, so one line of context remains; it is at least 1 for
  // one-row views.
  const int32_t page = std::max(int32_t(1), visibleRows_ - 1);
  // All targets are computed from the caret before the command, so the Scroll calls in the page
  // cases do not shift them.
  const TViewerPos c = caret_;
  switch (command) {
    case ccLeft:
    case ccExtendLeft: {
      std::string_view text = Line(c.Line);
      // Steps one character rather than one column, so a tab is crossed in a single move; at the
      // line start it wraps to the end of the previous line.
      const int32_t off = OffsetOf(text, c.Col);
      if (off > 0) MoveCaret(TViewerPos{c.Line, ColumnOf(text, off - 1)}, command == ccExtendLeft);
      else if (c.Line > 0) MoveCaret(TViewerPos{c.Line - 1, LineWidth(c.Line - 1)}, command == ccExtendLeft);
      break;
    }
    case ccRight:
    case ccExtendRight: {
      std::string_view text = Line(c.Line);
      const int32_t off = OffsetOf(text, c.Col);
      // At the line end it wraps to the start of the next line, but only if one exists.
      if (off < static_cast<int32_t>(text.size())) MoveCaret(TViewerPos{c.Line, ColumnOf(text, off + 1)}, command == ccExtendRight);
      else if (c.Line + 1 < LineCount()) MoveCaret(TViewerPos{c.Line + 1, 0}, command == ccExtendRight);
      break;
    }
    // Up and down keep the display column; MoveCaret snaps it to a boundary and clamps the line.
    case ccUp: case ccExtendUp: MoveCaret(TViewerPos{c.Line - 1, c.Col}, command == ccExtendUp); break;
    case ccDown: case ccExtendDown: MoveCaret(TViewerPos{c.Line + 1, c.Col}, command == ccExtendDown); break;
    case ccWordLeft: case ccExtWordLeft: MoveWord(false, command == ccExtWordLeft); break;
    case ccWordRight: case ccExtWordRight: MoveWord(true, command == ccExtWordRight); break;
    case ccHome: case ccExtendHome: MoveCaret(TViewerPos{c.Line, 0}, command == ccExtendHome); break;
    case ccEnd: case ccExtendEnd: MoveCaret(TViewerPos{c.Line, LineWidth(c.Line)}, command == ccExtendEnd); break;
    case ccPrevPage: case ccExtendPgUp:
      // The view scrolls by a page first and the caret then moves by the same amount, so its
      // screen row stays the same unless either one is clamped.
      Scroll(0, -page);
      MoveCaret(TViewerPos{c.Line - page, c.Col}, command == ccExtendPgUp);
      break;
    case ccNextPage: case ccExtendPgDn:
      Scroll(0, page);
      MoveCaret(TViewerPos{c.Line + page, c.Col}, command == ccExtendPgDn);
      break;
    case ccTopOfPage: case ccExtTopOfPage: MoveCaret(TViewerPos{topLine_, c.Col}, command == ccExtTopOfPage); break;
    case ccBotOfPage: case ccExtBotOfPage:
      MoveCaret(TViewerPos{topLine_ + visibleRows_ - 1, c.Col}, command == ccExtBotOfPage);
      break;
    case ccFirstPage: case ccExtFirstPage: MoveCaret(TViewerPos{}, command == ccExtFirstPage); break;
    case ccLastPage: case ccExtLastPage: {
      // The last line's end, not its start, so extending to it selects everything.
      const int32_t last = std::max(int32_t(0), LineCount() - 1);
      MoveCaret(TViewerPos{last, LineWidth(last)}, command == ccExtLastPage);
      break;
    }
    case ccScrollUp: Scroll(0, -1); break;
    case ccScrollDown: Scroll(0, 1); break;
    case ccCopy: CopyToClipboard(); break;
    default:
      // Marker commands come in ranges of ten, but the index comes from the key, not from the
      // command's offset; a non-digit key gives an index that SetBookmark and GotoBookmark ignore.
      if (command >= ccSetMarker0 && command <= ccSetMarker0 + 9) {
        SetBookmark(static_cast<int>(key) - kFirstDigitKey);
        break;
      }
      if (command >= ccGotoMarker0 && command <= ccGotoMarker0 + 9) {
        GotoBookmark(static_cast<int>(key) - kFirstDigitKey);
        break;
      }
      // Returning false lets WndProc pass the key on to the base window procedure.
      return false;
  }
  return true;
}

// ------------------------------------------------------------ mouse

TViewerPos TOvcBaseViewer::PosAt(int x, int y) {
  // A y above the view maps to the line above the top, so dragging upward scrolls through
  // MoveCaret. The line is clamped to existing lines.
  const int32_t line = std::clamp(topLine_ + (y < 0 ? -1 : y / lineHeight_), int32_t(0), std::max(int32_t(0), LineCount() - 1));
  // Adding half a cell rounds to the nearest boundary: with cell width 8 and margin 13, x = 25
  // gives (25 - 13 + 4) / 8 = 2.
  const int32_t col = leftCol_ + std::max(0, (x - MarginWidth() + charWidth_ / 2) / charWidth_);
  return TViewerPos{line, col};
}

void TOvcBaseViewer::MouseDown(int x, int y, bool shift) {
  // Focus is taken even when no caret is shown, so keys still reach ScrollCommand.
  if (CanFocus() && !Focused()) SetFocus();
  if (!showCaret_) return;
  mouseDown_ = true;
  // A press in the margin is remembered so that WM_MOUSEMOVE does not drag a character selection
  // from it.
  marginDown_ = x < MarginWidth();
  TViewerPos p = PosAt(x, y);
  if (!marginDown_) {
    MoveCaret(p, shift);
    return;
  }
  // The margin selects whole lines.
  const int32_t from = shift ? anchor_.Line : p.Line;
  if (!shift) anchor_ = TViewerPos{p.Line, 0};
  const TViewerPos end = p.Line + 1 < LineCount() ? TViewerPos{p.Line + 1, 0} : TViewerPos{p.Line, LineWidth(p.Line)};
  if (shift && p.Line < from) anchor_ = TViewerPos{from + 1 < LineCount() ? from + 1 : from, 0};
  MoveCaret(p.Line < from ? TViewerPos{p.Line, 0} : end, true);
}

void TOvcBaseViewer::MouseDouble(int x, int y) {
  if (!showCaret_) return;
  // Shifted left by half a cell, which cancels PosAt's rounding, so the character under the
  // pointer is picked.
  TViewerPos p = PosAt(x - charWidth_ / 2, y);
  std::string_view text = Line(p.Line);
  // Grows back to the previous blank and forward to the next one, then also takes the trailing
  // blanks, as in the selection of "foo " from "foo bar".
  int32_t a = OffsetOf(text, p.Col), b = a;
  const int32_t length = static_cast<int32_t>(text.size());
  while (a > 0 && !IsBlank(text[static_cast<size_t>(a - 1)])) --a;
  while (b < length && !IsBlank(text[static_cast<size_t>(b)])) ++b;
  while (b < length && IsBlank(text[static_cast<size_t>(b)])) ++b;
  MoveCaret(TViewerPos{p.Line, ColumnOf(text, a)}, false);
  MoveCaret(TViewerPos{p.Line, ColumnOf(text, b)}, true);
}

// ------------------------------------------------------------ painting

void TOvcBaseViewer::Paint() {
  TCanvas& c = *Canvas();
  c.Font = fixedFont_.Font();
  // Each segment fills its own background, and WM_ERASEBKGND skips erasing, so every cell is
  // painted here.
  c.BkMode = TBkMode::Opaque;
  const int margin = MarginWidth();
  const int w = ClientWidth();
  const TViewerPos a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
  const bool sel = showCaret_ && HasSelection();
  // Rounded up so a partly visible last row is drawn too.
  const int rows = (ClientHeight() + lineHeight_ - 1) / lineHeight_;
  const int32_t count = LineCount();
  for (int row = 0; row < rows; ++row) {
    const int top = row * lineHeight_, bottom = top + lineHeight_;
    const int32_t line = topLine_ + row;
    c.Brush.Style = TBrushStyle::bsSolid;
    c.Brush.Color = marginColor_;
    if (margin > 0) c.FillRect(TRect{0, top, margin, bottom});
    std::string shown;
    if (line < count) {
      // leftCol_ indexes the expanded text, so horizontal scrolling counts tab columns.
      std::string expanded = Expanded(Line(line));
      if (static_cast<size_t>(leftCol_) < expanded.size()) shown = expanded.substr(static_cast<size_t>(leftCol_));
    }
    // Rounded up so a partly visible last column is drawn and clipped to the client width.
    const int32_t cols = std::max(1, (w - margin + charWidth_ - 1) / charWidth_);
    // Padded with spaces so the background and the highlight reach the right edge.
    shown.resize(static_cast<size_t>(cols), ' ');
    // Equal to cols means no selected cells on this row.
    int32_t s = cols, e = cols;  // selected columns of this row, relative to leftCol_
    if (sel && line >= a.Line && line <= b.Line) {
      s = std::clamp((line == a.Line ? a.Col : 0) - leftCol_, int32_t(0), cols);
      // On rows before the last selected line, the highlight runs one column past the text, so the
      // line break appears selected.
      e = std::clamp((line == b.Line ? b.Col : LineWidth(line) + 1) - leftCol_, int32_t(0), cols);
      if (e <= s) s = e = cols;
    }
    auto segment = [&](int32_t from, int32_t to, TColor back, TColor fore) {
      if (to <= from) return;
      TRect r{margin + from * charWidth_, top, std::min(w, margin + to * charWidth_), bottom};
      c.Brush.Color = back;
      c.Font.Color = fore;
      c.TextRect(r, r.Left, top, std::string_view(shown).substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
    };
    // Three runs cover every row: the unselected text before the selection, the highlight, and the
    // text after it.
    segment(0, s, Color(), fixedFont_.Color());
    segment(s, e, highlightColors_.BackColor(), highlightColors_.TextColor());
    segment(e, cols, Color(), fixedFont_.Color());
  }
  if (!showBookmarks_ || !markers_) return;
  // Glyphs sit side by side in the strip, one per bookmark.
  const int glyphW = markers_->Width() / kMarkerCount, glyphH = markers_->Height();
  for (int n = 0; n < kMarkerCount; ++n) {
    const TViewerPos m = bookmarks_[static_cast<size_t>(n)];
    // Only marks on visible rows are drawn; unset marks (Line -1) fail the first test.
    if (m.Line < topLine_ || m.Line >= topLine_ + visibleRows_) continue;
    // The glyph is centred in the margin and in the row, with its height capped at the row height.
    c.BitBlt((margin - glyphW) / 2, (m.Line - topLine_) * lineHeight_ + std::max(0, (lineHeight_ - glyphH) / 2), glyphW,
             std::min(glyphH, lineHeight_), markers_->Canvas(), n * glyphW, 0);
  }
}

// ------------------------------------------------------------ messages

LRESULT TOvcBaseViewer::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Decoded for every message; only the mouse cases use the result.
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  switch (msg) {
    case WM_ERASEBKGND: return 1;
    case WM_KEYDOWN: {
      TOvcController* controller = Controller();
      // Keys are translated through the controller's command table; without a controller there is
      // no command, and the key goes to the base window procedure.
      const uint16_t command = controller != nullptr ? controller->EntryCommands().TranslateOutsideGrid(wParam) : uint16_t(NoCommand);
      // Incomplete or broken two-key sequences are not run; a handled command consumes the key by
      // returning 0.
      if (command != NoCommand && command != PartialPair && command != BrokenPair &&
          DoCommand(command, static_cast<uint16_t>(wParam)))
        return 0;
      break;
    }
    case WM_SIZE: Measure(); break;
    case WM_VSCROLL: VScroll(LOWORD(wParam), static_cast<int16_t>(HIWORD(wParam))); return 0;
    case WM_HSCROLL: HScroll(LOWORD(wParam), static_cast<int16_t>(HIWORD(wParam))); return 0;
    case WM_SETFOCUS:
      // Linking and showing on focus, and the reverse on WM_KILLFOCUS, keep only the focused
      // viewer's caret on screen.
      caret2_->SetLinked(true);
      caret2_->SetVisible(showCaret_);
      PlaceCaret();
      break;
    case WM_KILLFOCUS:
      caret2_->SetVisible(false);
      caret2_->SetLinked(false);
      break;
    case WM_LBUTTONDOWN: MouseDown(x, y, (wParam & MK_SHIFT) != 0); break;
    case WM_MOUSEMOVE:
      // Dragging extends the selection only after a press in the text area, and only while the
      // left button is held.
      if (mouseDown_ && !marginDown_ && (wParam & MK_LBUTTON)) MoveCaret(PosAt(x, y), true);
      break;
    case WM_LBUTTONUP: mouseDown_ = false; break;
    case WM_LBUTTONDBLCLK: MouseDouble(x, y); break;
    case OM_SHOWSTATUS:
      // The values are swapped back from PlaceCaret's post into the handler's (line, column)
      // order.
      if (OnShowStatus) OnShowStatus(this, static_cast<int32_t>(lParam), static_cast<int32_t>(wParam));
      return 0;
    default: break;
  }
  return TOvcBase::WndProc(msg, wParam, lParam);
}

bool TOvcBaseViewer::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "ExpandTabs") SetExpandTabs(LayoutBool(v));
  else if (name == "MarginColor") SetMarginColor(LayoutColor(v));
  else if (name == "ShowBookmarks") SetShowBookmarks(LayoutBool(v));
  else if (name == "ShowCaret") SetShowCaret(LayoutBool(v));
  else if (name == "TabSize") SetTabSize(static_cast<uint8_t>(LayoutInt(v)));
  else if (name == "ScrollBars") {
    const std::string s = LayoutIdent(v);
    // Any identifier not listed falls back to ssBoth.
    SetScrollBars(s == "ssNone" ? TScrollStyle::ssNone : s == "ssHorizontal" ? TScrollStyle::ssHorizontal
                  : s == "ssVertical" ? TScrollStyle::ssVertical : TScrollStyle::ssBoth);
  } else return TOvcBase::SetLayoutProperty(name, v, events);
  return true;
}

// ------------------------------------------------------------ the file

TOvcCustomTextFileViewer::TOvcCustomTextFileViewer(TComponent* owner) : TOvcBaseViewer(owner) {}

// Closing first clears the old lines; if the reopen under the new name throws, the viewer stays
// closed with the new name kept.
void TOvcCustomTextFileViewer::SetFileName(const std::string& name) {
  const bool wasOpen = isOpen_;
  SetIsOpen(false);
  fileName_ = name;
  if (wasOpen) SetIsOpen(true);
}

void TOvcCustomTextFileViewer::SetIsOpen(bool open) {
  if (!open) {
    // Closing clears the lines and resets the view, so the caret, selection and bars restart at 0.
    lines_.Clear();
    isOpen_ = false;
    fileSize_ = 0;
    ResetView();
    return;
  }
  TBusyCursor busy;
  lines_.Clear();
  // Marked closed during the read, so a failure leaves isOpen_ false.
  isOpen_ = false;
  // A nonzero code is treated as failure.
  const uint32_t code = ReadTextFileLines(fileName_, lines_, fileSize_);
  if (code != 0) {
    // Partly read lines are dropped and the view is reset before the exception leaves, so nothing
    // stale is painted.
    lines_.Clear();
    ResetView();
    throw EInOutError(code);
  }
  isOpen_ = true;
  ResetView();
}

bool TOvcCustomTextFileViewer::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "FileName") SetFileName(LayoutString(v));
  else if (name == "IsOpen") SetIsOpen(LayoutBool(v));
  else return TOvcBaseViewer::SetLayoutProperty(name, v, events);
  return true;
}

void RegisterViewerClasses() {
  // A static flag makes repeated calls do nothing; editor classes are registered before the
  // viewer.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterEditorClasses();
  RegisterComponentClass("TOvcTextFileViewer", [](TComponent* owner) { return new TOvcTextFileViewer(owner); });
}

}  // namespace widgets
