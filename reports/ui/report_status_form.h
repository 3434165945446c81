// TRPStatusForm: the report system's status window (layout RPSTATUSFORM): the running
// report's status line and a Cancel button that stops the report at its next page; at the
// end of a run the button may become an OK button the report system waits for.
#pragma once

#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

namespace reports {

class TReportSystem;

class TRPStatusForm : public platform::TForm {
 public:
  explicit TRPStatusForm(platform::TComponent* owner);

  platform::TLabel* StatusLabel;
  platform::TBitBtn* CancelButton;

  TReportSystem* ReportSystem = nullptr;
  bool OKPressed = false;

  void CancelButtonClick(platform::TObject* sender);
  // Turns the Cancel button into the OK button of the end of the run.
  void ShowAsOK();
  bool IsOKButton() const { return okButton_; }

 private:
  bool okButton_ = false;
};

}  // namespace reports
