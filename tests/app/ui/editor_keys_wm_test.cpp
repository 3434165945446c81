// The recipe editor on the desktop under a window manager (test app_editor_keys_wm): keys
// typed through the X server (xdotool) into its fields, grid cells and memos, the context
// menu's Restore, the hint of each grid column, and the grid and memos laid out for the
// window's size. Offscreen, where no X server types, the tests skip.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QScrollBar>

#include <functional>
#include <memory>
#include <string>

#include "app/editor_lines.h"
#include "app/settings.h"
#include "app/ui/editdlg.h"
#include "app/ui/window_places.h"
#include "controls/ui/picture_field.h"
#include "controls/ui/table.h"
#include "platform/testing/ui_testing.h"
#include "recipe/recipe_text.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/cookbook/recipe_record.h"
#include "tests/app/app_folders.h"
#include "tests/platform/ui/xdotool_input.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;
using storage::CurRecipe;

constexpr const char* kAe = "\xE4";            // Ctrl+A
constexpr const char* kInvertedQuery = "\xBF";  // Ctrl+Backspace

bool Active(TForm& form) { return QApplication::activeWindow() == form.Widget(); }

// The part of `widget` that shows on the screen (not cut off by the controls it sits in).
bool WhollyShown(QWidget* widget) {
  return widget->isVisible() && widget->visibleRegion() == QRegion(widget->rect());
}

// The vertical scroll bar of a grid or memo.
QScrollBar* VerticalBar(TControl* control) {
  for (QScrollBar* bar : control->Widget()->findChildren<QScrollBar*>())
    if (bar->orientation() == Qt::Vertical && bar->isVisible()) return bar;
  return nullptr;
}

class EditorKeysWm : public ::testing::Test {
 protected:
  void SetUp() override {
    if (PlatformName() != "xcb") GTEST_SKIP() << "needs X11 and a window manager (test app_editor_keys_wm)";
    if (OnPath("xdotool").empty()) GTEST_SKIP() << "xdotool (scripts/packages/app.list)";
    editor = std::make_unique<Teditdlg>(nullptr);
    editor->combocategory->Items().Assign({"Bread", "Soup"});
    editor->EditYield->Items().Assign({"Servings"});
    editor->SetCapitalizeWords(false);
    editor->autoguess->SetChecked(false);
    NewRecipe();
  }
  void TearDown() override {
    editor.reset();
    ProcessPending();
  }
  static void NewRecipe() {
    CurRecipe = storage::TRecipeRec{};
    CurRecipe.PrepLen = 1;
    CurRecipe.Directions[0] = storage::kDirectionsEnd;
    RecipeToEditor();
  }
  // Shows the editor modally and runs `work` once it is active on the desktop; the editor
  // ends with OK (the answer) unless `work` closed it.
  int Run(const std::function<void()>& work) {
    bool reached = false;
    WhenModalShown([this](TForm& f) { return &f == editor.get(); },
                   [&](TForm&) {
                     if (!RunLoopUntil([&] { return Active(*editor); }))
                       RunTool({"xdotool", "windowactivate", "--sync", std::to_string(editor->Widget()->winId())});
                     EXPECT_TRUE(RunLoopUntil([&] { return Active(*editor); })) << "the editor never became active";
                     work();
                     reached = true;
                     if (editor->Visible() && editor->ModalResult == mrNone) Click(editor->OKBtn);
                     if (editor->Visible() && editor->ModalResult == mrNone) editor->ModalResult = mrCancel;
                   });
    const int result = editor->ShowModal();
    EXPECT_TRUE(reached);
    return result;
  }
  void FocusOn(TWinControl* control) {
    if (control == editor->editpreparation) editor->tabs->SetActivePage(editor->TabSheet2);
    else if (control == editor->IngredientTable) editor->tabs->SetActivePage(editor->TabSheet1);
    control->SetFocus();
    ASSERT_TRUE(RunLoopUntil([&] { return control->Focused(); })) << control->Name();
  }
  // The grid on line `row`, column `col`, not editing.
  void GridAt(int row, int col) {
    FocusOn(editor->IngredientTable);
    editor->IngredientTable->SetActiveCell(row, col);
    ProcessPending();
  }

  testing::AppFolders folders;
  std::unique_ptr<Teditdlg> editor;
};

