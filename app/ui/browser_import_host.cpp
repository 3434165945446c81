#include "app/ui/browser_import_host.h"

#include "app/support_lists.h"
#include "app/ui/browser.h"
#include "app/ui/editdlg.h"
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"
#include "storage/cookbook/recipe_record.h"

namespace app {

using namespace platform;

namespace {

constexpr const char* kAbortCaption = "Abort Import";
constexpr const char* kFilterOffCaption = "Turn Filter &Off";
// Waiting messages run this often while lines are read, not after every line, which
// would slow a long import down.
constexpr auto kMessageInterval = std::chrono::milliseconds(20);

}  // namespace

BrowserImportHost::BrowserImportHost(TBrowser& window) : window_(window) {}

BrowserImportHost::~BrowserImportHost() {
  if (borrowed_) ShowAbortButton(false);
}

void BrowserImportHost::SetPreviewButtons(bool preview) {
  if (editdlg != nullptr) editdlg->SetPreviewButtons(preview);
}

recipe::PreviewAnswer BrowserImportHost::Preview(storage::TRecipeRec& recipe) {
  if (editdlg == nullptr) return recipe::PreviewAnswer::Accept;
  window_.Hide();
  window_.DisableBookCommands();
  const recipe::PreviewAnswer answer = editdlg->PreviewImportedRecipe(recipe);
  window_.EnableBookCommands();
  window_.Show();
  return answer;
}

void BrowserImportHost::ShowAbortButton(bool shown) {
  TButton& button = *window_.FilterOff;
  if (shown && !borrowed_) {
    filterOffClick_ = button.OnClick;
    button.OnClick = [this](TObject*) { abortPressed_ = true; };
    button.SetCaption(kAbortCaption);
    button.SetEnabled(true);
    button.SetVisible(true);
    borrowed_ = true;
  } else if (!shown && borrowed_) {
    button.SetCaption(kFilterOffCaption);
    button.SetVisible(false);
    button.OnClick = filterOffClick_;
    borrowed_ = false;
  }
}

bool BrowserImportHost::AbortPressed() {
  const auto now = std::chrono::steady_clock::now();
  if (now - lastMessages_ >= kMessageInterval) {
    lastMessages_ = now;
    Application().ProcessMessages();
  }
  const bool pressed = abortPressed_;
  abortPressed_ = false;
  return pressed;
}

void BrowserImportHost::ShowProgress(const std::string& status) {
  window_.Panel5->SetCaption(status);
  window_.Panel5->Repaint();
}

// Into the editor and back, as a recipe typed in would be stored; the preparation time
// stays as read, as the import without the window stores it (the editor's "99:99" field
// would make "" into "  :  " and "0030" into "00:30").
void BrowserImportHost::NormalizeRecipe(storage::TRecipeRec& recipe) {
  if (editdlg == nullptr) {
    recipe::DialogImportHost::NormalizeRecipe(recipe);
    return;
  }
  const storage::ShortString<5> prepTime = recipe.PrepTime;
  storage::CurRecipe = recipe;
  NormalizeInEditor(fieldAnswers_);
  storage::CurRecipe.PrepTime = prepTime;
  recipe = storage::CurRecipe;
}

// The window's "Delete Duplicate Recipes" command, as its menu item runs it.
void BrowserImportHost::AfterImport() {
  TMenuItem* item = window_.TryFind<TMenuItem>("CheckforDuplicateRecipes1");
  if (item != nullptr && item->OnClick) item->OnClick(item);
  else window_.CheckforDuplicateRecipes1Click(&window_);
}

const std::vector<std::string>& BrowserImportHost::PreparationWords() const { return PrepList.Lines; }

}  // namespace app
