// About 100,000 random adds, deletes, finds, searches and steps over three indexes with
// duplicates, checked call by call against std::multiset and, every few thousand
// operations, by the file checker (fill, order, reachability, free pages, counts).
#include <random>
#include <set>

#include "tests/storage/engine/test_support.h"

namespace storage::testing {
namespace {

#ifdef BRIMVALE_ENGINE_SHORT_RUN
// A short-run build does half the operations.
constexpr int kOperations = 50000;
#else
constexpr int kOperations = 100000;
#endif
constexpr int kKeys = 3;
// Indexed by key number; slot 0 is unused so that k indexes directly. 62, 20 and 8 are the
// declared key lengths.
constexpr int kKeyLength[kKeys + 1] = {0, 62, 20, 8};

// The model's copy of the engine's current position for one key. Unset matches a cleared position,
// from which a forward step gives the first entry and a backward step the last.
struct Cursor {
  bool set = false;  // false: before the first and after the last entry
  std::string key;
  int32_t ref = 0;
};

class DifferentialTest : public EngineTest {
 protected:
  std::string Name() const { return dir_.File("DIFF"); }
  std::mt19937 rng_{20260101};
  std::multiset<IndexEntry> model_[kKeys + 1];
  // Picking at random and removing by swapping with the last element keeps both operations
  // constant-time; the multiset alone cannot pick at random cheaply.
  std::vector<IndexEntry> pool_[kKeys + 1];  // the same entries, for picking one at random
  Cursor cursor_[kKeys + 1];
  IsamFileBlockPtr fb_ = nullptr;

