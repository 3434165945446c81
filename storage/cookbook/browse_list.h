// The browse list: a page of rows over one index key of a fileblock (or the data file in
// reference order for key number 0), moved by rows, pages and keys, restricted to a key
// range and, with the filter on, to the rows the owner accepts. It has the owner build
// each row's display strings and tells whether anything shown changed, and it maps keys
// to vertical scroll positions and back.
//
// Results are the engine's error classes: 0 success, 1 no such row (end of the index or
// range, record missing, filter rejection), 2 lock conflict after the retries, 3 and 4
// other failures; a nonzero result of an owner call is passed on unchanged.
//
// Invariants after every operation: 1 <= page length <= allocated rows; the current row
// lies within 1 .. the last used row (1 when the page is empty). A row is used when its
// reference is not 0. Replacing a row's key and reference keeps its display strings, so
// the next completion can tell whether the text changed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "storage/engine/isam.h"

namespace storage {

inline constexpr int kBrowseKeyLength = 100;
inline constexpr int kBrowseMaxStrings = 8;

struct RowRec {
  std::string Key;        // at most 100 bytes
  int32_t Ref = 0;        // 0: an empty row
  int32_t ReadState = 0;  // -1 when the completion could not read the record
  bool Changed = false;
  bool Built = false;
  std::vector<std::string> Strings;  // display strings filled by the owner
};

// The control that owns a list (its events).
class BrowseListOwner {
 public:
  virtual ~BrowseListOwner() = default;
  // Decides whether a row is shown (only asked with the filter on).
  virtual int32_t FilterRow(RowRec& /*row*/, bool& useIt) {
    useIt = true;
    return 0;
  }
  // Fills the row's display strings from the record in the list's buffer.
  virtual int32_t BuildRow(RowRec& row) = 0;
  virtual int32_t PreCompletePage() { return 0; }
  virtual int32_t PostCompletePage() { return 0; }
  virtual void ReportError(int32_t /*result*/) {}
};

class TBrowseList {
 public:
  // Allocates `rowsPerPage` rows of `stringsPerRow` strings; null when that fails.
  static std::unique_ptr<TBrowseList> Init(BrowseListOwner* owner, IsamFileBlockPtr fileBlock,
                                           int stringsPerRow, int rowsPerPage, int keyNr,
                                           const std::string& lowKey, const std::string& highKey,
                                           uint8_t* buffer, uint32_t bufferSize, bool variable);
  virtual ~TBrowseList() = default;

  // ---- rows ----
  int CurRow() const { return curRow_; }
  int PageLength() const { return pageLen_; }
  int AllocatedRows() const { return int(rows_.size()); }
  const RowRec& Row(int n) const { return *rows_[n - 1]; }
  int FirstUsedRow() const;  // 0 when the page is empty
  int LastUsedRow() const;   // 0 when the page is empty
  bool Succeeded() const { return success_; }
  bool Rebuilt() const { return rebuilt_; }
  uint16_t BytesRead() const { return bytesRead_; }
  std::string CurrentKey() const;
  int32_t CurrentRef() const;
  // Makes row n current without touching the page (the highlight moved within it); a
  // row outside 1 .. the last used row (1 on an empty page) is refused with false.
  bool SetCurRow(int n);

  // ---- settings ----
  int KeyNr() const { return keyNr_; }
  void SetKeyNr(int keyNr) { keyNr_ = keyNr; }
  void SetRange(const std::string& lowKey, const std::string& highKey);
  const std::string& LowKey() const { return low_; }
  const std::string& HighKey() const { return high_; }
  void SetFilterEnabled(bool on) { filterEnabled_ = on; }

  // ---- movements (each stores its result) ----
  int32_t First(bool& pageChanged);
  int32_t Last(bool& pageChanged);
  // mode 0 leaves the current row alone; 1 puts it on the last (first) used row when no
  // row was added; 2 also puts it on the first new row.
  int32_t StepForward(int n, int& moved, bool complete, int mode, bool& pageChanged);
  int32_t StepBackward(int n, int& moved, bool complete, int mode, bool& pageChanged);
  int32_t NextRow(bool& pageChanged);
  int32_t PrevRow(bool& pageChanged);
  int32_t NextPage(bool& pageChanged);
  int32_t PrevPage(bool& pageChanged);
  int32_t GoTo(int keyNr, const std::string& key, int32_t ref, int curRow, int pageLength,
               bool& pageChanged);
  int32_t RebuildPage(bool& pageChanged);
  int32_t Refresh(bool& pageChanged);
  int32_t SetPageLength(int length, bool& pageChanged);

