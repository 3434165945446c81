// The browse list: page movements, completion and the scroll-bar mapping.
#include "storage/cookbook/browse_list.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/base/clock.h"

namespace storage {

namespace {

// A lock conflict repeats an engine call up to 32 more times, 30 ms apart; Lock passes kLockTries
// - 1, so it makes five calls in all.
constexpr int kLockConflictRepeats = 32;
constexpr int kLockTries = 5;
constexpr uint32_t kLockWaitMs = 30;

// Runs an engine call, repeating it after a real lock conflict (any other failure is
// final at once); the result is the error class.
template <typename Call>
int32_t Retried(Call call, int repeats = kLockConflictRepeats) {
  // With repeats 0 the call runs once and any failure is final.
  for (int attempt = 0;; ++attempt) {
    call();
    if (IsamStatus.Ok) return 0;
    const int cls = IsamErrorClass();
    if (!IsamLockConflict() || attempt >= repeats) return cls;
    platform::CurrentClock().Sleep(kLockWaitMs);
  }
}

// Entries are ordered by key bytes, then reference.
int CompareEntry(const std::string& k1, int32_t r1, const std::string& k2, int32_t r2) {
  // A key that is a prefix of another sorts first; only equal keys compare references, so ('ab',
  // 7) < ('ab', 9) < ('abc', 1).
  const int c = k1.compare(k2);
  if (c != 0) return c < 0 ? -1 : 1;
  return r1 < r2 ? -1 : r1 > r2 ? 1 : 0;
}

// The high bound cut or padded to kBrowseKeyLength with 0xFF bytes: with length 4, 'ab' becomes
// 'ab' and two 0xFF bytes, at or after every 4-byte key starting with 'ab'.
std::string EndOfRange(const std::string& high) {
  std::string k = high.substr(0, kBrowseKeyLength);
  k.resize(kBrowseKeyLength, char(0xFF));
  return k;
}

bool SameStrings(const RowRec& a, const RowRec& b) { return a.Strings == b.Strings; }
bool AnyText(const RowRec& r) {
  return std::any_of(r.Strings.begin(), r.Strings.end(), [](const std::string& s) { return !s.empty(); });
}

// The margin of the scroll estimate for q = scale / entries.
int ScrollMargin(int q, int scale) {
  // Fewer entries give a wider margin: scale 100 and 40 entries give q 2 and m 100 / 12 = 8; more
  // entries than the scale give q 0 and m 2.
  int m;
  if (q == 0) m = 2;
  else if (q == 1) m = scale / (scale / 4);
  else if (q == 2) m = scale / (scale / 8);
  else if (q <= 4) m = scale / (scale / 10);
  else if (q <= 10) m = scale / (scale / 25);
  else if (q <= 20) m = scale / (scale / 50);
  else if (q <= 25) m = scale;
  else if (q <= 33) m = 2 * scale;
  else m = 4 * scale;
  // Even and at least 2, so m / 2 is exact: scale 100 with q from 5 to 10 gives 25, kept as 24.
  return std::max(m, 2) & ~1;
}

}  // namespace

std::unique_ptr<TBrowseList> TBrowseList::Init(BrowseListOwner* owner, IsamFileBlockPtr fileBlock,
                                               int stringsPerRow, int rowsPerPage, int keyNr,
                                               const std::string& lowKey,
                                               const std::string& highKey, uint8_t* buffer,
                                               uint32_t bufferSize, bool variable) {
  // Null for no rows, no strings per row or more than kBrowseMaxStrings, as for a failed row
  // allocation.
  if (rowsPerPage < 1 || stringsPerRow < 1 || stringsPerRow > kBrowseMaxStrings) return nullptr;
  std::unique_ptr<TBrowseList> list(new TBrowseList);
  list->owner_ = owner;
  list->fb_ = fileBlock;
  list->stringsPerRow_ = stringsPerRow;
  list->keyNr_ = keyNr;
  list->SetRange(lowKey, highKey);
  list->buffer_ = buffer;
  list->bufferSize_ = bufferSize;
  list->variable_ = variable;
  try {
    list->rows_.reserve(size_t(rowsPerPage));
    for (int i = 0; i < rowsPerPage; ++i) {
      auto row = std::make_unique<RowRec>();
      row->Strings.resize(size_t(stringsPerRow));
      list->rows_.push_back(std::move(row));
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  list->pageLen_ = rowsPerPage;
  return list;
}

// ---- rows ----------------------------------------------------------------------------

int TBrowseList::FirstUsedRow() const {
  // Rows count from 1, and a row is in use exactly when its Ref is nonzero, so 0 means an empty
  // page.
  for (int i = 1; i <= pageLen_; ++i)
    if (Row(i).Ref != 0) return i;
  return 0;
}

int TBrowseList::LastUsedRow() const {
  for (int i = pageLen_; i >= 1; --i)
    if (Row(i).Ref != 0) return i;
  return 0;
}

std::string TBrowseList::CurrentKey() const {
  return curRow_ <= LastUsedRow() && Row(curRow_).Ref != 0 ? Row(curRow_).Key : "";
}

int32_t TBrowseList::CurrentRef() const {
  return curRow_ <= LastUsedRow() ? Row(curRow_).Ref : 0;
}

bool TBrowseList::SetCurRow(int n) {
  // Row 1 is accepted even on an empty page; with 3 used rows, 4 is refused.
  if (n < 1 || n > std::max(LastUsedRow(), 1)) return false;
  curRow_ = n;
  return true;
}

void TBrowseList::SetRange(const std::string& lowKey, const std::string& highKey) {
  low_ = lowKey.substr(0, kBrowseKeyLength);
  high_ = highKey.substr(0, kBrowseKeyLength);
}

// Without `display` the strings stay, so after ForgetKeys the next build can be compared with what
// the slot showed.
void TBrowseList::ClearRow(int n, bool display) {
  RowRec& r = R(n);
  r.Key.clear();
  r.Ref = 0;
  r.ReadState = 0;
  if (display) {
    for (std::string& s : r.Strings) s.clear();
    r.Changed = r.Built = false;
  }
}

void TBrowseList::ForgetKeys() {
  for (int i = 1; i <= AllocatedRows(); ++i) ClearRow(i, false);
}

void TBrowseList::MoveRow(int to, int from) { R(to) = Row(from); }

// A built row replaces the slot, dropping Changed when its strings equal those shown; an unbuilt
// row brings only key, reference and read state, and keeps the old strings for CompletePage to
// compare.
void TBrowseList::PutIntoSlot(int n, const RowRec& row) {
  RowRec& slot = R(n);
  if (row.Built) {
    const bool same = SameStrings(row, slot);
    slot = row;
    if (same) slot.Changed = false;
  } else {
    slot.Key = row.Key;
    slot.Ref = row.Ref;
    slot.ReadState = row.ReadState;
  }
}

// On a full page every row moves up one and the first is dropped, so A B C with D becomes B C D;
// otherwise D goes just after the last used row.
void TBrowseList::Append(const RowRec& row) {
  const int last = LastUsedRow();
  if (last == pageLen_) {
    for (int i = 1; i < pageLen_; ++i) MoveRow(i, i + 1);
    PutIntoSlot(pageLen_, row);
  } else {
    PutIntoSlot(last + 1, row);
  }
}

void TBrowseList::Prepend(const RowRec& row) {
  // An empty page takes the row in its bottom slot, so Last fills upward; a page used from row 1
  // moves down one and drops its bottom row.
  const int first = FirstUsedRow();
  if (first == 1) {
    for (int i = pageLen_; i > 1; --i) MoveRow(i, i - 1);
    PutIntoSlot(1, row);
  } else {
    PutIntoSlot(first == 0 ? pageLen_ : first - 1, row);
  }
}

// Example: page 5 with rows 3 to 5 used moves them to 1 to 3 and clears the keys of 4 and 5, whose
// text CompletePage later blanks.
void TBrowseList::PackUsedRowsUp() {
  const int first = FirstUsedRow(), last = LastUsedRow();
  const int used = first == 0 ? 0 : last - first + 1;
  if (first > 1)
    for (int i = 1; i <= used; ++i) MoveRow(i, i + first - 1);
  for (int i = used + 1; i <= pageLen_; ++i) ClearRow(i, false);
}

void TBrowseList::KeepCurrentInPage() {
  const int last = LastUsedRow();
  curRow_ = std::clamp(curRow_, 1, std::max(last, 1));
}

// Every public operation ends here; a failure recorded in success_ makes the next step refresh the
// page first.
int32_t TBrowseList::Store(int32_t result) {
  KeepCurrentInPage();
  success_ = result == 0;
  if (result != 0 && owner_) owner_->ReportError(result);
  return result;
}

// ---- engine access ---------------------------------------------------------------------

int32_t TBrowseList::EngineNext(RowRec& row) {
  // Outside reference order (key 0), the entry is located again first; the next key is taken only
  // when that entry still exists, since when it is gone Locate has already found the entry after
  // it.
  if (keyNr_ == 0) return Retried([&] { BTNextUsedRec(fb_, row.Ref); });
  RowRec at = row;
  int32_t result = EngineLocate(at, 1);
  if (result != 0) return result;
  if (CompareEntry(at.Key, at.Ref, row.Key, row.Ref) == 0)
    result = Retried([&] { BTNextKey(fb_, keyNr_, at.Ref, at.Key); });
  if (result == 0) row = at;
  return result;
}

int32_t TBrowseList::EnginePrev(RowRec& row) {
  if (keyNr_ == 0) return Retried([&] { BTPrevUsedRec(fb_, row.Ref); });
  RowRec at = row;
  int32_t result = EngineLocate(at, -1);
  if (result != 0) return result;
  if (CompareEntry(at.Key, at.Ref, row.Key, row.Ref) == 0)
    result = Retried([&] { BTPrevKey(fb_, keyNr_, at.Ref, at.Key); });
  if (result == 0) row = at;
  return result;
}

// Exact entry (step 0), the first entry at or after it (step > 0) or the last one at or
// before it (step < 0). The engine's answer is checked to lie on the right side.
int32_t TBrowseList::EngineLocate(RowRec& row, int step) {
  const std::string key = row.Key;
  const int32_t ref = row.Ref;
  int32_t result;
  if (keyNr_ == 0) {
    // An exact scan (step 0) that ends on another record counts as not found, and reference order
    // keeps no key.
    int32_t r = std::max(ref, 0);
    result = Retried([&] { BTScanUsedRec(fb_, r, step > 0 ? 1 : step < 0 ? -1 : 0); });
    if (result == 0 && step == 0 && r != ref) result = 1;
    if (result == 0) row.Ref = r;
    row.Key.clear();
    return result;
  }
  std::string k = key;
  int32_t r = ref;
  result = Retried([&] { BTLocateKey(fb_, keyNr_, r, step, k); });
  if (result != 0) return result;
  const int c = CompareEntry(k, r, key, ref);
  // E.g. a step-1 search from ('b', 5) answered with ('a', 9) lies below the start and becomes 1,
  // as if nothing were found.
  if ((step > 0 && c < 0) || (step < 0 && c > 0) || (step == 0 && c != 0)) return 1;
  row.Key = k;
  row.Ref = r;
  return 0;
}

int32_t TBrowseList::ReadRecord(const RowRec& row, bool retry) {
  if (!buffer_) return 4;
  // The first four bytes are set to 0xFF first, so a read that fills nothing cannot pass the zero
  // test below.
  if (bufferSize_ >= 4) std::memset(buffer_, 0xFF, 4);
  int32_t result;
  if (variable_) {
    uint16_t length = uint16_t(std::min<uint32_t>(bufferSize_, kIsamMaxVariableRead));
    auto call = [&] {
      // The length is reset on every repeat because the call writes back the bytes read, as
      // bytesRead_ takes it; it is capped at kIsamMaxVariableRead and at 16 bits.
      length = uint16_t(std::min<uint32_t>(bufferSize_, kIsamMaxVariableRead));
      BTGetVariableRecPart(fb_, row.Ref, buffer_, length);
    };
    result = retry ? Retried(call) : Retried(call, 0);
    if (result == 0) {
      bytesRead_ = length;
      if (length < 4) return 1;
    }
  } else {
    // A fixed-length read fills a whole slot: the buffer must hold one.
    if (bufferSize_ < std::max<uint32_t>(4, uint32_t(std::max(BTRecordLength(fb_), 0)))) return 4;
    auto call = [&] { BTGetRec(fb_, row.Ref, buffer_); };
    result = retry ? Retried(call) : Retried(call, 0);
  }
  // A record is taken only when its first four bytes are zero; otherwise the answer is 1, which
  // CompletePage still builds with ReadState -1.
  if (result == 0 && (buffer_[0] | buffer_[1] | buffer_[2] | buffer_[3]) != 0) return 1;
  return result;
}

int32_t TBrowseList::Lock() {
  // Locks nest: only the first takes the engine lock, and a failed one leaves the count as it was.
  if (lockCount_ == 0) {
    const int32_t result = Retried([&] { BTLockFileBlock(fb_); }, kLockTries - 1);
    if (result != 0) return result;
  }
  ++lockCount_;
  return 0;
}

void TBrowseList::Unlock() {
  // Only the unlock that reaches 0 releases the engine lock; one with nothing held does nothing.
  if (lockCount_ > 0 && --lockCount_ == 0) BTUnlockFileBlock(fb_);
}

bool TBrowseList::BelowRange(const std::string& key) const {
  // Only the bound's own length is compared, and an empty bound or reference order sets no limit:
  // low 'ab' puts 'aa' below but not 'abz'.
  return keyNr_ != 0 && !low_.empty() && key.substr(0, low_.size()).compare(low_) < 0;
}

bool TBrowseList::AboveRange(const std::string& key) const {
  // High 'ab' leaves 'abz' inside, since only two bytes compare.
  return keyNr_ != 0 && !high_.empty() && key.substr(0, high_.size()).compare(high_) > 0;
}

bool TBrowseList::InRange(const std::string& key) const {
  return !BelowRange(key) && !AboveRange(key);
}

// ---- accepted rows -------------------------------------------------------------------------

// 0 when the row is in the range and the filter (when on) takes it; 1 when not.
int32_t TBrowseList::Accept(RowRec& row) {
  if (!InRange(row.Key)) return 1;
  if (!filterEnabled_ || !owner_) return 0;
  bool useIt = true;
  // A filter error passes on as it is; -1 makes the walks below skip the row.
  if (int32_t result = owner_->FilterRow(row, useIt)) return result;
  return useIt ? 0 : -1;  // -1: rejected, skip it
}

int32_t TBrowseList::NextAccepted(RowRec& row) {
  for (;;) {
    if (int32_t result = EngineNext(row)) return result;
    const int32_t verdict = Accept(row);
    // -1 is skipped; 0 takes the entry and 1 ends the walk at the edge of the range.
    if (verdict >= 0) return verdict;
  }
}

int32_t TBrowseList::PrevAccepted(RowRec& row) {
  for (;;) {
    if (int32_t result = EnginePrev(row)) return result;
    const int32_t verdict = Accept(row);
    if (verdict >= 0) return verdict;
  }
}

int32_t TBrowseList::LocateAccepted(RowRec& row, int step) {
  if (int32_t result = EngineLocate(row, step)) return result;
  const int32_t verdict = Accept(row);
  // An exact search landing on a rejected entry is 1; a directed one walks on until an entry is
  // taken.
  if (verdict >= 0 || step == 0) return verdict >= 0 ? verdict : 1;
  return step > 0 ? NextAccepted(row) : PrevAccepted(row);
}

// ---- completion ------------------------------------------------------------------------------

// The records of the rows still to be built are asked for all at once, so a cold page
// costs one wait on the disk rather than one for each row.
void TBrowseList::PrefetchRecords(int firstRow, int lastRow) {
  std::vector<int32_t> refs;
  for (int i = std::max(firstRow, 1); i <= std::min(lastRow, pageLen_); ++i)
    if (R(i).Ref != 0 && !R(i).Built) refs.push_back(R(i).Ref);
  if (refs.size() > 1) BTPrefetchRecs(fb_, refs.data(), int(refs.size()));
}

int32_t TBrowseList::CompletePage(int firstRow, int lastRow, bool& pageChanged) {
  pageChanged = false;
  // A failing PreCompletePage stops completion before any record is read or PostCompletePage runs.
  if (owner_)
    if (int32_t result = owner_->PreCompletePage()) return result;
  PrefetchRecords(firstRow, lastRow);
  int32_t failure = 0;
  for (int i = std::max(firstRow, 1); i <= std::min(lastRow, pageLen_) && failure == 0; ++i) {
    RowRec& r = R(i);
    if (r.Ref != 0) {
      if (!r.Built) {
        // Each record is read once, without retrying; 1 and 2 still build the row with ReadState
        // -1, and anything above 2 stops the page.
        const int32_t read = ReadRecord(r, false);
        if (read > 2) {
          failure = read;
          break;
        }
        r.ReadState = read == 0 ? 0 : -1;
        // Changed is set only when the built text differs from what the slot showed.
        const std::vector<std::string> before = r.Strings;
        if (owner_) failure = owner_->BuildRow(r);
        if (failure != 0) break;
        if (r.Strings != before) r.Changed = true;
      }
      // Built is cleared after each pass, so the next completion builds every used row in its
      // range again.
      r.Built = false;
      pageChanged = pageChanged || r.Changed;
    } else if (AnyText(r)) {
      ClearRow(i, true);
      pageChanged = true;
    }
  }
  if (failure == 0)
    for (auto& row : rows_) row->Changed = false;
  // PostCompletePage runs even after a failed row; its result counts only when the rows succeeded.
  const int32_t post = owner_ ? owner_->PostCompletePage() : 0;
  return failure != 0 ? failure : post;
}

// ---- first and last --------------------------------------------------------------------------

int32_t TBrowseList::First(bool& pageChanged) {
  rebuilt_ = false;
  pageChanged = true;
  ForgetKeys();
  curRow_ = 1;
  RowRec r;
  r.Key = low_;
  r.Ref = 0;
  int32_t result = LocateAccepted(r, 1);
  if (result == 0) {
    Append(r);
    while (LastUsedRow() < pageLen_ && (result = NextAccepted(r)) == 0) Append(r);
  }
  // Nothing in range: every row is blanked and the answer is 1 unless the walk gave its own error.
  if (LastUsedRow() == 0) {
    for (int i = 1; i <= pageLen_; ++i) ClearRow(i, true);
    return Store(result != 0 ? result : 1);
  }
  // 1 only means the range ran out, so a partly filled page is still completed.
  if (result > 1) return Store(result);
  return Store(CompletePage(1, pageLen_, pageChanged));
}

int32_t TBrowseList::Last(bool& pageChanged) {
  rebuilt_ = false;
  pageChanged = true;
  ForgetKeys();
  RowRec r;
  r.Key = EndOfRange(high_);
  r.Ref = INT32_MAX;
  int32_t result = LocateAccepted(r, -1);
  if (result == 0) {
    Prepend(r);
    while (FirstUsedRow() > 1 && (result = PrevAccepted(r)) == 0) Prepend(r);
  }
  const int first = FirstUsedRow();
  if (first == 0) {
    for (int i = 1; i <= pageLen_; ++i) ClearRow(i, true);
    curRow_ = 1;
    return Store(result != 0 ? result : 1);
  }
  // Example: page 5 with 3 entries fills rows 3 to 5 from the bottom, moves them to rows 1 to 3
  // and makes row 3 current.
  PackUsedRowsUp();
  curRow_ = LastUsedRow();
  if (result > 1) return Store(result);
  return Store(CompletePage(1, pageLen_, pageChanged));
}

// ---- steps ---------------------------------------------------------------------------------

int32_t TBrowseList::StepForwardRaw(int n, int& moved, bool complete, int mode,
                                    bool& pageChanged) {
  moved = 0;
  pageChanged = true;
  const int last = LastUsedRow();
  if (last == 0) return 1;
  // Built is cleared so each appended copy brings only key, reference and read state into its
  // slot.
  RowRec r = Row(last);
  r.Built = false;
  int32_t result = 0;
  while (moved < n && (result = NextAccepted(r)) == 0) {
    Append(r);
    ++moved;
  }
  // Mode 1 or 2 with nothing ahead goes to the last used row; mode 2 after a move selects the
  // first row added, e.g. 2 added to a full page of 5 make row 4 current.
  if (mode >= 1 && moved == 0) curRow_ = LastUsedRow();
  if (mode == 2 && moved > 0) curRow_ = LastUsedRow() + 1 - moved;
  // Only the added rows are completed, rows 4 and 5 in that example; a short step reports why its
  // walk stopped.
  return CompleteStep(LastUsedRow() - moved + 1, pageLen_, complete && moved > 0,
                      moved == n ? 0 : result, pageChanged);
}

int32_t TBrowseList::StepBackwardRaw(int n, int& moved, bool complete, int mode,
                                     bool& pageChanged) {
  moved = 0;
  pageChanged = true;
  const int first = FirstUsedRow();
  if (first == 0) return 1;
  RowRec r = Row(first);
  r.Built = false;
  int32_t result = 0;
  while (moved < n && (result = PrevAccepted(r)) == 0) {
    Prepend(r);
    ++moved;
  }
  if (mode >= 1 && moved == 0) curRow_ = 1;
  // Mode 2 backward selects the added row next to the old first row, e.g. row 2 after two are
  // added.
  if (mode == 2 && moved > 0) curRow_ = moved;
  return CompleteStep(1, moved, complete && moved > 0, moved == n ? 0 : result, pageChanged);
}

// Builds the rows a step added; `result` is the step's own. Reading their records clears
// the engine status, so the status a failed step left is put back for the report.
int32_t TBrowseList::CompleteStep(int firstRow, int lastRow, bool complete, int32_t result,
                                  bool& pageChanged) {
  IsamSavedStatus failure;
  IsamSaveStatus(failure);
  if (complete)
    if (int32_t c = CompletePage(firstRow, lastRow, pageChanged)) return c;
  if (result > 1) IsamRestoreStatus(failure);
  return result;
}

// A step; while the last operation failed, the page is refreshed first and the step
// then reports the whole page as changed.
int32_t TBrowseList::StepChecked(bool forward, int n, int& moved, bool complete, int mode,
                                 bool& pageChanged) {
  rebuilt_ = false;
  pageChanged = false;
  moved = 0;
  if (!success_) {
    bool changed = false;
    if (int32_t result = RefreshRaw(changed)) return Store(result);
    rebuilt_ = true;
  }
  const int32_t result = forward ? StepForwardRaw(n, moved, complete, mode, pageChanged)
                                 : StepBackwardRaw(n, moved, complete, mode, pageChanged);
  if (rebuilt_) pageChanged = true;
  return Store(result);
}

int32_t TBrowseList::Step(bool forward, int n, int mode, bool& pageChanged) {
  int moved = 0;
  return StepChecked(forward, n, moved, true, mode, pageChanged);
}

int32_t TBrowseList::StepForward(int n, int& moved, bool complete, int mode, bool& pageChanged) {
  return StepChecked(true, n, moved, complete, mode, pageChanged);
}

int32_t TBrowseList::StepBackward(int n, int& moved, bool complete, int mode, bool& pageChanged) {
  return StepChecked(false, n, moved, complete, mode, pageChanged);
}

int32_t TBrowseList::NextRow(bool& pageChanged) { return Step(true, 1, 0, pageChanged); }
int32_t TBrowseList::PrevRow(bool& pageChanged) { return Step(false, 1, 0, pageChanged); }
// Mode 1: with nothing more in that direction the current row goes to the last used row, or to row
// 1 going backward.
int32_t TBrowseList::NextPage(bool& pageChanged) { return Step(true, pageLen_, 1, pageChanged); }
int32_t TBrowseList::PrevPage(bool& pageChanged) { return Step(false, pageLen_, 1, pageChanged); }

// ---- rebuild, refresh, go to, page length -------------------------------------------------------

int32_t TBrowseList::RebuildRaw(bool& pageChanged) {
  pageChanged = true;
  // The current entry is kept at its row index when the data allows.
  const int k = std::clamp(curRow_, 1, pageLen_);
  RowRec found = Row(k);
  found.ReadState = 0;
  found.Built = false;
  ForgetKeys();
  const RowRec target = found;
  // The same entry is tried first, then the next after it, then the last before it, each searched
  // from the original position.
  int32_t result = LocateAccepted(found, 0);
  if (result == 1) {
    found = target;
    result = LocateAccepted(found, 1);
  }
  if (result == 1) {
    found = target;
    result = LocateAccepted(found, -1);
  }
  if (result != 0) {
    for (int i = 1; i <= pageLen_; ++i) ClearRow(i, true);
    curRow_ = 1;
    return result;
  }
  PutIntoSlot(k, found);
  curRow_ = k;
  bool changed = false;
  int forward = 0, backward = 0;
  result = StepForwardRaw(pageLen_ - k, forward, false, 0, changed);
  if (result > 1) return result;
  // Rows above take what the forward fill left short: page 10, k 4 and only 2 entries below ask
  // for 7 above, and with all 7 the found entry moves down to row 8.
  if (k != 1 || forward < pageLen_ - k) {
    result = StepBackwardRaw(pageLen_ - forward - 1, backward, false, 0, changed);
    if (result > 1) return result;
    const int before = curRow_;
    curRow_ = backward + 1;
    // Filled below but short above, e.g. page 10, k 4 and one entry above: rows 1 and 2 are empty,
    // so two more entries are appended and the page shifts up, the found entry landing on row 2.
    if (forward == pageLen_ - k && curRow_ != before) {
      int more = 0;
      result = StepForwardRaw(FirstUsedRow() - 1, more, false, 0, changed);
      if (result > 1) return result;
    }
  }
  PackUsedRowsUp();
  return CompletePage(1, pageLen_, pageChanged);
}

int32_t TBrowseList::RebuildPage(bool& pageChanged) {
  rebuilt_ = false;
  return Store(RebuildRaw(pageChanged));
}

int32_t TBrowseList::RefreshRaw(bool& pageChanged) {
  // After a failure whose current row holds no entry the list restarts at First; otherwise it is
  // rebuilt around the current row, and either way the whole page counts as changed.
  if (!success_ && (curRow_ < 1 || curRow_ > LastUsedRow() || Row(curRow_).Ref == 0)) {
    const int32_t result = First(pageChanged);
    pageChanged = true;
    return result;
  }
  const int32_t result = RebuildRaw(pageChanged);
  pageChanged = true;
  return result;
}

int32_t TBrowseList::Refresh(bool& pageChanged) {
  rebuilt_ = false;
  return Store(RefreshRaw(pageChanged));
}

int32_t TBrowseList::GoTo(int keyNr, const std::string& key, int32_t ref, int curRow,
                          int pageLength, bool& pageChanged) {
  rebuilt_ = false;
  pageChanged = false;
  // A length outside 1 to the allocated rows is ignored and answers 0.
  if (pageLength > AllocatedRows() || pageLength < 1) return 0;
  pageLen_ = pageLength;
  for (int i = pageLen_ + 1; i <= AllocatedRows(); ++i) ClearRow(i, true);
  keyNr_ = keyNr;
  curRow_ = std::clamp(curRow, 1, pageLen_);
  std::string k = key.substr(0, kBrowseKeyLength);
  int32_t r = ref;
  // A key outside the range becomes its nearest bound, so GoTo lands on the first or last entry in
  // range.
  if (BelowRange(k)) {
    k = low_;
    r = 0;
  } else if (AboveRange(k)) {
    k = EndOfRange(high_);
    r = INT32_MAX;
  }
  RowRec& slot = R(curRow_);
  slot.Key = k;
  slot.Ref = r;
  return Store(RebuildRaw(pageChanged));
}

int32_t TBrowseList::SetPageLength(int length, bool& pageChanged) {
  rebuilt_ = false;
  pageChanged = false;
  if (length < 1 || length > AllocatedRows()) return 0;
  if (!success_) {
    pageLen_ = length;
    for (int i = pageLen_ + 1; i <= AllocatedRows(); ++i) ClearRow(i, true);
    return Store(RefreshRaw(pageChanged));
  }
  if (length > pageLen_) {
    pageLen_ = length;
    // Growing fills the new rows from below first, then from above, each row added above pushing
    // the current entry down one.
    const int missing = pageLen_ - LastUsedRow();
    int forward = 0, backward = 0;
    bool changed = false;
    int32_t result = StepForwardRaw(missing, forward, true, 0, changed);
    pageChanged = pageChanged || changed;
    if (result > 1) return Store(result);
    if (forward < missing) {
      result = StepBackwardRaw(missing - forward, backward, true, 0, changed);
      pageChanged = pageChanged || changed;
      if (result > 1) return Store(result);
      curRow_ += backward;
    }
    return Store(0);
  }
  if (length < pageLen_) {
    // Shrinking past the current row makes it the last: 10 rows, current 8 and length 5 bring rows
    // 4 to 8 into 1 to 5, with row 5 current.
    if (curRow_ > length) {
      const int d = curRow_ - length;
      for (int i = 1; i <= length; ++i) std::swap(rows_[size_t(i - 1)], rows_[size_t(i + d - 1)]);
      curRow_ = length;
    }
    for (int i = length + 1; i <= pageLen_; ++i) ClearRow(i, true);
    pageLen_ = length;
    pageChanged = true;
  }
  return Store(0);
}

int32_t TBrowseList::ReadCurrentRecord(bool& unchanged) {
  unchanged = false;
  // 1 when the current row holds no entry; only a copy is built, and unchanged tells whether it
  // shows the same strings as the page row.
  if (curRow_ > LastUsedRow() || Row(curRow_).Ref == 0) return 1;
  if (int32_t result = ReadRecord(Row(curRow_), true)) return result;
  RowRec copy = Row(curRow_);
  if (owner_)
    if (int32_t result = owner_->BuildRow(copy)) return result;
  unchanged = SameStrings(copy, Row(curRow_));
  return 0;
}

// ---- scroll positions ----------------------------------------------------------------------

int32_t TBrowseList::ScrollEstimate(const std::string& key, int32_t ref, uint16_t scale,
                                    uint16_t& position) {
  position = 0;
  int32_t entries = 0;
  int32_t result = Retried([&] {
    entries = keyNr_ == 0 ? BTRecordsInUse(fb_) : BTUsedKeys(fb_, keyNr_);
  });
  // With fewer than 2 entries the position stays 0.
  if (result != 0 || entries < 2) return result;
  const int m = ScrollMargin(scale / entries, scale);
  uint16_t p = 0;
  // Scale 100 with 40 entries: m is 8 and the engine maps into 108, so 4 or less gives 0, 60 gives
  // 56 and 108 gives 100.
  const uint16_t wide = uint16_t(scale + m);
  if (keyNr_ == 0)
    result = Retried([&] { BTRefToScale(fb_, p, wide, ref); });
  else
    result = Retried([&] { BTKeyToScale(fb_, keyNr_, p, ref, key, wide); });
  if (result != 0) return result;
  position = p <= m / 2 ? 0 : uint16_t(std::min<int>(p - m / 2, scale));
  return 0;
}

int32_t TBrowseList::KeyToScrollPos(const std::string& key, int32_t ref, uint16_t scale,
                                    uint16_t& position) {
  position = 0;
  // Scales below 50 are refused with 4; the entry count and the mapping run under one lock.
  if (scale < 50) return 4;
  if (int32_t result = Lock()) return result;
  const int32_t result = ScrollEstimate(key, ref, scale, position);
  IsamSavedStatus failure;
  IsamSaveStatus(failure);
  Unlock();
  IsamRestoreStatus(failure);  // the report tells the estimate's failure, not the unlock
  if (result != 0 && owner_) owner_->ReportError(result);
  return result;
}

int32_t TBrowseList::EntryAt(uint16_t position, uint16_t scale, std::string& key, int32_t& ref) {
  key.clear();
  ref = 0;
  if (keyNr_ == 0) return Retried([&] { BTScaleToRef(fb_, position, scale, ref); });
  return Retried([&] { BTScaleToKey(fb_, keyNr_, position, ref, key, scale); });
}

int32_t TBrowseList::ScrollPosToKey(uint16_t position, uint16_t scale, std::string& key,
                                    int32_t& ref) {
  key.clear();
  ref = 0;
  if (scale < 50) return 4;
  RowRec row;
  // The two ends map straight to the first and last entry, without the lock.
  if (position == 0 || position >= scale) {
    row.Key = position == 0 ? "" : std::string(kBrowseKeyLength, char(0xFF));
    row.Ref = position == 0 ? 0 : INT32_MAX;
    const int32_t result = EngineLocate(row, position == 0 ? 1 : -1);
    if (result == 0) {
      key = row.Key;
      ref = row.Ref;
    }
    return result;
  }
  if (int32_t result = Lock()) return result;
  // Bisection over engine positions: each probe maps a position to its entry, estimates that
  // entry's scroll position, and narrows lower or upper, which start at positions 0 and scale.
  Probe lower{"", 0, 0, 0};
  Probe upper{std::string(kBrowseKeyLength, char(0xFF)), INT32_MAX, scale, scale};
  int p = scale / 2;
  Probe x;
  int32_t result = 0;
  for (;;) {
    x = Probe{};
    x.Position = p;
    if ((result = EntryAt(uint16_t(p), scale, x.Key, x.Ref)) != 0) {
      x = Probe{};
      break;
    }
    uint16_t estimate = 0;
    if ((result = ScrollEstimate(x.Key, x.Ref, scale, estimate)) != 0) {
      x = Probe{};
      break;
    }
    x.Estimate = estimate;
    if (x.Estimate == position) break;
    if (position < x.Estimate) upper = x;
    else lower = x;
    // The search stops when both bounds hold the same entry or the same estimate.
    if ((lower.Key == upper.Key && lower.Ref == upper.Ref) || lower.Estimate == upper.Estimate)
      break;
    p = (lower.Position + upper.Position) / 2;
    // With no position left between the bounds, the nearest estimate wins; ties keep x, then lower
    // before upper.
    if (p == lower.Position || p == upper.Position) {
      const auto distance = [&](const Probe& q) { return std::abs(q.Estimate - int(position)); };
      if (distance(lower) < distance(x)) x = distance(upper) < distance(lower) ? upper : lower;
      else if (distance(upper) < distance(x)) x = upper;
      break;
    }
  }
  Unlock();
  key = x.Key;
  ref = x.Ref;
  return result;
}

}  // namespace storage
