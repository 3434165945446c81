// The record browser control (see fvc_browser.h).
#include "controls/browser/fvc_browser.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/base/codepage.h"
#include "platform/base/winfile.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/messaging.h"

namespace storage {

using namespace platform;

namespace {

constexpr const char* kNoBuildRowText = "You do not have an OnBuildRow event defined";
constexpr int kTextIndent = 2;
constexpr int kPageStepsOfCtrl = 10;
constexpr int kWheelNotch = 120;     // one notch of the mouse wheel
constexpr int kRowsPerNotch = 3;

// Builds the exception text from the class and ISAM numbers, adding the OS error's text after a
// carriage return only when osError is nonzero and its text is not empty; class 3, ISAM 8, OS 0
// gives "Class 3 error.  Isam Error 8".
std::string ClassErrorText(int32_t errorClass, int32_t isamError, uint16_t osError) {
  const std::string cause = osError != 0 ? WindowsErrorText(osError) : "";
  return "Class " + std::to_string(errorClass) + " error.  Isam Error " + std::to_string(isamError) +
         (cause.empty() ? "" : "\r" + cause);
}

// Keys that jump to a key start: ASCII letters and digits, plus the seven further byte values
// listed in the switch.
bool IsJumpCharacter(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case 0xC4: case 0xD6: case 0xDC: case 0xE4: case 0xF6: case 0xFC: case 0xDF: return true;
    default: return false;
  }
}

// sbBoth counts for both bars, so each of these tests is true for it.
bool HasHorz(TScrollBarMode m) { return m == TScrollBarMode::sbHorizontal || m == TScrollBarMode::sbBoth; }
bool HasVert(TScrollBarMode m) { return m == TScrollBarMode::sbVertical || m == TScrollBarMode::sbBoth; }

}  // namespace

// The OS error goes only into the message text; only the class and ISAM numbers are kept as
// fields.
EBrowserError::EBrowserError(int32_t errorClass, int32_t isamError, uint16_t osError)
    : platform::Exception(ClassErrorText(errorClass, isamError, osError)),
      ErrorClass(errorClass),
      IsamError(isamError) {}

// No list is attached yet, so nothing is laid out; FirstTimeInit waits for both a list and a
// window handle.
TFvcBrowser::TFvcBrowser(TComponent* owner) : TCustomControl(owner) {
  SetBorderStyle(TBorderStyle::bsSingle);
  SetColor(clWindow);
  SetBounds(0, 0, 100, 200);
  TabStop = true;
}

TFvcBrowser::~TFvcBrowser() = default;

// ------------------------------------------------------------ list attachment

void TFvcBrowser::AttachBrowseList(std::unique_ptr<TBrowseList> list) {
  // Takes ownership of the list; replacing it resets the current row to 1 and clears initialised_,
  // so the metrics and layout are redone for the new list. A null list only detaches.
  list_ = std::move(list);
  initialised_ = false;
  cur_ = 1;
  if (list_ == nullptr) return;
  // The filter setting reaches the list before the first page is built, so that page is already
  // filtered.
  list_->SetFilterEnabled(filterEnabled_);
  // Forcing the handle lets CreateWnd run FirstTimeInit; the explicit call covers a handle that
  // already existed, and its guard makes the second call do nothing.
  HandleNeeded();
  FirstTimeInit();
  // Errors and exceptions caught in the callbacks while the first page was built are thrown here,
  // to the caller that attached the list.
  RaisePending();
}

void TFvcBrowser::CreateWnd() {
  TCustomControl::CreateWnd();
  FirstTimeInit();
}

void TFvcBrowser::FirstTimeInit() {
  // Runs once per attached list, and only when the list and the handle are both present.
  if (initialised_ || list_ == nullptr || !HandleAllocated()) return;
  initialised_ = true;
  // Metrics come first because Relayout divides by rowPitch_.
  ComputeMetrics();
  ShowScrollBars();
  Relayout();
  if (OnFirstUserInit) OnFirstUserInit(this);
}

// While a filter scan is open the control ignores movements; CloseFilterScan, run from
// PostCompletePage or ReportError, makes it ready again.
bool TFvcBrowser::Ready() const {
  return list_ != nullptr && initialised_ && HandleAllocated() && !filterScanOpen_;
}

// Answers 0 when there is no list or handle, or when the current row is past the used rows, as on
// an empty page where cur_ is 1 and LastUsed is 0.
int32_t TFvcBrowser::CurrentRef() {
  if (list_ == nullptr || !HandleAllocated() || cur_ > LastUsed()) return 0;
  return list_->Row(cur_).Ref;
}

