// The main window's list looks, supporting lists, reformat, duplicates and help commands
// run on the started program, headless, with scripted answers: the list's colour and font,
// the list editor on each list, every recipe reformatted through the recipe editor,
// duplicates deleted, and every help entry of the program opening its page.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "app/recipe_maintenance.h"
#include "app/settings.h"
#include "app/support_lists.h"
#include "app/ui/aisle.h"
#include "app/ui/caldlg.h"
#include "app/ui/catform.h"
#include "app/ui/editcfg.h"
#include "app/ui/editdlg.h"
#include "app/ui/glossfrm.h"
#include "app/ui/help.h"
#include "app/ui/mailer_link.h"
#include "app/ui/program_planner.h"
#include "app/ui/shoplist.h"
#include "app/ui/small_dialogs.h"
#include "controls/browser/fvc_browser.h"
#include "platform/base/profile.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/dialog_components.h"
#include "platform/ui/menus.h"
#include "controls/ui/search_list.h"
#include "storage/cookbook/cookbook_check.h"
#include "storage/cookbook/cookbook_state.h"
#include "tests/app/ui/search_program.h"
#include "tests/storage/engine/test_support.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Help pages straight from the source tree. The help fixture copies them, and HelpPages checks
// them here.
const std::string kHelpSource = std::string(BRIMVALE_SOURCE_DIR) + "/resources/help";

// Drops a trailing '\r', so files with "\r\n" ends compare equal to plain strings. A missing file
// gives an empty list.
Lines FileLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  Lines lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Runs on the search program's fixture: W is its main window, and Item finds one of that window's
// menu items by name.
class ListCommandsTest : public testing::SearchProgramTest {
 protected:
  TBrowser& W() { return *program->Browser; }
  TMenuItem* Item(const std::string& name) { return W().Find<TMenuItem>(name); }
  // Closes the window and ends the program as its end does (the lists are written).
  void EndRun() {
    // The window's close handler runs before Finish, and pending events are drained, so nothing of
    // this program reaches the next start.
    TCloseAction action = TCloseAction::caHide;
    W().OnClose(&W(), action);
    program->Finish();
    program.reset();
    ProcessPending();
  }
  // Shows the dialog's script failures, if any, and that nothing is left over.
  void ExpectScriptDone() {
    // Failures are compared as a list, so a mismatch prints each one.
    EXPECT_EQ(dialogs.Failures(), Lines{});
    EXPECT_EQ(dialogs.Pending(), 0u);
  }
};

// ---- looks of the list ----

TEST_F(ListCommandsTest, BackgroundColourKeepsTheSixteenCustomColours) {
  StartWith(testing::SearchRecipes(10));
  // Custom slot 2 (key ColorC) gets a colour of its own, so it can be told apart from the white
  // entries written later.
  const std::string custom = CustomColorEntry(2, 0x80FF00);
  TIniFile(folders.Ini()).WriteString(kCustomColorSection, "ColorC", custom);
  const TColor before = W().FvcBrowser1->Color();
  EXPECT_TRUE(W().Find<TColorDialog>("cd")->FullOpen);

  // nullopt scripts Cancel. The list keeps its colour, and no custom-colour entry is written, as
  // slot 0's key shows.
  dialogs.ExpectColor(std::nullopt);
  Item("Browser1")->Click();
  EXPECT_EQ(W().FvcBrowser1->Color(), before);
  EXPECT_EQ(TIniFile(folders.Ini()).ReadString(kCustomColorSection, "ColorA", "none"), "none");

  // A picked colour reaches the list and writes the whole custom-colour section. Slot 2 keeps the
  // entry set above, and every other slot up to kCustomColors gets white.
  dialogs.ExpectColor(0x336699);
  Item("Browser1")->Click();
  EXPECT_EQ(uint32_t(W().FvcBrowser1->Color()), 0x336699u);
  const TIniFile ini(folders.Ini());
  EXPECT_EQ(ini.ReadString(kCustomColorSection, "ColorC", ""), custom);
  for (int i = 0; i < kCustomColors; ++i) {
    if (i == 2) continue;
    EXPECT_EQ(ini.ReadString(kCustomColorSection, CustomColorKey(i), ""), CustomColorEntry(i, 0xFFFFFF));
  }
  CaptureToPng(&W(), "browser_background_colour");
  ExpectScriptDone();
}

