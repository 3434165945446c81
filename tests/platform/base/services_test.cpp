// The clock, the dialog service and the folders.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/base/clock.h"
#include "platform/base/dialogs.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "scratch_folder.h"

namespace platform {
namespace {

TEST(Clock, FakeClockRollsOverMidnightAndTicksWrap) {
  // The fake starts one second before midnight and 256 ticks before its 32-bit tick count wraps.
  FakeClock fake(146097, 86399, 0xFFFFFF00u);
  {
    ScopedClock use(fake);
    EXPECT_EQ(&CurrentClock(), &fake);
    // Sleeping through CurrentClock advances the fake clock by 1500 ms, which crosses midnight
    // into the next day.
    CurrentClock().Sleep(1500);
    EXPECT_EQ(fake.Today(), 146098);
    // TimeOfDay counts whole seconds, so the leftover 500 ms does not show until Advance adds
    // another 500.
    EXPECT_EQ(fake.TimeOfDay(), 0);  // half a second still pending
    fake.Advance(500);
    EXPECT_EQ(fake.TimeOfDay(), 1);
    // Unsigned arithmetic wraps modulo 2^32, so the expected count is 1744.
    EXPECT_EQ(fake.TickCount(), 0xFFFFFF00u + 2000u);  // wrapped
  }
  // Leaving the scope of ScopedClock puts the system clock back.
  EXPECT_EQ(&CurrentClock(), &SystemClock());
  const uint32_t before = SystemClock().TickCount();
  SystemClock().Sleep(20);
  // The difference is taken as uint32_t, so a wrap between the two reads still gives the elapsed
  // ticks.
  EXPECT_GE(static_cast<uint32_t>(SystemClock().TickCount() - before), 20u);
}

TEST(Dialogs, ScriptAnswersInOrderAndRefusesTheUnexpected) {
  ScriptedDialogs script;
  // The Expect calls queue answers that are used in order, and each returns the script so that
  // calls can be chained.
  script.ExpectMessage("Delete this recipe?", DialogResult::Yes)
      .ExpectInput("Find what? ", "salt")
      .ExpectOpenFile(std::nullopt)
      .ExpectFont(FontChoice{"Courier New", 12});
  // Dialogs() reaches the script while it exists, and the first queued answer must match this
  // text.
  EXPECT_EQ(Dialogs().MessageBox("Delete this recipe?", "Brimvale", MessageKind::Confirmation, MessageButtons::YesNo),
            DialogResult::Yes);
  EXPECT_EQ(script.LastKind(), MessageKind::Confirmation);
  EXPECT_EQ(Dialogs().InputBox("Find", "Find what? ", ""), "salt");
  EXPECT_EQ(Dialogs().OpenFile({}), std::nullopt);
  FontChoice font;
  EXPECT_TRUE(Dialogs().ChooseFont(font));
  EXPECT_EQ(font.name, "Courier New");
  // All four queued answers have been used.
  EXPECT_EQ(script.Pending(), 0u);

  // With nothing queued, any dialog throws.
  EXPECT_THROW(Dialogs().MessageBox("Surprise", "", MessageKind::Error, MessageButtons::OK), UnexpectedDialog);
  script.ExpectMessage("Saved.", DialogResult::Yes);  // Yes is no button of an OK box
  EXPECT_THROW(Dialogs().MessageBox("Saved.", "", MessageKind::Information, MessageButtons::OK), UnexpectedDialog);
  script.ExpectMessage("Other text", DialogResult::OK);
  EXPECT_THROW(Dialogs().MessageBox("Saved.", "", MessageKind::Information, MessageButtons::OK), UnexpectedDialog);
  // Each of the three refusals is recorded, and Shown counts these failed calls as well as the
  // four answered ones, 7 in all.
  EXPECT_EQ(script.Failures().size(), 3u);
  EXPECT_EQ(script.Shown().size(), 7u);
}

class FoldersTest : public ::testing::Test {
 protected:
  // Each test sets or clears these variables, and the saved copy puts them back afterwards.
  SavedEnvironment environment_{"BRIMVALE_HOME", "BRIMVALE_CONFIG", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                                "XDG_RUNTIME_DIR", "HOME"};
};

// A failed stat gives 0, which equals no mode the tests expect.
unsigned ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST_F(FoldersTest, VariablesChooseTheFoldersAndWorkFilesArePrivate) {
  ScratchFolder dir;
  ::unsetenv("BRIMVALE_HOME");
  ::unsetenv("BRIMVALE_CONFIG");
  ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", "", 1);  // empty counts as unset
  // With the BRIMVALE variables unset, the XDG folders are used with brimvale appended; DataDir is
  // the same path with a trailing slash.
  EXPECT_EQ(DataFolder(), dir / "data/brimvale");
  EXPECT_EQ(DataDir(), dir / "data/brimvale/");
  EXPECT_EQ(SettingsFolder(), dir / "config/brimvale");
  EXPECT_EQ(ModeOf(SettingsFolder()), 0700u);
  // Since XDG_RUNTIME_DIR is empty, the work folder lies under the data folder.
  EXPECT_EQ(WorkFolder(), dir / "data/brimvale/work");
  EXPECT_EQ(ModeOf(WorkFolder()), 0700u);

  ::setenv("BRIMVALE_HOME", (dir / "home/").c_str(), 1);
  ::setenv("BRIMVALE_CONFIG", (dir / "cfg").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
  // BRIMVALE_HOME is used as given, without its trailing slash, and a runtime folder takes over as
  // the parent of the work folder.
  EXPECT_EQ(DataFolder(), dir / "home");
  EXPECT_EQ(SettingsFolder(), dir / "cfg");
  EXPECT_EQ(WorkFolder(), dir / "run/brimvale");

  std::string first, second;
  // Each call returns an open descriptor and sets the path; two calls with the same prefix give
  // different files in the work folder, each with mode 0600.
  const int a = MakeTempFile("trace", first);
  const int b = MakeTempFile("trace", second);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(first.rfind(dir / "run/brimvale/trace", 0), 0u);
  EXPECT_EQ(ModeOf(first), 0600u);
  ::close(a);
  ::close(b);
  const std::string folder = MakeTempFolder("print");
  EXPECT_EQ(ModeOf(folder), 0700u);
}

// Without HOME the folders are the account's own, not a shared one; what the test had
// to make there is taken away again.
TEST_F(FoldersTest, WithoutHomeTheAccountsHomeFolderIsUsed) {
  // The expected folders come from the account database, not from HOME.
  const passwd* account = ::getpwuid(::geteuid());
  ASSERT_NE(account, nullptr);
  const std::string home = account->pw_dir;
  if (!IsFolder(home)) GTEST_SKIP() << "the account's home folder " << home << " does not exist";
  const std::vector<std::string> made = {home + "/.config", home + "/.config/brimvale", home + "/.local",
                                         home + "/.local/share", home + "/.local/share/brimvale"};
  // Only folders that do not exist yet are recorded, so the cleanup removes nothing the user
  // already had.
  std::vector<std::string> missing;
  for (const std::string& folder : made)
    if (!IsFolder(folder)) missing.push_back(folder);
  for (const char* name : {"HOME", "BRIMVALE_HOME", "BRIMVALE_CONFIG", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
    ::unsetenv(name);
  EXPECT_EQ(SettingsFolder(), home + "/.config/brimvale");
  ::setenv("HOME", "", 1);  // empty counts as unset
  EXPECT_EQ(DataFolder(), home + "/.local/share/brimvale");
  // Deepest first, because rmdir removes only empty folders.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) ::rmdir(it->c_str());
}

// The settings and work folders are used only when they are the user's own with mode
// 0700; anything else is refused, saying why, and nothing is written there.
TEST_F(FoldersTest, FoldersOfOthersOrOpenToOthersAreRefused) {
  ScratchFolder dir;
  ::setenv("BRIMVALE_HOME", (dir / "data").c_str(), 1);
  ::unsetenv("XDG_RUNTIME_DIR");
  // Giving folders to another owner needs root; without root, "/" stands in as a folder owned by
  // someone else.
  const bool root = ::geteuid() == 0;
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(::mkdir((dir / "open").c_str(), 0700), 0);
  // The mode is set after creation because mkdir's mode is reduced by the umask.
  ASSERT_EQ(::chmod((dir / "open").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir / "theirs").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((dir / "mine").c_str(), 0700), 0);
  ASSERT_EQ(::symlink((dir / "mine").c_str(), (dir / "planted").c_str()), 0);
  // A link of the user's own to a folder of their own is accepted.
  ASSERT_EQ(::symlink((dir / "mine").c_str(), (dir / "my link").c_str()), 0);
  if (root) {
    ASSERT_EQ(::chown((dir / "theirs").c_str(), kNobody, kNobody), 0);
    // lchown changes the owner of the link itself, not of its target.
    ASSERT_EQ(::lchown((dir / "planted").c_str(), kNobody, kNobody), 0);
  }
  struct Case {
    std::string folder;
    std::string why;  // "" when the folder is used
  };
  std::vector<Case> cases = {
      {dir / "open", "has mode 0755."},
      {root ? dir / "theirs" : std::string("/"), "belongs to another user."},
      {dir / "my link", ""},
      {dir / "new", ""},
  };
  if (root) cases.push_back({dir / "planted", "is a link made by another user."});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    ::setenv("BRIMVALE_CONFIG", c.folder.c_str(), 1);
    // Accepted folders are returned unchanged and end up with mode 0700, including "new", which is
    // created.
    if (c.why.empty()) {
      EXPECT_EQ(SettingsFolder(), c.folder);
      EXPECT_EQ(ModeOf(c.folder), 0700u);
      continue;
    }
    try {
      SettingsFolder();
      ADD_FAILURE() << "the folder was used";
    } catch (const FolderRefused& e) {
      EXPECT_EQ(e.Message(), "The settings folder " + c.folder + " " + c.why +
                                 " Brimvale keeps its settings and work files only in a folder of your own with "
                                 "mode 0700.");
    }
    // Writing a profile goes through the settings folder too, so it throws and no file appears.
    EXPECT_THROW(WritePrivateProfileString("Mail", "Key", "x", "BRIMVALE.INI"), FolderRefused);
    EXPECT_FALSE(std::filesystem::exists(c.folder + "/BRIMVALE.INI"));
  }
  // Refusal leaves the folder's mode as it was.
  EXPECT_EQ(ModeOf(dir / "open"), 0755u);  // refused, not changed

  // The work folder likewise, where the runtime folder already holds an open one.
  ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
  ASSERT_TRUE(MakeFolders(dir / "run/brimvale", 0700));
  // The folder is opened to others only after it is made, so the work folder is refused and
  // temporary files, which go there, are refused as well.
  ASSERT_EQ(::chmod((dir / "run/brimvale").c_str(), 0775), 0);
  EXPECT_THROW(WorkFolder(), FolderRefused);
  std::string path;
  EXPECT_THROW(MakeTempFile("trace", path), FolderRefused);
}

}  // namespace
}  // namespace platform
