// The forms of each area of the program are made and freed by the area's own file
// (program_<area>.cpp), which also connects them to the main window and the editor
// (Planning(), TheEditorLinks() and the main window's command entries). Program::Create
// calls each Create…Forms once after the editor exists; Program::Finish calls each
// Free…Forms before the main window goes.
#pragma once

namespace app {

class Program;

void CreatePrintForms(Program& program);
void FreePrintForms();
void CreateSearchForms(Program& program);
void FreeSearchForms();
void CreateShoppingForms(Program& program);
void FreeShoppingForms();
void CreatePlannerForms(Program& program);
void FreePlannerForms();
void CreateNutritionForms(Program& program);
void FreeNutritionForms();
void CreateSpellForms(Program& program);
void FreeSpellForms();
// The main window's cookbook, import/export and list commands (browser_cmd_cookbooks.cpp,
// browser_cmd_transfer.cpp, browser_cmd_lists.cpp).
void CreateCookbookForms(Program& program);
void FreeCookbookForms();
void CreateTransferForms(Program& program);
void FreeTransferForms();
void CreateListForms(Program& program);
void FreeListForms();

}  // namespace app
