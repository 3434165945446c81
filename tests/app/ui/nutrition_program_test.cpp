// The nutrition forms reached as the program connects them: the main window's "Nutritional
// Data" opens the database window to browse, and the recipe editor's "Nutrition Link",
// "Calc Nutritional Values" and "Edit Nutritional Data" reach the database window, the
// analysis and the item editor, all on the real forms the program creates. The database
// window beside the modal editor takes clicks and follows the line entered in the grid, by
// keys and by mouse, and Connect links that line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <fstream>
#include <functional>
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
#include "controls/browser/fvc_browser.h"
#include "controls/ui/picture_field.h"
#include "controls/ui/table.h"
#include "planning/nutrient_database.h"
#include "platform/testing/ui_testing.h"
#include "storage/engine/isam.h"
#include "tests/app/app_folders.h"
#include "tests/platform/ui/x11_frame.h"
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
    // Apple Pie, whose one line ("1 cups Ingredient 1") is linked to item 01001, first in
    // every order, and Zucchini Bread, whose lines are "Ingredient 1" (linked the same)
    // and "Ingredient 2".
    storage::testing::MakeCookbook(folders.Data("BOOK1.RWZ"),
                                   {storage::testing::MakeRecipe("Apple Pie", "Pie", "Apple", 1),
                                    storage::testing::MakeRecipe("Zucchini Bread", "Soup", "Zucchini", 2)});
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
  EXPECT_FALSE(USDA->Visible());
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
  EXPECT_FALSE(USDA->Visible());
}

// "Drop Nutrition Connection" of the editor's grid menu drops the line's link and the
// database window beside the editor no longer names the item.
TEST_F(NutritionProgramTest, DropNutritionConnectionEmptiesTheDatabaseWindowsDescription) {
  Teditdlg* editor = program->EditDlg.get();
  bool reached = false;
  WhenIdle([&] {
    ProcessPending();
    editor->IngredientTable->SetActiveCell(1, 1);
    editor->Find<TMenuItem>("NutritionLink1")->Click();
    ProcessPending();
    ASSERT_TRUE(USDA->Visible());
    ASSERT_EQ(USDA->connectto->Caption(), "butter,with salt");
    editor->Find<TMenuItem>("DropNutritionConnection1")->Click();
    ProcessPending();
    EXPECT_EQ(EditLink[1].str(), "");
    EXPECT_EQ(USDA->connectto->Caption(), "");
    reached = true;
    dialogs.ExpectMessage("Discard the changes you've made?", DialogResult::Yes);
    Click(editor->CancelBtn);
  });
  program->Browser->Find<TMenuItem>("E1")->Click();
  EXPECT_TRUE(reached);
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
  EXPECT_FALSE(USDA->Visible());
}

