// Which of the main window's commands can run. The record commands go off while the
// recipe editor or another dialog of theirs is up and come back as they were before it
// opened; every command that reads or changes the open cookbook stays off while none is
// open, its menu item greyed, its tool-bar button and its key doing nothing.
#include <string>
#include <utility>

#include "app/ui/browser.h"
#include "platform/ui/menus.h"

namespace app {

using namespace platform;

namespace {

// The record commands: off while the editor or a criteria form is up.
constexpr const char* kRecordMenuItems[] = {
    "New1",    "Open1",       "Deletethisrecipe1", "Addarecipe1",    "Export1",  "Import1",
    "Print1",  "Search1",     "Filter1",           "Replace1",       "Order1",   "Mark1",
    "ClearMarks1", "Configuration1", "Rebuild1",   "CookbookSearch1", "OutputRTFFile1", "OutputRTFCookbook1"};
// The list's pop-up and tool-bar twins of the add, delete and edit commands.
constexpr const char* kRecordPopupItems[] = {"A1", "D1", "E1"};
constexpr const char* kRecordButtons[] = {"SpeedButton3", "SpeedButton4"};

// What reads or changes the open cookbook or its highlighted recipe: off while none is open.
constexpr const char* kBookMenuItems[] = {
    "SaveAs1",         "Delete1",        "CookbookInfo1",  "Export1",
    "ExportMealMaster1", "Import1",      "EMail1",         "PrintPreview1",
    "PrintCookbook2",  "Print1",         "Avery3x5IndexCardPrint1", "Avery3x5IndexCardPrint2",
    "OutputRTFFile1",  "OutputRTFCookbook1", "PrintCookBook1", "PrintCustom1",
    "Addarecipe1",     "Deletethisrecipe1", "Mark1",        "MarkAll1",
    "ClearMarks1",     "Search1",        "Replace1",       "FindNext1",
    "Filter1",         "CookbookSearch1", "Order1",        "Rebuild1",
    "ReformatRecipeMnu", "CheckforDuplicateRecipes1", "Compare1", "PKZIPacookbook1",
    "AddCurrentRecipe1"};
constexpr const char* kBookPopupItems[] = {"A1", "E1", "D1", "MarkUnMark1", "ptoc"};
constexpr const char* kBookButtons[] = {
    "SaveAsButton",  "DeleteButton",  "SpeedButton3",  "SpeedButton4",  "SpeedButton5",  "SpeedButton6",
    "EmailButton",   "SpeedButton7",  "SpeedButton16", "SpeedButton19", "SpeedButton21", "SpeedButton8",
    "SpeedButton17", "SpeedButton10", "SpeedButton9",  "SpeedButton11", "SpeedButton12"};
// Find Next comes on only after a find.
constexpr const char* kFindNextItem = "FindNext1";
constexpr const char* kAddItem = "Addarecipe1";
constexpr const char* kDeleteItem = "Deletethisrecipe1";

}  // namespace

bool TBrowser::CommandOn(const char* item) const {
  TMenuItem* found = MainMenu1->FindItem(item);
  if (found == nullptr) found = PopupMenu1->FindItem(item);
  return found != nullptr && found->Enabled();
}

// Ins and Del belong to the editor while it is up: the add and delete items lose them.
void TBrowser::DisableBookCommands() {
  if (holdDepth_++ == 0) {
    held_.clear();
    for (const char* name : kRecordMenuItems)
      if (TMenuItem* item = MainMenu1->FindItem(name)) held_.push_back({item, nullptr, item->Enabled(), item->ShortCut()});
    for (const char* name : kRecordPopupItems)
      if (TMenuItem* item = PopupMenu1->FindItem(name)) held_.push_back({item, nullptr, item->Enabled(), item->ShortCut()});
    for (const char* name : kRecordButtons)
      if (TControl* button = TryFind<TControl>(name)) held_.push_back({nullptr, button, button->Enabled(), {}});
  }
  for (HeldCommand& command : held_) {
    if (command.Item != nullptr) command.Item->SetEnabled(false);
    if (command.Control != nullptr) command.Control->SetEnabled(false);
  }
  for (const char* name : {kAddItem, kDeleteItem})
    if (TMenuItem* item = MainMenu1->FindItem(name)) item->SetShortCut("");
  if (TMenuItem* next = MainMenu1->FindItem(kFindNextItem)) next->SetEnabled(false);
}

void TBrowser::EnableBookCommands() {
  if (holdDepth_ == 0 || --holdDepth_ > 0) return;
  for (const HeldCommand& command : held_) {
    if (command.Item != nullptr) {
      command.Item->SetEnabled(command.Enabled);
      command.Item->SetShortCut(command.ShortCut);
    }
    if (command.Control != nullptr) command.Control->SetEnabled(command.Enabled);
  }
  held_.clear();
  if (TMenuItem* next = MainMenu1->FindItem(kFindNextItem)) next->SetEnabled(false);
  // Damage the list met while a dialog ran over the book is offered now.
  if (std::exchange(damageOfferHeld_, false)) NoteIndexDamage();
}

void TBrowser::SetBookOpen(bool open) {
  noBook_ = !open;
  // A held command takes the new state when it comes back.
  auto set = [this, open](TMenuItem* item, TControl* control) {
    for (HeldCommand& command : held_)
      if ((item != nullptr && command.Item == item) || (control != nullptr && command.Control == control)) {
        command.Enabled = open;
        return;
      }
    if (item != nullptr) item->SetEnabled(open);
    if (control != nullptr) control->SetEnabled(open);
  };
  for (const char* name : kBookMenuItems)
    if (TMenuItem* item = MainMenu1->FindItem(name)) set(item, nullptr);
  for (const char* name : kBookPopupItems)
    if (TMenuItem* item = PopupMenu1->FindItem(name)) set(item, nullptr);
  for (const char* name : kBookButtons)
    if (TControl* button = TryFind<TControl>(name)) set(nullptr, button);
  if (TMenuItem* next = MainMenu1->FindItem(kFindNextItem)) next->SetEnabled(false);
}

}  // namespace app
