// Journal mode: the journal's life at open and close, every change undone when one of its
// OS calls fails (and the files as before it after a reopen), a process killed in the
// middle of a change replayed at the next open, and damaged journals refused with 10180.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "tests/storage/engine/test_support.h"

namespace storage::testing {
namespace {

constexpr int32_t kRecordLength = 128;

// Everything a caller can see of a fileblock: its records and both indexes.
struct Content {
  std::vector<std::pair<int32_t, std::string>> records;
  std::vector<IndexEntry> keys[2];
  bool operator==(const Content& o) const {
    return records == o.records && keys[0] == o.keys[0] && keys[1] == o.keys[1];
  }
};

Content Read(IsamFileBlockPtr fb) {
  Content c;
  std::vector<uint8_t> buffer(kIsamMaxVariableRead);
  int32_t ref = 0;
  for (BTNextUsedRec(fb, ref); IsamStatus.Ok; BTNextUsedRec(fb, ref)) {
    uint16_t length = 0;
    BTGetVariableRec(fb, ref, buffer.data(), uint32_t(buffer.size()), length);
    EXPECT_EQ(IsamStatus.Ok, 1) << "record " << ref;
    c.records.emplace_back(ref, std::string(buffer.begin(), buffer.begin() + length));
  }
  for (int k = 1; k <= 2; ++k) {
    BTClearKey(fb, k);
    std::string key;
    for (BTNextKey(fb, k, ref, key); IsamStatus.Ok; BTNextKey(fb, k, ref, key))
      c.keys[k - 1].push_back({key, ref});
  }
  IsamClearStatus();
  return c;
}

std::vector<uint8_t> Record(int i, size_t length) {
  std::vector<uint8_t> r(length, uint8_t('a' + i % 26));
  std::memset(r.data(), 0, 4);
  return r;
}

constexpr int kKilledBeforeCut = 20, kKilledAfterCut = 21;

// Counts OS calls and ends the process at call `killAt`, as a crash would. Flushes only
// count: what a killed process wrote stays with the kernel, so syncing proves nothing here
// and would only make the tests slow.
class KillingOsFiles final : public PassingOsFiles {
 public:
  // `atCut`: ends the process at the call that would cut the journal back instead.
  explicit KillingOsFiles(long killAt, bool atCut = false) : killAt_(killAt), atCut_(atCut) {}
  long calls = 0;
  long lastTruncate = 0;
  uint32_t Flush(int32_t) override { return Step(), 0u; }
  uint32_t Truncate(int32_t h, uint64_t s) override {
    if (atCut_) _exit(kKilledBeforeCut);
    Step();
    lastTruncate = calls;
    return real_.Truncate(h, s);
  }

 private:
  uint32_t Before(uint16_t) override { return Step(), 0u; }
  // The exit code tells whether the journal had been cut back (the change made) or not.
  void Step() {
    if (++calls == killAt_) _exit(lastTruncate > 0 ? kKilledAfterCut : kKilledBeforeCut);
  }
  long killAt_;
  bool atCut_;
};

class JournalTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    IsamExit();
    IsamInit(0, 8);  // a small pool: pages are evicted in the middle of changes
    IsamSetOsFileApi(&unsynced_);
  }
  void TearDown() override {
    IsamSetOsFileApi(nullptr);
    EngineTest::TearDown();
  }
  std::string Name() const { return dir_.File("JRN"); }
  std::string Journal() const { return Name() + ".DIA"; }

  IsamFileBlockPtr Open(bool journalMode = true, bool readOnly = false) {
    IsamFileBlockPtr fb = nullptr;
    BTOpenFileBlock(fb, Name(), readOnly, false, journalMode, true);
    if (fb != nullptr) BTSetVariableRecBuffer(fb);
    return fb;
  }

  // Key 1 holds 62 keys in one full root page, key 2 holds 63 keys in two leaves; the
  // records are chained over two sections and a few slots are free.
  void Populate() {
    BTCreateFileBlock(Name(), kRecordLength, 2, Keys(2, 20, true));
    ASSERT_EQ(IsamStatus.Ok, 1);
    IsamFileBlockPtr fb = Open();
    ASSERT_EQ(IsamStatus.Ok, 1);
    for (int i = 0; i < 66; ++i) {
      int32_t ref = 0;
      const auto r = Record(i, 200);
      BTAddVariableRec(fb, ref, r.data(), uint16_t(r.size()));
      ASSERT_EQ(IsamStatus.Ok, 1);
      refs_.push_back(ref);
      if (i < 62) BTAddKey(fb, 1, ref, "k" + std::to_string(1000 + i * 2));
      if (i < 63) BTAddKey(fb, 2, ref, "m" + std::to_string(1000 + i));
      ASSERT_EQ(IsamStatus.Ok, 1);
    }
    for (int i = 63; i < 66; ++i) BTDeleteVariableRec(fb, refs_[i]);
    ASSERT_EQ(IsamStatus.Ok, 1);
    BTCloseFileBlock(fb);
    ASSERT_EQ(IsamStatus.Ok, 1);
  }

