// TReportSystem: runs a report end to end. Execute shows the setup dialog (destination
// printer, preview or file, copies), shows a status window while pages are generated,
// records the report into a report file when one is needed, and then prints it directly,
// plays the file on the printer or shows it in the preview window. The application handles
// the report events (OnPrint and its companions) and calls Execute; each of the three
// windows can be replaced through an override event, called with the modes below.
//
// A cancel in the setup dialog or the status window is no failure: Execute returns
// normally. Failures of the report objects pass to the caller once the run's objects are
// freed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/forms.h"
#include "reports/system_options.h"

namespace zip {
class TAbMemoryStream;
}

namespace reports {

// Modes of the form handlers: make the form, show it, wait for it, free it.
enum TOverrideMode { omCreate = 0, omShow = 1, omWait = 2, omFree = 3 };

class TReportSystem : public TRPComponent {
 public:
  // The handler keeps its own form in `form` between its four calls.
  using TReportSystemEvent = std::function<void(TReportSystem* system, int mode, platform::TForm*& form)>;

  explicit TReportSystem(platform::TComponent* owner);
  ~TReportSystem() override;

  std::string TitleSetup = "Report Setup", TitleStatus = "Report Status", TitlePreview = "Report Preview";
  TSystemSetups SystemSetups = kAllSystemSetups;
  TSystemOptions SystemOptions = soShowStatus | soAllowPrintFromPreview | soPreviewModal;
  TReportDest DefaultDest = rdPreview;
  TSystemFiler& SystemFiler() { return filer_; }
  TSystemPreview& SystemPreview() { return preview_; }
  TSystemPrinter& SystemPrinter() { return printer_; }

  // Report events, handed to the report object that runs.
  TBaseReport::TReportEvent OnPrint, OnBeforePrint, OnAfterPrint, OnNewPage, OnNewColumn, OnPrintHeader,
      OnPrintFooter, OnEndOfSection;
  TBaseReport::TPrintPageEvent OnPrintPage;
  // OnPreviewSetup gets the preview component before the preview window shows; OnPreviewShow
  // the preview window.
  platform::TNotifyEvent OnPreviewSetup, OnPreviewShow;
  TReportSystemEvent OverrideSetup, OverrideStatus, OverridePreview;
  // Handed to every report that runs (macros).
  platform::TStringList MacroData;

  void Execute();
  bool Has(TSystemSetup s) const { return (SystemSetups & s) != 0; }
  bool Has(TSystemOption o) const { return (SystemOptions & o) != 0; }

  // ---- state of a run (used by the windows)
  TReportDest ReportDest = rdPreview;
  bool Cancelled = false;
  // The report object running now (filer, printer report or file player), or none.
  TBaseReport* RunningReport = nullptr;
  // The status window's line: what the running report shows its status in.
  std::function<void(const std::string&)> StatusLabel;
  // The output file chosen in the setup dialog for rdFile.
  std::string OutputFileName;
  // The page selection chosen in the setup dialog ("1,3-5"), handed to the reports.
  std::string PageSelection;
  // The pages chosen in the setup dialog for this run (0: SystemPrinter's FirstPage and
  // LastPage stand); the next run starts from SystemPrinter's again.
  int PageFrom = 0, PageTo = 0;
  // Copies are made here rather than by the printer (it makes at most one).
  bool ProgramCopies = false;

  virtual void DoSetup(int mode, platform::TForm*& form);
  virtual void DoStatus(int mode, platform::TForm*& form);
  virtual void DoPreview(int mode, platform::TForm*& form);

 private:
  void Setup(int mode, platform::TForm*& form);
  void Status(int mode, platform::TForm*& form);
  void Preview(int mode, platform::TForm*& form);
  void HandEvents(TBaseReport& report);
  // SystemPrinter's settings, with this run's page range, into the report.
  void InitPrinter(TBaseReport& report) const;
  void AttachStatus(TBaseReport& report);
  void Generate(platform::TForm*& status);
  void PrintDirect(platform::TForm*& status);
  void PlayFile(platform::TForm*& status, bool noGenerate);
  void ShowPreview();
  void EndRun(bool fileUsed);

  TSystemFiler filer_;
  TSystemPreview preview_;
  TSystemPrinter printer_;
  std::unique_ptr<zip::TAbMemoryStream> memory_;
};

}  // namespace reports
