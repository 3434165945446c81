// The browse list against a model (the sorted entries of key 1 with the range and the
// filter applied) under random movements, inserts, deletes and resizes, plus the cases
// of rebuilding, shrinking and scroll positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "storage/cookbook/browse_list.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "tests/storage/cookbook/store_test_support.h"

namespace storage::testing {
namespace {

// Builds a row as "name#reference" from the record in the buffer; the filter (when on)
// drops every reference divisible by 5.
class ModelOwner : public BrowseListOwner {
 public:
  // Returning 0 reports success. `useIt` is what drops the row.
  int32_t FilterRow(RowRec& row, bool& useIt) override {
    ++filterCalls;
    useIt = row.Ref % 5 != 0;
    return 0;
  }
  int32_t BuildRow(RowRec& row) override {
    ++builds;
    TRecipeRec r;
    // A failed read or an unpackable record gives "?", which CheckPage then reports as a mismatch
    // against the model.
    if (row.ReadState != 0 || !UnpackRecipeRecord(buffer->data(), list->BytesRead(), r))
      row.Strings[0] = "?";
    else
      row.Strings[0] = r.RecipeName.str() + "#" + std::to_string(row.Ref);
    return 0;
  }
  void ReportError(int32_t result) override { errors.push_back(result); }
  TPackedRecipeRec* buffer = nullptr;
  TBrowseList* list = nullptr;
  int builds = 0, filterCalls = 0;
  std::vector<int32_t> errors;
};

// Model of one indexed recipe. Ordering by key and then by reference is the order the list is
// expected to show for key 1, so recipes with the same name stay apart.
struct Entry {
  std::string key;
  int32_t ref;
  std::string name;
  bool operator<(const Entry& o) const { return key != o.key ? key < o.key : ref < o.ref; }
};

// Keeps `entries_` in step with the store: each insert and remove goes to both, and Visible
// applies the same filter and range the list was given.
class BrowseTest : public StoreTest {
 protected:
  void OpenBook(int recipes, std::mt19937& rng) {
    BTCreateFileBlock(Data("B.RWZ"), kCookbookRecordLength, kCookbookKeyCount, CookbookKeyTable());
    BTOpenFileBlock(CookbookFileBlock, Data("B.RWZ"), false, false, false, false);
    ASSERT_EQ(IsamStatus.Ok, 1);
    BTSetVariableRecBuffer(CookbookFileBlock);
    for (int i = 0; i < recipes; ++i) Insert(rng);
  }
  void OpenNamed(const std::vector<std::string>& names) {
    BTCreateFileBlock(Data("B.RWZ"), kCookbookRecordLength, kCookbookKeyCount, CookbookKeyTable());
    BTOpenFileBlock(CookbookFileBlock, Data("B.RWZ"), false, false, false, false);
    ASSERT_EQ(IsamStatus.Ok, 1);
    BTSetVariableRecBuffer(CookbookFileBlock);
    for (const std::string& n : names) InsertNamed(n);
  }
  void InsertNamed(const std::string& name) {
    CurRecipe = MakeRecipe(name, "C", "M", 1);
    int32_t ref = 0;
    ASSERT_TRUE(InsertRecipe(ref));
    // The model stores the same browser key the list reads for key 1, so keys compare equal in
    // CheckPage.
    entries_.insert({BuildBrowserKey(CurRecipe, 1), ref, name});
  }
  void Insert(std::mt19937& rng) { InsertNamed("Recipe " + std::to_string(100 + rng() % 900)); }
  void Remove(const Entry& e) {
    CurRecipe = MakeRecipe(e.name, "C", "M", 1);
    ASSERT_TRUE(RemoveRecipe(e.ref));
    entries_.erase(e);
  }
  // Builds a list over key 1 with `rows` allocated rows and no range. The owner gets the buffer
  // and the list so BuildRow can unpack the record just read.
  void MakeList(int rows) {
    list_ = TBrowseList::Init(&owner_, CookbookFileBlock, 1, rows, 1, "", "", PackedBuf.data(),
                              uint32_t(PackedBuf.size()), true);
    ASSERT_TRUE(list_);
    owner_.buffer = &PackedBuf;
    owner_.list = list_.get();
  }
  // The entries the list may show.
  std::vector<Entry> Visible() const {
    std::vector<Entry> out;
    for (const Entry& e : entries_) {
      if (filter_ && e.ref % 5 == 0) continue;
      // Only the key's first `low_.size()` characters are compared, so a key starting with the low
      // key is kept.
      if (!low_.empty() && e.key.substr(0, low_.size()) < low_) continue;
      // Compared on the prefix too, so a key longer than `high_` that starts with it stays in
      // range. Example: high "Recipe 6" keeps "Recipe 612…", because its first 8 characters equal
      // the bound.
      if (!high_.empty() && e.key.substr(0, high_.size()) > high_) continue;
      out.push_back(e);
    }
    return out;
  }
  // Index in `visible` of the page's first row; -1 for an empty page.
  int CheckPage(const std::vector<Entry>& visible, const std::string& what) {
    SCOPED_TRACE(what);
    const TBrowseList& l = *list_;
    EXPECT_GE(l.PageLength(), 1);
    EXPECT_LE(l.PageLength(), l.AllocatedRows());
    const int last = l.LastUsedRow();
    EXPECT_GE(l.CurRow(), 1);
    EXPECT_LE(l.CurRow(), std::max(last, 1));
    for (int i = 1; i <= l.PageLength(); ++i) {
      if (i <= last) {
        EXPECT_NE(l.Row(i).Ref, 0) << "row " << i << " is a hole";
      } else {
        EXPECT_EQ(l.Row(i).Ref, 0) << "row " << i;
        EXPECT_EQ(l.Row(i).Strings[0], "") << "row " << i;
      }
    }
    // Example: 5 visible entries and a 12-row page need exactly 5 used rows. 40 entries and 12
    // rows need all 12.
    EXPECT_EQ(last, std::min<int>(l.PageLength(), int(visible.size()))) << "the page is as full as it can be";
    if (last == 0) return -1;
    auto it = std::find_if(visible.begin(), visible.end(), [&](const Entry& e) {
      return e.key == l.Row(1).Key && e.ref == l.Row(1).Ref;
    });
    EXPECT_NE(it, visible.end()) << "row 1 is not a visible entry";
    if (it == visible.end()) return -1;
    const int start = int(it - visible.begin());
    for (int i = 1; i <= last; ++i) {
      const size_t at = size_t(start + i - 1);
      if (at >= visible.size()) {
        ADD_FAILURE() << "row " << i << " runs past the visible entries";
        break;
      }
      EXPECT_EQ(l.Row(i).Ref, visible[at].ref) << "row " << i;
      EXPECT_EQ(l.Row(i).Strings[0], visible[at].name + "#" + std::to_string(visible[at].ref)) << "row " << i;
    }
    return start;
  }

