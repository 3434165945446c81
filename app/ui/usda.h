// The nutrient database window: the items in description order, with an incremental jump
// and a text search, linking the recipe editor's ingredient lines to items (by hand, or
// automatically through the aisle list), the nutrition calculation of the recipe in the
// editor, and editing, adding, deleting, importing and rebuilding items. It sits at the
// right edge of the screen above the other windows.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "planning/nutrient_database.h"
#include "planning/nutrition_calc.h"
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"
#include "storage/cookbook/recipe_record.h"

namespace storage {
class TFvcBrowser;
struct RowRec;
}  // namespace storage

namespace app {

class TFnutri;
class TNutriForm;
class TNutForm;

class TUSDA : public platform::TForm {
 public:
  explicit TUSDA(platform::TComponent* owner);
  ~TUSDA() override;

  storage::TFvcBrowser* FvcBrowser1;
  platform::TLabel* tmp;
  platform::TLabel* lblsearchstring;
  platform::TEdit* recipeing;
  platform::TEdit* connectto;
  platform::TButton* BConnect;
  platform::TButton* BDrop;
  platform::TButton* BFind;
  platform::TButton* BFindNext;
  platform::TButton* BAutolink;
  platform::TButton* BNutriCalc;
  platform::TButton* BEdit;
  platform::TButton* BInsert;
  platform::TButton* BDelete;
  platform::TMenuItem* Import1;
  platform::TMenuItem* Rebuild1;
  platform::TMenuItem* Find1;
  platform::TMenuItem* FindNext1;

  // The forms this one shows (set by whoever creates them; may be null).
  TFnutri* Analysis = nullptr;
  TNutriForm* Excluded = nullptr;
  TNutForm* ItemEditor = nullptr;

  std::string JumpText;
  std::string FindText;
  std::vector<std::string> DescriptionList;
  // The last calculation and the recipe it was made for (the editor's contents).
  planning::NutritionResult LastResult;
  storage::TRecipeRec LastRecipe;

  planning::NutrientDatabase& Database() { return db_; }
  // The list and the database let go of the file before the engine stops, and take it up
  // again (when showing) after it started again: a file block does not outlive the engine.
  void ReleaseDatabase();
  void RetakeDatabase();

  // The description of the item of that number, with the list placed on it; "" when
  // there is none or while SuppressNutrientLookup is set.
  std::string FindNutrientByNumber(const std::string& itemNumber);

  void FormShow(platform::TObject* Sender);
  void FormActivate(platform::TObject* Sender);
  void FormHide(platform::TObject* Sender);
  void FormResize(platform::TObject* Sender);
  void FormDestroy(platform::TObject* Sender);
  int32_t FvcBrowser1BuildRow(platform::TObject* Sender, storage::RowRec& RR);
  void FvcBrowser1RowChanged(platform::TObject* Sender);
  void FvcBrowser1KeyPress(platform::TObject* Sender, char& Key);
  void FvcBrowser1KeyDown(platform::TObject* Sender, uint16_t& Key, platform::TShiftState Shift);
  void Find(platform::TObject* Sender);
  void FindNext1Click(platform::TObject* Sender);
  void BConnectClick(platform::TObject* Sender);
  void BDropClick(platform::TObject* Sender);
  void BAutolinkClick(platform::TObject* Sender);
  void BNutriCalcClick(platform::TObject* Sender);
  void BEditClick(platform::TObject* Sender);
  void BInsertClick(platform::TObject* Sender);
  void BDeleteClick(platform::TObject* Sender);
  void Import1Click(platform::TObject* Sender);
  void Button6Click(platform::TObject* Sender);

 private:
  bool AttachList();
  void DetachList();
  // The database opened again when closed and the list put back on it (failures said).
  void ReattachList();
  void ShowEntries();
  bool EditorOpen() const;
  // The highlighted item into CurNutrient; its reference, 0 when the list is empty.
  int32_t FetchHighlighted();
  void GoToItem(const planning::TNutrientRecord& rec, int32_t ref);
  // Walks key 1 after (key, ref) (from its start when ref is 0) to a key holding FindText.
  void SearchFrom(const std::string& key, int32_t ref);
  storage::CookbookRebuilder& Rebuilder();
  void RedrawEditorLines();

  planning::NutrientDatabase db_;
  std::array<uint8_t, planning::kNutrientRecordLength> rowBuffer_{};
  bool descriptionsLoaded_ = false;
  bool showing_ = false;
  std::unique_ptr<storage::CookbookRebuilder> ownRebuilder_;
};

// The form global: the program's nutrient database window (null while none exists).
extern TUSDA* USDA;

}  // namespace app
