// The single-instance guard: two guards of one name in this process, a lock that cannot be
// made, how the running program comes forward, and real processes (instance_probe): a
// second copy asks the first and ends, a killed first copy blocks nothing, and copies of
// two program names do not see each other.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QWidget>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/ui_testing.h"
#include "platform/ui/forms.h"
#include "platform/ui/single_instance.h"
#include "tests/platform/base/scratch_folder.h"
#include "tests/platform/ui/probe_process.h"

namespace platform {
namespace {

using namespace platform::testing;

using test::Probe;

class InstanceGuardTest : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1); }
  SavedEnvironment saved{"XDG_RUNTIME_DIR"};
  ScratchFolder runtime;
};

TEST_F(InstanceGuardTest, ALaterGuardOfTheNameAsksTheFirst) {
  InstanceGuard first("PREVINST:one");
  ASSERT_TRUE(first.IsOnlyInstance());
  int asked = 0;
  first.OnActivate = [&] { ++asked; };
  first.Listen();
  {
    InstanceGuard later("PREVINST:one");
    EXPECT_FALSE(later.IsOnlyInstance());
    EXPECT_TRUE(later.ActivateRunningInstance());
    InstanceGuard other("PREVINST:two");
    EXPECT_TRUE(other.IsOnlyInstance());
  }
  for (int i = 0; i < 100 && asked == 0; ++i) {
    ProcessPending();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(asked, 1);
  // With no first copy listening there is nobody to ask.
  InstanceGuard quiet("PREVINST:two");
  ASSERT_TRUE(quiet.IsOnlyInstance());
  InstanceGuard unanswered("PREVINST:two");
  EXPECT_FALSE(unanswered.ActivateRunningInstance());
}

TEST_F(InstanceGuardTest, ALockThatCannotBeMadeCountsAsNotTheFirst) {
  ::setenv("XDG_RUNTIME_DIR", "/dev/null", 1);
  InstanceGuard guard("PREVINST:one");
  EXPECT_FALSE(guard.IsOnlyInstance());
  EXPECT_FALSE(guard.ActivateRunningInstance());
}

TEST_F(InstanceGuardTest, TheProgramComesForward) {
  auto form = [](const char* caption) {
    auto f = std::make_unique<TForm>(nullptr);
    f->LoadLayoutText(std::string("object F: TF\n  Caption = '") + caption + "'\nend\n");
    return f;
  };
  auto main = form("Main");
  auto dialog = form("Dialog");
  WhenIdle([&] {
    ProcessPending();
    // The dialog that was active last comes to the front while it is shown.
    dialog->Show();
    ProcessPending();
    EXPECT_EQ(BringProgramForward(), ForwardResult::RaisedLastActiveForm);
    dialog->Hide();
    EXPECT_EQ(BringProgramForward(), ForwardResult::RaisedMainWindow);
    // While the dialog runs modally, the main window having been activated last (by the
    // window manager, say), the dialog comes forward: the main window takes no input.
    bool modalSeen = false;
    WhenIdle([&] {
      ProcessPending();
      main->NotifyActivated();
      EXPECT_EQ(BringProgramForward(), ForwardResult::RaisedModalForm);
      modalSeen = true;
      dialog->ModalResult = mrOk;
    });
    dialog->ShowModal();
    EXPECT_TRUE(modalSeen);
    // A minimised main window is restored.
    main->Widget()->showMinimized();
    ProcessPending();
    ASSERT_TRUE(main->Widget()->isMinimized());
    EXPECT_EQ(BringProgramForward(), ForwardResult::RestoredMainWindow);
    EXPECT_FALSE(main->Widget()->isMinimized());
    Application().Terminate();
  });
  Application().Run(main.get());
  main->Hide();
}

class InstanceProcessTest : public InstanceGuardTest {
 protected:
  const std::string probe = INSTANCE_PROBE;
};

TEST_F(InstanceProcessTest, ASecondCopyRaisesTheFirstAndEnds) {
  Probe first(probe);
  ASSERT_EQ(first.ReadLine(), "first");
  const auto started = std::chrono::steady_clock::now();
  Probe second(probe);
  EXPECT_EQ(second.ReadLine(), "second asked");
  EXPECT_EQ(second.Wait(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(first.ReadLine(), "activated " + std::to_string(static_cast<int>(ForwardResult::RaisedMainWindow)));
}

TEST_F(InstanceProcessTest, AKilledFirstCopyBlocksNothingAndNamesStayApart) {
  {
    Probe crashed(probe);
    ASSERT_EQ(crashed.ReadLine(), "first");
    crashed.Kill(SIGKILL);
  }
  Probe next(probe);
  ASSERT_EQ(next.ReadLine(), "first");
  // The same program under another name is a first copy of its own.
  const std::string renamed = runtime / "other-probe";
  std::filesystem::copy_file(probe, renamed);
  Probe other(renamed);
  EXPECT_EQ(other.ReadLine(), "first");
  // A second copy of each still finds its own first copy.
  Probe again(renamed);
  EXPECT_EQ(again.ReadLine(), "second asked");
  EXPECT_EQ(again.Wait(), 0);
  EXPECT_EQ(other.ReadLine(), "activated " + std::to_string(static_cast<int>(ForwardResult::RaisedMainWindow)));
}

}  // namespace
}  // namespace platform
