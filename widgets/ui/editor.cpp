// The editor control: settings, the shared text, measuring, scrolling, the caret and
// painting (see editor.h).
#include "widgets/ui/editor.h"

#include <algorithm>

#include "controls/component_strings.h"
#include "controls/ovc_exceptions.h"
#include "controls/ui/draw_util.h"
#include "controls/ui/meter.h"
#include "widgets/ui/editor_change.h"

namespace widgets {

using namespace platform;

namespace {

// `SetMaxParagraphLength` ignores any value above this.
constexpr int32_t kMaxParaLengthSetting = 32767;
// Upper limit of the horizontal scroll range in columns, whatever the wrap column or paragraph
// limit is.
constexpr int32_t kHorzRangeCap = 512;
// Above this many scrollable lines, the vertical scroll range is divided down (see `VertDivisor`).
constexpr int32_t kScrollDivisorLimit = 32767;
// The caret is parked at this coordinate when it lies outside the visible text.
constexpr int kOffScreen = 32767;
// Showing or hiding a scroll bar changes the client size, so measuring repeats until the visible
// rows and columns stop changing, at most this many times.
constexpr int kMeasurePasses = 4;
constexpr const char* kMarkersBitmap = "MARKERS";
// The marker bitmap holds this many glyphs side by side, and each glyph gets an equal share of its
// width.
constexpr int kMarkerCount = 10;

const std::string kDefaultDelimiters = std::string("\t'\r\n ,./?;:`\"<>[]{}-=\\+|()%@&^$#!~*");

// Message ids of the editor's result codes.
uint16_t MessageOfCode(uint16_t code) {
  // Any code not listed, including unknown ones, maps to the generic unknown-error message.
  switch (code) {
    case kEditorOutOfMemory: return 34197;
    case kEditorRegionTooLarge: return controls::SCRegionTooLarge;
    case kEditorTooManyParagraphs: return 34198;
    case kEditorJoinTooLong: return 34199;
    case kEditorTextTooLarge: return 34200;
    case kEditorParagraphTooLong: return 34201;
    default: return controls::SCUnknownError;
  }
}

}  // namespace


// ------------------------------------------------------------ construction

TOvcCustomEditor::TOvcCustomEditor(TComponent* owner)
    : TOvcBase(owner), highlightColors_(clHighlight, clHighlightText) {
  WordDelimiters = kDefaultDelimiters;
  // The list must exist before `Measure` (at the end of the constructor), which reads line counts
  // and the wrap setting from it.
  MakeList(false);
  SetColor(clWindow);
  SetCursor(crIBeam);
  TabStop = true;
  SetBorderStyle(TBorderStyle::bsSingle);
  // `caret2_` must exist before `Measure`, which sets its cell size, and before `MakeList`'s
  // caller places the caret.
  caret2_ = std::make_unique<controls::TOvcCaretPair>(this);
  fixedFont_.OnChange = [this] { FontChanged(); };
  highlightColors_.OnColorChange = [this] { Invalidate(); };
  SetBounds(Left(), Top(), 200, 150);
  Measure();
}

TOvcCustomEditor::~TOvcCustomEditor() {
  // Other editors may keep the shared list alive, so this editor removes itself from its views
  // before it goes.
  if (list_) list_->RemoveView(this);
}

// The new list takes its limits and tab size from the old list, if there is one, and its undo size
// and wrap column from this editor's fields. The old list loses this view but keeps its text for
// any other views.
void TOvcCustomEditor::MakeList(bool wordWrap) {
  auto list = std::make_shared<TParaList>(this, wordWrap, undoBufferSize_);
  if (list_) {
    list->SetMaxParagraphs(list_->MaxParagraphs());
    list->SetMaxTextSize(list_->MaxTextSize());
    list->SetMaxParaLength(list_->MaxParaLength());
    list->SetTabSize(list_->TabSize());
    list_->RemoveView(this);
  }
  list->SetWrapColumn(wrapColumn_);
  list_ = std::move(list);
  // Positions of the old list mean nothing in the new one, so the caret, the selection and the
  // scrolling all restart.
  caret_ = anchor_ = topPos_ = TTextPos{};
  caretAtLineEnd_ = false;
  topLine_ = 1;
  leftCol_ = 0;
}

void TOvcCustomEditor::CreateWnd() {
  TOvcBase::CreateWnd();
  // The marker bitmap is loaded once and kept across window re-creation.
  if (!markers_) markers_ = controls::LoadBitmapResource(kMarkersBitmap);
  const bool horz = scrollBars_ == TScrollStyle::ssHorizontal || scrollBars_ == TScrollStyle::ssBoth;
  const bool vert = scrollBars_ == TScrollStyle::ssVertical || scrollBars_ == TScrollStyle::ssBoth;
  ShowScrollBar(Handle(), SB_HORZ, horz);
  ShowScrollBar(Handle(), SB_VERT, vert);
  // The window now has a real client size, so rows, columns and scroll bars are worked out again.
  Measure();
}

LRESULT TOvcCustomEditor::DialogCode(WPARAM key) const {
  LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  // Every key but Tab, which moves the focus on unless the editor is to take it.
  if (key != static_cast<WPARAM>(VK_TAB)) code |= DLGC_WANTALLKEYS;
  if (WantTab) code |= DLGC_WANTTAB;
  return code;
}

// ------------------------------------------------------------ settings

void TOvcCustomEditor::SetHideSelection(bool v) {
  if (v == hideSelection_) return;
  hideSelection_ = v;
  Invalidate();
}

void TOvcCustomEditor::SetInsertMode(bool v) {
  insertMode_ = v;
  caret2_->SetInsertMode(v);
}

void TOvcCustomEditor::SetLeftMargin(int v) {
  // Negative or unchanged margins are ignored. `Measure` recomputes how many columns fit between
  // the margins.
  if (v < 0 || v == leftMargin_) return;
  leftMargin_ = v;
  Measure();
}

void TOvcCustomEditor::SetRightMargin(int v) {
  if (v < 0 || v == rightMargin_) return;
  rightMargin_ = v;
  Measure();
}

void TOvcCustomEditor::SetMaxParagraphLength(int32_t n) {
  // Out-of-range lengths are dropped silently, not reported.
  if (n < 1 || n > kMaxParaLengthSetting) return;
  list_->SetMaxParaLength(n);
  UpdateScrollBars();
}

void TOvcCustomEditor::SetMaxParagraphs(int32_t n) { list_->SetMaxParagraphs(n); }

void TOvcCustomEditor::SetMaxTextSize(int32_t n) {
  if (n >= 0) list_->SetMaxTextSize(n);
}

void TOvcCustomEditor::SetScrollBars(TScrollStyle s) {
  if (s == scrollBars_) return;
  scrollBars_ = s;
  // Without a window, the bars are shown later by `CreateWnd` from `scrollBars_`.
  if (HandleAllocated()) {
    ShowScrollBar(Handle(), SB_HORZ, s == TScrollStyle::ssHorizontal || s == TScrollStyle::ssBoth);
    ShowScrollBar(Handle(), SB_VERT, s == TScrollStyle::ssVertical || s == TScrollStyle::ssBoth);
  }
  Measure();
}

void TOvcCustomEditor::SetShowScrollBarsAlways(bool v) {
  if (v == showBarsAlways_) return;
  showBarsAlways_ = v;
  Measure();
}

void TOvcCustomEditor::SetShowMarkers(bool v) {
  if (v == showMarkers_) return;
  showMarkers_ = v;
  Invalidate();
}

void TOvcCustomEditor::SetTabSize(uint8_t n) {
  list_->SetTabSize(n);
  Invalidate();
}

void TOvcCustomEditor::SetUndoBufferSize(size_t n) {
  if (n == undoBufferSize_) return;
  undoBufferSize_ = n;
  list_->SetUndoBufferSize(n);  // what could be undone so far is dropped
}

void TOvcCustomEditor::SetWordWrap(bool v) {
  if (v == list_->WordWrap()) return;
  list_->SetWordWrap(v);  // tells every view of the ring
  Measure();
}

void TOvcCustomEditor::SetWrapColumn(int32_t n) {
  // The column is stored even while wrapping to the window, so that `SetWrapToWindow(false)` can
  // restore it.
  if (n < 1 || n == wrapColumn_) return;
  wrapColumn_ = n;
  if (!wrapToWindow_) list_->SetWrapColumn(n);
  UpdateScrollBars();
}

void TOvcCustomEditor::SetWrapToWindow(bool v) {
  if (v == wrapToWindow_) return;
  wrapToWindow_ = v;
  // Turning wrap-to-window on leaves the column to `Measure`, which derives it from the window
  // width.
  if (!v) list_->SetWrapColumn(wrapColumn_);
  Measure();
}

// ------------------------------------------------------------ errors and events

void TOvcCustomEditor::DoError(uint16_t code) {
  // Zero means success. When an `OnError` handler is set, it replaces the exception.
  if (code == 0) return;
  if (OnError) {
    OnError(this, code);
    return;
  }
  throw controls::EEditorError(controls::GetComponentString(MessageOfCode(code)), code, 0);
}

void TOvcCustomEditor::DoOnChange() {
  if (OnChange) OnChange(this);
}

// ------------------------------------------------------------ text access

std::string_view TOvcCustomEditor::GetPara(int32_t n) {
  // Paragraphs are numbered from 1, and any number outside 1..ParaCount throws.
  if (n < 1 || n > list_->ParaCount()) throw controls::EInvalidLineOrPara();
  return list_->GetPara(n)->View();
}

void TOvcCustomEditor::ParaToLine(int32_t para, int32_t pos, int32_t& line, int32_t& col) {
  if (para < 1 || para > list_->ParaCount()) throw controls::EInvalidLineOrPara();
  // A position below 1 is treated as the start of the paragraph.
  LineColOf(TTextPos{para, std::max(pos, 1)}, line, col);
}

std::string TOvcCustomEditor::LineText(int32_t line) {
  if (line < 1 || line > list_->LineCount()) throw controls::EInvalidLineOrPara();
  return std::string(list_->GetLine(line));
}

// Unlike `LineText`, this does no range check of its own.
int32_t TOvcCustomEditor::LineLength(int32_t line) { return static_cast<int32_t>(list_->GetLine(line).size()); }

std::string TOvcCustomEditor::GetText() {
  std::string out;
  out.reserve(static_cast<size_t>(list_->TextSize()));
  for (int32_t n = 1; n <= list_->ParaCount(); ++n) {
    // Paragraphs are joined with CR LF, and no line break follows the last one.
    if (n > 1) out += "\r\n";
    out += list_->GetPara(n)->View();
  }
  return out;
}

void TOvcCustomEditor::SetText(std::string_view text) {
  {
    // The block bounds `change`, so it is destroyed before the undo buffer is cleared and the
    // modified flag reset.
    TEditorChange change(*this);
    const int32_t last = list_->ParaCount();
    // Deletes from the start of paragraph 1 to the position after the last character of the last
    // paragraph.
    list_->DeleteRegion(1, 1, last, list_->ParaLength(last) + 1);
    caret_ = anchor_ = topPos_ = TTextPos{};
    caretAtLineEnd_ = false;
    topLine_ = 1;
    leftCol_ = 0;
    // A nonzero result from `AddText` either reaches `OnError` or throws from here.
    DoError(AddText(text));
  }
  list_->UndoBuffer().Clear();
  SetModified(false);
  MoveCaretTo(TTextPos{}, false);
}

// The text is split at LF with a trailing CR dropped. Each line is appended as one or more
// paragraphs after the current last one. The first nonzero code from `InsertPara` stops the
// loading and is returned.
uint16_t TOvcCustomEditor::AddText(std::string_view text) {
  TEditorChange change(*this);
  const int32_t maxLength = list_->MaxParaLength();
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A final LF leaves `text` empty, so "a\n" yields one paragraph and no trailing empty one.
    // "a\n\nb" yields "a", "" and "b".
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A do-while, so an empty line still becomes one empty paragraph.
    do {
      std::string_view piece = line;
      if (static_cast<int32_t>(piece.size()) > maxLength) {
        // Cut at the last blank or tab within the limit, else at the limit.
        size_t cut = piece.substr(0, static_cast<size_t>(maxLength)).find_last_of(" \t");
        // A blank at index 0 would give an empty piece and loop forever, so it cuts at the limit
        // instead. With a limit of 10, "hello world again" becomes "hello", " world aga" and "in".
        // The blank stays at the head of the next piece.
        cut = cut == std::string_view::npos || cut == 0 ? static_cast<size_t>(maxLength) : cut;
        piece = line.substr(0, cut);
      }
      line.remove_prefix(piece.size());
      if (TrimOnLoad) {
        // Trimming happens after cutting, and a piece of only blanks and tabs becomes empty.
        size_t keep = piece.find_last_not_of(" \t");
        piece = keep == std::string_view::npos ? std::string_view() : piece.substr(0, keep + 1);
      }
      if (uint16_t code = list_->InsertPara(list_->ParaCount(), piece)) return code;
    } while (!line.empty());
  }
  return 0;
}

