// What an open can check of a fileblock without walking it (layouts in isam.h): the head
// of the data file's free chain, and the entry counts of the key headers, read without
// opening a fileblock that may be damaged.
#include <vector>

#include "storage/engine/internal.h"

namespace storage {

using namespace engine_detail;

namespace {

constexpr int32_t kPageHeaderSize = 6;  // item count and leftmost child

// Reads the key headers of an index file in turn, each at the end of the pages before it.
std::vector<int32_t> ReadKeyCounts(IsamFileRec& index, int keys) {
  std::vector<int32_t> counts;
  uint64_t offset = 0;
  for (int k = 1; k <= keys; ++k) {
    uint8_t h[kKeyHeaderSize];
    if (!ReadAt(index, offset, h, sizeof h)) break;
    const int32_t pageSize = GetI32(h + 12);
    if (pageSize <= kPageHeaderSize || pageSize > PageSizeFor(kIsamMaxKeyLength)) break;
    counts.push_back(GetI32(h + 22));
    offset += uint32_t(pageSize);
  }
  return counts;
}

}  // namespace

void BTCheckFreeChainHead(IsamFileBlockPtr fb) {
  if (IsamEnter(fb, kCheckReads) && fb->Keys[0].FirstFree != -1) {
    uint8_t link[4];
    if (ReadAt(fb->DataFile, SlotPosition(fb, 0, fb->Keys[0].FirstFree), link, sizeof link) &&
        GetI32(link) == 0)
      MarkDefective(fb);
  }
  IsamLeave(fb);
}

std::vector<int32_t> BTStoredKeyCounts(const std::string& name, int keys) {
  std::vector<int32_t> counts;
  if (IsamEnter(NoFileBlock(), 0)) {
    IsamFileRec index{-1, NamesOf(name).index};
    if (OsOpen(index, true, false)) counts = ReadKeyCounts(index, keys);
    CloseQuietly(index);
  }
  IsamClearStatus();
  return counts;
}

}  // namespace storage
