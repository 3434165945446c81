// The aisle and store data: for each grocery item, in which aisle up to five stores keep
// it and at what price. Held as a grid of 12 text columns, row 0 the headings:
//
//   column 0          item (ingredient) name            heading of the item column
//   column 1          item number of the linked nutrient item
//   column 2k         aisle of the item in store k (1..5)   row 0: the store's name
//   column 2k + 1     price of the item in store k          row 0: "Price"
//
// A store exists when its row-0 cell is not blank. The grid lives in "aisle.lst" in the
// data folder, one line per row, heading row first, in one of two forms:
//
//   caret form (written and read)  the 12 cells in column order, each trimmed, separated by
//                                  "^" (11 separators, none after the last cell)
//   fixed form (read only: a line  padded to 200 characters; column 0 = characters 1-40,
//   without any "^")               column 1 = 41-45, columns 2..11 = 15 characters each
//                                  from character 46; each cell trimmed
//
// A line whose first cell is blank (an item whose name was cleared) is read like the
// others: its link, aisles and prices stay in its row and are written back.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "planning/caret_fields.h"

namespace planning {

inline constexpr int kAisleColumns = 12;
inline constexpr int kItemColumn = 0;
inline constexpr int kLinkColumn = 1;
inline constexpr int kStoreCount = 5;
inline constexpr char kAisleSeparator = kFieldSeparator;
inline constexpr std::size_t kStoreNameLength = 15;
inline constexpr const char* kAisleFileName = "aisle.lst";
inline constexpr const char* kPriceHeading = "Price";

// The widths of the fixed form, which are also the widths the cells are edited with.
inline constexpr std::size_t kItemWidth = 40;
inline constexpr std::size_t kLinkWidth = 5;
inline constexpr std::size_t kStoreCellWidth = 15;
inline constexpr std::size_t kFixedLineWidth = 200;
// How many rows a load starts with and grows by.
inline constexpr int kStartRows = 1000;
inline constexpr int kGrowRows = 250;
// The heading row and one item row.
inline constexpr int kLeastShownRows = 2;
// The headings line put first into an empty aisle list.
inline constexpr const char* kAisleHeadingLine = "Item Name^Nutri^^^^^^^^^^";

using AisleRow = std::array<std::string, kAisleColumns>;

// The column of store k's aisles (2k) and prices (2k + 1).
constexpr int AisleColumnOf(int store) { return 2 * store; }

// The 12 cells of one line of "aisle.lst", in whichever form it is written.
AisleRow ParseAisleLine(std::string_view line);
// The line of one row in the caret form.
std::string FormatAisleLine(const AisleRow& row);

// Reported while a load grows the grid; a failure of that kind leaves the rows read so far.
struct AisleLoadTrouble {
  bool GrowFailed = false;   // "expanding aisle memory"
  bool OtherFailed = false;  // "initializing aisle data"
};

class AisleGrid {
 public:
  AisleGrid();

  int RowCount() const { return int(rows_.size()); }
  // Grows with empty rows or drops rows at the end; at least the heading row stays.
  void SetRowCount(int count);
  // A table over the grid keeps row 0 as its heading row and always has a row below it,
  // so a grid of the heading row alone gets one empty item row: the table's rows and the
  // grid's stay the same rows.
  void EnsureItemRow();
  const std::string& Cell(int column, int row) const { return rows_.at(size_t(row)).at(size_t(column)); }
  // Stores a cell's text; a "^" in it would split the row when written, so it becomes a
  // blank.
  void SetCell(int column, int row, std::string_view text);
  const AisleRow& Row(int row) const { return rows_.at(size_t(row)); }

  // Replaces the whole grid by the lines (row i from line i). Without lines the grid is the
  // heading row of kAisleHeadingLine, ready for the store commands.
  AisleLoadTrouble Load(const std::vector<std::string>& lines);
  // Every row in the caret form, row 0 first; a blank first heading is written as the one
  // of kAisleHeadingLine, so that the heading row, and its stores, read back.
  std::vector<std::string> Lines() const;

  // Stores: numbered 1..kStoreCount.
  std::string StoreName(int store) const;
  // The first store number whose heading is blank, 0 when all five are taken.
  int FreeStore() const;
  // The store whose name equals `name`, both trimmed and cut to 15 characters, without
  // regard to case; 0 for none.
  int FindStore(std::string_view name) const;
  // Names store k (the name in capitalised words, cut to 15) and heads its price column.
  void PutStore(int store, std::string_view name);
  // Removes store k: the stores to its right move one pair to the left in every row and the
  // freed pair is emptied.
  void DeleteStore(int store);

  // Orders the item rows by item name, then the link, then the store cells (as the fixed
  // form lays them out, without letter case; equal rows keep their order). Rows move whole;
  // blank rows go to the end.
  void Sort();

  // An empty row at `row` (the rows from there move down) / the row removed.
  void InsertRow(int row);
  void DeleteRow(int row);

 private:
  std::vector<AisleRow> rows_;
};

}  // namespace planning
