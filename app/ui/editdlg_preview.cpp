// The recipe editor as the importer's preview: each imported recipe is shown for the
// person to accept (with any edits), reject, or end the import.
#include "app/ui/editdlg.h"
#include "storage/cookbook/recipe_record.h"

namespace app {

using namespace platform;

namespace {
constexpr const char* kPreviewCaption = "Import Preview";
}  // namespace

void Teditdlg::SetPreviewButtons(bool preview) {
  if (preview) {
    OKBtn->SetCaption("Accept");
    CancelBtn->SetCaption("Reject");
    SpellBtn->SetCaption("Cancel");
    SpellBtn->ModalResult = mrAbort;
    SpellBtn->OnClick = nullptr;
    SpellBtn->SetHint("Turn off the preview or cancel the import.");
  } else {
    OKBtn->SetCaption("&OK");
    CancelBtn->SetCaption("&Cancel");
    SpellBtn->SetCaption("&Spelling");
    SpellBtn->ModalResult = mrNone;
    SpellBtn->OnClick = [this](TObject*) { RunLink(TheEditorLinks().SpellCheck, "SpellCheck"); };
    SpellBtn->SetHint("Spell check the entire recipe.");
  }
}

recipe::PreviewAnswer Teditdlg::PreviewImportedRecipe(storage::TRecipeRec& recipe) {
  storage::CurRecipe = recipe;
  RecipeToEditor();
  const std::string caption = Caption();
  SetCaption(kPreviewCaption);
  const int result = ShowModal();
  SetCaption(caption);
  EditorToRecipe();
  recipe = storage::CurRecipe;
  if (result == mrAbort) return recipe::PreviewAnswer::Abort;
  return result == mrOk ? recipe::PreviewAnswer::Accept : recipe::PreviewAnswer::Reject;
}

}  // namespace app
