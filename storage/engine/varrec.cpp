// Variable-length records: a record of up to 65,535 bytes kept as a chain of sections in
// the slots of a data file (layout in isam.h), through one engine-wide section buffer.
//
// A chain read from disk is trusted only as far as it checks out: counts are clamped to
// the section's room, every link must name a slot of the file that carries the
// continuation marker, and a chain never runs longer than the largest record needs.
//
// Power cuts. Between syncs the system may keep any part of the writes, so a change is
// ordered with syncs where a record's chain depends on it (outside journal mode, which
// makes every change whole on its own):
//   - a record rewritten in place gets its new continuations in slots no record leads to,
//     the data file is synced, and only then is the first section rewritten: a cut shows
//     the first section old (its old chain still whole) or new (its new chain on disk);
//   - slots a record stops using (its old continuations, those of a record deleted) wait
//     in `SlotsToFree` until the next sync made the change that dropped them durable,
//     and only then join the free chain, where a later record may take them: a cut never
//     shows a first section that leads into slots another record has written over;
//   - a record added is written without a sync (a sync for every add would bound an
//     import by the disk's syncs): a cut may keep its first section without all of its
//     continuations, and the slots it then leads to must not read as a record's text.
//     They hold what stood there at the last sync: zeros past the file's end, a first
//     section (never marked as a continuation), or a free slot's link and zeros. Slots
//     freed at the last sync itself (`FreedSinceSync`) may still show the continuations
//     they held, so an add that chains into one of them syncs first (their free images
//     reach the disk; once per sync). The record was not on the disk at the last sync,
//     so no recipe is lost by it; what is left of it reads as a broken chain or as a
//     record shorter than its header says (the cookbook tests each record's length);
//   - a batch of rewrites (batch.cpp) holds the first sections back and syncs once for
//     all of their continuations.
// What stays open: a cut that tears the write of a first section rewritten in place
// (part of the slot old, part new) leaves a record that is neither version, and the
// stored layout holds nothing that tells such a slot apart; the cookbook's length test
// finds it when the rewrite changed the record's length.
#include <algorithm>
#include <memory>
#include <unordered_set>

#include "storage/engine/internal.h"

