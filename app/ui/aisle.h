// The store aisle editor: the aisle and store data (planning/aisle_grid.h) in a plain
// string grid, with the store, sort and row commands, written back to the shared aisle
// list and "aisle.lst" on "&OK" or "Save".
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/ui/trace_form.h"
#include "planning/aisle_grid.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"

namespace app {

class TAisleEditor : public TTraceForm {
 public:
  explicit TAisleEditor(platform::TComponent* owner);

  platform::TLabel* Label1;
  platform::TStringGrid* aisle;
  platform::TButton* OKBtn;
  platform::TButton* CancelBtn;
  platform::TMainMenu* MainMenu1;
  platform::TPopupMenu* PopupMenu1;

  // Loads the grid from the shared aisle list when the editor is shown.
  void FormShow(platform::TObject* Sender);
  void FormCloseQuery(platform::TObject* Sender, bool& CanClose);
  // Stores the grid into the shared list and writes "aisle.lst"; "&OK" closes afterwards.
  void OKBtnClick(platform::TObject* Sender);
  void Save1Click(platform::TObject* Sender);
  void Exit1Click(platform::TObject* Sender);
  void AddStore1Click(platform::TObject* Sender);
  void DeleteStore1Click(platform::TObject* Sender);
  void RenameStore1Click(platform::TObject* Sender);
  void Sortclick1(platform::TObject* Sender);
  void InsertIngredientLine1Click(platform::TObject* Sender);
  void DeleteIngredientLine1Click(platform::TObject* Sender);
  void Help1Click(platform::TObject* Sender);
  void aisleKeyDown(platform::TObject* Sender, uint16_t& Key, platform::TShiftState Shift);
  void aisleSetEditText(platform::TObject* Sender, int ACol, int ARow, const std::string& Value);

  bool EditorChanged = false;
  std::function<void(const std::string& topic)> ShowHelp;
  const planning::AisleGrid& Grid() const { return grid_; }

 private:
  // The string grid shows the aisle grid again.
  void ShowGrid();
  bool StoreAndWrite();
  void Changed(bool changed);

  planning::AisleGrid grid_;
  bool filling_ = false;  // the string grid is being filled: its cell changes are no edits
};

}  // namespace app
