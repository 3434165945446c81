// The meal plan's lines: headings in the short date format, entries in meal-type order
// within a day, days in date order, exact-name removal, and the plan file's name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "planning/meal_plan.h"
#include "storage/util/calendar.h"

namespace planning {
namespace {

using Lines = std::vector<std::string>;

const ShortDateSettings kUs;  // "M/d/yy", '/'
std::int32_t Day(int d, int m, int y) { return storage::DMYtoDate(d, m, y, kDateEpoch); }

// Adds as the planner's "Add" does.
void Add(Lines& plan, std::int32_t day, int type, const std::string& name) {
  std::string step;
  AddPlanEntry(plan, day, type, name, kUs, step);
}

TEST(MealPlan, HeadingsAndEntriesAreWrittenAndReadBack) {
  EXPECT_EQ(PlanDayHeading(Day(13, 12, 2026), kUs), "Sun, 12/13/26");
  EXPECT_EQ(PlanDayHeading(Day(1, 3, 2027), ShortDateSettings{"dd.MM.yyyy", '.'}), "Mon, 01.03.2027");
  EXPECT_EQ(PlanHeadingDate("Sun, 12/13/26", kUs), Day(13, 12, 2026));
  EXPECT_EQ(PlanHeadingDate("sun, 12/13/26", kUs), Day(13, 12, 2026));
  EXPECT_EQ(PlanHeadingDate("Sunday 12/13/26", kUs), -1);
  EXPECT_EQ(PlanHeadingDate("Sun, 13/13/26", kUs), -1);
  EXPECT_EQ(PlanEntry(6, "Roast"), "  - [Main Entr\xE9" "e] Roast");
  EXPECT_EQ(PlanEntry(0, "Roast"), "  -Roast");
  const std::string longName(90, 'n');
  EXPECT_EQ(PlanEntry(11, longName).size(), kPlanLineMax);
  EXPECT_EQ(PlanEntry(1, longName), "  - [Breakfast] " + std::string(70, 'n'));
}

TEST(MealPlan, MealTypeIsTheLastRecognitionWordFound) {
  const struct {
    const char* line;
    int type;
  } cases[] = {{"  - [Breakfast] Eggs", 1},
               {"  - [MidMorning Snack] Nuts", 2},
               {"  - [Late Night Snack] Toast", 11},
               {"  -Eggs", 0},
               {"  - [Lunch] Dessert Crepes", 10},  // the name holds a later word
               {"  - [lunch] Soup", 0}};            // case-sensitive
  for (const auto& c : cases) EXPECT_EQ(MealTypeOf(c.line), c.type) << c.line;
}

TEST(MealPlan, EntriesKeepMealOrderWithinADay) {
  const std::int32_t day = Day(13, 12, 2026);
  Lines plan;
  Add(plan, day, 10, "Pie");
  Add(plan, day, 1, "Eggs");
  EXPECT_EQ(plan, (Lines{"Sun, 12/13/26", "  - [Breakfast] Eggs", "  - [Dessert] Pie"}));
  Add(plan, day, 3, "Soup");
  Add(plan, day, 3, "Bread");  // same type: after the one already there
  Add(plan, day, 0, "Tea");    // no type: after the day's last entry
  EXPECT_EQ(plan, (Lines{"Sun, 12/13/26", "  - [Breakfast] Eggs", "  - [Lunch] Soup", "  - [Lunch] Bread",
                         "  - [Dessert] Pie", "  -Tea"}));
}

TEST(MealPlan, DaysStandInDateOrder) {
  Lines plan;
  Add(plan, Day(13, 12, 2026), 3, "Soup");
  Add(plan, Day(20, 12, 2026), 3, "Stew");    // later: at the end
  Add(plan, Day(1, 12, 2026), 3, "Salad");    // earlier than every day: first
  Add(plan, Day(15, 12, 2026), 3, "Chili");   // between
  Add(plan, Day(2, 1, 2027), 3, "Goulash");   // next year, two-digit year in the heading
  EXPECT_EQ(plan, (Lines{"Tue, 12/1/26", "  - [Lunch] Salad", "Sun, 12/13/26", "  - [Lunch] Soup", "Tue, 12/15/26",
                         "  - [Lunch] Chili", "Sun, 12/20/26", "  - [Lunch] Stew", "Sat, 1/2/27",
                         "  - [Lunch] Goulash"}));
  // A line the user typed that reads as no date is passed over.
  plan.insert(plan.begin(), "Notes, buy wine");
  Add(plan, Day(14, 12, 2026), 1, "Oats");
  EXPECT_EQ(plan[5], "Mon, 12/14/26");
  EXPECT_EQ(plan[0], "Notes, buy wine");
}

TEST(MealPlan, RemovingTakesExactlyThatNameAndAnEmptyDaysHeading) {
  Lines plan{"Sun, 12/13/26", "  - [Lunch] Apple Pie", "  - [Dessert] Pie", "Mon, 12/14/26", "  - [Lunch] Soup"};
  EXPECT_EQ(FindPlanEntry(plan, "Pie"), 2);  // not "Apple Pie"
  EXPECT_EQ(FindPlanEntry(plan, "Sun"), -1);
  EXPECT_EQ(FindPlanEntry(plan, "pie"), -1);
  RemovePlanEntry(plan, 2);
  EXPECT_EQ(plan, (Lines{"Sun, 12/13/26", "  - [Lunch] Apple Pie", "Mon, 12/14/26", "  - [Lunch] Soup"}));
  RemovePlanEntry(plan, FindPlanEntry(plan, "Apple Pie"));
  EXPECT_EQ(plan, (Lines{"Mon, 12/14/26", "  - [Lunch] Soup"}));
  RemovePlanEntry(plan, 1);
  EXPECT_TRUE(plan.empty());
  // A free line above an entry is not taken for a heading.
  plan = {"bring wine", "  -Tea"};
  RemovePlanEntry(plan, 1);
  EXPECT_EQ(plan, Lines{"bring wine"});
}

TEST(MealPlan, RecipeNamesAreReadFromEveryLineForm) {
  EXPECT_EQ(PlanRecipeName("  - [Main Salad]   Caesar  "), "Caesar");
  EXPECT_EQ(PlanRecipeName("  -Tea"), "Tea");
  EXPECT_EQ(PlanRecipeName("old] Toast"), "Toast");
  EXPECT_EQ(PlanRecipeName("Sun, 12/13/26"), "Sun, 12/13/26");
  EXPECT_EQ(PlanRecipeName("  -" + std::string(100, 'x')).size(), kPlanLookupNameMax);
}

TEST(MealPlan, FileNameKeepsTheChosenNameAndRefusesOneTooLong) {
  EXPECT_EQ(PlanFileName("/home/cook/Week One"), "/home/cook/Week One.PLN");
  EXPECT_EQ(PlanFileName("/home/cook/week.pln"), "/home/cook/week.pln");
  EXPECT_EQ(PlanFileName(std::string(251, 'a')).size(), 255u);
  EXPECT_EQ(PlanFileName(std::string(252, 'a')), "");
}

}  // namespace
}  // namespace planning
