// The nutrition forms driven headless on their real layouts: the item editor, the chooser,
// the nutrient database window (browse, jump, find, edit, add, delete, rebuild, import,
// link by hand and automatically) and the analysis window with its excluded list, over a
// small nutrient database in the test's data folder and the recipe editor beside them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "app/editor_lines.h"
#include "app/program_state.h"
#include "app/support_lists.h"
#include "app/ui/chooserdlg.h"
#include "app/ui/editdlg.h"
#include "app/ui/fnutri.h"
#include "app/ui/nutform.h"
#include "app/ui/nutriform.h"
#include "app/ui/usda.h"
#include "controls/browser/fvc_browser.h"
#include "controls/ui/picture_field.h"
#include "planning/nutrient_database.h"
#include "platform/testing/ui_testing.h"
#include "platform/testing/x11_input.h"
#include "storage/cookbook/browse_list.h"
#include "storage/cookbook/recipe_record.h"
#include "storage/engine/isam.h"
#include "tests/app/app_folders.h"
#include "tests/platform/ui/x11_frame.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;
using planning::TNutrientRecord;

// A script that also keeps the text each input box proposed.
class RecordingDialogs : public ScriptedDialogs {
 public:
  std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                      const std::string& value) override {
    proposals.push_back(value);
    return ScriptedDialogs::InputBox(caption, prompt, value);
  }
  std::vector<std::string> proposals;
};

struct ItemValues {
  const char* number;
  const char* description;
  float grams;
  const char* household;
  float water, calories, protein, fat, carbohydrate, ash;
};

// Values per 100 g.
const ItemValues kItems[] = {
    {"01001", "butter,with salt", 227, "1 cup", 15.87f, 717, 0.85f, 81.11f, 0.06f, 2.11f},
    {"01145", "butter,without salt", 227, "1 cup", 17.94f, 717, 0.85f, 81.11f, 0.06f, 0.04f},
    {"01009", "cheese,cheddar", 28.35f, "1 oz", 36.75f, 403, 24.90f, 33.14f, 1.28f, 3.93f},
    {"20081", "wheat flour,white,all-purpose,enriched", 125, "1 cup", 11.92f, 364, 10.33f, 0.98f, 76.31f, 0.47f},
    {"19335", "sugars,granulated", 200, "1 cup", 0.02f, 387, 0, 0, 99.98f, 0.01f},
    {"99001", "bread,no weight kept", 0, "1 slice", 36, 250, 9, 3, 47, 2},
};

TNutrientRecord MakeItem(const ItemValues& s) {
  TNutrientRecord r;
  r.ItemNumber = s.number;
  r.Description = s.description;
  r.GramWeight = s.grams;
  r.HouseholdEquivalent = s.household;
  r.Nutrients[planning::kWater] = s.water;
  r.Nutrients[planning::kCalories] = s.calories;
  r.Nutrients[planning::kProtein] = s.protein;
  r.Nutrients[planning::kTotalFat] = s.fat;
  r.Nutrients[planning::kCarbohydrate] = s.carbohydrate;
  r.Nutrients[planning::kAsh] = s.ash;
  r.Nutrients[planning::kSaturatedFat] = s.fat * 0.6f;
  r.Nutrients[planning::kMonoFat] = s.fat * 0.3f;
  r.Nutrients[planning::kPolyFat] = s.fat * 0.1f;
  return r;
}

std::string Shown(controls::TOvcNumericField* f) { return storage::TrimBlanks(f->Caption()); }

class NutritionFormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storage::IsamInit(0, 16);
    {
      planning::NutrientDatabase db(folders.Data(), {});
      ASSERT_TRUE(db.CreateNutrientFiles());
      if (!db.IsOpen()) {
        ASSERT_TRUE(db.OpenNutrientDatabase());
      }
      for (const ItemValues& s : kItems) ASSERT_TRUE(db.AddNutrient(MakeItem(s)));
    }
    std::ofstream(folders.Data("descr.lst"), std::ios::binary) << "unsalted\r\nchopped\r\n";
    editor = std::make_unique<Teditdlg>(nullptr);
    editor->EditYield->Items().Assign({"Cake", "Servings"});
    itemEditor = std::make_unique<TNutForm>(nullptr);
    usda = std::make_unique<TUSDA>(nullptr);
    excluded = std::make_unique<TNutriForm>(nullptr);
    analysis = std::make_unique<TFnutri>(nullptr);
    usda->Analysis = analysis.get();
    usda->Excluded = excluded.get();
    usda->ItemEditor = itemEditor.get();
    AisleList.Lines.clear();
    ClearEditorLines();
  }
  void TearDown() override {
    analysis.reset();
    excluded.reset();
    usda.reset();
    itemEditor.reset();
    editor.reset();
    ProcessPending();
    storage::IsamExit();
    AisleList = SupportList{"aisle.lst", {}, false, false};
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_TRUE(dialogs.Failures().empty());
  }
  // The editor open on a cake: butter linked, flour linked, salt not linked.
  void OpenEditorOnCake() {
    storage::CurRecipe = storage::TRecipeRec{};
    storage::CurRecipe.RecipeName = "Pound Cake";
    storage::CurRecipe.Servings = "8";
    storage::CurRecipe.Yield = "Cake";
    storage::CurRecipe.PrepLen = 1;
    storage::CurRecipe.Directions[0] = storage::kDirectionsEnd;
    const char* lines[][3] = {{"1 cup", "Butter, unsalted", "01145"}, {"2 cups", "Flour", "20081"}, {"1 tsp", "Salt", ""}};
    for (int i = 0; i < 3; ++i) {
      storage::CurRecipe.OrigQty[size_t(i)] = lines[i][0];
      storage::CurRecipe.IngName[size_t(i)] = lines[i][1];
      storage::CurRecipe.NutriLink[size_t(i)] = lines[i][2];
    }
    RecipeToEditor();
    editor->Show();
    ProcessPending();
    ActiveOnX(*editor);
  }
  // On X, as a person would, a window opened from `form` comes once `form` is active: the
  // request for its activation, which Qt sends when the window maps, would otherwise reach
  // the window manager after the later window's and take the activation from it.
  static void ActiveOnX(TForm& form) {
    if (PlatformName() == "xcb") {
      ASSERT_TRUE(WaitForActivation(form.Widget())) << form.Caption();
    }
  }
  void ShowDatabase() {
    usda->Show();
    ProcessPending();
    ASSERT_TRUE(usda->FvcBrowser1->Ready());
  }
  std::string CurrentKey() { return usda->FvcBrowser1->BrowseList()->CurrentKey(); }
  void Backspace() {
    usda->FvcBrowser1->SetFocus();
    PressKey(VK_BACK);
    ProcessPending();
  }
  void Key(char c) {
    usda->FvcBrowser1->SetFocus();
    TypeText(std::string(1, c));
    ProcessPending();
  }

  testing::AppFolders folders;
  RecordingDialogs dialogs;
  std::unique_ptr<Teditdlg> editor;
  std::unique_ptr<TNutForm> itemEditor;
  std::unique_ptr<TUSDA> usda;
  std::unique_ptr<TNutriForm> excluded;
  std::unique_ptr<TFnutri> analysis;
};

// ---- the item editor ----

TEST_F(NutritionFormsTest, ItemEditorShowsOneMeasureAndKeepsValuesWithoutGramWeight) {
  EXPECT_EQ(itemEditor->Caption(), "Nutritional Item Editor");
  EXPECT_EQ(itemEditor->Find<TLabel>("LEditSatFat")->Caption(), "Saturated  (g)");
  EXPECT_EQ(itemEditor->Find<TLabel>("Label3")->Caption(), "Household Equivalent");
  EXPECT_EQ(itemEditor->Lock->Caption(), "Record Locked");
  EXPECT_EQ(itemEditor->Save1->Caption(), "Save");
  EXPECT_EQ(itemEditor->NutrientFields[planning::kCholesterol]->Name(), "EditChol");
  EXPECT_EQ(itemEditor->NutrientFields[planning::kCholesterol]->TabOrder(), 37);
  // 10 g protein per 100 g of an ounce (28.35 g) is 2.835 g in the field.
  TNutrientRecord cheese = MakeItem(kItems[2]);
  cheese.Nutrients[planning::kProtein] = 10;
  cheese.RefusePercent = 12;
  cheese.Locked = 1;
  itemEditor->FillNutrientEditor(cheese);
  EXPECT_EQ(Shown(itemEditor->Find<controls::TOvcNumericField>("EditProtein")), "2.835");
  EXPECT_EQ(itemEditor->meas1->Caption(), "1 oz");
  EXPECT_TRUE(itemEditor->Lock->Checked());
  TNutrientRecord back;
  itemEditor->ReadNutrientEditor(back);
  EXPECT_NEAR(back.Nutrients[planning::kProtein], 10, 1e-3);
  EXPECT_NEAR(back.Nutrients[planning::kCalories], 403, 0.05);
  EXPECT_EQ(back.RefusePercent, 12);
  EXPECT_EQ(back.Locked, 1);
  // No gram weight: the values per 100 g are shown and kept, not zeroed.
  const TNutrientRecord bread = MakeItem(kItems[5]);
  itemEditor->FillNutrientEditor(bread);
  EXPECT_TRUE(itemEditor->PerHundredGrams());
  EXPECT_EQ(Shown(itemEditor->Find<controls::TOvcNumericField>("EditCalories")), "250.000");
  itemEditor->ReadNutrientEditor(back);
  EXPECT_EQ(back.GramWeight, 0);
  EXPECT_FLOAT_EQ(back.Nutrients[planning::kCalories], 250);
  EXPECT_FLOAT_EQ(back.Nutrients[planning::kCarbohydrate], 47);
}