void TOvcCustomEditor::SetModified(bool v) {
  list_->SetModified(v);
  if (!v) list_->UndoBuffer().MarkAllModified();
  Invalidate();
  // Other editors sharing the list follow the change too.
  RingAfterChange();
}

// ------------------------------------------------------------ positions

void TOvcCustomEditor::LineColOf(const TTextPos& p, int32_t& line, int32_t& col) {
  // The column is taken from the offset within the wrapped line. If the line starts at position 41
  // of its paragraph and `p.Pos` is 45, the offset is 5, measured with tabs expanded by
  // `ColumnOfPos`.
  line = std::max(list_->LineOfPos(p.Para, std::max(p.Pos, 1)), 1);
  int32_t para, start;
  list_->PosOfLine(line, para, start);
  col = list_->ColumnOfPos(list_->GetLine(line), p.Pos - start + 1);
}

TTextPos TOvcCustomEditor::PosOfLineCol(int32_t line, int32_t col) {
  int32_t para, start;
  list_->PosOfLine(line, para, start);
  // PosOfLine reports paragraph 0 for a line that does not exist.
  if (para == 0) return TTextPos{};
  std::string_view text = list_->GetLine(line);
  int32_t inLine = list_->PosOfColumn(text, std::max(col, 1));
  // Turns the position within the line back into a paragraph position by adding the line's start
  // offset.
  return TTextPos{para, start - 1 + inLine};
}