namespace storage {

using namespace engine_detail;

namespace {

std::vector<uint8_t>& SectionBuffer() { return Engine().SectionBuffer; }

struct Geometry {
  uint32_t S, FirstRoom, ContRoom;
};

Geometry GeometryOf(const IsamFileBlock* fb) {
  const uint32_t s = uint32_t(fb->Keys[0].SlotSize);
  return {s, s - 6, s - 7};
}

// The most sections a record of 65,535 bytes can take.
uint32_t MaxSections(const Geometry& g) {
  if (g.FirstRoom >= 65535) return 1;
  return 1 + (65535 - g.FirstRoom + g.ContRoom - 1) / g.ContRoom;
}

bool BufferReady(const IsamFileBlock* fb) {
  if (SectionBuffer().size() >= uint32_t(fb->Keys[0].SlotSize)) return true;
  Fail(kIsamSectionBufferMissing);
  return false;
}

// Writes images[j] (S bytes each) to slots[j], one write for each run of neighbours; the
// run that holds `leading` (when it is one of the slots) goes out before the others.
bool WriteSlotRuns(IsamFileBlock* fb, const std::vector<int32_t>& slots, const uint8_t* images,
                   int32_t leading = 0) {
  const uint32_t S = uint32_t(fb->Keys[0].SlotSize);
  std::vector<std::pair<size_t, size_t>> runs;  // [first, end) of each run
  for (size_t j = 0; j < slots.size();) {
    size_t k = j + 1;
    while (k < slots.size() && slots[k] == slots[k - 1] + 1) ++k;
    runs.push_back({j, k});
    j = k;
  }
  std::stable_partition(runs.begin(), runs.end(), [&](const std::pair<size_t, size_t>& run) {
    return std::find(slots.begin() + long(run.first), slots.begin() + long(run.second), leading) !=
           slots.begin() + long(run.second);
  });
  for (const auto& [j, k] : runs)
    if (!WriteAt(fb->DataFile, SlotPosition(fb, 0, slots[j]), images + j * S, uint32_t((k - j) * S)))
      return false;
  return true;
}

// Writes section images through the record hook.
bool WriteSections(IsamFileBlock* fb, const std::vector<int32_t>& slots, uint8_t* images) {
  const uint32_t S = uint32_t(fb->Keys[0].SlotSize);
  if (fb->Hook)
    for (size_t j = 0; j < slots.size(); ++j) fb->Hook(images + j * S, int32_t(S), 0, fb->HookArgument);
  return WriteSlotRuns(fb, slots, images);
}

// Takes slots for the continuations of the bytes after the first section, in the order
// the chain is built (last piece first), and builds their images; `link` gets the first
// continuation's reference (0 when none are needed). `extra` more slots are taken after
// them (for the first section), their images left to the caller.
bool PrepareChain(IsamFileBlock* fb, const uint8_t* data, uint32_t length, uint32_t extra,
                  std::vector<int32_t>& slots, std::vector<uint8_t>& images, int32_t& link) {
  const Geometry g = GeometryOf(fb);
  link = 0;
  const uint32_t sections = length <= g.FirstRoom ? 0 : (length - g.FirstRoom + g.ContRoom - 1) / g.ContRoom;
  slots.assign(sections + extra, 0);
  images.assign(size_t(sections + extra) * g.S, 0);
  if (sections + extra > 0 && !MarkModified(fb)) return false;
  for (uint32_t j = 0; j < sections + extra; ++j)
    if (!AllocateSlot(fb, 0, slots[j])) return false;
  for (uint32_t j = 0; j < sections; ++j) {
    const uint32_t piece = sections - 1 - j;  // the last piece takes the first slot
    const uint32_t offset = g.FirstRoom + piece * g.ContRoom;
    BuildSection(g.S, images.data() + size_t(j) * g.S, true, data + offset,
                 std::min(g.ContRoom, length - offset), link);
    link = slots[j];
  }
  return true;
}

bool InRange(const IsamFileBlock* fb, int32_t ref) {
  return ref >= 1 && ref <= fb->Keys[0].HighestSlot;
}

// The bytes of the slots a chain reader last read. One reader is alive at a time, so
// they share this buffer rather than taking a new one for every record.
std::vector<uint8_t>& ReadBatchBuffer() {
  static std::vector<uint8_t> bytes;
  return bytes;
}

// The continuation at `ref`, checked: in range, marked, its count within its room.
const uint8_t* CheckedSection(IsamFileBlock* fb, SlotSource& slots, int32_t ref, uint32_t wanted) {
  if (!InRange(fb, ref)) {
    MarkDefective(fb);
    return nullptr;
  }
  const uint8_t* s = slots.Continuation(ref, wanted);
  if (!s) return nullptr;
  const Geometry g = GeometryOf(fb);
  if (s[0] != kContinuationMarker || GetU16(s + g.S - 6) > g.ContRoom) {
    MarkDefective(fb);
    return nullptr;
  }
  return s;
}

// Collects the continuations of a chain starting at `link` onto `slots`, checked: every
// link names a marked continuation and the chain neither loops nor runs too long.
bool CollectContinuations(IsamFileBlock* fb, int32_t link, SlotSource& chain, std::vector<int32_t>& slots) {
  const Geometry g = GeometryOf(fb);
  std::unordered_set<int32_t> seen(slots.begin(), slots.end());  // a loop must not free a slot twice
  for (uint32_t sections = 0; link != 0; ++sections) {
    if (sections >= MaxSections(g) || !seen.insert(link).second) {
      MarkDefective(fb);
      return false;
    }
    const uint8_t* s = CheckedSection(fb, chain, link, MaxSections(g) - sections);
    if (!s) return false;
    slots.push_back(link);
    link = GetI32(s + g.S - 4);
  }
  return true;
}

// Frees data slots in the given order: each freed slot, zero but for its link, heads the
// free chain in turn. Neighbouring slots go out in one write, the first slot's first: a
// record's chain freed from its first section on leaves, when the process dies between
// the writes, continuations that no record leads to, never a record that cannot be read.
bool ReleaseDataSlots(IsamFileBlock* fb, const std::vector<int32_t>& slots) {
  if (slots.empty()) return true;
  if (!MarkModified(fb)) return false;
  MarkDataChanged(fb);
  for (const int32_t slot : slots) ForgetTakenSlot(fb, slot);
  IsamKeyDesc& d = fb->Keys[0];
  const uint32_t S = uint32_t(d.SlotSize);
  std::vector<int32_t> order(slots);
  std::sort(order.begin(), order.end());
  std::vector<uint8_t> images(order.size() * S, 0);
  int32_t link = d.FirstFree;
  for (const int32_t slot : slots) {
    const size_t at = size_t(std::lower_bound(order.begin(), order.end(), slot) - order.begin());
    PutI32(images.data() + at * S, link);
    link = slot;
  }
  if (!WriteSlotRuns(fb, order, images.data(), slots.front())) return false;
  d.HeaderDirty = 1;
  d.FirstFree = slots.back();
  d.FreeSlots += int32_t(slots.size());
  return true;
}

// The data file is synced when a record's first section is about to be written over
// continuations written since the last sync (their slots must hold what it will lead to);
// the slots waiting to be freed are freed then.
bool SyncBeforeFirstSection(IsamFileBlock* fb, const std::vector<int32_t>& continuations) {
  if (fb->JournalMode || continuations.empty()) return true;
  return SyncAndFreeWaitingSlots(fb);
}

// Slots a record stops using: freed at once in journal mode, else after the next sync.
bool GiveUpSlots(IsamFileBlock* fb, const std::vector<int32_t>& slots) {
  if (fb->JournalMode) return ReleaseDataSlots(fb, slots);
  fb->SlotsToFree.insert(fb->SlotsToFree.end(), slots.begin(), slots.end());
  return true;
}

// The link of the first section at `ref`, read through the chain reader so that the
// continuations usually come with it.
bool ReadLink(IsamFileBlock* fb, int32_t ref, SlotSource& chain, int32_t& link) {
  const uint8_t* s = chain.Head(ref, 4);
  if (!s) return false;
  link = GetI32(s + GeometryOf(fb).S - 4);
  return true;
}

// The data file's slot counts before a change takes slots.
struct SlotsBefore {
  int32_t Highest, FirstFree, FreeSlots;
  static SlotsBefore Of(const IsamFileBlock* fb) {
    const IsamKeyDesc& d = fb->Keys[0];
    return {d.HighestSlot, d.FirstFree, d.FreeSlots};
  }
};

// Gives back the slots a change took when it could not be written whole, so that the
// program can go on with the file (a full disk, then a retry) and the file still matches
// its header: slots past the old end go, with whatever reached the file there; slots
// from the free chain return to it in their old order. Given back whole, the failure
// leaves no defect; otherwise the fileblock is defective. Without a journal only (a
// journal restores all of it itself). The status keeps the first failure.
void GiveSlotsBack(IsamFileBlock* fb, const SlotsBefore& before, const std::vector<int32_t>& taken) {
  if (fb->JournalMode) return;
  IsamKeyDesc& d = fb->Keys[0];
  std::vector<int32_t> reused;
  for (const int32_t slot : taken)
    if (slot >= 1 && slot <= before.Highest) reused.push_back(slot);
  bool sound = true;
  if (d.HighestSlot > before.Highest) {
    d.HighestSlot = before.Highest;
    d.HeaderDirty = 1;
    sound = OsTruncate(fb->DataFile, SlotPosition(fb, 0, before.Highest + 1));
    WriteGrownDataHeader(fb);
  }
  // The chain now starts after the reused slots: pushed back last-taken first, they
  // stand in it as before.
  std::reverse(reused.begin(), reused.end());
  ReleaseDataSlots(fb, reused);
  if (!sound || d.FirstFree != before.FirstFree || d.FreeSlots != before.FreeSlots) MarkDefective(fb);
  else if (!fb->Defective) fb->ChangeUndone = 1;
}

// Whether one of the continuations in `slots` (all but the last, the first section) was
// freed at the last sync and may still show what it held before.
bool ChainsIntoFreshlyFreedSlot(const IsamFileBlock* fb, const std::vector<int32_t>& slots) {
  if (fb->FreedSinceSync.empty()) return false;
  return std::any_of(slots.begin(), slots.end() - 1,
                     [fb](int32_t slot) { return fb->FreedSinceSync.count(slot) != 0; });
}

bool AddVariable(IsamFileBlock* fb, int32_t& ref, const uint8_t* data, uint32_t length) {
  if (!BufferReady(fb)) return false;
  const Geometry g = GeometryOf(fb);
  const SlotsBefore before = SlotsBefore::Of(fb);
  std::vector<int32_t> slots;
  std::vector<uint8_t> images;
  int32_t link = 0;
  if (!PrepareChain(fb, data, length, 1, slots, images, link) ||
      (!fb->JournalMode && ChainsIntoFreshlyFreedSlot(fb, slots) && !SyncDataFile(fb))) {
    GiveSlotsBack(fb, before, slots);
    return false;
  }
  BuildSection(g.S, images.data() + (slots.size() - 1) * g.S, false, data, std::min(length, g.FirstRoom), link);
  // A file that grows names its new end once the sections stand there (a journal
  // restores the header itself): the header never names slots that the add in progress
  // when the process died did not write, so a file whose end lies before its header's
  // last slot was cut. A death between the two leaves the sections past the named end,
  // where the rebuild takes a whole record and passes over a part of one.
  if (!WriteSections(fb, slots, images.data()) ||
      (fb->Keys[0].HighestSlot > before.Highest && !fb->JournalMode && !WriteGrownDataHeader(fb))) {
    GiveSlotsBack(fb, before, slots);
    return false;
  }
  ref = slots.back();
  return true;
}

bool PutVariable(IsamFileBlock* fb, int32_t ref, const uint8_t* data, uint32_t length) {
  if (!BufferReady(fb)) return false;
  if (ref == 0) {
    Fail(kIsamHeaderSlot);
    return false;
  }
  if (!InRange(fb, ref)) {
    Fail(kIsamReferenceOutOfRange);
    return false;
  }
  if (!SendWhenHeld(fb, ref)) return false;
  const Geometry g = GeometryOf(fb);
  int32_t oldLink = 0, newLink = 0;
  std::vector<int32_t> slots;
  std::vector<uint8_t> images;
  ChainReader oldChain(fb);  // the old continuations stay untouched until they are freed
  if (!ReadLink(fb, ref, oldChain, oldLink)) return false;
  const SlotsBefore before = SlotsBefore::Of(fb);
  if (!PrepareChain(fb, data, length, 0, slots, images, newLink) || !WriteSections(fb, slots, images.data())) {
    GiveSlotsBack(fb, before, slots);  // the old record stands as it was
    return false;
  }
  // In a batch a first section that leads to new continuations waits for the batch's sync.
  const bool hold = fb->Batching && !slots.empty();
  if (!hold && !SyncBeforeFirstSection(fb, slots)) {
    GiveSlotsBack(fb, before, slots);
    return false;
  }
  BuildSection(g.S, SectionBuffer().data(), false, data, std::min(length, g.FirstRoom), newLink);
  if (hold) {
    std::vector<int32_t> oldSlots;
    if (!CollectContinuations(fb, oldLink, oldChain, oldSlots)) {
      GiveSlotsBack(fb, before, slots);
      return false;
    }
    return HoldFirstSection(fb, ref, SectionBuffer().data(), std::move(oldSlots));
  }
  if (!PutRecord(fb, ref, SectionBuffer().data())) {
    // Part of the first section may have reached the file: the record is not as it was.
    GiveSlotsBack(fb, before, slots);
    fb->ChangeUndone = 0;
    return false;
  }
  std::vector<int32_t> oldSlots;
  return CollectContinuations(fb, oldLink, oldChain, oldSlots) && GiveUpSlots(fb, oldSlots);
}

bool DeleteVariable(IsamFileBlock* fb, int32_t ref) {
  if (!BufferReady(fb)) return false;
  if (!InRange(fb, ref)) {
    Fail(kIsamReferenceOutOfRange);
    return false;
  }
  if (!SendWhenHeld(fb, ref)) return false;
  int32_t link = 0;
  ChainReader chain(fb);
  std::vector<int32_t> slots{ref};
  if (!ReadLink(fb, ref, chain, link) || !CollectContinuations(fb, link, chain, slots)) return false;
  if (fb->JournalMode) return ReleaseDataSlots(fb, slots);
  // The first section freed is the record gone; its continuations wait for the sync.
  return ReleaseDataSlots(fb, {ref}) && GiveUpSlots(fb, std::vector<int32_t>(slots.begin() + 1, slots.end()));
}

bool GetVariable(IsamFileBlock* fb, int32_t ref, uint8_t* destination, uint32_t limit,
                 uint16_t& length) {
  ChainReader chain(fb);
  return ReadVariableRecord(fb, ref, destination, limit, length, chain);
}

}  // namespace

engine_detail::ChainReader::ChainReader(IsamFileBlock* fb) : ChainReader(fb, ReadBatchBuffer()) {}

engine_detail::ChainReader::ChainReader(IsamFileBlock* fb, std::vector<uint8_t>& bytes)
    : fb_(fb), slotSize_(uint32_t(fb->Keys[0].SlotSize)), bytes_(bytes) {}

const uint8_t* engine_detail::ChainReader::Head(int32_t ref, uint32_t wanted) {
  if (const uint8_t* held = fb_->Batching ? HeldFirstSection(fb_, ref) : nullptr) return held;
  return Slot(ref, wanted);
}

const uint8_t* engine_detail::ChainReader::Slot(int32_t ref, uint32_t wanted) {
  if (ref < low_ || ref > high_) {
    const int32_t count = int32_t(std::clamp<uint32_t>(wanted, 1, kBatchSlots));
    low_ = std::max(1, ref - count + 1);
    high_ = ref;
    const size_t size = size_t(high_ - low_ + 1) * slotSize_;
    if (bytes_.size() < size) bytes_.resize(size);
    if (!ReadSlotRun(fb_, low_, high_ - low_ + 1, bytes_.data())) {
      low_ = 1;
      high_ = 0;
      return nullptr;
    }
  }
  return bytes_.data() + size_t(ref - low_) * slotSize_;
}

bool engine_detail::SyncDataFile(IsamFileBlock* fb) {
  if (!OsFlush(fb->DataFile)) return false;
  fb->FreedSinceSync.clear();
  return true;
}

bool engine_detail::SyncAndFreeWaitingSlots(IsamFileBlock* fb) {
  if (!SyncDataFile(fb)) return false;
  std::vector<int32_t> waiting;
  waiting.swap(fb->SlotsToFree);
  if (!ReleaseDataSlots(fb, waiting)) return false;
  fb->FreedSinceSync.insert(waiting.begin(), waiting.end());
  return true;
}

bool engine_detail::ReadSlotRun(IsamFileBlock* fb, int32_t first, int32_t count, uint8_t* out) {
  const uint32_t S = uint32_t(fb->Keys[0].SlotSize);
  if (!ReadAt(fb->DataFile, SlotPosition(fb, 0, first), out, uint32_t(count) * S)) return false;
  if (fb->Hook)
    for (int32_t r = 0; r < count; ++r) fb->Hook(out + size_t(r) * S, int32_t(S), 1, fb->HookArgument);
  return true;
}

bool engine_detail::ReadVariableRecord(IsamFileBlock* fb, int32_t ref, uint8_t* destination,
                                       uint32_t limit, uint16_t& length, SlotSource& slots,
                                       uint32_t keep) {
  if (!BufferReady(fb)) return false;
  if (!InRange(fb, ref)) {
    Fail(kIsamShortRead);
    return false;
  }
  const Geometry g = GeometryOf(fb);
  const uint8_t* s = slots.Head(ref, 1 + (limit + g.ContRoom - 1) / g.ContRoom);
  if (!s) return false;
  uint32_t total = std::min<uint32_t>({GetU16(s + g.S - 6), g.FirstRoom, limit});
  std::memcpy(destination, s, std::min(total, keep));
  int32_t link = GetI32(s + g.S - 4);
  for (uint32_t sections = 1; link != 0 && total < limit; ++sections) {
    if (sections >= MaxSections(g)) {
      MarkDefective(fb);
      return false;
    }
    const uint8_t* c = CheckedSection(fb, slots, link, (limit - total + g.ContRoom - 1) / g.ContRoom);
    if (!c) return false;
    const uint32_t take = std::min<uint32_t>(GetU16(c + g.S - 6), limit - total);
    if (total < keep) std::memcpy(destination + total, c + 1, std::min(take, keep - total));
    total += take;
    link = GetI32(c + g.S - 4);
  }
  length = uint16_t(total);
  return true;
}

void engine_detail::BuildSection(uint32_t slotSize, uint8_t* out, bool continuation,
                                 const uint8_t* data, uint32_t count, int32_t link) {
  std::memset(out, 0, slotSize);
  const uint32_t start = continuation ? 1 : 0;
  if (continuation) out[0] = kContinuationMarker;
  if (count) std::memcpy(out + start, data, count);
  PutU16(out + slotSize - 6, uint16_t(count));
  PutI32(out + slotSize - 4, link);
}

bool BTSetVariableRecBuffer(IsamFileBlockPtr fb) {
  if (fb == nullptr || fb->Signature != kIsamSignature) return false;
  const int32_t size = fb->Keys[0].SlotSize;
  if (size > 0xFFFF) return false;
  return BTEnsureVariableRecBuffer(uint16_t(size));
}

bool BTEnsureVariableRecBuffer(uint16_t size) {
  auto& buffer = SectionBuffer();
  if (buffer.size() < size) {
    std::vector<uint8_t> bigger;
    try {
      bigger.resize(size);
    } catch (const std::bad_alloc&) {
      return false;
    }
    buffer.swap(bigger);
  }
  return true;
}

void BTFreeVariableRecBuffer() {
  std::vector<uint8_t>().swap(SectionBuffer());
  std::vector<uint8_t>().swap(ReadBatchBuffer());
}

void BTAddVariableRec(IsamFileBlockPtr fb, int32_t& ref, const void* data, uint16_t length) {
  if (IsamEnter(fb, kCheckWrites | kCheckChanges) &&
      JournalBeginChange(fb, kIsamAddRecordNotUndone))
    AddVariable(fb, ref, static_cast<const uint8_t*>(data), length);
  IsamLeaveChange(fb);
}

void BTPutVariableRec(IsamFileBlockPtr fb, int32_t ref, const void* data, uint16_t length) {
  if (IsamEnter(fb, kCheckWrites | kCheckChanges) &&
      JournalBeginChange(fb, kIsamAddRecordNotUndone))
    PutVariable(fb, ref, static_cast<const uint8_t*>(data), length);
  IsamLeaveChange(fb);
}

void BTDeleteVariableRec(IsamFileBlockPtr fb, int32_t ref) {
  if (IsamEnter(fb, kCheckWrites | kCheckChanges) &&
      JournalBeginChange(fb, kIsamDeleteRecordNotUndone))
    DeleteVariable(fb, ref);
  IsamLeaveChange(fb);
}

void BTGetVariableRec(IsamFileBlockPtr fb, int32_t ref, void* destination,
                      uint32_t destinationSize, uint16_t& length) {
  if (IsamEnter(fb, kCheckReads))
    GetVariable(fb, ref, static_cast<uint8_t*>(destination),
                std::min(destinationSize, kIsamMaxVariableRead), length);
  IsamLeave(fb);
}

void BTGetVariableRecPart(IsamFileBlockPtr fb, int32_t ref, void* destination, uint16_t& length) {
  if (IsamEnter(fb, kCheckReads))
    GetVariable(fb, ref, static_cast<uint8_t*>(destination), length, length);
  IsamLeave(fb);
}

}  // namespace storage
