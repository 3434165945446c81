// A walk through the spelling dialog of the started program under a window manager (test
// app_spell_wm), as a person checks recipes: one stored in lower case, one in capitals and
// one imported from a Meal-Master file, each opened from the main window, checked whole or
// its preparation text only, the dialog answered by clicks and keys through the X server
// (Replace, Skip Once, Skip Always, Add, and edits typed into the memo while the dialog
// asks), then stored with OK. After every stored check the cookbook is read back: the
// record of each recipe and every key of the three indexes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/editor_lines.h"
#include "app/settings.h"
#include "app/ui/browser.h"
#include "app/ui/editdlg.h"
#include "app/ui/program_spell.h"
#include "recipe/recipe_text.h"
#include "spell/ui/ovc_spell_dlg.h"
#include "tests/app/ui/import_questions.h"
#include "tests/app/ui/search_program.h"
#include "tests/platform/ui/xdotool_input.h"
#include "tests/spell/ui/spell_ui_support.h"
#include "tests/spell/ui/spell_x_answers.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;
using namespace spell_ui_test;
using spell::TAbsSpellDialog;
using storage::TRecipeRec;

using testing::kAskMark;
using testing::kAskMixedCase;
using testing::kAskPreview;
using testing::kAskReformat;
constexpr const char* kRecipeDone = "Recipe spell check complete.";
constexpr const char* kPreparationDone = "Preparations spell check complete.";

// A recipe in the form of another program: Meal-Master.
constexpr const char* kMealMaster =
    "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n"
    "\r\n"
    "      Title: Garlik Bread\r\n"
    " Categories: Breads\r\n"
    "      Yield: 4 servings\r\n"
    "\r\n"
    "      1       Loaf bread\r\n"
    "      4    tb Buter; softend\r\n"
    "      2       Garlik cloves; minced\r\n"
    "\r\n"
    "  Mix the buter and garlik. Spread on the bread and bake untill golden.\r\n"
    "\r\n"
    "MMMMM\r\n";

void SkipAlways(TAbsSpellDialog& d) { ClickMiddle(d.btnSkipAlways); }

// Every text of a recipe that a check may touch or must leave, one per line.
std::string Texts(const TRecipeRec& r) {
  std::string s = r.RecipeName.str() + "\n" + r.Category.str() + "\n" + r.MainIng.str() + "\n" + r.Servings.str() +
                  "\n" + r.Yield.str() + "\n" + r.ReCalc.str() + "\n" + r.PrepTime.str() + "\nnote: " +
                  recipe::NoteText(r) + "\n";
  for (int i = 0; i < storage::CountIngredientLines(r); ++i)
    s += r.OrigQty[i].str() + "|" + r.IngName[i].str() + "|" + r.Preparation[i].str() + "|" + r.NutriLink[i].str() +
         "\n";
  return s + "directions: " + recipe::DirectionsText(r);
}

