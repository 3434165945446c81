// The main window's nutrition, shopping list, coupon, aisle and meal planner commands.
// Each form fills in its entry of Planning() when it is created; a command whose form is
// not there says so on the status line.
#include <string>

#include "app/planning_links.h"
#include "app/program_state.h"
#include "app/ui/browser.h"
#include "app/ui/shop_commands.h"
#include "storage/cookbook/recipe_record.h"

namespace app {

void TBrowser::ShoppingList1Click(TObject*) {
  if (!ShopListFromMainWindow(storage::CurRecipe)) CommandNotBuilt("Add Current Recipe to List");
}

void TBrowser::EditNutritionalData1Click(TObject*) {
  if (!Planning().ShowNutrientDatabase) return CommandNotBuilt("Nutritional Data");
  NoRecipeLink = SuppressNutrientLookup = true;
  Planning().ShowNutrientDatabase();
  NoRecipeLink = SuppressNutrientLookup = false;
}

void TBrowser::ShopListEditClick(TObject*) {
  if (!AddRecipeToShopList(storage::TRecipeRec{})) CommandNotBuilt("Edit Shopping List");
}

void TBrowser::EditCouponList1Click(TObject*) {
  if (!Planning().ShowCoupons) return CommandNotBuilt("Edit Coupons");
  Planning().ShowCoupons();
}

void TBrowser::EditAisleTable1Click(TObject*) {
  if (!Planning().ShowAisleEditor) return CommandNotBuilt("Edit Store Data (Aisles/Prices)");
  Planning().ShowAisleEditor();
}

void TBrowser::Calender1Click(TObject*) {
  if (!Planning().ShowMealPlanner) return CommandNotBuilt("Meal Planner");
  Planning().ShowMealPlanner();
}

}  // namespace app
