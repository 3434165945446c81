// Reading numbers, fractions and plain quantities.
#include <gtest/gtest.h>

#include <string>

#include "recipe/quantity_reader.h"

namespace recipe {
namespace {

// A result of -1 marks a rejected text. Surrounding blanks and a leading sign are accepted. A
// comma, a second point, a bare exponent, inf, nan and an exponent that overflows a double are all
// rejected.
TEST(TextToReal, DecimalNumbersAndFailures) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"12", 12},   {" 1.5 ", 1.5}, {".5", 0.5}, {"2.", 2},     {"-3", -3},
               {"+4", 4},    {"1e2", 100},   {"", -1},    {"abc", -1},   {"1.2.3", -1},
               {"1e", -1},   {"inf", -1},    {"nan", -1}, {"1,5", -1},   {"1e999", -1}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(TextToReal(c.text), c.value) << c.text;
}

// Any token that is not a plain whole number, decimal, digit fraction or one-byte fraction gives
// -1. That includes a sign, a zero denominator, a decimal numerator and a missing part on either
// side of the slash.
TEST(ParseFraction, WholeDecimalFractionAndWords) {
  // Bytes 189 and 188 are the Latin-1 half and quarter characters, and they read as 0.5 and 0.25.
  const std::string half(1, static_cast<char>(189));
  const std::string quarter(1, static_cast<char>(188));
  struct Case {
    std::string token;
    double value;
  } cases[] = {{"3", 3},           {"0.25", 0.25},  {"3/4", 0.75},   {half, 0.5},
               {quarter, 0.25},    {"1/2cup", 0.5},  // the denominator is its digit run
               {"a/2", -1},        {"1.5/2", -1},    {"/2", -1},      {"1/", -1},
               {"1/0", -1},        {"cup", -1},      {"-1", -1},      {"12345678901/2", 617283945}};
  // The expected 617283945 for "12345678901/2" equals 1234567890 / 2, so only the first ten
  // numerator digits count.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ParseFraction(c.token), c.value) << c.token;
}

// Only the numbers at the start are summed, and the rest of the text goes to ctx.MeasureWords. A
// later number, such as the 14.5 in "1 can, 14.5 oz", stays among the words.
TEST(ParseQuantity, LeadingNumbersOnlyAndZeroWithoutNumber) {
  QuantityContext ctx;
  const std::string oneAndHalf = std::string("1") + static_cast<char>(189);
  struct Case {
    std::string text;
    double value;
    const char* words;
  } cases[] = {{"1 1/2", 1.5, ""},
               {oneAndHalf, 1.5, ""},
               {"3/4", 0.75, ""},
               {"salt", 0, "salt"},  // nutrition and shopping need 0 for "no number"
               {"0", 0, ""},
               {"2 large eggs", 2, "large eggs"},
               {"1 can, 14.5 oz", 1, "can, 14.5 oz"}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ParseQuantity(ctx, c.text), c.value) << c.text;
    // MeasureWords is set by each call, so it is checked right after the call it belongs to.
    EXPECT_EQ(ctx.MeasureWords, c.words) << c.text;
  }
}

// The limit is inclusive: 10000 reads back, while 20000 reads 0 and calls ShowNotice once with the
// fixed message.
TEST(ParseQuantity, OverTheLimitReadsZeroWithOneNotice) {
  QuantityContext ctx;
  std::string shown;
  int notices = 0;
  // The lambda captures shown and notices by reference, so ctx must not be used after they go out
  // of scope.
  ctx.ShowNotice = [&](std::string_view text) {
    shown = text;
    ++notices;
  };
  EXPECT_EQ(ParseQuantity(ctx, "20000"), 0);
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(shown, "Qty limit is 10,000.");
  EXPECT_EQ(ParseQuantity(ctx, "10000"), 10000);
  EXPECT_EQ(notices, 1);
}

// Each group pairs an amount with a unit, or with none for a count. A "+" or a following number
// starts a new group, and a comma or a word that is not a unit ends the measure. A missing or zero
// number counts as one.
TEST(ReadMeasureGroups, GroupsUnitsAndWords) {
  QuantityContext ctx;
  struct Case {
    const char* text;
    int groups;
    double firstAmount;
    const char* firstUnit;  // spelling of the first group's unit, "" for a count
  } cases[] = {
      {"1 1/2 CUPS", 1, 1.5, "CUPS"},
      {"1/3 CUP+2 TBL+1 TSP", 3, 1.0 / 3, "CUP"},
      {"1 LITER 250 ML", 2, 1, "LITER"},
      {"1 LB 3 OZ", 2, 1, "LB"},
      {"1 CUP, 8 FL OZ", 1, 1, "CUP"},  // a comma ends the measure
      {"8 FL OZ", 1, 8, "FL OZ"},
      {"1 FLUID OUNCE", 1, 1, "FLUID OUNCE"},
      {"1 #10 CAN", 1, 1, "#10 CAN"},
      {"2 TBSP.", 1, 2, "TBSP"},
      {"1 CAN, 14.5 OZ", 1, 1, ""},
      {"1 SERVING, 1/2 CUP", 1, 1, ""},
      {"1 DOZEN", 1, 1, ""},
      {"1 PKG FROZEN PEAS", 1, 1, ""},
      {"3 GARLIC CLOVES", 1, 3, ""},
      {"2 GRATED CARROTS", 1, 2, ""},
      {"1 GREEN PEPPER", 1, 1, ""},
      {"250 MILLILITERS", 1, 250, "MILLILITERS"},
      {"CUP", 1, 1, "CUP"},   // no number counts as one
      {"0 EGGS", 1, 1, ""},   // and so does 0
      {"<1/8 OZ", 1, 0.125, "OZ"},
      {"1 CUP+", 1, 1, "CUP"},
      {"2 L", 1, 2, "L"},
      {"1 SLICE OR RING WITH L", 1, 1, ""},  // a bare letter only right after the number
  };
  for (const Case& c : cases) {
    const auto groups = ReadMeasureGroups(ctx, c.text);
    ASSERT_EQ(static_cast<int>(groups.size()), c.groups) << c.text;
    EXPECT_DOUBLE_EQ(groups[0].amount, c.firstAmount) << c.text;
    // unit is a pointer that is null for a count; a null unit is compared as an empty spelling.
    EXPECT_EQ(groups[0].unit ? std::string(groups[0].unit->spelling) : "", c.firstUnit) << c.text;
  }
}

TEST(CutNote, FirstParenthesisedPartBecomesTheNote) {
  // The text keeps everything before "(", trailing blank included, and the note begins with a
  // blank of its own.
  EXPECT_EQ(CutNote("1 cup (8 oz)").text, "1 cup ");
  EXPECT_EQ(CutNote("1 cup (8 oz)").note, " (8 oz)");
  // A note holds at most 20 characters: the blank, the "(" and 18 more.
  EXPECT_EQ(CutNote("1 can (a very long note here) x").note, " (a very long note h");
  // A ")" that comes before the "(" does not close anything, so the note starts at the "(".
  EXPECT_EQ(CutNote("1 can ) x (").note, " (");
  EXPECT_EQ(CutNote("1 can (open").text, "1 can ");  // a note cut short
  EXPECT_EQ(CutNote("1 can (open").note, " (open");
  EXPECT_EQ(CutNote("1 can").note, "");
}

}  // namespace
}  // namespace recipe
