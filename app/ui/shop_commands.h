// The shopping list commands of the main window and the recipe editor: a recipe's lines
// are handed to the shopping list manager (through Planning().ShowShoppingList), after
// "How Many?" when the recipe has both servings; the main window can walk every marked
// recipe, the manager's "Done" button reading "Next" until the last one.
#pragma once

#include <string>

#include "platform/base/program_hook.h"
#include "recipe/shopping_add.h"
#include "storage/cookbook/recipe_record.h"

namespace app {

// Filled in by the shopping area when its forms are made.
struct ShopCommandHooks {
  platform::ProgramHook<recipe::ServingsChoice(const std::string& title, const std::string& servings,
                                               const std::string& recalcServings)>
      HowMany{"app::ShopCommandHooks::HowMany"};
  // The caption and hint of the manager's "Done" button.
  platform::ProgramHook<void(const std::string& caption, const std::string& hint)> SetDoneButton{
      "app::ShopCommandHooks::SetDoneButton"};
};
ShopCommandHooks& ShopHooks();

// False when the manager is not there (nothing happens then).
bool AddRecipeToShopList(const storage::TRecipeRec& recipe);

// The main window's "Add Current Recipe to List": with marked recipes, "Shoplist all
// marked recipes?" and, on Yes, each marked recipe in turn; otherwise `current`.
bool ShopListFromMainWindow(const storage::TRecipeRec& current);

}  // namespace app
