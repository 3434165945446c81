// Import and export from the real main window of a started program: files picked in the
// scripted file dialogs, the importer's questions answered by script, the recipe editor as
// the preview with its three buttons, the borrowed "Abort Import" button, a ".ZIP" with
// its chooser, a saved mail, the refusals, and export files overwritten or appended.
#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/cookbook_search.h"
#include "app/support_lists.h"
#include "app/ui/cookbooksearch.h"
#include "app/ui/browser.h"
#include "app/ui/chooserdlg.h"
#include "app/ui/editdlg.h"
#include "app/ui/mailer_link.h"
#include "app/ui/program.h"
#include "controls/browser/fvc_browser.h"
#include "zip/ui/meter_control.h"
#include "mail/ui/mailer_host.h"
#include "platform/base/folders.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/dialog_components.h"
#include "platform/ui/menus.h"
#include "recipe/export/recipe_export.h"
#include "recipe/recipe_text.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "tests/app/import_fixtures.h"
#include "tests/app/ui/import_questions.h"
#include "tests/app/ui/search_program.h"
#include "tests/recipe/import/import_collections.h"
#include "tests/recipe/import/import_test_support.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using namespace platform;
using namespace platform::testing;

using testing::kAskMark;
using testing::kAskMixedCase;
using testing::kAskPreview;
using testing::kAskReformat;
constexpr const char* kAskAbort = "Abort Import?";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Names(const std::vector<storage::TRecipeRec>& recipes) {
  std::vector<std::string> out;
  for (const auto& r : recipes) out.push_back(r.RecipeName.str());
  return out;
}

// Polls on a timer, never in a loop of its own: the import lets waiting messages run
// while it reads, and a poll that ran a loop there would nest itself.
void Poll(std::function<bool()> ready, std::function<void()> action, const std::string& what, int tries = 2000) {
  QTimer::singleShot(5, [=] {
    Application().Guard([&] {
      if (ready()) return action();
      if (tries <= 0) return ADD_FAILURE() << what << " did not come up";
      Poll(ready, action, what, tries - 1);
    });
  });
}

// Runs `action` once the recipe editor is running modally with `title` in its name field.
void WhenPreviewOf(const std::string& title, std::function<void(Teditdlg&)> action) {
  Poll([title] { return editdlg != nullptr && editdlg->Modal() && editdlg->editname->Caption() == title; },
       [action] { action(*editdlg); }, "the preview of " + title);
}

void WhenChooser(std::function<void(Tchooserdlg&)> action) {
  auto chooser = [] { return dynamic_cast<Tchooserdlg*>(Screen().ActiveForm()); };
  Poll([chooser] { return chooser() != nullptr && chooser()->Modal(); }, [chooser, action] { action(*chooser()); },
       "the chooser");
}

// A record of the cookbook: unpacked, and its bytes as stored.
struct StoredRecord {
  storage::TRecipeRec recipe;
  std::vector<uint8_t> bytes;
};

class TransferCommandsTest : public testing::SearchProgramTest {
 protected:
  void SetUp() override {
    SearchProgramTest::SetUp();
    StartWith(testing::SearchRecipes(3));
    // The duplicate check that ends an import which stored recipes is the window's own
    // command; here it is counted.
    TMenuItem* duplicates = program->Browser->Find<TMenuItem>("CheckforDuplicateRecipes1");
    duplicates->OnClick = [this](TObject*) { ++duplicateChecks; };
  }
  void TearDown() override {
    EXPECT_EQ(dialogs.Failures(), std::vector<std::string>{});
    SearchProgramTest::TearDown();
  }
  std::string WriteData(const std::string& name, const std::string& text) {
    const std::string path = folders.Data(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  void ExpectQuestions(bool preview, bool mark) {
    dialogs.ExpectMessage(kAskPreview, preview ? DialogResult::Yes : DialogResult::No)
        .ExpectMessage(kAskMixedCase, DialogResult::No)
        .ExpectMessage(kAskReformat, DialogResult::No)
        .ExpectMessage(kAskMark, mark ? DialogResult::Yes : DialogResult::No);
  }
  // Folders left in the work folder (an archive's scratch folder would be one).
  std::vector<std::string> WorkFolders() const {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folders.work.path()))
      if (e.is_directory() && e.path() != fs::path(platform::WorkFolder())) out.push_back(e.path().string());
    return out;
  }
  void Import() { Window().Find<TMenuItem>("Import1")->Click(); }
  TBrowser& Window() { return *program->Browser; }
  // Imports `path` through the window with the answers the importer alone was given
  // (`alone`) and checks that it stores the same records as that import did
  // (`headless`); the window's records, read back in name order.
  std::vector<storage::TRecipeRec> ImportAsAlone(const std::string& path, const recipe::FixedAnswersHost& alone,
                                                 const std::multimap<std::string, StoredRecord>& headless,
                                                 std::set<int32_t>& seen);

  int duplicateChecks = 0;
};

TEST_F(TransferCommandsTest, ImportsTheSharedMealMasterFilesFromTheMenuAndKey) {
  const std::string source = recipe::testing::SharedData("recipes/mealmaster/31000.mmf");
  const std::string other = recipe::testing::SharedData("recipes/mealmaster/0222-1.TXT");
  if (source.empty() || other.empty()) GTEST_SKIP() << "shared test data missing (recipes/mealmaster)";
  TBrowser& w = Window();
  PressKey(VK_DOWN);
  const std::string highlighted = CurrentRecipe().RecipeName.str();

  dialogs.ExpectOpenFile(source);
  ExpectQuestions(false, true);
  // Every recipe of the file has ingredients (four stand two columns in), so no question
  // about recipes without them.
  PressKey('I', ssCtrl);
  EXPECT_EQ(dialogs.Pending(), 0u) << dialogs.Shown().back();
  const std::vector<storage::TRecipeRec> all = AllRecipes();
  EXPECT_EQ(all.size(), 3u + 132u);
  EXPECT_EQ(storage::MarkCount, 132);
  EXPECT_EQ(duplicateChecks, 1);
  EXPECT_TRUE(storage::BookChanged);
  EXPECT_EQ(CurrentRecipe().RecipeName.str(), highlighted);
  EXPECT_EQ(w.Panel3->Caption(), "Recipes: 135");
  EXPECT_FALSE(w.FilterOff->Visible());
  EXPECT_EQ(w.FilterOff->Caption(), "Turn Filter &Off");
  EXPECT_TRUE(w.Find<TMenuItem>("Import1")->Enabled());
  EXPECT_TRUE(w.BookCommandsEnabled());
  CaptureToPng(&w, "import_mealmaster");

  // The other shared file through the tool bar's button, nothing marked this time.
  dialogs.ExpectOpenFile(other);
  ExpectQuestions(false, false);
  dialogs.ExpectInput("1) Across then Down, 2) Down then Across?", "2");
  Click(w.Find<TSpeedButton>("SpeedButton6"));
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_EQ(AllRecipes().size(), 3u + 132u + 110u);
  EXPECT_EQ(storage::MarkCount, 0);
  EXPECT_EQ(duplicateChecks, 2);
}

// The window brings each imported recipe into the editor's normal form without filling
// the editor: putting every recipe's texts and boxes on screen once made the window's
// import many times slower than the import itself. What is stored is still the normal
// form: a round trip through the editor's controls changes no stored recipe but for its
// preparation time, which the import keeps as read (the editor's "99:99" time field
// would make an empty one "  :  ").
TEST_F(TransferCommandsTest, ImportLeavesTheEditorsTextsAndBoxesAlone) {
  const std::string source = recipe::testing::SharedData("recipes/mealmaster/31000.mmf");
  if (source.empty()) GTEST_SKIP() << "shared test data missing (recipes/mealmaster)";
  ASSERT_NE(editdlg, nullptr);
  int textsSet = 0;
  TMemo* const memos[] = {editdlg->EditNote, editdlg->editpreparation, editdlg->editpreparation2};
  for (TMemo* memo : memos) memo->OnChange = [&textsSet](TObject*) { ++textsSet; };
  TComboBox* const boxes[] = {editdlg->combocategory, editdlg->EditYield};
  for (TComboBox* box : boxes) {
    box->SetItemIndex(-1);
    box->SetCaption("Untouched");
  }
  dialogs.ExpectOpenFile(source);
  ExpectQuestions(false, false);
  Import();
  for (TMemo* memo : memos) memo->OnChange = nullptr;
  EXPECT_EQ(textsSet, 0);
  for (TComboBox* box : boxes) EXPECT_EQ(box->Caption(), "Untouched");

  const std::vector<storage::TRecipeRec> all = AllRecipes();
  ASSERT_EQ(all.size(), 3u + 132u);
  auto stored = [](storage::TRecipeRec r) {
    r.IngCount = static_cast<uint16_t>(storage::CountIngredientLines(r));
    storage::TPackedRecipeRec packed{};
    storage::PackRecipeRecord(r, packed);
    return std::vector<uint8_t>(packed.begin(), packed.begin() + storage::StoredRecipeLength(r));
  };
  for (const storage::TRecipeRec& recipe : all) {
    storage::CurRecipe = recipe;
    RecipeToEditor();
    EditorToRecipe();
    storage::CurRecipe.PrepTime = recipe.PrepTime;
    EXPECT_EQ(stored(storage::CurRecipe), stored(recipe)) << recipe.RecipeName.str();
  }
}

