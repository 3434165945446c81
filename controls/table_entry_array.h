// The growable entry array of the table: a block of 8-byte entries with a 16-bit capacity
// and a 16-bit count of valid entries. A resize keeps the valid entries that still fit and
// fills every new byte with 0xCC, the mark of an entry never set; resizing to 0 frees the
// block.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace controls {

inline constexpr std::uint8_t kUnsetEntryByte = 0xCC;
inline constexpr std::size_t kEntrySize = 8;
inline constexpr std::uint16_t kMaxEntries = 0xFFFF;

class TOvcEntryArray {
 public:
  using Entry = std::array<std::uint8_t, kEntrySize>;

  std::uint16_t Capacity() const { return capacity_; }
  std::uint16_t Count() const { return count_; }
  bool Empty() const { return block_ == nullptr; }
  // Resizes to `n` entries (at most kMaxEntries); 0 frees the block.
  void Resize(std::uint16_t n);
  // Entry `index` (below Capacity); out of range answers an unset entry.
  Entry At(std::uint16_t index) const;
  // Sets entry `index` (below Capacity; others are ignored); the count grows to cover it.
  void Set(std::uint16_t index, const Entry& value);

 private:
  std::unique_ptr<Entry[]> block_;
  std::uint16_t capacity_ = 0, count_ = 0;
};

}  // namespace controls
