// Kitchen fractions and the measure writers.
#include <gtest/gtest.h>

#include <string>

#include "recipe/quantity_writers.h"

namespace recipe {
namespace {

// Cases sit just either side of the switch points between neighbouring fractions; for example,
// 0.0449 and 0.0451 bracket the switch from 1/32 to 1/16. Zero and negatives write "0", and a
// whole part is written before its fraction, as in 12 5/8.
TEST(FormatFraction, NearestKitchenFraction) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {{0.3, "1/4"},    {0.33, "1/3"},   {2.96, "3"},     {0.02, "0"},
               {2.02, "2"},     {2.5, "2 1/2"},  {0.03125, "1/32"}, {0.0449, "1/32"},
               {0.0451, "1/16"}, {0.125, "1/8"},  {0.354, "1/3"},  {0.3543, "3/8"},
               {0.6459, "2/3"}, {0.7, "3/4"},    {0.875, "7/8"},  {0.9375, "1"},
               {1.99, "2"},     {0, "0"},        {-0.5, "0"},   {12.625, "12 5/8"}};
  for (const Case& c : cases) EXPECT_EQ(FormatFraction(c.x), c.text) << c.x;
}

// One expected breakdown of a teaspoon amount under the gallon and #10-can settings.
struct VolumeCase {
  double teaspoons;
  bool gallons;
  bool cans;
  const char* text;
};

// Units are 3 tsp to the Tbl, 48 to the Cup, 192 to the Qt and 768 to the Gal. So 54 is 48 + 6,
// written "1 Cup+2 Tbl", and 23 is 16 + 6 + 1. With gallons, 1000 becomes 768 + 192 + 36, and the
// last 4 tsp are not written.
TEST(FormatUSVolume, KitchenBreakdown) {
  const VolumeCase cases[] = {
      {1000, true, false, "1 Gal+1 Qt+ 3/4 Cup"},
      {1000, false, false, "20 3/4 Cups"},
      {60, false, false, "1 1/4 Cup"},
      {5.25, false, false, "1 3/4 Tbl"},
      {0.1, false, false, "Pinch"},
      {800, false, true, "1 #10 Can"},
      {1152, false, true, "1 1/2 #10 Can"},
      {1530, false, true, "2 #10 Can"},
      {23, false, false, "1/3 Cup+2 Tbl+1 Tsp"},
      {54, false, false, "1 Cup+2 Tbl"},
      {96, false, false, "2 Cups"},
      {36, false, false, "3/4 Cup"},
      {31.5, false, false, "1/2 Cup+2 1/2 Tbl"},
      {32, false, false, "2/3 Cup"},
      {2.875, false, false, "2 7/8 Tsp"},
      {0.125, false, false, "1/8 Tsp"},
      {0, false, false, ""},
      // Exact gallon and quart fractions keep their own unit.
      {1344, true, false, "1 3/4 Gal"},
      {1024, true, false, "1 1/3 Gal"},
      {336, true, false, "1 3/4 Qt"},
      {1056, true, false, "1 Gal+1 1/2 Qt"},
      {1536, true, false, "2 Gals"},
      {576, true, false, "3 Qts"},
      {774, true, false, "1 Gal"},  // spoons are not written beside gallons
  };
  for (const VolumeCase& c : cases) {
    QuantityContext ctx;
    ctx.Cvt2Gals = c.gallons;
    ctx.Cvt2Can10 = c.cans;
    EXPECT_EQ(FormatUSVolume(ctx, c.teaspoons), c.text) << c.teaspoons;
    // Whatever units are written, the reading is kept in teaspoons, and the tolerance grows with
    // the amount.
    EXPECT_EQ(ctx.MeasureUnit, "Tsp");
    EXPECT_NEAR(ctx.MeasureAmount, c.teaspoons, 1e-12 * (1 + c.teaspoons));  // a 6-byte real
  }
}

// MeasureFactor multiplies the amount, so the breakdown handles 7680 x 1e15 = 7.68e18 teaspoons;
// the test passes only if the call returns.
TEST(FormatUSVolume, HugeAmountsFinishQuickly) {
  QuantityContext ctx;
  ctx.MeasureFactor = 1e15;
  const std::string text = FormatUSVolume(ctx, 7680);
  EXPECT_NE(text.find(" Cups"), std::string::npos);
  ctx.Cvt2Gals = true;
  EXPECT_NE(FormatUSVolume(ctx, 7680).find(" Gals"), std::string::npos);
}

// Metric volume is written in ml, rounded half to even, with 1000 to the Liter. U.S. weight uses
// 16 Oz to the Lb, and metric weight 1000 Gr to the Kilo. MeasureFactor multiplies the grams
// before writing, so 100 x 2 gives 200 Gr and MeasureAmount 200.
TEST(MeasureWriters, MetricAndWeights) {
  QuantityContext ctx;
  EXPECT_EQ(FormatMetricVolume(ctx, 1250), "1 Liter 250 Ml");
  EXPECT_EQ(ctx.MeasureUnit, "Mil");
  EXPECT_EQ(FormatMetricVolume(ctx, 3000), "3 Liters");
  EXPECT_EQ(FormatMetricVolume(ctx, 236.448), "236 Ml");
  EXPECT_EQ(FormatMetricVolume(ctx, 236.5), "236 Ml");  // half to even
  EXPECT_EQ(FormatUSWeight(ctx, 24), "1 1/2 Lb");
  EXPECT_EQ(ctx.MeasureUnit, "Oz");
  EXPECT_EQ(FormatUSWeight(ctx, 19), "1 Lb 3 Oz");
  EXPECT_EQ(FormatUSWeight(ctx, 44), "2 3/4 Lbs");
  EXPECT_EQ(FormatUSWeight(ctx, 15), "15 Oz");
  EXPECT_EQ(FormatUSWeight(ctx, 15.5), "1 Lb");  // over 15 ounces counts a pound
  EXPECT_EQ(FormatUSWeight(ctx, 0.01), "<1/8 Oz");
  EXPECT_EQ(FormatMetricWeight(ctx, 1250), "1 Kilo 250 Gr");
  EXPECT_EQ(ctx.MeasureUnit, "Oz");
  EXPECT_DOUBLE_EQ(ctx.MeasureAmount, 1250);
  EXPECT_EQ(FormatMetricWeight(ctx, 2000), "2 Kilos");
  ctx.MeasureFactor = 2;
  EXPECT_EQ(FormatMetricWeight(ctx, 100), "200 Gr");
  EXPECT_DOUBLE_EQ(ctx.MeasureAmount, 200);
}

// For more than one item the last word gets "s", or "es" after a word ending in X or CH. "LARGE"
// and words already ending in S take no plural. A garnish, or an amount under one eighth, writes
// the words alone. A zero MeasureFactor writes a single blank.
TEST(FormatCountItem, PluralsSizeWordsAndGarnish) {
  struct Case {
    double n;
    const char* words;
    const char* text;
  } cases[] = {{3, "EGG", "3 EGGs"},         {2, "LARGE", "2 LARGE"},
               {2, "LARGE EGG", "2 LARGE EGGs"}, {4, "BUNCH", "4 BUNCHes"},
               {2, "BOX", "2 BOXes"},        {2, "EGGS", "2 EGGS"},
               {1, "EGG", "1 EGG"},          {1.5, "", "1 1/2"},
               {2, "PARSLEY GARNISH", "PARSLEY GARNISH"}, {0.01, "SALT", "SALT"}};
  for (const Case& c : cases) {
    QuantityContext ctx;
    ctx.MeasureWords = c.words;
    EXPECT_EQ(FormatCountItem(ctx, c.n), c.text) << c.words;
    EXPECT_EQ(ctx.MeasureUnit, "Unk");
  }
  QuantityContext ctx;
  ctx.MeasureWords = "EGG";
  ctx.MeasureFactor = 0;
  EXPECT_EQ(FormatCountItem(ctx, 3), " ");
}

}  // namespace
}  // namespace recipe
