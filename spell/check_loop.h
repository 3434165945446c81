// The spell-check loop: opens the dictionaries for one run, walks the words of a text
// and, for every word not found, asks the person through a prompt (the spelling dialog)
// what to do: change it, change it everywhere, skip it once or always, or add it to the
// user dictionary. Skipped-always words last as long as the checker; the change lists
// (filled by Change All and the auto-correct file) are cleared at the start of every
// single-text check.
//
// Answers of the prompt, as the dialogs give them: 2 closed, 20 change, 21 add,
// 22 skip once, 23 skip always, 24 change all. Results of a check: 0 nothing changed,
// 1 at least one word replaced, 2 the run ended early: the dialog was closed, or a run of
// 50 or more word characters stopped the scan.
//
// The dialog does not hold the program: the person may edit the text being checked while
// it asks. The loop sees that through the text's modified flag, reads the text again and
// goes on from the same place; a replacement goes to the word asked about, and when the
// person's edit took that word, to nowhere.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spell/buffer.h"
#include "spell/dictionary.h"

namespace spell {

enum TCheckResult : int { kCheckNoChange = 0, kCheckReplaced = 1, kCheckClosed = 2 };

enum TPromptAnswer : int {
  kAnswerNone = 0,
  kAnswerClose = 2,
  kAnswerChange = 20,
  kAnswerAdd = 21,
  kAnswerSkipOnce = 22,
  kAnswerSkipAlways = 23,
  kAnswerChangeAll = 24,
};

// The text being checked: its word buffer and its modified flag.
class TCheckedText {
 public:
  virtual ~TCheckedText() = default;
  virtual TAbsBuffer& Words() = 0;
  virtual bool Modified() const = 0;
  virtual void SetModified(bool modified) = 0;
};

// A plain string that can be checked and changed (texts in 1252).
class TStringText : public TCheckedText {
 public:
  explicit TStringText(std::string text);
  TAbsBuffer& Words() override { return *buffer_; }
  bool Modified() const override { return modified_; }
  void SetModified(bool modified) override { modified_ = modified; }
  const std::string& Text() const { return text_; }

 private:
  class Buffer;
  std::string text_;
  bool modified_ = false;
  std::unique_ptr<TAbsBuffer> buffer_;
};

// The dialog side of the loop.
class TSpellPrompt {
 public:
  virtual ~TSpellPrompt() = default;
  // Shows the word not found (1252) with its suggestions; `edit` starts as the word and
  // holds the edit box's text when the answer comes back.
  virtual int Ask(TCheckedText& text, const std::string& word,
                  const std::vector<std::string>& suggestions, std::string& edit) = 0;
  // Called when the check of a text starts, once the dictionaries are open: the dialog
  // takes its place.
  virtual void Starting(TCheckedText& text) { (void)text; }
  // Called for every word the dictionary accepts; `show` asks the dialog to show it as
  // found. Answers false when the person closed the dialog meanwhile.
  virtual bool WordFound(TCheckedText& text, const std::string& word, bool show) {
    (void)text, (void)word, (void)show;
    return true;
  }
  // Called when a run ends: the dialog hides.
  virtual void Close() {}
};

// What a word typed in a control turned out to be.
enum class TTypedWord { Accepted, Corrected, Misspelled };

class TSpellChecker {
 public:
  static constexpr int kMaxCheckedWord = 50;

  std::string AutoCorrectList;
  bool AutoSuggest = true;
  bool ConfirmAdd = true;
  std::string DictionaryName;
  // With Faster off the dialog shows every word found while it scans.
  bool Faster = true;
  std::string DictionaryPath = "APPLICATIONPATH";
  std::string ExclusionList;
  bool ShowCompletedDialog = true;
  bool SupportHTML = false;
  std::string UserDictionary = "CUSTOM.DIC";

  explicit TSpellChecker(TSpellPrompt& prompt) : prompt_(prompt) {}

  int Suggestions() const { return suggestions_; }
  // 0 is refused with a message and becomes 1.
  void SetSuggestions(int count);

  // One text on its own: clears the change lists and ends with the closing message.
  int CheckText(TCheckedText& text);
  // Several texts in order, stopping when the dialog is closed; one closing message for
  // the whole run when `showMessage` is set.
  int CheckAll(const std::vector<TCheckedText*>& texts, bool showMessage);

  // A run over texts that the caller hands in one at a time (CheckText between the two
  // calls shows no closing message of its own). BeginRun answers false when the
  // dictionary cannot be opened; EndCheck closes the dialog and the dictionaries.
  bool BeginRun();
  void EndCheck();
  bool Running() const { return !singleControlMode_; }
  // A run is open or a check waits for the dialog's answer: no other check may start now.
  bool Busy() const { return checking_ || Running(); }

  // A word just typed: with `autocorrect` a word of the change lists gives its
  // replacement; otherwise a word the dictionary lacks is Misspelled. Opens the
  // dictionaries when none are open; a word that cannot be checked counts as accepted.
  TTypedWord CheckTypedWord(const std::string& word, bool autocorrect, std::string& replacement);

  // "No errors found. Spell checking complete..." for 0, "Spell checking complete." for 1.
  static void ClosingMessage(int result);
  void SaveUserWords();

  // The dictionaries while a run is open (the dialog looks words up in them), else null.
  TDictionary* Dictionary() const { return dictionary_.get(); }

  const std::vector<std::string>& IgnoreAllWords() const { return ignoreAll_; }
  const std::vector<std::string>& ChangeFrom() const { return changeFrom_; }
  const std::vector<std::string>& ChangeTo() const { return changeTo_; }

 private:
  bool OpenDictionary();
  void CloseDictionary();
  void LoadAutoCorrect();
  int CheckBuffer(TCheckedText& text);
  bool FollowUserEdit(TCheckedText& text);
  bool Accepted(const std::string& word, const TAbsBuffer& buffer);
  int ChangeListIndex(const std::string& lowered) const;
  void AddToDictionary(const std::string& word);

  TSpellPrompt& prompt_;
  int suggestions_ = 10;
  bool singleControlMode_ = true;
  std::string folder_;  // of the main dictionary, with its separator
  std::unique_ptr<TDictionary> dictionary_;
  bool checking_ = false;  // a CheckText runs (its dialog waits for an answer)
  std::vector<std::string> ignoreAll_;
  std::vector<std::string> changeFrom_;
  std::vector<std::string> changeTo_;
};

}  // namespace spell
