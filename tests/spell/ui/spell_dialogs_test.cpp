// The three spelling dialogs on their own: the layouts' captions, accelerators, tab
// order and sizes, and what the user does in them (suggestions, typing, Escape, accents).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/ui_testing.h"
#include "spell/ui/spell_dialogs.h"
#include "spell/ui/spell_dlg.h"
#include "tests/spell/ui/spell_ui_support.h"

namespace {

using namespace platform;
using namespace platform::testing;
using namespace spell;

// Expected look of one dialog style: the window caption, control captions with their &
// accelerators, control names in rising tab order (only relative order is checked), controls that
// must be disabled, and the client size.
struct Layout {
  const char* name;
  TDialogTypes style;
  const char* caption;
  std::vector<std::pair<const char*, const char*>> captions;  // control, caption
  std::vector<const char*> tabOrder;
  std::vector<const char*> disabled;
  int width, height;
};

// Built once on the first call and shared by every test in the file.
const std::vector<Layout>& Layouts() {
  static const std::vector<Layout> layouts = {
      {"WP", dtWordPerfect, "Spell Checker",
       {{"lblFound", "Found"}, {"lblReplace", "Replace &With"}, {"lblSuggestions", "Sugg&estions"},
        {"btnReplace", "&Replace"}, {"btnAdd", "&Add"}, {"btnSkipOnce", "Skip &Once"},
        {"btnSkipAlways", "Skip &Always"}, {"btnSuggest", "&Suggest"}, {"btnClose", "Close"}},
       {"edtReplace", "lstSuggestions", "btnReplace", "btnAdd", "btnSkipOnce", "btnSkipAlways", "btnSuggest",
        "btnClose"},
       {},
       400, 250},
      {"MS", dtMSWord, "Spelling",
       {{"lblCaption", "Not in Dictionary:"}, {"lblReplace", "Change &To:"}, {"lblSuggestions", "Suggestio&ns:"},
        {"btnReplace", "&Change"}, {"btnSkipOnce", "&Ignore"}, {"btnSkipAlways", "I&gnore All"},
        {"btnSuggest", "&Suggest"}, {"btnAdd", "&Add"}, {"btnClose", "Cancel"}, {"btnChangeAll", "&Change All"},
        {"btnAutoCorrect", "AutoCorrect"}, {"btnOptions", "&Options..."}, {"btnUndo", "Undo Last"}},
       {"edtReplace", "lstSuggestions", "btnSkipOnce", "btnSkipAlways", "btnReplace", "btnChangeAll", "btnAdd",
        "btnSuggest", "btnClose"},
       {"btnAutoCorrect", "btnOptions", "btnUndo", "btnHelp"},
       420, 264},
      {"W96", dtWordPro96, "Spell Check",
       {{"pnlTitle", "Spell Check"}, {"lblCaption", "&Word in Question:"}, {"btnReplace", "&Replace"},
        {"btnAdd", "&Add"}, {"btnSkipOnce", "Skip &Once"}, {"btnSkipAlways", "S&kip All"}, {"btnClose", "Close"},
        {"btnChangeAll", "Replace All"}},
       {"edtReplace", "btnSuggest", "lstSuggestions", "btnReplace", "btnChangeAll", "btnAdd", "btnSkipOnce",
        "btnSkipAlways", "btnClose"},
       {},
       380, 222},
  };
  return layouts;
}

// Fixture with a dictionary opened from the kitchen dictionary file; Open builds a dialog of a
// given style on top of it.
class SpellDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    spell_ui_test::WriteKitchenDictionary(folder);
    dictionary = std::make_unique<TDictionary>();
    dictionary->OpenDictionaryFile(folder.Path("VELLDICT.DCT"));
  }
  // The dialog holds a raw pointer to the dictionary, so it is destroyed first.
  void TearDown() override {
    dialog.reset();
    dictionary.reset();
    ProcessPending();
  }
  // Each call replaces the previous dialog, which the unique_ptr assignment destroys; the returned
  // reference is valid until the next Open or TearDown.
  TAbsSpellDialog& Open(TDialogTypes style) {
    switch (style) {
      case dtWordPerfect: dialog = std::make_unique<TWPSpellDlg>(nullptr); break;
      case dtMSWord: dialog = std::make_unique<TMSSpellDlg>(nullptr); break;
      case dtWordPro96: dialog = std::make_unique<TW96SpellDlg>(nullptr); break;
    }
    dialog->Dictionary = dictionary.get();
    dialog->Show();
    ProcessPending();
    return *dialog;
  }
  spell_test::ScratchFolder folder;
  std::unique_ptr<TDictionary> dictionary;
  std::unique_ptr<TAbsSpellDialog> dialog;
};

