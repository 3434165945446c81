// The main window's export and import commands.
//
// Export writes the marked recipes (or the highlighted one) to a file the person names,
// in the own letter-tagged form or as Meal-Master text, overwriting or appending.
// Import takes a text file of recipes, a saved mail holding one, or one file out of a
// ".ZIP"; a pre-scan makes sure the file holds a recipe format the importer knows
// before the importer runs with the main window as its host.
#include <optional>
#include <string>

#include "app/import_file.h"
#include "app/import_utf16.h"
#include "app/ui/browser.h"
#include "app/ui/browser_import_host.h"
#include "app/ui/chooserdlg.h"
#include "app/ui/mailer_link.h"
#include "app/ui/search_walk.h"
#include "app/ui/transfer_forms.h"
#include "controls/browser/fvc_browser.h"
#include "zip/ui/meter_control.h"
#include "platform/base/codepage.h"
#include "platform/base/dialogs.h"
#include "platform/base/paths.h"
#include "platform/base/winfile.h"
#include "platform/ui/dialog_components.h"
#include "platform/ui/menus.h"
#include "recipe/export/recipe_export.h"
#include "recipe/import/import_session.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/cookbook/recipe_record.h"
#include "storage/util/shortstring.h"

namespace app {

using namespace platform;

namespace {

constexpr const char* kOverwriteExport = "Overwrite existing file? (No will append)";
constexpr const char* kCannotOpenExport = "Unable to open export file!";
constexpr const char* kCannotWriteExport = "Unable to write the whole export file!";
constexpr const char* kAskExportMarked = "Export all marked recipes?";
constexpr const char* kAskExportCurrent = "Export current recipe?";
constexpr const char* kExported = "Exported ";

constexpr const char* kRejectFile = "REJECTED.TXT";
constexpr const char* kRenamedRejectExtension = ".REJ";
constexpr const char* kAskRenameReject =
    "You must rename REJECTED.TXT in order to import it.\rWould you like to rename it now?";
constexpr const char* kRenamed = "Rename successful.";
constexpr const char* kCannotRename = "Unable to rename, try renaming outside of\rBrimvale and then re-importing.";
constexpr const char* kNeedExtension = "Please enter a full filename (with an extension).";
constexpr const char* kZipExtension = ".ZIP";
constexpr const char* kChooserCaption = "Choose the file to unzip && import";
constexpr const char* kNoFileChosen = "No file chosen...";
constexpr const char* kUnzipping = "UnZipping import file...";
constexpr const char* kCannotUnzip = "Unable to unzip ";
constexpr const char* kEmptyArchive = " holds no file to import.";
constexpr const char* kCannotOpenImport =
    "Unable to open the import file.\rCheck to make sure it's not in\ruse by some other application.";
constexpr const char* kNoFormat = "No recognizable recipe formats in the import file.";
constexpr const char* kCannotDecodeMail = "Unable to decode the mail file ";

// Set while "Export Meal-Master Format" runs the export.
bool exportMealMaster = false;

void Say(const std::string& text, MessageKind kind = MessageKind::Information) {
  Dialogs().MessageBox(text, "", kind, MessageButtons::OK);
}
bool Ask(const std::string& text) {
  return Dialogs().MessageBox(text, "", MessageKind::Confirmation, MessageButtons::YesNo) == DialogResult::Yes;
}

std::string Extension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : AnsiUpperCase(name.substr(dot));
}

// Reads the highlighted recipe into `recipe`; its reference, 0 when there is none.
int32_t ReadHighlighted(TBrowser& w, storage::TRecipeRec& recipe) {
  return w.ReadHighlightedRecipe(recipe) ? w.FvcBrowser1->CurrentRef() : 0;
}

// The export file's name, and whether to append to it; nothing when the person stopped.
std::optional<std::pair<std::string, bool>> ChooseExportFile(TSaveDialog& dialog) {
  if (!dialog.Execute() || storage::TrimBlanks(dialog.FileName).empty()) return std::nullopt;
  bool append = false;
  if (FileExists(dialog.FileName)) {
    switch (Dialogs().MessageBox(kOverwriteExport, "", MessageKind::Confirmation, MessageButtons::YesNoCancel)) {
      case DialogResult::Yes: break;
      case DialogResult::No: append = true; break;
      default: return std::nullopt;
    }
  }
  return std::make_pair(dialog.FileName, append);
}

// ".REJ" in place of ".TXT", never over an existing file.
void RenameRejectFile(const std::string& name) {
  const std::string renamed = name.substr(0, name.size() - Extension(name).size()) + kRenamedRejectExtension;
  Say(FileMove(name, renamed) ? kRenamed : kCannotRename);
}

// Picks the archive's file to import (asking when it holds more than one) and takes it
// out; its name, or "" after saying why not.
std::string UnzipImportFile(TBrowser& w, const std::string& name, ImportArchive& archive) {
  if (const std::string error = archive.Open(name); !error.empty()) {
    Say(kCannotUnzip + name + "\r" + error, MessageKind::Error);
    return "";
  }
  const std::vector<std::string>& files = archive.Files();
  if (files.empty()) {
    Say(name + kEmptyArchive);
    return "";
  }
  size_t chosen = 0;
  if (files.size() > 1) {
    Tchooserdlg* chooser = ImportChooser();
    if (chooser == nullptr) {
      w.CommandNotBuilt("Import from a ZIP of several files");
      return "";
    }
    chooser->SetCaption(kChooserCaption);
    chooser->Label1->SetCaption("The archive");
    chooser->ingname->SetCaption(ExtractName(name));
    chooser->Label2->SetCaption("holds these files:");
    chooser->Label3->SetCaption("");
    chooser->SetChoices(files);  // the first ten
    chooser->BitBtn1->SetVisible(false);
    if (chooser->ShowModal() != mrOk || chooser->Chosen() == 0) {
      Say(kNoFileChosen);
      return "";
    }
    chosen = static_cast<size_t>(chooser->Chosen() - 1);
  }
  w.SetStatusText(kUnzipping);
  w.AbMeter->SetVisible(true);
  std::string error;
  const std::string extracted = archive.Extract(chosen, error);
  w.AbMeter->SetVisible(false);
  w.SetStatusText("");
  if (extracted.empty()) Say(kCannotUnzip + files[chosen] + "\r" + error, MessageKind::Error);
  return extracted;
}

// The pre-scan: the file to hand to the importer (a mail decoded first), or "" after
// saying why there is none.
std::string ScanForFormat(std::string name) {
  bool decoded = false;
  for (;;) {
    switch (ScanImportFile(name, !decoded)) {
      case ImportScan::Recognised: return name;
      case ImportScan::CannotOpen: Say(kCannotOpenImport); return "";
      case ImportScan::NoFormat: Say(kNoFormat); return "";
      case ImportScan::Mail: break;
    }
    const std::string target = DecodedMailName(name);
    if (const std::string error = DecodeMailFile(name, target); !error.empty()) {
      Say(kCannotDecodeMail + name + "\r" + error, MessageKind::Error);
      return "";
    }
    name = target;
    decoded = true;
  }
}

// The main window stays open while an import runs: closing it would close the cookbook
// under the importer and free the window the importer reports to.
class KeepWindowOpen {
 public:
  explicit KeepWindowOpen(TBrowser& w) : window_(w), query_(w.OnCloseQuery), exit_(w.TryFind<TMenuItem>("Exit1")) {
    w.OnCloseQuery = [](TObject*, bool& canClose) { canClose = false; };
    if (exit_ != nullptr) {
      exitEnabled_ = exit_->Enabled();
      exit_->SetEnabled(false);
    }
  }
  ~KeepWindowOpen() {
    window_.OnCloseQuery = query_;
    if (exit_ != nullptr) exit_->SetEnabled(exitEnabled_);
  }
  KeepWindowOpen(const KeepWindowOpen&) = delete;
  KeepWindowOpen& operator=(const KeepWindowOpen&) = delete;

