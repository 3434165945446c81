// The check loop: the answers of the spelling dialog applied to the checked texts, the
// change and skip lists, the user dictionary and the closing messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/dialogs.h"
#include "spell/check_loop.h"
#include "tests/spell/spell_test_support.h"

namespace {

using platform::DialogResult;
using spell::TSpellChecker;
using spell::TStringText;

// Answers the dialog from a script: the expected word, the answer and the edit text.
class ScriptedPrompt : public spell::TSpellPrompt {
 public:
  // One scripted answer: the word the dialog must be showing, the answer code to return and the
  // replacement to put in the edit box.
  struct Step {
    std::string word;
    int answer;
    std::string edit;  // empty: leave the word as shown
  };
  // Steps are used front first. asked and offered record every call, and closes counts Close
  // calls.
  std::deque<Step> steps;
  std::vector<std::string> asked;
  std::vector<std::vector<std::string>> offered;
  int closes = 0;

  // Records the word and its suggestions, then plays the next step. When the script runs out it
  // answers kAnswerClose, so an unplanned question ends the run instead of stalling it.
  int Ask(spell::TCheckedText&, const std::string& word, const std::vector<std::string>& suggestions,
          std::string& edit) override {
    asked.push_back(word);
    offered.push_back(suggestions);
    if (steps.empty()) return spell::kAnswerClose;
    Step step = steps.front();
    steps.pop_front();
    EXPECT_EQ(step.word, word);
    // An empty step.edit leaves the edit text exactly as the checker filled it.
    if (!step.edit.empty()) edit = step.edit;
    return step.answer;
  }
  void Close() override { ++closes; }
  // Called for each accepted word; the word is recorded only when show is set. It returns false
  // once found reaches closeAtFound, which ends the run; 0 never closes.
  bool WordFound(spell::TCheckedText&, const std::string& word, bool show) override {
    ++found;
    if (show) shown.push_back(word);
    return closeAtFound == 0 || found < closeAtFound;
  }
  size_t found = 0;
  size_t closeAtFound = 0;  // closes the dialog while this found word shows
  std::vector<std::string> shown;
};

// Points the data folder at a test folder for the life of the object.
class SavedHome {
 public:
  // Saves any earlier value of the variable and sets the test folder. The destructor restores that
  // value, or removes the variable if there was none, so later tests see it unchanged.
  explicit SavedHome(const std::string& folder) {
    if (const char* old = ::getenv("BRIMVALE_HOME")) old_ = old;
    ::setenv("BRIMVALE_HOME", folder.c_str(), 1);
  }
  ~SavedHome() {
    if (old_) ::setenv("BRIMVALE_HOME", old_->c_str(), 1);
    else ::unsetenv("BRIMVALE_HOME");
  }