TEST_F(ListCommandsTest, FontOffersFixedPitchAndRedrawsFromTheStart) {
  StartWith(testing::SearchRecipes(30));
  const std::string first = CurrentRecipe().RecipeName.str();
  // Five rows down, so a redraw from the start shows as the current recipe going back to the first
  // one.
  for (int i = 0; i < 5; ++i) PressKey(VK_DOWN);
  ASSERT_NE(CurrentRecipe().RecipeName.str(), first);
  EXPECT_TRUE(W().Find<TFontDialog>("FontDialog1")->FixedPitchOnly);
  // A bold 12-point fixed-pitch font, which must reach both the list and the saved options.
  FontChoice mono;
  mono.name = "Liberation Mono";
  mono.size = 12;
  mono.bold = true;
  dialogs.ExpectFont(mono);
  Item("Font1")->Click();
  ProcessPending();
  EXPECT_EQ(W().FvcBrowser1->Font().Name, "Liberation Mono");
  EXPECT_EQ(W().FvcBrowser1->Font().Size(), 12);
  EXPECT_EQ(Options.Fonts[kBrowserFont].Name, "Liberation Mono");
  EXPECT_TRUE(Options.Fonts[kBrowserFont].Bold);
  EXPECT_EQ(CurrentRecipe().RecipeName.str(), first);
  CaptureToPng(&W(), "browser_font");
  // Cancel changes nothing.
  dialogs.ExpectFont(std::nullopt);
  Item("Font1")->Click();
  EXPECT_EQ(W().FvcBrowser1->Font().Name, "Liberation Mono");
  ExpectScriptDone();
}

// ---- supporting lists ----

TEST_F(ListCommandsTest, EachListCommandOpensTheListEditorOnItsList) {
  StartWith(testing::SearchRecipes(5));
  struct Case {
    const char* item;
    const char* caption;
    int mode;
  };
  // The mode numbers tie each menu item to its list file through ListFileOfMode. Mode 1, the
  // category list, is tested separately below.
  const Case cases[] = {{"EditUnitList1", "Units List Editor", 2},
                        {"EditPreparationsList1", "Preparations List Editor", 3},
                        {"EditDescriptionsList1", "Descriptions List Editor", 4},
                        {"EditServingsList1", "Servings List Editor", 5},
                        {"EditBrandNames1", "Brand Names Editor", 6}};
  TCatForm& form = *program->CatForm;
  for (const Case& c : cases) {
    bool shown = false;
    WhenIdle([&] {
      shown = true;
      EXPECT_TRUE(form.Visible());
      EXPECT_EQ(form.Caption(), c.caption);
      // The lines are assigned out of order, and the saved file holds them sorted, which shows
      // that Save sorts.
      form.listbox->Lines().Assign(Lines{"Zest", "Bake", "Mince"});
      if (c.mode == 2) CaptureToPng(&form, "units_list_editor");
      Click(form.SaveBtn);
    });
    Item(c.item)->Click();
    ASSERT_TRUE(shown) << c.item;
    EXPECT_EQ(FileLines(folders.Data(ListFileOfMode(c.mode))), (Lines{"Bake", "Mince", "Zest"})) << c.item;
  }
  // The yield list went to the editor's yield box.
  Lines yields = program->EditDlg->EditYield->Items().Items();
  std::sort(yields.begin(), yields.end());
  EXPECT_EQ(yields, (Lines{"Bake", "Mince", "Zest"}));
  ExpectScriptDone();
}

