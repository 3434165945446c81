// The forms of coupons, store aisle editor and meal planner: made at start-up, connected to
// the main window and the editor, freed at the end (see program_areas.h).
#include <memory>

#include "app/planning_links.h"
#include "app/ui/aisle.h"
#include "app/ui/browser.h"
#include "app/ui/caldlg.h"
#include "app/ui/coupon.h"
#include "app/ui/editdlg.h"
#include "app/ui/help.h"
#include "app/ui/planning_report.h"
#include "app/ui/program.h"
#include "app/ui/program_areas.h"
#include "app/ui/program_planner.h"
#include "app/ui/typemeal.h"
#include "app/ui/window_places.h"
#include "controls/browser/fvc_browser.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/cookbook/recipe_record.h"

namespace app {

namespace {

// Each form lives from CreatePlannerForms to FreePlannerForms; outside that span the accessors
// below return null.
std::unique_ptr<Tmealtype> mealtype;
std::unique_ptr<TCalDialog> CalDialog;
std::unique_ptr<TCouponForm> CouponForm;
std::unique_ptr<TAisleEditor> AisleEditor;

// Reads the main window's highlighted recipe into CurRecipe.
bool FetchCurrentRecipe(TBrowser& w) { return w.ReadHighlightedRecipe(storage::CurRecipe); }

// The lambdas capture the main window by reference, so it has to outlive the calendar dialog;
// Program::Finish calls FreePlannerForms before it frees the main window.
PlannerHost HostOf(TBrowser& w) {
  PlannerHost host;
  host.FetchCurrentRecipe = [&w] { return FetchCurrentRecipe(w); };
  host.MarkUnmark = [&w] { w.MarkUnmark(&w); };
  host.RedrawList = [&w] {
    // The page is redrawn only while the list is ready, but the row-changed handler runs in either
    // case.
    if (w.FvcBrowser1->Ready()) w.FvcBrowser1->RefreshPage();
    w.FvcBrowser1RowChanged(&w);
  };
  host.ReturnToCurrentRecipe = [&w] {
    storage::TFvcBrowser& list = *w.FvcBrowser1;
    // The key is built for the list's current key number, so the list goes back to the recipe in
    // whichever order it shows.
    if (list.Ready()) list.GoToKey(storage::BuildBrowserKey(storage::CurRecipe, list.KeyNr()), list.CurrentRef());
    w.FvcBrowser1RowChanged(&w);
  };
  host.ShowHelp = [](const std::string& topic) { ShowHelpTopic(topic); };
  return host;
}

void ConnectMealPlanner(TBrowser& browser) {
  mealtype = std::make_unique<Tmealtype>(nullptr);
  // The meal-type form is made first because the calendar dialog is given a pointer to it.
  CalDialog = std::make_unique<TCalDialog>(nullptr, mealtype.get(), HostOf(browser));
  PlanningForms& links = Planning();
  links.ShowMealPlanner = [] {
    // Show is called only when the planner is hidden; a visible one is left alone.
    if (!CalDialog->Visible()) CalDialog->Show();
  };
  links.ClearMealPlan = [] { CalDialog->ClearPlan(); };
  links.CalPlace = [] { return PlaceOfWindow(*CalDialog); };
  links.SetCalPlace = [](const WindowPlace& p) { PutWindow(*CalDialog, p); };
}

void ConnectCoupons() {
  CouponForm = std::make_unique<TCouponForm>(nullptr);
  Planning().ShowCoupons = [] { CouponForm->ShowCoupons(); };
  Planning().MatchCoupons = [](const std::vector<std::string>& list) { CouponForm->ShowMatching(list); };
  // The editor's coupon command opens the same coupon list as the main window's.
  TheEditorLinks().EditCoupons = [] { CouponForm->ShowCoupons(); };
}

void ConnectAisleEditor() {
  AisleEditor = std::make_unique<TAisleEditor>(nullptr);
  AisleEditor->ShowHelp = [](const std::string& topic) { ShowHelpTopic(topic); };
  Planning().ShowAisleEditor = [] { AisleEditor->ShowModal(); };
}

}  // namespace

TCalDialog* MealPlannerForm() { return CalDialog.get(); }
Tmealtype* MealTypeForm() { return mealtype.get(); }
TCouponForm* CouponFormOf() { return CouponForm.get(); }
TAisleEditor* AisleEditorForm() { return AisleEditor.get(); }

void CreatePlannerForms(Program& program) {
  // While these forms exist, the planning reports go to the program's preview first.
  PlanningPreview() = ShowInProgramPreview;
  ConnectMealPlanner(*program.Browser);
  ConnectCoupons();
  ConnectAisleEditor();
}

// The links are emptied before any form is freed, so no link still reaches a freed form. The
// meal-type form goes last because the calendar dialog points to it.
void FreePlannerForms() {
  PlanningForms& links = Planning();
  links.ShowMealPlanner = nullptr;
  links.ClearMealPlan = nullptr;
  links.CalPlace = nullptr;
  links.SetCalPlace = nullptr;
  links.ShowCoupons = nullptr;
  links.MatchCoupons = nullptr;
  links.ShowAisleEditor = nullptr;
  TheEditorLinks().EditCoupons = nullptr;
  // Left empty, the reports go straight to the printer.
  PlanningPreview() = nullptr;
  AisleEditor.reset();
  CouponForm.reset();
  CalDialog.reset();
  mealtype.reset();
}

}  // namespace app
