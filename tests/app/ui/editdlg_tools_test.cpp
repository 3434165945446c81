// The recipe editor's tools on the real forms: line commands, the reorder dialog by keys
// and mouse, the supporting-list editor, the text tools over a table of texts, column
// widths and the column configurator kept across runs, and the main window's edit and
// add commands over a real cookbook (discard question, stored and reopened).
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/editor_lines.h"
#include "app/editor_text_tools.h"
#include "app/program_state.h"
#include "app/support_lists.h"
#include "app/ui/browser.h"
#include "app/ui/catform.h"
#include "app/ui/colcfg.h"
#include "app/ui/editdlg.h"
#include "app/ui/ingorder.h"
#include "controls/browser/fvc_browser.h"
#include "controls/ui/picture_field.h"
#include "controls/ui/table.h"
#include "controls/ui/table_cells.h"
#include "platform/testing/ui_testing.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/recipe_record.h"
#include "tests/app/app_folders.h"
#include "tests/storage/cookbook/store_test_support.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;
using storage::CurRecipe;

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class EditorToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<Teditdlg>(nullptr);
    CurRecipe = storage::TRecipeRec{};
    CurRecipe.PrepLen = 1;
    CurRecipe.Directions[0] = storage::kDirectionsEnd;
    RecipeToEditor();
  }
  void TearDown() override {
    form.reset();
    ProcessPending();
  }
  void SetLines(const std::vector<std::string>& names) {
    ClearEditorLines();
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i].empty()) continue;
      EditQty[i + 1] = std::to_string(i + 1) + " cup";
      EditIngName[i + 1] = names[i];
    }
  }
  std::vector<std::string> Names(int n) {
    std::vector<std::string> names;
    for (int i = 1; i <= n; ++i) names.push_back(EditIngName[i].str());
    return names;
  }
  testing::AppFolders folders;
  ScriptedDialogs dialogs;
  std::unique_ptr<Teditdlg> form;
};

TEST_F(EditorToolsTest, OkCompactsEmptyLinesButKeepsBlankOnes) {
  SetLines({"A", "", "", "B"});
  EditPrep[3] = " ";  // holds a blank: not empty
  form->Show();
  form->OKBtnClick(form.get());
  EXPECT_EQ(form->ModalResult, mrOk);
  EXPECT_EQ(Names(4), (std::vector<std::string>{"A", "", "B", ""}));
  EXPECT_EQ(EditPrep[2].str(), " ");
  // All fifty empty: still OK.
  ClearEditorLines();
  form->ModalResult = mrNone;
  form->OKBtnClick(form.get());
  EXPECT_EQ(form->ModalResult, mrOk);
}