 private:
  std::optional<std::string> old_;
};

class CheckLoopTest : public ::testing::Test {
 protected:
  // Writes a 19-word dictionary into a scratch folder. The checker looks there, and its user
  // dictionary lives in the same folder.
  void SetUp() override {
    spell_test::WriteDictionary(dir_.Path("VELLDICT.DCT"),
                                {"bake", "the", "flour", "sugar", "butter", "cream", "and", "with", "whisk", "eggs",
                                 "stir", "until", "smooth", "add", "salt", "pepper", "cinnamon", "pinch", "of"});
    checker_ = std::make_unique<TSpellChecker>(prompt_);
    checker_->DictionaryName = "VELLDICT.DCT";
    checker_->DictionaryPath = dir_.Path("");
    checker_->UserDictionary = dir_.Path("USERDCT.DIC");
  }
  spell_test::ScratchFolder dir_;
  // prompt_ is declared before checker_, so it is built first and destroyed last, and it outlives
  // the checker that was constructed from it.
  ScriptedPrompt prompt_;
  std::unique_ptr<TSpellChecker> checker_;
};

// "a", "x" and "g" are single letters and "250" and "2" are numbers, so every remaining word is in
// the dictionary and nothing is asked.
TEST_F(CheckLoopTest, CorrectTextEndsWithNoErrorsMessage) {
  platform::ScriptedDialogs dialogs;
  dialogs.ExpectMessage("No errors found. Spell checking complete...", DialogResult::OK);
  // One letter words and numbers are never reported.
  TStringText text("Whisk the eggs, add 250 g flour and a pinch of salt x 2.");
  text.SetModified(false);
  EXPECT_EQ(checker_->CheckText(text), spell::kCheckNoChange);
  EXPECT_TRUE(prompt_.asked.empty());
  EXPECT_FALSE(text.Modified());
  EXPECT_EQ(dialogs.Pending(), 0u);
}

// Change alters only this occurrence, and Change All also turns the later "Shugar" into "sugar".
// Skip Always stops "Creme" being asked. A change to the same word in capitals leaves "cinamon" as
// it is.
TEST_F(CheckLoopTest, AnswersChangeTheText) {
  platform::ScriptedDialogs dialogs;
  dialogs.ExpectMessage("Spell checking complete.", DialogResult::OK);
  prompt_.steps = {
      {"Bakke", spell::kAnswerChange, "Bake"},
      {"shugar", spell::kAnswerChangeAll, "sugar"},
      {"buter", spell::kAnswerSkipOnce, ""},
      {"creme", spell::kAnswerSkipAlways, ""},
      {"cinamon", spell::kAnswerChange, "CINAMON"},  // same word in other case: unchanged
  };
  TStringText text("Bakke the shugar; buter, creme and Shugar. Creme, cinamon, shugar.");
  EXPECT_EQ(checker_->CheckText(text), spell::kCheckReplaced);
  EXPECT_EQ(text.Text(), "Bake the sugar; buter, creme and sugar. Creme, cinamon, sugar.");
  EXPECT_EQ(prompt_.asked, (std::vector<std::string>{"Bakke", "shugar", "buter", "creme", "cinamon"}));
  EXPECT_TRUE(text.Modified());
  EXPECT_EQ(prompt_.steps.size(), 0u);
  EXPECT_EQ(dialogs.Pending(), 0u);
}

// Add asks first. Yes stores the word in lowercase in the user dictionary, so "gruyere" is then
// accepted. No stores nothing, so "zest" is asked about again.
TEST_F(CheckLoopTest, AddedWordIsKeptInTheUserDictionary) {
  {
    platform::ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Add \"Gruyere\" to dictionary?", DialogResult::Yes)
        .ExpectMessage("Add \"zest\" to dictionary?", DialogResult::No)
        .ExpectMessage("No errors found. Spell checking complete...", DialogResult::OK);
    prompt_.steps = {{"Gruyere", spell::kAnswerAdd, ""},
                     {"zest", spell::kAnswerAdd, ""},
                     {"zest", spell::kAnswerSkipOnce, ""}};
    // Once added, the later Gruyere is a word; the refused zest is asked about again.
    TStringText text("Gruyere and zest, zest, gruyere.");
    EXPECT_EQ(checker_->CheckText(text), spell::kCheckNoChange);
    EXPECT_EQ(prompt_.asked, (std::vector<std::string>{"Gruyere", "zest", "zest"}));
  }
  EXPECT_NE(spell_test::ReadFile(dir_.Path("USERDCT.DIC")).find("gruyere"), std::string::npos);
  // A new checker (a restart) accepts the added word.
  ScriptedPrompt prompt;
  TSpellChecker again(prompt);
  again.DictionaryName = "VELLDICT.DCT";
  again.DictionaryPath = dir_.Path("");
  again.UserDictionary = dir_.Path("USERDCT.DIC");
  again.ShowCompletedDialog = false;
  TStringText text("gruyere");
  EXPECT_EQ(again.CheckText(text), spell::kCheckNoChange);
  EXPECT_TRUE(prompt.asked.empty());
}

// Skip Always from the first text carries on to the third, and only one closing message follows
// the whole list.
TEST_F(CheckLoopTest, SeveralTextsGiveOneClosingMessageAndShareSkipAlways) {
  platform::ScriptedDialogs dialogs;
  dialogs.ExpectMessage("Spell checking complete.", DialogResult::OK);
  prompt_.steps = {{"Roux", spell::kAnswerSkipAlways, ""}, {"wisk", spell::kAnswerChange, "whisk"}};
  TStringText name("Roux");
  TStringText notes("wisk the roux");
  TStringText directions("stir the Roux until smooth");
  EXPECT_EQ(checker_->CheckAll({&name, &notes, &directions}, true), spell::kCheckReplaced);
  EXPECT_EQ(notes.Text(), "whisk the roux");
  EXPECT_EQ(prompt_.asked, (std::vector<std::string>{"Roux", "wisk"}));
  EXPECT_FALSE(name.Modified());
  EXPECT_TRUE(notes.Modified());
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_TRUE(dialogs.Failures().empty());
}

// Closing at the first text ends the run, so the second text is never checked and no message
// appears.
TEST_F(CheckLoopTest, ClosingTheDialogEndsTheWholeRunWithoutMessage) {
  platform::ScriptedDialogs dialogs;  // no message expected
  prompt_.steps = {{"wisk", spell::kAnswerClose, ""}};
  TStringText first("wisk it");
  TStringText second("flouur");
  EXPECT_EQ(checker_->CheckAll({&first, &second}, true), spell::kCheckClosed);
  EXPECT_EQ(prompt_.asked, (std::vector<std::string>{"wisk"}));
  EXPECT_TRUE(dialogs.Shown().empty());
}