// The other formats' shared files go through the same command; each holds the same
// recipe twice, or once.
TEST_F(TransferCommandsTest, ImportsTheSharedMasterCookAndTaggedFiles) {
  const struct {
    const char* file;
    const char* name;
    size_t count;
  } cases[] = {{"recipes/mastercook/mastercook_text_export.mxp", "4th Of July", 1},
               {"recipes/mastercook/mxptest.txt", "Cookies Test", 2},
               {"recipes/tagged-at/nyctest.txt", "Cookies_test", 2}};
  size_t total = AllRecipes().size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = recipe::testing::SharedData(c.file);
    if (path.empty()) GTEST_SKIP() << "shared test data missing (" << c.file << ")";
    dialogs.ExpectOpenFile(path);
    ExpectQuestions(false, false);
    Import();
    EXPECT_EQ(dialogs.Pending(), 0u);
    const std::vector<std::string> names = Names(AllRecipes());
    total += c.count;
    EXPECT_EQ(names.size(), total);
    EXPECT_EQ(size_t(std::count(names.begin(), names.end(), c.name)), c.count);
  }
}

TEST_F(TransferCommandsTest, PreviewAcceptsRejectsAndEndsTheImport) {
  std::string text;
  for (const char* title : {"First Soup", "Second Soup", "Third Soup", "Fourth Soup", "Fifth Soup"})
    text += testing::MealMasterRecipe(title);
  const std::string file = WriteData("FIVE.MMF", text);
  TBrowser& w = Window();
  dialogs.ExpectOpenFile(file);
  ExpectQuestions(true, false);
  dialogs.ExpectMessage(kAskAbort, DialogResult::No).ExpectMessage(kAskAbort, DialogResult::Yes);

  bool previewed = false;
  WhenPreviewOf("First Soup", [&](Teditdlg& e) {
    EXPECT_EQ(e.Caption(), "Import Preview");
    EXPECT_EQ(e.OKBtn->Caption(), "Accept");
    EXPECT_EQ(e.CancelBtn->Caption(), "Reject");
    EXPECT_EQ(e.SpellBtn->Caption(), "Cancel");
    EXPECT_FALSE(w.Visible());
    EXPECT_FALSE(w.BookCommandsEnabled());
    EXPECT_TRUE(w.FilterOff->Visible());
    EXPECT_EQ(w.FilterOff->Caption(), "Abort Import");
    // The window cannot be closed under the import.
    EXPECT_FALSE(w.Find<TMenuItem>("Exit1")->Enabled());
    EXPECT_FALSE(w.Find<TMenuItem>("Import1")->Enabled());
    w.Close();
    EXPECT_NE(storage::CookbookFileBlock, nullptr);
    e.editname->SetCaption("First Soup Edited");
    CaptureToPng(&e, "import_preview");
    previewed = true;
    Click(e.OKBtn);
  });
  WhenPreviewOf("Second Soup", [&](Teditdlg& e) {
    EXPECT_EQ(w.Panel5->Caption(), "A-1 R-0 U-0");
    Click(e.CancelBtn);
  });
  // "Cancel" asks whether to end the import; No goes on with the next recipe.
  WhenPreviewOf("Third Soup", [&](Teditdlg& e) { Click(e.SpellBtn); });
  // The borrowed button ends it after the recipe on screen, once confirmed.
  WhenPreviewOf("Fourth Soup", [&](Teditdlg& e) {
    Click(w.FilterOff);
    Click(e.OKBtn);
  });
  w.Find<TMenuItem>("Import1")->Click();
  ASSERT_TRUE(previewed);
  EXPECT_EQ(dialogs.Pending(), 0u);
  std::vector<std::string> names = Names(AllRecipes());
  EXPECT_NE(std::find(names.begin(), names.end(), "First Soup Edited"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "Fourth Soup"), names.end());
  EXPECT_EQ(names.size(), 5u);
  EXPECT_TRUE(w.Visible());
  EXPECT_EQ(editdlg->OKBtn->Caption(), "&OK");
  EXPECT_EQ(editdlg->CancelBtn->Caption(), "&Cancel");
  EXPECT_EQ(editdlg->SpellBtn->Caption(), "&Spelling");
  EXPECT_EQ(editdlg->SpellBtn->Hint(), "Spell check the entire recipe.");
  EXPECT_EQ(w.FilterOff->Caption(), "Turn Filter &Off");
  EXPECT_FALSE(w.FilterOff->Visible());
  EXPECT_EQ(duplicateChecks, 1);
  EXPECT_TRUE(w.Find<TMenuItem>("Exit1")->Enabled());
}

// Escape at the layout question of a two-column recipe, then No to "Abort Import?": the
// recipe is refused whole, every line of it in REJECTED.TXT after its reason, none of
// them an unknown line; the recipe after it is stored.
TEST_F(TransferCommandsTest, EscapeAtTheColumnLayoutRefusesTheRecipeWhole) {
  const std::string twoColumns =
      "MMMMM----- Recipe via Meal-Master (tm) v8.02\r\n\r\n      Title: Chile Bake\r\n"
      " Categories: Appetizers, Cheese\r\n      Yield: 2 servings\r\n\r\n"
      "      2    Chiles; roasted                     1    Eggs; separated\r\n"
      "      1 oz Cheese                           3/16 c  Flour\r\n\r\n"
      "MMMMM------------------------TOMATO SAUCE-----------------------------\r\n"
      "      1 sm Tomato                           3/16 ts Salt\r\n\r\n"
      "  Roast the chiles.\r\n\r\n  Fill and fry them.\r\n\r\nMMMMM\r\n";
  const std::string file = WriteData("TWOCOL.MMF", twoColumns + testing::MealMasterRecipe("After Soup"));
  dialogs.ExpectOpenFile(file);
  ExpectQuestions(false, false);
  dialogs.ExpectInput("1) Across then Down, 2) Down then Across?", std::nullopt)
      .ExpectMessage(kAskAbort, DialogResult::No)
      .ExpectMessage("Some recipes were rejected or unknown.\rSee the REJECTED.TXT file for more information.",
                     DialogResult::OK);
  Import();
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_EQ(ReadAll(folders.Data("REJECTED.TXT")),
            "- - - - Brimvale Import Error -> No layout chosen for the dual ingredient columns\r\n" + twoColumns);
  const std::vector<std::string> names = Names(AllRecipes());
  EXPECT_EQ(names.size(), 4u);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Chile Bake"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "After Soup"), 1);
}