TEST_F(ListCommandsTest, CategoriesAreEditedThroughTheRecipeEditor) {
  StartWith(testing::SearchRecipes(5));
  TCatForm& form = *program->CatForm;
  WhenIdle([&] {
    EXPECT_EQ(form.Caption(), "Categories Editor");
    // The categories as the list shows them at start. After Save, the editor's category box holds
    // them sorted, with the added one.
    EXPECT_EQ(form.listbox->Lines().Items(), (Lines{"Soups", "Desserts", "Breads"}));
    form.listbox->Lines().Add("Appetizers");
    Click(form.SaveBtn);
  });
  Item("EditCategoryList1")->Click();
  EXPECT_EQ(program->EditDlg->combocategory->Items().Items(), (Lines{"Appetizers", "Breads", "Desserts", "Soups"}));
  // Cancel leaves the list as it was.
  WhenIdle([&] {
    // Cancel drops the cleared list: the file still holds the four categories saved before.
    form.listbox->Lines().Clear();
    Click(form.CancelBtn);
  });
  Item("EditCategoryList1")->Click();
  EXPECT_EQ(FileLines(folders.Data(ListFileOfMode(1))), (Lines{"Appetizers", "Breads", "Desserts", "Soups"}));
  ExpectScriptDone();
}

// A Ctrl-Z ends the text for every reader of a list file: pasted into the list it comes in
// as a blank, and a line holding one is saved with a blank in its place, so the file keeps
// every line the window shows.
TEST_F(ListCommandsTest, ACtrlZKeepsEveryLineOfTheSavedList) {
  StartWith(testing::SearchRecipes(5));
  TCatForm& form = *program->CatForm;
  WhenIdle([&] {
    // The leading line break ends the list's last line, so the two pasted lines plus the three
    // categories make five.
    SetClipboardText("\r\nAppetizers\x1A" "extra\r\nZucchini");
    Click(form.listbox);
    // Ctrl+End puts the caret after the last line, so the paste goes there.
    PressKey(VK_END, ssCtrl);
    PressKey('V', ssCtrl);
    EXPECT_EQ(form.listbox->Lines().Count(), 5);
    Click(form.SaveBtn);
  });
  Item("EditCategoryList1")->Click();
  // Saved sorted, with the Ctrl-Z inside the Appetizers line turned into a blank. The editor's box
  // gets the same list.
  const Lines saved{"Appetizers extra", "Breads", "Desserts", "Soups", "Zucchini"};
  EXPECT_EQ(FileLines(folders.Data(ListFileOfMode(1))), saved);
  EXPECT_EQ(program->EditDlg->combocategory->Items().Items(), saved);
  // Lines the program hands the list keep their place too.
  WhenIdle([&] {
    // A Ctrl-Z in a line the program sets, not one that was pasted, is also saved as a blank.
    form.listbox->Lines().Assign(Lines{"Breads\x1A" "rolls", "Appetizers"});
    Click(form.SaveBtn);
  });
  Item("EditCategoryList1")->Click();
  EXPECT_EQ(FileLines(folders.Data(ListFileOfMode(1))), (Lines{"Appetizers", "Breads rolls"}));
  ExpectScriptDone();
}

// The aisle, coupon and preparation lists are written at the end of every run, also when
// they are empty: a list without a file gets one, and a list the person emptied is empty
// at the next start.
TEST_F(ListCommandsTest, TheListsAreWrittenAtTheEndAlsoWhenEmpty) {
  const char* const lists[] = {"aisle.lst", "coupon.lst", "prep.lst"};
  StartWith(testing::SearchRecipes(3));
  // Nothing was touched, yet each of the three files is written, empty.
  EndRun();
  for (const char* name : lists) {
    ASSERT_TRUE(fs::exists(folders.Data(name))) << name;
    EXPECT_EQ(ReadWholeFile(folders.Data(name)), "") << name;
  }

  // Gives the next start two aisle lines and one coupon line to load, checked by the sizes below.
  WriteWholeFile(folders.Data("aisle.lst"), "Item^Corner Shop\r\nMilk^3\r\n");
  WriteWholeFile(folders.Data("coupon.lst"), "Milk^^^0.25^12/31/2030^ ^20301231\r\n");
  // Each start gets a book of its own, while the data folder, and so the list files, stay the
  // same.
  StartWith(testing::SearchRecipes(3), "SECOND.RWZ");
  ASSERT_EQ(AisleList.Lines.size(), 2u);
  ASSERT_EQ(CouponList.Lines.size(), 1u);
  // The person empties both lists (as the aisle editor and the coupon form store them).
  AisleList.Lines.clear();
  AisleList.Changed = true;
  CouponList.Lines.clear();
  CouponList.Changed = true;
  // The emptied lists are written as empty files, and the third start loads nothing from them.
  EndRun();
  EXPECT_EQ(ReadWholeFile(folders.Data("aisle.lst")), "");
  EXPECT_EQ(ReadWholeFile(folders.Data("coupon.lst")), "");
  StartWith(testing::SearchRecipes(3), "THIRD.RWZ");
  EXPECT_TRUE(AisleList.Lines.empty());
  EXPECT_TRUE(CouponList.Lines.empty());
  ExpectScriptDone();
}