// 65535 stands in as the key number when no list is attached.
int TFvcBrowser::KeyNr() const { return list_ ? list_->KeyNr() : 65535; }

// ------------------------------------------------------------ the list's calls

template <class Handler>
int32_t TFvcBrowser::Guarded(Handler handler) {
  // A user handler's exception must not unwind through the list's code: the first one is kept for
  // RaisePending, later ones are dropped, and the list gets 4 as the result.
  try {
    return handler();
  } catch (...) {
    if (!pendingException_) pendingException_ = std::current_exception();
    return 4;
  }
}

int32_t TFvcBrowser::FilterRow(RowRec& row, bool& useIt) {
  // A row is kept unless the filter handler says otherwise; with filtering off the handler is
  // never asked.
  useIt = true;
  int32_t result = 0;
  if (OnPerformFilter && filterEnabled_) result = Guarded([&] { return OnPerformFilter(this, row, useIt); });
  // After a successful filter call the progress handler is told the scan state (-1 for the first
  // row of a scan, 0 afterwards) and whether the row was rejected; opening the scan makes Ready
  // false.
  if (filterEnabled_ && result == 0) {
    int32_t state = filterScanOpen_ ? 0 : -1;
    filterScanOpen_ = true;
    if (OnShowFilterWorking) result = Guarded([&] {
      OnShowFilterWorking(this, state, !useIt);
      return 0;
    });
  }
  return result;
}

int32_t TFvcBrowser::BuildRow(RowRec& row) {
  // Paint shows Strings[0], so every row gets at least one string.
  if (row.Strings.empty()) row.Strings.resize(1);
  if (!OnBuildRow) {
    row.Strings[0] = kNoBuildRowText;
    return 0;
  }
  int32_t result = Guarded([&] { return OnBuildRow(this, row); });
  // Every string is cut to kRowEltLength after the handler, even when the handler threw.
  for (std::string& s : row.Strings) {
    if (s.size() > static_cast<size_t>(kRowEltLength)) s.resize(kRowEltLength);
  }
  return result;
}

int32_t TFvcBrowser::PreCompletePage() {
  // With no handler the step counts as successful.
  return OnPreCompletePage ? Guarded([&] { return OnPreCompletePage(this); }) : 0;
}

int32_t TFvcBrowser::PostCompletePage() {
  // The scan closes at the end of every page; a nonzero handler result is answered in preference
  // to the result of closing.
  int32_t result = OnPostCompletePage ? Guarded([&] { return OnPostCompletePage(this); }) : 0;
  int32_t closed = CloseFilterScan();
  return result != 0 ? result : closed;
}

void TFvcBrowser::ReportError(int32_t result) {
  // A failed operation ends the scan as well: left open, it would keep the control from
  // taking keys.
  CloseFilterScan();
  // Only the first error above 1 is kept until RaisePending clears it; quietErrors_ drops errors
  // from the scroll position lookup in UpdateVertThumb. The ISAM and OS codes are taken from
  // IsamStatus as they stand now.
  if (result > 1 && !quietErrors_ && pendingClass_ == 0) {
    pendingClass_ = result;
    pendingIsamError_ = IsamStatus.Error;
    pendingOsError_ = IsamStatus.OsError;
  }
}

int32_t TFvcBrowser::CloseFilterScan() {
  // Calling it with no scan open does nothing, so repeated calls are harmless.
  if (!filterScanOpen_) return 0;
  filterScanOpen_ = false;
  if (!OnShowFilterWorking) return 0;
  return Guarded([&] {
    // State 1 tells the progress handler that the scan has ended.
    OnShowFilterWorking(this, 1, false);
    return 0;
  });
}

void TFvcBrowser::RaisePending() {
  // Both pending values are cleared before anything is thrown, so one report is raised once; a
  // caught exception wins, and a class error queued beside it is dropped.
  std::exception_ptr e = std::exchange(pendingException_, nullptr);
  int32_t cls = std::exchange(pendingClass_, 0);
  if (e) std::rethrow_exception(e);
  // A defective file block goes to OnDefectFound, when that handler is set, instead of being
  // thrown.
  if (cls > 1 && pendingIsamError_ == kIsamFileBlockDefective && OnDefectFound) {
    OnDefectFound(this);
    return;
  }
  if (cls > 1) throw EBrowserError(cls, pendingIsamError_, pendingOsError_);
}

