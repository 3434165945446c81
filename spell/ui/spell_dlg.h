// TSpellDlg: the spell-check component a form drops in to check the text of its edit and
// memo controls. A check run opens the dictionaries, walks the words of one control or of
// every edit control of a parent, and shows a word not found in the spelling dialog of
// the chosen style, which stays non-modal: the run waits for the dialog's answer while
// the message loop goes on, and notices through the control's modified flag when the
// user typed into the control meanwhile. It also counts words in the word-count window
// and checks a word just typed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/forms.h"
#include "spell/check_loop.h"
#include "spell/ui/control_buffer.h"
#include "spell/ui/spell_dialogs.h"
#include "spell/ui/word_form.h"

namespace spell {

enum TDialogTypes { dtWordPerfect, dtMSWord, dtWordPro96 };
enum TLanguages { lgEnglish };
// The accented-letter buttons offered: Spanish.
enum TAccents : unsigned { acSpanish = 1 };

// The misspelled-word notification of CheckTypedWord: the control, the word (1252) and
// its 0-based position in the control's text.
using TMisspelledWordEvent = std::function<void(platform::TControl* Control, const std::string& Word, int Position)>;

class TSpellDlg : public platform::TComponent, protected TSpellPrompt {
 public:
  explicit TSpellDlg(platform::TComponent* owner);
  ~TSpellDlg() override;

  unsigned AccentIcons = 0;
  std::string AutoCorrectList;
  bool AutoShift = false;
  bool AutoSuggest = true;
  bool ConfirmAdd = true;
  std::string DictionaryName;
  std::string DictionaryPath = "APPLICATIONPATH";
  TLanguages DictionaryType = lgEnglish;
  bool Faster = true;
  platform::TFont Font;
  bool ForceModal = false;
  int HelpContext = 0;
  TLanguages LabelLanguage = lgEnglish;
  bool ShowCompletedDialog = true;
  bool ShowGlyphs = true;
  bool SupportHTML = false;
  std::string UserDictionary = "CUSTOM.DIC";
  // Nothing happens for a misspelled typed word unless the owner sets this.
  TMisspelledWordEvent OnMisspelledWord;

  TDialogTypes DialogStyle() const { return style_; }
  // Replaces the dialog by one of the new style.
  virtual void SetDialogStyle(TDialogTypes style);
  int Suggestions() const { return checker_.Suggestions(); }
  // 0 is refused with "Invalid number of suggestions." and becomes 1.
  void SetSuggestions(int count);
  const std::string& ExclusionList() const { return exclusionList_; }
  // Loads the list at once when the dictionaries are open.
  void SetExclusionList(const std::string& name);

  // 0 no word changed, 1 at least one word replaced, 2 the dialog was closed. A control
  // other than an edit or memo gives "Error : Unknown control." and 0.
  int CheckControl(platform::TControl* control);
  // Every edit and memo child of `parent` in child order, with one closing message.
  int CheckAllControls(platform::TWinControl* parent, bool showMessage);
  // A text that is no control's (1252), changed in place.
  int CheckString(std::string& text);
  // Words and distinct words of an edit or memo control, counted in the word-count
  // window; closing the window stops the count with 0 and 0.
  virtual void CountWords(platform::TControl* control, int32_t& words, int32_t& unique);
  // Brings forward the pages the control lies on.
  virtual void ShowControlPage(platform::TControl* control);
  // Enter (13) or Space (32) typed in an edit or memo control: the word before the caret
  // is corrected from the change lists (with `autocorrect`) or, when misspelled, reported.
  void CheckTypedWord(platform::TControl* control, std::uint16_t key, bool autocorrect);
  // Runs over several controls: between the two calls the controls checked show no
  // closing message. BeginCheck answers false when the dictionary cannot be opened.
  bool BeginCheck();
  // Ends a run: hides the dialog and frees the dictionaries.
  void EndCheck();

  TAbsSpellDialog* Dialog() const { return dialog_.get(); }
  // The word the dialog is asking about, "" while it asks nothing.
  const std::string& AskedWord() const { return asked_; }
  TWordForm* WordForm() const { return wordForm_.get(); }
  TSpellChecker& Checker() { return checker_; }

 protected:
  // One text of a control, with the selection and hide-selection kept as they were.
  int CheckBufferText(TControlText& text);
  // Counts over a buffer in the word-count window.
  void CountBuffer(TAbsBuffer& buffer, int32_t& words, int32_t& unique);
  static void UnknownControl();

  // TSpellPrompt.
  void Starting(TCheckedText& text) override;
  int Ask(TCheckedText& text, const std::string& word, const std::vector<std::string>& suggestions,
          std::string& edit) override;
  bool WordFound(TCheckedText& text, const std::string& word, bool show) override;
  void Close() override;

 private:
  void ApplyOptions();
  void PlaceDialog();
  void MoveAwayFrom(int wordY);
  void DisableOtherWindows();
  void EnableOtherWindows();

  TSpellChecker checker_{*this};
  TDialogTypes style_ = dtWordPerfect;
  std::string exclusionList_;
  std::unique_ptr<TAbsSpellDialog> dialog_;
  std::unique_ptr<TWordForm> wordForm_;
  std::vector<platform::TForm*> disabled_;
  std::string asked_;
};

}  // namespace spell
