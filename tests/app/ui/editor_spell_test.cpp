// Spell checking reached from the recipe editor on the real form, with the dictionary the
// build makes: each dialog style changing, changing all, skipping and adding words in the
// name, the main ingredient, the notes, the ingredient lines and the preparation text,
// the auto-correct list, and the suggestions shown for real kitchen misspellings.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/editor_lines.h"
#include "app/ui/editdlg.h"
#include "app/ui/program.h"
#include "app/ui/program_areas.h"
#include "app/ui/program_spell.h"
#include "app/ui/small_dialogs.h"
#include "controls/ui/picture_field.h"
#include "platform/testing/ui_testing.h"
#include "spell/dictionary.h"
#include "spell/ui/ovc_spell_dlg.h"
#include "storage/cookbook/recipe_record.h"
#include "tests/app/app_folders.h"
#include "tests/spell/ui/spell_ui_support.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;
using namespace spell_ui_test;
using spell::TAbsSpellDialog;

// Each test gets its own data folder holding a copy of the built dictionary, plus a Program with
// the editor, the message box and the spelling forms. Tests on one fixture share the globals
// `storage::CurRecipe`, `EditIngName` and `EditPrep`, so `Start` has to reset them.
class EditorSpellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string built = spell_test::BuiltDictionary();
    // Skipping returns before the copy and `Start`, so `program` stays empty and `TearDown`'s
    // reset has nothing to free.
    if (built.empty()) GTEST_SKIP() << "the build made no VELLDICT.DCT (no word list installed)";
    // The spelling code looks for VELLDICT.DCT in the data folder;
    // `MissingDictionaryStopsBeforeChecking` removes this copy to get the "Unable to locate" path.
    std::filesystem::copy_file(built, folders.Data("VELLDICT.DCT"));
    Start();
  }
  void TearDown() override {
    // The forms are destroyed first, then the loop runs so that events they left queued are
    // handled before the next test or the next `Start`.
    program.reset();
    ProcessPending();
  }
  // Program start: the editor and the message box, then the spelling forms.
  void Start() {
    program = std::make_unique<Program>();
    program->EditDlg = std::make_unique<Teditdlg>(nullptr);
    program->MsgBox = std::make_unique<Tmsgbox>(nullptr);
    CreateSpellForms(*program);
    form = program->EditDlg.get();
    // The current recipe is a global, so it is emptied to keep one test's recipe out of the next.
    // It gets one directions entry holding only the end marker, and `RecipeToEditor` then fills
    // the form from it, leaving every field blank.
    storage::CurRecipe = storage::TRecipeRec{};
    storage::CurRecipe.PrepLen = 1;
    storage::CurRecipe.Directions[0] = storage::kDirectionsEnd;
    RecipeToEditor();
    form->Show();
    ProcessPending();
  }
  // This drops the whole program but keeps `folders`, so files the check wrote (USERDCT.DIC) are
  // still there for the next `Start`, while lists held by the spelling component start empty.
  void Restart() {
    program.reset();
    ProcessPending();
  }
  // The editor's "Spell" button.
  void PressSpell() { Click(form->Find<TControl>("SpeedButton12")); }
  // `EditorSpellCheck()` is dereferenced unchecked; `CreateSpellForms` in `Start` must have run
  // first.
  spell::TOvcSpellDlg& Component() { return *EditorSpellCheck(); }

  testing::AppFolders folders;
  std::unique_ptr<Program> program;
  Teditdlg* form = nullptr;
};

// Styles whose dialog has no Change All button (`btnChangeAll` is null) fall back to Replace. That
// is why only `dtWordPerfect` gets the extra "Tastey" question and keeps the capital letter in the
// notes.
DialogScript::Act ChangeAllOrReplace(const std::string& text) {
  return [text](TAbsSpellDialog& d) {
    TypeAndPress(text, d.btnChangeAll != nullptr ? ChangeAllButton : ReplaceButton)(d);
  };
}

