#include "recipe/report/ingredient_rows.h"

#include "recipe/recipe_text.h"
#include "recipe/report/recipe_print_settings.h"

namespace recipe {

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
    rows[i].Text = TrimText(qty + " " + IngredientText(recipe, i)).substr(0, kListRowMax);
  }
  return rows;
}

namespace {

// Splits row i when it is too wide; true when it did.
bool SplitRow(IngredientRows& rows, int i, std::size_t width) {
  const std::string text = TrimText(rows[i].Text);
  if (text.size() <= width) return false;
  for (int k = kIngredientRows - 1; k > i + 1; --k) rows[k] = rows[k - 1];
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
    for (int i = 0; i < kIngredientRows; ++i) changed = SplitRow(rows, i, w) || changed;
  }
}

std::vector<IngredientRow> FilledRows(const IngredientRows& rows) {
  std::vector<IngredientRow> out;
  for (const IngredientRow& row : rows)
    if (!row.Blank()) out.push_back(row);
  return out;
}

}  // namespace recipe
