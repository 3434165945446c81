// Index behaviour: key order, duplicates, lookups, stepping, page splits and merges.
#include <algorithm>

#include "tests/storage/engine/test_support.h"

namespace storage::testing {
namespace {

// Each test builds one fileblock named IDX in the scratch folder, and the helpers assert the
// status of every engine call they make.
class IndexTest : public EngineTest {
 protected:
  std::string Name() const { return dir_.File("IDX"); }
  // Creates the fileblock with 32-byte records and `keys` indexes that share one key length and
  // either all allow duplicates or none do, then opens it for writing.
  void Open(int keyLength = 35, bool dups = true, int keys = 1) {
    BTCreateFileBlock(Name(), 32, int16_t(keys), Keys(keys, keyLength, dups));
    ASSERT_EQ(IsamStatus.Ok, 1);
    BTOpenFileBlock(fb_, Name(), false, false, false, true);
    ASSERT_EQ(IsamStatus.Ok, 1);
  }
  void Add(const std::string& key, int32_t ref, int keyNr = 1) {
    BTAddKey(fb_, keyNr, ref, key);
    ASSERT_EQ(IsamStatus.Ok, 1) << key << " " << IsamStatus.Error;
  }
  // Clearing the key first makes the first BTNextKey yield the lowest entry. The loop stops at the
  // first failed call, and that failure must be 10250, the end of the index, and not some other
  // error that cut the walk short.
  std::vector<IndexEntry> Walk(int keyNr = 1) {
    std::vector<IndexEntry> out;
    BTClearKey(fb_, keyNr);
    int32_t ref = 0;
    std::string key;
    for (;;) {
      BTNextKey(fb_, keyNr, ref, key);
      if (!IsamStatus.Ok) break;
      out.push_back({key, ref});
    }
    EXPECT_EQ(IsamStatus.Error, 10250);
    return out;
  }
  // CheckIndex reads the files from disk, so the fileblock is closed first. An empty string back
  // means the index is sound.
  std::string CloseAndCheck(int keyNr = 1) {
    BTCloseFileBlock(fb_);
    EXPECT_EQ(IsamStatus.Ok, 1);
    return CheckIndex(Name() + ".RWZ", Name() + ".IX", keyNr);
  }
  // Zero padding to six digits makes byte order match numeric order, for example K000009 sorts
  // before K000010.
  static std::string KeyOf(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "K%06d", i);
    return buf;
  }
  IsamFileBlockPtr fb_ = nullptr;
};

// Damage below the pages an open looks at (a leaf under the second level of a three-level
// tree) is found by the first walk that meets it, in either direction: an entry that does
// not follow the one before it, or a walk over every entry that meets fewer than the
// header counts. The walk then fails with 10010 in place of the end of the index, and the
// fileblock is marked for its rebuild. A sound tree walks to its end both ways.
TEST_F(IndexTest, DamageBelowTheRootsPagesIsFoundByTheWalk) {
  constexpr int kEntries = 20000;
  // The page size this test assumes: 6 bytes ahead of 62 items of 35 + 9 bytes each, 2734 bytes.
  // Page n starts at byte n * kPage.
  constexpr size_t kPage = 6 + 62 * (35 + 9);
  Open();
  // 20000 entries at 62 per page need a third level, which the assertion below checks.
  for (int i = 1; i <= kEntries; ++i) Add(KeyOf(i), i);
  BTCloseFileBlock(fb_);
  const std::vector<uint8_t> ix = ReadWholeFile(Name() + ".IX"), rwz = ReadWholeFile(Name() + ".RWZ");
  // Offset 16 of the index header holds the root page number. In a page, offset 2 holds the
  // leftmost child, and the items start at offset 6.
  const int32_t root = GetI32Of(ix, 16);
  const int32_t upper = GetI32Of(ix, size_t(root) * kPage + 2);  // the root's first child
  // The first child of the upper page is not zero, so the upper page is an inner page and the
  // pages found next are leaves.
  ASSERT_NE(GetI32Of(ix, size_t(upper) * kPage + 2), 0) << "the tree has three levels";
  // The children of the upper page's first and second items are neighbouring leaves in key order:
  // each item is 44 bytes, and its child reference lies 4 bytes into it.
  const size_t leaf1 = size_t(GetI32Of(ix, size_t(upper) * kPage + 6 + 4)) * kPage;
  const size_t leaf2 = size_t(GetI32Of(ix, size_t(upper) * kPage + 6 + 44 + 4)) * kPage;

  // Steps from a cleared position in one direction until a call fails, and returns that error
  // together with the number of entries met.
  const auto walk = [&](bool forward) {
    BTClearKey(fb_, 1);
    int32_t ref = 0, met = 0;
    std::string key;
    for (;;) {
      if (forward)
        BTNextKey(fb_, 1, ref, key);
      else
        BTPrevKey(fb_, 1, ref, key);
      if (!IsamStatus.Ok) break;
      ++met;
    }
    return std::make_pair(IsamStatus.Error, met);
  };
  // Each case damages a fresh copy of the sound index image; an expected error of 0 marks the
  // sound case.
  const struct {
    const char* what;
    void (*apply)(std::vector<uint8_t>& index, size_t leaf1, size_t leaf2);
    int32_t error;
  } cases[] = {
      {"sound", [](auto&, size_t, size_t) {}, 0},
      {"a leaf copied over its neighbour",
       [](auto& index, size_t l1, size_t l2) {
         // After the copy, leaf2's keys appear twice, so the walk meets an entry that does not
         // follow the one before it.
         std::copy_n(index.begin() + long(l2), kPage, index.begin() + long(l1));
       },
       10010},
      {"a leaf's count lowered by one", [](auto& index, size_t l1, size_t) { --index[l1]; }, 10010},
      {"two leaves swapped",
       [](auto& index, size_t l1, size_t l2) {
         // After the swap, leaf2's higher keys come before leaf1's, which breaks the order across
         // the two pages.
         std::swap_ranges(index.begin() + long(l1), index.begin() + long(l1 + kPage),
                          index.begin() + long(l2));
       },
       10010},
  };
  for (const auto& c : cases) {
    for (const bool forward : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (forward ? ", forward" : ", backward"));
      // Both files are written back from the pristine images each round. A walk that met damage
      // leaves byte 20 of the data file set, and without the data image the next open would fail
      // with 10010.
      std::vector<uint8_t> index = ix;
      c.apply(index, leaf1, leaf2);
      WriteWholeFile(Name() + ".IX", index);
      WriteWholeFile(Name() + ".RWZ", rwz);
      BTOpenFileBlock(fb_, Name(), false, false, false, true);
      ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
      // The shape check looks only near the root, so it passes even in the damaged cases; only the
      // walk reaches the leaves.
      BTCheckIndexShape(fb_, 1);
      EXPECT_EQ(IsamStatus.Ok, 1) << "the open's look near the root does not reach it";
      const auto [error, met] = walk(forward);
      if (c.error == 0) {
        EXPECT_EQ(error, forward ? 10250 : 10260);
        EXPECT_EQ(met, kEntries);
      } else {
        EXPECT_EQ(error, c.error) << "after " << met << " entries";
      }
      BTCloseFileBlock(fb_);
      // Byte 20 of the data file is the rebuild mark, also read in the engine tests, and the close
      // writes it.
      EXPECT_EQ(ReadWholeFile(Name() + ".RWZ")[20], c.error == 0 ? 0 : 1)
          << "a walk that met damage leaves the book marked for its rebuild";
    }
  }
}

