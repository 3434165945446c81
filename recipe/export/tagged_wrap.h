// Breaking a recipe's directions into text lines of a given width, for the program's own
// letter-tagged file ("J" lines with "~" marking a line break of the text), for
// Meal-Master text and for the custom text report (indented lines).
#pragma once

#include <string>
#include <vector>

#include "storage/cookbook/recipe_record.h"

namespace recipe {

struct WrapOptions {
  int Width = 74;
  bool Tagged = false;             // "J" lines with "~" break marks
  bool NoteIntoDirections = false; // Meal-Master: "[Note: ...]" first, two-blank lines
  bool BreakAtBlanksOnly = false;  // for files read back: their readers join the lines
                                   // with one blank, so only a blank may end a line
};

// The directions of `recipe` as lines of at most Width characters. A line is broken after
// the last of blank ! ) + , - . : ; ? in it, or hard when it holds none after its start.
// With BreakAtBlanksOnly a line breaks only after a blank and is not cut: a longer run
// without one makes a longer line.
// Tagged output ends with the line "Z.....End of recipe definition"; there a paragraph
// holding a "~" goes on one line that starts with its break mark ("J~a ~ b"), as the
// reader takes the first "~" of a line for the mark. The recipe is not changed.
std::vector<std::string> WriteTaggedRecipe(const storage::TRecipeRec& recipe,
                                           const WrapOptions& options);

inline constexpr const char* kOwnEndLine = "Z.....End of recipe definition";

}  // namespace recipe