void TOvcCustomEditor::GetCaret(int32_t& line, int32_t& col) {
  LineColOf(caret_, line, col);
  // A caret at a wrap point has the same paragraph position as the start of the next line. With
  // `caretAtLineEnd_` set, it is shown after the end of the previous line instead, as long as both
  // lines belong to the same paragraph.
  if (!caretAtLineEnd_ || col != 1 || line <= 1) return;
  int32_t para, start;
  list_->PosOfLine(line - 1, para, start);
  if (para != caret_.Para) return;
  --line;
  col = list_->ColumnOfPos(list_->GetLine(line), LineLength(line) + 1);
}

void TOvcCustomEditor::SetCaret(int32_t line, int32_t col) {
  if (line < 1 || line > list_->LineCount() || col < 1) throw controls::EInvalidLineOrPara();
  MoveCaretToLineCol(line, col, false);
}

void TOvcCustomEditor::MoveCaretToLineCol(int32_t line, int32_t col, bool extend) {
  line = std::clamp(line, int32_t(1), list_->LineCount());
  int32_t para, start;
  list_->PosOfLine(line, para, start);
  const int32_t length = LineLength(line);
  const int32_t endCol = list_->ColumnOfPos(list_->GetLine(line), length + 1);
  // The paragraph's last line is the one holding the position just after its final character.
  const bool paraLastLine = line == list_->LineCount() || list_->LineOfPos(para, list_->ParaLength(para) + 1) == line;
  // `CaretPastEnd` lets the caret go beyond the text only on a paragraph's last line, up to one
  // past the paragraph length limit. On a wrapped line that is not the last, the caret stops at
  // the line end.
  const int32_t maxCol = CaretPastEnd && paraLastLine ? std::max(endCol, list_->MaxParaLength() + 1) : endCol;
  col = std::clamp(col, int32_t(1), maxCol);
  TTextPos p = PosOfLineCol(line, col);
  // A column clamped to the end of a wrapped line that is not the paragraph's last is flagged, so
  // `GetCaret` keeps showing it there rather than at the next line's start.
  MoveCaretTo(p, extend, !paraLastLine && col >= endCol);
}

