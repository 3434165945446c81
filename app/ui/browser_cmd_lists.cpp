// The main window's commands on the list's looks, the supporting lists, whole-cookbook
// maintenance of recipes (reformatting, duplicates) and help.
//
// The maintenance commands work through the recipes with the progress window up and the
// commands that could change the cookbook off; the list starts afresh afterwards, since
// the keys under it have changed.
#include <chrono>
#include <new>
#include <string>

#include "app/editor_layout.h"
#include "app/program_state.h"
#include "app/recipe_maintenance.h"
#include "app/settings.h"
#include "app/ui/browser.h"
#include "app/ui/editdlg.h"
#include "app/ui/help.h"
#include "app/ui/list_links.h"
#include "app/ui/search_walk.h"
#include "app/ui/small_dialogs.h"
#include "controls/browser/fvc_browser.h"
#include "controls/ui/meter.h"
#include "platform/base/dialogs.h"
#include "platform/base/profile.h"
#include "platform/ui/dialog_components.h"
#include "storage/cookbook/cookbook_state.h"

namespace app {

using namespace platform;

namespace {

constexpr int kUnitsMode = 2, kPreparationsMode = 3, kDescriptionsMode = 4, kYieldsMode = 5, kBrandsMode = 6;
constexpr auto kMessageInterval = std::chrono::milliseconds(20);

constexpr const char* kAskMixedCase = "Force the preparations text to mixed case?";
constexpr const char* kAskStructure = "Do you want the preparations text structure reformatted?";
constexpr const char* kNoReformatBuffer = "Unable to allocate reformat buffer";
constexpr const char* kReformatCaption = "Recipe Reformat";
constexpr const char* kReformatWarning1 = "Brimvale may make several";
constexpr const char* kReformatWarning2 = "passes through the cookbook.";
constexpr const char* kModifyFailed = "Modify operation failed, leaving Brimvale.";
constexpr const char* kAskDuplicates = "Check for and delete duplicate recipes?";
constexpr const char* kDuplicatesCaption = "Delete Duplicate Recipes";
constexpr const char* kDuplicatesLine = "Checking for duplicate recipes...";
constexpr const char* kDuplicateNotDeleted = "Unable to delete a duplicate, process ending.";
constexpr const char* kDuplicatesDeleted = " duplicates deleted.";

void Say(const std::string& text) {
  Dialogs().MessageBox(text, "", MessageKind::Information, MessageButtons::OK);
}
bool Ask(const std::string& text) {
  return Dialogs().MessageBox(text, "", MessageKind::Confirmation, MessageButtons::YesNo) == DialogResult::Yes;
}

TStatForm* ProgressWindow() {
  return TheListLinks().ProgressForm ? TheListLinks().ProgressForm() : nullptr;
}

// The progress window over a maintenance run, shown for as long as it lives: two lines of
// text, the meter, and "Stop" only when the run may be stopped.
class MaintenanceWindow {
 public:
  MaintenanceWindow(TStatForm& form, const std::string& caption, const std::string& line1,
                    const std::string& line2, bool stoppable)
      : form_(form), stoppable_(stoppable), stopShown_(form.BitBtn1->Visible()) {
    form.BitBtn1->SetVisible(stoppable);
    form.Progress().Show(caption, line1);
    form.Label2->SetCaption(line2);
    form.pctcomplete->SetPercent(0);
    form.pctcomplete->Show();
  }
  ~MaintenanceWindow() {
    form_.BitBtn1->SetVisible(stopShown_);
    form_.Progress().Hide();
  }
  MaintenanceWindow(const MaintenanceWindow&) = delete;
  MaintenanceWindow& operator=(const MaintenanceWindow&) = delete;

  MaintenanceProgress Callback() {
    return [this](int32_t done, int32_t total) { return Step(done, total); };
  }

 private:
  // Waiting messages run every few milliseconds rather than after every recipe.
  bool Step(int32_t done, int32_t total) {
    form_.pctcomplete->SetPercent(total > 0 ? int(int64_t(done) * 100 / total) : 0);
    const auto now = std::chrono::steady_clock::now();
    if (now - lastMessages_ < kMessageInterval) return true;
    lastMessages_ = now;
    const bool stop = form_.Progress().StopPressed();
    return !(stoppable_ && stop);
  }