TEST_F(TransferCommandsTest, ZipImportPicksAFileAndLeavesNoScratchBehind) {
  const std::string zipPath =
      WriteData("RECIPES.ZIP", testing::StoredZip({{"notes/readme.txt", "nothing here\r\n"},
                                                    {"../recipes/zip soup.mmf", testing::MealMasterRecipe("Zip Soup")}}));
  TBrowser& w = Window();
  dialogs.ExpectOpenFile(zipPath);
  ExpectQuestions(false, false);
  bool chosen = false;
  WhenChooser([&](Tchooserdlg& c) {
    EXPECT_EQ(c.Caption(), "Choose the file to unzip && import");
    EXPECT_EQ(c.Choices[0]->Caption(), "readme.txt");
    EXPECT_EQ(c.Choices[1]->Caption(), "zip soup.mmf");
    EXPECT_FALSE(c.Choices[2]->Visible());
    c.Choices[1]->SetChecked(true);
    CaptureToPng(&c, "import_zip_chooser");
    chosen = true;
    Click(c.OKBtn);
  });
  PressKey('I', ssCtrl);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(dialogs.Pending(), 0u);
  std::vector<std::string> names = Names(AllRecipes());
  EXPECT_NE(std::find(names.begin(), names.end(), "Zip Soup"), names.end());
  EXPECT_FALSE(w.AbMeter->Visible());
  EXPECT_EQ(WorkFolders(), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(folders.Data("zip soup.mmf")));
  EXPECT_FALSE(fs::exists(folders.data.path() + "/../recipes"));

  // No choice made: said, and nothing imported.
  dialogs.ExpectOpenFile(zipPath).ExpectMessage("No file chosen...", DialogResult::OK);
  WhenChooser([](Tchooserdlg& c) { Click(c.CancelBtn); });
  Import();
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_EQ(AllRecipes().size(), 4u);
  EXPECT_EQ(WorkFolders(), std::vector<std::string>{});

  // An archive of one file needs no choice; a damaged one is reported.
  dialogs.ExpectOpenFile(WriteData("ONE.ZIP", testing::StoredZip({{"one.mmf", testing::MealMasterRecipe("One Soup")}})));
  ExpectQuestions(false, false);
  Import();
  EXPECT_EQ(AllRecipes().size(), 5u);
  const std::string bad = WriteData("BAD.ZIP", "PK\x03\x04 this is no archive");
  dialogs.ExpectOpenFile(bad).ExpectMessage("Unable to unzip " + bad + "\rInvalid file - not a PKZip file",
                                            DialogResult::OK);
  Import();
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_EQ(AllRecipes().size(), 5u);
}

TEST_F(TransferCommandsTest, SavedMailIsDecodedAndImported) {
  const std::string mail = WriteData("MAIL.EML", testing::MailWith(testing::MealMasterRecipe("Mail Soup")));
  dialogs.ExpectOpenFile(mail);
  ExpectQuestions(false, false);
  // The mail's own text lines are no recipe.
  dialogs.ExpectMessage("Some recipes were rejected or unknown.\rSee the REJECTED.TXT file for more information.",
                        DialogResult::OK);
  PressKey('I', ssCtrl);
  EXPECT_EQ(dialogs.Pending(), 0u);
  std::vector<std::string> names = Names(AllRecipes());
  EXPECT_NE(std::find(names.begin(), names.end(), "Mail Soup"), names.end());
  EXPECT_TRUE(fs::exists(folders.Data("MAIL.MMD")));
  EXPECT_EQ(ReadAll(folders.Data("REJECTED.TXT")), "This is a multipart MIME message.\r\nHere are the recipes.\r\n");
}

// Words that once missed their recipe, through the window's Import command: Meal-Master
// preparation lines after the last ingredient, MasterCook notes after the end line (the
// part the note cannot hold goes on in the directions), and the import note that says so
// in the closing message.
TEST_F(TransferCommandsTest, EveryWordLandsInItsRecipeAndTheEndSaysWhatMoved) {
  std::string notes;
  for (int i = 0; i < 120; ++i) notes += "note" + std::to_string(1000 + i) + " word ";
  const std::string file = WriteData(
      "WORDS.TXT",
      "MMMMM----- Recipe via Meal-Master (tm) v8.02\r\n\r\n      Title: Potato Spears\r\n"
      " Categories: Misc\r\n      Yield: 2\r\n\r\n      4 md Potatoes\r\n      2 tb Butter, melted\r\n"
      "           ;Onion salt\r\n           ,Pepper\r\n\r\nBake.\r\nMMMMM\r\n\r\n"
      "* Exported from MasterCook *\r\n\r\n                Butter Tea\r\n\r\n"
      "Categories    : Drinks\r\n\r\n  Amount  Measure       Ingredient -- Preparation Method\r\n"
      "--------  ------------  --------------------------------\r\n   1      T             butter\r\n\r\n"
      "Boil the water.\r\n\r\n                   - - - - - - - - - - - - - - - - - - \r\n\r\n"
      "NOTES : " + notes + "\r\n");
  dialogs.ExpectOpenFile(file);
  ExpectQuestions(false, false);
  dialogs.ExpectMessage("1 import note about a stored recipe written.\rSee the REJECTED.TXT file for "
                        "more information.",
                        DialogResult::OK);
  Import();
  EXPECT_EQ(dialogs.Pending(), 0u);
  std::map<std::string, storage::TRecipeRec> byName;
  for (const auto& r : AllRecipes()) byName[r.RecipeName.str()] = r;
  ASSERT_EQ(byName.count("Potato Spears"), 1u);
  ASSERT_EQ(byName.count("Butter Tea"), 1u);
  EXPECT_EQ(recipe::testing::LinesOf(byName["Potato Spears"]),
            (std::vector<std::string>{"4 Medium|Potatoes|", "2 Tbl|Butter|melted; Onion salt; Pepper"}));
  const storage::TRecipeRec& tea = byName["Butter Tea"];
  const std::string note = recipe::testing::NoteOf(tea), directions = recipe::testing::DirectionsOf(tea);
  EXPECT_EQ(directions.substr(0, 19), "Boil the water.\r\n\r\n");
  EXPECT_EQ(note + " " + directions.substr(19), recipe::TrimText(notes));
}