  ModelOwner owner_;
  std::unique_ptr<TBrowseList> list_;
  std::set<Entry> entries_;
  bool filter_ = false;
  std::string low_, high_;
};

TEST_F(BrowseTest, FollowsTheModelUnderRandomSteps) {
  // A fixed seed makes any failing step number repeatable.
  std::mt19937 rng(4242);
  OpenBook(180, rng);
  MakeList(12);
  bool changed = false;
  list_->First(changed);
  CheckPage(Visible(), "first");
  for (int step = 0; step < 2000; ++step) {
    const std::vector<Entry> before = Visible();
    const int startBefore = CheckPage(before, "before");
    const bool wasOk = list_->Succeeded();
    const int len = list_->PageLength();
    const int cur = list_->CurRow();
    // 15 operations. NextRow and PrevRow each take two values, so single-row moves come up twice
    // as often.
    const int op = int(rng() % 15);
    std::string what = "step " + std::to_string(step) + " op " + std::to_string(op);
    switch (op) {
      case 0: list_->First(changed); break;
      case 1: list_->Last(changed); break;
      case 2: case 3: list_->NextRow(changed); break;
      case 4: case 5: list_->PrevRow(changed); break;
      case 6: list_->NextPage(changed); break;
      case 7: list_->PrevPage(changed); break;
      case 8: {
        const std::string key = "Recipe " + std::to_string(100 + rng() % 900);
        // The target screen row is drawn from 1 to the page length.
        list_->GoTo(1, key, 0, 1 + int(rng() % unsigned(len)), len, changed);
        const std::vector<Entry> v = Visible();
        if (!v.empty()) {
          // Ref 0 sorts before every real reference with the same key, so this finds the first
          // visible entry whose key is at least `key`. Past the end, the list is expected to land
          // on the last entry.
          auto it = std::lower_bound(v.begin(), v.end(), Entry{key, 0, ""});
          const Entry& want = it == v.end() ? v.back() : *it;
          EXPECT_EQ(list_->CurrentRef(), want.ref) << what << " go to " << key;
        }
        break;
      }
      case 9: Insert(rng); list_->Refresh(changed); break;
      case 10: {
        if (entries_.empty()) break;
        auto it = entries_.begin();
        std::advance(it, rng() % entries_.size());
        Remove(*it);
        list_->Refresh(changed);
        break;
      }
      // Any length from 1 to the allocated rows, both growing and shrinking the page.
      case 11: list_->SetPageLength(1 + int(rng() % unsigned(list_->AllocatedRows())), changed); break;
      case 12:
        filter_ = !filter_;
        list_->SetFilterEnabled(filter_);
        list_->Refresh(changed);
        break;
      case 13:
        if (rng() % 2) {
          // Low bounds run from "Recipe 2" to "Recipe 4" and high bounds from "Recipe 5" to
          // "Recipe 8", so the range is never inverted.
          low_ = "Recipe " + std::to_string(2 + rng() % 3);
          high_ = "Recipe " + std::to_string(5 + rng() % 4);
        } else {
          low_.clear();
          high_.clear();
        }
        list_->SetRange(low_, high_);
        list_->First(changed);
        break;
      case 14: {
        // The highlight moves within the page; a refresh rebuilds around that record.
        const int row = 1 + int(rng() % unsigned(len));
        // On an empty page, row 1 still counts as a valid row.
        const bool inPage = row <= std::max(list_->LastUsedRow(), 1);
        const int32_t ref = list_->Row(row).Ref;
        const int32_t firstRef = list_->Row(1).Ref;
        EXPECT_EQ(list_->SetCurRow(row), inPage) << what;
        EXPECT_EQ(list_->CurRow(), inPage ? row : cur) << what;
        EXPECT_EQ(list_->Row(1).Ref, firstRef) << what << ": the page stays";
        list_->Refresh(changed);
        if (inPage && ref != 0) {
          EXPECT_EQ(list_->CurrentRef(), ref) << what;
        }
        break;
      }
    }
    const std::vector<Entry> after = Visible();
    const int start = CheckPage(after, what);
    // Stops at the first failing step so later steps do not pile up failures caused by it.
    if (HasFailure()) FAIL() << what;
    const int n = int(after.size());
    if (op == 0 && n > 0) {
      EXPECT_EQ(start, 0) << what;
    }
    if (op == 1 && n > 0) {
      EXPECT_EQ(list_->Row(list_->LastUsedRow()).Ref, after.back().ref) << what;
    }
    if (!wasOk || startBefore < 0) continue;  // a failed step refreshes first
    if (op == 2 || op == 3) {
      // NextRow scrolls one entry only if some entry lies below the page. Example: start 10,
      // length 12, 30 entries: 22 < 30, so the new start is 11.
      const bool more = startBefore + len < n;
      EXPECT_EQ(start, startBefore + (more ? 1 : 0)) << what;
      EXPECT_EQ(list_->CurRow(), cur) << what;
    }
    if (op == 4 || op == 5) {
      EXPECT_EQ(start, std::max(startBefore - 1, 0)) << what;
    }
    if (op == 6) {
      // Moves a whole page or only as far as the entries allow. Example: start 10, length 12, 25
      // entries: 3 remain, so the new start is 13.
      EXPECT_EQ(start, startBefore + std::min(len, std::max(n - (startBefore + len), 0))) << what;
    }
    if (op == 7) {
      // Never scrolls above the first entry.
      EXPECT_EQ(start, std::max(startBefore - len, 0)) << what;
    }
  }
  EXPECT_GT(owner_.filterCalls, 0);
  // Empty views and ranges report result 1, which this test treats as the only acceptable report.
  for (int32_t e : owner_.errors) EXPECT_EQ(e, 1) << "only 'nothing to show' was reported";
}

std::vector<std::string> Names(int n) {
  std::vector<std::string> out;
  // Names run "Dish A0" to "Dish A9", then "Dish B0" and on. Example: i = 25 gives "Dish C5".
  // Index order equals key order for up to 100 names.
  for (int i = 0; i < n; ++i) out.push_back("Dish " + std::string(1, char('A' + i / 10)) + char('0' + i % 10));
  return out;
}

TEST_F(BrowseTest, EmptyAndShortRanges) {
  OpenNamed(Names(6));
  MakeList(10);
  bool changed = false;
  // "Zzz" sorts after every "Dish" name, so nothing is in range. The 120-character high key checks
  // the length cut.
  list_->SetRange("Zzz", std::string(120, 'y'));
  EXPECT_EQ(list_->LowKey(), "Zzz");
  EXPECT_EQ(list_->HighKey(), std::string(100, 'y')) << "keys are cut to 100 characters";
  // First and Last on an empty range return 1.
  EXPECT_EQ(list_->First(changed), 1);
  EXPECT_EQ(list_->LastUsedRow(), 0);
  EXPECT_EQ(list_->Last(changed), 1);
  EXPECT_NE(list_->NextRow(changed), 0);
  EXPECT_EQ(list_->LastUsedRow(), 0);
  EXPECT_EQ(list_->CurRow(), 1);

  // Fewer rows than the page: all of them from row 1, also from the last record.
  list_->SetRange("", "");
  EXPECT_EQ(list_->Last(changed), 0);
  EXPECT_EQ(list_->LastUsedRow(), 6);
  EXPECT_EQ(list_->CurRow(), 6);
  EXPECT_EQ(list_->Row(1).Strings[0].substr(0, 7), "Dish A0");

  // The low key itself is in the range; so is a key that starts with the high key.
  list_->SetRange(BuildBrowserKey(MakeRecipe("Dish A2", "C", "M"), 1), "Dish A4");
  EXPECT_EQ(list_->First(changed), 0);
  EXPECT_EQ(list_->LastUsedRow(), 3);
  EXPECT_EQ(list_->Row(1).Strings[0].substr(0, 7), "Dish A2");
  EXPECT_EQ(list_->Row(3).Strings[0].substr(0, 7), "Dish A4");
}

TEST_F(BrowseTest, RefreshKeepsTheScreenRowWhereItCan) {
  OpenNamed(Names(30));
  MakeList(10);
  bool changed = false;
  // Current record on screen row 5 with only 2 records after it and more than 7 before.
  list_->GoTo(1, "Dish C7", 0, 5, 10, changed);
  ASSERT_EQ(list_->Row(list_->CurRow()).Strings[0].substr(0, 7), "Dish C7");
  EXPECT_EQ(list_->CurRow(), 8);
  EXPECT_EQ(list_->LastUsedRow(), 10);

  // Deleting the current record: the next one takes its row; at the end, the previous.
  list_->GoTo(1, "Dish B0", 0, 5, 10, changed);
  ASSERT_EQ(list_->CurRow(), 5);
  auto victim = std::find_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.name == "Dish B0"; });
  Remove(*victim);
  list_->Refresh(changed);
  EXPECT_EQ(list_->CurRow(), 5);
  EXPECT_EQ(list_->Row(5).Strings[0].substr(0, 7), "Dish B1");