void TOvcCustomEditor::MoveCaretTo(const TTextPos& p, bool extend, bool atLineEnd) {
  int32_t oldCaretLine, oldCol, oldAnchorLine, anchorCol;
  // The old caret and anchor lines are captured before moving, so the repaint covers both the old
  // selection and the new one.
  GetCaret(oldCaretLine, oldCol);
  LineColOf(anchor_, oldAnchorLine, anchorCol);
  const bool hadSelection = HasSelection();
  caret_ = p;
  caret_.Para = std::clamp(caret_.Para, int32_t(1), list_->ParaCount());
  caret_.Pos = std::max(caret_.Pos, int32_t(1));
  // Without `CaretPastEnd`, the caret can be at most one past the paragraph's last character.
  if (!CaretPastEnd) caret_.Pos = std::min(caret_.Pos, list_->ParaLength(caret_.Para) + 1);
  caretAtLineEnd_ = atLineEnd;
  // A move without `extend` collapses the selection onto the caret.
  if (!extend) anchor_ = caret_;
  if (hadSelection || HasSelection()) {
    int32_t newLine, newCol;
    GetCaret(newLine, newCol);
    // Repaints only when a selection existed before or exists now. A plain caret move needs no
    // text repaint.
    InvalidateLines(std::min({oldCaretLine, oldAnchorLine, newLine}), std::max({oldCaretLine, oldAnchorLine, newLine}));
  }
  ScrollToCaret();
  PlaceCaret();
}

bool TOvcCustomEditor::GetSelection(int32_t& line1, int32_t& col1, int32_t& line2, int32_t& col2) {
  if (!HasSelection()) return false;
  // Orders the ends by `TTextPos` comparison, whichever of them holds the caret.
  TTextPos a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
  LineColOf(a, line1, col1);
  LineColOf(b, line2, col2);
  return true;
}

void TOvcCustomEditor::SetSelection(int32_t line1, int32_t col1, int32_t line2, int32_t col2, bool caretAtEnd) {
  // Out-of-range ends are clamped to the text, not rejected. Columns may reach one past a line's
  // length.
  auto clampPos = [this](int32_t line, int32_t col) {
    line = std::clamp(line, int32_t(1), list_->LineCount());
    col = std::clamp(col, int32_t(1), LineLength(line) + 1);
    return PosOfLineCol(line, col);
  };
  TTextPos a = clampPos(line1, col1), b = clampPos(line2, col2);
  // With `caretAtEnd` false, the caret goes to the first given end and the anchor to the second.
  if (!caretAtEnd) std::swap(a, b);
  // The old selection could lie anywhere, so every line is repainted.
  InvalidateLines(1, list_->LineCount());
  anchor_ = a;
  // The anchor is set directly, and `extend` keeps `MoveCaretTo` from overwriting it.
  MoveCaretTo(b, true);
}

std::string TOvcCustomEditor::SelectedText() {
  if (!HasSelection()) return {};
  TTextPos a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
  std::string out;
  for (int32_t n = a.Para; n <= b.Para; ++n) {
    std::string_view text = list_->GetPara(n)->View();
    const int32_t from = n == a.Para ? a.Pos : 1;
    const int32_t to = n == b.Para ? b.Pos : static_cast<int32_t>(text.size()) + 1;
    // A start beyond the text, possible when the caret is past the end, adds no characters but
    // still adds the line break.
    if (from <= static_cast<int32_t>(text.size()))
      out.append(text.substr(static_cast<size_t>(from - 1), static_cast<size_t>(std::max(0, std::min<int32_t>(to, static_cast<int32_t>(text.size()) + 1) - from))));
    if (n < b.Para) out += "\r\n";
  }
  return out;
}

void TOvcCustomEditor::ReplaceSelection(std::string_view text) {
  if (readOnly_) return;
  TEditorChange change(*this);
  // Deleting and inserting form one undo group, so a single undo restores the old selection.
  // `previous` restores any group already open.
  bool previous = list_->UndoBuffer().BeginGroup();
  DeleteSelection();
  InsertTextAtCaret(text);
  list_->UndoBuffer().EndGroup(previous);
}

// ------------------------------------------------------------ shared text

void TOvcCustomEditor::AdjustPositions(const std::function<void(int32_t&, int32_t&)>& move) {
  // The top position always follows the edit. While `changing_` is set, the caret and anchor are
  // left for the editing code to place.
  move(topPos_.Para, topPos_.Pos);
  if (changing_) return;
  move(caret_.Para, caret_.Pos);
  move(anchor_.Para, anchor_.Pos);
}

void TOvcCustomEditor::TextRewrapped() { FollowRing(); }

// Runs after another view changed or rewrapped the shared text. The top line is re-derived from
// the saved top position, since line numbers may have shifted. Only the paragraph numbers of the
// caret and anchor are clamped.
void TOvcCustomEditor::FollowRing() {
  topPos_.Para = std::clamp(topPos_.Para, int32_t(1), list_->ParaCount());
  topLine_ = std::clamp(list_->LineOfPos(topPos_.Para, std::max(topPos_.Pos, 1)), int32_t(1), MaxTopLine());
  RememberTop();
  caret_.Para = std::clamp(caret_.Para, int32_t(1), list_->ParaCount());
  anchor_.Para = std::clamp(anchor_.Para, int32_t(1), list_->ParaCount());
  Invalidate();
  UpdateScrollBars();
  PlaceCaret();
}

void TOvcCustomEditor::RingAfterChange() {
  // Copied: following may run handlers that change the ring.
  const std::vector<TParaListView*> views = list_->Views();
  // Only other editors among the list's views follow. This editor handles its own update in
  // `AfterChange` and `SetModified`.
  for (TParaListView* view : views)
    if (auto* other = dynamic_cast<TOvcCustomEditor*>(view); other != nullptr && other != this) other->FollowRing();
}

void TOvcCustomEditor::AttachTo(TOvcCustomEditor* other) {
  // Null, self, or an editor already sharing this list is ignored.
  if (other == nullptr || other == this || other->list_ == list_) return;
  list_->RemoveView(this);
  list_ = other->list_;
  list_->AddView(this);
  // Positions from the old list are meaningless in the shared one, so everything restarts.
  caret_ = anchor_ = topPos_ = TTextPos{};
  caretAtLineEnd_ = false;
  topLine_ = 1;
  leftCol_ = 0;
  Measure();
}

