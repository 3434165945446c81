// Slots of the data file and of each index: where a slot lies, and taking and giving back
// slots over the free chains (layouts in isam.h).
#include <climits>
#include <vector>

#include "storage/engine/internal.h"

namespace storage {

using namespace engine_detail;

namespace engine_detail {

const IsamFileRec& PartFile(const IsamFileBlock* fb, int keyNr) {
  return keyNr == 0 ? fb->DataFile : fb->IndexFile;
}

uint64_t SlotPosition(const IsamFileBlock* fb, int keyNr, int32_t slot) {
  if (keyNr == 0) return uint64_t(uint32_t(slot)) * uint64_t(uint32_t(fb->Keys[0].SlotSize));
  return uint64_t(uint32_t(slot)) * uint64_t(uint32_t(fb->IndexBlockSize)) +
         uint64_t(uint32_t(fb->Keys[keyNr].PageOffset));
}

namespace {

// Adds one block (a page of every key) to the end of the index, its room taken on the disk.
bool GrowIndexByOneBlock(IsamFileBlock* fb) {
  const uint64_t at = uint64_t(uint32_t(fb->IndexBlocks) + 1u) * uint32_t(fb->IndexBlockSize);
  const auto grow = fb->JournalMode ? ExtendWithZeros : GrowWithZeros;
  if (!grow(fb->IndexFile, at, uint32_t(fb->IndexBlockSize))) return false;
  fb->IndexBlocks += 1;
  return true;
}

}  // namespace

bool ReserveIndexPages(IsamFileBlock* fb, int keyNr, int pages) {
  const IsamKeyDesc& d = fb->Keys[keyNr];
  const int64_t room = int64_t(d.FreeSlots) + int64_t(fb->IndexBlocks) - int64_t(d.HighestSlot);
  for (int64_t missing = pages - room; missing > 0; --missing)
    if (!GrowIndexByOneBlock(fb)) return false;
  return true;
}

bool AllocateSlot(IsamFileBlock* fb, int keyNr, int32_t& slot) {
  IsamKeyDesc& d = fb->Keys[keyNr];
  d.HeaderDirty = 1;
  if (keyNr == 0) MarkDataChanged(fb);
  if (d.FirstFree == -1) {
    if (d.HighestSlot == INT32_MAX) {
      Fail(kIsamOsFailure);
      return false;
    }
    d.HighestSlot += 1;
    d.SlotFromFreeChain = 0;
    if (keyNr > 0 && d.HighestSlot > fb->IndexBlocks && !GrowIndexByOneBlock(fb)) {
      d.HighestSlot -= 1;
      return false;
    }
    slot = d.HighestSlot;
    return true;
  }
  if (d.FreeSlots <= 0 || d.FirstFree < 1 || d.FirstFree > d.HighestSlot) {
    MarkDefective(fb, kIsamFreeChainBroken);
    return false;
  }
  uint8_t link[4];
  if (!ReadAt(PartFile(fb, keyNr), SlotPosition(fb, keyNr, d.FirstFree), link, 4)) return false;
  const int32_t next = GetI32(link);
  // The open read only the chain's head: each slot taken checks the link to the next, and
  // a chain that loops back to a slot taken before is seen before that slot is handed out
  // again.
  if (next == 0 || next < -1 || next > d.HighestSlot ||
      (keyNr == 0 && fb->TakenFromFreeChain.count(next) != 0)) {
    MarkDefective(fb, kIsamFreeChainBroken);
    return false;
  }
  if (keyNr == 0) fb->TakenFromFreeChain.insert(d.FirstFree);
  slot = d.FirstFree;
  d.FirstFree = next;
  d.FreeSlots -= 1;
  d.SlotFromFreeChain = 1;
  return true;
}

void ForgetTakenSlot(IsamFileBlock* fb, int32_t slot) { fb->TakenFromFreeChain.erase(slot); }

bool ReleaseSlot(IsamFileBlock* fb, int keyNr, int32_t slot) {
  IsamKeyDesc& d = fb->Keys[keyNr];
  if (keyNr == 0) {
    MarkDataChanged(fb);
    ForgetTakenSlot(fb, slot);
  }
  std::vector<uint8_t> image(uint32_t(d.SlotSize), 0);
  PutI32(image.data(), d.FirstFree);
  if (!WriteAt(PartFile(fb, keyNr), SlotPosition(fb, keyNr, slot), image.data(),
               uint32_t(image.size())))
    return false;
  d.HeaderDirty = 1;
  d.FirstFree = slot;
  d.FreeSlots += 1;
  return true;
}

}  // namespace engine_detail
}  // namespace storage
