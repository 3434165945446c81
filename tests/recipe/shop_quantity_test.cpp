// Adding quantities for the shopping list.
#include <gtest/gtest.h>

#include <string>

#include "recipe/quantity.h"

namespace recipe {
namespace {

// Results are upper-cased. Several measures of one kind are summed to a base unit: 1 cup+2 Tbl is
// 48 + 6 = 54 Tsp, and 1 lb 3 oz is 19 Oz. A single measure, or a volume mixed with a weight,
// stays as words, and a note is kept after the sum.
TEST(FindUnitWord, UpperCasesAndMergesMeasures) {
  QuantityContext ctx;
  struct Case {
    const char* text;
    const char* result;
  } cases[] = {{"", ""},
               {"  ", ""},
               {" 2 cups ", "2 CUPS"},
               {"8 fl oz", "8 FL"},
               {"1 cup+2 Tbl", "54 Tsp"},
               {"1/3 Cup+2 Tbl+1 Tsp", "23 Tsp"},
               {"1 liter 250 ml", "1250 Ml"},
               {"1 lb 3 oz", "19 Oz"},
               {"1 cup+2 tbl (sifted)", "54 Tsp (SIFTED)"},
               {"1 cup (8 oz)", "1 CUP (8 OZ)"},  // one measure and its note
               {"1 cup+2 oz", "1 CUP+2 OZ"},      // a volume and a weight stay apart
               {"3 garlic cloves", "3 GARLIC CLOVES"}};
  for (const Case& c : cases) EXPECT_EQ(FindUnitWord(ctx, c.text), c.result) << c.text;
}

// With formatted false the sum is written in the base unit; with true it goes through the kitchen
// writers. Any pair that cannot be added, including one over the quantity limit, gives an empty
// text.
TEST(ConvertShopQuantity, SumsLikeMeasures) {
  struct Case {
    const char* first;
    const char* second;
    bool formatted;
    const char* result;
  } cases[] = {
      {"1 GAL", "2 gal", true, "3 Gals"},  // with the gallon setting below
      {"1 CUP", "2 TBL", false, "54 Tsp"},
      {"1 CUP", "2 TBL", true, "1 Cup+2 Tbl"},
      {"8 OZ", "1 LB", false, "24 Oz"},
      {"8 OZ", "1 LB", true, "1 1/2 Lb"},
      {"100 GR", "200 GR", false, "300 Gr"},
      {"250 ML", "1 LITER", false, "1250 Ml"},
      {"250 ML", "1 LITER", true, "1 Liter 250 Ml"},
      {"1 CUP", "250 ML", true, "486 Ml"},       // the second text's system decides
      {"250 ML", "1 CUP", true, "2 Cups+2 3/4 Tsp"},
      {"1 CUP (SIFTED)", "1 CUP (PACKED)", true, "2 Cups (SIFTED)"},
      {"2", "3", true, "5"},
      {"3 GARLIC CLOVES", "2 GARLIC CLOVES", true, "5 GARLIC CLOVES"},
      {"2 CANS", "1 CAN", true, "3 CANs"},  // counts take the second text's words
      // Cannot be combined: empty, whatever the note.
      {"1 CUP (SIFTED)", "2 OZ", true, ""},
      {"1 CUP", "2", true, ""},
      {"2", "1 CUP", false, ""},
      {"1 CUP", "", true, ""},
      {"", "1 CUP", true, ""},
      {"1 CUP+2 OZ", "1 CUP", true, ""},
      {"20000 CUPS", "1 CUP", true, ""},
  };
  for (const Case& c : cases) {
    QuantityContext ctx;
    // The gallon setting is what makes 1 GAL + 2 gal come out as "3 Gals".
    ctx.Cvt2Gals = true;
    EXPECT_EQ(ConvertShopQuantity(ctx, c.first, c.second, c.formatted), c.result)
        << c.first << " + " << c.second;
  }
}

// The two texts hold 768 and 768 + 192 = 960 teaspoons. Their sum of 1728 is 2 1/4 gallons, which
// is the amount recorded in MeasureAmount.
TEST(ConvertShopQuantity, MilkInGallonsMergesWhateverTheCase) {
  QuantityContext ctx;
  ctx.Cvt2Gals = true;
  const std::string a = FindUnitWord(ctx, "1 Gal");
  const std::string b = FindUnitWord(ctx, "1 gal+1 qt");
  EXPECT_EQ(ConvertShopQuantity(ctx, a, b, true), "2 1/4 Gals");
  EXPECT_EQ(ctx.MeasureUnit, "Tsp");
  EXPECT_DOUBLE_EQ(ctx.MeasureAmount, 1728);
}

}  // namespace
}  // namespace recipe
