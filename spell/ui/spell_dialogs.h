// The three spelling dialogs that show a word the checker did not find: TWPSpellDlg
// (the program's own), TMSSpellDlg and TW96SpellDlg, each a layout resource over the
// common form TAbsSpellDialog. A dialog is not modal: whoever shows it waits for its
// Result (0 none yet, 2 close, 20 replace, 21 add, 22 skip once, 23 skip always, 24
// change all) while the message loop runs. The dialogs look words up in the dictionaries
// the checker has open (Dictionary), and only while it has them open.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"
#include "spell/dictionary.h"

namespace spell {

// The edit box of the dialogs: Ctrl+Up turns its text to capitals, Ctrl+Down to lower
// case with a capital first letter. It tells which keys were typed plainly: pressed and
// released with no Shift, Ctrl or Alt held. A person often lets go of Alt a moment before
// the letter of an Alt+letter; that letter's release, with no shift key held any more, is
// still no typed key.
class TEnterEdit : public platform::TEdit {
 public:
  explicit TEnterEdit(platform::TComponent* owner) : platform::TEdit(owner) {}
  bool DoKeyDown(std::uint16_t& key, platform::TShiftState shift) override;
  // The key released now (with `shift` held) went down in this box with no shift key held,
  // and is up now with none held.
  bool ReleasedPlain(std::uint16_t key, platform::TShiftState shift);

 private:
  static constexpr platform::TShiftState kShiftKeys = platform::ssShift | platform::ssCtrl | platform::ssAlt;
  std::bitset<256> plainPresses_;
};

// A list box that remembers the item last selected (-1 at first) and runs OnChange when
// a click leaves another item selected.
class TNewListBox : public platform::TListBox {
 public:
  // The list box runs Click (and so OnChange) only while OnClick is set: it always is.
  explicit TNewListBox(platform::TComponent* owner) : platform::TListBox(owner) { OnClick = [](platform::TObject*) {}; }
  int LastIndex() const { return lastIndex_; }
  // Forgets the last selection (the list was filled anew).
  void ResetLastIndex() { lastIndex_ = -1; }
  void Click() override;
  platform::TNotifyEvent OnChange;
  bool SetLayoutProperty(const std::string& name, const platform::TLayoutValue& value,
                         const platform::TEventTable& events) override;

 private:
  int lastIndex_ = -1;
};

// Dialog results.
enum TSpellDialogResult : int {
  kSpellNone = 0,
  kSpellClose = 2,
  kSpellReplace = 20,
  kSpellAdd = 21,
  kSpellSkipOnce = 22,
  kSpellSkipAlways = 23,
  kSpellChangeAll = 24,
};

class TAbsSpellDialog : public platform::TForm {
 public:
  explicit TAbsSpellDialog(platform::TComponent* owner);

  int Result() const { return result_; }
  void SetResult(int result) { result_ = result; }
  // How many suggestions to ask for.
  int Suggestions = 10;
  int LabelLanguage() const { return labelLanguage_; }
  void SetLabelLanguage(int language);
  // The open dictionaries (null while none are).
  TDictionary* Dictionary = nullptr;

  // The label in front of the word ("Not found:", "Word found:").
  virtual void SetCaptionLabel(const std::string& text) = 0;
  // Shows the word.
  virtual void SetWordLabel(const std::string& word) = 0;
  void SetReplacement(const std::string& text);
  std::string GetReplacement() const;
  void FocusReplacement();
  // The form caption and every caption of the table row LabelLanguage.
  virtual void SetLanguageLabels();
  // Skip Once and Skip Always are switched off.
  void DisableSkipButtons();
  // Shows or hides the row of accented-letter buttons.
  void ShowAccents(bool show);
  bool AccentsShown() const;
  void ClearSuggestions();
  // Asks the dictionaries for suggestions for the edit box's word and shows them.
  void FillSuggestions();
  // Shows these suggestions; the first goes into the edit box.
  void ShowSuggestions(const std::vector<std::string>& words);
  std::vector<std::string> SuggestionList() const;
  // Takes the pictures off every bitmap button.
  virtual void RemoveGlyphs();

  // The controls all three have.
  TEnterEdit* edtReplace;
  TNewListBox* lstSuggestions;
  platform::TBitBtn* btnReplace;
  platform::TBitBtn* btnAdd;
  platform::TBitBtn* btnSkipOnce;
  platform::TBitBtn* btnSkipAlways;
  platform::TBitBtn* btnClose;
  platform::TPanel* pnlAccents;
  platform::TLabel* lblSuggestions;  // null in TW96SpellDlg
  platform::TBitBtn* btnSuggest;
  platform::TBitBtn* btnChangeAll;  // null in TWPSpellDlg

 protected:
  // Reads the layout and finds the common controls.
  void Build(const std::string& layout);
  // The typed word looked up when the edit box is left (not towards a bitmap button).
  virtual void TypedWordChecked(bool found) { (void)found; }
  bool EditLeftTowardsButton() const;
  bool LookUp(const std::string& word) const;

 private:
  void QuickSuggest(std::uint16_t key, platform::TShiftState shift);
  void SuggestionChosen();
  void AccentClick(platform::TObject* sender);

  int result_ = kSpellNone;
  int labelLanguage_ = 0;
};

// The program's dialog: "Spell Checker".
class TWPSpellDlg : public TAbsSpellDialog {
 public:
  explicit TWPSpellDlg(platform::TComponent* owner);
  platform::TLabel* lblCaption;
  platform::TLabel* lblWord;
  platform::TLabel* lblFound;
  platform::TLabel* lblReplace;
  void SetCaptionLabel(const std::string& text) override;
  void SetWordLabel(const std::string& word) override;
  void SetLanguageLabels() override;

 protected:
  void TypedWordChecked(bool found) override;
};

// "Spelling", with a read-only box showing the word.
class TMSSpellDlg : public TAbsSpellDialog {
 public:
  explicit TMSSpellDlg(platform::TComponent* owner);
  platform::TLabel* lblCaption;
  platform::TEdit* edtWord;
  void SetCaptionLabel(const std::string& text) override;
  void SetWordLabel(const std::string& word) override;
  void SetLanguageLabels() override {}
};

// Borderless, with a drawn title "Spell Check"; its edit box shows the word.
class TW96SpellDlg : public TAbsSpellDialog {
 public:
  explicit TW96SpellDlg(platform::TComponent* owner);
  platform::TPanel* pnlTitle;
  platform::TLabel* lblCaption;
  void SetCaptionLabel(const std::string& text) override;
  void SetWordLabel(const std::string&) override {}
  void SetLanguageLabels() override {}

 protected:
  void TypedWordChecked(bool found) override;
};

// Registers the dialogs' own control classes for layouts (once).
void RegisterSpellDialogClasses();

}  // namespace spell
