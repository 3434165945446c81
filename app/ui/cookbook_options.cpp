// The cookbook options over the report-file writer, the previewer, the report setup form
// and the print run's entries.
#include "app/ui/cookbook_options.h"

#include <stdexcept>

#include "app/print_flags.h"
#include "app/settings.h"
#include "app/ui/report_preview_form.h"
#include "app/ui/report_setup_form.h"
#include "platform/base/dialogs.h"
#include "platform/base/exception.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "reports/file_printer.h"
#include "reports/printer_report.h"
#include "reports/report_filer.h"

namespace app {

using namespace platform;

namespace {

constexpr const char* kPrintOrderSection = "PrintOrder";
constexpr const char* kBookTitle = "Brimvale Cookbook";
constexpr const char* kReportFileName = "recipe.rpt";
constexpr double kBookMargin = 0.5;
constexpr const char* kReinsertMessage =
    "Now re-insert the whole stack back in the\rprinter for printing on the other side...";
constexpr const char* kRunMissing = "The cookbook print run is not available.";
constexpr int kEmptyPage = 0;

// Pages from..to (inclusive) stepping by `step` (2 or -2).
void AddPages(std::vector<int>& pages, int from, int to, int step) {
  for (int p = from; step > 0 ? p <= to : p >= to; p += step) pages.push_back(p);
}

}  // namespace

TDuplexPasses DuplexPassPages(TPrinterDefinition definition, int pages) {
  TDuplexPasses passes;
  if (pages <= 0) return passes;
  const int highestOdd = pages % 2 == 1 ? pages : pages - 1;
  const int highestEven = pages % 2 == 0 ? pages : pages - 1;
  // Printing even pages from the top of the stack starts with the back of an odd last page.
  auto evensDownFromTop = [&](std::vector<int>& pass) {
    if (pages % 2 == 1) pass.push_back(kEmptyPage);
    AddPages(pass, highestEven, 2, -2);
  };
  switch (definition) {
    case TPrinterDefinition::Single: AddPages(passes.first, 1, pages, 1); break;
    case TPrinterDefinition::BottomFaceUpRev:
      AddPages(passes.first, highestOdd, 1, -2);
      AddPages(passes.second, 2, highestEven, 2);
      break;
    case TPrinterDefinition::TopFaceUpRev:
      evensDownFromTop(passes.first);
      AddPages(passes.second, highestOdd, 1, -2);
      break;
    case TPrinterDefinition::BottomFaceDownCorrect:
      AddPages(passes.first, 2, highestEven, 2);
      AddPages(passes.second, 1, highestOdd, 2);
      break;
    case TPrinterDefinition::TopFaceDownCorrect:
      evensDownFromTop(passes.first);
      AddPages(passes.second, 1, highestOdd, 2);
      break;
  }
  return passes;
}

Tcookbookoptions::Tcookbookoptions(TComponent* owner) : TTraceForm(owner, "cookbookoptions") {
  BindEvents();
  LoadLayout("COOKBOOKOPTIONS");
  FindControls();
  MakeWriters();
}

Tcookbookoptions::~Tcookbookoptions() = default;

void Tcookbookoptions::BindEvents() {
  TEventTable& e = Events();
  e.Add<TNotifyEvent>("FormActivate", [this](TObject* s) { FormActivate(s); });
  e.Add<TNotifyEvent>("FormDeactivate", [this](TObject* s) { FormDeactivate(s); });
  // The window layer reports no deactivation: the choice is written when the dialog goes.
  e.Add<TNotifyEvent>("FormHide", [this](TObject* s) {
    FormDeactivate(s);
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
  CreateBook->OnPrint = [this](reports::TBaseReport* report) { CreateBookPrint(report); };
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
  if (PrinterDefinition() == TPrinterDefinition::Single) SingleB->SetChecked(true);
}

void Tcookbookoptions::FormDeactivate(TObject*) {
  if (!settingsRead_) return;
  TIniFile ini(kSettingsFile);
  ini.WriteBool(kPrintOrderSection, "Single", SingleB->Checked());
  ini.WriteBool(kPrintOrderSection, "PBFUR", PBFUR->Checked());
  ini.WriteBool(kPrintOrderSection, "PTFUR", PTFUR->Checked());
  ini.WriteBool(kPrintOrderSection, "PBFDC", PBFDC->Checked());
  ini.WriteBool(kPrintOrderSection, "PTFDC", PTFDC->Checked());
}

void Tcookbookoptions::sortnameClick(TObject*) { break_->Hide(); }
void Tcookbookoptions::sortcategoryClick(TObject*) { break_->Show(); }
void Tcookbookoptions::sortmainingClick(TObject*) { break_->Show(); }

TBookSelection Tcookbookoptions::Selection() const {
  if (printmarked->Checked()) return bsMarkedRecipes;
  if (printfiltered->Checked()) return bsFilteredRecipes;
  return bsAllRecipes;
}

TPrinterDefinition Tcookbookoptions::PrinterDefinition() const {
  if (PBFUR->Checked()) return TPrinterDefinition::BottomFaceUpRev;
  if (PBFDC->Checked()) return TPrinterDefinition::BottomFaceDownCorrect;
  if (PTFDC->Checked()) return TPrinterDefinition::TopFaceDownCorrect;
  if (PTFUR->Checked()) return TPrinterDefinition::TopFaceUpRev;
  return TPrinterDefinition::Single;
}

void Tcookbookoptions::CreateBookPrint(reports::TBaseReport* Sender) {
  if (!Run.WriteSelectionFile || !Run.SortSelectionFile || !Run.BuildBookReport) throw Exception(kRunMissing);
  Run.WriteSelectionFile(Selection());
  Run.SortSelectionFile();
  Run.BuildBookReport(Sender);
}

void Tcookbookoptions::RecordBook(reports::TBaseReport& writer) {
  CutLinesAllowed = true;
  if (Run.SetTocPass) Run.SetTocPass(false);
  writer.Execute();
  if (!toc->Checked()) return;
  // The second pass prints the contents the first pass wrote in front of the book; the
  // box is checked again however the pass ends.
  toc->SetChecked(false);
  struct Recheck {
    Tcookbookoptions* form;
    ~Recheck() {
      form->toc->SetChecked(true);
      if (form->Run.SetTocPass) form->Run.SetTocPass(false);
    }
  } recheck{this};
  if (Run.SetTocPass) Run.SetTocPass(true);
  writer.Execute();
}

void Tcookbookoptions::Button2Click(TObject*) {
  if (PreviewForm == nullptr) throw Exception("The previewer is not available.");
  RecordBook(*CreateBook);
  PreviewForm->SetReportFile(CreateBook->FileName);
  PreviewForm->RebuildReportFile = [this] { RecordBook(*CreateBook); };
  if (PreviewForm->Preview()) PrintRecordedBook();
  PrintRequested = false;
  Application().ProcessMessages();
  SetStatus("Idle...");
}

// Paper only: the setup form's file choices are off while it asks.
void Tcookbookoptions::PrintRecordedBook() {
  SetStatus("Printing...");
  if (SetupForm != nullptr) {
    RtfOutput = HtmlOutput = false;
    SetupForm->SetFileOutputAllowed(false);
    const int answer = SetupForm->ShowModal();
    SetupForm->SetFileOutputAllowed(true);
    if (answer != mrOk) return;
  }
  const TPrinterDefinition definition = PrinterDefinition();
  if (definition == TPrinterDefinition::Single) {
    printit->Execute();
    return;
  }
  // The page count is the recorded file's own, contents pages included.
  const TDuplexPasses passes = DuplexPassPages(definition, printit->Pages());
  for (int page : passes.first) PlayPage(page);
  Dialogs().MessageBox(kReinsertMessage, "", MessageKind::Information, MessageButtons::OK);
  for (int page : passes.second) PlayPage(page);
}

// Each page is a job of its own; the empty page is a blank sheet, never a page again.
void Tcookbookoptions::PlayPage(int page) {
  if (page == kEmptyPage) {
    reports::TPrinterReport blank(nullptr);
    blank.SetTitle(kBookTitle);
    blank.Execute();
    return;
  }
  printit->ExecuteCustom(page, page, 0);
}

void Tcookbookoptions::Button3Click(TObject*) {
  pictures->SetChecked(false);
  saveas->InitialDir = DataFolder();
  if (!saveas->Execute()) return;
  if (!Run.MakeRtfWriter) throw Exception("Rich Text output is not available.");
  std::unique_ptr<reports::TBaseReport> creatertf = Run.MakeRtfWriter(saveas->FileName);
  creatertf->SetOrientation(reports::poPortrait);
  creatertf->OnPrint = [this](reports::TBaseReport* report) { CreateBookPrint(report); };
  RecordBook(*creatertf);
  Application().ProcessMessages();
  SetStatus("Done...");
}

void Tcookbookoptions::SetStatus(const std::string& text) { Status->SetCaption(text); }

}  // namespace app
