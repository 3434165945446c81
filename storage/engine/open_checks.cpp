// What an open can check of a fileblock without walking its records (layouts in isam.h):
// whether a data file begins with a header at all, the head of the data file's free chain
// (the rest is checked as adds take its slots, in slots.cpp), whether the index was written with
// the data file as it is, the shape of a key's tree near its root, and the entry
// counts of the key headers, read without opening a fileblock that may be damaged. And,
// for a rebuild, the references the index really lists: its pages walked from each root,
// since a process that dies leaves the headers' counts as they were at the last write of
// the header while the pages were written with their changes.
#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "storage/engine/internal.h"

namespace storage {

using namespace engine_detail;

namespace {

constexpr int32_t kPageHeaderSize = 6;  // item count and leftmost child

// Reads the key headers of an index file in turn, each at the end of the pages before it.
std::vector<int32_t> ReadKeyCounts(IsamFileRec& index, int keys) {
  std::vector<int32_t> counts;
  uint64_t offset = 0;
  for (int k = 1; k <= keys; ++k) {
    uint8_t h[kKeyHeaderSize];
    if (!ReadAt(index, offset, h, sizeof h)) break;
    const int32_t pageSize = GetI32(h + 12);
    if (pageSize <= kPageHeaderSize || pageSize > PageSizeFor(kIsamMaxKeyLength)) break;
    counts.push_back(GetI32(h + 22));
    offset += uint32_t(pageSize);
  }
  return counts;
}

// What a key header says of where the key's pages are.
struct KeyPages {
  uint64_t offset = 0;       // O(k): where the key's page stands within each block
  int32_t pageSize = 0;      // P(k)
  int32_t highestPage = 0;   // pages 1..highest exist
  int32_t root = 0;          // 0: the key is empty
  int32_t itemsPerPage = 0;  // items a page holds at most
};

// The key headers of keys 1..`keys`; fewer when one cannot be read or makes no sense.
std::vector<KeyPages> ReadKeyPages(IsamFileRec& index, int keys) {
  std::vector<KeyPages> found;
  uint64_t offset = 0;
  for (int k = 1; k <= keys; ++k) {
    uint8_t h[kKeyHeaderSize];
    if (!ReadAt(index, offset, h, sizeof h)) break;
    KeyPages key{offset, GetI32(h + 12), GetI32(h + 8), GetI32(h + 16), GetU16(h + 26)};
    if (key.itemsPerPage == 0) key.itemsPerPage = kIsamItemsPerPage;
    if (key.pageSize <= kPageHeaderSize || key.pageSize > PageSizeFor(kIsamMaxKeyLength) ||
        (key.pageSize - kPageHeaderSize) % key.itemsPerPage != 0)
      break;
    found.push_back(key);
    offset += uint32_t(key.pageSize);
  }
  return found;
}

// The references key `key` lists, its pages walked from the root; false when a page
// lies outside the file, holds an impossible item count or is met twice.
bool WalkKeyPages(IsamFileRec& index, const KeyPages& key, uint64_t blockSize, std::vector<int32_t>& refs) {
  refs.clear();
  if (key.root == 0) return true;
  const uint32_t itemSize = uint32_t((key.pageSize - kPageHeaderSize) / key.itemsPerPage);
  std::vector<uint8_t> page(size_t(key.pageSize));
  std::vector<int32_t> pending{key.root};
  std::unordered_set<int32_t> seen;
  while (!pending.empty()) {
    const int32_t p = pending.back();
    pending.pop_back();
    if (p < 1 || p > key.highestPage || !seen.insert(p).second) return false;
    if (!ReadAt(index, uint64_t(uint32_t(p)) * blockSize + key.offset, page.data(), uint32_t(page.size())))
      return false;
    const uint16_t count = GetU16(page.data());
    if (count < 1 || count > key.itemsPerPage) return false;
    if (const int32_t left = GetI32(page.data() + 2); left != 0) pending.push_back(left);
    for (uint16_t i = 0; i < count; ++i) {
      const uint8_t* item = page.data() + kPageHeaderSize + size_t(i) * itemSize;
      refs.push_back(GetI32(item));
      if (const int32_t right = GetI32(item + 4); right != 0) pending.push_back(right);
    }
  }
  return true;
}

// How many levels the path from `root` down its first (or last) children passes; 0 when
// a page cannot be read or the path is deeper than a tree can be.
int EdgeDepth(IsamFileBlock* fb, int keyNr, const Page& root, bool last) {
  int depth = 1;
  for (int32_t child = last ? root.ChildOf(root.Count) : root.Left; child != 0; ++depth) {
    if (depth >= kPathLevels) return 0;
    const Page* p = PoolFetch(fb, keyNr, child);
    if (!p) return 0;
    child = last ? p->ChildOf(p->Count) : p->Left;
  }
  return depth;
}

// See BTCheckIndexShape; false with the status set when a page could not be read.
bool ShapeSound(IsamFileBlock* fb, int keyNr) {
  const IsamKeyDesc& d = fb->Keys[keyNr];
  if (d.RootPage == 0) return d.KeysStored == 0;
  const Page* fetched = PoolFetch(fb, keyNr, d.RootPage);
  if (!fetched) return false;
  const auto root = std::make_unique<Page>(*fetched);  // the pool may reuse its buffer
  if (root->Left == 0) return root->Count == d.KeysStored;
  const int depth = EdgeDepth(fb, keyNr, *root, false);
  if (depth == 0 || depth != EdgeDepth(fb, keyNr, *root, true)) return false;
  // Below a root of two levels lie all the leaves, few enough to read at every open; in a
  // deeper tree the pages under the root are not leaves, and the walks check the leaves.
  constexpr int kTwoLevels = 2;
  if (depth > kTwoLevels) return root->Count < d.KeysStored;
  const bool dups = d.AllowDups != 0;
  int64_t entries = root->Count;
  for (int i = 0; i <= root->Count; ++i) {
    const Page* child = PoolFetch(fb, keyNr, root->ChildOf(i));
    if (!child || child->Left != 0) return false;
    if (i > 0 && !InKeyOrder(root->Items[i - 1], child->Items[0], dups)) return false;
    if (i < root->Count && !InKeyOrder(child->Items[child->Count - 1], root->Items[i], dups))
      return false;
    entries += child->Count;
  }
  return entries == d.KeysStored;
}

}  // namespace

std::optional<std::vector<int32_t>> BTListedReferences(const std::string& name, int keys) {
  std::vector<std::vector<int32_t>> walked;
  if (IsamEnter(NoFileBlock(), 0)) {
    IsamFileRec index{-1, NamesOf(name).index};
    if (OsOpen(index, true, false)) {
      const std::vector<KeyPages> pages = ReadKeyPages(index, keys);
      uint64_t blockSize = 0;
      for (const KeyPages& key : pages) blockSize += uint32_t(key.pageSize);
      if (int(pages.size()) == keys)
        for (const KeyPages& key : pages) {
          std::vector<int32_t> refs;
          if (!WalkKeyPages(index, key, blockSize, refs)) continue;
          std::sort(refs.begin(), refs.end());
          refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
          walked.push_back(std::move(refs));
        }
    }
    CloseQuietly(index);
  }
  IsamClearStatus();
  if (walked.empty()) return std::nullopt;
  if (walked.size() == 1) return walked.front();
  // A reference at least two keys list: every record has its entry in each key that
  // takes all records, while one damaged key's stray entries stand in that key alone.
  std::vector<int32_t> all;
  for (const std::vector<int32_t>& refs : walked) all.insert(all.end(), refs.begin(), refs.end());
  std::sort(all.begin(), all.end());
  std::vector<int32_t> listed;
  for (size_t i = 0; i + 1 < all.size(); ++i)
    if (all[i] == all[i + 1] && (listed.empty() || listed.back() != all[i])) listed.push_back(all[i]);
  return listed;
}

void BTCheckIndexShape(IsamFileBlockPtr fb, int keyNr) {
  if (IsamEnter(fb, uint16_t(kCheckKey | kCheckReads | keyNr)) && !ShapeSound(fb, keyNr) &&
      IsamStatus.Ok)
    MarkDefective(fb);
  IsamLeave(fb);
}

void BTCheckFreeChainHead(IsamFileBlockPtr fb) {
  if (IsamEnter(fb, kCheckReads) && fb->Keys[0].FirstFree != -1) {
    uint8_t link[4];
    if (ReadAt(fb->DataFile, SlotPosition(fb, 0, fb->Keys[0].FirstFree), link, sizeof link) &&
        GetI32(link) == 0)
      MarkDefective(fb);
  }
  IsamLeave(fb);
}

bool BTIndexMatchesData(IsamFileBlockPtr fb) {
  bool matches = false;
  if (IsamEnter(fb, 0)) matches = !fb->IndexGenerationDiffers;
  IsamLeave(fb);
  return matches;
}

bool BTIsDataHeader(const uint8_t* bytes, size_t size) {
  constexpr size_t kSlotSizeField = 12, kKeyCountField = 16, kStateByte = 20;
  if (size < size_t(kDataHeaderSize)) return false;
  const auto zero = [](uint8_t b) { return b == 0; };
  const int32_t slotSize = GetI32(bytes + kSlotSizeField);
  // Every slot holds the header: a smaller slot size (a file of zeros) was never written here.
  if (slotSize < kDataHeaderSize || !std::all_of(bytes + kKeyCountField + 1, bytes + kStateByte, zero) ||
      bytes[kStateByte] > 1)
    return false;
  const uint8_t* end = bytes + size;
  if (slotSize < kDataHeaderWithGeneration || size < size_t(kDataHeaderWithGeneration))
    return std::all_of(bytes + kDataHeaderSize, end, zero);
  return std::all_of(bytes + kDataHeaderSize, bytes + kDataGenerationOffset, zero) &&
         std::all_of(bytes + kDataHeaderWithGeneration, end, zero);
}

std::vector<int32_t> BTStoredKeyCounts(const std::string& name, int keys) {
  std::vector<int32_t> counts;
  if (IsamEnter(NoFileBlock(), 0)) {
    IsamFileRec index{-1, NamesOf(name).index};
    if (OsOpen(index, true, false)) counts = ReadKeyCounts(index, keys);
    CloseQuietly(index);
  }
  IsamClearStatus();
  return counts;
}

}  // namespace storage