// The smallest files of what once went astray, through the window's Import: MasterCook
// notes wrapped at column 1 and serving ideas after the end line, a Ctrl-Z between and
// inside recipes and as the last byte, own-file preparation lines after the last
// ingredient, a "~" in Meal-Master text. Every word lands in its recipe and nothing is
// said at the end.
TEST_F(TransferCommandsTest, SmallFilesKeepEveryWordOfTheirRecipes) {
  const auto masterCook = [](const std::string& title, const std::string& trailer) {
    return "* Exported from MasterCook *\r\n\r\n                " + title +
           "\r\n\r\nCategories    : Soups\r\n\r\n"
           "  Amount  Measure       Ingredient -- Preparation Method\r\n"
           "--------  ------------  --------------------------------\r\n"
           "   1      cup           cream\r\n\r\nStir the soup well.\r\n\r\n"
           "                   - - - - - - - - - - - - - - - - - - \r\n\r\n" +
           trailer;
  };
  const auto mealMaster = [](const std::string& title, const std::string& directions) {
    return "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n      Title: " + title +
           "\r\n Categories: Soups\r\n      Yield: 4 servings\r\n\r\n      2    Carrots\r\n\r\n" +
           directions + "\r\nMMMMM\r\n";
  };
  struct Want {
    const char* name;
    std::vector<std::string> lines;
    std::string note, directions;
  };
  const struct Case {
    const char* file;
    std::string text;
    std::vector<Want> recipes;
  } cases[] = {
      {"NOTES.MXP",
       masterCook("Sour Soup", "NOTES : I have a very good recipe.  It\r\nuses sour cream and vinegar.\r\n"),
       {{"Sour Soup", {"1 Cup|cream|"}, "I have a very good recipe.  It uses sour cream and vinegar.",
         "Stir the soup well."}}},
      {"IDEAS.MXP",
       masterCook("Idea Soup", "Serving Ideas : Serve with rice.\r\n\r\nNOTES : Keeps a week.\r\n"),
       {{"Idea Soup", {"1 Cup|cream|"}, "Serving Ideas : Serve with rice. Keeps a week.", "Stir the soup well."}}},
      {"JOINED.MMF", mealMaster("Dos Soup", "Boil.") + "\x1A" + mealMaster("Second Dos Soup", "Simmer."),
       {{"Dos Soup", {"2|Carrots|"}, "", "Boil."}, {"Second Dos Soup", {"2|Carrots|"}, "", "Simmer."}}},
      {"INSIDE.MMF",
       mealMaster("Cut Soup", "Bake at\x1A 350 degrees.\r\nServe.") + mealMaster("After Cut Soup", "Boil."),
       {{"Cut Soup", {"2|Carrots|"}, "", "Bake at 350 degrees. Serve."},
        {"After Cut Soup", {"2|Carrots|"}, "", "Boil."}}},
      {"ENDMARK.MMF", mealMaster("End Mark Soup", "Boil.") + "\x1A", {{"End Mark Soup", {"2|Carrots|"}, "", "Boil."}}},
      {"PREP.OUT",
       "*****Brimvale V5.0 Import File\r\nAEgg Soup\r\nBSoups\r\nH1\r\nIEggs\r\nH\r\nI\r\nKbeaten well\r\n"
       "JStir.\r\nZ.....End of recipe definition\r\n",
       {{"Egg Soup", {"1|Eggs|beaten well"}, "", "Stir."}}},
      {"TILDE.MMF", mealMaster("Tilde Soup", "Bake at 350~F."), {{"Tilde Soup", {"2|Carrots|"}, "", "Bake at 350~F."}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    dialogs.ExpectOpenFile(WriteData(c.file, c.text));
    ExpectQuestions(false, false);
    Import();
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_EQ(ReadAll(folders.Data("REJECTED.TXT")), "");
    std::map<std::string, storage::TRecipeRec> byName;
    for (const auto& r : AllRecipes()) byName[r.RecipeName.str()] = r;
    for (const Want& want : c.recipes) {
      ASSERT_EQ(byName.count(want.name), 1u) << want.name;
      const storage::TRecipeRec& r = byName[want.name];
      EXPECT_EQ(recipe::testing::LinesOf(r), want.lines) << want.name;
      EXPECT_EQ(recipe::TrimText(recipe::testing::NoteOf(r)), want.note) << want.name;
      EXPECT_EQ(recipe::testing::Words(recipe::testing::DirectionsOf(r)), want.directions) << want.name;
    }
  }
}

// The importer alone, as a headless import runs it: no questions, the window's
// preparation words, the recipes stored into the open cookbook.
class HeadlessHost : public recipe::FixedAnswersHost {
 public:
  HeadlessHost() { prepWords = PrepList.Lines; }
};

// The records of the open cookbook whose references are not in `seen` (which then holds
// them too), by name.
std::multimap<std::string, StoredRecord> NewRecords(std::set<int32_t>& seen) {
  std::multimap<std::string, StoredRecord> out;
  storage::BTClearKey(storage::CookbookFileBlock, 1);
  for (;;) {
    int32_t ref = 0;
    std::string key;
    storage::BTNextKey(storage::CookbookFileBlock, 1, ref, key);
    if (!storage::IsamStatus.Ok) break;
    if (!seen.insert(ref).second) continue;
    storage::TPackedRecipeRec buf{};
    uint16_t len = 0;
    storage::BTGetVariableRec(storage::CookbookFileBlock, ref, buf.data(), uint32_t(buf.size()), len);
    StoredRecord r;
    EXPECT_TRUE(storage::UnpackRecipeRecord(buf.data(), len, r.recipe));
    r.bytes.assign(buf.begin(), buf.begin() + len);
    out.emplace(r.recipe.RecipeName.str(), r);
  }
  return out;
}

std::vector<storage::TRecipeRec> TransferCommandsTest::ImportAsAlone(
    const std::string& path, const recipe::FixedAnswersHost& alone,
    const std::multimap<std::string, StoredRecord>& headless, std::set<int32_t>& seen) {
  dialogs.ExpectOpenFile(path);
  for (const std::string& q : alone.asked) {
    if (q == "1) Across then Down, 2) Down then Across?")
      dialogs.ExpectInput(q, *alone.layout);
    else
      dialogs.ExpectMessage(q, std::count(alone.yes.begin(), alone.yes.end(), q) ? DialogResult::Yes : DialogResult::No);
  }
  for (const std::string& message : alone.told) dialogs.ExpectMessage(message, DialogResult::OK);
  Import();
  EXPECT_EQ(dialogs.Pending(), 0u);
  const auto window = NewRecords(seen);
  std::vector<storage::TRecipeRec> recipes;
  EXPECT_EQ(window.size(), headless.size());
  if (window.size() != headless.size()) return recipes;
  for (auto w = window.begin(), h = headless.begin(); w != window.end(); ++w, ++h) {
    EXPECT_EQ(w->first, h->first);
    EXPECT_EQ(w->second.bytes, h->second.bytes) << w->first;
    recipes.push_back(w->second.recipe);
  }
  return recipes;
}

// The recipe collections of the import tests, written by outside writers in every
// format and both character sets, through the window's Import: each recipe stored once
// with every word in its field or told, nothing rejected or unknown, and the same bytes
// and the same closing message as the importer alone gives.
TEST_F(TransferCommandsTest, OutsideCollectionsThroughTheWindow) {
  using namespace recipe::testing;
  std::set<int32_t> seen;
  NewRecords(seen);
  for (const OutsideFile& f : OutsideFiles()) {
    SCOPED_TRACE(f.What);
    const std::string path = WriteData("OUTSIDE.TXT", f.Text);
    HeadlessHost alone;
    const recipe::ImportSummary s = recipe::ImportRecipes(path, alone);
    EXPECT_EQ(s.Accepted, int(f.Recipes.size()));
    EXPECT_EQ(s.Rejected + s.Unknown, 0);
    const auto headless = NewRecords(seen);
    const std::vector<storage::TRecipeRec> recipes = ImportAsAlone(path, alone, headless, seen);
    ASSERT_EQ(recipes.size(), headless.size());
    const CollectionResult res = CheckCollection(f.Recipes, recipes, ReadAll(folders.Data("REJECTED.TXT")), f.Utf8);
    std::printf("window: %-40s stored %3d phantom %d words %5d lost %d told %d\n", f.What.c_str(), res.Stored,
                res.Phantom, res.Words, res.Lost, res.Told);
    EXPECT_EQ(res.Stored, res.Recipes);
    EXPECT_EQ(res.Phantom, 0);
    EXPECT_EQ(res.Lost, 0) << ::testing::PrintToString(res.LostWords);
  }
}

// Word counts of an outside file and of what an import kept of it, made without the
// readers: a word is a run of ASCII letters and digits, lower-cased; the formats' own
// marks (header, end and dash lines, the field labels) are no words. Unit codes and
// measure words stand for the word the importers put in their place. Words of the
// categories after the first and of the yield after its number are counted apart: the
// format keeps one category word and the servings number.
enum class WordKind { kText, kMoreCategories, kYieldWords };

std::string UnitWord(const std::string& w) {
  static const std::map<std::string, std::string> units = {
      {"c", "cup"},    {"C", "cup"},      {"t", "tsp"},   {"T", "tbl"},     {"ts", "tsp"},    {"tb", "tbl"},
      {"lg", "large"}, {"sm", "small"},   {"md", "medium"}, {"pn", "pinch"}, {"ds", "dash"},  {"wh", "whole"},
      {"dr", "drops"}, {"cn", "can"},     {"pk", "pkg"},  {"ct", "carton"}, {"bn", "bunch"},  {"sl", "slice"},
      {"pt", "pint"},  {"ga", "gal"},     {"g", "gr"},    {"tablespoon", "tbl"}, {"tablespoons", "tbl"},
      {"teaspoon", "tsp"}, {"teaspoons", "tsp"}, {"pound", "lb"}, {"pounds", "lb"}, {"ounce", "oz"},
      {"ounces", "oz"}, {"package", "pkg"}, {"packages", "pkg"}};
  const auto it = units.find(w);
  if (it != units.end()) return it->second;
  std::string low = w;
  for (char& c : low) c = char(std::tolower(static_cast<unsigned char>(c)));
  return low;
}

void AddWords(const std::string& text, WordKind kind, std::vector<std::pair<std::string, WordKind>>& out) {
  std::string word;
  auto flush = [&] {
    if (!word.empty() && word != "x" && word != "ea") out.emplace_back(UnitWord(word), kind);
    word.clear();
  };
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 128) word += c;
    else flush();
  }
  flush();
}

