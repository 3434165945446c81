// Per-cell overrides of the data table (see table_cell_overrides.h).
#include "controls/ui/table_cell_overrides.h"

#include "controls/ui/table_cells.h"

namespace controls {

using namespace platform;

namespace {
// Casts the column array's item to its override record; null when that column has no override in
// the row.
TOvcCellOverride* At(const TOvcSparseArray& cols, int32_t col) {
  return static_cast<TOvcCellOverride*>(cols.Items(col));
}
}  // namespace

TOvcTableCells::~TOvcTableCells() { Clear(); }

// Releases each record's cell reference, deletes the record and lowers count_ once per record,
// then deletes the column array itself. The caller must unlink `cols` from rows_ or clear rows_,
// or rows_ would keep a dangling pointer.
void TOvcTableCells::FreeRow(TOvcSparseArray* cols) {
  cols->ForAll(
      [&](int32_t, void* p) {
        auto* o = static_cast<TOvcCellOverride*>(p);
        if (o->Cell != nullptr) o->Cell->Release();
        delete o;
        --count_;
        return true;
      },
      false);
  delete cols;
}

// Frees every row's records through FreeRow and only then empties the row array, since FreeRow
// needs the arrays rows_ still points to.
void TOvcTableCells::Clear() {
  ForEachRow([&](int32_t, TOvcSparseArray* cols) { FreeRow(cols); });
  rows_.Clear();
  count_ = 0;
}

// Returns early while there are no overrides, so a table without any never searches the arrays.
// Indexes outside 0 to kMaxItems - 1 give null instead of reaching the sparse arrays.
const TOvcCellOverride* TOvcTableCells::Find(int32_t row, int32_t col) const {
  if (count_ == 0 || row < 0 || row >= TOvcSparseArray::kMaxItems || col < 0 || col >= TOvcSparseArray::kMaxItems)
    return nullptr;
  const auto* cols = static_cast<const TOvcSparseArray*>(rows_.Items(row));
  return cols == nullptr ? nullptr : At(*cols, col);
}

TOvcBaseTableCell* TOvcTableCells::Cell(int32_t row, int32_t col) const {
  const TOvcCellOverride* o = Find(row, col);
  return o == nullptr ? nullptr : o->Cell;
}

// Creates the row's column array and the cell's record on demand. Each one stays in a unique_ptr
// until Put has stored it, so a Put that throws frees it. count_ counts records, not rows.
TOvcCellOverride& TOvcTableCells::Ensure(int32_t row, int32_t col) {
  auto* cols = static_cast<TOvcSparseArray*>(rows_.Items(row));
  if (cols == nullptr) {
    auto fresh = std::make_unique<TOvcSparseArray>();
    rows_.Put(row, fresh.get());
    cols = fresh.release();
  }
  TOvcCellOverride* o = At(*cols, col);
  if (o == nullptr) {
    auto fresh = std::make_unique<TOvcCellOverride>();
    cols->Put(col, fresh.get());
    o = fresh.release();
    ++count_;
  }
  return *o;
}

// Takes out a record whose parts are all back at "no override", and the row's column array once it
// holds no record. This keeps Find, Count and the early returns of the row and column methods
// limited to real overrides.
void TOvcTableCells::DropIfEmpty(int32_t row, int32_t col) {
  auto* cols = static_cast<TOvcSparseArray*>(rows_.Items(row));
  if (cols == nullptr) return;
  TOvcCellOverride* o = At(*cols, col);
  if (o == nullptr || !o->Empty()) return;
  cols->Put(col, nullptr);
  delete o;
  --count_;
  if (cols->ActiveCount() == 0) {
    rows_.Put(row, nullptr);
    delete cols;
  }
}

// Each setter uses the same pattern: Ensure creates the record, the part is stored, and
// DropIfEmpty removes the record again when the value was "no override". Setting a default on a
// cell without an override therefore leaves nothing behind but still reports the change.
void TOvcTableCells::SetAccess(int32_t row, int32_t col, TOvcTblAccess a) {
  Ensure(row, col).Access = a;
  DropIfEmpty(row, col);
  Changed(row, col, TOvcTblActions::taSingle);
}

void TOvcTableCells::SetAdjust(int32_t row, int32_t col, TOvcTblAdjust a) {
  Ensure(row, col).Adjust = a;
  DropIfEmpty(row, col);
  Changed(row, col, TOvcTblActions::taSingle);
}

void TOvcTableCells::SetColor(int32_t row, int32_t col, TColor c) {
  Ensure(row, col).Color = c;
  DropIfEmpty(row, col);
  Changed(row, col, TOvcTblActions::taSingle);
}

// Copies the font, so the record owns its own TFont; a null font clears only the font part.
void TOvcTableCells::SetFont(int32_t row, int32_t col, const TFont* f) {
  Ensure(row, col).Font = f != nullptr ? std::make_unique<TFont>(*f) : nullptr;
  DropIfEmpty(row, col);
  Changed(row, col, TOvcTblActions::taSingle);
}

// Setting the cell it already has only drops the record Ensure may have just made, with no change
// reported. Otherwise the old cell is released before the new one is stored and AddRef'd, so each
// cell's count matches the records that hold it.
void TOvcTableCells::SetCell(int32_t row, int32_t col, TOvcBaseTableCell* cell) {
  TOvcCellOverride& o = Ensure(row, col);
  if (o.Cell == cell) return DropIfEmpty(row, col);
  if (o.Cell != nullptr) o.Cell->Release();
  o.Cell = cell;
  if (cell != nullptr) cell->AddRef();
  DropIfEmpty(row, col);
  Changed(row, col, TOvcTblActions::taSingle);
}

// Returns without a change when the cell has no override, so Ensure never creates a record here.
// Otherwise it releases the cell and returns every part to its default, which makes DropIfEmpty
// remove the record.
void TOvcTableCells::ResetCell(int32_t row, int32_t col) {
  if (Find(row, col) == nullptr) return;
  TOvcCellOverride& o = Ensure(row, col);
  if (o.Cell != nullptr) o.Cell->Release();
  o = TOvcCellOverride{};
  DropIfEmpty(row, col);
  Changed(row, col, TOvcTblActions::taSingle);
}

// A col of -1 in the change reports the whole row.
void TOvcTableCells::InsertRow(int32_t row) {
  if (count_ == 0) return;
  rows_.Insert(row, nullptr);
  Changed(row, -1, TOvcTblActions::taInsert);
}

// Unlinks the row's column array before freeing it, then deletes the row's slot itself.
void TOvcTableCells::DeleteRow(int32_t row) {
  if (count_ == 0) return;
  if (auto* cols = static_cast<TOvcSparseArray*>(rows_.Items(row))) {
    rows_.Put(row, nullptr);
    FreeRow(cols);
  }
  rows_.Delete(row);
  Changed(row, -1, TOvcTblActions::taDelete);
}

void TOvcTableCells::ExchangeRows(int32_t a, int32_t b) {
  if (count_ == 0) return;
  rows_.Exchange(a, b);
  Changed(a, b, TOvcTblActions::taExchange);
}

void TOvcTableCells::InsertCol(int32_t col) {
  if (count_ == 0) return;
  ForEachRow([&](int32_t, TOvcSparseArray* cols) { cols->Insert(col, nullptr); });
  Changed(-1, col, TOvcTblActions::taInsert);
}

// Rows left without a record are collected and their arrays freed only after the walk, so rows_ is
// not changed while ForAll is still going through it.
void TOvcTableCells::DeleteCol(int32_t col) {
  if (count_ == 0) return;
  std::vector<int32_t> emptied;
  ForEachRow([&](int32_t r, TOvcSparseArray* cols) {
    if (TOvcCellOverride* o = At(*cols, col)) {
      cols->Put(col, nullptr);
      if (o->Cell != nullptr) o->Cell->Release();
      delete o;
      --count_;
    }
    cols->Delete(col);
    if (cols->ActiveCount() == 0) emptied.push_back(r);
  });
  for (int32_t r : emptied) {
    delete static_cast<TOvcSparseArray*>(rows_.Items(r));
    rows_.Put(r, nullptr);
  }
  Changed(-1, col, TOvcTblActions::taDelete);
}

void TOvcTableCells::ExchangeCols(int32_t a, int32_t b) {
  if (count_ == 0) return;
  ForEachRow([&](int32_t, TOvcSparseArray* cols) { cols->Exchange(a, b); });
  Changed(-1, a, TOvcTblActions::taExchange);
}

// Collects every (row, col) holding the cell first and clears them afterwards, because DropIfEmpty
// can delete the column arrays the walk is still visiting.
void TOvcTableCells::CellRemoved(TOvcBaseTableCell* cell) {
  std::vector<std::pair<int32_t, int32_t>> hits;
  ForEachRow([&](int32_t r, TOvcSparseArray* cols) {
    cols->ForAll(
        [&](int32_t c, void* p) {
          if (static_cast<TOvcCellOverride*>(p)->Cell == cell) hits.emplace_back(r, c);
          return true;
        },
        false);
  });
  for (auto [r, c] : hits) {
    Ensure(r, c).Cell = nullptr;  // the cell is going: no Release on it
    DropIfEmpty(r, c);
  }
}

}  // namespace controls
