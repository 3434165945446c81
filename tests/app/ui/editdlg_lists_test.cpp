// The recipe editor's grid with the supporting lists, on the real form: names and
// preparations completed while typed, the nutrient link taken from the aisle list when a
// name cell is left (an unknown name added to "aisle.lst" at once), and new preparations
// remembered. Also the editor's colours, font and proportional layout, and its links to
// the other areas reached from their menu items, buttons and keys.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "app/editor_lines.h"
#include "app/program_state.h"
#include "app/settings.h"
#include "app/support_lists.h"
#include "app/ui/editdlg.h"
#include "controls/ui/picture_field.h"
#include "controls/ui/table_cells.h"
#include "platform/base/profile.h"
#include "platform/testing/ui_testing.h"
#include "storage/cookbook/recipe_record.h"
#include "tests/app/app_folders.h"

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

class EditorListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AisleList.Lines = {"Item Name^Nutri^^^^^^^^^^", "Broccoli^01234^^^^^^^^^^", "Butter^^^^^^^^^^^"};
    AisleList.Loaded = true;
    AisleList.Changed = false;
    PrepList.Lines = {"Chopped", "Sliced thin"};
    PrepList.Changed = false;
    form = std::make_unique<Teditdlg>(nullptr);
    CurRecipe = storage::TRecipeRec{};
    CurRecipe.PrepLen = 1;
    CurRecipe.Directions[0] = storage::kDirectionsEnd;
    RecipeToEditor();
    form->autoguess->SetChecked(true);
    form->Menucapword->SetChecked(false);
    form->Show();
    form->FormActivate(form.get());
  }
  void TearDown() override {
    form.reset();
    ProcessPending();
    AisleList = {"aisle.lst", {}};
    PrepList = {"prep.lst", {}};
  }
  // Types into the cell and leaves it with Enter.
  void TypeCell(int row, int col, const std::string& text, bool leave = true) {
    form->IngredientTable->SetFocus();
    form->IngredientTable->SetActiveCell(row, col);
    ProcessPending();
    TypeText(text);
    ProcessPending();
    if (!leave) return;
    PressKey(VK_RETURN);
    ProcessPending();
  }
  controls::TOvcPictureField& NameEditor() { return form->OvcTCPictureField2->EditField(); }
  std::string Shown(controls::TOvcPictureField& f) {
    std::string s = f.GetEditText();
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  testing::AppFolders folders;
  ScriptedDialogs dialogs;
  std::unique_ptr<Teditdlg> form;
};

TEST_F(EditorListsTest, NameCompletesAndLinksFromTheAisleList) {
  // 'bro' completes to the item in lower case, the rest selected for further typing.
  TypeCell(1, 1, "bro", false);
  EXPECT_EQ(Shown(NameEditor()), "broccoli");
  EXPECT_EQ(NameEditor().SelStart(), 3);
  EXPECT_EQ(NameEditor().SelLength(), 5);
  PressKey(VK_RETURN);
  ProcessPending();
  EXPECT_EQ(EditIngName[1].str(), "broccoli");
  EXPECT_EQ(EditLink[1].str(), "01234");
  // "Capitalize each word" gives the item's words capitalised; "(…)" is not looked up.
  form->Menucapword->SetChecked(true);
  TypeCell(2, 1, "bu", false);
  EXPECT_EQ(Shown(NameEditor()), "Butter");
  PressKey(VK_END);
  TypeText(" (soft)");
  PressKey(VK_RETURN);
  ProcessPending();
  EXPECT_EQ(EditIngName[2].str(), "Butter (soft)");
  EXPECT_EQ(EditLink[2].str(), "");  // listed, but without an item number
  EXPECT_EQ(AisleList.Lines.size(), 3u);
  EXPECT_FALSE(AisleList.Changed);
  // Typing on through a completion keeps what was typed: a blank included.
  TypeCell(3, 1, "Broc rabe");
  EXPECT_EQ(EditIngName[3].str(), "Broc rabe");
}

TEST_F(EditorListsTest, UnknownNameIsAddedToTheAisleListAndSavedAtOnce) {
  TypeCell(1, 1, "Kohlrabi");
  EXPECT_EQ(EditLink[1].str(), "");
  ASSERT_EQ(AisleList.Lines.size(), 4u);
  EXPECT_EQ(AisleList.Lines[3], "Kohlrabi^^^^^^^^^^^");
  EXPECT_EQ(FileText(folders.Data("aisle.lst")),
            "Item Name^Nutri^^^^^^^^^^\r\nBroccoli^01234^^^^^^^^^^\r\nButter^^^^^^^^^^^\r\nKohlrabi^^^^^^^^^^^\r\n");
  // An empty list gets the headings first.
  AisleList.Lines.clear();
  form->autoguess->SetChecked(false);
  TypeCell(2, 1, "Leek");
  EXPECT_EQ(AisleList.Lines, (std::vector<std::string>{"Item Name^Nutri^^^^^^^^^^", "Leek^^^^^^^^^^^"}));
}

