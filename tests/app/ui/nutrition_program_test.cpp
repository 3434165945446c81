// The nutrition forms reached as the program connects them: the main window's "Nutritional
// Data" opens the database window to browse, and the recipe editor's "Nutrition Link",
// "Calc Nutritional Values" and "Edit Nutritional Data" reach the database window, the
// analysis and the item editor, all on the real forms the program creates. The database
// window beside the modal editor takes clicks and follows the line entered in the grid, by
// keys and by mouse, and Connect links that line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <fstream>
#include <memory>
#include <string>

#include "app/editor_lines.h"
#include "app/program_state.h"
#include "app/support_lists.h"
#include "app/ui/browser.h"
#include "app/ui/editdlg.h"
#include "app/ui/fnutri.h"
#include "app/ui/nutform.h"
#include "app/ui/program.h"
#include "app/ui/usda.h"
#include "controls/ui/picture_field.h"
#include "controls/ui/table.h"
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

// A click as the window system delivers it (a modal form holds back what it must there).
void SystemClick(TControl* control) {
  QWidget* w = control->Widget();
  QWidget* window = w->window();
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(window, w->rect().center()));
  ProcessPending();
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

TEST_F(NutritionProgramTest, DatabaseBesideTheModalEditorFollowsLinesAndTakesClicks) {
  Teditdlg* editor = program->EditDlg.get();
  bool reached = false;
  WhenIdle([&] {
    ProcessPending();
    ASSERT_TRUE(editor->Modal());
    editor->IngredientTable->SetActiveCell(1, 1);
    editor->Find<TMenuItem>("NutritionLink1")->Click();
    ProcessPending();
    ASSERT_TRUE(USDA->Visible());
    // Entering another line relabels the window: an empty line, then the linked one.
    auto enterLine = [&](int line) {
      QApplication::setActiveWindow(editor->Widget());
      editor->IngredientTable->SetFocus();
      editor->IngredientTable->SetActiveCell(line, 0);
      ProcessPending();
      TypeText("1");  // starts the cell's edit
      ProcessPending();
      PressKey(VK_ESCAPE);
      ProcessPending();
    };
    enterLine(2);
    EXPECT_EQ(USDA->recipeing->Caption(), "");
    EXPECT_EQ(USDA->connectto->Caption(), "");
    enterLine(1);
    EXPECT_EQ(USDA->recipeing->Caption(), "Ingredient 1");
    EXPECT_EQ(USDA->connectto->Caption(), "butter,with salt");
    // A click on "Drop" in the database window drops the line's link while the editor runs.
    SystemClick(USDA->BDrop);
    EXPECT_EQ(EditLink[1].str(), "");
    EXPECT_EQ(USDA->connectto->Caption(), "");
    CaptureToPng(USDA, "nutrition_beside_modal_editor");
    reached = true;
    dialogs.ExpectMessage("Discard the changes you've made?", DialogResult::Yes);
    Click(editor->CancelBtn);
  });
  program->Browser->Find<TMenuItem>("E1")->Click();
  EXPECT_TRUE(reached);
  USDA->Hide();
}

// Moving to another line with the arrow keys or a click relabels the database window
// beside the editor, and Connect files the item under the ingredient of the line it
// links, in the line and in the aisle list.
TEST_F(NutritionProgramTest, DatabaseWindowFollowsTheEditorsRowAndConnectsIt) {
  Teditdlg* editor = program->EditDlg.get();
  controls::TOvcTable* grid = editor->IngredientTable;
  bool reached = false;
  auto clickLine = [&](int line) {
    const TRect cell = grid->CellRect(line, 1);
    Click(grid, (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
    ProcessPending();
  };
  WhenIdle([&] {
    ProcessPending();
    EditIngName[1] = "Ricotta Cheese";
    EditLink[1].clear();
    EditIngName[2] = "Sugar";
    EditIngName[3] = "Butter";
    EditLink[3] = "01001";
    grid->InvalidateTable();
    grid->SetFocus();
    grid->SetActiveCell(1, 1);
    editor->Find<TMenuItem>("NutritionLink1")->Click();
    ProcessPending();
    ASSERT_TRUE(USDA->Visible());
    EXPECT_EQ(USDA->recipeing->Caption(), "Ricotta Cheese");
    QApplication::setActiveWindow(editor->Widget());
    grid->SetFocus();
    ProcessPending();
    struct Step {
      int key;  // an arrow key, or 0 for a click on `line`
      int line;
      const char* name;
      const char* linked;
    };
    const Step steps[] = {{VK_DOWN, 2, "Sugar", ""},         {VK_DOWN, 3, "Butter", "butter,with salt"},
                          {VK_UP, 2, "Sugar", ""},           {0, 1, "Ricotta Cheese", ""},
                          {0, 3, "Butter", "butter,with salt"}, {0, 2, "Sugar", ""}};
    for (const Step& step : steps) {
      if (step.key != 0) {
        PressKey(step.key);
        ProcessPending();
      } else {
        clickLine(step.line);
      }
      EXPECT_EQ(grid->ActiveRow(), step.line);
      EXPECT_EQ(USDA->recipeing->Caption(), step.name) << "line " << step.line;
      EXPECT_EQ(USDA->connectto->Caption(), step.linked) << "line " << step.line;
    }
    // Connect on line 2 with the sugar highlighted: the sugar line and SUGAR are linked.
    USDA->FindNutrientByNumber("19335");
    SystemClick(USDA->BConnect);
    EXPECT_EQ(EditLink[2].str(), "19335");
    EXPECT_EQ(EditLink[1].str(), "");
    EXPECT_EQ(AisleList.Lines.back(), "SUGAR^19335^^^^^^^^^^");
    for (const std::string& line : AisleList.Lines) EXPECT_EQ(line.find("RICOTTA"), std::string::npos) << line;
    CaptureToPng(editor, "editor_with_database_window_on_line_2");
    reached = true;
    dialogs.ExpectMessage("Discard the changes you've made?", DialogResult::Yes);
    Click(editor->CancelBtn);
  });
  program->Browser->Find<TMenuItem>("E1")->Click();
  EXPECT_TRUE(reached);
  USDA->Hide();
}

}  // namespace
}  // namespace app
