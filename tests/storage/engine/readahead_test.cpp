// The read-ahead reader against the ordinary variable-record read: the same bytes and the
// same status for every reference, whatever the window size and the order of the reads,
// on a file whose chains were rewritten and freed, on damaged chains and on a failing
// disk; and a walk in slot order reads the file in a few large pieces.
#include "storage/engine/readahead.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "tests/storage/engine/test_support.h"

namespace storage::testing {
namespace {

constexpr uint32_t kSlot = 1024;

struct ReadOutcome {
  uint8_t ok = 0;
  int32_t error = 0;
  uint16_t osError = 0;
  std::vector<uint8_t> bytes;
  bool operator==(const ReadOutcome&) const = default;
};

class ReadAheadTest : public EngineTest {
 protected:
  std::string Name() const { return dir_.File("AHEAD"); }
  void SetUp() override {
    EngineTest::SetUp();
    BTCreateFileBlock(Name(), int32_t(kSlot), 0, Keys(0, 1, false));
    Open();
  }
  void Open() {
    BTOpenFileBlock(fb_, Name(), false, false, false, true);
    ASSERT_EQ(IsamStatus.Ok, 1);
    ASSERT_TRUE(BTSetVariableRecBuffer(fb_));
  }
  static std::vector<uint8_t> Data(size_t n, uint8_t seed) {
    std::vector<uint8_t> d(n);
    for (size_t i = 0; i < n; ++i) d[i] = uint8_t(seed + i * 31);
    return d;
  }
  int32_t Add(size_t n, uint8_t seed) {
    const auto d = Data(n, seed);
    int32_t ref = 0;
    BTAddVariableRec(fb_, ref, d.data(), uint16_t(d.size()));
    EXPECT_EQ(IsamStatus.Ok, 1);
    return ref;
  }
  // Records of one to five sections; some rewritten longer (their continuations move to
  // the end of the file or into freed slots) and some deleted.
  std::vector<int32_t> Fill() {
    std::vector<int32_t> refs;
    const size_t sizes[] = {0, 10, 1018, 1019, 1500, 2035, 2036, 4000, 600};
    for (int i = 0; i < 60; ++i) refs.push_back(Add(sizes[i % 9], uint8_t(i)));
    for (int i = 0; i < 60; i += 7) {
      const auto longer = Data(3000 + size_t(i) * 10, uint8_t(100 + i));
      BTPutVariableRec(fb_, refs[size_t(i)], longer.data(), uint16_t(longer.size()));
      EXPECT_EQ(IsamStatus.Ok, 1);
    }
    for (int i = 3; i < 60; i += 11) {
      BTDeleteVariableRec(fb_, refs[size_t(i)]);
      EXPECT_EQ(IsamStatus.Ok, 1);
    }
    for (int i = 0; i < 5; ++i) refs.push_back(Add(2500, uint8_t(200 + i)));  // into freed slots
    return refs;
  }
  ReadOutcome Ordinary(int32_t ref, uint32_t size) {
    ReadOutcome r;
    r.bytes.assign(size, 0);
    uint16_t length = 0;
    BTGetVariableRec(fb_, ref, r.bytes.data(), size, length);
    r.ok = IsamStatus.Ok;
    r.error = IsamStatus.Error;
    r.osError = IsamStatus.OsError;
    r.bytes.resize(r.ok ? length : 0);
    return r;
  }
  static ReadOutcome Ahead(RecordReadAhead& reader, int32_t ref, uint32_t size) {
    ReadOutcome r;
    r.bytes.assign(size, 0);
    uint16_t length = 0;
    reader.GetVariableRec(ref, r.bytes.data(), size, length);
    r.ok = IsamStatus.Ok;
    r.error = IsamStatus.Error;
    r.osError = IsamStatus.OsError;
    r.bytes.resize(r.ok ? length : 0);
    return r;
  }
  // Every reference (and some out of range) read both ways, in the given order.
  void ExpectSameReads(const std::vector<int32_t>& refs, uint32_t windowBytes, uint32_t size,
                       const std::string& what) {
    std::vector<ReadOutcome> expected;
    for (int32_t ref : refs) expected.push_back(Ordinary(ref, size));
    RecordReadAhead reader(fb_, windowBytes);
    for (size_t i = 0; i < refs.size(); ++i)
      EXPECT_EQ(Ahead(reader, refs[i], size), expected[i])
          << what << ", window " << windowBytes << ", ref " << refs[i] << ", limit " << size;
  }
  IsamFileBlockPtr fb_ = nullptr;
};

TEST_F(ReadAheadTest, ReadsAsTheOrdinaryReadInEveryOrderAndWindow) {
  std::vector<int32_t> refs = Fill();
  refs.push_back(0);
  refs.push_back(BTSlotCount(fb_) + 1);
  std::vector<int32_t> ascending = refs, shuffled = refs;
  std::sort(ascending.begin(), ascending.end());
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  for (uint32_t window : {1u, kSlot, 3 * kSlot, 16 * kSlot, RecordReadAhead::kDefaultWindowBytes})
    for (uint32_t size : {65520u, 1500u}) {
      ExpectSameReads(ascending, window, size, "ascending");
      ExpectSameReads(shuffled, window, size, "shuffled");
    }
}

TEST_F(ReadAheadTest, HeadReadKeepsTheFirstBytesAndChecksTheWholeChain) {
  const std::vector<int32_t> refs = Fill();
  RecordReadAhead reader(fb_);
  constexpr uint32_t kKeep = 300;
  for (int32_t ref : refs) {
    const ReadOutcome whole = Ordinary(ref, 65520);
    std::vector<uint8_t> out(65520, 0xEE);
    uint16_t length = 0;
    reader.GetVariableRecHead(ref, out.data(), uint32_t(out.size()), kKeep, length);
    ASSERT_EQ(IsamStatus.Ok, whole.ok) << ref;
    if (!whole.ok) continue;
    EXPECT_EQ(length, whole.bytes.size()) << ref;
    const size_t kept = std::min<size_t>(kKeep, length);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + long(kept), whole.bytes.begin())) << ref;
    EXPECT_TRUE(std::all_of(out.begin() + long(kept), out.end(), [](uint8_t b) { return b == 0xEE; })) << ref;
  }
  // A chain broken past the kept bytes is still found.
  const int32_t ref = Add(5000, 9);  // four continuations, below it
  BTCloseFileBlock(fb_);
  auto bytes = ReadWholeFile(Name() + ".RWZ");
  bytes[size_t(ref - 3) * kSlot] = 0;  // the third continuation loses its marker
  WriteWholeFile(Name() + ".RWZ", bytes);
  Open();
  const ReadOutcome broken = Ordinary(ref, 65520);
  ASSERT_EQ(broken.ok, 0);
  RecordReadAhead again(fb_);
  std::vector<uint8_t> out(65520);
  uint16_t length = 0;
  again.GetVariableRecHead(ref, out.data(), uint32_t(out.size()), kKeep, length);
  EXPECT_EQ(IsamStatus.Ok, 0);
  EXPECT_EQ(IsamStatus.Error, broken.error);
}

