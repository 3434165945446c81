// The recalculated column of a recipe: every ingredient quantity scaled from the recipe's
// servings to the servings it is to be recalculated for.
#pragma once

#include <array>
#include <string>

#include "recipe/quantity_context.h"
#include "storage/cookbook/recipe_record.h"

namespace recipe {

using RecalcColumn = std::array<std::string, storage::kMaxIngredientLines>;

// The quantities of `recipe` at its ReCalc servings: factor = ReCalc / Servings, both read
// as whole numbers, each line through ScaleQuantity (at most 25 characters). A line whose
// quantity is blank stays empty. The whole column is empty when ReCalc is blank, or the
// servings are blank, zero or not a number: the column always belongs to this recipe.
RecalcColumn ComputeRecalcQuantities(const storage::TRecipeRec& recipe, QuantityContext& ctx);

// A servings text read as a whole number: -1 when blank or not all digits after trimming.
int ServingsNumber(std::string_view servings);

}  // namespace recipe
