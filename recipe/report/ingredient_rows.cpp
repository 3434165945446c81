/*
 * Turns a recipe's ingredient lines into printable rows and wraps them. TableRows keeps quantity,
 * text and recalculated quantity apart, while ListRows puts one quantity and the text in Text.
 * WrapRows (fixed rows, a character width) and FitRows (a growable list, a caller's `fits` test)
 * carry the overflow into a following row that starts with "-". FilledRows drops blank rows.
 */
#include "recipe/report/ingredient_rows.h"

#include <algorithm>

#include "recipe/recipe_text.h"
#include "recipe/report/recipe_print_settings.h"

namespace recipe {

// The recalculated column is ignored: a row is blank when its quantity and text are both blank.
bool IngredientRow::Blank() const { return TrimText(Qty).empty() && TrimText(Text).empty(); }

std::string IngredientText(const storage::TRecipeRec& recipe, int line) {
  const std::string name = recipe.IngName[line].str();
  const std::string prep = TrimText(recipe.Preparation[line].view());
  std::string text = prep.empty() ? name : TrimText(name) + ", " + prep;
  return text.substr(0, kRowTextMax);
}

IngredientRows TableRows(const storage::TRecipeRec& recipe, const RecalcColumn& recalc) {
  IngredientRows rows;
  for (int i = 0; i < storage::kMaxIngredientLines; ++i) {
    rows[i].Qty = recipe.OrigQty[i].str().substr(0, kRowQtyMax);
    rows[i].Text = IngredientText(recipe, i);
    rows[i].Recalc = recalc[i].substr(0, kRowQtyMax);
  }
  return rows;
}

IngredientRows ListRows(const storage::TRecipeRec& recipe, const RecalcColumn& recalc, bool original) {
  IngredientRows rows;
  for (int i = 0; i < storage::kMaxIngredientLines; ++i) {
    const std::string qty = original ? recipe.OrigQty[i].str() : recalc[i];
    // A line with neither quantity nor text trims to empty and so counts as blank.
    rows[i].Text = TrimText(qty + " " + IngredientText(recipe, i)).substr(0, kListRowMax);
  }
  return rows;
}

namespace {

// Splits row i when it is too wide; true when it did.
bool SplitRow(IngredientRows& rows, int i, std::size_t width) {
  const std::string text = TrimText(rows[i].Text);
  if (text.size() <= width) return false;
  // Rows from i+1 on shift one place later to make room; the last row's content drops off.
  for (int k = kIngredientRows - 1; k > i + 1; --k) rows[k] = rows[k - 1];
  // Width 10 splits "one two three" at the blank at index 7 into "one two" and "-three"; with no
  // blank past index 0, it cuts hard at `width`.
  const std::size_t blank = text.rfind(' ', width - 1);
  std::string rest;
  if (blank != std::string::npos && blank > 0) {
    rest = text.substr(blank + 1);
    rows[i].Text = text.substr(0, blank);
  } else {
    rest = text.substr(width);
    rows[i].Text = text.substr(0, width);
  }
  if (i + 1 < kIngredientRows) rows[i + 1] = IngredientRow{"", "-" + rest, ""};
  return true;
}

}  // namespace

void WrapRows(IngredientRows& rows, int width) {
  const std::size_t w = static_cast<std::size_t>(ClampWrapWidth(width));
  for (bool changed = true; changed;) {
    changed = false;
    // SplitRow is called before the `||`, so every row is checked; a new continuation row is
    // checked next in the same pass.
    for (int i = 0; i < kIngredientRows; ++i) changed = SplitRow(rows, i, w) || changed;
  }
}

namespace {

// The length of the longest start of `text` that fits: up to its last blank when there is
// one, else as many characters as fit (at least one past a leading "-", so that the wrap
// always moves on).
std::size_t FittingLength(const std::string& text, const std::function<bool(const std::string&)>& fits) {
  // Needs non-empty text; a leading "-" is kept with at least one character after it.
  std::size_t chars = std::min<std::size_t>(text.size(), text[0] == '-' ? 2 : 1);
  while (chars < text.size() && fits(text.substr(0, chars + 1))) ++chars;
  const std::size_t blank = text.rfind(' ', chars);
  return blank != std::string::npos && blank > 0 && chars < text.size() ? blank : chars;
}

}  // namespace

void FitRows(std::vector<IngredientRow>& rows, const std::function<bool(const std::string&)>& fits) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string text = TrimText(rows[i].Text);
    if (text.empty() || fits(text)) continue;
    const std::size_t keep = FittingLength(text, fits);
    if (keep >= text.size()) continue;
    rows[i].Text = TrimText(text.substr(0, keep));
    const std::string rest = TrimText(text.substr(keep));
    // The inserted row is visited next, so a long continuation is split again.
    if (!rest.empty()) rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i) + 1, IngredientRow{"", "-" + rest, ""});
  }
}

std::vector<IngredientRow> FilledRows(const IngredientRows& rows) {
  std::vector<IngredientRow> out;
  for (const IngredientRow& row : rows)
    if (!row.Blank()) out.push_back(row);
  return out;
}

}  // namespace recipe
