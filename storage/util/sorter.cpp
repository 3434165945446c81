// TStSorter: external sort of fixed-length records through run files.
#include "storage/util/sorter.h"

#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <new>

#include "platform/base/folders.h"
#include "platform/base/paths.h"
#include "platform/base/winfile.h"

namespace storage {

namespace {

// One slot holds the swap spare and one the pivot copy, and a merge needs six equal buffers (five
// inputs, one output), so fewer than six slots can't work.
constexpr std::size_t kMinSlots = 6;
// The number of runs merged at once. When there are more, runs are first merged five at a time
// into new runs.
constexpr std::size_t kMergeWidth = 5;
// Ranges of at least this many records take a median-of-three pivot; shorter ones use the middle
// record.
constexpr std::size_t kMedianOfThreeMin = 16;

}  // namespace

std::int64_t SortMemoryNeeded(std::int32_t recordLength, std::int32_t count) {
  // The two slots beyond the records are the pivot copy and the swap spare, so a sorter of this
  // size keeps every record in one buffer and writes no file.
  return (std::int64_t{count} + 2) * recordLength;
}

TStSorter::TStSorter(std::int64_t memorySize, std::int32_t recordLength, TStSorterOptions options)
    : recordLength_(recordLength), workFolder_(std::move(options.workFolder)) {
  // Checked before dividing, so a zero record length is never used as a divisor.
  if (memorySize <= 0 || recordLength <= 0) Fail(stscBadSize);
  std::size_t slots = static_cast<std::size_t>(memorySize / recordLength);
  if (slots < kMinSlots) Fail(stscBadSize);
  for (;;) {
    const std::size_t bytes = slots * static_cast<std::size_t>(recordLength);
    // A refusal from canAllocate counts like a failed allocation. Each failure halves the memory
    // and tries again, until fewer than six slots would remain.
    if (!options.canAllocate || options.canAllocate(bytes)) buffer_.reset(new (std::nothrow) char[bytes]);
    if (buffer_) break;
    memorySize /= 2;
    slots = static_cast<std::size_t>(memorySize / recordLength);
    if (slots < kMinSlots) Fail(stscOutOfMemory);
  }
  slots_ = slots;
  runCapacity_ = slots - 2;
  // Example: 64 slots of 100 bytes give runs of 62 records and merge buffers of 10 records (1000
  // bytes); the six buffers use 60 slots.
  mergeBufferSize_ = (slots / kMinSlots) * static_cast<std::size_t>(recordLength);
}

TStSorter::~TStSorter() {
  std::lock_guard<std::mutex> guard(lock_);
  ResetLocked();
}

void TStSorter::Fail(std::int32_t code) const { throw EStSortError(code, StMessage(code)); }

std::int32_t TStSorter::Count() const {
  std::lock_guard<std::mutex> guard(lock_);
  return count_;
}

std::string TStSorter::RunFolder() const {
  std::lock_guard<std::mutex> guard(lock_);
  return runFolder_;
}

void TStSorter::SetCompare(TUntypedCompareFunc compare) {
  std::lock_guard<std::mutex> guard(lock_);
  // Stored records were ordered by the current function, so it may change only while no record is
  // in. Setting the same one again is allowed.
  if (count_ > 0 && compare != compare_) Fail(stscBadCompare);
  compare_ = compare;
}

void TStSorter::Put(const void* record) {
  std::lock_guard<std::mutex> guard(lock_);
  // Put is refused once Get has started, until Reset.
  if (state_ == State::Getting) Fail(stscBadState);
  if (count_ == INT32_MAX) Fail(stscBadSize);
  state_ = State::Putting;
  // A full buffer is sorted and written as one run before the record is stored, so the buffer
  // never holds more than runCapacity_ records.
  if (inBuffer_ == runCapacity_) {
    SortBuffer();
    WriteRun();
  }
  std::memcpy(Slot(inBuffer_), record, static_cast<std::size_t>(recordLength_));
  ++inBuffer_;
  ++count_;
}

bool TStSorter::Get(void* record) {
  std::lock_guard<std::mutex> guard(lock_);
  // The first Get ends the put phase. With no run file, the sorted buffer is served directly.
  // Otherwise, the buffer becomes the last run and the runs are merged.
  if (state_ != State::Getting) {
    if (count_ == 0) {
      state_ = State::Getting;
      // Nothing was put; the state still switches, so later Puts fail until Reset.
      return false;
    }
    SortBuffer();
    if (mergeFiles_ > 0) {
      if (inBuffer_ > 0) WriteRun();
      PrepareMerge();
    }
    state_ = State::Getting;
    readIndex_ = 0;
  }
  if (mergeFiles_ == 0) {
    if (readIndex_ >= inBuffer_) return false;
    std::memcpy(record, Slot(readIndex_++), static_cast<std::size_t>(recordLength_));
    return true;
  }
  if (TakeSmallest(record)) return true;
  DeleteRunFiles();  // every run has been read and deleted; the folder goes too
  return false;
}

void TStSorter::Reset() {
  std::lock_guard<std::mutex> guard(lock_);
  ResetLocked();
}

void TStSorter::ResetLocked() {
  // Inputs are closed and files removed before the counters reset, so no state refers to deleted
  // files.
  DeleteRunFiles();
  count_ = 0;
  inBuffer_ = 0;
  readIndex_ = 0;
  mergeFiles_ = 0;
  mergeFilesConsumed_ = 0;
  outputFill_ = 0;
  state_ = State::Idle;
}

void TStSorter::CloseInputs() {
  for (MergeInput& input : inputs_)
    if (input.handle != platform::kInvalidFileHandle) platform::FileClose(input.handle);
  inputs_.clear();
}

// Closes the inputs and removes the private folder with whatever run files remain.
void TStSorter::DeleteRunFiles() {
  CloseInputs();
  if (runFolder_.empty()) return;
  std::error_code ignored;
  // Errors are ignored, so a leftover folder does not stop a reset or the destructor.
  std::filesystem::remove_all(runFolder_, ignored);
  runFolder_.clear();
}

std::string TStSorter::RunName(std::int32_t fileNumber) {
  // The private folder is made on first use, so a sort that fits in memory creates nothing on
  // disk.
  if (runFolder_.empty()) {
    std::string base = workFolder_.empty() ? platform::WorkFolder() : workFolder_;
    std::string pattern = base + "/sort-XXXXXX";
    // mkdtemp replaces the X's in place. An empty base folder or a failed mkdtemp is reported as a
    // create error.
    if (base.empty() || mkdtemp(pattern.data()) == nullptr) Fail(stscCreateFileErr);
    runFolder_ = pattern;
  }
  return platform::FromOsPath(runFolder_ + "/SOR" + std::to_string(fileNumber) + ".TMP");
}

void TStSorter::Swap(std::size_t a, std::size_t b) {
  const auto n = static_cast<std::size_t>(recordLength_);
  // The last slot never holds a record (runs hold at most slots_ - 2), so it serves as scratch.
  char* spare = Slot(slots_ - 1);
  std::memcpy(spare, Slot(a), n);
  std::memcpy(Slot(a), Slot(b), n);
  std::memcpy(Slot(b), spare, n);
}

void TStSorter::SortBuffer() {
  if (inBuffer_ == 0) return;
  if (compare_ == nullptr) Fail(stscNoCompare);
  QuickSort(0, inBuffer_ - 1);
}

// Iterative quicksort: the larger part waits on the stack and the smaller goes on, so
// the stack never holds more than log2(records) + 1 ranges.
void TStSorter::QuickSort(std::size_t first, std::size_t last) {
  struct Range { std::int64_t lo, hi; };
  Range stack[64];
  std::size_t depth = 0;
  const auto n = static_cast<std::size_t>(recordLength_);
  // The pivot is copied into its own slot because swaps move records, so a pointer into the range
  // would change value during partitioning.
  char* pivot = Slot(slots_ - 2);
  auto at = [this](std::int64_t k) { return Slot(static_cast<std::size_t>(k)); };
  auto swap = [this](std::int64_t a, std::int64_t b) {
    Swap(static_cast<std::size_t>(a), static_cast<std::size_t>(b));
  };
  auto lo = static_cast<std::int64_t>(first), hi = static_cast<std::int64_t>(last);
  for (;;) {
    while (lo < hi) {
      std::int64_t i = lo, j = hi;
      if (static_cast<std::size_t>(hi - lo + 1) >= kMedianOfThreeMin) {
        // Median of three: lo, mid and hi ordered, the median parked at hi - 1. The
        // records at lo and hi - 1 then bound both scans.
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (Compare(at(mid), at(lo)) < 0) swap(mid, lo);
        if (Compare(at(hi), at(lo)) < 0) swap(hi, lo);
        if (Compare(at(hi), at(mid)) < 0) swap(hi, mid);
        swap(mid, hi - 1);
        std::memcpy(pivot, at(hi - 1), n);
        i = lo + 1;
        j = hi - 2;
      } else {
        std::memcpy(pivot, at(lo + (hi - lo) / 2), n);
      }
      // When the partition ends, j < i: lo..j hold records not above the pivot, and i..hi hold
      // records not below it.
      do {
        while (Compare(at(i), pivot) < 0) ++i;
        while (Compare(pivot, at(j)) < 0) --j;
        if (i <= j) {
          if (i < j) swap(i, j);
          ++i;
          --j;
        }
      } while (i <= j);
      // The larger side is pushed and the smaller sorted next, which keeps the 64-entry stack
      // enough.
      if (j - lo > hi - i) {
        stack[depth++] = {lo, j};
        lo = i;
      } else {
        stack[depth++] = {i, hi};
        hi = j;
      }
    }
    if (depth == 0) return;
    --depth;
    lo = stack[depth].lo;
    hi = stack[depth].hi;
  }
}

int TStSorter::CreateRunFile() {
  // Run numbers start at 1 and count every run file made, merged runs included.
  if (mergeFiles_ == INT32_MAX) Fail(stscTooManyFiles);
  ++mergeFiles_;
  const int handle = platform::FileCreate(RunName(mergeFiles_));
  if (handle == platform::kInvalidFileHandle) Fail(stscCreateFileErr);
  return handle;
}

void TStSorter::WriteRun() {
  const int handle = CreateRunFile();
  const std::size_t bytes = inBuffer_ * static_cast<std::size_t>(recordLength_);
  std::size_t done = 0;
  const bool ok = platform::FileWrite(handle, buffer_.get(), bytes, &done) && done == bytes;
  // The file is closed before a failure is reported, so a failed write leaves no open handle.
  // inBuffer_ clears only on success.
  platform::FileClose(handle);
  if (!ok) Fail(stscWriteFileErr);
  inBuffer_ = 0;
}

void TStSorter::PrepareMerge() {
  // Example with 12 runs: runs 1-5 merge into 13, then 6-10 into 14, and runs 11-14 become the
  // final four inputs.
  while (mergeFiles_ - mergeFilesConsumed_ > static_cast<std::int32_t>(kMergeWidth))
    MergeIntoNewRun(mergeFilesConsumed_ + 1, kMergeWidth);
  OpenInputs(mergeFilesConsumed_ + 1, mergeFiles_ - mergeFilesConsumed_);
}

void TStSorter::OpenInputs(std::int32_t first, std::int32_t count) {
  CloseInputs();  // inputs a failed merge left open
  for (std::int32_t k = 0; k < count; ++k) {
    MergeInput input;
    input.fileNumber = first + k;
    // Input k reads into the k-th merge buffer. There are at most five inputs, so the sixth buffer
    // stays free for merge output.
    input.buffer = buffer_.get() + static_cast<std::size_t>(k) * mergeBufferSize_;
    input.handle = platform::FileOpen(RunName(input.fileNumber), platform::FileAccess::ReadOnly,
                                      platform::FileShare::Exclusive);
    if (input.handle == platform::kInvalidFileHandle) Fail(stscOpenFileErr);
    inputs_.push_back(input);
    ++mergeFilesConsumed_;
  }
  // Walks backwards because RemoveInput moves the last input into slot i, and that input has
  // already been filled.
  for (std::size_t i = inputs_.size(); i-- > 0;)
    if (!FillInput(i)) RemoveInput(i);
}

bool TStSorter::FillInput(std::size_t i) {
  MergeInput& input = inputs_[i];
  std::size_t done = 0;
  if (!platform::FileRead(input.handle, input.buffer, mergeBufferSize_, &done)) Fail(stscReadFileErr);
  // A read that ends inside a record means the run file is cut short.
  if (done % static_cast<std::size_t>(recordLength_) != 0) Fail(stscReadFileErr);  // a cut run
  input.bytesInBuffer = done;
  input.offset = 0;
  return done > 0;
}

void TStSorter::RemoveInput(std::size_t i) {
  platform::FileClose(inputs_[i].handle);
  platform::FileDelete(RunName(inputs_[i].fileNumber));
  // Removing by swap with the last input changes the order of inputs, so among equal records the
  // one taken first can vary.
  inputs_[i] = inputs_.back();
  inputs_.pop_back();
}

bool TStSorter::TakeSmallest(void* record) {
  if (inputs_.empty()) return false;
  std::size_t best = 0;
  // Scans the head record of each input (at most five); strict < keeps the earlier input on ties.
  for (std::size_t i = 1; i < inputs_.size(); ++i)
    if (Compare(inputs_[i].buffer + inputs_[i].offset, inputs_[best].buffer + inputs_[best].offset) < 0)
      best = i;
  MergeInput& input = inputs_[best];
  std::memcpy(record, input.buffer + input.offset, static_cast<std::size_t>(recordLength_));
  input.offset += static_cast<std::size_t>(recordLength_);
  // An exhausted buffer is refilled; an exhausted run is closed and its file deleted.
  if (input.offset >= input.bytesInBuffer && !FillInput(best)) RemoveInput(best);
  return true;
}

void TStSorter::MergeIntoNewRun(std::int32_t first, std::int32_t count) {
  OpenInputs(first, count);
  const int handle = CreateRunFile();
  // The sixth merge buffer, after the five input slices.
  char* output = buffer_.get() + kMergeWidth * mergeBufferSize_;
  outputFill_ = 0;
  try {
    while (TakeSmallest(output + outputFill_)) {
      outputFill_ += static_cast<std::size_t>(recordLength_);
      // A full output buffer is written in one call; the last, partial one is written after the
      // loop.
      if (outputFill_ == mergeBufferSize_) FlushOutput(handle);
    }
    FlushOutput(handle);
  } catch (...) {
    // Only the output handle is closed here. The inputs left open are closed by the next
    // OpenInputs or by DeleteRunFiles.
    platform::FileClose(handle);
    throw;
  }
  platform::FileClose(handle);
}

void TStSorter::FlushOutput(int handle) {
  std::size_t done = 0;
  char* output = buffer_.get() + kMergeWidth * mergeBufferSize_;
  if (!platform::FileWrite(handle, output, outputFill_, &done) || done != outputFill_)
    Fail(stscWriteFileErr);
  outputFill_ = 0;
}

}  // namespace storage