// ------------------------------------------------------------ current row

void TFvcBrowser::ClampCurrent() { cur_ = std::clamp(cur_, 1, std::max(LastUsed(), 1)); }

// The list may move its own row; its row is taken and clamped to 1..max(LastUsed, 1), so 7 on a
// page with 5 used rows becomes 5, and an empty page gives 1.
void TFvcBrowser::AdoptListRow() {
  cur_ = list_->CurRow();
  ClampCurrent();
}

// The highlight moves inside the page without the list; before an operation that works
// from the list's current row, the list is put on the control's row.
void TFvcBrowser::SyncListRow() {
  if (list_ != nullptr) list_->SetCurRow(cur_);
}

void TFvcBrowser::ReportRowChange() {
  // The thumb follows every reported row change.
  if (OnRowChanged) OnRowChanged(this);
  UpdateVertThumb();
}

void TFvcBrowser::UpdateVertThumb() {
  // The thumb position is the current row's key and reference mapped to 0..kBrowserScrollScale; it
  // is 0 past the used rows or when the lookup fails.
  if (!HasVert(scrollBars_) || !HandleAllocated() || list_ == nullptr) return;
  uint16_t pos = 0;
  if (cur_ <= LastUsed()) {
    // Set so that a failed lookup is not queued as an error by ReportError.
    quietErrors_ = true;
    if (list_->KeyToScrollPos(list_->Row(cur_).Key, list_->Row(cur_).Ref, kBrowserScrollScale, pos) != 0) pos = 0;
    quietErrors_ = false;
  }
  SetScrollPos(Handle(), SB_VERT, pos, true);
}

// ------------------------------------------------------------ movements

// Moves the highlight one row inside the page; false when it stands at the page's edge.
bool TFvcBrowser::MoveHighlight(int delta) {
  // Only the old and new rows are repainted; cur_ 3, delta 1 and 5 used rows give row 4.
  int target = cur_ + delta;
  if (target < 1 || target > LastUsed()) return false;
  InvalidateRow(cur_);
  cur_ = target;
  InvalidateRow(cur_);
  ReportRowChange();
  return true;
}

// Steps the list one row past the page's edge; answers the rows added, or -1 when the
// page had to be rebuilt first (it is then repainted whole).
int TFvcBrowser::StepOneRow(bool forward) {
  SyncListRow();  // a refresh before the step rebuilds the page around it
  int moved = 0;
  bool changed = false;
  // moved counts the rows brought in; 0 means the range has ended in that direction.
  if (forward) list_->StepForward(1, moved, true, 0, changed);
  else list_->StepBackward(1, moved, true, 0, changed);
  // Without a rebuild the caller moves the pixels itself.
  if (!list_->Rebuilt()) return moved;
  AdoptListRow();
  InvalidateAll();
  ReportRowChange();
  return -1;
}

void TFvcBrowser::ScrollRows(int dy) {
  // Only the rows between the header and the last page row are scrolled, so the header and footer
  // stay put.
  TRect rows{0, HeaderHeight(), ClientWidth(), HeaderHeight() + list_->PageLength() * rowPitch_};
  ScrollWindow(Handle(), 0, dy, &rows);
}

void TFvcBrowser::LineDown() {
  // The list is stepped only when the highlight is already on the page's last row.
  if (!Ready() || LastUsed() == 0 || MoveHighlight(1)) return;
  // Taken before the step, to tell whether the page was full.
  int last = LastUsed();
  // Zero means nothing followed; -1 means the page was rebuilt and already repainted.
  if (StepOneRow(true) <= 0) return;
  if (last < list_->PageLength()) {
    // The page was not full: the new row comes below the current one.
    MoveHighlight(LastUsed() - cur_);
    return;
  }
  // The page scrolled up one row: move the pixels, paint the new last row and the row
  // that lost the highlight.
  ScrollRows(-rowPitch_);
  // After the scroll the record that held the highlight sits one row higher, and cur_ is the new
  // last row.
  InvalidateRow(cur_ - 1);
  InvalidateRow(cur_);
  ReportRowChange();
}

void TFvcBrowser::LineUp() {
  // The list is stepped only when the highlight is already on row 1.
  if (!Ready() || LastUsed() == 0 || MoveHighlight(-1)) return;
  if (StepOneRow(false) <= 0) return;
  ScrollRows(rowPitch_);
  // The new record enters at row 1, which keeps the highlight; row 2 now holds the record that had
  // it.
  InvalidateRow(1);
  InvalidateRow(2);
  ReportRowChange();
}