  // With 29 entries left, Last shows C0 to C9, with C9 on row 10.
  list_->Last(changed);
  ASSERT_EQ(list_->Row(list_->CurRow()).Strings[0].substr(0, 7), "Dish C9");
  victim = std::find_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.name == "Dish C9"; });
  Remove(*victim);
  list_->Refresh(changed);
  // C8 becomes current after the deletion, and the page still fills all 10 rows.
  EXPECT_EQ(list_->Row(list_->CurRow()).Strings[0].substr(0, 7), "Dish C8");
  EXPECT_EQ(list_->LastUsedRow(), 10);

  // Rebuilding a page whose rows show the same text reports it unchanged.
  EXPECT_EQ(list_->RebuildPage(changed), 0);
  EXPECT_FALSE(changed);
}

TEST_F(BrowseTest, ShrinkingKeepsTheCurrentRecordOnTheLastRow) {
  OpenNamed(Names(30));
  MakeList(10);
  bool changed = false;
  list_->First(changed);
  // The page A0 to A9 shows A6 on row 7.
  list_->GoTo(1, "Dish A6", 0, 7, 10, changed);
  ASSERT_EQ(list_->CurRow(), 7);
  // Shrinking to 4 keeps A6 visible as the last row, so the page becomes A3 to A6.
  EXPECT_EQ(list_->SetPageLength(4, changed), 0);
  EXPECT_EQ(list_->PageLength(), 4);
  EXPECT_EQ(list_->CurRow(), 4);
  EXPECT_EQ(list_->Row(4).Strings[0].substr(0, 7), "Dish A6");
  EXPECT_EQ(list_->Row(1).Strings[0].substr(0, 7), "Dish A3");
  // Growing again reads the rows below.
  EXPECT_EQ(list_->SetPageLength(10, changed), 0);
  EXPECT_EQ(list_->LastUsedRow(), 10);
  EXPECT_EQ(list_->Row(10).Strings[0].substr(0, 7), "Dish B2");
  EXPECT_EQ(list_->Row(list_->CurRow()).Strings[0].substr(0, 7), "Dish A6");
}

