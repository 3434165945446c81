// The main window's commands on whole cookbooks: creating, opening, saving under a new
// name, deleting, the information file, comparing, packing and unpacking as ZIP,
// rebuilding and marking every recipe.
//
// The window never runs without an open cookbook: a command that closes the cookbook and
// cannot open the one asked for opens the previous one again, and ends the program only
// when that fails too. While the cookbook is closed the list holds no browse list, so
// nothing reads the closed fileblock.
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "app/cookbook_files.h"
#include "app/planning_links.h"
#include "app/program_state.h"
#include "app/ui/browser.h"
#include "app/ui/cookbook_links.h"
#include "app/ui/search_links.h"
#include "controls/browser/fvc_browser.h"
#include "platform/base/dialogs.h"
#include "platform/base/folders.h"
#include "platform/base/paths.h"
#include "platform/base/winfile.h"
#include "platform/ui/dialog_components.h"
#include "platform/ui/forms.h"
#include "storage/cookbook/cookbook_open.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/engine/isam.h"
#include "storage/util/shortstring.h"

namespace app {

using namespace platform;
using storage::CookbookPath;

namespace {

constexpr size_t kPathMax = 255;
constexpr size_t kCompareNameMax = 192;
constexpr const char* kOpenTitle = "Open which Cookbook?";
// The open dialog's own filter (the layout's). A "(USDA.RWZ)" pattern beside the others
// would make the window layer's dialog read the whole filter as names and hide every
// cookbook, so the nutrient database is refused when chosen instead.
constexpr const char* kOpenFilter = "Cookbooks|*.RWZ;*.ZIP";
constexpr const char* kCompareTitle = "Compare recipes with which other cookbook?";
constexpr const char* kCompareFilter = "Cookbooks|*.RWZ";
constexpr const char* kCompareFile = "COMPARE.OUT";

constexpr const char* kNewReopenFailed = "Unable to reopen previous cookbook, try restartring.";
constexpr const char* kOverwriteBook = "Overwrite existing cookbook?";
constexpr const char* kEraseAdvice = ".Try erasing it manually and then trying again.";
constexpr const char* kImportQuestion = "Do you want to import recipes into the new cookbook?";
constexpr const char* kOverwriteFile = "Overwrite existing file?";
constexpr const char* kSaving = "Saving...";
constexpr const char* kIndexNotSaved = "Unable to save index file...";
constexpr const char* kNoCookbook =
    "Brimvale won't run without a cookbook file open.\r"
    "Restart it to create a new file or to specify an existing file to open.";
constexpr const char* kDeleteFailed =
    "Unable to delete the cookbook file(s).\rManually check for and delete the following file(s):\r";
constexpr const char* kTooManyToMark = "Too many recipes to mark, maximum is ";
constexpr const char* kRebuildOnNetwork = "Rebuild not supported in a network environment.";
constexpr const char* kRebuildQuestion = "Pack the database and rebuild the Index file?";
constexpr const char* kRebuildFailed = "Unable to re-build the database.";
constexpr const char* kRebuildReopenFailed = "Unable to reopen the database.";
constexpr const char* kRebuilt = "Database rebuilt and re-keyed.";
constexpr const char* kZipReopenFailed = "Unable to reopen the cookbook, try restarting...";
constexpr const char* kUnzipReopenFailed = "Unable to open previous cookbook, try restarting...";

void Say(const std::string& text, MessageKind kind = MessageKind::Information) {
  Dialogs().MessageBox(text, "", kind, MessageButtons::OK);
}
bool Ask(const std::string& text) {
  return Dialogs().MessageBox(text, "", MessageKind::Confirmation, MessageButtons::YesNo) == DialogResult::Yes;
}
void EndProgram() { Application().Terminate(); }
bool Blank(const std::string& name) { return storage::TrimBlanks(name).empty(); }

// The open cookbook's data file as it was opened.
std::string BookFile() { return storage::ResolveCookbookName(CookbookPath); }
std::string FolderOfBook() { return ExtractFolder(BookFile()); }
std::string ReopenFailure(const std::string& path) { return "Unable to reopen " + path + ", try restarting..."; }

void ClearAllMarks(TBrowser& w) {
  storage::MarkTable.fill(0);
  storage::MarkCount = 0;
  w.Panel5->SetCaption("");
}

// Closes the cookbook, the list letting go of it first. False (and said) when the engine
// could not close it; a failure to pack it only is said.
bool CloseBook(TBrowser& w) {
  if (w.NoBookOpen()) return true;
  w.FvcBrowser1->AttachBrowseList(nullptr);
  try {
    storage::CloseCookbook();
  } catch (const storage::ECookbookNotClosed& e) {
    Say(e.what(), MessageKind::Error);
    return false;
  } catch (const std::exception& e) {
    Say(e.what(), MessageKind::Error);
  }
  return true;
}

// Opens CookbookPath as a command does (an unpacking failure ends the open without
// falling back to the default cookbook) and lists it; false when nothing was opened.
bool OpenBook(TBrowser& w) {
  struct QuietFlags {
    QuietFlags() { storage::QuietOpen = true; }
    ~QuietFlags() {
      storage::QuietOpen = false;
      storage::CreateWithoutAsking = false;
    }
  } quiet;
  storage::OpenOutcome outcome = storage::OpenOutcome::Abandoned;
  try {
    outcome = storage::OpenCookbook();
  } catch (const std::exception& e) {
    Say(e.what(), MessageKind::Error);
  }
  // Declining every offer leaves the cookbook that was open before (or none) in place.
  if (outcome != storage::OpenOutcome::Opened || storage::CookbookFileBlock == nullptr) return false;
  w.BookOpenedAgain();
  w.RefreshBrowser();
  return true;
}

// Opens `path` again after a command could not open another cookbook; when that fails
// too, `failure` is said and the program ends.
void ReopenOrEnd(TBrowser& w, const std::string& path, const std::string& failure) {
  if (Application().Terminated() || w.NoBookOpen()) return;  // none was open before
  CookbookPath = path;
  if (OpenBook(w) || Application().Terminated()) return;
  Say(failure, MessageKind::Warning);
  EndProgram();
}

// The window turned to the cookbook `path` before it is opened: marks cleared, the key
// to return to, the filter off.
void PrepareSwitch(TBrowser& w, const std::string& path) {
  ClearAllMarks(w);
  CookbookPath = path.substr(0, kPathMax);
  storage::SortKeyNr = ReturnKeyNr >= 1 && ReturnKeyNr <= 3 ? ReturnKeyNr : 1;
  w.FilterOff->Hide();
}

// Runs an open dialog from the folder the cookbook dialogs start in; the folder follows
// the chosen file. False when cancelled.
bool PickFile(TOpenDialog& dialog, std::string& chosen) {
  dialog.InitialDir = CookbookDialogFolder;
  if (!dialog.Execute()) return false;
  chosen = dialog.FileName;
  if (!ExtractFolder(chosen).empty()) {
    CookbookDialogFolder = ExtractFolder(chosen) + "/";
    dialog.InitialDir = CookbookDialogFolder;
  }
  return true;
}

// Says why `name` (a folder or a person's other file) is never opened or written as a
// cookbook; false when it may be.
bool RefusedAsCookbook(const std::string& name) {
  const std::string refusal = storage::NotACookbookText(name);
  if (!refusal.empty()) Say(refusal, MessageKind::Error);
  return !refusal.empty();
}

// The same for a name a cookbook is to be written under. A folder there is left to the
// erase or copy, which fail on it and say so.
bool RefusedAsNewCookbook(const std::string& name) {
  return !IsFolder(storage::ResolveCookbookName(name)) && RefusedAsCookbook(name);
}

// Erases the files of the cookbook about to be replaced by a new one, stopping at the
// first that cannot be erased (said); false then.
bool EraseForNewBook(const CookbookFiles& files) {
  for (const std::string& name : files.All()) {
    if (!FileExists(name) || FileDelete(name)) continue;
    Say("Unable to erase " + name + "\r" + kEraseAdvice, MessageKind::Warning);
    return false;
  }
  return true;
}

std::string Joined(const std::vector<std::string>& names, const char* separator) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : separator) + name;
  return text;
}

