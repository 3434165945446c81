// The main window's export and import commands.
#include <string>

#include "app/ui/browser.h"

namespace app {

void TBrowser::Export1Click(TObject*) { CommandNotBuilt("Export Brimvale Format"); }
void TBrowser::ExportMealMaster1Click(TObject*) { CommandNotBuilt("Export Meal-Master Format"); }
void TBrowser::Import1Click(TObject*) { CommandNotBuilt("Import"); }

}  // namespace app
