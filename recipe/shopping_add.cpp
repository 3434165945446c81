// Turning a recipe's ingredient lines into shopping-list lines.
#include "recipe/shopping_add.h"

#include <algorithm>

#include "platform/base/codepage.h"
#include "recipe/recalc_quantities.h"
#include "recipe/text_file_lines.h"
#include "storage/util/shortstring.h"

namespace recipe {
namespace {

// Ingredient lines whose name contains five dashes count as headings and are left off the list.
constexpr std::string_view kHeadingMark = "-----";
constexpr const char* kNameCuts[] = {",", ";", ":"};

std::string Upper(std::string_view s) { return platform::AnsiUpperCase(s); }

// Removes only the first case-insensitive match, and only when it ends at the name's end or before
// a blank. Example: "Onion chopped fine" less "chopped" gives "Onion  fine", and the double blank
// is closed to "Onion fine".
void RemoveWord(std::string& name, const std::string& word) {
  if (storage::TrimBlanks(word).empty()) return;  // an empty line would match everywhere
  const std::size_t p = Upper(name).find(Upper(word));
  if (p == std::string::npos) return;
  const std::size_t end = p + word.size();
  if (end != name.size() && name[end] != ' ') return;
  name.erase(p, word.size());
  if (p > 0 && p < name.size() && name[p] == ' ' && name[p - 1] == ' ') name.erase(p, 1);
  name = storage::TrimBlanks(name);
}

}  // namespace

// The name is cut at the first ",", then ";", then ":". "Tomatoes, diced; canned" becomes
// "Tomatoes" before descriptive words are removed.
std::string ShoppingName(std::string_view ingredientName, const std::vector<std::string>& words) {
  std::string name(ingredientName);
  for (const char* cut : kNameCuts) {
    const std::size_t at = name.find(cut);
    if (at != std::string::npos) name = storage::TrimBlanks(std::string_view(name).substr(0, at));
  }
  for (const std::string& word : words) RemoveWord(name, word);
  return storage::TrimBlanks(name);
}

// Every ingredient slot is read. Empty slots and headings are skipped, and each kept line is
// "name; quantity" with the recalculated quantity when it was chosen.
std::vector<std::string> ShoppingLines(const storage::TRecipeRec& recipe, bool recalculated,
                                       const std::vector<std::string>& words, QuantityContext& ctx) {
  RecalcColumn recalc;
  if (recalculated) recalc = ComputeRecalcQuantities(recipe, ctx);
  std::vector<std::string> lines;
  for (int i = 0; i < storage::kMaxIngredientLines; ++i) {
    const std::string name = ShoppingName(recipe.IngName[i].view(), words);
    const std::string qty = recalculated ? recalc[i] : recipe.OrigQty[i].str();
    if (storage::TrimBlanks(qty).empty() && storage::TrimBlanks(name).empty()) continue;
    if (name.find(kHeadingMark) != std::string::npos) continue;
    lines.push_back(name + "; " + qty);
  }
  return lines;
}

void AddRecipeToShoppingList(const storage::TRecipeRec& recipe, ShopListTarget& target,
                             HowManyAsker& howMany, const std::string& dataDir,
                             QuantityContext& ctx) {
  // The servings question is asked only when the recipe has both a recalculated amount and
  // servings. Otherwise the original quantities are used.
  bool recalculated = false;
  if (!storage::TrimBlanks(recipe.ReCalc.view()).empty() &&
      !storage::TrimBlanks(recipe.Servings.view()).empty()) {
    const ServingsChoice choice =
        howMany.Ask("Are you preparing " + storage::TrimBlanks(recipe.RecipeName.view()) + " for",
                    recipe.Servings.str(), recipe.ReCalc.str());
    if (choice == ServingsChoice::Cancel) return;
    recalculated = choice == ServingsChoice::Recalculated;
  }
  // The list is touched only once the person has chosen: Cancel leaves it as it was.
  target.ClearSrcList();
  target.SetSrcLabel(recipe.RecipeName.str());
  std::vector<std::string> words;
  ReadTextFileLines(dataDir + kDescriptiveWordsFile, words);  // a missing list means no words
  for (const std::string& line : ShoppingLines(recipe, recalculated, words, ctx))
    target.AddSrcLine(line);
  // The list is shown only after all the recipe's lines are added.
  target.ShowModal();
}

}  // namespace recipe
