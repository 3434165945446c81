// Batches of rewrites: a command that rewrites many variable-length records in place pays
// one sync of the data file per batch instead of one per record.
//
// A record rewritten in place must have its new continuations on the disk before its
// first section leads to them (see varrec.cpp). Inside a batch each rewrite writes its
// continuations and hands its new first section here; when the batch is full (isam.h),
// ends, or a call needs one of its records on disk, one sync covers the continuations of
// all of them, and only then are the first sections written. Their old
// continuations join `SlotsToFree` after that, to be freed at the next sync, as a single
// rewrite's do. Until a record's first section is written its old version stands whole
// on the disk; after it, the new one.
#include <algorithm>

#include "storage/engine/internal.h"

namespace storage {

using namespace engine_detail;

namespace engine_detail {

namespace {

auto FindHeld(const IsamFileBlock* fb, int32_t ref) {
  return std::find_if(fb->HeldSections.begin(), fb->HeldSections.end(),
                      [ref](const IsamFileBlock::HeldSection& h) { return h.Ref == ref; });
}

}  // namespace

const uint8_t* HeldFirstSection(const IsamFileBlock* fb, int32_t ref) {
  const auto held = FindHeld(fb, ref);
  return held == fb->HeldSections.end() ? nullptr : held->Image.data();
}

bool HoldFirstSection(IsamFileBlock* fb, int32_t ref, const uint8_t* image, std::vector<int32_t> oldSlots) {
  using Clock = std::chrono::steady_clock;
  const size_t size = size_t(fb->Keys[0].SlotSize);
  if (fb->HeldSections.empty()) fb->HeldSince = Clock::now();
  fb->HeldSections.push_back({ref, std::vector<uint8_t>(image, image + size), std::move(oldSlots)});
  const size_t held = fb->HeldSections.size();
  const bool full = held >= size_t(kIsamBatchMostRecords) ||
                    (held >= size_t(kIsamBatchRecords) &&
                     Clock::now() - fb->HeldSince >= std::chrono::milliseconds(kIsamBatchMilliseconds));
  return !full || SendHeldSections(fb);
}

bool SendHeldSections(IsamFileBlock* fb) {
  if (fb->HeldSections.empty()) return true;
  std::vector<IsamFileBlock::HeldSection> held;
  held.swap(fb->HeldSections);
  bool sent = SyncAndFreeWaitingSlots(fb);
  for (size_t i = 0; sent && i < held.size(); ++i) sent = PutRecord(fb, held[i].Ref, held[i].Image.data());
  if (!sent) {
    // The index may already name the new versions of records still old on the disk.
    fb->Defective = 1;
    return false;
  }
  for (const auto& h : held) fb->SlotsToFree.insert(fb->SlotsToFree.end(), h.OldSlots.begin(), h.OldSlots.end());
  return true;
}

bool SendWhenHeld(IsamFileBlock* fb, int32_t ref) {
  return FindHeld(fb, ref) == fb->HeldSections.end() || SendHeldSections(fb);
}

int32_t SlotsWaitingToBeFreed(const IsamFileBlock* fb) {
  size_t count = fb->SlotsToFree.size();
  for (const auto& h : fb->HeldSections) count += h.OldSlots.size();
  return int32_t(count);
}

}  // namespace engine_detail

void BTBeginBatch(IsamFileBlockPtr fb) {
  if (IsamEnter(fb, kCheckWrites) && !fb->JournalMode) fb->Batching = 1;
  IsamLeave(fb);
}

void BTEndBatch(IsamFileBlockPtr fb) {
  if (IsamEnter(fb, 0)) {
    fb->Batching = 0;
    SendHeldSections(fb);
  }
  IsamLeaveChange(fb);
}

}  // namespace storage
