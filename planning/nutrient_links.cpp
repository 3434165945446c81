/*
 * Links ingredient names to nutrient item numbers through the aisle data. Each aisle line is cells
 * joined by '^'; the first line holds headings, cell 0 is an item name and cell 1 its item number.
 * IngredientBaseName reduces an ingredient name. AisleLinkFor reads an item's number,
 * RememberAisleLink writes it, and FindProposal picks a first word to search the nutrient names
 * with.
 */
#include "planning/nutrient_links.h"

#include "planning/caret_fields.h"
#include "storage/util/shortstring.h"

namespace planning {
namespace {

constexpr char kCellSeparator = '^';
constexpr int kAisleCells = 12;
constexpr size_t kItemNumberWidth = 5;

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

std::string Trim(const std::string& s) { return storage::TrimBlanks(s); }

// n separators give n+1 cells, and an empty line gives one empty cell, so cell 0 always exists.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  size_t start = 0;
  for (size_t at; (at = line.find(kCellSeparator, start)) != std::string::npos; start = at + 1)
    cells.push_back(line.substr(start, at - start));
  cells.push_back(line.substr(start));
  return cells;
}

std::string Join(const std::vector<std::string>& cells) {
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) line += (i ? "^" : "") + cells[i];
  return line;
}

// The item line for the name; the headings line (the first) is never an item.
int FindItemLine(const std::vector<std::string>& aisle, const std::string& baseName) {
  const std::string want = Upper(baseName);
  for (size_t i = 1; i < aisle.size(); ++i)
    if (Upper(Trim(Cells(aisle[i])[0])) == want) return int(i);
  return -1;
}

}  // namespace

// Example: "Butter (unsalted) sweet" with description "sweet" becomes "BUTTER (UNSALTED) SWEET",
// then "BUTTER  SWEET", then "BUTTER SWEET", and finally "BUTTER " (not trimmed).
std::string IngredientBaseName(const std::string& name, const std::vector<std::string>& descriptions) {
  std::string base = Upper(name);
  const size_t open = base.find('(');
  if (open != std::string::npos) {
    const size_t close = base.find(')', open);
    base.erase(open, close == std::string::npos ? std::string::npos : close - open + 1);
    const size_t doubled = base.find("  ");
    // Only the first parenthesised part and the first doubled blank are removed.
    if (doubled != std::string::npos) base.erase(doubled, 1);
  }
  std::string longest;
  for (const std::string& entry : descriptions) {
    const std::string word = Upper(Trim(entry));
    // The longest description found in the name wins; among equal lengths the earlier one stays.
    if (!word.empty() && word.size() > longest.size() && base.find(word) != std::string::npos) longest = word;
  }
  if (!longest.empty()) base.erase(base.find(longest), longest.size());
  return base;
}

std::string AisleLinkFor(const std::vector<std::string>& aisle, const std::string& baseName) {
  const std::string name = Trim(CaretFieldText(baseName));
  if (name.empty()) return "";
  const int line = FindItemLine(aisle, name);
  if (line < 0) return "";
  const std::vector<std::string> cells = Cells(aisle[size_t(line)]);
  // The number is trimmed and cut to 5 characters; a line with no second cell gives "".
  return cells.size() < 2 ? "" : Trim(cells[1]).substr(0, kItemNumberWidth);
}

void RememberAisleLink(std::vector<std::string>& aisle, const std::string& baseName,
                       const std::string& itemNumber) {
  // The name becomes the line's first cell: a "^" in it would split the line.
  const std::string name = Trim(CaretFieldText(baseName));
  if (name.empty()) return;
  const int line = FindItemLine(aisle, name);
  if (line >= 0) {
    std::vector<std::string> cells = Cells(aisle[size_t(line)]);
    // Short lines are widened so cell 1 exists.
    if (cells.size() < 2) cells.resize(2);
    cells[1] = itemNumber;
    aisle[size_t(line)] = Join(cells);
    return;
  }
  if (aisle.empty()) aisle.push_back(kAisleHeadingLine);
  // A new item line has 12 cells, that is, 11 separators.
  std::vector<std::string> cells(kAisleCells);
  cells[0] = name;
  cells[1] = itemNumber;
  aisle.push_back(Join(cells));
}

std::string FindProposal(const std::string& ingredient) {
  const std::string trimmed = Trim(ingredient);
  // Example: "  Flour, all purpose" is trimmed, cut at the comma to "Flour", and then cut at the
  // first blank, which leaves "Flour".
  std::string text = trimmed.substr(0, trimmed.find(','));
  return text.substr(0, text.find(' '));
}

}  // namespace planning
