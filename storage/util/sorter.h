// TStSorter: an external sort of fixed-length records within a memory budget.
//
// Records are collected in a buffer of `slots` records (memory ÷ record length); the
// last two slots are the pivot and swap records of the in-memory quicksort, so a run
// holds slots - 2 records. A full buffer is sorted and written to a run file. Reading
// back merges the runs, five at a time: while more than five remain, five are merged
// into a new run; the last five or fewer are merged as records are taken. A merge
// reads each input in shares of (slots ÷ 6) records; the sixth share is the output.
//
// Run files lie in a private folder made with mkdtemp in the work folder when the first
// run is written ("SOR<n>.TMP" inside it). Reset and destruction delete the files and
// the folder, also after a failure. The order of records that compare equal is not
// promised. Every public operation holds the sorter's lock for its whole duration.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "storage/util/st_base.h"

namespace storage {

// Compares two records: negative, 0 or positive.
using TUntypedCompareFunc = int (*)(const void* a, const void* b);

// Memory that sorts `count` records without run files: (count + 2) × record length.
std::int64_t SortMemoryNeeded(std::int32_t recordLength, std::int32_t count);

struct TStSorterOptions {
  // Folder in which the private run-file folder is made; empty: the work folder.
  std::string workFolder;
  // Asked before the record buffer of `bytes` is allocated; false acts as a failed
  // allocation (tests inject shortage through it).
  std::function<bool(std::size_t bytes)> canAllocate;
};

class TStSorter {
 public:
  // Fails with stscBadSize unless both are positive and the budget holds six records;
  // when memory is short the budget is halved until it can be allocated, failing with
  // stscOutOfMemory below six records.
  TStSorter(std::int64_t memorySize, std::int32_t recordLength, TStSorterOptions options = {});
  ~TStSorter();
  TStSorter(const TStSorter&) = delete;
  TStSorter& operator=(const TStSorter&) = delete;

  // Adds a copy of one record (record-length bytes). After the first Get: stscBadState.
  void Put(const void* record);
  // The next record in order into `record`; false when every record was returned.
  bool Get(void* record);
  // Deletes every run file and clears the counters and the state.
  void Reset();
  // Sets the compare routine; once records were put, only the same one is accepted.
  void SetCompare(TUntypedCompareFunc compare);

  std::int32_t Count() const;  // records put since the last Reset
  std::int32_t RecLen() const { return recordLength_; }
  // The private folder of the run files ("" until a run was written).
  std::string RunFolder() const;

 private:
  enum class State { Idle, Putting, Getting };
  struct MergeInput {
    std::int32_t fileNumber = 0;
    int handle = -1;
    std::size_t bytesInBuffer = 0;
    std::size_t offset = 0;
    char* buffer = nullptr;
  };

  char* Slot(std::size_t i) { return buffer_.get() + i * static_cast<std::size_t>(recordLength_); }
  int Compare(const void* a, const void* b) const { return compare_(a, b); }
  void Swap(std::size_t a, std::size_t b);
  void QuickSort(std::size_t lo, std::size_t hi);
  void SortBuffer();
  void WriteRun();
  int CreateRunFile();  // the next run file, numbered after the last one made
  void PrepareMerge();
  void MergeIntoNewRun(std::int32_t first, std::int32_t count);
  void OpenInputs(std::int32_t first, std::int32_t count);
  bool FillInput(std::size_t i);  // false when the input ran dry (it is then removed)
  void RemoveInput(std::size_t i);
  void CloseInputs();
  bool TakeSmallest(void* record);
  void FlushOutput(int handle);
  std::string RunName(std::int32_t fileNumber);
  void DeleteRunFiles();
  void ResetLocked();
  [[noreturn]] void Fail(std::int32_t code) const;

  mutable std::mutex lock_;
  std::int32_t count_ = 0;
  std::int32_t recordLength_;
  TUntypedCompareFunc compare_ = nullptr;
  std::size_t slots_ = 0;
  std::size_t runCapacity_ = 0;
  std::size_t inBuffer_ = 0;
  std::size_t readIndex_ = 0;
  State state_ = State::Idle;
  std::int32_t mergeFiles_ = 0;         // run files made
  std::int32_t mergeFilesConsumed_ = 0; // run files merged away
  std::vector<MergeInput> inputs_;      // at most five
  std::size_t mergeBufferSize_ = 0;
  std::size_t outputFill_ = 0;
  std::string workFolder_;
  std::string runFolder_;
  std::unique_ptr<char[]> buffer_;
};

}  // namespace storage