// ---- reformat and duplicates ----

std::vector<storage::TRecipeRec> UntidyRecipes(int count) {
  // Every recipe is lowercase, with a lowercase note and a two-line preparation text, so
  // reformatting shows in each field checked below.
  std::vector<storage::TRecipeRec> out;
  for (int i = 0; i < count; ++i)
    out.push_back(storage::testing::MakeRecipe("zesty bean soup " + std::to_string(100 + i), "soups", "beans", 2,
                                               "keep cold. serve hot", "mix the flour.\r\nadd eggs"));
  return out;
}

TEST_F(ListCommandsTest, ReformatAllPutsEveryRecipeThroughTheEditorsReformat) {
  StartWith(UntidyRecipes(60));
  TStatForm& progress = *program->StatForm;
  bool seen = false;
  // Looked at as the window comes up (its second line is written just after).
  WhenIdle([&] {
    seen = true;
    EXPECT_TRUE(progress.Visible());
    EXPECT_EQ(progress.Caption(), "Recipe Reformat");
    EXPECT_EQ(progress.Label1->Caption(), "Brimvale may make several");
    // While the reformat runs, the progress window's button is hidden and the Rebuild item is
    // disabled.
    EXPECT_FALSE(progress.BitBtn1->Visible());
    EXPECT_FALSE(Item("Rebuild1")->Enabled());
  });
  // Both switches are answered Yes: mixed case and structure reformatting.
  dialogs.ExpectMessage("Force the preparations text to mixed case?", DialogResult::Yes)
      .ExpectMessage("Do you want the preparations text structure reformatted?", DialogResult::Yes);
  Item("ReformatRecipeMnu")->Click();
  ProcessPending();
  EXPECT_TRUE(seen);
  EXPECT_FALSE(progress.Visible());
  // After the run, the second label holds its final text and the button shows again.
  EXPECT_EQ(progress.Label2->Caption(), "passes through the cookbook.");
  EXPECT_TRUE(progress.BitBtn1->Visible());
  // The button is hidden only for the screenshot and shown again after it, so the window stays as
  // the run left it.
  progress.BitBtn1->Hide();
  progress.Show();
  CaptureToPng(&progress, "reformat_progress");
  progress.Hide();
  progress.BitBtn1->Show();
  EXPECT_TRUE(Item("Rebuild1")->Enabled());
  // Each recipe must come out with its name, category and main ingredient capitalized, its two
  // preparation lines joined into one, and its note's sentences capitalized.
  const std::vector<storage::TRecipeRec> all = AllRecipes();
  ASSERT_EQ(all.size(), 60u);
  std::set<std::string> names;
  for (const storage::TRecipeRec& r : all) {
    names.insert(r.RecipeName.str());
    EXPECT_EQ(r.Category.str(), "Soups");
    EXPECT_EQ(r.MainIng.str(), "Beans");
    // PrepLen counts one byte after the text, which the comparison leaves out.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.Directions.data()), r.PrepLen - 1), "Mix the flour. Add eggs");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.Note.data())), "Keep cold. Serve hot");
  }
  EXPECT_EQ(names.size(), 60u);
  // The set is sorted, so its first name is recipe 100, title-cased.
  EXPECT_EQ(*names.begin(), "Zesty Bean Soup 100");
  EXPECT_EQ(storage::testing::CheckKeysMatchRecords(storage::CookbookFileBlock), "");
  EXPECT_EQ(CurrentRecipe().RecipeName.str(), "Zesty Bean Soup 100");
  ExpectScriptDone();
}