TEST_F(EditorSpellTest, EachDialogStyleCorrectsTheWholeRecipe) {
  for (spell::TDialogTypes style : {spell::dtWordPerfect, spell::dtMSWord, spell::dtWordPro96}) {
    SCOPED_TRACE(style);
    // Skipped-always words last as long as the component: each style starts afresh.
    Restart();
    Start();
    Component().SetDialogStyle(style);
    form->editname->SetText("Contry Breadd");
    // Clearing the flag lets the later `Modified()` check show that the replacement itself set it.
    form->editname->SetModified(false);
    form->editmaining->SetText("Flowr");
    form->editmaining->SetModified(false);
    form->EditNote->SetText("Mormors recipe, very tastey.\r\nTastey with jam.");
    EditIngName[1] = "Flour";
    EditPrep[1] = "sifted";
    EditIngName[2] = "Buter";
    EditPrep[2] = "softend";
    form->editpreparation->SetText("Preheat the oven. Mix the flour and buter untill smooth.\r\nMormors secret: tastey jam.");
    // A selection is set before the check so that the check can be seen to restore it afterwards
    // (8, 3).
    form->editpreparation->SetSelection(8, 3);

    // `ScriptedDialogs` expects its messages in this order and answers them; `Pending()` counts
    // the ones never shown.
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Recipe spell check complete.", DialogResult::OK);
    // Each `Then` answers the next question, which must be about the named word; the order follows
    // the check: name, main ingredient, notes, ingredient lines, preparation text.
    // "Flour"/"sifted" are spelled right and are never asked about.
    DialogScript script(Component());
    script.Then("Contry", [&](TAbsSpellDialog& d) {
      EXPECT_TRUE(program->MsgBox->Visible());
      EXPECT_EQ(program->MsgBox->msg->Caption(), "Checking Contry Breadd");
      TypeAndPress("Country", ReplaceButton)(d);
    });
    script.Then("Breadd", TypeAndPress("Bread", ReplaceButton));
    script.Then("Flowr", TypeAndPress("Flour", ReplaceButton));
    script.Then("Mormors", [&](TAbsSpellDialog& d) {
      EXPECT_EQ(program->MsgBox->msg->Caption(), "Checking notes");
      Press(SkipAlwaysButton)(d);
    });
    // With Change All, "tastey" → "tasty" also covers the "Tastey" on the next line of the notes,
    // so no further question comes.
    script.Then("tastey", ChangeAllOrReplace("tasty"));
    if (style == spell::dtWordPerfect) script.Then("Tastey", TypeAndPress("Tasty", ReplaceButton));
    script.Then("Buter", [&](TAbsSpellDialog& d) {
      EXPECT_EQ(program->MsgBox->msg->Caption(), "Checking Buter");
      TypeAndPress("Butter", ReplaceButton)(d);
    });
    script.Then("softend", TypeAndPress("softened", ReplaceButton));
    script.Then("buter", [&](TAbsSpellDialog& d) {
      EXPECT_EQ(program->MsgBox->msg->Caption(), "Checking preparations text");
      // The check brings the preparation tab forward before asking about words in the memo.
      EXPECT_EQ(form->tabs->ActivePage(), form->TabSheet2);
      TypeAndPress("butter", ReplaceButton)(d);
    });
    script.Then("untill", Press(SkipOnceButton));
    // "Mormors" is skipped always; the change list of the notes is gone here.
    script.Then("tastey", TypeAndPress("tasty", ReplaceButton));
    // The whole check runs inside this click; the script answers each dialog as it appears.
    PressSpell();
    EXPECT_EQ(script.Pending(), 0u);
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_FALSE(program->MsgBox->Visible());
    EXPECT_FALSE(Component().Dialog()->Visible());

    EXPECT_EQ(form->editname->Text(), "Country Bread");
    EXPECT_TRUE(form->editname->Modified());
    EXPECT_EQ(form->editmaining->Text(), "Flour");
    // Change All writes the change as typed; replacing one by one keeps each word's case.
    EXPECT_EQ(form->EditNote->Text(), style == spell::dtWordPerfect ? "Mormors recipe, very tasty.\r\nTasty with jam."
                                                                   : "Mormors recipe, very tasty.\r\ntasty with jam.");
    EXPECT_EQ(EditIngName[1].str(), "Flour");
    EXPECT_EQ(EditIngName[2].str(), "Butter");
    EXPECT_EQ(EditPrep[2].str(), "softened");
    EXPECT_EQ(form->editpreparation->Text(),
              "Preheat the oven. Mix the flour and butter untill smooth.\r\nMormors secret: tasty jam.");
    EXPECT_EQ(form->editpreparation->SelStart(), 8);
    EXPECT_EQ(form->editpreparation->SelLength(), 3);
    EXPECT_TRUE(form->editpreparation->Modified());
    CaptureToPng(form, "editor_spell_checked");
  }
}

