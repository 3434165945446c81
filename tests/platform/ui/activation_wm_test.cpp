// Under a window manager (test platform_ui_activation_wm): a form's OnActivate runs when it
// becomes the program's active form (each time it shows, and when the person comes back to
// it from another form), not when it is active again after a message box or after another
// application had the activation. Elsewhere nothing changes the activation and it skips.
#include <gtest/gtest.h>

#include <QApplication>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/testing/ui_testing.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/x11_focus.h"
#include "tests/platform/ui/activating_dialogs.h"
#include "tests/platform/ui/x11_frame.h"
#include "tests/platform/ui/x11_other_client.h"
#include "tests/platform/ui/xdotool_input.h"

namespace platform {
namespace {

using namespace platform::testing;

struct CountedForm {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  int activations = 0;
  int deactivations = 0;
  int shows = 0;

  explicit CountedForm(const std::string& name, int left) {
    form->LoadLayoutText("object " + name + ": T" + name + "\n  Caption = '" + name + "'\n  Left = " +
                         std::to_string(left) + "\n  Top = 80\n  ClientWidth = 240\n  ClientHeight = 160\n"
                         "  object Edit1: TEdit\n    Left = 8\n    Top = 8\n    Width = 120\n    Height = 21\n"
                         "  end\nend\n");
    form->OnActivate = [this](TObject*) { ++activations; };
    form->OnDeactivate = [this](TObject*) { ++deactivations; };
    form->OnShow = [this](TObject*) { ++shows; };
  }
  QWidget* Window() const { return form->Widget(); }
  bool Active() const { return QApplication::activeWindow() == Window(); }
  // Active, and the window manager done with the window (framed, placed, focused).
  bool WaitActive() const {
    const bool active = RunLoopUntil([this] { return Active(); });
    SettledX11Placement(Window());
    return active && Active();
  }
};

// Waits, reading none of the program's events, until the X server's input focus is on
// `window` (as while the program works on); false when it never gets there.
bool ServerFocusReaches(WId window) {
  constexpr auto kPatience = std::chrono::seconds(20);
  constexpr auto kPoll = std::chrono::milliseconds(5);
  const auto end = std::chrono::steady_clock::now() + kPatience;
  while (ServerFocusWindow() != window) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(kPoll);
  }
  return true;
}

bool UnderWindowManager(TForm* form) {
  if (PlatformName() != "xcb") return false;
  return SettledX11Placement(form->Widget()).framed;
}

class ActivationWm : public ::testing::Test {
 protected:
  void SetUp() override {
    main.form->Show();
    if (!UnderWindowManager(main.form.get())) GTEST_SKIP() << "needs a window manager on X11 (test platform_ui_activation_wm)";
    ASSERT_TRUE(main.WaitActive());
  }
  CountedForm main{"MainWin", 40};
};

TEST_F(ActivationWm, MessageBoxesAndOtherApplicationsAreNoActivation) {
  EXPECT_EQ(main.activations, 1);
  ActivatingDialogs dialogs;
  dialogs.ExpectMessage("Already picked.", DialogResult::OK).ExpectMessage("Go on?", DialogResult::No);
  Dialogs().MessageBox("Already picked.", "", MessageKind::Information, MessageButtons::OK);
  Dialogs().MessageBox("Go on?", "", MessageKind::Confirmation, MessageButtons::YesNo);
  ASSERT_EQ(dialogs.BoxesActivated(), 2) << "the message boxes never had the activation";
  ASSERT_EQ(dialogs.ReturnedTo(), 2);
  EXPECT_EQ(main.activations, 1) << "coming back from a message box";

  OtherX11Client other;
  ASSERT_TRUE(other.TakeActivation()) << "the other application did not get the activation";
  ASSERT_TRUE(other.GiveBack(main.Window()));
  ProcessPending();
  EXPECT_EQ(main.activations, 1) << "coming back from another application";
  EXPECT_EQ(main.deactivations, 0);
}

TEST_F(ActivationWm, EveryShowingAndEveryReturnFromAnotherFormIsOne) {
  CountedForm second("Second", 400);
  second.form->Show();
  ASSERT_TRUE(second.WaitActive());
  ProcessPending();
  EXPECT_EQ(second.activations, 1);
  EXPECT_EQ(main.deactivations, 1);

  // The person clicks the main form, then the second one again.
  OtherX11Client taskBar;
  ASSERT_TRUE(taskBar.GiveBack(main.Window()));
  ProcessPending();
  EXPECT_EQ(main.activations, 2);
  EXPECT_EQ(second.deactivations, 1);
  ASSERT_TRUE(taskBar.GiveBack(second.Window()));
  ProcessPending();
  EXPECT_EQ(second.activations, 2);

  // Hidden and shown again: one more, though no other form was active in between.
  second.form->Hide();
  ProcessPending();
  EXPECT_EQ(second.deactivations, 2);
  second.form->Show();
  ASSERT_TRUE(second.WaitActive());
  ProcessPending();
  EXPECT_EQ(second.activations, 3);
  EXPECT_EQ(second.shows, 2);
  second.form->Hide();
}

// A form hidden and shown again at once: the window manager's answer to the activation
// handed on at the hiding comes after the form took it back, so Qt reads a FocusIn for the
// main form the server has already gone past, then the form's own. Neither is an activation.
TEST_F(ActivationWm, AFocusInTheServerHasGonePastIsNoActivation) {
  CountedForm second("Second", 400);
  second.form->Show();
  ASSERT_TRUE(second.WaitActive());
  ASSERT_TRUE(ServerFocusReaches(second.Window()->winId()));
  ProcessPending();
  bool mainFocused = false;
  QObject watching;  // the connection ends with this test, whichever way it leaves
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &watching, [&](QWindow* w) {
    if (w == main.Window()->windowHandle()) mainFocused = true;
  });
  SendServerFocusIn(main.Window()->winId());
  SendServerFocusIn(second.Window()->winId());
  ASSERT_TRUE(RunLoopUntil([&] {
    return mainFocused && QGuiApplication::focusWindow() == second.Window()->windowHandle();
  })) << "Qt never read the two FocusIns";
  ProcessPending();
  EXPECT_EQ(main.activations, 1);
  EXPECT_EQ(second.activations, 1);
  EXPECT_EQ(second.deactivations, 0);
  EXPECT_EQ(QApplication::activeWindow(), second.Window());
}

