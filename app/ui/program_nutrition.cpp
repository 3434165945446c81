// The forms of nutrition analysis, nutrient database and item editor: made at start-up,
// connected to the main window and the editor, freed at the end (see program_areas.h).
#include <memory>
#include <string>

#include "app/editor_lines.h"
#include "app/planning_links.h"
#include "app/ui/chooserdlg.h"
#include "app/ui/editdlg.h"
#include "app/ui/fnutri.h"
#include "app/ui/nutform.h"
#include "app/ui/nutriform.h"
#include "app/ui/program.h"
#include "app/ui/program_areas.h"
#include "app/ui/usda.h"
#include "storage/util/shortstring.h"

namespace app {

using namespace platform;

namespace {

std::unique_ptr<TNutForm> nutForm;
std::unique_ptr<TUSDA> usdaForm;
std::unique_ptr<TNutriForm> nutriForm;
std::unique_ptr<TFnutri> fnutri;
std::unique_ptr<Tchooserdlg> chooser;

// The database window from the main window: modal, browsing only, its status cleared.
void ShowNutrientDatabase() {
  usdaForm->tmp->SetCaption("");
  usdaForm->connectto->SetCaption("");
  usdaForm->ShowModal();
}

// The database window beside the editor, on the editor's current ingredient line.
void ShowBesideEditor() {
  if (editdlg != nullptr) usdaForm->recipeing->SetCaption(EditIngName[editdlg->IngredientTable->ActiveRow()].str());
  usdaForm->Show();
}

// The editor closed: the database window opened beside it goes too (one shown modally
// from the main window is not the editor's).
void CloseBesideEditor() {
  if (usdaForm->Visible() && !usdaForm->Modal()) usdaForm->Close();
}

// A grid line was entered: the database window, when shown, names the line's ingredient
// and the item it is linked to ("" without a link or while auto-connect is off).
void LabelEnteredLine(const std::string& name, const std::string& link) {
  if (!usdaForm->Visible()) return;
  usdaForm->recipeing->SetCaption(name);
  usdaForm->connectto->SetCaption(link.empty() ? "" : usdaForm->FindNutrientByNumber(link));
}

// The editor dropped its current line's link: the shown window no longer names the item.
void ForgetDroppedLink() {
  if (usdaForm->Visible()) usdaForm->connectto->SetCaption("");
}

bool AnyLineLinked() {
  for (int i = 1; i <= kEditorLines; ++i)
    if (!storage::TrimBlanks(EditLink[i].view()).empty()) return true;
  return false;
}

// The calculation of the recipe in the editor; the database window is shown for it when
// it was hidden (linking the lines first when none is linked yet).
void CalcNutrition() {
  if (!AnyLineLinked()) ShowBesideEditor();
  const bool wasHidden = !usdaForm->Visible();
  if (wasHidden) usdaForm->Show();
  usdaForm->BNutriCalcClick(usdaForm.get());
  if (wasHidden) usdaForm->Hide();
}

// The item editor on the item the database window highlights (shown for it when hidden).
void EditNutritionalData() {
  if (!usdaForm->Visible()) ShowBesideEditor();
  usdaForm->BEditClick(usdaForm.get());
}

}  // namespace

void CreateNutritionForms(Program&) {
  nutForm = std::make_unique<TNutForm>(nullptr);
  usdaForm = std::make_unique<TUSDA>(nullptr);
  nutriForm = std::make_unique<TNutriForm>(nullptr);
  fnutri = std::make_unique<TFnutri>(nullptr);
  chooser = std::make_unique<Tchooserdlg>(nullptr);
  usdaForm->Analysis = fnutri.get();
  usdaForm->Excluded = nutriForm.get();
  usdaForm->ItemEditor = nutForm.get();
  Planning().ShowNutrientDatabase = ShowNutrientDatabase;
  Planning().ReleaseNutrientDatabase = [] { usdaForm->ReleaseDatabase(); };
  Planning().RetakeNutrientDatabase = [] { usdaForm->RetakeDatabase(); };
  EditorLinks& links = TheEditorLinks();
  links.NutritionLink = ShowBesideEditor;
  links.CalcNutrition = CalcNutrition;
  links.EditNutritionalData = EditNutritionalData;
  links.LineEntered = LabelEnteredLine;
  links.LinkDropped = ForgetDroppedLink;
  links.EditorClosed = CloseBesideEditor;
}

void FreeNutritionForms() {
  Planning().ShowNutrientDatabase = nullptr;
  Planning().ReleaseNutrientDatabase = Planning().RetakeNutrientDatabase = nullptr;
  EditorLinks& links = TheEditorLinks();
  links.NutritionLink = links.CalcNutrition = links.EditNutritionalData = nullptr;
  links.LineEntered = nullptr;
  links.LinkDropped = nullptr;
  links.EditorClosed = nullptr;
  chooser.reset();
  fnutri.reset();
  nutriForm.reset();
  usdaForm.reset();
  nutForm.reset();
}

}  // namespace app
