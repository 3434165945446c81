// TRPSetupForm: the report system's setup dialog (layout RPSETUPFORM): destination
// (printer, preview or a file), page range, the selected printer, copies, collation and
// duplex. What the report system allows (SystemSetups) decides which choices are open; OK
// writes the choices back into the report system, Cancel cancels the run.
#pragma once

#include "platform/ui/dialog_components.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

namespace reports {

class TReportSystem;

class TRPSetupForm : public platform::TForm {
 public:
  explicit TRPSetupForm(platform::TComponent* owner);

  platform::TGroupBox* DestGB;
  platform::TRadioButton *PrinterRB, *PreviewRB, *FileRB;
  platform::TEdit* FileNameED;
  platform::TSpeedButton* FileNameSB;
  platform::TSaveDialog* SaveDialog1;
  platform::TGroupBox* RangeGB;
  platform::TRadioButton *AllRB, *SelectionRB, *PagesRB;
  platform::TLabel *FromLabel, *ToLabel, *SelectionLabel;
  platform::TEdit *FromED, *ToED, *SelectionED;
  platform::TGroupBox *GroupBox1, *GroupBox2;
  platform::TLabel* PrinterLabel;
  platform::TLabel* CopiesLabel;
  platform::TEdit* CopiesED;
  platform::TCheckBox *CollateCK, *DuplexCK;
  platform::TBitBtn *OKBB, *CancelBB, *SetupBB;

  TReportSystem* ReportSystem = nullptr;
  // Shown for printing out of the preview: the page range is offered, not the destination.
  bool FromPreview = false;

  void FormCreate(platform::TObject* sender);
  void FormShow(platform::TObject* sender);
  void AllRBClick(platform::TObject* sender);
  void PagesRBClick(platform::TObject* sender);
  void SelectionRBClick(platform::TObject* sender);
  void PrinterRBClick(platform::TObject* sender);
  void FileRBClick(platform::TObject* sender);
  void FileNameSBClick(platform::TObject* sender);
  void SetupBBClick(platform::TObject* sender);
  void OKBBClick(platform::TObject* sender);

 private:
  void ShowPrinter();
  void ShowRangeEdits(bool pages, bool selection);
};

}  // namespace reports
