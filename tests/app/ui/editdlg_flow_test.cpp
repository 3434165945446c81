// The recipe editor from the main window over a real cookbook: a recipe added through the
// editor is stored and reads back identical when edited; Cancel with changes asks
// "Discard the changes you've made?" (No saves, Yes drops); Cancel without changes asks
// nothing; a cell still being edited counts as a change and a cancelled cell is listed
// nowhere. Also captures of the editor holding a full recipe, offscreen and under Xvfb.
#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/editor_lines.h"
#include "app/support_lists.h"
#include "app/ui/browser.h"
#include "app/ui/editdlg.h"
#include "recipe/recipe_text.h"
#include "controls/browser/fvc_browser.h"
#include "controls/ui/picture_field.h"
#include "platform/testing/ui_testing.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/cookbook/recipe_record.h"
#include "storage/engine/isam.h"
#include "tests/app/app_folders.h"
#include "tests/platform/ui/xdotool_input.h"
#include "tests/storage/cookbook/store_test_support.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;
using storage::CurRecipe;

// Fills the editor with a recipe of 50 lines, notes and directions.
void FillFullRecipe(Teditdlg& e) {
  e.editname->SetCaption("Grandmother's Harvest Vegetable Soup");
  e.combocategory->SetCaption("Soup");
  e.editmaining->SetCaption("Vegetables");
  e.editservings->SetCaption("8");
  e.editrecalc->SetCaption("4");
  e.EditNote->SetCaption("From the church cookbook, 1962. Freezes well.");
  e.editpreparation->SetCaption("Chop everything. Simmer two hours. Season to taste.");
  const char* const names[] = {"Carrots", "Celery", "Onion", "Potatoes", "Tomatoes", "Beans", "Corn", "Peas"};
  for (int i = 1; i <= kEditorLines; ++i) {
    EditQty[i] = std::to_string(i % 3 + 1) + " cups";
    EditIngName[i] = std::string(names[i % 8]) + " " + std::to_string(i);
    EditPrep[i] = i % 2 ? "Chopped" : "Diced";
    if (i % 5 == 0) EditLink[i] = std::to_string(11000 + i);
  }
  e.editservingsexit(&e);
}

class EditorFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storage::IsamInit(0, 16);
    storage::testing::MakeCookbook(folders.Data("FLOW.RWZ"),
                                   {storage::testing::MakeRecipe("Apple Pie", "Pie/Pastry", "Apple", 3),
                                    storage::testing::MakeRecipe("Bean Soup", "Soup", "Bean", 4)});
    storage::IsamExit();
    storage::CookbookPath = folders.Data("FLOW.RWZ");
    storage::SortKeyNr = 1;
    editor = std::make_unique<Teditdlg>(nullptr);
    editor->combocategory->Items().Assign({"Pie/Pastry", "Soup"});
    editor->EditYield->Items().Assign({"Servings"});
    window = std::make_unique<TBrowser>(nullptr);
    window->Show();
    ProcessPending();
    ASSERT_TRUE(window->FvcBrowser1->Ready());
  }
  void TearDown() override {
    TCloseAction action = TCloseAction::caHide;
    window->OnClose(window.get(), action);
    window->Hide();
    window.reset();
    editor.reset();
    ProcessPending();
    AisleList = {"aisle.lst", {}};
    PrepList = {"prep.lst", {}};
  }
  std::string CurrentName() {
    bool same = false;
    EXPECT_EQ(window->FvcBrowser1->GetCurrentRec(same), 0);
    storage::TRecipeRec r;
    storage::UnpackRecipeRecord(storage::PackedBuf.data(), window->FvcBrowser1->BrowseList()->BytesRead(), r);
    return r.RecipeName.str();
  }

  testing::AppFolders folders;
  ScriptedDialogs dialogs;
  std::unique_ptr<Teditdlg> editor;
  std::unique_ptr<TBrowser> window;
};

