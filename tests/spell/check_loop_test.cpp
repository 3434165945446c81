// The check loop: the answers of the spelling dialog applied to the checked texts, the
// change and skip lists, the user dictionary and the closing messages.
#include <gtest/gtest.h>

#include <deque>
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
  struct Step {
    std::string word;
    int answer;
    std::string edit;  // empty: leave the word as shown
  };
  std::deque<Step> steps;
  std::vector<std::string> asked;
  std::vector<std::vector<std::string>> offered;
  int closes = 0;

  int Ask(spell::TCheckedText&, const std::string& word, const std::vector<std::string>& suggestions,
          std::string& edit) override {
    asked.push_back(word);
    offered.push_back(suggestions);
    if (steps.empty()) return spell::kAnswerClose;
    Step step = steps.front();
    steps.pop_front();
    EXPECT_EQ(step.word, word);
    if (!step.edit.empty()) edit = step.edit;
    return step.answer;
  }
  void Close() override { ++closes; }
};

class CheckLoopTest : public ::testing::Test {
 protected:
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
  ScriptedPrompt prompt_;
  std::unique_ptr<TSpellChecker> checker_;
};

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

TEST_F(CheckLoopTest, ClosingTheDialogEndsTheWholeRunWithoutMessage) {
  platform::ScriptedDialogs dialogs;  // no message expected
  prompt_.steps = {{"wisk", spell::kAnswerClose, ""}};
  TStringText first("wisk it");
  TStringText second("flouur");
  EXPECT_EQ(checker_->CheckAll({&first, &second}, true), spell::kCheckClosed);
  EXPECT_EQ(prompt_.asked, (std::vector<std::string>{"wisk"}));
  EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(CheckLoopTest, AutoCorrectListChangesWithoutAsking) {
  spell_test::WriteFile(dir_.Path("AUTO.TXT"), "teh=the\r\nbad line\r\n=x\r\nsuger=sugar\r\n");
  checker_->AutoCorrectList = "AUTO.TXT";  // found in the dictionary's folder
  checker_->ShowCompletedDialog = false;
  TStringText text("Teh suger and teh butter");
  EXPECT_EQ(checker_->CheckText(text), spell::kCheckReplaced);
  EXPECT_EQ(text.Text(), "the sugar and the butter");
  EXPECT_TRUE(prompt_.asked.empty());
}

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
  checker_->SetSuggestions(0);
  EXPECT_EQ(checker_->Suggestions(), 1);
  checker_->DictionaryName = "MISSING.DCT";
  dialogs.ExpectMessage("Error opening dictionary " + dir_.Path("MISSING.DCT"), DialogResult::OK);
  TStringText other("wisk");
  EXPECT_EQ(checker_->CheckText(other), spell::kCheckNoChange);
  EXPECT_EQ(other.Text(), "wisk");
  EXPECT_EQ(dialogs.Pending(), 0u);
}

}  // namespace
