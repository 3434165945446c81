// The engine's frame and status, fileblock life, fixed records, the record scan and
// approximate positions.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/storage/engine/test_support.h"

namespace storage::testing {
namespace {

// Each test uses one fileblock named BOOK in the scratch folder.
class FileBlockTest : public EngineTest {
 protected:
  std::string Name() const { return dir_.File("BOOK"); }
  // Records are 64 bytes by default with no indexes; any indexes take 10-byte keys and allow
  // duplicates.
  void CreateAndOpen(int32_t length = 64, int keys = 0) {
    BTCreateFileBlock(Name(), length, int16_t(keys), Keys(keys, 10, true));
    ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
    BTOpenFileBlock(fb_, Name(), false, false, false, true);
    ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
  }
  // A record of the file's length filled with `fill`, with its first four bytes zero; a free slot
  // holds its free-chain link in those bytes, as the free-chain tests show.
  std::vector<uint8_t> Record(uint8_t fill) {
    std::vector<uint8_t> r(size_t(BTRecordLength(fb_)), fill);
    std::memset(r.data(), 0, 4);
    return r;
  }
  IsamFileBlockPtr fb_ = nullptr;
};

// Calls made before IsamInit give 10455. IsamInit with 7 buffers is refused (10451) and leaves the
// engine uninitialised, 8 buffers succeed, and a second init gives 10450. A null fileblock and a
// fileblock without the signature both give 10445.
TEST(IsamEngine, InitRulesAndUninitialisedCalls) {
  IsamUnitInit();
  IsamFileBlockPtr fb = nullptr;
  BTOpenFileBlock(fb, "nothing", false, false, false, true);
  EXPECT_EQ(IsamStatus.Error, 10455);
  IsamExit();
  EXPECT_EQ(IsamStatus.Error, 10455);
  IsamInit(0, 7);
  EXPECT_EQ(IsamStatus.Error, 10451);
  BTCloseFileBlock(fb);
  EXPECT_EQ(IsamStatus.Error, 10455) << "7 buffers must leave the engine uninitialised";
  IsamInit(0, 8);
  EXPECT_EQ(IsamStatus.Ok, 1);
  IsamInit(0, 16);
  EXPECT_EQ(IsamStatus.Error, 10450);
  BTCloseFileBlock(fb);
  EXPECT_EQ(IsamStatus.Error, 10445) << "a null fileblock";
  IsamFileBlock fake;
  IsamFileBlockPtr p = &fake;
  BTCloseFileBlock(p);
  EXPECT_EQ(IsamStatus.Error, 10445) << "no signature";
  IsamExit();
  EXPECT_EQ(IsamStatus.Ok, 1);
}

TEST(IsamEngine, ErrorClasses) {
  const std::pair<int32_t, int> table[] = {{0, 0},     {9903, 1},  {10200, 1}, {10299, 1}, {10410, 1},
                                           {9900, 2},  {10065, 2}, {10397, 2}, {10399, 2}, {10001, 3},
                                           {10009, 3}, {10010, 4}, {10140, 4}, {9904, 4}};
  // Each pair maps an error code to its class, for example 10200 to 1, 10065 (a write to a
  // read-only fileblock) to 2, 10001 to 3, and 10010 and 9904 to 4.
  for (auto [error, cls] : table) {
    IsamStatus.Error = error;
    EXPECT_EQ(IsamErrorClass(), cls) << error;
  }
  // Clears the hand-set error so that it does not carry over to later tests.
  IsamClearStatus();
}

// Only the extension of the last path part is replaced; dots in folder names (DIR.X, a.b) stay. A
// 300-character name gains ".IX" and becomes 303 characters.
TEST(IsamEngine, ForceExtension) {
  EXPECT_EQ(ForceExtension("C:\\DIR.X\\BOOK", "RWZ"), "C:\\DIR.X\\BOOK.RWZ");
  EXPECT_EQ(ForceExtension("BOOK.OLD", "RWZ"), "BOOK.RWZ");
  EXPECT_EQ(ForceExtension("/tmp/a.b/book", "IX"), "/tmp/a.b/book.IX");
  const std::string longName(300, 'a');
  EXPECT_EQ(ForceExtension(longName, "IX").size(), 303u) << "names are never cut";
}

// Bad arguments are refused before any file is made: record length 20 gives 10020, 101 keys give
// 10050, and a key length of 101 gives 10055.
TEST_F(FileBlockTest, CreateRefusesBadArguments) {
  const std::pair<int32_t, int16_t> cases[] = {{20, 0}, {64, 101}};
  const int32_t expected[] = {10020, 10050};
  for (int i = 0; i < 2; ++i) {
    BTCreateFileBlock(Name(), cases[i].first, cases[i].second, Keys(100, 10, false));
    EXPECT_EQ(IsamStatus.Error, expected[i]);
    EXPECT_TRUE(ReadWholeFile(Name() + ".RWZ").empty()) << "no file touched";
  }
  IsamKeyDescrArr keys = Keys(2, 10, false);
  keys[1].KeyL = 101;
  BTCreateFileBlock(Name(), 64, 2, keys);
  EXPECT_EQ(IsamStatus.Error, 10055);
}

// Missing files give 9903 and leave fb_ null. Byte 20 set to 1 gives 10010, and with the byte
// clean again, a missing index gives 10010 as well.
TEST_F(FileBlockTest, OpenMissingAndUnclean) {
  BTOpenFileBlock(fb_, Name(), false, false, false, true);
  EXPECT_EQ(IsamStatus.Error, 9903);
  EXPECT_EQ(fb_, nullptr);
  BTCreateFileBlock(Name(), 64, 1, Keys(1, 10, true));
  std::vector<uint8_t> data = ReadWholeFile(Name() + ".RWZ");
  data[20] = 1;
  WriteWholeFile(Name() + ".RWZ", data);
  BTOpenFileBlock(fb_, Name(), false, false, false, true);
  EXPECT_EQ(IsamStatus.Error, 10010);
  data[20] = 0;
  WriteWholeFile(Name() + ".RWZ", data);
  std::remove((Name() + ".IX").c_str());
  BTOpenFileBlock(fb_, Name(), false, false, false, true);
  EXPECT_EQ(IsamStatus.Error, 10010) << "a missing index file is a defective index";
}

// "data;index" names the two files apart, and each part gets its own extension. BTDeleteFileBlock
// removes both.
TEST_F(FileBlockTest, SemicolonNamesDataAndIndexApart) {
  const std::string both = dir_.File("DATA") + ";" + dir_.File("sub.x/INDEX");
  std::filesystem::create_directory(dir_.File("sub.x"));
  BTCreateFileBlock(both, 64, 1, Keys(1, 10, false));
  ASSERT_EQ(IsamStatus.Ok, 1);
  EXPECT_FALSE(ReadWholeFile(dir_.File("DATA.RWZ")).empty());
  EXPECT_FALSE(ReadWholeFile(dir_.File("sub.x/INDEX.IX")).empty());
  BTOpenFileBlock(fb_, both, false, false, false, true);
  EXPECT_EQ(IsamStatus.Ok, 1);
  BTCloseFileBlock(fb_);
  BTDeleteFileBlock(both);
  EXPECT_EQ(IsamStatus.Ok, 1) << "the missing journal is no error";
  EXPECT_TRUE(ReadWholeFile(dir_.File("DATA.RWZ")).empty());
  EXPECT_TRUE(ReadWholeFile(dir_.File("sub.x/INDEX.IX")).empty());
}

// Network locking is not active, so the lock calls only check the fileblock. Restoring the saved
// status brings back the 10445 over the later lock's success.
TEST_F(FileBlockTest, LockCallsOnlyCheckTheFileBlock) {
  CreateAndOpen();
  EXPECT_TRUE(IsamNetInit());
  EXPECT_FALSE(IsamNetActive());
  BTLockFileBlock(fb_);
  EXPECT_EQ(IsamStatus.Ok, 1);
  EXPECT_FALSE(BTIsLockedRec(fb_, 1));
  EXPECT_EQ(IsamStatus.Ok, 1);
  BTUnlockFileBlock(nullptr);
  EXPECT_EQ(IsamStatus.Error, 10445);
  IsamSavedStatus saved;
  IsamSaveStatus(saved);
  BTLockFileBlock(fb_);
  IsamRestoreStatus(saved);
  EXPECT_EQ(IsamStatus.Error, 10445);
}

TEST_F(FileBlockTest, CloseRefusesAFileBlockNotInTheOpenList) {
  CreateAndOpen();
  // The copy carries the signature but is not in the open list, so the close gives 10080, leaves
  // the pointer as it was, and the real fileblock stays open.
  IsamFileBlock copy = *fb_;  // carries the signature but was never opened
  IsamFileBlockPtr p = &copy;
  BTCloseFileBlock(p);
  EXPECT_EQ(IsamStatus.Error, 10080);
  EXPECT_EQ(p, &copy);
  EXPECT_FALSE(BTIsOpen(&copy));
  EXPECT_TRUE(BTIsOpen(fb_));
}

// The open is not in journal mode (fourth argument false), so a journal left beside the files is
// deleted.
TEST_F(FileBlockTest, LeftoverJournalIsRemovedAtOpen) {
  CreateAndOpen();
  BTCloseFileBlock(fb_);
  WriteWholeFile(Name() + ".DIA", {0});
  BTOpenFileBlock(fb_, Name(), false, false, false, true);
  ASSERT_EQ(IsamStatus.Ok, 1);
  EXPECT_FALSE(std::ifstream(Name() + ".DIA").good());
}

TEST_F(FileBlockTest, SecondOpenIsRefusedWhileFirstHoldsTheFiles) {
  CreateAndOpen();
  IsamFileBlockPtr second = nullptr;
  // The second open fails with OS error 32 while the first still holds the files; the engine
  // reports this as a lock conflict of class 4.
  BTOpenFileBlock(second, Name(), false, false, false, true);
  EXPECT_EQ(IsamStatus.Ok, 0);
  EXPECT_EQ(IsamStatus.OsError, 32);
  EXPECT_TRUE(IsamLockConflict());
  EXPECT_EQ(IsamErrorClass(), 4);
}

// A deleted slot goes onto the free chain and the next add takes it back. The slot count of 3
// includes slot 0, which lies before the records; reading slot 3 gives 10070, deleting slot 0, 3
// or -1 gives 10135, and a put to slot 0 gives 10130.
TEST_F(FileBlockTest, AddDeleteReuseAndHeaderAfterClose) {
  CreateAndOpen();
  auto rec = Record(0xAB);
  int32_t ref = 0;
  BTAddRec(fb_, ref, rec.data());
  EXPECT_EQ(ref, 1);
  BTDeleteRec(fb_, ref);
  ASSERT_EQ(IsamStatus.Ok, 1);
  BTAddRec(fb_, ref, rec.data());
  EXPECT_EQ(ref, 1) << "taken back from the free chain";
  BTAddRec(fb_, ref, rec.data());
  EXPECT_EQ(ref, 2);
  EXPECT_EQ(BTSlotCount(fb_), 3);
  EXPECT_EQ(BTRecordsInUse(fb_), 2);
  std::vector<uint8_t> back(64);
  BTGetRec(fb_, 2, back.data());
  EXPECT_EQ(back, rec);
  BTGetRec(fb_, 3, back.data());
  EXPECT_EQ(IsamStatus.Error, 10070);
  for (int32_t bad : {0, 3, -1}) {
    BTDeleteRec(fb_, bad);
    EXPECT_EQ(IsamStatus.Error, 10135) << bad;
  }
  BTPutRec(fb_, 0, rec.data());
  EXPECT_EQ(IsamStatus.Error, 10130);
  BTPutRec(fb_, 7, rec.data());
  EXPECT_EQ(IsamStatus.Error, 10135) << "put above the highest slot";
  BTCloseFileBlock(fb_);
  ASSERT_EQ(IsamStatus.Ok, 1);
  EXPECT_EQ(fb_, nullptr);
  EXPECT_EQ(CheckDataFile(Name() + ".RWZ"), "");
  const auto data = ReadWholeFile(Name() + ".RWZ");
  // Data header bytes: 8 is the highest slot, 4 the number of free slots, and 20 the mark that is
  // zero after a clean close.
  EXPECT_EQ(data[8], 2);   // highest slot
  EXPECT_EQ(data[4], 0);   // no free slots
  EXPECT_EQ(data[20], 0);  // clean
}

// The put writes byte 20 = 1 to disk at once, before the close, so a session that never closes
// leaves the file marked.
TEST_F(FileBlockTest, PutMarksTheFileInUse) {
  CreateAndOpen();
  auto rec = Record(1);
  int32_t ref = 0;
  BTAddRec(fb_, ref, rec.data());
  BTCloseFileBlock(fb_);
  BTOpenFileBlock(fb_, Name(), false, false, false, true);
  BTPutRec(fb_, ref, Record(2).data());
  ASSERT_EQ(IsamStatus.Ok, 1);
  EXPECT_EQ(ReadWholeFile(Name() + ".RWZ")[20], 1) << "state 1 on disk before the change";
}

// The second argument opens the fileblock read-only; an add is then refused with 10065, error
// class 2.
TEST_F(FileBlockTest, ReadOnlyFileBlockRefusesWrites) {
  CreateAndOpen();
  BTCloseFileBlock(fb_);
  BTOpenFileBlock(fb_, Name(), true, false, false, true);
  ASSERT_EQ(IsamStatus.Ok, 1);
  int32_t ref = 0;
  BTAddRec(fb_, ref, Record(0).data());
  EXPECT_EQ(IsamStatus.Error, 10065);
  EXPECT_EQ(IsamErrorClass(), 2);
}

TEST_F(FileBlockTest, CorruptFreeChainLinkGives10170) {
  CreateAndOpen();
  int32_t ref = 0;
  for (int i = 0; i < 3; ++i) BTAddRec(fb_, ref, Record(0).data());
  BTDeleteRec(fb_, 2);
  BTCloseFileBlock(fb_);
  auto data = ReadWholeFile(Name() + ".RWZ");
  // Slot 2 starts at byte 2 * 64 because slot n lies at n * 64; its first four bytes hold the
  // free-chain link.
  std::memset(&data[2 * 64], 0, 4);  // the free slot now links to 0
  WriteWholeFile(Name() + ".RWZ", data);
  BTOpenFileBlock(fb_, Name(), false, false, false, true);
  ASSERT_EQ(IsamStatus.Ok, 1);
  BTAddRec(fb_, ref, Record(0).data());
  // The add from the damaged chain fails with 10170 and marks the file, so the next open gives
  // 10010.
  EXPECT_EQ(IsamStatus.Error, 10170);
  BTCloseFileBlock(fb_);
  BTOpenFileBlock(fb_, Name(), false, false, false, true);
  EXPECT_EQ(IsamStatus.Error, 10010) << "a damaged file stays marked for rebuilding";
}

// A free chain that loops opens (the open reads only its head); the add that would take
// a slot the session took already fails with 10170, no slot is written twice, and the
// file stays marked for rebuilding.
TEST_F(FileBlockTest, AFreeChainThatLoopsFailsTheAddThatWouldTakeASlotTwice) {
  CreateAndOpen();
  int32_t ref = 0;
  for (int i = 0; i < 5; ++i) BTAddRec(fb_, ref, Record(0).data());
  BTDeleteRec(fb_, 2);
  BTDeleteRec(fb_, 4);  // the chain: 4, 2, end
  BTCloseFileBlock(fb_);
  auto data = ReadWholeFile(Name() + ".RWZ");
  const int32_t back = 4;
  // Slot 2's link now points back to 4, so the chain loops: 4, 2, 4, …
  std::memcpy(&data[2 * 64], &back, 4);  // 2 leads back to 4
  WriteWholeFile(Name() + ".RWZ", data);
  BTOpenFileBlock(fb_, Name(), false, false, false, true);
  ASSERT_EQ(IsamStatus.Ok, 1) << "the open reads only the head, a free slot";
  BTAddRec(fb_, ref, Record(7).data());
  ASSERT_EQ(IsamStatus.Ok, 1) << "slot 4 is free";
  EXPECT_EQ(ref, 4);
  BTAddRec(fb_, ref, Record(8).data());
  EXPECT_EQ(IsamStatus.Error, 10170) << "slot 2 leads back to slot 4";
  BTCloseFileBlock(fb_);
  const auto after = ReadWholeFile(Name() + ".RWZ");
  // Slot 4's record starts at byte 4 * 64, and byte 4 is the first fill byte after the zeroed
  // link, 7 from the first add.
  EXPECT_EQ(after[4 * 64 + 4], 7) << "slot 4 keeps the first add's record";
  EXPECT_TRUE(std::equal(after.begin() + 2 * 64, after.begin() + 3 * 64, data.begin() + 2 * 64))
      << "slot 2 was not written";
  BTOpenFileBlock(fb_, Name(), false, false, false, true);
  EXPECT_EQ(IsamStatus.Error, 10010) << "a damaged file stays marked for rebuilding";
}

// Both files carry the generation of the last session that changed a record: an index
// kept from before such a session differs from its data file at the next open; one kept
// from before a session that only read, or only changed keys, does not.
TEST_F(FileBlockTest, AnIndexFromBeforeARecordChangeIsToldAtTheOpen) {
  // Each case saves the index, runs a session, and checks that the two files match after it. It
  // then puts the old index back: the pair still matches only when the session changed no record
  // (an add followed by a delete counts as a change). The current index is restored afterwards so
  // that the next case starts from a matching pair.
  CreateAndOpen(64, 1);
  int32_t ref = 0;
  BTAddRec(fb_, ref, Record(1).data());
  BTAddKey(fb_, 1, ref, "one");
  BTCloseFileBlock(fb_);
  const struct {
    const char* what;
    void (*session)(IsamFileBlockPtr fb, std::vector<uint8_t> record);
    bool matches;
  } cases[] = {
      {"nothing changed", [](IsamFileBlockPtr, std::vector<uint8_t>) {}, true},
      {"a key added alone",
       [](IsamFileBlockPtr fb, std::vector<uint8_t>) { BTAddKey(fb, 1, 1, "again"); }, true},
      {"a record added",
       [](IsamFileBlockPtr fb, std::vector<uint8_t> record) {
         int32_t r = 0;
         BTAddRec(fb, r, record.data());
       },
       false},
      {"a record added and deleted again",
       [](IsamFileBlockPtr fb, std::vector<uint8_t> record) {
         int32_t r = 0;
         BTAddRec(fb, r, record.data());
         BTDeleteRec(fb, r);
       },
       false},
      {"a record rewritten", [](IsamFileBlockPtr fb, std::vector<uint8_t> record) { BTPutRec(fb, 1, record.data()); },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto index = ReadWholeFile(Name() + ".IX");
    BTOpenFileBlock(fb_, Name(), false, false, false, true);
    ASSERT_EQ(IsamStatus.Ok, 1);
    EXPECT_TRUE(BTIndexMatchesData(fb_));
    c.session(fb_, Record(2));
    ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
    BTCloseFileBlock(fb_);
    BTOpenFileBlock(fb_, Name(), false, false, false, true);
    EXPECT_TRUE(BTIndexMatchesData(fb_)) << "the session wrote both files";
    BTCloseFileBlock(fb_);
    const auto current = ReadWholeFile(Name() + ".IX");
    WriteWholeFile(Name() + ".IX", index);
    BTOpenFileBlock(fb_, Name(), false, false, false, true);
    ASSERT_EQ(IsamStatus.Ok, 1);
    EXPECT_EQ(BTIndexMatchesData(fb_), c.matches);
    BTCloseFileBlock(fb_);
    WriteWholeFile(Name() + ".IX", current);
  }
}

// Each case changes one header byte in a fresh copy of the sound files. Data bytes: 12 record
// length, 8 highest slot, 4 free count, 16 key count. Index bytes: 26 items per page, 12 page
// size, 16 root. The open fails with the listed error and leaves fb_ null.
TEST_F(FileBlockTest, DamagedHeadersAreRefused) {
  CreateAndOpen(64, 1);
  int32_t ref = 0;
  BTAddRec(fb_, ref, Record(0).data());
  BTCloseFileBlock(fb_);
  const auto data = ReadWholeFile(Name() + ".RWZ");
  const auto index = ReadWholeFile(Name() + ".IX");
  struct Case {
    const char* what;
    bool inIndex;
    size_t at;
    uint8_t value;
    int32_t error;
  } cases[] = {
      {"record length 5", false, 12, 5, 10010},      {"highest slot past the end", false, 8, 9, 10010},
      {"free count without chain", false, 4, 1, 10010}, {"101 keys", false, 16, 101, 10060},
      {"63 items per page", true, 26, 63, 10122},     {"page size not whole", true, 12, 7, 10120},
      {"root past highest page", true, 16, 5, 10010},
  };
  for (const Case& c : cases) {
    auto d = data;
    auto x = index;
    (c.inIndex ? x : d)[c.at] = c.value;
    WriteWholeFile(Name() + ".RWZ", d);
    WriteWholeFile(Name() + ".IX", x);
    BTOpenFileBlock(fb_, Name(), false, false, false, true);
    EXPECT_EQ(IsamStatus.Error, c.error) << c.what;
    EXPECT_EQ(fb_, nullptr);
  }
}

// The prefetch hint names each record's slot and the three below it (where the
// continuations of a variable-length record usually lie), skips references out of range,
// and makes no other file call.
TEST_F(FileBlockTest, PrefetchHintsTheRecordSlots) {
  // An OS layer that records every prefetch hint and counts all other calls that pass through
  // Before.
  class Recording : public PassingOsFiles {
   public:
    void WillNeed(int32_t, uint64_t position, uint32_t count) override {
      hints.push_back({position, count});
    }
    std::vector<std::pair<uint64_t, uint32_t>> hints;
    int calls = 0;

   protected:
    uint32_t Before(uint16_t) override { return ++calls, 0; }
  } recording;
  CreateAndOpen();
  for (int i = 0; i < 8; ++i) {
    int32_t ref = 0;
    BTAddRec(fb_, ref, Record(1).data());
  }
  IsamSetOsFileApi(&recording);
  // 0 and 99 are out of range and are skipped. Reference 2 reaches down only to slot 1, giving
  // bytes 64 for 128 (slots 1–2); reference 8 covers slots 5–8, giving bytes 320 for 256.
  const int32_t refs[] = {2, 8, 0, 99};
  BTPrefetchRecs(fb_, refs, 4);
  IsamSetOsFileApi(nullptr);
  EXPECT_EQ(IsamStatus.Ok, 1);
  EXPECT_EQ(recording.calls, 0);
  const std::vector<std::pair<uint64_t, uint32_t>> expected = {{64, 128}, {5 * 64, 256}};
  EXPECT_EQ(recording.hints, expected);
}

// Slots 1 to 5 with 2 and 5 deleted leave 1, 3 and 4. A backward scan from 99 starts at the top
// and gives 4; direction 0, moving past 4 and moving before 1 each give 10275.
TEST_F(FileBlockTest, RecordScan) {
  CreateAndOpen();
  int32_t ref = 0;
  for (int i = 0; i < 5; ++i) BTAddRec(fb_, ref, Record(0).data());
  BTDeleteRec(fb_, 2);
  BTDeleteRec(fb_, 5);
  ref = 1;
  BTNextUsedRec(fb_, ref);
  EXPECT_EQ(ref, 3);
  ref = 0;
  BTScanUsedRec(fb_, ref, 1);
  EXPECT_EQ(ref, 1);
  ref = 99;
  BTScanUsedRec(fb_, ref, -1);
  EXPECT_EQ(ref, 4);
  ref = 2;
  BTScanUsedRec(fb_, ref, 0);
  EXPECT_EQ(IsamStatus.Error, 10275);
  ref = 4;
  BTNextUsedRec(fb_, ref);
  EXPECT_EQ(IsamStatus.Error, 10275);
  ref = 1;
  BTPrevUsedRec(fb_, ref);
  EXPECT_EQ(IsamStatus.Error, 10275);
}

TEST_F(FileBlockTest, ApproximatePositions) {
  // A record length of 21 is accepted, just above the 20 refused earlier; 99 records fill slots 1
  // to 99.
  CreateAndOpen(21);
  int32_t ref = 0;
  std::vector<uint8_t> rec(21, 0);
  for (int i = 0; i < 99; ++i) BTAddRec(fb_, ref, rec.data());
  uint16_t pos = 0;
  BTRefToScale(fb_, pos, 100, 50);
  EXPECT_EQ(pos, 50);
  BTRefToScale(fb_, pos, 0, 50);
  EXPECT_EQ(IsamStatus.Error, 10425);
  BTScaleToRef(fb_, 50, 100, ref);
  EXPECT_EQ(ref, 49);  // 50*100/101 + 0
  // A scale value of 101 is above the maximum of 100 and gives 10420, as in the index scale test.
  BTScaleToRef(fb_, 101, 100, ref);
  EXPECT_EQ(IsamStatus.Error, 10420);
}

TEST_F(FileBlockTest, ExitClosesEverythingCleanly) {
  CreateAndOpen();
  int32_t ref = 0;
  BTAddRec(fb_, ref, Record(0).data());
  // IsamExit closes the open fileblock and writes the clean mark; the engine is started again with
  // 16 buffers so that it is running for what follows.
  IsamExit();
  ASSERT_EQ(IsamStatus.Ok, 1);
  EXPECT_EQ(ReadWholeFile(Name() + ".RWZ")[20], 0);
  IsamInit(0, 16);
}

// The exit procedure runs at program end after the program's statics are gone: what it
// uses (OS layer, page image, section buffer) must outlive it. The child closes one
// fileblock and leaves another with dirty pages open; the sanitizer build reports any use
// after free, and the open one must reach the disk whole and clean.
TEST(IsamEngine, ExitProcedureClosesWhatProgramEndLeavesOpen) {
  ScratchDir dir;
  // The child's path is quoted for the shell, and 2>&1 folds its error output into what is read,
  // so a sanitizer report makes the exact output check fail.
  const std::string command =
      std::string("'") + ENGINE_EXIT_CHILD + "' '" + dir.path() + "' 2>&1";
  FILE* child = popen(command.c_str(), "r");
  ASSERT_NE(child, nullptr);
  std::string output;
  char chunk[512];
  while (size_t n = fread(chunk, 1, sizeof chunk, child)) output.append(chunk, n);
  const int status = pclose(child);
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  EXPECT_EQ(output, "leaving a fileblock open\n");
  // The fileblock OPEN, left open by the child, must be clean on disk, hold 200 index entries and
  // pass the data file check.
  const std::string data = dir.File("OPEN.RWZ");
  EXPECT_EQ(ReadWholeFile(data).at(20), 0) << "closed cleanly";
  std::vector<IndexEntry> entries;
  EXPECT_EQ(CheckIndex(data, dir.File("OPEN.IX"), 1, &entries), "");
  EXPECT_EQ(entries.size(), 200u);
  EXPECT_EQ(CheckDataFile(data), "");
}

}  // namespace
}  // namespace storage::testing
