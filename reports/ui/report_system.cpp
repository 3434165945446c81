// The report system's run (see report_system.h).
#include "reports/ui/report_system.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "reports/device.h"
#include "reports/file_printer.h"
#include "reports/printer_report.h"
#include "reports/report_filer.h"
#include "reports/ui/report_preview_form.h"
#include "reports/ui/report_setup_form.h"
#include "reports/ui/report_status_form.h"
#include "zip/streams.h"

namespace reports {

using namespace platform;

namespace {

constexpr auto kWaitStep = std::chrono::milliseconds(10);

// Lets the window loop run until `done` answers true.
template <typename Done>
void WaitUntil(Done done) {
  // done() is checked again after the messages are processed, so a window closed during
  // ProcessMessages does not cost an extra 10 ms sleep.
  while (!done()) {
    Application().ProcessMessages();
    if (!done()) std::this_thread::sleep_for(kWaitStep);
  }
}

// Frees the form of a handler and clears the variable.
void FreeForm(TForm*& form) {
  // The variable is cleared so later calls see that there is no form; deleting a null pointer does
  // nothing, so freeing twice does no harm.
  delete form;
  form = nullptr;
}

// Puts the device's output file to the run's and back at the end of the run.
class OutputFileScope {
 public:
  // The device's current output file is always saved, but it is changed and restored only for a
  // file destination. The restore is skipped while the device is still printing.
  OutputFileScope(bool toFile, const std::string& file) : saved_(RPDev().OutputFile()), changed_(toFile) {
    if (changed_) RPDev().SetOutputFile(file);
  }
  ~OutputFileScope() {
    if (changed_ && !RPDev().Printing()) RPDev().SetOutputFile(saved_);
  }
  OutputFileScope(const OutputFileScope&) = delete;
  OutputFileScope& operator=(const OutputFileScope&) = delete;