TEST_F(BrowseTest, ReadsTheCurrentRecordAndWalksTheDataFile) {
  OpenNamed(Names(8));
  MakeList(5);
  bool changed = false, unchanged = false;
  // A page of 5 with A3 on screen row 2.
  list_->GoTo(1, "Dish A3", 0, 2, 5, changed);
  ASSERT_EQ(list_->ReadCurrentRecord(unchanged), 0);
  EXPECT_TRUE(unchanged);
  const int32_t ref = list_->CurrentRef();
  // The record changes under the row (its key stays): the copy built from it differs.
  TPackedRecipeRec packed;
  TRecipeRec other = MakeRecipe("Renamed", "C", "M", 1);
  other.IngCount = 1;
  PackRecipeRecord(other, packed);
  // The record is rewritten in place under the same reference. The index still holds A3's key, so
  // the row stays while the rebuilt copy differs.
  BTPutVariableRec(CookbookFileBlock, ref, packed.data(), uint16_t(StoredRecipeLength(other)));
  ASSERT_EQ(list_->ReadCurrentRecord(unchanged), 0);
  EXPECT_FALSE(unchanged);
  EXPECT_EQ(list_->Row(list_->CurRow()).Strings[0].substr(0, 7), "Dish A3") << "the row itself stays";

  // A record gone from under the row reads as "no such row"; being a read, not a
  // movement, it leaves the success flag and tells the owner nothing.
  ASSERT_TRUE(list_->SetCurRow(4));
  const auto gone = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const Entry& e) { return e.ref == list_->CurrentRef(); });
  ASSERT_NE(gone, entries_.end());
  Remove(*gone);
  const size_t reported = owner_.errors.size();
  EXPECT_EQ(list_->ReadCurrentRecord(unchanged), 1);
  EXPECT_FALSE(unchanged);
  EXPECT_TRUE(list_->Succeeded());
  EXPECT_EQ(owner_.errors.size(), reported);
  // Row 6 lies beyond the 5-row page.
  EXPECT_FALSE(list_->SetCurRow(6)) << "past the last used row";
  EXPECT_FALSE(list_->SetCurRow(0));
  EXPECT_EQ(list_->CurRow(), 4);

  // Key number 0 walks the data file in reference order, skipping continuation sections.
  list_->SetKeyNr(0);
  ASSERT_EQ(list_->First(changed), 0);
  EXPECT_EQ(list_->LastUsedRow(), 5);
  for (int i = 1; i < 5; ++i) EXPECT_LT(list_->Row(i).Ref, list_->Row(i + 1).Ref);
  ASSERT_EQ(list_->Last(changed), 0);
  std::set<int32_t> refs;
  for (const Entry& e : entries_) refs.insert(e.ref);
  EXPECT_EQ(list_->Row(5).Ref, *refs.rbegin());
}

