// The main window: the open cookbook's recipes one row each in the order of the current
// key, a tool bar, the main menu, a pop-up menu on the list, an alphabet tab strip for
// quick jumps and a status line. It opens the start cookbook when first shown, keeps the
// marks, and closes the cookbook, saves the lists and the tip number at the end.
//
// Every command of the menus and the tool bar is bound to its handler here; the
// handlers of commands whose work is done elsewhere live in browser_commands.cpp, and
// one whose work is not there yet says so on the status line and does nothing else.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/trace_form.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"
#include "storage/cookbook/browse_list.h"
#include "storage/cookbook/cookbook_services.h"

namespace storage {
class TFvcBrowser;
struct TRecipeRec;
}
namespace zip {
class TAbMeterControl;
}

namespace app {

class Ttips;
class TAboutBox;

inline constexpr int kRowTextLength = 128;
inline constexpr int kJumpTextMax = 100;
inline constexpr int kBrowsePageRows = 50;
// Posted by the first show: open the start cookbook.
inline constexpr platform::UINT kOpenStartCookbook = platform::WM_USER + 1;
// Posted when the list met a damaged index: offer the rebuild.
inline constexpr platform::UINT kOfferIndexRebuild = platform::WM_USER + 2;

class TBrowser : public TTraceForm {
 public:
  explicit TBrowser(platform::TComponent* owner);
  ~TBrowser() override;

  // ---- controls ----
  platform::TMainMenu* MainMenu1;
  platform::TPopupMenu* PopupMenu1;
  platform::TPanel* ToolBar;
  platform::TPanel* Panel2;
  storage::TFvcBrowser* FvcBrowser1;
  platform::TPanel* CategoryLabel2;
  platform::TPanel* BookName;
  platform::TPanel* KeyPanel;
  platform::TTabSet* Tabs;
  platform::TPanel* Panel6;
  platform::TButton* Button1;
  platform::TPanel* Panel1;
  platform::TPanel* Panel3;
  zip::TAbMeterControl* AbMeter;
  platform::TPanel* Panel4;
  platform::TPanel* Panel5;
  platform::TButton* FilterOff;
  platform::TMenuItem* Rebuild1;
  platform::TMenuItem* mslr;
  platform::TSpeedButton* SpeedButton11;

  // The other forms the window opens (set by the program block; may be null).
  Ttips* Tips = nullptr;
  TAboutBox* AboutBox = nullptr;
  // Shows the configuration editor modally and applies its settings on OK.
  std::function<void()> ShowConfigurationEditor;

  // ---- life cycle ----
  void FormCreate(platform::TObject* Sender);
  void FormShow(platform::TObject* Sender);
  void FormActivate(platform::TObject* Sender);
  void FormResize(platform::TObject* Sender);
  void FormClose(platform::TObject* Sender, platform::TCloseAction& Action);
  void FormDestroy(platform::TObject* Sender);
  // The session ends from outside: what closing the window does (FormClose), unless it
  // closed already, and nothing asked whether it may.
  void CloseWithoutQuestions();

  // ---- the list ----
  int32_t FvcBrowser1BuildRow(platform::TObject* Sender, storage::RowRec& RR);
  void FvcBrowser1RowChanged(platform::TObject* Sender);
  void FvcBrowser1KeyDown(platform::TObject* Sender, uint16_t& Key, platform::TShiftState Shift);
  void FvcBrowser1KeyPress(platform::TObject* Sender, char& Key);
  void TabsClick(int tab);
  void Button1Click(platform::TObject* Sender);
  void MarkUnmark(platform::TObject* Sender);
  void ClearMarks(platform::TObject* Sender);