// Packs the cookbook `path` when its close would have (a failure is said).
void PackAsOnClose(const std::string& path) {
  try {
    storage::ZipCookbook(path);
  } catch (const std::exception& e) {
    Say(e.what(), MessageKind::Error);
  }
}

// Packs the copy `path` into its archive whatever changed.
void PackCopy(const std::string& path) {
  storage::ForceZip = true;
  PackAsOnClose(path);
  storage::ForceZip = false;
}

}  // namespace

CookbookLinks& TheCookbookLinks() {
  static CookbookLinks links;
  return links;
}

void TBrowser::Open1Click(TObject*) {
  std::string chosen;
  if (!PickFile(*Find<TOpenDialog>("OpenBook"), chosen)) return;
  if (IsNutrientDatabase(chosen)) {
    Say(storage::kNutrientTableRefused);
    return;
  }
  if (Blank(chosen) || (!NoBookOpen() && SameFile(storage::ResolveCookbookName(chosen), BookFile()))) return;
  if (RefusedAsCookbook(chosen)) return;
  const std::string previous = CookbookPath;
  if (!CloseBook(*this)) {
    ReopenOrEnd(*this, previous, ReopenFailure(previous));
    return;
  }
  PrepareSwitch(*this, chosen);
  if (!OpenBook(*this)) ReopenOrEnd(*this, previous, ReopenFailure(previous));
  SetBrowserHeader();
}

