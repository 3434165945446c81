// The aisle and store grid (see aisle_grid.h).
#include "planning/aisle_grid.h"

#include <algorithm>
#include <new>

#include "platform/base/codepage.h"
#include "recipe/recipe_text.h"
#include "storage/util/shortstring.h"

namespace planning {

namespace {

constexpr std::size_t kFixedStoreStart = kItemWidth + kLinkWidth;  // 0-based character 45

std::size_t FixedStart(int column) {
  if (column == kItemColumn) return 0;
  if (column == kLinkColumn) return kItemWidth;
  // Store columns follow one another 15 characters apart: column 2 starts at 45, column 3 at 60,
  // column 11 at 45 + 9 * 15 = 180, so the last cell ends at 195, inside the 200-character line.
  return kFixedStoreStart + std::size_t(column - 2) * kStoreCellWidth;
}

std::size_t FixedWidth(int column) {
  if (column == kItemColumn) return kItemWidth;
  if (column == kLinkColumn) return kLinkWidth;
  return kStoreCellWidth;
}

bool IsBlank(std::string_view s) { return storage::TrimBlanks(s).empty(); }

// The row as one text of the fixed-form widths: what the sort compares.
std::string SortText(const AisleRow& row) {
  std::string text;
  // Padding each cell to its fixed width keeps one column's text from comparing against the next
  // column's, so "Egg" followed by blanks sorts ahead of "Eggplant".
  for (int c = 0; c < kAisleColumns; ++c) text += storage::PadRightTo(row[size_t(c)], int(FixedWidth(c)));
  return text;
}

bool RowBlank(const AisleRow& row) {
  return std::all_of(row.begin(), row.end(), [](const std::string& c) { return IsBlank(c); });
}

}  // namespace

AisleRow ParseAisleLine(std::string_view line) {
  AisleRow row;
  if (line.find(kAisleSeparator) == std::string_view::npos) {
    // Padding to 200 first lets every substr below read inside the line, so the columns a short
    // line lacks come out blank.
    const std::string padded = storage::PadRightTo(line, int(kFixedLineWidth));
    for (int c = 0; c < kAisleColumns; ++c)
      row[size_t(c)] = storage::TrimBlanks(std::string_view(padded).substr(FixedStart(c), FixedWidth(c)));
    return row;
  }
  std::size_t start = 0;
  for (int c = 0; c < kAisleColumns; ++c) {
    // The last column never looks for a separator, so any further "^" in the line stays inside
    // cell 11.
    const std::size_t sep = c + 1 < kAisleColumns ? line.find(kAisleSeparator, start) : std::string_view::npos;
    if (sep == std::string_view::npos) {
      row[size_t(c)] = storage::TrimBlanks(line.substr(std::min(start, line.size())));
      break;  // the last cell is the rest of the line; missing cells stay empty
    }
    row[size_t(c)] = storage::TrimBlanks(line.substr(start, sep - start));
    start = sep + 1;
  }
  return row;
}

std::string FormatAisleLine(const AisleRow& row) {
  std::string line;
  for (int c = 0; c < kAisleColumns; ++c) {
    if (c > 0) line += kAisleSeparator;
    line += storage::TrimBlanks(row[size_t(c)]);
  }
  return line;
}

AisleGrid::AisleGrid() : rows_(1) {}

void AisleGrid::SetRowCount(int count) { rows_.resize(size_t(std::max(count, 1))); }

void AisleGrid::EnsureItemRow() {
  // Only grows: a grid of two or more rows is left as it is.
  if (rows_.size() < size_t(kLeastShownRows)) rows_.resize(size_t(kLeastShownRows));
}

void AisleGrid::SetCell(int column, int row, std::string_view text) {
  rows_.at(size_t(row)).at(size_t(column)) = CaretFieldText(text);
}

AisleLoadTrouble AisleGrid::Load(const std::vector<std::string>& lines) {
  if (lines.empty()) {
    // Parsing the heading line gives row 0 as "Item Name", "Nutri" and ten empty cells, so no
    // store exists yet.
    rows_.assign(1, ParseAisleLine(kAisleHeadingLine));
    return {};
  }
  AisleLoadTrouble trouble;
  try {
    // Starts with 1000 rows and grows by 250 whenever line i falls past the end: a 1100-line file
    // grows once to 1250 rows and is then cut back to 1100.
    rows_.assign(size_t(kStartRows), AisleRow{});
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (rows_.size() <= i) {
        try {
          rows_.resize(rows_.size() + size_t(kGrowRows));
        } catch (const std::bad_alloc&) {
          trouble.GrowFailed = true;
          // When growing fails, rows_ holds exactly the i rows already filled, so the resize below
          // keeps those and drops the remaining lines.
          break;
        }
      }
      rows_[i] = ParseAisleLine(lines[i]);
    }
    // Cuts off the spare empty rows, keeping at least one row.
    rows_.resize(std::max<std::size_t>(std::min(lines.size(), rows_.size()), 1));
  } catch (const std::bad_alloc&) {
    trouble.OtherFailed = true;
    // A failure during assign may leave the grid empty; one row is put back so that row 0 can
    // always be read.
    if (rows_.empty()) rows_.resize(1);
  }
  return trouble;
}