  int32_t CompletePage(int firstRow, int lastRow, bool& pageChanged);
  // Reads the current row's record into the buffer (with lock retries) and builds a copy
  // of the row; `unchanged` tells whether its display equals the row's. A read, not a
  // movement: the success flag stays and nothing is reported to the owner.
  int32_t ReadCurrentRecord(bool& unchanged);

  int32_t KeyToScrollPos(const std::string& key, int32_t ref, uint16_t scale, uint16_t& position);
  int32_t ScrollPosToKey(uint16_t position, uint16_t scale, std::string& key, int32_t& ref);

 protected:
  TBrowseList() = default;

  // Engine access (the list's virtual operations). Each returns an error class; on
  // success `row` holds the entry's key and reference.
  virtual int32_t EngineNext(RowRec& row);
  virtual int32_t EnginePrev(RowRec& row);
  virtual int32_t EngineLocate(RowRec& row, int step);
  virtual int32_t ReadRecord(const RowRec& row, bool retry);
  virtual int32_t Lock();
  virtual void Unlock();
  bool InRange(const std::string& key) const;

 private:
  // Hints the engine at the records of the rows still to be built.
  void PrefetchRecords(int firstRow, int lastRow);

  struct Probe {
    std::string Key;
    int32_t Ref = 0;
    int Position = 0;
    int Estimate = 0;
  };

  RowRec& R(int n) { return *rows_[n - 1]; }
  // The key lies before the low key / after the high key (never for key number 0).
  bool BelowRange(const std::string& key) const;
  bool AboveRange(const std::string& key) const;
  int32_t Store(int32_t result);
  int32_t Accept(RowRec& row);
  int32_t NextAccepted(RowRec& row);
  int32_t PrevAccepted(RowRec& row);
  int32_t LocateAccepted(RowRec& row, int step);
  void PutIntoSlot(int n, const RowRec& row);
  void Append(const RowRec& row);
  void Prepend(const RowRec& row);
  void MoveRow(int to, int from);
  void ForgetKeys();
  void ClearRow(int n, bool display);
  // Moves the used rows up to start at row 1 and empties the keys of the rows below them.
  void PackUsedRowsUp();
  void KeepCurrentInPage();
  int32_t StepForwardRaw(int n, int& moved, bool complete, int mode, bool& pageChanged);
  int32_t StepBackwardRaw(int n, int& moved, bool complete, int mode, bool& pageChanged);
  int32_t CompleteStep(int firstRow, int lastRow, bool complete, int32_t result, bool& pageChanged);
  int32_t RebuildRaw(bool& pageChanged);
  int32_t RefreshRaw(bool& pageChanged);
  int32_t StepChecked(bool forward, int n, int& moved, bool complete, int mode, bool& pageChanged);
  int32_t Step(bool forward, int n, int mode, bool& pageChanged);
  int32_t ScrollEstimate(const std::string& key, int32_t ref, uint16_t scale, uint16_t& position);
  int32_t EntryAt(uint16_t position, uint16_t scale, std::string& key, int32_t& ref);

  BrowseListOwner* owner_ = nullptr;
  IsamFileBlockPtr fb_ = nullptr;
  int keyNr_ = 0;
  std::string low_, high_;
  bool variable_ = false;
  bool filterEnabled_ = false;
  uint8_t* buffer_ = nullptr;
  uint32_t bufferSize_ = 0;
  uint16_t bytesRead_ = 0;
  std::vector<std::unique_ptr<RowRec>> rows_;
  int stringsPerRow_ = 1;
  int pageLen_ = 1;
  int curRow_ = 1;
  bool success_ = false;
  bool rebuilt_ = false;
  int lockCount_ = 0;
};

}  // namespace storage
