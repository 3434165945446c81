// A form's frame and place: dialog and single borders keep their size, a dialog is owned
// by the window it was opened from, centred and designed positions; a form's layout names
// nothing the layer would drop; a modal form holds only the windows shown before it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <memory>

#include "platform/testing/ui_testing.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

namespace platform {
namespace {

using namespace platform::testing;

std::unique_ptr<TForm> FormFrom(const std::string& properties) {
  auto form = std::make_unique<TForm>(nullptr);
  form->LoadLayoutText("object Dlg: TDlg\n  Left = 40\n  Top = 30\n  ClientWidth = 287\n  ClientHeight = 218\n" +
                       properties + "end\n");
  return form;
}

// A form with one button that counts its clicks.
std::unique_ptr<TForm> FormWithButton(const std::string& caption, int& clicks) {
  auto form = std::make_unique<TForm>(nullptr);
  form->Events().Add<TNotifyEvent>("BClick", [&clicks](TObject*) { ++clicks; });
  form->LoadLayoutText("object F: TF\n  ClientWidth = 200\n  ClientHeight = 80\n  Caption = '" + caption +
                       "'\n  object B: TButton\n    Left = 10\n    Top = 10\n    Width = 90\n    Height = 25\n"
                       "    OnClick = BClick\n  end\nend\n");
  return form;
}

// A click as the window system delivers it to the control's window (where Qt's own
// modality would stop it).
void SystemClick(TControl* control) {
  QWidget* w = control->Widget();
  QWidget* window = w->window();
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(window, w->rect().center()));
  ProcessPending();
}

class FormFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main = FormFrom("  Caption = 'Main'\n");
    main->Show();
    ProcessPending();
  }
  void TearDown() override {
    main.reset();
    ProcessPending();
  }
  std::unique_ptr<TForm> main;
};

