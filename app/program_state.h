// The program-wide state of the main window and the settings that the other parts read
// by name: the live settings, the key to return to, the tip number, the lists loaded at
// start-up and the flags the commands raise while they work. The open cookbook's own
// state (fileblock, sort key, marks, names) is the cookbook store's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/settings.h"

namespace app {

// The settings in force; the configuration editor shows and changes them.
extern AppSettings Options;
// The sort key a command that reopens the cookbook returns to (1..3).
extern int16_t ReturnKeyNr;
// The tip to show next (1-based); 0 after the tips file could not be opened.
extern int32_t TipNumber;
// The folder the main window's open-cookbook and unzip dialogs start in.
extern std::string CookbookDialogFolder;

// The recipe editor's category and yield choices ("VELL16.CAT", "SERVINGS.LST" or the
// built-in lists).
extern std::vector<std::string> CategoryList;
extern std::vector<std::string> YieldList;

// Flags that the main window's commands hold while they run (read by the nutrition and
// shopping parts).
extern bool ShopListStepping;
extern bool NoRecipeLink;
extern bool SuppressNutrientLookup;
// Set once the person was told that the settings file cannot be written (told once a run).
extern bool SettingsFailureTold;
// Set once the person was told that the data folder cannot be written (told once a run).
extern bool DataFolderFailureTold;

// The U.S.-measures flag, the subtitle and the other mirrors read by printing.
inline bool USMeasures() { return Options.MeasurementSystem == 0; }
inline int16_t InitialSortKey() {
  return int16_t(Options.InitialOrder >= 0 && Options.InitialOrder <= 2 ? Options.InitialOrder + 1 : 1);
}

// Puts every value above back to its start value (tests).
void ResetProgramState();

}  // namespace app