TEST_F(ActivationWm, AModalFormIsActivatedOnceThroughItsMessageBoxes) {
  CountedForm dialog("Picker", 300);
  ActivatingDialogs dialogs;
  dialogs.ExpectMessage("Already picked.", DialogResult::OK);
  int activationsAfterBox = -1;
  WhenModalShown([&](TForm& f) { return &f == dialog.form.get() && dialog.Active(); },
                 [&](TForm&) {
                   Dialogs().MessageBox("Already picked.", "", MessageKind::Information, MessageButtons::OK);
                   OtherX11Client other;
                   if (other.TakeActivation()) other.GiveBack(dialog.Window());
                   ProcessPending();
                   activationsAfterBox = dialog.activations;
                   dialog.form->ModalResult = mrOk;
                 });
  EXPECT_EQ(dialog.form->ShowModal(), mrOk);
  EXPECT_EQ(dialogs.ReturnedTo(), 1);
  EXPECT_EQ(activationsAfterBox, 1);
  // The form that opened it is the active one again.
  ASSERT_TRUE(main.WaitActive());
  ProcessPending();
  EXPECT_EQ(main.activations, 2);
}

// Forms shown and hidden at once (a progress window, and a window shown over it for a
// moment), whether the window manager got to them before they hid or only after, leave the
// keys with the form active before: the next key replaces the selection its edit box had.
// Many rounds, to meet the race.
TEST_F(ActivationWm, FormsShownAndHiddenAtOnceHandTheKeysBack) {
  if (OnPath("xdotool").empty()) GTEST_SKIP() << "needs xdotool to type";
  auto* edit = main.form->Find<TEdit>("Edit1");
  edit->SetFocus();
  ASSERT_TRUE(RunLoopUntil([&] { return edit->Focused(); }));
  CountedForm progress("Progress", 300);
  CountedForm over("Over", 500);
  constexpr int kRounds = 20;
  constexpr int kPatienceMs = 20000;  // a loaded machine may take long to deliver the keys
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    edit->SetCaption("bread");
    edit->SelectAll();
    progress.form->Show();
    Application().ProcessMessages();
    if (round % 2 == 0) {
      // The program is busy while the upper window shows: the window manager focuses it,
      // and the program reads that only once both have hidden.
      over.form->Show();
      EXPECT_TRUE(ServerFocusReaches(over.Window()->winId()));
      over.form->Hide();
    }
    progress.form->Hide();
    // A person types once the window manager has given the focus back.
    ASSERT_TRUE(RunLoopUntil([&] { return ServerFocusWindow() == main.Window()->winId(); }, kPatienceMs));
    Type("z");
    EXPECT_TRUE(RunLoopUntil([&] { return edit->Caption() == "z"; }, kPatienceMs))
        << "the key went elsewhere; the edit box reads \"" << edit->Caption() << "\"";
    for (const CountedForm* hidden : {&progress, &over})
      EXPECT_EQ(hidden->form->Find<TEdit>("Edit1")->Caption(), "") << "a hidden form took the key";
    if (HasFailure()) break;  // the rounds after would only repeat it
    EXPECT_TRUE(main.Active());
  }
}

// A modal form closed and shown again at once (an editor closed with OK and opened for the
// next record) comes back on the screen, framed, with the keys: shown again before the
// window manager had taken it down, it was left unmapped and unmanaged while the program
// held it active. Many rounds, from at once to a few moments later, to meet the race.
TEST_F(ActivationWm, AModalFormClosedAndShownAgainAtOnceComesBackWithTheKeys) {
  CountedForm editor("Editor", 300);
  constexpr int kRounds = 40;
  constexpr int kSpreadSteps = 8;
  constexpr int kSpreadStepMs = 4;
  constexpr int kPatienceMs = 20000;  // a loaded machine may take long to frame a window
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    bool onScreen = false, hasKeys = false;
    WhenModalShown([&](TForm& f) { return &f == editor.form.get(); },
                   [&](TForm& f) {
                     onScreen = WaitForPlacement(editor.Window(), kPatienceMs);
                     hasKeys = onScreen && RunLoopUntil([&] { return ServerFocusWindow() == editor.Window()->winId(); },
                                                        kPatienceMs);
                     f.ModalResult = mrOk;
                   });
    EXPECT_EQ(editor.form->ShowModal(), mrOk);
    EXPECT_TRUE(onScreen) << "the form is not on the screen";
    EXPECT_TRUE(hasKeys) << "the form has not the keys";
    if (HasFailure()) break;  // the rounds after would only repeat it
    RunLoopFor(round % kSpreadSteps * kSpreadStepMs);
  }
}

}  // namespace
}  // namespace platform
