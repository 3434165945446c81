// Two helpers of the data table: TOvcCellArray, the sorted set of (row, column) cells
// waiting to be repainted, and TOvcSelectionList, the selected cells as per-column lists
// of row ranges plus one pending rectangle that follows a selection being extended.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace controls {

struct TOvcCellNum {
  int32_t Row = 0;
  int32_t Col = 0;
  friend bool operator==(const TOvcCellNum&, const TOvcCellNum&) = default;
  friend auto operator<=>(const TOvcCellNum&, const TOvcCellNum&) = default;
};

class TOvcCellArray {
 public:
  static constexpr int kGrowBy = 128;

  // Sorted by row, then column; a pair already held is not added again.
  void AddCell(int32_t row, int32_t col);
  bool DeleteCell(int32_t row, int32_t col);
  // The pair at `index`, (0, 0) out of range.
  TOvcCellNum GetCell(int index) const;
  int Count() const { return static_cast<int>(cells_.size()); }
  int Capacity() const { return static_cast<int>(cells_.capacity()); }
  void MarkAll() { wholeArea_ = true; }
  bool WholeArea() const { return wholeArea_; }
  bool IsEmpty() const { return cells_.empty() && !wholeArea_; }
  void Clear();
  // The union of both arrays (the whole-area flag too).
  void Merge(const TOvcCellArray& other);
  const std::vector<TOvcCellNum>& Cells() const { return cells_; }

 private:
  std::vector<TOvcCellNum> cells_;
  bool wholeArea_ = false;
};

class TOvcSelectionList {
 public:
  struct Range {
    int32_t First;
    int32_t Last;
  };

  TOvcSelectionList(int32_t colCount, int32_t rowCount);

  // Negative counts are ignored; fewer columns drop the lists of the removed ones.
  void SetColCount(int32_t n);
  void SetRowCount(int32_t n);
  int32_t ColCount() const { return colCount_; }
  int32_t RowCount() const { return rowCount_; }

  // Anchor and corner on the cell; without `keep` everything is dropped first, with it
  // the pending rectangle is committed first.
  void StartAt(int32_t row, int32_t col, bool keep);
  // The corner moves; the rectangle from anchor to corner selects or deselects.
  void ExtendTo(int32_t row, int32_t col, bool select);
  void SelectRange(int32_t col1, int32_t row1, int32_t col2, int32_t row2);
  void DeselectRange(int32_t col1, int32_t row1, int32_t col2, int32_t row2);
  void SelectAll();
  void Clear();
  bool HasSelection() const;
  bool IsSelected(int32_t row, int32_t col) const;
  // Commits the pending rectangle, then calls `callback(firstRow, col, lastRow)` for each
  // range until it answers false.
  void Iterate(const std::function<bool(int32_t firstRow, int32_t col, int32_t lastRow)>& callback);
  // The ranges of a column (tests).
  std::vector<Range> RangesOf(int32_t col) const;
  TOvcCellNum Anchor() const { return anchor_; }
  TOvcCellNum Corner() const { return corner_; }
  bool Pending() const { return !pendingEmpty_; }

 private:
  bool InRange(int32_t row, int32_t col) const { return row >= 0 && row < rowCount_ && col >= 0 && col < colCount_; }
  void Commit();
  void AddRange(int32_t col, int32_t first, int32_t last);
  void RemoveRange(int32_t col, int32_t first, int32_t last);

  int32_t colCount_;
  int32_t rowCount_;
  std::vector<std::unique_ptr<std::vector<Range>>> lists_;  // per column, null when empty
  TOvcCellNum anchor_, corner_;
  int32_t pCol1_ = 0, pCol2_ = 0, pRow1_ = 0, pRow2_ = 0;
  bool pendingSelects_ = true;
  bool pendingEmpty_ = true;
};

}  // namespace controls
