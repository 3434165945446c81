// The data table's columns: width, hidden flag and default cell of each column, in column
// order. Every change goes to one change handler (the table) with its action: a single
// column's property, an insertion at the end, a deletion, an exchange or the whole list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controls/table_rows.h"

namespace controls {

class TOvcBaseTableCell;
class TOvcTable;

class TOvcTableColumn {
 public:
  static constexpr int32_t kDefaultWidth = 150;
  int32_t Width = kDefaultWidth;
  bool Hidden = false;
  TOvcBaseTableCell* DefaultCell = nullptr;
};


class TOvcTableColumns {
 public:
  static constexpr int32_t kMaxColumns = 134217727;
  // col, -1 and the action (taSingle, taInsert, taDelete, taExchange, taAll).
  using ChangeHandler = std::function<void(int32_t col1, int32_t col2, TOvcTblActions action)>;

  // `maxColumns` lowers the limit for callers (and tests) that need a smaller one.
  explicit TOvcTableColumns(TOvcTable* table, int32_t maxColumns = kMaxColumns)
      : table_(table), maxColumns_(maxColumns) {}
  ~TOvcTableColumns();
  TOvcTableColumns(const TOvcTableColumns&) = delete;
  TOvcTableColumns& operator=(const TOvcTableColumns&) = delete;

  // Raises EOvcTable "has maximum number of columns already" when the list is full; the
  // column's default cell is adopted as by SetDefaultCell (refused when it serves another table).
  void Append(const TOvcTableColumn& column);
  void Clear();
  void Delete(int32_t index);
  void Exchange(int32_t index1, int32_t index2);
  // Null (0, nothing) for an index out of range.
  TOvcTableColumn* Column(int32_t index);
  const TOvcTableColumn* Column(int32_t index) const;
  int32_t Count() const { return static_cast<int32_t>(list_.size()); }
  // Appends columns of the default width or deletes from the end.
  void SetCount(int32_t n);
  TOvcBaseTableCell* DefaultCell(int32_t index) const;
  // Accepts null, a cell without table or a cell of this table; answers whether it was taken.
  bool SetDefaultCell(int32_t index, TOvcBaseTableCell* cell);
  int32_t Width(int32_t index) const;
  void SetWidth(int32_t index, int32_t width);
  bool Hidden(int32_t index) const;
  void SetHidden(int32_t index, bool hidden);
  // Every width becomes m * width / d, rounded (the form is scaled); one taAll report.
  void ChangeScale(int32_t m, int32_t d);
  // A cell component leaves the form: every column using it forgets it.
  void CellRemoved(TOvcBaseTableCell* cell);

  // Default-cell names read from a form ("form.cell" or "cell"), by column index, resolved
  // once the form has loaded; `find` answers the cell of a name or null.
  void SetPendingCellNames(std::vector<std::string> names) { pending_ = std::move(names); }
  void ResolvePendingCellNames(const std::function<TOvcBaseTableCell*(const std::string&)>& find);

  // Plain iteration for the table's geometry.
  std::vector<TOvcTableColumn>::iterator begin() { return list_.begin(); }
  std::vector<TOvcTableColumn>::iterator end() { return list_.end(); }
  std::vector<TOvcTableColumn>::const_iterator begin() const { return list_.begin(); }
  std::vector<TOvcTableColumn>::const_iterator end() const { return list_.end(); }
  TOvcTableColumn& operator[](size_t i) { return list_[i]; }
  const TOvcTableColumn& operator[](size_t i) const { return list_[i]; }

  ChangeHandler OnChange;

 private:
  bool InRange(int32_t i) const { return i >= 0 && i < Count(); }
  void Changed(int32_t a, int32_t b, TOvcTblActions act) {
    if (OnChange) OnChange(a, b, act);
  }
  bool Accepts(const TOvcBaseTableCell* cell) const;
  void Adopt(TOvcBaseTableCell* cell);
  static void Drop(TOvcBaseTableCell* cell);

  TOvcTable* table_;
  int32_t maxColumns_;
  std::vector<TOvcTableColumn> list_;
  std::vector<std::string> pending_;
};

}  // namespace controls
