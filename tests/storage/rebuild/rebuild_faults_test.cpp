// A rebuild under failure: an OS call failing at every point of each pass, a refused
// move aside, a data pass whose process was killed at every OS call, and a cookbook whose
// process was killed at every write of an import.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "tests/storage/rebuild/rebuild_fixture.h"

namespace storage::testing {
namespace {

namespace fs = std::filesystem;

// An OS layer that refuses renames and copies with chosen errors (0 lets them pass).
class RefusingOsFiles final : public PassingOsFiles {
 public:
  uint32_t renameError = 0, copyError = 0;

  uint32_t Rename(const std::string& a, const std::string& b) override {
    return renameError ? renameError : real_.Rename(a, b);
  }
  uint32_t Copy(const std::string& a, const std::string& b) override {
    return copyError ? copyError : real_.Copy(a, b);
  }
};

// An OS layer whose process dies just before its `killAt`-th call of any kind, or with
// `writesOnly` its `killAt`-th write.
class DyingOsFiles final : public PassingOsFiles {
 public:
  DyingOsFiles(long killAt, bool writesOnly) : killAt_(killAt), writesOnly_(writesOnly) {}

  uint32_t Write(int32_t h, const void* b, uint32_t n, uint32_t& d) override {
    return Step(true), real_.Write(h, b, n, d);
  }

 private:
  uint32_t Before(uint16_t) override { return Step(), 0u; }
  void Step(bool write = false) {
    if ((write || !writesOnly_) && ++calls_ == killAt_) raise(SIGKILL);
  }
  long killAt_;
  bool writesOnly_;
  long calls_ = 0;
};

struct FaultRun {
  bool failed;  // the chosen call came and failed
  bool ok;      // the pass's status after it
};

// Runs `pass` with OS call number `failAt` failing (access denied).
template <class Pass>
FaultRun RunFailingAt(FaultyOsFiles& faulty, long failAt, Pass pass) {
  IsamSetOsFileApi(&faulty);
  faulty.Arm(failAt, 5);
  pass();
  const bool ok = IsamStatus.Ok;
  faulty.Disarm();
  IsamSetOsFileApi(nullptr);
  return {faulty.failed(), ok};
}

std::string Describe(const FaultyOsFiles& faulty, long failAt) {
  return "failing call " + std::to_string(failAt) + " of function " + std::to_string(faulty.failedFunction());
}

class RebuildFaultTest : public EngineTest {
 protected:
  std::string Base() const { return dir_.File("BOOK"); }
  std::string File(const std::string& extension) const { return Base() + "." + extension; }

  void TearDown() override {
    IsamSetOsFileApi(nullptr);
    RebuildProgress = nullptr;
    EngineTest::TearDown();
  }

  // Puts the files back as they were and removes everything a rebuild may leave.
  void Restore(const std::vector<uint8_t>& rwz, const std::vector<uint8_t>* ix) {
    for (const char* name : {"BOOK.SAV", "BOOK.MSG", "BOOK.IX", "BOOK_REBUILD.IX", "BOOK_REBUILD.RWZ"})
      fs::remove(dir_.File(name));
    WriteWholeFile(File("RWZ"), rwz);
    if (ix) WriteWholeFile(File("IX"), *ix);
  }

  // The closed book holds `kept`, in this order (reported by count, not listed).
  void ExpectRecords(const std::vector<std::string>& kept, const char* what) {
    const std::vector<std::string> found = RecordsOf(Base(), true);
    EXPECT_TRUE(found == kept) << what << ": " << found.size() << " records of " << kept.size();
  }

