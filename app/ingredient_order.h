// The order the reorder dialog builds: rows (one per used ingredient line) are picked
// one after another; lines never picked follow the picked ones in their old order.
//
// A row reads "[" + order number right-aligned in two characters, or two blanks + "] " +
// quantity + " " + name. Rows are numbered by their place in the list and each row keeps
// the ingredient line it shows, so the order applies to the right lines even when empty
// lines stand between used ones.
#pragma once

#include <string>
#include <vector>

namespace app {

class IngredientOrder {
 public:
  enum class Pick { Picked, Unpicked, AlreadyPicked, Nothing };

  // Rows for every line 1..50 of the editor whose quantity or name is not blank.
  void LoadFromEditor();
  void AddRow(int line, const std::string& quantity, const std::string& name);
  // Count 0, nothing picked.
  void Clear();
  // A click on row `row` (0-based).
  Pick Click(int row);
  // Appends the unpicked rows; false when nothing was picked.
  bool Complete();
  // Takes back what Complete appended.
  void Undo();
  // The line numbers in the new order (after Complete).
  std::vector<int> Lines() const;

  int Count() const { return count_; }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  std::string RowText(int row) const;
  std::vector<std::string> RowTexts() const;

 private:
  struct Row {
    int line;
    std::string text;  // quantity + " " + name
    int number = 0;    // 0 while not picked
  };
  std::vector<Row> rows_;
  std::vector<int> order_;  // row indexes, picked first
  int count_ = 0;           // picked by the user
};

}  // namespace app
