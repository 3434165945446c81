// Adding a recipe to the shopping list: the recipe's ingredient lines become candidate
// lines "name; quantity" of the shopping-list manager, which is then shown.
//
// Names are cut at the first "," then ";" then ":" and lose the descriptive words listed
// one per line in "descr.lst" in the data folder (a word is removed where it ends the
// name or is followed by a blank; blank lines of the list match nothing). Section
// headings ("-----" in the name) are not added.
#pragma once

#include <string>
#include <vector>

#include "recipe/quantity_context.h"
#include "storage/cookbook/recipe_record.h"

namespace recipe {

inline constexpr const char* kDescriptiveWordsFile = "descr.lst";

// The shopping-list manager form as this command uses it: its source list box and the
// label above it, and showing the form modally. The form implements this.
class ShopListTarget {
 public:
  virtual ~ShopListTarget() = default;
  virtual void ClearSrcList() = 0;
  virtual void SetSrcLabel(const std::string& caption) = 0;
  virtual void AddSrcLine(const std::string& line) = 0;
  virtual void ShowModal() = 0;
};

// The answer of the "How Many?" dialog: the servings as entered (Yes), the recalculate
// servings (No), or Cancel.
enum class ServingsChoice { Entered, Recalculated, Cancel };

// The "How Many?" dialog: `title` for its Title1 label, the two servings for the captions
// of Serving1Button and Serving2Button.
class HowManyAsker {
 public:
  virtual ~HowManyAsker() = default;
  virtual ServingsChoice Ask(const std::string& title, const std::string& servings,
                             const std::string& recalcServings) = 0;
};

// The list line of one ingredient name (before the descriptive words are removed, cut at
// "," ";" ":"), with `words` removed; empty results are possible.
std::string ShoppingName(std::string_view ingredientName, const std::vector<std::string>& words);

// The candidate lines of `recipe` with the quantities as entered or recalculated.
std::vector<std::string> ShoppingLines(const storage::TRecipeRec& recipe, bool recalculated,
                                       const std::vector<std::string>& words, QuantityContext& ctx);

// The whole command: asks "How Many?" when the recipe has both servings, fills the
// manager's source list (words from `dataDir` + "descr.lst") and shows it. Nothing is
// added and the manager is not shown when the person cancels.
void AddRecipeToShoppingList(const storage::TRecipeRec& recipe, ShopListTarget& target,
                             HowManyAsker& howMany, const std::string& dataDir,
                             QuantityContext& ctx);

}  // namespace recipe