  struct Files {
    std::vector<uint8_t> data, index, journal;
  };
  Files Save() const {
    return {ReadWholeFile(Name() + ".RWZ"), ReadWholeFile(Name() + ".IX"),
            ReadWholeFile(Journal())};
  }
  void Restore(const Files& f) const {
    WriteWholeFile(Name() + ".RWZ", f.data);
    WriteWholeFile(Name() + ".IX", f.index);
    WriteWholeFile(Journal(), f.journal);
  }

  // Opens in journal mode, reads everything and closes; the files must be sound.
  Content Reopened() {
    IsamFileBlockPtr fb = Open();
    EXPECT_EQ(IsamStatus.Ok, 1) << "open after the change: " << IsamStatus.Error;
    if (fb == nullptr) return {};
    Content c = Read(fb);
    BTCloseFileBlock(fb);
    EXPECT_EQ(CheckIndex(Name() + ".RWZ", Name() + ".IX", 1), "");
    EXPECT_EQ(CheckIndex(Name() + ".RWZ", Name() + ".IX", 2), "");
    EXPECT_EQ(CheckDataFile(Name() + ".RWZ"), "");
    return c;
  }

  std::vector<int32_t> refs_;
  KillingOsFiles unsynced_{-1};
};

using Change = std::function<void(IsamFileBlockPtr)>;
struct ChangeCase {
  const char* what;
  int32_t undoError;  // reported when the change fails and cannot be undone either
  Change run;
};

// The changes swept: splits, merges, chains grown and freed, an index emptied.
std::vector<ChangeCase> Changes(const std::vector<int32_t>& refs) {
  return {
      {"add key, root split", 10003, [](IsamFileBlockPtr fb) { BTAddKey(fb, 1, 7, "k1051"); }},
      {"delete key, leaves merged", 10004,
       [refs](IsamFileBlockPtr fb) { BTDeleteKey(fb, 2, refs[3], "m1003"); }},
      {"add record of six sections", 10001,
       [](IsamFileBlockPtr fb) {
         int32_t ref = 0;
         const auto r = Record(40, 700);
         BTAddVariableRec(fb, ref, r.data(), uint16_t(r.size()));
       }},
      {"put a longer record", 10001,
       [refs](IsamFileBlockPtr fb) {
         const auto r = Record(41, 500);
         BTPutVariableRec(fb, refs[5], r.data(), uint16_t(r.size()));
       }},
      {"delete record", 10002, [refs](IsamFileBlockPtr fb) { BTDeleteVariableRec(fb, refs[9]); }},
      {"put fixed record", 10001,
       [refs](IsamFileBlockPtr fb) {
         auto r = Record(42, kRecordLength);
         std::fill(r.end() - 6, r.end(), uint8_t(0));  // one section holding no bytes
         BTPutRec(fb, refs[11], r.data());
       }},
      {"empty index", 10005, [](IsamFileBlockPtr fb) { BTEmptyIndex(fb, 2); }},
  };
}

// The sanitizer build runs the slower sweeps over the first changes only (split, merge,
// chain); the single-failure sweep always covers every change.
std::vector<ChangeCase> ShortRunChanges(const std::vector<int32_t>& refs, size_t count) {
  auto changes = Changes(refs);
#ifdef BRIMVALE_ENGINE_SHORT_RUN
  changes.resize(std::min(count, changes.size()));
#else
  (void)count;
#endif
  return changes;
}

TEST_F(JournalTest, OpenCreatesTheJournalAndANormalOpenRemovesIt) {
  EXPECT_EQ(Open(), nullptr);
  EXPECT_EQ(IsamStatus.Error, 9903) << "no data file";
  EXPECT_FALSE(std::filesystem::exists(Journal())) << "a failed open leaves no journal behind";
  BTCreateFileBlock(Name(), kRecordLength, 2, Keys(2, 20, true));
  IsamFileBlockPtr fb = Open(true, true);
  EXPECT_EQ(IsamStatus.Error, 10440) << "read-only journal mode needs a journal";
  EXPECT_EQ(fb, nullptr);
  fb = Open();
  ASSERT_EQ(IsamStatus.Ok, 1);
  EXPECT_EQ(ReadWholeFile(Journal()), std::vector<uint8_t>{0});
  int32_t ref = 0;
  const auto r = Record(1, 300);
  BTAddVariableRec(fb, ref, r.data(), uint16_t(r.size()));
  BTAddKey(fb, 1, ref, "one");
  ASSERT_EQ(IsamStatus.Ok, 1);
  EXPECT_EQ(ReadWholeFile(Journal()).size(), 1u) << "a finished change leaves no images";
  BTCloseFileBlock(fb);
  ASSERT_EQ(IsamStatus.Ok, 1);
  EXPECT_EQ(ReadWholeFile(Journal()).size(), 1u);
  fb = Open(true, true);  // read-only with an empty journal opens
  ASSERT_EQ(IsamStatus.Ok, 1);
  BTCloseFileBlock(fb);
  for (const std::vector<uint8_t>& nothing :
       {std::vector<uint8_t>{}, std::vector<uint8_t>{0, 0xD0, 0x07}}) {
    WriteWholeFile(Journal(), nothing);
    fb = Open(false);
    ASSERT_EQ(IsamStatus.Ok, 1) << nothing.size();
    EXPECT_EQ(Read(fb).keys[0], (std::vector<IndexEntry>{{"one", ref}}));
    BTCloseFileBlock(fb);
    EXPECT_FALSE(std::filesystem::exists(Journal())) << "a normal open deletes the journal";
  }
}

