// The report setup form over the shared printer device and the printout choices.
#include "app/ui/report_setup_form.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "app/print_flags.h"
#include "app/ui/print_form_links.h"
#include "reports/base_report.h"
#include "reports/device.h"

namespace app {

using namespace platform;

namespace {
// The duplex values given to and read from the device. Any mode other than kSimplex shows as a
// filled check box, and a filled box always asks for kLongEdge.
constexpr int kSimplex = 0, kLongEdge = 1;
}

// Events are registered by name and controls are looked up in the "JMSETUPF" layout. Hiding clears
// shown_, so activations do nothing until FormShow has run again.
TJMSetupF::TJMSetupF(TComponent* owner) : TTraceForm(owner, "JMSetupF") {
  Events().Add<TNotifyEvent>("FormShow", [this](TObject* s) { FormShow(s); });
  Events().Add<TNotifyEvent>("FormActivate", [this](TObject* s) { FormActivate(s); });
  Events().Add<TNotifyEvent>("FormHide", [this](TObject*) { shown_ = false; });
  Events().Add<TNotifyEvent>("SetupBBClick", [this](TObject* s) { SetupBBClick(s); });
  Events().Add<TNotifyEvent>("OKBBClick", [this](TObject* s) { OKBBClick(s); });
  LoadLayout("JMSETUPF");
  Label1 = Find<TLabel>("Label1");
  OKBB = Find<TBitBtn>("OKBB");
  CancelBB = Find<TBitBtn>("CancelBB");
  SetupBB = Find<TBitBtn>("SetupBB");
  GroupBox1 = Find<TGroupBox>("GroupBox1");
  PrinterLabel = Find<TLabel>("PrinterLabel");
  GroupBox2 = Find<TGroupBox>("GroupBox2");
  CopiesLabel = Find<TLabel>("CopiesLabel");
  CopiesED = Find<TEdit>("CopiesED");
  CollateCK = Find<TCheckBox>("CollateCK");
  DuplexCK = Find<TCheckBox>("DuplexCK");
  Panel1 = Find<TPanel>("Panel1");
  rtf = Find<TRadioButton>("rtf");
  html = Find<TRadioButton>("html");
  normal = Find<TRadioButton>("normal");
  outputrtf = Find<TSaveDialog>("outputrtf");
  outputhtml = Find<TSaveDialog>("outputhtml");
}

// Checks the radio button for the choice kept from the last OK. RTF wins over HTML, and paper is
// the fallback.
void TJMSetupF::FormShow(TObject*) {
  if (RtfOutput) rtf->SetChecked(true);
  else if (HtmlOutput) html->SetChecked(true);
  else normal->SetChecked(true);
  UpdatePrinterControls();
  // The window layer activates a form as it shows it, before OnShow: the activation's
  // work is done here, once the choices above are in place.
  shown_ = true;
  FormActivate(this);
}

void TJMSetupF::FormActivate(TObject*) {
  // Ignores activations that come before FormShow has set the radio buttons, and any after a hide.
  if (!shown_) return;
  RtfOutput = rtf->Checked();
  // Editor printing counts only when the hook is set and returns true; an empty hook counts as
  // false.
  const bool editorPrinting = PrintFormLinks().EditorPrinting && PrintFormLinks().EditorPrinting();
  rtf->SetEnabled(fileOutputAllowed_);
  // RTF needs only file output allowed; HTML also needs neither card mode nor editor printing.
  html->SetEnabled(fileOutputAllowed_ && !CardMode() && !editorPrinting);
  // A choice that cannot be taken is not left checked.
  if ((rtf->Checked() && !rtf->Enabled()) || (html->Checked() && !html->Enabled())) normal->SetChecked(true);
}

void TJMSetupF::SetFileOutputAllowed(bool allowed) { fileOutputAllowed_ = allowed; }

void TJMSetupF::SetupBBClick(TObject*) {
  reports::RPDev().PrinterSetupDialog();
  UpdatePrinterControls();
}

// With no printer the label reads "(none)", but the collate, copies and duplex controls still
// follow what the device reports.
void TJMSetupF::UpdatePrinterControls() {
  reports::TRPDevice& device = reports::RPDev();
  if (device.PrinterCount() > 0) {
    device.DeviceIndex();  // selects the default printer when none is selected
    PrinterLabel->SetCaption(device.Device() + " on " + device.Port());
  } else {
    PrinterLabel->SetCaption("(none)");
  }
  CollateCK->SetEnabled(device.CanCollate());
  CollateCK->SetChecked(device.Collate());
  // The edit can be changed only when the printer makes more than one copy, yet it always shows
  // the device's current count.
  const bool copies = device.MaxCopies() > 1;
  CopiesED->SetEnabled(copies);
  CopiesLabel->SetEnabled(copies);
  CopiesED->SetText(std::to_string(device.Copies()));
  DuplexCK->SetEnabled(device.CanDuplex());
  DuplexCK->SetChecked(device.Duplex() != kSimplex);
}

// The number typed (blanks around it do not count), kept within what the printer makes;
// text that is no number is 1.
int TJMSetupF::ChosenCopies() const {
  // With most = 99: "  3 " trims to "3" and gives 3; "3x" leaves end short of last and gives 1;
  // "250" clamps to 99; "-2" parses and clamps to 1. When most is 1 or less the text is not read.
  const int most = reports::RPDev().MaxCopies();
  if (most <= 1) return 1;
  const std::string text = CopiesED->Text();
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return 1;
  const char* begin = text.data() + first;
  const char* last = text.data() + text.find_last_not_of(' ') + 1;
  int copies = 1;
  const auto [end, error] = std::from_chars(begin, last, copies);
  // A failed parse, a number out of int range or trailing characters all give 1.
  if (error != std::errc() || end != last) copies = 1;
  return std::clamp(copies, 1, most);
}

void TJMSetupF::OKBBClick(TObject*) {
  reports::TRPDevice& device = reports::RPDev();
  // Copies go to the report creator when there is one, and to the device only when it makes
  // several. Collate and duplex are set only where the device supports them.
  const int copies = ChosenCopies();
  if (PrintFormLinks().RptCreate != nullptr) PrintFormLinks().RptCreate->SetCopies(copies);
  if (device.MaxCopies() > 1) device.SetCopies(copies);
  if (device.CanCollate()) device.SetCollate(CollateCK->Checked());
  if (device.CanDuplex()) device.SetDuplex(DuplexCK->Checked() ? kLongEdge : kSimplex);
  RtfOutput = rtf->Checked();
  HtmlOutput = html->Checked();
  // RTF is taken before HTML; paper needs no file, so nothing more is asked.
  TSaveDialog* dialog = RtfOutput ? outputrtf : HtmlOutput ? outputhtml : nullptr;
  if (dialog == nullptr) return;
  // Cancelling the save dialog falls back to paper with both flags cleared, and OutputFileName
  // keeps its earlier value.
  if (dialog->Execute()) {
    OutputFileName = dialog->FileName;
  } else {
    RtfOutput = false;
    HtmlOutput = false;
  }
}

}  // namespace app
