// The store aisle editor reached from the main window of the running program: a
// hand-written "aisle.lst" saved back byte for byte, stores added, cells typed, rows
// inserted, deleted and sorted, the file written on "&OK", and the save question on
// closing after a change.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/support_lists.h"
#include "app/ui/aisle.h"
#include "app/ui/browser.h"
#include "app/ui/program.h"
#include "app/ui/program_planner.h"
#include "platform/testing/ui_testing.h"
#include "storage/engine/isam.h"
#include "tests/app/ui/planning_program.h"
#include "tests/storage/cookbook/store_test_support.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;
using Lines = std::vector<std::string>;

// Written by hand in the caret form: 12 cells, 11 separators each.
const std::string kHandWritten =
    "Item^Link^Shopwell^Price^Corner Shop^Price^^^^^^\r\n"
    "Coffee, ground^01234^3^2.99^7^3.15^^^^^^\r\n"
    "Milk^^5^1.10^^^^^^^^\r\n"
    "Apples^^1^0.60^2^^^^^^^\r\n";

class AisleEditorTest : public testing::PlanningProgramTest {
 protected:
  void SetUp() override {
    MakeBook({storage::testing::MakeRecipe("Pie", "Dish", "Flour")});
    WriteData("aisle.lst", kHandWritten);
    StartProgram();
    editor = AisleEditorForm();
  }
  // Opens the editor from the main window and runs `work` inside it.
  void Run(const std::function<void()>& work) {
    WhenIdle([this, work] {
      ASSERT_TRUE(editor->Modal());
      try {
        work();
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
      if (!editor->Visible() || editor->ModalResult != mrNone) return;
      // Left open by a failure: closed without questions so that the test goes on.
      ADD_FAILURE() << "the editor is still open; dialogs: " << ::testing::PrintToString(dialogs.Failures());
      editor->EditorChanged = false;
      editor->ModalResult = mrCancel;
    });
    program->Browser->EditAisleTable1Click(nullptr);
    ProcessPending();
  }
  void TypeCell(int col, int row, const std::string& text) {
    editor->aisle->SetFocus();
    editor->aisle->SetCell(col, row);
    ProcessPending();
    TypeText(text);
    PressKey(VK_RETURN);
    ProcessPending();
  }
  Lines GridLines() const { return editor->Grid().Lines(); }

  TAisleEditor* editor = nullptr;
};

TEST_F(AisleEditorTest, AHandWrittenFileIsSavedBackByteForByte) {
  Run([&] {
    EXPECT_EQ(editor->Caption(), "Aisle Editor");
    EXPECT_EQ(editor->Label1->Caption(), "Store Editor");
    EXPECT_EQ(editor->aisle->Cells(4, 0), "Corner Shop");
    EXPECT_EQ(editor->aisle->Cells(0, 1), "Coffee, ground");
    CaptureToPng(editor, "aisle_editor");
    Click(editor->OKBtn);
  });
  EXPECT_EQ(ReadWholeFile(folders.Data("aisle.lst")), kHandWritten);
  EXPECT_TRUE(AisleList.Changed);
}

TEST_F(AisleEditorTest, StoresRowsAndCellsAreEditedAndWrittenOnOk) {
  Run([&] {
    dialogs.ExpectInput("Add what store? (15 char max) ", "farm stand");
    editor->MainMenu1->FindItem("AddStore1")->Click();
    TypeCell(6, 3, "B");       // Apples at the farm stand
    TypeCell(2, 2, "^6");      // a "^" typed into a cell never splits the row
    EXPECT_EQ(planning::FormatAisleLine(editor->Grid().Row(2)), "Milk^^6^1.10^^^^^^^^");
    editor->aisle->SetCell(0, 2);
    PressKey('N', ssCtrl);     // an empty row above Milk
    EXPECT_EQ(editor->Grid().RowCount(), 5);
    dialogs.ExpectMessage("Delete Milk ?", DialogResult::Yes);
    editor->aisle->SetCell(0, 3);
    PressKey('Y', ssCtrl);
    dialogs.ExpectInput("Delete which store? ", "CORNER SHOP");
    editor->MainMenu1->FindItem("DeleteStore1")->Click();
    editor->MainMenu1->FindItem("Sort1")->Click();
    Click(editor->OKBtn);
  });
  const std::string expected =
      "Item^Link^Shopwell^Price^Farm Stand^Price^^^^^^\r\n"
      "Apples^^1^0.60^B^^^^^^^\r\n"
      "Coffee, ground^01234^3^2.99^^^^^^^^\r\n"
      "^^^^^^^^^^^\r\n";
  EXPECT_EQ(ReadWholeFile(folders.Data("aisle.lst")), expected);
  EXPECT_EQ(AisleList.Lines, GridLines());
  EXPECT_EQ(dialogs.Pending(), 0u);
}

// The grid shows a row under the heading even when the list has none, and what is typed
// there is kept: after loading only the heading row, and after deleting the last item.
TEST_F(AisleEditorTest, TextTypedUnderALoneHeadingRowIsKept) {
  const std::string heading = "Item^Link^Shopwell^Price^^^^^^^^";
  AisleList.Lines = {heading};
  Run([&] {
    TypeCell(planning::kItemColumn, 1, "Tea");
    dialogs.ExpectMessage("Delete Tea ?", DialogResult::Yes);
    editor->aisle->SetCell(planning::kItemColumn, 1);
    editor->PopupMenu1->FindItem("DeleteIngredientLine1")->Click();
    TypeCell(planning::kItemColumn, 1, "Rice");
    Click(editor->OKBtn);
  });
  EXPECT_EQ(ReadWholeFile(folders.Data("aisle.lst")), heading + "\r\nRice^^^^^^^^^^^\r\n");
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(AisleEditorTest, ClosingAsksAboutSavingOnlyAfterAChange) {
  // Moving about, an editor opened on a cell (an empty one too) and left unchanged, and a
  // row deletion answered No change nothing: closing asks nothing.
  Run([&] {
    editor->aisle->SetFocus();
    for (int key : {VK_DOWN, VK_RIGHT, VK_END, VK_CONTROL}) PressKey(key);
    for (int col : {planning::kItemColumn, planning::AisleColumnOf(4)}) {
      editor->aisle->SetFocus();
      editor->aisle->SetCell(col, 2);
      PressKey(VK_F1 + 1);  // F2
      ProcessPending();
      PressKey(VK_RETURN);
      ProcessPending();
    }
    dialogs.ExpectMessage("Delete Milk ?", DialogResult::No);
    editor->aisle->SetCell(planning::kItemColumn, 2);
    PressKey('Y', ssCtrl);
    EXPECT_FALSE(editor->EditorChanged);
    Click(editor->CancelBtn);
  });
  EXPECT_FALSE(editor->Visible());
  EXPECT_EQ(dialogs.Pending(), 0u);
  // A typed change asks; Cancel keeps the editor open, No closes it without saving.
  Run([&] {
    TypeCell(2, 2, "8");
    EXPECT_TRUE(editor->EditorChanged);
    dialogs.ExpectMessage("Save changes to aisle data?", DialogResult::Cancel);
    Click(editor->CancelBtn);
    // The answer comes once the click has been handled; the editor stays open.
    WhenIdle([this] {
      EXPECT_TRUE(editor->Visible());
      EXPECT_EQ(dialogs.LastCaption(), "Brimvale");  // as the shopping list manager asks it
      dialogs.ExpectMessage("Save changes to aisle data?", DialogResult::No);
      Click(editor->CancelBtn);
    });
  });
  EXPECT_FALSE(editor->Visible());
  EXPECT_EQ(ReadWholeFile(folders.Data("aisle.lst")), kHandWritten);
  // A line with a blank first cell, and one in the fixed form, fill their rows here.
  AisleList.Lines = {"Item^^Shopwell^Price^^^^^^^^", "  ^77^4", std::string("Pears") + std::string(35, ' ') + "lb   12"};
  Run([&] {
    EXPECT_EQ(editor->aisle->Cells(1, 1), "77");
    EXPECT_EQ(editor->aisle->Cells(0, 2), "Pears");
    EXPECT_EQ(editor->aisle->Cells(1, 2), "lb");
    EXPECT_EQ(editor->aisle->Cells(2, 2), "12");
    Click(editor->CancelBtn);
  });
  EXPECT_EQ(dialogs.Pending(), 0u);
}

// A store whose name in a hand-written file is longer than the 15 characters a store name
// is used with is found by its name as typed in full or cut (with a stray blank), so that it
// can be renamed and deleted.
TEST_F(AisleEditorTest, AStoreWithAnOverlongNameCanBeRenamedAndDeleted) {
  AisleList.Lines = {"Item^Link^Supermarket Downtown^Price^Corner Shop^Price^^^^^^", "Milk^^5^1.10^2^1.20^^^^^^"};
  Run([&] {
    dialogs.ExpectInput("Rename which store? ", std::string("supermarket downtown "));
    dialogs.ExpectInput("Rename Supermarket Downtown to what? ", std::string("big mart"));
    editor->MainMenu1->FindItem("RenameStore1")->Click();
    dialogs.ExpectInput("Delete which store? ", std::string("Corner Shop "));
    editor->MainMenu1->FindItem("DeleteStore1")->Click();
    Click(editor->OKBtn);
  });
  EXPECT_EQ(ReadWholeFile(folders.Data("aisle.lst")), "Item^Link^Big Mart^Price^^^^^^^^\r\nMilk^^5^1.10^^^^^^^^\r\n");
  EXPECT_TRUE(dialogs.Failures().empty()) << ::testing::PrintToString(dialogs.Failures());
  EXPECT_EQ(dialogs.Pending(), 0u);
}

// A cell still being typed in when "Save" or "&OK" is chosen (by menu or accelerator, which
// leave the cell editor open) is saved with the rest; a store command stores it first too.
TEST_F(AisleEditorTest, ACellStillBeingTypedIsSavedWithTheRest) {
  const auto startTyping = [&](int col, int row, const std::string& text) {
    editor->aisle->SetFocus();
    editor->aisle->SetCell(col, row);
    ProcessPending();
    TypeText(text);
    ProcessPending();
  };
  Run([&] {
    startTyping(2, 2, "9");
    editor->MainMenu1->FindItem("Save1")->Click();
    EXPECT_EQ(ReadWholeFile(folders.Data("aisle.lst")).find("Milk^^9^1.10^"), kHandWritten.find("Milk^^5^1.10^"));
    startTyping(0, 3, "Green Apples");
    dialogs.ExpectInput("Add what store? (15 char max) ", "farm stand");
    editor->MainMenu1->FindItem("AddStore1")->Click();
    startTyping(3, 2, "1.25");
    Click(editor->OKBtn);
  });
  EXPECT_EQ(ReadWholeFile(folders.Data("aisle.lst")),
            "Item^Link^Shopwell^Price^Corner Shop^Price^Farm Stand^Price^^^^\r\n"
            "Coffee, ground^01234^3^2.99^7^3.15^^^^^^\r\n"
            "Milk^^9^1.25^^^^^^^^\r\n"
            "Green Apples^^1^0.60^2^^^^^^^\r\n");
  EXPECT_EQ(dialogs.Pending(), 0u);
}

}  // namespace
}  // namespace app