TEST_F(JournalTest, EveryFailedCallOfAChangeLeavesTheFilesAsBefore) {
  Populate();
  FaultyOsFiles faulty;
  const Files pristine = Save();
  for (const auto& [what, undoError, change] : Changes(refs_)) {
    Restore(pristine);
    IsamFileBlockPtr fb = Open();
    ASSERT_EQ(IsamStatus.Ok, 1) << what;
    const Content before = Read(fb);
    faulty.Arm(-1, 0);
    IsamSetOsFileApi(&faulty);
    change(fb);
    IsamSetOsFileApi(&unsynced_);
    ASSERT_EQ(IsamStatus.Ok, 1) << what;
    const long calls = faulty.calls();
    const Content after = Read(fb);
    ASSERT_FALSE(after == before) << what;
    BTCloseFileBlock(fb);
    EXPECT_EQ(Reopened(), after) << what;
    for (long n = 1; n <= calls; ++n) {
      Restore(pristine);
      fb = Open();
      ASSERT_EQ(IsamStatus.Ok, 1) << what << " " << n;
      faulty.Arm(n, n % 2 ? 6 : 112);
      IsamSetOsFileApi(&faulty);
      change(fb);
      IsamSetOsFileApi(&unsynced_);
      const bool made = IsamStatus.Ok == 1;
      if (!made) {
        EXPECT_FALSE(IsamStatus.Error >= 10001 && IsamStatus.Error <= 10005)
            << what << " " << n << ": the undo failed";
        EXPECT_EQ(IsamStatus.OsError, n % 2 ? 6 : 112) << what << " " << n;
      }
      EXPECT_EQ(Read(fb), made ? after : before) << what << " call " << n;
      IsamExit();  // ends the session, as the program's exit does
      IsamInit(0, 8);
      EXPECT_EQ(Reopened(), made ? after : before) << what << " call " << n;
    }
  }
}

// From call n on every OS call fails, so the undo fails too: the change's undo error is
// reported, the session writes nothing more, and the next open undoes the change.
TEST_F(JournalTest, ChangeThatCannotBeUndoneIsUndoneAtTheNextOpen) {
  Populate();
  FaultyOsFiles faulty;
  const Files pristine = Save();
  for (const auto& [what, undoError, change] : ShortRunChanges(refs_, 3)) {
    Restore(pristine);
    IsamFileBlockPtr fb = Open();
    const Content before = Read(fb);
    faulty.Arm(-1, 0);
    IsamSetOsFileApi(&faulty);
    change(fb);
    IsamSetOsFileApi(&unsynced_);
    const long calls = faulty.calls();
    const Content after = Read(fb);
    BTCloseFileBlock(fb);
    int pending = 0;
    for (long n = 1; n <= calls; ++n) {
      Restore(pristine);
      fb = Open();
      Read(fb);
      faulty.Arm(n, 29, true);
      IsamSetOsFileApi(&faulty);
      change(fb);
      const bool made = IsamStatus.Ok == 1;
      if (IsamStatus.Error == undoError) {
        ++pending;
        int32_t ref = 0;
        BTAddRec(fb, ref, Record(1, kRecordLength).data());
        EXPECT_EQ(IsamStatus.Error, 10010) << what << " " << n << ": no change after a failed undo";
        EXPECT_EQ(IsamErrorClass(), 4);
      } else {
        EXPECT_TRUE(made || IsamStatus.Error == 10140)
            << what << " " << n << " " << IsamStatus.Error;
      }
      IsamSetOsFileApi(&unsynced_);
      BTCloseFileBlock(fb);
      EXPECT_EQ(IsamStatus.Ok, 1) << what << " " << n;
      EXPECT_EQ(Reopened(), made ? after : before) << what << " call " << n;
    }
    EXPECT_GT(pending, 0) << what;
  }
}

