// The private folders at start-up: a refused folder is said on stderr and in a box, and
// the swap files a killed archive save left in the work folder, and the half-written
// files of a settings or list write killed in the settings or data folder, go at the
// next start while the ones a running copy holds stay.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/startup_folders.h"
#include "platform/base/dialogs.h"
#include "platform/base/folders.h"
#include "platform/base/scratch.h"
#include "platform/base/winfile.h"
#include "tests/app/app_folders.h"
#include "zip/compress.h"
#include "zip/ziparchive.h"

namespace app {
namespace {

constexpr int kItemBytes = 1 << 20;  // far beyond what a work stream keeps in memory

std::vector<std::string> ScratchFiles(const std::string& folder, std::string_view prefix) {
  std::vector<std::string> found;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.rfind(prefix, 0) == 0) found.push_back(folder + "/" + name);
    }
    ::closedir(dir);
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<std::string> SwapFiles(const std::string& folder) {
  return ScratchFiles(folder, platform::kSwapScratchPrefix);
}

std::unique_ptr<zip::TAbMemoryStream> RandomBytes(unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(kItemBytes, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  auto stream = std::make_unique<zip::TAbMemoryStream>();
  stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  stream->Seek(0, 0);
  return stream;
}

// In a child: saves an archive image of two large items that is swapped out to the work
// folder, and is killed once the first item is in it.
void SaveAndGetKilled(const std::string& work) {
  zip::TAbMemoryStream image;
  zip::TAbZipArchive archive(&image);
  archive.TempDirectory = work;
  archive.InsertFromStreamHelper = zip::AbZipFromStream;
  archive.Add(archive.CreateStreamItem("first.bin", RandomBytes(1)));
  archive.Add(archive.CreateStreamItem("second.bin", RandomBytes(2)));
  archive.OnArchiveProgress = [](zip::TAbArchive&, uint8_t progress, bool&) {
    if (progress > 0) ::raise(SIGKILL);
  };
  archive.Save();
  ::_exit(1);  // not killed: the test fails below
}

// A running copy in the middle of a save: a child holding a swapped-out work stream
// until the write end of `release` is closed. Its swap file's name comes through `named`.
pid_t HoldSwapFile(const std::string& work, const int (&named)[2], const int (&release)[2]) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  ::close(named[0]);
  ::close(release[1]);
  {
    zip::TAbVirtualMemoryStream stream;
    stream.SetSwapFileDirectory(work);
    const std::unique_ptr<zip::TAbMemoryStream> bytes = RandomBytes(3);
    stream.CopyFrom(*bytes, -1);
    const std::string name = stream.SwapFileName();
    if (::write(named[1], name.data(), name.size()) != static_cast<ssize_t>(name.size())) ::_exit(2);
    ::close(named[1]);
    char ignored;
    while (::read(release[0], &ignored, 1) > 0) {
    }
  }
  ::_exit(0);
}

TEST(StartupFoldersTest, NextStartRemovesTheSwapFilesOfAKilledSaveButNoHeldOne) {
  testing::AppFolders folders;
  const std::string work = platform::WorkFolder();
  const pid_t saver = ::fork();
  ASSERT_GE(saver, 0);
  if (saver == 0) SaveAndGetKilled(work);
  int status = 0;
  ASSERT_EQ(::waitpid(saver, &status, 0), saver);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save ended by itself";
  const std::vector<std::string> left = SwapFiles(work);
  ASSERT_FALSE(left.empty()) << "the killed save left no swap file to clean";

  int named[2], release[2];
  ASSERT_EQ(::pipe(named), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t holder = HoldSwapFile(work, named, release);
  ASSERT_GE(holder, 0);
  ::close(named[1]);
  ::close(release[0]);
  std::string held(4096, '\0');
  const ssize_t got = ::read(named[0], held.data(), held.size());
  ::close(named[0]);
  ASSERT_GT(got, 0);
  held.resize(static_cast<size_t>(got));

  EXPECT_TRUE(CheckStartupFolders(nullptr));
  EXPECT_EQ(SwapFiles(work), std::vector<std::string>{held});

  ::close(release[1]);
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(SwapFiles(work).empty());  // its owner removed it when done
}

// In a child: rewrites `target` whole, again and again, until it is killed.
[[noreturn]] void RewriteUntilKilled(const std::string& target) {
  const std::string text(64 << 20, 'x');
  for (;;) platform::ReplaceFileContents(target, text, 0600);
}

// A settings or list write killed half-way leaves its temporary file; the next start
// removes it, in the settings folder and in the data folder alike.
TEST(StartupFoldersTest, NextStartRemovesTheFileOfAKilledWholeFileWrite) {
  testing::AppFolders folders;
  for (const std::string& folder : {folders.config.path(), folders.data.path()}) {
    SCOPED_TRACE(folder);
    // The kill may fall between two writes; a few tries make sure one is cut short.
    for (int attempt = 0; attempt < 5 && ScratchFiles(folder, platform::kReplaceScratchPrefix).empty(); ++attempt) {
      const pid_t writer = ::fork();
      ASSERT_GE(writer, 0);
      if (writer == 0) RewriteUntilKilled(folder + "/BRIMVALE.INI");
      for (int wait = 0; wait < 2000 && ScratchFiles(folder, platform::kReplaceScratchPrefix).empty(); ++wait)
        ::usleep(5000);
      ::kill(writer, SIGKILL);
      int status = 0;
      ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    }
    ASSERT_FALSE(ScratchFiles(folder, platform::kReplaceScratchPrefix).empty())
        << "the killed write left no temporary file";
    EXPECT_TRUE(CheckStartupFolders(nullptr));
    EXPECT_TRUE(ScratchFiles(folder, platform::kReplaceScratchPrefix).empty());
  }
}

// A folder that is refused stops the start with the reason, on stderr and in a box.
TEST(StartupFoldersTest, ARefusedFolderIsShownInABox) {
  testing::AppFolders folders;
  ASSERT_EQ(::chmod(folders.config.path().c_str(), 0755), 0);
  const std::string reason = "The settings folder " + folders.config.path() +
                             " has mode 0755. Brimvale keeps its settings and work files only in a folder of your "
                             "own with mode 0700.";
  platform::ScriptedDialogs dialogs;
  dialogs.ExpectMessage(reason, platform::DialogResult::OK);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(CheckStartupFolders(&dialogs));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(reason), std::string::npos) << said;
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_TRUE(dialogs.Failures().empty());
  EXPECT_EQ(dialogs.LastCaption(), kStartupFailureCaption);
  EXPECT_EQ(dialogs.LastKind(), platform::MessageKind::Error);
}

}  // namespace
}  // namespace app