std::vector<std::pair<std::string, WordKind>> FileWords(const std::string& bytes) {
  std::vector<std::pair<std::string, WordKind>> out;
  std::string text = bytes;
  std::replace(text.begin(), text.end(), '\x1a', '\n');
  std::istringstream in(text);
  std::string line;
  const auto upper = [](std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  const auto after = [](const std::string& l, size_t at) { return at < l.size() ? l.substr(at) : ""; };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string up = upper(line);
    const std::string trimmed = recipe::TrimText(line);
    if ((up.starts_with("-----") || up.starts_with("MMMMM")) &&
        (up.find("MEAL-MASTER") != std::string::npos ||
         trimmed.substr(5).find_first_not_of("- ") == std::string::npos))
      continue;
    // A heading's "MMMMM" stands for "-----".
    if (up.starts_with("MMMMM")) line = up = "-----" + line.substr(5);
    if (up.find("MASTERCOOK") != std::string::npos || up.find("AMOUNT  MEASURE") != std::string::npos) continue;
    if (trimmed.find_first_not_of("- ") == std::string::npos) continue;
    const size_t colon = line.find(':');
    const std::string label = colon == std::string::npos ? "" : recipe::TrimText(up.substr(0, colon));
    if (label == "TITLE" || label == "RECIPE BY" || label == "NOTES") {
      AddWords(after(line, colon + 1), WordKind::kText, out);
    } else if (label == "CATEGORIES") {
      std::string rest = recipe::TrimText(after(line, colon + 1));
      // Meal-Master lists single words after ",", MasterCook whole names after a tab or
      // a run of blanks.
      const bool words = colon > 0 && line[colon - 1] != ' ';
      size_t cut = words ? rest.find_first_of(", ") : std::min(rest.find('\t'), rest.find("  "));
      AddWords(rest.substr(0, cut), WordKind::kText, out);
      if (cut != std::string::npos) AddWords(rest.substr(cut), WordKind::kMoreCategories, out);
    } else if (label == "YIELD" || label == "SERVINGS" || label == "SERVING SIZE") {
      std::string rest = recipe::TrimText(after(line, colon + 1));
      const size_t cut = rest.find_first_of(", ");
      AddWords(rest.substr(0, cut), WordKind::kText, out);
      if (cut == std::string::npos) continue;
      rest = rest.substr(cut);
      const size_t prep = upper(rest).find("PREPARATION TIME");
      AddWords(rest.substr(0, prep), WordKind::kYieldWords, out);
      if (prep == std::string::npos) continue;
      // The time is stored without its ":", in at least four digits ("0:45" as "0045").
      std::string time = recipe::TrimText(after(rest, rest.find(':', prep) + 1));
      time.erase(std::remove(time.begin(), time.end(), ':'), time.end());
      if (time.size() < 4) time.insert(0, 4 - time.size(), '0');
      AddWords(time, WordKind::kText, out);
    } else {
      AddWords(line, WordKind::kText, out);
    }
  }
  return out;
}

std::map<std::string, int> StoredWords(const std::vector<storage::TRecipeRec>& recipes) {
  std::vector<std::pair<std::string, WordKind>> words;
  for (const storage::TRecipeRec& r : recipes) {
    for (const std::string& field : {r.RecipeName.str(), r.Category.str(), r.MainIng.str(), r.Servings.str(),
                                     r.Yield.str(), r.PrepTime.str(), recipe::NoteText(r), recipe::DirectionsText(r)})
      AddWords(field, WordKind::kText, words);
    for (size_t i = 0; i < storage::kMaxIngredientLines; ++i)
      for (const std::string& field : {r.OrigQty[i].str(), r.IngName[i].str(), r.Preparation[i].str()})
        AddWords(field, WordKind::kText, words);
  }
  std::map<std::string, int> out;
  for (const auto& w : words) ++out[w.first];
  return out;
}

struct WordFigures {
  int in = 0, stored = 0, rejected = 0, moreCategories = 0, yieldWords = 0, lost = 0;
  std::vector<std::string> lostWords;
};

// Each word of the file is matched with a stored word (once), else with a word of
// REJECTED.TXT (a refused recipe, or an import note that says it), else lost.
WordFigures CountWords(const std::string& file, const std::vector<storage::TRecipeRec>& recipes,
                       const std::string& rejected) {
  WordFigures f;
  std::map<std::string, int> stored = StoredWords(recipes), told;
  std::vector<std::pair<std::string, WordKind>> rejectedWords;
  AddWords(rejected, WordKind::kText, rejectedWords);
  for (const auto& w : rejectedWords) ++told[w.first];
  const auto words = FileWords(file);
  f.in = int(words.size());
  // The text's words first, then the categories and yield words the format drops.
  for (const bool text : {true, false}) {
    for (const auto& [word, kind] : words) {
      if ((kind == WordKind::kText) != text) continue;
      if (stored[word] > 0) {
        --stored[word];
        ++f.stored;
      } else if (told[word] > 0) {
        --told[word];
        ++f.rejected;
      } else if (kind == WordKind::kMoreCategories) {
        ++f.moreCategories;
      } else if (kind == WordKind::kYieldWords) {
        ++f.yieldWords;
      } else {
        ++f.lost;
        if (f.lostWords.size() < 40) f.lostWords.push_back(word);
      }
    }
  }
  return f;
}

// The outside Meal-Master and MasterCook files of the shared data through the importer
// alone and through the window: the same bytes stored, every word in or told.
TEST_F(TransferCommandsTest, SharedOutsideFilesKeepTheirWordsThroughWindowAndImporter) {
  const std::string folder = recipe::testing::SharedData("recipes");
  if (folder.empty()) GTEST_SKIP() << "shared test data missing (recipes)";
  std::vector<std::string> files;
  for (const char* sub : {"mealmaster", "mastercook"})
    for (const auto& e : fs::directory_iterator(fs::path(folder) / sub)) files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  std::set<int32_t> seen;
  NewRecords(seen);
  WordFigures all;
  size_t recipes = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    HeadlessHost alone;
    alone.yes.push_back("Do you want to accept recipes with no ingredients?\r(might indicate a formatting error)");
    const recipe::ImportSummary s = recipe::ImportRecipes(path, alone);
    const auto headless = NewRecords(seen);
    const std::string rejectedAlone = ReadAll(folders.Data("REJECTED.TXT"));
    const std::vector<storage::TRecipeRec> stored = ImportAsAlone(path, alone, headless, seen);
    ASSERT_EQ(stored.size(), headless.size());
    EXPECT_EQ(ReadAll(folders.Data("REJECTED.TXT")), rejectedAlone);
    const WordFigures f = CountWords(ReadAll(path), stored, rejectedAlone);
    std::printf("outside: %-28s recipes %3zu rejected %d unknown %d words in %6d stored %6d in REJECTED %4d "
                "categories %4d yield %4d lost %d %s\n",
                fs::path(path).filename().c_str(), stored.size(), s.Rejected, s.Unknown, f.in, f.stored, f.rejected,
                f.moreCategories, f.yieldWords, f.lost, ::testing::PrintToString(f.lostWords).c_str());
    recipes += stored.size();
    all.in += f.in, all.stored += f.stored, all.rejected += f.rejected;
    all.moreCategories += f.moreCategories, all.yieldWords += f.yieldWords, all.lost += f.lost;
    EXPECT_EQ(f.lost, 0) << ::testing::PrintToString(f.lostWords);
  }
  std::printf("outside: %zu files, %zu recipes stored, words in %d, stored %d, in REJECTED.TXT %d, "
              "further categories %d, yield words %d, lost %d\n",
              files.size(), recipes, all.in, all.stored, all.rejected, all.moreCategories, all.yieldWords, all.lost);
}

// One import, one result: a file through the window's Import stores the same bytes as
// the importer alone stores of it. A recipe without a preparation time keeps none (the
// editor's time field once made it "  :  "), and MasterCook's "0:00" stays "0000".
TEST_F(TransferCommandsTest, WindowImportStoresWhatTheImporterAloneStores) {
  const std::string text =
      "* Exported from MasterCook *\r\n\r\n                Zero Soup\r\n\r\n"
      "Recipe By     : Ann\r\nServing Size  : 2    Preparation Time :0:00\r\nCategories    : Soups\r\n\r\n"
      "  Amount  Measure       Ingredient -- Preparation Method\r\n"
      "--------  ------------  --------------------------------\r\n"
      "   1      cup           cream -- whipped\r\n\r\nStir.\r\n\r\n"
      "                   - - - - - - - - - - - - - - - - - - \r\n\r\n"
      "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n      Title: Zero Stew\r\n"
      " Categories: Main dish\r\n      Yield: 4 servings\r\n\r\n      2 c  Carrots, sliced\r\n"
      "      \xBD ts Salt\r\n\r\nBoil.\r\n\r\nMMMMM\r\n"
      "*****Brimvale V5.0 Import File\r\nAZero Bread\r\nBBreads\r\nD1\r\nP0130\r\nFOld.\r\nH1 Cup\r\n"
      "Iflour\r\nJBake ~20 minutes.~\r\nJCool.\r\nZ.....End of recipe definition\r\n";
  const std::string path = WriteData("SAME.TXT", text);
  std::set<int32_t> seen;
  NewRecords(seen);
  HeadlessHost alone;
  ASSERT_EQ(recipe::ImportRecipes(path, alone).Accepted, 3);
  const auto headless = NewRecords(seen);

  dialogs.ExpectOpenFile(path);
  ExpectQuestions(false, false);
  Import();
  EXPECT_EQ(dialogs.Pending(), 0u);
  const auto window = NewRecords(seen);
  for (const char* name : {"Zero Soup", "Zero Stew", "Zero Bread"}) {
    ASSERT_EQ(window.count(name), 1u) << name;
    ASSERT_EQ(headless.count(name), 1u) << name;
    EXPECT_EQ(window.find(name)->second.bytes, headless.find(name)->second.bytes) << name;
  }
  std::map<std::string, storage::TRecipeRec> byName;
  for (const auto& r : AllRecipes()) byName[r.RecipeName.str()] = r;
  EXPECT_EQ(byName["Zero Soup"].PrepTime.str(), "0000");
  EXPECT_EQ(byName["Zero Stew"].PrepTime.str(), "");
  EXPECT_EQ(byName["Zero Bread"].PrepTime.str(), "0130");
}

