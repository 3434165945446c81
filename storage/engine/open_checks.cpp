// What an open can check of a fileblock without walking it (layouts in isam.h): the head
// of the data file's free chain, the shape of a key's tree near its root, and the entry
// counts of the key headers, read without opening a fileblock that may be damaged.
#include <memory>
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