// Keys compare as unsigned bytes, and a prefix sorts before its extensions: "AB" < "ABC" < "ABCD"
// < "ABD"; uppercase comes before lowercase, and 0xE9 comes after all of ASCII.
TEST_F(IndexTest, ByteOrderWithPrefixesFirst) {
  Open();
  for (const char* k : {"abc", "ABD", "ABCD", "ABC", "\xE9t\xE9", "AB"}) Add(k, 1);
  const auto got = Walk();
  const std::vector<std::string> expected = {"AB", "ABC", "ABCD", "ABD", "abc", "\xE9t\xE9"};
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].key, expected[i]);
}

// Equal keys are ordered by reference, so the walk gives W/9, X/3, X/5, X/7. BTFindKey lands on
// the lowest reference of the key.
TEST_F(IndexTest, DuplicatesStepOutByReference) {
  Open();
  Add("X", 7);
  Add("X", 3);
  Add("X", 5);
  Add("W", 9);
  const auto got = Walk();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[1].ref, 3);
  EXPECT_EQ(got[2].ref, 5);
  EXPECT_EQ(got[3].ref, 7);
  int32_t ref = 0;
  BTFindKey(fb_, 1, ref, "X");
  EXPECT_EQ(ref, 3);
  BTFindKey(fb_, 1, ref, "Y");
  EXPECT_EQ(IsamStatus.Error, 10200);
  // Adding the exact pair X/5 again is refused with 10230, while a new reference for the same key
  // is accepted.
  BTAddKey(fb_, 1, 5, "X");
  EXPECT_EQ(IsamStatus.Error, 10230);
  BTAddKey(fb_, 1, 6, "X");
  EXPECT_EQ(IsamStatus.Ok, 1);
}

