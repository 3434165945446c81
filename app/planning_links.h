// What the main window and the editor reach of the nutrition, shopping, coupon and
// meal-planning forms. Each form fills in its own entries when it is created, so the
// forms can come and go independently; an entry left empty means the form is not there
// (in tests without it, say) and the caller says so instead.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "platform/base/program_hook.h"

namespace app {

struct PlanningForms {
  // The meal planner's plan text is emptied (clearing marks, rebuilding).
  platform::ProgramHook<void()> ClearMealPlan{"app::PlanningForms::ClearMealPlan"};
  // The meal planner, shown without waiting when it is not already visible.
  platform::ProgramHook<void()> ShowMealPlanner{"app::PlanningForms::ShowMealPlanner"};
  // The nutrient database window, modal, in browse mode with its status text cleared.
  platform::ProgramHook<void()> ShowNutrientDatabase{"app::PlanningForms::ShowNutrientDatabase"};
  // The engine is about to stop (a cookbook rebuilt, the program ending): the nutrient
  // database window lets go of its file. Taken up again once the engine runs again, when
  // the window is showing.
  platform::ProgramHook<void()> ReleaseNutrientDatabase{"app::PlanningForms::ReleaseNutrientDatabase"};
  platform::ProgramHook<void()> RetakeNutrientDatabase{"app::PlanningForms::RetakeNutrientDatabase"};
  platform::ProgramHook<void()> ShowCoupons{"app::PlanningForms::ShowCoupons"};
  // The shopping list manager's "Coupons": the coupons matching the processed shopping list
  // (store heading first) are marked and the coupon manager shown; a message when none does.
  platform::ProgramHook<void(const std::vector<std::string>& shoppingList)>
      MatchCoupons{"app::PlanningForms::MatchCoupons"};
  platform::ProgramHook<void()> ShowAisleEditor{"app::PlanningForms::ShowAisleEditor"};
  // The shopping list manager with the recipe `title` and its lines ("name; quantity").
  platform::ProgramHook<void(const std::string& title, const std::vector<std::string>& lines)>
      ShowShoppingList{"app::PlanningForms::ShowShoppingList"};
  // Places of the shopping list (kShopWindow) and meal planner (kCalWindow) windows, read
  // and set by the settings (see app/ui/window_places.h; nothing while the window has never
  // been shown); each is filled in by the form that owns the window.
  platform::ProgramHook<std::optional<WindowPlace>()> ShopPlace{"app::PlanningForms::ShopPlace"};
  platform::ProgramHook<std::optional<WindowPlace>()> CalPlace{"app::PlanningForms::CalPlace"};
  platform::ProgramHook<void(const WindowPlace&)> SetShopPlace{"app::PlanningForms::SetShopPlace"};
  platform::ProgramHook<void(const WindowPlace&)> SetCalPlace{"app::PlanningForms::SetCalPlace"};
};

// The one set of entries of the running program.
PlanningForms& Planning();

}  // namespace app
