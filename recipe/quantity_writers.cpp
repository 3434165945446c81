// Kitchen fractions and the measure writers.
#include "recipe/quantity_writers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/base/codepage.h"
#include "storage/util/shortstring.h"

namespace recipe {
namespace {

// The decimal digits of a whole number held in a double.
std::string WholeText(double w) {
  std::array<char, 400> buffer;
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), w,
                                    std::chars_format::fixed, 0);
  return std::string(buffer.data(), result.ptr);
}

// Subtracts `unit` from `t` while t > limit (t >= limit when `inclusive`) and returns
// how often. Large amounts are taken in one exact step (the remainder of a division is
// exact at any size), so no amount makes this slow; `limit` lies within one unit.
double TakeUnits(double& t, double unit, double limit, bool inclusive = false) {
  auto more = [&] { return inclusive ? t >= limit : t > limit; };
  double count = 0;
  if (std::isfinite(t) && t > limit + 4 * unit) {
    const double rest = std::fmod(t, unit);
    count = (t - rest) / unit;
    t = rest;
  }
  while (more()) {
    t -= unit;
    ++count;
  }
  return count;
}

// An exact fraction of a larger unit left over after taking whole ones.
struct ExactFraction {
  int quarters = 0;
  int thirds = 0;
};

// When `rest` is exactly 1/4, 1/2, 3/4, 1/3 or 2/3 of `unit`, records it and empties it.
bool TakeExactFraction(double& rest, double unit, ExactFraction& f) {
  for (int q = 3; q >= 1; --q) {
    if (rest == unit * q / 4) {
      f.quarters = q;
      rest = 0;
      return true;
    }
  }
  for (int th = 2; th >= 1; --th) {
    if (rest == unit * th / 3) {
      f.thirds = th;
      rest = 0;
      return true;
    }
  }
  return false;
}

std::string_view QuarterText(int quarters) {
  static constexpr std::array<std::string_view, 4> kTexts{"", " 1/4", " 1/2", " 3/4"};
  return kTexts[quarters];
}

std::string_view ThirdText(int thirds) {
  static constexpr std::array<std::string_view, 3> kTexts{"", " 1/3", " 2/3"};
  return kTexts[thirds];
}

// A whole count of a unit with its exact fraction: "1 3/4 Gal+", "2 Qts+".
std::string UnitCountText(double count, const ExactFraction& f, std::string_view one,
                          std::string_view many) {
  std::string s = WholeText(count);
  s += QuarterText(f.quarters);
  s += ThirdText(f.thirds);
  s += count >= 2 ? many : one;
  return s;
}

// Multiplies by the factor and keeps the product as the call's amount.
double ApplyFactor(QuantityContext& ctx, double amount, const char* unit) {
  const double t = StoredReal(amount * ctx.MeasureFactor);
  ctx.MeasureAmount = t;
  ctx.MeasureUnit = unit;
  return t;
}

std::string CanText(double cans) { return WholeText(cans) + " #10 Can"; }

// Amounts over a gallon as #10 cans (a can holds 768 teaspoons, as a gallon).
std::string WriteTenCans(double t) {
  const double cans = TakeUnits(t, 768, 767);
  if (t <= 50) return CanText(cans);
  const std::string part = FormatFraction(t * (1.0 / 767));
  if (part == "1") return CanText(cans + 1);
  if (part == "0") return CanText(cans);
  return WholeText(cans) + " " + part + " #10 Can";
}

// Cups and their fractions, the counts the volume writer builds its text from.
struct CupCounts {
  double cups = 0;
  int halves = 0;
  ExactFraction fraction;  // thirds and quarters of a cup
  bool Any() const { return cups > 0 || halves > 0 || fraction.thirds > 0 || fraction.quarters > 0; }
};

CupCounts TakeCups(double& t) {
  CupCounts c;
  c.cups = TakeUnits(t, 48, 47);
  if (c.cups > 0) TakeExactFraction(t, 48, c.fraction);
  while ((23 < t && t < 31.9) || t >= 36) {
    if (t < 36) {
      ++c.halves;
      t -= 24;
    } else {
      c.halves = 1;
      c.fraction.quarters = 1;
      t -= 36;
    }
  }
  while (t > 15) {
    ++c.fraction.thirds;
    t -= 16;
  }
  while (t > 11) {
    ++c.fraction.quarters;
    t -= 12;
  }
  return c;
}

std::string CupText(const CupCounts& c) {
  std::string s;
  if (c.cups > 0) s += WholeText(c.cups);
  int quarters = c.fraction.quarters;
  if (c.halves > 0 && quarters > 0) {
    s += " 3/4";
    --quarters;
  } else if (c.halves > 0) {
    s += " 1/2";
  }
  s += ThirdText(c.fraction.thirds);
  s += QuarterText(quarters);
  s += c.cups >= 2 ? " Cups+" : " Cup+";
  return s;
}

// Tablespoons of the rest, with an exact quarter, half or three quarters, then teaspoons.
std::string SpoonText(double t) {
  std::string s;
  const double spoons = TakeUnits(t, 3, 3, true);
  if (spoons > 0) {
    s += WholeText(spoons);
    if (t == 2.25) s += " 3/4";
    if (t == 1.5) s += " 1/2";
    if (t == 0.75) s += " 1/4";
    if (t == 2.25 || t == 1.5 || t == 0.75) t = 0;
    s += " Tbl+";
  }
  if (t > 0.124) {
    const std::string part = FormatFraction(t);
    if (part != "0") s += part + " Tsp+";
  }
  return s;
}