TEST_F(NutritionFormsTest, ItemEditorSavesWithLowerCaseMeasures) {
  itemEditor->FillNutrientEditor(MakeItem(kItems[0]));
  WhenIdle([&] {
    itemEditor->meas1->SetFocus();
    itemEditor->meas1->SetCaption("");
    TypeText("1 Cup, Melted");
    itemEditor->meas2->SetCaption("1 TBSP");
    CaptureToPng(itemEditor.get(), "nutrient_item_editor");
    itemEditor->Save1->Click();
  });
  EXPECT_EQ(itemEditor->ShowModal(), mrOk);
  EXPECT_EQ(itemEditor->meas1->Caption(), "1 cup, melted");
  EXPECT_EQ(itemEditor->meas2->Caption(), "1 tbsp");
  WhenIdle([&] { itemEditor->Exit1->Click(); });
  EXPECT_EQ(itemEditor->ShowModal(), mrCancel);
}

// ---- the chooser ----

TEST_F(NutritionFormsTest, ChooserShowsItsCandidatesAndWantsAChoice) {
  Tchooserdlg chooser(nullptr);
  EXPECT_EQ(chooser.Caption(), "Chooser");
  EXPECT_EQ(chooser.Label3->Caption(), "Choose the one to use in the analysis.");
  EXPECT_EQ(chooser.BitBtn1->Caption(), "Skip");
  chooser.ingname->SetCaption("Butter");
  chooser.SetChoices({"butter,with salt", "butter,without salt", "butter oil"});
  chooser.Choices[0]->SetChecked(true);  // left from before: activation clears it
  dialogs.ExpectMessage("Please choose an item before clicking OK.", DialogResult::OK);
  WhenIdle([&] {
    for (int i = 0; i < 10; ++i) EXPECT_EQ(chooser.Choices[size_t(i)]->Visible(), i < 3) << i;
    EXPECT_EQ(chooser.Chosen(), 0);
    Click(chooser.OKBtn);
    EXPECT_TRUE(chooser.Visible());
    Click(chooser.Choices[1], 8, 8);
    CaptureToPng(&chooser, "nutrient_chooser");
    Click(chooser.OKBtn);
  });
  EXPECT_EQ(chooser.ShowModal(), mrOk);
  EXPECT_EQ(chooser.Chosen(), 2);
  WhenIdle([&] { Click(chooser.BitBtn1); });
  EXPECT_EQ(chooser.ShowModal(), mrIgnore);
}

// ---- the database window ----

TEST_F(NutritionFormsTest, DatabaseWindowBrowsesJumpsAndFinds) {
  ShowDatabase();
  EXPECT_EQ(usda->Caption(), "USDA Nutritional Data");
  EXPECT_EQ(usda->Width(), 244);
  EXPECT_EQ(usda->Left(), Screen().Width() - 244);
  EXPECT_EQ(usda->tmp->Caption(), "Entries: 6");
  EXPECT_EQ(usda->BConnect->Caption(), "&Connect");
  EXPECT_EQ(usda->FindNext1->ShortCut(), "F3");
  EXPECT_EQ(CurrentKey(), "bread,no weight kept");
  EXPECT_EQ(usda->FvcBrowser1->Height(), usda->ClientRect().Height() - 205);
  // Jump: b, u goes to the first description not below "bu"; backspace takes one back.
  Key('b');
  Key('u');
  EXPECT_EQ(usda->lblsearchstring->Caption(), "Jump=bu");
  EXPECT_EQ(CurrentKey(), "butter,with salt");
  Backspace();
  EXPECT_EQ(usda->lblsearchstring->Caption(), "Jump=b");
  Key('s');
  EXPECT_EQ(CurrentKey(), "butter,with salt");  // nothing from "bs" on in b's
  // Letters with umlauts and the sharp s are part of the jump text too.
  for (char c : {'\xFC', '\xC4', '\xDF'}) Key(c);
  EXPECT_EQ(usda->lblsearchstring->Caption(), "Jump=bs\xFC\xE4\xDF");
  Key('1');
  EXPECT_EQ(usda->lblsearchstring->Caption(), "Jump=");
  // Find proposes the ingredient's first word; Find Next goes on; the end says so.
  usda->recipeing->SetCaption("Butter, unsalted");
  dialogs.ExpectInput("Find what? ", "SALT").ExpectMessage("salt not found.", DialogResult::OK);
  usda->BFind->Click();
  EXPECT_EQ(dialogs.proposals, (std::vector<std::string>{"Butter"}));
  EXPECT_EQ(CurrentKey(), "butter,with salt");
  usda->BFindNext->Click();
  EXPECT_EQ(CurrentKey(), "butter,without salt");
  usda->BFindNext->Click();
  EXPECT_EQ(CurrentKey(), "butter,without salt");
  CaptureToPng(usda.get(), "nutrient_database_window");
  usda->Hide();
  ProcessPending();
  dialogs.ExpectMessage("No find string defined, pick \"Find\" first.", DialogResult::OK);
  ShowDatabase();
  usda->FindNext1->Click();
}

