// Item compression and insertion.
#include "zip/compress.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "zip/deflate.h"
#include "zip/messages.h"

namespace zip {

// Maps the deflation option to a deflate level: doMaximum gives 9, doFast 3, doSuperFast 1, and
// doNormal or any other value 5.
int AbDeflateLevel(TAbZipDeflationOption option) {
  switch (option) {
    case doMaximum: return 9;
    case doFast: return 3;
    case doSuperFast: return 1;
    default: return 5;
  }
}

namespace {

// Writes to the output, encrypting a copy when a decoder is set; counts the bytes.
class EncryptingWriter {
 public:
  EncryptingWriter(TStream& out, TAbZDecoder* decoder) : out_(out), decoder_(decoder) {}
  void Write(const uint8_t* p, std::size_t n) {
    if (decoder_) {
      // EncryptBuffer works in place, so the const input is copied first; the decoder's keys
      // advance with every byte, so chunks must be written in stream order.
      buf_.assign(p, p + n);
      decoder_->EncryptBuffer(buf_.data(), n);
      p = buf_.data();
    }
    out_.WriteBuffer(p, static_cast<int64_t>(n));
    // Encryption keeps the length, so the count equals the bytes passed in; the 12-byte header
    // that EncodeHeader writes directly to the stream is not counted.
    count_ += n;
  }
  uint64_t Count() const { return count_; }

