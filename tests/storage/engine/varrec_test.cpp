// Variable-length records: section arithmetic, limits, rewriting and freeing chains, and
// chains damaged on disk.
#include <algorithm>
#include <cstring>

#include "tests/storage/engine/test_support.h"

namespace storage::testing {
namespace {

class VariableRecordTest : public EngineTest {
 protected:
  std::string Name() const { return dir_.File("VAR"); }
  void SetUp() override {
    EngineTest::SetUp();
    BTCreateFileBlock(Name(), 1024, 0, Keys(0, 1, false));
    BTOpenFileBlock(fb_, Name(), false, false, false, true);
    ASSERT_EQ(IsamStatus.Ok, 1);
    ASSERT_TRUE(BTSetVariableRecBuffer(fb_));
  }
  static std::vector<uint8_t> Data(size_t n, uint8_t seed) {
    std::vector<uint8_t> d(n);
    for (size_t i = 0; i < n; ++i) d[i] = uint8_t(seed + i * 31);
    if (n >= 4) std::memset(d.data(), 0, 4);
    return d;
  }
  int32_t Add(const std::vector<uint8_t>& d) {
    int32_t ref = 0;
    BTAddVariableRec(fb_, ref, d.data(), uint16_t(d.size()));
    EXPECT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
    return ref;
  }
  std::vector<uint8_t> Get(int32_t ref) {
    std::vector<uint8_t> out(70000);
    uint16_t len = 0;
    BTGetVariableRec(fb_, ref, out.data(), uint32_t(out.size()), len);
    out.resize(IsamStatus.Ok ? len : 0);
    return out;
  }
  IsamFileBlockPtr fb_ = nullptr;
};

TEST_F(VariableRecordTest, SectionCounts) {
  const std::pair<size_t, int32_t> table[] = {{0, 1}, {1018, 1}, {1019, 2}, {2035, 2}, {2036, 3}};
  int32_t before = BTSlotCount(fb_);
  for (auto [size, sections] : table) {
    const auto d = Data(size, uint8_t(size));
    const int32_t ref = Add(d);
    EXPECT_EQ(BTSlotCount(fb_) - before, sections) << size;
    before = BTSlotCount(fb_);
    EXPECT_EQ(Get(ref), d) << size;
  }
}

// A record that finds the disk full gives back every slot it took, those from the free
// chain and those past the end alike: the file goes on as before the failure, takes the
// record once there is room, and closes clean and sound.
TEST_F(VariableRecordTest, AFullDiskLeavesTheFileAsBeforeAndItGoesOn) {
  const int32_t kept = Add(Data(500, 1));
  const int32_t a = Add(Data(2500, 2)), b = Add(Data(2500, 3));  // three sections each
  BTDeleteVariableRec(fb_, a);
  BTDeleteVariableRec(fb_, b);
  ASSERT_EQ(IsamStatus.Ok, 1);
  BTFlushFileBlock(fb_);  // the slots given up join the free chain at a sync
  ASSERT_EQ(IsamStatus.Ok, 1);
  const int32_t slots = BTSlotCount(fb_), used = BTRecordsInUse(fb_);
  const auto big = Data(8000, 4);  // eight sections: the six free slots and two new ones
  {
    FileSizeLimit full(uint64_t(slots) * 1024);
    int32_t ref = 0;
    BTAddVariableRec(fb_, ref, big.data(), uint16_t(big.size()));
    EXPECT_EQ(IsamStatus.Ok, 0);
    EXPECT_NE(IsamStatus.OsError, 0);
    BTPutVariableRec(fb_, kept, big.data(), uint16_t(big.size()));
    EXPECT_EQ(IsamStatus.Ok, 0);
  }
  EXPECT_EQ(BTSlotCount(fb_), slots);
  EXPECT_EQ(BTRecordsInUse(fb_), used);
  EXPECT_EQ(Get(kept), Data(500, 1));
  const int32_t added = Add(big);
  EXPECT_EQ(BTSlotCount(fb_), slots + 2);  // the free slots were found again
  EXPECT_EQ(Get(added), big);
  BTCloseFileBlock(fb_);
  ASSERT_EQ(IsamStatus.Ok, 1);
  EXPECT_EQ(CheckDataFile(Name() + ".RWZ"), "");
  BTOpenFileBlock(fb_, Name(), false, false, false, true);
  EXPECT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
}

TEST_F(VariableRecordTest, LongestRecordIsCutAt65520AndBufferSizeHolds) {
  const auto d = Data(65535, 7);
  const int32_t ref = Add(d);
  const auto got = Get(ref);
  ASSERT_EQ(got.size(), 65520u);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), d.begin()));
  std::vector<uint8_t> small(3000 + 16, 0xEE);
  uint16_t len = 0;
  BTGetVariableRec(fb_, ref, small.data(), 3000, len);
  EXPECT_EQ(len, 3000);
  EXPECT_EQ(small[3000], 0xEE) << "nothing written past the caller's buffer";
  EXPECT_TRUE(std::equal(small.begin(), small.begin() + 3000, d.begin()));
  len = 100;
  BTGetVariableRecPart(fb_, ref, small.data(), len);
  EXPECT_EQ(len, 100);
}

