// Fixed-length records: adding, rewriting, reading and deleting them by reference (with
// the record hook), the counts of slots and records, and the read-ahead hint.
#include <algorithm>

#include "storage/engine/internal.h"

namespace storage {

using namespace engine_detail;

namespace engine_detail {

namespace {

// Gives back a slot whose record could not be written. A new slot goes with whatever
// part of it reached the file, so that the file's size keeps matching its header.
void UndoAllocation(IsamFileBlock* fb, int32_t slot) {
  // Slot bookkeeping lives on key 0's descriptor, and SlotFromFreeChain tells whether AllocateSlot
  // reused a freed slot or grew the file by one.
  IsamKeyDesc& d = fb->Keys[0];
  // A slot that grew the file is undone by lowering HighestSlot and cutting the file back to where
  // the slot starts, so a partly written record leaves nothing past the header's highest slot.
  if (!d.SlotFromFreeChain) {
    d.HighestSlot -= 1;
    OsTruncate(fb->DataFile, SlotPosition(fb, 0, slot));  // status keeps the first failure
    return;
  }
  // A reused slot goes back at the head of the free chain, with its first four bytes holding the
  // old head as the link. For example, FirstFree 7 and slot 12 give slot 12 holding 7, FirstFree
  // 12 and FreeSlots one higher.
  uint8_t link[4];
  PutI32(link, d.FirstFree);
  WriteAt(fb->DataFile, SlotPosition(fb, 0, slot), link, 4);  // status keeps the first failure
  d.FirstFree = slot;
  d.FreeSlots += 1;
  ForgetTakenSlot(fb, slot);
}

// The hook gets a copy in mode 0, so the caller's buffer keeps its bytes while the file receives
// the hooked image.
bool WriteRecordImage(IsamFileBlock* fb, int32_t ref, const void* buffer) {
  const uint32_t length = uint32_t(fb->Keys[0].SlotSize);
  if (fb->Hook == nullptr || fb->Hook == NoRecordHook) return WriteAt(fb->DataFile, SlotPosition(fb, 0, ref), buffer, length);
  std::vector<uint8_t> image(static_cast<const uint8_t*>(buffer),
                             static_cast<const uint8_t*>(buffer) + length);
  fb->Hook(image.data(), int32_t(length), 0, fb->HookArgument);
  return WriteAt(fb->DataFile, SlotPosition(fb, 0, ref), image.data(), length);
}

}  // namespace

bool AddRecord(IsamFileBlock* fb, int32_t& ref, const void* buffer) {
  int32_t slot = 0;
  // The file is marked modified before a slot is taken; on any failure `ref` is left as it came
  // in.
  if (!MarkModified(fb) || !AllocateSlot(fb, 0, slot)) return false;
  if (!WriteRecordImage(fb, slot, buffer)) {
    UndoAllocation(fb, slot);
    return false;
  }
  // `ref` is set only once the record's bytes reached the file.
  ref = slot;
  return true;
}

bool PutRecord(IsamFileBlock* fb, int32_t ref, const void* buffer) {
  // Slot 0 holds the header, so it gets its own status, apart from references that are negative or
  // past HighestSlot.
  if (ref == 0) {
    Fail(kIsamHeaderSlot);
    return false;
  }
  if (ref < 0 || ref > fb->Keys[0].HighestSlot) {
    Fail(kIsamReferenceOutOfRange);
    return false;
  }
  if (!MarkModified(fb)) return false;
  MarkDataChanged(fb);
  return WriteRecordImage(fb, ref, buffer);
}

bool GetRecord(IsamFileBlock* fb, int32_t ref, void* buffer) {
  if (ref < 0) {
    Fail(kIsamShortRead);
    return false;
  }
  const uint32_t length = uint32_t(fb->Keys[0].SlotSize);
  if (!ReadAt(fb->DataFile, SlotPosition(fb, 0, ref), buffer, length)) return false;
  // The mode 1 hook works on the caller's buffer after the read, so the caller receives the hooked
  // bytes.
  if (fb->Hook) fb->Hook(buffer, int32_t(length), 1, fb->HookArgument);
  return true;
}

bool DeleteRecord(IsamFileBlock* fb, int32_t ref) {
  if (ref < 1 || ref > fb->Keys[0].HighestSlot) {
    Fail(kIsamReferenceOutOfRange);
    return false;
  }
  // Only references from 1 to HighestSlot reach ReleaseSlot.
  return MarkModified(fb) && ReleaseSlot(fb, 0, ref);
}

}  // namespace engine_detail

// ---- records ----------------------------------------------------------------------------------

void BTAddRec(IsamFileBlockPtr fb, int32_t& ref, const void* buffer) {
  // The change runs only when both IsamEnter and JournalBeginChange succeed, but IsamLeaveChange
  // is called in every case, also after a failed entry.
  if (IsamEnter(fb, kCheckWrites | kCheckChanges) &&
      JournalBeginChange(fb, kIsamAddRecordNotUndone))
    AddRecord(fb, ref, buffer);
  IsamLeaveChange(fb);
}

void BTPutRec(IsamFileBlockPtr fb, int32_t ref, const void* buffer, bool isolated) {
  // With `isolated` the rewrite skips the change check and keeps the write check.
  if (IsamEnter(fb, kCheckWrites | (isolated ? 0 : kCheckChanges)) &&
      JournalBeginChange(fb, kIsamAddRecordNotUndone))
    if (SendWhenHeld(fb, ref)) PutRecord(fb, ref, buffer);
  IsamLeaveChange(fb);
}

void BTGetRec(IsamFileBlockPtr fb, int32_t ref, void* buffer, bool isolated) {
  if (IsamEnter(fb, isolated ? 0 : kCheckReads) && SendWhenHeld(fb, ref)) GetRecord(fb, ref, buffer);
  IsamLeave(fb);
}

void BTDeleteRec(IsamFileBlockPtr fb, int32_t ref) {
  if (IsamEnter(fb, kCheckWrites | kCheckChanges) &&
      JournalBeginChange(fb, kIsamDeleteRecordNotUndone))
    if (SendWhenHeld(fb, ref)) DeleteRecord(fb, ref);
  IsamLeaveChange(fb);
}

int32_t BTSlotCount(IsamFileBlockPtr fb) {
  int32_t result = 0;
  // The count includes header slot 0, so HighestSlot 10 gives 11.
  if (IsamEnter(fb, 0)) result = fb->Keys[0].HighestSlot + 1;
  IsamLeave(fb);
  return result;
}

int32_t BTRecordsInUse(IsamFileBlockPtr fb) {
  int32_t result = 0;
  if (IsamEnter(fb, 0))
    result = fb->Keys[0].HighestSlot - fb->Keys[0].FreeSlots - SlotsWaitingToBeFreed(fb);
  IsamLeave(fb);
  return result;
}

int32_t BTRecordLength(IsamFileBlockPtr fb) {
  int32_t result = 0;
  if (IsamEnter(fb, 0)) result = fb->Keys[0].SlotSize;
  IsamLeave(fb);
  return result;
}

void BTPrefetchRecs(IsamFileBlockPtr fb, const int32_t* refs, int count) {
  constexpr int32_t kSlotsBelow = 3;  // the chain reader's batch: the slot and three below
  if (IsamEnter(fb, 0)) {
    const IsamKeyDesc& d = fb->Keys[0];
    for (int i = 0; i < count; ++i) {
      const int32_t ref = refs[i];
      if (ref < 1 || ref > d.HighestSlot) continue;
      // The hint never reaches below slot 1. For example, ref 2 covers slots 1 and 2, and ref 10
      // covers slots 7 to 10, four slots long.
      const int32_t low = std::max(1, ref - kSlotsBelow);
      IsamOsFileApi().WillNeed(fb->DataFile.Handle, SlotPosition(fb, 0, low),
                               uint32_t(ref - low + 1) * uint32_t(d.SlotSize));
    }
  }
  IsamLeave(fb);
}

}  // namespace storage
