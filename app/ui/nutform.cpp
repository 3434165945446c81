// The nutrient item editor (see nutform.h).
#include "app/ui/nutform.h"

#include "app/trace.h"
#include "app/ui/usda.h"
#include "controls/ui/controller.h"
#include "controls/ui/picture_field.h"
#include "storage/util/shortstring.h"

namespace app {

using namespace platform;

namespace {

constexpr double kPer100Grams = 0.01;
constexpr double kHundredGrams = 100;
constexpr size_t kDescriptionWidth = 60;
constexpr size_t kMeasureWidth = 120;

const char* const kNutrientFieldNames[planning::kNutrientCount] = {
    "editwater", "EditCalories", "EditProtein", "EditTotalFat", "EditCarb", "EditFiber",
    "EditAsh", "EditCalcium", "EditPhosphorus", "EditIron", "EditSodium", "EditPotassium",
    "EditMagnesium", "EditZinc", "EditCopper", "EditManganese", "EditSelenium",
    "EditVitaminA", "EditVitaminE", "EditThiamin", "EditRiboflavin", "EditNiacin",
    "EditPanto", "EditVitaminB6", "EditFolate", "EditVitaminB12", "EditVitaminC",
    "EditSatFat", "EditMonoFat", "EditPolyFat", "EditChol"};

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

bool HasNutrientValues(const planning::TNutrientRecord& rec) {
  for (float v : rec.Nutrients)
    if (v != 0) return true;
  return false;
}

}  // namespace

void PlaceLeftOfNutrientWindow(TForm& dialog) {
  if (USDA == nullptr) return;
  const int left = USDA->Left() - dialog.Width();
  if (left < dialog.Left()) dialog.SetLeft(left < 0 ? 0 : left);
}

TNutForm::TNutForm(TComponent* owner) : TForm(owner) {
  controls::RegisterEntryFieldClasses();
  TEventTable& e = Events();
  e.Add<TNotifyEvent>("FormActivate", [this](TObject* s) { FormActivate(s); });
  e.Add<TNotifyEvent>("FormDestroy", [](TObject*) {});  // written by the destructor
  e.Add<TNotifyEvent>("BitBtn1Click", [this](TObject* s) { BitBtn1Click(s); });
  e.Add<TNotifyEvent>("Save1Click", [this](TObject* s) { Save1Click(s); });
  e.Add<TNotifyEvent>("Exit1Click", [this](TObject* s) { Exit1Click(s); });
  LoadLayout("NUTFORM");
  descrip = Find<controls::TOvcPictureField>("descrip");
  qty1 = Find<controls::TOvcNumericField>("qty1");
  meas1 = Find<TEdit>("meas1");
  qty2 = Find<controls::TOvcNumericField>("qty2");
  meas2 = Find<TEdit>("meas2");
  EditRefusePct = Find<controls::TOvcNumericField>("EditRefusePct");
  Lock = Find<TCheckBox>("Lock");
  for (int k = 0; k < planning::kNutrientCount; ++k)
    NutrientFields[size_t(k)] = Find<controls::TOvcNumericField>(kNutrientFieldNames[k]);
  BitBtn1 = Find<TBitBtn>("BitBtn1");
  Save1 = Find<TMenuItem>("Save1");
  Exit1 = Find<TMenuItem>("Exit1");
}

TNutForm::~TNutForm() { TraceDestroying("NutForm"); }

void TNutForm::FillNutrientEditor(const planning::TNutrientRecord& rec) {
  descrip->SetAsString(rec.Description.str());
  qty1->SetAsFloat(rec.GramWeight);
  meas1->SetCaption(rec.HouseholdEquivalent.str());
  qty2->SetAsFloat(rec.AltGrams);
  meas2->SetCaption(rec.AltEquivalent.str());
  // Without a gram weight there is no household amount to show; values per 100 g are
  // shown as they are, so that reading the editor back keeps them. An item without values
  // (a new one) takes its amounts per the grams typed.
  filledGramWeight_ = rec.GramWeight;
  perHundredGrams_ = rec.GramWeight == 0 && HasNutrientValues(rec);
  const double scale = perHundredGrams_ ? 1.0 : kPer100Grams * rec.GramWeight;
  for (int k = 0; k < planning::kNutrientCount; ++k)
    NutrientFields[size_t(k)]->SetAsFloat(rec.Nutrients[size_t(k)] * scale);
  EditRefusePct->SetAsInteger(rec.RefusePercent);
  Lock->SetChecked(rec.Locked != 0);
}

void TNutForm::ReadNutrientEditor(planning::TNutrientRecord& rec) {
  rec.Description = storage::TrimBlanks(descrip->AsString()).substr(0, kDescriptionWidth);
  rec.GramWeight = float(qty1->AsFloat());
  rec.HouseholdEquivalent = meas1->Caption().substr(0, kMeasureWidth);
  rec.AltGrams = float(qty2->AsFloat());
  rec.AltEquivalent = meas2->Caption().substr(0, kMeasureWidth);
  // The fields hold one household measure's amounts (of the gram weight now typed, or
  // of the one shown when it was cleared), or 100 grams' for an item whose values had no
  // gram weight, or for one that has none to this day.
  double grams = kHundredGrams;
  if (!perHundredGrams_) grams = rec.GramWeight != 0 ? rec.GramWeight : filledGramWeight_;
  if (grams == 0) grams = kHundredGrams;
  for (int k = 0; k < planning::kNutrientCount; ++k)
    rec.Nutrients[size_t(k)] = float(NutrientFields[size_t(k)]->AsFloat() * kHundredGrams / grams);
  rec.RefusePercent = int8_t(EditRefusePct->AsInteger());
  rec.Locked = Lock->Checked() ? 1 : 0;
}

void TNutForm::FormActivate(TObject*) { PlaceLeftOfNutrientWindow(*this); }

void TNutForm::LowerCaseMeasures() {
  meas1->SetCaption(Lower(meas1->Caption()));
  meas2->SetCaption(Lower(meas2->Caption()));
}

void TNutForm::BitBtn1Click(TObject*) { LowerCaseMeasures(); }

void TNutForm::Save1Click(TObject*) {
  LowerCaseMeasures();
  ModalResult = mrOk;
}

void TNutForm::Exit1Click(TObject*) { Close(); }

}  // namespace app