// Ctrl+A types "ä" in every field the editor owns: the one-line fields, a grid cell being
// edited or not yet, and the memos (with Ctrl+E, Ctrl+O and Ctrl+U still typing theirs).
TEST_F(EditorKeysWm, CtrlATypesItsLetterInEveryField) {
  const int result = Run([&] {
    FocusOn(editor->editname);
    Type("Zz cafe");
    Keys({"ctrl+a"});
    Type("x");
    EXPECT_EQ(editor->editname->Caption(), std::string("Zz cafe") + kAe + "x");
    FocusOn(editor->editmaining);
    Type("Leek");
    Keys({"ctrl+a"});
    EXPECT_EQ(editor->editmaining->Caption(), std::string("Leek") + kAe);
    GridAt(1, 1);
    Type("olive oil");
    Keys({"ctrl+a"});
    Type("y");
    Keys({"Return"});
    EXPECT_EQ(EditIngName[1].str(), std::string("olive oil") + kAe + "y");
    GridAt(2, 1);
    Keys({"ctrl+a"});
    Type("n");
    Keys({"Return"});
    EXPECT_EQ(EditIngName[2].str(), std::string(kAe) + "n");
    for (TMemo* memo : {editor->EditNote, editor->editpreparation}) {
      FocusOn(memo);
      Type("Bake at 180");
      Keys({"ctrl+o", "ctrl+a", "ctrl+e", "ctrl+u"});
      EXPECT_EQ(memo->Caption(), "Bake at 180\xB0\xE4\xE9\xFB") << memo->Name();
    }
  });
  ASSERT_EQ(result, mrOk);
  EditorToRecipe();
  EXPECT_EQ(CurRecipe.RecipeName.str(), std::string("Zz cafe") + kAe + "x");
  EXPECT_EQ(CurRecipe.IngName[0].str(), std::string("olive oil") + kAe + "y");
}

// Ctrl+Backspace types "¿" where the caret is and deletes nothing: in the memos, the
// one-line fields and a grid cell.
TEST_F(EditorKeysWm, CtrlBackspaceTypesTheInvertedQuestionMark) {
  const int result = Run([&] {
    for (TMemo* memo : {editor->EditNote, editor->editpreparation}) {
      FocusOn(memo);
      Type("Pan con tomate");
      Keys({"ctrl+BackSpace"});
      Type("!");
      EXPECT_EQ(memo->Caption(), std::string("Pan con tomate") + kInvertedQuery + "!") << memo->Name();
    }
    FocusOn(editor->editname);
    Type("Pan con tomate");
    Keys({"ctrl+BackSpace"});
    EXPECT_EQ(editor->editname->Caption(), std::string("Pan con tomate") + kInvertedQuery);
    GridAt(1, 2);
    Type("Diced");
    Keys({"ctrl+BackSpace", "Return"});
    EXPECT_EQ(EditPrep[1].str(), std::string("Diced") + kInvertedQuery);
  });
  ASSERT_EQ(result, mrOk);
  EditorToRecipe();
  EXPECT_EQ(CurRecipe.RecipeName.str(), std::string("Pan con tomate") + kInvertedQuery);
  EXPECT_EQ(recipe::NoteText(CurRecipe), std::string("Pan con tomate") + kInvertedQuery + "!");
}

// An Alt+letter that is no accelerator of the editor types nothing, wherever the focus is:
// the memos, the one-line fields, a category typed into its box and a grid cell (where
// Alt+I is the grid's key to the preparation memo).
TEST_F(EditorKeysWm, AltLettersWithoutTargetTypeNothing) {
  const std::vector<std::string> altKeys = {"alt+i", "alt+q", "alt+j"};
  const int result = Run([&] {
    for (TMemo* memo : {editor->EditNote, editor->editpreparation}) {
      FocusOn(memo);
      Type("Stir");
      Keys(altKeys);
      Type("!");
      EXPECT_EQ(memo->Caption(), "Stir!") << memo->Name();
    }
    for (TWinControl* field : {static_cast<TWinControl*>(editor->editname), static_cast<TWinControl*>(editor->editmaining),
                               static_cast<TWinControl*>(editor->combocategory)}) {
      FocusOn(field);
      Type("Ham");
      Keys(altKeys);
      EXPECT_EQ(field->Caption(), "Ham") << field->Name();
    }
    GridAt(1, 1);
    Type("salt");
    Keys({"alt+q", "alt+j"});  // Alt+I is the grid's own: to the preparation memo
    Keys({"Return"});
    EXPECT_EQ(EditIngName[1].str(), "salt");
  });
  ASSERT_EQ(result, mrOk);
  EditorToRecipe();
  EXPECT_EQ(recipe::NoteText(CurRecipe), "Stir!");
  EXPECT_EQ(recipe::DirectionsText(CurRecipe), "Stir!");
  EXPECT_EQ(CurRecipe.RecipeName.str(), "Ham");
}

