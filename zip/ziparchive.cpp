// Zip records, the zip archive's items and names, loading and disk switching.
#include "zip/ziparchive.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/base/codepage.h"
#include "platform/base/paths.h"
#include "zip/messages.h"

namespace zip {
namespace {

// Zip fields are little-endian; assembling them byte by byte gives the same value on any host.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
// Put16 and Put32 append bytes in the same little-endian order that Get16 and Get32 read.
void Put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
void PutText(std::vector<uint8_t>& v, const std::string& s) { v.insert(v.end(), s.begin(), s.end()); }

// Image names carry two digits, so the search for the last image stops before disk 100, and
// LoadArchive rejects a last disk number of 100 or more.
constexpr int kMaxDisks = 100;
// Three 32-bit fields: CRC, compressed size and uncompressed size.
constexpr int kDataDescriptorSize = 12;  // without its optional signature
// Offset of the name length in a local header; the extra field length follows at 28, as
// LoadFromStream reads them.
constexpr int kLocalNameLengthAt = 26;

}  // namespace

// ---------------- records ----------------

// The fixed fields both file headers share, from version needed to the uncompressed size
// (22 bytes at `p`); the name and extra field lengths follow them.
static void GetShared(const uint8_t* p, TAbZipFileHeader& h) {
  // The offsets fit the local header after its signature and the directory header after its
  // version-made-by field, which lets both loaders share this routine.
  h.VersionNeededToExtract = Get16(p);
  h.GeneralPurposeBitFlag = Get16(p + 2);
  h.CompressionMethod = Get16(p + 4);
  h.LastModFileTime = Get16(p + 6);
  h.LastModFileDate = Get16(p + 8);
  h.CRC32 = Get32(p + 10);
  h.CompressedSize = Get32(p + 14);
  h.UncompressedSize = Get32(p + 18);
}

void TAbZipLocalFileHeader::LoadFromStream(TStream& s) {
  uint8_t b[kFixedSize];
  // A short read or a wrong signature raises EAbZipInvalid before any field is taken.
  if (s.Read(b, kFixedSize) != kFixedSize || Get32(b) != kSignature) throw EAbZipInvalid();
  GetShared(b + 4, *this);
  uint16_t nameLen = Get16(b + 26), extraLen = Get16(b + 28);
  // The name is kept as the raw stored bytes; converting it is left to the item's name routines.
  // Zero lengths skip the read.
  FileName.resize(nameLen);
  ExtraField.resize(extraLen);
  if ((nameLen && s.Read(FileName.data(), nameLen) != nameLen) ||
      (extraLen && s.Read(ExtraField.data(), extraLen) != extraLen))
    throw EAbZipInvalid();
}

// The fields both file headers share, from version needed to the extra field length.
static void PutShared(std::vector<uint8_t>& v, const TAbZipFileHeader& h) {
  // Writes the fields in the order GetShared reads them, then the name and extra lengths taken
  // from the strings that are written after the record.
  Put16(v, h.VersionNeededToExtract);
  Put16(v, h.GeneralPurposeBitFlag);
  Put16(v, h.CompressionMethod);
  Put16(v, h.LastModFileTime);
  Put16(v, h.LastModFileDate);
  Put32(v, h.CRC32);
  Put32(v, h.CompressedSize);
  Put32(v, h.UncompressedSize);
  Put16(v, static_cast<uint16_t>(h.FileName.size()));
  Put16(v, static_cast<uint16_t>(h.ExtraField.size()));
}

void TAbZipLocalFileHeader::SaveToStream(TStream& s) const {
  // The record is built whole in memory and written with one WriteBuffer call.
  std::vector<uint8_t> v;
  Put32(v, kSignature);
  PutShared(v, *this);
  PutText(v, FileName);
  PutText(v, ExtraField);
  s.WriteBuffer(v.data(), static_cast<int64_t>(v.size()));
}

// The text follows the fixed fields as name, extra field and comment, the order
// ReadCentralDirectory reads back; the comment length sits before the disk number.
std::vector<uint8_t> TAbZipDirectoryFileHeader::Encode() const {
  std::vector<uint8_t> v;
  Put32(v, kSignature);
  Put16(v, VersionMadeBy);
  PutShared(v, *this);
  Put16(v, static_cast<uint16_t>(FileComment.size()));
  Put16(v, DiskNumberStart);
  Put16(v, InternalFileAttributes);
  Put32(v, ExternalFileAttributes);
  Put32(v, RelativeOffset);
  PutText(v, FileName);
  PutText(v, ExtraField);
  PutText(v, FileComment);
  return v;
}

// End record in the layout FindEndRecord reads: disk numbers, entry counts, directory size and
// offset, then the comment preceded by its length.
std::vector<uint8_t> TAbZipDirectoryFileFooter::Encode() const {
  std::vector<uint8_t> v;
  Put32(v, kSignature);
  Put16(v, DiskNumber);
  Put16(v, StartDiskNumber);
  Put16(v, EntriesOnDisk);
  Put16(v, TotalEntries);
  Put32(v, DirectorySize);
  Put32(v, DirectoryOffset);
  Put16(v, static_cast<uint16_t>(ZipfileComment.size()));
  PutText(v, ZipfileComment);
  return v;
}

// ---------------- items ----------------

std::string AbStoredNameText(const std::string& raw, uint16_t flags) {
  // Flag bit 0x800 together with valid UTF-8 bytes means a UTF-8 name; any other name is read as
  // code page 437. Either way the result is program text in code page 1252.
  if ((flags & 0x800) && platform::IsValidUtf8(raw)) return platform::Utf8ToCp1252(raw);
  return platform::Cp437ToCp1252(raw);
}

void TAbZipItem::SetRawName(const std::string& raw) {
  Header.FileName = raw;
  // The stored bytes stay untouched in the header and only the displayed name is converted, so
  // saving again writes the same bytes.
  fileName_ = AbStoredNameText(raw, Header.GeneralPurposeBitFlag);
}

void TAbZipItem::StoreName(const std::string& utf8) {
  std::string oem;
  // A name that fits code page 437 is stored that way with the UTF-8 flag cleared; otherwise the
  // UTF-8 bytes are stored with the flag set. Plain ASCII names take the first path.
  if (platform::Utf8ToCp437(utf8, oem)) {
    Header.FileName = oem;
    Header.GeneralPurposeBitFlag &= ~0x800;
  } else {
    Header.FileName = utf8;
    Header.GeneralPurposeBitFlag |= 0x800;
  }
}

void TAbZipItem::SetFileName(const std::string& v) {
  fileName_ = v;
  // The displayed name is kept as given; the stored form passes through UTF-8 so that StoreName
  // can choose the encoding.
  StoreName(platform::Cp1252ToUtf8(v));
}

void TAbZipItem::SetNativeName(const std::string& utf8) {
  // Bytes that are not valid UTF-8 fall back to the code page 1252 path. Valid names are stored
  // from the original UTF-8, so the choice between 437 and UTF-8 is made on the full name.
  if (!platform::IsValidUtf8(utf8)) return SetFileName(platform::Utf8ToCp1252(utf8));
  fileName_ = platform::Utf8ToCp1252(utf8);
  StoreName(utf8);
}

void TAbZipItem::SetIsEncrypted(bool v) {
  // Bit 0 of the general purpose flag marks encryption.
  if (v) Header.GeneralPurposeBitFlag |= 1;
  else Header.GeneralPurposeBitFlag &= ~1;
}

std::string TAbZipItem::NativeName() const {
  // Same rule as AbStoredNameText, but the result is UTF-8 for the system.
  if ((Header.GeneralPurposeBitFlag & 0x800) && platform::IsValidUtf8(Header.FileName)) return Header.FileName;
  return platform::Cp437ToUtf8(Header.FileName);
}

// ---------------- archive ----------------

TAbZipArchive::TAbZipArchive(const std::string& fileName, TAbFileMode mode) : TAbArchive(fileName, mode) {}
TAbZipArchive::TAbZipArchive(TStream* stream) : TAbArchive(stream) {}
TAbZipArchive::~TAbZipArchive() = default;

std::string TAbZipArchive::FixName(const std::string& value) const {
  return platform::NormalizeSeparators(TAbArchive::FixName(value));
}

std::unique_ptr<TAbArchiveItem> TAbZipArchive::CreateItem(const std::string& fileName) {
  auto item = std::make_unique<TAbZipItem>();
  std::string native = AbNativePath(fileName);
  // A relative name is placed under the base directory; AbAddBackSlash puts a separator between
  // them before both turn native. Example: base /data and a/b.txt give /data/a/b.txt.
  if (native.empty() || native[0] != '/') native = AbNativePath(AbAddBackSlash(BaseDirectory())) + native;
  item->DiskFileName = native;
  // The disk name is native UTF-8 and is stored in its own form.
  item->SetNativeName(FixName(native));
  return item;
}

std::unique_ptr<TAbArchiveItem> TAbZipArchive::CreateStreamItem(const std::string& name, std::unique_ptr<TStream> source) {
  auto item = std::make_unique<TAbZipItem>();
  // The name is program text; the data come later from the stream the item now owns.
  item->SetFileName(FixName(name));
  item->SourceStream = std::move(source);
  item->Action = aaStreamAdd;
  return item;
}

void TAbZipArchive::SetZipfileComment(const std::string& comment) {
  // The end record holds a 16-bit comment length, so the comment is cut to 65535 bytes.
  footer_.ZipfileComment = comment.substr(0, 65535);
  SetDirty(true);
}

void TAbZipArchive::DoRequestLastDisk(bool& abort) {
  // abort starts false, so with no handler the work goes on; the two handlers below follow the
  // same rule.
  abort = false;
  if (OnRequestLastDisk) Fire([&] { OnRequestLastDisk(*this, abort); });
}

void TAbZipArchive::DoRequestNthDisk(int diskNumber, bool& abort) {
  abort = false;
  if (OnRequestNthDisk) Fire([&] { OnRequestNthDisk(*this, diskNumber, abort); });
}

void TAbZipArchive::DoRequestBlankDisk(bool& abort) {
  abort = false;
  if (OnRequestBlankDisk) Fire([&] { OnRequestBlankDisk(*this, abort); });
}

int64_t TAbZipArchive::FindEndRecord(TStream& s, TAbZipDirectoryFileFooter& footer) {
  int64_t size = s.Size();
  if (size < TAbZipDirectoryFileFooter::kFixedSize) return -1;
  // The record plus the longest possible comment; a file shorter than that is read whole.
  int64_t span = std::min<int64_t>(size, TAbZipDirectoryFileFooter::kFixedSize + 65535);
  std::vector<uint8_t> tail(static_cast<size_t>(span));
  s.Seek(size - span, 0);
  if (s.Read(tail.data(), span) != span) return -1;
  // Scanning backwards makes the candidate nearest the end win.
  for (int64_t i = span - TAbZipDirectoryFileFooter::kFixedSize; i >= 0; --i) {
    const uint8_t* p = tail.data() + i;
    if (Get32(p) != TAbZipDirectoryFileFooter::kSignature) continue;
    uint16_t commentLen = Get16(p + 20);
    // The record and its comment end the file.
    if (i + TAbZipDirectoryFileFooter::kFixedSize + commentLen != span) continue;
    footer.DiskNumber = Get16(p + 4);
    footer.StartDiskNumber = Get16(p + 6);
    footer.EntriesOnDisk = Get16(p + 8);
    footer.TotalEntries = Get16(p + 10);
    footer.DirectorySize = Get32(p + 12);
    footer.DirectoryOffset = Get32(p + 16);
    footer.ZipfileComment.assign(reinterpret_cast<const char*>(p + 22), commentLen);
    int64_t pos = size - span + i;
    bool singleDisk = footer.DiskNumber == 0 && footer.StartDiskNumber == 0;
    // Disk numbers and entry counts must be in order, and in a single file the directory must end
    // at or before the record; a candidate failing either check is skipped and the scan goes on.
    if (footer.StartDiskNumber > footer.DiskNumber || footer.EntriesOnDisk > footer.TotalEntries) continue;
    if (singleDisk && int64_t(footer.DirectoryOffset) + footer.DirectorySize > pos) continue;
    // On success the stream is left at the record's start.
    s.Seek(pos, 0);
    return pos;
  }
  return -1;
}

std::string TAbZipArchive::DiskName(int disk) const {
  // Usual naming: disk 0 is the archive file and disk n takes AbImageName, so disk 1 is BOOK.Z01.
  // Other naming: the last disk is the archive file and disk d takes .z with d+1, so disk 0 is
  // BOOK.z01.
  if (altNaming_) return disk == lastDisk_ ? ArchiveName() : AbAltImageName(ArchiveName(), disk + 1);
  return disk == 0 ? ArchiveName() : AbImageName(ArchiveName(), disk);
}

void TAbZipArchive::SwitchToDisk(int disk) {
  // The early return avoids reopening the current disk.
  if (disk == currentDisk_) return;
  if (!ownedStream_ || !ownedStream_->IsFileStream()) throw EAbZipBadSpanStream();
  if (disk < 0 || disk > lastDisk_) throw EAbReadError();
  // The disk the caller opened is disk 0 in the usual naming and the last disk in the other. It
  // uses the owned stream; every other disk opens read-only into diskStream_.
  int opened = altNaming_ ? lastDisk_ : 0;
  if (disk == opened) {
    diskStream_.reset();
    stream_ = ownedStream_.get();
  } else {
    std::string name = DiskName(disk);
    // A handler may change the image name, or abort, which raises EAbUserAbort.
    if (OnRequestImage) {
      bool abort = false;
      Fire([&] { OnRequestImage(*this, disk, name, abort); });
      if (abort) throw EAbUserAbort();
    }
    diskStream_ = std::make_unique<TAbFileStream>(name, fmOpenRead);  // EAbFileNotFound when missing
    stream_ = diskStream_.get();
  }
  currentDisk_ = disk;
  // dataEnd_ follows the disk at hand, so reads are bounded by its size.
  dataEnd_ = stream_->Size();
}

void TAbZipArchive::LoadArchive() {
  items_.Clear();
  int64_t size = stream_->Size();
  // An empty stream loads as an archive with no items.
  if (size <= 0) return;
  uint8_t start[4] = {};
  stream_->Seek(0, 0);
  stream_->Read(start, 4);
  // An MZ start marks an executable; its stub size is set in ReadCentralDirectory.
  executable_ = start[0] == 'M' && start[1] == 'Z';
  bool spanMark = Get32(start) == 0x08074B50;
  int64_t endPos = FindEndRecord(*stream_, footer_);
  spanned_ = spanMark;
  altNaming_ = false;
  currentDisk_ = 0;
  // Three cases follow. With no end record in this file, the span start mark is required. An end
  // record naming a later disk means the other naming. Otherwise the archive is a single file.
  if (endPos < 0) {
    if (!spanMark) throw EAbZipInvalid();
    // Our own sets: the first file is disk 0, the end record lies on the last image.
    if (!ownedStream_ || !ownedStream_->IsFileStream()) throw EAbZipBadSpanStream();
    bool abort = false;
    DoRequestLastDisk(abort);
    if (abort) throw EAbUserAbort();
    // A handler may name the last image itself; otherwise the images are tried in turn.
    std::string lastName;
    // Disk -1 asks the handler for the last image's name; an empty answer leaves the search to the
    // loop below.
    if (OnRequestImage) Fire([&] { OnRequestImage(*this, -1, lastName, abort); });
    if (abort) throw EAbUserAbort();
    if (!lastName.empty()) {
      diskStream_ = std::make_unique<TAbFileStream>(lastName, fmOpenRead);
      endPos = FindEndRecord(*diskStream_, footer_);
      if (endPos < 0) throw EAbZipInvalid();
      stream_ = diskStream_.get();
      currentDisk_ = footer_.DiskNumber;
      if (currentDisk_ == 0) throw EAbZipInvalid();
    }
    // Images are opened as AbImageName 1, 2 and so on until one holds an end record; a missing
    // image raises from the stream constructor and ends the search.
    for (int n = 1; n < kMaxDisks && endPos < 0; ++n) {
      std::string name = AbImageName(ArchiveName(), n);
      diskStream_ = std::make_unique<TAbFileStream>(name, fmOpenRead);
      endPos = FindEndRecord(*diskStream_, footer_);
      if (endPos >= 0) {
        stream_ = diskStream_.get();
        currentDisk_ = n;
      }
    }
    if (endPos < 0) throw EAbFileNotFound();
    // The record's disk number must match the image it was found on.
    if (footer_.DiskNumber != currentDisk_) throw EAbZipInvalid();
  } else if (footer_.DiskNumber > 0) {
    // Opened the last file of a set named first .z01 ... last .zip.
    if (!ownedStream_ || !ownedStream_->IsFileStream()) throw EAbZipBadSpanStream();
    spanned_ = true;
    altNaming_ = true;
    currentDisk_ = footer_.DiskNumber;
  }
  lastDisk_ = footer_.DiskNumber;
  // The record is checked before any directory reading; the all-ones count, size and offset raise
  // the too-many and too-large errors.
  if (lastDisk_ >= kMaxDisks || footer_.StartDiskNumber > lastDisk_) throw EAbZipInvalid();
  if (!spanned_ && (footer_.DiskNumber != 0 || footer_.StartDiskNumber != 0)) throw EAbZipInvalid();
  if (footer_.TotalEntries == 0xFFFF) throw EAbZipTooManyItems();
  if (footer_.DirectorySize == 0xFFFFFFFFu || footer_.DirectoryOffset == 0xFFFFFFFFu) throw EAbZipTooLarge();
  if (!spanned_ && footer_.EntriesOnDisk != footer_.TotalEntries) throw EAbZipInvalid();
  // In a single file, entry data end where the directory starts; in a set the bound is the size of
  // the current disk.
  dataEnd_ = spanned_ ? stream_->Size() : int64_t(footer_.DirectoryOffset);
  ReadCentralDirectory();
  // The set is left on its last disk after reading.
  if (spanned_) SwitchToDisk(lastDisk_);
}

void TAbZipArchive::ReadCentralDirectory() {
  // Gather the directory bytes, continuing onto the next disk when one ends.
  std::vector<uint8_t> dir;
  // The directory begins on the disk the record names, at the record's offset on that disk.
  if (spanned_) SwitchToDisk(footer_.StartDiskNumber);
  if (stream_->Seek(footer_.DirectoryOffset, 0) != int64_t(footer_.DirectoryOffset)) throw EAbZipInvalid();
  uint32_t want = footer_.DirectorySize;
  uint8_t buf[32768];
  while (dir.size() < want) {
    int64_t n = stream_->Read(buf, std::min<int64_t>(sizeof buf, want - dir.size()));
    // A read of nothing ends the current disk, and the next disk is read from its start; running
    // out on the last disk, or in a single file, means the directory is short.
    if (n <= 0) {
      if (!spanned_ || currentDisk_ >= lastDisk_) throw EAbZipInvalid();
      SwitchToDisk(currentDisk_ + 1);
      stream_->Seek(0, 0);
      continue;
    }
    dir.insert(dir.end(), buf, buf + n);
  }
  std::size_t at = 0;
  int64_t minOffset = INT64_MAX;
  for (int i = 0; i < footer_.TotalEntries; ++i) {
    // Each record is bounds-checked against the gathered bytes before its fixed part and again
    // before its texts, so damaged lengths raise EAbZipInvalid.
    if (dir.size() - at < TAbZipDirectoryFileHeader::kFixedSize) throw EAbZipInvalid();
    const uint8_t* p = dir.data() + at;
    if (Get32(p) != TAbZipDirectoryFileHeader::kSignature) throw EAbZipInvalid();
    auto item = std::make_unique<TAbZipItem>();
    TAbZipDirectoryFileHeader& h = item->Header;
    h.VersionMadeBy = Get16(p + 4);
    GetShared(p + 6, h);
    std::size_t nameLen = Get16(p + 28), extraLen = Get16(p + 30), commentLen = Get16(p + 32);
    h.DiskNumberStart = Get16(p + 34);
    h.InternalFileAttributes = Get16(p + 36);
    h.ExternalFileAttributes = Get32(p + 38);
    h.RelativeOffset = Get32(p + 42);
    std::size_t total = TAbZipDirectoryFileHeader::kFixedSize + nameLen + extraLen + commentLen;
    if (dir.size() - at < total) throw EAbZipInvalid();
    const char* text = reinterpret_cast<const char*>(p + TAbZipDirectoryFileHeader::kFixedSize);
    item->SetRawName(std::string(text, nameLen));
    h.ExtraField.assign(text + nameLen, extraLen);
    h.FileComment.assign(text + nameLen + extraLen, commentLen);
    at += total;
    if (h.CompressedSize == 0xFFFFFFFFu || h.UncompressedSize == 0xFFFFFFFFu || h.RelativeOffset == 0xFFFFFFFFu)
      throw EAbZipTooLarge();
    if (spanned_) {
      if (h.DiskNumberStart > lastDisk_) throw EAbZipInvalid();
    } else {
      // Local header and data lie before the central directory.
      if (h.DiskNumberStart != 0) throw EAbZipInvalid();
      // The local header's fixed part and the data must end by dataEnd_; the local header's name
      // and extra field are not counted here.
      if (int64_t(h.RelativeOffset) + TAbZipLocalFileHeader::kFixedSize + int64_t(h.CompressedSize) > dataEnd_)
        throw EAbZipInvalid();
    }
    // The smallest offset is where the first entry begins, which in an executable is the stub
    // size.
    minOffset = std::min<int64_t>(minOffset, h.RelativeOffset);
    item->SetLastModFileDate(h.LastModFileDate);
    item->SetLastModFileTime(h.LastModFileTime);
    item->Action = aaNone;
    items_.Add(std::move(item));
    bool abort;
    // Example: entry 3 of 4 reports 75 percent.
    DoArchiveProgress(static_cast<uint8_t>(AbPercent(i + 1, footer_.TotalEntries)), abort);
    if (abort) throw EAbUserAbort();
  }
  // Without MZ, or with no entries, there is no stub.
  stubSize_ = executable_ && minOffset != INT64_MAX ? minOffset : 0;
  CheckEntriesApart();
}

int64_t TAbZipArchive::EntryLength(int index) {
  const TAbZipDirectoryFileHeader& h = ZipItem(index)->Header;
  int64_t length = TAbZipLocalFileHeader::kFixedSize + int64_t(h.CompressedSize);
  // Descriptor bytes follow the data when the header says so.
  if (h.HasDataDescriptor()) length += kDataDescriptorSize;
  if (spanned_) return length;  // the header may lie on a disk not at hand
  uint8_t fixed[TAbZipLocalFileHeader::kFixedSize];
  // In a single file, the name and extra lengths from the local header itself are added, as they
  // may differ from the directory's; an unreadable header leaves them out.
  if (stream_->Seek(h.RelativeOffset, 0) == int64_t(h.RelativeOffset) &&
      stream_->Read(fixed, sizeof fixed) == int64_t(sizeof fixed) && Get32(fixed) == TAbZipLocalFileHeader::kSignature)
    length += Get16(fixed + kLocalNameLengthAt) + Get16(fixed + kLocalNameLengthAt + 2);
  return length;
}

void TAbZipArchive::CheckEntriesApart() {
  struct Extent {
    uint16_t disk;
    int64_t start, end;
    int index;
  };
  std::vector<Extent> extents;
  // One extent per entry, from its local header to the end of its data.
  for (int i = 0; i < Count(); ++i) {
    const TAbZipDirectoryFileHeader& h = ZipItem(i)->Header;
    extents.push_back({h.DiskNumberStart, int64_t(h.RelativeOffset), int64_t(h.RelativeOffset) + EntryLength(i), i});
  }
  // Sorted by disk, then start, then index, so equal starts compare in a fixed order.
  std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) {
    return a.disk != b.disk ? a.disk < b.disk : a.start != b.start ? a.start < b.start : a.index < b.index;
  });
  // The entry reaching furthest so far on the disk; any later start before its end overlaps it.
  const Extent* furthest = nullptr;
  for (const Extent& e : extents) {
    // Example: A over 0 to 100 and B starting at 60 on the same disk raise EAbZipOverlap naming A
    // and B; B starting at 100 passes.
    if (furthest != nullptr && furthest->disk == e.disk && e.start < furthest->end)
      throw EAbZipOverlap(Items(furthest->index)->FileName(), Items(e.index)->FileName());
    // furthest points into extents, which is not changed after sorting, so the pointer stays
    // valid.
    if (furthest == nullptr || furthest->disk != e.disk || e.end > furthest->end) furthest = &e;
  }
}

}  // namespace zip
