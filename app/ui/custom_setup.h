// The custom report's setup dialog ("Custom Report Setup"): the eight lines of the custom
// report's settings file shown as the printer's set-up and reset strings, the lines per
// page, the four yes/no options and the output port, written back on OK.
//
// The file is the one the custom report reads (custom.rpt in the data folder; the defaults
// file CUSTOM.RPT or the built-in defaults when it is missing). Escape texts such as
// "\27@" are shown and kept as typed. A lines-per-page value that is no whole number within
// 0..100 is written as 60 after "Illegal LPP, defaulting to 60".
#pragma once

#include <string>
#include <vector>

#include "app/ui/trace_form.h"
#include "platform/ui/stdctrls.h"

namespace app {

class TCustomSetupDlg : public TTraceForm {
 public:
  explicit TCustomSetupDlg(platform::TComponent* owner);

  platform::TLabel* Label1;
  platform::TEdit* SetupEdit;
  platform::TLabel* Label2;
  platform::TEdit* ResetEdit;
  platform::TLabel* Label3;
  platform::TEdit* LppEdit;
  platform::TCheckBox* FormFeedBetween;
  platform::TCheckBox* CompactCheck;
  platform::TCheckBox* FormFeedEnd;
  platform::TCheckBox* PauseCheck;
  platform::TGroupBox* OutputGroup;
  platform::TRadioButton* Lpt1Radio;
  platform::TRadioButton* Lpt2Radio;
  platform::TRadioButton* FileRadio;
  platform::TButton* OKBtn;
  platform::TButton* CancelBtn;

  // Fills the controls from the eight lines (missing lines take the defaults).
  void ShowLines(const std::vector<std::string>& lines);
  // The eight lines of the controls; `illegalLpp` is set when the lines per page were
  // replaced by 60.
  std::vector<std::string> Lines(bool& illegalLpp) const;

  // The command: reads the file, shows the dialog modally and writes the file on OK.
  // False when cancelled or the file could not be written (after a message).
  bool Run(const std::string& dataDir);
};

}  // namespace app