// In a unique index, a second PIE is refused even with another reference, and a delete matches by
// key alone, so reference 99 still removes PIE/1.
TEST_F(IndexTest, UniqueIndexRefusesSecondEqualKey) {
  Open(35, false);
  Add("PIE", 1);
  BTAddKey(fb_, 1, 2, "PIE");
  EXPECT_EQ(IsamStatus.Error, 10230);
  int32_t ref = 0;
  BTFindKey(fb_, 1, ref, "PIE");
  EXPECT_EQ(ref, 1);
  BTDeleteKey(fb_, 1, 99, "PIE");  // the key alone identifies the entry
  EXPECT_EQ(IsamStatus.Ok, 1);
  EXPECT_EQ(BTUsedKeys(fb_, 1), 0);
}

TEST_F(IndexTest, KeyLengthLimitAndKeyNumberCheck) {
  Open(35);
  // A key longer than the declared 35 bytes is refused with 10125, not cut; a key of exactly 35
  // bytes is stored whole.
  BTAddKey(fb_, 1, 1, std::string(40, 'a'));
  EXPECT_EQ(IsamStatus.Error, 10125);
  Add(std::string(35, 'b'), 1);
  EXPECT_EQ(Walk()[0].key, std::string(35, 'b'));
  // Key numbers outside 1 to the index count, including 0, negatives and large values, give 10164.
  for (int bad : {0, 2, -1, 300}) {
    BTAddKey(fb_, bad, 1, "a");
    EXPECT_EQ(IsamStatus.Error, 10164) << bad;
  }
}

TEST_F(IndexTest, SteppingWrapsAtBothEnds) {
  Open();
  for (int i = 1; i <= 3; ++i) Add(KeyOf(i), i);
  int32_t ref = 0;
  std::string key;
  BTClearKey(fb_, 1);
  // From a cleared position, a step backward yields the last entry, just as a step forward yields
  // the first.
  BTPrevKey(fb_, 1, ref, key);
  EXPECT_EQ(key, KeyOf(3));
  for (int i = 0; i < 2; ++i) BTPrevKey(fb_, 1, ref, key);
  EXPECT_EQ(key, KeyOf(1));
  BTPrevKey(fb_, 1, ref, key);
  EXPECT_EQ(IsamStatus.Error, 10260);
  BTPrevKey(fb_, 1, ref, key);
  EXPECT_EQ(key, KeyOf(3)) << "after 10260 the last entry";
  BTNextKey(fb_, 1, ref, key);
  EXPECT_EQ(IsamStatus.Error, 10250);
  BTNextKey(fb_, 1, ref, key);
  EXPECT_EQ(key, KeyOf(1)) << "after 10250 the first entry";
}

