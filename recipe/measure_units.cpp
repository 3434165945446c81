// The unit-word table.
#include "recipe/measure_units.h"

#include <array>

namespace recipe {
namespace {

// These one- and two-letter aliases only shorten the table rows below; each names the enum value
// it is initialised from.
constexpr auto V = MeasureKind::Volume;
constexpr auto W = MeasureKind::Weight;
constexpr auto US = MeasureSystem::US;
constexpr auto M = MeasureSystem::Metric;

// Two-word spellings first: the longest spelling wins.
constexpr std::array<UnitWord, 7> kTwoWordUnits{{
    {"FL OZ", V, US, 6},        {"FL OUNCE", V, US, 6},    {"FL OUNCES", V, US, 6},
    {"FLUID OZ", V, US, 6},     {"FLUID OUNCE", V, US, 6}, {"FLUID OUNCES", V, US, 6},
    {"#10 CAN", V, US, 768},
}};

// Factors are in the base unit of the row's kind and system: a cup is 48 teaspoons, a quart 192, a
// gallon 768, a pound 16 ounces, a litre 1000 ml. The bare "FL" counts as a fluid ounce (6
// teaspoons) because the quantity writer rewrites "FL OZ" as "FL" before reading. Lookup is a
// linear scan that returns the first row whose spelling matches. Only "L" sets `firstWordOnly`.
constexpr std::array<UnitWord, 74> kOneWordUnits{{
    {"FL", V, US, 6},
    {"CUP", V, US, 48},          {"CUPS", V, US, 48},
    {"PINT", V, US, 96},         {"PINTS", V, US, 96},       {"PT", V, US, 96},
    {"PTS", V, US, 96},          {"PNT", V, US, 96},         {"PNTS", V, US, 96},
    {"QUART", V, US, 192},       {"QUARTS", V, US, 192},     {"QT", V, US, 192},
    {"QTS", V, US, 192},         {"QRT", V, US, 192},        {"QRTS", V, US, 192},
    {"GAL", V, US, 768},         {"GALS", V, US, 768},       {"GALLON", V, US, 768},
    {"GALLONS", V, US, 768},     {"#10", V, US, 768},
    {"OZ", W, US, 1},            {"OZS", W, US, 1},          {"OUNCE", W, US, 1},
    {"OUNCES", W, US, 1},
    {"LB", W, US, 16},           {"LBS", W, US, 16},         {"POUND", W, US, 16},
    {"POUNDS", W, US, 16},       {"PD", W, US, 16},          {"PDS", W, US, 16},
    {"TS", V, US, 1},            {"TSP", V, US, 1},          {"TSPS", V, US, 1},
    {"TEASPOON", V, US, 1},      {"TEASPOONS", V, US, 1},    {"TEASPOONFUL", V, US, 1},
    {"TEASPOONFULS", V, US, 1},
    {"TB", V, US, 3},            {"TBL", V, US, 3},          {"TBLS", V, US, 3},
    {"TBS", V, US, 3},           {"TBSP", V, US, 3},         {"TBSPS", V, US, 3},
    {"TABLESPOON", V, US, 3},    {"TABLESPOONS", V, US, 3},  {"TABLESPOONFUL", V, US, 3},
    {"TABLESPOONFULS", V, US, 3},
    {"GR", W, M, 1},             {"GRS", W, M, 1},           {"GRAM", W, M, 1},
    {"GRAMS", W, M, 1},
    {"KILO", W, M, 1000},        {"KILOS", W, M, 1000},      {"KILOGRAM", W, M, 1000},
    {"KILOGRAMS", W, M, 1000},   {"KG", W, M, 1000},         {"KGS", W, M, 1000},
    {"ML", V, M, 1},             {"MLS", V, M, 1},           {"MILLILITER", V, M, 1},
    {"MILLILITERS", V, M, 1},    {"MILLILITRE", V, M, 1},    {"MILLILITRES", V, M, 1},
    {"CL", V, M, 10},            {"CENTILITER", V, M, 10},   {"CENTILITERS", V, M, 10},
    {"DL", V, M, 100},           {"DECILITER", V, M, 100},   {"DECILITERS", V, M, 100},
    {"LITER", V, M, 1000},       {"LITERS", V, M, 1000},     {"LITRE", V, M, 1000},
    {"LITRES", V, M, 1000},      {"L", V, M, 1000, true},
}};

// The size check comes first, so both `substr` calls and the index stay in range. For "FL OZ" with
// a = "FL" and b = "OZ": 5 == 2 + 1 + 2, the prefix is "FL", index 2 is a blank, and the suffix is
// "OZ".
bool EqualsTwoWords(std::string_view spelling, std::string_view a, std::string_view b) {
  return spelling.size() == a.size() + 1 + b.size() && spelling.substr(0, a.size()) == a &&
         spelling[a.size()] == ' ' && spelling.substr(a.size() + 1) == b;
}

}  // namespace

// The pointer returned points into a static table, so it stays valid for the whole program. When
// two words match, `used` is 2, and the caller skips the second word.
const UnitWord* MatchUnitWord(std::string_view word, std::string_view next, std::size_t& used) {
  // With no following word, no two-word spelling can match, so that table is skipped.
  if (!next.empty()) {
    for (const UnitWord& unit : kTwoWordUnits) {
      if (EqualsTwoWords(unit.spelling, word, next)) {
        used = 2;
        return &unit;
      }
    }
  }
  // A single word is tried only when no two-word spelling matched. So "FLUID OUNCES" takes both
  // words, but "FLUID" alone matches nothing.
  for (const UnitWord& unit : kOneWordUnits) {
    if (unit.spelling == word) {
      used = 1;
      return &unit;
    }
  }
  // `used` is set on every path, so the caller never reads a stale count.
  used = 0;
  return nullptr;
}

}  // namespace recipe
