// The forms of spell checking: made at start-up, connected to the main window and the editor,
// freed at the end (see program_areas.h).
//
// The editor's check walks the recipe in the editor field by field: the name and the main
// ingredient (the category and yield combo boxes hold names from their lists and are not
// checked), the notes, each ingredient line's name and preparation, and the preparation
// text, with the message box saying what is being checked. The whole walk is one run of the
// component: one dictionary opening and one closing message at the end. Closing the
// spelling dialog ends the walk there.
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "app/editor_lines.h"
#include "app/ui/editdlg.h"
#include "app/ui/program.h"
#include "app/ui/program_areas.h"
#include "app/ui/small_dialogs.h"
#include "controls/ui/picture_field.h"
#include "platform/base/dialogs.h"
#include "platform/base/folders.h"
#include "platform/base/winfile.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"
#include "spell/ui/ovc_spell_dlg.h"

namespace app {

using namespace platform;

namespace {

constexpr const char* kDictionaryName = "VELLDICT.DCT";
constexpr const char* kUserDictionary = "USERDCT.DIC";
constexpr int kEditorSuggestions = 15;
constexpr const char* kRecipeComplete = "Recipe spell check complete.";
constexpr const char* kPreparationComplete = "Preparations spell check complete.";
constexpr const char* kCannotActivate = "Unable to activate spelling check.";
constexpr const char* kCheckingNotes = "Checking notes";
constexpr const char* kCheckingPreparation = "Checking preparations text";

std::unique_ptr<spell::TOvcSpellDlg> spellcheck;
Program* program = nullptr;

void Inform(const std::string& text) {
  Dialogs().MessageBox(text, "", MessageKind::Information, MessageButtons::OK);
}

bool DictionaryPresent() {
  if (FileExists(DataDir() + kDictionaryName)) return true;
  Dialogs().MessageBox(std::string("Unable to locate ") + kDictionaryName + "\r(the dictionary file), spellchecking\rcan't continue.",
                       "", MessageKind::Error, MessageButtons::OK);
  return false;
}

// The message box form saying what is being checked.
void Progress(const std::string& text) {
  if (program == nullptr || !program->MsgBox) return;
  program->MsgBox->msg->SetCaption(text);
  if (!program->MsgBox->Visible()) program->MsgBox->Show();
  Application().ProcessMessages();
}

void HideProgress() {
  if (program != nullptr && program->MsgBox && program->MsgBox->Visible()) program->MsgBox->Hide();
}

// One step of the walk: false once the user closed the dialog.
bool CheckField(TControl* control, const std::string& progress) {
  if (control->Text().empty()) return true;
  Progress(progress);
  return spellcheck->SpellCheck(control) != spell::kCheckClosed;
}

// An ingredient line's name or preparation: a correction that makes it longer than the
// line holds is not cut short (the end of the line would be lost); the line keeps its
// text and the person is told.
template <std::size_t N>
bool CheckLineText(storage::ShortString<N>& text) {
  std::string value = text.str();
  if (value.empty()) return true;
  Progress("Checking " + value);
  const int result = spellcheck->CheckString(value);
  if (result == spell::kCheckReplaced && value.size() > N) {
    Dialogs().MessageBox("\"" + value + "\" is longer than the " + std::to_string(N) +
                             " characters the line holds; the line keeps its text.",
                         "", MessageKind::Warning, MessageButtons::OK);
  } else if (result == spell::kCheckReplaced) {
    text = value;
  }
  return result != spell::kCheckClosed;
}

bool WalkRecipe(Teditdlg& e) {
  for (TControl* header : {static_cast<TControl*>(e.editname), static_cast<TControl*>(e.editmaining)}) {
    if (!CheckField(header, "Checking " + header->Text())) return false;
  }
  if (!CheckField(e.EditNote, kCheckingNotes)) return false;
  for (int line = 1; line <= kEditorLines; ++line) {
    const bool go = CheckLineText(EditIngName[line]) && CheckLineText(EditPrep[line]);
    e.IngredientTable->InvalidateTable();
    if (!go) return false;
  }
  return CheckField(e.PreparationMemo(), kCheckingPreparation);
}

// Runs `walk` as one check run; false when it ended early (closed, failed).
void RunCheck(const std::function<bool(Teditdlg&)>& walk, const char* complete) {
  Teditdlg* e = editdlg;
  // The spelling dialog lets the program run while it waits: a check asked for then is
  // not started (ending it would end the running one).
  if (e == nullptr || spellcheck->Checker().Busy() || !DictionaryPresent()) return;
  e->EndCellEdit();
  bool finished = false;
  try {
    if (spellcheck->BeginCheck()) finished = walk(*e);
  } catch (const std::exception&) {
    spellcheck->EndCheck();
    HideProgress();
    Dialogs().MessageBox(kCannotActivate, "", MessageKind::Error, MessageButtons::OK);
    return;
  }
  spellcheck->EndCheck();
  HideProgress();
  if (finished) Inform(complete);
}

}  // namespace

void SpellCheckRecipe() { RunCheck(WalkRecipe, kRecipeComplete); }

void SpellCheckPreparation() {
  RunCheck([](Teditdlg& e) { return CheckField(e.PreparationMemo(), kCheckingPreparation); }, kPreparationComplete);
}

spell::TOvcSpellDlg* EditorSpellCheck() { return spellcheck.get(); }

void CreateSpellForms(Program& p) {
  program = &p;
  spellcheck = std::make_unique<spell::TOvcSpellDlg>(nullptr);
  spellcheck->SetName("spellcheck");
  spellcheck->SetDialogStyle(spell::dtWordPerfect);
  spellcheck->DictionaryName = kDictionaryName;
  spellcheck->DictionaryPath = "APPLICATIONPATH";
  spellcheck->UserDictionary = kUserDictionary;
  spellcheck->SetSuggestions(kEditorSuggestions);
  TheEditorLinks().SpellCheck = SpellCheckRecipe;
  TheEditorLinks().SpellCheckPreparation = SpellCheckPreparation;
}

void FreeSpellForms() {
  TheEditorLinks().SpellCheck = nullptr;
  TheEditorLinks().SpellCheckPreparation = nullptr;
  spellcheck.reset();
  program = nullptr;
}

}  // namespace app