TEST_F(EditorFlowTest, AddedRecipeIsStoredAndReopensIdentical) {
  storage::TRecipeRec typed;
  WhenIdle([&] {
    EXPECT_EQ(editor->Caption(), "Add Record");
    FillFullRecipe(*editor);
    editor->IngredientTable->SetFocus();
    editor->IngredientTable->SetActiveCell(2, 1);
    ProcessPending();
    Click(editor->OKBtn);
  });
  window->Find<TMenuItem>("Addarecipe1")->Click();
  typed = CurRecipe;
  EXPECT_EQ(CurrentName(), "Grandmother's Harvest Vegetable Soup");
  // Edit it and leave with OK: what the editor shows is what was typed.
  WhenIdle([&] {
    EXPECT_EQ(editor->Caption(), "Edit Recipe");
    EXPECT_EQ(editor->editname->Caption(), "Grandmother's Harvest Vegetable Soup");
    EXPECT_EQ(EditIngName[50].str(), "Onion 50");
    EXPECT_EQ(EditLink[45].str(), "11045");
    Click(editor->OKBtn);
  });
  window->Find<TMenuItem>("E1")->Click();
  EXPECT_TRUE(storage::SameRecipe(CurRecipe, typed));
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(EditorFlowTest, CancelWithChangesAsksBeforeDiscarding) {
  // Cancel without changes asks nothing.
  WhenIdle([&] { Click(editor->CancelBtn); });
  window->Find<TMenuItem>("E1")->Click();
  EXPECT_EQ(CurrentName(), "Apple Pie");
  // A change and Cancel: No keeps (saves) the change.
  dialogs.ExpectMessage("Discard the changes you've made?", DialogResult::No);
  WhenIdle([&] {
    editor->editname->SetCaption("Apple Pie Deluxe");
    Click(editor->CancelBtn);
  });
  window->Find<TMenuItem>("E1")->Click();
  EXPECT_EQ(CurrentName(), "Apple Pie Deluxe");
  // Yes drops it.
  dialogs.ExpectMessage("Discard the changes you've made?", DialogResult::Yes);
  WhenIdle([&] {
    editor->editname->SetCaption("Something Else");
    Click(editor->CancelBtn);
  });
  window->Find<TMenuItem>("E1")->Click();
  EXPECT_EQ(CurrentName(), "Apple Pie Deluxe");
  // Delete asks, then removes.
  dialogs.ExpectMessage("Delete this recipe?", DialogResult::Yes);
  window->Find<TMenuItem>("Deletethisrecipe1")->Click();
  EXPECT_EQ(CurrentName(), "Bean Soup");
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_TRUE(dialogs.Failures().empty());
}

// A recipe the book does not take (here its free chain starts at a stored recipe, so no
// slot can be had) is said, and the editor comes back holding every field as typed, for
// a new recipe and for a changed one alike; nothing is stored until the book takes it.
TEST_F(EditorFlowTest, AFailedAddOrSaveKeepsTheEditorWithItsText) {
  storage::IsamKeyDesc& data = storage::CookbookFileBlock->Keys[0];
  data.FirstFree = 1;
  data.FreeSlots = 1;
  auto expectTypedRecipeBack = [&] {
    EXPECT_TRUE(editor->Visible());
    EXPECT_EQ(editor->editname->Caption(), "Grandmother's Harvest Vegetable Soup");
    EXPECT_EQ(editor->editpreparation->Caption(), "Chop everything. Simmer two hours. Season to taste.");
    EXPECT_EQ(EditIngName[50].str(), "Onion 50");
    EXPECT_EQ(EditLink[45].str(), "11045");
  };
  const std::pair<const char*, const char*> commands[] = {
      {"Addarecipe1", "Add operation failed"}, {"E1", "Modify operation failed"}};
  for (const auto& [command, failure] : commands) {
    SCOPED_TRACE(command);
    dialogs.ExpectMessage(failure, DialogResult::OK);
    dialogs.ExpectMessage(std::string(command) == "E1" ? "Discard the changes you've made?"
                                                       : "Discard this new recipe?",
                          DialogResult::Yes);
    WhenIdle([&] {
      FillFullRecipe(*editor);
      Click(editor->OKBtn);
      WhenIdle([&] {
        expectTypedRecipeBack();
        Click(editor->CancelBtn);
      });
    });
    window->Find<TMenuItem>(command)->Click();
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_EQ(CurrentName(), "Apple Pie");
  }
  data.FirstFree = -1;
  data.FreeSlots = 0;
  EXPECT_TRUE(dialogs.Failures().empty());
}

// A recipe that finds the disk full is refused with the store's message and the editor
// keeps it; saved again once there is room, it is stored, and the book is as sound as
// before: it opens again without a word and every record has its keys.
TEST_F(EditorFlowTest, AFullDiskRefusesTheRecipeAndLeavesTheBookSound) {
  const struct {
    const char* command;
    const char* failure;
    const char* name;
  } cases[] = {{"Addarecipe1", "Add operation failed\rThe disk is full.", "Corn Stew"},
               {"E1", "Modify operation failed\rThe disk is full.", "Pea Stew"}};
  for (const auto& [command, failure, name] : cases) {
    SCOPED_TRACE(command);
    storage::testing::FileSizeLimit full(std::filesystem::file_size(folders.Data("FLOW.RWZ")));
    dialogs.ExpectMessage(failure, DialogResult::OK);
    WhenIdle([&] {
      FillFullRecipe(*editor);
      editor->editname->SetCaption(name);
      Click(editor->OKBtn);
      WhenIdle([&] {
        EXPECT_TRUE(editor->Visible());
        EXPECT_EQ(editor->editname->Caption(), name);
        full.Lift();
        Click(editor->OKBtn);
      });
    });
    window->Find<TMenuItem>(command)->Click();
    full.Lift();
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_EQ(CurrentName(), name);
    EXPECT_EQ(storage::testing::CheckKeysMatchRecords(storage::CookbookFileBlock), "");
  }
  TCloseAction action = TCloseAction::caHide;
  window->OnClose(window.get(), action);
  window = std::make_unique<TBrowser>(nullptr);
  window->Show();
  ProcessPending();
  ASSERT_TRUE(window->FvcBrowser1->Ready());
  EXPECT_EQ(window->Panel3->Caption(), "Recipes: 3");
  EXPECT_EQ(storage::testing::CheckKeysMatchRecords(storage::CookbookFileBlock), "");
  EXPECT_TRUE(dialogs.Failures().empty());
}

// Under a window manager, keys typed through the X server: Alt+I, Alt+Q and Alt+J (no
// accelerator of the editor) in the notes and the preparation of a stored recipe leave no
// letter behind; the record stored holds the text as typed and its keys are whole.
TEST_F(EditorFlowTest, UnderAWindowManagerAltLettersStoreNoStrayLetters) {
  if (PlatformName() != "xcb") GTEST_SKIP() << "needs X11 and a window manager (test app_editor_keys_wm)";
  if (OnPath("xdotool").empty()) GTEST_SKIP() << "xdotool (scripts/packages/app.list)";
  const std::vector<std::string> altKeys = {"alt+i", "alt+q", "alt+j"};
  auto typeAtEnd = [&](TMemo* memo, const std::string& text) {
    if (memo == editor->editpreparation) editor->tabs->SetActivePage(editor->TabSheet2);
    memo->SetFocus();
    ASSERT_TRUE(RunLoopUntil([&] { return memo->Focused(); })) << memo->Name();
    // Again while the key has not reached the memo (the window manager's focus may come
    // after it on a loaded machine).
    const auto atEnd = [&] { return memo->SelLength() == 0 && memo->SelStart() == int(memo->Text().size()); };
    for (int attempt = 0; attempt < 3 && !atEnd(); ++attempt) {
      Keys({"ctrl+End"});
      RunLoopUntil(atEnd, 2000);
    }
    ASSERT_TRUE(atEnd()) << memo->Name() << ": ctrl+End left the caret at " << memo->SelStart();
    Type(text);
    Keys(altKeys);
    Type(".");
  };
  WhenIdle([&] {
    auto active = [&] { return QApplication::activeWindow() == editor->Widget(); };
    if (!RunLoopUntil(active)) RunTool({"xdotool", "windowactivate", "--sync", std::to_string(editor->Widget()->winId())});
    ASSERT_TRUE(RunLoopUntil(active)) << "the editor never became active";
    typeAtEnd(editor->EditNote, " Keeps");
    typeAtEnd(editor->editpreparation, " Serve");
    Click(editor->OKBtn);
  });
  window->Find<TMenuItem>("E1")->Click();
  EXPECT_EQ(CurrentName(), "Apple Pie");
  bool found = false;
  for (const auto& k : storage::testing::ReadByFirstKey(storage::CookbookFileBlock)) {
    if (!k.Read || k.Recipe.RecipeName.str() != "Apple Pie") continue;
    found = true;
    EXPECT_EQ(recipe::NoteText(k.Recipe), "A note Keeps.");
    EXPECT_EQ(recipe::DirectionsText(k.Recipe), "Mix. Serve.");
  }
  EXPECT_TRUE(found) << "Apple Pie is not stored under its name";
  EXPECT_EQ(storage::testing::CheckKeysMatchRecords(storage::CookbookFileBlock), "");
  EXPECT_TRUE(dialogs.Failures().empty());
}

// Text typed into a grid cell and not yet stored is a change: Cancel asks before dropping
// it, and a cancelled cell reaches neither the aisle nor the preparation list, then or later.
TEST_F(EditorFlowTest, CancelWhileACellIsEditedAsksAndListsNothing) {
  const std::vector<std::string> aisle = {"Item Name^Nutri^^^^^^^^^^", "Butter^01001^^^^^^^^^^"};
  AisleList.Lines = aisle;
  AisleList.Loaded = true;
  PrepList.Lines = {"Chopped"};
  const std::vector<std::string> preps = PrepList.Lines;
  // Types into an empty cell and presses Cancel while the cell is still being edited.
  auto typeThenCancel = [&](int row, int col, const std::string& text) {
    WhenIdle([&, row, col, text] {
      editor->IngredientTable->SetFocus();
      editor->IngredientTable->SetActiveCell(row, col);
      ProcessPending();
      TypeText(text);
      ProcessPending();
      EXPECT_TRUE(editor->IngredientTable->InEditingState());
      Click(editor->CancelBtn);
    });
  };
  // Yes drops the typed name.
  dialogs.ExpectMessage("Discard the changes you've made?", DialogResult::Yes);
  typeThenCancel(4, 1, "Ricotta Cheese");
  window->Find<TMenuItem>("E1")->Click();
  EXPECT_EQ(dialogs.Pending(), 0u);
  // Nothing was stored and nothing listed, also once the editor is shown again.
  WhenIdle([&] {
    EXPECT_EQ(EditIngName[4].str(), "");
    Click(editor->CancelBtn);
  });
  window->Find<TMenuItem>("E1")->Click();
  EXPECT_EQ(AisleList.Lines, aisle);
  EXPECT_FALSE(std::filesystem::exists(folders.Data("aisle.lst")));
  // No keeps the typed preparation: the recipe is saved with it; still nothing is listed.
  dialogs.ExpectMessage("Discard the changes you've made?", DialogResult::No);
  typeThenCancel(3, 2, "Grated");
  window->Find<TMenuItem>("E1")->Click();
  WhenIdle([&] {
    EXPECT_EQ(EditPrep[3].str(), "Grated");
    Click(editor->CancelBtn);
  });
  window->Find<TMenuItem>("E1")->Click();
  EXPECT_EQ(PrepList.Lines, preps);
  EXPECT_EQ(AisleList.Lines, aisle);
  // A new recipe: No to "Discard this new recipe?" shows the editor again with the text.
  dialogs.ExpectMessage("Discard this new recipe?", DialogResult::No);
  WhenIdle([&] {
    editor->editname->SetCaption("Cheese Tart");
    editor->IngredientTable->SetFocus();
    editor->IngredientTable->SetActiveCell(1, 1);
    ProcessPending();
    TypeText("Ricotta Cheese");
    ProcessPending();
    Click(editor->CancelBtn);
    WhenIdle([&] {
      EXPECT_TRUE(editor->Visible());
      EXPECT_EQ(EditIngName[1].str(), "Ricotta Cheese");
      CaptureToPng(editor.get(), "editor_after_cancelled_cell_kept");
      Click(editor->OKBtn);
    });
  });
  window->Find<TMenuItem>("Addarecipe1")->Click();
  EXPECT_EQ(CurrentName(), "Cheese Tart");
  EXPECT_EQ(CurRecipe.IngName[0].str(), "Ricotta Cheese");
  EXPECT_EQ(AisleList.Lines, aisle);
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_TRUE(dialogs.Failures().empty());
}

TEST(EditorCapture, FullRecipeOffscreen) {
  testing::AppFolders folders;
  Teditdlg editor(nullptr);
  editor.combocategory->Items().Assign({"Soup"});
  editor.Show();
  FillFullRecipe(editor);
  ProcessPending();
  const std::string path = CaptureToPng(&editor, "editor_full_recipe");
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(EditorXvfb, FullRecipeOnScreen) {
  if (PlatformName() != "xcb") GTEST_SKIP() << "runs under xvfb-run with QT_QPA_PLATFORM=xcb (test app_editor_xvfb)";
  testing::AppFolders folders;
  Teditdlg editor(nullptr);
  editor.combocategory->Items().Assign({"Soup"});
  editor.Show();
  FillFullRecipe(editor);
  RunLoopFor(200);
  const std::string path = CaptureToPng(&editor, "editor_full_recipe_xvfb_" + PlatformName());
  EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace app