// Meal-Master text splits an ingredient at ";" and the categories at ",": the export's
// closing message names each recipe that will not read back as it is (a recipe it holds
// as it is gets the plain count, as the export test shows).
TEST_F(TransferCommandsTest, MealMasterExportNamesTheRecipesItCannotKeep) {
  dialogs.ExpectOpenFile(WriteData("SPLIT.OUT",
                                   "*****Brimvale V5.0 Import File\r\nASugar Cake\r\nBDessert\r\nH1 Cup\r\n"
                                   "Isugar (1 3/4 ounces; 50g)\r\nKdivided\r\nJBake.\r\nZ\r\n"
                                   "*****Brimvale V5.0 Import File\r\nAQuick Loaf\r\nBBreads, Quick\r\nH2\r\n"
                                   "Icarrot; peeled\r\nJBake.\r\nZ\r\n"));
  ExpectQuestions(false, true);
  Import();
  ASSERT_EQ(storage::MarkCount, 2);
  const std::string out = folders.Data("SPLIT.MMF");
  dialogs.ExpectSaveFile(out)
      .ExpectMessage("Export all marked recipes?", DialogResult::Yes)
      .ExpectMessage("Exported 2\r2 recipes will not read back as written: Meal-Master text splits an "
                     "ingredient at \";\" and the categories at \",\":\r\"Sugar Cake\": ingredient \"sugar (1 "
                     "3/4 ounces; 50g)\"\r\"Quick Loaf\": category \"Breads, Quick\"",
                     DialogResult::OK);
  Window().Find<TMenuItem>("ExportMealMaster1")->Click();
  EXPECT_EQ(dialogs.Pending(), 0u);
  storage::MarkTable.fill(0);
  storage::MarkCount = 0;
}

