// OS failures: every failure maps to its engine status, the first failure wins, and no
// failure or crash ever leaves files that open as clean with a damaged content.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>

#include "platform/base/winfile.h"
#include "storage/engine/internal.h"
#include "tests/storage/engine/test_support.h"

namespace storage::testing {
namespace {

using namespace engine_detail;

// Fixture for the OS fault tests: `faulty_` is one injector shared by the tests and helpers, and
// `Name()` gives the base path of the fileblock, whose files the tests reach as `.RWZ`, `.IX`,
// `.DAT` and so on.
class FaultTest : public EngineTest {
 protected:
  // The engine's OS layer is reset before the base teardown, so an injector left installed by a
  // failed assertion cannot fail the base class's own cleanup.
  void TearDown() override {
    IsamSetOsFileApi(nullptr);
    EngineTest::TearDown();
  }
  std::string Name() const { return dir_.File("FAULT"); }
  FaultyOsFiles faulty_;
};

// Runs `op` with its first OS call failing with `osError`.
template <typename Op>
void FailFirstCall(FaultyOsFiles& faulty, uint32_t osError, Op op) {
  // Status is cleared first because the first recorded failure wins; a leftover error would hide
  // the one under test.
  IsamClearStatus();
  faulty.Arm(1, osError);
  IsamSetOsFileApi(&faulty);
  op();
  // Detached right after `op`, so the checks that follow and any later setup run on the normal OS
  // calls.
  IsamSetOsFileApi(nullptr);
}

// Each row names the OS error injected into the first OS call of `op`, the engine error it must
// map to, and the OS function code the status must record; the rows cover several OS errors per
// operation to show which ones get their own status and which fall into the common 10140.
TEST_F(FaultTest, EachOsFailureMapsToItsStatus) {
  // A real file is created before any fault is armed, so the seek, size, read, write and flush
  // rows work on a real handle.
  IsamFileRec file{-1, Name() + ".DAT"};
  ASSERT_TRUE(OsCreate(file));
  uint8_t byte = 0;
  uint32_t done = 0;
  uint64_t size = 0;
  struct Case {
    const char* what;
    uint32_t os;
    int32_t error;
    uint16_t function;
    std::function<void()> op;
  } cases[] = {
      {"create, path", 3, 9900, 0x3C00, [&] { IsamFileRec f{-1, Name() + ".NEW"}; OsCreate(f); }},
      {"create, too many", 4, 9901, 0x3C00, [&] { IsamFileRec f{-1, Name() + ".NEW"}; OsCreate(f); }},
      {"create, other", 5, 10140, 0x3C00, [&] { IsamFileRec f{-1, Name() + ".NEW"}; OsCreate(f); }},
      {"open, missing", 2, 9903, 0x3D12, [&] { IsamFileRec f{-1, file.Name}; OsOpen(f, false, false); }},
      {"open, path", 3, 9900, 0x3D40, [&] { IsamFileRec f{-1, file.Name}; OsOpen(f, true, true); }},
      {"open, too many", 4, 9901, 0x3D10, [&] { IsamFileRec f{-1, file.Name}; OsOpen(f, true, false); }},
      {"open, access", 12, 9908, 0x3D42, [&] { IsamFileRec f{-1, file.Name}; OsOpen(f, false, true); }},
      {"open, sharing", 32, 10140, 0x3D12, [&] { IsamFileRec f{-1, file.Name}; OsOpen(f, false, false); }},
      {"close, handle", 6, 9904, 0x3E00, [&] { IsamFileRec f{12345, "x"}; OsClose(f); }},
      {"close, other", 5, 10140, 0x3E00, [&] { IsamFileRec f{12345, "x"}; OsClose(f); }},
      {"delete, missing", 2, 9903, 0x4100, [&] { OsDelete("x"); }},
      {"delete, path", 3, 9900, 0x4100, [&] { OsDelete("x"); }},
      {"delete, other", 5, 10140, 0x4100, [&] { OsDelete("x"); }},
      {"rename, missing", 2, 9903, 0x5600, [&] { OsRename("x", "y"); }},
      {"rename, other drive", 17, 9900, 0x5600, [&] { OsRename("x", "y"); }},
      {"rename, path", 3, 9900, 0x5600, [&] { OsRename("x", "y"); }},
      {"rename, other", 183, 10140, 0x5600, [&] { OsRename("x", "y"); }},
      {"seek", 6, 9904, 0x4200, [&] { OsSeek(file, 0); }},
      {"size", 6, 9904, 0x4202, [&] { OsSize(file, size); }},
      {"read", 6, 9904, 0x3F00, [&] { OsRead(file, &byte, 1, done); }},
      {"read, other", 30, 10140, 0x3F00, [&] { OsRead(file, &byte, 1, done); }},
      {"write", 6, 9904, 0x4000, [&] { OsWrite(file, &byte, 1); }},
      {"write, disk full", 112, 10140, 0x4000, [&] { OsWrite(file, &byte, 1); }},
      {"flush", 6, 9904, 0x6800, [&] { OsFlush(file); }},
      {"copy", 80, 10075, 0, [&] { OsCopy(file.Name, file.Name + "2", false); }},
  };
  // Every row runs on its own cleared status, so one row's error cannot carry over into the next.
  for (const Case& c : cases) {
    FailFirstCall(faulty_, c.os, c.op);
    EXPECT_EQ(IsamStatus.Ok, 0) << c.what;
    EXPECT_EQ(IsamStatus.Error, c.error) << c.what;
    // A zero function code marks the copy row, where only the engine error is checked.
    if (c.function != 0) {
      EXPECT_EQ(IsamStatus.OsError, c.os) << c.what;
      EXPECT_EQ(IsamStatus.OsFunction, c.function) << c.what;
    }
  }
  // Asking whether a file exists is not a failure: `Ok` stays 1, yet the OS error and function of
  // the lookup are still recorded.
  IsamClearStatus();
  EXPECT_FALSE(OsExists(Name() + ".none"));
  EXPECT_EQ(IsamStatus.Ok, 1) << "exists records only the OS error";
  EXPECT_EQ(IsamStatus.OsError, 2);
  EXPECT_EQ(IsamStatus.OsFunction, 0x4300);
  IsamClearStatus();
  // The file is still empty (every write row failed), so reading one byte after seeking to 0
  // returns short and must give 10070.
  ASSERT_TRUE(OsSeek(file, 0));
  EXPECT_FALSE(OsReadExact(file, &byte, 1));
  EXPECT_EQ(IsamStatus.Error, 10070) << "a short read";
  OsClose(file);
}

// On a fileblock opened read-only, an OS error that the table maps to 10140 (5) gives 10397
// instead, in error class 2, and is not reported as a lock conflict.
TEST_F(FaultTest, OsFailureOnAReadOnlyFileBlockIs10397) {
  BTCreateFileBlock(Name(), 64, 0, Keys(0, 1, false));
  IsamFileBlockPtr fb = nullptr;
  BTOpenFileBlock(fb, Name(), true, false, false, true);
  ASSERT_EQ(IsamStatus.Ok, 1);
  std::vector<uint8_t> rec(64);
  FailFirstCall(faulty_, 5, [&] { BTGetRec(fb, 0, rec.data()); });
  EXPECT_EQ(IsamStatus.Error, 10397);
  EXPECT_EQ(IsamErrorClass(), 2);
  EXPECT_FALSE(IsamLockConflict()) << "not a conflict a retry could cure";
}

// A close whose write-back fails (112, which the table maps to 10140) must leave the pointer and
// the fileblock usable, with byte 20 of the data file still set; a second, unfaulted close then
// succeeds, clears the pointer and leaves the key in the index.
TEST_F(FaultTest, CloseThatCannotWriteBackKeepsTheFileBlockOpen) {
  BTCreateFileBlock(Name(), 64, 1, Keys(1, 10, false));
  IsamFileBlockPtr fb = nullptr;
  BTOpenFileBlock(fb, Name(), false, false, false, true);
  ASSERT_EQ(IsamStatus.Ok, 1);
  std::vector<uint8_t> rec(64, 0);
  int32_t ref = 0;
  BTAddRec(fb, ref, rec.data());
  BTAddKey(fb, 1, ref, "kept");
  ASSERT_EQ(IsamStatus.Ok, 1);
  IsamFileBlockPtr same = fb;
  FailFirstCall(faulty_, 112, [&] { BTCloseFileBlock(fb); });
  EXPECT_EQ(IsamStatus.Error, 10140);
  EXPECT_EQ(fb, same);
  EXPECT_TRUE(BTIsOpen(fb));
  EXPECT_EQ(ReadWholeFile(Name() + ".RWZ")[20], 1) << "still in use on disk";
  BTCloseFileBlock(fb);
  ASSERT_EQ(IsamStatus.Ok, 1);
  EXPECT_EQ(fb, nullptr);
  std::vector<IndexEntry> entries;
  EXPECT_EQ(CheckIndex(Name() + ".RWZ", Name() + ".IX", 1, &entries), "");
  EXPECT_EQ(entries, (std::vector<IndexEntry>{{"kept", ref}}));
}

// Opening a missing file fails, and the close that follows fails too for lack of a handle; the
// status still holds the open's error, matching the "open, missing" row.
TEST_F(FaultTest, FirstFailureWinsAcrossAChain) {
  IsamClearStatus();
  IsamFileRec missing{-1, Name() + ".NONE"};
  OsOpen(missing, false, false);
  OsClose(missing);  // fails too: no handle
  EXPECT_EQ(IsamStatus.Error, 9903);
  EXPECT_EQ(IsamStatus.OsError, 2);
  EXPECT_EQ(IsamStatus.OsFunction, 0x3D12);
}

// A session of changes over two indexes and variable records; every engine call
// stops the session at its first failure.
bool Session(const std::string& name, std::multiset<IndexEntry>& keys1, int& failedAt) {
  // `failedAt` gets the 1-based number of the first engine call that failed, or stays 0 when all
  // succeed.
  IsamFileBlockPtr fb = nullptr;
  failedAt = 0;
  int call = 0;
  // `step` counts each engine call, keeps only the first failing call number, and returns whether
  // the status is still good, so the session returns at the first failure.
  auto step = [&](auto&& op) {
    ++call;
    op();
    if (!IsamStatus.Ok && failedAt == 0) failedAt = call;
    return IsamStatus.Ok == 1;
  };
  if (!step([&] { BTOpenFileBlock(fb, name, false, false, false, true); })) return false;
  BTSetVariableRecBuffer(fb);
  // Records are 1500 bytes with a tag written at offset 8, so each variable record is long.
  std::vector<uint8_t> rec(1500, 0);
  for (int i = 0; i < 400; ++i) {
    int32_t ref = 0;
    std::snprintf(reinterpret_cast<char*>(rec.data()) + 8, 16, "rec%05d", i);
    if (!step([&] { BTAddVariableRec(fb, ref, rec.data(), uint16_t(rec.size())); })) return false;
    char key[80];
    // 401 is prime and 37 is not a multiple of it, so (i * 37) % 401 is distinct for i in 0..399
    // and every key is unique; for example i = 11 gives 407 % 401 = 6, padded to 60 digits.
    std::snprintf(key, sizeof key, "%060d", (i * 37) % 401);
    if (!step([&] { BTAddKey(fb, 1, ref, key); })) return false;
    // The model is updated only after the engine call succeeded, so `keys1` holds exactly the
    // index 1 entries whose adds and deletes were reported done.
    keys1.insert({key, ref});
    // Index 2 gets the last 10 digits of the same key.
    if (!step([&] { BTAddKey(fb, 2, ref, std::string(key).substr(50)); })) return false;
    // Every fifth record, the smallest key of index 1 (the multiset's first) is deleted, 80
    // deletes over the 400 records.
    if (i % 5 == 4) {
      auto victim = keys1.begin();
      const IndexEntry e = *victim;
      if (!step([&] { BTDeleteKey(fb, 1, e.ref, e.key); })) return false;
      keys1.erase(victim);
    }
  }
  // The close is the last step, so a failure while it writes back also stops the session.
  return step([&] { BTCloseFileBlock(fb); });
}

TEST_F(FaultTest, EveryFailureIsReportedAndNeverLeavesACleanDamagedFile) {
  IsamExit();
  // With only 8 pages, pages are written during the session and not just at close, so faults
  // strike writes in the middle of it.
  IsamInit(0, 8);  // a small pool: pages are evicted and written during the session
  IsamKeyDescrArr keys = Keys(2, 62, true);
  BTCreateFileBlock(Name(), 1024, 2, keys);
  ASSERT_EQ(IsamStatus.Ok, 1);
  const auto pristineData = ReadWholeFile(Name() + ".RWZ");
  const auto pristineIndex = ReadWholeFile(Name() + ".IX");
  // Count the OS calls of a whole session.
  faulty_.Arm(-1, 0);
  IsamSetOsFileApi(&faulty_);
  std::multiset<IndexEntry> expected;
  int failedAt = 0;
  ASSERT_TRUE(Session(Name(), expected, failedAt));
  const long total = faulty_.calls();
  ASSERT_GT(total, 300);
#ifdef BRIMVALE_ENGINE_SHORT_RUN
  const long stride = 97;
#else
  const long stride = 7;
#endif
  int refused = 0, sound = 0;
  // Every call is tried near both ends of the session, where open and close happen, and every
  // `stride`-th call in between; with total 1000, n runs 1..60, then 67, 74, … until it passes
  // 940, then steps by 1 again.
  for (long n = 1; n <= total; n += (n < 60 || n > total - 60) ? 1 : stride) {
    IsamSetOsFileApi(nullptr);
    // Each run starts from the files as created, so the failure at call n is the only difference
    // between runs.
    WriteWholeFile(Name() + ".RWZ", pristineData);
    WriteWholeFile(Name() + ".IX", pristineIndex);
    // The injected error alternates between 6 for odd n and 112 for even n.
    const uint32_t os = (n % 2) ? 6 : 112;
    faulty_.Arm(n, os);
    IsamSetOsFileApi(&faulty_);
    std::multiset<IndexEntry> keys1;
    const bool completed = Session(Name(), keys1, failedAt);
    IsamSetOsFileApi(nullptr);
    ASSERT_TRUE(faulty_.failed()) << n;
    ASSERT_FALSE(completed) << "call " << n << " failed but the session went on";
    EXPECT_EQ(IsamStatus.OsError, os) << n;
    EXPECT_EQ(IsamStatus.OsFunction, faulty_.failedFunction()) << n;
    // Whatever is still open is closed without faults, as the program's exit does.
    IsamExit();
    IsamInit(0, 8);
    IsamFileBlockPtr fb = nullptr;
    BTOpenFileBlock(fb, Name(), false, false, false, true);
    // After a fault, the fileblock must either be refused as unclean (10010) or open with both
    // indexes and the data file sound and index 1 equal to the model.
    if (!IsamStatus.Ok) {
      EXPECT_EQ(IsamStatus.Error, 10010) << n;
      ++refused;
      continue;
    }
    BTCloseFileBlock(fb);
    std::vector<IndexEntry> entries;
    ASSERT_EQ(CheckIndex(Name() + ".RWZ", Name() + ".IX", 1, &entries), "") << n;
    ASSERT_EQ(CheckIndex(Name() + ".RWZ", Name() + ".IX", 2), "") << n;
    ASSERT_EQ(CheckDataFile(Name() + ".RWZ"), "") << n;
    EXPECT_EQ(entries, std::vector<IndexEntry>(keys1.begin(), keys1.end())) << n;
    ++sound;
  }
  // Both outcomes must occur in the sampled runs.
  EXPECT_GT(refused, 0);
  EXPECT_GT(sound, 0);
}

// A data file whose header names fewer or more slots than the file holds is refused as
// defective: records past a highest slot that is too low would be hidden and then
// overwritten by new ones.
TEST_F(FaultTest, DataFileSizeMustMatchItsHeader) {
  constexpr int32_t kLength = 64;
  BTCreateFileBlock(Name(), kLength, 0, Keys(0, 1, false));
  IsamFileBlockPtr fb = nullptr;
  BTOpenFileBlock(fb, Name(), false, false, false, true);
  std::vector<uint8_t> rec(kLength, 0);
  for (int i = 0; i < 3; ++i) {
    int32_t ref = 0;
    BTAddRec(fb, ref, rec.data());
  }
  BTCloseFileBlock(fb);
  ASSERT_EQ(IsamStatus.Ok, 1);
  const std::vector<uint8_t> sound = ReadWholeFile(Name() + ".RWZ");
  // Three 64-byte records plus one slot before them give four slots.
  ASSERT_EQ(sound.size(), 4u * kLength);
  for (const int32_t highest : {2, 4, 0}) {
    std::vector<uint8_t> damaged = sound;
    // Bytes 8..11 hold the highest slot number, written in host byte order; 2, 4 and 0 all differ
    // from the 3 the file holds.
    std::memcpy(&damaged[8], &highest, 4);
    WriteWholeFile(Name() + ".RWZ", damaged);
    BTOpenFileBlock(fb, Name(), false, false, false, true);
    EXPECT_EQ(IsamStatus.Error, 10010) << "highest slot " << highest;
    EXPECT_EQ(fb, nullptr);
  }
  std::vector<uint8_t> longer = sound;
  // Half a slot of extra bytes must also be refused, even though the header is unchanged.
  longer.resize(sound.size() + kLength / 2);
  WriteWholeFile(Name() + ".RWZ", longer);
  BTOpenFileBlock(fb, Name(), false, false, false, true);
  EXPECT_EQ(IsamStatus.Error, 10010) << "a part of a slot past the last";
  // The unchanged file still opens, which shows the refusals came from the changes alone.
  WriteWholeFile(Name() + ".RWZ", sound);
  BTOpenFileBlock(fb, Name(), false, false, false, true);
  ASSERT_EQ(IsamStatus.Ok, 1);
  EXPECT_EQ(BTRecordsInUse(fb), 3);
  BTCloseFileBlock(fb);
}

// The disk takes `blocks` more blocks of index room, then is full.
class IndexRoomFor final : public PassingOsFiles {
 public:
  explicit IndexRoomFor(int blocks) : left_(blocks) {}
  // While blocks remain, each reservation uses one up and is passed to the real OS calls; after
  // that, every reservation fails with disk full and reports no seek failure.
  uint32_t Reserve(int32_t h, uint64_t position, uint32_t count, bool& seekFailed) override {
    seekFailed = false;
    if (left_ == 0) return platform::kErrorDiskFull;
    --left_;
    return real_.Reserve(h, position, count, seekFailed);
  }