// One recipe of the book cannot be read (its section links past the end of the file):
// the others are reformatted, and the message says how many were, and that one was not.
TEST_F(ListCommandsTest, ReformatPastAnUnreadableRecipeSaysWhatItChanged) {
  const std::string path = MakeBook("SEARCH.RWZ", UntidyRecipes(60));
  storage::IsamInit(0, 16);
  storage::IsamFileBlockPtr fb = nullptr;
  storage::BTOpenFileBlock(fb, path, false, false, false, false);
  ASSERT_EQ(storage::IsamStatus.Ok, 1);
  // The 46th reference in key 1's order.
  const int32_t damaged = storage::WalkKey(fb, 1).Refs.at(45);  // far below the first page
  storage::BTCloseFileBlock(fb);
  storage::IsamExit();
  std::vector<uint8_t> rwz = storage::testing::ReadWholeFile(path);
  const int32_t beyond = 1 << 20;
  // The record's slot starts at ref times kCookbookRecordLength. Its last four bytes, the section
  // link, are overwritten with 1 << 20.
  std::memcpy(&rwz[size_t(damaged) * storage::kCookbookRecordLength + storage::kCookbookRecordLength - 4],
              &beyond, 4);
  storage::testing::WriteWholeFile(path, rwz);
  StartOn(path);

  // The messages in order: the two switches, then the count, where 59 plus 1 makes the sixty
  // recipes, then the index question answered No and the notice after it.
  dialogs.ExpectMessage("Force the preparations text to mixed case?", DialogResult::Yes)
      .ExpectMessage("Do you want the preparations text structure reformatted?", DialogResult::Yes)
      .ExpectMessage("Reformat All Recipes: the cookbook is damaged, and not every recipe could be reached.\r"
                     "59 recipes were reformatted; 1 recipe was left as it was, unread.\r"
                     "Rebuild the cookbook, then run it again.",
                     DialogResult::OK)
      .ExpectMessage("Index file is defective.  Rebuild?", DialogResult::No)
      .ExpectMessage("The cookbook's index is damaged: some recipes may be missing from the list.\r"
                     "Rebuild the cookbook to list them all.",
                     DialogResult::OK);
  Item("ReformatRecipeMnu")->Click();
  ProcessPending();
  int reformatted = 0, unread = 0;
  // Walks every reference of key 1. An unreadable record is counted as unread, and a readable one
  // counts as reformatted when its name starts with the title-cased "Zesty ".
  for (const int32_t ref : KeyReferences(1)) {
    storage::TRecipeRec r{};
    if (!ReadStoredRecipe(ref, r)) ++unread;
    else reformatted += r.RecipeName.str().substr(0, 6) == "Zesty ";
  }
  EXPECT_EQ(reformatted, 59);
  EXPECT_EQ(unread, 1);
  ExpectScriptDone();
}

TEST_F(ListCommandsTest, ReformatWithoutEitherSwitchKeepsThePreparationLines) {
  StartWith(UntidyRecipes(3));
  dialogs.ExpectMessage("Force the preparations text to mixed case?", DialogResult::No)
      .ExpectMessage("Do you want the preparations text structure reformatted?", DialogResult::No);
  Item("ReformatRecipeMnu")->Click();
  // With both answers No, the preparation text keeps its lowercase and its line break, while the
  // name is still title-cased.
  for (const storage::TRecipeRec& r : AllRecipes()) {
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.Directions.data()), r.PrepLen - 1),
              "mix the flour.\r\nadd eggs");
    EXPECT_EQ(r.RecipeName.str().substr(0, 6), "Zesty ");
  }
  ExpectScriptDone();
}

