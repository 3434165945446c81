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

// The entry equal to `text` letter for letter (a list entry "Soup" is not the category
// "soup"), -1 when none is.
int ExactEntry(const platform::TStringList& items, const std::string& text) {
  for (int i = 0; i < items.Count(); ++i)
    if (items[i] == text) return i;
  return -1;
}

// Selects the entry equal to `text`, or leaves none selected with `text` typed.
void SelectOrType(platform::TComboBox& box, const std::string& text) {
  const int i = ExactEntry(box.Items(), text);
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
  if (ExactEntry(items, text) >= 0) return text;
  const std::string typed = box.HeldText(text);
  if (ExactEntry(items, typed) >= 0) return typed;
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

// A text laid into the field as it is, with the caret at its start.
void LoadAsStored(controls::TOvcPictureField& field, const std::string& text) {
  field.SetEditText(text);
  field.SetSelection(0, 0);
  field.MoveCaretHome();
}

// The entry fields, picture and sound names and ingredient lines into the editor (the
// two boxes and the texts apart).
void FieldsToEditor() {
  Teditdlg& e = *editdlg;
  // The name fields take their texts as stored: their masks' case rule is for typing.
  LoadAsStored(*e.editname, CurRecipe.RecipeName.str());
  LoadAsStored(*e.editmaining, CurRecipe.MainIng.str());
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
                        EditorFieldAnswers::Answer& last, bool asStored = false) {
  if (!last.known || last.given != text) {
    if (asStored) LoadAsStored(field, text);
    else field.SetCaption(text);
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

// The record last put into the editor, and what the editor gave back for it at once.
// Some stored values read back otherwise than they stand (blanks around a text, a text
// longer than its field, characters the screen cannot show, a yield or servings the
// fields do not take): as long as a field still gives back what it gave when the record
// was put in, the person has not touched it and the stored value is kept, so that opening
// a recipe and saving it changes nothing but what was edited.
struct LoadedRecipe {
  storage::TRecipeRec stored, shown;
};

LoadedRecipe& Loaded() {
  static LoadedRecipe loaded;
  return loaded;
}

template <typename T>
void KeepUntouched(T& now, const T& shown, const T& stored) {
  if (now == shown) now = stored;
}

bool SameNote(const storage::TRecipeRec& a, const storage::TRecipeRec& b) {
  return a.NoteLen == b.NoteLen && a.Note == b.Note;
}

bool SameDirections(const storage::TRecipeRec& a, const storage::TRecipeRec& b) {
  return a.PrepLen == b.PrepLen && std::equal(a.Directions.begin(), a.Directions.begin() + a.PrepLen, b.Directions.begin());
}

void KeepUntouchedFields(storage::TRecipeRec& now) {
  const storage::TRecipeRec& shown = Loaded().shown;
  const storage::TRecipeRec& stored = Loaded().stored;
  KeepUntouched(now.RecipeName, shown.RecipeName, stored.RecipeName);
  KeepUntouched(now.Category, shown.Category, stored.Category);
  KeepUntouched(now.MainIng, shown.MainIng, stored.MainIng);
  KeepUntouched(now.Servings, shown.Servings, stored.Servings);
  // An empty yield shows as "Servings" on purpose: that one is taken.
  if (!stored.Yield.empty()) KeepUntouched(now.Yield, shown.Yield, stored.Yield);
  KeepUntouched(now.ReCalc, shown.ReCalc, stored.ReCalc);
  KeepUntouched(now.BmpFile, shown.BmpFile, stored.BmpFile);
  KeepUntouched(now.WavFile, shown.WavFile, stored.WavFile);
  KeepUntouched(now.PrepTime, shown.PrepTime, stored.PrepTime);
  KeepUntouched(now.DateAdded, shown.DateAdded, stored.DateAdded);
  for (int i = 0; i < kEditorLines; ++i) {
    KeepUntouched(now.OrigQty[i], shown.OrigQty[i], stored.OrigQty[i]);
    KeepUntouched(now.IngName[i], shown.IngName[i], stored.IngName[i]);
    KeepUntouched(now.Preparation[i], shown.Preparation[i], stored.Preparation[i]);
    KeepUntouched(now.NutriLink[i], shown.NutriLink[i], stored.NutriLink[i]);
  }
  if (SameNote(now, shown) && stored.NoteLen > 0) {
    now.Note = stored.Note;
    now.NoteLen = stored.NoteLen;
  }
  if (SameDirections(now, shown) && stored.PrepLen > 0) {
    now.Directions = stored.Directions;
    now.PrepLen = stored.PrepLen;
  }
}

}  // namespace

void EditorAsShown() {
  Teditdlg& e = *editdlg;
  FieldsFromEditor();
  CurRecipe.Category = BoxValue(*e.combocategory);
  CurRecipe.Yield = BoxValue(*e.EditYield);
  PutNote(e.EditNote->Caption());
  PutDirections(e.PreparationMemo()->Caption());
}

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
  Loaded().stored = CurRecipe;
  EditorAsShown();
  Loaded().shown = CurRecipe;
  CurRecipe = Loaded().stored;
}

void EditorToRecipe() {
  EditorAsShown();
  // The yield is an entry of its list: a text typed over it is no yield.
  const bool yieldTyped = editdlg->EditYield->ItemIndex() < 0 && CurRecipe.Yield != Loaded().shown.Yield;
  KeepUntouchedFields(CurRecipe);
  if (yieldTyped) CurRecipe.Yield.clear();
}

// The boxes and the texts are worked out without their controls: laying their text out
// is most of what a round trip through them costs, and what they give back follows from
// the text alone. The entry fields take each value as RecipeToEditor gives it to them.
void NormalizeInEditor(EditorFieldAnswers& answers) {
  Teditdlg& e = *editdlg;
  const storage::TRecipeRec given = CurRecipe;
  CurRecipe = storage::TRecipeRec{};
  CurRecipe.DateAdded = DateAnswer(*e.dao, given.DateAdded, answers.date);
  CurRecipe.RecipeName = TrimBlanks(FieldAnswer(*e.editname, given.RecipeName.str(), answers.name, true));
  CurRecipe.Category = ChosenOrTyped(*e.combocategory, given.Category.str());
  CurRecipe.MainIng = TrimBlanks(FieldAnswer(*e.editmaining, given.MainIng.str(), answers.mainIng, true));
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
