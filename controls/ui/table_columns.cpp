/*
 * Keeps the table's ordered column list (width, hidden flag, default cell) and reports each change
 * through Changed with the affected indexes and an action. Default cells are counted: Adopt binds
 * a free cell to this table and adds a reference, and Drop releases one. So a slot holding a cell
 * holds one reference, given back on replace, delete, clear or destruction. A cell bound to
 * another table is refused. Cell names read from a layout wait in pending_, by column index, until
 * ResolvePendingCellNames turns them into cells.
 */
#include "controls/ui/table_columns.h"

#include <cmath>
#include <utility>

#include "controls/ui/table_cells.h"

namespace controls {

// Releases every held cell without sending a change notice.
TOvcTableColumns::~TOvcTableColumns() {
  for (TOvcTableColumn& c : list_) Drop(c.DefaultCell);
}

// Null passes, so an empty slot can always be set; a cell passes only when unbound or bound to
// this table.
bool TOvcTableColumns::Accepts(const TOvcBaseTableCell* cell) const {
  return cell == nullptr || cell->Table() == nullptr || cell->Table() == table_;
}

void TOvcTableColumns::Adopt(TOvcBaseTableCell* cell) {
  if (cell == nullptr) return;
  if (cell->Table() == nullptr && table_ != nullptr) cell->SetTable(table_);
  cell->AddRef();
}

void TOvcTableColumns::Drop(TOvcBaseTableCell* cell) {
  if (cell != nullptr) cell->Release();
}

void TOvcTableColumns::Append(const TOvcTableColumn& column) {
  // Reaching maxColumns_ is reported through TableError before anything is copied or adopted.
  if (Count() >= maxColumns_) TableError(SCTableMaxColumns);
  TOvcTableColumn c = column;
  // A cell bound to another table is not an error here: the column is added without a default
  // cell.
  if (!Accepts(c.DefaultCell)) c.DefaultCell = nullptr;
  Adopt(c.DefaultCell);
  list_.push_back(c);
  Changed(Count() - 1, -1, TOvcTblActions::taInsert);
}

void TOvcTableColumns::Clear() {
  for (TOvcTableColumn& c : list_) Drop(c.DefaultCell);
  list_.clear();
  // Pending names go too, so none binds to a column added later.
  pending_.clear();
  Changed(-1, -1, TOvcTblActions::taAll);
}

void TOvcTableColumns::Delete(int32_t index) {
  if (!InRange(index)) return;
  Drop(list_[static_cast<size_t>(index)].DefaultCell);
  list_.erase(list_.begin() + index);
  // pending_ can be shorter than list_; erasing the same index keeps the names lined up with the
  // columns after it.
  if (static_cast<size_t>(index) < pending_.size()) pending_.erase(pending_.begin() + index);
  Changed(index, -1, TOvcTblActions::taDelete);
}

void TOvcTableColumns::Exchange(int32_t index1, int32_t index2) {
  if (!InRange(index1) || !InRange(index2) || index1 == index2) return;
  std::swap(list_[static_cast<size_t>(index1)], list_[static_cast<size_t>(index2)]);
  Changed(index1, index2, TOvcTblActions::taExchange);
}

TOvcTableColumn* TOvcTableColumns::Column(int32_t index) {
  return InRange(index) ? &list_[static_cast<size_t>(index)] : nullptr;
}

const TOvcTableColumn* TOvcTableColumns::Column(int32_t index) const {
  return InRange(index) ? &list_[static_cast<size_t>(index)] : nullptr;
}

// Shrinks from the end and grows with default columns, one Delete or Append (and one notice) per
// step.
void TOvcTableColumns::SetCount(int32_t n) {
  if (n < 0) return;
  while (Count() > n) Delete(Count() - 1);
  while (Count() < n) Append(TOvcTableColumn{});
}

TOvcBaseTableCell* TOvcTableColumns::DefaultCell(int32_t index) const {
  return InRange(index) ? list_[static_cast<size_t>(index)].DefaultCell : nullptr;
}

bool TOvcTableColumns::SetDefaultCell(int32_t index, TOvcBaseTableCell* cell) {
  if (!InRange(index) || !Accepts(cell)) return false;
  TOvcBaseTableCell*& slot = list_[static_cast<size_t>(index)].DefaultCell;
  // Without this early return, Drop could release the last reference and detach the cell before
  // Adopt re-added it.
  if (slot == cell) return true;
  Drop(slot);
  slot = cell;
  Adopt(cell);
  Changed(index, -1, TOvcTblActions::taSingle);
  return true;
}

int32_t TOvcTableColumns::Width(int32_t index) const {
  return InRange(index) ? list_[static_cast<size_t>(index)].Width : 0;
}

void TOvcTableColumns::SetWidth(int32_t index, int32_t width) {
  if (!InRange(index) || list_[static_cast<size_t>(index)].Width == width) return;
  list_[static_cast<size_t>(index)].Width = width;
  Changed(index, -1, TOvcTblActions::taSingle);
}

bool TOvcTableColumns::Hidden(int32_t index) const {
  return InRange(index) && list_[static_cast<size_t>(index)].Hidden;
}

void TOvcTableColumns::SetHidden(int32_t index, bool hidden) {
  if (!InRange(index) || list_[static_cast<size_t>(index)].Hidden == hidden) return;
  list_[static_cast<size_t>(index)].Hidden = hidden;
  Changed(index, -1, TOvcTblActions::taSingle);
}

void TOvcTableColumns::ChangeScale(int32_t m, int32_t d) {
  // Widths scale by m / d rounded to nearest: m 3, d 2, width 65 gives 97.5, stored as 98.
  if (d <= 0 || m <= 0 || m == d) return;
  for (TOvcTableColumn& c : list_)
    c.Width = static_cast<int32_t>(std::lround(static_cast<double>(m) * c.Width / d));
  Changed(-1, -1, TOvcTblActions::taAll);
}

// Clears every slot holding the cell without Release, sending one notice per cleared column.
void TOvcTableColumns::CellRemoved(TOvcBaseTableCell* cell) {
  if (cell == nullptr) return;
  for (size_t i = 0; i < list_.size(); ++i)
    if (list_[i].DefaultCell == cell) {
      list_[i].DefaultCell = nullptr;
      Changed(static_cast<int32_t>(i), -1, TOvcTblActions::taSingle);
    }
}

void TOvcTableColumns::ResolvePendingCellNames(const std::function<TOvcBaseTableCell*(const std::string&)>& find) {
  // The names are taken out and the member cleared, since a moved-from vector's contents are
  // unspecified. Names past the last column are dropped, and an empty name or one find cannot
  // match leaves the slot as it is.
  std::vector<std::string> names = std::move(pending_);
  pending_.clear();
  for (size_t i = 0; i < names.size() && i < list_.size(); ++i)
    if (!names[i].empty())
      if (TOvcBaseTableCell* cell = find(names[i])) SetDefaultCell(static_cast<int32_t>(i), cell);
}

}  // namespace controls
