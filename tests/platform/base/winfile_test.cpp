/*
 * Tests the Windows-style file layer on a POSIX file system, in a ScratchFolder that each test
 * makes. Some tests use the handle functions (create or open, then read, write, seek, flush,
 * close); others use the path functions (move, copy, delete, attributes, ReplaceFileContents).
 * Each test checks the returned value and also the Windows error number that GetLastError reports
 * after the call. Path lookup ignores case and accepts backslashes, so a test often names a file
 * in a different case than it has on disk. A handle at or above zero counts as a successful open.
 */
#include "platform/base/winfile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>
#include <string>

#include "platform/base/paths.h"
#include "scratch_folder.h"

namespace platform {
namespace {

// Reads the whole file with one FileRead into a buffer sized by FileSize, then shrinks the string
// to the bytes read, so a short read gives a shorter string rather than trailing zero bytes.
std::string ReadAll(const std::string& name) {
  const int h = FileOpen(name, FileAccess::ReadOnly, FileShare::Shared);
  EXPECT_GE(h, 0) << name;
  std::string data(static_cast<size_t>(FileSize(h)), '\0');
  size_t done = 0;
  EXPECT_TRUE(FileRead(h, data.data(), data.size(), &done));
  EXPECT_TRUE(FileClose(h));
  data.resize(done);
  return data;
}

TEST(WinFile, CreateWriteSeekReadBeyond4GiB) {
  ScratchFolder dir;
  const std::string name = dir / "Book.rwz";
  const int h = FileCreate(name);
  ASSERT_GE(h, 0);
  size_t done = 0;
  ASSERT_TRUE(FileWrite(h, "abcdef", 6, &done));
  EXPECT_EQ(done, 6u);
  // Here far is 4294967306, so FileSize must report 4294967307 after the one byte written there;
  // that only holds if offsets above 32 bits survive both seek and size.
  const int64_t far = (int64_t{1} << 32) + 10;  // sparse; no 4 GiB written
  int64_t at = 0;
  ASSERT_TRUE(FileSeek(h, far, SeekOrigin::Begin, &at));
  EXPECT_EQ(at, far);
  ASSERT_TRUE(FileWrite(h, "Z", 1, &done));
  EXPECT_EQ(FileSize(h), far + 1);
  // Seeking -1 from the end lands on the last byte, the 'Z' at offset 4294967306.
  ASSERT_TRUE(FileSeek(h, -1, SeekOrigin::End, &at));
  char c = 0;
  ASSERT_TRUE(FileRead(h, &c, 1, &done));
  EXPECT_EQ(c, 'Z');
  ASSERT_TRUE(FileRead(h, &c, 1, &done));  // at the end: success, nothing read
  EXPECT_EQ(done, 0u);
  // A negative absolute position is refused and leaves a specific error number.
  EXPECT_FALSE(FileSeek(h, -5, SeekOrigin::Begin, &at));
  EXPECT_EQ(GetLastError(), kErrorNegativeSeek);
  EXPECT_TRUE(FileFlush(h));
  EXPECT_TRUE(FileClose(h));
  // A successful close sets the last error back to kErrorSuccess, so the earlier negative-seek
  // error does not linger.
  EXPECT_EQ(GetLastError(), kErrorSuccess);

  // Create truncates.
  const int again = FileCreate(name);
  ASSERT_GE(again, 0);
  // FileCreate on an existing name gives a fresh handle to a file cut to zero bytes.
  EXPECT_EQ(FileSize(again), 0);
  FileClose(again);
}

// Real failures give the Windows numbers the engine maps.
TEST(WinFile, ErrorNumbersOfRealFailures) {
  ScratchFolder dir;
  WriteWholeFile(dir / "present.dat", "x");
  WriteWholeFile(dir / "other.dat", "y");
  const std::string missingFile = dir / "absent.dat";
  // The backslash acts as a separator, so "nodir" is a missing folder and the error is
  // path-not-found, not file-not-found.
  const std::string missingFolder = dir / "nodir\\absent.dat";
  // Using a file as if it were a folder also reports path-not-found.
  const std::string underAFile = dir / "present.dat/absent.dat";

  struct Case {
    const char* what;
    // The call returns false on failure, which is what every case below expects.
    std::function<bool()> call;  // true when the call succeeded
    uint32_t error;
  };
  // Captures the name by value, so each closure carries its own copy after the array is built.
  const auto opens = [](std::string name, FileAccess access, FileShare share) {
    return [=] { return FileOpen(name, access, share) >= 0; };
  };
  // Moving onto "OTHER.DAT" collides with other.dat despite the case difference. Move reports
  // kErrorAlreadyExists, while copy onto an existing file reports kErrorFileExists.
  const Case cases[] = {
      {"open missing file", opens(missingFile, FileAccess::ReadOnly, FileShare::Shared), kErrorFileNotFound},
      {"open in missing folder", opens(missingFolder, FileAccess::ReadWrite, FileShare::Exclusive),
       kErrorPathNotFound},
      {"open below a file", opens(underAFile, FileAccess::ReadOnly, FileShare::Shared), kErrorPathNotFound},
      {"open a folder", opens(dir.path(), FileAccess::ReadOnly, FileShare::Shared), kErrorAccessDenied},
      {"create in missing folder", [&] { return FileCreate(missingFolder) >= 0; }, kErrorPathNotFound},
      {"delete missing file", [&] { return FileDelete(missingFile); }, kErrorFileNotFound},
      {"delete in missing folder", [&] { return FileDelete(missingFolder); }, kErrorPathNotFound},
      {"delete a folder", [&] { return FileDelete(dir.path()); }, kErrorAccessDenied},
      {"move onto existing file", [&] { return FileMove(dir / "present.dat", dir / "OTHER.DAT"); },
       kErrorAlreadyExists},
      {"move missing file", [&] { return FileMove(missingFile, dir / "new.dat"); }, kErrorFileNotFound},
      {"move into missing folder", [&] { return FileMove(dir / "present.dat", missingFolder); },
       kErrorPathNotFound},
      {"copy onto existing file", [&] { return FileCopy(dir / "present.dat", dir / "other.dat"); },
       kErrorFileExists},
      {"copy missing file", [&] { return FileCopy(missingFile, dir / "new.dat"); }, kErrorFileNotFound},
      {"copy into missing folder", [&] { return FileCopy(dir / "present.dat", missingFolder); },
       kErrorPathNotFound},
      {"close closed handle", [] { return FileClose(-1); }, kErrorInvalidHandle},
      {"attributes of missing file", [&] { return FileExists(missingFile); }, kErrorFileNotFound},
      {"attributes in missing folder", [&] { return FileExists(missingFolder); }, kErrorPathNotFound},
  };
  for (const Case& c : cases) {
    // Clearing the error first means a case passes only if its own call sets the expected number.
    SetLastError(0);
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }

  // Nothing was replaced or lost by the failed moves and copies.
  EXPECT_EQ(ReadAll(dir / "present.dat"), "x");
  // The failed move and copy onto other.dat left it as it was.
  EXPECT_EQ(ReadAll(dir / "other.dat"), "y");
  EXPECT_FALSE(FileExists(dir / "new.dat"));
}

TEST(WinFile, WriteOnReadOnlyHandleIsAccessDenied) {
  ScratchFolder dir;
  WriteWholeFile(dir / "a.dat", "abc");
  const int h = FileOpen(dir / "a.dat", FileAccess::ReadOnly, FileShare::Shared);
  ASSERT_GE(h, 0);
  // done starts at 9, so the check below shows that a refused write sets it to 0.
  size_t done = 9;
  EXPECT_FALSE(FileWrite(h, "x", 1, &done));
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  EXPECT_EQ(done, 0u);
  FileClose(h);
  // After FileClose the same number is no longer a handle, so the read fails with
  // kErrorInvalidHandle.
  EXPECT_FALSE(FileRead(h, &done, 1, &done));
  EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
}

TEST(WinFile, SharingRules) {
  ScratchFolder dir;
  const std::string name = dir / "book.ix";
  WriteWholeFile(name, "keep");

  // While an exclusive handle is open, every other open, create or copy of the name fails with
  // kErrorSharingViolation.
  const int exclusive = FileOpen(name, FileAccess::ReadWrite, FileShare::Exclusive);
  ASSERT_GE(exclusive, 0);
  EXPECT_LT(FileOpen(name, FileAccess::ReadWrite, FileShare::Exclusive), 0);
  EXPECT_EQ(GetLastError(), kErrorSharingViolation);
  EXPECT_LT(FileOpen(name, FileAccess::ReadOnly, FileShare::Shared), 0);
  EXPECT_EQ(GetLastError(), kErrorSharingViolation);
  EXPECT_LT(FileCreate(name), 0);
  EXPECT_EQ(GetLastError(), kErrorSharingViolation);
  EXPECT_FALSE(FileCopy(name, dir / "copy.ix"));
  EXPECT_EQ(GetLastError(), kErrorSharingViolation);
  // Size 4 is the length of "keep", so the refused FileCreate did not truncate the file.
  EXPECT_EQ(FileSize(exclusive), 4);  // the refused create truncated nothing
  FileClose(exclusive);

  // Shared handles, read-only or read-write, can be open together but block an exclusive opener
  // until both are closed.
  const int shared1 = FileOpen(name, FileAccess::ReadOnly, FileShare::Shared);
  const int shared2 = FileOpen(name, FileAccess::ReadWrite, FileShare::Shared);
  EXPECT_GE(shared1, 0);
  EXPECT_GE(shared2, 0);
  EXPECT_LT(FileOpen(name, FileAccess::ReadOnly, FileShare::Exclusive), 0);
  EXPECT_EQ(GetLastError(), kErrorSharingViolation);
  FileClose(shared1);
  FileClose(shared2);
  const int after = FileOpen(name, FileAccess::ReadOnly, FileShare::Exclusive);
  EXPECT_GE(after, 0);
  FileClose(after);
}

TEST(WinFile, MoveCopyAndAttributes) {
  ScratchFolder dir;
  WriteWholeFile(dir / "a.dat", std::string(200000, 'q'));
  // The source is named "A.DAT" but resolves to a.dat on disk.
  ASSERT_TRUE(FileCopy(dir / "A.DAT", dir / "b.dat"));
  EXPECT_EQ(ReadAll(dir / "b.dat"), std::string(200000, 'q'));
  ASSERT_TRUE(FileMove(dir / "b.dat", dir / "C.Dat"));
  EXPECT_FALSE(FileExists(dir / "b.dat"));
  // The moved file keeps the case given to FileMove ("C.Dat"), while lookups by "c.dat" still find
  // it.
  EXPECT_EQ(ExtractName(ToOsPath(dir / "c.dat")), "C.Dat");
  EXPECT_EQ(FileGetAttributes(dir / "c.dat"), kFileAttributeNormal);
  EXPECT_EQ(FileGetAttributes(dir.path()), kFileAttributeDirectory);
  EXPECT_TRUE(FileDelete(dir / "C.DAT"));
  EXPECT_FALSE(FileExists(dir / "c.dat"));
}

TEST(WinFile, ReplaceFileContentsIsAllOrNothing) {
  ScratchFolder dir;
  const std::string name = dir / "notes.txt";
  WriteWholeFile(name, "old contents");
  // Set to 0640 first, so the check after the save shows that the 0600 passed in applies only to
  // files that do not exist yet.
  ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
  ASSERT_TRUE(ReplaceFileContents(name, "new contents", 0600));
  EXPECT_EQ(ReadWholeFile(name), "new contents");
  struct stat st {};
  ASSERT_EQ(::stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "an existing file keeps its permission bits";
  // Failures (a folder in the way of the rename, a missing folder) leave what was there
  // and no temporary file behind.
  ASSERT_EQ(::mkdir((dir / "taken").c_str(), 0700), 0);
  WriteWholeFile(dir / "taken/inside", "x");
  // "taken" is a folder that is not empty, so the rename that would replace it fails; only the
  // failure is checked, not which number.
  EXPECT_FALSE(ReplaceFileContents(dir / "taken", "data", 0600));
  EXPECT_NE(GetLastError(), kErrorSuccess);
  EXPECT_FALSE(ReplaceFileContents(dir / "missing/file.txt", "data", 0600));
  EXPECT_EQ(GetLastError(), kErrorPathNotFound);
  // Only the two entries made by the test remain, so neither failed save left a temporary file
  // behind.
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"notes.txt", "taken"}));
  EXPECT_EQ(ReadWholeFile(dir / "taken/inside"), "x");
  EXPECT_EQ(ReadWholeFile(name), "new contents");
}