// A metric amount as whole thousands ("1 Liter", "2 Kilos") and the rounded rest.
std::string ThousandsText(double amount, std::string_view thousand, std::string_view unit) {
  const double thousands = TakeUnits(amount, 1000, 1000, true);
  std::string s;
  if (thousands > 0) {
    s = WholeText(thousands) + " " + std::string(thousand);
    if (thousands > 1) s += "s";
  }
  if (amount > 0) s += " " + WholeText(std::nearbyint(amount)) + " " + std::string(unit);
  return storage::TrimBlanks(s);
}

bool IsSizeWord(std::string_view upper) {
  static constexpr std::array<std::string_view, 8> kWords{"WHOLE", "LARGE", "MEDIUM", "MED",
                                                          "RIPE",  "LOAF",  "SMALL",  "JUMBO"};
  for (std::string_view w : kWords)
    if (upper == w) return true;
  return false;
}

std::string PluralEnding(std::string_view upper) {
  if (upper.back() == 'X') return "es";
  if (upper.size() >= 2 && upper.substr(upper.size() - 2) == "CH") return "es";
  return "s";
}

}  // namespace

std::string FormatFraction(double x) {
  if (!std::isfinite(x)) return "0";
  const double w = std::trunc(x);
  const double f = StoredReal(x - w);
  struct Row {
    double below;
    std::string_view text;
  };
  static constexpr std::array<Row, 11> kRows{{{0.045, "1/32"},
                                              {0.119, "1/16"},
                                              {0.1875, "1/8"},
                                              {0.3125, "1/4"},
                                              {0.3542, "1/3"},
                                              {0.4375, "3/8"},
                                              {0.5625, "1/2"},
                                              {0.6458, "5/8"},
                                              {0.6875, "2/3"},
                                              {0.8125, "3/4"},
                                              {0.9375, "7/8"}}};
  if (f < 0.03125) return w > 0 ? WholeText(w) : "0";
  if (f >= 0.9375) return WholeText(w + 1);
  for (const Row& row : kRows) {
    if (f < row.below) return w > 0 ? WholeText(w) + " " + std::string(row.text) : std::string(row.text);
  }
  return WholeText(w + 1);  // not reached: f < 0.9375 meets a row
}

std::string FormatUSVolume(QuantityContext& ctx, double teaspoons) {
  const double amount = ApplyFactor(ctx, teaspoons, "Tsp");
  double t = amount;
  if (ctx.Cvt2Can10 && t > 767) return WriteTenCans(t);

  std::string s;
  double gallons = 0, quarts = 0;
  if (ctx.Cvt2Gals) {
    // An exact fraction of a gallon or quart stays with its own unit ("1 3/4 Gal").
    ExactFraction gallonPart, quartPart;
    gallons = TakeUnits(t, 768, 767);
    if (gallons > 0) TakeExactFraction(t, 768, gallonPart);
    quarts = TakeUnits(t, 192, 191);
    if (quarts > 0) TakeExactFraction(t, 192, quartPart);
    if (gallons > 0) s += UnitCountText(gallons, gallonPart, " Gal+", " Gals+");
    if (quarts > 0) s += UnitCountText(quarts, quartPart, " Qt+", " Qts+");
  }
  const CupCounts cups = TakeCups(t);
  if (cups.Any()) s += CupText(cups);
  if (t > 0 && cups.cups < 5 && gallons == 0 && quarts == 0) s += SpoonText(t);
  if (s.empty() && amount > 0) return "Pinch";
  if (!s.empty() && s.back() == '+') s.pop_back();
  return storage::TrimBlanks(s);
}

std::string FormatMetricVolume(QuantityContext& ctx, double milliliters) {
  return ThousandsText(ApplyFactor(ctx, milliliters, "Mil"), "Liter", "Ml");
}

std::string FormatUSWeight(QuantityContext& ctx, double ounces) {
  double z = ApplyFactor(ctx, ounces, "Oz");
  const double pounds = TakeUnits(z, 16, 15);
  std::string s;
  if (pounds > 0) {
    std::string count = WholeText(pounds);
    if (count.size() > 15) count.resize(15);
    s = count;
    if (z == 4) s += " 1/4";
    if (z == 8) s += " 1/2";
    if (z == 12) s += " 3/4";
    if (z == 4 || z == 8 || z == 12) z = 0;
    s += count == "1" ? " Lb " : " Lbs ";
  }
  if (z > 0) s += FormatFraction(z) + " Oz ";
  s = storage::TrimBlanks(s);
  return s == "0 Oz" ? "<1/8 Oz" : s;
}

std::string FormatMetricWeight(QuantityContext& ctx, double grams) {
  return ThousandsText(ApplyFactor(ctx, grams, "Oz"), "Kilo", "Gr");
}

std::string FormatCountItem(QuantityContext& ctx, double count) {
  const double n = ApplyFactor(ctx, count, "Unk");
  if (!(ctx.MeasureFactor > 0)) return " ";
  const std::string number = storage::TrimBlanks(FormatFraction(n));
  const std::string& words = ctx.MeasureWords;
  const std::string upper = platform::AnsiUpperCase(words);
  if (upper.find("GARNISH") != std::string::npos || number == "0") return words;
  std::string s = storage::TrimBlanks(number + " " + words);
  if (n > 1 && !upper.empty() && upper.back() != 'S' && !IsSizeWord(upper)) s += PluralEnding(upper);
  return s;
}

}  // namespace recipe