 private:
  TStream& out_;
  TAbZDecoder* decoder_;
  std::vector<uint8_t> buf_;
  uint64_t count_ = 0;
};

// Sizes end up in 32-bit header fields through the casts below, so input or output above this cap
// raises EAbZipTooLarge.
constexpr uint64_t kMaxItemSize = 0xFFFFFFFEull;

}  // namespace

void TAbZipHelper::Store(int64_t start) {
  // Execute passes the input position it saved, so a fallback from deflate to store rereads the
  // same bytes.
  input_.Seek(start, 0);
  EncryptingWriter out(output_, Decoder);
  std::vector<uint8_t> buf(8192);
  uint32_t crc = 0xFFFFFFFFu;
  // size only scales the progress percent; a negative remainder becomes 0, and a stream that ends
  // early or grows just shifts the reported percent.
  uint64_t total = 0, size = static_cast<uint64_t>(std::max<int64_t>(0, input_.Size() - start));
  for (;;) {
    int64_t n = input_.Read(buf.data(), static_cast<int64_t>(buf.size()));
    if (n <= 0) break;
    crc = AbUpdateCRC(crc, buf.data(), static_cast<std::size_t>(n));
    out.Write(buf.data(), static_cast<std::size_t>(n));
    total += static_cast<uint64_t>(n);
    // The check follows the write, so the chunk that passes the cap is already in the output when
    // the exception leaves.
    if (total > kMaxItemSize) throw EAbZipTooLarge();
    if (OnProgress) {
      bool abort = false;
      OnProgress(static_cast<uint8_t>(AbPercent(static_cast<int64_t>(total), static_cast<int64_t>(size))), abort);
      if (abort) throw EAbUserAbort();
    }
  }
  // The CRC is kept inverted while updating and complemented once at the end.
  CRC32 = ~crc;
  UncompressedSize = static_cast<uint32_t>(total);
  // The count omits the encryption header; Compress adds those 12 bytes to the header's size.
  CompressedSize = static_cast<uint32_t>(out.Count());
  CompressionMethod = 0;
}

void TAbZipHelper::Deflate(int64_t start) {
  input_.Seek(start, 0);
  EncryptingWriter out(output_, Decoder);
  uint32_t crc = 0xFFFFFFFFu;
  uint64_t total = 0, size = static_cast<uint64_t>(std::max<int64_t>(0, input_.Size() - start));
  int lastPercent = -1;
  // The deflater pulls its input through this callback, so CRC, size cap and progress are handled
  // here as bytes are read, at most 32768 per call.
  AbReadFn read = [&](uint8_t* b, std::size_t n) -> std::size_t {
    int64_t got = input_.Read(b, static_cast<int64_t>(std::min<std::size_t>(n, 32768)));
    if (got <= 0) return 0;
    crc = AbUpdateCRC(crc, b, static_cast<std::size_t>(got));
    total += static_cast<uint64_t>(got);
    if (total > kMaxItemSize) throw EAbZipTooLarge();
    int percent = AbPercent(static_cast<int64_t>(total), static_cast<int64_t>(size));
    // Reports only when the whole percent changes, so many small reads make at most one call per
    // percent.
    if (OnProgress && percent != lastPercent) {
      lastPercent = percent;
      bool abort = false;
      OnProgress(static_cast<uint8_t>(percent), abort);
      if (abort) throw EAbUserAbort();
    }
    return static_cast<std::size_t>(got);
  };
  AbWriteFn write = [&](const uint8_t* p, std::size_t n) { out.Write(p, n); };
  AbDeflateResult r = AbDeflate(read, write, AbDeflateLevel(DeflationOption));
  CRC32 = ~crc;
  UncompressedSize = static_cast<uint32_t>(total);
  CompressedSize = static_cast<uint32_t>(out.Count());
  // Checked after the deflater finishes, because deflated output can be larger than its input.
  if (out.Count() > kMaxItemSize) throw EAbZipTooLarge();
  IsText = r.isText;
  CompressionMethod = 8;
}

void TAbZipHelper::Execute() {
  // Both positions are taken before compressing so method 11 can rewind the output and reread the
  // input from the same point.
  int64_t inStart = input_.Position();
  int64_t outStart = output_.Position();
  switch (CompressionMethod) {
    case 0: Store(inStart); break;
    case 8: Deflate(inStart); break;
    case 11:
      Deflate(inStart);
      // Deflated data is kept only when strictly smaller; e.g. 1000 bytes deflating to 1000 or
      // more are stored instead. The rewind goes back over the 12-byte header, because Deflate has
      // already advanced the decoder's keys.
      if (CompressedSize >= UncompressedSize) {
        // Deflate did not help: rewind the output (with a fresh encryption header) and store.
        output_.Seek(outStart - (Decoder ? 12 : 0), 0);
        // Truncation removes the discarded deflate output, so a shorter stored copy leaves no
        // trailing bytes.
        output_.SetSize(output_.Position());
        // EncodeHeader resets the keys and writes a fresh header, so the stored pass encrypts from
        // the same key state a new item would.
        if (Decoder) Decoder->EncodeHeader();
        IsText = false;
        Store(inStart);
      }
      break;
    // Only methods 0, 8 and 11 are accepted.
    default: throw EAbZipUnsupported();
  }
}

namespace {

void Compress(TAbZipArchive& a, TAbZipItem& item, TStream& input, TStream& out) {
  TAbZipDirectoryFileHeader& h = item.Header;
  // All other flag bits, encryption included, are cleared here and set again below as this write
  // needs.
  h.GeneralPurposeBitFlag &= 0x800;  // keep only the UTF-8 name flag
  h.VersionMadeBy = 20;
  std::unique_ptr<TAbZDecoder> decoder;
  // The header's check bytes come from the CRC, known only after reading the whole input, so an
  // encrypted item's input is read twice and then rewound.
  if (!a.Password.empty()) {
    uint32_t crc = 0xFFFFFFFFu;
    std::vector<uint8_t> buf(32768);
    int64_t start = input.Position();
    for (;;) {
      int64_t n = input.Read(buf.data(), static_cast<int64_t>(buf.size()));
      if (n <= 0) break;
      crc = AbUpdateCRC(crc, buf.data(), static_cast<std::size_t>(n));
    }
    input.Seek(start, 0);
    // The decoder writes its header to out now, before the helper is built, so Execute's saved
    // output position lies after it.
    decoder = std::make_unique<TAbZDecoder>(a.Password, &out, ~crc, true);
    decoder->EncodeHeader();
  }
  TAbZipHelper helper(input, out);
  // smStored maps to 0, smDeflated to 8, and any other method, smBestMethod included, to 11
  // (deflate with store fallback).
  helper.CompressionMethod = a.CompressionMethodToUse == smStored ? 0 : a.CompressionMethodToUse == smDeflated ? 8 : 11;
  helper.DeflationOption = a.DeflationOption;
  helper.Decoder = decoder.get();
  helper.OnProgress = [&a, &item](uint8_t percent, bool& abort) { a.DoArchiveItemProgress(&item, percent, abort); };
  helper.Execute();
  h.CompressedSize = helper.CompressedSize + (decoder ? 12 : 0);
  h.UncompressedSize = helper.UncompressedSize;
  h.CRC32 = helper.CRC32;
  // Bit 0 of the internal attributes marks text, set only when deflated data was kept and the
  // deflater reported text; version 20 is needed for deflate, 10 for stored.
  h.InternalFileAttributes = helper.CompressionMethod == 8 && helper.IsText ? 1 : 0;
  h.CompressionMethod = helper.CompressionMethod;
  h.VersionNeededToExtract = helper.CompressionMethod == 8 ? 20 : 10;
  if (decoder) h.GeneralPurposeBitFlag |= 1;
}

}  // namespace

std::string AbItemDiskPath(const TAbArchive& archive, const TAbArchiveItem& item) {
  const std::string& name = item.DiskFileName;
  // A disk name starting with '/' is used as is; otherwise it is joined to the base directory, and
  // an empty disk name falls back to the item's native name.
  if (!name.empty() && name[0] == '/') return name;
  return AbNativePath(AbAddBackSlash(archive.BaseDirectory())) + AbNativePath(name.empty() ? item.NativeName() : name);
}

void AbZipFromFile(TAbArchive& archive, TAbArchiveItem& anItem, TStream& out) {
  auto& a = static_cast<TAbZipArchive&>(archive);
  auto& item = static_cast<TAbZipItem&>(anItem);
  const std::string name = AbItemDiskPath(a, item);
  struct stat st;
  // Missing paths, directories and other non-regular files all raise EAbFileNotFound, and
  // oversized files are refused before any output is written.
  if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) throw EAbFileNotFound();
  if (static_cast<uint64_t>(st.st_size) > kMaxItemSize) throw EAbZipTooLarge();
  TAbFileStream input(name, fmOpenRead);
  uint16_t date, time;
  AbUnixToDos(st.st_mtime, date, time);
  item.Header.LastModFileDate = date;
  item.Header.LastModFileTime = time;
  // DOS attributes: 0x20 is the archive bit, and read-only (1) is added when the owner lacks write
  // permission.
  item.Header.ExternalFileAttributes = 0x20 | ((st.st_mode & S_IWUSR) ? 0 : 1);
  Compress(a, item, input, out);
}

void AbZipFromStream(TAbArchive& archive, TAbArchiveItem& anItem, TStream* source, TStream& out) {
  auto& a = static_cast<TAbZipArchive&>(archive);
  auto& item = static_cast<TAbZipItem&>(anItem);
  // A null source raises EAbZipNoInsertion; stream items are stamped with the current time since
  // they have no file date.
  if (!source) throw EAbZipNoInsertion();
  if (source->Size() > static_cast<int64_t>(kMaxItemSize)) throw EAbZipTooLarge();
  // Rewinds so the whole stream is compressed whatever its current position.
  source->Seek(0, 0);
  uint16_t date, time;
  AbUnixToDos(std::time(nullptr), date, time);
  item.Header.LastModFileDate = date;
  item.Header.LastModFileTime = time;
  item.Header.ExternalFileAttributes = 0;
  Compress(a, item, *source, out);
}

}  // namespace zip
