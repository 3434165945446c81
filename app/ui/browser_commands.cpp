// The commands of the main window's menus, pop-up menu and tool bar. Each is bound by
// name to its menu item or button in the window's layout. A command whose work belongs
// to a part of the program that is not there yet says so on the status line and does
// nothing else. The commands of each area live in their own file: browser_cmd_cookbooks.cpp
// (whole cookbooks), browser_cmd_transfer.cpp (import and export), browser_cmd_lists.cpp
// (list looks, supporting lists, maintenance, help), browser_cmd_print.cpp,
// browser_cmd_search.cpp and browser_cmd_planning.cpp.
#include <string>

#include "app/program_state.h"
#include "app/ui/browser.h"
#include "app/ui/mailer_link.h"
#include "app/ui/small_dialogs.h"
#include "app/ui/sortbyform.h"
#include "controls/browser/fvc_browser.h"
#include "platform/base/dialogs.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/cookbook/recipe_record.h"

namespace app {

using namespace platform;

// Binds each handler to the event name the window's layout uses for its menu item or button, so a
// name here must match the layout's spelling exactly (note "configuration1click" in lower case).
// Each lambda captures this, so every binding calls into this window.
void TBrowser::BindCommands() {
  TEventTable& e = Events();
  e.Add<TNotifyEvent>("New1Click", [this](TObject* s) { New1Click(s); });
  e.Add<TNotifyEvent>("Open1Click", [this](TObject* s) { Open1Click(s); });
  e.Add<TNotifyEvent>("SaveAsButtonClick", [this](TObject* s) { SaveAsButtonClick(s); });
  e.Add<TNotifyEvent>("DeleteButtonClick", [this](TObject* s) { DeleteButtonClick(s); });
  e.Add<TNotifyEvent>("CookbookInfo1Click", [this](TObject* s) { CookbookInfo1Click(s); });
  e.Add<TNotifyEvent>("Addarecipe1Click", [this](TObject* s) { Addarecipe1Click(s); });
  // A1 is the list pop-up's add item. It, AddRecord1 and Addarecipe1 all end in AddRecipe, so
  // every add path, including the editor-open and no-book states set in the command-state tables,
  // behaves the same.
  e.Add<TNotifyEvent>("A1Click", [this](TObject* s) { A1Click(s); });
  e.Add<TNotifyEvent>("AddRecord1Click", [this](TObject* s) { AddRecord1Click(s); });
  e.Add<TNotifyEvent>("Deletethisrecipe1Click", [this](TObject* s) { Deletethisrecipe1Click(s); });
  // D1 and E1 are the pop-up twins of delete and edit. Their Enabled state is held and restored
  // together with the main-menu items while the editor is up.
  e.Add<TNotifyEvent>("D1Click", [this](TObject* s) { D1Click(s); });
  e.Add<TNotifyEvent>("E1Click", [this](TObject* s) { E1Click(s); });
  e.Add<TNotifyEvent>("EditRecord1Click", [this](TObject* s) { EditRecord1Click(s); });
  e.Add<TNotifyEvent>("Export1Click", [this](TObject* s) { Export1Click(s); });
  e.Add<TNotifyEvent>("ExportMealMaster1Click", [this](TObject* s) { ExportMealMaster1Click(s); });
  e.Add<TNotifyEvent>("Import1Click", [this](TObject* s) { Import1Click(s); });
  e.Add<TNotifyEvent>("EmailButtonClick", [this](TObject* s) { EmailButtonClick(s); });
  e.Add<TNotifyEvent>("SpeedButton20Click", [this](TObject* s) { SpeedButton20Click(s); });
  e.Add<TNotifyEvent>("PrintPreview1Click", [this](TObject* s) { PrintPreview1Click(s); });
  e.Add<TNotifyEvent>("PrintCookbook2Click", [this](TObject* s) { PrintCookbook2Click(s); });
  e.Add<TNotifyEvent>("PrintCookBook1Click", [this](TObject* s) { PrintCookBook1Click(s); });
  e.Add<TNotifyEvent>("Print1Click", [this](TObject* s) { Print1Click(s); });
  e.Add<TNotifyEvent>("Avery3x5IndexCardPrint1Click", [this](TObject* s) { Avery3x5IndexCardPrint1Click(s); });
  e.Add<TNotifyEvent>("Avery3x5IndexCardPrint2Click", [this](TObject* s) { Avery3x5IndexCardPrint2Click(s); });
  e.Add<TNotifyEvent>("SpeedButton21Click", [this](TObject* s) { SpeedButton21Click(s); });
  e.Add<TNotifyEvent>("OutputRTFFile1Click", [this](TObject* s) { OutputRTFFile1Click(s); });
  e.Add<TNotifyEvent>("OutputRTFCookbook1Click", [this](TObject* s) { OutputRTFCookbook1Click(s); });
  e.Add<TNotifyEvent>("CustomSetup1Click", [this](TObject* s) { CustomSetup1Click(s); });
  e.Add<TNotifyEvent>("PrintCustom1Click", [this](TObject* s) { PrintCustom1Click(s); });
  e.Add<TNotifyEvent>("ptocClick", [this](TObject* s) { ptocClick(s); });
  e.Add<TNotifyEvent>("Exit1Click", [this](TObject* s) { Exit1Click(s); });
  e.Add<TNotifyEvent>("Search1Click", [this](TObject* s) { Search1Click(s); });
  e.Add<TNotifyEvent>("Replace1Click", [this](TObject* s) { Replace1Click(s); });
  e.Add<TNotifyEvent>("FindNext1Click", [this](TObject* s) { FindNext1Click(s); });
  e.Add<TNotifyEvent>("Filter1Click", [this](TObject* s) { Filter1Click(s); });
  e.Add<TNotifyEvent>("FilterOffClick", [this](TObject* s) { FilterOffClick(s); });
  e.Add<TNotifyEvent>("CookbookSearch1Click", [this](TObject* s) { CookbookSearch1Click(s); });
  e.Add<TNotifyEvent>("mslrClick", [this](TObject* s) { mslrClick(s); });
  e.Add<TNotifyEvent>("MarkAll1Click", [this](TObject* s) { MarkAll1Click(s); });
  e.Add<TNotifyEvent>("Order1Click", [this](TObject* s) { Order1Click(s); });
  e.Add<TNotifyEvent>("SpeedButton10Click", [this](TObject* s) { SpeedButton10Click(s); });
  e.Add<TNotifyEvent>("SpeedButton9Click", [this](TObject* s) { SpeedButton9Click(s); });
  e.Add<TNotifyEvent>("SpeedButton11Click", [this](TObject* s) { SpeedButton11Click(s); });
  e.Add<TNotifyEvent>("configuration1click", [this](TObject* s) { configuration1click(s); });
  e.Add<TNotifyEvent>("Browser1Click", [this](TObject* s) { Browser1Click(s); });
  e.Add<TNotifyEvent>("Font1Click", [this](TObject* s) { Font1Click(s); });
  e.Add<TNotifyEvent>("EditCategoryList1Click", [this](TObject* s) { EditCategoryList1Click(s); });
  e.Add<TNotifyEvent>("EditUnitList1Click", [this](TObject* s) { EditUnitList1Click(s); });
  e.Add<TNotifyEvent>("EditPreparationsList1Click", [this](TObject* s) { EditPreparationsList1Click(s); });
  e.Add<TNotifyEvent>("EditDescriptionsList1Click", [this](TObject* s) { EditDescriptionsList1Click(s); });
  e.Add<TNotifyEvent>("EditServingsList1Click", [this](TObject* s) { EditServingsList1Click(s); });
  e.Add<TNotifyEvent>("EditBrandNames1Click", [this](TObject* s) { EditBrandNames1Click(s); });
  e.Add<TNotifyEvent>("EditNutritionalData1Click", [this](TObject* s) { EditNutritionalData1Click(s); });
  e.Add<TNotifyEvent>("Rebuild1Click", [this](TObject* s) { Rebuild1Click(s); });
  e.Add<TNotifyEvent>("ReformatRecipeMnuClick", [this](TObject* s) { ReformatRecipeMnuClick(s); });
  e.Add<TNotifyEvent>("CheckforDuplicateRecipes1Click", [this](TObject* s) { CheckforDuplicateRecipes1Click(s); });
  e.Add<TNotifyEvent>("Compare1Click", [this](TObject* s) { Compare1Click(s); });
  e.Add<TNotifyEvent>("PKZIPacookbook1Click", [this](TObject* s) { PKZIPacookbook1Click(s); });
  e.Add<TNotifyEvent>("Unzipacookbook1Click", [this](TObject* s) { Unzipacookbook1Click(s); });
  e.Add<TNotifyEvent>("ShoppingList1Click", [this](TObject* s) { ShoppingList1Click(s); });
  e.Add<TNotifyEvent>("ShopListEditClick", [this](TObject* s) { ShopListEditClick(s); });
  e.Add<TNotifyEvent>("EditCouponList1Click", [this](TObject* s) { EditCouponList1Click(s); });
  e.Add<TNotifyEvent>("EditAisleTable1Click", [this](TObject* s) { EditAisleTable1Click(s); });
  e.Add<TNotifyEvent>("Calender1Click", [this](TObject* s) { Calender1Click(s); });
  e.Add<TNotifyEvent>("Contents1Click", [this](TObject* s) { Contents1Click(s); });
  e.Add<TNotifyEvent>("TopicSearch1Click", [this](TObject* s) { TopicSearch1Click(s); });
  e.Add<TNotifyEvent>("Glossary1Click", [this](TObject* s) { Glossary1Click(s); });
  e.Add<TNotifyEvent>("About1Click", [this](TObject* s) { About1Click(s); });
}

// Used by a command whose work is not available here: it only sets the status line and returns.
// For example, "Edit Recipe" gives "Edit Recipe: not available in this version yet".
void TBrowser::CommandNotBuilt(const std::string& command) {
  SetStatusText(command + ": not available in this version yet");
}

// No cookbook check is made here. EmailButton is in the book buttons that SetBookOpen turns off
// while no cookbook is open, so the button cannot reach this call then.
void TBrowser::EmailButtonClick(TObject*) { ShowRecipeMailer(*this); }

// ---- the record commands ----

void TBrowser::Addarecipe1Click(TObject*) { AddRecipe(); }
void TBrowser::A1Click(TObject*) { AddRecipe(); }
void TBrowser::AddRecord1Click(TObject*) { AddRecipe(); }
// DeleteRecipes picks between the marked recipes (when any are marked and the user agrees) and the
// highlighted one. It refuses while the list is on sort key 4.
void TBrowser::Deletethisrecipe1Click(TObject*) { DeleteRecipes(); }
void TBrowser::D1Click(TObject*) { DeleteRecipes(); }
// EditRecipe reads the highlighted recipe first and returns quietly if none can be read.
void TBrowser::E1Click(TObject*) { EditRecipe(); }
void TBrowser::EditRecord1Click(TObject*) { EditRecipe(); }

// AddRecipe, EditRecipe and DeleteRecipes: browser_records.cpp.

// ---- sort keys ----

namespace {

// Switches the list to key `keyNr` (1..3) and keeps the highlighted recipe.
void SwitchSortKey(TBrowser& w, int16_t keyNr) {
  // DeleteRecipes treats sort key 4 as the filtered list. Turning the filter off before the switch
  // means the list never stays filtered after moving to key 1, 2 or 3.
  w.TurnFilterOff();
  w.SwitchListKey(keyNr);
}

}  // namespace

// The buttons map to keys out of numeric order: SpeedButton10 is key 1, SpeedButton9 key 2 and
// SpeedButton11 key 3. All three are among the book buttons disabled while no cookbook is open.
void TBrowser::SpeedButton10Click(TObject*) { SwitchSortKey(*this, 1); }
void TBrowser::SpeedButton9Click(TObject*) { SwitchSortKey(*this, 2); }
void TBrowser::SpeedButton11Click(TObject*) { SwitchSortKey(*this, 3); }

void TBrowser::Order1Click(TObject*) {
  // The sort dialog is a local, so it lives only for this call and is gone before the list is
  // switched.
  Tsortbyform dialog(this);
  // Cancelling, or pressing OK with ChosenKey 0, returns before SwitchSortKey. In that case the
  // filter and the current key stay exactly as they were.
  if (dialog.ShowModal() != mrOk || dialog.ChosenKey() == 0) return;
  // ChosenKey is read a second time after the dialog has closed. The dialog is still in scope
  // here, so the value matches the one just tested.
  SwitchSortKey(*this, dialog.ChosenKey());
}

// ---- the program ----

void TBrowser::Exit1Click(TObject*) {
  // Close runs only on Yes. Any other answer, including closing the message box, leaves the window
  // open with nothing changed.
  if (Dialogs().MessageBox("Exit Brimvale?", "", MessageKind::Confirmation, MessageButtons::YesNo) ==
      DialogResult::Yes)
    Close();
}

void TBrowser::About1Click(TObject*) {
  // With no AboutBox the command does nothing at all. Unlike the configuration command, it writes
  // no status-line notice.
  if (AboutBox != nullptr) AboutBox->ShowModal();
}

void TBrowser::configuration1click(TObject*) {
  // ShowConfigurationEditor is tested as a callable before the call. When it is empty, the status
  // line reads "Defaults/Options: not available in this version yet" and nothing else happens.
  if (ShowConfigurationEditor) ShowConfigurationEditor();
  else CommandNotBuilt("Defaults/Options");
}

}  // namespace app
