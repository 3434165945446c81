/*
 * Turns a calculation's totals into display text: label values and percentages, the weight and
 * calorie shares, the window heading, and the line added to the recipe. FormatFixed underlies both
 * ValueText and ShareText. ComputeShares supplies the calorie part of AnalysisLine. kDisplayOrder
 * and kDisplayUnits are both indexed by display position, so entry k of one belongs with entry k
 * of the other.
 */
#include "planning/nutrition_analysis.h"

#include <charconv>
#include <cmath>
#include <cstdio>


namespace planning {
namespace {

constexpr int kValuePrecision = 6;
constexpr int kSharePrecision = 3;
constexpr int kShownDigits = 2;
constexpr double kPercent = 100;
// Calories per gram of protein, fat and carbohydrate.
constexpr double kProteinCalories = 4, kFatCalories = 9, kCarbohydrateCalories = 4;
// This entry is never written into the line: AnalysisLine builds the calories text itself.
const char* const kCaloriesBuiltApart = "Calories";

// FormatFixed asks for fixed notation only for values with at most `precision` whole digits, which
// keeps the text well inside the buffer.
std::string ToChars(double value, std::chars_format format, int digits) {
  char buf[128];
  const auto result = std::to_chars(buf, buf + sizeof buf, value, format, digits);
  return std::string(buf, result.ptr);
}

// Scientific notation with `precision` significant digits and a three-digit exponent.
std::string Scientific(double value, int precision) {
  // For example, 1234567 at precision 6 gives "1.23457e+06", which becomes mantissa "1.23457" with
  // exponent 6, returned as "1.23457E+006".
  std::string text = ToChars(value, std::chars_format::scientific, precision - 1);
  const size_t e = text.find('e');
  std::string mantissa = text.substr(0, e);
  int exponent = 0;
  // The '+' is skipped because from_chars does not accept a leading plus sign.
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), exponent);
  char exp[16];
  std::snprintf(exp, sizeof exp, "E%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return mantissa + exp;
}

}  // namespace

const std::array<NutrientIndex, kNutrientCount> kDisplayOrder = {
    kWater, kCalories, kProtein, kTotalFat, kSaturatedFat, kMonoFat, kPolyFat, kCarbohydrate,
    kFiber, kAsh, kPhosphorus, kCalcium, kIron, kSodium, kPotassium, kMagnesium,
    kZinc, kCopper, kManganese, kSelenium, kVitaminA, kVitaminE, kThiamin, kRiboflavin,
    kNiacin, kPantothenicAcid, kVitaminB6, kFolate, kVitaminB12, kVitaminC, kCholesterol};

const std::array<const char*, kNutrientCount> kDisplayUnits = {
    " g Water ", kCaloriesBuiltApart, " g Protein", " g Tot Fat", " g Sat Fat", " g Mono Fat",
    " g Poly Fat", " g Carb", " g Fiber", " g Ash", " mg Phos", " mg Calcium", " mg Iron",
    " mg Sodium", " mg Potassium", " mg Magnesium ", " mg Zinc", " mg Copper",
    " mg Manganese", " ug Selenium", " IU Vit A", " mg ATE Vit E", " mg Thiamin",
    " mg Riboflavin", " mg Niacin", " mg Pantothenic Acid", " mg Vit B6", " ug Folate",
    " ug Vit B12", " mg Vit C", " mg Cholesterol"};

// Worked value: 12.3456789 at precision 6 rounds through "1.23457e+01" to 12.3457, which has 2
// whole digits and is shown as "12.35". At precision 3, 33.333 rounds to 33.3 and is shown as
// "33.30".
std::string FormatFixed(double value, int precision, int digits) {
  // NaN and infinity are shown as zero, "0.00" with two digits.
  if (!std::isfinite(value)) return ToChars(0, std::chars_format::fixed, digits);
  if (value == 0) return ToChars(0.0, std::chars_format::fixed, digits);
  // Round to `precision` significant digits first, as the value is held for display.
  const std::string sci = ToChars(value, std::chars_format::scientific, precision - 1);
  double rounded = 0;
  std::from_chars(sci.data(), sci.data() + sci.size(), rounded);
  // For example, 0.5 has floor(log10) = -1 and so 0 whole digits, while 123.4 has 3.
  const int wholeDigits = rounded == 0 ? 1 : int(std::floor(std::log10(std::fabs(rounded)))) + 1;
  if (wholeDigits > precision) return Scientific(value, precision);
  std::string text = ToChars(rounded, std::chars_format::fixed, digits);
  // A small negative value such as -0.001 prints as "-0.00". The minus is dropped so it reads
  // "0.00".
  if (text.find_first_not_of("-0.") == std::string::npos && text[0] == '-') text.erase(0, 1);
  return text;
}

