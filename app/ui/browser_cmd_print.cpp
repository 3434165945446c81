// The main window's printing, preview, card, RTF and custom-report commands.
#include <string>

#include "app/ui/browser.h"
#include "app/ui/custom_setup.h"
#include "app/ui/recipe_printing.h"
#include "controls/browser/fvc_browser.h"
#include "platform/base/folders.h"
#include "storage/cookbook/recipe_record.h"

namespace app {

namespace {

// Reads the highlighted recipe into CurRecipe.
bool ReadHighlighted(TBrowser& w) { return w.ReadHighlightedRecipe(storage::CurRecipe); }

// Each text the printing code reports goes to this window's status line; the lambda holds w by
// reference, so it must not outlive the window.
std::function<void(const std::string&)> StatusOf(TBrowser& w) {
  return [&w](const std::string& text) { w.SetStatusText(text); };
}

}  // namespace

void TBrowser::SpeedButton20Click(TObject*) {
  if (ThePrintLinks().PrinterSetup) ThePrintLinks().PrinterSetup();
  else CommandNotBuilt("Printer Setup");
}

// Nothing is previewed unless the highlighted recipe reads into CurRecipe first.
void TBrowser::PrintPreview1Click(TObject*) {
  if (!ReadHighlighted(*this)) return;
  RecipePrintout printout;
  printout.Status = StatusOf(*this);
  printout.WithSetup = false;  // the preview's print prints as the Print command does
  printout.SetupBeforePreview = true;
  printout.Preview();
}

void TBrowser::PrintCookbook2Click(TObject*) {
  if (ThePrintLinks().ShowCookbookOptions) ThePrintLinks().ShowCookbookOptions();
  else CommandNotBuilt("Print Cookbook");
}

// Forwards to PrintCookbook2Click, so both menu entries share one hook.
void TBrowser::PrintCookBook1Click(TObject* sender) { PrintCookbook2Click(sender); }

void TBrowser::Print1Click(TObject*) {
  if (!ReadHighlighted(*this)) return;
  RecipePrintout printout;
  printout.Status = StatusOf(*this);
  printout.WithSetup = false;
  printout.Print();
}

// The two card commands differ only in the flag passed to PrintCards: false here, true in the one
// below.
void TBrowser::Avery3x5IndexCardPrint1Click(TObject*) {
  if (!ReadHighlighted(*this)) return;
  PrintCards(false, StatusOf(*this));
}

void TBrowser::Avery3x5IndexCardPrint2Click(TObject*) {
  if (!ReadHighlighted(*this)) return;
  PrintCards(true, StatusOf(*this));
}

// The toolbar button is the second card command under another name.
void TBrowser::SpeedButton21Click(TObject* sender) { Avery3x5IndexCardPrint2Click(sender); }

// The RTF file is written even when no recipe is highlighted; the result of the read goes along as
// a flag.
void TBrowser::OutputRTFFile1Click(TObject*) {
  const bool highlighted = ReadHighlighted(*this);
  OutputRtfFile(StatusOf(*this), highlighted);
}

void TBrowser::OutputRTFCookbook1Click(TObject*) { OutputRtfCookbook(StatusOf(*this)); }

// The dialog is built on the stack with no owner and run against the data folder.
void TBrowser::CustomSetup1Click(TObject*) {
  TCustomSetupDlg dialog(nullptr);
  dialog.Run(platform::DataDir());
}

void TBrowser::PrintCustom1Click(TObject*) {
  if (ReadHighlighted(*this)) PrintCustom();
}

void TBrowser::ptocClick(TObject*) { WriteTableOfContents(); }

}  // namespace app