void TOvcCustomEditor::Clear() {
  const bool wrap = list_->WordWrap();
  // A fresh list replaces the shared one, so after `Clear` this editor no longer shares text with
  // the others, which keep the old text.
  MakeList(wrap);
  Measure();
  Invalidate();
}

void TOvcCustomEditor::AfterChange() {
  const int32_t first = list_->FirstChangedLine(), last = list_->LastChangedLine();
  // Wrapping may have moved line numbers, so the top line is recomputed from the top paragraph
  // position, not kept as a number.
  topLine_ = std::clamp(list_->LineOfPos(topPos_.Para, std::max(topPos_.Pos, 1)), int32_t(1), MaxTopLine());
  RememberTop();
  if (first <= last) InvalidateLines(first, last);
  UpdateScrollBars();
  ScrollToCaret();
  PlaceCaret();
  RingAfterChange();
}

void TOvcCustomEditor::RememberTop() {
  int32_t para, pos;
  // Storing the top as a paragraph position lets it survive rewrapping. A line that does not exist
  // leaves `topPos_` unchanged.
  list_->PosOfLine(topLine_, para, pos);
  if (para != 0) topPos_ = TTextPos{para, pos};
}

// ------------------------------------------------------------ measuring and scrolling

void TOvcCustomEditor::FontChanged() { Measure(); }

void TOvcCustomEditor::Measure() {
  TBitmap measure(1, 1);
  measure.Canvas().Font = fixedFont_.Font();
  TTextMetric tm = measure.Canvas().GetTextMetrics();
  // Widths come from the font's average character width, so columns assume a fixed-pitch font.
  // Both measures are at least 1 so that divisions stay safe.
  charWidth_ = std::max(1, tm.tmAveCharWidth);
  lineHeight_ = std::max(1, tm.tmHeight + tm.tmExternalLeading + 1);
  for (int pass = 0; pass < kMeasurePasses; ++pass) {
    TRect cr = ClientRect();
    int32_t cols = std::max(1, (cr.Width() - leftMargin_ - rightMargin_) / charWidth_);
    int32_t rows = std::max(1, cr.Height() / lineHeight_);
    const bool stable = cols == visibleCols_ && rows == visibleRows_;
    visibleCols_ = cols;
    visibleRows_ = rows;
    // Two columns are left free when wrapping to the window width.
    if (wrapToWindow_ && list_->WordWrap()) list_->SetWrapColumn(std::max(1, cols - 2));
    UpdateScrollBars();
    // Even when the first pass finds the old sizes, it may have changed the scroll bars and the
    // client area, so the check counts only from the second pass on.
    if (stable && pass > 0) break;
  }
  topLine_ = std::clamp(topLine_, int32_t(1), MaxTopLine());
  RememberTop();
  caret2_->SetCellHeight(lineHeight_);
  caret2_->SetCellWidth(charWidth_);
  PlaceCaret();
  Invalidate();
}

// The greatest top line still fills the view. With 100 lines and 20 rows it is 81.
int32_t TOvcCustomEditor::MaxTopLine() const { return std::max(int32_t(1), list_->LineCount() - (visibleRows_ - 1)); }

int32_t TOvcCustomEditor::VertDivisor() const {
  const int32_t n = std::max(int32_t(0), list_->LineCount() - (visibleRows_ - 1));
  // With 70000 scrollable lines, the divisor is 2 * (70000 / 32768) = 4, so the range becomes
  // 17500.
  return n <= kScrollDivisorLimit ? 1 : 2 * (n / (kScrollDivisorLimit + 1));
}

void TOvcCustomEditor::UpdateScrollBars() {
  if (!HandleAllocated()) return;
  // While painting is suspended, the update is deferred and `Paint` applies it.
  if (paintSuspended_) {
    barsPending_ = true;
    return;
  }
  if (scrollBars_ == TScrollStyle::ssVertical || scrollBars_ == TScrollStyle::ssBoth) {
    const int32_t n = std::max(int32_t(0), list_->LineCount() - (visibleRows_ - 1));
    const int32_t d = VertDivisor();
    // A range of 1..1 hides the bar when all lines fit, unless bars are to show always.
    if (list_->LineCount() <= visibleRows_ && !showBarsAlways_) {
      SetScrollRange(Handle(), SB_VERT, 1, 1, true);
    } else {
      int32_t range = n / d;
      // A range of at least 2 keeps the bar visible and usable when bars are shown always.
      if (showBarsAlways_) range = std::max(range, int32_t(2));
      SetScrollRange(Handle(), SB_VERT, 1, std::max(range, int32_t(1)), false);
      SetScrollPos(Handle(), SB_VERT, topLine_ / d, true);
    }
  }
  if (scrollBars_ == TScrollStyle::ssHorizontal || scrollBars_ == TScrollStyle::ssBoth) {
    // The widest line is taken as the wrap column or the paragraph length limit, not measured from
    // the text.
    int32_t w = std::min(list_->WordWrap() ? list_->WrapColumn() : list_->MaxParaLength(), kHorzRangeCap);
    if (showBarsAlways_) w = std::max(w, int32_t(1));
    if (w <= visibleCols_ && !showBarsAlways_) {
      SetScrollRange(Handle(), SB_HORZ, 0, 0, true);
    } else {
      SetScrollRange(Handle(), SB_HORZ, 0, w, false);
      SetScrollPos(Handle(), SB_HORZ, leftCol_, true);
    }
  }
}

void TOvcCustomEditor::SetTopLine(int32_t line) { Scroll(0, line - topLine_); }

