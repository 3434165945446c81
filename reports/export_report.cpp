// The run shared by the document writers (see export_report.h).
#include "reports/export_report.h"

#include <exception>

#include "reports/device.h"
#include "reports/report_error.h"

namespace reports {

namespace {

constexpr const char* kBodyFailure = "Error initializing work file";

}  // namespace

TExportReport::TExportReport(platform::TComponent* owner, const char* noPrinters)
    : TBaseReport(owner), noPrinters_(noPrinters) {}

TExportReport::~TExportReport() = default;

platform::TCanvas& TExportReport::GetCanvas() {
  // Without printers there is nothing to measure text with, so the writer's own error is raised.
  if (RPDev().PrinterCount() == 0) RaiseReportError(noPrinters_);
  return RPDev().Service().MeasureCanvas();
}

void TExportReport::Put(const std::string& text) {
  if (body_) body_->Write(text);
}

void TExportReport::StartPage() {
  RunStartOfPage();
  DoNewPage();
  DoPrintHeader();
}

void TExportReport::Start() {
  ResetAbort();
  StampStart();
  memoryBytes_.clear();
  ResetDocument();
  DoBeforePrint();
  GetCanvas();  // no printers: the error, before anything is made
  body_ = std::make_unique<TExportBody>(kBodyFailure);
  SetPrinting(true);
  try {
    BeginDocument();
    HookFontChange();
    BeginPage(1);
    if (!Aborted()) StartPage();
  } catch (...) {
    EndRun();
    throw;
  }
}

void TExportReport::NewPage() {
  CheckPrinting();
  DoPrintFooter();
  RunEndOfPage();
  BreakPage();
  TBaseReport::NewPage();
  // A skipped page gets no start-of-page events or header.
  if (!PageSkipped()) StartPage();
}

void TExportReport::EndRun() {
  SetPrinting(false);
  UnhookFontChange();
  body_.reset();
}

void TExportReport::Finish() {
  // EndLastPage hands back its failure instead of throwing, so the run below is still ended.
  std::exception_ptr failure = EndLastPage();
  // A cancelled run writes no document: whatever stood under the name stays.
  if (!failure && !Aborted()) {
    try {
      EndBody();
      TExportTarget target{StreamMode, &FileName, Stream, &memoryBytes_};
      WriteExport(target, [this](zip::TStream& out) { WriteDocument(out); });
    } catch (...) {
      failure = std::current_exception();
    }
  }
  // The run ends before any failure is rethrown, so the scratch body is removed either way;
  // DoAfterPrint runs only on success.
  EndRun();
  if (failure) std::rethrow_exception(failure);
  DoAfterPrint();
}

}  // namespace reports