TEST_F(BrowseTest, ScrollPositions) {
  OpenNamed({"Only"});
  MakeList(5);
  uint16_t pos = 99;
  // With a single record, any scale maps it to position 0.
  EXPECT_EQ(list_->KeyToScrollPos(BuildBrowserKey(MakeRecipe("Only", "C", "M"), 1), 1, 63, pos), 0);
  EXPECT_EQ(pos, 0);
  std::mt19937 rng(9);
  for (int i = 0; i < 400; ++i) Insert(rng);
  const std::vector<Entry> all(entries_.begin(), entries_.end());
  // The range excludes most of the records, yet positions 0 and 63 must still reach the first and
  // last of all entries.
  list_->SetRange("Recipe 5", "Recipe 6");  // the mapping ignores the range
  std::string key;
  int32_t ref = 0;
  ASSERT_EQ(list_->ScrollPosToKey(0, 63, key, ref), 0);
  EXPECT_EQ(ref, all.front().ref);
  ASSERT_EQ(list_->ScrollPosToKey(63, 63, key, ref), 0);
  EXPECT_EQ(ref, all.back().ref);
  int previous = -1;
  for (uint16_t p = 0; p <= 63; ++p) {
    ASSERT_EQ(list_->ScrollPosToKey(p, 63, key, ref), 0);
    auto it = std::find_if(all.begin(), all.end(), [&](const Entry& e) { return e.key == key && e.ref == ref; });
    ASSERT_NE(it, all.end()) << "position " << p;
    const int index = int(it - all.begin());
    // Positions must map to entries in non-decreasing order.
    EXPECT_GE(index, previous) << "position " << p;
    previous = index;
    ASSERT_EQ(list_->KeyToScrollPos(key, ref, 63, pos), 0);
    EXPECT_LE(pos, 63);
    // The round trip from position to key and back may drift by up to 8 of the 63 steps.
    EXPECT_LE(std::abs(int(pos) - int(p)), 8) << "position " << p;
  }
  // The last position must reach past three quarters of all entries, so the scale is not bunched
  // at the top.
  EXPECT_GT(previous, int(all.size()) * 3 / 4);
}

