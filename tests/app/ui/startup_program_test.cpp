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

#include <xcb/xcb.h>

#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/load_meter.h"
#include "app/program_state.h"
#include "app/ui/program.h"
#include "app/ui/recipe_printing.h"
#include "app/ui/shop_commands.h"
#include "app/ui/small_dialogs.h"
#include "controls/ui/meter.h"
#include "platform/base/winfile.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/forms.h"
#include "platform/ui/single_instance.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/x11_events.h"
#include "tests/app/app_folders.h"
#include "tests/app/ui/readonly_folder_run.h"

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

// ---- a data folder that cannot be written ----

// The data folder on a read-only mount, which holds for root too (as an immutable folder
// does). The test runs itself again through tests/app/ui/run_readonly_settings.sh, which
// mounts the folder in a private mount namespace and names it in
// BRIMVALE_READONLY_SETTINGS; there it is the data folder. Empty, nothing installed can be
// copied into it; holding every installed file (READONLY_INI puts the one file in), only a
// new file is refused, as the end's lists and tip number are.
class ReadOnlyDataFolderTest : public StartupProgramTest {
 protected:
  // The run on the read-only data folder: told once at the start, naming the folder, and
  // nothing more at the end, whose lists and tip number cannot be written either.
  void StartAndEnd(const std::string& folder) {
    ::setenv("BRIMVALE_HOME", folder.c_str(), 1);
    std::string why = WindowsErrorText(WindowsErrorFromErrno(EROFS));
    ASSERT_FALSE(why.empty());
    if (why.back() == '.') why.pop_back();
    dialogs.ExpectMessage("The data folder " + folder + " cannot be written (" + why +
                              ").\rFiles missing there (glossary, tips, dictionary) cannot be added, and the "
                              "lists and the tip number are not saved when Brimvale ends.",
                          DialogResult::OK);
    // What is missing is said after it.
    dialogs.ExpectMessage("Using default Category list...", DialogResult::OK);
    dialogs.ExpectMessage("Using default Yield list...", DialogResult::OK);
    program->Create({});
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_TRUE(Options.TipsOn);  // the end writes the tip number as well
    program->Finish();
    EXPECT_EQ(dialogs.Shown().size(), 3u);
  }
  SavedEnvironment savedHome{"BRIMVALE_HOME"};
};

TEST_F(ReadOnlyDataFolderTest, AnEmptyFolderIsToldOnceWithItsName) {
  const char* folder = std::getenv("BRIMVALE_READONLY_SETTINGS");
  if (folder == nullptr) {
    const int code = testing::RunThisTestOnReadOnlyFolder("");
    if (code == 77) GTEST_SKIP() << "no read-only mount can be made here (see the run's SKIP line)";
    EXPECT_EQ(code, 0) << "the run on the read-only data folder failed";
    return;
  }
  StartAndEnd(folder);
}

TEST_F(ReadOnlyDataFolderTest, AFilledFolderIsToldOnceWithItsName) {
  // The installed folder's one file, put into the read-only folder beforehand.
  for (const char* name : {"VELL16.CAT", "SERVINGS.LST"}) std::remove((resources / name).c_str());
  std::ofstream(resources / "BRIMVALE.INI", std::ios::binary) << "\r\n";
  const char* folder = std::getenv("BRIMVALE_READONLY_SETTINGS");
  if (folder == nullptr) {
    const int code = testing::RunThisTestOnReadOnlyFolder(resources / "BRIMVALE.INI");
    if (code == 77) GTEST_SKIP() << "no read-only mount can be made here (see the run's SKIP line)";
    EXPECT_EQ(code, 0) << "the run on the read-only data folder failed";
    return;
  }
  StartAndEnd(folder);
}

// The real program: a first copy holds its lock until it ends; a second one started
// meanwhile asks it to come forward and ends with success at once.
// How long a start of the program may take (a loaded machine starts programs slowly).
constexpr std::chrono::seconds kProgramStartsWithin(60);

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
  const auto deadline = std::chrono::steady_clock::now() + kProgramStartsWithin;
  bool up = false;
  while (!up && std::chrono::steady_clock::now() < deadline) {
    up = LockHeld(lock);
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(up);
  // The second copy ends by itself while the first runs on: it did not wait for it.
  const pid_t second = StartProgram();
  ASSERT_GT(second, 0);
  EXPECT_EQ(WaitFor(second, static_cast<int>(kProgramStartsWithin.count())), 0);
  // The first copy runs on until it is ended; its lock goes with it.
  EXPECT_EQ(WaitFor(first, 0), -1);
  kill(first, SIGKILL);
  waitpid(first, nullptr, 0);
  EXPECT_FALSE(LockHeld(lock));
}

