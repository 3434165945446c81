// Loading and saving the settings at start-up and on request (see startup_settings.h).
#include "app/startup_settings.h"

#include <exception>

#include "app/program_state.h"
#include "app/startup_folders.h"
#include "app/tips.h"
#include "platform/base/codepage.h"
#include "platform/base/dialogs.h"
#include "platform/base/folders.h"
#include "platform/base/paths.h"
#include "platform/base/textlines.h"
#include "platform/base/winfile.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/util/shortstring.h"

namespace app {

// Used when VELL16.CAT cannot be read.
const std::vector<std::string> kBuiltInCategories = {
    "Appetizer",   "Beverage",    "Bread",         "Breakfast", "Cake/Frosting", "Candy/Nut",
    "Canning",     "Casserole",   "Cookies",       "Dessert",   "Egg/Cheese",    "Fruit",
    "Game",        "Jam/Preserves", "Main Dish",   "Meat",      "Pasta/Rice",    "Pie/Pastry",
    "Poultry",     "Salad/Dressing", "Sandwich",   "Sauce/Gravy", "Seafood",     "Seasoning",
    "Soup",        "Stuffing",    "Vegetable"};
// Used when SERVINGS.LST cannot be read.
const std::vector<std::string> kBuiltInYields = {"Servings", "Pies",  "Loaves", "Cakes",
                                                 "Dozen",    "Pizzas", "Muffins"};

namespace {

constexpr const char* kDefaultBook = "BOOK1.RWZ";
// Caps a cookbook path taken from the arguments or from the file dialog.
constexpr size_t kPathMax = 255;
constexpr size_t kExtensionMax = 3;

bool HasFolder(const std::string& name) {
  return name.find('\\') != std::string::npos || name.find('/') != std::string::npos;
}

// The name with its extension (the '.' and up to three characters after it) cut.
std::string WithoutExtension(const std::string& name) {
  // Only the last dot counts, and only when it lies after the last separator. "A.B/BOOK" stays as
  // it is, "BOOK1.RWZ" gives "BOOK1", and "BOOK." gives "BOOK".
  const size_t dot = name.rfind('.');
  const size_t sep = name.find_last_of("\\/");
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return name;
  // An extension longer than three characters is kept as part of the name, so "NOTES.TEXT" is
  // unchanged.
  if (name.size() - dot - 1 > kExtensionMax) return name;
  return name.substr(0, dot);
}

// The file that stands for the cookbook `name`: the name as given, else with ".RWZ" /
// ".ZIP" for its extension (appended when it has none); empty when none is there.
std::string FoundCookbookFile(const std::string& name) {
  // "BOOK2" tries "BOOK2.RWZ" and then "BOOK2.ZIP"; "BOOK2.DAT" is replaced the same way.
  if (platform::FileExists(name)) return name;
  const std::string base = WithoutExtension(name);
  for (const char* extension : {".RWZ", ".ZIP"})
    if (platform::FileExists(base + extension)) return base + extension;
  return {};
}

bool EndsWithNoCase(const std::string& text, const std::string& tail) {
  // Only `text` is upper-cased, so `tail` must be passed in upper case.
  return text.size() >= tail.size() &&
         platform::AnsiUpperCase(text.substr(text.size() - tail.size())) == tail;
}

// A cookbook is a data file (".RWZ") or an archive of one (".ZIP"). A folder or any other
// file named as the cookbook is refused with a message, before opening could take it for
// a missing book and offer to create one over it.
bool TakenAsCookbook(const std::string& path, const std::string& found) {
  // The folder test comes first, because a folder named "X.RWZ" would pass the extension test.
  if (platform::IsFolder(found)) {
    platform::Dialogs().MessageBox(path + " is a folder, not a cookbook.", "", platform::MessageKind::Error,
                                   platform::MessageButtons::OK);
    return false;
  }
  // The file that was found is checked, not `path`, since only it carries the extension that
  // exists.
  if (EndsWithNoCase(found, ".RWZ") || EndsWithNoCase(found, ".ZIP")) return true;
  platform::Dialogs().MessageBox(path + " is not a cookbook.", "", platform::MessageKind::Error,
                                 platform::MessageButtons::OK);
  return false;
}

std::vector<std::string> ReadListFile(const std::string& name, bool& found) {
  found = false;
  if (!platform::FileExists(name)) return {};
  const int h = platform::FileOpen(name, platform::FileAccess::ReadOnly, platform::FileShare::Shared);
  if (h < 0) return {};
  // A negative size gives an empty buffer.
  std::string bytes(size_t(std::max<int64_t>(0, platform::FileSize(h))), '\0');
  size_t done = 0;
  // `found` is true only when the read succeeded, also for an empty file; a short read keeps the
  // bytes it got.
  found = platform::FileRead(h, bytes.data(), bytes.size(), &done);
  platform::FileClose(h);
  bytes.resize(done);
  return platform::SplitTextLines(bytes);
}

std::vector<std::string> LoadChoiceList(const char* file, const std::vector<std::string>& builtIn,
                                        const char* notice) {
  bool found = false;
  std::vector<std::string> lines = ReadListFile(platform::DataDir() + file, found);
  // A readable empty file gives an empty list, not the built-in one.
  if (found) return lines;
  platform::Dialogs().MessageBox(notice, "", platform::MessageKind::Information,
                                 platform::MessageButtons::OK);
  return builtIn;
}

}  // namespace

bool CookbookArgument(const std::vector<std::string>& args) {
  // An empty first argument does not name a cookbook either.
  return !args.empty() && !args.front().empty() && args.front().front() != '-';
}

std::string SettleCookbookPath(const std::vector<std::string>& args, const std::string& configured) {
  std::string path;
  if (CookbookArgument(args))
    path = args.front().substr(0, kPathMax);
  else
    path = configured;
  const std::string dataDir = platform::DataDir();
  // A blank name returns the bare "BOOK1.RWZ" without the data folder and without any check that
  // it exists.
  if (storage::TrimBlanks(path).empty()) {
    CookbookDialogFolder = dataDir;
    return kDefaultBook;
  }
  // "MY.RWZ" becomes the data folder followed by "MY.RWZ"; DataDir is joined without adding a
  // separator.
  if (!HasFolder(path)) path = dataDir + path;
  const std::string found = FoundCookbookFile(path);
  // A name that was found but refused (its message already shown) falls through to the choice
  // below. An accepted name returns the text as settled, so "BOOK2" is returned even though
  // "BOOK2.RWZ" is the file.
  if (!found.empty() && TakenAsCookbook(path, found)) {
    CookbookDialogFolder = platform::ExtractFolder(path) + "/";
    return path;
  }
  CookbookDialogFolder = dataDir;
  // The default cookbook on a first start: opening it offers to create it.
  if (!CookbookArgument(args) && platform::ExtractName(path) == kDefaultBook &&
      platform::ExtractFolder(path) + "/" == dataDir)
    return path;
  platform::FileDialogOptions options;
  options.title = "Default Cookbook?";
  options.filter = "Cookbooks|*.RWZ;*.ZIP";
  options.initialDir = dataDir;
  const std::optional<std::string> chosen = platform::Dialogs().OpenFile(options);
  // The chosen file is not passed through TakenAsCookbook.
  if (chosen && !chosen->empty()) return chosen->substr(0, kPathMax);
  return dataDir + kDefaultBook;
}

void ApplyZipSettings() {
  storage::ZipSettings.ZipOnClose = Options.ZipOnExit;
  storage::ZipSettings.ZipOnly = Options.ZipOnly;
}

void LoadSettings(const std::vector<std::string>& args) {
  // The lists are loaded outside the try, so their failures are not caught by its fall-backs.
  const platform::TIniFile ini(kSettingsFile);
  CategoryList = LoadChoiceList(kCategoryFile, kBuiltInCategories, "Using default Category list...");
  YieldList = LoadChoiceList(kYieldFile, kBuiltInYields, "Using default Yield list...");
  try {
    Options = ReadSettings(ini);
    // The settled path is stored back as CookBook, so that a later save writes the path actually
    // opened.
    storage::CookbookPath = SettleCookbookPath(args, Options.CookBook);
    Options.CookBook = storage::CookbookPath;
    // The tip number is read only when tips are on; otherwise TipNumber keeps its value.
    if (Options.TipsOn) TipNumber = LoadTipNumber();
  } catch (const std::exception&) {
    // Reading stops; the safe fall-backs apply.
    const bool fromArgument = CookbookArgument(args);
    std::string path = fromArgument ? args.front().substr(0, kPathMax) : kDefaultBook;
    if (!HasFolder(path)) path = platform::DataDir() + path;
    storage::CookbookPath = path;
    Options.MeasurementSystem = 0;
    Options.Cvt2Gals = Options.Cvt2Can10 = false;
    Options.FontSaved[kBrowserFont] = false;
    Options.ZipOnExit = Options.ZipOnly = Options.AutoSave = Options.SaveWindow = false;
    Options.UseTabs = false;
    Options.SubTitle.clear();
    Options.Borders = true;
    Options.InitialOrder = 0;
  }
  // This runs after either branch, so the sort key always follows the final InitialOrder.
  storage::SortKeyNr = InitialSortKey();
  ReturnKeyNr = storage::SortKeyNr;
  ApplyZipSettings();
}

bool SaveSettings() {
  platform::TIniFile ini(kSettingsFile);
  // The changes are made on a copy, so Options keeps its InitialOrder and gets back only the
  // trimmed subtitle.
  AppSettings s = Options;
  s.SubTitle = storage::TrimBlanks(s.SubTitle).substr(0, 80);
  // The sort key is kept as one less than its number: a ReturnKeyNr of 3 is written as
  // InitialOrder 2.
  s.InitialOrder = ReturnKeyNr - 1;
  Options.SubTitle = s.SubTitle;
  if (WriteSettings(ini, s)) return true;
  // GetLastError is read at once, before any other call can replace the error.
  TellSettingsNotSaved(platform::GetLastError());
  return false;
}

void TellSettingsNotSaved(uint32_t error) {
  // SettingsFailureTold makes the warning show once per run.
  if (SettingsFailureTold) return;
  SettingsFailureTold = true;
  const std::string file = platform::Utf8ToCp1252(platform::SettingsFolder()) + "/" + kSettingsFile;
  platform::Dialogs().MessageBox("The settings cannot be saved: " + file + " cannot be written" +
                                     ErrorCauseEnding(error) + "\rChanges made now last only until Brimvale ends.",
                                 "", platform::MessageKind::Warning, platform::MessageButtons::OK);
}

}  // namespace app
