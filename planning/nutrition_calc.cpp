/*
 * Computes recipe nutrition. CalculateRecipeNutrition fixes the mode and divisor from the
 * servings, then runs Calculation::Ingredient over every ingredient line or only the editor's row.
 * Each ingredient looks up its linked item by item number, reads the recipe quantity and the
 * item's measures through the shared QuantityContext, picks the item measure whose unit matches,
 * and adds the scaled values to the totals. Lines that cannot be used are listed with a reason and
 * set MismatchFlag. db.CurNutrient is overwritten by each lookup.
 */
#include "planning/nutrition_calc.h"

#include <cstdio>

#include "recipe/quantity.h"
#include "storage/util/shortstring.h"

namespace planning {
namespace {

constexpr double kPer100Grams = 0.01;
constexpr double kNoScaling = 1.0;
const char* const kGramUnitWord = " GR";
const char* const kDividerMark = "-----";
// Matched anywhere in the upper-cased ingredient name. "FL " and "FL)" catch fluid ounces written
// with a blank or a closing parenthesis after them.
const char* const kWeightWords[] = {"OZ", "OUNCE", "FL ", "FL)", "LB"};
// Any of these characters ends the unit word that follows the number.
const std::string kUnitWordEnds = " ),.:;?";

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string Fixed4(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f", value);
  return buf;
}

// The range '.'..'9' covers '.', '/' and the digits, so "14.5" and "1 1/2" each read as one run.
bool InNumberRun(char c) { return (c >= '.' && c <= '9') || c == ' '; }

struct Measure {
  double amount = 0;
  std::string unit;
};

// ScaleQuantity with factor 1 is used only to parse. The result is read back from ctx, so each
// call replaces the measure from the previous one.
Measure ReadMeasure(recipe::QuantityContext& ctx, const std::string& text) {
  recipe::ScaleQuantity(ctx, text, kNoScaling);
  return {ctx.MeasureAmount, ctx.MeasureUnit};
}

class Calculation {
 public:
  Calculation(NutrientDatabase& db, recipe::QuantityContext& ctx,
              const storage::TRecipeRec& recipe, NutritionResult& out)
      : db_(db), ctx_(ctx), recipe_(recipe), out_(out) {}

  void Ingredient(int index);

 private:
  void Exclude(const std::string& line, bool mismatch) {
    out_.Excluded.push_back(line);
    ++out_.ExcludedCount;
    if (mismatch) out_.MismatchFlag = true;
  }