TEST_F(SpellDialogTest, LayoutsHoldTheirCaptionsTabOrderAndSizes) {
  for (const Layout& l : Layouts()) {
    SCOPED_TRACE(l.name);
    TAbsSpellDialog& d = Open(l.style);
    EXPECT_EQ(d.Caption(), l.caption);
    EXPECT_EQ(d.ClientWidth(), l.width);
    EXPECT_EQ(d.ClientHeight(), l.height);
    for (const auto& [name, caption] : l.captions) {
      // TryFind is used so that a missing control fails the assertion with its name.
      TControl* c = d.TryFind<TControl>(name);
      ASSERT_NE(c, nullptr) << name;
      EXPECT_EQ(c->Caption(), caption) << name;
    }
    for (const char* name : l.disabled) EXPECT_FALSE(d.Find<TControl>(name)->Enabled()) << name;
    // Comparing each neighbouring pair proves that the whole list rises in tab order; e.g. MS puts
    // the Ignore buttons before Change.
    for (size_t i = 1; i < l.tabOrder.size(); ++i) {
      auto* before = d.Find<TWinControl>(l.tabOrder[i - 1]);
      auto* after = d.Find<TWinControl>(l.tabOrder[i]);
      EXPECT_LT(before->TabOrder(), after->TabOrder()) << l.tabOrder[i - 1] << " before " << l.tabOrder[i];
    }
    // btnClose is the cancel button, which is why Escape ends in kSpellClose in the next test.
    EXPECT_TRUE(d.btnClose->Cancel);
    EXPECT_FALSE(d.AccentsShown());
    // The labels and suggestions are filled only so that the captured image shows a typical
    // question.
    d.SetCaptionLabel("Not found:");
    d.SetWordLabel("shugar");
    d.SetReplacement("sugar");
    d.ShowSuggestions({"sugar", "sugars"});
    ProcessPending();
    EXPECT_TRUE(std::filesystem::exists(CaptureToPng(&d, std::string("spell_dialog_") + l.name)));
  }
}

TEST_F(SpellDialogTest, ButtonsAndEscapeGiveTheirResults) {
  for (const Layout& l : Layouts()) {
    SCOPED_TRACE(l.name);
    TAbsSpellDialog& d = Open(l.style);
    // These five buttons exist in every layout. Change All exists only in the MS Word and Word Pro
    // layouts and is checked separately.
    const std::vector<std::pair<TControl*, int>> buttons = {
        {d.btnReplace, kSpellReplace}, {d.btnAdd, kSpellAdd}, {d.btnSkipOnce, kSpellSkipOnce},
        {d.btnSkipAlways, kSpellSkipAlways}, {d.btnClose, kSpellClose}};
    for (const auto& [button, result] : buttons) {
      // Resetting before each click keeps one button's result from passing for the next.
      d.SetResult(kSpellNone);
      Click(button);
      ProcessPending();
      EXPECT_EQ(d.Result(), result) << button->Name();
    }
    if (d.btnChangeAll != nullptr) {
      Click(d.btnChangeAll);
      EXPECT_EQ(d.Result(), kSpellChangeAll);
    }
    d.SetResult(kSpellNone);
    d.FocusReplacement();
    ProcessPending();
    // Escape from the edit box gives the same result as Close.
    PressKey(VK_ESCAPE);
    ProcessPending();
    EXPECT_EQ(d.Result(), kSpellClose);
  }
}

TEST_F(SpellDialogTest, SuggestionsFillTheEditBoxAndDoubleClickReplaces) {
  for (const Layout& l : Layouts()) {
    SCOPED_TRACE(l.name);
    TAbsSpellDialog& d = Open(l.style);
    d.SetReplacement("cinamon");
    // Suggest lists words for the edit box's text, copies the first into the box and moves focus
    // to Replace without setting a result.
    Click(d.btnSuggest);
    ProcessPending();
    const std::vector<std::string> listed = d.SuggestionList();
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.front(), "cinnamon");
    EXPECT_EQ(d.GetReplacement(), "cinnamon");
    EXPECT_TRUE(d.btnReplace->Focused());
    EXPECT_EQ(d.Result(), kSpellNone);
    d.ShowSuggestions({"sugar", "sugars", "sager"});
    ProcessPending();
    // The list's rows start at its top; the second row lies one row height lower.
    const int row = d.lstSuggestions->ItemHeight();
    // This aims at the middle of the second row: with a row height of 16 the click lands at y =
    // 24.
    DoubleClick(d.lstSuggestions, 20, row + row / 2);
    ProcessPending();
    EXPECT_EQ(d.GetReplacement(), "sugars");
    EXPECT_EQ(d.Result(), kSpellReplace);
  }
}

TEST_F(SpellDialogTest, TypingListsWordsWithThePrefixAndDeletingEmptiesIt) {
  TAbsSpellDialog& d = Open(dtWordPerfect);
  d.SetReplacement("");
  d.edtReplace->SetFocus();
  TypeText("cinn");
  ProcessPending();
  EXPECT_EQ(d.SuggestionList(), (std::vector<std::string>{"cinnamon", "cinnamons"}));
  // Four backspaces empty the box, and an empty box lists nothing.
  for (int i = 0; i < 4; ++i) PressKey(VK_BACK);
  ProcessPending();
  EXPECT_TRUE(d.SuggestionList().empty());
}