// With the Category or Yield list dropped down, Tab takes the entry highlighted, closes the
// list and goes on to the next field of the editor's order; the list's own keys still
// choose an entry.
TEST_F(EditorKeysWm, TabLeavesADroppedDownList) {
  editor->EditYield->Items().Assign({"Dozen", "Servings"});
  const int result = Run([&] {
    const std::pair<TComboBox*, TWinControl*> steps[] = {{editor->combocategory, editor->editmaining},
                                                         {editor->EditYield, editor->editrecalc}};
    for (auto [box, next] : steps) {
      box->SetItemIndex(0);
      FocusOn(box);
      Keys({"F4"});
      ASSERT_TRUE(RunLoopUntil([&] { return box->DroppedDown(); })) << box->Name() << " did not drop down";
      const std::string before = box->Caption();
      QAbstractItemView* list = qobject_cast<QComboBox*>(box->Widget())->view();
      Keys({"Down"});  // (Up is the box's own key to the Name, the list open or not)
      const std::string highlighted = list->currentIndex().data().toString().toStdString();
      ASSERT_NE(highlighted, before);
      Keys({"Tab"});
      EXPECT_TRUE(RunLoopUntil([&] { return !box->DroppedDown() && next->Focused(); }))
          << box->Name() << ": the list stayed or the focus is not on " << next->Name();
      EXPECT_EQ(box->Caption(), highlighted) << box->Name() << ": the entry highlighted is taken";
    }
    FocusOn(editor->combocategory);
    Keys({"F4"});
    ASSERT_TRUE(RunLoopUntil([&] { return editor->combocategory->DroppedDown(); }));
    Keys({"Down", "Return"});
    EXPECT_TRUE(RunLoopUntil([&] { return !editor->combocategory->DroppedDown(); }));
    EXPECT_TRUE(editor->combocategory->Focused());
    EXPECT_FALSE(editor->combocategory->Caption().empty()) << "no entry chosen";
  });
  ASSERT_EQ(result, mrOk);
}

// Restore in the Name field of a new recipe gives back what the field held when this
// recipe's editing began, not the name of the recipe added before it through the grid.
TEST_F(EditorKeysWm, RestoreGoesBackToTheNewRecipesOwnName) {
  ASSERT_EQ(Run([&] {
              FocusOn(editor->editname);
              Type("First soup");
              GridAt(1, 1);
              Type("salt");
              Keys({"Return"});
            }),
            mrOk);
  NewRecipe();
  Run([&] {
    FocusOn(editor->editname);
    Type("Second");
    const QPoint middle = editor->editname->Widget()->rect().center();
    ClickAt(editor->editname, middle.x(), middle.y(), 1, "", "3");
    ASSERT_TRUE(RunLoopUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }))
        << "no context menu";
    Keys({"r"});  // &Restore
    RunLoopUntil([] { return QApplication::activePopupWidget() == nullptr; });
    EXPECT_EQ(editor->editname->Caption(), "");
  });
}

// The hint panel tells what the grid's active column holds.
TEST_F(EditorKeysWm, HintPanelFollowsTheGridsActiveColumn) {
  Run([&] {
    GridAt(1, 0);
    const char* const hints[] = {"Ingredient qty in the original recipe.", "Enter the name of the ingredient.",
                                 "Ingredient preparation (chopped etc)."};
    for (int col = 0; col < 3; ++col) {
      if (col > 0) Keys({"Right"});
      // The hint follows the focus and the active cell through the loop.
      RunLoopUntil([&] { return editor->HintPanel->Caption() == hints[col]; });
      EXPECT_EQ(editor->IngredientTable->ActiveCol(), col);
      EXPECT_EQ(editor->HintPanel->Caption(), hints[col]) << "column " << col;
    }
    // In a cell being edited too.
    Keys({"Left"});
    Type("Mi");
    RunLoopUntil([&] { return editor->HintPanel->Caption() == hints[1]; });
    EXPECT_EQ(editor->HintPanel->Caption(), hints[1]);
    Keys({"Escape"});
  });
}