class SpellWalkWm : public testing::SearchProgramTest {
 protected:
  void SetUp() override {
    if (const std::string missing = MissingForSpellUnderX("app_spell_wm"); !missing.empty()) GTEST_SKIP() << missing;
    SearchProgramTest::SetUp();
    std::filesystem::copy_file(spell_test::BuiltDictionary(), folders.Data("VELLDICT.DCT"));
    TRecipeRec lower = storage::testing::MakeRecipe("omega soop", "soup", "ham", 2, "a famly favorite",
                                                    "melt the buter. add the onoin and cook untill soft.");
    lower.IngName[0] = "buter";
    lower.Preparation[0] = "softend";
    TRecipeRec upper = storage::testing::MakeRecipe("BEEF STOO", "MAIN DISH", "BEEF", 2, "FROM MY MOTHER",
                                                    "BROWN THE BEEF. ADD THE ONOINS AND SIMMER UNTILL TENDER.");
    Options.CapWord = false;
    StartWith({lower, upper}, "WALK.RWZ");
    editdlg->SetCapitalizeWords(false);
    ImportMealMaster();
    for (const TRecipeRec& r : AllRecipes()) stored.push_back(r);
    ASSERT_EQ(stored.size(), 3u);
    ReadBack();
  }
  void TearDown() override {
    if (!IsSkipped()) {
      std::cout << "[ walk ] checks " << checks << ", records read back " << recordsRead << ", keys read back "
                << keysRead << ", differences " << differences << "\n";
    }
    SearchProgramTest::TearDown();
  }
  void ImportMealMaster() {
    const std::string path = folders.Data("GARLIC.MMF");
    std::ofstream(path, std::ios::binary) << kMealMaster;
    dialogs.ExpectOpenFile(path)
        .ExpectMessage(kAskPreview, DialogResult::No)
        .ExpectMessage(kAskMixedCase, DialogResult::No)
        .ExpectMessage(kAskReformat, DialogResult::No)
        .ExpectMessage(kAskMark, DialogResult::No);
    program->Browser->Find<TMenuItem>("CheckforDuplicateRecipes1")->OnClick = [](TObject*) {};
    program->Browser->Find<TMenuItem>("Import1")->Click();
    ASSERT_EQ(dialogs.Pending(), 0u);
  }
  // The stored recipe named `name` (its index in `stored`).
  size_t Stored(const std::string& name) const {
    for (size_t i = 0; i < stored.size(); ++i)
      if (stored[i].RecipeName.str() == name) return i;
    ADD_FAILURE() << "no stored recipe " << name;
    return 0;
  }
  // Highlights `name` in the main window and checks it in the editor: `spell` starts the
  // check (the Spelling button or Spell Check Preparation), `script` answers it; OK stores.
  void Check(const std::string& name, TButton* Teditdlg::*spell, const std::function<void(DialogScript&)>& script,
             const char* done) {
    for (const storage::testing::KeyedRecipe& k : storage::testing::ReadByFirstKey(storage::CookbookFileBlock)) {
      if (k.Recipe.RecipeName.str() == name)
        program->Browser->FvcBrowser1->GoToKey(storage::BuildBrowserKey(k.Recipe, 1), k.Ref);
    }
    ProcessPending();
    ASSERT_EQ(CurrentRecipe().RecipeName.str(), name);
    dialogs.ExpectMessage(done, DialogResult::OK);
    bool reached = false;
    WhenModalShown([](TForm& f) { return &f == editdlg; },
                   [&](TForm&) {
                     Teditdlg& e = *editdlg;
                     ActivateOnDesktop(e);
                     DialogScript answers(*EditorSpellCheck());
                     script(answers);
                     Click(e.*spell);
                     EXPECT_EQ(answers.Pending(), 0u) << name;
                     ++checks;
                     ClickMiddle(e.OKBtn);
                     if (e.Visible() && e.ModalResult == mrNone) e.ModalResult = mrCancel;
                     reached = true;
                   });
    program->Browser->Find<TMenuItem>("E1")->Click();
    EXPECT_TRUE(reached);
    EXPECT_EQ(dialogs.Pending(), 0u) << name;
  }
  // Reads every recipe and every key back and compares them with `stored`.
  void ReadBack() {
    const std::string keys = storage::testing::CheckKeysMatchRecords(storage::CookbookFileBlock);
    EXPECT_EQ(keys, "");
    differences += !keys.empty();
    keysRead += 3 * stored.size();
    const std::vector<TRecipeRec> now = AllRecipes();
    EXPECT_EQ(now.size(), stored.size());
    for (const TRecipeRec& r : now) {
      ++recordsRead;
      TRecipeRec& before = stored[Stored(r.RecipeName.str())];
      const std::string want = Texts(before);
      EXPECT_EQ(Texts(r), want);
      differences += Texts(r) != want;
    }
  }
  void SetDirections(TRecipeRec& r, const std::string& text) {
    r.Directions = {};
    std::copy(text.begin(), text.end(), r.Directions.begin());
    r.Directions[text.size()] = storage::kDirectionsEnd;
    r.PrepLen = static_cast<uint16_t>(text.size() + 1);
  }
  void SetNote(TRecipeRec& r, const std::string& text) {
    r.Note = {};
    std::copy(text.begin(), text.end(), r.Note.begin());
    r.NoteLen = static_cast<uint16_t>(text.size() + 1);
  }

  std::vector<TRecipeRec> stored;
  int checks = 0;
  size_t recordsRead = 0, keysRead = 0;
  int differences = 0;
};