void TOvcCustomEditor::Scroll(int32_t cols, int32_t lines) {
  const int32_t newLeft = std::max(int32_t(0), leftCol_ + cols);
  const int32_t newTop = std::clamp(topLine_ + lines, int32_t(1), MaxTopLine());
  if (newLeft == leftCol_ && newTop == topLine_) {
    PlaceCaret();
    return;
  }
  // Pixel shifts are positive when the view moves toward the start. For example, scrolling down 3
  // lines gives `dy = -3 * lineHeight_`.
  const int dx = (leftCol_ - newLeft) * charWidth_, dy = (topLine_ - newTop) * lineHeight_;
  const bool topChanged = newTop != topLine_;
  leftCol_ = newLeft;
  topLine_ = newTop;
  RememberTop();
  UpdateScrollBars();
  if (HandleAllocated() && !paintSuspended_) {
    const TRect text{leftMargin_, 0, leftMargin_ + visibleCols_ * charWidth_, visibleRows_ * lineHeight_};
    const bool oneWay = (dx == 0) != (dy == 0);
    // Window contents are moved only for a shift in one direction that is smaller than the text
    // area. A diagonal or larger shift repaints everything.
    if (oneWay && std::abs(dx) < text.Width() && std::abs(dy) < text.Height()) {
      ScrollWindow(Handle(), dx, dy, &text);
      // With markers shown, the left margin is moved vertically too, so the glyphs stay beside
      // their lines.
      if (showMarkers_ && dy != 0) {
        const TRect margin{0, 0, leftMargin_, text.Bottom};
        ScrollWindow(Handle(), 0, dy, &margin);
      }
    } else {
      Invalidate();
    }
  }
  if (topChanged && OnTopLineChanged) OnTopLineChanged(this, topLine_);
  PlaceCaret();
}

void TOvcCustomEditor::ScrollToCaret() {
  int32_t line, col;
  GetCaret(line, col);
  int32_t dl = 0, dc = 0;
  if (line < topLine_) dl = line - topLine_;
  else if (line >= topLine_ + visibleRows_) dl = line - (topLine_ + visibleRows_ - 1);
  if (col - 1 < leftCol_) dc = col - 1 - leftCol_;
  else if (col - 1 >= leftCol_ + visibleCols_) dc = col - (leftCol_ + visibleCols_);
  if (dl != 0 || dc != 0) Scroll(dc, dl);
}

void TOvcCustomEditor::VScroll(int code, int pos) {
  switch (code) {
    case SB_LINEUP: Scroll(0, -1); break;
    case SB_LINEDOWN: Scroll(0, 1); break;
    case SB_PAGEUP: Scroll(0, -visibleRows_); break;
    case SB_PAGEDOWN: Scroll(0, visibleRows_); break;
    case SB_TOP: SetTopLine(1); break;
    case SB_BOTTOM: SetTopLine(MaxTopLine()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      int min = 0, max = 0;
      GetScrollRange(Handle(), SB_VERT, min, max);
      // The thumb position is in divided units, so it is scaled back by `VertDivisor`. Both ends
      // map exactly to the first and last top lines, so no line is lost to the division.
      if (pos <= 1) SetTopLine(1);
      else if (pos >= max) SetTopLine(MaxTopLine());
      else SetTopLine(pos * VertDivisor());
      break;
    }
    default: break;
  }
}

void TOvcCustomEditor::HScroll(int code, int pos) {
  switch (code) {
    case SB_LINELEFT: Scroll(-1, 0); break;
    case SB_LINERIGHT: Scroll(1, 0); break;
    // A page overlaps the previous one by one column.
    case SB_PAGELEFT: Scroll(-(visibleCols_ - 1), 0); break;
    case SB_PAGERIGHT: Scroll(visibleCols_ - 1, 0); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: Scroll(pos - leftCol_, 0); break;
    default: break;
  }
}

// ------------------------------------------------------------ caret

void TOvcCustomEditor::PlaceCaret() {
  if (!HandleAllocated()) return;
  int32_t line, col;
  GetCaret(line, col);
  // Column positions are 1-based, so column `leftCol_ + 1` sits at the left margin.
  int x = (col - (leftCol_ + 1)) * charWidth_ + leftMargin_;
  int y = (line - topLine_) * lineHeight_;
  const bool visible = line >= topLine_ && line < topLine_ + visibleRows_ && col - 1 >= leftCol_ &&
                       col - 1 <= leftCol_ + visibleCols_;
  if (!visible) x = y = kOffScreen;
  caret2_->SetInsertMode(insertMode_);
  caret2_->SetPosition(y, x);
  // The caret column and line are posted to the window as a status message.
  PostMessage(Handle(), OM_SHOWSTATUS, static_cast<WPARAM>(col), static_cast<LPARAM>(line));
}

void TOvcCustomEditor::GotoMarker(int n) {
  TMarker m = list_->GetMarker(n);
  // A zero paragraph or position means the marker is not set.
  if (m.para == 0 || m.pos == 0) return;
  MoveCaretTo(TTextPos{m.para, m.pos}, false);
}

void TOvcCustomEditor::SetMarker(int n) {
  // The marker is stored as the caret's paragraph position, not as a line.
  list_->SetMarker(n, caret_.Para, caret_.Pos);
  Invalidate();
}

void TOvcCustomEditor::SetMarkerAt(int n, int32_t line, int32_t col) {
  // Only the low end of the column and the line range are checked here.
  if (line < 1 || line > list_->LineCount() || col < 1) throw controls::EInvalidLineOrCol();
  list_->SetMarkerByLine(n, line, col);
  Invalidate();
}

// ------------------------------------------------------------ painting

void TOvcCustomEditor::InvalidateLines(int32_t first, int32_t last) {
  if (!HandleAllocated()) return;
  first = std::max(first, topLine_);
  // One row below the last full row is included for a partly visible line. The sum is done in 64
  // bits so that a large `last` cannot overflow it.
  last = std::min<int64_t>(last, int64_t(topLine_) + visibleRows_);
  if (first > last) return;
  TRect r{0, (first - topLine_) * lineHeight_, ClientWidth(), (last - topLine_ + 1) * lineHeight_};
  InvalidateRect(Handle(), &r);
}

