// The recipe editor driven as a user drives it: a recipe typed end to end into the real
// form and stored, the ReCalc column against the quantity scaler, the over-long recipe
// refused with the editor open, the line commands and the text tools.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/editor_lines.h"
#include "app/editor_text_tools.h"
#include "app/ui/editdlg.h"
#include "controls/ui/picture_field.h"
#include "platform/testing/ui_testing.h"
#include "recipe/quantity.h"
#include "storage/cookbook/recipe_record.h"
#include "tests/app/app_folders.h"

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
    Type(form->EditYield, "Loaves");  // typed, not in the list: kept as typed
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
  EXPECT_EQ(CurRecipe.Yield.str(), "Loaves");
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

TEST_F(EditorTest, OverLongRecipeIsRefusedWithTheEditorOpen) {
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
  int result = mrNone;
  WhenIdle([&] {
    Click(form->OKBtn);
    ProcessPending();
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->ModalResult, mrNone);
    form->editpreparation->SetCaption("Short now.");
    Click(form->OKBtn);
  });
  result = form->ShowModal();
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_TRUE(dialogs.Failures().empty());
  EXPECT_EQ(EditIngName[50].str(), Name(50));  // every edit kept
}

}  // namespace
}  // namespace app
