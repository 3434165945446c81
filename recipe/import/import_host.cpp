// The import host's defaults: the editor's normal form without a window, storing through
// the cookbook store, questions through the dialog service or fixed answers.
#include "recipe/import/import_host.h"

#include <algorithm>

#include "recipe/import/import_clean.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_open.h"
#include "storage/cookbook/cookbook_state.h"

namespace recipe {

void ImportHost::NormalizeRecipe(storage::TRecipeRec& recipe) { NormalizeAsEditor(recipe); }

// Returns an empty string on success, else why storing failed. InsertRecipe is given only `ref`,
// so the recipe is copied into storage::CurRecipe first, skipped when `recipe` already is that
// record.
std::string ImportHost::StoreRecipe(storage::TRecipeRec& recipe, int32_t& ref) {
  storage::TRecipeRec& current = storage::CurRecipe;
  if (&recipe != &current) current = recipe;
  try {
    if (storage::InsertRecipe(ref)) return "";
    // The engine's cause is added after a colon only when it is not empty.
    const std::string cause = storage::EngineFailureCause(storage::OpenName);
    return "the cookbook could not store it (engine error " +
           std::to_string(storage::IsamStatus.Error) + ")" + (cause.empty() ? "" : ": " + cause);
  } catch (const storage::ERecipeTooLong& e) {
    return e.what();
  }
}

const std::vector<std::string>& ImportHost::PreparationWords() const {
  // Static, so the empty list returned by reference outlives the call.
  static const std::vector<std::string> none;
  return none;
}

bool DialogImportHost::Confirm(const std::string& text, platform::MessageKind kind) {
  return platform::Dialogs().MessageBox(text, "", kind, platform::MessageButtons::YesNo) ==
         platform::DialogResult::Yes;
}

std::optional<std::string> DialogImportHost::Input(const std::string& caption,
                                                   const std::string& prompt) {
  return platform::Dialogs().InputBox(caption, prompt, "");
}

void DialogImportHost::Tell(const std::string& text, platform::MessageKind kind) {
  platform::Dialogs().MessageBox(text, "", kind, platform::MessageButtons::OK);
}

// Each question is recorded; the answer is yes only for text exactly matching an entry of `yes`.
bool FixedAnswersHost::Confirm(const std::string& text, platform::MessageKind) {
  asked.push_back(text);
  return std::find(yes.begin(), yes.end(), text) != yes.end();
}

// Every prompt gets the same answer, `layout`.
std::optional<std::string> FixedAnswersHost::Input(const std::string&, const std::string& prompt) {
  asked.push_back(prompt);
  return layout;
}

// Messages are collected in `told` instead of shown.
void FixedAnswersHost::Tell(const std::string& text, platform::MessageKind) {
  told.push_back(text);
}

}  // namespace recipe