void TBrowser::New1Click(TObject*) {
  const std::string previous = CookbookPath;
  TSaveDialog& dialog = *Find<TSaveDialog>("SaveDialog1");
  dialog.InitialDir = FolderOfBook();
  if (!CloseBook(*this)) {
    ReopenOrEnd(*this, previous, kNewReopenFailed);
    return;
  }
  // Cancelled or blank: the previous cookbook comes back (the window needs one open).
  if (!dialog.Execute() || Blank(dialog.FileName)) {
    ReopenOrEnd(*this, previous, kNewReopenFailed);
    return;
  }
  const std::string name = CookbookDataName(dialog.FileName);
  // Erasing the nutrient database's files to make a cookbook of them would lose it.
  if (IsNutrientDatabase(name)) {
    Say(storage::kNutrientTableRefused);
    ReopenOrEnd(*this, previous, kNewReopenFailed);
    return;
  }
  if (RefusedAsNewCookbook(name)) {
    ReopenOrEnd(*this, previous, kNewReopenFailed);
    return;
  }
  const CookbookFiles files = FilesOfCookbook(storage::ResolveCookbookName(name));
  if (FileExists(files.Data) || FileExists(files.Archive)) {
    if (!Ask(kOverwriteBook) || !EraseForNewBook(files)) {
      ReopenOrEnd(*this, previous, kNewReopenFailed);
      return;
    }
  }
  PrepareSwitch(*this, name);
  storage::CreateWithoutAsking = true;
  if (!OpenBook(*this)) {
    ReopenOrEnd(*this, previous, kNewReopenFailed);
    return;
  }
  if (Ask(kImportQuestion)) Import1Click(this);
}