// BTSearchKey returns the first entry at or above the key: K000051 gives K000052/52, and a key
// above all entries gives 10210.
TEST_F(IndexTest, SearchAndLocate) {
  Open();
  for (int i = 2; i <= 200; i += 2) Add(KeyOf(i), i);
  int32_t ref = 0;
  std::string key = KeyOf(51);
  BTSearchKey(fb_, 1, ref, key);
  EXPECT_EQ(key, KeyOf(52));
  EXPECT_EQ(ref, 52);
  key = KeyOf(500);
  BTSearchKey(fb_, 1, ref, key);
  EXPECT_EQ(IsamStatus.Error, 10210);
  key = KeyOf(51);
  ref = 51;
  // BTLocateKey takes a direction: -1 gives the nearest entry below, 1 the nearest above, and 0
  // asks for an exact match, failing with 10270 when there is none; -1 below the first entry gives
  // 10260.
  BTLocateKey(fb_, 1, ref, -1, key);
  EXPECT_EQ(key, KeyOf(50));
  key = KeyOf(51);
  BTLocateKey(fb_, 1, ref, 1, key);
  EXPECT_EQ(key, KeyOf(52));
  key = KeyOf(51);
  BTLocateKey(fb_, 1, ref, 0, key);
  EXPECT_EQ(IsamStatus.Error, 10270);
  key = KeyOf(1);
  BTLocateKey(fb_, 1, ref, -1, key);
  EXPECT_EQ(IsamStatus.Error, 10260);
}

// A page holds 62 items, so the 63rd key splits the root: 31 items go left, 31 go right and the
// middle one moves up into a new root, which makes three pages (header byte 8).
TEST_F(IndexTest, SixtyThirdKeySplitsTheRoot) {
  Open();
  for (int i = 1; i <= 63; ++i) Add(KeyOf(i), i);
  std::vector<IndexEntry> entries;
  BTCloseFileBlock(fb_);
  ASSERT_EQ(CheckIndex(Name() + ".RWZ", Name() + ".IX", 1, &entries), "");
  const auto ix = ReadWholeFile(Name() + ".IX");
  const size_t P = 6 + 62 * (35 + 9);
  const int32_t root = ix[16];
  EXPECT_EQ(ix[8], 3) << "three pages";
  EXPECT_EQ(ix[root * P], 1) << "root holds one item";
  // The left page is the root's leftmost child at offset 2; the right page is the child of its
  // single item, 4 bytes into the item at offset 6.
  const int32_t left = ix[root * P + 2], right = ix[root * P + 6 + 4];
  EXPECT_EQ(ix[left * P], 31);
  EXPECT_EQ(ix[right * P], 31);
}

// After K000100 (the current entry) and K000101 are deleted, the position is found again from the
// remembered key: the next step gives K000102, and stepping back from there skips the deleted pair
// to K000099.
TEST_F(IndexTest, PositionIsRefoundAfterAChange) {
  Open();
  for (int i = 1; i <= 300; ++i) Add(KeyOf(i), i);
  int32_t ref = 0;
  std::string key;
  BTClearKey(fb_, 1);
  for (int i = 0; i < 100; ++i) BTNextKey(fb_, 1, ref, key);
  ASSERT_EQ(key, KeyOf(100));
  BTDeleteKey(fb_, 1, 100, KeyOf(100));
  BTDeleteKey(fb_, 1, 101, KeyOf(101));
  BTNextKey(fb_, 1, ref, key);
  EXPECT_EQ(key, KeyOf(102));
  BTPrevKey(fb_, 1, ref, key);
  EXPECT_EQ(key, KeyOf(99));
}

