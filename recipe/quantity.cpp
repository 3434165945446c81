// Scaling quantities and adding them for the shopping list.
#include "recipe/quantity.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/base/codepage.h"
#include "storage/util/shortstring.h"

namespace recipe {
namespace {

// A measure in both systems' base units: teaspoons and milliliters, or ounces and grams.
struct Measure {
  MeasureKind kind = MeasureKind::Count;
  double us = 0;
  double metric = 0;
};

Measure GroupMeasure(const MeasureGroup& g) {
  const UnitWord& u = *g.unit;
  const double base = g.amount * u.factor;
  const bool volume = u.kind == MeasureKind::Volume;
  Measure m{u.kind, base, base};
  if (u.system == MeasureSystem::US)
    m.metric = base * (volume ? kMlPerTsp : kGramsPerOz);
  else
    m.us = base * (volume ? kTspPerMl : kOzPerGram);
  return m;
}

// The sum of groups that all carry units of one kind; none otherwise.
std::optional<Measure> SumMeasures(const std::vector<MeasureGroup>& groups) {
  if (groups.empty()) return std::nullopt;
  Measure sum;
  for (const MeasureGroup& g : groups) {
    if (!g.unit) return std::nullopt;
    const Measure m = GroupMeasure(g);
    if (sum.kind != MeasureKind::Count && sum.kind != m.kind) return std::nullopt;
    sum.kind = m.kind;
    sum.us += m.us;
    sum.metric += m.metric;
  }
  return sum;
}

// A unit word of one system switches the writers to that system; the last one decides.
void FollowUnitSystems(QuantityContext& ctx, const std::vector<MeasureGroup>& groups) {
  for (const MeasureGroup& g : groups)
    if (g.unit) ctx.USMeasures = g.unit->system == MeasureSystem::US;
}

std::string WriteMeasure(QuantityContext& ctx, const Measure& m) {
  if (m.kind == MeasureKind::Volume)
    return ctx.USMeasures ? FormatUSVolume(ctx, m.us) : FormatMetricVolume(ctx, m.metric);
  return ctx.USMeasures ? FormatUSWeight(ctx, m.us) : FormatMetricWeight(ctx, m.metric);
}

std::string WriteCount(QuantityContext& ctx, double count, const std::string& words) {
  ctx.MeasureWords = words;
  return storage::TrimBlanks(FormatCountItem(ctx, count));
}

std::string WriteGroup(QuantityContext& ctx, const MeasureGroup& g) {
  if (g.unit) return WriteMeasure(ctx, GroupMeasure(g));
  return WriteCount(ctx, g.amount, g.words);
}

// Parts that do not add up are written one by one; the first part's amount stands.
std::string WriteGroupsApart(QuantityContext& ctx, const std::vector<MeasureGroup>& groups) {
  std::string out = WriteGroup(ctx, groups[0]);
  const double amount = ctx.MeasureAmount;
  const std::string unit = ctx.MeasureUnit;
  const std::string words = ctx.MeasureWords;
  for (std::size_t i = 1; i < groups.size(); ++i) {
    const std::string part = WriteGroup(ctx, groups[i]);
    if (part.empty()) continue;
    if (!out.empty()) out += '+';
    out += part;
  }
  ctx.MeasureAmount = amount;
  ctx.MeasureUnit = unit;
  ctx.MeasureWords = words;
  return out;
}

std::string WriteGroups(QuantityContext& ctx, const std::vector<MeasureGroup>& groups) {
  if (groups.empty()) return "";
  if (groups.size() == 1) return WriteGroup(ctx, groups[0]);
  if (const auto sum = SumMeasures(groups)) return WriteMeasure(ctx, *sum);
  return WriteGroupsApart(ctx, groups);
}

bool HasUnit(const std::vector<MeasureGroup>& groups) {
  for (const MeasureGroup& g : groups)
    if (g.unit) return true;
  return false;
}

// Upper case, with the first "FL OZ" written "FL".
std::string UpperQuantity(std::string_view text) {
  std::string upper = platform::AnsiUpperCase(storage::TrimBlanks(text));
  const std::size_t at = upper.find("FL OZ");
  if (at != std::string::npos) upper.replace(at, 5, "FL");
  return upper;
}

// Lower case, then a capital at the start and after each separator.
std::string CapitalizeEachWord(std::string_view text) {
  static constexpr std::string_view kSeparators = " !\"%&()+,-./?{}";
  std::string s = platform::AnsiLowerCase(storage::TrimBlanks(text));
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool starts = i == 0 || kSeparators.find(s[i - 1]) != std::string_view::npos;
    if (starts && s[i] >= 'a' && s[i] <= 'z') s[i] = static_cast<char>(s[i] - 'a' + 'A');
  }
  return s;
}

std::string ApplyQuantityCase(const QuantityContext& ctx, std::string_view text) {
  if (ctx.CapsLockOn) return platform::AnsiUpperCase(text);
  if (ctx.Menucapword) return CapitalizeEachWord(text);
  return platform::AnsiLowerCase(text);
}

// A decimal in at most 15 significant digits, no exponent for kitchen amounts.
std::string ShortDecimal(double v) {
  std::array<char, 64> buffer;
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), StoredReal(v),
                                    std::chars_format::general, 15);
  return std::string(buffer.data(), result.ptr);
}