  void ExpectNoScratchFiles() {
    EXPECT_FALSE(FileExists(dir_.File("BOOK_REBUILD.IX")));
    EXPECT_FALSE(FileExists(dir_.File("BOOK_REBUILD.RWZ")));
  }
};

TEST_F(RebuildFaultTest, DataPassFailingAtAnyOsCallLosesNoRecord) {
  const std::vector<std::string> kept = MakeBook(Base(), 14, 4);
  const auto rwz = ReadWholeFile(File("RWZ")), ix = ReadWholeFile(File("IX"));
  FaultyOsFiles faulty;
  int failures = 0;
  for (long failAt = 1;; ++failAt) {
    Restore(rwz, &ix);
    const FaultRun run = RunFailingAt(faulty, failAt, [&] {
      RebuildDataFile(Base(), kBookSection, kBookSection, nullptr, nullptr, RebuildDefaultConvert, 0, true);
    });
    const bool ok = run.ok;
    if (!run.failed) {
      ASSERT_TRUE(ok) << IsamStatus.Error;
      break;
    }
    SCOPED_TRACE(Describe(faulty, failAt));
    if (!ok && !FileExists(File("SAV"))) {
      ++failures;
      // The old data file is back as it was; its index is untouched or gone.
      EXPECT_EQ(ReadWholeFile(File("RWZ")), rwz);
      if (!FileExists(File("IX")) || ReadWholeFile(File("IX")) != ix) {
        EXPECT_EQ(OpenError(Base()), 10010);
      }
      continue;
    }
    if (!ok) {
      // Only after the new data file was complete: the old one stays beside it.
      EXPECT_EQ(ReadWholeFile(File("SAV")), rwz);
      fs::remove(File("SAV"));
    }
    bool logWritten = false;
    RebuildIndexFile(Base(), kBookKeys, BookKeyTable(), nullptr, nullptr, logWritten, true, BookKey, true);
    ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
    EXPECT_EQ(RecordsOf(Base(), true), kept);
  }
  EXPECT_GT(failures, 10);
}

TEST_F(RebuildFaultTest, IndexPassFailingAtAnyOsCallNeverLeavesACleanOpen) {
  const std::vector<std::string> kept = MakeBook(Base(), 9, 4);
  RebuildDataFile(Base(), kBookSection, kBookSection, nullptr, nullptr, RebuildDefaultConvert, 0, true);
  ASSERT_EQ(IsamStatus.Ok, 1);
  const auto rwz = ReadWholeFile(File("RWZ"));
  FaultyOsFiles faulty;
  int failures = 0;
  for (long failAt = 1;; ++failAt) {
    Restore(rwz, nullptr);
    const FaultRun run = RunFailingAt(faulty, failAt, [&] {
      bool logWritten = false;
      RebuildIndexFile(Base(), kBookKeys, BookKeyTable(), nullptr, nullptr, logWritten, true, BookKey, true);
    });
    if (!run.failed) {
      ASSERT_TRUE(run.ok) << IsamStatus.Error;
      break;
    }
    SCOPED_TRACE(Describe(faulty, failAt));
    if (run.ok) {  // a failure the pass could go past (a scratch file it could not remove)
      ExpectIndexesMatch(Base(), true, kBookKeys, BookKey);
      continue;
    }
    ++failures;
    EXPECT_EQ(OpenError(Base()), 10010);
    ExpectNoScratchFiles();
    ASSERT_TRUE(RebuildBook(Base())) << IsamStatus.Error;
    EXPECT_EQ(RecordsOf(Base(), true), kept);
  }
  EXPECT_GT(failures, 50);
}

TEST_F(RebuildFaultTest, IndexPassWhoseDiskGoesAwayHoldsNoFileOpen) {
  const std::vector<std::string> kept = MakeBook(Base(), 20);
  FaultyOsFiles faulty;
  faulty.Disarm();
  RebuildProgress = [&faulty](int key, int32_t read, int32_t, uint16_t, const void*) {
    if (key == 2 && read == 5) faulty.Arm(1, 5, true);  // every call from here on fails
  };
  RebuildDataFile(Base(), kBookSection, kBookSection, nullptr, nullptr, RebuildDefaultConvert, 0, true);
  ASSERT_EQ(IsamStatus.Ok, 1);
  IsamSetOsFileApi(&faulty);
  bool logWritten = false;
  RebuildIndexFile(Base(), kBookKeys, BookKeyTable(), nullptr, nullptr, logWritten, true, BookKey, true);
  IsamSetOsFileApi(nullptr);
  RebuildProgress = nullptr;
  EXPECT_EQ(IsamStatus.Ok, 0);
  ASSERT_TRUE(faulty.failed());
  EXPECT_EQ(OpenError(Base()), 10010) << "the files are free and marked for rebuilding";
  ASSERT_TRUE(RebuildBook(Base())) << IsamStatus.Error;
  EXPECT_EQ(RecordsOf(Base(), true), kept);
}

TEST_F(RebuildFaultTest, RefusedMoveFallsBackToCopying) {
  const std::vector<std::string> kept = MakeBook(Base(), 6);
  const auto rwz = ReadWholeFile(File("RWZ"));
  RefusingOsFiles refusing;
  refusing.renameError = 5;
  IsamSetOsFileApi(&refusing);
  RebuildDataFile(Base(), kBookSection, kBookSection, nullptr, nullptr, RebuildDefaultConvert, 0, true);
  IsamSetOsFileApi(nullptr);
  ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
  EXPECT_FALSE(FileExists(File("SAV")));
  ASSERT_TRUE(RebuildBook(Base()));
  EXPECT_EQ(RecordsOf(Base(), true), kept);

  struct Case {
    uint32_t renameError;
    int32_t error;
  };
  for (const Case& c : {Case{5, 10399}, Case{3, 10410}}) {
    Restore(rwz, nullptr);
    refusing.renameError = c.renameError;
    refusing.copyError = 80;
    IsamSetOsFileApi(&refusing);
    RebuildDataFile(Base(), kBookSection, kBookSection, nullptr, nullptr, RebuildDefaultConvert, 0, true);
    IsamSetOsFileApi(nullptr);
    EXPECT_EQ(IsamStatus.Error, c.error);
    EXPECT_EQ(IsamStatus.OsError, c.renameError);
    EXPECT_EQ(ReadWholeFile(File("RWZ")), rwz);
    EXPECT_FALSE(FileExists(File("SAV")));
  }
}

// Child side of the data-pass kill test: runs the data pass, stopped by its progress
// procedure after `stopAfter` records (0: never), and dies just before OS call `killAt`.
[[noreturn]] void DataPassAndDie(const std::string& base, long killAt, int32_t stopAfter) {
  static DyingOsFiles* dying = nullptr;
  dying = new DyingOsFiles(killAt, false);
  RebuildProgress = [stopAfter](int, int32_t read, int32_t, uint16_t, const void*) {
    if (read == stopAfter) IsamStatus.Ok = 0;
  };
  IsamSetOsFileApi(dying);
  RebuildDataFile(base, kBookSection, kBookSection, nullptr, nullptr, RebuildDefaultConvert, 0, true);
  _exit(0);
}

// Whatever call of a data pass (run through, or stopped and undone) the process dies at,
// no open shows fewer records, and running the rebuild again gives every record back;
// when it stops with 10465 instead, the ".SAV" file holds the whole old data file.
TEST_F(RebuildFaultTest, DataPassKilledAtAnyOsCallLosesNoRecord) {
  const std::vector<std::string> kept = MakeBook(Base(), 24, 5);
  const auto rwz = ReadWholeFile(File("RWZ")), ix = ReadWholeFile(File("IX"));
  for (const int32_t stopAfter : {0, 16}) {
    int refused = 0, stopped = 0;
    long killAt = 1;
    for (;; ++killAt) {
      Restore(rwz, &ix);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) DataPassAndDie(Base(), killAt, stopAfter);
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      if (!WIFSIGNALED(status)) break;
      SCOPED_TRACE("stopped after " + std::to_string(stopAfter) + " records, killed at call " +
                   std::to_string(killAt));
      if (OpenError(Base()) == 0)
        ExpectRecords(kept, "a clean open shows every record");
      else
        ++refused;
      if (!RebuildBook(Base())) {
        ASSERT_EQ(IsamStatus.Error, 10465);
        ++stopped;
        EXPECT_EQ(ReadWholeFile(File("SAV")), rwz);
        fs::remove(File("RWZ"));  // the user's way out: the old file is the source again
        ASSERT_TRUE(RebuildBook(Base())) << IsamStatus.Error;
      }
      ExpectRecords(kept, "the rebuild gives every record back");
      EXPECT_FALSE(FileExists(File("SAV")));
    }
    EXPECT_GT(killAt, 20);
    EXPECT_GT(refused, 15) << "the kills fell inside the pass";
    EXPECT_LE(stopped, stopAfter == 0 ? 5 : 0) << "10465 only once the new data file is complete";
  }
}

// Child side of the kill test: imports `records`, reporting each completed one on `fd`,
// and dies at the chosen write.
[[noreturn]] void ImportAndDie(const std::string& base, const std::vector<std::string>& records,
                               long killAt, int fd) {
  static DyingOsFiles* dying = nullptr;
  dying = new DyingOsFiles(killAt, true);
  IsamSetOsFileApi(dying);
  IsamFileBlockPtr fb = nullptr;
  BTOpenFileBlock(fb, base, false, false, false, true);
  BTSetVariableRecBuffer(fb);
  for (const std::string& r : records) {
    if (AddBookRecord(fb, r) == 0) _exit(2);
    if (write(fd, "+", 1) != 1) _exit(3);
  }
  BTCloseFileBlock(fb);
  _exit(IsamStatus.Ok ? 0 : 4);
}

TEST_F(RebuildFaultTest, BookKilledAtAnyWriteOfAnImportIsUsableAfterTheRebuild) {
  const std::vector<std::string> initial = MakeBook(Base(), 12, 3);
  const auto rwz = ReadWholeFile(File("RWZ")), ix = ReadWholeFile(File("IX"));
  std::vector<std::string> imports;
  for (int i = 0; i < 8; ++i) imports.push_back(BookRecord(100 + i, 30 + (i * 1301) % 3000));
  int rebuilt = 0;
  for (long killAt = 1;; ++killAt) {
    Restore(rwz, &ix);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      ImportAndDie(Base(), imports, killAt, fds[1]);
    }
    close(fds[1]);
    size_t completed = 0;
    char c;
    while (read(fds[0], &c, 1) == 1) ++completed;
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    SCOPED_TRACE("killed at write " + std::to_string(killAt) + " after " + std::to_string(completed) +
                 " records");
    if (!WIFSIGNALED(status)) {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      break;
    }
    const int32_t openError = OpenError(Base());
    if (openError == 10010) {
      ++rebuilt;
      ASSERT_TRUE(RebuildBook(Base())) << IsamStatus.Error;
      EXPECT_EQ(RebuildRecordsPastTheEnd(), 0) << "the file was not cut";
      EXPECT_EQ(RebuildKeptFile(), "");
    } else {
      ASSERT_EQ(openError, 0);
    }
    std::vector<std::string> found = RecordsOf(Base(), true);
    std::vector<std::string> expected = initial;
    expected.insert(expected.end(), imports.begin(), imports.begin() + long(completed));
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    if (found.size() == expected.size() + 1 && completed < imports.size()) {
      // The record being added when the process died made it to the disk whole.
      expected.push_back(imports[completed]);
      std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(found, expected);
    ExpectIndexesMatch(Base(), true, kBookKeys, BookKey);
  }
  EXPECT_GT(rebuilt, 10);
}

}  // namespace
}  // namespace storage::testing
