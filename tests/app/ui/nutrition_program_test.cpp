// The nutrition forms reached as the program connects them: the main window's "Nutritional
// Data" opens the database window to browse, and the recipe editor's "Nutrition Link",
// "Calc Nutritional Values" and "Edit Nutritional Data" reach the database window, the
// analysis and the item editor, all on the real forms the program creates.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "app/editor_lines.h"
#include "app/program_state.h"
#include "app/ui/browser.h"
#include "app/ui/editdlg.h"
#include "app/ui/fnutri.h"
#include "app/ui/nutform.h"
#include "app/ui/program.h"
#include "app/ui/usda.h"
#include "controls/ui/picture_field.h"
#include "planning/nutrient_database.h"
#include "platform/testing/ui_testing.h"
#include "storage/engine/isam.h"
#include "tests/app/app_folders.h"
#include "tests/storage/cookbook/store_test_support.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;

planning::TNutrientRecord Item(const char* number, const char* description, float calories) {
  planning::TNutrientRecord r;
  r.ItemNumber = number;
  r.Description = description;
  r.GramWeight = 227;
  r.HouseholdEquivalent = "1 cup";
  r.Nutrients[planning::kCalories] = calories;
  return r;
}

class NutritionProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("BRIMVALE_RESOURCES", resources.path().c_str(), 1);
    std::ofstream(resources / "VELL16.CAT", std::ios::binary) << "Soup\r\nPie\r\n";
    std::ofstream(resources / "SERVINGS.LST", std::ios::binary) << "Servings\r\n";
    storage::IsamInit(0, 16);
    // One recipe whose one line ("1 cups Ingredient 1") is linked to item 01001.
    storage::testing::MakeCookbook(folders.Data("BOOK1.RWZ"), {storage::testing::MakeRecipe("Apple Pie", "Pie", "Apple", 1)});
    {
      planning::NutrientDatabase db(folders.Data(), {});
      ASSERT_TRUE(db.CreateNutrientFiles());
      if (!db.IsOpen()) {
        ASSERT_TRUE(db.OpenNutrientDatabase());
      }
      ASSERT_TRUE(db.AddNutrient(Item("01001", "butter,with salt", 717)));
      ASSERT_TRUE(db.AddNutrient(Item("19335", "sugars,granulated", 387)));
    }
    storage::IsamExit();
    program = std::make_unique<Program>();
    program->Create({folders.Data("BOOK1.RWZ")});
    program->Browser->Show();
    ProcessPending();
    ASSERT_TRUE(program->Browser->ShownOnce());
  }
  void TearDown() override {
    program.reset();
    ProcessPending();
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_TRUE(dialogs.Failures().empty());
  }

  SavedEnvironment savedResources{"BRIMVALE_RESOURCES"};
  testing::AppFolders folders;
  ScratchFolder resources;
  ScriptedDialogs dialogs;
  std::unique_ptr<Program> program;
};

TEST_F(NutritionProgramTest, MainWindowOpensTheDatabaseToBrowse) {
  ASSERT_NE(USDA, nullptr);
  WhenIdle([&] {
    ProcessPending();
    EXPECT_TRUE(USDA->Visible());
    EXPECT_TRUE(USDA->Modal());
    EXPECT_TRUE(SuppressNutrientLookup);
    EXPECT_TRUE(NoRecipeLink);
    EXPECT_EQ(USDA->tmp->Caption(), "Entries: 2");
    EXPECT_FALSE(USDA->connectto->Enabled());
    CaptureToPng(USDA, "nutrition_from_main_window");
    USDA->Close();
  });
  program->Browser->Find<TMenuItem>("EditNutritionalData1")->Click();
  EXPECT_FALSE(USDA->Visible());
  EXPECT_FALSE(SuppressNutrientLookup);
  EXPECT_FALSE(NoRecipeLink);
}

TEST_F(NutritionProgramTest, EditorReachesLinkCalculationAndItemEditor) {
  Teditdlg* editor = program->EditDlg.get();
  bool analysed = false, itemShown = false;
  WhenIdle([&] {
    ProcessPending();
    ASSERT_EQ(EditLink[1].str(), "01001");
    editor->IngredientTable->SetActiveCell(1, 1);
    editor->Find<TMenuItem>("NutritionLink1")->Click();
    ProcessPending();
    EXPECT_TRUE(USDA->Visible());
    EXPECT_FALSE(USDA->Modal());
    EXPECT_EQ(USDA->recipeing->Caption(), "Ingredient 1");
    EXPECT_EQ(USDA->connectto->Caption(), "butter,with salt");
    // The calculation shows the analysis: 1 cup of butter (227 g) for 4 servings.
    WhenIdle([&] {
      ProcessPending();
      EXPECT_EQ(USDA->Analysis->header->Caption(), "Nutritional Values Per 4 Servings");
      EXPECT_TRUE(USDA->Analysis->Modal());
      EXPECT_EQ(USDA->Analysis->Values[1]->Caption(), "406.90");
      analysed = true;
      USDA->Analysis->Close();
    });
    editor->Find<TMenuItem>("CalcNutritionalValues1")->Click();
    // The hidden item editor command edits the highlighted item.
    WhenIdle([&] {
      EXPECT_TRUE(USDA->ItemEditor->Modal());
      EXPECT_EQ(USDA->ItemEditor->descrip->AsString(), "butter,with salt");
      itemShown = true;
      USDA->ItemEditor->Exit1->Click();
    });
    editor->Find<TMenuItem>("EditNutritionalData1")->Click();
    Click(editor->CancelBtn);
  });
  program->Browser->Find<TMenuItem>("E1")->Click();
  EXPECT_TRUE(analysed);
  EXPECT_TRUE(itemShown);
  EXPECT_EQ(dialogs.Shown().size(), 0u);
  USDA->Hide();
}

}  // namespace
}  // namespace app
