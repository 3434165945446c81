// The forms of printing, preview, cards, RTF and HTML output: made at start-up, connected to
// the main window and the editor, freed at the end (see program_areas.h).
#include <memory>
#include <optional>
#include <string>

#include "app/ui/avery_setup.h"
#include "app/ui/browser.h"
#include "app/ui/cookbook_options.h"
#include "app/ui/editdlg.h"
#include "app/ui/print_form_links.h"
#include "app/ui/printout_turn.h"
#include "app/ui/program.h"
#include "app/ui/program_areas.h"
#include "app/ui/recipe_printing.h"
#include "app/ui/report_preview_form.h"
#include "app/ui/report_setup_form.h"
#include "app/ui/small_dialogs.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"
#include "reports/html_filer.h"
#include "reports/platform_print_service.h"
#include "reports/rtf_filer.h"
#include "widgets/busycursor.h"

namespace app {

namespace {

std::unique_ptr<TAverySetup> avery;
std::unique_ptr<TJMSetupF> setup;
std::unique_ptr<TJMPreviewForm> preview;
std::unique_ptr<Tcookbookoptions> cookbook;
std::uint16_t chosenCard = 1;

// The how-many dialog answers the quantity question: its second button picks the
// recalculated quantities.
bool AskHowMany(THowManyDlg& dlg, const std::string& title, const std::string& servings,
                const std::string& recalc) {
  dlg.Title1->SetCaption(title);
  dlg.Serving1Button->SetCaption(servings);
  dlg.Serving2Button->SetCaption(recalc);
  dlg.CancelBtn->SetVisible(false);
  const int result = dlg.ShowModal();
  dlg.CancelBtn->SetVisible(true);
  return result == platform::mrNo;
}

// The editor prints what it shows.
void FromEditor(const std::function<void()>& print) {
  EditorToRecipe();
  print();
}

template <class Writer>
std::unique_ptr<reports::TBaseReport> MakeWriter(const std::string& file) {
  auto writer = std::make_unique<Writer>(nullptr);
  writer->FileName = file;
  writer->StreamMode = reports::smFile;
  return writer;
}

// What the printing forms need from the print run.
void ConnectFormLinks() {
  TPrintFormLinks& f = PrintFormLinks();
  f.PaperMode = CurrentPrintPaper;
  f.SetCardPosition = [](std::uint16_t position) { chosenCard = position; };
  f.EditorPrinting = EditorPrintRunning;
  f.ShowConfigurationEditor = [] {
    if (Browser() != nullptr && Browser()->ShowConfigurationEditor) Browser()->ShowConfigurationEditor();
  };
  f.RptCreate = &ReportWriter();
}

// The forms behind the print run's entries.
void ConnectPrintLinks() {
  PrintLinks& p = ThePrintLinks();
  p.MakeRtfWriter = MakeWriter<reports::TRTFFiler>;
  p.MakeHtmlWriter = MakeWriter<reports::TRPHTMLFiler>;
  p.ShowSetup = [] { return setup->ShowModal() == platform::mrOk; };
  p.ShowPaperSetup = [] {
    setup->SetFileOutputAllowed(false);
    const bool ok = setup->ShowModal() == platform::mrOk;
    setup->SetFileOutputAllowed(true);
    return ok;
  };
  // The printer is not changed under a printout that is running.
  p.PrinterSetup = [] {
    const TPrintoutTurn turn;
    if (!turn.Refused()) setup->SetupBBClick(setup.get());
  };
  // A previewer of its own for each printout: one that showed another file keeps that
  // file's page positions and would read the new file at the old places.
  p.ShowPreview = [](const std::string& file) {
    TJMPreviewForm form(nullptr);
    form.SetReportFile(file);
    form.ShowModal();
  };
  p.ShowPreviewRebuilding = [](const std::string& file, const std::function<void()>& rebuild) {
    TJMPreviewForm form(nullptr);
    form.SetReportFile(file);
    form.RebuildReportFile = rebuild;
    return form.Preview();
  };

  p.ChooseCard = [](bool) {
    chosenCard = 1;
    return avery->ShowModal() == platform::mrOk ? int(chosenCard) : 0;
  };
  p.ShowCookbookOptions = [] { cookbook->ShowModal(); };
  // A card run's hourglass nests with the other long operations' (widgets/busycursor.h).
  p.ShowBusy = [](bool busy) {
    static std::optional<widgets::TBusyCursor> shown;
    if (busy) shown.emplace();
    else shown.reset();
  };
}

// The Print Status window shows the run's status line while a printout works.
void ShowStatusIn(TPrintStatusForm& form, const std::string& text) {
  if (text.empty()) {
    form.Hide();
    return;
  }
  form.Label1->SetCaption(text);
  if (!form.Visible()) form.Show();
  form.Repaint();
}

}  // namespace

void CreatePrintForms(Program& program) {
  reports::InstallPlatformPrintService();
  avery = std::make_unique<TAverySetup>(nullptr);
  setup = std::make_unique<TJMSetupF>(nullptr);
  preview = std::make_unique<TJMPreviewForm>(nullptr);
  cookbook = std::make_unique<Tcookbookoptions>(nullptr);
  cookbook->PreviewForm = preview.get();
  cookbook->SetupForm = setup.get();
  ConnectFormLinks();
  ConnectPrintLinks();
  if (TPrintStatusForm* status = program.PrintStatusForm.get())
    ThePrintLinks().ShowStatus = [status](const std::string& text) { ShowStatusIn(*status, text); };
  THowManyDlg* howMany = program.HowManyDlg.get();
  HowManyQuestion = [howMany](const std::string& title, const std::string& servings, const std::string& recalc) {
    return howMany != nullptr && AskHowMany(*howMany, title, servings, recalc);
  };
  EditorLinks& links = TheEditorLinks();
  Teditdlg* editor = program.EditDlg.get();
  // The editor's printouts tell their progress ("Pausing between pages...") in its hint panel.
  const auto editorStatus = [editor](const std::string& text) {
    if (editor != nullptr) editor->SetHint(text);
  };
  links.Print = [editorStatus] {
    FromEditor([&editorStatus] {
      RecipePrintout printout;
      printout.FromEditor = true;
      printout.Status = editorStatus;
      printout.Print();
    });
  };
  links.PrintPreview = [editorStatus] {
    FromEditor([&editorStatus] {
      RecipePrintout printout;
      printout.FromEditor = true;
      printout.Status = editorStatus;
      printout.Preview();
    });
  };
  links.PrintCard3x5 = [editorStatus] { FromEditor([&editorStatus] { PrintCards(false, editorStatus, true); }); };
  links.PrintCard4x6 = [editorStatus] { FromEditor([&editorStatus] { PrintCards(true, editorStatus, true); }); };
  links.PrintCustom = [] { FromEditor(PrintCustom); };
  links.PrinterSetup = ThePrintLinks().PrinterSetup.AsFunction();
}

void FreePrintForms() {
  HowManyQuestion = nullptr;
  EditorLinks& links = TheEditorLinks();
  links.Print = links.PrintPreview = links.PrintCard3x5 = links.PrintCard4x6 = links.PrintCustom =
      links.PrinterSetup = nullptr;
  ThePrintLinks() = PrintLinks{};
  PrintFormLinks() = TPrintFormLinks{};
  cookbook.reset();
  preview.reset();
  setup.reset();
  avery.reset();
}

}  // namespace app