// Moves the page one row while the highlight keeps its recipe; a recipe that leaves the
// page hands the highlight to its neighbour at the edge. False when no row follows.
bool TFvcBrowser::ScrollPageRow(bool forward) {
  // The row index is remembered so it can be restored when nothing moves.
  const int keep = cur_;
  const int edge = forward ? LastUsed() : 1;
  if (forward && LastUsed() < list_->PageLength()) return false;  // the whole range is on the page
  // The highlight is put on the edge row first so that StepOneRow syncs the list there.
  cur_ = edge;
  const int added = StepOneRow(forward);
  if (added == 0) {
    cur_ = keep;
    return false;
  }
  // A step moves the records one row against its direction: forward with keep 4 gives 3, and keep
  // 1 stays 1, handing the highlight to the new neighbour. After a rebuild (-1) the row taken from
  // the list stands.
  if (added > 0) cur_ = forward ? std::max(keep - 1, 1) : std::min(keep + 1, LastUsed());
  return true;
}

// Partial wheel deltas add up: delta 200 gives one notch, 3 rows, and 80 carried over. Integer
// division truncates toward zero, so -200 gives -1 notch and -80 carried; a negative notch count
// scrolls forward.
void TFvcBrowser::WheelScroll(int delta) {
  if (!Ready() || LastUsed() == 0) return;
  wheelRest_ += delta;
  const int notches = wheelRest_ / kWheelNotch;
  wheelRest_ -= notches * kWheelNotch;
  if (notches == 0) return;
  // The record under the highlight before scrolling decides between a row change report and a
  // thumb update.
  const int32_t before = list_->Row(cur_).Ref;
  bool moved = false;
  // Stops at the first step that finds no row.
  for (int i = 0; i < std::abs(notches) * kRowsPerNotch; ++i) {
    if (!ScrollPageRow(notches < 0)) break;
    moved = true;
  }
  if (!moved) return;
  InvalidateAll();
  if (list_->Row(cur_).Ref != before) ReportRowChange();
  else UpdateVertThumb();
}

void TFvcBrowser::PageStep(bool forward) {
  if (!Ready()) return;
  SyncListRow();
  // Page length, last used row and current row are saved to detect any visible change after the
  // step.
  int beforeCur = cur_, beforeLen = list_->PageLength(), beforeLast = LastUsed();
  int moved = 0;
  bool changed = false;
  // The step is one full page length.
  int n = list_->PageLength();
  if (forward) list_->StepForward(n, moved, true, 1, changed);
  else list_->StepBackward(n, moved, true, 1, changed);
  AdoptListRow();
  // The page is repainted and the change reported only when something visible may have changed.
  if (moved > 0 || changed || list_->Rebuilt() || cur_ != beforeCur || list_->PageLength() != beforeLen ||
      LastUsed() != beforeLast) {
    InvalidateAll();
    ReportRowChange();
  }
}

// Raises nothing itself; FirstRecord and LastRecord, and the message handler, call RaisePending
// afterwards.
void TFvcBrowser::MoveTo(bool last) {
  if (!Ready()) return;
  int beforeCur = cur_, beforeLen = list_->PageLength(), beforeLast = LastUsed();
  bool changed = false;
  if (last) list_->Last(changed);
  else list_->First(changed);
  AdoptListRow();
  if (changed || cur_ != beforeCur || list_->PageLength() != beforeLen || LastUsed() != beforeLast) {
    InvalidateAll();
    ReportRowChange();
  }
}

void TFvcBrowser::FirstRecord() {
  MoveTo(false);
  RaisePending();
}

void TFvcBrowser::LastRecord() {
  MoveTo(true);
  RaisePending();
}

// The found record is placed on the page row the highlight is on now.
void TFvcBrowser::GoToKey(const std::string& key, int32_t ref) { GoToKey(key, ref, cur_); }

void TFvcBrowser::GoToKey(const std::string& key, int32_t ref, int row) {
  // Needs no Ready, so it also works while a filter scan is open.
  if (list_ == nullptr || !initialised_ || !HandleAllocated()) return;
  bool changed = false;
  // The key is cut to kBrowseKeyLength; row asks the list to show the record on that page row.
  list_->GoTo(list_->KeyNr(), key.substr(0, kBrowseKeyLength), ref, row, list_->PageLength(), changed);
  AdoptListRow();
  InvalidateAll();
  ReportRowChange();
  RaisePending();
}