TEST_F(SpellDialogTest, EditBoxKeysChangeLetterCase) {
  TAbsSpellDialog& d = Open(dtMSWord);
  d.SetReplacement("cOUNTRY bread");
  d.edtReplace->SetFocus();
  // Ctrl+Up turns every letter upper case; Ctrl+Down then keeps only the first letter of the text
  // capital.
  PressKey(VK_UP, ssCtrl);
  EXPECT_EQ(d.GetReplacement(), "COUNTRY BREAD");
  PressKey(VK_DOWN, ssCtrl);
  EXPECT_EQ(d.GetReplacement(), "Country bread");
}

TEST_F(SpellDialogTest, LeavingTheEditBoxLooksTheTypedWordUp) {
  auto& wp = static_cast<TWPSpellDlg&>(Open(dtWordPerfect));
  const std::vector<std::tuple<const char*, const char*, TControl*>> cases = {
      {"flour", "Found", wp.btnReplace}, {"flowr", "Not Found", wp.btnSuggest}};
  for (const auto& [typed, found, next] : cases) {
    wp.SetReplacement(typed);
    wp.edtReplace->SetFocus();
    ProcessPending();
    PressKey('E', ssAlt);  // to the suggestion list
    ProcessPending();
    // Leaving the edit box copies the typed word to lblWord and looks it up.
    EXPECT_EQ(wp.lblWord->Caption(), typed);
    EXPECT_EQ(wp.lblFound->Caption(), found);
    EXPECT_TRUE(static_cast<TWinControl*>(next)->Focused()) << typed;
  }
  // Alt+W is the accelerator of "Replace &With" and brings focus back to the edit box.
  PressKey('W', ssAlt);
  EXPECT_TRUE(wp.edtReplace->Focused());
  // Going to a bitmap button looks nothing up.
  wp.SetReplacement("qqq");
  wp.btnAdd->SetFocus();
  ProcessPending();
  EXPECT_EQ(wp.lblWord->Caption(), "flowr");

  // Open replaces the WordPerfect dialog. Word Pro reports the lookup through lblCaption instead
  // of lblFound.
  auto& w96 = static_cast<TW96SpellDlg&>(Open(dtWordPro96));
  w96.SetReplacement("sugar");
  w96.edtReplace->SetFocus();
  ProcessPending();
  w96.lstSuggestions->SetFocus();
  ProcessPending();
  EXPECT_EQ(w96.lblCaption->Caption(), "Word Found:");
  EXPECT_TRUE(w96.btnReplace->Focused());
}

TEST_F(SpellDialogTest, AccentRowMovesTheListAndTypesItsLetter) {
  TAbsSpellDialog& d = Open(dtWordPerfect);
  // Showing the accent row moves the list down by the row's height and shrinks it by as much;
  // hiding the row restores both.
  const int top = d.lstSuggestions->Top();
  const int height = d.lstSuggestions->Height();
  d.ShowAccents(true);
  ProcessPending();
  EXPECT_EQ(d.lstSuggestions->Top(), top + d.pnlAccents->Height());
  EXPECT_EQ(d.lstSuggestions->Height(), height - d.pnlAccents->Height());
  d.SetReplacement("pure");
  d.edtReplace->SetFocus();
  // Selecting the 'e' at 3 lets the accent button replace it with its own letter.
  d.edtReplace->SetSelection(3, 1);
  Click(d.Find<TControl>("acE"));
  EXPECT_EQ(d.GetReplacement(), "pur\xE9");
  CaptureToPng(&d, "spell_dialog_WP_accents");
  d.ShowAccents(false);
  EXPECT_EQ(d.lstSuggestions->Top(), top);
  EXPECT_EQ(d.lstSuggestions->Height(), height);
}

TEST_F(SpellDialogTest, ComponentBuildsTheDialogOfItsStyle) {
  // The default style is WordPerfect; changing the style builds a dialog of the new class.
  TSpellDlg component(nullptr);
  EXPECT_NE(dynamic_cast<TWPSpellDlg*>(component.Dialog()), nullptr);
  // ShowGlyphs, set before SetDialogStyle, decides whether the new dialog's buttons carry images.
  component.ShowGlyphs = false;
  component.SetDialogStyle(dtMSWord);
  ASSERT_NE(dynamic_cast<TMSSpellDlg*>(component.Dialog()), nullptr);
  EXPECT_TRUE(component.Dialog()->btnReplace->Glyph().Empty());
  component.ShowGlyphs = true;
  component.SetDialogStyle(dtWordPro96);
  ASSERT_NE(dynamic_cast<TW96SpellDlg*>(component.Dialog()), nullptr);
  EXPECT_FALSE(component.Dialog()->btnReplace->Glyph().Empty());
  // The Word Pro dialog uses a bold MS Sans Serif font.
  EXPECT_EQ(component.Dialog()->Font().Name, "MS Sans Serif");
  EXPECT_TRUE(component.Dialog()->Font().Style & fsBold);

  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("Invalid number of suggestions.", DialogResult::OK);
  // Zero suggestions is rejected with a message and raised to 1, which is passed on to the dialog
  // as well.
  component.SetSuggestions(0);
  EXPECT_EQ(component.Suggestions(), 1);
  EXPECT_EQ(component.Dialog()->Suggestions, 1);
  EXPECT_EQ(dialogs.Pending(), 0u);
}

}  // namespace
