// The invalid-cell array and the selection list (see table_selection.h).
#include "controls/table_selection.h"

#include <algorithm>

namespace controls {

namespace {
// The initial capacity of each column's range list and the step by which it grows.
constexpr size_t kRangeStep = 16;
}

// Cells stay sorted and free of duplicates, and each one is inserted at its lower_bound position.
// Capacity grows in steps of kGrowBy.
void TOvcCellArray::AddCell(int32_t row, int32_t col) {
  const TOvcCellNum c{row, col};
  auto it = std::lower_bound(cells_.begin(), cells_.end(), c);
  if (it != cells_.end() && *it == c) return;
  const auto at = it - cells_.begin();
  if (cells_.size() == cells_.capacity()) cells_.reserve(cells_.capacity() + kGrowBy);
  cells_.insert(cells_.begin() + at, c);
}

bool TOvcCellArray::DeleteCell(int32_t row, int32_t col) {
  const TOvcCellNum c{row, col};
  auto it = std::lower_bound(cells_.begin(), cells_.end(), c);
  if (it == cells_.end() || !(*it == c)) return false;
  cells_.erase(it);
  return true;
}

// An index out of range gives a default-constructed cell.
TOvcCellNum TOvcCellArray::GetCell(int index) const {
  if (index < 0 || index >= Count()) return {};
  return cells_[static_cast<size_t>(index)];
}

void TOvcCellArray::Clear() {
  cells_.clear();
  wholeArea_ = false;
}

// set_union of two sorted, duplicate-free arrays stays sorted and keeps a cell found in both only
// once. The reserve rounds the combined size up to a multiple of kGrowBy.
void TOvcCellArray::Merge(const TOvcCellArray& other) {
  std::vector<TOvcCellNum> merged;
  const size_t want = cells_.size() + other.cells_.size();
  merged.reserve((want + kGrowBy - 1) / kGrowBy * kGrowBy);
  std::set_union(cells_.begin(), cells_.end(), other.cells_.begin(), other.cells_.end(), std::back_inserter(merged));
  cells_ = std::move(merged);
  wholeArea_ = wholeArea_ || other.wholeArea_;
}

// Negative counts become 0. Each column has one list slot, and a null slot means nothing is
// selected in it.
TOvcSelectionList::TOvcSelectionList(int32_t colCount, int32_t rowCount)
    : colCount_(std::max(0, colCount)), rowCount_(std::max(0, rowCount)) {
  lists_.resize(static_cast<size_t>(colCount_));
}

void TOvcSelectionList::SetColCount(int32_t n) {
  if (n < 0) return;
  colCount_ = n;
  lists_.resize(static_cast<size_t>(n));
}

void TOvcSelectionList::SetRowCount(int32_t n) {
  if (n >= 0) rowCount_ = n;
}

// With keep, the previous pending rectangle is committed into the lists; otherwise the whole
// selection is cleared. The new pending rectangle stays empty until ExtendTo moves the corner away
// from the anchor.
void TOvcSelectionList::StartAt(int32_t row, int32_t col, bool keep) {
  if (!InRange(row, col)) return;
  if (keep) Commit();
  else Clear();
  anchor_ = corner_ = {row, col};
  pendingEmpty_ = true;
}

void TOvcSelectionList::ExtendTo(int32_t row, int32_t col, bool select) {
  if (!InRange(row, col)) return;
  corner_ = {row, col};
  if (corner_ == anchor_) {
    pendingEmpty_ = true;
    return;
  }
  // Normalised: anchor (row 5, col 2) extended to (3, 4) gives rows 3–5 and columns 2–4. Nothing
  // reaches the lists until Commit.
  pRow1_ = std::min(anchor_.Row, row), pRow2_ = std::max(anchor_.Row, row);
  pCol1_ = std::min(anchor_.Col, col), pCol2_ = std::max(anchor_.Col, col);
  pendingSelects_ = select;
  pendingEmpty_ = false;
}

void TOvcSelectionList::Commit() {
  if (pendingEmpty_) return;
  if (pendingSelects_) SelectRange(pCol1_, pRow1_, pCol2_, pRow2_);
  else DeselectRange(pCol1_, pRow1_, pCol2_, pRow2_);
  pendingEmpty_ = true;
}

// col must lie in 0..colCount_ - 1; callers clamp it. Each list stays sorted, with no two ranges
// overlapping or adjacent.
void TOvcSelectionList::AddRange(int32_t col, int32_t first, int32_t last) {
  auto& list = lists_[static_cast<size_t>(col)];
  if (!list) {
    list = std::make_unique<std::vector<Range>>();
    list->reserve(kRangeStep);
  }
  std::vector<Range>& v = *list;
  // Merge with every range that overlaps or touches [first, last].
  auto it = std::lower_bound(v.begin(), v.end(), first, [](const Range& r, int32_t f) { return r.Last + 1 < f; });
  // it is the first range with Last + 1 >= first. Adding [4,6] to [1,3],[7,9] starts at [1,3] and
  // absorbs both neighbours, leaving one range [1,9].
  auto end = it;
  while (end != v.end() && end->First <= last + 1) {
    first = std::min(first, end->First);
    last = std::max(last, end->Last);
    ++end;
  }
  const auto at = v.erase(it, end) - v.begin();
  if (v.size() == v.capacity()) v.reserve(v.capacity() + kRangeStep);
  v.insert(v.begin() + at, Range{first, last});
}

// Overlapping ranges are split: [2,10] minus [4,6] leaves [2,3] and [7,10]. A list left empty is
// reset to null, which HasSelection relies on.
void TOvcSelectionList::RemoveRange(int32_t col, int32_t first, int32_t last) {
  auto& list = lists_[static_cast<size_t>(col)];
  if (!list) return;
  std::vector<Range> out;
  for (const Range& r : *list) {
    if (r.Last < first || r.First > last) {
      out.push_back(r);
      continue;
    }
    if (r.First < first) out.push_back(Range{r.First, first - 1});
    if (r.Last > last) out.push_back(Range{last + 1, r.Last});
  }
  if (out.empty()) list.reset();
  else *list = std::move(out);
}

void TOvcSelectionList::SelectRange(int32_t col1, int32_t row1, int32_t col2, int32_t row2) {
  // Columns and rows are clamped to the grid; with rowCount_ 0, r1 > r2 and nothing is added.
  col1 = std::max(0, std::min(col1, col2)), col2 = std::min(colCount_ - 1, std::max(col1, col2));
  const int32_t r1 = std::max(0, std::min(row1, row2)), r2 = std::min(rowCount_ - 1, std::max(row1, row2));
  if (r1 > r2) return;
  for (int32_t c = col1; c <= col2; ++c) AddRange(c, r1, r2);
}

void TOvcSelectionList::DeselectRange(int32_t col1, int32_t row1, int32_t col2, int32_t row2) {
  col1 = std::max(0, std::min(col1, col2)), col2 = std::min(colCount_ - 1, std::max(col1, col2));
  // Rows are not clamped here; RemoveRange handles any bounds.
  const int32_t r1 = std::min(row1, row2), r2 = std::max(row1, row2);
  for (int32_t c = col1; c <= col2; ++c) RemoveRange(c, r1, r2);
}

void TOvcSelectionList::SelectAll() {
  // The pending rectangle is dropped and each column becomes one full range.
  pendingEmpty_ = true;
  for (int32_t c = 0; c < colCount_; ++c) {
    lists_[static_cast<size_t>(c)].reset();
    if (rowCount_ > 0) AddRange(c, 0, rowCount_ - 1);
  }
}

void TOvcSelectionList::Clear() {
  for (auto& l : lists_) l.reset();
  pendingEmpty_ = true;
}

bool TOvcSelectionList::HasSelection() const {
  // A non-empty pending rectangle counts as a selection even when it deselects.
  if (!pendingEmpty_) return true;
  return std::any_of(lists_.begin(), lists_.end(), [](const auto& l) { return l != nullptr; });
}

bool TOvcSelectionList::IsSelected(int32_t row, int32_t col) const {
  if (!InRange(row, col)) return false;
  // Inside its area the pending rectangle overrides the committed lists, so an unfinished drag
  // shows its effect before Commit.
  if (!pendingEmpty_ && row >= pRow1_ && row <= pRow2_ && col >= pCol1_ && col <= pCol2_) return pendingSelects_;
  const auto& l = lists_[static_cast<size_t>(col)];
  if (!l) return false;
  // Finds the first range ending at or after row; the row is selected when that range starts at or
  // before it.
  auto it = std::lower_bound(l->begin(), l->end(), row, [](const Range& r, int32_t x) { return r.Last < x; });
  return it != l->end() && it->First <= row;
}

void TOvcSelectionList::Iterate(const std::function<bool(int32_t, int32_t, int32_t)>& callback) {
  // The pending rectangle is committed first. Ranges are reported as (first row, column, last
  // row), column by column, until the callback answers false.
  Commit();
  for (int32_t c = 0; c < colCount_; ++c) {
    const auto& l = lists_[static_cast<size_t>(c)];
    if (!l) continue;
    for (const Range& r : *l)
      if (!callback(r.First, c, r.Last)) return;
  }
}

std::vector<TOvcSelectionList::Range> TOvcSelectionList::RangesOf(int32_t col) const {
  if (col < 0 || col >= colCount_ || !lists_[static_cast<size_t>(col)]) return {};
  return *lists_[static_cast<size_t>(col)];
}

}  // namespace controls