TEST_F(EditorToolsTest, GridLineCommandsAndTheDownKey) {
  std::vector<std::string> all;
  for (int i = 1; i <= kEditorLines; ++i) all.push_back("Item " + std::to_string(i));
  SetLines(all);
  form->Show();
  controls::TOvcTable* t = form->IngredientTable;
  t->SetFocus();
  t->SetActiveCell(3, 1);
  // Insert with 50 lines used asks the bump-off question; No changes nothing.
  dialogs.ExpectMessage("Inserting a new ingredient will bump off 50 cup Item 50, OK?", DialogResult::No);
  PressKey('N', ssCtrl);
  ProcessPending();
  EXPECT_EQ(EditIngName[3].str(), "Item 3");
  dialogs.ExpectMessage("Inserting a new ingredient will bump off 50 cup Item 50, OK?", DialogResult::Yes);
  PressKey('N', ssCtrl);
  ProcessPending();
  EXPECT_EQ(EditIngName[3].str(), "");
  EXPECT_EQ(EditIngName[4].str(), "Item 3");
  EXPECT_EQ(EditIngName[50].str(), "Item 49");
  // Deleting the blank line asks nothing; deleting a used one asks.
  PressKey('Y', ssCtrl);
  ProcessPending();
  EXPECT_EQ(EditIngName[3].str(), "Item 3");
  dialogs.ExpectMessage("Delete 3 cup Item 3?", DialogResult::Yes);
  PressKey('Y', ssCtrl);
  ProcessPending();
  EXPECT_EQ(EditIngName[3].str(), "Item 4");
  EXPECT_EQ(EditIngName[50].str(), "");
  // Down moves down to line 50 and no further.
  t->SetActiveCell(48, 1);
  for (int i = 0; i < 4; ++i) {
    PressKey(VK_DOWN);
    ProcessPending();
  }
  EXPECT_EQ(t->ActiveRow(), 50);
  // Up on line 1 goes to the notes.
  t->SetActiveCell(1, 1);
  PressKey(VK_UP);
  ProcessPending();
  EXPECT_TRUE(form->EditNote->Focused());
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(EditorToolsTest, CaretTypedIntoANameIsReplaced) {
  form->Show();
  controls::TOvcTable* t = form->IngredientTable;
  t->SetFocus();
  t->SetActiveCell(1, 1);
  ProcessPending();
  TypeText("Salt^Pepper");
  ProcessPending();
  PressKey(VK_DOWN);
  ProcessPending();
  EXPECT_EQ(EditIngName[1].str(), "Salt-Pepper");
}

// "Capitalize each word" turned off and on again keeps the Name and Main Ing texts as they
// were typed; only letters typed from then on follow the rule.
TEST_F(EditorToolsTest, CapitalizeSwitchKeepsTheTextsTyped) {
  form->Show();
  form->SetCapitalizeWords(false);
  struct Field {
    controls::TOvcPictureField* field;
    const char* typed;
    const char* kept;
  };
  for (const Field& f : {Field{form->editname, "xyz-abc", "xyz-abc De"}, Field{form->editmaining, "leek", "leek De"}}) {
    form->SetCapitalizeWords(false);
    f.field->SetFocus();
    ProcessPending();
    TypeText(f.typed);
    form->MenucapwordClick(form->Menucapword);
    ProcessPending();
    EXPECT_TRUE(form->Menucapword->Checked());
    TypeText(" de");
    ProcessPending();
    EXPECT_EQ(f.field->Caption(), f.kept) << f.field->Name();
  }
  EditorToRecipe();
  EXPECT_EQ(CurRecipe.RecipeName.str(), "xyz-abc De");
}

TEST(EditorTextTools, ReformatAndCapitals) {
  struct Case {
    std::string text;
    bool mixed, structure;
    std::string want;
  } cases[] = {
      {"mix the flour.\r\nadd eggs", true, true, "Mix the flour. Add eggs"},
      {"  MIX THE FLOUR!  ADD EGGS?  stir  ", true, false, "Mix the flour!  Add eggs?  Stir"},
      {"Line one\r\n\r\nline   two", false, true, "Line one line two"},
      {"keep\r\nas is  ", false, false, "keep\r\nas is"},
      {"", true, true, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ReformatPreparation(c.text, c.mixed, c.structure), c.want) << c.text;
  // The notes: sentence starts carry from line to line.
  EXPECT_EQ(SentenceCaseLines({"FROM MY AUNT", "IN 1950. SERVES A CROWD."}),
            (std::vector<std::string>{"From my aunt", "in 1950. Serves a crowd."}));
  const std::string longLine = std::string(90, 'a') + ". B";
  EXPECT_EQ(SentenceCaseLines({longLine})[0].size(), longLine.size());  // nothing of a long line lost
  EXPECT_EQ(CapitalizeField("fresh GREEN beans", 40), "Fresh Green Beans");
  EXPECT_EQ(CapitalizeField("a very long name that goes on", 10), "A Very Lon");
}

TEST_F(EditorToolsTest, ReformatCommandOnTheForm) {
  form->Show();
  form->editname->SetCaption("old FASHIONED bread");
  form->editpreparation->SetCaption("mix the flour.\r\nadd eggs");
  form->EditNote->SetCaption("GREAT. serve hot");
  SetLines({"white FLOUR"});
  EditPrep[1] = "SIFTED";
  dialogs.ExpectMessage("Reformat this recipe?", DialogResult::Yes)
      .ExpectMessage("Force the preparations text to mixed case?", DialogResult::Yes)
      .ExpectMessage("Do you want the preparations text structure reformatted?", DialogResult::Yes);
  form->Find<TMenuItem>("Reformat1")->Click();
  EXPECT_EQ(form->editpreparation->Caption(), "Mix the flour. Add eggs");
  EXPECT_EQ(form->EditNote->Caption(), "Great. Serve hot");
  EXPECT_EQ(form->editname->Caption(), "Old Fashioned Bread");
  EXPECT_EQ(EditIngName[1].str(), "White Flour");
  EXPECT_EQ(EditPrep[1].str(), "Sifted");
  // No at the first question changes nothing.
  dialogs.ExpectMessage("Reformat this recipe?", DialogResult::No);
  form->editpreparation->SetCaption("lower. case");
  form->Reformat1Click(form.get());
  EXPECT_EQ(form->editpreparation->Caption(), "lower. case");
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(EditorToolsTest, SinglePageFormatSavesTheFirstTabsText) {
  form->Show();
  form->SPFClick(form.get());
  EXPECT_EQ(form->TabSheet1->Caption(), "Ingredients / Preparation");
  form->editpreparation2->SetFocus();
  ProcessPending();
  TypeText("Bake at 350.");
  EditorToRecipe();
  EXPECT_EQ(std::string(CurRecipe.Directions.data(), CurRecipe.PrepLen - 1), "Bake at 350.");
  form->SPFClick(form.get());
  EXPECT_EQ(form->TabSheet1->Caption(), "Ingredients");
  EXPECT_EQ(form->editpreparation->Caption(), "Bake at 350.");
}

TEST_F(EditorToolsTest, PicturesOnlyFromTheCookbooksFolderAndByBaseName) {
  storage::CookbookPath = folders.Data("BOOK1.RWZ");
  form->Show();
  // Another folder (also one whose name merely contains the cookbook's) is refused.
  dialogs.ExpectOpenFile(folders.work.path() + "/cake.bmp")
      .ExpectMessage("BMP and WAV files must be in the\rsame directory as the cookbook.", DialogResult::OK)
      .ExpectOpenFile(folders.data.path() + "x/cake.bmp")
      .ExpectMessage("BMP and WAV files must be in the\rsame directory as the cookbook.", DialogResult::OK)
      .ExpectOpenFile(folders.Data("cake.bmp"));
  form->BmpBtnClick(form.get());
  form->BmpBtnClick(form.get());
  EXPECT_EQ(PictureName.str(), "");
  form->BmpBtnClick(form.get());
  EXPECT_EQ(PictureName.str(), "cake.bmp");
  EXPECT_TRUE(form->Picture->Enabled());
  // A recipe naming a path elsewhere only reaches the base name in the cookbook's folder.
  WriteFile(folders.work.path() + "/secret.bmp", "x");
  PictureName = "../" + folders.work.path().substr(folders.work.path().rfind('/') + 1) + "/secret.bmp";
  dialogs.ExpectMessage(PictureName.str() + " not found...", DialogResult::OK);
  form->PictureClick(form.get());
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(EditorToolsTest, ReorderByKeysAndByMouseMapsRowsToLines) {
  // Used lines with empty lines between them: rows map to lines 1, 3, 4, 6, 7.
  SetLines({"A", "", "C", "D", "", "F", "G"});
  Tingorder dlg(nullptr);
  dlg.Load("Bread");
  WhenIdle([&] {
    dlg.inglist->SetFocus();
    ProcessPending();
    EXPECT_EQ(dlg.inglist->Lines()[0], "[  ] 1 cup A");
    // By keys: the caret to row 3 (line 4, "D"), Space picks it.
    for (int i = 0; i < 2; ++i) PressKey(VK_DOWN);
    ProcessPending();
    PressKey(VK_SPACE);
    ProcessPending();
    EXPECT_EQ(dlg.inglist->Lines()[2], "[ 1] 4 cup D");
    // By mouse: a click on row 5 (line 7, "G").
    dlg.inglist->SetCaret(4, 0);
    dlg.inglistClick(dlg.inglist);
    EXPECT_EQ(dlg.inglist->Lines()[4], "[ 2] 7 cup G");
    // Row "D" again: already picked (not the last pick).
    dialogs.ExpectMessage(
        "Already picked. Choose another, unselect in\rreverse order or click \"Clear\" to start over.",
        DialogResult::OK);
    dlg.inglist->SetCaret(2, 0);
    dlg.inglistClick(dlg.inglist);
    dialogs.ExpectMessage("Reorder ingredients as shown?", DialogResult::Yes);
    Click(dlg.OKBtn);
  });
  ASSERT_EQ(dlg.ShowModal(), mrOk);
  ApplyLineOrder(dlg.Order().Lines());
  EXPECT_EQ(Names(7), (std::vector<std::string>{"D", "G", "A", "C", "F", "", ""}));
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(EditorToolsTest, ReorderPicksUnpicksClearsAndCancels) {
  IngredientOrder order;
  for (int i = 1; i <= 5; ++i) order.AddRow(i, "1", "x");
  EXPECT_EQ(order.Click(2), IngredientOrder::Pick::Picked);
  EXPECT_EQ(order.Click(0), IngredientOrder::Pick::Picked);
  EXPECT_EQ(order.Click(2), IngredientOrder::Pick::AlreadyPicked);
  EXPECT_EQ(order.Click(0), IngredientOrder::Pick::Unpicked);
  EXPECT_EQ(order.Click(0), IngredientOrder::Pick::Picked);
  ASSERT_TRUE(order.Complete());
  EXPECT_EQ(order.Lines(), (std::vector<int>{3, 1, 2, 4, 5}));
  order.Undo();
  EXPECT_EQ(order.Lines(), (std::vector<int>{3, 1}));
  order.Clear();
  EXPECT_FALSE(order.Complete());
  // Cancel without a pick closes at once, without a question.
  SetLines({"A", "B"});
  Tingorder dlg(nullptr);
  WhenIdle([&] { Click(dlg.CancelBtn); });
  EXPECT_FALSE(dlg.Run("Soup"));
  EXPECT_EQ(dlg.Caption(), "Soup");
  EXPECT_EQ(Names(2), (std::vector<std::string>{"A", "B"}));
}

TEST_F(EditorToolsTest, ListEditorSavesItsListSorted) {
  WriteFile(folders.Data("descr.lst"), "Large\r\nFresh\r\n");
  TCatForm cat(nullptr);
  WhenIdle([&] {
    EXPECT_EQ(cat.Caption(), "Descriptions List Editor");
    EXPECT_EQ(cat.listbox->Lines().Items(), (std::vector<std::string>{"Large", "Fresh"}));
    cat.listbox->Lines().Add("Chopped");
    Click(cat.SaveBtn);
  });
  EXPECT_TRUE(cat.Edit(4));
  EXPECT_EQ(ReadListFile("descr.lst", {}), (std::vector<std::string>{"Chopped", "Fresh", "Large"}));
  EXPECT_EQ(cat.listbox->Lines().Items(), (std::vector<std::string>{"Large", "Fresh", "Chopped"}));
  // Cancel writes nothing.
  WhenIdle([&] {
    cat.listbox->Lines().Add("Zest");
    Click(cat.CancelBtn);
  });
  EXPECT_FALSE(cat.Edit(4));
  EXPECT_EQ(ReadListFile("descr.lst", {}).size(), 3u);
  // Mode 3 shows the preparation list as it stands in memory.
  PrepList.Lines = {"Diced", "Minced"};
  PrepList.Changed = true;
  WhenIdle([&] {
    EXPECT_EQ(cat.Caption(), "Preparations List Editor");
    EXPECT_EQ(cat.listbox->Lines().Items(), (std::vector<std::string>{"Diced", "Minced"}));
    Click(cat.CancelBtn);
  });
  cat.Edit(3);
}

TEST_F(EditorToolsTest, ColumnWidthsAndColumnConfigurationKeptAcrossRuns) {
  form->IngredientTable->SetColumnWidth(0, 101);
  form->IngredientTable->SetColumnWidth(3, 77);
  {
    TColCfg cfg(nullptr, form.get());
    EXPECT_EQ(form->IngredientTable->GridPenSet.NormalGrid.Effect(), controls::TGridEffect::geBoth);  // designed look
    cfg.Radios[1 - 1 + 3]->SetChecked(true);   // vertical
    cfg.Radios[5 + 1]->SetChecked(true);       // dashed
    cfg.Radios[10 + 2]->SetChecked(true);      // R1
    cfg.Button1Click(&cfg);
  }
  form.reset();  // writes the widths
  form = std::make_unique<Teditdlg>(nullptr);
  EXPECT_EQ(form->IngredientTable->ColumnWidth(0), 101);
  EXPECT_EQ(form->IngredientTable->ColumnWidth(1), 192);
  EXPECT_EQ(form->IngredientTable->ColumnWidth(3), 77);
  TColCfg cfg(nullptr, form.get());
  EXPECT_EQ(form->IngredientTable->GridPenSet.NormalGrid.Effect(), controls::TGridEffect::geVertical);
  EXPECT_EQ(form->IngredientTable->GridPenSet.NormalGrid.Style(), TPenStyle::psDash);
  EXPECT_EQ(form->OvcTCPictureField1->Adjust, controls::TOvcTblAdjust::otaCenterRight);
  const std::string ini = FileText(folders.Ini());
  EXPECT_NE(ini.find("Col1=101"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Effect4=1"), std::string::npos) << ini;
}

// Right and Center columns keep the text at the cell's right while it is edited, Left at
// its left: Apply sets the editor's justification with the alignment.
TEST_F(EditorToolsTest, ColumnConfigurationAlignsTheTextWhileEdited) {
  SetLines({"Flour"});
  EditPrep[1] = "sifted";
  form->Show();
  TColCfg cfg(nullptr, form.get());
  cfg.Radios[10 + 2]->SetChecked(true);  // R1: Original Qty
  cfg.Radios[13 + 1]->SetChecked(true);  // C2: Ingredient Name
  cfg.Radios[16 + 0]->SetChecked(true);  // L3: Preparation
  cfg.Button1Click(&cfg);
  struct Case {
    int col;
    controls::TOvcTCPictureField* cell;
    std::string value;
    bool atRight;
  };
  const Case cases[] = {{0, form->OvcTCPictureField1, "1 cup", true},
                        {1, form->OvcTCPictureField2, "Flour", true},
                        {2, form->OvcTCPictureField5, "sifted", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("column " + std::to_string(c.col));
    form->IngredientTable->SetFocus();
    form->IngredientTable->SetActiveCell(1, c.col);
    ProcessPending();
    PressKey(VK_F1 + 1);  // F2 edits the cell as it stands
    ProcessPending();
    ASSERT_TRUE(form->IngredientTable->InEditingState());
    const std::string shown = c.cell->EditField().GetEditText();
    ASSERT_GE(shown.size(), c.value.size());
    if (c.atRight) {
      EXPECT_EQ(shown.substr(shown.size() - c.value.size()), c.value) << "[" << shown << "]";
    } else {
      EXPECT_EQ(shown.substr(0, c.value.size()), c.value) << "[" << shown << "]";
    }
    PressKey(VK_ESCAPE);
    ProcessPending();
  }
}

// The active cell shows in the window's colours; a linked ingredient keeps its link colour
// on them (readable, not link blue on the highlight's navy).
TEST_F(EditorToolsTest, ActiveCellShowsInTheWindowColours) {
  SetLines({"Butter"});
  EditLink[1] = "01001";
  form->Show();
  controls::TOvcTable* t = form->IngredientTable;
  t->SetFocus();
  t->SetActiveCell(1, 1);
  ProcessPending();
  ASSERT_TRUE(t->Focused());
  controls::TOvcCellAttributes linked;
  t->ResolveCellAttributes(1, 1, linked);
  EXPECT_EQ(linked.caColor, clWindow);
  EXPECT_EQ(linked.caFontColor, static_cast<TColor>(Options.NutriLinkColor));
  t->SetActiveCell(1, 2);
  ProcessPending();
  controls::TOvcCellAttributes plain;
  t->ResolveCellAttributes(1, 2, plain);
  EXPECT_EQ(plain.caColor, clWindow);
  EXPECT_EQ(plain.caFontColor, clWindowText);
  EditLink[1].clear();
}

TEST_F(EditorToolsTest, ReorderByMouseClicksOnTheRows) {
  SetLines({"A", "B", "C", "D", "E"});
  // Where the rows lie: found on a dialog of its own by clicking down the list (each click
  // picks the row under the pointer or takes back the last pick, so nothing is refused).
  std::vector<int> top(5, -1);
  {
    Tingorder probe(nullptr);
    probe.Load("Probe");
    probe.Show();
    probe.inglist->SetFocus();
    ProcessPending();
    for (int y = 1; y < probe.inglist->Height() && top[4] < 0; ++y) {
      Click(probe.inglist, 30, y);
      const int line = probe.inglist->CaretLine();
      if (line >= 0 && line < 5 && top[size_t(line)] < 0) top[size_t(line)] = y;
    }
    probe.Hide();
  }
  ASSERT_GE(top[4], 0);
  const int rowHeight = top[4] - top[3];
  auto middle = [&](int row) { return top[size_t(row)] + rowHeight / 2; };
  Tingorder dlg(nullptr);
  dlg.Load("Bread");
  WhenIdle([&] {
    dlg.inglist->SetFocus();
    ProcessPending();
    Click(dlg.inglist, 30, middle(2));
    Click(dlg.inglist, 30, middle(0));
    ProcessPending();
    EXPECT_EQ(dlg.inglist->Lines()[2], "[ 1] 3 cup C");
    EXPECT_EQ(dlg.inglist->Lines()[0], "[ 2] 1 cup A");
    dialogs.ExpectMessage("Reorder ingredients as shown?", DialogResult::Yes);
    Click(dlg.OKBtn);
  });
  ASSERT_EQ(dlg.ShowModal(), mrOk);
  ApplyLineOrder(dlg.Order().Lines());
  EXPECT_EQ(Names(5), (std::vector<std::string>{"C", "A", "B", "D", "E"}));
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(EditorToolsTest, ImportPreviewAcceptsRejectsOrEndsTheImport) {
  const EditorLinks saved = TheEditorLinks();
  int spellChecks = 0;
  TheEditorLinks().SpellCheck = [&] { ++spellChecks; };
  storage::TRecipeRec imported{};
  imported.RecipeName = "Imported Soup";
  imported.PrepLen = 1;
  imported.Directions[0] = storage::kDirectionsEnd;
  form->SetPreviewButtons(true);
  EXPECT_EQ(form->OKBtn->Caption(), "Accept");
  EXPECT_EQ(form->CancelBtn->Caption(), "Reject");
  EXPECT_EQ(form->SpellBtn->Caption(), "Cancel");
  EXPECT_EQ(form->SpellBtn->Hint(), "Turn off the preview or cancel the import.");
  // Accept: the person's edits are imported.
  WhenIdle([&] {
    EXPECT_EQ(form->Caption(), "Import Preview");
    EXPECT_EQ(form->editname->Caption(), "Imported Soup");
    form->editname->SetCaption("Imported Stew");
    Click(form->OKBtn);
  });
  EXPECT_EQ(form->PreviewImportedRecipe(imported), recipe::PreviewAnswer::Accept);
  EXPECT_EQ(imported.RecipeName.str(), "Imported Stew");
  WhenIdle([&] { Click(form->CancelBtn); });
  EXPECT_EQ(form->PreviewImportedRecipe(imported), recipe::PreviewAnswer::Reject);
  WhenIdle([&] { Click(form->SpellBtn); });
  EXPECT_EQ(form->PreviewImportedRecipe(imported), recipe::PreviewAnswer::Abort);
  EXPECT_EQ(spellChecks, 0);
  // Back to the editor's own buttons: "Spelling" checks the spelling again.
  form->SetPreviewButtons(false);
  EXPECT_EQ(form->OKBtn->Caption(), "&OK");
  EXPECT_EQ(form->CancelBtn->Caption(), "&Cancel");
  EXPECT_EQ(form->SpellBtn->Caption(), "&Spelling");
  EXPECT_EQ(form->Caption(), "Edit Record");
  form->Show();
  Click(form->SpellBtn);
  EXPECT_EQ(spellChecks, 1);
  TheEditorLinks() = saved;
}

}  // namespace
}  // namespace app