 private:
  TBrowser& window_;
  TCloseQueryEvent query_;
  TMenuItem* exit_;
  bool exitEnabled_ = true;
};

// The list at the recipe that was highlighted (the first one when there was none), with
// the counts the import changed.
void ShowImported(TBrowser& w, const storage::TRecipeRec& highlighted, int32_t ref) {
  storage::BookChanged = true;
  if (ref != 0) w.FvcBrowser1->GoToKey(storage::BuildBrowserKey(highlighted, w.FvcBrowser1->KeyNr()), ref);
  else w.RefreshBrowser();
  w.FvcBrowser1->RefreshPage();
  w.FvcBrowser1RowChanged(&w);
}

// The import itself, with every command that could touch the cookbook off while it runs;
// afterwards (also when something it ran raised an error) the list shows what is stored.
void RunImport(TBrowser& w, const std::string& name) {
  w.TurnFilterOff();
  storage::TRecipeRec highlighted;
  const int32_t ref = ReadHighlighted(w, highlighted);
  recipe::ImportSummary summary;
  try {
    WalkCommandsOff off(w);
    KeepWindowOpen open(w);
    BrowserImportHost host(w);
    summary = recipe::ImportRecipes(name, host);
  } catch (...) {
    ShowImported(w, highlighted, ref);
    throw;
  }
  if (summary.Ran) ShowImported(w, highlighted, ref);
}

}  // namespace