// An owner whose filter fails with the engine's status on its `failAt`-th call.
class FailingFilterOwner : public ModelOwner {
 public:
  // Every row is accepted. The failing call asks for a key number one past the key count, which
  // leaves an engine error in IsamStatus, and returns its class.
  int32_t FilterRow(RowRec&, bool& useIt) override {
    useIt = true;
    if (++calls != failAt) return 0;
    int32_t ref = 0;
    std::string key;
    BTNextKey(CookbookFileBlock, kCookbookKeyCount + 1, ref, key);  // no such key
    return IsamErrorClass();
  }
  void ReportError(int32_t result) override {
    ModelOwner::ReportError(result);
    // The engine status is captured at the moment of the report, so the test can tell whether
    // later record reads overwrote it.
    reportedEngineErrors.push_back(IsamStatus.Error);
  }
  int calls = 0, failAt = 0;
  std::vector<int32_t> reportedEngineErrors;
};

// A step that fails after adding rows still builds them, reading their records; the
// owner is told the failure with the engine status the failure left, not the reads'.
TEST_F(BrowseTest, AFailedStepReportsItsOwnEngineError) {
  OpenNamed(Names(12));
  FailingFilterOwner owner;
  list_ = TBrowseList::Init(&owner, CookbookFileBlock, 1, 4, 1, "", "", PackedBuf.data(), uint32_t(PackedBuf.size()),
                            true);
  ASSERT_TRUE(list_);
  owner.buffer = &PackedBuf;
  owner.list = list_.get();
  list_->SetFilterEnabled(true);
  bool changed = false;
  ASSERT_EQ(list_->First(changed), 0);
  for (const bool forward : {true, false}) {
    SCOPED_TRACE(forward ? "forward" : "backward");
    if (!forward) {
      ASSERT_EQ(list_->Last(changed), 0);
    }
    owner.errors.clear();
    owner.reportedEngineErrors.clear();
    // The third filter call of this step fails, after two rows have been added.
    owner.failAt = owner.calls + 3;
    int moved = 0;
    const int32_t result = forward ? list_->StepForward(4, moved, true, 0, changed)
                                   : list_->StepBackward(4, moved, true, 0, changed);
    // The step returns the failure value it passed to the owner, and the two rows added before it
    // count as moved.
    EXPECT_EQ(result, 4);
    EXPECT_EQ(moved, 2);
    EXPECT_EQ(owner.errors, std::vector<int32_t>{4});
    EXPECT_EQ(owner.reportedEngineErrors, std::vector<int32_t>{kIsamKeyNumberOutOfRange});
    // Forward from A0 to A3, two steps make row 4 show A5. Backward from the last page, A8 to B1,
    // two steps make row 1 show A6.
    EXPECT_EQ(list_->Row(forward ? 4 : 1).Strings[0].substr(0, 7), forward ? "Dish A5" : "Dish A6");
  }
}

