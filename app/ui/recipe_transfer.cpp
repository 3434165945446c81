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

// What SelectOrType followed by reading the box back (see FieldsFromEditor) gives,
// without the box: the entry equal to `text` without regard to case, else the text as
// the box's line holds it, trimmed unless it is an entry as it stands.
std::string ChosenOrTyped(platform::TComboBox& box, const std::string& text) {
  const platform::TStringList& items = box.Items();
  if (const int i = items.IndexOf(text); i >= 0) return items[i];
  const std::string typed = box.HeldText(text);
  for (int i = 0; i < items.Count(); ++i)
    if (items[i] == typed) return typed;
  return TrimBlanks(typed);
}

constexpr unsigned char kBlank = ' ';

// TrimBlanks into a field; a text with nothing to trim at either end (most ingredient
// fields are empty) is taken without a trimmed copy.
template <std::size_t N>
void SetTrimmed(storage::ShortString<N>& to, std::string_view from) {
  if (from.empty() || (static_cast<unsigned char>(from.front()) > kBlank &&
                       static_cast<unsigned char>(from.back()) > kBlank))
    to = from;
  else
    to = TrimBlanks(from);
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The entry fields, picture and sound names and ingredient lines into the editor (the
// two boxes and the texts apart).
void FieldsToEditor() {
  Teditdlg& e = *editdlg;
  e.editname->SetCaption(CurRecipe.RecipeName.str());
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
  for (int i = 1; i <= kEditorLines; ++i) {
    SetTrimmed(EditQty[i], CurRecipe.OrigQty[i - 1].view());
    SetTrimmed(EditIngName[i], CurRecipe.IngName[i - 1].view());
    SetTrimmed(EditPrep[i], CurRecipe.Preparation[i - 1].view());
    SetTrimmed(EditLink[i], CurRecipe.NutriLink[i - 1].view());
    EditReCalc[i].clear();
  }
}

// CurRecipe emptied, then filled from the editor's entry fields and lines.
void FieldsFromEditor() {
  Teditdlg& e = *editdlg;
  CurRecipe = storage::TRecipeRec{};
  CurRecipe.DateAdded = e.dao->AsDate();
  CurRecipe.RecipeName = TrimBlanks(e.editname->Caption());
  CurRecipe.MainIng = TrimBlanks(e.editmaining->Caption());
  CurRecipe.Servings = TrimBlanks(e.editservings->Caption());
  CurRecipe.ReCalc = TrimBlanks(e.editrecalc->Caption());
  CurRecipe.PrepTime = e.editPrepTime->Caption();
  CurRecipe.FormatLevel = "e";
  CurRecipe.BmpFile = PictureName;
  CurRecipe.WavFile = SoundName;
  for (int i = 1; i <= kEditorLines; ++i) {
    SetTrimmed(CurRecipe.OrigQty[i - 1], EditQty[i].view());
    SetTrimmed(CurRecipe.IngName[i - 1], EditIngName[i].view());
    SetTrimmed(CurRecipe.Preparation[i - 1], EditPrep[i].view());
    SetTrimmed(CurRecipe.NutriLink[i - 1], EditLink[i].view());
  }
}

// The yield the editor shows: an empty one is "Servings", except in criteria.
std::string YieldShown(const storage::TRecipeRec& recipe) {
  std::string yield = recipe.Yield.str();
  if (yield.empty() && !CriteriaMode) yield = "Servings";
  return yield;
}

// The entry picked in the box, else its text as typed, trimmed.
std::string BoxValue(platform::TComboBox& box) {
  const int i = box.ItemIndex();
  return i < 0 ? TrimBlanks(box.Caption()) : box.Items()[i];
}

// Notes: the text and its closing zero byte, at most the 1,024 bytes of the record.
void PutNote(const std::string& text) {
  const std::string note = text.substr(0, storage::kNoteSize - 1);
  std::copy(note.begin(), note.end(), CurRecipe.Note.begin());
  int noteLen = static_cast<int>(note.size()) + 1;
  while (noteLen > 1 && CurRecipe.Note[static_cast<size_t>(noteLen - 1)] == 0) --noteLen;
  CurRecipe.NoteLen = static_cast<uint16_t>(noteLen);
}

// Directions with their Ctrl-Z, at most the 8,160 bytes of the record.
void PutDirections(const std::string& text) {
  const std::string directions = text.substr(0, storage::kDirectionsSize - 1);
  std::copy(directions.begin(), directions.end(), CurRecipe.Directions.begin());
  CurRecipe.Directions[directions.size()] = storage::kDirectionsEnd;
  CurRecipe.PrepLen = static_cast<uint16_t>(directions.size() + 1);
}

// What `field` gives back for `text`; asked only when `last` holds another text.
std::string FieldAnswer(controls::TOvcPictureField& field, const std::string& text,
                        EditorFieldAnswers::Answer& last) {
  if (!last.known || last.given != text) {
    field.SetCaption(text);
    last = {text, field.Caption(), true};
  }
  return last.answer;
}

int32_t DateAnswer(controls::TOvcPictureField& field, int32_t date, EditorFieldAnswers::DateAnswer& last) {
  if (!last.known || last.given != date) {
    field.SetAsDate(date);
    last = {date, field.AsDate(), true};
  }
  return last.answer;
}

}  // namespace

void RecipeToEditor() {
  Teditdlg& e = *editdlg;
  FieldsToEditor();
  SelectOrType(*e.combocategory, CurRecipe.Category.str());
  SelectOrType(*e.EditYield, YieldShown(CurRecipe));
  e.EditNote->SetCaption(recipe::NoteText(CurRecipe));
  const std::string directions = recipe::DirectionsText(CurRecipe);
  e.editpreparation2->SetCaption(directions);
  e.editpreparation->SetCaption(directions);
  // The recipe's editing begins here: Restore in a field goes back to what it shows now,
  // not to what a field held when an earlier recipe's editing left it (and no field counts
  // as changed by the user).
  for (controls::TOvcPictureField* field : {e.editname, e.editmaining, e.editservings, e.editrecalc, e.dao, e.editPrepTime})
    field->StartWork();
  if (e.IngredientTable != nullptr) e.IngredientTable->InvalidateTable();
}

void EditorToRecipe() {
  Teditdlg& e = *editdlg;
  FieldsFromEditor();
  CurRecipe.Category = BoxValue(*e.combocategory);
  // A yield typed but not picked from the list is kept as typed.
  CurRecipe.Yield = BoxValue(*e.EditYield);
  PutNote(e.EditNote->Caption());
  PutDirections(e.PreparationMemo()->Caption());
}

// The boxes and the texts are worked out without their controls: laying their text out
// is most of what a round trip through them costs, and what they give back follows from
// the text alone. The entry fields take each value as RecipeToEditor gives it to them.
void NormalizeInEditor(EditorFieldAnswers& answers) {
  Teditdlg& e = *editdlg;
  const storage::TRecipeRec given = CurRecipe;
  CurRecipe = storage::TRecipeRec{};
  CurRecipe.DateAdded = DateAnswer(*e.dao, given.DateAdded, answers.date);
  CurRecipe.RecipeName = TrimBlanks(FieldAnswer(*e.editname, given.RecipeName.str(), answers.name));
  CurRecipe.Category = ChosenOrTyped(*e.combocategory, given.Category.str());
  CurRecipe.MainIng = TrimBlanks(FieldAnswer(*e.editmaining, given.MainIng.str(), answers.mainIng));
  CurRecipe.Servings = TrimBlanks(FieldAnswer(*e.editservings, given.Servings.str(), answers.servings));
  CurRecipe.ReCalc = TrimBlanks(FieldAnswer(*e.editrecalc, given.ReCalc.str(), answers.reCalc));
  CurRecipe.PrepTime = FieldAnswer(*e.editPrepTime, given.PrepTime.str(), answers.prepTime);
  CurRecipe.FormatLevel = "e";
  PictureName = given.BmpFile;
  SoundName = given.WavFile;
  CurRecipe.BmpFile = PictureName;
  CurRecipe.WavFile = SoundName;
  CurRecipe.Yield = ChosenOrTyped(*e.EditYield, YieldShown(given));
  for (int i = 0; i < kEditorLines; ++i) {
    SetTrimmed(CurRecipe.OrigQty[i], given.OrigQty[i].view());
    SetTrimmed(CurRecipe.IngName[i], given.IngName[i].view());
    SetTrimmed(CurRecipe.Preparation[i], given.Preparation[i].view());
    SetTrimmed(CurRecipe.NutriLink[i], given.NutriLink[i].view());
  }
  PutNote(platform::TMemo::HeldText(recipe::NoteText(given)));
  PutDirections(platform::TMemo::HeldText(recipe::DirectionsText(given)));
}

}  // namespace app
