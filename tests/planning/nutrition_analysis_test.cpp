// What the analysis window shows and writes, and the links kept in the aisle list: number
// formats, the shares by weight and calories, the recipe line's prefix and items, the
// ingredient base name and the aisle list's item lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "planning/nutrient_links.h"
#include "planning/nutrition_analysis.h"

namespace planning {
namespace {

TEST(NutritionAnalysis, NumbersAreRoundedToTheirPrecisionThenFixed) {
  struct Case {
    double value;
    int precision;
    const char* text;
  };
  const Case cases[] = {
      {0, 6, "0.00"},          {2.8351, 6, "2.84"},     {1234.5678, 6, "1234.57"},
      {45.678, 3, "45.70"},    {0.12345, 3, "0.12"},   {100, 3, "100.00"},
      {999.6, 3, "1.00E+003"}, {-0.001, 6, "0.00"},    {123456.7, 6, "123457.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFixed(c.value, c.precision, 2), c.text) << c.value;
  EXPECT_EQ(ShareText(33.333), "33.30%");
}

TNutrientRecord Totals(float water, float protein, float fat, float carb, float ash, float sat = 0,
                       float mono = 0, float poly = 0) {
  TNutrientRecord t;
  t.Nutrients[kWater] = water;
  t.Nutrients[kProtein] = protein;
  t.Nutrients[kTotalFat] = fat;
  t.Nutrients[kCarbohydrate] = carb;
  t.Nutrients[kAsh] = ash;
  t.Nutrients[kSaturatedFat] = sat;
  t.Nutrients[kMonoFat] = mono;
  t.Nutrients[kPolyFat] = poly;
  return t;
}

TEST(NutritionAnalysis, SharesByWeightAndByCalories) {
  // 10 g protein, 10 g fat, 20 g carbohydrate: 40 + 90 + 80 = 210 calories.
  const NutrientShares s = ComputeShares(Totals(50, 10, 10, 20, 10, 6, 3, 1));
  ASSERT_TRUE(s.WeightShown);
  EXPECT_DOUBLE_EQ(s.Water, 50);
  EXPECT_DOUBLE_EQ(s.Carbohydrate, 20);
  ASSERT_TRUE(s.CaloriesShown);
  EXPECT_NEAR(s.CaloriesProtein, 40.0 / 210 * 100, 1e-9);
  EXPECT_NEAR(s.CaloriesFat, 90.0 / 210 * 100, 1e-9);
  EXPECT_NEAR(s.CaloriesCarbohydrate, 80.0 / 210 * 100, 1e-9);
  ASSERT_TRUE(s.FatSplitShown);
  EXPECT_NEAR(s.CaloriesSaturated, s.CaloriesFat * 0.6, 1e-9);
  EXPECT_NEAR(s.CaloriesPoly, s.CaloriesFat * 0.1, 1e-9);
  // All zero: nothing shown; water alone: weight only; fat without its split.
  const NutrientShares none = ComputeShares(TNutrientRecord{});
  EXPECT_FALSE(none.WeightShown || none.CaloriesShown || none.FatSplitShown);
  const NutrientShares water = ComputeShares(Totals(100, 0, 0, 0, 0));
  EXPECT_TRUE(water.WeightShown);
  EXPECT_FALSE(water.CaloriesShown);
  const NutrientShares unsplit = ComputeShares(Totals(0, 0, 5, 0, 0));
  EXPECT_TRUE(unsplit.CaloriesShown);
  EXPECT_FALSE(unsplit.FatSplitShown);
}

TEST(NutritionAnalysis, HeaderAndPrefixFollowTheModeAndYield) {
  EXPECT_EQ(AnalysisHeader(NutritionMode::PerServing, "4", "Servings"), "Nutritional Values Per 4 Servings");
  EXPECT_EQ(AnalysisHeader(NutritionMode::PerIngredient, "4", "Servings"), "Nutritional Values Per 4 Servings");
  EXPECT_EQ(AnalysisHeader(NutritionMode::PerTotalRecipe, "4", "Servings"), "Nutritional Values Per Recipe");
  EXPECT_EQ(AnalysisHeader(NutritionMode::PerIngredientTotal, "4", "Servings"), "Nutritional Values Per Recipe");
  EXPECT_EQ(AnalysisPrefix(true, "24", "Cookies"), "Per 24 Cookie: ");
  EXPECT_EQ(AnalysisPrefix(true, "6", "SERVINGS"), "Per 6 SERVING: ");
  EXPECT_EQ(AnalysisPrefix(true, "8", "Cake"), "Per 8 Cake: ");
  EXPECT_EQ(AnalysisPrefix(true, "8", ""), "Total Recipe: ");
  EXPECT_EQ(AnalysisPrefix(false, "8", "Cake"), "Total Recipe: ");
}

TEST(NutritionAnalysis, LineHoldsTheFlaggedNutrientsInDisplayOrder) {
  TNutrientRecord t = Totals(50, 10, 10, 20, 10, 6, 3, 1);
  t.Nutrients[kCalories] = 210;
  t.Nutrients[kPhosphorus] = 120.5f;
  t.Nutrients[kCalcium] = 80;
  t.Nutrients[kCholesterol] = 30;
  std::array<bool, kNutrientCount> flags{};
  for (int k : {1, 4, 10, 11, 30}) flags[size_t(k)] = true;  // calories, sat fat, phos, calcium, chol
  EXPECT_EQ(AnalysisLine("Per 8 Cake: ", t, flags),
            "Per 8 Cake: 210.00 Cal (42.90% from Fat, 19.00% from Protein, 38.10% from Carb); "
            "6.00 g Sat Fat; 120.50 mg Phos; 80.00 mg Calcium; 30.00 mg Cholesterol");
  flags.fill(false);
  flags[0] = true;
  EXPECT_EQ(AnalysisLine("Total Recipe: ", t, flags), "Total Recipe: 50.00 g Water ");
  flags.fill(false);
  EXPECT_EQ(AnalysisLine("Total Recipe: ", t, flags), "Total Recipe: ");
}

TEST(NutrientLinks, BaseNameDropsParenthesesAndTheLongestDescription) {
  const std::vector<std::string> words = {"chopped", "FINELY CHOPPED", "", "fresh"};
  EXPECT_EQ(IngredientBaseName("Onion, finely chopped", words), "ONION, ");
  EXPECT_EQ(IngredientBaseName("Tomatoes (14.5 oz) diced", words), "TOMATOES DICED");
  EXPECT_EQ(IngredientBaseName("fresh Basil", words), " BASIL");
  EXPECT_EQ(IngredientBaseName("Butter", {}), "BUTTER");
  EXPECT_EQ(FindProposal("Butter, unsalted"), "Butter");
  EXPECT_EQ(FindProposal("Brown sugar, packed"), "Brown");
}

TEST(NutrientLinks, AisleListKeepsOneLineAnItemWithItsNumber) {
  std::vector<std::string> aisle;
  RememberAisleLink(aisle, "BUTTER", "01001");
  // The first link into an empty list puts the headings first.
  ASSERT_EQ(aisle, (std::vector<std::string>{kAisleHeadingLine, "BUTTER^01001^^^^^^^^^^"}));
  // Connecting the same name again updates its line; the store cells stay.
  aisle[1] = "Butter^01001^Main St^4^^^^^^^^";
  RememberAisleLink(aisle, " butter ", "01145");
  EXPECT_EQ(aisle.size(), 2u);
  EXPECT_EQ(aisle[1], "Butter^01145^Main St^4^^^^^^^^");
  // A line without a second cell gets one.
  aisle.push_back("SALT");
  RememberAisleLink(aisle, "Salt", "02047");
  EXPECT_EQ(aisle[2], "SALT^02047");
  EXPECT_EQ(AisleLinkFor(aisle, "butter"), "01145");
  EXPECT_EQ(AisleLinkFor(aisle, "SALT "), "02047");
  EXPECT_EQ(AisleLinkFor(aisle, "Item Name"), "");  // the headings are no item
  EXPECT_EQ(AisleLinkFor(aisle, "PEPPER"), "");
  EXPECT_EQ(AisleLinkFor({"Item Name^Nutri", "SUGAR^^"}, "SUGAR"), "");
  EXPECT_EQ(AisleLinkFor({"h", "LONG^1234567"}, "long"), "12345");
  // A "^" in an ingredient's name would split its line into shifted cells.
  RememberAisleLink(aisle, "SALT^PEPPER", "02030");
  ASSERT_EQ(aisle.size(), 4u);
  EXPECT_EQ(aisle[3], "SALT PEPPER^02030^^^^^^^^^^");
  EXPECT_EQ(AisleLinkFor(aisle, "salt^pepper"), "02030");
  EXPECT_EQ(AisleLinkFor(aisle, "SALT"), "02047");
}

}  // namespace
}  // namespace planning
