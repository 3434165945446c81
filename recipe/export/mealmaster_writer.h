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
//   it (so a line never reaches column 40, where a second column would start); text is
//   broken at blanks, which the reader puts back; a word longer than a line holds stays
//   whole and makes its line longer (with no gap of blanks, so it reads as one column)
//   a heading: "----- " + text + " =" padded with "=" to 40 characters (it always ends
//   in "=", so that a long heading keeps its length once a reader trims the line)
//   (empty), the directions (a note first as "[Note: ...]"), (empty), "-----", (empty)
// No empty line stands among the ingredient lines: in a file this program wrote, the
// reader takes the empty line before them and the one after them for the bounds of the
// ingredients (directions may start like an ingredient line, and a recipe may have no
// ingredient). A directions line that begins with "-----" or "MMMMM" is indented by two
// blanks so that it cannot end the recipe when read back.
//
// Every ingredient line is written so that the reader gives it back as it was:
//   - the amount (a range "1-2" too) goes in columns 1-7 and the unit as its code when
//     the code reads back as the same unit ("Cups" as "Cup"); any other unit goes in
//     parentheses at the start of the text with the code "x " ("      2 x  (Clove)
//     garlic"), and so does a whole quantity that does not fit the columns (see
//     recipe/mealmaster_columns.h);
//   - name and preparation are joined by ",", or by ";" when the name holds a "," or the
//     preparation a ";" (the reader splits at the first ";", else the first ",");
//   - a line with no name gets the text ";"; a line with neither amount nor unit whose
//     text starts with "-" gets the code "x ", so that it is not read as a continuation,
//     and a text of "-" alone goes in column 13 (a reader takes a line whose columns
//     13-40 are blank for no ingredient);
//   - a heading name is written as a heading line when one reads back unchanged (see
//     recipe/mealmaster_columns.h), else as an ingredient line.
// Only a ";" in an ingredient name and a "," in the category or third key cannot come
// back; MealMasterLoss names the recipes that hold one.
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
                                                   const std::string& name,
                                                   const std::string& prep);

// The two-character code of a unit word that reads back as the same unit ("" when
// there is none): the word as the code's reader word has it, its plural or a common
// spelling ("tablespoons", "Tbsp.").
std::string MealMasterUnitCode(const std::string& unitWord);

// The lines of one recipe. The recipe is not changed.
std::vector<std::string> MealMasterLines(const storage::TRecipeRec& recipe);

// The first field of a recipe that its Meal-Master text cannot give back as it is, named
// with its text ("ingredient \"carrot; peeled\""); "" when every field comes back. The
// reader splits an ingredient's text at its first ";" into name and preparation, and
// the categories line at its first "," into category and third key, so no way of
// writing keeps a ";" in a name or a "," in either key.
std::string MealMasterLoss(const storage::TRecipeRec& recipe);

}  // namespace recipe