void TBrowser::SaveAsButtonClick(TObject*) {
  TSaveDialog& dialog = *Find<TSaveDialog>("SaveAs");
  dialog.InitialDir = FolderOfBook();
  if (!dialog.Execute() || Blank(dialog.FileName)) return;
  const std::string target = CookbookDataName(dialog.FileName).substr(0, kPathMax);
  // A copy over the nutrient database would lose it.
  if (IsNutrientDatabase(target)) {
    Say(storage::kNutrientTableRefused);
    return;
  }
  if (RefusedAsNewCookbook(target)) return;
  const std::string targetFile = storage::ResolveCookbookName(target);
  const std::string source = BookFile();
  // Copying a cookbook over itself would destroy it.
  if (CookbooksShareFiles(targetFile, source)) {
    Say(target + " is the open cookbook or one of its files.\rChoose another name to save it under.",
        MessageKind::Warning);
    return;
  }
  if (FileExists(targetFile) && !Ask(kOverwriteFile)) return;
  const std::string previous = CookbookPath;
  // The loose files stay for the copy; the cookbook is packed afterwards as its close would.
  storage::NoRezip = true;
  const bool closed = CloseBook(*this);
  storage::NoRezip = false;
  if (!closed) {
    ReopenOrEnd(*this, previous, ReopenFailure(previous));
    return;
  }
  SetStatusText(kSaving);
  const CopyResult copy = CopyCookbook(source, targetFile);
  SetStatusText("");
  PackAsOnClose(previous);
  if (!copy.Ok) {
    if (copy.FailedFile == FilesOfCookbook(targetFile).Index) Say(kIndexNotSaved, MessageKind::Error);
    else storage::ShowSystemError(copy.Error);
    ReopenOrEnd(*this, previous, ReopenFailure(previous));
    return;
  }
  if (Options.ZipOnExit || Options.ZipOnly) PackCopy(target);
  CookbookPath = target;
  if (!OpenBook(*this)) ReopenOrEnd(*this, previous, ReopenFailure(previous));
}

void TBrowser::DeleteButtonClick(TObject*) {
  const std::string doomed = CookbookPath;
  if (!Ask("Delete this cookbook (" + doomed + ")?")) return;
  const CookbookFiles files = FilesOfCookbook(BookFile());
  if (!CloseBook(*this)) {
    ReopenOrEnd(*this, doomed, ReopenFailure(doomed));
    return;
  }
  const bool withArchive = FileExists(files.Archive) && Ask("Delete " + files.Archive + " too?");
  std::string chosen;
  PickFile(*Find<TOpenDialog>("OpenBook"), chosen);
  if (IsNutrientDatabase(chosen)) {
    Say(storage::kNutrientTableRefused);
    chosen.clear();
  }
  // Choosing the cookbook being deleted keeps it: its files are not erased under it.
  const bool keep = !Blank(chosen) && CookbooksShareFiles(storage::ResolveCookbookName(chosen), files.Data);
  if (keep) {
    Say(chosen + " is the cookbook being deleted.\rIt stays open and is not deleted.");
    chosen = doomed;
  }
  if (!Blank(chosen)) PrepareSwitch(*this, chosen);
  if (Blank(chosen) || !OpenBook(*this)) {
    if (!Application().Terminated()) {
      Say(kNoCookbook, MessageKind::Warning);
      EndProgram();
    }
    return;
  }
  if (keep) return;
  std::vector<std::string> names = {files.Data, files.Index, files.Info};
  if (withArchive) names.push_back(files.Archive);
  const std::vector<std::string> failed = EraseFiles(names);
  if (!failed.empty()) Say(kDeleteFailed + Joined(failed, "\r"), MessageKind::Warning);
}

void TBrowser::CookbookInfo1Click(TObject*) {
  if (!TheCookbookLinks().ShowCookbookInfo) {
    CommandNotBuilt("Cookbook Info");
    return;
  }
  if (!TheCookbookLinks().ShowCookbookInfo()) return;
  // The third key's heading may have changed.
  SetBrowserHeader();
  if (FvcBrowser1->Ready()) FvcBrowser1RowChanged(this);
}

void TBrowser::MarkAll1Click(TObject*) {
  if (!FvcBrowser1->Ready()) return;
  if (storage::BTUsedKeys(storage::CookbookFileBlock, 1) > storage::kMaxMarks) {
    Say(kTooManyToMark + std::to_string(storage::kMaxMarks));
    return;
  }
  std::vector<int32_t> refs;
  if (!CollectRefs(storage::CookbookFileBlock, 1, storage::kMaxMarks, refs)) {
    ReportWalkDamage("Mark All");
    return;
  }
  storage::MarkTable.fill(0);
  std::copy(refs.begin(), refs.end(), storage::MarkTable.begin());
  storage::MarkCount = int(refs.size());
  FvcBrowser1->RefreshPage();
  FvcBrowser1RowChanged(this);
}