// MicroCook, tagged text and .TXR files through the window's Import, with 1252 and UTF-8
// letters, long lines and parts missing: each recipe is stored with every word (a header
// text too long for its field, and what a .TXR file holds after its end line, in an
// import note that the closing message mentions), or rejected with its lines; an empty
// or binary file says so.
TEST_F(TransferCommandsTest, FreeFormFilesKeepEveryWordOrSayWhereItWent) {
  const std::string kSee = "\rSee the REJECTED.TXT file for more information.";
  const std::string longLine = "Source: " + std::string(300, 'x') + " tail";
  const struct Case {
    const char* file;
    std::string text;
    std::string closing;        // the message the import ends with ("" none)
    const char* name;           // the recipe stored ("" none)
    std::vector<std::string> lines;
    std::string note;
  } cases[] = {
      {"MICRO.TXT",
       "MicroCook Recipe Export File\r\nRecipe Name: Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e\r\nServings   : 4\r\n" + longLine +
           "\r\nIngredients:\r\n\xC2\xBD c. sugar, superfine and sifted twice through a fine sieve\r\n"
           "Preparation:\r\nBake.\r\nRecipe End\r\n",
       "", "Cr\xE8me Br\xFBl\xE9" "e", {"\xBD Cup|sugar, superfine and sifted twice|", "|through a fine sieve|"},
       longLine},
      {"TAGGED.TXT",
       "@@@@@ Caf\xE9 Walnut Cookies\r\nS:24 to 30\r\nN:crisp\r\nN:light\r\n\r\n2 cups walnuts, chopped very "
       "finely then toasted in a dry pan\r\n\r\nMix.\r\n",
       "1 import note about a stored recipe written." + kSee, "Caf\xE9 Walnut Cookies",
       {"2 Cup|walnuts|chopped very finely then toasted in a", "|dry pan|"}, "crisp light"},
      {"PIE.TXR", "Pie\r\nDesserts\r\n\r\nServings\r\nline five\r\n\r\n\r\n1\r\ncup\r\nflour\r\n-\r\nBake.\r\n"
                  "_____\r\nPie\r\n",
       "1 import note about a stored recipe written." + kSee, "Pie", {"1 Cup|flour|"}, ""},
      {"CUT.TXT", "MicroCook\r\nRecipe Name: Half A Recipe\r\nIngredients:\r\n1 egg\r\n", "", "Half A Recipe",
       {"1|egg|"}, ""},
      {"EMPTY.TXR", "", "The import file is empty: there is nothing to import.", "", {}, ""},
      {"BLANK.TXR", "\r\n\r\n", "Some recipes were rejected or unknown." + kSee, "", {}, ""},
      {"BINARY.TXT", "MicroCook\r\n" + std::string("\0\x01\xff\0", 4) + std::string(3000, '\0'),
       "Unable to open the import file: it is not a text file.", "", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const size_t before = AllRecipes().size();
    dialogs.ExpectOpenFile(WriteData(c.file, c.text));
    if (!c.text.empty() && c.text.find('\0') == std::string::npos) ExpectQuestions(false, false);
    if (!c.closing.empty()) dialogs.ExpectMessage(c.closing, DialogResult::OK);
    Import();
    EXPECT_EQ(dialogs.Pending(), 0u);
    const auto all = AllRecipes();
    if (*c.name == 0) {
      EXPECT_EQ(all.size(), before);
      continue;
    }
    ASSERT_EQ(all.size(), before + 1);
    const auto it = std::find_if(all.begin(), all.end(), [&](const auto& r) { return r.RecipeName.str() == c.name; });
    ASSERT_NE(it, all.end()) << ::testing::PrintToString(Names(all));
    EXPECT_EQ(recipe::testing::LinesOf(*it), c.lines);
    EXPECT_EQ(recipe::TrimText(recipe::testing::NoteOf(*it)), c.note);
  }
}

// UTF-8 text (characters below U+10000) as UTF-16 bytes in either order, with or without
// the byte-order mark.
std::string Utf16Of(const std::string& utf8, bool little, bool marked) {
  std::u16string units = marked ? u"\uFEFF" : u"";
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : 2;
    char16_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : (b & 0x0F);
    for (int k = 1; k <= extra; ++k) c = char16_t((c << 6) | (utf8[i + k] & 0x3F));
    units += c;
    i += 1 + extra;
  }
  std::string bytes;
  for (char16_t u : units) {
    const char low = char(u & 0xFF), high = char(u >> 8);
    bytes += little ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

// A recipe file saved as UTF-16 is read as its text, in either byte order, marked or not.
TEST_F(TransferCommandsTest, Utf16FilesAreImportedAsTheirText) {
  const std::string text =
      "MicroCook Recipe Export File\r\nRecipe Name: Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e\r\nServings   : 4\r\n"
      "Ingredients:\r\n\xC2\xBD c. sugar\r\nPreparation:\r\nBake.\r\nRecipe End\r\n";
  const struct {
    const char* file;
    bool little, marked;
  } cases[] = {{"LE.TXT", true, true}, {"BE.TXT", false, true}, {"LEBARE.TXT", true, false}, {"BEBARE.TXT", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const size_t before = AllRecipes().size();
    const std::string file = WriteData(c.file, Utf16Of(text, c.little, c.marked));
    dialogs.ExpectOpenFile(file);
    ExpectQuestions(false, false);
    Import();
    EXPECT_EQ(dialogs.Pending(), 0u);
    const auto all = AllRecipes();
    ASSERT_EQ(all.size(), before + 1);
    const auto it = std::find_if(all.begin(), all.end(), [](const auto& r) { return r.RecipeName.str() == "Cr\xE8me Br\xFBl\xE9" "e"; });
    ASSERT_NE(it, all.end()) << ::testing::PrintToString(Names(all));
    EXPECT_EQ(recipe::testing::LinesOf(*it), std::vector<std::string>{"\xBD Cup|sugar|"});
    EXPECT_EQ(ReadAll(file), Utf16Of(text, c.little, c.marked));
  }

  // A letter 1252 lacks is kept without its accent and told, as for UTF-8.
  dialogs.ExpectOpenFile(WriteData("LODZ.TXT", Utf16Of("@@@@@ \xC5\x81\xC3\xB3" "d\xC5\xBA Dumplings\r\n\r\n2 cups flour\r\n\r\nMix.\r\n",
                                                        true, true)));
  ExpectQuestions(false, false);
  dialogs.ExpectMessage("1 import note about a stored recipe written.\rSee the REJECTED.TXT file for more information."
                        "\r1 recipe lost characters that Windows-1252 cannot hold (letters kept without their accents, "
                        "other characters as \"?\"; see REJECTED.TXT):\r\"L\xF3" "dz Dumplings\"",
                        DialogResult::OK);
  Import();
  const auto all = AllRecipes();
  EXPECT_NE(std::find_if(all.begin(), all.end(), [](const auto& r) { return r.RecipeName.str() == "L\xF3" "dz Dumplings"; }),
            all.end())
      << ::testing::PrintToString(Names(all));
}

// Fields longer than the record holds, in each format the program writes or reads most:
// the recipe keeps what fits and the whole text is said in an import note.
TEST_F(TransferCommandsTest, TextLongerThanItsFieldIsCutAndSaid) {
  const std::string title = std::string(100, 't') + " " + std::string(99, 'u');
  const std::string name = "Flour " + std::string(60, 'f'), prep = "sifted " + std::string(50, 's');
  const std::string file = WriteData(
      "LONG.TXT",
      "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n      Title: " + title +
          "\r\n Categories: Soups\r\n      Yield: 9999 servings\r\n\r\n      2    Carrots\r\n\r\nBoil.\r\nMMMMM\r\n"
          "*****Brimvale V5.0 Import File\r\nAOwn Soup\r\nBSoups\r\nD4\r\nH2 Cups\r\nI" + name + "\r\nK" + prep +
          "\r\nJStir.\r\nZ.....End of recipe definition\r\n");
  dialogs.ExpectOpenFile(file);
  ExpectQuestions(false, false);
  dialogs.ExpectMessage("4 import notes about stored recipes written.\rSee the REJECTED.TXT file for more "
                        "information.",
                        DialogResult::OK);
  Import();
  EXPECT_EQ(dialogs.Pending(), 0u);
  std::map<std::string, storage::TRecipeRec> byName;
  for (const auto& r : AllRecipes()) byName[r.RecipeName.str()] = r;
  const std::string cutTitle = "T" + std::string(69, 't');
  ASSERT_EQ(byName.count(cutTitle), 1u);
  EXPECT_EQ(byName[cutTitle].Servings.str(), "999");
  ASSERT_EQ(byName.count("Own Soup"), 1u);
  EXPECT_EQ(recipe::testing::LinesOf(byName["Own Soup"]),
            std::vector<std::string>{"2 Cups|" + name.substr(0, 40) + "|" + prep.substr(0, 40)});
  const std::string rejected = ReadAll(folders.Data("REJECTED.TXT"));
  for (const std::string& whole : {"Title cut to 70 characters: \"T" + std::string(99, 't') + " U" + std::string(98, 'u') + "\"",
                                   std::string("Servings cut to 3 characters: \"9999\""),
                                   "Ingredient cut to 40 characters: \"" + name + "\"",
                                   "Preparation cut to 40 characters: \"" + prep + "\""})
    EXPECT_NE(rejected.find("- - - - Brimvale Import Note -> " + whole + "\r\n"), std::string::npos) << whole;
}

// Text that quotes a format's marker line stays text: the recipe exported in either
// format comes back whole, as one recipe.
TEST_F(TransferCommandsTest, MarkerTextInsideARecipeSurvivesExportAndImport) {
  const std::string directions =
      "Step one.\r\n-----\r\nMMMMM\r\n*****Brimvale V5.0 Import File\r\nRecipe Management System\r\n"
      "Z.....End of recipe definition\r\n@@@@@\r\nStep two.";
  const storage::TRecipeRec quoted = recipe::testing::Recipe("Quoting Soup", "Soups", "Carrots",
                                                             {{"1 cup", "Flour", "sifted"}}, "*****Brimvale", directions);
  for (const bool mealMaster : {false, true}) {
    SCOPED_TRACE(mealMaster ? "Meal-Master" : "own file");
    const std::string out = folders.Data(mealMaster ? "QUOTE.MMF" : "QUOTE.OUT");
    recipe::RecipeExportFile file;
    ASSERT_TRUE(file.Open(out, false));
    mealMaster ? file.ExportMealMaster(quoted) : file.ExportOwnFile(quoted);
    ASSERT_TRUE(file.Close());
    const size_t before = AllRecipes().size();
    dialogs.ExpectOpenFile(out);
    ExpectQuestions(false, false);
    Import();
    EXPECT_EQ(dialogs.Pending(), 0u);
    std::vector<storage::TRecipeRec> added;
    for (const auto& r : AllRecipes())
      if (r.RecipeName.str() == "Quoting Soup") added.push_back(r);
    EXPECT_EQ(AllRecipes().size(), before + 1);
    ASSERT_EQ(added.size(), mealMaster ? 2u : 1u);
    for (const auto& r : added)
      EXPECT_EQ(recipe::testing::Words(recipe::testing::DirectionsOf(r)), recipe::testing::Words(directions));
  }
}

TEST_F(TransferCommandsTest, FilesThatCannotBeImportedAreRefusedWithTheirMessage) {
  constexpr const char* kAskRename =
      "You must rename REJECTED.TXT in order to import it.\rWould you like to rename it now?";
  constexpr const char* kNoFormat = "No recognizable recipe formats in the import file.";
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::pair<std::string, DialogResult>> messages;
  } cases[] = {
      {"REJECTED.TXT", "- - - - Brimvale Import Error -> x\r\n", {{kAskRename, DialogResult::No}}},
      {"REJECTED.TXT", "- - - - Brimvale Import Error -> x\r\n",
       {{kAskRename, DialogResult::Yes}, {"Rename successful.", DialogResult::OK}}},
      // The renamed file is there already: nothing is replaced.
      {"rejected.txt", "again\r\n",
       {{kAskRename, DialogResult::Yes},
        {"Unable to rename, try renaming outside of\rBrimvale and then re-importing.", DialogResult::OK}}},
      {"NOEXTENSION", testing::MealMasterRecipe("Soup"),
       {{"Please enter a full filename (with an extension).", DialogResult::OK}}},
      {"PLAIN.TXT", "a shopping note\r\nand nothing else\r\n", {{kNoFormat, DialogResult::OK}}},
      {"JUNK.BIN", std::string("\0\xff\x01", 3) + std::string(1 << 20, '\x90'), {{kNoFormat, DialogResult::OK}}},
      // A marker past the first 255 characters of a line does not count.
      {"HUGE.TXT", std::string(4 << 20, 'x') + "MEAL-MASTER\r\n", {{kNoFormat, DialogResult::OK}}},
      // Binary junk behind a marker: the importer refuses it before anything is stored.
      {"MARKED.BIN", "MEAL-MASTER\r\n" + std::string("\0\0\0\xff", 4) + std::string(5000, '\0'),
       {{"Unable to open the import file: it is not a text file.", DialogResult::OK}}},
  };
  for (const Case& c : cases) {
    dialogs.ExpectOpenFile(WriteData(c.name, c.text));
    for (const auto& [text, answer] : c.messages) dialogs.ExpectMessage(text, answer);
    Import();
    EXPECT_EQ(dialogs.Pending(), 0u) << c.name;
  }
  EXPECT_EQ(ReadAll(folders.Data("REJECTED.REJ")), "- - - - Brimvale Import Error -> x\r\n");
  EXPECT_EQ(ReadAll(folders.Data("rejected.txt")), "again\r\n");
  EXPECT_EQ(AllRecipes().size(), 3u);
  EXPECT_EQ(duplicateChecks, 0);
}

TEST_F(TransferCommandsTest, ExportWritesMarkedOrCurrentRecipesOverwritingOrAppending) {
  TBrowser& w = Window();
  auto* dialog = w.Find<TSaveDialog>("Exportfile");
  EXPECT_EQ(dialog->FileName, "EXPORT");
  EXPECT_EQ(dialog->DefaultExt, "OUT");
  const std::vector<storage::TRecipeRec> stored = AllRecipes();
  auto refOf = [](const storage::TRecipeRec& r) {
    int32_t ref = 0;
    storage::BTFindKey(storage::CookbookFileBlock, 1, ref, storage::BuildBrowserKey(r, 1));
    return ref;
  };
  auto written = [&](const std::vector<storage::TRecipeRec>& recipes, bool mealMaster) {
    const std::string name = folders.Data("WANT.OUT");
    recipe::RecipeExportFile file;
    EXPECT_TRUE(file.Open(name, false));
    for (const auto& r : recipes) mealMaster ? file.ExportMealMaster(r) : file.ExportOwnFile(r);
    EXPECT_TRUE(file.Close());
    return ReadAll(name);
  };
  storage::MarkTable.fill(0);
  storage::MarkTable[0] = refOf(stored[2]);
  storage::MarkTable[1] = refOf(stored[0]);
  storage::MarkCount = 2;
  const std::string out = folders.Data("EXPORT.OUT");

  dialogs.ExpectSaveFile(out)
      .ExpectMessage("Export all marked recipes?", DialogResult::Yes)
      .ExpectMessage("Exported 2", DialogResult::OK);
  PressKey('E', ssCtrl);
  EXPECT_EQ(ReadAll(out), written({stored[2], stored[0]}, false));

  // No appends the highlighted recipe.
  const storage::TRecipeRec current = CurrentRecipe();
  dialogs.ExpectSaveFile(out)
      .ExpectMessage("Overwrite existing file? (No will append)", DialogResult::No)
      .ExpectMessage("Export all marked recipes?", DialogResult::No)
      .ExpectMessage("Export current recipe?", DialogResult::Yes)
      .ExpectMessage("Exported 1", DialogResult::OK);
  Click(w.Find<TSpeedButton>("SpeedButton5"));
  EXPECT_EQ(ReadAll(out), written({stored[2], stored[0], current}, false));

  // Meal-Master, overwriting.
  dialogs.ExpectSaveFile(out)
      .ExpectMessage("Overwrite existing file? (No will append)", DialogResult::Yes)
      .ExpectMessage("Export all marked recipes?", DialogResult::No)
      .ExpectMessage("Export current recipe?", DialogResult::Yes)
      .ExpectMessage("Exported 1", DialogResult::OK);
  w.Find<TMenuItem>("ExportMealMaster1")->Click();
  EXPECT_EQ(ReadAll(out), written({current}, true));

  // Cancel leaves the file; a file that cannot be made is said.
  dialogs.ExpectSaveFile(out).ExpectMessage("Overwrite existing file? (No will append)", DialogResult::Cancel);
  PressKey('E', ssCtrl);
  EXPECT_EQ(ReadAll(out), written({current}, true));
  dialogs.ExpectSaveFile(folders.Data("NO/SUCH/FOLDER.OUT")).ExpectMessage("Unable to open export file!", DialogResult::OK);
  PressKey('E', ssCtrl);
  dialogs.ExpectSaveFile(std::nullopt);
  PressKey('E', ssCtrl);
  EXPECT_EQ(dialogs.Pending(), 0u);
  storage::MarkTable.fill(0);
  storage::MarkCount = 0;

  // The exported file imports again: same recipes, now twice each.
  dialogs.ExpectSaveFile(out)
      .ExpectMessage("Overwrite existing file? (No will append)", DialogResult::Yes)
      .ExpectMessage("Export current recipe?", DialogResult::Yes)
      .ExpectMessage("Exported 1", DialogResult::OK);
  PressKey('E', ssCtrl);
  dialogs.ExpectOpenFile(out);
  ExpectQuestions(false, false);
  PressKey('I', ssCtrl);
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_EQ(AllRecipes().size(), 4u);
}

TEST_F(TransferCommandsTest, MailFileIsOverwrittenByEachExportForMail) {
  TMailerLink link(nullptr, &Window());
  const std::string mailFile = platform::DataDir() + "email.txt";
  link.ExportForMail(mail::TMailRecipes::All, mail::TMailFormat::Brimvale);
  const std::string first = ReadAll(mailFile);
  storage::CurRecipe = AllRecipes()[1];
  link.ExportForMail(mail::TMailRecipes::Current, mail::TMailFormat::MealMaster);
  const std::string second = ReadAll(mailFile);
  recipe::RecipeExportFile want;
  ASSERT_TRUE(want.Open(folders.Data("WANT.TXT"), false));
  want.ExportMealMaster(AllRecipes()[1]);
  ASSERT_TRUE(want.Close());
  EXPECT_GT(first.size(), second.size());
  EXPECT_EQ(second, ReadAll(folders.Data("WANT.TXT")));
}

}  // namespace
}  // namespace app

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;

