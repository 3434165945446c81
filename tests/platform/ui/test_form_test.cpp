// The test form driven headless: layout, focus order and Tab, typing and the key chain,
// default and cancel buttons, clicks, a modal form and a message box answered by script,
// an exception that the loop survives, and a PNG capture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <filesystem>
#include <memory>

#include "platform/base/exception.h"
#include "platform/testing/ui_testing.h"
#include "platform/testing/x11_input.h"
#include "test_form.h"

namespace platform::test {
namespace {

using namespace platform::testing;

class TestFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TTestForm>(nullptr);
    form->Show();
    ProcessPending();
  }
  void TearDown() override {
    form.reset();
    ProcessPending();
  }
  std::unique_ptr<TTestForm> form;
};

TEST_F(TestFormTest, LayoutBuildsControlsWithTheirProperties) {
  EXPECT_EQ(form->Caption(), "Layer Test");
  EXPECT_EQ(form->ClientWidth(), 420);
  EXPECT_EQ(form->ClientHeight(), 300);
  EXPECT_EQ(form->CategoryCombo->Items().Items(), (std::vector<std::string>{"Appetizer", "Bread", "Soup"}));
  EXPECT_EQ(form->ItemsList->Items()[2], "Cr\xE8me fra\xEE" "che");
  EXPECT_EQ(form->NotesMemo->Text(), "Serve hot.");
  EXPECT_TRUE(form->USRadio->Checked());
  EXPECT_EQ(form->DefaultButton(), form->OkButton);
  EXPECT_EQ(static_cast<TForm*>(form.get())->CancelButton(), form->CancelButton);
  // Aligned to the bottom of the client area.
  EXPECT_EQ(form->StatusPanel->Top(), 278);
  EXPECT_EQ(form->StatusPanel->Width(), 420);
  EXPECT_EQ(form->NameEdit->Widget()->toolTip().toStdString(), "Enter the name of the recipe");  // the hint
  ASSERT_NE(form->Menu(), nullptr);
  EXPECT_EQ(form->Menu()->FindItem("Exit1")->ShortCut(), "Ctrl+Q");
  form->Menu()->FindItem("Exit1")->Click();
  EXPECT_EQ(form->log.back(), "exit");
  EXPECT_TRUE(form->NameEdit->Focused());  // first in tab order
  // Placed in the middle of the screen.
  EXPECT_EQ(form->Left(), (Screen().Width() - form->Width()) / 2);
  EXPECT_EQ(form->Top(), (Screen().Height() - form->Height()) / 2);
}

