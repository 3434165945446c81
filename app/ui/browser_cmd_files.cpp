// The main window's commands on cookbooks, import and export, the supporting lists,
// cookbook maintenance and help.
#include <string>

#include "app/ui/browser.h"

namespace app {

// Each handler takes no action of its own: it passes its command's name to CommandNotBuilt and
// ignores the sender.
void TBrowser::New1Click(TObject*) { CommandNotBuilt("New Cookbook"); }
void TBrowser::Open1Click(TObject*) { CommandNotBuilt("Open Existing Cookbook"); }
void TBrowser::SaveAsButtonClick(TObject*) { CommandNotBuilt("Save As"); }
void TBrowser::DeleteButtonClick(TObject*) { CommandNotBuilt("Delete Cookbook"); }
void TBrowser::CookbookInfo1Click(TObject*) { CommandNotBuilt("Cookbook Info"); }
// The two export handlers differ only in the format named in the text they pass.
void TBrowser::Export1Click(TObject*) { CommandNotBuilt("Export Brimvale Format"); }
void TBrowser::ExportMealMaster1Click(TObject*) { CommandNotBuilt("Export Meal-Master Format"); }
void TBrowser::Import1Click(TObject*) { CommandNotBuilt("Import"); }
void TBrowser::MarkAll1Click(TObject*) { CommandNotBuilt("Mark All"); }
// The colour and font handlers leave the list's looks as they are; only the command's name goes
// out.
void TBrowser::Browser1Click(TObject*) { CommandNotBuilt("Browser Background Color"); }
void TBrowser::Font1Click(TObject*) { CommandNotBuilt("Browser Font"); }
void TBrowser::EditCategoryList1Click(TObject*) { CommandNotBuilt("Categories"); }
void TBrowser::EditUnitList1Click(TObject*) { CommandNotBuilt("Units List"); }
void TBrowser::EditPreparationsList1Click(TObject*) { CommandNotBuilt("Preparations List"); }
void TBrowser::EditDescriptionsList1Click(TObject*) { CommandNotBuilt("Descriptions List"); }
// The servings handler names its command by the yield wording, not by the handler's own name.
void TBrowser::EditServingsList1Click(TObject*) { CommandNotBuilt("Yield List"); }
void TBrowser::EditBrandNames1Click(TObject*) { CommandNotBuilt("Edit Brand Names"); }
void TBrowser::Rebuild1Click(TObject*) { CommandNotBuilt("Rebuild"); }
void TBrowser::ReformatRecipeMnuClick(TObject*) { CommandNotBuilt("Reformat All Recipes"); }
// The name passed here speaks of deleting duplicates, while the handler's name speaks of checking
// for them.
void TBrowser::CheckforDuplicateRecipes1Click(TObject*) { CommandNotBuilt("Delete Duplicate Recipes"); }
void TBrowser::Compare1Click(TObject*) { CommandNotBuilt("Compare"); }
void TBrowser::PKZIPacookbook1Click(TObject*) { CommandNotBuilt("PKZIP a cookbook"); }
void TBrowser::Unzipacookbook1Click(TObject*) { CommandNotBuilt("PKUNZIP a cookbook"); }
// The help handlers follow the same pattern, so no help is shown from here.
void TBrowser::Contents1Click(TObject*) { CommandNotBuilt("Help Contents"); }
void TBrowser::TopicSearch1Click(TObject*) { CommandNotBuilt("Topic Search"); }

}  // namespace app