TEST_F(NutritionFormsTest, DatabaseWindowEditsAddsAndDeletesItems) {
  ShowDatabase();
  Key('c');
  ASSERT_EQ(CurrentKey(), "cheese,cheddar");
  // Edit: the protein of one ounce becomes 7.5 g; the item is stored locked.
  WhenIdle([&] {
    EXPECT_EQ(Shown(itemEditor->Find<controls::TOvcNumericField>("EditProtein")), "7.059");
    itemEditor->Find<controls::TOvcNumericField>("EditProtein")->SetAsFloat(7.5);
    Click(itemEditor->BitBtn1);
  });
  usda->BEditClick(usda.get());
  TNutrientRecord stored;
  ASSERT_EQ(usda->Database().FindNutrientByNumber("01009"), "cheese,cheddar");
  stored = usda->Database().CurNutrient;
  EXPECT_NEAR(stored.Nutrients[planning::kProtein], 7.5 * 100 / 28.35, 1e-3);
  EXPECT_EQ(stored.Locked, 1);
  // Cancel changes nothing.
  WhenIdle([&] {
    itemEditor->Find<controls::TOvcNumericField>("EditProtein")->SetAsFloat(1);
    itemEditor->Close();
  });
  usda->BEditClick(usda.get());
  usda->Database().FindNutrientByNumber("01009");
  EXPECT_EQ(usda->Database().CurNutrient.Nutrients, stored.Nutrients);
  // Insert: a new item gets the next number after the highest.
  WhenIdle([&] {
    EXPECT_TRUE(itemEditor->Lock->Checked());
    itemEditor->descrip->SetAsString("apple pie filling");
    itemEditor->qty1->SetAsFloat(100);
    itemEditor->meas1->SetCaption("100 G");
    itemEditor->Save1->Click();
  });
  usda->BInsert->Click();
  EXPECT_EQ(usda->tmp->Caption(), "Entries: 7");
  EXPECT_EQ(CurrentKey(), "apple pie filling");
  EXPECT_EQ(usda->Database().FindNutrientByNumber("A0001"), "apple pie filling");
  EXPECT_EQ(usda->Database().CurNutrient.HouseholdEquivalent.str(), "100 g");
  // Delete, asked first; No keeps it.
  dialogs.ExpectMessage("Delete apple pie filling?", DialogResult::No)
      .ExpectMessage("Delete apple pie filling?", DialogResult::Yes);
  usda->BDelete->Click();
  EXPECT_EQ(usda->tmp->Caption(), "Entries: 7");
  usda->BDelete->Click();
  EXPECT_EQ(usda->tmp->Caption(), "Entries: 6");
  EXPECT_EQ(usda->Database().FindNutrientByNumber("A0001"), "");
}