// The grid and the preparation memos fill their page at every size of the window, so their
// scroll bars show; single-page format shares the first page between the grid and its memo.
TEST_F(EditorKeysWm, GridAndMemosFillTheirPageAtEverySize) {
  auto check = [&](const std::string& how) {
    SCOPED_TRACE(how);
    for (TControl* c : {static_cast<TControl*>(editor->IngredientTable), static_cast<TControl*>(editor->editpreparation)}) {
      TControl* page = c->Parent();
      const int sheetW = page->ClientWidth(), sheetH = page->ClientHeight();
      EXPECT_GE(c->Width(), sheetW - 16) << c->Name() << " on a page " << sheetW << " wide";
      EXPECT_LE(c->Left() + c->Width(), sheetW) << c->Name();
      EXPECT_GE(c->Height(), sheetH - 16) << c->Name() << " on a page " << sheetH << " high";
      EXPECT_LE(c->Top() + c->Height(), sheetH) << c->Name();
    }
  };
  Run([&] {
    const std::string id = std::to_string(editor->Widget()->winId());
    for (auto [w, h] : {std::pair{900, 650}, std::pair{1000, 740}}) {
      RunTool({"xdotool", "windowsize", "--sync", id, std::to_string(w), std::to_string(h)});
      RunLoopUntil([&] { return editor->Width() == w && editor->Height() == h; });
      RunLoopFor(100);
      editor->tabs->SetActivePage(editor->TabSheet2);
      ProcessPending();
      check(std::to_string(w) + " x " + std::to_string(h));
      editor->tabs->SetActivePage(editor->TabSheet1);
      ProcessPending();
      ASSERT_NE(VerticalBar(editor->IngredientTable), nullptr);
      EXPECT_TRUE(WhollyShown(VerticalBar(editor->IngredientTable)));
    }
    editor->SPFClick(nullptr);
    ProcessPending();
    controls::TOvcTable* grid = editor->IngredientTable;
    const int half = editor->TabSheet1->ClientHeight() / 2;
    EXPECT_GE(grid->Height(), half - 16) << "single page";
    EXPECT_GE(editor->editpreparation2->Height(), half - 16 - 8) << "single page";
    EXPECT_LE(editor->editpreparation2->Top() + editor->editpreparation2->Height(), editor->TabSheet1->ClientHeight());
    EXPECT_LE(grid->Top() + grid->Height(), editor->editpreparation2->Top());
    editor->SPFClick(nullptr);
  });
}

// An editor opened at a size kept in the settings shows the grid's and the memos' scroll
// bars whole, as at its designed size.
TEST_F(EditorKeysWm, SavedSizeKeepsTheScrollBarsOnTheScreen) {
  PutWindow(*editor, WindowPlace{40, 40, 700, 560});
  Run([&] {
    editor->tabs->SetActivePage(editor->TabSheet1);
    ProcessPending();
    QScrollBar* gridBar = VerticalBar(editor->IngredientTable);
    ASSERT_NE(gridBar, nullptr);
    EXPECT_TRUE(WhollyShown(gridBar)) << "the grid's scroll bar";
    EXPECT_LE(editor->IngredientTable->Left() + editor->IngredientTable->Width(), editor->TabSheet1->ClientWidth());
    EXPECT_LE(editor->IngredientTable->Top() + editor->IngredientTable->Height(), editor->TabSheet1->ClientHeight());
    for (TMemo* memo : {editor->editpreparation, editor->EditNote}) {
      if (memo == editor->editpreparation) editor->tabs->SetActivePage(editor->TabSheet2);
      ProcessPending();
      QScrollBar* bar = VerticalBar(memo);
      ASSERT_NE(bar, nullptr) << memo->Name();
      EXPECT_TRUE(WhollyShown(bar)) << memo->Name();
      EXPECT_LE(memo->Left() + memo->Width(), memo->Parent()->ClientWidth()) << memo->Name();
    }
  });
}

}  // namespace
}  // namespace app