// A run of 50 or more word characters stops the whole check: what was answered before it
// stays, nothing after it is asked, and no closing message says the check was complete.
TEST_F(CheckLoopTest, AnInvalidWordAbortsTheWholeRun) {
  const std::string invalid(52, 'q');
  // The same outcome is checked for one text and for a list. The change made before the invalid
  // word stays, so the text is marked modified.
  for (bool several : {false, true}) {
    SCOPED_TRACE(several);
    platform::ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Aborting spell check (Invalid word): \r" + invalid, DialogResult::OK);
    prompt_.asked.clear();
    prompt_.steps = {{"wisk", spell::kAnswerChange, "whisk"}};
    TStringText first("wisk " + invalid + " flouur");
    TStringText second("shugar");
    const int result = several ? checker_->CheckAll({&first, &second}, true) : checker_->CheckText(first);
    EXPECT_EQ(result, spell::kCheckClosed);
    EXPECT_EQ(first.Text(), "whisk " + invalid + " flouur");
    EXPECT_TRUE(first.Modified());
    EXPECT_EQ(prompt_.asked, (std::vector<std::string>{"wisk"}));
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_EQ(dialogs.Shown().size(), 1u);
  }
}

// Lines without a usable "wrong=right" pair are passed over. "Teh" becomes the lowercase "the",
// with no question asked.
TEST_F(CheckLoopTest, AutoCorrectListChangesWithoutAsking) {
  spell_test::WriteFile(dir_.Path("AUTO.TXT"), "teh=the\r\nbad line\r\n=x\r\nsuger=sugar\r\n");
  checker_->AutoCorrectList = "AUTO.TXT";  // found in the dictionary's folder
  checker_->ShowCompletedDialog = false;
  TStringText text("Teh suger and teh butter");
  EXPECT_EQ(checker_->CheckText(text), spell::kCheckReplaced);
  EXPECT_EQ(text.Text(), "the sugar and the butter");
  EXPECT_TRUE(prompt_.asked.empty());
}

// The closest suggestion comes first: "cinnamon" for "cinamon".
TEST_F(CheckLoopTest, SuggestionsAreOfferedAndFailuresReported) {
  checker_->ShowCompletedDialog = false;
  prompt_.steps = {{"cinamon", spell::kAnswerSkipOnce, ""}};
  TStringText text("cinamon");
  checker_->CheckText(text);
  ASSERT_EQ(prompt_.offered.size(), 1u);
  ASSERT_FALSE(prompt_.offered[0].empty());
  EXPECT_EQ(prompt_.offered[0][0], "cinnamon");

  platform::ScriptedDialogs dialogs;
  dialogs.ExpectMessage("Invalid number of suggestions.", DialogResult::OK);
  // A count of 0 is refused with a message, and the count becomes 1.
  checker_->SetSuggestions(0);
  EXPECT_EQ(checker_->Suggestions(), 1);
  // A missing dictionary reports its full path, and the check returns kCheckNoChange without
  // touching the text or its flag.
  checker_->DictionaryName = "MISSING.DCT";
  dialogs.ExpectMessage("Error opening dictionary " + dir_.Path("MISSING.DCT"), DialogResult::OK);
  TStringText other("wisk");
  other.SetModified(true);  // a check that cannot start leaves the flag alone
  EXPECT_EQ(checker_->CheckText(other), spell::kCheckNoChange);
  EXPECT_EQ(other.Text(), "wisk");
  EXPECT_TRUE(other.Modified());
  EXPECT_EQ(dialogs.Pending(), 0u);
}

// The "ApplicationPath" value makes the checker look for its dictionary in the folder named by the
// environment variable.
TEST_F(CheckLoopTest, ApplicationPathIsTheDataFolder) {
  SavedHome home(dir_.Path(""));
  checker_->DictionaryPath = "ApplicationPath";
  checker_->ShowCompletedDialog = false;
  TStringText text("wisk the eggs");
  prompt_.steps = {{"wisk", spell::kAnswerChange, "whisk"}};
  EXPECT_EQ(checker_->CheckText(text), spell::kCheckReplaced);
  EXPECT_EQ(text.Text(), "whisk the eggs");
}

// With the default Faster setting, WordFound is still called for each accepted word, but with show
// false.
TEST_F(CheckLoopTest, FoundWordsAreShownUnlessFasterAndClosingThenEndsTheRun) {
  checker_->ShowCompletedDialog = false;
  TStringText text("bake the bread");
  prompt_.steps = {{"bread", spell::kAnswerSkipOnce, ""}};
  EXPECT_EQ(checker_->CheckText(text), spell::kCheckNoChange);
  EXPECT_TRUE(prompt_.shown.empty());
  EXPECT_EQ(prompt_.found, 2u);  // "bake" and "the"; "bread" is asked about
  prompt_.found = 0;
  prompt_.asked.clear();
  // With Faster off, words are shown. Returning false at the second found word ends the run before
  // "bread" is reached.
  checker_->Faster = false;
  prompt_.closeAtFound = 2;
  EXPECT_EQ(checker_->CheckText(text), spell::kCheckClosed);
  EXPECT_EQ(prompt_.shown, (std::vector<std::string>{"bake", "the"}));
  EXPECT_TRUE(prompt_.asked.empty());
}

