// Helpers of the spelling window tests: a small kitchen dictionary in a scratch folder,
// and a script that answers the spelling dialog as a user does, one step per word it
// asks about.
#pragma once

#include <QTimer>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "spell/ui/spell_dlg.h"
#include "tests/spell/spell_test_support.h"

namespace spell_ui_test {

// The words of the test dictionary.
const std::vector<std::string>& KitchenWords();

// A component over the test dictionary (VELLDICT.DCT and USERDCT.DIC in `folder`).
void UseFolder(spell::TSpellDlg& component, const spell_test::ScratchFolder& folder);
void WriteKitchenDictionary(const spell_test::ScratchFolder& folder);

class DialogScript {
 public:
  using Act = std::function<void(spell::TAbsSpellDialog&)>;
  struct Step {
    std::string word;  // the word the dialog must be asking about
    Act act;
  };
  explicit DialogScript(spell::TSpellDlg& component);
  ~DialogScript();
  DialogScript& Then(const std::string& word, Act act);
  size_t Pending() const { return steps_.size(); }
  const std::vector<std::string>& Asked() const { return asked_; }
  // What the dialog listed for each word asked, when the step ran.
  const std::vector<std::vector<std::string>>& Offered() const { return offered_; }

 private:
  void Tick();
  spell::TSpellDlg& component_;
  std::deque<Step> steps_;
  std::vector<std::string> asked_;
  std::vector<std::vector<std::string>> offered_;
  QTimer timer_;
  bool acting_ = false;
};

// The user's acts: replace with typed text, press one of the buttons.
DialogScript::Act TypeAndPress(const std::string& text, platform::TControl* (*button)(spell::TAbsSpellDialog&));
DialogScript::Act Press(platform::TControl* (*button)(spell::TAbsSpellDialog&));
platform::TControl* ReplaceButton(spell::TAbsSpellDialog& d);
platform::TControl* ChangeAllButton(spell::TAbsSpellDialog& d);
platform::TControl* AddButton(spell::TAbsSpellDialog& d);
platform::TControl* SkipOnceButton(spell::TAbsSpellDialog& d);
platform::TControl* SkipAlwaysButton(spell::TAbsSpellDialog& d);
platform::TControl* CloseButton(spell::TAbsSpellDialog& d);

}  // namespace spell_ui_test
