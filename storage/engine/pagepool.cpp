// The page-buffer pool: unpacked index pages of every open fileblock, kept in use order
// and written back lazily. A page read from disk is checked before it is used: its item
// count, key lengths and child numbers must lie within the index's bounds and its entries
// must stand in key order; a page that fails marks the fileblock defective (10010).
#include <algorithm>
#include <array>
#include <new>
#include <unordered_map>

#include "storage/engine/internal.h"

namespace storage::engine_detail {

namespace {

struct PoolBuffer {
  IsamFileBlock* Owner = nullptr;  // null when free
  int KeyNr = 0;
  int32_t PageNr = 0;
  bool Dirty = false;
  int Prev = -1, Next = -1;  // use order: Prev towards the least recent end
  Page Content;
};

struct Pool {
  std::vector<PoolBuffer> Buffers;
  int Oldest = -1, Newest = -1;
  std::unordered_map<uint64_t, int> Where;
};

Pool* gPool = nullptr;

// One page image on its way to or from the disk. Keys move as whole 100-byte fields
// (fixed-size copies are fast), so the buffer has room for one past the page's end.
constexpr size_t kKeyField = kIsamMaxKeyLength;
std::vector<uint8_t>& Scratch(size_t size) {
  std::vector<uint8_t>& buffer = Engine().PageImage;
  if (buffer.size() < size + kKeyField + 9) buffer.resize(size + kKeyField + 9);
  return buffer;
}

// A key field with the bytes past its length cleared, written as 13 words.
void CleanKey(const KeyItem& item, uint8_t* out) {
  constexpr size_t kWords = (kKeyField + 7) / 8;
  static const auto kMask = [] {  // kKeyField bytes 0xFF, then zeros
    std::array<uint8_t, 2 * kWords * 8> mask{};
    std::fill(mask.begin(), mask.begin() + kKeyField, uint8_t(0xFF));
    return mask;
  }();
  uint64_t field[kWords] = {}, mask[kWords];
  std::memcpy(field, item.Key, kKeyField);
  std::memcpy(mask, kMask.data() + kKeyField - item.Length, sizeof mask);
  for (size_t w = 0; w < kWords; ++w) field[w] &= mask[w];
  std::memcpy(out, field, kKeyField);
}

uint64_t PoolKey(const IsamFileBlock* fb, int keyNr, int32_t page) {
  return (uint64_t(fb->Serial & 0x1FFFFFF) << 39) | (uint64_t(keyNr & 0x7F) << 32) | uint32_t(page);
}

void Unlink(Pool& pool, int i) {
  PoolBuffer& b = pool.Buffers[i];
  if (b.Prev >= 0) pool.Buffers[b.Prev].Next = b.Next; else pool.Oldest = b.Next;
  if (b.Next >= 0) pool.Buffers[b.Next].Prev = b.Prev; else pool.Newest = b.Prev;
  b.Prev = b.Next = -1;
}

void LinkNewest(Pool& pool, int i) {
  PoolBuffer& b = pool.Buffers[i];
  b.Prev = pool.Newest;
  b.Next = -1;
  if (pool.Newest >= 0) pool.Buffers[pool.Newest].Next = i; else pool.Oldest = i;
  pool.Newest = i;
}

void LinkOldest(Pool& pool, int i) {
  PoolBuffer& b = pool.Buffers[i];
  b.Next = pool.Oldest;
  b.Prev = -1;
  if (pool.Oldest >= 0) pool.Buffers[pool.Oldest].Prev = i; else pool.Newest = i;
  pool.Oldest = i;
}

void Touch(Pool& pool, int i) {
  if (pool.Newest == i) return;
  Unlink(pool, i);
  LinkNewest(pool, i);
}

void Release(Pool& pool, int i) {
  PoolBuffer& b = pool.Buffers[i];
  if (b.Owner) pool.Where.erase(PoolKey(b.Owner, b.KeyNr, b.PageNr));
  b.Owner = nullptr;
  b.Dirty = false;
  Unlink(pool, i);
  LinkOldest(pool, i);
}

bool WritePage(const PoolBuffer& b) {
  IsamFileBlock* fb = b.Owner;
  const IsamKeyDesc& d = fb->Keys[b.KeyNr];
  const size_t stride = size_t(d.KeyLength) + 9;
  uint8_t* image = Scratch(uint32_t(d.SlotSize)).data();
  std::memset(image, 0, uint32_t(d.SlotSize));
  const Page& p = b.Content;
  PutU16(image, p.Count);
  PutI32(image + 2, p.Left);
  uint8_t* out = image + 6;
  // In item order: a key field running past its item is overwritten by the next one;
  // past the last item it writes zeros only.
  for (int i = 0; i < p.Count; ++i, out += stride) {
    const KeyItem& item = p.Items[i];
    PutI32(out, item.Ref);
    PutI32(out + 4, item.Child);
    out[8] = item.Length;
    CleanKey(item, out + 9);
  }
  return WriteAt(fb->IndexFile, SlotPosition(fb, b.KeyNr, b.PageNr), image, uint32_t(d.SlotSize));
}

// Unpacks a stored page; false when it breaks the index's bounds.
bool UnpackPage(const uint8_t* image, const IsamKeyDesc& d, Page& p) {
  const size_t stride = size_t(d.KeyLength) + 9;
  p.Count = GetU16(image);
  p.Left = GetI32(image + 2);
  if (p.Count < 1 || p.Count > d.ItemsPerPage) return false;
  if (p.Left < 0 || p.Left > d.HighestSlot) return false;
  const bool leaf = p.Left == 0;
  const uint8_t* in = image + 6;
  bool sound = true;
  for (int i = 0; i < p.Count; ++i, in += stride) {
    KeyItem& item = p.Items[i];
    item.Ref = GetI32(in);
    item.Child = GetI32(in + 4);
    item.Length = in[8];
    // The whole key field is copied: bytes past Length are never used.
    std::memcpy(item.Key, in + 9, kKeyField);
    sound &= item.Length <= d.KeyLength && item.Child >= 0 && item.Child <= d.HighestSlot &&
             (item.Child == 0) == leaf;
    // Keys are compared only while every length so far fits its field.
    if (i > 0 && sound) sound = InKeyOrder(p.Items[i - 1], item, d.AllowDups);
  }
  return sound;
}

// The buffer to reuse: among the least recent quarter of the pool, a free one or a leaf
// first, so that branch pages, which nearly every search passes, stay longer; the least
// recent one when that quarter holds branch pages only.
int Victim(const Pool& pool) {
  const size_t window = std::max<size_t>(1, pool.Buffers.size() / 4);
  int i = pool.Oldest;
  for (size_t n = 0; n < window && i >= 0; ++n, i = pool.Buffers[i].Next) {
    const PoolBuffer& b = pool.Buffers[i];
    if (b.Owner == nullptr || b.Content.Left == 0) return i;
  }
  return pool.Oldest;
}

// A buffer for a new page, written back first when dirty.
int TakeBuffer(Pool& pool) {
  const int i = Victim(pool);
  PoolBuffer& b = pool.Buffers[i];
  if (b.Owner && b.Dirty && !WritePage(b)) return -1;
  Release(pool, i);
  return i;
}

int Find(Pool& pool, IsamFileBlock* fb, int keyNr, int32_t page) {
  auto it = pool.Where.find(PoolKey(fb, keyNr, page));
  return it == pool.Where.end() ? -1 : it->second;
}

void Claim(Pool& pool, int i, IsamFileBlock* fb, int keyNr, int32_t page) {
  PoolBuffer& b = pool.Buffers[i];
  b.Owner = fb;
  b.KeyNr = keyNr;
  b.PageNr = page;
  b.Dirty = false;
  pool.Where[PoolKey(fb, keyNr, page)] = i;
  Touch(pool, i);
}

}  // namespace

bool PoolCreate(int32_t buffers) {
  PoolDestroy();
  gPool = new Pool;
  // As many of the requested buffers as memory allows, at least 8.
  for (int32_t n = buffers; n >= 8; n = n > 8 ? std::max(8, n / 2) : 0) {
    try {
      gPool->Buffers.resize(size_t(n));
      for (int i = 0; i < n; ++i) LinkNewest(*gPool, i);
      return true;
    } catch (const std::bad_alloc&) {
      gPool->Buffers.clear();
    }
  }
  PoolDestroy();
  return false;
}

void PoolDestroy() {
  delete gPool;
  gPool = nullptr;
}

const Page* PoolFetch(IsamFileBlock* fb, int keyNr, int32_t page) {
  Pool& pool = *gPool;
  int i = Find(pool, fb, keyNr, page);
  if (i >= 0) {
    Touch(pool, i);
    return &pool.Buffers[i].Content;
  }
  const IsamKeyDesc& d = fb->Keys[keyNr];
  if (page < 1 || page > d.HighestSlot) {
    MarkDefective(fb);
    return nullptr;
  }
  i = TakeBuffer(pool);
  if (i < 0) return nullptr;
  uint8_t* image = Scratch(uint32_t(d.SlotSize)).data();
  if (!ReadAt(fb->IndexFile, SlotPosition(fb, keyNr, page), image, uint32_t(d.SlotSize)))
    return nullptr;
  if (!UnpackPage(image, d, pool.Buffers[i].Content)) {
    MarkDefective(fb);
    return nullptr;
  }
  Claim(pool, i, fb, keyNr, page);
  return &pool.Buffers[i].Content;
}

Page* PoolFetchForChange(IsamFileBlock* fb, int keyNr, int32_t page) {
  const Page* p = PoolFetch(fb, keyNr, page);
  if (!p) return nullptr;
  PoolBuffer& b = gPool->Buffers[size_t(gPool->Newest)];
  b.Dirty = true;
  return &b.Content;
}

bool PoolStore(IsamFileBlock* fb, int keyNr, int32_t page, const Page& content) {
  Pool& pool = *gPool;
  int i = Find(pool, fb, keyNr, page);
  if (i < 0) {
    i = TakeBuffer(pool);
    if (i < 0) return false;
    Claim(pool, i, fb, keyNr, page);
  } else {
    Touch(pool, i);
  }
  PoolBuffer& b = pool.Buffers[i];
  if (&b.Content != &content) {
    b.Content.Count = content.Count;
    b.Content.Left = content.Left;
    std::memcpy(b.Content.Items, content.Items, sizeof(KeyItem) * content.Count);
  }
  b.Dirty = true;
  return true;
}

void PoolForget(IsamFileBlock* fb, int keyNr, int32_t page) {
  if (!gPool) return;
  const int i = Find(*gPool, fb, keyNr, page);
  if (i >= 0) Release(*gPool, i);
}

void PoolForgetAll(IsamFileBlock* fb, int keyNr) {
  if (!gPool) return;
  for (int i = 0; i < int(gPool->Buffers.size()); ++i) {
    const PoolBuffer& b = gPool->Buffers[i];
    if (b.Owner == fb && (keyNr == 0 || b.KeyNr == keyNr)) Release(*gPool, i);
  }
}

bool PoolWriteBack(IsamFileBlock* fb) {
  if (!gPool) return true;
  for (PoolBuffer& b : gPool->Buffers) {
    if (b.Owner != fb || !b.Dirty) continue;
    if (!WritePage(b)) return false;
    b.Dirty = false;
  }
  return true;
}

}  // namespace storage::engine_detail
