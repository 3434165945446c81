// The record scan over the data file's slots, and approximate positions: references
// mapped to and from a scale.
#include <algorithm>

#include "storage/engine/internal.h"

namespace storage {

using namespace engine_detail;

// ---- record scan -----------------------------------------------------------------------------

namespace {

// Walks from `from` towards `to` (inclusive, step +1 or -1) for a slot in use.
void ScanSlots(IsamFileBlock* fb, int32_t& ref, int32_t from, int32_t to, int step) {
  // Bounds are inclusive; a start already past `to` skips the loop and ends in the no-used-record
  // failure.
  for (int32_t r = from; step > 0 ? r <= to : r >= to; r += step) {
    uint8_t head[4];
    if (!ReadAt(fb->DataFile, SlotPosition(fb, 0, r), head, 4)) {
      ReplaceError(kIsamScanReadFailed);
      return;
    }
    // Used slots read zero here; a freed slot holds its free-chain link, which the allocator
    // rejects as zero.
    if (GetI32(head) == 0) {
      ref = r;
      return;
    }
  }
  Fail(kIsamNoUsedRecord);
}

void Scan(IsamFileBlock* fb, int32_t& ref, int direction) {
  // Direction 0 tests `ref` alone; otherwise the start is pulled into 1..highest, e.g. highest 10,
  // ref 15, backwards starts at 10.
  const int32_t highest = fb->Keys[0].HighestSlot;
  if (direction == 0) {
    if (ref < 1 || ref > highest) return Fail(kIsamNoUsedRecord);
    return ScanSlots(fb, ref, ref, ref, 1);
  }
  if (direction > 0) return ScanSlots(fb, ref, std::max(ref, 1), highest, 1);
  return ScanSlots(fb, ref, std::min(ref, highest), 1, -1);
}

}  // namespace

void BTScanUsedRec(IsamFileBlockPtr fb, int32_t& ref, int direction) {
  if (IsamEnter(fb, kCheckReads)) Scan(fb, ref, direction);
  IsamLeave(fb);
}

void BTNextUsedRec(IsamFileBlockPtr fb, int32_t& ref) {
  if (IsamEnter(fb, kCheckReads)) {
    // ref + 1 would overflow here.
    if (ref == INT32_MAX) {
      Fail(kIsamNoUsedRecord);
    } else {
      int32_t found = ref + 1;
      Scan(fb, found, 1);
      // `ref` changes only when a used slot was found; a failed scan leaves it as given.
      if (IsamStatus.Ok) ref = found;
    }
  }
  IsamLeave(fb);
}

void BTPrevUsedRec(IsamFileBlockPtr fb, int32_t& ref) {
  if (IsamEnter(fb, kCheckReads)) {
    // ref 1 or below leaves no earlier slot; taking 0 first keeps ref − 1 from overflowing at
    // INT32_MIN.
    int32_t start = ref <= 0 ? 0 : ref - 1;
    if (start < 1) {
      Fail(kIsamNoUsedRecord);
    } else {
      int32_t found = start;
      Scan(fb, found, -1);
      if (IsamStatus.Ok) ref = found;
    }
  }
  IsamLeave(fb);
}

// ---- approximate positions -------------------------------------------------------------------

namespace {
int BitLength(uint64_t v) {
  int bits = 0;
  while (v) {
    ++bits;
    v >>= 1;
  }
  return bits;
}
}  // namespace

void BTRefToScale(IsamFileBlockPtr fb, uint16_t& position, uint16_t scale, int32_t ref) {
  if (IsamEnter(fb, 0)) {
    if (scale == 0) {
      Fail(kIsamScaleZero);
    } else {
      uint64_t n = uint64_t(uint32_t(fb->Keys[0].HighestSlot)) + 1;
      uint64_t r = uint64_t(std::clamp<int64_t>(ref, 0, int64_t(n)));
      // Shifts n and r alike so that r·(scale+1) stays below 2^31: n = 2^30 (31 bits) with scale
      // 65535 (17 bits) gives excess 17.
      const int excess = BitLength(n) + BitLength(uint64_t(scale) + 1) - 31;
      if (excess > 0) {
        n >>= excess;
        r >>= excess;
      }
      // With highest slot 99 (so n 100), ref 50 and scale 10, this gives 50·11/100 = 5.
      const uint64_t p = n == 0 ? 0 : r * (uint64_t(scale) + 1) / n;
      // ref equal to n with scale 65535 yields 65536, cut to 65535.
      position = uint16_t(std::min<uint64_t>(p, 0xFFFF));
    }
  }
  IsamLeave(fb);
}

void BTScaleToRef(IsamFileBlockPtr fb, uint16_t position, uint16_t scale, int32_t& ref) {
  if (IsamEnter(fb, 0)) {
    if (scale == 0 || scale < position) {
      Fail(kIsamScaleBelowPosition);
    } else {
      const uint64_t n = uint64_t(uint32_t(fb->Keys[0].HighestSlot)) + 1;
      const uint64_t q = n / (uint64_t(scale) + 1);
      const uint64_t base = BitLength(n) + BitLength(position) >= 32
                                ? q * position
                                : uint64_t(position) * n / (uint64_t(scale) + 1);
      // Adds half a step, rounded up, to land mid-step: n 100, scale 9, position 3 gives q 10,
      // base 30, ref 35.
      ref = int32_t(base + q - q / 2);
    }
  }
  IsamLeave(fb);
}

}  // namespace storage