// The first run adds "zaatar" to the user dictionary and corrects "teh" by hand. After a restart,
// "zaatar" is known and the auto-correct list fixes "teh", so only the completion message appears.
TEST_F(EditorSpellTest, AddedWordsLastAcrossARestartAndAutoCorrectNeedsNoAnswer) {
  form->editpreparation->SetText("Sprinkle zaatar over teh bread.");
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("Add \"zaatar\" to dictionary?", DialogResult::Yes);
  dialogs.ExpectMessage("Preparations spell check complete.", DialogResult::OK);
  {
    DialogScript script(Component());
    script.Then("zaatar", [&](TAbsSpellDialog& d) {
      CaptureToPng(&d, "editor_spell_dialog");
      Press(AddButton)(d);
    });
    script.Then("teh", TypeAndPress("the", ReplaceButton));
    // This button checks the preparation text alone, hence "Preparations spell check complete."
    Click(form->spellcheckprep);
    EXPECT_EQ(script.Pending(), 0u);
  }
  EXPECT_EQ(form->editpreparation->Text(), "Sprinkle zaatar over the bread.");
  EXPECT_TRUE(std::filesystem::exists(folders.Data("USERDCT.DIC")));

  Restart();
  Start();
  // The list is set on the component after `Start`, since `Restart` drops the component along with
  // its settings.
  spell_test::WriteFile(folders.Data("AUTOCORR.TXT"), "teh=the\r\n");
  Component().AutoCorrectList = "AUTOCORR.TXT";
  form->editpreparation->SetText("Sprinkle zaatar over teh bread.");
  dialogs.ExpectMessage("Preparations spell check complete.", DialogResult::OK);
  Click(form->spellcheckprep);
  EXPECT_EQ(form->editpreparation->Text(), "Sprinkle zaatar over the bread.");
  EXPECT_EQ(dialogs.Pending(), 0u);
}

// The dialog's suggestion lists are compared with the engine's own ranking for the same suggestion
// count; each must hold at most 15 words and put the right spelling in the first three.
TEST_F(EditorSpellTest, KitchenMisspellingsAreOfferedInRankedOrder) {
  struct Case {
    const char* wrong;
    const char* right;
  } const cases[] = {
      {"cinamon", "cinnamon"}, {"brocoli", "broccoli"}, {"parsely", "parsley"}, {"zuchini", "zucchini"},
      {"vanila", "vanilla"},   {"letuce", "lettuce"},   {"tomatos", "tomatoes"}, {"oregeno", "oregano"},
      {"cabage", "cabbage"},   {"spagetti", "spaghetti"},
  };
  // What the engine ranks, asked before the check (one engine at a time).
  std::vector<std::vector<std::string>> ranked;
  {
    spell::TDictionary engine;
    ASSERT_TRUE(engine.OpenDictionaryFile(folders.Data("VELLDICT.DCT")));
    for (const Case& c : cases) ranked.push_back(engine.Suggest(c.wrong, Component().Suggestions()));
  }
  std::string notes;
  // All ten misspellings go into the notes as one line, each skipped once, so `Offered()` holds
  // one list per case in case order.
  for (const Case& c : cases) notes += std::string(c.wrong) + " ";
  form->EditNote->SetText(notes);
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("Recipe spell check complete.", DialogResult::OK);
  DialogScript script(Component());
  for (const Case& c : cases) script.Then(c.wrong, Press(SkipOnceButton));
  PressSpell();
  ASSERT_EQ(script.Offered().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].wrong);
    const std::vector<std::string>& shown = script.Offered()[i];
    EXPECT_EQ(shown, ranked[i]);
    EXPECT_LE(shown.size(), 15u);
    const auto at = std::find(shown.begin(), shown.end(), cases[i].right);
    ASSERT_NE(at, shown.end());
    EXPECT_LT(at - shown.begin(), 3);
  }
}

// A correction that no longer fits a header field or an ingredient line is not cut short.
TEST_F(EditorSpellTest, CorrectionTooLongForTheLineKeepsTheLine) {
  form->editmaining->SetText("Brocoli and ham");  // the 15 the field holds
  form->editmaining->SetModified(false);
  // The notes are filled to exactly `MaxLength`. With a limit of 255, "chopd" plus 62 copies of "
  // the" gives 253 characters, and two dots pad it to 255; "chopped" would then add 2.
  const size_t noteLimit = static_cast<size_t>(form->EditNote->MaxLength());
  std::string notes = "chopd";
  while (notes.size() + 4 <= noteLimit) notes += " the";
  notes.resize(noteLimit, '.');  // all the notes hold
  form->EditNote->SetText(notes);
  EditIngName[1] = "Parsley";
  // This is 40 characters; "chopped" makes it 42.
  EditPrep[1] = "chopd fine, then rinsed and drained well";  // the 40 the line holds
  EditIngName[2] = "Onion";
  // This short line has room, so it takes the correction.
  EditPrep[2] = "chopd";
  ScriptedDialogs dialogs;
  dialogs
      .ExpectMessage("\"Broccoli\" would make the text longer than the 15 characters the field holds; the field "
                     "keeps its text.",
                     DialogResult::OK)
      .ExpectMessage("\"chopped\" would make the text longer than the " + std::to_string(noteLimit) +
                         " characters the field holds; the field keeps its text.",
                     DialogResult::OK)
      .ExpectMessage("\"chopped fine, then rinsed and drained well\" is longer than the 40 characters the "
                     "line holds; the line keeps its text.",
                     DialogResult::OK)
      .ExpectMessage("Recipe spell check complete.", DialogResult::OK);
  DialogScript script(Component());
  script.Then("Brocoli", TypeAndPress("Broccoli", ReplaceButton));
  script.Then("chopd", TypeAndPress("chopped", ReplaceButton));
  script.Then("chopd", TypeAndPress("chopped", ReplaceButton));
  script.Then("chopd", TypeAndPress("chopped", ReplaceButton));
  PressSpell();
  EXPECT_EQ(script.Pending(), 0u);
  EXPECT_EQ(dialogs.Pending(), 0u);
  // The rejected correction leaves "Brocoli"; "And" comes back capitalized, as the editor
  // capitalizes words in header fields.
  EXPECT_EQ(form->editmaining->Text(), "Brocoli And Ham");
  EXPECT_EQ(form->EditNote->Text(), notes);
  EXPECT_EQ(EditPrep[1].str(), "chopd fine, then rinsed and drained well");
  EXPECT_EQ(EditPrep[2].str(), "chopped");
}

