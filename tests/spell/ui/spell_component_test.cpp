// The spell-check component over real controls: edits, memos on notebook pages, the
// multi-line editor, entry fields; the answers of each dialog style applied to their
// texts, selections and modified flags kept, one closing message per run, the word
// count and the check of a word just typed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "controls/ui/controller.h"
#include "controls/ui/picture_field.h"
#include "platform/testing/ui_testing.h"
#include "spell/ui/ovc_spell_dlg.h"
#include "tests/spell/ui/spell_ui_support.h"
#include "widgets/ui/editor.h"
#include "widgets/ui/notebook.h"

namespace {

using namespace platform;
using namespace platform::testing;
using namespace spell;
using namespace spell_ui_test;

// Fixture form holding one control of each kind the component is driven against: a plain edit, a
// memo on the second sheet of a page control whose first sheet stays active, the multi-line
// editor, a 60-character and an empty 20-character string picture field, and a combo box. Every
// control is owned by the form. The spell component has no owner and reads its dictionary from the
// scratch folder.
class SpellComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The kitchen dictionary has to be in the folder before UseFolder points the component at it.
    WriteKitchenDictionary(folder);
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 520, 420);
    controller = new controls::TOvcController(form.get());
    edit = Make<TEdit>(form.get(), 8, 8, 300, 21);
    pages = Make<TPageControl>(form.get(), 8, 40, 300, 120);
    first = new TTabSheet(form.get());
    first->SetPageControl(pages);
    first->SetCaption("First");
    second = new TTabSheet(form.get());
    second->SetPageControl(pages);
    second->SetCaption("Second");
    // The memo sits on the second sheet, so it stays hidden while the first sheet is active; the
    // hidden-page test relies on that.
    memo = Make<TMemo>(second, 4, 4, 280, 80);
    editor = Make<widgets::TOvcEditor>(form.get(), 8, 170, 300, 100);
    field = Make<controls::TOvcPictureField>(form.get(), 8, 280, 300, 21);
    field->SetDataType(controls::pftString);
    field->SetMaxLength(60);
    field->SetPictureMask(std::string(60, 'X'));
    // A second field that no test fills; the shared-run test expects it not to be visited.
    emptyField = Make<controls::TOvcPictureField>(form.get(), 8, 310, 300, 21);
    emptyField->SetDataType(controls::pftString);
    emptyField->SetMaxLength(20);
    emptyField->SetPictureMask(std::string(20, 'X'));
    combo = Make<TComboBox>(form.get(), 8, 340, 200, 21);
    pages->SetActivePage(first);
    form->Show();
    // Created after the form is shown. It has no owner, so TearDown must destroy it explicitly.
    component = std::make_unique<TOvcSpellDlg>(nullptr);
    UseFolder(*component, folder);
    // Lets queued show and layout events run before a test starts.
    ProcessPending();
  }
  void TearDown() override {
    // The component goes first, while the form and the controls it may have touched still exist;
    // then the form frees every control it owns.
    component.reset();
    form.reset();
    ProcessPending();
  }
  // Creates a control owned by the form but placed inside parent (a tab sheet or the form itself),
  // so all controls are freed together when the form is reset; the returned raw pointer stays
  // valid until then.
  template <class T>
  T* Make(TWinControl* parent, int l, int t, int w, int h) {
    auto* c = new T(form.get());
    c->SetParent(parent);
    c->SetBounds(l, t, w, h);
    return c;
  }

  spell_test::ScratchFolder folder;
  std::unique_ptr<TForm> form;
  // The raw pointers below are owned by the form and must not be deleted by the test.
  controls::TOvcController* controller;
  TEdit* edit;
  TPageControl* pages;
  TTabSheet *first, *second;
  TMemo* memo;
  widgets::TOvcEditor* editor;
  controls::TOvcPictureField* field;
  controls::TOvcPictureField* emptyField;
  TComboBox* combo;
  std::unique_ptr<TOvcSpellDlg> component;
};

