// The reorder dialog's order.
#include "app/ingredient_order.h"

#include "app/editor_lines.h"
#include "storage/util/shortstring.h"

namespace app {

namespace {
constexpr int kMaxPicks = kEditorLines;
}

void IngredientOrder::LoadFromEditor() {
  // Rows go before Clear, so Clear resets no stale rows; the new rows follow the editor's line
  // order.
  rows_.clear();
  Clear();
  for (int line = 1; line <= kEditorLines; ++line)
    if (!storage::TrimBlanks(EditQty[line].str()).empty() || !storage::TrimBlanks(EditIngName[line].str()).empty())
      AddRow(line, EditQty[line].str(), EditIngName[line].str());
}

void IngredientOrder::AddRow(int line, const std::string& quantity, const std::string& name) {
  rows_.push_back({line, quantity + " " + name, 0});
}

void IngredientOrder::Clear() {
  order_.clear();
  count_ = 0;
  for (Row& r : rows_) r.number = 0;
}

IngredientOrder::Pick IngredientOrder::Click(int row) {
  // A row outside the list, or a new pick once kMaxPicks are numbered, changes nothing.
  if (row < 0 || row >= RowCount()) return Pick::Nothing;
  Row& r = rows_[static_cast<size_t>(row)];
  if (r.number == 0) {
    if (count_ >= kMaxPicks) return Pick::Nothing;
    r.number = ++count_;
    order_.push_back(row);
    return Pick::Picked;
  }
  // Only the last pick can be taken back: with rows 2 and 0 picked as 1 and 2, clicking row 2
  // gives AlreadyPicked, clicking row 0 unpicks it.
  if (r.number == count_) {
    r.number = 0;
    --count_;
    order_.pop_back();
    return Pick::Unpicked;
  }
  return Pick::AlreadyPicked;
}

bool IngredientOrder::Complete() {
  if (count_ == 0) return false;
  for (int row = 0; row < RowCount(); ++row)
    if (rows_[static_cast<size_t>(row)].number == 0) order_.push_back(row);
  return true;
}

// Before Complete, order_ holds exactly count_ picked rows, so cutting back to count_ drops what
// Complete appended.
void IngredientOrder::Undo() { order_.resize(static_cast<size_t>(count_)); }

std::vector<int> IngredientOrder::Lines() const {
  std::vector<int> lines;
  for (int row : order_) lines.push_back(rows_[static_cast<size_t>(row)].line);
  return lines;
}

std::string IngredientOrder::RowText(int row) const {
  const Row& r = rows_.at(static_cast<size_t>(row));
  // The number is right-aligned in two characters: 7 becomes " 7", 12 stays "12", unpicked is two
  // blanks.
  std::string number = r.number == 0 ? "  " : std::to_string(r.number);
  if (number.size() < 2) number = " " + number;
  return "[" + number + "] " + r.text;
}

std::vector<std::string> IngredientOrder::RowTexts() const {
  std::vector<std::string> texts;
  for (int row = 0; row < RowCount(); ++row) texts.push_back(RowText(row));
  return texts;
}

}  // namespace app
