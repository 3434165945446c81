// Stores and items entered on a fresh data folder (no "aisle.lst" yet) in the running
// program: the shopping list manager's and the store aisle editor's tables start with the
// heading row, so a store added there is saved in it, shown again, and still there with
// its items after a restart and the next exit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/support_lists.h"
#include "app/ui/aisle.h"
#include "app/ui/browser.h"
#include "app/ui/program.h"
#include "app/ui/program_planner.h"
#include "app/ui/shoplist.h"
#include "platform/testing/ui_testing.h"
#include "tests/app/ui/planning_program.h"
#include "tests/storage/cookbook/store_test_support.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;

// Fixture for a data folder with no aisle list file: each test starts the program on a one-recipe
// book and checks that aisle.lst is absent before anything runs.
class FreshStoresTest : public testing::PlanningProgramTest {
 protected:
  void SetUp() override {
    MakeBook({storage::testing::MakeRecipe("Pie", "Dish", "Flour")});
    StartProgram();
    // Every test depends on this: if aisle.lst already existed, the heading row could come from
    // that file and not from the tables' fresh start.
    ASSERT_FALSE(std::filesystem::exists(folders.Data("aisle.lst")));
  }
  // Reads the whole file in binary, so the "\r\n" line ends stay for the exact comparisons. A
  // missing file gives "".
  std::string AisleFile() const {
    std::ifstream in(folders.Data("aisle.lst"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Shows the shopping list manager from the main window and runs `work` inside it.
  void InManager(const std::function<void(TShopLstDlg&)>& work) {
    // `ran` separates a manager that never opened from a callback that ran and failed.
    bool ran = false;
    // The callback is queued before the menu click because the manager runs modally: the click
    // returns only after it closes, so the checks must run inside its loop.
    WhenIdle([&] {
      ASSERT_TRUE(ShopLstDlg->Modal());
      ran = true;
      work(*ShopLstDlg);
      // If `work` left the manager open, the modal loop would never end. Clearing AisleChanged and
      // setting mrCancel closes it, so a failing test does not hang.
      if (ShopLstDlg->Visible() && ShopLstDlg->ModalResult == mrNone) {
        ADD_FAILURE() << "the manager is still open";
        ShopLstDlg->AisleChanged = false;
        ShopLstDlg->ModalResult = mrCancel;
      }
    });
    program->Browser->ShopListEditClick(nullptr);
    ProcessPending();
    EXPECT_TRUE(ran);
  }
  // Edits one aisle-table cell by typing: focus and active cell come first, typing puts the cell
  // into editing, and Return commits it. The editing check catches text that went elsewhere.
  void TypeInto(TShopLstDlg& form, int row, int col, const std::string& text) {
    form.aisletable->SetFocus();
    form.aisletable->SetActiveCell(row, col);
    ProcessPending();
    TypeText(text);
    ProcessPending();
    ASSERT_TRUE(form.aisletable->InEditingState());
    PressKey(VK_RETURN);
    ProcessPending();
  }
  // Finishes the program as its exit does, drains pending events and starts a new program on the
  // same folders, so anything shown afterwards was read back from disk.
  void Restart() {
    program->Finish();
    program.reset();
    ProcessPending();
    StartProgram();
  }
};

TEST_F(FreshStoresTest, AStoreAndItsItemSurviveSavingShowingAgainAndARestart) {
  // The heading row as saved, with caret-separated fields. The typed "safeway" is stored as
  // "Safeway".
  const std::string heading = "Item Name^Nutri^Safeway^Price^^^^^^^^";
  const std::string milk = "Milk^^3^2.49^^^^^^^^";
  InManager([&](TShopLstDlg& form) {
    EXPECT_EQ(form.Aisles().Cell(planning::kItemColumn, 0), "Item Name");
    dialogs.ExpectInput("Add what store? (15 char max) ", std::string("safeway"));
    form.AddStore1Click(nullptr);
    // Row 1 is the first item row under the heading. AisleColumnOf(1) is the first store's aisle
    // column, and the column after it holds the price.
    TypeInto(form, 1, planning::kItemColumn, "Milk");
    TypeInto(form, 1, planning::AisleColumnOf(1), "3");
    TypeInto(form, 1, planning::AisleColumnOf(1) + 1, "2.49");
    // Exit asks about saving because the table changed. Yes writes aisle.lst before the manager
    // closes.
    dialogs.ExpectMessage("Save changes to aisle data?", DialogResult::Yes);
    form.Exit1Click(nullptr);
  });
  EXPECT_EQ(AisleFile(), heading + "\r\n" + milk + "\r\n");
  // Used by both later visits. Nothing is changed, so no save question is scripted.
  const auto storeAndItemShown = [](TShopLstDlg& form) {
    EXPECT_EQ(form.Aisles().StoreName(1), "Safeway");
    EXPECT_EQ(form.Aisles().Cell(planning::kItemColumn, 1), "Milk");
    EXPECT_EQ(form.Aisles().Cell(planning::AisleColumnOf(1), 1), "3");
    EXPECT_EQ(form.Aisles().Cell(planning::AisleColumnOf(1) + 1, 1), "2.49");
    form.Exit1Click(nullptr);
  };
  InManager(storeAndItemShown);
  Restart();
  InManager(storeAndItemShown);
  // Finished here and not through Restart, so the last exit writes the list again. The file must
  // come out byte for byte the same.
  program->Finish();
  program.reset();
  EXPECT_EQ(AisleFile(), heading + "\r\n" + milk + "\r\n");
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_TRUE(dialogs.Failures().empty());
}

TEST_F(FreshStoresTest, TheAisleEditorStartsWithTheHeadingRowToo) {
  // The aisle editor is checked from a queued callback, like the manager, because
  // EditAisleTable1Click only returns when it closes.
  TAisleEditor* editor = AisleEditorForm();
  WhenIdle([&] {
    ASSERT_TRUE(editor->Modal());
    EXPECT_EQ(editor->Grid().Cell(planning::kItemColumn, 0), "Item Name");
    dialogs.ExpectInput("Add what store? (15 char max) ", std::string("corner shop"));
    editor->MainMenu1->FindItem("AddStore1")->Click();
    editor->aisle->SetFocus();
    // Row 1 is the item cell just under the heading row.
    editor->aisle->SetCell(planning::kItemColumn, 1);
    ProcessPending();
    TypeText("Tea");
    PressKey(VK_RETURN);
    ProcessPending();
    Click(editor->OKBtn);
  });
  program->Browser->EditAisleTable1Click(nullptr);
  ProcessPending();
  EXPECT_EQ(AisleFile(), "Item Name^Nutri^Corner Shop^Price^^^^^^^^\r\nTea^^^^^^^^^^^\r\n");
  Restart();
  // After the restart the loaded list holds exactly the heading and Tea's row. rfind at position 0
  // checks that the heading starts with the store's columns.
  EXPECT_EQ(AisleList.Lines.size(), 2u);
  EXPECT_EQ(AisleList.Lines.at(0).rfind("Item Name^Nutri^Corner Shop^Price", 0), 0u);
  EXPECT_EQ(dialogs.Pending(), 0u);
}

}  // namespace
}  // namespace app
