// The recipe editor driven as a user drives it: a recipe typed end to end into the real
// form and stored, the ReCalc column against the quantity scaler, the over-long recipe
// refused with the editor open by OK and by File > Exit, the fields as stored on the first
// showing, Up and Down and Ctrl+Left / Ctrl+Right in the header fields, the first click into
// the grid, and the keys (Ctrl+A typing its letter, one target for each Alt letter, Tab out
// of the grid, the page keys).
#include <gtest/gtest.h>

#include <QMenu>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/editor_lines.h"
#include "app/editor_text_tools.h"
#include "app/settings.h"
#include "app/ui/editdlg.h"
#include "controls/ui/picture_field.h"
#include "controls/ui/table.h"
#include "platform/testing/ui_testing.h"
#include "recipe/quantity.h"
#include "recipe/recipe_text.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/cookbook/recipe_record.h"
#include "tests/app/app_folders.h"
#include "tests/storage/cookbook/store_test_support.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;
using storage::CurRecipe;

std::string Qty(int i) { return std::to_string(i % 4 + 1) + " Cup"; }
std::string Name(int i) { return "Flour No" + std::to_string(i); }
std::string Prep(int i) { return "Sifted " + std::to_string(i); }


class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<Teditdlg>(nullptr);
    form->combocategory->Items().Assign({"Bread", "Cake/Frosting", "Soup"});
    form->EditYield->Items().Assign({"Dozen", "Servings"});
    CurRecipe = storage::TRecipeRec{};
    CurRecipe.PrepLen = 1;
    CurRecipe.Directions[0] = storage::kDirectionsEnd;
    RecipeToEditor();
  }
  void TearDown() override {
    form.reset();
    ProcessPending();
  }
  void Type(TWinControl* c, const std::string& text) {
    c->SetFocus();
    ProcessPending();
    TypeText(text);
  }
  // Types the 50 ingredient lines into the grid, cell after cell with Enter.
  void TypeLines() {
    controls::TOvcTable* t = form->IngredientTable;
    form->tabs->SetActivePage(form->TabSheet1);
    t->SetFocus();
    t->SetActiveCell(1, 0);
    ProcessPending();
    for (int i = 1; i <= kEditorLines; ++i) {
      ASSERT_EQ(t->ActiveRow(), i);
      ASSERT_EQ(t->ActiveCol(), 0);
      for (const std::string& text : {Qty(i), Name(i), Prep(i)}) {
        TypeText(text);
        ProcessPending();
        PressKey(VK_RETURN);
        ProcessPending();
      }
      if (i == kEditorLines) break;
    }
  }
  testing::AppFolders folders;
  std::unique_ptr<Teditdlg> form;
};