// The database window opened with the editor's Link closes with the editor, however it
// closes (OK, Cancel, Escape). The next editor session, on another recipe, starts from its
// own first line: Connect files the item under that line, never under the ingredient the
// window showed in the session before.
TEST_F(NutritionProgramTest, DatabaseWindowClosesWithTheEditorAndTheNextSessionConnectsItsOwnLine) {
  Teditdlg* editor = program->EditDlg.get();
  auto editRecipe = [&](int downs, const std::function<void()>& session) {
    QApplication::setActiveWindow(program->Browser->Widget());
    program->Browser->FvcBrowser1->SetFocus();
    ProcessPending();
    PressKey(VK_UP);  // to the first of the two recipes
    for (int i = 0; i < downs; ++i) PressKey(VK_DOWN);
    ProcessPending();
    bool reached = false;
    WhenIdle([&] {
      ProcessPending();
      session();
      reached = true;
    });
    program->Browser->Find<TMenuItem>("E1")->Click();
    EXPECT_TRUE(reached);
  };
  auto openLink = [&](int line) {
    editor->IngredientTable->SetActiveCell(line, 1);
    editor->Find<TMenuItem>("NutritionLink1")->Click();
    ProcessPending();
    ASSERT_TRUE(USDA->Visible());
  };
  struct Way {
    const char* name;
    std::function<void()> close;
    bool asks;  // the changed recipe is left without OK
  };
  const Way ways[] = {
      {"Cancel", [&] { Click(editor->CancelBtn); }, true},
      {"Escape",
       [&] {
         QApplication::setActiveWindow(editor->Widget());
         editor->editname->SetFocus();
         ProcessPending();
         PressKey(VK_ESCAPE);
       },
       true},
      {"OK", [&] { Click(editor->OKBtn); }, false},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    editRecipe(0, [&] {
      EXPECT_EQ(editor->editname->Caption().substr(0, 9), "Apple Pie");
      EditIngName[1] = "Ricotta Cheese";
      EditLink[1].clear();
      editor->IngredientTable->InvalidateTable();
      editor->IngredientTable->SetActiveCell(1, 1);
      openLink(1);
      EXPECT_EQ(USDA->recipeing->Caption(), "Ricotta Cheese");
      if (way.asks) dialogs.ExpectMessage("Discard the changes you've made?", DialogResult::Yes);
      way.close();
    });
    EXPECT_FALSE(USDA->Visible());
    editRecipe(1, [&] {
      EXPECT_EQ(editor->editname->Caption().substr(0, 14), "Zucchini Bread");
      EXPECT_FALSE(USDA->Visible()) << "still open from the session before";
      openLink(1);
      EXPECT_EQ(USDA->recipeing->Caption(), "Ingredient 1");
      USDA->FindNutrientByNumber("19335");
      SystemClick(USDA->BConnect);
      EXPECT_EQ(EditLink[1].str(), "19335");
      dialogs.ExpectMessage("Discard the changes you've made?", DialogResult::Yes);
      Click(editor->CancelBtn);
    });
    EXPECT_FALSE(USDA->Visible());
    for (const std::string& line : AisleList.Lines) EXPECT_EQ(line.find("RICOTTA"), std::string::npos) << line;
    EXPECT_NE(std::find(AisleList.Lines.begin(), AisleList.Lines.end(), "INGREDIENT 1^19335^^^^^^^^^^"),
              AisleList.Lines.end());
  }
}

// Under a window manager (test app_nutrition_window_wm), read from the X server: the
// database window's title bar is on the screen, from the main window's Nutritional Data
// and beside the editor, where its frame stands level with the editor's frame at the
// screen's right edge.
TEST_F(NutritionProgramTest, DatabaseWindowsTitleBarIsOnTheScreen) {
  if (PlatformName() != "xcb") GTEST_SKIP() << "needs a window manager on X11 (test app_nutrition_window_wm)";
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  auto expectTitleBarOnScreen = [&](const X11Placement& p, const char* where) {
    ASSERT_TRUE(p.framed) << where << ": no window manager framed the window";
    EXPECT_GE(p.frame.y(), screen.y()) << where;
    EXPECT_GT(p.client.y(), p.frame.y()) << where << ": no title bar above the window";
    EXPECT_EQ(p.client.x() + p.client.width(), screen.x() + screen.width()) << where << ": not at the right edge";
  };
  X11Placement fromMain;
  WhenIdle([&] {
    fromMain = SettledX11Placement(USDA->Widget());
    USDA->Close();
  });
  program->Browser->Find<TMenuItem>("EditNutritionalData1")->Click();
  expectTitleBarOnScreen(fromMain, "from the main window");

  Teditdlg* editor = program->EditDlg.get();
  X11Placement editorPlace, beside;
  WhenIdle([&] {
    editorPlace = SettledX11Placement(editor->Widget());
    editor->IngredientTable->SetActiveCell(1, 1);
    editor->Find<TMenuItem>("NutritionLink1")->Click();
    beside = SettledX11Placement(USDA->Widget());
    Click(editor->CancelBtn);
  });
  program->Browser->Find<TMenuItem>("E1")->Click();
  ASSERT_TRUE(editorPlace.framed);
  EXPECT_GE(editorPlace.frame.y(), screen.y()) << "the editor's title bar";
  expectTitleBarOnScreen(beside, "beside the editor");
  EXPECT_EQ(beside.frame.y(), editorPlace.frame.y());
}

}  // namespace
}  // namespace app