void TBrowser::Export1Click(TObject*) {
  auto* dialog = TryFind<TSaveDialog>("Exportfile");
  if (dialog == nullptr) {
    CommandNotBuilt("Export");
    return;
  }
  const auto target = ChooseExportFile(*dialog);
  if (!target) return;
  recipe::RecipeExportFile file;
  if (!file.Open(target->first, target->second)) {
    Say(kCannotOpenExport, MessageKind::Error);
    return;
  }
  const mail::TMailFormat format = exportMealMaster ? mail::TMailFormat::MealMaster : mail::TMailFormat::Brimvale;
  if (storage::MarkCount > 0 && Ask(kAskExportMarked)) {
    ExportRecipes(mail::TMailRecipes::Marked, format, file);
  } else if (Ask(kAskExportCurrent)) {
    storage::TRecipeRec current;
    if (ReadHighlighted(*this, current) != 0) {
      storage::CurRecipe = current;
      ExportRecipes(mail::TMailRecipes::Current, format, file);
    }
  }
  if (!file.Close()) {
    Say(kCannotWriteExport, MessageKind::Error);
    return;
  }
  // Meal-Master text cannot hold every recipe as it is: the message names those.
  Say(kExported + std::to_string(file.Exported()) + file.NotKeptText());
}

void TBrowser::ExportMealMaster1Click(TObject* sender) {
  exportMealMaster = true;
  Export1Click(sender);
  exportMealMaster = false;
}

void TBrowser::Import1Click(TObject*) {
  auto* dialog = TryFind<TOpenDialog>("OpenImport");
  if (dialog == nullptr) {
    CommandNotBuilt("Import");
    return;
  }
  if (!dialog->Execute() || storage::TrimBlanks(dialog->FileName).empty()) return;
  std::string name = dialog->FileName;
  const std::string base = ExtractName(name);
  if (AnsiUpperCase(base) == kRejectFile) {
    if (Ask(kAskRenameReject)) RenameRejectFile(name);
    return;
  }
  if (base.find('.') == std::string::npos) {
    Say(kNeedExtension);
    return;
  }
  ImportArchive archive;  // its scratch folder lives until the import is over
  if (Extension(base) == kZipExtension) {
    name = UnzipImportFile(*this, name, archive);
    if (name.empty()) return;
  }
  Utf16ImportCopy utf16;  // likewise its UTF-8 copy
  if (IsUtf16File(name)) {
    std::string error;
    name = utf16.Make(name, error);
    if (name.empty()) {
      Say(error, MessageKind::Error);
      return;
    }
  }
  name = ScanForFormat(name);
  if (!name.empty()) RunImport(*this, name);
}

}  // namespace app