TEST_F(ListCommandsTest, DeleteDuplicatesRemovesTheRepeatsAndCounts) {
  std::vector<storage::TRecipeRec> recipes = testing::SearchRecipes(12);
  // Two extra copies of recipe 3 and one of recipe 7: three duplicates over twelve distinct
  // recipes, fifteen in all.
  recipes.push_back(testing::SearchRecipe(3));
  recipes.push_back(testing::SearchRecipe(3));
  recipes.push_back(testing::SearchRecipe(7));
  StartWith(recipes);
  TStatForm& progress = *program->StatForm;
  // Answering No deletes nothing.
  dialogs.ExpectMessage("Check for and delete duplicate recipes?", DialogResult::No);
  Item("CheckforDuplicateRecipes1")->Click();
  EXPECT_EQ(AllRecipes().size(), 15u);

  bool seen = false;
  WhenIdle([&] {
    seen = true;
    EXPECT_EQ(progress.Caption(), "Delete Duplicate Recipes");
    EXPECT_TRUE(progress.BitBtn1->Visible());
    CaptureToPng(&progress, "duplicates_progress");
  });
  dialogs.ExpectMessage("Check for and delete duplicate recipes?", DialogResult::Yes)
      .ExpectMessage("3 duplicates deleted.", DialogResult::OK);
  Item("CheckforDuplicateRecipes1")->Click();
  EXPECT_TRUE(seen);
  std::set<std::string> names;
  for (const storage::TRecipeRec& r : AllRecipes()) names.insert(r.RecipeName.str());
  EXPECT_EQ(names.size(), 12u);
  // The names and the records both come to twelve, and the status panel shows the new count.
  EXPECT_EQ(AllRecipes().size(), 12u);
  EXPECT_EQ(W().Panel3->Caption(), "Recipes: 12");
  ExpectScriptDone();
}

TEST_F(ListCommandsTest, DeleteDuplicatesStopsOnTheProgressWindowsStop) {
  std::vector<storage::TRecipeRec> recipes = testing::SearchRecipes(20);
  recipes.push_back(testing::SearchRecipe(19));
  StartWith(recipes);
  // The stop is queued before the command. It lands before the repeat of recipe 19 is reached, so
  // nothing is deleted.
  WhenIdle([&] { Click(program->StatForm->BitBtn1); });
  dialogs.ExpectMessage("Check for and delete duplicate recipes?", DialogResult::Yes)
      .ExpectMessage("0 duplicates deleted.", DialogResult::OK);
  Item("CheckforDuplicateRecipes1")->Click();
  EXPECT_EQ(AllRecipes().size(), 21u);
  ExpectScriptDone();
}

// ---- help ----

class HelpCommandsTest : public ListCommandsTest {
 protected:
  void SetUp() override {
    ListCommandsTest::SetUp();
    // Copies the help pages into the resources folder, the folder Opened expects every opened page
    // to be in.
    fs::copy(kHelpSource, resources.path() + "/help");
    // The real opener is saved and replaced with one that records its arguments and returns
    // openerWorks, so no browser starts. TearDown puts the real one back.
    saved_ = TheHelpOpener();
    TheHelpOpener() = [this](const std::vector<std::string>& args) {
      opened.push_back(args);
      return openerWorks;
    };
  }
  void TearDown() override {
    TheHelpOpener() = saved_;
    ListCommandsTest::TearDown();
  }
  // The page last opened, without its folder; "" when nothing was opened since the last call.
  std::string Opened() {
    // Each call clears `opened`, so every check sees only the pages opened since the last one.
    if (opened.empty()) return "";
    const std::vector<std::string> args = opened.back();
    opened.clear();
    EXPECT_EQ(args.size(), 2u);
    EXPECT_EQ(args[0], "xdg-open");
    // The opener must be asked for xdg-open with one page path inside the copied help folder.
    EXPECT_EQ(fs::path(args[1]).parent_path(), fs::path(resources.path() + "/help"));
    return fs::path(args[1]).filename().string();
  }
  std::vector<std::vector<std::string>> opened;
  bool openerWorks = true;
  HelpOpener saved_;
};

