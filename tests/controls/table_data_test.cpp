// The data table's storage: the sparse array (checked against std::map over random
// operations up to the last index), the row settings, the invalid-cell array and the
// selection list.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>

#include "controls/sparse_array.h"
#include "controls/table_entry_array.h"
#include "controls/table_rows.h"
#include "controls/table_selection.h"

namespace controls {
namespace {

// Turns a counter into a distinct pointer to store; the counters used start at 1, so no stored
// value is null.
void* P(intptr_t v) { return reinterpret_cast<void*>(v); }

// The map after an insert or delete at `index`: keys at and above it move by `by`.
void Shift(std::map<int32_t, void*>& m, int32_t index, int by) {
  // Models the array after an insert (by = 1) or a delete (by = -1); for a delete the key at index
  // is dropped, so keys {3, 5} deleted at 3 become {4}.
  std::map<int32_t, void*> out;
  for (auto [k, v] : m) {
    if (k < index) out[k] = v;
    else if (by < 0 && k == index) continue;
    else out[k + by] = v;
  }
  m = std::move(out);
}

void ExpectSame(const TOvcSparseArray& a, const std::map<int32_t, void*>& m, std::mt19937& rng) {
  ASSERT_EQ(a.ActiveCount(), static_cast<int32_t>(m.size()));
  // Count is one past the highest stored index, and 0 when nothing is stored.
  ASSERT_EQ(a.Count(), m.empty() ? 0 : m.rbegin()->first + 1);
  for (auto [k, v] : m) ASSERT_EQ(a.Items(k), v) << k;
  std::uniform_int_distribution<int32_t> any(0, TOvcSparseArray::kMaxItems - 1);
  // Fifty random probes also check that indices never stored read as null.
  for (int i = 0; i < 50; ++i) {
    const int32_t k = any(rng);
    auto it = m.find(k);
    ASSERT_EQ(a.Items(k), it == m.end() ? nullptr : it->second) << k;
  }
  std::vector<int32_t> seen;
  // ForAll must visit exactly the stored items.
  a.ForAll([&](int32_t i, void*) { return seen.push_back(i), true; }, false);
  ASSERT_EQ(seen.size(), m.size());
}

TEST(SparseArray, MatchesAMapOverRandomOperations) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    std::mt19937 rng(seed);
    TOvcSparseArray a;
    std::map<int32_t, void*> m;
    // Some runs work near the last index, some spread over the whole range.
    const int32_t lo = seed % 2 ? 0 : TOvcSparseArray::kMaxItems - 2000;
    std::uniform_int_distribution<int32_t> idx(lo, TOvcSparseArray::kMaxItems - 1);
    std::uniform_int_distribution<int> op(0, 9);
    intptr_t next = 1;
    for (int step = 0; step < 3000; ++step) {
      const int32_t i = idx(rng);
      switch (op(rng)) {
        case 0: case 1: case 2: case 3:
          a.Put(i, P(next));
          m[i] = P(next++);
          break;
        case 4:
          // Putting null clears an item, like erasing it from the map.
          a.Put(i, nullptr);
          m.erase(i);
          break;
        case 5: case 6:
          // At full Count an insert throws ESAEAtMaxSize and the model is left untouched.
          if (a.Count() >= TOvcSparseArray::kMaxItems) {
            EXPECT_THROW(a.Insert(i, P(next)), ESAEAtMaxSize);
            break;
          }
          a.Insert(i, P(next));
          Shift(m, i, 1);
          m[i] = P(next++);
          break;
        case 7: case 8:
          a.Delete(i);
          Shift(m, i, -1);
          break;
        default: {
          const int32_t j = idx(rng);
          a.Exchange(i, j);
          // An absent side of the exchange moves across as empty.
          void* x = m.count(i) ? m[i] : nullptr;
          void* y = m.count(j) ? m[j] : nullptr;
          m.erase(i), m.erase(j);
          if (y) m[i] = y;
          if (x) m[j] = x;
        }
      }
      if (step % 250 == 0) ExpectSame(a, m, rng);
    }
    ExpectSame(a, m, rng);
  }
}

