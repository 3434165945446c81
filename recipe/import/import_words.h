// Word rules the recipe readers share: alternatives in ingredient names, moving a
// preparation word out of a name, and the free-form ingredient lines of the MicroCook,
// tagged-text and .TXR readers (a leading amount, one unit word, the name).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace recipe {

// "butter or margarine" becomes "butter (or margarine)".
std::string WrapAlternative(const std::string& name);

// The first word of `words` (other than "OR") that stands in the name as a whole word is
// taken out of it (with one blank beside it) and becomes the preparation. Without one
// the preparation is left empty.
void SplitPreparationWord(std::string& name, std::string& prep,
                          const std::vector<std::string>& words);

// While `s` holds two blanks in a row, one of them is removed.
std::string CollapseBlanks(std::string_view s);
// The last position (1-based) at or before `position` holding a blank, ",", "-", ":" or
// ";"; 0 when there is none.
size_t LastBreakBefore(std::string_view s, size_t position);

struct FreeIngredient {
  std::string Quantity;  // amount, a blank and the unit word ("2 1/2 Cup"), trimmed
  std::string Name;
  std::string Preparation;
};

// A MicroCook ingredient line. The amount is the leading run of digits, blanks, ".",
// "/" and the fraction characters ¼ ½ ¾, cut back to its last blank; the first word of
// the rest gives the unit when it is a unit word whose form the table allows ("t" and
// "T" are teaspoon and tablespoon; other units without letter case, whole words only).
FreeIngredient ParseMicroCookIngredient(std::string_view line);
// A tagged-text ingredient: as MicroCook after blanks are collapsed; a "," before
// position 41 of the name starts the preparation.
FreeIngredient ParseTaggedIngredient(std::string_view line);
// A .TXR ingredient: as tagged text; without a unit, a leading "X" word is dropped.
FreeIngredient ParseTxrIngredient(std::string_view line);

// The unit word of a MasterCook measure column ("T" tablespoon, "t" teaspoon); the
// measure as written when no rule knows it.
std::string NormalizeMasterCookMeasure(std::string_view measure);

}  // namespace recipe
