// A paged array of pointers for indexes 0 .. 319,999 that stores only the pages holding
// at least one item: the per-row settings and per-cell overrides of the data table.
//
// Layout: a directory sorted by page number; each entry holds a page number and a page of
// 32 slots (item i lives in page i / 32, slot i % 32). New pages are zero-filled; a page
// whose slots are all empty again is freed. The directory grows by four entries at a time
// and has room for every page the index range needs (10,000). Count is the highest index
// holding an item plus one. The array never frees its items: their owners do.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace controls {

class TOvcSparseArray {
 public:
  static constexpr int32_t kMaxItems = 320000;
  static constexpr int32_t kSlotsPerPage = 32;
  static constexpr int32_t kMaxPages = kMaxItems / kSlotsPerPage;
  static constexpr int32_t kDirectoryStep = 4;

  // Null for an empty slot. ESAEOutOfBounds outside 0 .. 319,999.
  void* Items(int32_t index) const;
  void Put(int32_t index, void* item);
  // Moves the items from `index` on up one place; ESAEAtMaxSize when the last index is used.
  void Insert(int32_t index, void* item);
  // Moves the items above `index` down one place (the deleted item is not freed).
  void Delete(int32_t index);
  void Exchange(int32_t a, int32_t b);
  void Clear();
  int32_t ActiveCount() const;
  int32_t Count() const { return upperBound_; }
  // Calls `action` for each item in index order (reverse with `backwards`); answers the
  // index where it answered false, or -1.
  int32_t ForAll(const std::function<bool(int32_t index, void* item)>& action, bool backwards) const;

  int32_t PageCount() const { return static_cast<int32_t>(directory_.size()); }
  int32_t DirectoryCapacity() const { return capacity_; }

 private:
  using Page = std::array<void*, kSlotsPerPage>;
  struct Entry {
    int32_t pageNumber;
    std::unique_ptr<Page> page;
  };
  static void CheckIndex(int32_t index);
  // The directory position of the page, or -1; `insertAt` gets where it would go.
  int FindPage(int32_t pageNumber, int* insertAt = nullptr) const;
  Page& PageFor(int32_t pageNumber);
  void FreeEmptyPages();
  // Removes and answers the items at `index` and above, in index order.
  std::vector<std::pair<int32_t, void*>> TakeFrom(int32_t index);
  void RecomputeUpperBound();

  std::vector<Entry> directory_;
  int32_t capacity_ = 0;
  int32_t upperBound_ = 0;
};

}  // namespace controls
