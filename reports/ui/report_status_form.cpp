// The report system's status window (see report_status_form.h).
#include "reports/ui/report_status_form.h"

#include "reports/ui/report_system.h"

namespace reports {

using namespace platform;

TRPStatusForm::TRPStatusForm(TComponent* owner) : TForm(owner) {
  Events().Add<TNotifyEvent>("CancelButtonClick", [this](TObject* s) { CancelButtonClick(s); });
  LoadLayout("RPSTATUSFORM");
  StatusLabel = Find<TLabel>("StatusLabel");
  CancelButton = Find<TBitBtn>("CancelButton");
}

// After ShowAsOK the button only sets OKPressed, which DoStatus's omWait loop polls. Before that
// it aborts the running report, and does nothing when no report is running.
void TRPStatusForm::CancelButtonClick(TObject*) {
  if (okButton_) {
    OKPressed = true;
    return;
  }
  if (ReportSystem && ReportSystem->RunningReport) ReportSystem->RunningReport->Abort();
}

void TRPStatusForm::ShowAsOK() {
  okButton_ = true;
  CancelButton->Cancel = false;
  CancelButton->SetCaption("OK");
  CancelButton->SetDefault(true);
}

}  // namespace reports