void TBrowser::Rebuild1Click(TObject*) {
  if (storage::IsamNetActive()) {
    Say(kRebuildOnNetwork);
    return;
  }
  if (Ask(kRebuildQuestion) && RebuildBook()) Say(kRebuilt);
}

bool TBrowser::RebuildBook() {
  TurnFilterOff();
  if (Planning().ClearMealPlan) Planning().ClearMealPlan();
  ClearAllMarks(*this);
  const std::string path = CookbookPath;
  if (!CloseBook(*this)) {
    ReopenOrEnd(*this, path, kRebuildReopenFailed);
    return false;
  }
  if (!storage::RebuildCookbook()) {
    Say(kRebuildFailed, MessageKind::Error);
    if (storage::OpenCookbook() != storage::OpenOutcome::Opened) {
      EndProgram();
      return false;
    }
    RefreshBrowser();
    return false;
  }
  // The close and first-show steps again: the engine restarts over the rebuilt files.
  storage::BookChanged = true;
  try {
    ShutDownCookbook();
  } catch (const std::exception& e) {
    Say(e.what(), MessageKind::Error);
  }
  bool declined = false;
  if (!StartCookbook(declined)) {
    if (declined) {
      ShowNoBook();
    } else if (!Application().Terminated()) {
      Say(kRebuildReopenFailed, MessageKind::Warning);
      EndProgram();
    }
    return false;
  }
  RefreshBrowser();
  return true;
}

void TBrowser::Compare1Click(TObject*) {
  TOpenDialog& dialog = *Find<TOpenDialog>("OpenBook");
  dialog.Title = kCompareTitle;
  dialog.Filter = kCompareFilter;
  std::string chosen;
  const bool picked = PickFile(dialog, chosen);
  dialog.Title = kOpenTitle;
  dialog.Filter = kOpenFilter;
  if (!picked || Blank(chosen) || storage::CookbookFileBlock == nullptr) return;
  const std::string other = chosen.substr(0, kCompareNameMax);
  const std::string output = DataDir() + kCompareFile;
  switch (WriteCookbookComparison(storage::CookbookFileBlock, CookbookPath, storage::ResolveCookbookName(other),
                                  output)) {
    case CompareOutcome::OtherNotOpened: Say("Unable to open " + other + "\r for compare."); return;
    case CompareOutcome::OutputNotCreated: Say("Unable to open output file " + output + "."); return;
    case CompareOutcome::OutputNotWritten: Say("Unable to write " + output + ".", MessageKind::Error); return;
    case CompareOutcome::Written: break;
  }
  if (FvcBrowser1->Ready()) FvcBrowser1->RefreshPage();
  if (TheSearchLinks().ShowTextFile) TheSearchLinks().ShowTextFile(kCompareFile);
  else CommandNotBuilt("Compare results");
}

void TBrowser::PKZIPacookbook1Click(TObject*) {
  if (Dialogs().MessageBox("This will ZIP the current cookbook (" + CookbookPath + "), OK?", "",
                           MessageKind::Confirmation, MessageButtons::OKCancel) != DialogResult::OK)
    return;
  const std::string path = CookbookPath;
  // Packed by the close whatever changed; opened again whether or not that worked.
  storage::ForceZip = true;
  CloseBook(*this);
  storage::ForceZip = false;
  ReopenOrEnd(*this, path, kZipReopenFailed);
}

void TBrowser::Unzipacookbook1Click(TObject*) {
  std::string chosen;
  if (!PickFile(*Find<TOpenDialog>("unzip"), chosen) || Blank(chosen)) return;
  const std::string previous = CookbookPath;
  if (!CloseBook(*this)) {
    ReopenOrEnd(*this, previous, kUnzipReopenFailed);
    return;
  }
  // Marks and the filter belong to the cookbook that was open.
  PrepareSwitch(*this, chosen);
  if (!OpenBook(*this)) ReopenOrEnd(*this, previous, kUnzipReopenFailed);
}

}  // namespace app