// An item made with Insert takes its amounts as typed for the grams typed (one ounce,
// 28.35 g) and keeps them per 100 g; Edit shows the amounts typed again, and OK there
// changes nothing.
TEST_F(NutritionFormsTest, AnInsertedItemKeepsItsAmountsPerHundredGrams) {
  ShowDatabase();
  controls::TOvcNumericField* protein = itemEditor->Find<controls::TOvcNumericField>("EditProtein");
  controls::TOvcNumericField* water = itemEditor->Find<controls::TOvcNumericField>("editwater");
  const auto type = [](TWinControl* field, const std::string& text) {
    field->SetFocus();
    ProcessPending();
    TypeText(text);
  };
  WhenIdle([&] {
    type(itemEditor->descrip, "trail mix");
    type(itemEditor->qty1, "28.35");
    type(itemEditor->meas1, "1 oz");
    type(protein, "2.835");
    type(water, "1.23");
    Click(itemEditor->BitBtn1);
  });
  usda->BInsert->Click();
  ASSERT_EQ(usda->Database().FindNutrientByNumber("A0001"), "trail mix");
  const TNutrientRecord stored = usda->Database().CurNutrient;
  EXPECT_FLOAT_EQ(stored.GramWeight, 28.35f);
  EXPECT_NEAR(stored.Nutrients[planning::kProtein], 10.0, 1e-3);
  EXPECT_NEAR(stored.Nutrients[planning::kWater], 1.23 * 100 / 28.35, 1e-3);
  EXPECT_EQ(CurrentKey(), "trail mix");
  WhenIdle([&] {
    EXPECT_EQ(Shown(protein), "2.835");
    EXPECT_EQ(Shown(water), "1.230");
    Click(itemEditor->BitBtn1);
  });
  usda->BEdit->Click();
  usda->Database().FindNutrientByNumber("A0001");
  EXPECT_EQ(usda->Database().CurNutrient.Nutrients, stored.Nutrients);
}

TEST_F(NutritionFormsTest, DeletingTheLastItemLeavesNoEntries) {
  ShowDatabase();
  for (int left = 6; left > 0; --left) {
    usda->FvcBrowser1->FirstRecord();
    ProcessPending();
    dialogs.ExpectMessage("Delete " + CurrentKey() + "?", DialogResult::Yes);
    usda->BDelete->Click();
  }
  EXPECT_EQ(usda->tmp->Caption(), "Entries: 0");
  usda->BDelete->Click();  // nothing highlighted: nothing asked
  // Rebuilding the empty database keeps it usable.
  dialogs.ExpectMessage("Rebuild the nutritional database?", DialogResult::Yes);
  usda->Rebuild1->Click();
  EXPECT_EQ(usda->tmp->Caption(), "Entries: 0");
  EXPECT_TRUE(usda->Visible());
}

TEST_F(NutritionFormsTest, RebuildKeepsEveryItem) {
  ShowDatabase();
  dialogs.ExpectMessage("Rebuild the nutritional database?", DialogResult::No)
      .ExpectMessage("Rebuild the nutritional database?", DialogResult::Yes);
  usda->Rebuild1->Click();
  usda->Rebuild1->Click();
  EXPECT_EQ(usda->tmp->Caption(), "Entries: 6");
  EXPECT_EQ(usda->FindNutrientByNumber("19335"), "sugars,granulated");
  EXPECT_EQ(CurrentKey(), "sugars,granulated");
  SuppressNutrientLookup = true;
  EXPECT_EQ(usda->FindNutrientByNumber("01001"), "");
  SuppressNutrientLookup = false;
}

// ---- links to the editor ----

TEST_F(NutritionFormsTest, LinksByHandAndAutomaticallyThroughTheAisleList) {
  dialogs.ExpectMessage(
      "First, edit a recipe by double clicking\ron it in the browser or by highlighting\rit and pressing the Enter key.",
      DialogResult::OK);
  SuppressNutrientLookup = true;  // opened from the main window: no automatic link
  ShowDatabase();
  SuppressNutrientLookup = false;
  usda->BConnect->Click();
  usda->Hide();
  OpenEditorOnCake();
  // Line 3 (salt) is linked by hand to the highlighted item.
  editor->IngredientTable->SetActiveCell(3, 1);
  usda->recipeing->SetCaption("Salt");
  ShowDatabase();
  Key('s');
  usda->BConnect->Click();
  EXPECT_EQ(EditLink[3].str(), "19335");
  EXPECT_EQ(usda->connectto->Caption(), "sugars,granulated");
  ASSERT_EQ(AisleList.Lines, (std::vector<std::string>{"Item Name^Nutri^^^^^^^^^^", "SALT^19335^^^^^^^^^^"}));
  // Connecting the same name again updates its one line.
  Backspace();
  Key('c');
  usda->BConnect->Click();
  EXPECT_EQ(EditLink[3].str(), "01009");
  EXPECT_EQ(AisleList.Lines.size(), 2u);
  EXPECT_EQ(AisleList.Lines[1], "SALT^01009^^^^^^^^^^");
  std::ifstream saved(folders.Data("aisle.lst"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}),
            "Item Name^Nutri^^^^^^^^^^\r\nSALT^01009^^^^^^^^^^\r\n");
  usda->BDrop->Click();
  EXPECT_EQ(EditLink[3].str(), "");
  EXPECT_EQ(usda->connectto->Caption(), "");
  // Automatic links: unlinked lines whose base name the aisle list knows (descriptive
  // words from descr.lst dropped); linked lines keep their link.
  usda->Hide();
  AisleList.Lines = {"Item Name^Nutri^^^^^^^^^^", "SALT^19335^^^^^^^^^^", "BUTTER ^01001^^^^^^^^^^", "FLOUR^^^"};
  EditLink[1].clear();
  EditIngName[1] = "Unsalted Butter";
  EditIngName[4] = "Cheddar (sharp)";
  EditQty[4] = "4 oz";
  AisleList.Lines.push_back("CHEDDAR^01009^^^^^^^^^^");
  editor->IngredientTable->SetActiveCell(2, 1);
  ShowDatabase();  // activation links automatically
  EXPECT_EQ(EditLink[1].str(), "01001");
  EXPECT_EQ(EditLink[2].str(), "20081");
  EXPECT_EQ(EditLink[3].str(), "19335");
  EXPECT_EQ(EditLink[4].str(), "01009");
  EXPECT_EQ(usda->connectto->Caption(), "wheat flour,white,all-purpose,enriched");
  EXPECT_TRUE(usda->connectto->Enabled());
  CaptureToPng(editor.get(), "nutrient_links_in_editor");
}