void TFvcBrowser::SetKeyNr(int keyNr) {
  if (!Ready()) return;
  // A new key order rebuilds the page.
  list_->SetKeyNr(keyNr);
  RefreshPage();
}

void TFvcBrowser::SetStartKey(const std::string& key) {
  if (!Ready()) return;
  std::string start = key.substr(0, kBrowseKeyLength);
  // Only the low end of the range changes; the high key stays.
  list_->SetRange(start, list_->HighKey());
  // With cur_ 1 the start key is shown on the first row.
  cur_ = 1;
  GoToKey(start, 0);
}

void TFvcBrowser::RefreshPage() {
  if (list_ == nullptr || !HandleAllocated()) return;
  // The list refreshes around the control's row, not its own.
  SyncListRow();
  bool changed = false;
  int32_t result = list_->Refresh(changed);
  AdoptListRow();
  InvalidateAll();
  // The page is always repainted, but a row change is reported only when the refresh answered 0.
  if (result == 0) ReportRowChange();
  RaisePending();
}

int32_t TFvcBrowser::GetCurrentRec(bool& Same) {
  Same = false;
  // Answers 5, with Same false, when the control is not ready.
  if (!Ready()) return 5;
  SyncListRow();
  int32_t result = list_->ReadCurrentRecord(Same);
  RaisePending();
  return result;
}

void TFvcBrowser::TakeFocus() {
  if (CanFocus() && !Focused()) SetFocus();
}

void TFvcBrowser::ClickRow(int y) {
  if (!Ready() || y < HeaderHeight()) return;
  // The row number comes from y: a 16-pixel header and pitch with y 40 give (40 - 16) / 16 + 1 =
  // row 2.
  int n = (y - HeaderHeight()) / rowPitch_ + 1;
  // Clicks past the used rows, or on the current row, change nothing.
  if (n > LastUsed() || n > list_->PageLength() || n == cur_) return;
  InvalidateRow(cur_);
  cur_ = n;
  InvalidateRow(cur_);
  ReportRowChange();
}

// ------------------------------------------------------------ properties

void TFvcBrowser::SetFilterEnabled(bool on) {
  if (on == filterEnabled_) return;
  filterEnabled_ = on;
  if (list_ != nullptr) list_->SetFilterEnabled(on);
  // Switching filtering off ends an open scan, so the control can become ready again.
  if (!on) CloseFilterScan();
  if (Ready()) RefreshPage();
  RaisePending();
}

void TFvcBrowser::SetHeader(const BRLRowEltString& text) { SetBandText(header_, text); }

void TFvcBrowser::SetFooter(const BRLRowEltString& text) { SetBandText(footer_, text); }

// A header or footer appearing or going changes the rows that fit.
void TFvcBrowser::SetBandText(BRLRowEltString& band, const BRLRowEltString& text) {
  // The text is cut to kRowEltLength before the comparison, so a longer copy of the same text
  // changes nothing.
  std::string t = text.substr(0, kRowEltLength);
  if (t == band) return;
  band = t;
  // Before initialisation the next Relayout picks up the new band.
  if (initialised_) Relayout();
  InvalidateAll();
  RaisePending();
}

void TFvcBrowser::SetColorProperty(TColor& field, TColor value) {
  if (value == field) return;
  field = value;
  InvalidateAll();
}

void TFvcBrowser::SetHorizOfs(int value) {
  // The offset is clamped to 0..horizMax_, so -30 becomes 0.
  value = std::clamp(value, 0, horizMax_);
  if (value == horizOfs_) return;
  horizOfs_ = value;
  InvalidateAll();
  UpdateHorzBar();
}

void TFvcBrowser::SetUseSeparator(bool on) {
  if (on == useSeparator_) return;
  useSeparator_ = on;
  // The separator adds a pixel to the row pitch, so the rows that fit change.
  ComputeMetrics();
  if (initialised_) Relayout();
  InvalidateAll();
  RaisePending();
}

void TFvcBrowser::SetScrollBars(TScrollBarMode mode) {
  if (mode == scrollBars_) return;
  scrollBars_ = mode;
  // Without a handle the mode is only stored; FirstTimeInit shows the bars later.
  if (!HandleAllocated()) return;
  ShowScrollBars();
  UpdateHorzBar();
  UpdateVertThumb();
}