// While BeginRun holds the dictionaries open, checking a text shows no closing message. EndCheck
// releases them.
TEST_F(CheckLoopTest, RunOverTextsHandedInOneAtATime) {
  platform::ScriptedDialogs dialogs;  // no message while the run is open
  ASSERT_TRUE(checker_->BeginRun());
  EXPECT_TRUE(checker_->Running());
  ASSERT_NE(checker_->Dictionary(), nullptr);
  prompt_.steps = {{"shugar", spell::kAnswerChangeAll, "sugar"}};
  TStringText first("shugar and shugar"), second("shugar");
  EXPECT_EQ(checker_->CheckText(first), spell::kCheckReplaced);
  EXPECT_EQ(first.Text(), "sugar and sugar");
  // Change All lasts for one text only.
  prompt_.steps = {{"shugar", spell::kAnswerSkipOnce, ""}};
  EXPECT_EQ(checker_->CheckText(second), spell::kCheckNoChange);
  checker_->EndCheck();
  EXPECT_FALSE(checker_->Running());
  EXPECT_EQ(checker_->Dictionary(), nullptr);
  EXPECT_EQ(dialogs.Pending(), 0u);
}

// CheckTypedWord corrects only when autocorrect is asked for; otherwise "teh" is Misspelled.
// Numbers and single letters are accepted, and the replacement stays empty unless a correction is
// made.
TEST_F(CheckLoopTest, TypedWords) {
  spell_test::WriteFile(dir_.Path("AUTO.TXT"), "teh=the\r\n");
  checker_->AutoCorrectList = "AUTO.TXT";
  struct Case {
    const char* word;
    bool autocorrect;
    spell::TTypedWord expected;
    const char* replacement;
  } const cases[] = {
      {"Teh", true, spell::TTypedWord::Corrected, "the"}, {"teh", false, spell::TTypedWord::Misspelled, ""},
      {"flour", true, spell::TTypedWord::Accepted, ""},   {"flowr", true, spell::TTypedWord::Misspelled, ""},
      {"1998", false, spell::TTypedWord::Accepted, ""},   {"x", false, spell::TTypedWord::Accepted, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    std::string replacement;
    EXPECT_EQ(checker_->CheckTypedWord(c.word, c.autocorrect, replacement), c.expected);
    EXPECT_EQ(replacement, c.replacement);
  }
}

// The dialog lets the program run while it waits, so a second check can be asked for then:
// it does nothing, and the running check goes on with its dictionaries (they were closed
// under it, and the next word looked up crashed).
TEST_F(CheckLoopTest, ACheckAskedForWhileOneRunsDoesNothing) {
  // On its first question only, this prompt starts a second check from inside the dialog. That
  // check must be refused without changing its text. It then answers from the script as usual.
  class ReenteringPrompt : public ScriptedPrompt {
   public:
    TSpellChecker* checker = nullptr;
    int inner = -1;
    int Ask(spell::TCheckedText& text, const std::string& word, const std::vector<std::string>& suggestions,
            std::string& edit) override {
      if (inner < 0) {
        EXPECT_TRUE(checker->Busy());
        EXPECT_FALSE(checker->BeginRun());
        TStringText other("Anuther text");
        inner = checker->CheckText(other);
        EXPECT_EQ(other.Text(), "Anuther text");
      }
      return ScriptedPrompt::Ask(text, word, suggestions, edit);
    }
  } prompt;
  TSpellChecker checker(prompt);
  checker.DictionaryName = "VELLDICT.DCT";
  checker.DictionaryPath = dir_.Path("");
  checker.UserDictionary = dir_.Path("USERDCT.DIC");
  prompt.checker = &checker;
  prompt.steps = {{"shugar", spell::kAnswerChange, "sugar"}, {"buter", spell::kAnswerChange, "butter"}};
  platform::ScriptedDialogs dialogs;
  dialogs.ExpectMessage("Spell checking complete.", DialogResult::OK);
  TStringText text("Whisk the shugar and buter with the eggs");
  // The outer check must finish both changes with its dictionaries intact and leave Busy false
  // afterwards.
  EXPECT_EQ(checker.CheckText(text), spell::kCheckReplaced);
  EXPECT_EQ(prompt.inner, spell::kCheckNoChange);
  EXPECT_EQ(text.Text(), "Whisk the sugar and butter with the eggs");
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_FALSE(checker.Busy());
}

}  // namespace
