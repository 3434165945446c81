// Scaling a recipe's quantities to its recalculate servings.
#include "recipe/recalc_quantities.h"

#include "recipe/quantity.h"
#include "storage/util/shortstring.h"

namespace recipe {

// Reads digits left to right, value = value * 10 + digit: "12" gives 1, then 12. A sign, decimal
// point or inner blank gives -1, so "2.5" or "+4" cannot be used as servings.
int ServingsNumber(std::string_view servings) {
  const std::string trimmed = storage::TrimBlanks(servings);
  if (trimmed.empty()) return -1;
  int value = 0;
  for (char c : trimmed) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

RecalcColumn ComputeRecalcQuantities(const storage::TRecipeRec& recipe, QuantityContext& ctx) {
  RecalcColumn column;
  const int servings = ServingsNumber(recipe.Servings.view());
  const int recalc = ServingsNumber(recipe.ReCalc.view());
  // Zero or unreadable servings would make a division by zero or a meaningless factor. A recalc of
  // 0 is allowed and gives factor 0. Example: servings 4 and ReCalc 6 give 1.5.
  if (servings <= 0 || recalc < 0) return column;
  const double factor = static_cast<double>(recalc) / servings;
  // One operation spans every line, so the over-limit notice that ParseQuantity gives once per
  // operation comes at most once for the whole column.
  QuantityOperation operation(ctx);
  for (int i = 0; i < storage::kMaxIngredientLines; ++i) {
    if (storage::TrimBlanks(recipe.OrigQty[i].view()).empty()) continue;
    std::string scaled = ScaleQuantity(ctx, recipe.OrigQty[i].view(), factor);
    if (scaled.size() > kQuantityTextMax) scaled.resize(kQuantityTextMax);
    column[i] = std::move(scaled);
  }
  return column;
}

}  // namespace recipe
