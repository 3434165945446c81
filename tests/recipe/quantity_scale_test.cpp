// Scaling quantity texts: worked examples, mended faults and properties.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "recipe/quantity.h"

namespace recipe {
namespace {

struct ScaleCase {
  const char* text;
  double factor;
  bool us;
  const char* result;
  double amount;
  const char* unit;
};

void ExpectScaled(const ScaleCase& c, QuantityContext ctx = {}) {
  ctx.USButton = c.us;
  EXPECT_EQ(ScaleQuantity(ctx, c.text, c.factor), c.result) << c.text << " x" << c.factor;
  EXPECT_NEAR(ctx.MeasureAmount, c.amount, 1e-6) << c.text;
  EXPECT_EQ(ctx.MeasureUnit, c.unit) << c.text;
}

TEST(ScaleQuantity, WorkedExamples) {
  const ScaleCase cases[] = {
      {"1 cup", 2, true, "2 cups", 96, "Tsp"},
      {"1 cup", 2, false, "473 ml", 472.896, "Mil"},
      {"2 eggs", 1.5, true, "3 eggs", 3, "Unk"},
      {"1 large", 2, true, "2 large", 2, "Unk"},
      {"1 large egg", 2, true, "2 large eggs", 2, "Unk"},
      {"2 bunch", 2, true, "4 bunches", 4, "Unk"},
      {"1 box", 2, true, "2 boxes", 2, "Unk"},
      {"1 cup+2 Tbl", 1, true, "1 cup+2 tbl", 54, "Tsp"},
      {"1 can (16 oz)", 2, true, "2 cans (16 oz)", 2, "Unk"},
      {"salt", 1, true, "1 salt", 1, "Unk"},  // no number reads as one when scaling
      {"0", 1, true, "1", 1, "Unk"},
      {"Salt to taste", 2, true, "salt to taste", 0, ""},
      {"  ", 2, true, "", 0, ""},
      {"2 Tbsp", 0.5, true, "1 tbl", 3, "Tsp"},
      {"500 ml", 1, false, "500 ml", 500, "Mil"},
      {"500 ml", 1, true, "2 cups+1 tbl+2 1/2 tsp", 101.50223304912708, "Tsp"},
      {"3 lb", 1, false, "1 kilo 361 gr", 1360.8, "Oz"},
      {"100 gr", 1, true, "3 1/2 oz", 3.527336860670194, "Oz"},
  };
  for (const ScaleCase& c : cases) ExpectScaled(c);
}

TEST(ScaleQuantity, CaseFollowsCapsLockThenCapitaliseWords) {
  QuantityContext ctx;
  ctx.Menucapword = true;
  EXPECT_EQ(ScaleQuantity(ctx, "1 cup+2 Tbl", 1), "1 Cup+2 Tbl");
  ctx.CapsLockOn = true;
  EXPECT_EQ(ScaleQuantity(ctx, "1 cup+2 Tbl", 1), "1 CUP+2 TBL");
}

// Each of these wrote wrong data back into recipes.
TEST(ScaleQuantity, MendedFaults) {
  QuantityContext gallons;
  gallons.Cvt2Gals = true;
  const ScaleCase cases[] = {
      // The note is cut out before the unit is looked for.
      {"1 cup (8 oz)", 1, true, "1 cup (8 oz)", 48, "Tsp"},
      {"1 cup, (8 fl oz)", 2, true, "2 cups (8 fl oz)", 96, "Tsp"},
      // Every "+" part is added.
      {"1/3 Cup+2 Tbl+1 Tsp", 1, true, "1/3 cup+2 tbl+1 tsp", 23, "Tsp"},
      // Whole unit words only.
      {"1 dozen", 1, true, "1 dozen", 1, "Unk"},
      {"1 pkg frozen peas", 2, true, "2 pkg frozen peas", 2, "Unk"},
      {"250 milliliters", 1, false, "250 ml", 250, "Mil"},
      {"2 grated carrots", 1, true, "2 grated carrots", 2, "Unk"},
      {"1 green pepper", 2, true, "2 green peppers", 2, "Unk"},
      {"3 garlic cloves", 2, true, "6 garlic cloves", 6, "Unk"},
      // Only the leading run of numbers is added.
      {"1 1/2 cups", 1, true, "1 1/2 cup", 72, "Tsp"},
      {"1 can, 14.5 oz", 1, true, "1 can, 14.5 oz", 1, "Unk"},
      // Words are not cut at 15 characters.
      {"1 pkg frozen green peas", 2, true, "2 pkg frozen green peas", 2, "Unk"},
      // U.S. and metric volumes are added in one base unit.
      {"1 cup+250 ml", 1, true, "2 cups+2 3/4 tsp", 98.75111652456354, "Tsp"},
      {"1 cup+250 ml", 1, false, "486 ml", 486.448, "Mil"},
      // Parts that cannot be added are each scaled.
      {"1 cup+2 oz", 2, true, "2 cups+4 oz", 96, "Tsp"},
      // The writer's "<1/8 Oz" reads back as an eighth, not as one ounce.
      {"<1/8 Oz", 1, true, "1/8 oz", 0.125, "Oz"},
  };
  for (const ScaleCase& c : cases) ExpectScaled(c);
  // Gallon and quart remainders stay in their own units, and read back.
  ExpectScaled({"1 3/4 gallons", 1, true, "1 3/4 gal", 1344, "Tsp"}, gallons);
  ExpectScaled({"7 cups", 1, true, "1 3/4 qt", 336, "Tsp"}, gallons);
  ExpectScaled({"1 Gal+1 Qt+ 3/4 Cup", 1, true, "1 gal+1 qt+ 3/4 cup", 996, "Tsp"}, gallons);
}

TEST(QuantityOperation, QtyLimitNoticedOncePerOperation) {
  QuantityContext ctx;
  int notices = 0;
  ctx.ShowNotice = [&](std::string_view) { ++notices; };
  {
    QuantityOperation servingsSwitch(ctx);
    for (const char* line : {"20000 cups", "1 cup", "30000 eggs", "12000 g+1 cup"})
      ScaleQuantity(ctx, line, 2);
    EXPECT_EQ(notices, 0);
  }
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(ScaleQuantity(ctx, "20000 cups", 1), "");
  EXPECT_EQ(notices, 2);
  EXPECT_EQ(ScaleQuantity(ctx, "20000 eggs", 1), "eggs");
  EXPECT_EQ(notices, 3);
}

// Every text a writer produces reads back to about the amount it was written from; a
// text that holds its amount exactly reads back to itself, and a second pass changes
// nothing.
TEST(ScaleQuantityProperties, WrittenTextReadsBack) {
  struct Written {
    double amount;
    std::string text;
    bool gallons;
    bool us;
    double tolerance;  // what the writer may round away
  };
  std::vector<Written> written;
  QuantityContext writer;
  for (bool gallons : {false, true}) {
    writer.Cvt2Gals = gallons;
    for (double t = 0.125; t <= 2400; t += 0.125)
      written.push_back({t, FormatUSVolume(writer, t), gallons, true, t < 192 ? 1.0 : 12.0});
  }
  for (double oz = 0.125; oz <= 200; oz += 0.125)
    written.push_back({oz, FormatUSWeight(writer, oz), false, true, 1.0});
  for (double ml = 1; ml <= 5000; ml += 1) {
    written.push_back({ml, FormatMetricVolume(writer, ml), false, false, 0.5});
    written.push_back({ml, FormatMetricWeight(writer, ml), false, false, 0.5});
  }
  int exact = 0;
  for (const Written& w : written) {
    QuantityContext ctx;
    ctx.Menucapword = true;  // keeps the writers' own capitals
    ctx.Cvt2Gals = w.gallons;
    ctx.USButton = w.us;
    const std::string once = ScaleQuantity(ctx, w.text, 1);
    const double read = ctx.MeasureAmount;
    ASSERT_NEAR(read, w.amount, w.tolerance) << w.text;
    ASSERT_EQ(ScaleQuantity(ctx, once, 1), once) << w.text;
    if (std::abs(read - w.amount) > 1e-9 * w.amount) continue;
    ++exact;
    // A quantity field holds 25 characters; the longest writes lose the "p" of "Tsp"
    // there, and "Ts" still reads as teaspoons.
    ASSERT_EQ(once, w.text.substr(0, kQuantityTextMax)) << "gallons " << w.gallons;
  }
  EXPECT_GT(exact, 10000);
}

// Scaling by 1 normalises once and then changes nothing; scaling by k and back by 1/k
// returns the normal form whenever the scaled text holds its amount exactly.
TEST(ScaleQuantityProperties, ScalingByOneThenKThenBack) {
  const char* texts[] = {"1 cup",  "3/4 cup", "2 Tbl",  "1 lb",        "250 ml",
                         "3 eggs", "1 1/2 cups", "1 tsp", "2 lbs",     "1 liter",
                         "500 gr", "1 cup+2 Tbl", "6 large", "1 cup (sifted)", "2 1/2 oz"};
  const double factors[] = {2, 3, 4, 0.5, 1.5, 1.0 / 3, 0.25};
  int exact = 0;
  for (bool us : {true, false}) {
    QuantityContext ctx;
    ctx.USButton = us;
    for (const char* text : texts) {
      const std::string once = ScaleQuantity(ctx, text, 1);
      const double amount = ctx.MeasureAmount;
      EXPECT_EQ(ScaleQuantity(ctx, once, 1), once) << text;
      for (double k : factors) {
        const std::string there = ScaleQuantity(ctx, once, k);
        ScaleQuantity(ctx, there, 1);
        if (std::abs(ctx.MeasureAmount - amount * k) > 1e-9 * amount * k) continue;  // rounded
        ++exact;
        EXPECT_EQ(ScaleQuantity(ctx, there, 1 / k), once) << text << " via " << there << " k=" << k;
      }
    }
  }
  EXPECT_GT(exact, 100);  // the property was not skipped wholesale
}

TEST(ScaleQuantity, HostileFactorsAndTexts) {
  QuantityContext ctx;
  EXPECT_EQ(ScaleQuantity(ctx, "1 cup", 0), "");
  EXPECT_EQ(ScaleQuantity(ctx, "2 eggs", -1), "");
  EXPECT_EQ(ScaleQuantity(ctx, "1 cup", std::numeric_limits<double>::infinity()), "");
  EXPECT_EQ(ScaleQuantity(ctx, "1 cup", std::numeric_limits<double>::quiet_NaN()), "");
  EXPECT_LE(ScaleQuantity(ctx, "9999 cups", 1e30).size(), kQuantityTextMax);
  EXPECT_EQ(ScaleQuantity(ctx, "+++", 1), "");
  // Huge products once made the unit breakdown count units one by one (4.5088e33 x
  // "9999 cups" never finished); every size now ends at once and fits the field.
  for (bool gallons : {false, true}) {
    ctx.Cvt2Gals = gallons;
    for (double factor = 1e12; factor < 1e40; factor *= 1.7) {
      for (const char* text : {"9999 cups", "7 tsp", "3 gal", "13 lb", "1234 ml", "999 gr"}) {
        const std::string scaled = ScaleQuantity(ctx, text, factor);
        EXPECT_LE(scaled.size(), kQuantityTextMax) << text << " x" << factor;
      }
    }
  }
  EXPECT_LE(ScaleQuantity(ctx, "9999 cups", 4.5088e33).size(), kQuantityTextMax);
  EXPECT_EQ(ScaleQuantity(ctx, "(8 oz)", 1), "");
}

}  // namespace
}  // namespace recipe
