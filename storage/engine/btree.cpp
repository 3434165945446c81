// B-tree indexes: searching, stepping, inserting with redistribution or split, deleting
// with borrowing or merge, emptying, and approximate key positions.
//
// Order: keys compare as unsigned bytes, a prefix first; with duplicates allowed, equal
// keys are ordered by reference and an entry is (key, reference). Pages hold m = 62
// items; every page but the root holds at least m/2 after each change. A walk from the
// root never goes deeper than 8 levels, so a damaged tree cannot loop.
#include <algorithm>

#include "storage/engine/internal.h"

namespace storage {

using namespace engine_detail;

namespace {

using PathLevel = IsamKeyDesc::PathLevel;

// A key to search for, insert or delete. Key points into the caller's bytes without copying them.
// Length is already clipped to kIsamMaxKeyLength. Ref decides order among equal keys only when the
// index allows duplicates.
struct Target {
  const uint8_t* Key;
  int Length;
  int32_t Ref;
};

// One walk down from the root. Levels[i] holds a page and the gap taken in it: 0 is the child left
// of every item, and k is the child after item k. On a hit, the last level holds the matching
// item's 1-based number instead. Depth never exceeds kPathLevels.
struct TreePath {
  PathLevel Levels[kPathLevels];
  int Depth = 0;
  bool Found = false;
  int FoundItem = 0;  // 1-based, valid when Found
};

// Check flags for IsamEnter: kCheckKey, the key number in the low bits when it lies in 1..255 (0
// otherwise), and the read or write check passed in `extra`.
uint16_t KeyChecks(int keyNr, uint16_t extra) {
  return uint16_t(kCheckKey | ((keyNr >= 1 && keyNr <= 255) ? keyNr : 0) | extra);
}

// Without duplicates, (key, 5) and (key, 9) compare equal and count as the same entry.
int Compare(const Target& t, const KeyItem& item, bool dups) {
  const int c = CompareKeys(t.Key, t.Length, item.Key, item.Length);
  if (c != 0 || !dups) return c;
  return t.Ref < item.Ref ? -1 : (t.Ref > item.Ref ? 1 : 0);
}

// The target aliases the string's buffer, so the string must outlive the target unchanged. A
// longer key is compared on its first kIsamMaxKeyLength bytes only.
Target MakeTarget(const std::string& key, int32_t ref) {
  return {reinterpret_cast<const uint8_t*>(key.data()),
          int(std::min<size_t>(key.size(), kIsamMaxKeyLength)), ref};
}

void ReturnItem(const KeyItem& item, int32_t& ref, std::string& key) {
  ref = item.Ref;
  key.assign(reinterpret_cast<const char*>(item.Key), item.Length);
}

// Binary search of one page: low - high > 1 means item m equals the target.
struct PageHit {
  // On a hit, one round moves both bounds past mid, leaving Low - High = 2. On a miss the loop
  // ends with Low = High + 1, and High (0..Count) is the number of items before the target.
  // Example: with items A, C, E and target D, mid 2 moves low to 3 and mid 3 moves high to 2, so
  // the walk enters ChildOf(2).
  int Low, High, Mid;
  bool Equal() const { return Low - High > 1; }
};

// An empty page skips the loop and gives High 0 and Mid 0, a miss before everything.
PageHit SearchPage(const Page& p, const Target& t, bool dups) {
  int low = 1, high = p.Count, mid = 0;
  while (high >= low) {
    mid = (low + high) / 2;
    const int c = Compare(t, p.Items[mid - 1], dups);
    if (c <= 0) high = mid - 1;
    if (c >= 0) low = mid + 1;
  }
  return {low, high, mid};
}

// A walk deeper than kPathLevels marks the fileblock defective instead of reading on.
bool Push(IsamFileBlock* fb, TreePath& path, int32_t page, int item) {
  if (path.Depth >= kPathLevels) {
    MarkDefective(fb);
    return false;
  }
  path.Levels[path.Depth++] = {page, uint8_t(item)};
  return true;
}

// Walks from the root towards the target, recording the whole path.
bool SearchTree(IsamFileBlock* fb, int keyNr, const Target& t, TreePath& path) {
  const IsamKeyDesc& d = fb->Keys[keyNr];
  path = TreePath{};
  int32_t page = d.RootPage;
  // Page 0 means no child, so the walk ends below a leaf. An empty index (RootPage 0) returns true
  // with Depth 0 and Found false.
  while (page != 0) {
    const Page* p = PoolFetch(fb, keyNr, page);
    if (!p) return false;
    const PageHit hit = SearchPage(*p, t, d.AllowDups);
    const int32_t child = p->ChildOf(hit.Equal() ? 0 : hit.High);
    if (hit.Equal()) {
      path.Found = true;
      path.FoundItem = hit.Mid;
      // The walk stops at the first page holding an equal item, which may be an inner page.
      return Push(fb, path, page, hit.Mid);
    }
    // A miss records the gap, which is later the 0-based index where an insert places the item in
    // the leaf.
    if (!Push(fb, path, page, hit.High)) return false;
    page = child;
  }
  return true;
}

// Makes the path the index's position; a miss sits just before the target's place.
void SetPosition(IsamKeyDesc& d, const TreePath& path) {
  // On a miss, a level with gap 0 lies before every item of its page, so the entry before the
  // target is the item of the nearest level above with a nonzero gap. Example: root gap 2 over
  // leaf gap 0 leaves depth 1, on root item 2. When every gap is 0, the depth becomes 0.
  int depth = path.Depth;
  if (!path.Found)
    while (depth > 0 && path.Levels[depth - 1].Item == 0) --depth;
  std::copy(path.Levels, path.Levels + depth, d.Path.begin());
  d.PathDepth = uint8_t(depth);
  d.PositionValid = 1;
}

bool Locate(IsamFileBlock* fb, int keyNr, const Target& t, bool& found) {
  fb->Keys[keyNr].WalkMet = -1;  // a position by key starts no walk over every entry
  TreePath path;
  if (!SearchTree(fb, keyNr, t, path)) return false;
  SetPosition(fb->Keys[keyNr], path);
  found = path.Found;
  return true;
}

// Same depth limit as Push, applied to the position kept between calls.
bool PushPosition(IsamFileBlock* fb, IsamKeyDesc& d, int32_t page, int item) {
  if (d.PathDepth >= kPathLevels) {
    MarkDefective(fb);
    return false;
  }
  d.Path[d.PathDepth++] = {page, uint8_t(item)};
  return true;
}

// Descends into the subtree right of the current item, always taking the leftmost child (gap 0).
// It then climbs until a level has an item after its current one and moves onto it. Depth 0 starts
// at the root and so returns the first entry. Running off the end resets the depth to 0, so the
// next step starts over at the first entry.
bool StepNext(IsamFileBlock* fb, int keyNr, int32_t& ref, std::string& key) {
  IsamKeyDesc& d = fb->Keys[keyNr];
  int32_t child = d.RootPage;
  if (d.PathDepth > 0) {
    const Page* p = PoolFetch(fb, keyNr, d.Path[d.PathDepth - 1].Page);
    if (!p) return false;
    // A stored item number above the page's count is held to Count.
    child = p->ChildOf(std::min<int>(d.Path[d.PathDepth - 1].Item, p->Count));
  }
  while (child != 0) {
    const Page* p = PoolFetch(fb, keyNr, child);
    if (!p || !PushPosition(fb, d, child, 0)) return false;
    child = p->Left;
  }
  while (d.PathDepth > 0) {
    PathLevel& top = d.Path[d.PathDepth - 1];
    const Page* p = PoolFetch(fb, keyNr, top.Page);
    if (!p) return false;
    if (top.Item < p->Count) {
      ++top.Item;
      ReturnItem(p->Items[top.Item - 1], ref, key);
      return true;
    }
    // The root level is never popped; once it is used up too, the index has no further entry.
    if (d.PathDepth < 2) break;
    --d.PathDepth;
  }
  d.PathDepth = 0;
  Fail(kIsamPastLastKey);
  return false;
}

// Mirror of StepNext. It moves to the gap left of the current item and descends taking the
// rightmost child (gap Count). It then climbs until a level's item number is nonzero. At a climbed
// level, item j is the separator just before the child the walk left, so it is the predecessor.
// From depth 0 this returns the last entry.
bool StepPrev(IsamFileBlock* fb, int keyNr, int32_t& ref, std::string& key) {
  IsamKeyDesc& d = fb->Keys[keyNr];
  int32_t child = d.RootPage;
  if (d.PathDepth > 0) {
    PathLevel& top = d.Path[d.PathDepth - 1];
    const Page* p = PoolFetch(fb, keyNr, top.Page);
    if (!p) return false;
    top.Item = uint8_t(std::min<int>(top.Item, p->Count));
    child = 0;
    if (top.Item > 0) {
      --top.Item;
      child = p->ChildOf(top.Item);
    }
  }
  while (child != 0) {
    const Page* p = PoolFetch(fb, keyNr, child);
    if (!p || !PushPosition(fb, d, child, p->Count)) return false;
    child = p->ChildOf(p->Count);
  }
  while (d.PathDepth > 0) {
    const PathLevel& top = d.Path[d.PathDepth - 1];
    if (top.Item > 0) {
      const Page* p = PoolFetch(fb, keyNr, top.Page);
      if (!p) return false;
      ReturnItem(p->Items[top.Item - 1], ref, key);
      return true;
    }
    if (d.PathDepth < 2) break;
    --d.PathDepth;
  }
  d.PathDepth = 0;
  Fail(kIsamBeforeFirstKey);
  return false;
}

// A changed index forgets its position; the next step re-finds it. A walk over every
// entry no longer meets what the header counts.
void Invalidate(IsamKeyDesc& d) {
  d.PositionValid = 0;
  d.WalkMet = -1;
}

// The entry the position sits on, when it sits on one.
bool PositionEntry(IsamFileBlock* fb, int keyNr, KeyItem& out) {
  const IsamKeyDesc& d = fb->Keys[keyNr];
  if (d.PathDepth == 0) return false;
  const PathLevel& top = d.Path[d.PathDepth - 1];
  const Page* p = PoolFetch(fb, keyNr, top.Page);
  // A failed fetch, or an item number outside 1..Count, clears the status and reports no entry.
  // The following step then has nothing to check its order against.
  if (!p || top.Item < 1 || top.Item > p->Count) {
    IsamClearStatus();
    return false;
  }
  out = p->Items[top.Item - 1];
  return true;
}

// A step from the entry `from` (when there was one) in `direction` (+1 next, -1 previous)
// found the entry (`ref`, `key`), or ended the index. Damage that a sound index cannot
// show marks the fileblock defective (10010): an entry that does not lie beyond the one
// before it in the step's direction (pages swapped or copied over others), or a walk over
// every entry that ends having met another number than the header counts.
void CheckStep(IsamFileBlock* fb, int keyNr, int direction, const KeyItem* from, int32_t ref,
               const std::string& key) {
  IsamKeyDesc& d = fb->Keys[keyNr];
  if (!IsamStatus.Ok) {
    const bool ended = IsamStatus.Error == kIsamPastLastKey || IsamStatus.Error == kIsamBeforeFirstKey;
    // Example: BTClearKey, then 100 successful BTNextKey calls; the 101st ends past the last key.
    // A header count of 99 marks the fileblock defective, while 100 leaves the end status as it
    // is.
    if (ended && d.WalkMet >= 0 && d.WalkDirection == direction && d.WalkMet != d.KeysStored) {
      IsamClearStatus();  // the end of the index was no end
      MarkDefective(fb);
    }
    d.WalkMet = -1;
    return;
  }
  // The first step after a clear starts at depth 0, with no entry to compare.
  if (from != nullptr) {
    KeyItem found;
    found.Ref = ref;
    found.Length = uint8_t(std::min<size_t>(key.size(), kIsamMaxKeyLength));
    std::memcpy(found.Key, key.data(), found.Length);
    const bool dups = d.AllowDups != 0;
    if (direction > 0 ? !InKeyOrder(*from, found, dups) : !InKeyOrder(found, *from, dups)) {
      d.WalkMet = -1;
      MarkDefective(fb);
      return;
    }
  }
  // Only a walk begun by BTClearKey counts. Its first step fixes the direction, and a step the
  // other way stops the count.
  if (d.WalkMet < 0) return;
  if (d.WalkDirection == 0) d.WalkDirection = int8_t(direction);
  if (d.WalkDirection == direction)
    ++d.WalkMet;
  else
    d.WalkMet = -1;
}

// Re-finds an invalidated position from the caller's last key and reference; `missed`
// tells that the entry is gone and the position sits on the entry before its place.
bool Refind(IsamFileBlock* fb, int keyNr, int32_t ref, const std::string& key, bool& missed) {
  IsamKeyDesc& d = fb->Keys[keyNr];
  missed = false;
  // Depth 0, after a clear or a run off either end, cannot be moved by a change, so it needs no
  // search.
  if (d.PathDepth == 0) d.PositionValid = 1;
  if (d.PositionValid) return true;
  bool found = false;
  // Without duplicates the reference plays no part, so the caller's key alone finds the entry
  // again.
  if (!Locate(fb, keyNr, MakeTarget(key, ref), found)) return false;
  missed = !found;
  return true;
}

// The entry the position sits on.
bool CurrentItem(IsamFileBlock* fb, int keyNr, int32_t& ref, std::string& key, int32_t noneError) {
  const IsamKeyDesc& d = fb->Keys[keyNr];
  // Depth 0 sits on no entry; the caller picks the error.
  if (d.PathDepth == 0) {
    Fail(noneError);
    return false;
  }
  const PathLevel& top = d.Path[d.PathDepth - 1];
  const Page* p = PoolFetch(fb, keyNr, top.Page);
  if (!p) return false;
  // A stored number above the count reads the last item, and 0 reads the first.
  ReturnItem(p->Items[std::clamp<int>(top.Item, 1, p->Count) - 1], ref, key);
  return true;
}

// ---- insertion ---------------------------------------------------------------------------

bool CopyPage(IsamFileBlock* fb, int keyNr, int32_t page, Page& out) {
  const Page* p = PoolFetch(fb, keyNr, page);
  if (!p) return false;
  out.Count = p->Count;
  out.Left = p->Left;
  std::copy(p->Items, p->Items + p->Count, out.Items);
  return true;
}

void SetItems(Page& p, const KeyItem* first, size_t count) {
  p.Count = uint16_t(count);
  std::copy(first, first + count, p.Items);
}

bool NewPage(IsamFileBlock* fb, int keyNr, int32_t& page) { return AllocateSlot(fb, keyNr, page); }

// Splits an overflowing run of items: the page keeps the first m/2, the next goes up
// (returned in `up`, linked to the new page), the new page takes the rest.
bool Split(IsamFileBlock* fb, int keyNr, int32_t pageNr, Page& page,
           const std::vector<KeyItem>& items, KeyItem& up) {
  // Example: m = 62 and a run of 63 items give half 31. The page keeps items 0..30, item 31 goes
  // up, and the new page takes items 32..62. The item going up hands its old child to the new page
  // as Left and then points at the new page. Neither page is stored until both are built.
  const size_t half = fb->Keys[keyNr].ItemsPerPage / 2;
  int32_t newNr = 0;
  if (!NewPage(fb, keyNr, newNr)) return false;
  Page right;
  up = items[half];
  right.Left = up.Child;
  SetItems(right, items.data() + half + 1, items.size() - half - 1);
  up.Child = newNr;
  SetItems(page, items.data(), half);
  return PoolStore(fb, keyNr, pageNr, page) && PoolStore(fb, keyNr, newNr, right);
}

// Redistributes an overflowing page with a sibling that has room, through the parent.
bool Redistribute(IsamFileBlock* fb, int keyNr, int32_t pageNr, Page& page,
                  std::vector<KeyItem>& items, int32_t sibNr, Page& sib, bool sibRight,
                  int32_t parentNr, Page& parent, int sepIdx) {
  // Page, separator and sibling are joined in key order. The run is cut so the page keeps `keep`
  // items, the next item becomes the new separator, and the sibling takes the rest. Example: m =
  // 62, 63 items and a sibling of 40 give a run of 104, keep 52, and a sibling of 51.
  const int m = fb->Keys[keyNr].ItemsPerPage;
  KeyItem sep = parent.Items[sepIdx];
  std::vector<KeyItem> seq;
  const size_t keep = size_t(m + 2 + sib.Count) / 2;
  if (sibRight) {
    // The separator comes down with the child left of the sibling's first item, so that subtree
    // stays between the same keys.
    sep.Child = sib.Left;
    seq = items;
    seq.push_back(sep);
    seq.insert(seq.end(), sib.Items, sib.Items + sib.Count);
    KeyItem newSep = seq[keep];
    sib.Left = newSep.Child;
    SetItems(sib, seq.data() + keep + 1, seq.size() - keep - 1);
    SetItems(page, seq.data(), keep);
    // A parent item always points at the page to its right.
    newSep.Child = sibNr;
    parent.Items[sepIdx] = newSep;
  } else {
    sep.Child = page.Left;
    seq.assign(sib.Items, sib.Items + sib.Count);
    seq.push_back(sep);
    seq.insert(seq.end(), items.begin(), items.end());
    // Here the page is the right one, so it takes the last `keep` items.
    const size_t first = seq.size() - keep;
    KeyItem newSep = seq[first - 1];
    page.Left = newSep.Child;
    SetItems(page, seq.data() + first, keep);
    SetItems(sib, seq.data(), first - 1);
    newSep.Child = pageNr;
    parent.Items[sepIdx] = newSep;
  }
  return PoolStore(fb, keyNr, pageNr, page) && PoolStore(fb, keyNr, sibNr, sib) &&
         PoolStore(fb, keyNr, parentNr, parent);
}

// The sibling used to balance the child at parent index j: the right one unless the
// child is the parent's last. `sepIdx` is the 0-based parent item between them.
void ChooseSibling(const Page& parent, int j, int32_t& sibNr, bool& right, int& sepIdx) {
  // Example: with 3 parent items, j = 3 takes ChildOf(2) with separator index 2, and j = 0 takes
  // ChildOf(1) with separator index 0.
  right = j < parent.Count;
  sepIdx = right ? j : j - 1;
  sibNr = parent.ChildOf(right ? j + 1 : j - 1);
}

// Inserts `item` after index path[level].Item of that level's page, balancing upward.
bool PlaceItem(IsamFileBlock* fb, int keyNr, TreePath& path, int level, KeyItem item) {
  IsamKeyDesc& d = fb->Keys[keyNr];
  const size_t m = d.ItemsPerPage;
  for (;;) {
    const int32_t pageNr = path.Levels[level].Page;
    Page* inPool = PoolFetchForChange(fb, keyNr, pageNr);
    if (!inPool) return false;
    // With room, the item goes in at 0-based index `at` of the pool copy, and no page above
    // changes.
    if (inPool->Count < m) {  // room: the item goes in place
      const int at = std::min<int>(path.Levels[level].Item, inPool->Count);
      std::copy_backward(inPool->Items + at, inPool->Items + inPool->Count,
                         inPool->Items + inPool->Count + 1);
      inPool->Items[at] = item;
      ++inPool->Count;
      return true;
    }
    Page page;
    if (!CopyPage(fb, keyNr, pageNr, page)) return false;
    std::vector<KeyItem> items(page.Items, page.Items + page.Count);
    items.insert(items.begin() + std::min<size_t>(path.Levels[level].Item, items.size()), item);
    if (items.size() <= m) {
      SetItems(page, items.data(), items.size());
      return PoolStore(fb, keyNr, pageNr, page);
    }
    // A full root splits, and a new root holding only the item that went up is made above it. The
    // tree gains a level, and the header records the new RootPage.
    if (level == 0) {
      KeyItem up;
      if (!Split(fb, keyNr, pageNr, page, items, up)) return false;
      int32_t rootNr = 0;
      if (!NewPage(fb, keyNr, rootNr)) return false;
      Page root;
      root.Left = pageNr;
      SetItems(root, &up, 1);
      d.RootPage = rootNr;
      d.HeaderDirty = 1;
      return PoolStore(fb, keyNr, rootNr, root);
    }
    // The parent level's gap is this page's child index in the parent.
    const PathLevel parentLevel = path.Levels[level - 1];
    Page parent;
    if (!CopyPage(fb, keyNr, parentLevel.Page, parent)) return false;
    int32_t sibNr = 0;
    bool sibRight = false;
    int sepIdx = 0;
    ChooseSibling(parent, std::min<int>(parentLevel.Item, parent.Count), sibNr, sibRight, sepIdx);
    Page sib;
    if (!CopyPage(fb, keyNr, sibNr, sib)) return false;
    if (sib.Count < m)
      return Redistribute(fb, keyNr, pageNr, page, items, sibNr, sib, sibRight, parentLevel.Page,
                          parent, sepIdx);
    // With the sibling full too, the page splits. The item that went up is inserted into the
    // parent after the gap that led down, so the new page lies right of the old one.
    if (!Split(fb, keyNr, pageNr, page, items, item)) return false;
    --level;
  }
}

// The new pages an insert along `path` takes, as PlaceItem will place it: none where a
// page has room or hands items to a sibling, one for each page split on the way up, and
// one more for a new root (or the first root of an empty tree).
bool PagesAnInsertTakes(IsamFileBlock* fb, int keyNr, const TreePath& path, int& pages) {
  // Reads pages only; the count must follow PlaceItem's choices for the reservation to cover the
  // insert. Example: a full leaf with a full sibling, under a parent with room, takes 1 page.
  const int m = fb->Keys[keyNr].ItemsPerPage;
  pages = path.Depth == 0 ? 1 : 0;
  for (int level = path.Depth - 1; level >= 0; --level) {
    const Page* page = PoolFetch(fb, keyNr, path.Levels[level].Page);
    if (!page) return false;
    if (page->Count < m) return true;
    if (level == 0) {
      pages += 2;  // the root splits under a new root
      return true;
    }
    const PathLevel parentLevel = path.Levels[level - 1];
    const Page* parent = PoolFetch(fb, keyNr, parentLevel.Page);
    if (!parent) return false;
    int32_t sibNr = 0;
    bool sibRight = false;
    int sepIdx = 0;
    ChooseSibling(*parent, std::min<int>(parentLevel.Item, parent->Count), sibNr, sibRight, sepIdx);
    const Page* sib = PoolFetch(fb, keyNr, sibNr);
    if (!sib) return false;
    if (sib->Count < m) return true;
    // This level splits, and the parent receives an item and is checked next.
    ++pages;
  }
  return true;
}

// Without a journal to undo a change that fails half-way, the pages an insert takes are
// found room for before any page changes: a full disk then refuses the entry and
// leaves the tree as it stood, not a split page without its parent's entry.
bool RoomForInsert(IsamFileBlock* fb, int keyNr, const TreePath& path) {
  // In journal mode a failing change is undone from the journal, so nothing is reserved ahead.
  if (fb->JournalMode) return true;
  int pages = 0;
  if (!PagesAnInsertTakes(fb, keyNr, path, pages)) return false;
  if (ReserveIndexPages(fb, keyNr, pages)) return true;
  // No page has changed yet when the insert is refused here.
  fb->ChangeUndone = 1;
  return false;
}

bool InsertEntry(IsamFileBlock* fb, int keyNr, const Target& t) {
  IsamKeyDesc& d = fb->Keys[keyNr];
  TreePath path;
  if (!SearchTree(fb, keyNr, t, path)) return false;
  // With duplicates, a match needs the same key and reference. Without them, the same key alone
  // matches, whatever the reference.
  if (path.Found) {
    Fail(kIsamKeyEntryExists);
    return false;
  }
  // The in-use state goes out first, and the room check comes before any page changes.
  if (!MarkModified(fb) || !RoomForInsert(fb, keyNr, path)) return false;
  KeyItem item;
  item.Ref = t.Ref;
  item.Length = uint8_t(t.Length);
  std::memcpy(item.Key, t.Key, size_t(t.Length));
  Invalidate(d);
  bool ok;
  if (path.Depth == 0) {
    int32_t rootNr = 0;
    ok = NewPage(fb, keyNr, rootNr);
    if (ok) {
      Page root;
      SetItems(root, &item, 1);
      d.RootPage = rootNr;
      ok = PoolStore(fb, keyNr, rootNr, root);
    }
  } else {
    // A miss always ends below a leaf, so the last path level is the leaf.
    ok = PlaceItem(fb, keyNr, path, path.Depth - 1, item);
  }
  if (!ok) return false;
  d.KeysStored += 1;
  d.HeaderDirty = 1;
  return true;
}

// ---- deletion ------------------------------------------------------------------------------

bool FreePage(IsamFileBlock* fb, int keyNr, int32_t page) {
  // The pool copy is dropped first, so no copy of a released page stays in the pool.
  PoolForget(fb, keyNr, page);
  return ReleaseSlot(fb, keyNr, page);
}

void RemoveItem(Page& p, int index0) {
  std::copy(p.Items + index0 + 1, p.Items + p.Count, p.Items + index0);
  --p.Count;
}

// Repairs pages left below half full, from `level` up to the root.
bool FixUnderflow(IsamFileBlock* fb, int keyNr, TreePath& path, int level) {
  IsamKeyDesc& d = fb->Keys[keyNr];
  const int half = d.ItemsPerPage / 2;
  for (;;) {
    const int32_t pageNr = path.Levels[level].Page;
    const Page* inPool = PoolFetch(fb, keyNr, pageNr);
    if (!inPool) return false;
    // The root needs only one item; every other page needs half.
    if (inPool->Count >= (level == 0 ? 1 : half)) return true;
    Page page;
    if (!CopyPage(fb, keyNr, pageNr, page)) return false;
    // An emptied root gives way to its Left child, and the tree loses a level. An emptied leaf
    // root leaves RootPage 0, an empty index.
    if (level == 0) {
      d.RootPage = page.Left;
      d.HeaderDirty = 1;
      return FreePage(fb, keyNr, pageNr);
    }
    const PathLevel parentLevel = path.Levels[level - 1];
    Page parent;
    if (!CopyPage(fb, keyNr, parentLevel.Page, parent)) return false;
    int32_t sibNr = 0;
    bool right = false;
    int sepIdx = 0;
    ChooseSibling(parent, std::min<int>(parentLevel.Item, parent.Count), sibNr, right, sepIdx);
    Page sib;
    if (!CopyPage(fb, keyNr, sibNr, sib)) return false;
    KeyItem sep = parent.Items[sepIdx];
    // k items move from the sibling through the parent. Example with half 31 and a page of 30: a
    // sibling of 40 gives k 5, so both end with 35. A sibling of 32 gives k 1. A sibling of 31
    // gives k 0, and the pages merge into 30 + 1 + 31 = 62.
    const int k = (int(sib.Count) - (half - 1)) / 2;
    if (k >= 1) {
      if (right) {
        sep.Child = sib.Left;
        page.Items[page.Count++] = sep;
        std::copy(sib.Items, sib.Items + k - 1, page.Items + page.Count);
        page.Count = uint16_t(page.Count + k - 1);
        KeyItem newSep = sib.Items[k - 1];
        sib.Left = newSep.Child;
        std::copy(sib.Items + k, sib.Items + sib.Count, sib.Items);
        sib.Count = uint16_t(sib.Count - k);
        newSep.Child = sibNr;
        parent.Items[sepIdx] = newSep;
      } else {
        // Example: s = 40 and k = 5. The sibling's items 36..39 and the old separator go to the
        // page's front, item 35 goes up, and the sibling keeps 35.
        const int s = sib.Count;
        std::vector<KeyItem> seq(sib.Items + s - k + 1, sib.Items + s);
        sep.Child = page.Left;
        seq.push_back(sep);
        seq.insert(seq.end(), page.Items, page.Items + page.Count);
        KeyItem newSep = sib.Items[s - k];
        page.Left = newSep.Child;
        SetItems(page, seq.data(), seq.size());
        sib.Count = uint16_t(s - k);
        newSep.Child = pageNr;
        parent.Items[sepIdx] = newSep;
      }
      return PoolStore(fb, keyNr, pageNr, page) && PoolStore(fb, keyNr, sibNr, sib) &&
             PoolStore(fb, keyNr, parentLevel.Page, parent);
    }
    // The merge keeps the left page of the pair. The separator, carrying the right page's Left,
    // and every item of the right page are appended to it. The right page is freed and the
    // separator leaves the parent.
    Page& keeper = right ? page : sib;
    const Page& donor = right ? sib : page;
    sep.Child = donor.Left;
    keeper.Items[keeper.Count++] = sep;
    std::copy(donor.Items, donor.Items + donor.Count, keeper.Items + keeper.Count);
    keeper.Count = uint16_t(keeper.Count + donor.Count);
    const int32_t keeperNr = right ? pageNr : sibNr;
    const int32_t donorNr = right ? sibNr : pageNr;
    RemoveItem(parent, sepIdx);
    if (!PoolStore(fb, keyNr, keeperNr, keeper) || !FreePage(fb, keyNr, donorNr) ||
        !PoolStore(fb, keyNr, parentLevel.Page, parent))
      return false;
    // The parent lost an item and is checked next. An emptied root is then replaced by the merged
    // page.
    --level;
  }
}

bool DeleteEntry(IsamFileBlock* fb, int keyNr, const Target& t) {
  IsamKeyDesc& d = fb->Keys[keyNr];
  TreePath path;
  if (!SearchTree(fb, keyNr, t, path)) return false;
  if (!path.Found) {
    Fail(kIsamKeyEntryMissing);
    return false;
  }
  if (!MarkModified(fb)) return false;
  Invalidate(d);
  const int foundLevel = path.Depth - 1;
  const int32_t foundNr = path.Levels[foundLevel].Page;
  Page found;
  const Page* peek = PoolFetch(fb, keyNr, foundNr);
  if (!peek) return false;
  found.Left = peek->Left;
  // A leaf is changed in place; an inner page is copied whole because one of its items is
  // replaced.
  if (found.Left != 0 && !CopyPage(fb, keyNr, foundNr, found)) return false;
  const int m = path.FoundItem;
  int leafLevel = foundLevel;
  if (found.Left == 0) {
    Page* leaf = PoolFetchForChange(fb, keyNr, foundNr);
    if (!leaf) return false;
    RemoveItem(*leaf, m - 1);
  } else {
    // An inner entry is replaced by its predecessor, the largest entry of ChildOf(m - 1). The path
    // records that gap, so FixUnderflow finds each page's parent, sibling and separator.
    path.Levels[foundLevel].Item = uint8_t(m - 1);
    int32_t child = found.ChildOf(m - 1);
    while (child != 0) {
      const Page* p = PoolFetch(fb, keyNr, child);
      if (!p || !Push(fb, path, child, p->Count)) return false;
      child = p->ChildOf(p->Count);
    }
    leafLevel = path.Depth - 1;
    Page leaf;
    if (!CopyPage(fb, keyNr, path.Levels[leafLevel].Page, leaf)) return false;
    // Only the predecessor's key and reference replace the entry; the entry keeps its own child.
    const KeyItem pred = leaf.Items[leaf.Count - 1];
    --leaf.Count;
    KeyItem& replaced = found.Items[m - 1];
    replaced.Ref = pred.Ref;
    replaced.Length = pred.Length;
    std::memcpy(replaced.Key, pred.Key, sizeof replaced.Key);
    if (!PoolStore(fb, keyNr, foundNr, found) ||
        !PoolStore(fb, keyNr, path.Levels[leafLevel].Page, leaf))
      return false;
  }
  // Balance is repaired from the leaf that lost an item, up to the root.
  if (!FixUnderflow(fb, keyNr, path, leafLevel)) return false;
  d.KeysStored -= 1;
  d.HeaderDirty = 1;
  return true;
}

bool KeyTooLong(IsamFileBlock* fb, int keyNr, const std::string& key) {
  // Measured as MakeTarget clips the key.
  if (std::min<size_t>(key.size(), kIsamMaxKeyLength) <= fb->Keys[keyNr].KeyLength) return false;
  Fail(kIsamKeyTooLong);
  return true;
}

void ReplaceNotFound(int32_t error) {
  // A not-found error from a step is reported under the caller's code; other errors stay.
  if (!IsamStatus.Ok && IsamNotFoundCode(IsamStatus.Error)) ReplaceError(error);
}

}  // namespace

// ---- public calls ---------------------------------------------------------------------------

void BTAddKey(IsamFileBlockPtr fb, int keyNr, int32_t ref, const std::string& key) {
  // The insert runs only when entering, the length check and the change's start all succeed.
  // IsamLeaveChange runs in every case.
  if (IsamEnter(fb, KeyChecks(keyNr, kCheckWrites)) && !KeyTooLong(fb, keyNr, key) &&
      JournalBeginChange(fb, kIsamAddKeyNotUndone))
    InsertEntry(fb, keyNr, MakeTarget(key, ref));
  IsamLeaveChange(fb);
}

void BTDeleteKey(IsamFileBlockPtr fb, int keyNr, int32_t ref, const std::string& key) {
  if (IsamEnter(fb, KeyChecks(keyNr, kCheckWrites)) &&
      JournalBeginChange(fb, kIsamDeleteKeyNotUndone))
    DeleteEntry(fb, keyNr, MakeTarget(key, ref));
  IsamLeaveChange(fb);
}

// The target's reference is 0, so with duplicates it hits only an entry with reference 0.
// Otherwise the next entry is taken when its key bytes are equal.
void BTFindKey(IsamFileBlockPtr fb, int keyNr, int32_t& ref, const std::string& key) {
  if (IsamEnter(fb, KeyChecks(keyNr, kCheckReads))) {
    const Target t = MakeTarget(key, 0);
    TreePath path;
    if (SearchTree(fb, keyNr, t, path)) {
      IsamKeyDesc& d = fb->Keys[keyNr];
      SetPosition(d, path);
      if (path.Found) {
        const Page* p = PoolFetch(fb, keyNr, path.Levels[path.Depth - 1].Page);
        if (p) ref = p->Items[path.FoundItem - 1].Ref;
      } else if (!d.AllowDups) {
        Fail(kIsamKeyNotFound);
      } else {
        int32_t nextRef = 0;
        std::string nextKey;
        if (StepNext(fb, keyNr, nextRef, nextKey)) {
          if (CompareKeys(t.Key, t.Length, reinterpret_cast<const uint8_t*>(nextKey.data()),
                          int(nextKey.size())) == 0)
            ref = nextRef;
          else
            Fail(kIsamKeyNotFound);
        }
        // Running past the last entry becomes kIsamKeyNotFound.
        ReplaceNotFound(kIsamKeyNotFound);
      }
    }
  }
  IsamLeave(fb);
}

// Returns the equal entry, or else the next one after the key's place, and leaves the position on
// it.
void BTSearchKey(IsamFileBlockPtr fb, int keyNr, int32_t& ref, std::string& key) {
  if (IsamEnter(fb, KeyChecks(keyNr, kCheckReads))) {
    TreePath path;
    if (SearchTree(fb, keyNr, MakeTarget(key, 0), path)) {
      SetPosition(fb->Keys[keyNr], path);
      if (path.Found) {
        const Page* p = PoolFetch(fb, keyNr, path.Levels[path.Depth - 1].Page);
        if (p) ReturnItem(p->Items[path.FoundItem - 1], ref, key);
      } else {
        StepNext(fb, keyNr, ref, key);
        ReplaceNotFound(kIsamNoKeyAtOrAfter);
      }
    }
  }
  IsamLeave(fb);
}

// A hit leaves ref and key as passed. On a miss, a positive step takes the next entry. A negative
// step takes the entry before the place, where SetPosition left the position. A step of 0 fails
// with kIsamNoEqualKey.
void BTLocateKey(IsamFileBlockPtr fb, int keyNr, int32_t& ref, int32_t step, std::string& key) {
  if (IsamEnter(fb, KeyChecks(keyNr, kCheckReads))) {
    bool found = false;
    if (Locate(fb, keyNr, MakeTarget(key, ref), found) && !found) {
      if (step > 0) {
        StepNext(fb, keyNr, ref, key);
      } else if (step < 0) {
        CurrentItem(fb, keyNr, ref, key, kIsamBeforeFirstKey);
      } else {
        Fail(kIsamNoEqualKey);
      }
    }
  }
  IsamLeave(fb);
}

void BTClearKey(IsamFileBlockPtr fb, int keyNr) {
  if (IsamEnter(fb, KeyChecks(keyNr, kCheckReads))) {
    // Depth 0 places the position outside the index: a next step gives the first entry, and a
    // previous step the last. WalkMet 0 and direction 0 start the walk that CheckStep counts.
    fb->Keys[keyNr].PathDepth = 0;
    fb->Keys[keyNr].PositionValid = 1;
    fb->Keys[keyNr].WalkMet = 0;
    fb->Keys[keyNr].WalkDirection = 0;
  }
  IsamLeave(fb);
}

void BTNextKey(IsamFileBlockPtr fb, int keyNr, int32_t& ref, std::string& key) {
  bool missed = false;
  // The caller's ref and key, the entry returned last, re-find the position only when a change
  // invalidated it.
  if (IsamEnter(fb, KeyChecks(keyNr, kCheckReads)) && Refind(fb, keyNr, ref, key, missed)) {
    KeyItem from;
    const bool hadEntry = PositionEntry(fb, keyNr, from);
    StepNext(fb, keyNr, ref, key);
    CheckStep(fb, keyNr, +1, hadEntry ? &from : nullptr, ref, key);
  }
  IsamLeave(fb);
}

// When the caller's entry is gone, the entry before its place is already the previous one.
void BTPrevKey(IsamFileBlockPtr fb, int keyNr, int32_t& ref, std::string& key) {
  bool missed = false;
  if (IsamEnter(fb, KeyChecks(keyNr, kCheckReads)) && Refind(fb, keyNr, ref, key, missed)) {
    if (missed) {
      CurrentItem(fb, keyNr, ref, key, kIsamBeforeFirstKey);
    } else {
      KeyItem from;
      const bool hadEntry = PositionEntry(fb, keyNr, from);
      StepPrev(fb, keyNr, ref, key);
      CheckStep(fb, keyNr, -1, hadEntry ? &from : nullptr, ref, key);
    }
  }
  IsamLeave(fb);
}

int32_t BTUsedKeys(IsamFileBlockPtr fb, int keyNr) {
  int32_t result = 0;
  if (IsamEnter(fb, KeyChecks(keyNr, kCheckReads))) result = fb->Keys[keyNr].KeysStored;
  IsamLeave(fb);
  return result;
}

void BTEmptyIndex(IsamFileBlockPtr fb, int keyNr) {
  if (IsamEnter(fb, KeyChecks(keyNr, kCheckWrites)) &&
      JournalBeginChange(fb, kIsamEmptyIndexNotUndone) && MarkModified(fb)) {
    // The key's pages are dropped from the pool unwritten, and the header is reset to no slots and
    // no root. The slots are not freed one by one.
    PoolForgetAll(fb, keyNr);
    IsamKeyDesc& d = fb->Keys[keyNr];
    d.KeysStored = 0;
    d.FirstFree = -1;
    d.FreeSlots = 0;
    d.HighestSlot = 0;
    d.RootPage = 0;
    d.PathDepth = 0;
    d.PositionValid = 0;
    d.WalkMet = -1;
    d.HeaderDirty = 1;
  }
  IsamLeaveChange(fb);
}

// ---- approximate positions -----------------------------------------------------------------

namespace {
// The matching item of a page, or the one just before the target (0 when none).
int ItemAtOrBefore(const Page& p, const Target& t, bool dups) {
  const PageHit hit = SearchPage(p, t, dups);
  return hit.Equal() ? hit.Mid : hit.High;
}
}  // namespace

// Estimates where (key, ref) lies on 0..scale, from the root and one child only. Each root gap
// gets f + 1 units, with f = m - m/4 (47 for m = 62). Root gap r0 gives (f + 1) * r0 units, and
// the place in the child adds about i1 * (f + 1) / c1.
void BTKeyToScale(IsamFileBlockPtr fb, int keyNr, uint16_t& position, int32_t ref,
                  const std::string& key, uint16_t scale) {
  if (IsamEnter(fb, KeyChecks(keyNr, kCheckReads))) {
    const IsamKeyDesc& d = fb->Keys[keyNr];
    const int64_t f = d.ItemsPerPage - d.ItemsPerPage / 4;
    const Target t = MakeTarget(key, ref);
    if (scale == 0) {
      Fail(kIsamScaleZero);
    } else if (d.RootPage == 0) {
      Fail(kIsamPositionInEmptyIndex);
    } else if (const Page* root = PoolFetch(fb, keyNr, d.RootPage)) {
      const PageHit hit = SearchPage(*root, t, d.AllowDups);
      const int64_t r0 = hit.Equal() ? hit.Mid : hit.High;
      const int64_t R = root->Count;
      // A hit on the root leaves i1 at 0 and c1 at 1, so q is (f + 1) * r0.
      const int32_t childNr = hit.Equal() ? 0 : root->ChildOf(hit.High);
      int64_t i1 = 0, c1 = 1;
      bool ok = true;
      if (childNr != 0) {
        const Page* child = PoolFetch(fb, keyNr, childNr);
        ok = child != nullptr;
        if (ok) {
          c1 = child->Count;
          i1 = ItemAtOrBefore(*child, t, d.AllowDups);
        }
      }
      if (ok) {
        int64_t q;
        // The first entry of the leftmost child is pinned to unit 1.
        if (i1 == 1 && r0 == 0) {
          q = 1;
        } else {
          // u - u/2 rounds i1 * (f + 1) / c1 half up. Example: R = 3, r0 = 1, c1 = 40 and i1 = 20
          // give u = 48 and q = 24 + 48 = 72. With scale 100, 72 * 101 / 192 = 37.
          const int64_t u = i1 * (f + 1) * 2 / c1;
          q = (u - u / 2) + (f + 1) * r0;
        }
        position = uint16_t(std::min<int64_t>(q * (scale + 1) / ((f + 1) * (R + 1)), scale));
      }
    }
  }
  IsamLeave(fb);
}

// Inverse of BTKeyToScale over (f + 1) * (R + 1) units, with f = 0 for a leaf root. Unit p picks
// root gap i = p / (f + 1). Offset r = 0 returns root item i, or an empty key with reference 0
// when i = 0. Any other offset returns about item r * c1 / f of ChildOf(i).
void BTScaleToKey(IsamFileBlockPtr fb, int keyNr, uint16_t position, int32_t& ref,
                  std::string& key, uint16_t scale) {
  if (IsamEnter(fb, KeyChecks(keyNr, kCheckReads))) {
    const IsamKeyDesc& d = fb->Keys[keyNr];
    if (scale == 0 || position > scale) {
      Fail(kIsamScaleBelowPosition);
    } else if (d.RootPage == 0) {
      Fail(kIsamScaleOfEmptyIndex);
    } else if (const Page* root = PoolFetch(fb, keyNr, d.RootPage)) {
      const bool leaf = root->Left == 0;
      const int64_t f = leaf ? 0 : d.ItemsPerPage - d.ItemsPerPage / 4;
      const int64_t R = root->Count;
      const int64_t t = (f + 1) * (R + 1);
      // About half a scale step is added, and p stays below t. Example: R = 3, f = 47, t = 192,
      // scale 100 and position 37 give p = 70 + 1 = 71, so i = 1 and r = 23. A child of 40 then
      // gives j = 39 - 19 = 20.
      int64_t p = t * position / (scale + 1) + t / scale - (t / scale) / 2;
      p = std::min(p, t - 1);
      const int64_t i = p / (f + 1), r = p % (f + 1);
      // Example for a leaf root with R = 5 and scale 10: position 5 gives p = 30 / 11 = 2, root
      // item 2. Position 0 gives an empty key.
      if (leaf || r == 0) {
        if (i == 0) {
          ref = 0;
          key.clear();
        } else {
          ReturnItem(root->Items[i - 1], ref, key);
        }
      } else if (const Page* child = PoolFetch(fb, keyNr, root->ChildOf(int(i)))) {
        const int64_t c1 = child->Count;
        int64_t j;
        if (r == 2 && i == 0) {
          j = 2;
        } else {
          j = r * c1 * 2 / f;
          j = j - j / 2;
        }
        // Keeps j on an existing item of the child.
        j = std::clamp<int64_t>(j, 1, c1);
        ReturnItem(child->Items[j - 1], ref, key);
      }
    }
  }
  IsamLeave(fb);
}

}  // namespace storage