// The glossary the build ships is filled into the data folder on start like the other
// installed files; Help > Glossary, chosen with the mouse, lists every term of it in
// order, and picking a term or typing its first letters shows its definition.
TEST_F(HelpCommandsTest, HelpGlossaryShowsTheShippedGlossary) {
  const std::string shipped = std::string(BRIMVALE_BINARY_DIR) + "/data/gloss.txt";
  ASSERT_TRUE(fs::exists(shipped)) << "the build codes the glossary into data/";
  // Put into resources so that the start fills it into the data folder, which is then compared
  // byte for byte.
  fs::copy_file(shipped, resources.path() + "/gloss.txt");
  Lines terms, definitions;
  // Each non-empty source line is a term, a tab, then its definition, kept in file order.
  for (const std::string& line : FileLines(std::string(BRIMVALE_SOURCE_DIR) + "/resources/glossary/glossary.txt")) {
    if (line.empty()) continue;
    terms.push_back(line.substr(0, line.find('\t')));
    definitions.push_back(line.substr(line.find('\t') + 1));
  }
  // At least 50 terms, so the list is not compared against a near-empty glossary.
  ASSERT_GE(terms.size(), 50u);
  StartWith(testing::SearchRecipes(5));
  EXPECT_EQ(ReadWholeFile(folders.Data("gloss.txt")), ReadWholeFile(shipped));

  bool shown = false;
  WhenModal<Tglossfrm>([&](Tglossfrm& g) {
    shown = true;
    EXPECT_EQ(g.Caption(), "Brimvale Glossary");
    EXPECT_TRUE(g.GlossaryAvailable());
    EXPECT_EQ(g.SL->Items().Items(), terms);
    // The first term, clicked (the click takes the focus to the list).
    g.SL->ListBox().SetFocus();
    g.SL->SetItemIndex(0);
    g.SL->ListBox().Click();
    EXPECT_EQ(g.Memo1->Text(), definitions.front());
    // A term found by typing.
    const auto simmer = std::find(terms.begin(), terms.end(), "Simmer");
    ASSERT_NE(simmer, terms.end());
    g.SL->Edit().SetFocus();
    TypeText("simm");
    // Typing is handled through events, so the loop waits, up to 2000, for the selection to reach
    // "Simmer".
    EXPECT_TRUE(RunLoopUntil([&] { return g.SL->ItemIndex() == int(simmer - terms.begin()); }, 2000));
    EXPECT_EQ(g.Memo1->Text(), definitions[size_t(simmer - terms.begin())]);
    CaptureToPng(&g, "glossary_shipped");
    g.Close();
  });
  // Chosen as a menu pick would be, not through the item's Click, as the test's name asks.
  EXPECT_TRUE(ChooseMenuItem(&W(), Item("Glossary1")));
  ProcessPending();
  EXPECT_TRUE(shown);
  ExpectScriptDone();
}

TEST_F(HelpCommandsTest, EveryHelpEntryOpensItsPage) {
  StartWith(testing::SearchRecipes(5));
  // The main window's two menu items, its speed button, and F1 on the window each open their page.
  Item("Contents1")->Click();
  EXPECT_EQ(Opened(), "contents.htm");
  Item("TopicSearch1")->Click();
  EXPECT_EQ(Opened(), "index.htm");
  Click(W().Find<TControl>("SpeedButton15"));
  ProcessPending();
  EXPECT_EQ(Opened(), "index.htm");
  PressKey(VK_F1);
  EXPECT_EQ(Opened(), "browse.htm");

  Teditdlg& editor = *program->EditDlg;
  editor.Find<TMenuItem>("Contents1")->Click();
  EXPECT_EQ(Opened(), "contents.htm");
  editor.Find<TMenuItem>("TopicSearch1")->Click();
  EXPECT_EQ(Opened(), "index.htm");
  // With the editor shown and its name box focused, F1 opens the editor's page.
  editor.Show();
  editor.editname->SetFocus();
  ProcessPending();
  PressKey(VK_F1);
  EXPECT_EQ(Opened(), "editor.htm");
  editor.Hide();

  // The planner, aisle editor, shopping list and mail link each open their own page.
  MealPlannerForm()->Help1->Click();
  EXPECT_EQ(Opened(), "planner.htm");
  AisleEditorForm()->Help1Click(nullptr);
  EXPECT_EQ(Opened(), "aisles.htm");
  ASSERT_NE(ShopLstDlg, nullptr);
  ShopLstDlg->Help1Click(nullptr);
  EXPECT_EQ(Opened(), "shopping.htm");
  TMailerLink mailer(nullptr, &W());
  mailer.ShowHelpTopic("IDH_EMAIL");
  EXPECT_EQ(Opened(), "mail.htm");
  ExpectScriptDone();
}

