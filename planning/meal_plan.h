// The meal plan: plain text lines, a heading per day followed by that day's entries.
//
//   day heading  "Sun, " + the date in the short date format (the fourth character is
//                always ','), e.g. "Sun, 12/13/26"
//   entry        "  -" + meal label + recipe name, e.g. "  - [Lunch] Pea Soup"; the
//                recipe name is at most 70 characters, the line at most 93
//
// Meal types 1..11 have a label written in the entry and a word by which an entry's type
// is recognised; an entry without a label is of type 0. Within a day, entries stand in
// meal-type order. A plan file (".PLN") is the lines, each ended by CR LF.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "planning/short_date.h"

namespace planning {

inline constexpr int kMealTypeCount = 11;
inline constexpr size_t kPlanRecipeNameMax = 70;
inline constexpr size_t kPlanLineMax = 93;
inline constexpr size_t kPlanLookupNameMax = 80;
inline constexpr size_t kPlanFileNameMax = 255;
inline constexpr const char* kEntryPrefix = "  -";
inline constexpr const char* kPlanExtension = ".PLN";

struct MealType {
  const char* Caption;  // the choice in the meal type dialog
  const char* Label;    // written into the entry
  const char* Word;     // recognises the entry's type
};
// Types 1..11 at indexes 0..10.
extern const std::array<MealType, kMealTypeCount> kMealTypes;

// The entry's meal type: each recognition word found (case-sensitive) sets it, in
// type order, so the last one found wins; 0 when none is found.
int MealTypeOf(std::string_view line);
// " [Lunch] " for type 3; "" for 0 or any number outside 1..11.
std::string MealLabel(int type);
bool IsPlanEntry(std::string_view line);
// The heading of day number `day`.
std::string PlanDayHeading(std::int32_t day, const ShortDateSettings& s);
// The date of a day heading (fourth character ',', the date from the sixth on), -1 for a
// line that is no readable heading.
std::int32_t PlanHeadingDate(std::string_view line, const ShortDateSettings& s);
// "  -" + label + name (the name cut to 70 characters, the line to 93).
std::string PlanEntry(int type, std::string_view recipeName);

// Puts the entry for `recipeName` of meal type `type` under the heading of `day`,
// adding the heading in date order when the day is not in the plan yet. `step` names
// the step under way, for the message when one fails.
void AddPlanEntry(std::vector<std::string>& plan, std::int32_t day, int type,
                  std::string_view recipeName, const ShortDateSettings& s, std::string& step);

// The recipe name an entry line holds (after its label, trimmed); for any other line,
// the text after its first ']' or the whole line, trimmed; at most 80 characters.
std::string PlanRecipeName(std::string_view line);
// The first entry line whose recipe name is exactly `name`; -1 when there is none.
int FindPlanEntry(const std::vector<std::string>& plan, std::string_view name);
// Removes the entry at `index` and the day heading above it when the day is left
// without entries.
void RemovePlanEntry(std::vector<std::string>& plan, int index);

// The file a plan is saved to: the name as chosen, with ".PLN" appended when it has no
// ".PLN" in it (in any case). Empty when the name is longer than kPlanFileNameMax.
std::string PlanFileName(std::string_view chosen);

}  // namespace planning