// ---- the calculation and the analysis window ----

TEST_F(NutritionFormsTest, AnalysisShowsTheRecipePerServingAndAddsItsLine) {
  OpenEditorOnCake();
  Options.Nutrients.fill(false);
  Options.Nutrients[1] = Options.Nutrients[2] = true;  // calories and protein
  ShowDatabase();
  EXPECT_EQ(EditLink[3].str(), "");  // no aisle line for salt
  WhenIdle([&] {
    ProcessPending();
    EXPECT_EQ(analysis->Caption(), "Pound Cake");
    EXPECT_EQ(analysis->header->Caption(), "Nutritional Values Per 8 Cake");
    EXPECT_EQ(analysis->title->Caption(), "");
    EXPECT_FALSE(analysis->next->Visible());
    // Butter 227 g and flour 250 g, per serving of 8.
    EXPECT_EQ(analysis->Values[1]->Caption(), "317.20");   // calories
    EXPECT_EQ(analysis->Values[2]->Caption(), "3.47");     // protein
    EXPECT_EQ(analysis->Values[3]->Caption(), "23.32");    // total fat
    EXPECT_EQ(analysis->Values[7]->Caption(), "23.86");    // carbohydrate
    EXPECT_EQ(analysis->Values[4]->Caption(), "13.99");    // saturated fat
    EXPECT_EQ(analysis->Values[30]->Caption(), "0.00");    // cholesterol
    EXPECT_EQ(analysis->Shares[6]->Caption(), "65.80%");  // calories from fat
    EXPECT_EQ(analysis->Shares[5]->Caption(), "4.35%");   // from protein
    EXPECT_EQ(analysis->Shares[7]->Caption(), "29.90%");  // from carbohydrate
    EXPECT_TRUE(analysis->Shares[10]->Visible());
    EXPECT_EQ(analysis->mismatched->Caption(), "1 ingredients were excluded.");
    CaptureToPng(analysis.get(), "nutrition_analysis");
    WhenIdle([&] {
      EXPECT_EQ(excluded->IngredientList->Items().Items(),
                (std::vector<std::string>{"Salt : Not connected to any nutritional item."}));
      CaptureToPng(excluded.get(), "nutrition_excluded");
      excluded->Close();
    });
    analysis->SpeedButton1->Click();
    Click(analysis->Button2);
    EXPECT_FALSE(usda->Visible());
    Click(analysis->Button1);
  });
  usda->BNutriCalc->Click();
  EXPECT_EQ(editor->editpreparation->Lines().Items(),
            (std::vector<std::string>{" ", "Per 8 Cake: 317.20 Cal (65.80% from Fat, 4.35% from Protein, 29.90% from Carb); "
                                           "3.47 g Protein"}));
  // The record being edited is left as it was; the editor's text is what changed.
  EXPECT_EQ(storage::CurRecipe.PrepLen, 1);
}

