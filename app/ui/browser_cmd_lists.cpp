// The main window's commands on the list's looks, the supporting lists, whole-cookbook
// maintenance of recipes (reformatting, duplicates) and help.
#include <string>

#include "app/ui/browser.h"

namespace app {

void TBrowser::Browser1Click(TObject*) { CommandNotBuilt("Browser Background Color"); }
void TBrowser::Font1Click(TObject*) { CommandNotBuilt("Browser Font"); }
void TBrowser::EditCategoryList1Click(TObject*) { CommandNotBuilt("Categories"); }
void TBrowser::EditUnitList1Click(TObject*) { CommandNotBuilt("Units List"); }
void TBrowser::EditPreparationsList1Click(TObject*) { CommandNotBuilt("Preparations List"); }
void TBrowser::EditDescriptionsList1Click(TObject*) { CommandNotBuilt("Descriptions List"); }
void TBrowser::EditServingsList1Click(TObject*) { CommandNotBuilt("Yield List"); }
void TBrowser::EditBrandNames1Click(TObject*) { CommandNotBuilt("Edit Brand Names"); }
void TBrowser::ReformatRecipeMnuClick(TObject*) { CommandNotBuilt("Reformat All Recipes"); }
void TBrowser::CheckforDuplicateRecipes1Click(TObject*) { CommandNotBuilt("Delete Duplicate Recipes"); }
void TBrowser::Contents1Click(TObject*) { CommandNotBuilt("Help Contents"); }
void TBrowser::TopicSearch1Click(TObject*) { CommandNotBuilt("Topic Search"); }

}  // namespace app