TEST_F(SpellComponentTest, EachDialogStyleChangesSkipsAndChangesAll) {
  // The same scenario runs for all three styles. Only the MS Word style is forced modal, which is
  // why the form is disabled only while that style's dialog asks.
  for (TDialogTypes style : {dtWordPerfect, dtMSWord, dtWordPro96}) {
    SCOPED_TRACE(style);
    component->SetDialogStyle(style);
    component->ForceModal = style == dtMSWord;
    edit->SetText("Whisk the egs and shugar untill smooth, untill");
    // Selection (2,3) is set before the run. The checker moves it to each questioned word, e.g.
    // "egs" starts at 10 after "Whisk the ", and must put (2,3) back at the end.
    edit->SetSelection(2, 3);
    edit->SetModified(false);
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Spell checking complete.", DialogResult::OK);
    DialogScript script(*component);
    script.Then("egs", [&](TAbsSpellDialog& d) {
      EXPECT_EQ(edit->SelStart(), 10);
      EXPECT_EQ(edit->SelLength(), 3);
      EXPECT_FALSE(edit->HideSelection());
      EXPECT_EQ(form->Enabled(), style != dtMSWord);
      TypeAndPress("eggs", ReplaceButton)(d);
    });
    script.Then("shugar", Press(SkipOnceButton));
    if (style == dtWordPerfect) {  // no Change All: replacing twice
      script.Then("untill", TypeAndPress("until", ReplaceButton));
      script.Then("untill", TypeAndPress("until", ReplaceButton));
    } else {
      script.Then("untill", TypeAndPress("until", ChangeAllButton));
    }
    EXPECT_EQ(component->CheckControl(edit), kCheckReplaced);
    // Skip Once leaves "shugar" as it was while both "untill" become "until"; HideSelection
    // returns to true once the dialog has gone.
    EXPECT_EQ(edit->Text(), "Whisk the eggs and shugar until smooth, until");
    EXPECT_EQ(edit->SelStart(), 2);
    EXPECT_EQ(edit->SelLength(), 3);
    EXPECT_TRUE(edit->HideSelection());
    EXPECT_TRUE(edit->Modified());
    EXPECT_TRUE(form->Enabled());
    EXPECT_FALSE(component->Dialog()->Visible());
    // Both scripts must be fully used: every scripted question was asked and the closing message
    // was shown.
    EXPECT_EQ(script.Pending(), 0u);
    EXPECT_EQ(dialogs.Pending(), 0u);
  }
}

