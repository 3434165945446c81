// What the main window reaches of the nutrition, shopping and meal-planning forms. Those
// forms are built by their own part, which installs an implementation here; until then
// (and in tests without them) the main window finds none and says so.
#pragma once

#include <string>
#include <vector>

#include "app/settings.h"

namespace app {

class PlanningForms {
 public:
  virtual ~PlanningForms() = default;
  // The meal planner's plan text is emptied (clearing marks, rebuilding).
  virtual void ClearMealPlan() = 0;
  // The meal planner, shown without waiting when it is not already visible.
  virtual void ShowMealPlanner() = 0;
  // The nutrient database window, modal, in browse mode with its status text cleared.
  virtual void ShowNutrientDatabase() = 0;
  virtual void ShowCoupons() = 0;
  virtual void ShowAisleEditor() = 0;
  // The shopping list manager with the recipe `title` and its lines ("name; quantity").
  virtual void ShowShoppingList(const std::string& title, const std::vector<std::string>& lines) = 0;
  // Places of the shopping list and meal planner windows (kShopWindow, kCalWindow), read
  // and set by the settings.
  virtual WindowPlace Place(WindowSlot slot) const = 0;
  virtual void SetPlace(WindowSlot slot, const WindowPlace& place) = 0;
};

// The installed forms, or null.
PlanningForms* Planning();
void SetPlanning(PlanningForms* forms);

}  // namespace app