TEST_F(EditorListsTest, BackspaceAutoConnectAndCompletionSwitches) {
  // Backspace over the completed rest: the name stays as typed and is neither linked nor
  // added when left.
  TypeCell(1, 1, "bro", false);
  PressKey(VK_BACK);
  ProcessPending();
  EXPECT_EQ(Shown(NameEditor()), "bro");
  PressKey(VK_RETURN);
  ProcessPending();
  EXPECT_EQ(EditIngName[1].str(), "bro");
  EXPECT_EQ(AisleList.Lines.size(), 3u);
  // Auto connect off: a listed name is not linked.
  form->AutoConnect1Click(form.get());
  ASSERT_FALSE(form->AutoConnect1->Checked());
  TypeCell(2, 1, "Broccoli");
  EXPECT_EQ(EditLink[2].str(), "");
  form->AutoConnect1Click(form.get());
  // AutoGuess off: nothing is completed; a line already linked keeps its link.
  form->autoguess->SetChecked(false);
  EditLink[3] = "777";
  TypeCell(3, 1, "bro");
  EXPECT_EQ(EditIngName[3].str(), "bro");
  EXPECT_EQ(EditLink[3].str(), "777");
}

TEST_F(EditorListsTest, PreparationsCompleteAndNewOnesAreRemembered) {
  TypeCell(1, 2, "sl", false);
  EXPECT_EQ(Shown(form->OvcTCPictureField5->EditField()), "sliced thin");
  PressKey(VK_RETURN);
  ProcessPending();
  EXPECT_EQ(EditPrep[1].str(), "sliced thin");
  EXPECT_FALSE(PrepList.Changed);  // listed, compared in capitals
  TypeCell(2, 2, "diced fine");
  EXPECT_EQ(PrepList.Lines.back(), "Diced Fine");
  EXPECT_TRUE(PrepList.Changed);
  EXPECT_EQ(PrepList.Lines.size(), 3u);
}

// ---- the editor's look ----