std::string ValueText(double value) { return FormatFixed(value, kValuePrecision, kShownDigits); }
std::string ShareText(double percent) { return FormatFixed(percent, kSharePrecision, kShownDigits) + "%"; }

// Worked value: protein 10 g, fat 5 g and carbohydrate 20 g give 40 + 45 + 80 = 165 calories, so
// fat's calorie share is 45 / 165 = 27.27%. The weight shares are taken over the five components
// named below.
NutrientShares ComputeShares(const TNutrientRecord& totals) {
  const auto& n = totals.Nutrients;
  NutrientShares s;
  const double weight = double(n[kWater]) + n[kProtein] + n[kTotalFat] + n[kCarbohydrate] + n[kAsh];
  if (weight > 0) {
    s.WeightShown = true;
    s.Water = n[kWater] / weight * kPercent;
    s.Protein = n[kProtein] / weight * kPercent;
    s.Fat = n[kTotalFat] / weight * kPercent;
    s.Carbohydrate = n[kCarbohydrate] / weight * kPercent;
    s.Ash = n[kAsh] / weight * kPercent;
  }
  const double calories =
      kProteinCalories * n[kProtein] + kFatCalories * n[kTotalFat] + kCarbohydrateCalories * n[kCarbohydrate];
  if (calories > 0) {
    s.CaloriesShown = true;
    s.CaloriesProtein = kProteinCalories * n[kProtein] / calories * kPercent;
    s.CaloriesFat = kFatCalories * n[kTotalFat] / calories * kPercent;
    s.CaloriesCarbohydrate = kCarbohydrateCalories * n[kCarbohydrate] / calories * kPercent;
    const double fats = double(n[kSaturatedFat]) + n[kMonoFat] + n[kPolyFat];
    if (fats > 0) {
      s.FatSplitShown = true;
      // Splits the fat calorie share in proportion to each fat's grams, so the three parts add up
      // to CaloriesFat.
      s.CaloriesSaturated = s.CaloriesFat * n[kSaturatedFat] / fats;
      s.CaloriesMono = s.CaloriesFat * n[kMonoFat] / fats;
      s.CaloriesPoly = s.CaloriesFat * n[kPolyFat] / fats;
    }
  }
  return s;
}

std::string AnalysisHeader(NutritionMode mode, const std::string& servings, const std::string& yield) {
  if (mode == NutritionMode::PerServing || mode == NutritionMode::PerIngredient)
    return "Nutritional Values Per " + servings + " " + yield;
  // Both total modes, PerTotalRecipe and PerIngredientTotal, get this heading.
  return "Nutritional Values Per Recipe";
}

std::string AnalysisPrefix(bool perServing, const std::string& servings, const std::string& yield) {
  if (!perServing || yield.empty()) return "Total Recipe: ";
  const char last = yield.back();
  // Only one trailing 's' is dropped: "Cookies" gives "Per 24 Cookie: ".
  if (last == 'S' || last == 's') return "Per " + servings + " " + yield.substr(0, yield.size() - 1) + ": ";
  return "Per " + servings + " " + yield + ": ";
}

// flags is indexed by display position, not by record index.
std::string AnalysisLine(const std::string& prefix, const TNutrientRecord& totals,
                         const std::array<bool, kNutrientCount>& flags) {
  const NutrientShares shares = ComputeShares(totals);
  std::string line = prefix;
  bool first = true;
  for (int k = 0; k < kNutrientCount; ++k) {
    if (!flags[size_t(k)]) continue;
    if (!first) line += "; ";
    first = false;
    line += ValueText(totals.Nutrients[size_t(kDisplayOrder[size_t(k)])]);
    // The calorie shares are written even when CaloriesShown is false, in which case they read
    // "0.00%".
    if (kDisplayOrder[size_t(k)] == kCalories)
      line += " Cal (" + ShareText(shares.CaloriesFat) + " from Fat, " + ShareText(shares.CaloriesProtein) +
              " from Protein, " + ShareText(shares.CaloriesCarbohydrate) + " from Carb)";
    else
      line += kDisplayUnits[size_t(k)];
  }
  return line;
}

}  // namespace planning
