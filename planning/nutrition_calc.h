// Nutrition of the recipe being edited: every ingredient linked to a nutrient item has
// its quantity converted to the item's gram weight or one of its household measures, the
// item's per-100-gram values scaled by it, and the result added to the recipe totals.
// Ingredients that cannot be used are listed with the reason.
#pragma once

#include <string>
#include <vector>

#include "planning/nutrient_database.h"
#include "recipe/quantity_context.h"
#include "storage/cookbook/recipe_record.h"

namespace planning {

enum class NutritionMode { PerServing, PerTotalRecipe, PerIngredient, PerIngredientTotal };

struct NutritionResult {
  TNutrientRecord IngredientNutrients;  // the ingredient last computed
  TNutrientRecord NutrientTotals;       // sums over the computed ingredients
  std::vector<std::string> Excluded;    // the excluded-ingredients list
  int ExcludedCount = 0;
  bool MismatchFlag = false;            // an ingredient was skipped (cleared per recipe)
  bool PerServingEnabled = true;        // servings known: per-serving choice offered
  NutritionMode Mode = NutritionMode::PerServing;  // the mode in effect
  int Divisor = 1;
};

// The quantity a weight or fluid measure in the ingredient's name implies ("2" with
// "cans (14.5 oz) diced tomatoes" gives "29.0000 oz"), or "".
std::string WeightFromIngredientName(recipe::QuantityContext& ctx, const std::string& qtyText,
                                     const std::string& name);

// The whole calculation; `currentIngredient` (1..50) is the editor's row for the
// per-ingredient modes.
NutritionResult CalculateRecipeNutrition(NutrientDatabase& db, recipe::QuantityContext& ctx,
                                         const storage::TRecipeRec& recipe, NutritionMode mode,
                                         int currentIngredient);

}  // namespace planning
