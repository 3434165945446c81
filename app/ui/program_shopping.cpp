// The forms of shopping list builder and manager: made at start-up, connected to the main
// window and the editor, freed at the end (see program_areas.h).
#include <memory>

#include "app/planning_links.h"
#include "app/ui/chooserdlg.h"
#include "app/ui/editdlg.h"
#include "app/ui/planning_report.h"
#include "app/ui/program.h"
#include "app/ui/program_areas.h"
#include "app/ui/shop_commands.h"
#include "app/ui/shoplist.h"
#include "app/ui/small_dialogs.h"
#include "app/ui/window_places.h"
#include "storage/cookbook/recipe_record.h"

namespace app {

namespace {

std::unique_ptr<TShopLstDlg> shopForm;
std::unique_ptr<Tchooserdlg> shopChooser;

// The shared chooser with the builder's four lines and candidates; the list has no use for
// its "Skip".
planning::ChooserAnswer AskChooser(const std::array<std::string, 4>& lines,
                                   const std::array<std::string, planning::kChooserChoices>& choices) {
  Tchooserdlg& dialog = *shopChooser;
  dialog.Label1->SetCaption(lines[0]);
  dialog.ingname->SetCaption(lines[1]);
  dialog.Label2->SetCaption(lines[2]);
  dialog.Label3->SetCaption(lines[3]);
  dialog.SetChoices({choices.begin(), choices.end()});
  dialog.BitBtn1->SetVisible(false);
  const int answer = dialog.ShowModal();
  return {answer == platform::mrOk, dialog.Chosen()};
}

recipe::ServingsChoice AskHowMany(THowManyDlg& dialog, const std::string& title, const std::string& servings,
                                  const std::string& recalcServings) {
  dialog.Title1->SetCaption(title);
  dialog.Serving1Button->SetCaption(servings);
  dialog.Serving2Button->SetCaption(recalcServings);
  const int answer = dialog.ShowModal();
  if (answer == platform::mrYes) return recipe::ServingsChoice::Entered;
  if (answer == platform::mrNo) return recipe::ServingsChoice::Recalculated;
  return recipe::ServingsChoice::Cancel;
}

void ShowShoppingList(const std::string& title, const std::vector<std::string>& lines) {
  recipe::ShopListTarget& target = shopForm->Target();
  target.ClearSrcList();
  target.SetSrcLabel(title);
  for (const std::string& line : lines) target.AddSrcLine(line);
  target.ShowModal();
}

std::optional<WindowPlace> ShopPlace() { return PlaceOfWindow(*shopForm); }

void SetShopPlace(const WindowPlace& place) {
  PutWindow(*shopForm, place);
  shopForm->FormResize(shopForm.get());
}

}  // namespace

void CreateShoppingForms(Program& program) {
  shopForm = std::make_unique<TShopLstDlg>(nullptr);
  shopChooser = std::make_unique<Tchooserdlg>(nullptr);
  shopForm->Links.Choose = AskChooser;
  // Printed through the report system: the report setup form, then the status window.
  shopForm->Links.Print = [](const reports::TBaseReport::TReportEvent& body) {
    return PrintThroughReportSystem(planning::kShopReportTitle, body);
  };
  // The print forms' preview, shared with the coupon and meal plan reports; without one the
  // list goes to the printer as from "Print".
  shopForm->Links.Preview = [](const reports::TBaseReport::TReportEvent& body) {
    return !PlanningPreview() || PlanningPreview()("Shopping List", body);
  };
  shopForm->Links.EditCoupons = [] {
    if (Planning().ShowCoupons) Planning().ShowCoupons();
  };
  shopForm->Links.MatchCoupons = [](const std::vector<std::string>& list) {
    if (Planning().MatchCoupons) Planning().MatchCoupons(list);
  };
  PlanningForms& planning = Planning();
  planning.ShowShoppingList = ShowShoppingList;
  planning.ShopPlace = ShopPlace;
  planning.SetShopPlace = SetShopPlace;

  THowManyDlg* howMany = program.HowManyDlg.get();
  ShopHooks().HowMany = [howMany](const std::string& title, const std::string& s1, const std::string& s2) {
    return howMany != nullptr ? AskHowMany(*howMany, title, s1, s2) : recipe::ServingsChoice::Entered;
  };
  ShopHooks().SetDoneButton = [](const std::string& caption, const std::string& hint) {
    shopForm->OKBtn->SetCaption(caption);
    shopForm->OKBtn->SetHint(hint);
  };

  TheEditorLinks().AddToShoppingList = [] {
    EditorToRecipe();
    AddRecipeToShopList(storage::CurRecipe);
  };
  TheEditorLinks().EditShoppingList = [] {
    storage::CurRecipe = storage::TRecipeRec{};
    AddRecipeToShopList(storage::CurRecipe);
  };
}

void FreeShoppingForms() {
  PlanningForms& planning = Planning();
  planning.ShowShoppingList = nullptr;
  planning.ShopPlace = nullptr;
  planning.SetShopPlace = nullptr;
  ShopHooks() = {};
  TheEditorLinks().AddToShoppingList = nullptr;
  TheEditorLinks().EditShoppingList = nullptr;
  shopForm.reset();
  shopChooser.reset();
}

}  // namespace app