void TFvcBrowser::SetFont(const TFont& f) {
  TCustomControl::SetFont(f);
  ComputeMetrics();
  if (initialised_) Relayout();
  InvalidateAll();
  RaisePending();
}

// ------------------------------------------------------------ layout

void TFvcBrowser::ComputeMetrics() {
  // A 1x1 bitmap's canvas gives the font's metrics without needing the control's handle.
  TBitmap probe(1, 1);
  probe.Canvas().Font = Font();
  TTextMetric tm = probe.Canvas().GetTextMetrics();
  const int textHeight = tm.tmHeight + tm.tmExternalLeading;
  // The pitch is at least 1, so the divisions in Relayout and ClickRow cannot divide by zero.
  rowPitch_ = std::max(1, textHeight + (useSeparator_ ? 1 : 0));
  // One horizontal step is the mean of the widest and average character, so 12 and 6 give 9.
  horizStep_ = std::max(1, (tm.tmMaxCharWidth + tm.tmAveCharWidth) / 2);
  avgCharWidth_ = std::max(1, tm.tmAveCharWidth);
}

void TFvcBrowser::Relayout() {
  int avail = ClientHeight() - HeaderHeight() - FooterHeight();
  // At least one row, and no more than the list has allocated; client height 200, a 16-pixel
  // header, no footer and pitch 16 give 11.
  int rows = std::max(1, avail / rowPitch_);
  if (list_ != nullptr) rows = std::min(rows, list_->AllocatedRows());
  visibleRows_ = rows;
  // The scroll room allows kRowEltLength average characters less the client width, never below 0.
  horizMax_ = std::max(0, kRowEltLength * avgCharWidth_ - ClientWidth());
  horizOfs_ = std::min(horizOfs_, horizMax_);
  UpdateHorzBar();
  // The list is asked for a new page length only when the count actually changes.
  if (list_ == nullptr || !initialised_ || list_->PageLength() == rows) return;
  SyncListRow();
  bool changed = false;
  list_->SetPageLength(rows, changed);
  AdoptListRow();
  InvalidateAll();
}

void TFvcBrowser::ShowScrollBars() {
  ShowScrollBar(Handle(), SB_HORZ, HasHorz(scrollBars_));
  ShowScrollBar(Handle(), SB_VERT, HasVert(scrollBars_));
  // The vertical range is fixed; UpdateVertThumb places the thumb in it.
  if (HasVert(scrollBars_)) SetScrollRange(Handle(), SB_VERT, 0, kBrowserScrollScale, true);
}

void TFvcBrowser::UpdateHorzBar() {
  if (!HasHorz(scrollBars_) || !HandleAllocated()) return;
  SetScrollRange(Handle(), SB_HORZ, 0, horizMax_, false);
  SetScrollPos(Handle(), SB_HORZ, horizOfs_, true);
}

TRect TFvcBrowser::RowBand(int n) const {
  // Rows are numbered from 1, so row 1 starts right under the header.
  int top = HeaderHeight() + (n - 1) * rowPitch_;
  return TRect{0, top, ClientWidth(), top + rowPitch_};
}

// ------------------------------------------------------------ messages

void TFvcBrowser::KeyDown(WPARAM key) {
  // GetKeyState is negative while the key is held down.
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  int steps = ctrl ? kPageStepsOfCtrl : 1;
  switch (key) {
    case VK_DOWN: LineDown(); break;
    case VK_UP: LineUp(); break;
    case VK_NEXT: PageStep(true); break;
    case VK_PRIOR: PageStep(false); break;
    // With Ctrl, Home and End go to the first or last record; without it, to the horizontal ends.
    case VK_HOME: ctrl ? MoveTo(false) : SetHorizOfs(0); break;
    case VK_END: ctrl ? MoveTo(true) : SetHorizOfs(horizMax_); break;
    case VK_LEFT: SetHorizOfs(horizOfs_ - steps * horizStep_); break;
    case VK_RIGHT: SetHorizOfs(horizOfs_ + steps * horizStep_); break;
    default: break;
  }
}

void TFvcBrowser::CharTyped(unsigned char c) {
  // '+' rebuilds the page instead of jumping.
  if (c == '+') {
    RefreshPage();
    return;
  }
  if (!IsJumpCharacter(c)) return;
  // Keys are stored in the case typed: a letter jumps among the keys that start with it
  // in capitals.
  GoToKey(std::string(1, static_cast<char>(AnsiUpper(c))), 0);
}

