// Appending recipes to an export file.
#include "recipe/export/recipe_export.h"

#include "recipe/export/mealmaster_writer.h"
#include "recipe/export/own_writer.h"

namespace recipe {

void RecipeExportFile::ExportOwnFile(const storage::TRecipeRec& recipe) {
  for (const std::string& line : OwnFileLines(recipe)) file_.WriteLine(line);
  ++exported_;
}

void RecipeExportFile::ExportMealMaster(const storage::TRecipeRec& recipe) {
  for (const std::string& line : MealMasterLines(recipe)) file_.WriteLine(line);
  ++exported_;
}

}  // namespace recipe
