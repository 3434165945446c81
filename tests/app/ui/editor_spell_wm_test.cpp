// The recipe editor's spelling dialog on the desktop under a window manager (test
// app_spell_wm), with the dictionary the build makes: clicks and keys through the X server
// (xdotool) into the dialog, and into the editor's memo while the dialog asks about a word.
// Offscreen, where no X server types, the tests skip.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/editdlg.h"
#include "app/ui/program.h"
#include "app/ui/program_areas.h"
#include "app/ui/program_spell.h"
#include "app/ui/small_dialogs.h"
#include "platform/testing/ui_testing.h"
#include "spell/ui/ovc_spell_dlg.h"
#include "storage/cookbook/recipe_record.h"
#include "tests/app/app_folders.h"
#include "tests/platform/ui/xdotool_input.h"
#include "tests/spell/ui/spell_ui_support.h"
#include "tests/spell/ui/spell_x_answers.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;
using namespace spell_ui_test;
using spell::TAbsSpellDialog;

class EditorSpellWm : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = MissingForSpellUnderX("app_spell_wm"); !missing.empty()) GTEST_SKIP() << missing;
    std::filesystem::copy_file(spell_test::BuiltDictionary(), folders.Data("VELLDICT.DCT"));
    program = std::make_unique<Program>();
    program->EditDlg = std::make_unique<Teditdlg>(nullptr);
    program->MsgBox = std::make_unique<Tmsgbox>(nullptr);
    CreateSpellForms(*program);
    editor = program->EditDlg.get();
    editor->SetCapitalizeWords(false);
    storage::CurRecipe = storage::TRecipeRec{};
    storage::CurRecipe.PrepLen = 1;
    storage::CurRecipe.Directions[0] = storage::kDirectionsEnd;
    RecipeToEditor();
  }
  void TearDown() override {
    program.reset();
    ProcessPending();
  }
  spell::TOvcSpellDlg& Component() { return *EditorSpellCheck(); }
  // Shows the editor modally and runs `work` once it is active on the desktop; the editor
  // then ends with Cancel.
  void Run(const std::function<void()>& work) {
    bool reached = false;
    WhenModalShown([this](TForm& f) { return &f == editor; },
                   [&](TForm&) {
                     ActivateOnDesktop(*editor);
                     work();
                     reached = true;
                     editor->ModalResult = mrCancel;
                   });
    editor->ShowModal();
    EXPECT_TRUE(reached);
  }

  testing::AppFolders folders;
  std::unique_ptr<Program> program;
  Teditdlg* editor = nullptr;
};

// While the dialog asks about "onoin", the person clicks into the preparation memo, goes to
// its start with Ctrl+Home and types there, or deletes its first word, then types "onion"
// in Replace With and clicks Replace: "onoin" itself becomes "onion".
TEST_F(EditorSpellWm, ReplaceGoesToTheWordAfterAnEditInTheMemo) {
  const std::string text = "Melt the buter in a pan. Add the onoin and cook untill soft.";
  struct Case {
    std::vector<std::string> keys;
    std::string typed;
    std::string result;
  };
  const Case cases[] = {
      {{"ctrl+Home"}, "XYZ ", "XYZ Melt the buter in a pan. Add the onion and cook untill soft."},
      {{"ctrl+Home", "ctrl+shift+Right", "Delete"}, "", "the buter in a pan. Add the onion and cook untill soft."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    editor->editpreparation->SetText(text);
    editor->editpreparation->SetModified(false);
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Preparations spell check complete.", DialogResult::OK);
    Run([&] {
      DialogScript script(Component());
      script.Then("buter", XSkipOnce);
      script.Then("onoin", [&](TAbsSpellDialog& d) {
        ClickBeside(editor->editpreparation, d);
        ASSERT_TRUE(RunLoopUntil([&] { return editor->editpreparation->Focused(); }, kX11EventsMs))
            << "the memo took no focus";
        Keys(c.keys);
        if (!c.typed.empty()) Type(c.typed);
        XReplace("onion")(d);
      });
      script.Then("untill", XSkipOnce);
      Click(editor->spellcheckprep);
      EXPECT_EQ(script.Pending(), 0u);
    });
    EXPECT_EQ(editor->editpreparation->Text(), c.result);
    EXPECT_EQ(dialogs.Pending(), 0u);
  }
}

// At "Not found: Onoin" with Replace With focused, Alt+W (to Replace With) leaves the
// suggestions as they are, and so does the letter of Alt+A (Add): xdotool lets go of Alt
// before the letter, as a quick hand does. Letters typed plainly list the words they
// begin.
TEST_F(EditorSpellWm, AltLettersInReplaceWithLeaveTheSuggestionsAlone) {
  editor->editpreparation->SetText("Add the Onoin and stir untill smooth.");
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("Add \"Onoin\" to dictionary?", DialogResult::No);
  dialogs.ExpectMessage("Preparations spell check complete.", DialogResult::OK);
  Run([&] {
    DialogScript script(Component());
    script.Then("Onoin", [&](TAbsSpellDialog& d) {
      ASSERT_TRUE(WaitForPlacement(d.Widget()));
      ASSERT_TRUE(RunLoopUntil([&] { return Active(d) && d.edtReplace->Focused(); }, kX11EventsMs))
          << "Replace With has no focus";
      const std::vector<std::string> suggested = d.SuggestionList();
      ASSERT_FALSE(suggested.empty());
      Keys({"alt+w"});
      EXPECT_EQ(d.SuggestionList(), suggested);
      EXPECT_TRUE(d.edtReplace->Focused());
      Keys({"End", "shift+Home", "BackSpace"});
      Type("oni");
      const std::vector<std::string> begun = d.SuggestionList();
      EXPECT_FALSE(begun.empty());
      for (const std::string& word : begun) EXPECT_EQ(word.substr(0, 3), "oni");
      Keys({"alt+a"});
    });
    script.Then("untill", [&](TAbsSpellDialog& d) {
      EXPECT_EQ(d.SuggestionList(), Component().Checker().Dictionary()->Suggest("untill", Component().Suggestions()));
      XSkipOnce(d);
    });
    Click(editor->spellcheckprep);
    EXPECT_EQ(script.Pending(), 0u);
  });
  EXPECT_EQ(dialogs.Pending(), 0u);
}

}  // namespace
}  // namespace app
