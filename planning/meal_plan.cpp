// The meal plan's lines (see meal_plan.h).
#include "planning/meal_plan.h"

#include <algorithm>
#include <stdexcept>

#include "storage/util/calendar.h"
#include "storage/util/shortstring.h"

namespace planning {

// Index t holds type t+1. Each Word occurs in its Label, so MealTypeOf recognises the entries that
// PlanEntry writes. "Entr\xE9" "e" is split so the hex escape does not take in the following 'e'.
const std::array<MealType, kMealTypeCount> kMealTypes = {{
    {"Breakfast", " [Breakfast] ", "Breakfast"},
    {"Mid Morning Snack", " [MidMorning Snack] ", "MidMorning"},
    {"Lunch", " [Lunch] ", "Lunch"},
    {"Afternoon Snack", " [Afternoon Snack] ", "Afternoon"},
    {"Appetizer", " [Appetizer] ", "Appetizer"},
    {"Main Entr\xE9" "e", " [Main Entr\xE9" "e] ", "Main Entr\xE9" "e"},
    {"Main Vegetable", " [Main Vegetable] ", "Main Vegetable"},
    {"Main Salad", " [Main Salad] ", "Main Salad"},
    {"Main Other", " [Main Other] ", "Main Other"},
    {"Dessert", " [Dessert] ", "Dessert"},
    {"Late Night Snack", " [Late Night Snack] ", "Late Night"},
}};

namespace {

// In the heading "Sun, 12/13/26" the ',' is at index 3 and the date starts at index 5.
constexpr size_t kHeadingCommaAt = 3;
constexpr size_t kHeadingDateAt = 5;
// A type-1 entry always goes directly under the heading, ahead of any entries already there.
constexpr int kFirstType = 1;

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

// A line counts as a day heading when its fourth character is ','; nothing else is checked.
bool IsDayHeading(std::string_view line) { return line.size() > kHeadingCommaAt && line[kHeadingCommaAt] == ','; }

// Index of the first line equal to `heading` without regard to case; -1 when none is.
int FindHeading(const std::vector<std::string>& plan, const std::string& heading) {
  // Only ASCII letters are upper-cased, so other characters must match exactly.
  const std::string wanted = Upper(heading);
  for (size_t i = 0; i < plan.size(); ++i)
    if (Upper(plan[i]) == wanted) return int(i);
  return -1;
}

// Where a new entry goes within the day whose heading is at `h`.
size_t PlaceInDay(const std::vector<std::string>& plan, size_t h, int type) {
  size_t i = h + 1;
  if (type == kFirstType) return i;
  while (i < plan.size() && IsPlanEntry(plan[i]) && (type == 0 || type >= MealTypeOf(plan[i]))) ++i;
  return i;
}

}  // namespace

int MealTypeOf(std::string_view line) {
  int type = 0;
  for (int t = 0; t < kMealTypeCount; ++t)
    if (line.find(kMealTypes[size_t(t)].Word) != std::string_view::npos) type = t + 1;
  return type;
}

std::string MealLabel(int type) {
  return type >= 1 && type <= kMealTypeCount ? kMealTypes[size_t(type - 1)].Label : "";
}

bool IsPlanEntry(std::string_view line) { return line.starts_with(kEntryPrefix); }

std::string PlanDayHeading(std::int32_t day, const ShortDateSettings& s) {
  return ShortDayName(storage::DayOfWeek(day)) + ", " + FormatShortDate(day, s);
}

std::int32_t PlanHeadingDate(std::string_view line, const ShortDateSettings& s) {
  if (!IsDayHeading(line) || line.size() <= kHeadingDateAt) return storage::kBadDate;
  return ParseShortDate(line.substr(kHeadingDateAt), s);
}

std::string PlanEntry(int type, std::string_view recipeName) {
  // The longest label, " [Late Night Snack] ", is 20 characters, so 3 + 20 + 70 = 93, which
  // matches kPlanLineMax.
  std::string line = kEntryPrefix + MealLabel(type) + std::string(recipeName.substr(0, kPlanRecipeNameMax));
  if (line.size() > kPlanLineMax) line.resize(kPlanLineMax);
  return line;
}

void AddPlanEntry(std::vector<std::string>& plan, std::int32_t day, int type, std::string_view recipeName,
                  const ShortDateSettings& s, std::string& step) {
  // `step` is set before each stage, so if an insert throws, it names the stage that was under
  // way.
  step = "Search 1...";
  const std::string heading = PlanDayHeading(day, s);
  const std::string entry = PlanEntry(type, recipeName);
  const int h = FindHeading(plan, heading);
  if (h >= 0) {
    step = type == 0 ? "Insert type 1" : "Insert type 2";
    plan.insert(plan.begin() + std::ptrdiff_t(PlaceInDay(plan, size_t(h), type)), entry);
    return;
  }
  if (plan.empty()) {
    step = "Insert type 3";
    plan = {heading, entry};
    return;
  }
  step = "Date Search";
  // The new heading and entry go before the first readable heading dated after `day`. Entry lines
  // read as kBadDate and are skipped.
  for (size_t i = 0; i < plan.size(); ++i) {
    const std::int32_t date = PlanHeadingDate(plan[i], s);
    if (date == storage::kBadDate || date <= day) continue;
    step = "Insert type 5";
    plan.insert(plan.begin() + std::ptrdiff_t(i), {heading, entry});
    return;
  }
  // No later day was found, so the day goes at the end.
  step = "Insert type 4";
  plan.push_back(heading);
  plan.push_back(entry);
}

std::string PlanRecipeName(std::string_view line) {
  std::string_view rest = line;
  if (IsPlanEntry(line)) {
    rest = line.substr(std::string_view(kEntryPrefix).size());
    const size_t close = rest.find(']');
    // Example: "  - [Lunch] Pea Soup" leaves " [Lunch] Pea Soup", and cutting after ']' gives "Pea
    // Soup" once trimmed.
    if (rest.starts_with(" [") && close != std::string_view::npos) rest = rest.substr(close + 1);
  } else if (const size_t close = line.find(']'); close != std::string_view::npos) {
    rest = line.substr(close + 1);
  }
  std::string name = storage::TrimBlanks(rest);
  if (name.size() > kPlanLookupNameMax) name.resize(kPlanLookupNameMax);
  return name;
}

int FindPlanEntry(const std::vector<std::string>& plan, std::string_view name) {
  for (size_t i = 0; i < plan.size(); ++i)
    if (IsPlanEntry(plan[i]) && PlanRecipeName(plan[i]) == name) return int(i);
  return -1;
}

void RemovePlanEntry(std::vector<std::string>& plan, int index) {
  if (index < 0 || size_t(index) >= plan.size()) throw std::out_of_range("no such plan line");
  plan.erase(plan.begin() + index);
  // After erasing index 0 there is no line above it to remove.
  if (index == 0) return;
  const bool entryFollows = size_t(index) < plan.size() && IsPlanEntry(plan[size_t(index)]);
  const std::string& before = plan[size_t(index - 1)];
  // plan[index] is now the line that followed the erased one. Example: [H, E, H2, E2] with index 1
  // becomes [H, H2, E2]; H2 is no entry and H is a heading, so H goes, leaving [H2, E2].
  if (!entryFollows && !IsPlanEntry(before) && IsDayHeading(before)) plan.erase(plan.begin() + index - 1);
}

std::string PlanFileName(std::string_view chosen) {
  std::string name(chosen);
  // ".PLN" anywhere in the name, in any case, is accepted. The length is checked after appending,
  // so 252 typed characters become 256 and give "".
  if (Upper(name).find(kPlanExtension) == std::string::npos) name += kPlanExtension;
  if (name.size() > kPlanFileNameMax) return {};
  return name;
}

}  // namespace planning
