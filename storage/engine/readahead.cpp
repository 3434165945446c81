// The read-ahead reader of variable-length records (how it reads is described in
// readahead.h).
#include "storage/engine/readahead.h"

#include <algorithm>
#include <vector>

#include "storage/engine/internal.h"

namespace storage {

using namespace engine_detail;

namespace {

// Slots kept below a first section when the window moves to it.
constexpr int32_t kSlotsBelowHead = 3;

}  // namespace

class RecordReadAhead::Window : public SlotSource {
 public:
  Window(IsamFileBlock* fb, uint32_t windowBytes)
      : fb_(fb),
        slotSize_(uint32_t(fb->Keys[0].SlotSize)),
        capacity_(int32_t(std::max<uint32_t>(1, windowBytes / slotSize_))),
        side_(fb, sideBytes_) {}

  const uint8_t* Head(int32_t ref, uint32_t wanted) override {
    if (ref >= low_ && ref <= high_) return At(ref);
    if (Fill(ref)) return At(ref);
    return side_.Head(ref, wanted);
  }

  const uint8_t* Continuation(int32_t ref, uint32_t wanted) override {
    if (ref >= low_ && ref <= high_) return At(ref);
    return side_.Continuation(ref, wanted);
  }

 private:
  const uint8_t* At(int32_t ref) const { return bytes_.data() + size_t(ref - low_) * slotSize_; }

  // Moves the window to start a few slots below `ref`. False, the status clear again,
  // when the read fails: the caller reads the record the ordinary way instead.
  bool Fill(int32_t ref) {
    const int32_t highest = fb_->Keys[0].HighestSlot;
    const int32_t low = std::max(1, ref - std::min(kSlotsBelowHead, capacity_ - 1));
    const int32_t high = int32_t(std::min<int64_t>(highest, int64_t(low) + capacity_ - 1));
    low_ = 1;
    high_ = 0;
    const size_t size = size_t(high - low + 1) * slotSize_;
    if (bytes_.size() < size) bytes_.resize(size);
    if (!ReadSlotRun(fb_, low, high - low + 1, bytes_.data())) {
      IsamClearStatus();
      return false;
    }
    low_ = low;
    high_ = high;
    return true;
  }

  IsamFileBlock* fb_;
  uint32_t slotSize_;
  int32_t capacity_;
  int32_t low_ = 1, high_ = 0;
  std::vector<uint8_t> bytes_;
  std::vector<uint8_t> sideBytes_;
  ChainReader side_;
};

RecordReadAhead::RecordReadAhead(IsamFileBlockPtr fileBlock, uint32_t windowBytes)
    : fileBlock_(fileBlock) {
  if (fileBlock && fileBlock->Signature == kIsamSignature && fileBlock->Keys[0].SlotSize > 0)
    window_ = std::make_unique<Window>(fileBlock, windowBytes);
}

RecordReadAhead::~RecordReadAhead() = default;

void RecordReadAhead::GetVariableRec(int32_t ref, void* destination, uint32_t destinationSize,
                                     uint16_t& length) {
  GetVariableRecHead(ref, destination, destinationSize, destinationSize, length);
}

void RecordReadAhead::GetVariableRecHead(int32_t ref, void* destination, uint32_t destinationSize,
                                         uint32_t keep, uint16_t& length) {
  if (IsamEnter(fileBlock_, kCheckReads)) {
    const uint32_t limit = std::min(destinationSize, kIsamMaxVariableRead);
    if (window_) {
      ReadVariableRecord(fileBlock_, ref, static_cast<uint8_t*>(destination), limit, length,
                         *window_, keep);
    } else {
      Fail(kIsamNotAFileBlock);  // the fileblock was no fileblock when the reader was made
    }
  }
  IsamLeave(fileBlock_);
}

}  // namespace storage