// The sum in base units of the system in use, with the base unit's word.
std::string RawMeasureText(const QuantityContext& ctx, const Measure& m) {
  const bool volume = m.kind == MeasureKind::Volume;
  if (ctx.USMeasures) return ShortDecimal(m.us) + (volume ? " Tsp" : " Oz");
  return ShortDecimal(m.metric) + (volume ? " Ml" : " Gr");
}

// How one shopping quantity reads: a measure, one counted item, or neither.
struct ShopQuantity {
  std::optional<Measure> measure;
  std::optional<MeasureGroup> count;
};

ShopQuantity ReadShopQuantity(QuantityContext& ctx, std::string_view text) {
  const std::vector<MeasureGroup> groups = ReadMeasureGroups(ctx, text);
  FollowUnitSystems(ctx, groups);
  ShopQuantity q;
  q.measure = SumMeasures(groups);
  if (groups.size() == 1 && !groups[0].unit) q.count = groups[0];
  return q;
}

double SafeFactor(double factor) { return std::isfinite(factor) ? factor : 0.0; }

}  // namespace

std::string ScaleQuantity(QuantityContext& ctx, std::string_view text, double factor) {
  QuantityOperation operation(ctx);
  ctx.MeasureUnit.clear();
  ctx.MeasureAmount = 0;
  ctx.MeasureFactor = StoredReal(SafeFactor(factor));
  ctx.USMeasures = ctx.USButton;
  // The note goes first, so that its words take no part in finding the unit.
  const NoteSplit split = CutNote(text);
  const std::string upper = UpperQuantity(split.text);
  if (upper.empty()) return "";
  const std::vector<MeasureGroup> groups = ReadMeasureGroups(ctx, upper);
  std::string out;
  if (!HasUnit(groups) && upper.find("TO TASTE") != std::string::npos)
    out = upper;
  else
    out = WriteGroups(ctx, groups);
  out = ApplyQuantityCase(ctx, storage::TrimBlanks(out) + split.note);
  if (out.size() > kQuantityTextMax) out.resize(kQuantityTextMax);
  return storage::TrimBlanks(out);
}

std::string ConvertShopQuantity(QuantityContext& ctx, std::string_view first,
                                std::string_view second, bool formatted) {
  QuantityOperation operation(ctx);
  ctx.MeasureFactor = 1.0;
  ctx.USMeasures = ctx.USButton;
  const NoteSplit a = CutNote(first);
  const NoteSplit b = CutNote(second);  // the second text's note is dropped
  if (storage::TrimBlanks(a.text).empty() || storage::TrimBlanks(b.text).empty()) return "";
  const ShopQuantity qa = ReadShopQuantity(ctx, a.text);
  const ShopQuantity qb = ReadShopQuantity(ctx, b.text);
  if (qa.count && qb.count) {
    if (!(qa.count->amount > 0) || !(qb.count->amount > 0)) return "";
    return WriteCount(ctx, qa.count->amount + qb.count->amount, qb.count->words) + a.note;
  }
  if (!qa.measure || !qb.measure || qa.measure->kind != qb.measure->kind) return "";
  if (!(qa.measure->us > 0) || !(qb.measure->us > 0)) return "";
  const Measure sum{qa.measure->kind, qa.measure->us + qb.measure->us,
                    qa.measure->metric + qb.measure->metric};
  const std::string text =
      formatted ? storage::TrimBlanks(WriteMeasure(ctx, sum)) : RawMeasureText(ctx, sum);
  return text + a.note;
}

std::string FindUnitWord(QuantityContext& ctx, std::string_view text) {
  QuantityOperation operation(ctx);
  const std::string upper = UpperQuantity(text);
  if (upper.empty()) return "";
  const NoteSplit split = CutNote(upper);
  const std::vector<MeasureGroup> groups = ReadMeasureGroups(ctx, split.text);
  std::size_t units = 0;
  for (const MeasureGroup& g : groups) units += g.unit ? 1 : 0;
  if (units <= 1) return upper;
  const std::optional<Measure> sum = SumMeasures(groups);
  if (!sum) return upper;
  ctx.MeasureFactor = 1.0;
  FollowUnitSystems(ctx, groups);
  return RawMeasureText(ctx, *sum) + split.note;
}

}  // namespace recipe
