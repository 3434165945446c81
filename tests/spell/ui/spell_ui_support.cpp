/*
 * Builds a small test dictionary from a fixed word list in a scratch folder and points a spelling
 * component at it and its user dictionary there. DialogScript polls the component's dialog from a
 * 5 ms Qt timer. On each tick where a word is being asked and the dialog has no result yet, it
 * records the word and the suggestions shown, takes the next queued step, checks that the step
 * expects that word, and runs its action. The action factories type into Replace With or click a
 * button picked by one of the small accessor functions.
 */
#include "tests/spell/ui/spell_ui_support.h"

#include <gtest/gtest.h>

#include "platform/testing/ui_testing.h"

namespace spell_ui_test {

using namespace platform;
using namespace platform::testing;
using spell::TAbsSpellDialog;

const std::vector<std::string>& KitchenWords() {
  // A function-local static, so each call returns the same list and callers can hold the
  // reference.
  static const std::vector<std::string> words = {
      "bake", "the", "flour", "sugar", "butter", "cream", "and", "with", "whisk", "eggs", "stir", "until",
      "smooth", "add", "salt", "pepper", "cinnamon", "cinnamons", "pinch", "of", "oven", "minutes", "bread",
      "country", "onion", "garlic", "chopped", "sifted", "in", "to", "for", "mix", "bowl", "serve", "hot"};
  return words;
}

void WriteKitchenDictionary(const spell_test::ScratchFolder& folder) {
  spell_test::WriteDictionary(folder.Path("VELLDICT.DCT"), KitchenWords());
}

void UseFolder(spell::TSpellDlg& component, const spell_test::ScratchFolder& folder) {
  component.DictionaryName = "VELLDICT.DCT";
  // An empty name gives the folder itself as the dictionary path.
  component.DictionaryPath = folder.Path("");
  component.UserDictionary = folder.Path("USERDCT.DIC");
}

DialogScript::DialogScript(spell::TSpellDlg& component) : component_(component) {
  // Polling every 5 ms lets the script answer a modal dialog whose own event loop keeps running
  // the timer.
  timer_.setInterval(5);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
  timer_.start();
}

DialogScript::~DialogScript() { timer_.stop(); }

DialogScript& DialogScript::Then(const std::string& word, Act act) {
  steps_.push_back({word, std::move(act)});
  return *this;
}

void DialogScript::Tick() {
  TAbsSpellDialog* d = component_.Dialog();
  // A step that waits for the X server runs the loop, and this timer, meanwhile.
  if (acting_ || component_.AskedWord().empty() || d->Result() != spell::kSpellNone) return;
  asked_.push_back(component_.AskedWord());
  offered_.push_back(d->SuggestionList());
  // With no steps left, the failure is recorded and the dialog closed so the test does not hang in
  // the modal loop.
  if (steps_.empty()) {
    ADD_FAILURE() << "the dialog asked about " << component_.AskedWord() << " after the script ended";
    d->SetResult(spell::kSpellClose);
    return;
  }
  Step step = std::move(steps_.front());
  steps_.pop_front();
  EXPECT_EQ(step.word, component_.AskedWord());
  // The flag stays set while the act runs, because an act that runs the event loop lets Tick fire
  // again and must not start the next step.
  acting_ = true;
  step.act(*d);
  acting_ = false;
}

DialogScript::Act TypeAndPress(const std::string& text, TControl* (*button)(TAbsSpellDialog&)) {
  return [text, button](TAbsSpellDialog& d) {
    d.edtReplace->SetFocus();
    d.edtReplace->SelectAll();
    // Delete removes the selection, so the typed text replaces the old contents.
    PressKey(VK_DELETE);
    TypeText(text);
    Click(button(d));
  };
}

DialogScript::Act Press(TControl* (*button)(TAbsSpellDialog&)) {
  return [button](TAbsSpellDialog& d) { Click(button(d)); };
}

TControl* ReplaceButton(TAbsSpellDialog& d) { return d.btnReplace; }
TControl* ChangeAllButton(TAbsSpellDialog& d) { return d.btnChangeAll; }
TControl* AddButton(TAbsSpellDialog& d) { return d.btnAdd; }
TControl* SkipOnceButton(TAbsSpellDialog& d) { return d.btnSkipOnce; }
TControl* SkipAlwaysButton(TAbsSpellDialog& d) { return d.btnSkipAlways; }
TControl* CloseButton(TAbsSpellDialog& d) { return d.btnClose; }

}  // namespace spell_ui_test