TEST_F(EditorTest, RecipeTypedEndToEndIsStoredAndReopenedIdentical) {
  ScriptedDialogs dialogs;
  int result = mrNone;
  WhenIdle([&] {
    Type(form->editname, "Country Bread");
    Type(form->combocategory, "Bread");
    Type(form->editmaining, "Flour");
    Type(form->editservings, "12");
    form->EditYield->SetCaption("");
    Type(form->EditYield, "Dozen");  // typed as the list has it: that entry
    Type(form->editrecalc, "6");
    Type(form->EditNote, "From grandmother.");
    TypeLines();
    for (int i = 1; i <= kEditorLines; i += 7) EditLink[i] = std::to_string(1000 + i);
    form->tabs->SetActivePage(form->TabSheet2);
    Type(form->editpreparation, "Mix. Knead. Bake.");
    Click(form->OKBtn);
  });
  result = form->ShowModal();
  ASSERT_EQ(result, mrOk);
  EditorToRecipe();
  EXPECT_EQ(CurRecipe.RecipeName.str(), "Country Bread");
  EXPECT_EQ(CurRecipe.Category.str(), "Bread");
  EXPECT_EQ(CurRecipe.MainIng.str(), "Flour");
  EXPECT_EQ(CurRecipe.Servings.str(), "12");
  EXPECT_EQ(CurRecipe.Yield.str(), "Dozen");
  EXPECT_EQ(CurRecipe.ReCalc.str(), "6");
  for (int i = 1; i <= kEditorLines; ++i) {
    EXPECT_EQ(CurRecipe.OrigQty[i - 1].str(), Qty(i)) << i;
    EXPECT_EQ(CurRecipe.IngName[i - 1].str(), Name(i)) << i;
    EXPECT_EQ(CurRecipe.Preparation[i - 1].str(), Prep(i)) << i;
  }
  // Stored and read back, then shown again: the same recipe.
  CurRecipe.IngCount = static_cast<uint16_t>(storage::CountIngredientLines(CurRecipe));
  storage::TPackedRecipeRec packed{};
  storage::PackRecipeRecord(CurRecipe, packed);
  const storage::TRecipeRec typed = CurRecipe;
  storage::TRecipeRec back;
  ASSERT_TRUE(storage::UnpackRecipeRecord(packed.data(), packed.size(), back));
  CurRecipe = back;
  ClearEditorLines();
  RecipeToEditor();
  EditorToRecipe();
  EXPECT_TRUE(storage::SameRecipe(CurRecipe, typed));
  EXPECT_EQ(EditLink[8].str(), "1008");
  EXPECT_EQ(form->editpreparation->Caption(), "Mix. Knead. Bake.");
  EXPECT_TRUE(dialogs.Failures().empty());
}