TEST_F(HelpCommandsTest, AMissingPageOrBrowserIsReported) {
  StartWith(testing::SearchRecipes(5));
  // With a failing opener the page is still asked for, and the no-viewer message is shown.
  openerWorks = false;
  dialogs.ExpectMessage(kNoHelpViewer, DialogResult::OK);
  Item("Contents1")->Click();
  EXPECT_EQ(Opened(), "contents.htm");
  // With the help folder gone, no opener call is made, so Opened gives "" and the not-installed
  // message is shown.
  fs::remove_all(resources.path() + "/help");
  dialogs.ExpectMessage(kNoHelpInstalled, DialogResult::OK);
  Item("TopicSearch1")->Click();
  EXPECT_EQ(Opened(), "");
  ExpectScriptDone();
}

TEST_F(HelpCommandsTest, TheEditorsAboutAndOptionsShowTheirForms) {
  StartWith(testing::SearchRecipes(5));
  Teditdlg& editor = *program->EditDlg;
  bool about = false;
  // Each form is checked and closed with its own button from a queued callback, because the
  // editor's command only returns once the form closes.
  WhenIdle([&] {
    about = program->AboutBox->Visible();
    EXPECT_EQ(program->AboutBox->Caption(), "About Brimvale");
    Click(program->AboutBox->OKButton);
  });
  editor.Find<TMenuItem>("About1")->Click();
  EXPECT_TRUE(about);
  bool options = false;
  WhenIdle([&] {
    options = program->EditCfg->Visible();
    Click(program->EditCfg->CancelBtn);
  });
  Click(editor.Find<TControl>("SpeedButton15"));
  ProcessPending();
  EXPECT_TRUE(options);
  ExpectScriptDone();
}

// Every page a topic names is there, and every link of every page leads to a page and
// an anchor that exist.
TEST(HelpPages, TopicsAndLinksLeadToPagesThatExist) {
  // Every topic, including an unknown one, must map to a page file. The unknown topic maps to the
  // contents page, and 3138 shares IDH_CALENDAR's page.
  for (const char* topic : {"IDH_BROWSE", "IDH_EDIT", "IDH_EMAIL", "IDH_CALENDAR", "IDH_AISLEEDIT", "3137", "3138",
                            "3201", "no such topic"})
    EXPECT_TRUE(fs::is_regular_file(kHelpSource + "/" + HelpPageOfTopic(topic))) << topic;
  EXPECT_EQ(HelpPageOfTopic("no such topic"), kHelpContentsPage);
  EXPECT_EQ(HelpPageOfTopic("3138"), HelpPageOfTopic("IDH_CALENDAR"));
  // Group 1 is the linked page and group 3 the optional anchor. Each linked page must exist, and
  // an anchor needs a matching id on that page.
  const std::regex link("href=\"([^\"#]+)(#([^\"]+))?\"");
  int links = 0;
  for (const auto& entry : fs::directory_iterator(kHelpSource)) {
    std::stringstream text;
    text << std::ifstream(entry.path()).rdbuf();
    const std::string page = text.str();
    for (std::sregex_iterator m(page.begin(), page.end(), link), end; m != end; ++m, ++links) {
      const std::string target = kHelpSource + "/" + (*m)[1].str();
      ASSERT_TRUE(fs::is_regular_file(target)) << entry.path() << " -> " << (*m)[1];
      if (!(*m)[3].matched) continue;
      std::stringstream linked;
      linked << std::ifstream(target).rdbuf();
      EXPECT_NE(linked.str().find("id=\"" + (*m)[3].str() + "\""), std::string::npos) << (*m)[0];
    }
  }
  // At least one link was seen, so the walk did not pass over an empty folder.
  EXPECT_GT(links, 0);
}

TEST(HelpOpener, StartsAProgramWithoutWaitingAndReportsAMissingOne) {
  const auto started = std::chrono::steady_clock::now();
  // The sleep 5 call must return in under three seconds, so StartDetached does not wait for the
  // program to end.
  EXPECT_TRUE(StartDetached({"sleep", "5"}));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
  // A program that cannot be found, and an empty argument list, both give false.
  EXPECT_FALSE(StartDetached({"brimvale-no-such-program"}));
  EXPECT_FALSE(StartDetached({}));
}

}  // namespace
}  // namespace app