TEST_F(SpellComponentTest, CorrectTextAndSameWordInOtherCase) {
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("No errors found. Spell checking complete...", DialogResult::OK);
  // Nothing in this text is asked about, so the run gives the "No errors found" message and leaves
  // the modified flag alone.
  edit->SetText("Bake the bread 40 minutes, a pinch of salt");
  edit->SetModified(false);
  EXPECT_EQ(component->CheckControl(edit), kCheckNoChange);
  EXPECT_FALSE(edit->Modified());

  // Replacing a word by itself in other letter case changes nothing.
  dialogs.ExpectMessage("Spell checking complete.", DialogResult::OK);
  edit->SetText("Stir in Shugar");
  DialogScript script(*component);
  // Although the text ends up unchanged, the run still reports kCheckReplaced and the plain
  // closing message rather than "No errors found".
  script.Then("Shugar", TypeAndPress("SHUGAR", ReplaceButton));
  EXPECT_EQ(component->CheckControl(edit), kCheckReplaced);
  EXPECT_EQ(edit->Text(), "Stir in Shugar");
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(SpellComponentTest, MemoOnAHiddenPageIsBroughtForward) {
  memo->SetText("Stir the\r\nshugar with buter");
  memo->SetModified(false);
  ASSERT_EQ(pages->ActivePage(), first);
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("Spell checking complete.", DialogResult::OK);
  DialogScript script(*component);
  // By the first question the memo's sheet is active and the selection lies on "shugar", which
  // starts at 10 after "Stir the" and the two-character line break.
  script.Then("shugar", [&](TAbsSpellDialog& d) {
    EXPECT_EQ(pages->ActivePage(), second);
    EXPECT_EQ(memo->SelStart(), 10);
    EXPECT_EQ(memo->SelLength(), 6);
    TypeAndPress("sugar", ReplaceButton)(d);
  });
  script.Then("buter", TypeAndPress("butter", ReplaceButton));
  EXPECT_EQ(component->CheckControl(memo), kCheckReplaced);
  EXPECT_EQ(memo->Text(), "Stir the\r\nsugar with butter");
  EXPECT_TRUE(memo->Modified());
}

TEST_F(SpellComponentTest, EditorParagraphsAreCheckedInTurn) {
  editor->SetText("Bake the bread\r\nadd salt\r\nstir the sugr well\r\nserve hot");
  // This selection must come back unchanged after the run.
  editor->SetSelection(1, 1, 1, 5, true);
  editor->SetModified(false);
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("Spell checking complete.", DialogResult::OK);
  DialogScript script(*component);
  script.Then("sugr", [&](TAbsSpellDialog& d) {
    EXPECT_EQ(editor->SelectedText(), "sugr");
    TypeAndPress("sugar", ReplaceButton)(d);
  });
  // The run is also scripted to ask about "well"; Skip Once leaves it in place.
  script.Then("well", Press(SkipOnceButton));
  EXPECT_EQ(component->SpellCheck(editor), kCheckReplaced);
  // Once checked, the editor's text ends with a line break after its last paragraph.
  EXPECT_EQ(editor->GetText(), "Bake the bread\r\nadd salt\r\nstir the sugar well\r\nserve hot\r\n");
  int32_t l1, c1, l2, c2;
  ASSERT_TRUE(editor->GetSelection(l1, c1, l2, c2));
  EXPECT_EQ(std::vector<int32_t>({l1, c1, l2, c2}), std::vector<int32_t>({1, 1, 1, 5}));
  EXPECT_TRUE(editor->Modified());
}

TEST_F(SpellComponentTest, EntryFieldKeepsItsSelection) {
  field->SetText("Country Bred with onion");
  // The field's selection over "Country" (0..7) must survive the replacement of the word after it.
  field->SetSelection(0, 7);
  field->SetModified(false);
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("Spell checking complete.", DialogResult::OK);
  DialogScript script(*component);
  script.Then("Bred", TypeAndPress("Bread", ReplaceButton));
  EXPECT_EQ(component->SpellCheck(field), kCheckReplaced);
  EXPECT_EQ(field->Text(), "Country Bread with onion");
  EXPECT_EQ(field->SelStart(), 0);
  EXPECT_EQ(field->SelLength(), 7);
  EXPECT_TRUE(field->Modified());
}

TEST_F(SpellComponentTest, AllFieldsShareSkipAlwaysAndCloseEndsTheRun) {
  edit->SetText("shugar and flour");
  editor->SetText("Cream the butter\r\nand the shugar");
  field->SetText("Shugar bred");
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("No errors found. Spell checking complete...", DialogResult::OK);
  {
    DialogScript script(*component);
    // Skip Always here also covers the capitalised "Shugar" later in the field.
    script.Then("shugar", Press(SkipAlwaysButton));
    // The editor's and the field's "shugar" are accepted; the empty field is not visited.
    script.Then("bred", Press(SkipOnceButton));
    // Skipping every question counts as no change, with the "No errors found" message.
    EXPECT_EQ(component->CheckAllFields(form.get(), true), kCheckNoChange);
    EXPECT_EQ(script.Asked(), (std::vector<std::string>{"shugar", "bred"}));
    EXPECT_EQ(dialogs.Pending(), 0u);
  }

  // Closing ends the whole run without a closing message.
  edit->SetText("buter");
  field->SetText("minuts");
  DialogScript closing(*component);
  // Close on the first question stops before the field's "minuts" is reached, so no further
  // question is scripted and the field stays as it was.
  closing.Then("buter", Press(CloseButton));
  EXPECT_EQ(component->CheckAllFields(form.get(), true), kCheckClosed);
  EXPECT_EQ(field->Text(), "minuts");
  EXPECT_FALSE(component->Dialog()->Visible());
}

// SpellCheck refuses a combo box, and CheckControl refuses the picture field that SpellCheck
// accepts; each refusal shows the same error message and changes nothing.
TEST_F(SpellComponentTest, OtherControlsAreRefused) {
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("Error : Unknown control.", DialogResult::OK);
  dialogs.ExpectMessage("Error : Unknown control.", DialogResult::OK);
  combo->SetText("Cake/Frostng");
  EXPECT_EQ(component->SpellCheck(combo), kCheckNoChange);
  EXPECT_EQ(component->CheckControl(field), kCheckNoChange);
  EXPECT_EQ(combo->Text(), "Cake/Frostng");
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(SpellComponentTest, AddedWordIsAcceptedAfterARestart) {
  edit->SetText("Vanillin sugar");
  ScriptedDialogs dialogs;
  // Add asks for confirmation first; answering Yes writes the word in lower case to USERDCT.DIC in
  // the folder.
  dialogs.ExpectMessage("Add \"Vanillin\" to dictionary?", DialogResult::Yes);
  dialogs.ExpectMessage("No errors found. Spell checking complete...", DialogResult::OK);
  {
    // The script watches this component: it ends before the component does.
    DialogScript script(*component);
    script.Then("Vanillin", Press(AddButton));
    // Adding a word is not a replacement, so the run ends with kCheckNoChange and "No errors
    // found".
    EXPECT_EQ(component->CheckControl(edit), kCheckNoChange);
  }
  EXPECT_NE(spell_test::ReadFile(folder.Path("USERDCT.DIC")).find("vanillin"), std::string::npos);

  // A fresh component on the same folder reads the user dictionary back, so "Vanillin" is no
  // longer asked about and the run shows only the closing message.
  component.reset();
  component = std::make_unique<TOvcSpellDlg>(nullptr);
  UseFolder(*component, folder);
  dialogs.ExpectMessage("No errors found. Spell checking complete...", DialogResult::OK);
  EXPECT_EQ(component->CheckControl(edit), kCheckNoChange);
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(SpellComponentTest, TypingIntoTheControlWhileAskedIsNoticed) {
  edit->SetText("Stir shugar in");
  edit->SetModified(false);
  ScriptedDialogs dialogs;
  // Typing counts as a change of the text, not as a replacement of the checker's.
  dialogs.ExpectMessage("No errors found. Spell checking complete...", DialogResult::OK);
  DialogScript script(*component);
  script.Then("shugar", [&](TAbsSpellDialog& d) {
    // The user corrects the word in the control itself, then skips it in the dialog.
    QApplication::setActiveWindow(form->Widget());
    edit->SetFocus();
    // Offset 5 is the "s" after "Stir "; six characters cover "shugar".
    edit->SetSelection(5, 6);
    TypeText("sugar");
    Click(d.btnSkipOnce);
  });
  // The run reports kCheckNoChange even though the text changed, while Modified reflects the
  // typing.
  EXPECT_EQ(component->CheckControl(edit), kCheckNoChange);
  EXPECT_EQ(edit->Text(), "Stir sugar in");
  EXPECT_TRUE(edit->Modified());
}

// Edits of the person's in the memo while the dialog asks about "onoin", then Replace with
// "onion": the replacement goes to the word wherever the edit moved it, and nowhere when
// the edit took the word (the scan then asks about what the person left there).
TEST_F(SpellComponentTest, ReplacementFollowsTheWordThroughEditsInTheControl) {
  // Offsets in the cases below index this text: "onoin" spans 34..38, the space after it is 39,
  // and the full stop ends at 61, so 62 is the end.
  const std::string text = "Stir the buter in a bowl. Add the onoin and mix untill smooth.";
  struct Case {
    const char* what;
    int start, length;        // the memo's selection the person types over
    const char* typed;        // "" presses Delete
    const char* askedAgain;   // the word asked about next when the edit took "onoin"
    const char* result;
  };
  // E.g. "word deleted" removes 30..39, "the onoin ", so there is nothing left to replace and the
  // scan goes on to "untill".
  const Case cases[] = {
      {"typed at the start", 0, 0, "XYZ ", nullptr, "XYZ Stir the buter in a bowl. Add the onion and mix untill smooth."},
      {"deleted before", 0, 5, "", nullptr, "the buter in a bowl. Add the onion and mix untill smooth."},
      {"typed after", 62, 0, " Serve hot.", nullptr,
       "Stir the buter in a bowl. Add the onion and mix untill smooth. Serve hot."},
      {"word retyped", 34, 5, "onions", "onions", "Stir the buter in a bowl. Add the onions and mix untill smooth."},
      {"word lengthened", 39, 0, "x", "onoinx", "Stir the buter in a bowl. Add the onoinx and mix untill smooth."},
      {"word deleted", 30, 10, "", nullptr, "Stir the buter in a bowl. Add and mix untill smooth."},
  };
  // The memo's sheet is brought forward so the memo can take focus and keys.
  pages->SetActivePage(second);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memo->SetText(text);
    memo->SetModified(false);
    ScriptedDialogs dialogs;
    DialogScript script(*component);
    script.Then("buter", Press(SkipOnceButton));
    script.Then("onoin", [&](TAbsSpellDialog& d) {
      QApplication::setActiveWindow(form->Widget());
      memo->SetFocus();
      memo->SetSelection(c.start, c.length);
      if (*c.typed != 0) TypeText(c.typed);
      else PressKey(VK_DELETE);
      // The dialog window is made active again before the replacement is typed into its edit box.
      QApplication::setActiveWindow(d.Widget());
      TypeAndPress("onion", ReplaceButton)(d);
    });
    // Only the cases where the edit took "onoin" ask once more, about whatever the person left
    // there.
    if (c.askedAgain != nullptr) script.Then(c.askedAgain, Press(SkipOnceButton));
    script.Then("untill", Press(SkipOnceButton));
    dialogs.ExpectMessage("Spell checking complete.", DialogResult::OK);
    // Every case ends as kCheckReplaced, including those where the replacement went nowhere.
    EXPECT_EQ(component->CheckControl(memo), kCheckReplaced);
    EXPECT_EQ(memo->Text(), c.result);
    EXPECT_TRUE(memo->Modified());
    EXPECT_EQ(script.Pending(), 0u);
    EXPECT_EQ(dialogs.Pending(), 0u);
  }
}

TEST_F(SpellComponentTest, WordCountWindowCountsAndStopsWhenClosed) {
  memo->SetText("Salt salt\r\nSALT pepper");
  int32_t words = -1, unique = -1;
  // Unique words are counted without regard to case: "Salt", "salt" and "SALT" make one of the
  // two.
  component->WordCount(memo, words, unique);
  EXPECT_EQ(words, 4);
  EXPECT_EQ(unique, 2);
  // The window stays visible after WordCount returns, until OK hides it.
  TWordForm* window = component->WordForm();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Caption(), "Word Count");
  EXPECT_TRUE(window->Visible());
  EXPECT_EQ(window->lblWords->Caption(), "4");
  EXPECT_EQ(window->lblUniqueWords->Caption(), "2");
  CaptureToPng(window, "spell_word_count");
  field->SetText("Country bread");
  component->WordCount(field, words, unique);
  EXPECT_EQ(words, 2);
  editor->SetText("one two\r\nthree two");
  component->WordCount(editor, words, unique);
  EXPECT_EQ(std::make_pair(words, unique), std::make_pair(4, 3));
  Click(window->btnOK);
  EXPECT_FALSE(window->Visible());

  std::string many;
  // 20000 words over 500 distinct ones. The idle callback presses OK while this count runs, and a
  // count stopped that way gives back zero for both figures.
  for (int i = 0; i < 20000; ++i) many += "word" + std::to_string(i % 500) + " ";
  memo->SetText(many);
  WhenIdle([window] { window->btnOK->Click(); });
  component->WordCount(memo, words, unique);
  EXPECT_EQ(words, 0);
  EXPECT_EQ(unique, 0);
}

TEST_F(SpellComponentTest, TypedWordIsCorrectedOrReported) {
  // Entries are word=replacement lines, and the component finds the list in its folder by file
  // name alone.
  spell_test::WriteFile(folder.Path("AUTOCORR.TXT"), "teh=the\r\nshugar=sugar\r\nbad line\r\n");
  component->AutoCorrectList = "AUTOCORR.TXT";
  std::vector<std::tuple<TControl*, std::string, int>> reported;
  component->OnMisspelledWord = [&](TControl* c, const std::string& w, int at) { reported.emplace_back(c, w, at); };
  edit->SetText("Stir teh");
  edit->SetSelection(8, 0);
  // Key 32 is Space. With the last argument true, the word before the caret is replaced from the
  // list, "teh" to "the", and the caret stays at 8 because the length is unchanged.
  component->CheckTypedWord(edit, 32, true);
  EXPECT_EQ(edit->Text(), "Stir the");
  EXPECT_EQ(edit->SelStart(), 8);
  memo->SetText("Add shugar, ");
  memo->SetSelection(12, 0);
  // Key 13 is Enter. The word before ", " is found and replaced, and the caret moves back by one
  // to 11 since "sugar" is one letter shorter than "shugar".
  component->CheckTypedWord(memo, 13, true);
  EXPECT_EQ(memo->Text(), "Add sugar, ");
  EXPECT_EQ(memo->SelStart(), 11);
  EXPECT_TRUE(reported.empty());

  edit->SetText("Stir flowr ");
  edit->SetSelection(11, 0);
  component->CheckTypedWord(edit, 'a', false);  // only Enter and Space act
  EXPECT_TRUE(reported.empty());
  // With the last argument false nothing is replaced; the misspelled word goes to OnMisspelledWord
  // with its control and its start, 5 after "Stir ".
  component->CheckTypedWord(edit, 32, false);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], std::make_tuple(static_cast<TControl*>(edit), std::string("flowr"), 5));
  edit->SetText("Stir flour ");
  edit->SetSelection(11, 0);
  // A correctly spelled word raises no report.
  component->CheckTypedWord(edit, 32, false);
  EXPECT_EQ(reported.size(), 1u);
  component->EndCheck();
}