// ---- the splash on the X server (test app_startup_splash_wm) ----

// The pixels of a window as the X server holds them, read through a connection of the
// test's own while the program reads no events.
class ServerView {
 public:
  ServerView() : connection_(xcb_connect(nullptr, nullptr)) {}
  ~ServerView() { xcb_disconnect(connection_); }
  bool Usable() const { return xcb_connection_has_error(connection_) == 0; }
  bool Viewable(xcb_window_t window) const {
    X11Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr));
    return a != nullptr && a->map_state == XCB_MAP_STATE_VIEWABLE;
  }
  // The window's pixels as 0xRRGGBB (32-bit pixels of a 24-bit visual), row by row.
  std::vector<uint32_t> Pixels(xcb_window_t window, int width, int height) const {
    X11Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(width), uint16_t(height), ~0u),
        nullptr));
    if (image == nullptr || xcb_get_image_data_length(image.get()) < width * height * 4) return {};
    const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image.get()));
    std::vector<uint32_t> out(data, data + width * height);
    for (uint32_t& p : out) p &= 0xFFFFFF;
    return out;
  }

 private:
  xcb_connection_t* connection_;
};

// How long the server may take to show what the program sent it (a loaded machine).
constexpr auto kServerShowsWithin = std::chrono::seconds(60);

// The pixels of the meter's middle row that differ between two readings of the window.
int ChangedInRow(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width, QPoint from, int count) {
  int changed = 0;
  for (int x = from.x(); x < from.x() + count; ++x) {
    const size_t at = size_t(from.y()) * size_t(width) + size_t(x);
    changed += a[at] != b[at];
  }
  return changed;
}

double Mean(const std::vector<uint32_t>& pixels) {
  double sum = 0;
  for (uint32_t p : pixels) sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
  return pixels.empty() ? 0 : sum / (3.0 * double(pixels.size()));
}

// The splash shows while the program makes its forms and reads no events: every time the
// X server shows it, from the first moment, it holds its text and load meter, and the
// meter's progress reaches the screen.
TEST(SplashWm, TheSplashIsPaintedFromItsFirstMomentOnTheScreen) {
  if (PlatformName() != "xcb") GTEST_SKIP() << "needs an X server (test app_startup_splash_wm)";
  ServerView server;
  ASSERT_TRUE(server.Usable());
  testing::AppFolders folders;
  TAboutBox box(nullptr);
  QWidget* window = box.Widget();
  box.BeginSplash();
  // From here on no event is read, as while the program starts.
  const auto id = static_cast<xcb_window_t>(window->winId());
  const int width = window->width(), height = window->height();
  const auto deadline = std::chrono::steady_clock::now() + kServerShowsWithin;
  while (!server.Viewable(id) && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_TRUE(server.Viewable(id));
  const std::vector<uint32_t> first = server.Pixels(id, width, height);
  ASSERT_EQ(first.size(), size_t(width) * size_t(height));
  EXPECT_GT(Mean(first), 100.0);
  // Text and meter: darker pixels on the face, and more than two colours.
  EXPECT_GT(std::count_if(first.begin(), first.end(), [](uint32_t p) { return (p & 0xFF) < 0x60; }), 200);
  // The meter's progress reaches the screen while no event is read. The program's picture
  // comes through its own connection, which the server may read after this one's request:
  // the window is read again until the meter's row shows the change.
  box.SetLoadPercent(100);
  const QWidget* meter = box.loadmeter->Widget();
  const QPoint at = meter->mapTo(window, QPoint(0, meter->height() / 2));
  const auto shownBy = std::chrono::steady_clock::now() + kServerShowsWithin;
  int changed = 0;
  do {
    const std::vector<uint32_t> full = server.Pixels(id, width, height);
    ASSERT_EQ(full.size(), first.size());
    changed = ChangedInRow(first, full, width, at, meter->width());
  } while (changed <= meter->width() / 2 && std::chrono::steady_clock::now() < shownBy);
  EXPECT_GT(changed, meter->width() / 2);
  box.EndSplash(true);
  EXPECT_FALSE(box.Visible());
}

}  // namespace
}  // namespace app