 private:
  int left_;
};

// An entry that needs the index to grow on a full disk is refused with the disk's error
// and leaves the tree as it stood: once room is made it goes in, and the file closes clean
// (no rebuild at the next open) with every entry. A full root page needs two new pages
// (its right half and a new root); room for only the first must not leave the page split
// without a root above it.
TEST_F(FaultTest, AnEntryTheFullDiskRefusesLeavesTheIndexSound) {
  // `kIsamItemsPerPage` keys fill the root page, so the next key forces a split.
  constexpr int kFullPage = kIsamItemsPerPage;
  // With room 0 the first new page is refused; with room 1 the right half is allocated but the new
  // root is not.
  for (const int room : {0, 1}) {
    SCOPED_TRACE(room);
    BTCreateFileBlock(Name(), 32, 1, Keys(1, 35, true));
    ASSERT_EQ(IsamStatus.Ok, 1);
    IsamFileBlockPtr fb = nullptr;
    BTOpenFileBlock(fb, Name(), false, false, false, true);
    ASSERT_EQ(IsamStatus.Ok, 1);
    const auto key = [](int i) { return "Recipe " + std::to_string(100 + i); };
    for (int i = 1; i <= kFullPage; ++i) BTAddKey(fb, 1, i, key(i));
    ASSERT_EQ(IsamStatus.Ok, 1);
    IndexRoomFor disk(room);
    IsamSetOsFileApi(&disk);
    BTAddKey(fb, 1, kFullPage + 1, key(kFullPage + 1));
    IsamSetOsFileApi(nullptr);
    EXPECT_EQ(IsamStatus.Ok, 0);
    EXPECT_EQ(IsamStatus.OsError, platform::kErrorDiskFull);
    // The refused add leaves the key count as it was before the split.
    EXPECT_EQ(BTUsedKeys(fb, 1), kFullPage);
    // With the disk limit removed, the same key goes in.
    BTAddKey(fb, 1, kFullPage + 1, key(kFullPage + 1));
    ASSERT_EQ(IsamStatus.Ok, 1);
    BTCloseFileBlock(fb);
    ASSERT_EQ(IsamStatus.Ok, 1);
    // The reopen must succeed, not give 10010, so the close after the refused split was clean.
    BTOpenFileBlock(fb, Name(), false, false, false, true);
    EXPECT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
    if (fb != nullptr) BTCloseFileBlock(fb);
    std::vector<IndexEntry> entries;
    EXPECT_EQ(CheckIndex(Name() + ".RWZ", Name() + ".IX", 1, &entries), "");
    std::vector<IndexEntry> expected;
    for (int i = 1; i <= kFullPage + 1; ++i) expected.push_back({key(i), i});
    EXPECT_EQ(entries, expected);
  }
}

TEST_F(FaultTest, ProcessKilledWithoutCloseGives10010) {
  BTCreateFileBlock(Name(), 256, 1, Keys(1, 30, true));
  ASSERT_EQ(IsamStatus.Ok, 1);
  // `_exit` in the child ends it without running exit handlers or static destructors, so the
  // engine never closes the fileblock, and the parent's open must refuse it as unclean.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    IsamFileBlockPtr fb = nullptr;
    BTOpenFileBlock(fb, Name(), false, false, false, true);
    std::vector<uint8_t> rec(256, 0);
    for (int i = 0; i < 50 && IsamStatus.Ok; ++i) {
      int32_t ref = 0;
      BTAddRec(fb, ref, rec.data());
      BTAddKey(fb, 1, ref, "key" + std::to_string(i));
    }
    _exit(IsamStatus.Ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  IsamFileBlockPtr fb = nullptr;
  BTOpenFileBlock(fb, Name(), false, false, false, true);
  EXPECT_EQ(IsamStatus.Ok, 0);
  EXPECT_EQ(IsamStatus.Error, 10010);
  EXPECT_EQ(fb, nullptr);
}

// A flush leaves the files as a close would while the fileblock stays open: a process
// that dies after it leaves a clean, whole fileblock; one that changes anything after the
// flush leaves the files marked unclean again (10010).
TEST_F(FaultTest, FlushedFileBlockSurvivesADeathUntilTheNextChange) {
  // The child either stops right after the flush or makes one more change before it exits with
  // `_exit`.
  for (const bool changeAfter : {false, true}) {
    SCOPED_TRACE(changeAfter);
    BTCreateFileBlock(Name(), 256, 1, Keys(1, 30, true));
    ASSERT_EQ(IsamStatus.Ok, 1);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      IsamFileBlockPtr fb = nullptr;
      BTOpenFileBlock(fb, Name(), false, false, false, true);
      std::vector<uint8_t> rec(256, 0);
      for (int i = 0; i < 60 && IsamStatus.Ok; ++i) {
        int32_t ref = 0;
        BTAddRec(fb, ref, rec.data());
        BTAddKey(fb, 1, ref, "key" + std::to_string(i));
      }
      if (IsamStatus.Ok) BTFlushFileBlock(fb);
      if (IsamStatus.Ok && changeAfter) BTDeleteKey(fb, 1, 1, "key0");
      _exit(IsamStatus.Ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    if (changeAfter) {
      IsamFileBlockPtr fb = nullptr;
      BTOpenFileBlock(fb, Name(), false, false, false, true);
      EXPECT_EQ(IsamStatus.Error, kIsamFileBlockDefective);
      continue;
    }
    std::vector<IndexEntry> entries;
    // Byte 20 of the data file reads 0 after the flush, though the fileblock was never closed.
    EXPECT_EQ(ReadWholeFile(Name() + ".RWZ").at(20), 0);
    EXPECT_EQ(CheckIndex(Name() + ".RWZ", Name() + ".IX", 1, &entries), "");
    EXPECT_EQ(entries.size(), 60u);
    EXPECT_EQ(CheckDataFile(Name() + ".RWZ"), "");
  }
}

}  // namespace
}  // namespace storage::testing
