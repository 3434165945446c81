// The main window's record commands over the cookbook store and the recipe editor: add a
// recipe, edit the highlighted one, delete it or every marked one.
#include "app/ui/browser.h"
#include "app/ui/editdlg.h"
#include "controls/browser/fvc_browser.h"
#include "controls/date_util.h"
#include "platform/base/dialogs.h"
#include "platform/base/exception.h"
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_open.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/cookbook/recipe_record.h"
#include "app/support_lists.h"

namespace app {

using namespace platform;
using storage::CurRecipe;

namespace {

bool Ask(const std::string& text) {
  return Dialogs().MessageBox(text, "", MessageKind::Confirmation, MessageButtons::YesNo) == DialogResult::Yes;
}

// The record commands off for as long as it lives, then back as they were.
class RecordCommandsHeld {
 public:
  explicit RecordCommandsHeld(TBrowser& w) : w_(w) { w_.DisableBookCommands(); }
  ~RecordCommandsHeld() { w_.EnableBookCommands(); }
  RecordCommandsHeld(const RecordCommandsHeld&) = delete;
  RecordCommandsHeld& operator=(const RecordCommandsHeld&) = delete;

 private:
  TBrowser& w_;
};

// The editor's add mode for as long as it lives.
class AddModeOn {
 public:
  explicit AddModeOn(bool on) { editdlg->AddMode = on; }
  ~AddModeOn() { editdlg->AddMode = false; }
  AddModeOn(const AddModeOn&) = delete;
  AddModeOn& operator=(const AddModeOn&) = delete;
};

// Shows the editor modally with the book commands off.
int RunEditor(TBrowser& w, const std::string& caption, bool addMode) {
  editdlg->SetCaption(caption);
  AddModeOn mode(addMode);
  RecordCommandsHeld held(w);
  return editdlg->ShowModal();
}

// Shows the editor in add mode until it closes with OK, or the new recipe is dropped (as
// it is, unasked, when the program is ended from outside).
bool RunAddEditor(TBrowser& w) {
  int result;
  editdlg->SetCaption("Add Record");
  AddModeOn mode(true);
  RecordCommandsHeld held(w);
  do {
    result = editdlg->ShowModal();
  } while (result != mrOk && !Application().Terminated() && !Ask("Discard this new recipe?"));
  return result == mrOk;
}

// A store that did not take the recipe: said with the cause the system gave (the disk is
// full, the book is read-only ...), and the editor comes back with every field as typed,
// so that nothing is lost until the user drops it.
void ShowStoreFailure(const char* text) {
  const std::string cause = storage::EngineFailureCause(storage::OpenName);
  Dialogs().MessageBox(cause.empty() ? text : text + std::string("\r") + cause, "", MessageKind::Error,
                       MessageButtons::OK);
}

}  // namespace

void TBrowser::AddRecipe() {
  if (editdlg == nullptr) {
    CommandNotBuilt("Add a New Recipe");
    return;
  }
  CurRecipe = storage::TRecipeRec{};
  CurRecipe.PrepLen = 1;
  CurRecipe.Directions[0] = storage::kDirectionsEnd;
  CurRecipe.DateAdded = controls::CurrentDate();
  RecipeToEditor();
  int32_t ref = 0;
  for (;;) {
    if (!RunAddEditor(*this)) return;
    EditorToRecipe();
    if (storage::InsertRecipe(ref)) break;
    ShowStoreFailure("Add operation failed");
  }
  FvcBrowser1->GoToKey(storage::BuildBrowserKey(CurRecipe, FvcBrowser1->KeyNr()), ref);
  FvcBrowser1RowChanged(this);
}

void TBrowser::EditRecipe() {
  if (editdlg == nullptr) {
    CommandNotBuilt("Edit Recipe");
    return;
  }
  if (!ReadHighlightedRecipe(CurRecipe)) return;
  const int32_t ref = FvcBrowser1->CurrentRef();
  RecipeToEditor();
  EditorToRecipe();
  const storage::TRecipeRec reference = CurRecipe;
  // Find Next goes off with the record commands and, when it was on, comes back after.
  TMenuItem* findNext = MainMenu1->FindItem("FindNext1");
  const bool findNextOn = findNext != nullptr && findNext->Enabled();
  for (;;) {
    const int result = RunEditor(*this, "Edit Recipe", false);
    if (findNextOn) findNext->SetEnabled(true);
    EditorToRecipe();
    // Changes nobody confirmed are not stored when the program is ended from outside.
    const bool save = result == mrOk || (!Application().Terminated() && !storage::SameRecipe(CurRecipe, reference) &&
                                         !Ask("Discard the changes you've made?"));
    if (!save) return;
    CurRecipe.DateAdded = controls::CurrentDate();
    if (storage::UpdateRecipe(CurRecipe, reference, ref)) break;
    ShowStoreFailure("Modify operation failed");
  }
  FvcBrowser1->GoToKey(storage::BuildBrowserKey(CurRecipe, FvcBrowser1->KeyNr()), ref);
  FvcBrowser1RowChanged(this);
  SaveSupportList(PrepList);
}

void TBrowser::DeleteRecipes() {
  if (storage::SortKeyNr == 4) {
    Dialogs().MessageBox("Turn the filter off before deleting...", "", MessageKind::Information, MessageButtons::OK);
    return;
  }
  if (storage::MarkCount > 0 && Ask("Delete all marked recipes?")) {
    int n = 0;
    for (int32_t& ref : storage::MarkTable) {
      if (ref == 0) continue;
      SetStatusText("Deleting " + std::to_string(++n));
      uint16_t length = 0;
      storage::PackedBuf.fill(0);
      storage::BTGetVariableRec(storage::CookbookFileBlock, ref, storage::PackedBuf.data(),
                                static_cast<uint32_t>(storage::PackedBuf.size()), length);
      if (!storage::IsamStatus.Ok || !storage::UnpackRecipeRecord(storage::PackedBuf.data(), length, CurRecipe) ||
          !storage::RemoveRecipe(ref))
        throw Exception("Delete operation failed");
      FvcBrowser1->RefreshPage();
    }
    storage::MarkTable.fill(0);
    storage::MarkCount = 0;
    SetStatusText("");
    FvcBrowser1->RefreshPage();
    FvcBrowser1RowChanged(this);
    return;
  }
  if (!ReadHighlightedRecipe(CurRecipe) || !Ask("Delete this recipe?")) return;
  const int32_t ref = FvcBrowser1->CurrentRef();
  if (storage::UnmarkRecipe(ref)) FvcBrowser1->RefreshPage();
  if (!storage::RemoveRecipe(ref)) throw Exception("Delete operation failed");
  FvcBrowser1->RefreshPage();
  FvcBrowser1RowChanged(this);
}

}  // namespace app