TEST_F(EditorListsTest, BackgroundColourKeepsTheCustomColours) {
  {
    TIniFile ini(kSettingsFile);
    ini.WriteString("Custom Color", "ColorB", "ColorB=00FF80");
  }
  dialogs.ExpectColor(0x00C0FFu);
  form->Find<TMenuItem>("EditorColor1")->Click();
  EXPECT_EQ(uint32_t(form->editname->Color()), 0x00C0FFu);
  EXPECT_EQ(uint32_t(form->EditNote->Color()), 0x00C0FFu);
  EXPECT_EQ(Options.EditBackColor, 0x00C0FFu);
  const TIniFile ini(kSettingsFile);
  EXPECT_EQ(ini.ReadString("Custom Color", "ColorA", ""), "ColorA=FFFFFF");
  EXPECT_EQ(ini.ReadString("Custom Color", "ColorB", ""), "ColorB=00FF80");
  EXPECT_EQ(ini.ReadString("Custom Color", "ColorP", ""), "ColorP=FFFFFF");
  EXPECT_NE(FileText(folders.Ini()).find("ColorA=ColorA=FFFFFF"), std::string::npos);
  // Cancel changes nothing.
  dialogs.ExpectColor(std::nullopt);
  form->Find<TMenuItem>("EditorColor1")->Click();
  EXPECT_EQ(uint32_t(form->editname->Color()), 0x00C0FFu);
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(EditorListsTest, FontAndNutritionLinkColour) {
  const int dateHeight = form->dao->Font().Height();
  FontChoice font;
  font.name = "Courier New";
  font.size = 14;
  font.bold = true;
  dialogs.ExpectFont(font);
  form->Find<TMenuItem>("Edi1")->Click();
  EXPECT_EQ(form->editname->Font().Name, "Courier New");
  EXPECT_EQ(form->editname->Font().Size(), 14);
  EXPECT_TRUE(form->editpreparation->Font().Style & fsBold);
  EXPECT_EQ(form->dao->Font().Name, "Courier New");
  EXPECT_EQ(form->dao->Font().Height(), dateHeight);  // keeps its size
  EXPECT_TRUE(Options.FontSaved[kEditorFont]);
  EXPECT_EQ(Options.Fonts[kEditorFont].Size, 14);
  // A new editor takes the font kept in the settings.
  form.reset();
  form = std::make_unique<Teditdlg>(nullptr);
  EXPECT_EQ(form->editmaining->Font().Name, "Courier New");
  // The nutrition-link colour paints a linked name and the ReCalc column.
  dialogs.ExpectColor(0x000080u);
  form->Find<TMenuItem>("NutriLinkColor1")->Click();
  EXPECT_EQ(Options.NutriLinkColor, 0x000080u);
  EditLink[1] = "100";
  controls::TOvcCellAttributes linked{}, plain{};
  form->IngredientTableGetCellAttributes(form.get(), 1, 1, linked);
  form->IngredientTableGetCellAttributes(form.get(), 2, 1, plain);
  EXPECT_EQ(uint32_t(linked.caFontColor), 0x000080u);
  EXPECT_NE(uint32_t(plain.caFontColor), 0x000080u);
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(EditorListsTest, ResizeKeepsTheProportions) {
  struct Place {
    int l, t, w, h;
  };
  auto place = [](TControl* c) { return Place{c->Left(), c->Top(), c->Width(), c->Height()}; };
  const int w = form->ClientWidth(), h = form->ClientHeight();
  const Place tabs = place(form->tabs), name = place(form->editname), ok = place(form->OKBtn);
  form->SetClientSize(w * 2, h * 2);
  ProcessPending();
  EXPECT_EQ(form->tabs->Left(), tabs.l * 2);
  EXPECT_EQ(form->tabs->Top(), tabs.t * 2);
  EXPECT_EQ(form->tabs->Width(), tabs.w * 2);
  EXPECT_EQ(form->tabs->Height(), tabs.h * 2);
  EXPECT_EQ(form->editname->Width(), name.w * 2);
  EXPECT_EQ(form->editname->Height(), name.h);  // one-line fields keep their height
  EXPECT_EQ(form->OKBtn->Top(), ok.t * 2);
  // The pages follow the tabs, and the grid fills its page (2 pixels before it, 1 after).
  EXPECT_EQ(form->TabSheet1->Width(), form->tabs->Width() - 8);
  EXPECT_EQ(form->IngredientTable->Width(), form->TabSheet1->ClientWidth() - 3);
  EXPECT_EQ(form->IngredientTable->Height(), form->TabSheet1->ClientHeight() - 3);
  // Rounded to whole pixels: 619 -> 700 gives the tabs 611 * 700 / 619 = 690.95 -> 691.
  form->SetClientSize(700, h);
  ProcessPending();
  EXPECT_EQ(form->tabs->Width(), 691);
  form->SetClientSize(w, h);
  ProcessPending();
  EXPECT_EQ(form->tabs->Width(), tabs.w);
  EXPECT_EQ(form->editname->Left(), name.l);
}

// ---- links to the other areas ----

TEST_F(EditorListsTest, EveryLinkIsReachedFromItsCommand) {
  const EditorLinks saved = TheEditorLinks();
  std::vector<std::string> reached;
  EditorLinks& links = TheEditorLinks();
  const std::map<std::string, platform::ProgramHook<void()> EditorLinks::*> entries = {
      {"PrinterSetup", &EditorLinks::PrinterSetup},
      {"PrintPreview", &EditorLinks::PrintPreview},
      {"Print", &EditorLinks::Print},
      {"PrintCard3x5", &EditorLinks::PrintCard3x5},
      {"PrintCard4x6", &EditorLinks::PrintCard4x6},
      {"PrintCustom", &EditorLinks::PrintCustom},
      {"CalcNutrition", &EditorLinks::CalcNutrition},
      {"NutritionLink", &EditorLinks::NutritionLink},
      {"EditNutritionalData", &EditorLinks::EditNutritionalData},
      {"EditCoupons", &EditorLinks::EditCoupons},
      {"AddToShoppingList", &EditorLinks::AddToShoppingList},
      {"EditShoppingList", &EditorLinks::EditShoppingList},
      {"SpellCheck", &EditorLinks::SpellCheck},
      {"SpellCheckPreparation", &EditorLinks::SpellCheckPreparation},
      {"Help", &EditorLinks::Help},
      {"HelpIndex", &EditorLinks::HelpIndex},
      {"Glossary", &EditorLinks::Glossary},
      {"About", &EditorLinks::About},
      {"Options", &EditorLinks::Options},
  };
  for (const auto& [name, member] : entries) links.*member = [&reached, n = name] { reached.push_back(n); };
  links.HelpTopic = [&reached](const std::string& topic) { reached.push_back("HelpTopic " + topic); };
  struct Command {
    std::string control;  // a menu item or button of the form; empty for a key
    int key;
    TShiftState shift;
    std::string entry;
  };
  const Command commands[] = {
      {"PrinterSetup1", 0, 0, "PrinterSetup"},        {"SpeedButton20", 0, 0, "PrinterSetup"},
      {"PrintPreview1", 0, 0, "PrintPreview"},        {"SpeedButton1", 0, 0, "PrintPreview"},
      {"Print1", 0, 0, "Print"},                      {"", 'P', ssCtrl, "Print"},
      {"SpeedButton2", 0, 0, "Print"},                {"PrintAvery3x5Card1", 0, 0, "PrintCard3x5"},
      {"SpeedButton6", 0, 0, "PrintCard3x5"},         {"Avery3x5IndexCardPrint1", 0, 0, "PrintCard4x6"},
      {"SpeedButton7", 0, 0, "PrintCard4x6"},         {"PrintCustom1", 0, 0, "PrintCustom"},
      {"CalcNutritionalValues1", 0, 0, "CalcNutrition"}, {"", 'L', ssCtrl, "CalcNutrition"},
      {"SpeedButton8", 0, 0, "CalcNutrition"},        {"NutritionLink1", 0, 0, "NutritionLink"},
      {"SpeedButton9", 0, 0, "NutritionLink"},        {"ShowNutritionConnection1", 0, 0, "NutritionLink"},
      {"EditNutritionalData1", 0, 0, "EditNutritionalData"}, {"EditCoupons1", 0, 0, "EditCoupons"},
      {"ShopButton", 0, 0, "AddToShoppingList"},      {"SpeedButton13", 0, 0, "AddToShoppingList"},
      {"SpeedButton14", 0, 0, "EditShoppingList"},    {"SpellCheck1", 0, 0, "SpellCheck"},
      {"", 'H', ssCtrl, "SpellCheck"},                {"SpeedButton12", 0, 0, "SpellCheck"},
      {"SpellBtn", 0, 0, "SpellCheck"},
      {"spellcheckprep", 0, 0, "SpellCheckPreparation"}, {"Contents1", 0, 0, "Help"},
      {"TopicSearch1", 0, 0, "HelpIndex"},            {"SpeedButton16", 0, 0, "HelpIndex"},
      {"", VK_F1, 0, "HelpTopic IDH_EDIT"},                         {"Glossary1", 0, 0, "Glossary"},
      {"About1", 0, 0, "About"},                      {"SpeedButton15", 0, 0, "Options"},
  };
  for (const Command& c : commands) {
    reached.clear();
    if (c.control.empty()) {
      form->editname->SetFocus();
      ProcessPending();
      PressKey(c.key, c.shift);
      ProcessPending();
    } else if (auto* item = form->TryFind<TMenuItem>(c.control)) {
      item->Click();
    } else {
      Click(form->Find<TControl>(c.control));
      ProcessPending();
    }
    EXPECT_EQ(reached, std::vector<std::string>{c.entry}) << (c.control.empty() ? "key" : c.control);
  }
  // An entry left empty says so in the hint panel.
  links.Glossary = nullptr;
  form->Find<TMenuItem>("Glossary1")->Click();
  EXPECT_EQ(form->HintPanel->Caption(), "Glossary: not available in this version yet");
  // Entering a grid line labels it in the nutrient database window.
  std::string entered;
  links.LineEntered = [&](const std::string& name, const std::string& link) { entered = name + "/" + link; };
  for (int line : {4, 5}) {
    EditIngName[line] = "Leek";
    EditLink[line] = "321";
  }
  auto editLine = [&](int line) {
    form->IngredientTable->SetFocus();
    form->IngredientTable->SetActiveCell(line, 0);
    ProcessPending();
    TypeText("1");  // starts the cell's edit
    ProcessPending();
    PressKey(VK_ESCAPE);
    ProcessPending();
  };
  editLine(4);
  EXPECT_EQ(entered, "Leek/321");
  form->AutoConnect1Click(form.get());  // auto-connect off: no link shown
  editLine(5);
  EXPECT_EQ(entered, "Leek/");
  TheEditorLinks() = saved;
}

}  // namespace
}  // namespace app
