// Filling the data folder from the installed resources on start.
#include "platform/base/datadir_fill.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/winfile.h"
#include "scratch_folder.h"

namespace platform {
namespace {

using Names = std::vector<std::string>;
using Step = DataFillProblem::Step;

// Every entry of a folder, sorted ("." and ".." left out).
Names Entries(const std::string& folder) {
  // The error_code form makes a missing folder give an empty list instead of throwing.
  Names names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Each test gets a fresh scratch folder with "share" as the installed resources and a home not yet
// made; environment_ restores both variables afterwards. scratch_ is declared before installed_
// and home_ because both are built from it.
class DataFillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::mkdir(installed_.c_str(), 0755);
    // Only the installed folder is made; FillDataFolder must create the home folder, parent and
    // all.
    UseFolders(home_, installed_);
  }
  static void UseFolders(const std::string& home, const std::string& installed) {
    ::setenv("BRIMVALE_HOME", home.c_str(), 1);
    ::setenv("BRIMVALE_RESOURCES", installed.c_str(), 1);
  }
  void Install(const std::string& name, const std::string& text) { WriteWholeFile(installed_ + "/" + name, text); }

  SavedEnvironment environment_{"BRIMVALE_HOME", "BRIMVALE_RESOURCES"};
  ScratchFolder scratch_;
  const std::string installed_ = scratch_ / "share";
  const std::string home_ = scratch_ / "home/brimvale";  // neither it nor its parent exists yet
};

TEST_F(DataFillTest, FirstStartCopiesEveryFileLaterStartsOnlyNewOnes) {
  // The NUL, 0x1A and 0xFF bytes check a byte-for-byte copy; the length 7 is given because the
  // literal holds a NUL.
  Install("VELLDICT.DCT", std::string("dict\0\x1a\xff", 7));
  Install("TIPS.TXT", "Salt the water.\r\n");
  ::mkdir((installed_ + "/pictures").c_str(), 0755);  // folders are not copied

  // Copied names come back sorted, and an empty problem list means every step worked.
  DataFillResult first = FillDataFolder();
  EXPECT_TRUE(first.problems.empty());
  EXPECT_EQ(first.copied, (Names{"TIPS.TXT", "VELLDICT.DCT"}));
  EXPECT_EQ(Entries(home_), (Names{"TIPS.TXT", "VELLDICT.DCT"}));  // no temporary files left
  EXPECT_EQ(ReadWholeFile(home_ + "/VELLDICT.DCT"), std::string("dict\0\x1a\xff", 7));
  EXPECT_EQ(ReadWholeFile(home_ + "/TIPS.TXT"), "Salt the water.\r\n");

  // A second start finds every file already present and copies nothing.
  DataFillResult second = FillDataFolder();
  EXPECT_TRUE(second.copied.empty());
  EXPECT_TRUE(second.problems.empty());

  Install("GLOSSARY.TXT", "Braise: cook slowly.\r\n");  // a later version brings a new file
  DataFillResult third = FillDataFolder();
  EXPECT_TRUE(third.problems.empty());
  EXPECT_EQ(third.copied, (Names{"GLOSSARY.TXT"}));
  EXPECT_EQ(Entries(home_), (Names{"GLOSSARY.TXT", "TIPS.TXT", "VELLDICT.DCT"}));
}

TEST_F(DataFillTest, TheUsersOwnFilesStayWhateverTheirLetterCase) {
  Install("VELLDICT.DCT", "installed dictionary");
  Install("TIPS.TXT", "installed tips");
  Install("Lists.txt", "installed lists");
  std::filesystem::create_directories(home_);
  // "velldict.dct" differs from the installed name only in case, yet it counts as the same file:
  // it is neither overwritten nor joined by an upper-case copy.
  WriteWholeFile(home_ + "/velldict.dct", "my dictionary");
  WriteWholeFile(home_ + "/TIPS.TXT", "my tips");

  DataFillResult result = FillDataFolder();
  EXPECT_TRUE(result.problems.empty());
  EXPECT_EQ(result.copied, (Names{"Lists.txt"}));
  EXPECT_EQ(Entries(home_), (Names{"Lists.txt", "TIPS.TXT", "velldict.dct"}));
  EXPECT_EQ(ReadWholeFile(home_ + "/velldict.dct"), "my dictionary");
  EXPECT_EQ(ReadWholeFile(home_ + "/TIPS.TXT"), "my tips");
}

TEST_F(DataFillTest, NothingInstalledIsNoProblem) {
  // A missing installed folder is not a problem, and the home folder is still made.
  UseFolders(home_, scratch_ / "no/such/folder");
  DataFillResult result = FillDataFolder();
  EXPECT_TRUE(result.copied.empty());
  EXPECT_TRUE(result.problems.empty());
  EXPECT_TRUE(std::filesystem::is_directory(home_));  // the data folder is made all the same
  EXPECT_TRUE(Entries(home_).empty());
}

TEST_F(DataFillTest, AFileThatCannotBeReadIsReportedAndTheRestCopied) {
  Install("TIPS.TXT", "tips");
  Install("VELLDICT.DCT", "dictionary");
  // Held exclusively, the file cannot be opened for copying (also with root's rights).
  const int held = FileOpen(installed_ + "/VELLDICT.DCT", FileAccess::ReadWrite, FileShare::Exclusive);
  ASSERT_GE(held, 0);

  DataFillResult result = FillDataFolder();
  // The handle is closed straight after the call, before any assertion, so a failed check cannot
  // leave it open.
  FileClose(held);
  EXPECT_EQ(result.copied, (Names{"TIPS.TXT"}));
  ASSERT_EQ(result.problems.size(), 1u);
  EXPECT_EQ(result.problems[0].step, Step::CopyFile);
  EXPECT_EQ(result.problems[0].path, installed_ + "/VELLDICT.DCT");
  // DescribeDataFillProblem prints the numeric error code, which for this error reads as 32.
  EXPECT_EQ(result.problems[0].error, kErrorSharingViolation);
  EXPECT_EQ(DescribeDataFillProblem(result.problems[0]),
            "Cannot copy " + installed_ + "/VELLDICT.DCT into the data folder (error 32)");
  // Only the readable file arrived; nothing partial is left of the one that failed.
  EXPECT_EQ(Entries(home_), (Names{"TIPS.TXT"}));

  // The next start copies what failed before.
  DataFillResult next = FillDataFolder();
  EXPECT_TRUE(next.problems.empty());
  EXPECT_EQ(next.copied, (Names{"VELLDICT.DCT"}));
}

TEST_F(DataFillTest, FoldersThatCannotBeUsedAreReported) {
  const std::string file = scratch_ / "plain-file";
  WriteWholeFile(file, "x");
  Install("TIPS.TXT", "tips");
  struct Case {
    std::string home, installed;
    Step step;
    std::string path;
    uint32_t error;
  } cases[] = {
      {file + "/brimvale", installed_, Step::MakeDataFolder, file + "/brimvale", kErrorPathNotFound},
      {file, installed_, Step::MakeDataFolder, file, kErrorAlreadyExists},
      {home_, file, Step::ListInstalled, file, kErrorPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.home + " <- " + c.installed);
    UseFolders(c.home, c.installed);
    DataFillResult result = FillDataFolder();
    EXPECT_TRUE(result.copied.empty());
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_EQ(result.problems[0].step, c.step);
    EXPECT_EQ(result.problems[0].path, c.path);
    EXPECT_EQ(result.problems[0].error, c.error);
    EXPECT_NE(DescribeDataFillProblem(result.problems[0]).find(c.path), std::string::npos);
  }
  // The plain file used in place of a folder is left untouched by every case.
  EXPECT_EQ(ReadWholeFile(file), "x");
}

// Runs `body` in a child process that has no power to write past folder permissions
// (root drops to "nobody") and returns what it printed; nullopt when that cannot be done.
std::optional<std::string> RunUnprivileged(const std::function<std::string()>& body) {
  // The child writes its output into the pipe; the parent reads to end of file, then waits for the
  // child.
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    // Groups, then group, then user are dropped in that order, since after setuid the process can
    // no longer change its groups; the failure exit 77 becomes nullopt in the parent like any
    // nonzero exit.
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(77);
    // body runs only in the child, and _exit keeps the child from returning into the test
    // framework; a short write exits with 1.
    const std::string out = body();
    const bool written = ::write(pipeEnds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(pipeEnds[1]);
  // With its own write end closed, the parent's read returns 0 once the child has exited.
  std::string out;
  char buffer[512];
  ssize_t n;
  while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  ::close(pipeEnds[0]);
  int status = 0;
  // A failed fork lands here too: with no child, the read ended at once; a signalled or nonzero
  // exit also gives nullopt.
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return out;
}

TEST_F(DataFillTest, AReadOnlyDataFolderIsReportedForEachFile) {
  Install("TIPS.TXT", "tips");
  Install("VELLDICT.DCT", "dictionary");
  std::filesystem::create_directories(home_);
  // Folders on the path are opened to 0755 and the files to 0644 so the unprivileged user can
  // reach and read them; then only the home folder is made read-only.
  for (const std::string& path : {scratch_.path(), scratch_ / "home", home_, installed_}) ::chmod(path.c_str(), 0755);
  for (const char* name : {"/TIPS.TXT", "/VELLDICT.DCT"}) ::chmod((installed_ + name).c_str(), 0644);
  ::chmod(home_.c_str(), 0555);

  // FillDataFolder runs in the child, and its result is turned into text because only bytes cross
  // the pipe.
  const std::optional<std::string> report = RunUnprivileged([] {
    DataFillResult result = FillDataFolder();
    std::string out = "copied " + std::to_string(result.copied.size()) + "\n";
    for (const DataFillProblem& problem : result.problems) out += DescribeDataFillProblem(problem) + "\n";
    return out;
  });
  ::chmod(home_.c_str(), 0755);
  // Write rights were restored just before, so the scratch folder can be removed whether the test
  // skips, fails or passes.
  if (!report) GTEST_SKIP() << "cannot run a child process without write rights here";
  // Each file gives its own copy problem, in sorted order, rather than one problem for the folder.
  EXPECT_EQ(*report, "copied 0\n"
                     "Cannot copy " + installed_ + "/TIPS.TXT into the data folder (error 5)\n"
                     "Cannot copy " + installed_ + "/VELLDICT.DCT into the data folder (error 5)\n");
  EXPECT_TRUE(Entries(home_).empty());
}

TEST_F(DataFillTest, WithoutTheVariableTheFolderBesideTheProgramIsUsed) {
  ::setenv("BRIMVALE_RESOURCES", "", 1);  // empty counts as unset
  const std::string executable = ExecutableFolder();
  ASSERT_NE(executable.find("/tests/platform/base"), std::string::npos) << executable;
  // prefix is the executable folder minus its last part, e.g. /b/tests/platform/base gives
  // /b/tests/platform.
  const std::string prefix = executable.substr(0, executable.find_last_of('/'));
  // A test build has no share/brimvale beside it, so the build tree's data folder is taken.
  ASSERT_FALSE(std::filesystem::exists(prefix + "/share/brimvale"));
  EXPECT_EQ(InstalledDataFolder(), prefix + "/data");
}

}  // namespace
}  // namespace platform
