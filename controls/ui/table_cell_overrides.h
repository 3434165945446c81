// The data table's per-cell overrides: for single cells, an access, alignment, colour,
// font or cell component that replaces what the column, the table or the cell itself
// would give. Stored in a sparse array by row whose items are sparse arrays by column,
// so a table of 320,000 rows pays only for the cells that have an override.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "controls/sparse_array.h"
#include "controls/table_rows.h"
#include "controls/ui/table_types.h"

namespace controls {

class TOvcBaseTableCell;

struct TOvcCellOverride {
  TOvcTblAccess Access = TOvcTblAccess::otxDefault;
  TOvcTblAdjust Adjust = TOvcTblAdjust::otaDefault;
  platform::TColor Color = kNoColor;
  std::unique_ptr<platform::TFont> Font;
  TOvcBaseTableCell* Cell = nullptr;
  bool Empty() const {
    return Access == TOvcTblAccess::otxDefault && Adjust == TOvcTblAdjust::otaDefault && Color == kNoColor &&
           !Font && Cell == nullptr;
  }
};

class TOvcTableCells {
 public:
  using ChangeHandler = std::function<void(int32_t row, int32_t col, TOvcTblActions action)>;

  TOvcTableCells() = default;
  ~TOvcTableCells();
  TOvcTableCells(const TOvcTableCells&) = delete;
  TOvcTableCells& operator=(const TOvcTableCells&) = delete;

  // The override of a cell, or null when it has none.
  const TOvcCellOverride* Find(int32_t row, int32_t col) const;
  TOvcBaseTableCell* Cell(int32_t row, int32_t col) const;
  int32_t Count() const { return count_; }

  // Setters: a value equal to "no override" clears that part; a record left empty goes.
  void SetAccess(int32_t row, int32_t col, TOvcTblAccess a);
  void SetAdjust(int32_t row, int32_t col, TOvcTblAdjust a);
  void SetColor(int32_t row, int32_t col, platform::TColor c);
  void SetFont(int32_t row, int32_t col, const platform::TFont* f);
  // The cell's reference count follows (AddRef / Release).
  void SetCell(int32_t row, int32_t col, TOvcBaseTableCell* cell);
  void ResetCell(int32_t row, int32_t col);

  // Row and column maintenance: nothing when there is no override.
  void InsertRow(int32_t row);
  void DeleteRow(int32_t row);
  void ExchangeRows(int32_t a, int32_t b);
  void InsertCol(int32_t col);
  void DeleteCol(int32_t col);
  void ExchangeCols(int32_t a, int32_t b);
  // Drops every reference to a cell component that leaves the form.
  void CellRemoved(TOvcBaseTableCell* cell);
  void Clear();

  ChangeHandler OnChange;

 private:
  TOvcCellOverride& Ensure(int32_t row, int32_t col);
  void DropIfEmpty(int32_t row, int32_t col);
  void FreeRow(TOvcSparseArray* cols);
  void Changed(int32_t r, int32_t c, TOvcTblActions a) {
    if (OnChange) OnChange(r, c, a);
  }
  template <class F>
  void ForEachRow(F f) const {
    rows_.ForAll([&](int32_t r, void* p) { return f(r, static_cast<TOvcSparseArray*>(p)), true; }, false);
  }

  TOvcSparseArray rows_;
  int32_t count_ = 0;
};

}  // namespace controls
