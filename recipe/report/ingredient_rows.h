// The ingredient rows of a printed recipe: the three-column table (original quantity,
// ingredient text, recalculated quantity) and the two-column list (quantity and text in
// one row), and the word wrap that splits a row too wide for its column into rows that
// continue with "-".
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "recipe/recalc_quantities.h"
#include "storage/cookbook/recipe_record.h"

namespace recipe {

inline constexpr int kIngredientRows = 100;
inline constexpr std::size_t kRowQtyMax = 25;
inline constexpr std::size_t kRowTextMax = 82;
inline constexpr std::size_t kListRowMax = 108;

struct IngredientRow {
  std::string Qty, Text, Recalc;
  bool Blank() const;
};
using IngredientRows = std::array<IngredientRow, kIngredientRows>;

// The ingredient text of line i: the name, or the trimmed name, ", " and the trimmed
// preparation when there is one (at most 82 characters).
std::string IngredientText(const storage::TRecipeRec& recipe, int line);

// Rows 1..50 of the three-column table; the rest empty.
IngredientRows TableRows(const storage::TRecipeRec& recipe, const RecalcColumn& recalc);
// Rows of the two-column list: the quantity (original or recalculated), a blank and the
// text, trimmed, at most 108 characters, in the Text field.
IngredientRows ListRows(const storage::TRecipeRec& recipe, const RecalcColumn& recalc, bool original);

// Wraps every row whose trimmed text is longer than `width` (at least 10): the rows
// after it move down (the last is dropped) and the next row takes "-" and the rest, cut
// after the last blank within the width, or at the width when there is none. Repeats until
// nothing changes.
void WrapRows(IngredientRows& rows, int width);

// The rows that are not blank, in order.
std::vector<IngredientRow> FilledRows(const IngredientRows& rows);

// Wraps the texts of `rows` to what `fits` accepts (the column's width as printed): a text
// that does not fit keeps the longest part that does, cut after its last blank (or inside a
// word that alone is too wide), and a new row after it takes "-" and the rest.
void FitRows(std::vector<IngredientRow>& rows, const std::function<bool(const std::string&)>& fits);

}  // namespace recipe
