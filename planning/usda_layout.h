// The USDA condensed food table ("ABBREV.TXT") and how one of its lines becomes a
// nutrient item.
//
// One food item per line, fields separated by "^"; a text field may be enclosed in "~"
// (its text is taken in lower case), a numeric field is plain. The last field, after the
// last "^", is the refuse percentage, a whole number from -128 to 127 (empty reads 0).
// Lines may be far longer than 255 characters.
//
// Releases differ in their columns; the number of fields in the file's first line tells
// which layout the file has:
//   38 fields  the oldest table: number, description, the 31 nutrients in record order,
//              first measure grams and text, second measure grams and text, refuse
//   51 fields  release 21: number, description, water, energy, protein, fat, ash,
//              carbohydrate, fiber, sugar, calcium, iron, magnesium, phosphorus, potassium,
//              sodium, zinc, copper, manganese, selenium, vitamin C, thiamin, riboflavin,
//              niacin, pantothenic acid, B6, folate (total), folic acid, food folate,
//              folate DFE, choline, B12, vitamin A IU, vitamin A RAE, retinol, alpha and
//              beta carotene, beta cryptoxanthin, lycopene, lutein+zeaxanthin, vitamin E,
//              vitamin K, saturated, mono- and polyunsaturated fat, cholesterol, the two
//              measures (grams, text), refuse
//   53 fields  releases 22 to 28: as 51, with vitamin D (ug, IU) after vitamin E
// `kUsdaLayouts` in usda_layout.cpp is the one table that maps each nutrient to its column.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "planning/nutrient_record.h"

namespace planning {

struct UsdaLayout {
  int FieldCount;                          // fields in a line, the refuse percentage last
  std::array<int, kNutrientCount> Column;  // 1-based field of each nutrient, record order
  int GramWeight, Household, AltGrams, AltEquivalent;
};

// The layout of a file whose first line has `fieldCount` fields; null when none has it.
const UsdaLayout* FindUsdaLayout(int fieldCount);

// The fields of one line (a trailing CR dropped): quoted texts without their "~" and in
// lower case, the refuse text last.
std::vector<std::string> SplitAbbrevLine(std::string_view line);

// A numeric field: trimmed and read as a decimal number; text that is no number reads 0.
double AbbrevNumber(std::string_view field);

// The refuse percentage of its field, or nothing when it is no whole number in -128..127.
std::optional<int> AbbrevRefusePercent(std::string_view field);

// One line to one item (Locked 0). Nothing when the line has another number of fields
// than `layout` or its refuse percentage is not valid; `error` then says why.
std::optional<TNutrientRecord> ParseAbbrevLine(std::string_view line, const UsdaLayout& layout,
                                               std::string& error);

}  // namespace planning
