// The sparse array (see sparse_array.h).
#include "controls/sparse_array.h"

#include <algorithm>

#include "controls/component_strings.h"
#include "controls/ovc_exceptions.h"

namespace controls {

// Accepts 0 .. kMaxItems - 1 (319,999). Every public entry point checks its index here before it
// touches the directory.
void TOvcSparseArray::CheckIndex(int32_t index) {
  if (index < 0 || index >= kMaxItems) throw ESAEOutOfBounds(GetComponentString(SCSAEOutOfBounds));
}

// Binary search over the directory, which stays sorted by page number. `insertAt` is set even on a
// hit, where it equals the answer. For pages {1, 4, 9}, asking for 5 answers -1 with insertAt 2.
int TOvcSparseArray::FindPage(int32_t pageNumber, int* insertAt) const {
  auto it = std::lower_bound(directory_.begin(), directory_.end(), pageNumber,
                             [](const Entry& e, int32_t n) { return e.pageNumber < n; });
  if (insertAt != nullptr) *insertAt = static_cast<int>(it - directory_.begin());
  if (it == directory_.end() || it->pageNumber != pageNumber) return -1;
  return static_cast<int>(it - directory_.begin());
}

// Answers the existing page, or inserts a zero-filled one at its sorted place. Pages live behind
// unique_ptr, so the answered reference stays valid when later inserts move directory entries.
// Insert and Delete rely on that while they write page after page.
TOvcSparseArray::Page& TOvcSparseArray::PageFor(int32_t pageNumber) {
  int at = 0;
  const int found = FindPage(pageNumber, &at);
  if (found >= 0) return *directory_[static_cast<size_t>(found)].page;
  // `capacity_` grows in steps of kDirectoryStep (4) up to kMaxPages. The directory is reserved to
  // match.
  if (static_cast<int32_t>(directory_.size()) == capacity_) {
    // Cannot happen within the index range: the directory has room for every page.
    if (capacity_ >= kMaxPages) throw ESparseArrayError(GetComponentString(SCSAEGeneral));
    capacity_ = std::min(capacity_ + kDirectoryStep, kMaxPages);
    directory_.reserve(static_cast<size_t>(capacity_));
  }
  auto page = std::make_unique<Page>();
  page->fill(nullptr);
  auto it = directory_.insert(directory_.begin() + at, Entry{pageNumber, std::move(page)});
  return *it->page;
}

// For example, index 70 reads page 2, slot 6. A missing page reads as null without creating it.
void* TOvcSparseArray::Items(int32_t index) const {
  CheckIndex(index);
  const int p = FindPage(index / kSlotsPerPage);
  return p < 0 ? nullptr : (*directory_[static_cast<size_t>(p)].page)[static_cast<size_t>(index % kSlotsPerPage)];
}

// Scans the whole directory. `capacity_` is left as it is.
void TOvcSparseArray::FreeEmptyPages() {
  std::erase_if(directory_, [](const Entry& e) {
    return std::all_of(e.page->begin(), e.page->end(), [](void* p) { return p == nullptr; });
  });
}

// The directory is sorted, so only the last page can hold the highest item. For example, page 3
// with slot 5 as its highest filled slot gives 3 * 32 + 5 + 1 = 102. An empty directory gives 0.
void TOvcSparseArray::RecomputeUpperBound() {
  upperBound_ = 0;
  if (directory_.empty()) return;
  const Entry& last = directory_.back();
  for (int32_t s = kSlotsPerPage - 1; s >= 0; --s)
    if ((*last.page)[static_cast<size_t>(s)] != nullptr) {
      upperBound_ = last.pageNumber * kSlotsPerPage + s + 1;
      return;
    }
}

void TOvcSparseArray::Put(int32_t index, void* item) {
  CheckIndex(index);
  // Storing null where no page exists would create a page only to free it again.
  if (item == nullptr && FindPage(index / kSlotsPerPage) < 0) return;
  PageFor(index / kSlotsPerPage)[static_cast<size_t>(index % kSlotsPerPage)] = item;
  if (item == nullptr) FreeEmptyPages();
  RecomputeUpperBound();
}

// ForAll runs forwards, so `moved` is in ascending index order. Pages left empty are freed by the
// caller.
std::vector<std::pair<int32_t, void*>> TOvcSparseArray::TakeFrom(int32_t index) {
  std::vector<std::pair<int32_t, void*>> moved;
  ForAll(
      [&](int32_t i, void* item) {
        if (i >= index) moved.emplace_back(i, item);
        return true;
      },
      false);
  for (Entry& e : directory_) {
    const int32_t base = e.pageNumber * kSlotsPerPage;
    for (int32_t s = 0; s < kSlotsPerPage; ++s)
      if (base + s >= index) (*e.page)[static_cast<size_t>(s)] = nullptr;
  }
  return moved;
}

void TOvcSparseArray::Insert(int32_t index, void* item) {
  CheckIndex(index);
  // Shifting needs the slot just above the highest item. The item at 319,999 would have nowhere to
  // go.
  if (upperBound_ >= kMaxItems) throw ESAEAtMaxSize(GetComponentString(SCSAEAtMaxSize));
  // Every item from the index on moves up one place, across pages (missing pages are
  // made as the items need them).
  for (const auto& [i, moved] : TakeFrom(index)) PageFor((i + 1) / kSlotsPerPage)[static_cast<size_t>((i + 1) % kSlotsPerPage)] = moved;
  // A null item leaves a hole at `index`, while everything above it still moves up.
  if (item != nullptr) PageFor(index / kSlotsPerPage)[static_cast<size_t>(index % kSlotsPerPage)] = item;
  FreeEmptyPages();
  RecomputeUpperBound();
}

void TOvcSparseArray::Delete(int32_t index) {
  CheckIndex(index);
  // Nothing lies at or above `index`, so nothing moves.
  if (index >= upperBound_) return;
  // The items above the index move down one place; one that crosses into a page that
  // holds nothing yet gets that page, so no item is lost between pages.
  for (const auto& [i, moved] : TakeFrom(index))
    if (i > index) PageFor((i - 1) / kSlotsPerPage)[static_cast<size_t>((i - 1) % kSlotsPerPage)] = moved;
  FreeEmptyPages();
  RecomputeUpperBound();
}

void TOvcSparseArray::Exchange(int32_t a, int32_t b) {
  CheckIndex(a);
  CheckIndex(b);
  // Both items are read before either is written. Put with null may free a page.
  void* x = Items(a);
  void* y = Items(b);
  Put(a, y);
  Put(b, x);
}

void TOvcSparseArray::Clear() {
  // The pages are freed with the directory, but the items they point to are not.
  directory_.clear();
  capacity_ = 0;
  upperBound_ = 0;
}

int32_t TOvcSparseArray::ActiveCount() const {
  int32_t n = 0;
  for (const Entry& e : directory_)
    for (void* p : *e.page) n += p != nullptr;
  return n;
}

int32_t TOvcSparseArray::ForAll(const std::function<bool(int32_t, void*)>& action, bool backwards) const {
  const int count = static_cast<int>(directory_.size());
  for (int k = 0; k < count; ++k) {
    // Backwards reverses both the page order and the slot order, so indexes strictly descend.
    const Entry& e = directory_[static_cast<size_t>(backwards ? count - 1 - k : k)];
    for (int32_t s = 0; s < kSlotsPerPage; ++s) {
      const int32_t slot = backwards ? kSlotsPerPage - 1 - s : s;
      void* item = (*e.page)[static_cast<size_t>(slot)];
      const int32_t index = e.pageNumber * kSlotsPerPage + slot;
      if (item != nullptr && !action(index, item)) return index;
    }
  }
  return -1;
}

}  // namespace controls