  TStatForm& form_;
  bool stoppable_;
  bool stopShown_;
  std::chrono::steady_clock::time_point lastMessages_{};
};

// The recipe put into the editor, reformatted there and read back.
void ReformatInEditor(storage::TRecipeRec& recipe, bool mixedCase, bool structure) {
  storage::CurRecipe = recipe;
  RecipeToEditor();
  editdlg->ReformatRecipe(mixedCase, structure);
  EditorToRecipe();
  recipe = storage::CurRecipe;
}

// What a reformat that met recipes it could not read did all the same ("" when nothing).
std::string ReformattedPastDamage(const MaintenanceResult& result) {
  if (result.Changed == 0) return "";
  const auto recipes = [](int32_t n) { return std::to_string(n) + (n == 1 ? " recipe was" : " recipes were"); };
  return recipes(result.Changed) + " reformatted; " + recipes(result.Unreadable) +
         " left as " + (result.Unreadable == 1 ? "it was" : "they were") + ", unread.";
}

void EditList(TBrowser& w, int mode, const char* command) {
  if (TheListLinks().EditSupportList) TheListLinks().EditSupportList(mode);
  else w.CommandNotBuilt(command);
}

}  // namespace

ListLinks& TheListLinks() {
  static ListLinks links;
  return links;
}

// ---- looks of the list ----

void TBrowser::Browser1Click(TObject*) {
  auto* dialog = Find<TColorDialog>("cd");
  TIniFile ini(kSettingsFile);
  dialog->CustomColors = ReadCustomColors(ini);
  dialog->Color = FvcBrowser1->Color();
  if (!dialog->Execute()) return;
  FvcBrowser1->SetColor(dialog->Color);
  WriteCustomColors(ini, dialog->CustomColors);
}

void TBrowser::Font1Click(TObject*) {
  auto* dialog = Find<TFontDialog>("FontDialog1");
  dialog->Font = FvcBrowser1->Font();
  if (!dialog->Execute()) return;
  FvcBrowser1->SetFont(dialog->Font);
  TakeListSettings();
  if (FvcBrowser1->Ready()) FvcBrowser1->SetStartKey(FvcBrowser1->BrowseList()->LowKey());
}

// ---- supporting lists ----

void TBrowser::EditCategoryList1Click(TObject*) {
  // The editor runs the list editor and reloads its category box.
  if (editdlg != nullptr && editdlg->EditSupportList) editdlg->combocategoryDblClick(this);
  else CommandNotBuilt("Categories");
}
void TBrowser::EditUnitList1Click(TObject*) { EditList(*this, kUnitsMode, "Units List"); }
void TBrowser::EditPreparationsList1Click(TObject*) { EditList(*this, kPreparationsMode, "Preparations List"); }
void TBrowser::EditDescriptionsList1Click(TObject*) { EditList(*this, kDescriptionsMode, "Descriptions List"); }
void TBrowser::EditServingsList1Click(TObject*) { EditList(*this, kYieldsMode, "Yield List"); }
void TBrowser::EditBrandNames1Click(TObject*) { EditList(*this, kBrandsMode, "Edit Brand Names"); }

// ---- maintenance ----

void TBrowser::ReformatRecipeMnuClick(TObject*) {
  TStatForm* progress = ProgressWindow();
  if (editdlg == nullptr || progress == nullptr) {
    CommandNotBuilt("Reformat All Recipes");
    return;
  }
  TurnFilterOff();
  const bool mixedCase = Ask(kAskMixedCase);
  const bool structure = Ask(kAskStructure);
  MaintenanceResult result;
  try {
    WalkCommandsOff off(*this);
    MaintenanceWindow window(*progress, kReformatCaption, kReformatWarning1, kReformatWarning2, false);
    result = ReformatRecipes(
        [mixedCase, structure](storage::TRecipeRec& r) { ReformatInEditor(r, mixedCase, structure); },
        window.Callback());
  } catch (const std::bad_alloc&) {
    Say(kNoReformatBuffer);
  }
  if (result.Outcome == MaintenanceOutcome::WriteFailed) {
    Say(kModifyFailed);
    Application().Terminate();
    return;
  }
  if (result.Outcome == MaintenanceOutcome::Damaged)
    ReportWalkDamage("Reformat All Recipes", ReformattedPastDamage(result));
  RefreshBrowser();
  FvcBrowser1RowChanged(this);
}

void TBrowser::CheckforDuplicateRecipes1Click(TObject*) {
  TStatForm* progress = ProgressWindow();
  if (progress == nullptr) {
    CommandNotBuilt("Delete Duplicate Recipes");
    return;
  }
  if (!Ask(kAskDuplicates)) return;
  // The filter's list would keep the removed recipes: it is turned off first.
  TurnFilterOff();
  MaintenanceResult result;
  {
    WalkCommandsOff off(*this);
    MaintenanceWindow window(*progress, kDuplicatesCaption, kDuplicatesLine, "", true);
    result = DeleteDuplicateRecipes(window.Callback());
  }
  if (result.Outcome == MaintenanceOutcome::WriteFailed) Say(kDuplicateNotDeleted);
  Say(std::to_string(result.Changed) + kDuplicatesDeleted);
  if (result.Outcome == MaintenanceOutcome::Damaged) ReportWalkDamage("Delete Duplicate Recipes");
  RefreshBrowser();
  FvcBrowser1RowChanged(this);
}

// ---- help ----

void TBrowser::Contents1Click(TObject*) { ShowHelpContents(); }
void TBrowser::TopicSearch1Click(TObject*) { ShowHelpIndex(); }

}  // namespace app