void TFvcBrowser::VScroll(int code, int pos) {
  switch (code) {
    case SB_LINEUP: LineUp(); break;
    case SB_LINEDOWN: LineDown(); break;
    case SB_PAGEUP: PageStep(false); break;
    case SB_PAGEDOWN: PageStep(true); break;
    case SB_TOP: MoveTo(false); break;
    case SB_BOTTOM: MoveTo(true); break;
    // Only the final thumb position moves the list; thumb tracking is ignored.
    case SB_THUMBPOSITION: {
      if (!Ready()) break;
      std::string key;
      int32_t ref = 0;
      // The position is clamped to the 16-bit range ScrollPosToKey takes.
      if (list_->ScrollPosToKey(static_cast<uint16_t>(std::clamp(pos, 0, 65535)), kBrowserScrollScale, key, ref) == 0)
        GoToKey(key, ref);
      else
        UpdateVertThumb();
      break;
    }
    default: break;
  }
}

// Only the horizontal offset changes, so no list call can leave anything pending.
void TFvcBrowser::HScroll(int code, int pos) {
  switch (code) {
    case SB_LINELEFT: SetHorizOfs(horizOfs_ - horizStep_); break;
    case SB_LINERIGHT: SetHorizOfs(horizOfs_ + horizStep_); break;
    case SB_PAGELEFT: SetHorizOfs(horizOfs_ - kPageStepsOfCtrl * horizStep_); break;
    case SB_PAGERIGHT: SetHorizOfs(horizOfs_ + kPageStepsOfCtrl * horizStep_); break;
    case SB_LEFT: SetHorizOfs(0); break;
    case SB_RIGHT: SetHorizOfs(horizMax_); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: SetHorizOfs(pos); break;
    default: break;
  }
}

// Each handler that reaches the list is followed by RaisePending, so errors and exceptions caught
// in callbacks are thrown from message handling. Keys, scrolling, the wheel and sizing are
// answered with 0; mouse messages go on to the base class.
LRESULT TFvcBrowser::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_KEYDOWN:
      KeyDown(wParam);
      RaisePending();
      return 0;
    case WM_CHAR:
      CharTyped(static_cast<unsigned char>(wParam));
      RaisePending();
      return 0;
    case WM_VSCROLL:
      VScroll(LOWORD(wParam), HIWORD(wParam));
      RaisePending();
      return 0;
    case WM_HSCROLL:
      // No RaisePending: horizontal scrolling never calls the list.
      HScroll(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      // The wheel delta is the signed high word.
      WheelScroll(static_cast<int16_t>(HIWORD(wParam)));
      RaisePending();
      return 0;
    case WM_SIZE:
      if (initialised_) Relayout();
      RaisePending();
      return 0;
    case WM_LBUTTONDOWN:
      TakeFocus();
      ClickRow(GET_Y_LPARAM(lParam));
      RaisePending();
      break;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      TakeFocus();
      break;
    case WM_MOUSEMOVE:
      // Dragging with the left button held moves the highlight from row to row.
      if (wParam & MK_LBUTTON) ClickRow(GET_Y_LPARAM(lParam));
      RaisePending();
      break;
    default:
      break;
  }
  return TCustomControl::WndProc(msg, wParam, lParam);
}

// ------------------------------------------------------------ painting

void TFvcBrowser::InvalidateRow(int n) {
  // Row numbers below 1, as cur_ - 1 from row 1, are ignored.
  if (!HandleAllocated() || n < 1) return;
  TRect band = RowBand(n);
  InvalidateRect(Handle(), &band);
}

void TFvcBrowser::InvalidateAll() {
  if (HandleAllocated()) InvalidateRect(Handle(), nullptr);
}

void TFvcBrowser::PaintBand(TCanvas& c, const TRect& band, const std::string& text, TColor back, TColor fore) {
  TRect textBand = band;
  // With a separator the text leaves the band's bottom pixel line for the line drawn below.
  if (useSeparator_) textBand.Bottom -= 1;
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = back;
  c.Font = Font();
  c.Font.Color = fore;
  // Text is shifted left by the horizontal offset and clipped to its band.
  c.TextRect(textBand, kTextIndent - horizOfs_, textBand.Top, text);
  if (!useSeparator_) return;
  c.Pen.Style = TPenStyle::psSolid;
  c.Pen.Mode = TPenMode::pmCopy;
  c.Pen.Color = clBtnFace;
  c.MoveTo(band.Left, band.Bottom - 1);
  c.LineTo(band.Right, band.Bottom - 1);
}