TEST_F(EditorSpellTest, MissingDictionaryStopsBeforeChecking) {
  // With no dictionary, only the locate message appears; no question is asked, so no script is
  // needed.
  std::filesystem::remove(folders.Data("VELLDICT.DCT"));
  form->editname->SetText("Contry Bread");
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("Unable to locate VELLDICT.DCT\r(the dictionary file), spellchecking\rcan't continue.",
                        DialogResult::OK);
  PressSpell();
  EXPECT_EQ(form->editname->Text(), "Contry Bread");
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(EditorSpellTest, ClosingTheDialogEndsTheRecipeCheck) {
  form->editname->SetText("Contry Breadd");
  form->editpreparation->SetText("Mix untill smooth.");
  // Closing the dialog ends the whole check: no completion message, "untill" in the preparation
  // text is never asked about, and the "Checking" box is hidden.
  ScriptedDialogs dialogs;  // no closing message
  DialogScript script(Component());
  script.Then("Contry", Press(CloseButton));
  PressSpell();
  EXPECT_EQ(script.Pending(), 0u);
  EXPECT_EQ(form->editname->Text(), "Contry Breadd");
  EXPECT_FALSE(program->MsgBox->Visible());
}

// The ingredient lines hold 1252 text as the header fields do: accented letters are part
// of their words (the dictionary knows "fraîche", not "fra"), and a correction with one is
// written back in 1252.
TEST_F(EditorSpellTest, IngredientLinesKeepTheirAccentedLetters) {
  // The literal is split after \xEE because the following "c" is a hex digit and would otherwise
  // be read as part of the escape.
  EditIngName[1] = "Cr\xE8me fra\xEE" "che";
  EditIngName[2] = "Jalapeeno";
  EditPrep[2] = "seeded, sliced thinn";
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("Recipe spell check complete.", DialogResult::OK);
  DialogScript script(Component());
  // The replacement is typed as a 1252 byte, and the stored line is then compared byte for byte.
  script.Then("Jalapeeno", TypeAndPress("Jalape\xF1o", ReplaceButton));
  script.Then("thinn", TypeAndPress("thin", ReplaceButton));
  PressSpell();
  EXPECT_EQ(script.Pending(), 0u);
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_EQ(EditIngName[1].str(), "Cr\xE8me fra\xEE" "che");
  EXPECT_EQ(EditIngName[2].str(), "Jalape\xF1o");
  EXPECT_EQ(EditPrep[2].str(), "seeded, sliced thin");
}

// A user dictionary that cannot be written is named to the person, and the check goes on:
// the added word counts for this run, the rest of the recipe is still checked.
TEST_F(EditorSpellTest, UnwritableUserDictionaryIsReportedAndTheCheckGoesOn) {
  // A directory at the user dictionary's path makes saving fail; the lowercase "zaatar" in the
  // notes is not asked about afterwards, because the added word still counts for this run.
  std::filesystem::create_directory(folders.Data("USERDCT.DIC"));  // no file can take its place
  form->editname->SetText("Zaatar Bread");
  form->EditNote->SetText("More zaatar on top.");
  form->editpreparation->SetText("Mix untill smooth.");
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("Add \"Zaatar\" to dictionary?", DialogResult::Yes)
      .ExpectMessage("Unable to save user dictionary : " + folders.Data("USERDCT.DIC"), DialogResult::OK)
      .ExpectMessage("Recipe spell check complete.", DialogResult::OK);
  DialogScript script(Component());
  script.Then("Zaatar", Press(AddButton));
  script.Then("untill", TypeAndPress("until", ReplaceButton));
  PressSpell();
  EXPECT_EQ(script.Pending(), 0u);
  // On failure, the last message shown is printed to show where the sequence went off.
  EXPECT_EQ(dialogs.Pending(), 0u) << dialogs.Shown().back();
  EXPECT_EQ(form->editpreparation->Text(), "Mix until smooth.");
}

}  // namespace
}  // namespace app
