// The main window's printing, preview, card, RTF and custom-report commands.
#include <string>

#include "app/ui/browser.h"

namespace app {

void TBrowser::SpeedButton20Click(TObject*) { CommandNotBuilt("Printer Setup"); }
void TBrowser::PrintPreview1Click(TObject*) { CommandNotBuilt("Print Preview"); }
void TBrowser::PrintCookbook2Click(TObject*) { CommandNotBuilt("Print Cookbook"); }
void TBrowser::PrintCookBook1Click(TObject*) { CommandNotBuilt("Print Cookbook"); }
void TBrowser::Print1Click(TObject*) { CommandNotBuilt("Print"); }
void TBrowser::Avery3x5IndexCardPrint1Click(TObject*) { CommandNotBuilt("Avery 3x5 Index Card Print"); }
void TBrowser::Avery3x5IndexCardPrint2Click(TObject*) { CommandNotBuilt("Avery 4x6 Index Card Print"); }
void TBrowser::SpeedButton21Click(TObject*) { CommandNotBuilt("Avery 4x6 Index Card Print"); }
void TBrowser::OutputRTFFile1Click(TObject*) { CommandNotBuilt("Output RTF File"); }
void TBrowser::OutputRTFCookbook1Click(TObject*) { CommandNotBuilt("Output RTF Cookbook"); }
void TBrowser::CustomSetup1Click(TObject*) { CommandNotBuilt("Custom Setup"); }
void TBrowser::PrintCustom1Click(TObject*) { CommandNotBuilt("Custom Print"); }
void TBrowser::ptocClick(TObject*) { CommandNotBuilt("Table of Contents"); }

}  // namespace app
