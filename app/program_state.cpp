// The program-wide state (see program_state.h).
#include "app/program_state.h"

namespace app {

AppSettings Options;
int16_t ReturnKeyNr = 1;
int32_t TipNumber = 1;
std::string CookbookDialogFolder;
std::vector<std::string> CategoryList;
std::vector<std::string> YieldList;
bool ShopListStepping = false;
bool NoRecipeLink = false;
bool SuppressNutrientLookup = false;
bool SettingsFailureTold = false;
bool DataFolderFailureTold = false;

// Each value goes back to the start it is defined with above, and Options becomes a default-built
// AppSettings, so a test that ran a command starts the next one from the same state as a fresh
// run.
void ResetProgramState() {
  Options = AppSettings{};
  ReturnKeyNr = 1;
  TipNumber = 1;
  CookbookDialogFolder.clear();
  CategoryList.clear();
  YieldList.clear();
  ShopListStepping = false;
  NoRecipeLink = false;
  SuppressNutrientLookup = false;
  SettingsFailureTold = false;
  DataFolderFailureTold = false;
}

}  // namespace app