// A read the list repeats is repeated only after a real conflict with another holder of
// the files: a failure of the lock and access class that no retry can cure (a read-only
// fileblock turns a failed read into 10397) comes back at once, without the waits.
TEST_F(BrowseTest, OnlyRealLockConflictsAreRetried) {
  OpenNamed(Names(4));
  BTCloseFileBlock(CookbookFileBlock);
  // The fileblock is opened again read-only, so a failed read ends with status 10397.
  BTOpenFileBlock(CookbookFileBlock, Data("B.RWZ"), true, false, false, false);
  ASSERT_EQ(IsamStatus.Ok, 1);
  BTSetVariableRecBuffer(CookbookFileBlock);
  MakeList(3);
  bool changed = false, unchanged = false;
  ASSERT_EQ(list_->First(changed), 0);
  struct Case {
    uint32_t osError;
    bool retried;
  } const cases[] = {{5, false}, {32, true}, {33, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.osError);
    FaultyOsFiles failing;
    failing.Arm(1, c.osError, true);
    // The failing OS file layer is installed only around the read and removed before the checks,
    // so the checks read the store normally.
    IsamSetOsFileApi(&failing);
    const uint32_t before = clock_.TickCount();
    // Every case reads as result 2, retried or not.
    EXPECT_EQ(list_->ReadCurrentRecord(unchanged), 2);
    IsamSetOsFileApi(nullptr);
    EXPECT_EQ(IsamStatus.Error, 10397);
    // Waiting between retries advances the test clock, and retries also show as more than two OS
    // calls.
    EXPECT_EQ(clock_.TickCount() != before, c.retried);
    EXPECT_EQ(failing.calls() > 2, c.retried);
  }
}

}  // namespace
}  // namespace storage::testing