TEST_F(SpellWalkWm, RecipesCheckedThroughTheDialogAreStoredAsAnswered) {
  // Lower case, the whole recipe: replacements in the name, the notes, an ingredient line
  // and the memo, a word skipped always, and a sentence typed at the memo's end while the
  // dialog asks about "onoin".
  Check("omega soop", &Teditdlg::SpellBtn,
        [&](DialogScript& s) {
          s.Then("soop", XReplace("soup"));
          s.Then("famly", XReplace("family"));
          s.Then("buter", XReplace("butter"));
          s.Then("softend", SkipAlways);
          s.Then("buter", XReplace("butter"));
          s.Then("onoin", [&](TAbsSpellDialog& d) {
            TMemo* memo = editdlg->PreparationMemo();
            ClickBeside(memo, d);
            ASSERT_TRUE(RunLoopUntil([&] { return memo->Focused(); }, kX11EventsMs));
            Keys({"ctrl+End"});
            Type(" Serve hot.");
            XReplace("onion")(d);
          });
          s.Then("untill", XSkipOnce);
        },
        kRecipeDone);
  {
    TRecipeRec& r = stored[Stored("omega soop")];
    r.RecipeName = "omega soup";
    SetNote(r, "a family favorite");
    r.IngName[0] = "butter";
    SetDirections(r, "melt the butter. add the onion and cook untill soft. Serve hot.");
  }
  ReadBack();

  // Capitals, the preparation text only: the first word deleted in the memo while the
  // dialog asks about "ONOINS", and "UNTILL" added to the user dictionary.
  dialogs.ExpectMessage("Add \"UNTILL\" to dictionary?", DialogResult::Yes);
  Check("BEEF STOO", &Teditdlg::spellcheckprep,
        [&](DialogScript& s) {
          s.Then("ONOINS", [&](TAbsSpellDialog& d) {
            TMemo* memo = editdlg->PreparationMemo();
            ClickBeside(memo, d);
            ASSERT_TRUE(RunLoopUntil([&] { return memo->Focused(); }, kX11EventsMs));
            Keys({"ctrl+Home", "ctrl+shift+Right", "Delete"});
            XReplace("ONIONS")(d);
          });
          s.Then("UNTILL", XAdd);
        },
        kPreparationDone);
  SetDirections(stored[Stored("BEEF STOO")], "THE BEEF. ADD THE ONIONS AND SIMMER UNTILL TENDER.");
  ReadBack();

  // The same recipe whole: only the name is asked about now ("UNTILL" was added); the
  // name's key changes.
  Check("BEEF STOO", &Teditdlg::SpellBtn, [&](DialogScript& s) { s.Then("STOO", XReplace("STEW")); }, kRecipeDone);
  stored[Stored("BEEF STOO")].RecipeName = "BEEF STEW";
  ReadBack();

  // The imported recipe whole: "softend" stays skipped always, "untill" is in the user
  // dictionary now.
  Check("Garlik Bread", &Teditdlg::SpellBtn,
        [&](DialogScript& s) {
          s.Then("Garlik", XReplace("Garlic"));
          s.Then("Buter", XReplace("Butter"));
          s.Then("Garlik", XReplace("Garlic"));
          s.Then("buter", XReplace("butter"));
          s.Then("garlik", XReplace("garlic"));
        },
        kRecipeDone);
  {
    TRecipeRec& r = stored[Stored("Garlik Bread")];
    r.RecipeName = "Garlic Bread";
    for (int i = 0; i < storage::CountIngredientLines(r); ++i) {
      std::string name = r.IngName[i].str();
      for (auto [from, to] : {std::pair{"Buter", "Butter"}, std::pair{"Garlik", "Garlic"}})
        if (const size_t at = name.find(from); at != std::string::npos) name.replace(at, std::string(from).size(), to);
      r.IngName[i] = name;
    }
    std::string directions = recipe::DirectionsText(r);
    for (auto [from, to] : {std::pair{"buter", "butter"}, std::pair{"garlik", "garlic"}})
      directions.replace(directions.find(from), std::string(from).size(), to);
    SetDirections(r, directions);
  }
  ReadBack();
  EXPECT_EQ(checks, 4);
}

}  // namespace
}  // namespace app
