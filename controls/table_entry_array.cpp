// The table's growable entry array (see table_entry_array.h).
#include "controls/table_entry_array.h"

#include <algorithm>

namespace controls {

namespace {
// An entry whose every byte is kUnsetEntryByte. It fills new slots and is the answer to reads out
// of range.
TOvcEntryArray::Entry Unset() {
  TOvcEntryArray::Entry e;
  e.fill(kUnsetEntryByte);
  return e;
}
}  // namespace

void TOvcEntryArray::Resize(std::uint16_t n) {
  if (n == 0) {
    block_.reset();
    capacity_ = count_ = 0;
    return;
  }
  // Every slot starts unset, then the valid entries that fit are copied: shrinking a block with
  // count 7 to n = 4 keeps entries 0–3 and a count of 4.
  auto fresh = std::make_unique<Entry[]>(n);
  std::fill(fresh.get(), fresh.get() + n, Unset());
  const std::uint16_t keep = std::min(n, count_);
  std::copy(block_.get(), block_.get() + keep, fresh.get());
  block_ = std::move(fresh);
  capacity_ = n;
  count_ = keep;
}

TOvcEntryArray::Entry TOvcEntryArray::At(std::uint16_t index) const {
  return index < capacity_ ? block_[index] : Unset();
}

void TOvcEntryArray::Set(std::uint16_t index, const Entry& value) {
  if (index >= capacity_) return;
  block_[index] = value;
  // The count covers the highest index set: setting entry 5 in an empty array gives count 6, with
  // entries 0–4 still unset.
  count_ = std::max<std::uint16_t>(count_, static_cast<std::uint16_t>(index + 1));
}

}  // namespace controls