TEST_F(VariableRecordTest, PutShorterFreesOldContinuationsAndKeepsReference) {
  const int32_t ref = Add(Data(5000, 1));  // 1 + 4 sections
  const auto shorter = Data(1500, 2);     // 1 + 1
  BTPutVariableRec(fb_, ref, shorter.data(), uint16_t(shorter.size()));
  ASSERT_EQ(IsamStatus.Ok, 1);
  EXPECT_EQ(Get(ref), shorter);
  EXPECT_EQ(BTRecordsInUse(fb_), 2);
  const auto longer = Data(9000, 3);
  BTPutVariableRec(fb_, ref, longer.data(), uint16_t(longer.size()));
  EXPECT_EQ(Get(ref), longer);
  BTPutVariableRec(fb_, 0, longer.data(), 10);
  EXPECT_EQ(IsamStatus.Error, 10130);
  BTPutVariableRec(fb_, 999, longer.data(), 10);
  EXPECT_EQ(IsamStatus.Error, 10135);
}

TEST_F(VariableRecordTest, DeleteFreesEverySectionLastFirstInChain) {
  const int32_t ref = Add(Data(3000, 1));
  ASSERT_EQ(BTRecordsInUse(fb_), 3);
  BTDeleteVariableRec(fb_, ref);
  ASSERT_EQ(IsamStatus.Ok, 1);
  EXPECT_EQ(BTRecordsInUse(fb_), 0);
  BTCloseFileBlock(fb_);
  EXPECT_EQ(CheckDataFile(Name() + ".RWZ"), "");
  const auto data = ReadWholeFile(Name() + ".RWZ");
  // Sections of a new record take slots 1 (last piece), 2, then 3 (the first section);
  // deletion follows the chain 3, 2, 1.
  ASSERT_EQ(ref, 3);
  EXPECT_EQ(data[0], 1) << "the chain begins with the last section deleted";
  EXPECT_EQ(data[1 * 1024], 2);
  EXPECT_EQ(data[2 * 1024], 3);
}

TEST_F(VariableRecordTest, InterruptedRewriteLosesNothing) {
  const auto old = Data(3000, 1), newer = Data(2500, 9);
  const int32_t ref = Add(old);
  FaultyOsFiles faulty;
  long n = 1;
  for (;; ++n) {  // fail each call of the rewrite in turn, until one runs through
    faulty.Arm(n, 112);
    IsamSetOsFileApi(&faulty);
    BTPutVariableRec(fb_, ref, newer.data(), uint16_t(newer.size()));
    IsamSetOsFileApi(nullptr);
    if (!faulty.failed()) break;
    EXPECT_EQ(IsamStatus.OsError, 112) << n;
    const auto got = Get(ref);
    EXPECT_TRUE(got == old || got == newer) << "call " << n << " left " << got.size() << " bytes";
    BTPutVariableRec(fb_, ref, old.data(), uint16_t(old.size()));
    ASSERT_EQ(IsamStatus.Ok, 1);
  }
  EXPECT_GT(n, 5);
  EXPECT_EQ(Get(ref), newer);
}

TEST_F(VariableRecordTest, MissingBufferGives10040) {
  BTFreeVariableRecBuffer();
  int32_t ref = 0;
  BTAddVariableRec(fb_, ref, "abcd", 4);
  EXPECT_EQ(IsamStatus.Error, 10040);
}

