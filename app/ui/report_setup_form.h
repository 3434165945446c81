// The report setup form ("Brimvale Report Setup"): the selected printer with its copies,
// collation and duplex, and where the printout goes: paper, an RTF file or an HTML file.
// Made once at start-up and shown modally before a printout.
#pragma once

#include "app/ui/trace_form.h"
#include "platform/ui/dialog_components.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/stdctrls.h"

namespace app {

class TJMSetupF : public TTraceForm {
 public:
  explicit TJMSetupF(platform::TComponent* owner);

  platform::TLabel* Label1;
  platform::TBitBtn* OKBB;
  platform::TBitBtn* CancelBB;
  platform::TBitBtn* SetupBB;
  platform::TGroupBox* GroupBox1;
  platform::TLabel* PrinterLabel;
  platform::TGroupBox* GroupBox2;
  platform::TLabel* CopiesLabel;
  platform::TEdit* CopiesED;
  platform::TCheckBox* CollateCK;
  platform::TCheckBox* DuplexCK;
  platform::TPanel* Panel1;
  platform::TRadioButton* rtf;
  platform::TRadioButton* html;
  platform::TRadioButton* normal;
  platform::TSaveDialog* outputrtf;
  platform::TSaveDialog* outputhtml;

  void FormShow(platform::TObject* Sender);
  void FormActivate(platform::TObject* Sender);
  void SetupBBClick(platform::TObject* Sender);
  void OKBBClick(platform::TObject* Sender);
  // Shows what the selected printer offers and how it is set.
  void UpdatePrinterControls();

  // Whether the RTF and HTML choices may be taken (the cookbook options print on paper
  // only); HTML is further refused for index cards and the recipe editor's printout.
  void SetFileOutputAllowed(bool allowed);

 private:
  int ChosenCopies() const;
  bool fileOutputAllowed_ = true;
  bool shown_ = false;
};

}  // namespace app
