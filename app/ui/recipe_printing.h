// Printing recipes from the program: the print job made from the settings, the report
// outputs (the recorded report file played on the printer, the preview, RTF and HTML
// files), and the entries through which the forms of printing are reached: the report
// setup and preview forms, the card chooser, the cookbook options and the RTF and HTML
// writers. Each entry is filled in where its form is made; an empty entry means the form
// is not there, and the command says so.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/program_hook.h"
#include "recipe/report/recipe_print_job.h"
#include "reports/base_report.h"

namespace app {

struct PrintLinks {
  // The report setup form, modal: true on OK; it sets RtfOutput, HtmlOutput and
  // OutputFileName (print_flags.h).
  platform::ProgramHook<bool()> ShowSetup{"app::PrintLinks::ShowSetup"};
  // The report setup form for a paper copy only (its RTF and HTML choices disabled), modal:
  // true on OK. The shopping list, coupon and meal plan printouts set up with it.
  platform::ProgramHook<bool()> ShowPaperSetup{"app::PrintLinks::ShowPaperSetup"};
  // The setup form's printer-setup routine.
  platform::ProgramHook<void()> PrinterSetup{"app::PrintLinks::PrinterSetup"};
  // The preview form over a recorded report file, modal, shown once; PrintRequested and
  // PreviewFinished tell how it was left. The coupon, meal plan and shopping list
  // printouts preview through it.
  platform::ProgramHook<void(const std::string& reportFile)> ShowPreview{"app::PrintLinks::ShowPreview"};
  // The same with its rebuild loop: `rebuild` records the file again after a setting
  // changed in the preview. True when the preview asked to print.
  platform::ProgramHook<bool(const std::string& reportFile, const std::function<void()>& rebuild)>
      ShowPreviewRebuilding{"app::PrintLinks::ShowPreviewRebuilding"};
  // The card chooser for 3x5 (false) or 4x6 (true) cards, modal: the chosen card
  // position 1..3, or 0 when it was cancelled.
  platform::ProgramHook<int(bool fourBySix)> ChooseCard{"app::PrintLinks::ChooseCard"};
  // The cookbook options dialog, modal.
  platform::ProgramHook<void()> ShowCookbookOptions{"app::PrintLinks::ShowCookbookOptions"};
  // The Print Status window with the print run's status line ("Sorting...", "Building
  // Report...", "Pausing between pages..."); an empty text hides it.
  platform::ProgramHook<void(const std::string& text)> ShowStatus{"app::PrintLinks::ShowStatus"};
  // The hourglass over the program while a card run works (false: the cursor before it).
  platform::ProgramHook<void(bool busy)> ShowBusy{"app::PrintLinks::ShowBusy"};
  // Report writers into an RTF or an HTML file.
  using MakeWriter = std::unique_ptr<reports::TBaseReport>(const std::string& file);
  platform::ProgramHook<MakeWriter> MakeRtfWriter{"app::PrintLinks::MakeRtfWriter"};
  platform::ProgramHook<MakeWriter> MakeHtmlWriter{"app::PrintLinks::MakeHtmlWriter"};
};
PrintLinks& ThePrintLinks();

// The settings of the printout as the program's settings hold them.
recipe::RecipePrintSettings PrintSettingsFromOptions();

// A print job for the open cookbook with the program's settings, marks and dialogs.
std::unique_ptr<recipe::RecipePrintJob> MakeProgramPrintJob();
// The quantity question, answered by the how-many dialog once it is made.
extern platform::ProgramHook<bool(const std::string& title, const std::string& servings, const std::string& recalc)>
    HowManyQuestion;

// Shows a status text of the print run in the Print Status window; the scope hides the
// window again when the printout that showed it ends.
void ShowPrintStatus(const std::string& text);
class PrintStatusScope {
 public:
  PrintStatusScope() = default;
  ~PrintStatusScope() { ShowPrintStatus(""); }
  PrintStatusScope(const PrintStatusScope&) = delete;
  PrintStatusScope& operator=(const PrintStatusScope&) = delete;
};

// The recorded report of the last print or preview (in the work folder).
std::string ReportFileName();
// The report-file writer the printouts are recorded with (the setup form sets its copies).
reports::TBaseReport& ReportWriter();
// The paper of the printout being made, and whether the editor's print command runs it.
recipe::PaperMode CurrentPrintPaper();
bool EditorPrintRunning();

inline constexpr const char* kPrintDialogError =
    "Print dialog error, possible causes:\r1) No print drivers loaded\r2) Another report is already printing\r"
    "If it's been printing OK, try again in a minute.";
inline constexpr const char* kPausingStatus = "Pausing between pages...";

// The printouts of the current recipe (storage::CurRecipe) on pages or cards. `status`
// shows a text on the caller's status line.
struct RecipePrintout {
  recipe::PaperMode Paper = recipe::PaperMode::Page;
  int CardPosition = 1;
  std::function<void(const std::string&)> Status;
  // The editor's print shows the setup form first (when there is one); the main window's
  // prints on the chosen printer at once.
  bool WithSetup = true;
  // The main window's preview asks the setup form before it records: a paper copy is
  // previewed, an RTF or HTML output is written to its file instead.
  bool SetupBeforePreview = false;
  bool FromEditor = false;

  // Prints on paper, or into the RTF or HTML file the setup form chose in this printout
  // (a file chosen for an earlier one is not written again); false when nothing was
  // printed (also when another printout is running: see printout_turn.h).
  bool Print();
  // Records the report and shows it in the preview; prints when the preview asks to.
  bool Preview();
  // Records the report file; false (with the message shown) when that failed.
  bool Record(recipe::RecipePrintJob& job);

 private:
  // A print job for this printout: its paper, card position and the quantity and all-marked
  // answers given so far (an answer given for the preview stands for its rebuilds and its
  // print).
  std::unique_ptr<recipe::RecipePrintJob> MakeJob() const;
  // Keeps the answers the job was given.
  void KeepAnswers(const recipe::RecipePrintJob& job) {
    answers_ = job.QuantityAnswers;
    allMarked_ = job.AllMarkedAnswer;
  }
  std::map<std::string, bool> answers_;
  std::optional<bool> allMarked_;
  // Print and Preview once the printout has its turn.
  bool PrintInTurn();
  bool PreviewInTurn();
  friend void PrintCards(bool, const std::function<void(const std::string&)>&, bool);
};

// The card commands: the chooser, then the preview of the card layout.
void PrintCards(bool fourBySix, const std::function<void(const std::string&)>& status, bool fromEditor = false);

// "Output RTF File" and "Output RTF Cookbook" (DataDir + "RECIPE.RTF" / "COOKBOOK.RTF").
// `highlighted`: CurRecipe holds the recipe the list shows highlighted; without it (an empty
// list) only marked recipes are written.
void OutputRtfFile(const std::function<void(const std::string&)>& status, bool highlighted = true);
void OutputRtfCookbook(const std::function<void(const std::string&)>& status);
// "Table of Contents": DataDir + "toc.out" from the current index.
void WriteTableOfContents();
// "Custom Print" of the current recipe.
void PrintCustom();

}  // namespace app