TEST_F(NutritionFormsTest, AnalysisStepsThroughIngredientsAndWholeRecipe) {
  OpenEditorOnCake();
  editor->editservings->SetCaption("0");
  analysis->Show();  // its activation calculates
  ProcessPending();
  EXPECT_FALSE(analysis->perserve->Enabled());
  EXPECT_TRUE(analysis->pertotal->Checked());
  EXPECT_EQ(analysis->header->Caption(), "Nutritional Values Per Recipe");
  EXPECT_EQ(analysis->Values[1]->Caption(), "2537.59");
  // Without servings an ingredient's values are for its whole amount, and say so.
  Click(analysis->peringredient, 8, 8);
  ProcessPending();
  EXPECT_EQ(analysis->header->Caption(), "Nutritional Values Per Recipe");
  EXPECT_EQ(analysis->Values[1]->Caption(), "1627.59");
  Click(analysis->PerIngTotal, 8, 8);
  ProcessPending();
  EXPECT_FALSE(analysis->pertotal->Checked());
  EXPECT_TRUE(analysis->next->Visible());
  EXPECT_EQ(analysis->title->Caption(), "1 cup Butter, unsalted");
  EXPECT_EQ(analysis->Values[1]->Caption(), "1627.59");
  dialogs.ExpectMessage("First ingredient in the recipe.", DialogResult::OK)
      .ExpectMessage("Last ingredient in the recipe.", DialogResult::OK);
  analysis->prior->Click();
  analysis->next->Click();
  EXPECT_EQ(analysis->title->Caption(), "2 cups Flour");
  EXPECT_EQ(analysis->Values[1]->Caption(), "910.00");
  analysis->next->Click();
  EXPECT_EQ(analysis->title->Caption(), "1 tsp Salt");
  EXPECT_EQ(analysis->Values[1]->Caption(), "0.00");
  for (int k = 0; k < kShareLabels; ++k) EXPECT_FALSE(analysis->Shares[size_t(k)]->Visible()) << k;
  analysis->next->Click();
  EXPECT_EQ(analysis->title->Caption(), "1 tsp Salt");
  // Adding leaves the ingredient view for the whole recipe (no servings) first.
  Options.Nutrients.fill(false);
  Options.Nutrients[0] = true;
  editor->SPF->SetChecked(true);
  Click(analysis->Button2);
  EXPECT_TRUE(analysis->pertotal->Checked());
  EXPECT_EQ(editor->editpreparation2->Lines().Items(), (std::vector<std::string>{" ", "Total Recipe: 70.52 g Water "}));
  analysis->Hide();
}

// Under a window manager the analysis window is activated again when the excluded list
// closes: the person stays on the ingredient that was shown.
TEST_F(NutritionFormsTest, AnalysisKeepsItsIngredientAfterTheExcludedList) {
  if (PlatformName() != "xcb") GTEST_SKIP() << "needs a window manager (test app_nutrition_analysis_wm)";
  OpenEditorOnCake();
  analysis->Show();
  ActiveOnX(*analysis);
  Click(analysis->PerIngTotal, 8, 8);
  ProcessPending();
  analysis->next->Click();
  analysis->next->Click();
  ASSERT_EQ(analysis->title->Caption(), "1 tsp Salt");
  auto activeSoon = [](TForm* form) {
    const bool active = RunLoopUntil([form] { return Screen().ActiveForm() == form; }, kX11EventsMs);
    ProcessPending();
    return active && Screen().ActiveForm() == form;
  };
  ASSERT_TRUE(activeSoon(analysis.get()));
  bool listed = false;
  WhenModal<TNutriForm>([&](TNutriForm& list) {
    listed = activeSoon(&list);
    EXPECT_EQ(list.IngredientList->Items().Items(),
              (std::vector<std::string>{"Salt : Not connected to any nutritional item."}));
    list.Close();
  });
  Click(analysis->SpeedButton1);
  EXPECT_TRUE(listed);
  ASSERT_TRUE(activeSoon(analysis.get()));
  EXPECT_TRUE(analysis->PerIngTotal->Checked());
  EXPECT_EQ(analysis->title->Caption(), "1 tsp Salt");
  EXPECT_EQ(analysis->Values[1]->Caption(), "0.00");
  // Shown anew, it starts again from the first ingredient.
  analysis->Hide();
  ProcessPending();
  analysis->Show();
  ASSERT_TRUE(activeSoon(analysis.get()));
  EXPECT_EQ(analysis->title->Caption(), "1 cup Butter, unsalted");
  analysis->Hide();
}