TEST_F(SpellComponentTest, AutoCorrectListChangesWithoutAsking) {
  spell_test::WriteFile(folder.Path("AUTOCORR.TXT"), "teh=the\r\n");
  // Words in the list are replaced throughout the run without a question, so only the closing
  // message appears.
  component->AutoCorrectList = "AUTOCORR.TXT";
  edit->SetText("Whisk teh eggs in teh flour");
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("Spell checking complete.", DialogResult::OK);
  EXPECT_EQ(component->CheckControl(edit), kCheckReplaced);
  EXPECT_EQ(edit->Text(), "Whisk the eggs in the flour");

  component->AutoCorrectList = "MISSING.TXT";
  // A list file that cannot be found is reported, and the check still runs.
  dialogs.ExpectMessage("MISSING.TXT file not found.", DialogResult::OK);
  dialogs.ExpectMessage("No errors found. Spell checking complete...", DialogResult::OK);
  EXPECT_EQ(component->CheckControl(edit), kCheckNoChange);
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(SpellComponentTest, NotebookPageComesForwardAndTheDialogMovesAwayFromTheWord) {
  // The notebook is owned by the form; the edit is placed on its second page while the first is
  // shown.
  auto* notebook = new widgets::TOvcNotebook(form.get());
  notebook->SetParent(form.get());
  notebook->SetBounds(320, 8, 190, 150);
  notebook->Pages().Assign({"One", "Two"});
  auto* onTwo = Make<TEdit>(notebook->Page(1), 4, 4, 150, 21);
  notebook->SetPageIndex(0);
  onTwo->SetText("Stir in shugar");
  // AutoShift lets the dialog move off the word being asked about.
  component->AutoShift = true;
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("Spell checking complete.", DialogResult::OK);
  DialogScript script(*component);
  script.Then("shugar", [&](TAbsSpellDialog& d) {
    EXPECT_EQ(notebook->ActivePageName(), "Two");
    // The word lies in the upper half of the screen: the dialog goes to the bottom.
    EXPECT_EQ(d.Top(), Screen().Height() - d.Height() - 10);
    EXPECT_EQ(d.Left(), Screen().Width() / 2 - d.Width() / 2);
    TypeAndPress("sugar", ReplaceButton)(d);
  });
  EXPECT_EQ(component->SpellCheck(onTwo), kCheckReplaced);
  EXPECT_EQ(onTwo->Text(), "Stir in sugar");
  EXPECT_EQ(script.Pending(), 0u);
}

}  // namespace