// The normal form an import gives each recipe, worked out without putting the texts and
// boxes on screen and without asking a field again for a value it answered, is the record
// a round trip through the editor's controls gives: the stored form byte for byte.
TEST_F(EditorTest, NormalFormWithoutTheControlsIsTheRoundTripThroughThem) {
  using Change = std::function<void(storage::TRecipeRec&)>;
  auto note = [](const std::string& text) {
    return Change([text](storage::TRecipeRec& r) {
      r.Note.fill(0);
      std::copy(text.begin(), text.end(), r.Note.begin());
      r.NoteLen = static_cast<uint16_t>(text.size() + 1);
    });
  };
  auto directions = [](const std::string& text) {
    return Change([text](storage::TRecipeRec& r) {
      r.Directions.fill(0);
      std::copy(text.begin(), text.end(), r.Directions.begin());
      r.Directions[text.size()] = storage::kDirectionsEnd;
      r.PrepLen = static_cast<uint16_t>(text.size() + 1);
    });
  };
  const std::pair<const char*, Change> cases[] = {
      {"plain", [](auto&) {}},
      {"name in lower case", [](auto& r) { r.RecipeName = " chicken and rice-pilaf caf\xE9 \xE9t\xE9 "; }},
      {"name of 70", [](auto& r) { r.RecipeName = std::string(69, 'a') + "\t"; }},
      {"category of the list in other case", [](auto& r) { r.Category = "soup"; }},
      {"category as listed", [](auto& r) { r.Category = "Cake/Frosting"; }},
      {"category not listed", [](auto& r) { r.Category = " Pies "; }},
      {"category with a break", [](auto& r) { r.Category = "Pie\r\nTart"; }},
      {"yield empty", [](auto& r) { r.Yield = ""; }},
      {"yield of the list in other case", [](auto& r) { r.Yield = "dozen"; }},
      {"yield not listed", [](auto& r) { r.Yield = "Loaves "; }},
      {"servings and recalc not digits", [](auto& r) { r.Servings = "4-6"; r.ReCalc = "ab"; }},
      {"prep time empty", [](auto& r) { r.PrepTime = ""; }},
      {"prep time without colon", [](auto& r) { r.PrepTime = "130"; }},
      {"prep time letters", [](auto& r) { r.PrepTime = "ab:cd"; }},
      {"third key and files", [](auto& r) { r.MainIng = "rice "; r.BmpFile = "pic.bmp"; r.WavFile = "a.wav"; }},
      {"no date", [](auto& r) { r.DateAdded = 0; }},
      {"note with a trailing break", note("From grandmother.\r\n")},
      {"note with lone breaks", note("a\nb\rc\n\r")},
      {"note with the end mark", note("before\x1A after")},
      {"note empty", note("")},
      {"directions with lone breaks", directions("Mix.\nBake.\n")},
      {"directions of breaks only", directions("\r\n\r\n")},
      {"directions with blanks", directions("  Mix.  \r\n  Bake.  ")},
      {"lines with blanks and gaps",
       [](auto& r) {
         r.OrigQty[0] = " 1 cup ";
         r.IngName[0] = "\tflour ";
         r.Preparation[2] = " sifted";
         r.NutriLink[3] = " 123 ";
         r.OrigQty[49] = "2";
       }},
  };
  const storage::TRecipeRec base = storage::testing::MakeRecipe("Country Bread", "Bread", "Flour", 3,
                                                                "Old family recipe.", "Mix.\r\nKnead.\r\n\r\nBake.");
  auto stored = [](storage::TRecipeRec r) {
    r.IngCount = static_cast<uint16_t>(storage::CountIngredientLines(r));
    storage::TPackedRecipeRec packed{};
    storage::PackRecipeRecord(r, packed);
    return std::vector<uint8_t>(packed.begin(), packed.begin() + storage::StoredRecipeLength(r));
  };
  // One set of answers for all cases, as for the recipes of one import: a field asked
  // for a value it answered before answers the same.
  EditorFieldAnswers answers;
  for (const auto& [name, change] : cases) {
    storage::TRecipeRec recipe = base;
    change(recipe);
    CurRecipe = recipe;
    RecipeToEditor();
    EditorAsShown();
    const storage::TRecipeRec throughControls = CurRecipe;
    CurRecipe = recipe;
    NormalizeInEditor(answers);
    EXPECT_EQ(stored(CurRecipe), stored(throughControls)) << name;
    EXPECT_EQ(CurRecipe.Category.str(), throughControls.Category.str()) << name;
    EXPECT_EQ(CurRecipe.Yield.str(), throughControls.Yield.str()) << name;
    EXPECT_EQ(recipe::NoteText(CurRecipe), recipe::NoteText(throughControls)) << name;
  }
}

TEST_F(EditorTest, ReCalcColumnMatchesTheQuantityScaler) {
  const std::string quantities[] = {"1 cup", "3/4 tsp", "2 eggs", "1 lb", "1 tbl+1 tsp"};
  for (int i = 0; i < 5; ++i) EditQty[i + 1] = quantities[i];
  form->Show();
  form->editservings->SetCaption("4");
  form->editrecalc->SetCaption("8");
  form->editservingsexit(form.get());
  recipe::QuantityContext ctx = recipe::ProgramQuantityContext();
  for (int i = 0; i < 5; ++i) {
    const std::string want = recipe::ScaleQuantity(ctx, quantities[i], 2.0).substr(0, 25);
    EXPECT_EQ(EditReCalc[i + 1].str(), want) << quantities[i];
    controls::TOvcCellData data;
    form->IngredientTableGetCellData(form.get(), i + 1, 3, data, controls::TOvcCellDataPurpose::dpPaint);
    EXPECT_EQ(static_cast<storage::ShortString<25>*>(data.Data)->str(), want);
  }
  EXPECT_EQ(EditReCalc[1].str(), "2 cups");
  // Servings 0 or empty: no ReCalc.
  for (const char* servings : {"0", "", "000"}) {
    form->editservings->SetCaption(servings);
    form->editservingsexit(form.get());
    EXPECT_EQ(EditReCalc[1].str(), "") << servings;
  }
}