// The place of the window's frame among the screen's windows as the X server stacks them,
// bottom first; -1 when it is not found.
int StackingPlace(const QWidget* widget) {
  xcb_connection_t* c = X11Connection();
  if (c == nullptr || widget->windowHandle() == nullptr) return -1;
  auto frame = static_cast<xcb_window_t>(widget->windowHandle()->winId());
  xcb_window_t root = XCB_NONE;
  for (;;) {
    X11Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, frame), nullptr));
    if (tree == nullptr) return -1;
    root = tree->root;
    if (tree->parent == tree->root || tree->parent == XCB_NONE) break;
    frame = tree->parent;
  }
  X11Reply<xcb_query_tree_reply_t> all(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
  if (all == nullptr) return -1;
  const xcb_window_t* children = xcb_query_tree_children(all.get());
  for (int i = 0; i < xcb_query_tree_children_length(all.get()); ++i)
    if (children[i] == frame) return i;
  return -1;
}

// Under a window manager the excluded list opened from the analysis window (which stays
// above with the database window, kept on top) comes up above the window it blocks, where
// the person can see and answer it.
TEST_F(NutritionFormsTest, ExcludedListComesUpAboveTheAnalysisItBlocks) {
  if (PlatformName() != "xcb") GTEST_SKIP() << "needs a window manager (test app_nutrition_analysis_wm)";
  OpenEditorOnCake();
  ShowDatabase();
  bool listed = false;
  WhenModal<TFnutri>([&](TFnutri& shown) {
    WhenModal<TNutriForm>([&](TNutriForm& list) {
      listed = true;
      SettledX11Placement(list.Widget());
      const auto above = [&](const TForm& under) { return StackingPlace(list.Widget()) > StackingPlace(under.Widget()); };
      EXPECT_TRUE(RunLoopUntil([&] { return above(shown) && above(*usda); }, kX11EventsMs))
          << "list " << StackingPlace(list.Widget()) << ", analysis " << StackingPlace(shown.Widget()) << ", database "
          << StackingPlace(usda->Widget());
      EXPECT_EQ(list.OwnerWindow(), &shown);
      EXPECT_TRUE(RunLoopUntil([&] { return Screen().ActiveForm() == &list; }, kX11EventsMs));
      list.Close();
    });
    // A person's click activates the window first; the list takes the active window as its owner.
    ASSERT_TRUE(WaitForActivation(shown.Widget()));
    Click(shown.SpeedButton1);
    Click(shown.Button1);
  });
  // The same for the database window: the analysis takes it as its owner, and only as its
  // owner's is the analysis kept on top with it. Qt names a window active when the program
  // asks for it; a late activation of the editor from the window manager would make the
  // editor the owner, and the analysis and its list would stay under the database window.
  ASSERT_TRUE(WaitForActivation(usda->Widget()));
  usda->BNutriCalc->Click();
  EXPECT_TRUE(listed);
  usda->Hide();
}

TEST_F(NutritionFormsTest, AddingPastTheDirectionsLimitWarnsAndAddsNothing) {
  OpenEditorOnCake();
  const std::string full(storage::kDirectionsSize - 20, 'x');
  editor->editpreparation->SetCaption(full);
  analysis->Show();
  ProcessPending();
  dialogs.ExpectMessage(
      "The nutritional values do not fit in the preparation text: it would be longer than 8159 characters.\r"
      "Shorten it first.",
      DialogResult::OK);
  Click(analysis->Button2);
  EXPECT_EQ(editor->editpreparation->Caption(), full);
  analysis->Hide();
}

TEST_F(NutritionFormsTest, ImportFillsTheWindowFromTheSharedTable) {
  const std::string table = std::string(BRIMVALE_SHARED_DATA) + "/usda/ABBREV.txt";
  if (!std::filesystem::exists(table)) GTEST_SKIP() << "shared data absent: " << table;
  std::filesystem::copy_file(table, folders.Data("ABBREV.txt"));
  ShowDatabase();
  dialogs.ExpectMessage(
      "This will import nutritional data from the USDA\rdownloaded file \"ABBREV.TXT\" into the\r"
      "Brimvale nutritional database, OK?",
      DialogResult::Yes);
  // A click that comes while the import runs (here: any waiting event) must not reach the
  // window before the import is done: a second Import or a Delete would work on half a
  // table. The status line is only repainted meanwhile.
  std::string seenByAClick;
  WhenIdle([&] { seenByAClick = usda->tmp->Caption(); });
  usda->Import1->Click();
  EXPECT_EQ(usda->tmp->Caption(), "Entries: 7413");
  ProcessPending();
  EXPECT_EQ(seenByAClick, "Entries: 7413");
  Key('b');
  Key('u');
  Key('t');
  EXPECT_EQ(CurrentKey().substr(0, 3), "but");
  EXPECT_EQ(usda->FindNutrientByNumber("01001"), "butter,with salt");
}

}  // namespace
}  // namespace app