TEST_F(FormFrameTest, ADialogIsFixedOwnedAndCentred) {
  auto dialog = FormFrom("  BorderStyle = bsDialog\n  Position = poScreenCenter\n");
  EXPECT_EQ(dialog->FormBorderStyle, TBorderStyle::bsDialog);
  dialog->Show();
  ProcessPending();
  QWidget* frame = dialog->Widget();
  EXPECT_EQ(frame->windowType(), Qt::Dialog);
  EXPECT_EQ(frame->minimumSize(), frame->maximumSize());
  EXPECT_EQ(frame->maximumSize(), QSize(287, 218));
  EXPECT_FALSE(frame->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(dialog->OwnerWindow(), main.get());
  ASSERT_NE(frame->windowHandle(), nullptr);
  EXPECT_EQ(frame->windowHandle()->transientParent(), main->Widget()->windowHandle());
  EXPECT_EQ(dialog->Left(), (Screen().Width() - 287) / 2);
  EXPECT_EQ(dialog->Top(), (Screen().Height() - 218) / 2);
  // The program may still size it.
  dialog->SetBounds(dialog->Left(), dialog->Top(), 300, 230);
  EXPECT_EQ(frame->size(), QSize(300, 230));
  // The owner may go first.
  main.reset();
  ProcessPending();
  dialog->Hide();
}

void Activate(TForm* form) {
  form->Widget()->activateWindow();
  if (QApplication::activeWindow() != form->Widget()) QApplication::setActiveWindow(form->Widget());
  ProcessPending();
}

// A dialog hidden and shown again while the one it owns stays up (a message box over the
// spelling dialog it opened) must not take that one as its owner: the windows would own each
// other and the window system would go round the loop for ever.
TEST_F(FormFrameTest, ADialogNeverOwnsItsOwnOwner) {
  auto first = FormFrom("  BorderStyle = bsDialog\n");
  auto second = FormFrom("  BorderStyle = bsDialog\n");
  first->Show();
  Activate(first.get());
  ASSERT_EQ(Screen().ActiveForm(), first.get());
  second->Show();
  ProcessPending();
  EXPECT_EQ(second->OwnerWindow(), first.get());
  first->Hide();
  Activate(second.get());
  ASSERT_EQ(Screen().ActiveForm(), second.get());
  first->Show();
  ProcessPending();
  EXPECT_EQ(first->OwnerWindow(), Application().MainForm());  // none here: the test runs no main loop
  EXPECT_NE(first->Widget()->windowHandle()->transientParent(), second->Widget()->windowHandle());
  // Shown again from the main window, the second is owned by it and no longer by the first.
  second->Hide();
  Activate(main.get());
  second->Show();
  ProcessPending();
  EXPECT_EQ(second->OwnerWindow(), main.get());
  first->Hide();
  second->Hide();
}

TEST_F(FormFrameTest, PositionsAndFrames) {
  struct Case {
    const char* properties;
    Qt::WindowType type;
    bool fixed;
    int left, top;  // -1: centred on the screen
  };
  const Case cases[] = {
      {"", Qt::Window, false, 40, 30},
      {"  Position = poDesigned\n  BorderStyle = bsSingle\n", Qt::Window, true, 40, 30},
      {"  Position = poScreenCenter\n  BorderStyle = bsToolWindow\n", Qt::Tool, true, -1, -1},
      {"  Position = poMainFormCenter\n  BorderStyle = bsSizeable\n", Qt::Window, false, -1, -1},
  };
  for (const auto& c : cases) {
    auto form = FormFrom(c.properties);
    form->Show();
    ProcessPending();
    SCOPED_TRACE(c.properties);
    EXPECT_EQ(form->Widget()->windowType(), c.type);
    EXPECT_EQ(form->Widget()->minimumSize() == form->Widget()->maximumSize(), c.fixed);
    EXPECT_EQ(form->OwnerWindow(), nullptr);
    EXPECT_EQ(form->Left(), c.left < 0 ? (Screen().Width() - form->Width()) / 2 : c.left);
    EXPECT_EQ(form->Top(), c.top < 0 ? (Screen().Height() - form->Height()) / 2 : c.top);
    form->Hide();
  }
}

TEST_F(FormFrameTest, FormPropertiesTakeEffect) {
  auto form = FormFrom(
      "  BorderIcons = [biSystemMenu]\n  FormStyle = fsStayOnTop\n  HelpFile = 'BRIMVALE.HLP'\n"
      "  Font.Charset = DEFAULT_CHARSET\n  Scaled = False\n  PixelsPerInch = 120\n  TextHeight = 13\n");
  form->Show();
  ProcessPending();
  EXPECT_TRUE(form->Widget()->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(form->Widget()->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(form->HelpFile, "BRIMVALE.HLP");
  EXPECT_EQ(form->ClientWidth(), 287);  // not scaled
  form->Hide();
  EXPECT_GT(Screen().PixelsPerInch(), 0);
}

TEST_F(FormFrameTest, ALayoutOfAnotherResolutionIsScaledToTheScreen) {
  int ppi = Screen().PixelsPerInch();
  auto form = std::make_unique<TForm>(nullptr);
  form->LoadLayoutText("object F: TF\n  ClientWidth = 200\n  ClientHeight = 100\n  PixelsPerInch = " +
                       std::to_string(ppi * 2) + "\n  object E: TEdit\n    Left = 20\n    Top = 10\n"
                       "    Width = 100\n    Height = 22\n    ParentFont = False\n    Font.Height = -22\n  end\nend\n");
  EXPECT_EQ(form->ClientWidth(), 100);
  EXPECT_EQ(form->ClientHeight(), 50);
  auto* e = form->Find<TEdit>("E");
  EXPECT_EQ(e->BoundsRect(), (TRect{10, 5, 60, 16}));
  EXPECT_EQ(e->Font().Height(), -11);
}

TEST_F(FormFrameTest, UnknownAndUnsupportedPropertiesStopTheLoad) {
  const char* const cases[] = {
      "  Ctl3Dee = True\n",            // unknown
      "  BorderStyle = bsFancy\n",     // unknown value
      "  Position = poSomewhere\n",
      "  FormStyle = fsMDIForm\n",     // unsupported
      "  Font.Charset = SHIFTJIS_CHARSET\n",
      "  BorderIcons = [biWhatever]\n",
      "  Icon.Data = {0011}\n",        // no picture
      "  object E: TEdit\n    DragMode = dmAutomatic\n  end\n",
  };
  for (const char* c : cases) {
    EXPECT_THROW(FormFrom(c), EFormLayoutError) << c;
  }
}

TEST_F(FormFrameTest, AModalFormHoldsOnlyTheWindowsShownBeforeIt) {
  int behindClicks = 0, besideClicks = 0;
  auto behind = FormWithButton("Behind", behindClicks);
  auto beside = FormWithButton("Beside", besideClicks);
  auto modal = FormFrom("  Caption = 'Modal'\n");
  behind->Show();
  ProcessPending();
  WhenIdle([&] {
    ProcessPending();
    beside->Show();
    ProcessPending();
    SystemClick(behind->Find<TButton>("B"));
    SystemClick(beside->Find<TButton>("B"));
    SystemClick(beside->Find<TButton>("B"));
    modal->ModalResult = mrOk;
  });
  EXPECT_EQ(modal->ShowModal(), mrOk);
  EXPECT_EQ(behindClicks, 0);
  EXPECT_EQ(besideClicks, 2);
  // Once the loop is over the window behind takes clicks again.
  SystemClick(behind->Find<TButton>("B"));
  EXPECT_EQ(behindClicks, 1);
  beside->Hide();
  behind->Hide();
}

}  // namespace
}  // namespace platform