  int Random(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  // Key 3 takes only cat0 to cat4, so it has heavy duplicates. Key 2 has 0 to 20 bytes from an
  // alphabet that includes NUL, 0xE9 and space, so it can be empty. Key 1 is padded or cut to 7 to
  // 62 bytes, so "recipe 2999" cut to 7 becomes "recipe ", and many such keys collide.
  std::string RandomKey(int k) {
    static const char alphabet[] = {'a', 'b', 'B', ' ', '\xE9', '\0', 'z'};
    if (k == 3) return std::string("cat") + char('0' + Random(5));
    if (k == 2) {
      std::string s(size_t(Random(kKeyLength[2] + 1)), ' ');
      for (char& c : s) c = alphabet[Random(int(sizeof alphabet))];
      return s;
    }
    std::string s = "recipe " + std::to_string(Random(3000));
    s.resize(size_t(7 + Random(kKeyLength[1] - 7 + 1)), ' ');
    return s;
  }

  // A fresh open has no current position, so every model cursor is reset with it.
  void Open() {
    BTOpenFileBlock(fb_, Name(), false, false, false, true);
    ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
    for (auto& c : cursor_) c = Cursor{};
  }

  // The checker reads closed files, so the fileblock is closed, each index's entry list is
  // compared with the model in order, and then the fileblock is reopened.
  void CheckFiles() {
    BTCloseFileBlock(fb_);
    ASSERT_EQ(IsamStatus.Ok, 1);
    for (int k = 1; k <= kKeys; ++k) {
      std::vector<IndexEntry> entries;
      ASSERT_EQ(CheckIndex(Name() + ".RWZ", Name() + ".IX", k, &entries), "") << "key " << k;
      ASSERT_TRUE(std::equal(entries.begin(), entries.end(), model_[k].begin(), model_[k].end()))
          << "key " << k;
    }
    Open();
  }

  // References run from 1 to 40000. All three indexes allow duplicates, so only an exact
  // key-and-reference pair already in the model is refused (10230), and it stays out of the model.
  void Add(int k) {
    const IndexEntry e{RandomKey(k), 1 + Random(40000)};
    BTAddKey(fb_, k, e.ref, e.key);
    if (model_[k].count(e)) {
      ASSERT_EQ(IsamStatus.Error, 10230);
      return;
    }
    ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
    model_[k].insert(e);
    pool_[k].push_back(e);
  }

  void Delete(int k) {
    // In one delete of five, or whenever the pool is empty, the delete uses reference 40001, which
    // no add ever uses, and must fail with 10220.
    if (pool_[k].empty() || Random(5) == 0) {
      const IndexEntry e{RandomKey(k), 40001};
      BTDeleteKey(fb_, k, e.ref, e.key);
      ASSERT_EQ(IsamStatus.Error, 10220);
      return;
    }
    const size_t i = size_t(Random(int(pool_[k].size())));
    const IndexEntry e = pool_[k][i];
    pool_[k][i] = pool_[k].back();
    pool_[k].pop_back();
    model_[k].erase(e);
    BTDeleteKey(fb_, k, e.ref, e.key);
    ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
  }

  void SetCursor(int k, std::multiset<IndexEntry>::iterator it) {
    cursor_[k] = it == model_[k].end() ? Cursor{} : Cursor{true, it->key, it->ref};
  }

  // Two lookups of three use a key that exists. The model cursor moves to the first entry at or
  // above the key whether or not the find succeeds, as the steps that follow expect of the engine.
  void Find(int k) {
    const std::string key = (pool_[k].empty() || Random(3) == 0) ? RandomKey(k)
                                                                 : pool_[k][size_t(Random(int(pool_[k].size())))].key;
    int32_t ref = -5;
    BTFindKey(fb_, k, ref, key);
    auto it = model_[k].lower_bound({key, INT32_MIN});
    SetCursor(k, it);
    if (it != model_[k].end() && it->key == key) {
      ASSERT_EQ(IsamStatus.Ok, 1);
      ASSERT_EQ(ref, it->ref);
    } else {
      ASSERT_EQ(IsamStatus.Error, 10200);
    }
  }

  void Search(int k) {
    std::string key = RandomKey(k);
    int32_t ref = 0;
    BTSearchKey(fb_, k, ref, key);
    auto it = model_[k].lower_bound({key, INT32_MIN});
    SetCursor(k, it);
    if (it == model_[k].end()) {
      ASSERT_EQ(IsamStatus.Error, 10210);
      return;
    }
    ASSERT_EQ(IsamStatus.Ok, 1);
    ASSERT_EQ(key, it->key);
    ASSERT_EQ(ref, it->ref);
  }

  // A forward step expects the first entry strictly after the cursor (upper_bound); a backward
  // step expects the last entry before it. At either end the cursor becomes unset, which matches
  // the engine's wrap after 10250 or 10260.
  void Step(int k, bool forward) {
    Cursor& c = cursor_[k];
    std::multiset<IndexEntry>::iterator expected;
    if (forward) {
      expected = c.set ? model_[k].upper_bound({c.key, c.ref}) : model_[k].begin();
    } else {
      auto it = c.set ? model_[k].lower_bound({c.key, c.ref}) : model_[k].end();
      expected = it == model_[k].begin() ? model_[k].end() : std::prev(it);
    }
    int32_t ref = c.ref;
    std::string key = c.key;
    if (forward) BTNextKey(fb_, k, ref, key);
    else BTPrevKey(fb_, k, ref, key);
    SetCursor(k, expected);
    if (expected == model_[k].end()) {
      ASSERT_EQ(IsamStatus.Error, forward ? 10250 : 10260);
      return;
    }
    ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
    ASSERT_EQ(key, expected->key);
    ASSERT_EQ(ref, expected->ref);
  }
};

TEST_F(DifferentialTest, RandomOperationsAgreeWithAMultiset) {
  IsamKeyDescrArr keys{};
  // All three indexes allow duplicates; records are 64 bytes long.
  for (int k = 1; k <= kKeys; ++k) keys[k - 1] = {uint8_t(kKeyLength[k]), true};
  BTCreateFileBlock(Name(), 64, kKeys, keys);
  ASSERT_EQ(IsamStatus.Ok, 1);
  Open();
  for (int op = 1; op <= kOperations; ++op) {
    const int k = 1 + Random(kKeys);
    const int what = Random(100);
    // Grow for the first half, then shrink a little faster than growing.
    const int addShare = op < kOperations / 2 ? 50 : 33;
    // Of every 100 draws, the first half adds 50 and deletes 20, so it grows; the second half adds
    // 33 and deletes 37, so it shrinks. The rest are 8 finds, 5 searches and runs of 1 to 6 steps,
    // forward when the draw is below 92.
    if (what < addShare) Add(k);
    else if (what < 70) Delete(k);
    else if (what < 78) Find(k);
    else if (what < 83) Search(k);
    else for (int n = 1 + Random(6); n > 0; --n) Step(k, what < 92);
    // The assertions in the helpers only return from the helper, so the loop checks for a fatal
    // failure itself and reports the operation number.
    if (HasFatalFailure()) {
      ADD_FAILURE() << "at operation " << op;
      return;
    }
    if (op % 10000 == 0 || op == kOperations) {
      // Every 10000 operations and at the end, the used-key counts are compared with the model
      // before the full file check.
      for (int key = 1; key <= kKeys; ++key) ASSERT_EQ(BTUsedKeys(fb_, key), int32_t(model_[key].size()));
      CheckFiles();
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_GT(model_[1].size(), 1000u) << "the trees grew past a few levels";
}

}  // namespace
}  // namespace storage::testing
