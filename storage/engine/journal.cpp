// The journal ("DIA") of a fileblock in journal mode: before-images of everything a change
// overwrites, so an unfinished change can be undone, at once or at the next open.
//
// Layout:
//   0  uint8  0 (the file is created holding this one byte)
//   then before-image records, one for each slot, page or key header the change writes:
//     0  uint16 3000
//     2  uint8  file: 0 data, 1 index
//     3  uint8  0
//     4  uint64 position of the bytes in that file
//     12 uint32 byte count n (1 .. 16 MiB)
//     16 n bytes, the content before the change
//     16+n uint32 check: FNV-1a over the record's bytes before it
// A journal of at most one byte holds nothing to replay, as does one whose 16-bit word at
// offset 1 is 2000 (the lock journal of a multi-user setup). Any other journal holds an
// unfinished change; every record must be whole and check out, else 10180.
//
// Protocol of a change: before the first write to a slot or page (or header) its current
// bytes are appended and the journal is flushed; then the write goes ahead. Bytes past the
// files' used ends (new slots, new index blocks) need no image. When the change is done,
// every page and header is written and flushed, and the journal is cut back to one byte:
// that is the point where the change counts as made. On a failure before it, the images
// are written back (last first) and the journal is cut; when that fails too the change's
// undo error (10001-10005) stands, the journal stays for the next open, and the session
// writes nothing more (not even at close).
#include <algorithm>
#include <set>

#include "storage/engine/internal.h"

