// Writing a recipe as Meal-Master text (one ingredient column, continuation lines).
//
//   ----- Meal-Master (tm) v8.05 Format by Brimvale ...
//   (empty)
//         Title: <name>
//    Categories: <category>, <third key>
//         Yield: <servings> <yield>
//   (empty)
//   ingredient lines, columns (1-based):
//     1-7 amount, right-aligned    8 blank    9-10 unit code    11 blank
//     12-39 ingredient text (28 characters)
//   a continuation line: blanks in 1-11, "-" in 12, at most 27 characters of text after
//   it (so a line never reaches column 40, where a second column would start)
//   a heading: "----- " + text + " " padded with "=" to 40 characters
//   (empty), the directions (a note first as "[Note: ...]"), (empty), "-----", (empty)
// A directions line that begins with "-----" or "MMMMM" is indented by two blanks so
// that it cannot end the recipe when read back.
#pragma once

#include <string>
#include <vector>

#include "storage/cookbook/recipe_record.h"

namespace recipe {

inline constexpr const char* kMealMasterHeaderLine =
    "----- Meal-Master (tm) v8.05 Format by Brimvale recipe manager";

// One ingredient as Meal-Master lines: the first with amount and unit code, then the
// continuation lines of a text longer than one line holds.
std::vector<std::string> MealMasterIngredientLines(const std::string& quantity,
                                                   const std::string& text);

// The two-character code of a unit word ("" when none is known). A word holding DOZ
// gives "" and sets `dozen`.
std::string MealMasterUnitCode(const std::string& unitWord, bool& dozen);

// The lines of one recipe. The recipe is not changed.
std::vector<std::string> MealMasterLines(const storage::TRecipeRec& recipe);

}  // namespace recipe
