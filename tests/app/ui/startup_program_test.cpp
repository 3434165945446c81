// The program's start-up on the real forms: the splash meter runs through every form of
// its table and the about box is an about box again afterwards, also when making a form
// fails; the dialogs the areas keep (how many servings) are there when the areas take
// them; and the real program started a second time hands over to the first and ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/load_meter.h"
#include "app/ui/program.h"
#include "app/ui/recipe_printing.h"
#include "app/ui/shop_commands.h"
#include "app/ui/small_dialogs.h"
#include "controls/ui/meter.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/forms.h"
#include "platform/ui/single_instance.h"
#include "platform/ui/stdctrls.h"
#include "tests/app/app_folders.h"

extern char** environ;

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;

class StartupProgramTest : public ::testing::Test {
 protected:
  StartupProgramTest() {
    ::setenv("BRIMVALE_RESOURCES", resources.path().c_str(), 1);
    std::ofstream(resources / "VELL16.CAT", std::ios::binary) << "Soup\r\n";
    std::ofstream(resources / "SERVINGS.LST", std::ios::binary) << "Servings\r\n";
  }
  void TearDown() override {
    program.reset();
    ProcessPending();
    EXPECT_EQ(dialogs.Pending(), 0u);
  }

  SavedEnvironment savedResources{"BRIMVALE_RESOURCES"};
  testing::AppFolders folders;
  ScratchFolder resources;
  ScriptedDialogs dialogs;
  std::unique_ptr<Program> program = std::make_unique<Program>();
};

TEST_F(StartupProgramTest, TheSplashRunsThroughEveryFormThenIsTheAboutBox) {
  program->Create({});
  // Every form of the table but the three made when their commands run, in its order.
  const std::vector<int> table = {3,  6,  12, 18, 21, 23, 30, 36, 39, 42, 45, 48, 51,
                                  54, 57, 66, 69, 72, 78, 81, 87, 93, 96, 98, 100};
  EXPECT_EQ(program->Meter->Shown(), table);
  TAboutBox& about = *program->AboutBox;
  EXPECT_EQ(about.Caption(), "About Brimvale");
  EXPECT_FALSE(about.Visible());
  EXPECT_FALSE(about.loadmeter->Visible());
  EXPECT_TRUE(about.OKButton->Visible());
  EXPECT_EQ(about.loadmeter->Percent(), 100);
  EXPECT_EQ(Application().Title(), "Brimvale");
}

TEST_F(StartupProgramTest, AFormThatCannotBeMadeLeavesTheSplashHidden) {
  SetFormLayoutSource([](const std::string& name) -> std::optional<std::string> {
    if (name == "PICTUREBOX") return std::string("object PictureBox: TPictureBox\n  NoSuchProperty = 1\nend\n");
    return std::nullopt;
  });
  EXPECT_ANY_THROW(program->Create({}));
  SetFormLayoutSource(nullptr);
  TAboutBox& about = *program->AboutBox;
  EXPECT_FALSE(about.Visible());
  EXPECT_FALSE(about.loadmeter->Visible());
  EXPECT_TRUE(about.OKButton->Visible());
  EXPECT_EQ(about.Caption(), "Loading...");
  EXPECT_EQ(program->Meter->Shown().back(), 98);
}

TEST_F(StartupProgramTest, TheAreasAskHowManyOnTheProgramsDialog) {
  program->Create({});
  THowManyDlg* dialog = program->HowManyDlg.get();
  int asked = 0;
  auto answerRecalculated = [&] {
    WhenIdle([&] {
      ProcessPending();
      EXPECT_TRUE(dialog->Modal());
      EXPECT_EQ(dialog->Serving2Button->Caption(), "8");
      ++asked;
      Click(dialog->Serving2Button);
    });
  };
  answerRecalculated();
  EXPECT_EQ(ShopHooks().HowMany("Soup", "4", "8"), recipe::ServingsChoice::Recalculated);
  answerRecalculated();
  EXPECT_TRUE(HowManyQuestion("Soup", "4", "8"));
  EXPECT_EQ(asked, 2);
}

// The real program: a first copy holds its lock until it ends; a second one started
// meanwhile asks it to come forward and ends with success at once.
pid_t StartProgram() {
  pid_t pid = -1;
  char name[] = "brimvale";
  char* argv[] = {name, nullptr};
  if (posix_spawn(&pid, BRIMVALE_PROGRAM, nullptr, nullptr, argv, environ) != 0) return -1;
  return pid;
}

bool LockHeld(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
  close(fd);
  return held;
}

// The exit status when the process ends within `seconds`, else -1.
int WaitFor(pid_t pid, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

TEST(StartupSecondCopyTest, ASecondStartHandsOverAndEnds) {
  testing::AppFolders folders;
  SavedEnvironment saved{"QT_QPA_PLATFORM", "BRIMVALE_RESOURCES"};
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::unsetenv("BRIMVALE_RESOURCES");
  const std::string lock = InstanceGuard::LockPath("PREVINST:brimvale");
  const pid_t first = StartProgram();
  ASSERT_GT(first, 0);
  bool up = false;
  for (int i = 0; i < 500 && !up; ++i) {
    up = LockHeld(lock);
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(up);
  const auto started = std::chrono::steady_clock::now();
  const pid_t second = StartProgram();
  ASSERT_GT(second, 0);
  EXPECT_EQ(WaitFor(second, 20), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  // The first copy runs on until it is ended; its lock goes with it.
  EXPECT_EQ(WaitFor(first, 0), -1);
  kill(first, SIGKILL);
  waitpid(first, nullptr, 0);
  EXPECT_FALSE(LockHeld(lock));
}

}  // namespace
}  // namespace app