class ImportIntoEmptyBookTest : public testing::SearchProgramTest {};

// A new cookbook has no recipe to go back to: the list starts at the first one imported.
// The window's own duplicate check follows the import.
TEST_F(ImportIntoEmptyBookTest, TheListShowsTheImportedRecipes) {
  StartWith({}, "EMPTY.RWZ");
  TBrowser& w = *program->Browser;
  std::string text;
  for (const char* title : {"Beet Soup", "Apple Soup"}) text += testing::MealMasterRecipe(title);
  const std::string file = folders.Data("TWO.MMF");
  std::ofstream(file, std::ios::binary) << text;
  dialogs.ExpectOpenFile(file)
      .ExpectMessage(kAskPreview, DialogResult::No)
      .ExpectMessage(kAskMixedCase, DialogResult::No)
      .ExpectMessage(kAskReformat, DialogResult::No)
      .ExpectMessage(kAskMark, DialogResult::No)
      .ExpectMessage("Check for and delete duplicate recipes?", DialogResult::No);
  PressKey('I', ssCtrl);
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_EQ(dialogs.Failures(), std::vector<std::string>{});
  EXPECT_EQ(w.Panel3->Caption(), "Recipes: 2");
  EXPECT_EQ(CurrentRecipe().RecipeName.str(), "Apple Soup");
  EXPECT_TRUE(storage::BookChanged);

  // An error raised by what runs after the import still leaves the list showing what was
  // stored, and the window's commands and its close back on.
  w.Find<TMenuItem>("CheckforDuplicateRecipes1")->OnClick = [](TObject*) { throw std::runtime_error("stopped"); };
  const std::string third = folders.Data("THIRD.MMF");
  std::ofstream(third, std::ios::binary) << testing::MealMasterRecipe("Corn Soup");
  dialogs.ExpectOpenFile(third)
      .ExpectMessage(kAskPreview, DialogResult::No)
      .ExpectMessage(kAskMixedCase, DialogResult::No)
      .ExpectMessage(kAskReformat, DialogResult::No)
      .ExpectMessage(kAskMark, DialogResult::No);
  EXPECT_THROW(w.Find<TMenuItem>("Import1")->Click(), std::runtime_error);
  EXPECT_EQ(w.Panel3->Caption(), "Recipes: 3");
  EXPECT_TRUE(w.Find<TMenuItem>("Exit1")->Enabled());
  EXPECT_TRUE(w.Find<TMenuItem>("Import1")->Enabled());
  EXPECT_FALSE(w.FilterOff->Visible());
  EXPECT_EQ(w.FilterOff->Caption(), "Turn Filter &Off");
}

// Imported recipes are found by the search across cookbooks as by Find: the name Find was
// given stays in the criteria, and the search lists every recipe whose name holds it.
TEST_F(TransferCommandsTest, ImportedRecipesAreFoundAcrossCookbooks) {
  const std::string source = recipe::testing::SharedData("recipes/mealmaster/0222-1.TXT");
  if (source.empty()) GTEST_SKIP() << "shared test data missing (recipes/mealmaster)";
  TBrowser& w = Window();
  dialogs.ExpectOpenFile(source);
  ExpectQuestions(false, false);
  dialogs.ExpectInput("1) Across then Down, 2) Down then Across?", "2");
  Import();
  ASSERT_EQ(dialogs.Pending(), 0u);
  WhenIdle([&] {
    program->EditDlg->editname->SetCaption("Mix");
    Click(program->EditDlg->OKBtn);
  });
  w.Find<TMenuItem>("Search1")->Click();
  PressKey(VK_F1 + 2);  // F3
  bool criteriaSeen = false;
  WhenIdle([&] {
    auto* dialog = dynamic_cast<Tcookbooksearch*>(Screen().ActiveForm());
    ASSERT_NE(dialog, nullptr);
    WhenIdle([&] {
      EXPECT_EQ(program->EditDlg->editname->Caption(), "Mix");
      criteriaSeen = true;
      Click(program->EditDlg->OKBtn);
    });
    Click(dialog->OKBtn);
  });
  w.Find<TMenuItem>("CookbookSearch1")->Click();
  ASSERT_TRUE(criteriaSeen);
  std::ifstream in(folders.Data("results.txt"), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("SEARCH.RWZ -> Bacon-Flavored Dip Mix\r\n"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("SEARCH.RWZ -> Basic Cake Mix\r\n"), std::string::npos) << text.str();
}

}  // namespace
}  // namespace app