// OK and File > Exit both refuse a recipe too long for its record, keeping the editor open
// with every edit, and close once it fits.
TEST_F(EditorTest, OverLongRecipeIsRefusedWithTheEditorOpen) {
  const std::vector<std::pair<const char*, std::function<void()>>> closers = {
      {"OK", [this] { Click(form->OKBtn); }},
      {"File > Exit", [this] { EXPECT_TRUE(ChooseMenuItem(form.get(), form->Menu()->FindItem("Exit1"))); }},
  };
  for (const auto& [how, close] : closers) {
    SCOPED_TRACE(how);
    ScriptedDialogs dialogs;
    for (int i = 1; i <= kEditorLines; ++i) {
      EditQty[i] = Qty(i);
      EditIngName[i] = Name(i);
    }
    form->EditNote->SetCaption(std::string(1023, 'n'));
    form->editpreparation->SetCaption(std::string(8159, 'd'));
    dialogs.ExpectMessage(
        "The recipe is too long to be stored: its notes, ingredient lines and directions need 14883 bytes, "
        "a recipe holds 11284.\rShorten the notes, the preparation text or the ingredient lines.",
        DialogResult::OK);
    WhenIdle([&, close = close] {
      close();
      ProcessPending();
      EXPECT_TRUE(form->Visible());
      EXPECT_EQ(form->ModalResult, mrNone);
      form->editpreparation->SetCaption("Short now.");
      close();
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_TRUE(dialogs.Failures().empty());
    EXPECT_EQ(EditIngName[50].str(), Name(50));  // every edit kept
  }
}

// The first showing after a start (the fields get their text before they have windows): a
// stored time keeps its colon and is stored back unchanged when another field changes,
// Tab reaches the field, and the servings show as stored.
TEST_F(EditorTest, PrepTimeAndServingsShowAsStoredOnTheFirstShowing) {
  CurRecipe.RecipeName = "Bean Soup";
  CurRecipe.PrepTime = "00:30";
  CurRecipe.Servings = "4";
  RecipeToEditor();
  WhenIdle([&] {
    ProcessPending();
    EXPECT_EQ(form->editPrepTime->Caption(), "00:30");
    EXPECT_EQ(form->editPrepTime->Model().GetDisplayString(), "00:30");
    EXPECT_EQ(form->editservings->Caption(), "4");
    EXPECT_EQ(form->editservings->Model().GetDisplayString(), "4  ");
    CaptureToPng(form.get(), "editor_first_showing");
    form->editrecalc->SetFocus();
    ProcessPending();
    PressKey(VK_TAB);
    ProcessPending();
    EXPECT_TRUE(form->editPrepTime->Focused());
    Type(form->editmaining, "Beans");
    Click(form->OKBtn);
  });
  ASSERT_EQ(form->ShowModal(), mrOk);
  EditorToRecipe();
  EXPECT_EQ(CurRecipe.PrepTime.str(), "00:30");
  EXPECT_EQ(CurRecipe.Servings.str(), "4");
  EXPECT_EQ(CurRecipe.MainIng.str(), "Beans");
}

// Escape in a cell being edited drops the edit and leaves the editor open; in the grid with
// no cell being edited it is the Cancel button's, as in every other field.
TEST_F(EditorTest, EscapeEndsACellsEditThenCancels) {
  int result = mrNone;
  WhenIdle([&] {
    form->IngredientTable->SetFocus();
    form->IngredientTable->SetActiveCell(1, 1);
    ProcessPending();
    form->autoguess->SetChecked(false);
    TypeText("Salt");
    ProcessPending();
    ASSERT_TRUE(form->IngredientTable->InEditingState());
    PressKey(VK_ESCAPE);
    ProcessPending();
    EXPECT_FALSE(form->IngredientTable->InEditingState());
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(EditIngName[1].str(), "");
    PressKey(VK_ESCAPE);
    ProcessPending();
    if (form->ModalResult == mrNone) Click(form->OKBtn);
  });
  result = form->ShowModal();
  EXPECT_EQ(result, mrCancel);
}

// Up and Down move between the header fields as the editor's commands say.
TEST_F(EditorTest, UpAndDownMoveBetweenTheHeaderFields) {
  struct Move {
    TWinControl* from;
    int key;
    TWinControl* to;
  };
  WhenIdle([&] {
    const Move moves[] = {{form->editmaining, VK_UP, form->editname},
                          {form->editname, VK_DOWN, form->combocategory},
                          {form->editservings, VK_DOWN, form->EditNote},
                          {form->editrecalc, VK_UP, form->editname}};
    for (const Move& m : moves) {
      m.from->SetFocus();
      ProcessPending();
      PressKey(m.key);
      ProcessPending();
      EXPECT_TRUE(m.to->Focused()) << m.from->Name() << " " << m.key;
    }
    Click(form->CancelBtn);
  });
  form->ShowModal();
}

// Ctrl+Left and Ctrl+Right move by words in the header fields and in a cell being edited:
// the grid's table, which makes them page moves, is the grid's alone.
TEST_F(EditorTest, CtrlArrowsMoveByWordsInTheTextBeingTyped) {
  WhenIdle([&] {
    for (controls::TOvcPictureField* field : {form->editname, form->editmaining}) {
      Type(field, "Bean Soup Pot");
      PressKey(VK_HOME);
      PressKey(VK_RIGHT, ssCtrl);
      ProcessPending();
      EXPECT_EQ(field->CurrentPosition(), 5) << field->Name();
      PressKey(VK_END);
      PressKey(VK_LEFT, ssCtrl);
      ProcessPending();
      EXPECT_EQ(field->CurrentPosition(), 10) << field->Name();
    }
    // In a grid cell being edited too.
    form->tabs->SetActivePage(form->TabSheet1);
    form->IngredientTable->SetFocus();
    form->IngredientTable->SetActiveCell(1, 1);
    ProcessPending();
    form->autoguess->SetChecked(false);
    TypeText("Sea Salt");
    ProcessPending();
    PressKey(VK_HOME);
    PressKey(VK_RIGHT, ssCtrl);
    TypeText("X");
    ProcessPending();
    PressKey(VK_RETURN);
    ProcessPending();
    EXPECT_EQ(EditIngName[1].str(), "Sea XSalt");
    Click(form->CancelBtn);
  });
  form->ShowModal();
}

// The main-ingredient label shows the cookbook's heading as named: an ampersand in it
// marks no accelerator.
TEST_F(EditorTest, AmpersandInTheThirdKeyHeadingIsNoAccelerator) {
  const std::string kept = storage::ThirdKeyHeading;
  storage::ThirdKeyHeading = "R&D";
  WhenIdle([&] {
    EXPECT_EQ(form->Label3->Caption(), "R&&D");
    form->editname->SetFocus();
    ProcessPending();
    PressKey('D', ssAlt);
    ProcessPending();
    EXPECT_TRUE(form->editname->Focused());
    Click(form->CancelBtn);
  });
  form->ShowModal();
  storage::ThirdKeyHeading = kept;
}

// The first click into the grid puts the cursor in the clicked cell: typing goes there.
TEST_F(EditorTest, FirstClickIntoTheGridTypesIntoTheClickedCell) {
  CurRecipe.OrigQty[0] = "1 cup";
  CurRecipe.IngName[0] = "Flour";
  RecipeToEditor();
  WhenIdle([&] {
    ProcessPending();
    EXPECT_TRUE(form->editname->Focused());
    controls::TOvcTable* t = form->IngredientTable;
    const TRect cell = t->CellRect(3, 1);
    Click(t, (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
    ProcessPending();
    EXPECT_EQ(t->ActiveRow(), 3);
    EXPECT_EQ(t->ActiveCol(), 1);
    TypeText("Salt");
    ProcessPending();
    PressKey(VK_RETURN);
    ProcessPending();
    Click(form->OKBtn);
  });
  ASSERT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(EditQty[1].str(), "1 cup");
  EXPECT_EQ(EditIngName[1].str(), "Flour");
  EXPECT_EQ(EditIngName[2].str(), "Salt");  // line 3 moved up over the empty line 2 by OK
}

// Ctrl+A types "\xE4" in a field (no menu of the editor claims the key); Alt+letter has one
// target: the label's field, a button, or the menu bar's menu.
TEST_F(EditorTest, CtrlATypesItsLetterAndEachAltLetterHasOneTarget) {
  ScriptedDialogs dialogs;
  int result = mrNone;
  WhenIdle([&] {
    Type(form->editname, "Bean Soup");
    PressKey('A', ssCtrl);
    TypeText("Pea");
    ProcessPending();
    EXPECT_EQ(form->editname->Caption(), "Bean Soup\xE4Pea");
    PressKey('A', ssAlt);  // C&ategory
    ProcessPending();
    EXPECT_TRUE(form->combocategory->Focused());
    EXPECT_TRUE(form->Visible());
    PressKey('E', ssAlt);  // Not&es
    ProcessPending();
    EXPECT_TRUE(form->EditNote->Focused());
    PressKey('T', ssAlt);  // the Tools menu
    ProcessPending();
    QMenu* tools = form->Menu()->FindItem("Tools1")->SubMenu();
    EXPECT_TRUE(tools->isVisible());
    tools->close();
    ProcessPending();
    PressKey('C', ssAlt);  // &Cancel
  });
  result = form->ShowModal();
  EXPECT_EQ(result, mrCancel);
  EXPECT_TRUE(dialogs.Failures().empty());
}

// Ctrl+A, Ctrl+E, Ctrl+O and Ctrl+U type "ä", "é", "°" and "û" into the Notes and
// Preparation memos as into the one-line fields, after the text already there.
TEST_F(EditorTest, CtrlLettersTypeTheirSpecialCharactersIntoTheMemos) {
  WhenIdle([&] {
    for (TMemo* memo : {form->EditNote, form->editpreparation}) {
      if (memo == form->editpreparation) form->tabs->SetActivePage(form->TabSheet2);
      Type(memo, "Bake at 180");
      for (char letter : {'O', 'A', 'E', 'U'}) PressKey(letter, ssCtrl);
      ProcessPending();
      EXPECT_EQ(memo->Caption(), "Bake at 180\xB0\xE4\xE9\xFB") << memo->Name();
    }
    Click(form->CancelBtn);
  });
  form->ShowModal();
}

// With Tab not moving between cells, Tab and Shift+Tab leave the grid (a cell being edited
// is stored first) for the next control or the notebook's tabs; Ctrl+Tab, Ctrl+Shift+Tab,
// Ctrl+PgDn and Ctrl+PgUp turn the notebook's pages while the focus is on the notebook;
// with Tab moving between cells it does so.
TEST_F(EditorTest, TabLeavesTheGridAndPageKeysTurnThePages) {
  Options.UseTabs = false;
  form->autoguess->SetChecked(false);  // the cells keep what is typed
  controls::TOvcTable* t = form->IngredientTable;
  auto editCell = [&](int row, int col, const std::string& text) {
    form->tabs->SetActivePage(form->TabSheet1);
    t->SetFocus();
    t->SetActiveCell(row, col);
    ProcessPending();
    TypeText(text);
    ProcessPending();
  };
  auto press = [](int key, TShiftState shift) {
    PressKey(key, shift);
    ProcessPending();
  };
  WhenIdle([&] {
    editCell(2, 1, "Salt");
    press(VK_TAB, 0);
    EXPECT_TRUE(form->OKBtn->Focused());
    EXPECT_FALSE(t->InEditingState());
    EXPECT_EQ(EditIngName[2].str(), "Salt");
    editCell(3, 0, "2 Tsp");
    press(VK_TAB, ssShift);
    EXPECT_TRUE(form->tabs->Focused());
    EXPECT_EQ(EditQty[3].str(), "2 Tsp");
    press(VK_TAB, ssShift);
    EXPECT_TRUE(form->EditNote->Focused());
    // Back through the tabs into the grid and out again without an edit.
    press(VK_TAB, 0);
    press(VK_TAB, 0);
    EXPECT_TRUE(t->Focused());
    press(VK_TAB, 0);
    EXPECT_TRUE(form->OKBtn->Focused());
    // Page keys: from a cell being edited the focus goes with the page; on the tabs it stays.
    struct Turn {
      int key;
      TShiftState shift;
      TTabSheet* page;
      TWinControl* focus;
    };
    const Turn turns[] = {{VK_TAB, ssCtrl, form->TabSheet2, form->editpreparation},
                          {VK_TAB, ssCtrl, form->TabSheet1, t},
                          {VK_NEXT, ssCtrl, form->TabSheet2, form->editpreparation},
                          {VK_PRIOR, ssCtrl, form->TabSheet1, t},
                          {VK_TAB, ssCtrl | ssShift, form->TabSheet2, form->editpreparation},
                          {VK_TAB, ssCtrl | ssShift, form->TabSheet1, t},
                          {VK_TAB, ssShift, form->TabSheet1, form->tabs},
                          {VK_NEXT, ssCtrl, form->TabSheet2, form->tabs},
                          {VK_TAB, ssCtrl, form->TabSheet1, form->tabs}};
    editCell(4, 2, "Sifted");
    for (const Turn& turn : turns) {
      press(turn.key, turn.shift);
      EXPECT_EQ(form->tabs->ActivePage(), turn.page) << turn.key << " " << turn.shift;
      EXPECT_TRUE(turn.focus->Focused()) << turn.key << " " << turn.shift;
      if (turn.focus == form->editpreparation) CaptureToPng(form.get(), "editor_preparation_page_by_keys");
    }
    EXPECT_EQ(EditPrep[4].str(), "Sifted");
    // Outside the notebook the page keys leave the page alone.
    form->editname->SetFocus();
    ProcessPending();
    press(VK_TAB, ssCtrl);
    press(VK_NEXT, ssCtrl);
    EXPECT_EQ(form->tabs->ActivePage(), form->TabSheet1);
    // With Tab moving between cells it stays in the grid.
    Options.UseTabs = true;
    form->FormActivate(form.get());
    editCell(5, 0, "1");
    press(VK_TAB, 0);
    EXPECT_EQ(t->ActiveCol(), 1);
    press(VK_TAB, ssShift);
    EXPECT_EQ(t->ActiveCol(), 0);
    EXPECT_TRUE(t->Focused() || t->InEditingState());
    Click(form->OKBtn);
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
}

// The mouse wheel over the grid turns its rows three to a notch (half notches add up) and
// leaves the focus and the active cell alone; a cell being edited goes out of view and comes
// back with what was typed in it.
TEST_F(EditorTest, TheWheelTurnsTheGridRows) {
  controls::TOvcTable* t = form->IngredientTable;
  auto wheel = [t](int delta) { TurnWheel(t, delta); };
  WhenIdle([&] {
    ProcessPending();
    ASSERT_TRUE(form->editname->Focused());
    wheel(-120);
    EXPECT_EQ(t->TopRow(), 4);
    wheel(-60);
    EXPECT_EQ(t->TopRow(), 4);
    wheel(-60);
    EXPECT_EQ(t->TopRow(), 7);
    EXPECT_TRUE(form->editname->Focused());
    EXPECT_EQ(t->ActiveRow(), 1);
    wheel(120 * 5);
    EXPECT_EQ(t->TopRow(), 1);
    wheel(-120 * 40);
    EXPECT_EQ(t->TopRow(), t->LastTopRow());
    EXPECT_GT(t->LastTopRow(), 1);
    wheel(120 * 40);
    // A cell being edited scrolls away and back.
    t->SetFocus();
    t->SetActiveCell(2, 1);
    ProcessPending();
    TypeText("Salt");
    ProcessPending();
    ASSERT_TRUE(t->InEditingState());
    wheel(-120);
    EXPECT_EQ(t->TopRow(), 4);
    EXPECT_TRUE(t->EditorHidden());
    wheel(120);
    EXPECT_EQ(t->TopRow(), 1);
    EXPECT_FALSE(t->EditorHidden());
    PressKey(VK_RETURN);
    ProcessPending();
    Click(form->OKBtn);
  });
  ASSERT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(EditIngName[1].str(), "Salt");  // line 2 moved up over the empty line 1 by OK
}

// Typing goes on where it stopped after the grid scrolled under the cell being edited, by
// the bar's line step (the cell stays in view) or by the wheel (it leaves the view and
// comes back): what was typed before stays.
TEST_F(EditorTest, TypingGoesOnInACellAfterTheGridScrolls) {
  form->autoguess->SetChecked(false);  // the cells keep what is typed
  controls::TOvcTable* t = form->IngredientTable;
  auto wheel = [t](int delta) { TurnWheel(t, delta); };
  WhenIdle([&] {
    form->tabs->SetActivePage(form->TabSheet1);
    t->SetFocus();
    t->SetActiveCell(5, 1);
    ProcessPending();
    TypeText("Pep");
    ProcessPending();
    ScrollBarAction(t, SB_VERT, SB_LINEDOWN);
    ProcessPending();
    ASSERT_EQ(t->TopRow(), 2);
    ASSERT_FALSE(t->EditorHidden());
    TypeText("per");
    ProcessPending();
    wheel(-240);
    ASSERT_TRUE(t->EditorHidden());
    wheel(240);
    ASSERT_FALSE(t->EditorHidden());
    TypeText(" Jack");
    ProcessPending();
    PressKey(VK_RETURN);
    ProcessPending();
    EXPECT_EQ(EditIngName[5].str(), "Pepper Jack");
    Click(form->CancelBtn);
  });
  form->ShowModal();
}

// An unknown category: the hint panel turns red with the warning and a beep; the warning
// outlasts the move to the next field, whose hint shows once its time is up, in the
// panel's own colour again.
TEST_F(EditorTest, UnknownCategoryWarningStaysItsTimeInRed) {
  const TColor colour = form->HintPanel->Font().Color;
  const int beeps = BeepCount();
  WhenIdle([&] {
    Type(form->combocategory, "Stews");
    form->editmaining->SetFocus();
    ProcessPending();
    EXPECT_EQ(form->HintPanel->Caption(), "Warning, Stews not in category list.");
    EXPECT_EQ(form->HintPanel->Font().Color, clRed);
    EXPECT_EQ(BeepCount(), beeps + 1);
    RunLoopFor(Teditdlg::kWarningMs / 2);
    EXPECT_EQ(form->HintPanel->Caption(), "Warning, Stews not in category list.");
    RunLoopFor(Teditdlg::kWarningMs);
    EXPECT_EQ(form->HintPanel->Caption(), "Enter a " + storage::ThirdKeyHeading + ".");
    EXPECT_EQ(form->HintPanel->Font().Color, colour);
    // A known category warns of nothing.
    form->combocategory->SetFocus();
    ProcessPending();
    form->combocategory->SetCaption("Soup");
    form->editservings->SetFocus();
    ProcessPending();
    EXPECT_EQ(form->HintPanel->Caption(), "Original recipe makes?");
    EXPECT_EQ(BeepCount(), beeps + 1);
    Click(form->CancelBtn);
  });
  form->ShowModal();
}

}  // namespace
}  // namespace app