TEST_F(TestFormTest, LayoutFaultsAreReportedWithTheirPlace) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"object F: TForm\n  object B: TButton\n    OnClick = Nowhere\n  end\nend\n", "line 3: B.OnClick: no handler named Nowhere"},
      {"object F: TForm\n  object B: TButton\n    Colour = 1\n  end\nend\n", "line 3: TButton has no property Colour"},
      {"object F: TForm\n  object B: TNoSuchButton\n  end\nend\n", "line 2: unknown class TNoSuchButton"},
      {"object F: TForm\n  object B: TButton\n    Default = 1\n  end\nend\n", "line 3: B.Default: True or False expected"},
  };
  for (const auto& c : cases) {
    TForm f(nullptr);
    try {
      f.LoadLayoutText(c.text);
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const EFormLayoutError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  TForm f(nullptr);
  EXPECT_THROW(f.LoadLayout("NOSUCHFORM"), EFormLayoutError);
}

TEST_F(TestFormTest, TabFollowsTabOrderAndShiftTabGoesBack) {
  // Of the radio buttons only the checked one is a tab stop.
  std::vector<TWinControl*> expected = {form->CategoryCombo, form->NotesMemo, form->MarkedCheck, form->USRadio,
                                        form->ItemsList, form->OkButton};
  for (TWinControl* c : expected) {
    PressKey(VK_TAB);
    EXPECT_TRUE(c->Focused()) << c->Name();
  }
  PressKey(VK_TAB, ssShift);
  EXPECT_TRUE(form->ItemsList->Focused());
  // The disabled and the hidden are skipped; the tab strip is no tab stop.
  form->CancelButton->SetEnabled(false);
  form->MoreButton->SetVisible(false);
  form->OkButton->SetFocus();
  PressKey(VK_TAB);
  EXPECT_TRUE(form->AskButton->Focused());
  PressKey(VK_TAB);
  EXPECT_TRUE(form->NameEdit->Focused());  // wraps round
  // A label's accelerator focuses its control; a button's presses it.
  form->ItemsList->SetFocus();
  PressKey('N', ssAlt);
  EXPECT_TRUE(form->NameEdit->Focused());
  PressKey('M', ssAlt);
  EXPECT_EQ(form->log, std::vector<std::string>{});  // More is hidden
  PressKey('O', ssAlt);
  // The button shows itself pressed for a moment first.
  EXPECT_TRUE(RunLoopUntil([&] { return !form->log.empty(); }));
  EXPECT_EQ(form->log, std::vector<std::string>{"ok"});
}

TEST_F(TestFormTest, TypedCharactersPassFormPreviewThenControl) {
  form->NameEdit->SetFocus();
  TypeText("Cr\xE8me#!~");
  EXPECT_EQ(form->NameEdit->Text(), "Cr\xE8me-");
  EXPECT_EQ(form->log, (std::vector<std::string>{"form:C", "edit:C", "form:r", "edit:r", "form:\xE8", "edit:\xE8",
                                                 "form:m", "edit:m", "form:e", "edit:e", "form:#", "edit:#", "form:!",
                                                 "form:~", "edit:~"}));
  EXPECT_EQ(form->nameChanges, 6);
}

TEST_F(TestFormTest, EnterPressesDefaultButtonAndEscapeTheCancelButton) {
  WhenIdle([&] {
    form->NameEdit->SetFocus();
    TypeText("Soup");
    PressKey(VK_RETURN);
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(form->log.back(), "ok");
  WhenIdle([&] {
    form->MarkedCheck->SetFocus();
    PressKey(VK_ESCAPE);
  });
  EXPECT_EQ(form->ShowModal(), mrCancel);
  // In the memo Enter is a new line, not the default button; Escape still cancels.
  WhenIdle([&] {
    form->NotesMemo->SetFocus();
    form->NotesMemo->SetCaret(0, 10);
    PressKey(VK_RETURN);
    TypeText("Garnish.");
    EXPECT_EQ(form->ModalResult, mrNone);
    PressKey(VK_ESCAPE);
  });
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_EQ(form->NotesMemo->Lines().Items(), (std::vector<std::string>{"Serve hot.", "Garnish."}));
  // Enter on a focused button presses that button.
  WhenIdle([&] {
    form->CancelButton->SetFocus();
    PressKey(VK_RETURN);
  });
  EXPECT_EQ(form->ShowModal(), mrCancel);
}

TEST_F(TestFormTest, ClicksReachButtonsBoxesAndLists) {
  Click(form->MarkedCheck);
  EXPECT_TRUE(form->MarkedCheck->Checked());
  EXPECT_EQ(form->log.back(), "marked");
  EXPECT_TRUE(form->MarkedCheck->Focused());
  Click(form->MetricRadio, 8, 8);
  EXPECT_TRUE(form->MetricRadio->Checked());
  EXPECT_FALSE(form->USRadio->Checked());
  EXPECT_TRUE(form->MetricRadio->TabStop);
  EXPECT_FALSE(form->USRadio->TabStop);
  // Arrows move within the group and check the button reached.
  PressKey(VK_UP);
  EXPECT_TRUE(form->USRadio->Focused());
  EXPECT_TRUE(form->USRadio->Checked());
  EXPECT_FALSE(form->MetricRadio->Checked());
  Click(form->ItemsList, 20, 24);  // second row
  EXPECT_EQ(form->ItemsList->ItemIndex(), 1);
  form->Tabs->SetTabIndex(2);
  EXPECT_EQ(form->Tabs->TabIndex(), 2);
  int comboChanges = 0, memoChanges = 0;
  form->CategoryCombo->OnChange = [&](TObject*) { ++comboChanges; };
  form->NotesMemo->OnChange = [&](TObject*) { ++memoChanges; };
  form->CategoryCombo->SetText("Soup");
  form->CategoryCombo->SetItemIndex(0);
  EXPECT_EQ(comboChanges, 0);
  form->CategoryCombo->SetFocus();
  form->CategoryCombo->SetText("");
  TypeText("Bread");
  EXPECT_EQ(form->CategoryCombo->ItemIndex(), 1);
  EXPECT_EQ(comboChanges, 5);
  form->NotesMemo->Lines().Add("Garnish.");
  EXPECT_EQ(memoChanges, 1);
  // The memo holds at most MaxLength characters, line ends counted as CR LF.
  form->NotesMemo->SetMaxLength(22);
  form->NotesMemo->SetFocus();
  form->NotesMemo->SetCaret(1, 8);
  TypeText("xyz");
  EXPECT_EQ(form->NotesMemo->Text(), "Serve hot.\r\nGarnish.xy");
}

TEST_F(TestFormTest, EnterAndExitFollowTheFormsFocusedControl) {
  form->NameEdit->OnExit = [&](TObject*) { form->log.push_back("exit name"); };
  form->CategoryCombo->OnEnter = [&](TObject*) { form->log.push_back("enter category"); };
  form->CategoryCombo->OnExit = [&](TObject*) { form->log.push_back("exit category"); };
  form->NameEdit->SetFocus();
  PressKey(VK_TAB);
  EXPECT_EQ(form->log, (std::vector<std::string>{"exit name", "enter category"}));
  // Another window taking the focus and giving it back is no exit from the form's control.
  WhenIdle([] { PressKey(VK_ESCAPE); });
  Click(form->MoreButton);
  form->CategoryCombo->SetFocus();
  ProcessPending();
  EXPECT_TRUE(form->CategoryCombo->Focused());
  EXPECT_EQ(form->log, (std::vector<std::string>{"exit name", "enter category", "exit category", "enter category"}));
}

TEST_F(TestFormTest, HidingTheActiveFormGivesTheKeysBackToTheFormBefore) {
  // A window shown for a moment (a progress window) and hidden again: the keys after it
  // reach the form that was active before, not the hidden window.
  form->NameEdit->SetFocus();
  ASSERT_TRUE(RunLoopUntil([&] { return Screen().ActiveForm() == form.get(); }, kX11EventsMs));
  TTestDialog flash(nullptr);
  flash.Show();
  ASSERT_TRUE(RunLoopUntil([&] { return Screen().ActiveForm() == &flash; }, kX11EventsMs));
  flash.Hide();
  ASSERT_TRUE(RunLoopUntil([&] { return Screen().ActiveForm() == form.get(); }, kX11EventsMs));
  ASSERT_TRUE(WaitForX11Events());
  TypeText("kept");
  EXPECT_EQ(form->NameEdit->Text(), "kept");
  EXPECT_EQ(flash.ValueEdit->Text(), "");
  EXPECT_EQ(Screen().ActiveForm(), form.get());
  // The window system's activation of the window arriving only after it was hidden.
  QApplication::setActiveWindow(flash.Widget());
  ASSERT_TRUE(WaitForX11Events());
  EXPECT_EQ(Screen().ActiveForm(), form.get());
  EXPECT_TRUE(form->NameEdit->Focused());
  TypeText("x");
  EXPECT_NE(form->NameEdit->Text().find('x'), std::string::npos);
  EXPECT_EQ(flash.ValueEdit->Text(), "");
}

TEST_F(TestFormTest, ModalFormAnsweredByScript) {
  WhenIdle([] {
    // Runs inside the dialog's own loop.
    TForm* active = Screen().ActiveForm();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->Caption(), "More");
    TypeText("2 cups");
    PressKey(VK_RETURN);
  });
  Click(form->MoreButton);
  EXPECT_EQ(form->StatusPanel->Caption(), "More: 2 cups");
  WhenIdle([] { PressKey(VK_ESCAPE); });
  Click(form->MoreButton);
  EXPECT_EQ(form->StatusPanel->Caption(), "More cancelled");
}

TEST_F(TestFormTest, MessageBoxAnsweredByScript) {
  ScriptedDialogs script;
  script.ExpectMessage("Save changes?", DialogResult::Yes).ExpectMessage("Save changes?", DialogResult::No);
  Click(form->AskButton);
  EXPECT_EQ(form->StatusPanel->Caption(), "Saved");
  Click(form->AskButton);
  EXPECT_EQ(form->StatusPanel->Caption(), "Not saved");
  EXPECT_EQ(script.Pending(), 0u);
  EXPECT_TRUE(script.Failures().empty());
}

TEST_F(TestFormTest, ExceptionInAHandlerIsShownAndTheLoopGoesOn) {
  ScriptedDialogs script;
  script.ExpectMessage("Modify operation failed", DialogResult::OK);
  form->OkButton->OnClick = [](TObject*) { throw Exception("Modify operation failed"); };
  Click(form->OkButton);
  EXPECT_EQ(script.Pending(), 0u);
  EXPECT_EQ(script.LastKind(), MessageKind::Error);
  Click(form->MarkedCheck);
  EXPECT_EQ(form->log.back(), "marked");
}

TEST_F(TestFormTest, CaptureToPngShowsTheForm) {
  form->NameEdit->SetText("Cr\xE8me br\xFBl\xE9" "e");
  std::string path = CaptureToPng(form.get(), "test_form");
  ASSERT_FALSE(path.empty());
  QImage image(QString::fromStdString(path));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), form->Width());
  EXPECT_EQ(image.height(), form->Height());
  // The edit's inside is white, the form's face grey.
  QPoint edit = form->NameEdit->Widget()->mapTo(form->Widget(), QPoint(150, 10));
  EXPECT_EQ(image.pixelColor(edit), QColor(255, 255, 255));
  EXPECT_EQ(image.pixelColor(4, form->Height() - 40), QColor(0xC0, 0xC0, 0xC0));
  // Colours set by the program: the form's face alone, and one memo.
  form->NotesMemo->SetColor(clInfoBk);
  form->SetColor(clTeal);
  QImage coloured = form->Widget()->grab().toImage();
  EXPECT_EQ(coloured.pixelColor(4, form->Height() - 40), QColor(0x00, 0x80, 0x80));
  QPoint memo = form->NotesMemo->Widget()->mapTo(form->Widget(), QPoint(100, 60));
  EXPECT_EQ(coloured.pixelColor(memo), QColor(0xFF, 0xFF, 0xE1));
  EXPECT_EQ(coloured.pixelColor(edit), QColor(255, 255, 255));
}

}  // namespace
}  // namespace platform::test
