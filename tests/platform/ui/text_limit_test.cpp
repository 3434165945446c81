// Text pasted or typed into a memo or edit with a limit (MaxLength): what was there stays,
// only what fits goes in at the caret (line breaks counted as CR LF), a beep says some was
// left out, and the change is reported once; an edit takes a pasted text's lines as one
// (each line break a blank). The clipboard is filled in this process here;
// paste_xvfb_test.cpp fills it from another program on a real X server.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QPlainTextEdit>

#include <memory>
#include <string>

#include "platform/testing/ui_testing.h"
#include "platform/ui/forms.h"
#include "platform/ui/messaging.h"
#include "platform/ui/stdctrls.h"
#include "tests/platform/ui/text_limit_cases.h"

namespace platform::test {
namespace {

using namespace platform::testing;

class TextLimit : public ::testing::TestWithParam<PasteCase> {};

TEST_P(TextLimit, CtrlVInsertsOnlyWhatFitsAndKeepsTheText) {
  const PasteCase& c = GetParam();
  QGuiApplication::clipboard()->setText(QString::fromStdString(c.pasted));
  auto form = MakeLimitForm();
  form->Show();
  ProcessPending();
  ExpectPasteKeepsAndFits(*form, c);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextLimit, ::testing::ValuesIn(PasteCases()),
                         [](const auto& info) { return info.param.name; });

// A memo two characters short of its limit of 12, the caret after "Serve".
class TextLimitTyping : public ::testing::Test {
 protected:
  void SetUp() override {
    form->Show();
    memo->SetMaxLength(12);
    memo->SetCaption("Serve hot.");
    Click(memo);
    memo->SetSelection(5, 0);
  }
  std::unique_ptr<TForm> form = MakeLimitForm();
  TMemo* memo = form->Find<TMemo>("Notes");
};

TEST_F(TextLimitTyping, KeysBeyondTheLimitAreRefusedWithABeep) {
  int changes = 0;
  memo->OnChange = [&](TObject*) { ++changes; };
  const int beeps = BeepCount();
  TypeText("x");  // 11 of 12
  PressKey(VK_RETURN);  // a line break takes two: refused
  EXPECT_EQ(memo->Text(), "Servex hot.");
  EXPECT_EQ(BeepCount(), beeps + 1);
  TypeText("yz");  // the y fits, the z does not
  EXPECT_EQ(memo->Text(), "Servexy hot.");
  EXPECT_EQ(BeepCount(), beeps + 2);
  EXPECT_EQ(changes, 2);
  // Over a selection the selected characters are room.
  memo->SetSelection(0, 5);
  TypeText("Q");
  EXPECT_EQ(memo->Text(), "Qxy hot.");
  PressKey(VK_RETURN);
  EXPECT_EQ(memo->Text(), "Q\r\nxy hot.");
  EXPECT_EQ(memo->SelStart(), 3);
}

TEST_F(TextLimitTyping, TheInputMethodsTextIsCutAtTheLimit) {
  const int beeps = BeepCount();
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("d\u00E9j\u00E0"));
  QCoreApplication::sendEvent(memo->Widget(), &commit);
  EXPECT_EQ(memo->Text(), "Served\xE9 hot.");
  EXPECT_EQ(BeepCount(), beeps + 1);
}

// Text set by the program, replaced at the selection, or committed by the input method
// comes into an edit on one line too; a pasted text that was folded is the user's change.
TEST(OneLineEdit, EveryWayInTakesLineBreaksAsBlanks) {
  auto form = MakeLimitForm();
  form->Show();
  auto* edit = form->Find<TEdit>("Title");
  edit->SetCaption("Apple\r\n\tpie");
  EXPECT_EQ(edit->Text(), "Apple  pie");
  edit->SetCaption("Apple\r\npie");
  EXPECT_EQ(edit->Text(), "Apple pie");
  EXPECT_FALSE(edit->Modified());
  edit->SetSelection(9, 0);
  edit->SetSelText("\nwith");
  EXPECT_EQ(edit->Text(), "Apple pie with");
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("\ncream"));
  QCoreApplication::sendEvent(edit->Widget(), &commit);
  EXPECT_EQ(edit->Text(), "Apple pie with cream");

  edit->SetModified(false);
  QGuiApplication::clipboard()->setText(QStringLiteral("\r\nand figs"));
  Click(edit);
  edit->SetSelection(20, 0);
  PressKey('V', ssCtrl);
  EXPECT_EQ(edit->Text(), "Apple pie with cream and figs");
  EXPECT_EQ(edit->SelStart(), 29);
  EXPECT_TRUE(edit->Modified());
}

TEST(OneLineEdit, AComboBoxsLineTakesLineBreaksAsBlanks) {
  auto form = MakeLimitForm();
  TComboBox box(form.get());
  box.SetParent(form.get());
  box.SetStyle(TComboBoxStyle::csDropDown);
  form->Show();
  box.SetCaption("Apple\r\npie");
  EXPECT_EQ(box.Caption(), "Apple pie");
  QGuiApplication::clipboard()->setText(QStringLiteral("\r\nand\tfigs"));
  Click(&box);
  PressKey(VK_END);
  PressKey('V', ssCtrl);
  EXPECT_EQ(box.Caption(), "Apple pie and figs");
}

TEST(TextLimitGuard, AnInsertionPastTheEditorIsCutOnceAtItsEnd) {
  // Text put into the editor widget directly, past the memo's own insertion paths: the
  // memo takes back only the end of that insertion, in one step.
  auto form = MakeLimitForm();
  form->Show();
  auto* memo = form->Find<TMemo>("Notes");
  memo->SetCaption("First line.\r\nSecond line.");
  memo->SetSelection(5, 0);
  int changes = 0;
  memo->OnChange = [&](TObject*) { ++changes; };
  auto* editor = static_cast<QPlainTextEdit*>(memo->Widget());
  editor->insertPlainText(QString(70 * 1024, u'w'));
  ProcessPending();
  const int room = memo->MaxLength() - 25;
  EXPECT_EQ(memo->Text(), "First" + std::string(static_cast<size_t>(room), 'w') + " line.\r\nSecond line.");
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace platform::test
