/*
 * Edits the custom report's settings file through a modal dialog. Run reads the file, falls back
 * to the defaults file and then to built-in lines, and has ShowLines spread the eight lines over
 * edits, check boxes and radio buttons. After OK, Lines rebuilds them from the controls and Run
 * saves them. Both methods index by the Line enum, so its order is the file's line order.
 */
#include "app/ui/custom_setup.h"

#include "platform/base/dialogs.h"
#include "recipe/recipe_text.h"
#include "recipe/report/custom_report_settings.h"
#include "recipe/text_file_lines.h"

namespace app {

using namespace platform;

namespace {

// Positions of the settings lines in the file; ShowLines and Lines both index by them.
enum Line { kSetup, kReset, kLpp, kFormFeedBetween, kCompact, kFormFeedEnd, kPause, kPort };
constexpr const char* kPorts[] = {"LPT1", "LPT2", "FILE"};

// Only "T" after trimming counts as on: "t", "Y" or an empty line are all off.
bool Flag(const std::string& text) { return recipe::TrimText(text) == "T"; }
std::string FlagText(bool on) { return on ? "T" : "F"; }

}  // namespace

TCustomSetupDlg::TCustomSetupDlg(TComponent* owner) : TTraceForm(owner, "CustomSetupDlg") {
  LoadLayout("CUSTOMSETUPDLG");
  Label1 = Find<TLabel>("Label1");
  SetupEdit = Find<TEdit>("SetupEdit");
  Label2 = Find<TLabel>("Label2");
  ResetEdit = Find<TEdit>("ResetEdit");
  Label3 = Find<TLabel>("Label3");
  LppEdit = Find<TEdit>("LppEdit");
  FormFeedBetween = Find<TCheckBox>("FormFeedBetween");
  CompactCheck = Find<TCheckBox>("CompactCheck");
  FormFeedEnd = Find<TCheckBox>("FormFeedEnd");
  PauseCheck = Find<TCheckBox>("PauseCheck");
  OutputGroup = Find<TGroupBox>("OutputGroup");
  Lpt1Radio = Find<TRadioButton>("Lpt1Radio");
  Lpt2Radio = Find<TRadioButton>("Lpt2Radio");
  FileRadio = Find<TRadioButton>("FileRadio");
  OKBtn = Find<TButton>("OKBtn");
  CancelBtn = Find<TButton>("CancelBtn");
}

void TCustomSetupDlg::ShowLines(const std::vector<std::string>& given) {
  // The given lines are completed first, so each Line index below reads from a full set.
  const std::vector<std::string> lines = recipe::CompleteCustomReportLines(given);
  SetupEdit->SetText(lines[kSetup]);
  ResetEdit->SetText(lines[kReset]);
  LppEdit->SetText(recipe::TrimText(lines[kLpp]));
  FormFeedBetween->SetChecked(Flag(lines[kFormFeedBetween]));
  CompactCheck->SetChecked(Flag(lines[kCompact]));
  FormFeedEnd->SetChecked(Flag(lines[kFormFeedEnd]));
  PauseCheck->SetChecked(Flag(lines[kPause]));
  const std::string port = recipe::TrimText(lines[kPort]);
  Lpt2Radio->SetChecked(port == kPorts[1]);
  FileRadio->SetChecked(port == kPorts[2]);
  // LPT1 is the fallback: an empty or unknown port text, such as "COM1", shows as LPT1 and is
  // written back as LPT1 on OK.
  Lpt1Radio->SetChecked(!Lpt2Radio->Checked() && !FileRadio->Checked());
}

std::vector<std::string> TCustomSetupDlg::Lines(bool& illegalLpp) const {
  // Built in Line order; the lines-per-page text is trimmed here, so " 66 " is kept as "66".
  std::vector<std::string> settings = {SetupEdit->Text(), ResetEdit->Text(), recipe::TrimText(LppEdit->Text()),
                                       FlagText(FormFeedBetween->Checked()), FlagText(CompactCheck->Checked()),
                                       FlagText(FormFeedEnd->Checked()), FlagText(PauseCheck->Checked()),
                                       Lpt2Radio->Checked() ? kPorts[1] : FileRadio->Checked() ? kPorts[2] : kPorts[0]};
  illegalLpp = false;
  recipe::ParseCustomReportLines(settings, illegalLpp);
  // Only the lines-per-page line is replaced; the other seven stay as the controls give them.
  if (illegalLpp) settings[kLpp] = std::to_string(recipe::kFallbackLinesPerPage);
  return settings;
}

bool TCustomSetupDlg::Run(const std::string& dataDir) {
  std::vector<std::string> lines;
  // The defaults file is read only when the custom file cannot be, and the built-in lines are used
  // only when neither can be read.
  if (!recipe::ReadTextFileLines(dataDir + recipe::kCustomReportFile, lines) &&
      !recipe::ReadTextFileLines(dataDir + recipe::kCustomReportDefaultsFile, lines))
    lines = recipe::DefaultCustomReportLines();
  ShowLines(lines);
  if (ShowModal() != mrOk) return false;
  bool illegal = false;
  lines = Lines(illegal);
  // The warning does not stop the save: the file gets the fallback value.
  if (illegal)
    Dialogs().MessageBox(recipe::kIllegalLppMessage, "", MessageKind::Warning, MessageButtons::OK);
  const std::string name = dataDir + recipe::kCustomReportFile;
  if (recipe::SaveCustomReportLines(name, lines)) return true;
  Dialogs().MessageBox("Unable to write " + name, "", MessageKind::Error, MessageButtons::OK);
  return false;
}

}  // namespace app