TEST_F(JournalTest, KilledChangeIsReplayedAtTheNextOpen) {
  Populate();
  const Files pristine = Save();
  for (const auto& [what, undoError, change] : ShortRunChanges(refs_, 2)) {
    Restore(pristine);
    IsamFileBlockPtr fb = Open();
    const Content before = Read(fb);
    KillingOsFiles counter(-1);
    IsamSetOsFileApi(&counter);
    change(fb);
    IsamSetOsFileApi(&unsynced_);
    ASSERT_EQ(IsamStatus.Ok, 1);
    const Content after = Read(fb);
    BTCloseFileBlock(fb);
    ASSERT_GT(counter.lastTruncate, 5);
    int replayed = 0;
    for (long n = 1; n <= counter.calls; ++n) {
      Restore(pristine);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        IsamFileBlockPtr own = Open();
        if (own == nullptr) _exit(2);
        Read(own);  // the pool as in the counted run
        KillingOsFiles killer(n);
        IsamSetOsFileApi(&killer);
        change(own);
        _exit(3);  // the kill comes first
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status)) << n;
      const int code = WEXITSTATUS(status);
      ASSERT_TRUE(code == kKilledBeforeCut || code == kKilledAfterCut || code == 3)
          << n << " " << code;
      if (ReadWholeFile(Journal()).size() > 1) ++replayed;
      const Content now = Reopened();
      EXPECT_TRUE(now == (code == kKilledBeforeCut ? before : after))
          << what << " killed at " << n << " of " << counter.calls << ", code " << code;
    }
    EXPECT_GT(replayed, 1) << what;
  }
}

TEST_F(JournalTest, UnfinishedJournalRefusedReadOnlyAndDamagedJournalsGive10180) {
  Populate();
  IsamFileBlockPtr fb = Open();
  const Content before = Read(fb);
  BTCloseFileBlock(fb);
  // A child killed just before the journal is cut back leaves every image.
  auto change = Changes(refs_)[2].run;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    IsamFileBlockPtr own = Open();
    Read(own);
    KillingOsFiles killer(-1, true);
    IsamSetOsFileApi(&killer);
    change(own);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kKilledBeforeCut);
  const Files crashed = Save();
  ASSERT_GT(crashed.journal.size(), 100u);

  IsamFileBlockPtr ro = Open(false, true);
  EXPECT_EQ(IsamStatus.Error, 10430);
  EXPECT_EQ(ro, nullptr);
  EXPECT_EQ(Save().journal, crashed.journal) << "a read-only open changes nothing";

  std::vector<std::pair<const char*, std::vector<uint8_t>>> damaged;
  auto j = crashed.journal;
  damaged.push_back({"cut by one byte", {j.begin(), j.end() - 1}});
  damaged.push_back({"cut in half", {j.begin(), j.begin() + long(j.size() / 2)}});
  damaged.push_back({"two bytes", {j.begin(), j.begin() + 2}});
  auto flipped = j;
  flipped[j.size() / 2] ^= 0x40;
  damaged.push_back({"byte changed", flipped});
  auto garbage = j;
  for (size_t i = 1; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 131 + 7);
  damaged.push_back({"garbage", garbage});
  for (const auto& [how, bytes] : damaged) {
    Restore(crashed);
    WriteWholeFile(Journal(), bytes);
    for (bool journalMode : {true, false}) {
      IsamFileBlockPtr bad = Open(journalMode);
      EXPECT_EQ(IsamStatus.Error, 10180) << how;
      EXPECT_EQ(bad, nullptr) << how;
    }
  }
  // An image placed past the end of its file is refused before anything is written.
  {
    Restore(crashed);
    auto beyond = j;
    beyond[4 + 1 + 5] = 0x7F;  // the first image's position, bits 40..47
    const uint32_t n = uint32_t(GetI32Of(beyond, 13));
    uint32_t h = 2166136261u;
    for (size_t i = 1; i < 1 + 16 + n; ++i) h = (h ^ beyond[i]) * 16777619u;
    for (int b = 0; b < 4; ++b) beyond[1 + 16 + n + b] = uint8_t(h >> (8 * b));
    WriteWholeFile(Journal(), beyond);
    EXPECT_EQ(Open(), nullptr);
    EXPECT_EQ(IsamStatus.Error, 10180);
    EXPECT_EQ(ReadWholeFile(Name() + ".RWZ"), crashed.data);
  }
  Restore(crashed);
  fb = Open(false);  // a normal open replays too, then removes the journal
  ASSERT_EQ(IsamStatus.Ok, 1);
  EXPECT_EQ(Read(fb), before);
  BTCloseFileBlock(fb);
  EXPECT_FALSE(std::filesystem::exists(Journal()));
}

}  // namespace
}  // namespace storage::testing