bool TOvcCustomEditor::SelectionShown() const {
  if (!Enabled() || !HasSelection()) return false;
  // `HideSelection` hides the selection only while the editor lacks the focus. A disabled editor
  // never shows it.
  return !hideSelection_ || const_cast<TOvcCustomEditor*>(this)->Focused();
}

std::string TOvcCustomEditor::ExpandedLine(int32_t line) {
  std::string_view text = list_->GetLine(line);
  if (text.find('\t') == std::string_view::npos) return std::string(text);
  const int tab = std::max<int>(1, list_->TabSize());
  std::string out;
  for (char c : text) {
    // A tab pads to the next multiple of the tab size, counted from the start of the wrapped line.
    // With tab size 8, "ab\tc" becomes "ab", six blanks and "c".
    if (c == '\t') out.append(static_cast<size_t>(tab - static_cast<int>(out.size()) % tab), ' ');
    else out += c;
  }
  return out;
}

void TOvcCustomEditor::Paint() {
  TCanvas& c = *Canvas();
  // An empty `paintRect_` means the whole client area is painted.
  const TRect update = paintRect_.IsEmpty() ? ClientRect() : paintRect_;
  c.Font = fixedFont_.Font();
  c.BkMode = TBkMode::Opaque;
  TTextPos selA = std::min(anchor_, caret_), selB = std::max(anchor_, caret_);
  int32_t aLine = 0, aCol = 0, bLine = 0, bCol = 0;
  const bool sel = SelectionShown();
  if (sel) {
    LineColOf(selA, aLine, aCol);
    LineColOf(selB, bLine, bCol);
  }
  const int rows = (ClientHeight() + lineHeight_ - 1) / lineHeight_;
  for (int row = 0; row < rows; ++row) {
    const TRect band{0, row * lineHeight_, ClientWidth(), (row + 1) * lineHeight_};
    // Only rows that meet the update area are drawn. Rows past the last line are drawn as empty
    // rows.
    if (IntersectRect(band, update).IsEmpty()) continue;
    const int32_t line = topLine_ + row;
    std::string expanded = line <= list_->LineCount() ? ExpandedLine(line) : std::string();
    int32_t from = 0, to = 0;
    if (sel && line >= aLine && line <= bLine) {
      from = line == aLine ? aCol : 1;
      // Inner selected lines run to the length plus 2, which after the 0-based shift in `PaintRow`
      // highlights one cell past the text for the line break.
      to = line == bLine ? bCol : static_cast<int32_t>(expanded.size()) + 2;
    }
    PaintRow(c, row, line, expanded, from, to);
  }
  if (showMarkers_) PaintMarkers(c);
  // Scroll bar changes deferred while painting was suspended are applied once the text is drawn.
  if (barsPending_) {
    barsPending_ = false;
    UpdateScrollBars();
    PlaceCaret();
  }
}

// The margins are filled with the background first. `OnDrawLine` receives one column more than
// fits, and a true return means it drew the row itself. Otherwise the row is padded to the visible
// width and drawn as up to three segments: before the selection, the selection, and after it.
void TOvcCustomEditor::PaintRow(TCanvas& c, int row, int32_t line, const std::string& expanded, int32_t selFrom,
                                int32_t selTo) {
  const int top = row * lineHeight_, bottom = top + lineHeight_;
  const int textRight = leftMargin_ + visibleCols_ * charWidth_;
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = Color();
  c.FillRect(TRect{0, top, leftMargin_, bottom});
  c.FillRect(TRect{textRight, top, ClientWidth(), bottom});
  const size_t start = std::min(expanded.size(), static_cast<size_t>(leftCol_));
  std::string shown = expanded.substr(start, static_cast<size_t>(visibleCols_ + 1));
  const TRect rowRect{leftMargin_, top, textRight, bottom};
  if (OnDrawLine && line <= list_->LineCount() && OnDrawLine(this, c, rowRect, shown, visibleCols_, leftCol_)) return;
  shown.resize(static_cast<size_t>(visibleCols_), ' ');
  const TColor text = Enabled() ? fixedFont_.Color() : clGrayText;
  // Display columns of the selection within the shown part, 0-based.
  int32_t a = std::clamp(selFrom - 1 - leftCol_, int32_t(0), visibleCols_);
  int32_t b = std::clamp(selTo - 1 - leftCol_, int32_t(0), visibleCols_);
  // With no selection on this row, all three bounds meet at the right edge, so only the first
  // segment draws.
  if (selFrom == 0 || b <= a) a = b = visibleCols_;
  auto segment = [&](int32_t from, int32_t to, TColor back, TColor fore) {
    if (to <= from) return;
    TRect r{leftMargin_ + from * charWidth_, top, leftMargin_ + to * charWidth_, bottom};
    c.Brush.Color = back;
    c.Font.Color = fore;
    c.TextRect(r, r.Left, top, std::string_view(shown).substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
  };
  segment(0, a, Color(), text);
  segment(a, b, highlightColors_.BackColor(), highlightColors_.TextColor());
  segment(b, visibleCols_, Color(), text);
}

void TOvcCustomEditor::PaintMarkers(TCanvas& c) {
  // The bitmap is loaded on demand if `CreateWnd` has not loaded it. Without it, no markers are
  // drawn.
  if (!markers_ && !(markers_ = controls::LoadBitmapResource(kMarkersBitmap))) return;
  const int glyphW = markers_->Width() / kMarkerCount, glyphH = markers_->Height();
  // A glyph wider than the left margin would cover text, so no markers are drawn then.
  if (glyphW > leftMargin_ || glyphW <= 0) return;
  for (int n = 0; n < kMarkerCount; ++n) {
    TMarker m = list_->GetMarker(n);
    if (m.para == 0 || m.pos == 0 || m.para > list_->ParaCount()) continue;
    const int32_t line = list_->LineOfPos(m.para, m.pos);
    if (line < topLine_ || line >= topLine_ + visibleRows_) continue;
    int y = (line - topLine_) * lineHeight_;
    // Glyphs are centred vertically only when the line has at least 2 pixels to spare. Otherwise
    // they are clipped to the line height.
    if (lineHeight_ >= glyphH + 2) y += (lineHeight_ - glyphH) / 2;
    c.BitBlt((leftMargin_ - glyphW) / 2, y, glyphW, std::min(glyphH, lineHeight_), markers_->Canvas(), n * glyphW, 0);
  }
}

// ------------------------------------------------------------ undo

bool TOvcCustomEditor::CanUndo() const { return !readOnly_ && list_->UndoBuffer().UndoPossible(); }
bool TOvcCustomEditor::CanRedo() const { return !readOnly_ && list_->UndoBuffer().RedoPossible(); }

void TOvcCustomEditor::Undo() {
  if (readOnly_) return;
  int32_t para = 1, pos = 1;
  bool done;
  {
    // The block ends `change` before the caret is moved to the position the undo reports.
    TEditorChange change(*this);
    done = list_->Undo(para, pos);
  }
  if (!done) {
    // A beep signals that there was nothing to undo.
    MessageBeep(0);
    return;
  }
  MoveCaretTo(TTextPos{para, pos}, false);
}

void TOvcCustomEditor::Redo() {
  if (readOnly_) return;
  int32_t para = 1, pos = 1;
  bool done;
  {
    TEditorChange change(*this);
    // Same order as `Undo`: `change` ends before the caret moves to the reported position.
    done = list_->Redo(para, pos);
  }
  if (!done) {
    MessageBeep(0);
    return;
  }
  MoveCaretTo(TTextPos{para, pos}, false);
}

}  // namespace widgets