// 7919 shares no factor with 5000, so (i * 7919) % 5000 visits each of the 5000 keys once, in
// scrambled order. Key 2 takes only 17 values, which gives long runs of duplicates ordered by
// reference.
TEST_F(IndexTest, GrowAndShrinkKeepsTheTreeSound) {
  Open(20, true, 2);
  for (int i = 0; i < 5000; ++i) {
    Add(KeyOf((i * 7919) % 5000), i + 1, 1);
    Add(KeyOf(i % 17), i + 1, 2);  // many duplicates
  }
  // i = 0, 3, …, 4998 is 1667 deletions, leaving 3333 entries in key 1.
  for (int i = 0; i < 5000; i += 3) {
    BTDeleteKey(fb_, 1, i + 1, KeyOf((i * 7919) % 5000));
    ASSERT_EQ(IsamStatus.Ok, 1);
    BTDeleteKey(fb_, 2, i + 1, KeyOf(i % 17));
    ASSERT_EQ(IsamStatus.Ok, 1);
  }
  EXPECT_EQ(BTUsedKeys(fb_, 1), 5000 - 1667);
  // i = 0 gave KeyOf(0) reference 1, and the loop above already removed it, so a second delete
  // gives 10220.
  BTDeleteKey(fb_, 1, 1, KeyOf(0));
  EXPECT_EQ(IsamStatus.Error, 10220);
  BTCloseFileBlock(fb_);
  EXPECT_EQ(CheckIndex(Name() + ".RWZ", Name() + ".IX", 1), "");
  EXPECT_EQ(CheckIndex(Name() + ".RWZ", Name() + ".IX", 2), "");
}

// With 10-byte keys, 2000 entries fill many pages; deleting them all must free every page, down to
// root 0 in the header.
TEST_F(IndexTest, DeletingEverythingFreesEveryPage) {
  Open(10);
  for (int i = 0; i < 2000; ++i) Add(KeyOf(i), 1);
  for (int i = 0; i < 2000; ++i) {
    BTDeleteKey(fb_, 1, 1, KeyOf(i));
    ASSERT_EQ(IsamStatus.Ok, 1) << i;
  }
  EXPECT_EQ(Walk().size(), 0u);
  EXPECT_EQ(CloseAndCheck(), "");
  const auto ix = ReadWholeFile(Name() + ".IX");
  EXPECT_EQ(ix[16], 0) << "root 0";
}

// After BTEmptyIndex, the next add builds a new root, and header byte 8 shows 1 where the first
// index needed many pages.
TEST_F(IndexTest, EmptyIndexReusesPagesFromOne) {
  Open();
  for (int i = 0; i < 500; ++i) Add(KeyOf(i), 1);
  BTEmptyIndex(fb_, 1);
  EXPECT_EQ(BTUsedKeys(fb_, 1), 0);
  EXPECT_TRUE(Walk().empty());
  Add("again", 4);
  EXPECT_EQ(Walk().size(), 1u);
  EXPECT_EQ(CloseAndCheck(), "");
  EXPECT_EQ(ReadWholeFile(Name() + ".IX")[8], 1) << "the new root is page 1";
}

// On an empty index, both conversions fail (10285 and 10280). With 1000 keys, positions on a 0–100
// scale are approximate, so the checks use tolerances, and a scale value above the maximum of 100
// gives 10420.
TEST_F(IndexTest, ScalePositions) {
  Open();
  uint16_t pos = 0;
  int32_t ref = 0;
  std::string key;
  BTKeyToScale(fb_, 1, pos, 0, "A", 100);
  EXPECT_EQ(IsamStatus.Error, 10285);
  BTScaleToKey(fb_, 1, 5, ref, key, 100);
  EXPECT_EQ(IsamStatus.Error, 10280);
  for (int i = 1; i <= 1000; ++i) Add(KeyOf(i), i);
  BTKeyToScale(fb_, 1, pos, 0, KeyOf(1), 100);
  EXPECT_LE(pos, 3);
  BTKeyToScale(fb_, 1, pos, 0, KeyOf(500), 100);
  EXPECT_NEAR(pos, 50, 15);
  BTKeyToScale(fb_, 1, pos, 1000, KeyOf(1000), 100);
  EXPECT_GE(pos, 85);
  BTScaleToKey(fb_, 1, 50, ref, key, 100);
  ASSERT_EQ(IsamStatus.Ok, 1);
  EXPECT_NEAR(ref, 500, 150);
  BTScaleToKey(fb_, 1, 101, ref, key, 100);
  EXPECT_EQ(IsamStatus.Error, 10420);
}

}  // namespace
}  // namespace storage::testing