 private:
  std::string saved_;
  bool changed_;
};

}  // namespace

TReportSystem::TReportSystem(TComponent* owner) : TRPComponent(owner) {}

TReportSystem::~TReportSystem() = default;

// ---- the built-in windows

void TReportSystem::DoSetup(int mode, TForm*& form) {
  // Any modal result other than mrOk sets Cancelled, and Execute returns on it once the form is
  // freed. omWait has nothing to do here, because ShowModal has already returned.
  switch (mode) {
    case omCreate: {
      auto* f = new TRPSetupForm(nullptr);
      f->SetCaption(TitleSetup);
      f->ReportSystem = this;
      form = f;
      break;
    }
    case omShow:
      if (form->ShowModal() != mrOk) Cancelled = true;
      break;
    case omFree: FreeForm(form); break;
    default: break;
  }
}

void TReportSystem::DoStatus(int mode, TForm*& form) {
  // With soShowStatus off every mode does nothing, so the status form stays null and no status
  // line is attached.
  if (!Has(soShowStatus)) return;
  switch (mode) {
    case omCreate: {
      auto* f = new TRPStatusForm(nullptr);
      f->SetCaption(TitleStatus);
      f->ReportSystem = this;
      form = f;
      break;
    }
    case omShow: {
      if (!form) break;
      auto* f = static_cast<TRPStatusForm*>(form);
      TLabel* label = f->StatusLabel;
      // The function keeps the label pointer; omFree clears StatusLabel before the form is
      // deleted, so this run no longer calls into a freed label through it.
      StatusLabel = [label](const std::string& text) { label->SetCaption(text); };
      if (RunningReport) RunningReport->StatusLabel = StatusLabel;
      f->Show();
      // Processing messages here lets the window paint before the report starts working.
      Application().ProcessMessages();
      break;
    }
    case omWait:
      if (form && Has(soWaitForOK)) {
        auto* f = static_cast<TRPStatusForm*>(form);
        f->ShowAsOK();
        // Closing the window counts as the OK: the run must not wait for a window gone.
        WaitUntil([f] { return f->OKPressed || !f->Visible(); });
      }
      break;
    case omFree:
      StatusLabel = nullptr;
      FreeForm(form);
      break;
    default: break;
  }
}

// The window takes the stored preview width and height; a maximized state is replaced by bounds
// that cover the whole screen.
void TReportSystem::DoPreview(int mode, TForm*& form) {
  switch (mode) {
    case omCreate: {
      auto* f = new TRPPreviewForm(nullptr);
      f->SetCaption(TitlePreview);
      f->ReportSystem = this;
      f->SetBounds(f->Left(), f->Top(), preview_.FormWidth, preview_.FormHeight);
      if (preview_.FormState == wsMaximized) f->SetBounds(0, 0, Screen().Width(), Screen().Height());
      form = f;
      break;
    }
    case omShow: {
      auto* f = static_cast<TRPPreviewForm*>(form);
      // The file printer and the preview component get the same filer settings, so both read the
      // report file that Generate recorded. A modal preview returns only when it closes, so omWait
      // waits only for a modeless one.
      filer_.InitFiler(*f->FilePrinter1);
      filer_.InitFiler(*f->FilePreview1);
      f->FilePrinter1->MacroData.Assign(MacroData.Items());
      f->FilePrinter1->AllowedOutputFile = OutputFileName;
      preview_.InitPreview(*f->FilePreview1);
      bool printing = Has(soAllowPrintFromPreview);
      f->SBPrint->SetEnabled(printing);
      f->SBPrint->SetVisible(printing);
      if (OnPreviewSetup) OnPreviewSetup(f->FilePreview1.get());
      if (OnPreviewShow) OnPreviewShow(f);
      if (Has(soPreviewModal)) f->ShowModal();
      else f->Show();
      break;
    }
    case omWait:
      if (!Has(soPreviewModal)) {
        auto* f = static_cast<TRPPreviewForm*>(form);
        WaitUntil([f] { return f->Closed || !f->Visible(); });
      }
      break;
    case omFree: FreeForm(form); break;
    default: break;
  }
}

void TReportSystem::Setup(int mode, TForm*& form) {
  // When an override is set, it replaces the built-in handler for all four modes.
  if (OverrideSetup) OverrideSetup(this, mode, form);
  else DoSetup(mode, form);
}

void TReportSystem::Status(int mode, TForm*& form) {
  if (OverrideStatus) OverrideStatus(this, mode, form);
  else DoStatus(mode, form);
}

void TReportSystem::Preview(int mode, TForm*& form) {
  if (OverridePreview) OverridePreview(this, mode, form);
  else DoPreview(mode, form);
}

// ---- the run

void TReportSystem::HandEvents(TBaseReport& report) {
  // The events are copied into the report at this point, along with the macros and the page
  // selection.
  report.OnPrint = OnPrint;
  report.OnPrintPage = OnPrintPage;
  report.OnBeforePrint = OnBeforePrint;
  report.OnAfterPrint = OnAfterPrint;
  report.OnNewPage = OnNewPage;
  report.OnNewColumn = OnNewColumn;
  report.OnPrintHeader = OnPrintHeader;
  report.OnPrintFooter = OnPrintFooter;
  report.OnEndOfSection = OnEndOfSection;
  report.MacroData.Assign(MacroData.Items());
  report.Selection = PageSelection;
}

void TReportSystem::InitPrinter(TBaseReport& report) const {
  printer_.InitPrinter(report);
  // PageFrom 2 and PageTo 5 give FirstPage 2 and LastPage 5; PageFrom 0, or a reversed pair, keeps
  // the values that printer_.InitPrinter set.
  if (PageFrom > 0 && PageTo >= PageFrom) {
    report.FirstPage = PageFrom;
    report.LastPage = PageTo;
  }
}

void TReportSystem::AttachStatus(TBaseReport& report) {
  RunningReport = &report;
  if (StatusLabel) report.StatusLabel = StatusLabel;
}

// Generate records the report into the filer. Cancelled then takes the filer's Aborted state, and
// the file name is copied into filer_ so that PlayFile, the preview and EndRun can find the
// recording. On both paths RunningReport is cleared before the status window is freed.
void TReportSystem::Generate(TForm*& status) {
  Cancelled = true;
  Status(omCreate, status);
  TReportFiler filer(nullptr);
  RunningReport = &filer;
  try {
    InitPrinter(filer);
    filer_.InitFiler(filer);
    HandEvents(filer);
    Status(omShow, status);
    AttachStatus(filer);
    filer.Execute();
  } catch (...) {
    RunningReport = nullptr;
    Status(omFree, status);
    throw;
  }
  Cancelled = filer.Aborted();
  filer_.FileName = filer.FileName;
  RunningReport = nullptr;
  Status(omFree, status);
}

// The report prints straight to the printer with no file in between; the end-of-run OK wait
// happens only if the report was not aborted.
void TReportSystem::PrintDirect(TForm*& status) {
  Status(omCreate, status);
  TPrinterReport report(nullptr);
  RunningReport = &report;
  try {
    InitPrinter(report);
    HandEvents(report);
    Status(omShow, status);
    AttachStatus(report);
    report.Execute();
    Cancelled = report.Aborted();
    if (!Cancelled) Status(omWait, status);
  } catch (...) {
    RunningReport = nullptr;
    Status(omFree, status);
    throw;
  }
  RunningReport = nullptr;
  Status(omFree, status);
}

// Plays the report file on the printer, with a status window of its own (the generation's
// was freed when the file was done). Copies the printer cannot make are made by the player,
// one run of the pages after another within the one job (a job per copy would leave only
// the last copy in an output file).
void TReportSystem::PlayFile(TForm*& status, bool noGenerate) {
  Status(omCreate, status);
  TFilePrinter player(nullptr);
  RunningReport = &player;
  try {
    player.MacroData.Assign(MacroData.Items());
    player.KeepSetup = noGenerate;
    InitPrinter(player);
    player.SetUnits(unInch);
    filer_.InitFiler(player);
    player.AllowedOutputFile = OutputFileName;
    player.Selection = PageSelection;
    Status(omShow, status);
    AttachStatus(player);
    player.ExecuteCustom(0, 0, printer_.Copies);
    Cancelled = player.Aborted();
    if (!Cancelled) Status(omWait, status);
  } catch (...) {
    RunningReport = nullptr;
    Status(omFree, status);
    throw;
  }
  RunningReport = nullptr;
  Status(omFree, status);
}

// The preview form lives only inside this call and is freed even when a mode throws.
void TReportSystem::ShowPreview() {
  TForm* form = nullptr;
  try {
    for (int mode : {omCreate, omShow, omWait}) Preview(mode, form);
  } catch (...) {
    Preview(omFree, form);
    throw;
  }
  Preview(omFree, form);
}

// The memory stream is released and filer_ is detached from it. A temporary file is deleted only
// when this run used the file path.
void TReportSystem::EndRun(bool fileUsed) {
  if (memory_) {
    memory_.reset();
    filer_.Stream = nullptr;
  }
  if (fileUsed && filer_.StreamMode == smTempFile && !filer_.FileName.empty())
    std::remove(filer_.FileName.c_str());  // a failing delete is ignored
  RunningReport = nullptr;
  StatusLabel = nullptr;
}

// The state of the previous run is reset first. A cancel in setup returns before the output file
// or any stream is touched.
void TReportSystem::Execute() {
  ReportDest = DefaultDest;
  Cancelled = false;
  OutputFileName.clear();
  PageSelection.clear();
  PageFrom = PageTo = 0;
  if (Has(ssAllowSetup)) {
    TForm* form = nullptr;
    try {
      for (int mode : {omCreate, omShow, omWait}) Setup(mode, form);
    } catch (...) {
      Setup(omFree, form);
      throw;
    }
    Setup(omFree, form);
    if (Cancelled) return;
  }
  // For example, a device with MaxCopies 1 and Copies 3 gives true, which forces the file path so
  // that the player can repeat the pages.
  ProgramCopies = RPDev().MaxCopies() <= 1 && printer_.Copies > 1;
  bool useFile = ReportDest == rdPreview || Has(soUseFiler) || ProgramCopies;
  bool noGenerate = Has(soNoGenerate);
  // The scope restores the device's output file when Execute leaves, exceptions included.
  OutputFileScope output(ReportDest == rdFile, OutputFileName);
  try {
    // A memory stream is made only when a report is about to be generated; with soNoGenerate the
    // existing recording is played instead.
    if (useFile && filer_.StreamMode == smMemory && !noGenerate) {
      memory_ = std::make_unique<zip::TAbMemoryStream>();
      filer_.Stream = memory_.get();
    }
    TForm* status = nullptr;
    // Generate leaves `status` null once it is freed, so PlayFile creates a fresh window. A
    // cancelled generation skips the output step.
    if (useFile && !noGenerate) Generate(status);
    if (!Cancelled) {
      // For example, destination rdPrinter with 1 copy and no soUseFiler or soNoGenerate goes to
      // PrintDirect.
      if (ReportDest == rdPreview) ShowPreview();
      else if (useFile || noGenerate) PlayFile(status, noGenerate);
      else PrintDirect(status);
    }
  } catch (...) {
    EndRun(useFile);
    throw;
  }
  EndRun(useFile);
}

}  // namespace reports
