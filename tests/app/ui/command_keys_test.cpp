// The recipe editor's command-table keys as a person presses them: each key with Ctrl or
// Alt reaches the command its table names, from the header fields and from the ingredient
// grid while a cell is being edited (the cell editor hands such keys to the grid, which
// must read them with the shift keys held when they were pressed, not when it gets to them).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/editor_lines.h"
#include "app/ui/editdlg.h"
#include "controls/ui/table.h"
#include "platform/testing/ui_testing.h"
#include "storage/cookbook/recipe_record.h"
#include "tests/app/app_folders.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;

class CommandKeysTest : public ::testing::Test {
 protected:
  void SetUp() override { NewEditor(); }
  void TearDown() override {
    form.reset();
    ProcessPending();
  }
  void NewEditor() {
    form = std::make_unique<Teditdlg>(nullptr);
    storage::CurRecipe = storage::TRecipeRec{};
    storage::CurRecipe.PrepLen = 1;
    storage::CurRecipe.Directions[0] = storage::kDirectionsEnd;
    RecipeToEditor();
  }
  // Shows the editor, runs `act` inside it and closes it with Cancel when `act` left it open.
  void InEditor(const std::function<void()>& act) {
    WhenIdle([&] {
      act();
      if (form->ModalResult == mrNone) Click(form->CancelBtn);
    });
    form->ShowModal();
  }
  bool PreparationFocused() const { return form->editpreparation->Focused() || form->editpreparation2->Focused(); }

  testing::AppFolders folders;
  ScriptedDialogs dialogs;
  std::unique_ptr<Teditdlg> form;
};

TEST_F(CommandKeysTest, HeaderFieldUserCommands) {
  InEditor([&] {
    form->editname->SetFocus();
    ProcessPending();
    PressKey(VK_F1 + 9);  // F10: to the preparation text
    ProcessPending();
    EXPECT_TRUE(PreparationFocused());
    form->editservings->SetFocus();
    ProcessPending();
    PressKey('B', ssCtrl);  // Ctrl+B: OK
    ProcessPending();
    EXPECT_EQ(form->ModalResult, mrOk);
  });
}

TEST_F(CommandKeysTest, ShiftedKeysFromAnEditedGridCellReachTheGrid) {
  struct Case {
    const char* name;
    int key;
    TShiftState shift;
    std::function<bool()> done;
  };
  controls::TOvcTable* t = nullptr;
  const Case cases[] = {
      {"Alt+I: the preparation text", 'I', ssAlt, [&] { return PreparationFocused(); }},
      {"Ctrl+Enter: OK", VK_RETURN, ssCtrl, [&] { return form->ModalResult == mrOk; }},
      {"Ctrl+Down: the last line", VK_DOWN, ssCtrl, [&] { return t->ActiveRow() == kEditorLines; }},
      {"Ctrl+Up: the first line", VK_UP, ssCtrl, [&] { return t->ActiveRow() == 1; }},
  };
  for (const Case& c : cases) {
    NewEditor();
    t = form->IngredientTable;
    InEditor([&] {
      form->tabs->SetActivePage(form->TabSheet1);
      t->SetFocus();
      t->SetActiveCell(5, 1);
      ProcessPending();
      TypeText("salt");
      ProcessPending();
      ASSERT_TRUE(t->InEditingState());
      PressKey(c.key, c.shift);
      ProcessPending();
      EXPECT_TRUE(c.done()) << c.name;
    });
  }
}

}  // namespace
}  // namespace app