  // Initialises the engine and opens the start cookbook; false when none was opened,
  // `declined` telling that the user declined every offer.
  bool StartCookbook(bool& declined);
  // What the first show does: the start cookbook opened and listed; the window without
  // a cookbook when every offer was declined; else the program ended.
  void OpenStartCookbook();
  platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
  // A fresh browse list over the current key, at its first row.
  bool RefreshBrowser();
  // Closes the cookbook, rebuilds it and opens it again (filter, marks and plan cleared);
  // false when the rebuild or the reopening failed (that was said).
  bool RebuildBook();
  // The list's column header for the current key (key 4 leaves it).
  void SetBrowserHeader();
  // With the filter on: back to the key to return to, at the highlighted recipe, and
  // "Turn Filter Off" hidden.
  void TurnFilterOff();
  // The list switched to key `keyNr`, at the highlighted recipe's key under it.
  void SwitchListKey(int16_t keyNr);
  // Reads the highlighted recipe into `recipe`; false when no row can be read.
  bool ReadHighlightedRecipe(storage::TRecipeRec& recipe);
  // CurRecipe becomes the highlighted recipe again after a command used it for criteria
  // or for the recipes of a walk; blank when no row can be read.
  void TakeHighlightedRecipe();
  // The record commands off while a dialog of theirs runs, and back as they were before
  // (calls nest: only the outermost pair turns them off and back).
  void DisableBookCommands();
  void EnableBookCommands();
  // The record commands can run: a cookbook is open and no dialog of theirs holds them.
  bool BookCommandsEnabled() const { return holdDepth_ == 0 && !noBook_; }
  // No cookbook open (none could be opened at the start and no other was picked): the
  // window stays up with an empty list, and every command and key that needs a cookbook
  // is off until one is opened.
  void ShowNoBook();
  bool NoBookOpen() const { return noBook_; }
  // A cookbook was opened after ShowNoBook: the commands that need one come back.
  void BookOpenedAgain();

  // The list's font and background from the settings ("Font" when saved, "Background"),
  // and the list's font back into the settings before they are written.
  void ApplyListSettings();
  void TakeListSettings();

  // The status line's message area (store notices, commands not yet there).
  void SetStatusText(const std::string& text);
  std::string StatusText() const;
  const std::string& JumpText() const { return jump_; }
  bool ShownOnce() const { return shownOnce_; }

  // ---- commands (browser_commands.cpp) ----
  void New1Click(platform::TObject* Sender);
  void Open1Click(platform::TObject* Sender);
  void SaveAsButtonClick(platform::TObject* Sender);
  void DeleteButtonClick(platform::TObject* Sender);
  void CookbookInfo1Click(platform::TObject* Sender);
  void Addarecipe1Click(platform::TObject* Sender);
  void A1Click(platform::TObject* Sender);
  void AddRecord1Click(platform::TObject* Sender);
  void Deletethisrecipe1Click(platform::TObject* Sender);
  void D1Click(platform::TObject* Sender);
  void E1Click(platform::TObject* Sender);
  void EditRecord1Click(platform::TObject* Sender);
  void Export1Click(platform::TObject* Sender);
  void ExportMealMaster1Click(platform::TObject* Sender);
  void Import1Click(platform::TObject* Sender);
  void EmailButtonClick(platform::TObject* Sender);
  void SpeedButton20Click(platform::TObject* Sender);
  void PrintPreview1Click(platform::TObject* Sender);
  void PrintCookbook2Click(platform::TObject* Sender);
  void PrintCookBook1Click(platform::TObject* Sender);
  void Print1Click(platform::TObject* Sender);
  void Avery3x5IndexCardPrint1Click(platform::TObject* Sender);
  void Avery3x5IndexCardPrint2Click(platform::TObject* Sender);
  void SpeedButton21Click(platform::TObject* Sender);
  void OutputRTFFile1Click(platform::TObject* Sender);
  void OutputRTFCookbook1Click(platform::TObject* Sender);
  void CustomSetup1Click(platform::TObject* Sender);
  void PrintCustom1Click(platform::TObject* Sender);
  void ptocClick(platform::TObject* Sender);
  void Exit1Click(platform::TObject* Sender);
  void Search1Click(platform::TObject* Sender);
  void Replace1Click(platform::TObject* Sender);
  void FindNext1Click(platform::TObject* Sender);
  void Filter1Click(platform::TObject* Sender);
  void FilterOffClick(platform::TObject* Sender);
  void CookbookSearch1Click(platform::TObject* Sender);
  void mslrClick(platform::TObject* Sender);
  void MarkAll1Click(platform::TObject* Sender);
  void Order1Click(platform::TObject* Sender);
  void SpeedButton10Click(platform::TObject* Sender);
  void SpeedButton9Click(platform::TObject* Sender);
  void SpeedButton11Click(platform::TObject* Sender);
  void configuration1click(platform::TObject* Sender);
  void Browser1Click(platform::TObject* Sender);
  void Font1Click(platform::TObject* Sender);
  void EditCategoryList1Click(platform::TObject* Sender);
  void EditUnitList1Click(platform::TObject* Sender);
  void EditPreparationsList1Click(platform::TObject* Sender);
  void EditDescriptionsList1Click(platform::TObject* Sender);
  void EditServingsList1Click(platform::TObject* Sender);
  void EditBrandNames1Click(platform::TObject* Sender);
  void EditNutritionalData1Click(platform::TObject* Sender);
  void Rebuild1Click(platform::TObject* Sender);
  void ReformatRecipeMnuClick(platform::TObject* Sender);
  void CheckforDuplicateRecipes1Click(platform::TObject* Sender);
  void Compare1Click(platform::TObject* Sender);
  void PKZIPacookbook1Click(platform::TObject* Sender);
  void Unzipacookbook1Click(platform::TObject* Sender);
  void ShoppingList1Click(platform::TObject* Sender);
  void ShopListEditClick(platform::TObject* Sender);
  void EditCouponList1Click(platform::TObject* Sender);
  void EditAisleTable1Click(platform::TObject* Sender);
  void Calender1Click(platform::TObject* Sender);
  void Contents1Click(platform::TObject* Sender);
  void TopicSearch1Click(platform::TObject* Sender);
  void Glossary1Click(platform::TObject* Sender);
  void About1Click(platform::TObject* Sender);

