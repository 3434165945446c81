// The main window's commands on whole cookbooks: creating, opening, saving under a new
// name, deleting, the information file, comparing, packing and unpacking as ZIP,
// rebuilding and marking every recipe.
#include <string>

#include "app/ui/browser.h"

namespace app {

void TBrowser::New1Click(TObject*) { CommandNotBuilt("New Cookbook"); }
void TBrowser::Open1Click(TObject*) { CommandNotBuilt("Open Existing Cookbook"); }
void TBrowser::SaveAsButtonClick(TObject*) { CommandNotBuilt("Save As"); }
void TBrowser::DeleteButtonClick(TObject*) { CommandNotBuilt("Delete Cookbook"); }
void TBrowser::CookbookInfo1Click(TObject*) { CommandNotBuilt("Cookbook Info"); }
void TBrowser::MarkAll1Click(TObject*) { CommandNotBuilt("Mark All"); }
void TBrowser::Rebuild1Click(TObject*) { CommandNotBuilt("Rebuild"); }
void TBrowser::Compare1Click(TObject*) { CommandNotBuilt("Compare"); }
void TBrowser::PKZIPacookbook1Click(TObject*) { CommandNotBuilt("PKZIP a cookbook"); }
void TBrowser::Unzipacookbook1Click(TObject*) { CommandNotBuilt("PKUNZIP a cookbook"); }

}  // namespace app
