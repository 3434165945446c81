// The printer report's job: start, pages and finish on the shared device.
#include "reports/printer_report.h"

#include <exception>

#include "reports/device.h"

namespace reports {

TPrinterReport::~TPrinterReport() {
  // Aborts only when both this report and the device still have a job open, so a report destroyed
  // in the middle of a job leaves no job running on the shared device.
  if (Printing() && RPDev().Printing()) RPDev().Abort();
}

void TPrinterReport::Start() {
  TRPDevice& dev = RPDev();
  if (dev.PrinterCount() == 0) RaiseReportError("No printers are defined, aborting print job.");
  ResetAbort();
  StampStart();
  DoBeforePrint();
  // Landscape maps to 1 and any other set orientation to 0; poDefault leaves the device's
  // orientation as it is.
  if (Orientation() != poDefault) dev.SetOrientation(Orientation() == poLandScape ? 1 : 0);
  if (Copies() >= 1) dev.SetCopies(Copies());
  dev.Title = Title();
  dev.BeginDoc();
  try {
    ReadPrinterMetrics();
    HookFontChange();
    SetPrinting(true);
    BeginPage(1);
    dev.NewPage(!PageSkipped());
    if (!Aborted()) {
      RunStartOfPage();
      DoNewPage();
      DoPrintHeader();
    }
  } catch (...) {
    // Once BeginDoc has run, any failure clears the printing flag, drops the font hook and aborts
    // the device's job before it is rethrown.
    SetPrinting(false);
    UnhookFontChange();
    if (dev.Printing()) dev.Abort();
    throw;
  }
}

void TPrinterReport::NewPage() {
  CheckPrinting();
  DoPrintFooter();
  RunEndOfPage();
  TCanvasReport::NewPage();
  RunStartOfPage();
  DoNewPage();
  DoPrintHeader();
}

void TPrinterReport::Finish() {
  TRPDevice& dev = RPDev();
  // The failure is held so that the hook, the flag and the job are closed first; DoAfterPrint runs
  // only when nothing failed.
  std::exception_ptr failure = EndLastPage();
  UnhookFontChange();
  SetPrinting(false);
  if (dev.Printing()) {
    if (Aborted()) dev.Abort();
    else dev.EndDoc();
  }
  if (failure) std::rethrow_exception(failure);
  DoAfterPrint();
}

}  // namespace reports