TEST(SparseArray, EdgeCases) {
  TOvcSparseArray a;
  a.Put(5, P(1));
  // Clearing the only item frees its page, so PageCount and Count return to 0.
  a.Put(5, nullptr);
  EXPECT_EQ(a.PageCount(), 0);
  EXPECT_EQ(a.Count(), 0);
  for (int i = 0; i < 32; ++i) a.Put(i, P(i + 1));
  // Inserting at 31 pushes the old item 31 to 32, so the items now span two pages.
  a.Insert(31, P(99));
  EXPECT_EQ(a.Items(31), P(99));
  EXPECT_EQ(a.Items(32), P(32));
  EXPECT_EQ(a.PageCount(), 2);
  TOvcSparseArray d;
  d.Put(0, P(1));
  d.Put(32, P(2));
  d.Delete(0);
  // Deleting index 0 moves the item at 32 down to 31, and Count follows it to 32.
  EXPECT_EQ(d.Items(31), P(2));
  EXPECT_EQ(d.Count(), 32);
  // An item that crosses into a page holding nothing yet is kept.
  TOvcSparseArray g;
  g.Put(64, P(7));
  g.Delete(10);
  EXPECT_EQ(g.Items(63), P(7));
  // kMaxItems itself and -1 both lie outside the index range.
  EXPECT_THROW(g.Put(TOvcSparseArray::kMaxItems, P(1)), ESAEOutOfBounds);
  EXPECT_THROW(g.Items(-1), ESAEOutOfBounds);
  // ForAll returns -1 when the callback never stops it, and otherwise the index where the callback
  // returned false, here 63.
  EXPECT_EQ(g.ForAll([](int32_t, void*) { return true; }, true), -1);
  EXPECT_EQ(g.ForAll([](int32_t i, void*) { return i != 63; }, false), 63);
}

// One item in every page: all 10,000 pages of the index range fit the directory.
TEST(SparseArray, HoldsEveryPageTheIndexRangeNeeds) {
  TOvcSparseArray a;
  for (int32_t i = 0; i < TOvcSparseArray::kMaxItems; i += TOvcSparseArray::kSlotsPerPage) a.Put(i, P(i + 1));
  EXPECT_EQ(a.PageCount(), 10000);
  EXPECT_EQ(a.Items(TOvcSparseArray::kMaxItems - 32), P(TOvcSparseArray::kMaxItems - 31));
  a.Put(TOvcSparseArray::kMaxItems - 1, P(5));
  // Storing at the last index makes Count equal kMaxItems, so any insert must throw.
  EXPECT_THROW(a.Insert(0, P(1)), ESAEAtMaxSize);
  EXPECT_EQ(a.Count(), TOvcSparseArray::kMaxItems);
}

TEST(TableRows, RecordsOnlyForSpecialRows) {
  TOvcTableRows rows;
  std::vector<TOvcTblActions> actions;
  rows.OnChange = [&](int32_t, int32_t, TOvcTblActions a) { actions.push_back(a); };
  rows.SetLimit(20);
  // A row given the default height that is not hidden gets no record.
  rows.SetRow(7, rows.DefaultHeight(), false);
  EXPECT_FALSE(rows.RowIsSpecial(7));
  rows.SetRow(7, 0, true);
  EXPECT_TRUE(rows.RowIsSpecial(7));
  EXPECT_TRUE(rows.Hidden(7));
  EXPECT_EQ(rows.Height(7), 30);
  rows.SetRow(3, 18, false);
  rows.SetDefaultHeight(18);
  EXPECT_EQ(rows.Height(3), 18);
  // Scaling by 2/1 doubles the default and the recorded height: 18 becomes 36.
  rows.ChangeScale(2, 1);
  EXPECT_EQ(rows.DefaultHeight(), 36);
  EXPECT_EQ(rows.Height(3), 36);
  // Row 20 equals the limit of 20 and is out of range, as is a negative row.
  EXPECT_THROW(rows.Height(20), EOvcTable);
  EXPECT_THROW(rows.SetRow(-1, 5, false), EOvcTable);
  rows.SetLimit(0);
  // A limit of 0 is raised to 1.
  EXPECT_EQ(rows.Limit(), 1);
  EXPECT_EQ(actions.back(), TOvcTblActions::taGeneral);
}