  // The record commands of the cookbook store, run from the keys and the menus.
  void EditRecipe();
  void AddRecipe();
  void DeleteRecipes();

  // Says on the status line that `command` is not available yet.
  void CommandNotBuilt(const std::string& command);
  // The list's font and colour and, with "Save Window Settings" on, the places of the
  // main window, the recipe editor, the shopping list and the meal planner into the
  // settings (on closing, and before Options > OK writes them).
  void SaveWindowPlace();

  // A command that works through every recipe met damage: says what `command` could not
  // do (and `done`, what it did all the same, when given) and offers the rebuild as the
  // list does (from the message loop, once the command's work is over).
  void ReportWalkDamage(const std::string& command, const std::string& done = "");

 private:
  class StoreHost : public storage::CookbookHost {
   public:
    explicit StoreHost(TBrowser& window) : window_(window) {}
    void ShowBookName(const std::string& path) override;
    void SetStatus(const std::string& text) override;
    void SetBusyCursor(bool busy) override;

   private:
    TBrowser& window_;
  };

  void BindEvents();
  void BindCommands();
  void FindControls();
  void ShowJumpText();
  void ShowKeyPanel();
  void SyncTabToKey(const std::string& key);
  void NoteIndexDamage();
  bool RowLeadsToItsRecipe(const storage::RowRec& RR) const;
  // Closes the cookbook and shuts the engine down when the window started them.
  void ShutDownCookbook();

  std::string jump_;
  bool tabSync_ = true;
  bool shownOnce_ = false;
  bool startPosted_ = false;
  bool damageOfferPosted_ = false;
  bool damageOfferHeld_ = false;  // met while a dialog ran over the book
  bool engineStarted_ = false;
  bool tipShown_ = false;
  bool noBook_ = false;
  bool closed_ = false;  // FormClose ran
  // A record command's menu item or button as it was before the commands were held.
  struct HeldCommand {
    platform::TMenuItem* Item = nullptr;
    platform::TControl* Control = nullptr;
    bool Enabled = false;
    std::string ShortCut;
  };
  std::vector<HeldCommand> held_;
  int holdDepth_ = 0;
  // Turns what needs a cookbook on or off (while the record commands are held, their
  // state to come back to).
  void SetBookOpen(bool open);
  // True when the key's command is on (its menu item enabled).
  bool CommandOn(const char* item) const;
  StoreHost host_{*this};
  storage::CookbookHost* previousHost_ = nullptr;
};

// The window's form global (set while it exists).
TBrowser* Browser();

}  // namespace app
