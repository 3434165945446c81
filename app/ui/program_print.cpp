// The forms of printing, preview, cards, RTF and HTML output: made at start-up, connected to
// the main window and the editor, freed at the end (see program_areas.h).
#include "app/ui/editdlg.h"
#include "app/ui/program.h"
#include "app/ui/program_areas.h"
#include "app/ui/recipe_printing.h"
#include "app/ui/small_dialogs.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"
#include "reports/html_filer.h"
#include "reports/platform_print_service.h"
#include "reports/rtf_filer.h"

namespace app {

namespace {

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

}  // namespace

template <class Writer>
std::unique_ptr<reports::TBaseReport> MakeWriter(const std::string& file) {
  auto writer = std::make_unique<Writer>(nullptr);
  writer->FileName = file;
  writer->StreamMode = reports::smFile;
  return writer;
}

void CreatePrintForms(Program& program) {
  reports::InstallPlatformPrintService();
  PrintLinks& output = ThePrintLinks();
  output.MakeRtfWriter = MakeWriter<reports::TRTFFiler>;
  output.MakeHtmlWriter = MakeWriter<reports::TRPHTMLFiler>;
  THowManyDlg* howMany = program.HowManyDlg.get();
  HowManyQuestion = [howMany](const std::string& title, const std::string& servings, const std::string& recalc) {
    return howMany != nullptr && AskHowMany(*howMany, title, servings, recalc);
  };
  EditorLinks& links = TheEditorLinks();
  links.Print = [] {
    FromEditor([] {
      RecipePrintout printout;
      printout.Print();
    });
  };
  links.PrintCustom = [] { FromEditor(PrintCustom); };
  // The preview, the card chooser and the setup form join when they are there.
  const PrintLinks& forms = ThePrintLinks();
  if (forms.ShowPreview) {
    links.PrintPreview = [] {
      FromEditor([] {
        RecipePrintout printout;
        printout.Preview();
      });
    };
  }
  if (forms.ShowPreview && forms.ChooseCard) {
    links.PrintCard3x5 = [] { FromEditor([] { PrintCards(false, {}); }); };
    links.PrintCard4x6 = [] { FromEditor([] { PrintCards(true, {}); }); };
  }
  if (forms.PrinterSetup) links.PrinterSetup = forms.PrinterSetup;
}

void FreePrintForms() {
  HowManyQuestion = nullptr;
  ThePrintLinks().MakeRtfWriter = nullptr;
  ThePrintLinks().MakeHtmlWriter = nullptr;
  EditorLinks& links = TheEditorLinks();
  links.Print = links.PrintPreview = links.PrintCard3x5 = links.PrintCard4x6 = links.PrintCustom =
      links.PrinterSetup = nullptr;
}

}  // namespace app