  NutrientDatabase& db_;
  recipe::QuantityContext& ctx_;
  const storage::TRecipeRec& recipe_;
  NutritionResult& out_;
};

void Calculation::Ingredient(int index) {
  const std::string link = storage::TrimBlanks(recipe_.NutriLink[index].view());
  const std::string name = storage::TrimBlanks(recipe_.IngName[index].view());
  const std::string qty = recipe_.OrigQty[index].str();
  if (link.empty()) {
    // Blank names and divider lines are skipped without being listed.
    if (!name.empty() && name.find(kDividerMark) == std::string::npos)
      Exclude(name + " : Not connected to any nutritional item.", true);
    return;
  }
  int32_t ref = 0;
  storage::BTFindKey(db_.FileBlock(), kItemNumberKey, ref, link);
  bool found = storage::IsamStatus.Ok && db_.GetNutrient(ref, db_.CurNutrient);
  // A link whose item is not found gets the same message as an empty quantity.
  if (!found || storage::TrimBlanks(qty).empty()) {
    if (!name.empty()) Exclude(name + " : No quantity specified.", true);
    return;
  }
  const TNutrientRecord& item = db_.CurNutrient;
  // Every measure of an item is scaled through its gram weight, so without one the item
  // cannot be used even when its alternate measure has grams.
  if (item.GramWeight == 0) {
    Exclude(name + ": Nutritional database weights for " + item.Description.str() +
                " are zero.",
            true);
    return;
  }
  // A weight written in the name takes priority over the quantity: "2" with "cans (14.5 oz)" is
  // read as "29.0000 oz".
  std::string fromName = WeightFromIngredientName(ctx_, qty, recipe_.IngName[index].str());
  Measure wanted = ReadMeasure(ctx_, fromName.empty() ? qty : fromName);
  double factor = 1.0;
  // The gram weight is tried first, for example 28.35 as "28.3500 GR", then the household measure,
  // then the alternate measure.
  Measure have = ReadMeasure(ctx_, Fixed4(item.GramWeight) + kGramUnitWord);
  // An item without a measure has nothing to convert to: its empty text must not match
  // a recipe quantity that reads as no unit ("to taste").
  const auto tryMeasure = [&](const std::string& text) {
    if (storage::TrimBlanks(text).empty()) return;
    have = ReadMeasure(ctx_, text);
  };
  if (have.unit != wanted.unit) tryMeasure(item.HouseholdEquivalent.str());
  if (have.unit != wanted.unit) {
    tryMeasure(item.AltEquivalent.str());
    // The scaling below multiplies by GramWeight, and this factor swaps it for AltGrams. With 240
    // g and 15 g the factor is 0.0625, so 240 × 0.0625 gives 15 g.
    factor = static_cast<double>(item.AltGrams) / item.GramWeight;
  }
  if (have.unit != wanted.unit) {
    Exclude(name + ": unable to convert " + qty + " from the recipe, to Grams, " +
                item.HouseholdEquivalent.str() + " or " + item.AltEquivalent.str() + ".",
            true);
    return;
  }
  // A zero or unreadable measure amount sets the flag without listing the line.
  if (!(have.amount > 0)) {
    out_.MismatchFlag = true;
    return;
  }
  // Worked value: 2 cups wanted against 1 cup held, 240 g, 3.3 g protein per 100 g and divisor 4
  // give 2 × 0.01 × 3.3 × 240 / 4 = 3.96 g.
  const double ratio = wanted.amount / have.amount;
  for (int k = 0; k < kNutrientCount; ++k) {
    double value =
        ((ratio * kPer100Grams * item.Nutrients[k] * item.GramWeight) / out_.Divisor) * factor;
    // IngredientNutrients keeps only the latest ingredient, while NutrientTotals accumulates over
    // all of them.
    out_.IngredientNutrients.Nutrients[k] = static_cast<float>(value);
    out_.NutrientTotals.Nutrients[k] = static_cast<float>(out_.NutrientTotals.Nutrients[k] + value);
  }
}

}  // namespace

std::string WeightFromIngredientName(recipe::QuantityContext& ctx, const std::string& qtyText,
                                     const std::string& name) {
  const std::string upper = Upper(name);
  bool weighed = false;
  for (const char* word : kWeightWords) weighed = weighed || upper.find(word) != std::string::npos;
  if (!weighed) return "";
  std::size_t start = name.find_first_of("0123456789");
  if (start == std::string::npos) return "";
  std::size_t end = start;
  while (end < name.size() && InNumberRun(name[end])) ++end;
  // A name that ends inside the number run has no unit word, so nothing is implied.
  if (end >= name.size()) return "";
  // The run normally ends with the blank before the unit word; a unit written straight
  // after the digits ("14.5oz") leaves the last digit in the number.
  std::size_t numberEnd = end;
  if (name[numberEnd - 1] == ' ') --numberEnd;
  double number = recipe::ParseQuantity(ctx, name.substr(start, numberEnd - start));
  if (number == 0) return "";
  // Trace for "cans (14.5 oz) diced tomatoes": the run "14.5 " ends at 'o', the number is 14.5,
  // the word ends at ')', and the unit is "oz".
  std::size_t wordEnd = name.find_first_of(kUnitWordEnds, end);
  if (wordEnd == std::string::npos) wordEnd = name.size();
  std::string unit = storage::TrimBlanks(name.substr(end, wordEnd - end));
  double quantity = recipe::ParseQuantity(ctx, qtyText);
  if (quantity == 0) return "";
  return Fixed4(quantity * number) + " " + unit;
}

NutritionResult CalculateRecipeNutrition(NutrientDatabase& db, recipe::QuantityContext& ctx,
                                         const storage::TRecipeRec& recipe, NutritionMode mode,
                                         int currentIngredient) {
  NutritionResult out;
  out.Mode = mode;
  // A negative count is no count of servings: dividing by it would turn every value negative.
  int servings = storage::StrToInteger(recipe.Servings.view());
  if (servings > 0) {
    out.Divisor = mode == NutritionMode::PerTotalRecipe ? 1 : servings;
  } else {
    out.PerServingEnabled = false;
    if (mode == NutritionMode::PerServing) out.Mode = NutritionMode::PerTotalRecipe;
    if (mode == NutritionMode::PerIngredient) out.Mode = NutritionMode::PerIngredientTotal;
  }
  // PerIngredientTotal always divides by 1, even when servings are known.
  if (mode == NutritionMode::PerIngredientTotal) out.Divisor = 1;
  // With the database closed, only the mode and divisor settings are returned.
  if (!db.IsOpen()) return out;
  Calculation calc(db, ctx, recipe, out);
  if (out.Mode == NutritionMode::PerServing || out.Mode == NutritionMode::PerTotalRecipe) {
    for (int i = 0; i < storage::kMaxIngredientLines; ++i) calc.Ingredient(i);
  } else if (currentIngredient >= 1 && currentIngredient <= storage::kMaxIngredientLines) {
    calc.Ingredient(currentIngredient - 1);
  }
  return out;
}

}  // namespace planning
