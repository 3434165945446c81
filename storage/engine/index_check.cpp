// Checking a fileblock that an open accepted: the data file's free-chain head and one
// walk over every page of every index, in key order (layouts in isam.h). Pages come
// through the page pool, which checks each page's own bounds as it reads it; the walk adds
// what no single page shows: order across pages, leaf depth, pages reached twice,
// references past the data file and the header's entry count.
#include <vector>

#include "storage/engine/internal.h"

namespace storage {

using namespace engine_detail;

namespace {

constexpr int32_t kPageHeaderSize = 6;  // item count and leftmost child

// The head of the data file's free chain is a free slot: its first four bytes link on
// (a record in use begins with four zero bytes).
bool FreeHeadIsFree(IsamFileBlock* fb) {
  const IsamKeyDesc& d = fb->Keys[0];
  if (d.FirstFree == -1) return true;
  uint8_t link[4];
  if (!ReadAt(fb->DataFile, SlotPosition(fb, 0, d.FirstFree), link, sizeof link)) return false;
  if (GetI32(link) != 0) return true;
  MarkDefective(fb);
  return false;
}

class IndexWalk {
 public:
  IndexWalk(IsamFileBlock* fb, int keyNr, const IsamEntryVisitor& visit)
      : fb_(fb), keyNr_(keyNr), d_(fb->Keys[keyNr]), visit_(visit),
        reached_(size_t(d_.HighestSlot) + 1, false) {}

  bool Run() {
    if (d_.RootPage == 0) return d_.KeysStored == 0 || Defect();
    return Walk(d_.RootPage, 1) && (entries_ == d_.KeysStored || Defect());
  }

 private:
  bool Defect() {
    MarkDefective(fb_);
    return false;
  }

  bool Walk(int32_t pageNr, int depth) {
    if (depth > kPathLevels || pageNr < 1 || pageNr > d_.HighestSlot || reached_[size_t(pageNr)])
      return Defect();
    reached_[size_t(pageNr)] = true;
    const Page* p = PoolFetch(fb_, keyNr_, pageNr);
    if (p == nullptr) return false;
    if (p->Left == 0) return Leaf(*p, depth);
    // The pool's copy may go while the children are read.
    const Page branch = *p;
    for (int i = 0; i <= branch.Count; ++i) {
      if (!Walk(branch.ChildOf(i), depth + 1)) return false;
      if (i < branch.Count && !Entry(branch.Items[i])) return false;
    }
    return true;
  }

  bool Leaf(const Page& p, int depth) {
    if (leafDepth_ == 0) leafDepth_ = depth;
    if (depth != leafDepth_) return Defect();
    for (int i = 0; i < p.Count; ++i)
      if (!Entry(p.Items[i])) return false;
    return true;
  }

  // An entry follows the one before it in key order and names a slot of the data file.
  bool Entry(const KeyItem& item) {
    if (item.Ref < 1 || item.Ref > fb_->Keys[0].HighestSlot) return Defect();
    if (entries_ > 0) {
      const int c = CompareKeys(last_.Key, last_.Length, item.Key, item.Length);
      if (c > 0 || (c == 0 && (!d_.AllowDups || last_.Ref >= item.Ref))) return Defect();
    }
    last_ = item;
    ++entries_;
    return !visit_ || visit_(keyNr_, item.Ref) || Defect();
  }

  IsamFileBlock* fb_;
  const int keyNr_;
  const IsamKeyDesc& d_;
  const IsamEntryVisitor& visit_;
  std::vector<bool> reached_;
  int leafDepth_ = 0;
  int32_t entries_ = 0;
  KeyItem last_;
};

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

}  // namespace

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

void BTCheckFileBlock(IsamFileBlockPtr fb, const IsamEntryVisitor& visit) {
  if (IsamEnter(fb, kCheckReads) && FreeHeadIsFree(fb))
    for (int k = 1; k <= fb->NumberOfKeys; ++k)
      if (!IndexWalk(fb, k, visit).Run()) break;
  IsamLeave(fb);
}

}  // namespace storage