// A save lands on the file a link names and leaves the link; a new file gets the mode
// asked for less the umask; an existing one keeps its bits.
TEST(WinFile, SavesFollowLinksAndKeepModes) {
  ScratchFolder dir;
  // With umask 027, a requested 0666 becomes 0640 and 0600 stays 0600; the old mask is restored at
  // the end of the test.
  const mode_t saved = ::umask(027);
  auto modeOf = [](const std::string& path) {
    struct stat st {};
    // lstat reports the link itself rather than its target, so S_ISLNK can show that the link was
    // not replaced by a plain file.
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0u;
  };
  EXPECT_TRUE(ReplaceFileContents(dir / "document.txt", "d", 0666));
  EXPECT_EQ(modeOf(dir / "document.txt") & 07777, 0640u);
  EXPECT_TRUE(ReplaceFileContents(dir / "settings.ini", "s", 0600));
  EXPECT_EQ(modeOf(dir / "settings.ini") & 07777, 0600u);

  std::filesystem::create_directories(dir / "real");
  WriteWholeFile(dir / "real/target.txt", "old");
  ASSERT_EQ(::chmod((dir / "real/target.txt").c_str(), 0664), 0);
  ASSERT_EQ(::symlink("real/target.txt", (dir / "link.txt").c_str()), 0);      // relative
  // chain.txt points to link.txt, which points to real/target.txt, so a save must follow two
  // links.
  ASSERT_EQ(::symlink((dir / "link.txt").c_str(), (dir / "chain.txt").c_str()), 0);  // to a link
  for (const char* name : {"link.txt", "chain.txt"}) {
    SCOPED_TRACE(name);
    const std::string text = std::string("through ") + name;
    ASSERT_TRUE(ReplaceFileContents(dir / name, text, 0600));
    EXPECT_TRUE(S_ISLNK(modeOf(dir / name))) << "the link stays a link";
    EXPECT_EQ(ReadWholeFile(dir / "real/target.txt"), text);
    // The target keeps its 0664 mode even though 0600 was asked for.
    EXPECT_EQ(modeOf(dir / "real/target.txt") & 07777, 0664u);
  }
  // ResolveSaveTarget follows the whole chain to the final file.
  EXPECT_EQ(ResolveSaveTarget(dir / "chain.txt", 0600).path, dir / "real/target.txt");
  // A link to nothing yet: the file it names is made.
  ASSERT_EQ(::symlink("real/new.txt", (dir / "dangling.txt").c_str()), 0);
  // The link names a file that does not exist yet, so the save creates real/new.txt and the link
  // stays in place.
  ASSERT_TRUE(ReplaceFileContents(dir / "dangling.txt", "n", 0666));
  EXPECT_EQ(ReadWholeFile(dir / "real/new.txt"), "n");
  EXPECT_TRUE(S_ISLNK(modeOf(dir / "dangling.txt")));
  ::umask(saved);
}

