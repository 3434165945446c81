/*
 * Turns one line of the USDA condensed food table into a TNutrientRecord. ParseAbbrevLine splits
 * the line and checks its field count against the layout that FindUsdaLayout picked from the
 * file's first line. It then validates the refuse field and reads each nutrient and measure from
 * the column the layout names: numbers through AbbrevNumber, texts with every '~' removed. The
 * read-only kUsdaLayouts is the only shared state.
 */
#include "planning/usda_layout.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "storage/util/shortstring.h"

namespace planning {
namespace {

constexpr char kFieldSeparator = '^';
constexpr char kTextQuote = '~';
// The int8_t range, so an accepted refuse percentage survives the cast into RefusePercent
// unchanged.
constexpr int kRefuseMin = std::numeric_limits<int8_t>::min();
constexpr int kRefuseMax = std::numeric_limits<int8_t>::max();

// Columns of the 31 nutrients in record order: water, calories, protein, fat,
// carbohydrate, fiber, ash, calcium, phosphorus, iron, sodium, potassium, magnesium, zinc,
// copper, manganese, selenium, vitamin A (IU), vitamin E, thiamin, riboflavin, niacin,
// pantothenic acid, B6, folate, B12, vitamin C, saturated, mono-, polyunsaturated fat,
// cholesterol.
constexpr UsdaLayout kUsdaLayouts[] = {
    {38,
     {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
      27, 28, 29, 30, 31, 32, 33},
     34, 35, 36, 37},
    {51,
     {3, 4, 5, 6, 8, 9, 7, 11, 14, 12, 16, 15, 13, 17, 18, 19, 20, 33, 41, 22, 23, 24, 25, 26,
      27, 32, 21, 43, 44, 45, 46},
     47, 48, 49, 50},
    {53,
     {3, 4, 5, 6, 8, 9, 7, 11, 14, 12, 16, 15, 13, 17, 18, 19, 20, 33, 41, 22, 23, 24, 25, 26,
      27, 32, 21, 45, 46, 47, 48},
     49, 50, 51, 52},
};

// Only 'A'..'Z' change; 1252 letters above 0x7F keep their case.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// SplitAbbrevLine strips only a quote that opens a field and its partner, so this clears any '~'
// left in fields read unquoted or taken as the last field.
std::string WithoutQuotes(std::string s) {
  std::erase(s, kTextQuote);
  return s;
}

}  // namespace

const UsdaLayout* FindUsdaLayout(int fieldCount) {
  for (const UsdaLayout& layout : kUsdaLayouts)
    if (layout.FieldCount == fieldCount) return &layout;
  return nullptr;
}

std::vector<std::string> SplitAbbrevLine(std::string_view rest) {
  if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
  std::vector<std::string> fields;
  // Runs while a '^' remains, so the text after the last one, the refuse field, is pushed raw
  // below; an empty line gives one empty field. Example: ~01001~^~Butter~^15 gives "01001",
  // "butter" and "15".
  while (rest.find(kFieldSeparator) != std::string_view::npos) {
    if (rest.front() == kTextQuote) {
      rest.remove_prefix(1);
      // The quoted text ends at the next '~', so a '^' inside it stays in the field; with no
      // closing quote it takes the rest of the line.
      std::size_t end = rest.find(kTextQuote);
      if (end == std::string_view::npos) end = rest.size();
      fields.push_back(Lower(rest.substr(0, end)));
      rest.remove_prefix(end < rest.size() ? end + 1 : end);
      if (!rest.empty() && rest.front() == kFieldSeparator) rest.remove_prefix(1);
    } else {
      std::size_t end = rest.find(kFieldSeparator);
      fields.emplace_back(rest.substr(0, end));
      rest.remove_prefix(end + 1);
    }
  }
  fields.emplace_back(rest);
  return fields;
}

double AbbrevNumber(std::string_view field) {
  std::string text = storage::TrimBlanks(field);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing text, an empty field or a leading '+' (which from_chars rejects) all read 0: "12.5g"
  // gives 0, while " 12.5 " gives 12.5.
  if (ec != std::errc() || end != text.data() + text.size()) return 0;
  // "nan", "inf" and values past a single's range are no amount a record can hold.
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return 0;
  return value;
}

std::optional<int> AbbrevRefusePercent(std::string_view field) {
  std::string text = storage::TrimBlanks(field);
  if (text.empty()) return 0;
  const char* first = text.data();
  // from_chars takes '-' but not '+', so a plus is skipped here: "+5" reads 5, while "128" and
  // "5.0" give nothing.
  if (*first == '+') ++first;
  long value = 0;
  auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < kRefuseMin || value > kRefuseMax) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<TNutrientRecord> ParseAbbrevLine(std::string_view line, const UsdaLayout& layout,
                                               std::string& error) {
  std::vector<std::string> fields = SplitAbbrevLine(line);
  // Checked first so that every layout column, none above FieldCount, indexes inside `fields`.
  if (static_cast<int>(fields.size()) != layout.FieldCount) {
    error = "it has " + std::to_string(fields.size()) + " fields where the file's first line has " +
            std::to_string(layout.FieldCount);
    return std::nullopt;
  }
  std::optional<int> refuse = AbbrevRefusePercent(fields.back());
  if (!refuse) {
    error = "its refuse percentage \"" + storage::TrimBlanks(fields.back()) +
            "\" is not a whole number from -128 to 127";
    return std::nullopt;
  }
  auto field = [&](int column) -> const std::string& { return fields[column - 1]; };
  TNutrientRecord rec;
  rec.ItemNumber = WithoutQuotes(field(1));
  rec.Description = WithoutQuotes(field(2));
  for (int k = 0; k < kNutrientCount; ++k)
    rec.Nutrients[k] = static_cast<float>(AbbrevNumber(field(layout.Column[k])));
  rec.GramWeight = static_cast<float>(AbbrevNumber(field(layout.GramWeight)));
  rec.HouseholdEquivalent = WithoutQuotes(field(layout.Household));
  rec.AltGrams = static_cast<float>(AbbrevNumber(field(layout.AltGrams)));
  rec.AltEquivalent = WithoutQuotes(field(layout.AltEquivalent));
  rec.RefusePercent = static_cast<int8_t>(*refuse);
  return rec;
}

}  // namespace planning
