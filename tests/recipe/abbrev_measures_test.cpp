// Every household measure of the USDA nutrient file goes through ScaleQuantity, as the
// nutrition calculation sends them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/codepage.h"
#include "recipe/quantity.h"

namespace recipe {
namespace {

const std::string kAbbrevPath = std::string(BRIMVALE_SHARED_DATA) + "/usda/ABBREV.txt";

// The "^"-separated fields of one line, "~" quotes removed.
std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == '^') {
      fields.emplace_back();
    } else if (c != '~' && c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

// The first and second household measure texts: the text fields after each gram weight,
// the last two text fields before the refuse percentage, stored in lower case.
std::vector<std::string> HouseholdMeasures() {
  std::vector<std::string> measures;
  std::ifstream in(kAbbrevPath, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = SplitFields(line);
    if (f.size() < 5) continue;
    for (std::size_t i : {f.size() - 4, f.size() - 2}) {
      if (!f[i].empty()) measures.push_back(platform::AnsiLowerCase(f[i]));
    }
  }
  return measures;
}

// Share of the household measures read with a unit word, as measured on the USDA file
// of release 21 (6,419 of 11,256): most of the rest are counted items ("1 serving",
// "1 slice", "1 unit, (yield from 1 lb ...)").
constexpr double kRecognisedShare = 0.5702;

TEST(AbbrevMeasures, HouseholdMeasuresAreRecognised) {
  if (!std::filesystem::exists(kAbbrevPath))
    GTEST_SKIP() << "no shared data at " << kAbbrevPath;
  const std::vector<std::string> measures = HouseholdMeasures();
  ASSERT_GT(measures.size(), 10000u);

  QuantityContext ctx;
  ctx.Cvt2Gals = true;
  int notices = 0;
  ctx.ShowNotice = [&](std::string_view) { ++notices; };
  std::size_t measured = 0;
  for (const std::string& text : measures) {
    const std::string once = ScaleQuantity(ctx, text, 1.0);
    const double amount = ctx.MeasureAmount;
    const std::string unit = ctx.MeasureUnit;
    ASSERT_LE(once.size(), kQuantityTextMax) << text;
    ASSERT_GT(amount, 0) << text;
    ASSERT_FALSE(unit.empty()) << text;
    if (unit != "Unk") ++measured;
    // The written form reads back in the same unit, and its amount is settled: a
    // further pass changes it no more.
    const std::string twice = ScaleQuantity(ctx, once, 1.0);
    const double settled = ctx.MeasureAmount;
    ASSERT_EQ(ctx.MeasureUnit, unit) << text << " -> " << once;
    ScaleQuantity(ctx, twice, 1.0);
    ASSERT_DOUBLE_EQ(ctx.MeasureAmount, settled) << text << " -> " << once << " -> " << twice;
  }
  const double share = static_cast<double>(measured) / measures.size();
  std::printf("household measures: %zu, read with a unit: %zu (%.4f)\n", measures.size(), measured,
              share);
  EXPECT_GE(share, kRecognisedShare);
  EXPECT_EQ(notices, 0);
}

TEST(AbbrevMeasures, KnownMeasuresReadAsTheirUnits) {
  QuantityContext ctx;
  struct Case {
    const char* text;
    double amount;
    const char* unit;
  } cases[] = {{"1 cup,  (8 fl oz)", 48, "Tsp"},    {".5 cup, chopped", 24, "Tsp"},
               {"1 fluid ounce", 6, "Tsp"},         {"3 oz,  ( 1 serving )", 3, "Oz"},
               {"1 jigger,  1.5 fl oz", 1, "Unk"}, {"1 package,  (10 oz)", 1, "Unk"},
               {"1 serving, 1/2 cup", 1, "Unk"},   {"1 tbsp", 3, "Tsp"}};
  for (const Case& c : cases) {
    ScaleQuantity(ctx, c.text, 1.0);
    EXPECT_DOUBLE_EQ(ctx.MeasureAmount, c.amount) << c.text;
    EXPECT_EQ(ctx.MeasureUnit, c.unit) << c.text;
  }
}

}  // namespace
}  // namespace recipe
