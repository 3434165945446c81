// What the nutrition analysis window shows of a calculation and the line it adds to the
// recipe's directions: the 31 values in display order, the shares of the main components
// by weight and by calories, the heading, and the "Add to Recipe" text.
//
// Display order (the settings' order): water, calories, protein, total fat, saturated,
// monounsaturated and polyunsaturated fat, carbohydrate, fiber, ash, phosphorus, calcium,
// iron, sodium, potassium, magnesium, zinc, copper, manganese, selenium, vitamin A,
// vitamin E, thiamin, riboflavin, niacin, pantothenic acid, vitamin B6, folate,
// vitamin B12, vitamin C, cholesterol. The record keeps them in another order
// (nutrient_record.h); kDisplayOrder maps one to the other.
#pragma once

#include <array>
#include <string>

#include "planning/nutrient_record.h"
#include "planning/nutrition_calc.h"

namespace planning {

// Record index of each displayed value, in display order.
extern const std::array<NutrientIndex, kNutrientCount> kDisplayOrder;
// The unit text written after each displayed value in the recipe line (calories excepted,
// whose text carries the calorie shares).
extern const std::array<const char*, kNutrientCount> kDisplayUnits;

// `value` in fixed notation with `digits` after the point, rounded first to `precision`
// significant digits; with more whole digits than `precision`, scientific notation.
std::string FormatFixed(double value, int precision, int digits);
// A value label's text (2 digits, precision 6) and a share label's (2 digits,
// precision 3, then "%").
std::string ValueText(double value);
std::string ShareText(double percent);

struct NutrientShares {
  // By weight, of water + protein + total fat + carbohydrate + ash; shown when that is > 0.
  bool WeightShown = false;
  double Water = 0, Protein = 0, Fat = 0, Carbohydrate = 0, Ash = 0;
  // By calories, of 4 protein + 9 fat + 4 carbohydrate; shown when that is > 0.
  bool CaloriesShown = false;
  double CaloriesProtein = 0, CaloriesFat = 0, CaloriesCarbohydrate = 0;
  // The fat's calorie share split over the three fats; shown when they add up to > 0.
  bool FatSplitShown = false;
  double CaloriesSaturated = 0, CaloriesMono = 0, CaloriesPoly = 0;
};

NutrientShares ComputeShares(const TNutrientRecord& totals);

// "Nutritional Values Per 4 Servings" or "Nutritional Values Per Recipe".
std::string AnalysisHeader(NutritionMode mode, const std::string& servings, const std::string& yield);

// The start of the recipe line: "Per 24 Cookie: " (a yield ending in "s" loses it),
// "Per 8 Cake: ", or "Total Recipe: " for the whole recipe or a recipe without a yield.
std::string AnalysisPrefix(bool perServing, const std::string& servings, const std::string& yield);

// The whole line: the prefix, then each flagged nutrient in display order as its value
// text and unit text, separated by "; ".
std::string AnalysisLine(const std::string& prefix, const TNutrientRecord& totals,
                         const std::array<bool, kNutrientCount>& flags);

}  // namespace planning
