// The record transfer between CurRecipe and the recipe editor's controls and line arrays.
#include "app/editor_lines.h"
#include "app/ui/editdlg.h"
#include "controls/ui/picture_field.h"
#include "recipe/recipe_text.h"
#include "storage/util/shortstring.h"

namespace app {

using storage::CurRecipe;
using storage::TrimBlanks;

bool CriteriaMode = false;

namespace {

// Selects the entry equal to `text`, or leaves none selected with `text` typed.
void SelectOrType(platform::TComboBox& box, const std::string& text) {
  const int i = box.Items().IndexOf(text);
  if (i >= 0) box.SetItemIndex(i);
  else {
    box.SetItemIndex(-1);
    box.SetCaption(text);
  }
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

void RecipeToEditor() {
  Teditdlg& e = *editdlg;
  e.editname->SetCaption(CurRecipe.RecipeName.str());
  SelectOrType(*e.combocategory, CurRecipe.Category.str());
  e.editmaining->SetCaption(CurRecipe.MainIng.str());
  e.editservings->SetCaption(CurRecipe.Servings.str());
  e.editrecalc->SetCaption(CurRecipe.ReCalc.str());
  PictureName = CurRecipe.BmpFile;
  SoundName = CurRecipe.WavFile;
  const bool picture = Upper(PictureName.str()).find(".BMP") != std::string::npos;
  const bool sound = Upper(SoundName.str()).find(".WAV") != std::string::npos;
  e.Picture->SetEnabled(picture);
  e.dbl->SetEnabled(picture);
  e.SoundButton->SetEnabled(sound);
  e.dwl->SetEnabled(sound);
  e.editPrepTime->SetCaption(CurRecipe.PrepTime.str());
  e.dao->SetAsDate(CurRecipe.DateAdded);
  e.EditNote->SetCaption(recipe::NoteText(CurRecipe));
  std::string yield = CurRecipe.Yield.str();
  if (yield.empty() && !CriteriaMode) yield = "Servings";
  SelectOrType(*e.EditYield, yield);
  for (int i = 1; i <= kEditorLines; ++i) {
    EditQty[i] = TrimBlanks(CurRecipe.OrigQty[i - 1].view());
    EditIngName[i] = TrimBlanks(CurRecipe.IngName[i - 1].view());
    EditPrep[i] = TrimBlanks(CurRecipe.Preparation[i - 1].view());
    EditLink[i] = TrimBlanks(CurRecipe.NutriLink[i - 1].view());
    EditReCalc[i].clear();
  }
  const std::string directions = recipe::DirectionsText(CurRecipe);
  e.editpreparation2->SetCaption(directions);
  e.editpreparation->SetCaption(directions);
  e.editservings->SetModified(false);
  if (e.IngredientTable != nullptr) e.IngredientTable->InvalidateTable();
}

void EditorToRecipe() {
  Teditdlg& e = *editdlg;
  CurRecipe = storage::TRecipeRec{};
  CurRecipe.DateAdded = e.dao->AsDate();
  CurRecipe.RecipeName = TrimBlanks(e.editname->Caption());
  const int cat = e.combocategory->ItemIndex();
  CurRecipe.Category = cat < 0 ? TrimBlanks(e.combocategory->Caption()) : e.combocategory->Items()[cat];
  CurRecipe.MainIng = TrimBlanks(e.editmaining->Caption());
  CurRecipe.Servings = TrimBlanks(e.editservings->Caption());
  CurRecipe.ReCalc = TrimBlanks(e.editrecalc->Caption());
  CurRecipe.PrepTime = e.editPrepTime->Caption();
  CurRecipe.FormatLevel = "e";
  CurRecipe.BmpFile = PictureName;
  CurRecipe.WavFile = SoundName;
  // A yield typed but not picked from the list is kept as typed.
  const int yield = e.EditYield->ItemIndex();
  CurRecipe.Yield = yield < 0 ? TrimBlanks(e.EditYield->Caption()) : e.EditYield->Items()[yield];
  // Notes: the text and its closing zero byte, at most the 1,024 bytes of the record.
  const std::string note = e.EditNote->Caption().substr(0, storage::kNoteSize - 1);
  std::copy(note.begin(), note.end(), CurRecipe.Note.begin());
  int noteLen = static_cast<int>(note.size()) + 1;
  while (noteLen > 1 && CurRecipe.Note[static_cast<size_t>(noteLen - 1)] == 0) --noteLen;
  CurRecipe.NoteLen = static_cast<uint16_t>(noteLen);
  for (int i = 1; i <= kEditorLines; ++i) {
    CurRecipe.OrigQty[i - 1] = TrimBlanks(EditQty[i].view());
    CurRecipe.IngName[i - 1] = TrimBlanks(EditIngName[i].view());
    CurRecipe.Preparation[i - 1] = TrimBlanks(EditPrep[i].view());
    CurRecipe.NutriLink[i - 1] = TrimBlanks(EditLink[i].view());
  }
  // Directions with their Ctrl-Z, at most the 8,160 bytes of the record.
  const std::string directions = e.PreparationMemo()->Caption().substr(0, storage::kDirectionsSize - 1);
  std::copy(directions.begin(), directions.end(), CurRecipe.Directions.begin());
  CurRecipe.Directions[directions.size()] = storage::kDirectionsEnd;
  CurRecipe.PrepLen = static_cast<uint16_t>(directions.size() + 1);
}

}  // namespace app