TEST(Paths, CaseInsensitiveLookupKeepsNewNamesAsGiven) {
  ScratchFolder dir;
  std::filesystem::create_directories(dir / "Recipes/Sub");
  WriteWholeFile(dir / "Recipes/Sub/Book1.RWZ", "b");
  WriteWholeFile(dir / "Recipes/\xC3\x89t\xC3\xA9.txt", "e");  // "Été.txt" on disk (UTF-8)

  // FromOsPath turns the scratch folder into the program's path form, so backslash parts can be
  // appended.
  const std::string base = FromOsPath(dir.path());
  EXPECT_EQ(ToOsPath(base + "\\RECIPES\\sub\\book1.rwz"), dir / "Recipes/Sub/Book1.RWZ");
  // The match crosses encoding and case at once: the name written in code page 1252 finds the
  // UTF-8 name on disk.
  EXPECT_EQ(ToOsPath(base + "/recipes/\xE9T\xC9.TXT"), dir / "Recipes/\xC3\x89t\xC3\xA9.txt");  // 1252 name
  // Existing parts take their on-disk case ("recipes" becomes "Recipes"); parts that do not exist
  // keep the case given.
  EXPECT_EQ(ToOsPath(base + "\\recipes\\NewFolder\\New.Txt"), dir / "Recipes/NewFolder/New.Txt");
  EXPECT_EQ(ReadAll(base + "\\RECIPES\\SUB\\BOOK1.rwz"), "b");

  // Creating through a path in a different case puts the new file in the existing Recipes folder,
  // under the name as given.
  const int h = FileCreate(base + "\\recipes\\Fresh.Dat");
  ASSERT_GE(h, 0);
  FileClose(h);
  EXPECT_TRUE(std::filesystem::exists(dir / "Recipes/Fresh.Dat"));
}

}  // namespace
}  // namespace platform
