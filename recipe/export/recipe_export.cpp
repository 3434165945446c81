// Appending recipes to an export file.
#include "recipe/export/recipe_export.h"

#include "recipe/export/mealmaster_writer.h"
#include "recipe/export/own_writer.h"
#include "recipe/recipe_text.h"

namespace recipe {

namespace {

// The heading that RecipeListText puts before the names collected in notKept_.
constexpr const char* kNotKept =
    " will not read back as written: Meal-Master text splits an ingredient at \";\" and the "
    "categories at \",\":";

}  // namespace

void RecipeExportFile::ExportOwnFile(const storage::TRecipeRec& recipe) {
  for (const std::string& line : OwnFileLines(recipe)) file_.WriteLine(line);
  ++exported_;
}

// The recipe is written and counted even when a field cannot come back; notKept_ then gets one
// entry, naming the recipe and only its first such field.
void RecipeExportFile::ExportMealMaster(const storage::TRecipeRec& recipe) {
  for (const std::string& line : MealMasterLines(recipe)) file_.WriteLine(line);
  ++exported_;
  if (const std::string loss = MealMasterLoss(recipe); !loss.empty())
    notKept_.push_back("\"" + recipe.RecipeName.str() + "\": " + loss);
}

std::string RecipeExportFile::NotKeptText() const { return RecipeListText(notKept_, kNotKept); }

}  // namespace recipe
