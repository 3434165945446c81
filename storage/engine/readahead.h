// Reading many variable-length records of one fileblock in ascending slot order, as a
// walk does that first collects the references (from a key) and sorts them.
//
// The reader keeps a window of neighbouring data slots, filled by one large read. A
// record whose first section lies outside the window moves it: the window then starts a
// few slots below that section (where its continuations usually stand, the chain being
// written downwards) and reaches as far up as its size allows or the file's highest slot.
// So a walk in slot order reads the data file front to back in large pieces instead of
// one small read for each record. A continuation outside the window is read on its own,
// with the slots just below it, leaving the window where it is; a window that cannot be
// read (a file cut short while open, a failing disk) gives way to the same small reads,
// so a record reads wherever the ordinary read succeeds.
//
// Every record is checked and reported exactly as BTGetVariableRec does it. The reader
// sees the file as it was when the window was filled: it is for walks that change
// nothing while they read.
#pragma once

#include <cstdint>
#include <memory>

#include "storage/engine/isam.h"

namespace storage {

class RecordReadAhead {
 public:
  // The window holds `windowBytes` bytes rounded down to whole slots (at least one).
  explicit RecordReadAhead(IsamFileBlockPtr fileBlock, uint32_t windowBytes = kDefaultWindowBytes);
  ~RecordReadAhead();
  RecordReadAhead(const RecordReadAhead&) = delete;
  RecordReadAhead& operator=(const RecordReadAhead&) = delete;

  // BTGetVariableRec served through the window: the same bytes, checks and status.
  void GetVariableRec(int32_t ref, void* destination, uint32_t destinationSize, uint16_t& length);

  // The same read with the same checks and status, but only the record's first `keep`
  // bytes are stored; `length` is still the count the whole read gives.
  void GetVariableRecHead(int32_t ref, void* destination, uint32_t destinationSize,
                          uint32_t keep, uint16_t& length);

  static constexpr uint32_t kDefaultWindowBytes = 256 * 1024;

 private:
  class Window;
  IsamFileBlockPtr fileBlock_;
  std::unique_ptr<Window> window_;
};

}  // namespace storage
