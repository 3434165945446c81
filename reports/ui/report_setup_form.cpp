// The report system's setup dialog (see report_setup_form.h).
#include "reports/ui/report_setup_form.h"

#include <algorithm>
#include <charconv>

#include "reports/device.h"
#include "reports/ui/report_system.h"

namespace reports {

using namespace platform;

namespace {

// A whole decimal number, all of the text but blanks around it; nothing otherwise.
bool ParseDecimal(const std::string& text, int& value) {
  // Only the space character counts as a blank, so a tab or newline makes the parse fail; text
  // that is empty or all spaces fails here.
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  const std::size_t last = text.find_last_not_of(' ') + 1;
  // The parse covers only [first, last), and it succeeds only if it uses all of that span: "  12 "
  // gives 12, while "12a" and "1 2" stop early and fail. A value too large for int fails too. A
  // leading '-' is accepted, so "-3" gives -3 and the callers' checks against 1 reject it.
  auto [end, ec] = std::from_chars(text.data() + first, text.data() + last, value);
  return ec == std::errc() && end == text.data() + last;
}

}  // namespace

// The handlers are registered under their layout names before LoadLayout, because loading runs
// FormCreate and the form's events can only reach handlers that are already in the table.
TRPSetupForm::TRPSetupForm(TComponent* owner) : TForm(owner) {
  TEventTable& e = Events();
  e.Add<TNotifyEvent>("FormCreate", [this](TObject* s) { FormCreate(s); });
  e.Add<TNotifyEvent>("FormShow", [this](TObject* s) { FormShow(s); });
  e.Add<TNotifyEvent>("AllRBClick", [this](TObject* s) { AllRBClick(s); });
  e.Add<TNotifyEvent>("PagesRBClick", [this](TObject* s) { PagesRBClick(s); });
  e.Add<TNotifyEvent>("SelectionRBClick", [this](TObject* s) { SelectionRBClick(s); });
  e.Add<TNotifyEvent>("PrinterRBClick", [this](TObject* s) { PrinterRBClick(s); });
  e.Add<TNotifyEvent>("FileRBClick", [this](TObject* s) { FileRBClick(s); });
  e.Add<TNotifyEvent>("FileNameSBClick", [this](TObject* s) { FileNameSBClick(s); });
  e.Add<TNotifyEvent>("SetupBBClick", [this](TObject* s) { SetupBBClick(s); });
  e.Add<TNotifyEvent>("OKBBClick", [this](TObject* s) { OKBBClick(s); });
  LoadLayout("RPSETUPFORM");  // runs FormCreate
}

// Every other method uses these control pointers, so FormCreate must run before FormShow or any
// click handler.
void TRPSetupForm::FormCreate(TObject*) {
  DestGB = Find<TGroupBox>("DestGB");
  PrinterRB = Find<TRadioButton>("PrinterRB");
  PreviewRB = Find<TRadioButton>("PreviewRB");
  FileRB = Find<TRadioButton>("FileRB");
  FileNameED = Find<TEdit>("FileNameED");
  FileNameSB = Find<TSpeedButton>("FileNameSB");
  SaveDialog1 = Find<TSaveDialog>("SaveDialog1");
  RangeGB = Find<TGroupBox>("RangeGB");
  AllRB = Find<TRadioButton>("AllRB");
  SelectionRB = Find<TRadioButton>("SelectionRB");
  PagesRB = Find<TRadioButton>("PagesRB");
  FromLabel = Find<TLabel>("FromLabel");
  FromED = Find<TEdit>("FromED");
  ToLabel = Find<TLabel>("ToLabel");
  ToED = Find<TEdit>("ToED");
  SelectionLabel = Find<TLabel>("SelectionLabel");
  SelectionED = Find<TEdit>("SelectionED");
  GroupBox1 = Find<TGroupBox>("GroupBox1");
  PrinterLabel = Find<TLabel>("PrinterLabel");
  GroupBox2 = Find<TGroupBox>("GroupBox2");
  CopiesLabel = Find<TLabel>("CopiesLabel");
  CopiesED = Find<TEdit>("CopiesED");
  CollateCK = Find<TCheckBox>("CollateCK");
  DuplexCK = Find<TCheckBox>("DuplexCK");
  OKBB = Find<TBitBtn>("OKBB");
  CancelBB = Find<TBitBtn>("CancelBB");
  SetupBB = Find<TBitBtn>("SetupBB");

  // The form opens in the state of the All range: the selection pair is hidden and From/To are
  // shown but greyed, the same as ShowRangeEdits(false, false).
  SelectionLabel->Hide();
  SelectionED->Hide();
  for (TControl* c : {static_cast<TControl*>(FromLabel), static_cast<TControl*>(FromED),
                      static_cast<TControl*>(ToLabel), static_cast<TControl*>(ToED)})
    c->SetEnabled(false);
}

// When there are no printers the label keeps whatever caption it already has.
void TRPSetupForm::ShowPrinter() {
  TRPDevice& dev = RPDev();
  if (dev.PrinterCount() == 0) return;
  dev.DeviceIndex();
  PrinterLabel->SetCaption(dev.Device() + " on " + dev.Port());
}

// When the dialog is opened from the preview, only the range group is enabled and focused.
// Otherwise each destination button is enabled according to SystemSetups and the default
// destination is checked. Copies, collate and duplex always start from SystemPrinter's current
// values.
void TRPSetupForm::FormShow(TObject*) {
  TReportSystem& rs = *ReportSystem;
  ShowPrinter();
  if (FromPreview) {
    RangeGB->SetEnabled(true);
    RangeGB->SetFocus();
  } else {
    DestGB->SetEnabled(true);
    PrinterRB->SetEnabled(rs.Has(ssAllowDestPrinter));
    PreviewRB->SetEnabled(rs.Has(ssAllowDestPreview));
    FileRB->SetEnabled(rs.Has(ssAllowDestFile));
    // rdPrinter selects PrinterRB, rdFile selects FileRB, and any other destination selects
    // PreviewRB.
    TRadioButton* dest = rs.DefaultDest == rdPrinter ? PrinterRB : rs.DefaultDest == rdFile ? FileRB : PreviewRB;
    dest->SetChecked(true);
    // The file-name controls are set by calling the handler directly: FileRBClick enables them,
    // and PrinterRBClick disables them for both the printer and the preview destinations.
    if (rs.DefaultDest == rdFile) FileRBClick(FileRB);
    else PrinterRBClick(dest);
    DestGB->SetFocus();
  }
  CollateCK->SetEnabled(rs.Has(ssAllowCollate));
  CopiesED->SetEnabled(rs.Has(ssAllowCopies));
  CopiesLabel->SetEnabled(rs.Has(ssAllowCopies));
  DuplexCK->SetEnabled(rs.Has(ssAllowDuplex));
  SetupBB->SetEnabled(rs.Has(ssAllowPrinterSetup));
  CopiesED->SetText(std::to_string(rs.SystemPrinter().Copies));
  CollateCK->SetChecked(rs.SystemPrinter().Collate);
  // Duplex is held as a number, and any nonzero value shows as checked; OKBBClick writes back only
  // 1 or 0.
  DuplexCK->SetChecked(rs.SystemPrinter().Duplex != 0);
}

// `selection` decides which pair is visible (From/To or Selection), and `pages` decides whether
// From/To are enabled. For example, (true, false) gives From/To visible and enabled; (false, true)
// gives only the Selection pair, enabled; (false, false) gives From/To visible but greyed.
void TRPSetupForm::ShowRangeEdits(bool pages, bool selection) {
  FromLabel->SetVisible(!selection);
  FromED->SetVisible(!selection);
  ToLabel->SetVisible(!selection);
  ToED->SetVisible(!selection);
  SelectionLabel->SetVisible(selection);
  SelectionED->SetVisible(selection);
  FromLabel->SetEnabled(pages);
  FromED->SetEnabled(pages);
  ToLabel->SetEnabled(pages);
  ToED->SetEnabled(pages);
  SelectionLabel->SetEnabled(selection);
  SelectionED->SetEnabled(selection);
}

// The current visibility of the selection edit is passed on, so the visible pair does not change;
// From/To become disabled, and a selection pair that is showing stays shown and enabled.
void TRPSetupForm::AllRBClick(TObject*) { ShowRangeEdits(false, SelectionED->Visible()); }

void TRPSetupForm::PagesRBClick(TObject*) {
  // The handler acts only when its button ends up checked.
  if (!PagesRB->Checked()) return;
  ShowRangeEdits(true, false);
  FromED->SetFocus();
}

void TRPSetupForm::SelectionRBClick(TObject*) {
  if (!SelectionRB->Checked()) return;
  ShowRangeEdits(false, true);
  SelectionED->SetFocus();
}

void TRPSetupForm::PrinterRBClick(TObject*) {
  FileNameED->SetEnabled(false);
  FileNameSB->SetEnabled(false);
}

void TRPSetupForm::FileRBClick(TObject*) {
  FileNameED->SetEnabled(true);
  FileNameSB->SetEnabled(true);
}

// The save dialog starts from the typed name; if the dialog is cancelled, the edit keeps its text.
void TRPSetupForm::FileNameSBClick(TObject*) {
  SaveDialog1->FileName = FileNameED->Text();
  if (SaveDialog1->Execute()) FileNameED->SetText(SaveDialog1->FileName);
}

// The label is refreshed after the setup dialog so it names the printer chosen there.
void TRPSetupForm::SetupBBClick(TObject*) {
  RPDev().PrinterSetupDialog();
  ShowPrinter();
}

// The destination is written only when the dialog was not opened from the preview; the range,
// copies, collate and duplex are written in both cases.
void TRPSetupForm::OKBBClick(TObject*) {
  TReportSystem& rs = *ReportSystem;
  TSystemPrinter& printer = rs.SystemPrinter();
  if (!FromPreview) {
    if (PrinterRB->Checked()) {
      rs.ReportDest = rdPrinter;
    } else if (PreviewRB->Checked()) {
      rs.ReportDest = rdPreview;
    } else {
      // A file destination without a file would print on paper: the name is asked for,
      // and without one the dialog stays.
      if (FileNameED->Text().find_first_not_of(' ') == std::string::npos) FileNameSBClick(FileNameSB);
      if (FileNameED->Text().find_first_not_of(' ') == std::string::npos) {
        ModalResult = mrNone;
        return;
      }
      rs.ReportDest = rdFile;
      rs.OutputFileName = FileNameED->Text();
    }
  }
  int copies = 0;
  // Copies are stored only when allowed, parsed and at least 1, so "0", "abc" or an empty field
  // leave SystemPrinter's Copies as they were; "3" stores 3.
  if (rs.Has(ssAllowCopies) && ParseDecimal(CopiesED->Text(), copies) && copies >= 1) printer.Copies = copies;
  // The range chosen: all pages, a span, or a selection text.
  // A span typed backwards ("5" to "2") is the same span; one that is no span prints all.
  int from = 0, to = 0;
  // Execute sets PageFrom and PageTo to 0 before setup, so a failed check leaves 0 there and
  // InitPrinter keeps SystemPrinter's own page range. For example, "5" to "2" stores PageFrom 2
  // and PageTo 5.
  if (PagesRB->Checked() && ParseDecimal(FromED->Text(), from) && ParseDecimal(ToED->Text(), to) &&
      from >= 1 && to >= 1) {
    rs.PageFrom = std::min(from, to);
    rs.PageTo = std::max(from, to);
  }
  // The selection is cleared unless its button is checked, so text typed earlier is not handed to
  // the reports.
  rs.PageSelection = SelectionRB->Checked() ? SelectionED->Text() : "";
  if (rs.Has(ssAllowCollate)) printer.Collate = CollateCK->Checked();
  // Collate and duplex are written back only when the report system allows them; duplex is stored
  // as 1 or 0.
  if (rs.Has(ssAllowDuplex)) printer.Duplex = DuplexCK->Checked() ? 1 : 0;
}

}  // namespace reports
