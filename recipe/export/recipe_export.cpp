// Appending recipes to an export file.
#include "recipe/export/recipe_export.h"

#include "recipe/export/mealmaster_writer.h"
#include "recipe/export/own_writer.h"

namespace recipe {

namespace {

constexpr const char* kNotKept =
    " will not read back as written: Meal-Master text splits an ingredient at \";\" and the "
    "categories at \",\":";
// At most this many recipes are named in the message; the rest are counted.
constexpr size_t kNotKeptListed = 10;

}  // namespace

void RecipeExportFile::ExportOwnFile(const storage::TRecipeRec& recipe) {
  for (const std::string& line : OwnFileLines(recipe)) file_.WriteLine(line);
  ++exported_;
}

void RecipeExportFile::ExportMealMaster(const storage::TRecipeRec& recipe) {
  for (const std::string& line : MealMasterLines(recipe)) file_.WriteLine(line);
  ++exported_;
  if (const std::string loss = MealMasterLoss(recipe); !loss.empty())
    notKept_.push_back("\"" + recipe.RecipeName.str() + "\": " + loss);
}

std::string RecipeExportFile::NotKeptText() const {
  if (notKept_.empty()) return "";
  const size_t count = notKept_.size();
  std::string text = "\r" + std::to_string(count) + (count == 1 ? " recipe" : " recipes") +
                     kNotKept;
  for (size_t i = 0; i < count && i < kNotKeptListed; ++i) text += "\r" + notKept_[i];
  if (count > kNotKeptListed)
    text += "\r... and " + std::to_string(count - kNotKeptListed) + " more.";
  return text;
}

}  // namespace recipe
