// The nutrition analysis window (see fnutri.h).
#include "app/ui/fnutri.h"

#include <string>

#include "app/editor_lines.h"
#include "app/program_state.h"
#include "app/trace.h"
#include "app/ui/editdlg.h"
#include "app/ui/nutform.h"
#include "app/ui/nutriform.h"
#include "app/ui/usda.h"
#include "controls/ui/picture_field.h"
#include "planning/nutrition_analysis.h"
#include "platform/base/dialogs.h"
#include "storage/cookbook/recipe_record.h"
#include "storage/util/shortstring.h"

namespace app {

using namespace platform;
using planning::NutritionMode;

namespace {

// The longest preparation text a recipe keeps.
constexpr size_t kDirectionsLimit = storage::kDirectionsSize - 1;

// Information box with only an OK button, used by the stepping buttons to say why a step was not
// taken.
void Message(const std::string& text) {
  Dialogs().MessageBox(text, "", MessageKind::Information, MessageButtons::OK);
}

// Both per-ingredient modes count here: in them the title names one editor line and prior and next
// step through the lines.
bool PerIngredient(NutritionMode mode) {
  return mode == NutritionMode::PerIngredient || mode == NutritionMode::PerIngredientTotal;
}

}  // namespace

// Handlers are entered in the event table under the names the layout uses, then LoadLayout runs,
// and only after that is each control pointer looked up by name.
TFnutri::TFnutri(TComponent* owner) : TForm(owner) {
  TEventTable& e = Events();
  // The stored handler captures this and m by value, so it stays valid after the constructor
  // returns.
  auto notify = [&](const char* name, void (TFnutri::*m)(TObject*)) {
    e.Add<TNotifyEvent>(name, [this, m](TObject* s) { (this->*m)(s); });
  };
  notify("FormActivate", &TFnutri::FormActivate);
  notify("FormHide", &TFnutri::FormHide);
  e.Add<TNotifyEvent>("FormDestroy", [](TObject*) {});  // written by the destructor
  notify("pertotalClick", &TFnutri::pertotalClick);
  notify("peringredientClick", &TFnutri::peringredientClick);
  notify("priorClick", &TFnutri::priorClick);
  notify("nextClick", &TFnutri::nextClick);
  notify("SpeedButton1Click", &TFnutri::SpeedButton1Click);
  notify("Button1Click", &TFnutri::Button1Click);
  notify("Button2Click", &TFnutri::Button2Click);
  LoadLayout("FNUTRI");
  perserve = Find<TRadioButton>("perserve");
  pertotal = Find<TRadioButton>("pertotal");
  peringredient = Find<TRadioButton>("peringredient");
  PerIngTotal = Find<TRadioButton>("PerIngTotal");
  prior = Find<TSpeedButton>("prior");
  next = Find<TSpeedButton>("next");
  SpeedButton1 = Find<TSpeedButton>("SpeedButton1");
  Button1 = Find<TButton>("Button1");
  Button2 = Find<TButton>("Button2");
  header = Find<TLabel>("header");
  title = Find<TLabel>("title");
  mismatched = Find<TLabel>("mismatched");
  // Value label k is named r(k+1), so k=0 finds r1. Which nutrient each label shows is chosen
  // later through kDisplayOrder.
  for (int k = 0; k < planning::kNutrientCount; ++k) Values[size_t(k)] = Find<TLabel>("r" + std::to_string(k + 1));
  // Share labels are numbered from kFirstShareLabel: with 33 and 11 labels, k=0 finds r33 and s33,
  // and k=10 finds r43 and s43.
  for (int k = 0; k < kShareLabels; ++k) {
    Shares[size_t(k)] = Find<TLabel>("r" + std::to_string(kFirstShareLabel + k));
    ShareCaptions[size_t(k)] = Find<TLabel>("s" + std::to_string(kFirstShareLabel + k));
  }
}

TFnutri::~TFnutri() { TraceDestroying("Fnutri"); }

// The buttons are tested in a fixed order. When none of the other three is checked the mode is per
// serving, so perserve's own state is never read here.
NutritionMode TFnutri::Mode() const {
  if (pertotal->Checked()) return NutritionMode::PerTotalRecipe;
  if (peringredient->Checked()) return NutritionMode::PerIngredient;
  if (PerIngTotal->Checked()) return NutritionMode::PerIngredientTotal;
  return NutritionMode::PerServing;
}

// Disabling per serving while it is checked would leave a disabled choice selected, so the whole
// recipe is checked in its place. When it is offered again, the current choice stays.
void TFnutri::OfferPerServing(bool offered) {
  perserve->SetEnabled(offered);
  if (!offered && perserve->Checked()) pertotal->SetChecked(true);
}

// The index runs from 0 to kShareLabels-1. The percent text is set even while hidden, so it is
// current when the pair shows again.
void TFnutri::ShowShare(int index, bool shown, double percent) {
  Shares[size_t(index)]->SetCaption(planning::ShareText(percent));
  Shares[size_t(index)]->SetVisible(shown);
  ShareCaptions[size_t(index)]->SetVisible(shown);
}

// Only displays USDA's last result and recipe and calculates nothing; Recalculate refreshes the
// result first. With no USDA window nothing changes.
void TFnutri::ShowNutritionValues() {
  if (USDA == nullptr) return;
  const planning::NutritionResult& result = USDA->LastResult;
  const storage::TRecipeRec& recipe = USDA->LastRecipe;
  const NutritionMode mode = Mode();
  // The heading tells what the values are per: without servings that is the whole recipe
  // whichever choice is checked.
  header->SetCaption(planning::AnalysisHeader(result.Mode, recipe.Servings.str(), recipe.Yield.str()));
  // In per-ingredient modes the title is the quantity and name of editor line CurrentIngredient;
  // in other modes it is emptied.
  const int i = CurrentIngredient;
  title->SetCaption(PerIngredient(mode) ? EditQty[i].str() + " " + EditIngName[i].str() : "");
  if (editdlg != nullptr) SetCaption(editdlg->editname->Caption());
  const auto& totals = result.NutrientTotals.Nutrients;
  // Label k shows the nutrient at kDisplayOrder[k], so the screen order can differ from the order
  // of the totals.
  for (int k = 0; k < planning::kNutrientCount; ++k)
    Values[size_t(k)]->SetCaption(planning::ValueText(totals[size_t(planning::kDisplayOrder[size_t(k)])]));
  const planning::NutrientShares s = planning::ComputeShares(result.NutrientTotals);
  // Labels 0 to 4 take these five weight shares, 5 to 7 the calories by source, and 8 to 10 the
  // fat calories split. Each group is shown or hidden by its own flag from ComputeShares.
  const double weights[] = {s.Water, s.Protein, s.Fat, s.Carbohydrate, s.Ash};
  for (int k = 0; k < 5; ++k) ShowShare(k, s.WeightShown, weights[k]);
  ShowShare(5, s.CaloriesShown, s.CaloriesProtein);
  ShowShare(6, s.CaloriesShown, s.CaloriesFat);
  ShowShare(7, s.CaloriesShown, s.CaloriesCarbohydrate);
  ShowShare(8, s.FatSplitShown, s.CaloriesSaturated);
  ShowShare(9, s.FatSplitShown, s.CaloriesMono);
  ShowShare(10, s.FatSplitShown, s.CaloriesPoly);
  mismatched->SetCaption(std::to_string(result.ExcludedCount) + " ingredients were excluded.");
}

// BNutriCalcClick recomputes on the USDA window before the labels are refilled. Without that
// window neither step does anything.
void TFnutri::Recalculate() {
  if (USDA != nullptr) USDA->BNutriCalcClick(this);
  ShowNutritionValues();
}

// Prior, next and title are enabled and shown together only in the per-ingredient modes, and
// disabled and hidden in the others.
void TFnutri::EnableStepping() {
  const bool stepping = PerIngredient(Mode());
  for (TControl* c : {static_cast<TControl*>(prior), static_cast<TControl*>(next), static_cast<TControl*>(title)}) {
    c->SetEnabled(stepping);
    c->SetVisible(stepping);
  }
}

void TFnutri::FormActivate(TObject*) {
  // The flag stops the re-activations within one showing from going back to the first ingredient
  // and recalculating. FormHide clears it, so the next showing starts over.
  if (activatedThisShowing_) return;
  activatedThisShowing_ = true;
  CurrentIngredient = 1;
  Recalculate();
  EnableStepping();
  PlaceLeftOfNutrientWindow(*this);
}

void TFnutri::FormHide(TObject*) { activatedThisShowing_ = false; }

// The two groups make one choice: a click in one clears the other.
void TFnutri::pertotalClick(TObject*) {
  // The other group is cleared only when a button of this group ends up checked. The values are
  // recalculated and the stepping controls updated in every case.
  if (perserve->Checked() || pertotal->Checked()) {
    peringredient->SetChecked(false);
    PerIngTotal->SetChecked(false);
  }
  Recalculate();
  EnableStepping();
}

void TFnutri::peringredientClick(TObject*) {
  if (peringredient->Checked() || PerIngTotal->Checked()) {
    perserve->SetChecked(false);
    pertotal->SetChecked(false);
  }
  Recalculate();
  EnableStepping();
}

void TFnutri::priorClick(TObject*) {
  if (CurrentIngredient <= 1) return Message("First ingredient in the recipe.");
  --CurrentIngredient;
  Recalculate();
}

void TFnutri::nextClick(TObject*) {
  const int following = CurrentIngredient + 1;
  if (following > kEditorLines ||
      (storage::TrimBlanks(EditQty[following].view()).empty() &&
       storage::TrimBlanks(EditIngName[following].view()).empty()))
    return Message("Last ingredient in the recipe.");
  CurrentIngredient = following;
  Recalculate();
}

void TFnutri::SpeedButton1Click(TObject*) {
  if (USDA != nullptr && USDA->Excluded != nullptr) USDA->Excluded->ShowModal();
}

void TFnutri::Button1Click(TObject*) { Close(); }

void TFnutri::Button2Click(TObject*) {
  if (editdlg == nullptr) return;
  // A per-ingredient result describes one line only. So the mode first moves to per serving, or to
  // the whole recipe when per serving is disabled, and is recalculated before the line is built.
  if (PerIngredient(Mode())) {
    (perserve->Enabled() ? perserve : pertotal)->SetChecked(true);
    peringredient->SetChecked(false);
    PerIngTotal->SetChecked(false);
    Recalculate();
    EnableStepping();
  }
  const storage::TRecipeRec& recipe = USDA->LastRecipe;
  const std::string line = planning::AnalysisLine(
      planning::AnalysisPrefix(Mode() == NutritionMode::PerServing, recipe.Servings.str(), recipe.Yield.str()),
      USDA->LastResult.NutrientTotals, Options.Nutrients);
  // In single-page format the preparation text is edited in the first-page memo, so the line goes
  // there.
  TMemo* memo = editdlg->SPF->Checked() ? editdlg->editpreparation2 : editdlg->editpreparation;
  // The directions hold a limited number of characters: a line that would pass it is
  // not added (the record could not keep it), and the person is told.
  const std::vector<std::string> before = memo->Lines().Items();
  memo->Lines().Add(" ");
  memo->Lines().Add(line);
  if (memo->Caption().size() > kDirectionsLimit) {
    // Restoring the saved lines undoes both additions, the blank spacer line and the analysis
    // line.
    memo->Lines().Assign(before);
    Dialogs().MessageBox("The nutritional values do not fit in the preparation text: it would be longer than " +
                             std::to_string(kDirectionsLimit) + " characters.\rShorten it first.",
                         "", MessageKind::Warning, MessageButtons::OK);
    return;
  }
  // On success the USDA window is hidden, while this window stays open.
  if (USDA != nullptr && USDA->Visible()) USDA->Hide();
}

}  // namespace app
