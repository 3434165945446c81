// The end of the session from outside: SIGTERM and SIGHUP raised while a modal form and a
// message box over it wait for a person. The box ends as cancelled, a later question is
// answered unseen (and written to the error output), the modal loop ends and no later one
// starts, and the signals, the second one arriving while the program ends, leave the
// process alive to close. Runs in a process of its own: the end of a session is for good.
#include <gtest/gtest.h>

#include <signal.h>

#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "platform/testing/ui_testing.h"
#include "platform/ui/dialogs_qt.h"
#include "platform/ui/forms.h"
#include "platform/ui/session_end.h"

namespace platform {
namespace {

using namespace platform::testing;

// A loop still waiting this long was not ended by the signals.
constexpr int kWatchdogMs = 30000;

void EndTheSessionUnderAModalForm() {
  QtDialogs qt;
  SetDialogService(&qt);
  SessionEndWatch watch([] {});
  TForm form(nullptr);
  QTimer::singleShot(kWatchdogMs, [] {
    std::fprintf(stderr, "a loop still waits after the signals\n");
    std::_Exit(2);
  });
  DialogResult open = DialogResult::None, later = DialogResult::None;
  WhenIdle([&] {
    QTimer::singleShot(0, [] {
      ::raise(SIGTERM);
      ::raise(SIGHUP);
      ::raise(SIGTERM);
    });
    open = Dialogs().MessageBox("Exit?", "", MessageKind::Confirmation, MessageButtons::YesNo);
    later = Dialogs().MessageBox("Save the changes?", "", MessageKind::Confirmation, MessageButtons::YesNoCancel);
  });
  const int first = form.ShowModal();
  const int second = form.ShowModal();
  const bool ended = open == DialogResult::Cancel && later == DialogResult::Cancel && first == mrCancel &&
                     second == mrCancel && Application().SessionEnding();
  std::fprintf(stderr, "open box %d, later box %d, modal results %d %d\n", int(open), int(later), first, second);
  std::exit(ended ? 0 : 1);
}

TEST(SessionEndDeathTest, SignalsEndEveryLoopAndAskNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(EndTheSessionUnderAModalForm(), ::testing::ExitedWithCode(0),
              "not asked, the session is ending: Save the changes\\?");
}

}  // namespace
}  // namespace platform
