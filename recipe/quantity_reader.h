// Reading ingredient quantity texts: numbers, kitchen fractions and measure groups.
//
// A quantity is read as a row of measure groups. A group is a leading run of numbers
// ("1 1/2", ".5", "3/4", "1½") followed by words; its unit is the first unit word among
// those words that stands before any further number ("1 can, 14.5 oz" is one can, not
// ounces). A "+" always starts a new group, and so does a number that directly follows
// a group's unit word: "1/3 Cup+2 Tbl+1 Tsp", "1 Liter 250 Ml" and "1 Lb 3 Oz" are each
// read as the groups they were written from.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "recipe/measure_units.h"
#include "recipe/quantity_context.h"

namespace recipe {

// The token without surrounding blanks as a decimal number (sign, digits, point,
// exponent); -1 when it is no number.
double TextToReal(std::string_view token);

// One token as a whole number, decimal or "a/b" fraction (a and b digits only; the
// characters ½ and ¼ stand for 1/2 and 1/4); -1 when it is none of these.
double ParseFraction(std::string_view token);

// The leading run of numbers of a plain quantity ("1 1/2", ".75"), 0 when the text has
// no number. The text after the numbers is left in `MeasureWords`. A total over 10,000
// reads as 0 and is noticed once for the operation.
double ParseQuantity(QuantityContext& ctx, std::string_view text);

struct MeasureGroup {
  double amount = 0;               // numbers of the group; 1 without a number or for 0;
                                   // 0 over the limit
  std::string words;               // the text after the numbers, as written
  const UnitWord* unit = nullptr;  // null for a counted item
};

// The measure groups of a quantity text (a "(...)" note should be cut out first).
std::vector<MeasureGroup> ReadMeasureGroups(QuantityContext& ctx, std::string_view text);

// A quantity text split into the text without its first "(...)" part, and that part as a
// note: one blank and the part, cut to 20 characters. A "(" without a ")" after it opens
// a note that runs to the end (a written note cut short). Without a "(" the note is empty.
struct NoteSplit {
  std::string text;
  std::string note;
};
NoteSplit CutNote(std::string_view text);

}  // namespace recipe
