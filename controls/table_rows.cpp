// The table's row settings (see table_rows.h).
#include "controls/table_rows.h"

#include <cmath>

#include "controls/component_strings.h"

namespace controls {

void TableError(uint16_t ident) { throw EOvcTable(GetComponentString(ident)); }

TOvcTableRows::TOvcTableRows() = default;

// Records are created here and handed to the sparse array as raw pointers, so each one is deleted
// here.
TOvcTableRows::~TOvcTableRows() {
  records_.ForAll(
      [](int32_t, void* item) {
        delete static_cast<RowRecord*>(item);
        return true;
      },
      false);
}

// Valid rows are 0 to limit_ - 1; any other row raises SCTableRowOutOfBounds through TableError.
void TOvcTableRows::Check(int32_t row) const {
  if (row < 0 || row >= limit_) TableError(SCTableRowOutOfBounds);
}

// Rows at or past the sparse array's capacity never hold a record and read as default.
TOvcTableRows::RowRecord* TOvcTableRows::Record(int32_t row) const {
  if (row >= TOvcSparseArray::kMaxItems) return nullptr;
  return static_cast<RowRecord*>(records_.Items(row));
}

// Every record is deleted before the array is emptied and the special count reset.
void TOvcTableRows::Clear() {
  records_.ForAll(
      [](int32_t, void* item) {
        delete static_cast<RowRecord*>(item);
        return true;
      },
      false);
  records_.Clear();
  count_ = 0;
  Changed(0, 0, TOvcTblActions::taAll);
}

void TOvcTableRows::Exchange(int32_t row1, int32_t row2) {
  Check(row1);
  Check(row2);
  // Rows past the sparse array's capacity pass the check but change nothing and report nothing.
  if (row1 >= TOvcSparseArray::kMaxItems || row2 >= TOvcSparseArray::kMaxItems) return;
  records_.Exchange(row1, row2);
  Changed(row1, row2, TOvcTblActions::taExchange);
}

void TOvcTableRows::GetRow(int32_t row, int32_t& height, bool& hidden) const {
  Check(row);
  const RowRecord* r = Record(row);
  // A stored height of -1 means the current default, so a later SetDefaultHeight changes such rows
  // too.
  height = (r == nullptr || r->Height == -1) ? defaultHeight_ : r->Height;
  hidden = r != nullptr && r->Hidden;
}

int32_t TOvcTableRows::Height(int32_t row) const {
  int32_t h = 0;
  bool hidden = false;
  GetRow(row, h, hidden);
  return h;
}

bool TOvcTableRows::Hidden(int32_t row) const {
  int32_t h = 0;
  bool hidden = false;
  GetRow(row, h, hidden);
  return hidden;
}

bool TOvcTableRows::RowIsSpecial(int32_t row) const {
  Check(row);
  return Record(row) != nullptr;
}

void TOvcTableRows::ResetRow(int32_t row) {
  Check(row);
  RowRecord* r = Record(row);
  if (r == nullptr) return;
  records_.Put(row, nullptr);
  delete r;
  --count_;
  Changed(row, 0, TOvcTblActions::taSingle);
}

void TOvcTableRows::SetRow(int32_t row, int32_t height, bool hidden) {
  Check(row);
  if (row >= TOvcSparseArray::kMaxItems) return;
  // With the default at 30, SetRow(r, 30, false) and SetRow(r, 0, false) both remove the record,
  // so only rows that differ are stored.
  if (height < 1 || height == defaultHeight_) height = -1;
  if (height == -1 && !hidden) {
    ResetRow(row);
    return;
  }
  RowRecord* r = Record(row);
  if (r == nullptr) {
    // The unique_ptr holds the new record until Put has stored it; from then on the array owns it
    // and it counts in count_.
    auto fresh = std::make_unique<RowRecord>();
    records_.Put(row, fresh.get());
    r = fresh.release();
    ++count_;
  }
  r->Height = height;
  r->Hidden = hidden;
  Changed(row, 0, TOvcTblActions::taSingle);
}

void TOvcTableRows::SetHeight(int32_t row, int32_t height) { SetRow(row, height, Hidden(row)); }

void TOvcTableRows::SetHidden(int32_t row, bool hidden) {
  Check(row);
  const RowRecord* r = Record(row);
  // The record's own height is passed (-1 when there is none) rather than Height(row), so hiding a
  // row of default height does not freeze it at today's default.
  SetRow(row, r == nullptr ? -1 : r->Height, hidden);
}

void TOvcTableRows::SetDefaultHeight(int32_t h) {
  if (h < 1) return;
  defaultHeight_ = h;
  Changed(0, 0, TOvcTblActions::taAll);
}

void TOvcTableRows::SetLimit(int32_t n) {
  limit_ = n < 1 ? 1 : n;
  // Records of rows past the new limit are kept; Check simply refuses those rows until the limit
  // grows again.
  Changed(-2, 0, TOvcTblActions::taGeneral);
}

void TOvcTableRows::ChangeScale(int32_t m, int32_t d) {
  if (d == 0 || m == d) return;
  // Rounds to nearest: m = 4, d = 3 turns a default of 30 into 40 and a height of 25 into 33.
  // Records at -1 stay there and follow the new default.
  auto scale = [&](int32_t v) { return static_cast<int32_t>(std::lround(static_cast<double>(m) * v / d)); };
  defaultHeight_ = scale(defaultHeight_);
  records_.ForAll(
      [&](int32_t, void* item) {
        auto* r = static_cast<RowRecord*>(item);
        if (r->Height != -1) r->Height = scale(r->Height);
        return true;
      },
      false);
  Changed(0, 0, TOvcTblActions::taAll);
}

}  // namespace controls
