// Unit words of ingredient quantities and their factors to the base units.
//
// Base units: teaspoons (U.S. volume), ounces (U.S. weight), milliliters (metric volume),
// grams (metric weight). A unit word is matched as whole words against the words of a
// quantity, upper-cased and with trailing periods dropped; spellings of two words
// ("FL OZ") are tried before single words, so the longest spelling wins. The bare "L" is
// a unit only as the first word after the numbers ("2 l", not "ring with l").
#pragma once

#include <cstddef>
#include <string_view>

namespace recipe {

enum class MeasureKind { Count, Volume, Weight };
enum class MeasureSystem { None, US, Metric };

struct UnitWord {
  std::string_view spelling;  // upper case, words separated by one blank
  MeasureKind kind;
  MeasureSystem system;
  double factor;              // base units per one of this unit
  bool firstWordOnly = false;  // a bare letter: a unit only right after the numbers
};

// Conversion between the systems.
inline constexpr double kMlPerTsp = 4.926;
inline constexpr double kTspPerMl = 0.20300446609825415;  // 1 / 4.926
inline constexpr double kGramsPerOz = 28.35;
inline constexpr double kOzPerGram = 0.03527336860670194;  // 1 / 28.35

// The unit word spelt `word`, or `word` and `next` (empty when no word follows); `used`
// gets the number of words it takes, 0 with a null result when none matches. The words
// must already be upper-cased with trailing periods removed.
const UnitWord* MatchUnitWord(std::string_view word, std::string_view next, std::size_t& used);

}  // namespace recipe
