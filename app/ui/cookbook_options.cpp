// The cookbook options over the report-file writer, the previewer, the report setup form
// and the print run's book job.
#include "app/ui/cookbook_options.h"

#include "app/print_flags.h"
#include "app/settings.h"
#include "app/ui/printout_turn.h"
#include "app/ui/recipe_printing.h"
#include "app/ui/report_preview_form.h"
#include "app/ui/report_setup_form.h"
#include "platform/base/dialogs.h"
#include "platform/base/exception.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "recipe/report/recipe_print_job.h"
#include "reports/file_printer.h"
#include "reports/printer_report.h"
#include "reports/report_filer.h"
#include "reports/rtf_filer.h"

namespace app {

using namespace platform;

namespace {

constexpr const char* kPrintOrderSection = "PrintOrder";
constexpr const char* kBookTitle = "Brimvale Cookbook";
constexpr const char* kReportFileName = "recipe.rpt";
constexpr double kBookMargin = 0.5;
// Thrown by RecordBook when no job factory is set.
constexpr const char* kRunMissing = "The cookbook print run is not available.";

}  // namespace

// Events, layout, controls and writers are set up first; the job and Rich Text hooks last.
Tcookbookoptions::Tcookbookoptions(TComponent* owner) : TTraceForm(owner, "cookbookoptions") {
  BindEvents();
  LoadLayout("COOKBOOKOPTIONS");
  FindControls();
  MakeWriters();
  Run.MakeJob = MakeProgramPrintJob;
  // Each call makes a new Rich Text writer for the given file; the caller owns it.
  Run.MakeRtfWriter = [](const std::string& fileName) -> std::unique_ptr<reports::TBaseReport> {
    auto writer = std::make_unique<reports::TRTFFiler>(nullptr);
    writer->FileName = fileName;
    return writer;
  };
}

Tcookbookoptions::~Tcookbookoptions() = default;

void Tcookbookoptions::BindEvents() {
  TEventTable& e = Events();
  e.Add<TNotifyEvent>("FormActivate", [this](TObject* s) { FormActivate(s); });
  e.Add<TNotifyEvent>("FormDeactivate", [this](TObject* s) { FormDeactivate(s); });
  // The choice is written when the dialog goes too (and read again at its next showing).
  e.Add<TNotifyEvent>("FormHide", [this](TObject* s) {
    // Written before settingsRead_ is cleared, since FormDeactivate writes only after a read.
    FormDeactivate(s);
    // Cleared so the next FormActivate reads the settings again.
    settingsRead_ = false;
  });
  e.Add<TNotifyEvent>("sortnameClick", [this](TObject* s) { sortnameClick(s); });
  e.Add<TNotifyEvent>("sortcategoryClick", [this](TObject* s) { sortcategoryClick(s); });
  e.Add<TNotifyEvent>("sortmainingClick", [this](TObject* s) { sortmainingClick(s); });
  e.Add<TNotifyEvent>("Button2Click", [this](TObject* s) { Button2Click(s); });
  e.Add<TNotifyEvent>("Button3Click", [this](TObject* s) { Button3Click(s); });
}

void Tcookbookoptions::FindControls() {
  GroupBox1 = Find<TGroupBox>("GroupBox1");
  sortname = Find<TRadioButton>("sortname");
  sortcategory = Find<TRadioButton>("sortcategory");
  sortmaining = Find<TRadioButton>("sortmaining");
  GroupBox2 = Find<TGroupBox>("GroupBox2");
  printall = Find<TRadioButton>("printall");
  printmarked = Find<TRadioButton>("printmarked");
  printfiltered = Find<TRadioButton>("printfiltered");
  toc = Find<TCheckBox>("toc");
  // The control named "break" is kept as break_ since break is a C++ keyword.
  break_ = Find<TCheckBox>("break");
  pageno = Find<TCheckBox>("pageno");
  pictures = Find<TCheckBox>("pictures");
  GroupBox3 = Find<TGroupBox>("GroupBox3");
  origqty = Find<TRadioButton>("origqty");
  recalcqty = Find<TRadioButton>("recalcqty");
  askqty = Find<TRadioButton>("askqty");
  Label1 = Find<TLabel>("Label1");
  header = Find<TEdit>("header");
  Label2 = Find<TLabel>("Label2");
  footer = Find<TEdit>("footer");
  GroupBox4 = Find<TGroupBox>("GroupBox4");
  SingleB = Find<TRadioButton>("SingleB");
  PBFUR = Find<TRadioButton>("PBFUR");
  PBFDC = Find<TRadioButton>("PBFDC");
  PTFDC = Find<TRadioButton>("PTFDC");
  PTFUR = Find<TRadioButton>("PTFUR");
  Button1 = Find<TButton>("Button1");
  Button2 = Find<TButton>("Button2");
  Button3 = Find<TButton>("Button3");
  Status = Find<TPanel>("Status");
  saveas = Find<TSaveDialog>("saveas");
}

// The book is recorded to the work folder's report file, which the previewer and the
// player read.
void Tcookbookoptions::MakeWriters() {
  // CreateBook records into this file and printit plays the same file back.
  const std::string file = WorkFolder() + "/" + kReportFileName;
  CreateBook = std::make_unique<reports::TReportFiler>(nullptr);
  CreateBook->SetName("CreateBook");
  CreateBook->SetTitle(kBookTitle);
  CreateBook->StreamMode = reports::smFile;
  CreateBook->FileName = file;
  CreateBook->SetUnitsFactor(1);
  CreateBook->SetMarginLeft(kBookMargin);
  CreateBook->SetMarginRight(kBookMargin);
  CreateBook->SetMarginTop(kBookMargin);
  CreateBook->SetMarginBottom(kBookMargin);
  CreateBook->SetOrientation(reports::poPortrait);
  CreateBook->SetLineHeightMethod(reports::lhmFont);
  printit = std::make_unique<reports::TFilePrinter>(nullptr);
  printit->SetName("printit");
  printit->StreamMode = reports::smFile;
  printit->FileName = file;
}

void Tcookbookoptions::FormActivate(TObject*) {
  // Read once a showing: coming back from the preview keeps what was chosen.
  if (settingsRead_) return;
  settingsRead_ = true;
  const TIniFile ini(kSettingsFile);
  SingleB->SetChecked(ini.ReadBool(kPrintOrderSection, "Single", true));
  PBFUR->SetChecked(ini.ReadBool(kPrintOrderSection, "PBFUR", false));
  PTFUR->SetChecked(ini.ReadBool(kPrintOrderSection, "PTFUR", false));
  PBFDC->SetChecked(ini.ReadBool(kPrintOrderSection, "PBFDC", false));
  PTFDC->SetChecked(ini.ReadBool(kPrintOrderSection, "PTFDC", false));
  // PrinterDefinition reads the buttons just set: when none of the four two-sided ones is checked,
  // Single is checked even if it was saved off.
  if (PrinterDefinition() == recipe::PrinterDefinition::SingleSided) SingleB->SetChecked(true);
}

void Tcookbookoptions::FormDeactivate(TObject*) {
  // Before a read the buttons hold the layout's state, which is not written over the settings.
  if (!settingsRead_) return;
  TIniFile ini(kSettingsFile);
  ini.WriteBool(kPrintOrderSection, "Single", SingleB->Checked());
  ini.WriteBool(kPrintOrderSection, "PBFUR", PBFUR->Checked());
  ini.WriteBool(kPrintOrderSection, "PTFUR", PTFUR->Checked());
  ini.WriteBool(kPrintOrderSection, "PBFDC", PBFDC->Checked());
  ini.WriteBool(kPrintOrderSection, "PTFDC", PTFDC->Checked());
}

// Hidden for name order only; BookChoices still reads its checked state while hidden.
void Tcookbookoptions::sortnameClick(TObject*) { break_->Hide(); }
void Tcookbookoptions::sortcategoryClick(TObject*) { break_->Show(); }
void Tcookbookoptions::sortmainingClick(TObject*) { break_->Show(); }

recipe::BookOptions Tcookbookoptions::BookChoices() const {
  recipe::BookOptions book;
  book.TableOfContents = toc->Checked();
  book.BreakOnSort = break_->Checked();
  // Category is the order when neither name nor main ingredient is checked.
  book.Sort = sortname->Checked()      ? recipe::BookSort::Name
              : sortmaining->Checked() ? recipe::BookSort::MainIngredient
                                       : recipe::BookSort::Category;
  book.PageNumbers = pageno->Checked();
  book.Header = header->Text();
  book.Footer = footer->Text();
  book.Pictures = pictures->Checked();
  // All recipes when neither marked nor filtered is checked.
  book.Which = printmarked->Checked()     ? recipe::BookRecipes::Marked
               : printfiltered->Checked() ? recipe::BookRecipes::Filtered
                                          : recipe::BookRecipes::All;
  // Only recalcqty asks for recalculated quantities; askqty counts as original here.
  book.OriginalQty = !recalcqty->Checked();
  return book;
}

recipe::PrinterDefinition Tcookbookoptions::PrinterDefinition() const {
  using D = recipe::PrinterDefinition;
  // The first checked of the four two-sided buttons wins; none gives single-sided.
  if (PBFUR->Checked()) return D::BottomFaceUpRev;
  if (PBFDC->Checked()) return D::BottomFaceDownCorrect;
  if (PTFDC->Checked()) return D::TopFaceDownCorrect;
  if (PTFUR->Checked()) return D::TopFaceUpRev;
  return D::SingleSided;
}

// The writer runs the job's book once, and again with the contents in front when they are
// wanted; a new job each time takes the settings as they are now (the preview may have
// changed them). False when no book was made (the failure told).
bool Tcookbookoptions::RecordBook(reports::TBaseReport& writer) {
  if (!Run.MakeJob) throw Exception(kRunMissing);
  // CutLinesAllowed and the job's own flag are both set to true.
  CutLinesAllowed = true;
  std::unique_ptr<recipe::RecipePrintJob> job = Run.MakeJob();
  // The run's steps show in the dialog's status panel as well as in the Print Status window.
  const PrintStatusScope statusShown;
  // The status hook the job came with is copied before it is replaced, so each text goes to the
  // panel and then to that hook if it is set.
  job->Host.Status = [this, shown = job->Host.Status.AsFunction()](const std::string& text) {
    SetStatus(text);
    if (shown) shown(text);
  };
  job->Book = BookChoices();
  job->CutLinesAllowed = true;
  // The handler refers to the local job; Unhook, declared after it, is destroyed first and clears
  // OnPrint even when a step throws.
  writer.OnPrint = [&job](reports::TBaseReport* report) { job->CreateBookPrint(*report); };
  struct Unhook {
    reports::TBaseReport& writer;
    ~Unhook() { writer.OnPrint = nullptr; }
  } unhook{writer};
  bool whole = true;
  const bool ran = job->RunBook([&writer, &whole] {
    writer.Execute();
    // One aborted run makes the whole result false.
    whole = whole && !writer.Aborted();
  });
  // True only when RunBook reports success and no run was aborted.
  return ran && whole;
}

void Tcookbookoptions::Button2Click(TObject*) {
  if (PreviewForm == nullptr) throw Exception("The previewer is not available.");
  // A refused turn leaves the dialog without recording.
  const TPrintoutTurn turn;
  if (turn.Refused()) return;
  // A book that was not made leaves an earlier one in the report file: nothing to show.
  if (!RecordBook(*CreateBook)) {
    SetStatus("Idle...");
    return;
  }
  PreviewForm->SetReportFile(CreateBook->FileName);
  // When the previewer calls this, the book is recorded again; a failed recording sets
  // PreviewFinished.
  PreviewForm->RebuildReportFile = [this] {
    if (!RecordBook(*CreateBook)) PreviewFinished = true;
  };
  // When Preview returns true, the recorded file is printed.
  if (PreviewForm->Preview()) PrintRecordedBook();
  PrintRequested = false;
  Application().ProcessMessages();
  SetStatus("Idle...");
}

// Paper only: the setup form's file choices are off while it asks. Each page of a pass is
// played alone; the back of an odd last page is a blank sheet.
void Tcookbookoptions::PrintRecordedBook() {
  SetStatus("Printing...");
  if (SetupForm != nullptr) {
    // File output is switched off and barred while the setup form is shown, then allowed again
    // whatever the answer.
    RtfOutput = HtmlOutput = false;
    SetupForm->SetFileOutputAllowed(false);
    const int answer = SetupForm->ShowModal();
    SetupForm->SetFileOutputAllowed(true);
    // A cancelled setup prints nothing; the status keeps "Printing..." until Button2Click sets it
    // back.
    if (answer != mrOk) return;
  }
  const recipe::PrinterDefinition definition = PrinterDefinition();
  if (definition == recipe::PrinterDefinition::SingleSided) {
    // Single-sided plays the whole file in one run.
    printit->Execute();
    return;
  }
  // PrintBookPasses gets the page count, a one-page printer, a blank-sheet printer and a message
  // box.
  recipe::PrintBookPasses(
      definition, printit->Pages(), [this](int page) { printit->ExecuteCustom(page, page, 0); },
      [] {
        // A fresh report with only a title and no print handler gives the blank sheet.
        reports::TPrinterReport blank(nullptr);
        blank.SetTitle(kBookTitle);
        blank.Execute();
      },
      [](const std::string& message) {
        Dialogs().MessageBox(message, "", MessageKind::Information, MessageButtons::OK);
      });
}

void Tcookbookoptions::Button3Click(TObject*) {
  const TPrintoutTurn turn;
  if (turn.Refused()) return;
  // Pictures are switched off before the Rich Text run and stay off on the form afterwards.
  pictures->SetChecked(false);
  saveas->InitialDir = DataFolder();
  // A cancelled save dialog ends here.
  if (!saveas->Execute()) return;
  if (!Run.MakeRtfWriter) throw Exception("Rich Text output is not available.");
  // The writer is owned here and freed when the click returns.
  std::unique_ptr<reports::TBaseReport> creatertf = Run.MakeRtfWriter(saveas->FileName);
  creatertf->SetOrientation(reports::poPortrait);
  const bool made = RecordBook(*creatertf);
  Application().ProcessMessages();
  // "Done..." only when a book was recorded.
  SetStatus(made ? "Done..." : "Idle...");
}

void Tcookbookoptions::SetStatus(const std::string& text) { Status->SetCaption(text); }

}  // namespace app