TEST_F(VariableRecordTest, DamagedChainsEndInAnErrorNotAnOverrun) {
  const int32_t a = Add(Data(3000, 1));  // slots: continuations 1, 2; first 3
  BTCloseFileBlock(fb_);
  const auto clean = ReadWholeFile(Name() + ".RWZ");
  struct Case {
    const char* what;
    size_t at;
    std::vector<uint8_t> bytes;
    int32_t error;  // -1: either a clean read or 10010
  } cases[] = {
      {"count beyond the section", 3 * 1024 + 1018, {0xFF, 0xFF}, 0},
      {"link past the file", 3 * 1024 + 1020, {0x40, 0, 0, 0}, 10010},
      {"link to itself", 2 * 1024 + 1020, {2, 0, 0, 0}, -1},
      {"continuation without marker", 2 * 1024, {0}, 10010},
      {"continuation count too big", 1 * 1024 + 1018, {0xFF, 0x7F}, 10010},
  };
  for (const Case& c : cases) {
    auto bytes = clean;
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + long(c.at));
    WriteWholeFile(Name() + ".RWZ", bytes);
    BTOpenFileBlock(fb_, Name(), false, false, false, true);
    ASSERT_EQ(IsamStatus.Ok, 1) << c.what;
    std::vector<uint8_t> out(65520);
    uint16_t len = 0;
    BTGetVariableRec(fb_, a, out.data(), uint32_t(out.size()), len);
    if (c.error >= 0) {
      EXPECT_EQ(IsamStatus.Error, c.error) << c.what;
    }
    if (IsamStatus.Ok) {
      EXPECT_LE(len, out.size()) << c.what;
    } else {
      EXPECT_EQ(IsamStatus.Error, 10010) << c.what;
    }
    BTCloseFileBlock(fb_);
  }
}

// A batch rewrites records of several sections with at most one sync per
// kIsamBatchRecords of them; reads in between give the new versions (from the held first sections, or from
// the disk once a call needed them there), and at the end every record is new, the old
// continuations are freed and none is lost.
TEST_F(VariableRecordTest, ABatchOfRewritesSyncsOncePerBatchAndLosesNoSlot) {
  constexpr int kRecords = 2 * kIsamBatchRecords + 10;
  std::vector<int32_t> refs;
  for (int i = 0; i < kRecords; ++i) refs.push_back(Add(Data(2500, uint8_t(i))));  // three sections each
  const int32_t inUse = BTRecordsInUse(fb_);
  ASSERT_EQ(inUse, 3 * kRecords);
  CountingOsFiles counting;
  IsamSetOsFileApi(&counting);
  BTBeginBatch(fb_);
  ASSERT_EQ(IsamStatus.Ok, 1);
  for (int i = 0; i < kRecords; ++i) {
    const auto newer = Data(2600, uint8_t(i + 100));
    BTPutVariableRec(fb_, refs[size_t(i)], newer.data(), uint16_t(newer.size()));
    ASSERT_EQ(IsamStatus.Ok, 1) << i;
    EXPECT_EQ(Get(refs[size_t(i)]), newer) << i;
    EXPECT_EQ(BTRecordsInUse(fb_), inUse) << i;
    if (i == 5) {  // a record held in the batch changed by slot: the batch goes out first
      std::vector<uint8_t> slot(1024);
      BTGetRec(fb_, refs[0], slot.data());
      ASSERT_EQ(IsamStatus.Ok, 1);
      const auto first = Data(2600, 100);
      EXPECT_TRUE(std::equal(slot.begin(), slot.begin() + 100, first.begin()));
    }
  }
  BTEndBatch(fb_);
  ASSERT_EQ(IsamStatus.Ok, 1);
  IsamSetOsFileApi(nullptr);
  EXPECT_LE(counting.Count(0x6800), 1 + (kRecords + kIsamBatchRecords - 1) / kIsamBatchRecords);
  BTCloseFileBlock(fb_);
  ASSERT_EQ(IsamStatus.Ok, 1);
  EXPECT_EQ(CheckDataFile(Name() + ".RWZ"), "");
  BTOpenFileBlock(fb_, Name(), false, false, false, true);
  ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
  EXPECT_EQ(BTRecordsInUse(fb_), inUse);
  for (int i = 0; i < kRecords; ++i) EXPECT_EQ(Get(refs[size_t(i)]), Data(2600, uint8_t(i + 100))) << i;
}

}  // namespace
}  // namespace storage::testing