TEST_F(ReadAheadTest, DamagedChainsAndShortFileReportAsTheOrdinaryRead) {
  std::vector<int32_t> refs;
  for (int i = 0; i < 12; ++i) refs.push_back(Add(2500, uint8_t(i)));  // three slots each
  BTCloseFileBlock(fb_);
  const auto clean = ReadWholeFile(Name() + ".RWZ");
  const size_t middle = size_t(refs[5]) * kSlot;
  struct Case {
    const char* what;
    size_t at;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"count beyond the section", middle + 1018, {0xFF, 0xFF}},
      {"link past the file", middle + 1020, {0x40, 0, 0, 0}},
      {"link to itself", middle - kSlot + 1020, {uint8_t(refs[5] - 1), 0, 0, 0}},
      {"continuation without marker", middle - kSlot, {0}},
      {"continuation count too big", middle - 2 * kSlot + 1018, {0xFF, 0x7F}},
  };
  for (const Case& c : cases) {
    auto bytes = clean;
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + long(c.at));
    WriteWholeFile(Name() + ".RWZ", bytes);
    SCOPED_TRACE(c.what);
    Open();
    ExpectSameReads(refs, RecordReadAhead::kDefaultWindowBytes, 65520, c.what);
    ExpectSameReads(refs, 4 * kSlot, 65520, c.what);
    BTCloseFileBlock(fb_);
  }
  // Reads that fail in the OS: the window's large read fails, and so does the read of
  // the record alone, with the same error.
  WriteWholeFile(Name() + ".RWZ", clean);
  Open();
  FaultyOsFiles faulty;
  faulty.Arm(1, 23, true);
  IsamSetOsFileApi(&faulty);
  ExpectSameReads(refs, RecordReadAhead::kDefaultWindowBytes, 65520, "failing disk");
  IsamSetOsFileApi(nullptr);
}

TEST_F(ReadAheadTest, WalkInSlotOrderReadsInLargePieces) {
  std::vector<int32_t> refs;
  for (int i = 0; i < 400; ++i) refs.push_back(Add(1500, uint8_t(i)));  // 800 slots
  CountingOsFiles counting;
  IsamSetOsFileApi(&counting);
  RecordReadAhead reader(fb_, 64 * kSlot);
  for (int32_t ref : refs) {
    std::vector<uint8_t> out(65520);
    uint16_t length = 0;
    reader.GetVariableRec(ref, out.data(), uint32_t(out.size()), length);
    ASSERT_EQ(IsamStatus.Ok, 1);
    ASSERT_EQ(length, 1500);
  }
  IsamSetOsFileApi(nullptr);
  EXPECT_LE(counting.Count(0x3F00), 800 / 60 + 1);
  EXPECT_GT(counting.Count(0x3F00), 0);
}

}  // namespace
}  // namespace storage::testing