namespace storage::engine_detail {

namespace {

constexpr uint16_t kImageMarker = 3000;
constexpr uint16_t kLockJournalMarker = 2000;
constexpr uint32_t kImageHead = 16;
constexpr uint32_t kMaxImage = 16u << 20;

struct Image {
  int Part = 0;  // 0 data file, 1 index file
  uint64_t Position = 0;
  std::vector<uint8_t> Bytes;
};

struct Change {
  IsamFileBlock* Fb = nullptr;
  int32_t UndoError = 0;
  uint64_t UsedEnd[2] = {0, 0};  // bytes of each file the state before the change uses
  uint64_t JournalEnd = 1;
  std::set<std::pair<int, uint64_t>> Covered;  // (part, unit start) already journaled
  std::vector<Image> Images;
};

Change* gChange = nullptr;

uint32_t Fnv1a(const uint8_t* p, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

std::vector<uint8_t> EncodeImage(const Image& image) {
  const uint32_t n = uint32_t(image.Bytes.size());
  std::vector<uint8_t> out(kImageHead + n + 4, 0);
  PutU16(out.data(), kImageMarker);
  out[2] = uint8_t(image.Part);
  PutI32(out.data() + 4, int32_t(uint32_t(image.Position)));
  PutI32(out.data() + 8, int32_t(uint32_t(image.Position >> 32)));
  PutI32(out.data() + 12, int32_t(n));
  std::copy(image.Bytes.begin(), image.Bytes.end(), out.begin() + kImageHead);
  PutI32(out.data() + kImageHead + n, int32_t(Fnv1a(out.data(), kImageHead + n)));
  return out;
}

// Splits journal bytes into images; false when they are not a sound record sequence.
bool DecodeImages(const std::vector<uint8_t>& bytes, std::vector<Image>& images) {
  size_t at = 1;
  while (at < bytes.size()) {
    if (bytes.size() - at < kImageHead + 4) return false;
    const uint8_t* p = bytes.data() + at;
    const uint32_t n = uint32_t(GetI32(p + 12));
    if (GetU16(p) != kImageMarker || p[2] > 1 || p[3] != 0 || n == 0 || n > kMaxImage ||
        bytes.size() - at - kImageHead - 4 < n)
      return false;
    if (uint32_t(GetI32(p + kImageHead + n)) != Fnv1a(p, kImageHead + n)) return false;
    Image image;
    image.Part = p[2];
    image.Position = uint64_t(uint32_t(GetI32(p + 4))) | uint64_t(uint32_t(GetI32(p + 8))) << 32;
    image.Bytes.assign(p + kImageHead, p + kImageHead + n);
    images.push_back(std::move(image));
    at += kImageHead + n + 4;
  }
  return true;
}

bool HoldsNothing(const std::vector<uint8_t>& bytes) {
  return bytes.size() <= 1 || (bytes.size() >= 3 && GetU16(bytes.data() + 1) == kLockJournalMarker);
}

bool ReadJournal(const IsamFileRec& journal, std::vector<uint8_t>& bytes) {
  uint64_t size = 0;
  if (!OsSize(journal, size)) return false;
  if (size > (uint64_t(1) << 31)) {
    Fail(kIsamJournalReplayFailed);
    return false;
  }
  bytes.assign(size_t(size), 0);
  return size == 0 || ReadAt(journal, 0, bytes.data(), uint32_t(size));
}

// Writes the images back, last first, and flushes the files they touched.
bool WriteImagesBack(const std::vector<Image>& images, const IsamFileRec* files[2]) {
  bool touched[2] = {false, false};
  for (auto it = images.rbegin(); it != images.rend(); ++it) {
    const IsamFileRec* file = files[it->Part];
    if (file == nullptr || file->Handle < 0) {
      Fail(kIsamJournalReplayFailed);
      return false;
    }
    if (!WriteAt(*file, it->Position, it->Bytes.data(), uint32_t(it->Bytes.size()))) return false;
    touched[it->Part] = true;
  }
  for (int part = 0; part < 2; ++part)
    if (touched[part] && !OsFlush(*files[part])) return false;
  return true;
}

bool EmptyJournal(const IsamFileRec& journal) { return OsTruncate(journal, 1) && OsFlush(journal); }

// The unit (slot, or one key's page of a block) holding byte `position` of a part.
void UnitAt(const IsamFileBlock* fb, int part, uint64_t position, uint64_t& start,
            uint64_t& length) {
  if (part == 0) {
    const uint64_t size = uint32_t(fb->Keys[0].SlotSize);
    start = position / size * size;
    length = size;
    return;
  }
  const uint64_t block = uint32_t(fb->IndexBlockSize);
  const uint64_t base = position / block * block;
  const uint64_t offset = position - base;
  int k = fb->NumberOfKeys;
  while (k > 1 && uint64_t(uint32_t(fb->Keys[k].PageOffset)) > offset) --k;
  start = base + uint32_t(fb->Keys[k].PageOffset);
  length = uint32_t(fb->Keys[k].SlotSize);
}

// Appends the before-images of the units in [from, to) of a part not journaled yet.
bool JournalRange(Change& c, int part, uint64_t from, uint64_t to) {
  IsamFileBlock* fb = c.Fb;
  const IsamFileRec& file = PartFile(fb, part);
  bool wrote = false;
  for (uint64_t at = from; at < to;) {
    uint64_t start = 0, length = 0;
    UnitAt(fb, part, at, start, length);
    at = start + length;
    length = std::min(length, c.UsedEnd[part] - start);
    if (!c.Covered.insert({part, start}).second) continue;
    Image image{part, start, std::vector<uint8_t>(size_t(length))};
    if (!ReadAt(file, start, image.Bytes.data(), uint32_t(length))) return false;
    const std::vector<uint8_t> record = EncodeImage(image);
    c.Images.push_back(std::move(image));
    if (!WriteAt(fb->JournalFile, c.JournalEnd, record.data(), uint32_t(record.size())))
      return false;
    c.JournalEnd += record.size();
    wrote = true;
  }
  return !wrote || OsFlush(fb->JournalFile);
}

void ForgetChange() {
  delete gChange;
  gChange = nullptr;
}

// Puts the change's images back and brings the in-memory state in line with the files.
bool Undo(Change& c) {
  IsamFileBlock* fb = c.Fb;
  PoolForgetAll(fb, 0);
  const IsamFileRec* files[2] = {&fb->DataFile, fb->NumberOfKeys > 0 ? &fb->IndexFile : nullptr};
  if (!WriteImagesBack(c.Images, files)) return false;
  const bool written = c.JournalEnd > 1 || !c.Images.empty();  // a failed append counts too
  if (written && !EmptyJournal(fb->JournalFile)) return false;
  fb->Modified = 0;
  return ReloadHeaders(fb);
}

}  // namespace

bool JournalBeginChange(IsamFileBlock* fb, int32_t undoError) {
  if (!fb->JournalMode) return true;
  if (fb->Defective || fb->JournalPending) {  // damaged: no further changes
    Fail(kIsamFileBlockDefective);
    return false;
  }
  ForgetChange();
  gChange = new Change;
  gChange->Fb = fb;
  gChange->UndoError = undoError;
  gChange->UsedEnd[0] =
      (uint64_t(uint32_t(fb->Keys[0].HighestSlot)) + 1) * uint32_t(fb->Keys[0].SlotSize);
  gChange->UsedEnd[1] = (uint64_t(uint32_t(fb->IndexBlocks)) + 1) * uint32_t(fb->IndexBlockSize);
  return true;
}

bool JournalBeforeWrite(const IsamFileRec& file, uint64_t position, uint64_t count) {
  if (gChange == nullptr) return true;
  Change& c = *gChange;
  const int part = &file == &c.Fb->DataFile ? 0 : &file == &c.Fb->IndexFile ? 1 : -1;
  if (part < 0 || position >= c.UsedEnd[part]) return true;
  return JournalRange(c, part, position, std::min(position + count, c.UsedEnd[part]));
}

void JournalEndChange(IsamFileBlock* fb) {
  if (gChange == nullptr || gChange->Fb != fb) return;
  Change& c = *gChange;
  if (IsamStatus.Ok && FlushChange(fb) && (c.JournalEnd == 1 || OsTruncate(fb->JournalFile, 1))) {
    // The change is made; a failed flush of the emptied journal can at worst bring the
    // images back at the next open, which undoes this change as a whole.
    IsamSavedStatus saved;
    IsamSaveStatus(saved);
    if (c.JournalEnd > 1) OsFlush(fb->JournalFile);
    IsamRestoreStatus(saved);
    fb->Modified = 0;
    return ForgetChange();
  }
  Change undo = std::move(c);
  ForgetChange();
  IsamSavedStatus failure;
  IsamSaveStatus(failure);
  IsamClearStatus();
  const bool undone = Undo(undo);
  IsamRestoreStatus(failure);
  if (!undone) {
    fb->JournalPending = 1;
    ReplaceError(undo.UndoError);
  }
}

bool JournalReplayAtOpen(IsamFileBlock* fb, bool readOnly) {
  std::vector<uint8_t> bytes;
  if (!ReadJournal(fb->JournalFile, bytes)) {
    ReplaceError(kIsamJournalReplayFailed);
    return false;
  }
  if (HoldsNothing(bytes)) return true;
  if (readOnly) {
    ReplaceError(kIsamJournalOnReadOnly);
    return false;
  }
  std::vector<Image> images;
  if (!DecodeImages(bytes, images)) {
    ReplaceError(kIsamJournalReplayFailed);
    return false;
  }
  IsamFileRec data{-1, fb->DataFile.Name}, index{-1, fb->IndexFile.Name};
  const bool needsIndex =
      std::any_of(images.begin(), images.end(), [](const Image& i) { return i.Part == 1; });
  bool ok = OsOpen(data, false, false) && (!needsIndex || OsOpen(index, false, false));
  uint64_t sizes[2] = {0, 0};
  if (ok) ok = OsSize(data, sizes[0]) && (!needsIndex || OsSize(index, sizes[1]));
  for (const Image& i : images)
    if (ok && i.Position + i.Bytes.size() > sizes[i.Part]) ok = false;  // never past the end
  const IsamFileRec* files[2] = {&data, &index};
  if (ok) ok = WriteImagesBack(images, files);
  bool closed = true;
  if (data.Handle >= 0) closed = OsClose(data) && closed;
  if (index.Handle >= 0) closed = OsClose(index) && closed;
  if (!ok || !closed || !EmptyJournal(fb->JournalFile)) {
    ReplaceError(kIsamJournalReplayFailed);
    return false;
  }
  return true;
}

}  // namespace storage::engine_detail
