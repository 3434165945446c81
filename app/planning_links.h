// What the main window and the editor reach of the nutrition, shopping, coupon and
// meal-planning forms. Each form fills in its own entries when it is created, so the
// forms can come and go independently; an entry left empty means the form is not there
// (in tests without it, say) and the caller says so instead.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/settings.h"

namespace app {

struct PlanningForms {
  // The meal planner's plan text is emptied (clearing marks, rebuilding).
  std::function<void()> ClearMealPlan;
  // The meal planner, shown without waiting when it is not already visible.
  std::function<void()> ShowMealPlanner;
  // The nutrient database window, modal, in browse mode with its status text cleared.
  std::function<void()> ShowNutrientDatabase;
  // The engine is about to stop (a cookbook rebuilt, the program ending): the nutrient
  // database window lets go of its file. Taken up again once the engine runs again, when
  // the window is showing.
  std::function<void()> ReleaseNutrientDatabase, RetakeNutrientDatabase;
  std::function<void()> ShowCoupons;
  // The shopping list manager's "Coupons": the coupons matching the processed shopping list
  // (store heading first) are marked and the coupon manager shown; a message when none does.
  std::function<void(const std::vector<std::string>& shoppingList)> MatchCoupons;
  std::function<void()> ShowAisleEditor;
  // The shopping list manager with the recipe `title` and its lines ("name; quantity").
  std::function<void(const std::string& title, const std::vector<std::string>& lines)> ShowShoppingList;
  // Places of the shopping list (kShopWindow) and meal planner (kCalWindow) windows, read
  // and set by the settings; each is filled in by the form that owns the window.
  std::function<WindowPlace()> ShopPlace, CalPlace;
  std::function<void(const WindowPlace&)> SetShopPlace, SetCalPlace;
};

// The one set of entries of the running program.
PlanningForms& Planning();

}  // namespace app
