/*
 * Runs CalculateRecipeNutrition over recipes built from parallel ingredient arrays, against a
 * scratch nutrient database holding seven items. Each item's calories and protein are given per
 * 100 g, so a line adds its grams times the value over 100, as the expected totals spell out. The
 * table checks totals, the excluded-line messages, the mismatch and per-serving flags and the mode
 * actually used; two more tests check the last ingredient's own values and the weight read out of
 * an ingredient's name.
 */
#include <gtest/gtest.h>

#include "planning/nutrition_calc.h"
#include "tests/planning/nutrition_fixture.h"

namespace planning {
namespace {

using testing::NutritionTest;

struct Line {
  const char* qty;
  const char* name;
  const char* link;
};

// Line i goes into slot i of OrigQty, IngName and NutriLink, so the recipe keeps the vector's
// order.
storage::TRecipeRec Recipe(const char* servings, const std::vector<Line>& lines) {
  storage::TRecipeRec r;
  r.Servings = servings;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    r.OrigQty[i] = lines[i].qty;
    r.IngName[i] = lines[i].name;
    r.NutriLink[i] = lines[i].link;
  }
  return r;
}

class NutritionCalcTest : public NutritionTest {
 protected:
  void SetUp() override {
    NutritionTest::SetUp();
    // The base SetUp runs first so its scratch folder is ready before the database is opened and
    // filled.
    ASSERT_TRUE(db.OpenNutrientDatabase());
    Add("00001", "butter", 227, "1 cup", 14.2f, "1 tbsp", 717, 0.85f);
    Add("00002", "flour", 125, "1 cup", 0, "", 364, 10);
    Add("00003", "egg", 50, "1 large", 0, "", 143, 12.6f);
    Add("00004", "zero item", 0, "", 10, "1 tbsp", 500, 1);  // only the alternate has grams
    Add("00005", "sugar", 200, "1 cup", 12.5f, "1 tbsp", 387, 0);
    Add("00006", "cheese", 28.35f, "1 oz", 113, "1 cup, diced", 400, 25);
    Add("00007", "tomatoes", 240, "1 cup", 0, "", 32, 1.6f);
  }
  // Adds an item with its main measure and grams, an alternate measure and its grams, and calories
  // and protein per 100 g.
  void Add(const char* number, const char* description, float grams, const char* household,
           float altGrams, const char* alt, float calories, float protein) {
    TNutrientRecord r = Item(number, description, grams, household, altGrams, alt);
    r.Nutrients[kCalories] = calories;
    r.Nutrients[kProtein] = protein;
    ASSERT_TRUE(db.AddNutrient(r));
  }
  NutrientDatabase db{DataDir(), Prompts()};
  recipe::QuantityContext ctx;
};

// Grams of each line, worked out by hand (an ounce is 28.35 g).
const std::vector<Line> kFullRecipe = {
    {"1 cup", "butter", "00001"},                          // 227 g
    {"8 oz", "flour", "00002"},                            // 8 x 28.35 = 226.8 g
    {"2 tbsp", "butter", "00001"},                         // 6/48 of 227 = 28.375 g
    {"2", "eggs", "00003"},                                // 2 x 50 = 100 g
    {"1/2 cup", "cheese", "00006"},                        // half the alternate: 56.5 g
    {"2", "cans (14.5 oz) diced tomatoes", "00007"},       // 29 oz = 822.15 g
    {"1 tsp", "salt", ""},
    {"", "----- topping -----", ""},
    {"1 tbsp", "mystery", "00004"},
    {"1 handful", "sugar", "00005"},
    {"", "egg", "00003"},
    {"1", "ghost", "99999"},
};
// 717 calories per 100 g of butter give 7.17 per gram, times 227 g for the cup; excluded lines add
// nothing.
const double kFullCalories = 7.17 * 227 + 3.64 * 226.8 + 7.17 * 28.375 + 1.43 * 100 +
                             4.00 * 56.5 + 0.32 * 822.15;
// Both butter lines take 0.85 g protein per 100 g, so 0.0085 x (227 + 28.375).
const double kFullProtein = 0.0085 * (227 + 28.375) + 0.10 * 226.8 + 0.126 * 100 + 0.25 * 56.5 +
                            0.016 * 822.15;
// Exact texts in recipe order, spacing included; the dashed topping line, with neither quantity
// nor link, adds no message.
const std::vector<std::string> kFullExcluded = {
    "salt : Not connected to any nutritional item.",
    "mystery: Nutritional database weights for zero item are zero.",
    "sugar: unable to convert 1 handful from the recipe, to Grams, 1 cup or 1 tbsp.",
    "egg : No quantity specified.",
    "ghost : No quantity specified.",
};

TEST_F(NutritionCalcTest, TableOfRecipes) {
  const struct Case {
    const char* what;
    const char* servings;
    std::vector<Line> lines;
    NutritionMode mode;
    // current is the 1-based line used by the two per-ingredient modes: 1 picks the cup of butter,
    // 5 the half cup of cheese.
    int current;
    double calories, protein;
    std::vector<std::string> excluded;
    bool mismatch, perServing;
    // The mode the result reports, which falls back to PerTotalRecipe when the servings are zero,
    // blank or negative, with per serving then off.
    NutritionMode modeUsed;
  } cases[] = {
      {"per serving", "4", kFullRecipe, NutritionMode::PerServing, 1, kFullCalories / 4,
       kFullProtein / 4, kFullExcluded, true, true, NutritionMode::PerServing},
      {"whole recipe", "4", kFullRecipe, NutritionMode::PerTotalRecipe, 1, kFullCalories,
       kFullProtein, kFullExcluded, true, true, NutritionMode::PerTotalRecipe},
      {"one ingredient per serving", "4", kFullRecipe, NutritionMode::PerIngredient, 1,
       7.17 * 227 / 4, 0.0085 * 227 / 4, {}, false, true, NutritionMode::PerIngredient},
      {"one ingredient of the whole", "4", kFullRecipe, NutritionMode::PerIngredientTotal, 5,
       4.00 * 56.5, 0.25 * 56.5, {}, false, true, NutritionMode::PerIngredientTotal},
      {"no servings", "0", {kFullRecipe[0], kFullRecipe[1]}, NutritionMode::PerServing, 1,
       7.17 * 227 + 3.64 * 226.8, 0.0085 * 227 + 0.10 * 226.8, {}, false, false,
       NutritionMode::PerTotalRecipe},
      {"blank servings", "", {{"16 oz", "flour", "00002"}}, NutritionMode::PerServing, 1,
       3.64 * 16 * 28.35, 0.10 * 16 * 28.35, {}, false, false, NutritionMode::PerTotalRecipe},
      {"nothing linked", "2", {{"1 cup", "flour", ""}, {"2", "eggs", ""}},
       NutritionMode::PerServing, 1, 0, 0,
       {"flour : Not connected to any nutritional item.",
        "eggs : Not connected to any nutritional item."},
       true, true, NutritionMode::PerServing},
      {"negative servings count as none", "-2", {{"16 oz", "flour", "00002"}},
       NutritionMode::PerServing, 1, 3.64 * 16 * 28.35, 0.10 * 16 * 28.35, {}, false, false,
       NutritionMode::PerTotalRecipe},
      {"to taste is listed, not matched to an empty measure", "1",
       {{"to taste", "flour", "00002"}, {"1 cup", "flour", "00002"}}, NutritionMode::PerServing, 1,
       3.64 * 125, 0.10 * 125, {"flour: unable to convert to taste from the recipe, to Grams, 1 cup or ."},
       true, true, NutritionMode::PerServing},
      {"grams and a metric volume", "1", {{"250 gr", "flour", "00002"}}, NutritionMode::PerServing,
       1, 3.64 * 250, 0.10 * 250, {}, false, true, NutritionMode::PerServing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NutritionResult r =
        CalculateRecipeNutrition(db, ctx, Recipe(c.servings, c.lines), c.mode, c.current);
    // The margin is one part in ten thousand of the expected value plus 0.001, so the zero totals
    // of the nothing-linked case still get a window.
    EXPECT_NEAR(r.NutrientTotals.Nutrients[kCalories], c.calories, 1e-4 * c.calories + 1e-3);
    EXPECT_NEAR(r.NutrientTotals.Nutrients[kProtein], c.protein, 1e-4 * c.protein + 1e-3);
    // In this table MismatchFlag is expected true in just those cases that list an excluded line.
    EXPECT_EQ(r.Excluded, c.excluded);
    EXPECT_EQ(r.ExcludedCount, static_cast<int>(c.excluded.size()));
    EXPECT_EQ(r.MismatchFlag, c.mismatch);
    EXPECT_EQ(r.PerServingEnabled, c.perServing);
    EXPECT_EQ(r.Mode, c.modeUsed);
  }
}

TEST_F(NutritionCalcTest, LastIngredientValuesAreKept) {
  // Two servings: the egg line, 2 x 50 g at 143 calories per 100 g, gives 143, halved to 71.5 as
  // the last ingredient's value, while the totals add the butter cup's 1627.59 before halving.
  NutritionResult r = CalculateRecipeNutrition(
      db, ctx, Recipe("2", {kFullRecipe[0], kFullRecipe[3]}), NutritionMode::PerServing, 1);
  EXPECT_NEAR(r.IngredientNutrients.Nutrients[kCalories], 1.43 * 100 / 2, 1e-3);
  EXPECT_NEAR(r.NutrientTotals.Nutrients[kCalories], (7.17 * 227 + 143) / 2, 1e-2);
}

// The quantity multiplies the weight written in the name: 2 cans of 14.5 oz give 29 oz, printed
// with four decimals and the unit word as found, and fl oz keeps only fl.
TEST(WeightFromName, Table) {
  recipe::QuantityContext ctx;
  const struct {
    const char *qty, *name, *want;
  } cases[] = {
      {"2", "cans (14.5 oz) diced tomatoes", "29.0000 oz"},
      {"1", "package 8 OZ cream cheese", "8.0000 OZ"},
      {"3", "bottles (12 fl oz) beer", "36.0000 fl"},
      {"1", "box, 1 lb", "1.0000 lb"},
      {"2", "tomatoes", ""},            // no weight word
      {"2", "ounces of joy", ""},       // no number
      {"", "cans (14.5 oz) tomatoes", ""},  // no quantity
      {"1", "flour 2 lb", "2.0000 lb"},
      {"2", "cans (14.5oz) tomatoes", "29.0000 oz"},  // unit word right after the digits
      {"3", "bags (2 1/2 lb) potatoes", "7.5000 lb"},
  };
  for (const auto& c : cases) EXPECT_EQ(WeightFromIngredientName(ctx, c.qty, c.name), c.want) << c.name;
}

}  // namespace
}  // namespace planning