void TFvcBrowser::Paint() {
  TCanvas& c = *Canvas();
  // Text cells take the band's brush; the background mode must not paint them again.
  c.BkMode = TBkMode::Transparent;
  int w = ClientWidth(), h = ClientHeight();
  // Only the part of the clip rectangle that lies inside the client area is painted.
  TRect update = IntersectRect(c.ClipRect(), TRect{0, 0, w, h});
  if (update.IsEmpty()) return;
  auto touches = [&](const TRect& r) { return !IntersectRect(r, update).IsEmpty(); };
  if (!header_.empty() && touches(TRect{0, 0, w, rowPitch_}))
    PaintBand(c, TRect{0, 0, w, rowPitch_}, header_, headerColor_, headerTxtColor_);
  int rows = list_ ? list_->PageLength() : 0;
  int last = LastUsed();
  for (int n = 1; n <= rows; ++n) {
    TRect band = RowBand(n);
    if (!touches(band)) continue;
    // Rows past the used rows, or with reference 0, are painted as empty bands in the window
    // colour.
    bool used = n <= last && list_->Row(n).Ref != 0;
    const RowRec& row = list_->Row(n);
    std::string text = used && !row.Strings.empty() ? row.Strings[0] : std::string();
    bool current = used && n == cur_;
    PaintBand(c, band, text, current ? highlightColor_ : Color(), current ? highlightTxtColor_ : Font().Color);
  }
  // The strip between the last page row and the footer is filled with the window colour.
  TRect rest = IntersectRect(TRect{0, HeaderHeight() + rows * rowPitch_, w, h - FooterHeight()}, update);
  if (!rest.IsEmpty()) {
    c.Brush.Style = TBrushStyle::bsSolid;
    c.Brush.Color = Color();
    c.FillRect(rest);
  }
  if (!footer_.empty() && touches(TRect{0, h - rowPitch_, w, h}))
    PaintBand(c, TRect{0, h - rowPitch_, w, h}, footer_, footerColor_, footerTxtColor_);
}

// ------------------------------------------------------------ layouts

bool TFvcBrowser::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  // Each known name goes to its setter, and event names are looked up by identifier; any other
  // name goes to the base class, whose answer is returned.
  if (name == "Header") SetHeader(LayoutString(v));
  else if (name == "Footer") SetFooter(LayoutString(v));
  else if (name == "FilterEnabled") SetFilterEnabled(LayoutBool(v));
  else if (name == "HorizOfs") SetHorizOfs(LayoutInt(v));
  else if (name == "UseSeparator") SetUseSeparator(LayoutBool(v));
  else if (name == "HeaderColor") SetHeaderColor(LayoutColor(v));
  else if (name == "HeaderTxtColor") SetHeaderTxtColor(LayoutColor(v));
  else if (name == "FooterColor") SetFooterColor(LayoutColor(v));
  else if (name == "FooterTxtColor") SetFooterTxtColor(LayoutColor(v));
  else if (name == "HighlightColor") SetHighlightColor(LayoutColor(v));
  else if (name == "HighlightTxtColor") SetHighlightTxtColor(LayoutColor(v));
  else if (name == "OnBuildRow") OnBuildRow = events.Get<TBuildRowEvent>(LayoutIdent(v));
  else if (name == "OnFirstUserInit") OnFirstUserInit = events.Get<TNotifyEvent>(LayoutIdent(v));
  else if (name == "OnPerformFilter") OnPerformFilter = events.Get<TFilterEvent>(LayoutIdent(v));
  else if (name == "OnPreCompletePage") OnPreCompletePage = events.Get<TPrePostCompletePage>(LayoutIdent(v));
  else if (name == "OnPostCompletePage") OnPostCompletePage = events.Get<TPrePostCompletePage>(LayoutIdent(v));
  else if (name == "OnRowChanged") OnRowChanged = events.Get<TNotifyEvent>(LayoutIdent(v));
  else if (name == "OnShowFilterWorking") OnShowFilterWorking = events.Get<TFilterWorkingEvent>(LayoutIdent(v));
  else return TCustomControl::SetLayoutProperty(name, v, events);
  return true;
}

void RegisterBrowserClass() {
  // The static flag registers the class once, however often this is called.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterComponentClass("TFvcBrowser", [](TComponent* owner) { return new TFvcBrowser(owner); });
}

}  // namespace storage