std::vector<std::string> AisleGrid::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(rows_.size());
  for (const AisleRow& row : rows_) lines.push_back(FormatAisleLine(row));
  // Only the written line gets the heading text; row 0 in the grid keeps its blank item cell.
  if (IsBlank(rows_[0][kItemColumn])) {
    AisleRow heading = rows_[0];
    heading[kItemColumn] = ParseAisleLine(kAisleHeadingLine)[kItemColumn];
    lines[0] = FormatAisleLine(heading);
  }
  return lines;
}

std::string AisleGrid::StoreName(int store) const { return rows_[0][size_t(AisleColumnOf(store))]; }

int AisleGrid::FreeStore() const {
  for (int k = 1; k <= kStoreCount; ++k)
    if (IsBlank(StoreName(k))) return k;
  return 0;
}

int AisleGrid::FindStore(std::string_view name) const {
  // Both sides as a store name is used (trimmed, at most 15 characters): a longer name from
  // a hand-written file is still found, and a stray blank typed after a name does not count.
  const auto used = [](std::string_view s) {
    // Trims, cuts to 15 characters, then trims again so that a blank falling at the cut does not
    // count, and finally upper-cases.
    return platform::AnsiUpperCase(storage::TrimBlanks(storage::TrimBlanks(s).substr(0, kStoreNameLength)));
  };
  const std::string wanted = used(name);
  for (int k = 1; k <= kStoreCount; ++k)
    if (!IsBlank(StoreName(k)) && used(StoreName(k)) == wanted) return k;
  return 0;
}

void AisleGrid::PutStore(int store, std::string_view name) {
  const std::string capitalised = recipe::CapitalizeWords(storage::TrimBlanks(name));
  // SetCell also turns any "^" in the capitalised name into a blank.
  SetCell(AisleColumnOf(store), 0, std::string_view(capitalised).substr(0, kStoreNameLength));
  SetCell(AisleColumnOf(store) + 1, 0, kPriceHeading);
}

void AisleGrid::DeleteStore(int store) {
  // last walks right over the named stores: deleting store 2 of stores 1..4 copies 3 into 2 and 4
  // into 3, then clears 4. It stops at the first blank heading, so stores after a gap do not move.
  int last = store;
  while (last < kStoreCount && !IsBlank(StoreName(last + 1))) ++last;
  for (AisleRow& row : rows_) {
    for (int k = store; k < last; ++k) {
      row[size_t(AisleColumnOf(k))] = row[size_t(AisleColumnOf(k + 1))];
      row[size_t(AisleColumnOf(k) + 1)] = row[size_t(AisleColumnOf(k + 1) + 1)];
    }
    row[size_t(AisleColumnOf(last))].clear();
    row[size_t(AisleColumnOf(last) + 1)].clear();
  }
}

void AisleGrid::Sort() {
  struct Keyed {
    std::string key;
    AisleRow row;
  };
  std::vector<Keyed> items;
  for (std::size_t r = 1; r < rows_.size(); ++r)
    if (!RowBlank(rows_[r])) items.push_back({SortText(rows_[r]), std::move(rows_[r])});
  std::stable_sort(items.begin(), items.end(), [](const Keyed& a, const Keyed& b) {
    return platform::AnsiCompareText(a.key, b.key) < 0;
  });
  std::size_t r = 1;
  for (Keyed& item : items) rows_[r++] = std::move(item.row);
  for (; r < rows_.size(); ++r) rows_[r] = AisleRow{};
}

void AisleGrid::InsertRow(int row) {
  // Clamped to 0..RowCount, so a negative row inserts at the start and a row past the end appends.
  const std::size_t at = std::clamp<std::size_t>(size_t(std::max(row, 0)), 0, rows_.size());
  rows_.insert(rows_.begin() + std::ptrdiff_t(at), AisleRow{});
}

void AisleGrid::DeleteRow(int row) {
  if (row < 0 || size_t(row) >= rows_.size()) return;
  rows_.erase(rows_.begin() + row);
  // Deleting the only row leaves one empty row, so the grid never has zero rows.
  if (rows_.empty()) rows_.resize(1);
}

}  // namespace planning