TEST(CellArray, SortedWithoutDuplicates) {
  TOvcCellArray a;
  // Cells are kept sorted by row and then column, and the repeated (3, 4) is ignored, leaving
  // three cells.
  a.AddCell(3, 4);
  a.AddCell(3, 4);
  a.AddCell(1, 9);
  a.AddCell(3, 1);
  ASSERT_EQ(a.Count(), 3);
  EXPECT_EQ(a.GetCell(0), (TOvcCellNum{1, 9}));
  EXPECT_EQ(a.GetCell(2), (TOvcCellNum{3, 4}));
  // An index past the end gives the cell {0, 0}.
  EXPECT_EQ(a.GetCell(7), (TOvcCellNum{0, 0}));
  EXPECT_TRUE(a.DeleteCell(1, 9));
  // Deleting succeeds only while the cell is present.
  EXPECT_FALSE(a.DeleteCell(1, 9));
  TOvcCellArray b;
  b.AddCell(3, 4);
  b.AddCell(0, 0);
  a.Merge(b);
  // Merging skips the duplicate (3, 4) and adds (0, 0), giving {0,0}, {3,1}, {3,4}.
  EXPECT_EQ(a.Count(), 3);
  EXPECT_EQ(a.Capacity() % TOvcCellArray::kGrowBy, 0);
  TOvcCellArray whole;
  whole.MarkAll();
  EXPECT_FALSE(whole.IsEmpty());
}

TEST(SelectionList, RangesMergeSplitAndPend) {
  TOvcSelectionList s(3, 100);
  s.SelectRange(1, 2, 1, 4);
  // The adjacent ranges 2-4 and 5-7 merge into one range 2-7.
  s.SelectRange(1, 5, 1, 7);
  ASSERT_EQ(s.RangesOf(1).size(), 1u);
  EXPECT_EQ(s.RangesOf(1)[0].First, 2);
  EXPECT_EQ(s.RangesOf(1)[0].Last, 7);
  // Deselecting 5 splits the range into 2-4 and 6-7.
  s.DeselectRange(1, 5, 1, 5);
  ASSERT_EQ(s.RangesOf(1).size(), 2u);
  EXPECT_EQ(s.RangesOf(1)[1].First, 6);
  s.StartAt(3, 1, true);
  s.ExtendTo(6, 1, false);
  // While the extension is pending, 3 to 6 read as unselected, while 2 outside it keeps its
  // selection.
  EXPECT_FALSE(s.IsSelected(3, 1));
  EXPECT_FALSE(s.IsSelected(6, 1));
  EXPECT_TRUE(s.IsSelected(2, 1));
  s.ExtendTo(3, 1, false);  // back on the anchor
  EXPECT_FALSE(s.Pending());
  s.SelectAll();
  EXPECT_TRUE(s.IsSelected(99, 2));
  int ranges = 0;
  s.Iterate([&](int32_t, int32_t, int32_t) { return ++ranges, true; });
  // After SelectAll, Iterate reports three ranges, matching the first constructor argument.
  EXPECT_EQ(ranges, 3);
  s.StartAt(0, 0, false);
  EXPECT_FALSE(s.HasSelection());
  // StartAt with false clears the selection, and an index past the second constructor argument is
  // never selected.
  EXPECT_FALSE(s.IsSelected(200, 0));
}

}  // namespace
}  // namespace controls

namespace controls {
namespace {

TEST(TableEntryArray, ResizeKeepsValidEntriesAndMarksNewOnes) {
  TOvcEntryArray a;
  EXPECT_TRUE(a.Empty());
  a.Resize(3);
  for (std::uint16_t i = 0; i < 3; ++i) a.Set(i, {static_cast<std::uint8_t>(i), 1, 2, 3, 4, 5, 6, 7});
  a.Resize(5);
  EXPECT_EQ(a.Capacity(), 5);
  // Count includes only entries that were set, here 3 of the 5 slots; new slots hold
  // kUnsetEntryByte in every byte.
  EXPECT_EQ(a.Count(), 3);
  for (std::uint16_t i = 0; i < 3; ++i) EXPECT_EQ(a.At(i)[0], i);
  for (std::uint16_t i = 3; i < 5; ++i)
    for (std::uint8_t b : a.At(i)) EXPECT_EQ(b, kUnsetEntryByte);
  a.Resize(2);  // shrinking drops what no longer fits
  EXPECT_EQ(a.Count(), 2);
  EXPECT_EQ(a.At(1)[0], 1);
  // Writes past the capacity change nothing.
  a.Set(7, {9});  // beyond the capacity: ignored
  EXPECT_EQ(a.Count(), 2);
  a.Resize(0);
  EXPECT_TRUE(a.Empty());
  EXPECT_EQ(a.Capacity(), 0);
}

}  // namespace
}  // namespace controls
