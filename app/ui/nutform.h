// The nutrient item editor: one item of the nutrient database typed or changed. Its
// nutrient fields hold the amounts in one household measure (the item's gram weight, or
// for a new item the grams typed); an item that holds values without a gram weight has
// them per 100 grams instead, so editing it keeps them.
#pragma once

#include <array>

#include "planning/nutrient_record.h"
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"

namespace controls {
class TOvcPictureField;
class TOvcNumericField;
}  // namespace controls

namespace app {

class TNutForm : public platform::TForm {
 public:
  explicit TNutForm(platform::TComponent* owner);
  ~TNutForm() override;

  controls::TOvcPictureField* descrip;
  controls::TOvcNumericField* qty1;
  platform::TEdit* meas1;
  controls::TOvcNumericField* qty2;
  platform::TEdit* meas2;
  controls::TOvcNumericField* EditRefusePct;
  platform::TCheckBox* Lock;
  // editwater .. EditChol, in the record's order of the nutrients.
  std::array<controls::TOvcNumericField*, planning::kNutrientCount> NutrientFields{};
  platform::TBitBtn* BitBtn1;
  platform::TMenuItem* Save1;
  platform::TMenuItem* Exit1;

  // The item to the editor and the editor back to the item.
  void FillNutrientEditor(const planning::TNutrientRecord& rec);
  void ReadNutrientEditor(planning::TNutrientRecord& rec);
  // True while the nutrient fields are per 100 grams (the item had values but no gram
  // weight).
  bool PerHundredGrams() const { return perHundredGrams_; }

  void FormActivate(platform::TObject* Sender);
  void BitBtn1Click(platform::TObject* Sender);
  void Save1Click(platform::TObject* Sender);
  void Exit1Click(platform::TObject* Sender);

 private:
  void LowerCaseMeasures();
  bool perHundredGrams_ = false;
  float filledGramWeight_ = 0;
};

// Moves a dialog left of the nutrient database window when that is further left than
// the dialog's own place would be.
void PlaceLeftOfNutrientWindow(platform::TForm& dialog);

}  // namespace app