namespace widgets {

// ------------------------------------------------------------ layouts

bool TOvcCustomEditor::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  // Names not handled here go to the base class. A handled name returns true.
  if (name == "AutoIndent") AutoIndent = LayoutBool(v);
  else if (name == "CaretPastEnd") CaretPastEnd = LayoutBool(v);
  else if (name == "HideSelection") SetHideSelection(LayoutBool(v));
  else if (name == "InsertMode") SetInsertMode(LayoutBool(v));
  else if (name == "LeftMargin") SetLeftMargin(LayoutInt(v));
  else if (name == "RightMargin") SetRightMargin(LayoutInt(v));
  else if (name == "Margin") {  // the old single property sets both margins
    SetLeftMargin(LayoutInt(v));
    SetRightMargin(LayoutInt(v));
  } else if (name == "MaxParagraphLength") SetMaxParagraphLength(LayoutInt(v));
  else if (name == "MaxParagraphs") SetMaxParagraphs(LayoutInt(v));
  else if (name == "MaxTextSize") SetMaxTextSize(LayoutInt(v));
  else if (name == "ReadOnly") SetReadOnly(LayoutBool(v));
  else if (name == "ScrollBars") {
    const std::string s = LayoutIdent(v);
    // Any identifier other than the three named ones selects both bars.
    SetScrollBars(s == "ssNone" ? TScrollStyle::ssNone : s == "ssHorizontal" ? TScrollStyle::ssHorizontal
                  : s == "ssVertical" ? TScrollStyle::ssVertical : TScrollStyle::ssBoth);
  } else if (name == "ShowScrollBarsAlways") SetShowScrollBarsAlways(LayoutBool(v));
  else if (name == "ShowMarkers") SetShowMarkers(LayoutBool(v));
  else if (name == "TabSize") SetTabSize(static_cast<uint8_t>(LayoutInt(v)));
  else if (name == "TabMode") TabMode = static_cast<uint8_t>(LayoutInt(v));
  else if (name == "TrimOnLoad") TrimOnLoad = LayoutBool(v);
  else if (name == "UndoBufferSize") SetUndoBufferSize(static_cast<size_t>(LayoutInt(v)));
  else if (name == "WantEnter") WantEnter = LayoutBool(v);
  else if (name == "WantTab") WantTab = LayoutBool(v);
  else if (name == "WordWrap") SetWordWrap(LayoutBool(v));
  else if (name == "WrapAtLeft") WrapAtLeft = LayoutBool(v);
  else if (name == "WrapColumn") SetWrapColumn(LayoutInt(v));
  else if (name == "WrapToWindow") SetWrapToWindow(LayoutBool(v));
  else if (name == "FixedFont.Name") fixedFont_.SetName(LayoutString(v));
  else if (name == "FixedFont.Size") fixedFont_.SetSize(LayoutInt(v));
  else if (name == "FixedFont.Color") fixedFont_.SetColor(LayoutColor(v));
  else if (name == "OnChange") OnChange = events.Get<TNotifyEvent>(LayoutIdent(v));
  else return TOvcBase::SetLayoutProperty(name, v, events);
  return true;
}

void TOvcCustomEditor::Loaded() {
  TOvcBase::Loaded();
  // Properties read from a layout may have changed the fonts, margins or wrapping, so everything
  // is measured again.
  Measure();
}

void RegisterEditorClasses() {
  // The static flag makes repeated calls register the classes only once.
  static bool done = false;
  if (done) return;
  done = true;
  controls::RegisterMeterClasses();  // with the controller
  RegisterComponentClass("TOvcEditor", [](TComponent* owner) { return new TOvcEditor(owner); });
}

}  // namespace widgets
