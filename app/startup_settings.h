// What the configuration editor does when it is made and when it saves: reads every
// setting into the live settings, fills the recipe editor's category and yield lists,
// reads the tip number and settles the start cookbook's path; and writes them back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/settings.h"

namespace app {

inline constexpr const char* kCategoryFile = "VELL16.CAT";
inline constexpr const char* kYieldFile = "SERVINGS.LST";
extern const std::vector<std::string> kBuiltInCategories;
extern const std::vector<std::string> kBuiltInYields;

// Whether the first program argument names the cookbook: it is there and is no option
// (does not begin with "-"; a path may hold a "-").
bool CookbookArgument(const std::vector<std::string>& args);

// The start cookbook: the first program argument when CookbookArgument, else `configured` (the CookBook setting). A blank name gives "BOOK1.RWZ"; a name
// without a folder gets the data folder in front. When no file of that name exists (also
// tried with ".RWZ" and ".ZIP" for its extension) the user picks one; cancelling gives
// "BOOK1.RWZ" in the data folder. The default "BOOK1.RWZ" of the data folder missing on
// a first start is kept without asking: opening it offers to create it. Sets CookbookDialogFolder. The result keeps the text
// as settled (not the extension that was found).
std::string SettleCookbookPath(const std::vector<std::string>& args, const std::string& configured);

// Everything the editor's creation does, into Options, CategoryList, YieldList,
// TipNumber, the store's CookbookPath, SortKeyNr, ReturnKeyNr and zip settings.
// `args` are the program's arguments without the program name.
void LoadSettings(const std::vector<std::string>& args);
// Writes Options (with the store's CookbookPath as CookBook unless the user set another
// default) to "BRIMVALE.INI"; false when the file could not be written, which is then told
// (TellSettingsNotSaved).
bool SaveSettings();
// Says that the settings file cannot be written, naming it and the system's reason for
// `error` (a Windows error number); only the first time in a run.
void TellSettingsNotSaved(uint32_t error);

// Copies the zip settings into the cookbook store.
void ApplyZipSettings();

}  // namespace app
