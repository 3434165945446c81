// Extraction: reading item data, decoding, checking, and safe file targets.
#include "zip/extract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/base/file_mode.h"
#include "platform/base/paths.h"
#include "platform/base/winfile.h"
#include "zip/crypt.h"
#include "zip/inflate.h"
#include "zip/legacy.h"
#include "zip/messages.h"
#include "zip/utils.h"

namespace zip {
namespace {

// Plain static_cast with no runtime check: the caller must pass zip archives and items.
TAbZipArchive& AsZip(TAbArchive& a) { return static_cast<TAbZipArchive&>(a); }
TAbZipItem& AsZip(TAbArchiveItem& i) { return static_cast<TAbZipItem&>(i); }

// Reads the item's compressed bytes, crossing disks and decrypting.
class ItemReader {
 public:
  ItemReader(TAbZipArchive& a, uint32_t size, TAbZDecoder* decoder) : a_(a), left_(size), decoder_(decoder) {}
  std::size_t Read(uint8_t* buf, std::size_t max) {
    // Reads at most 4 KiB and never past the item's compressed size; 0 tells the decoder the data
    // is used up.
    std::size_t want = static_cast<std::size_t>(std::min<uint64_t>({max, left_, 4096}));
    if (want == 0) return 0;
    int64_t n = a_.ArchiveStream().Read(buf, static_cast<int64_t>(want));
    // On a spanned archive an empty read means the end of one disk; reading goes on at the start
    // of the next.
    while (n <= 0 && a_.Spanned()) {
      a_.SwitchToDisk(a_.CurrentDisk() + 1);
      a_.ArchiveStream().Seek(0, 0);
      n = a_.ArchiveStream().Read(buf, static_cast<int64_t>(want));
    }
    if (n <= 0) throw EAbReadError();
    // Decryption is done in place, after the bytes are read and before they are counted.
    if (decoder_) decoder_->DecryptBuffer(buf, static_cast<std::size_t>(n));
    left_ -= static_cast<uint64_t>(n);
    return static_cast<std::size_t>(n);
  }
  uint64_t Left() const { return left_; }

 private:
  TAbZipArchive& a_;
  uint64_t left_;
  TAbZDecoder* decoder_;
};

void DecodeItem(TAbZipArchive& a, TAbZipItem& item, const AbWriteFn& sink) {
  const TAbZipDirectoryFileHeader& h = item.Header;
  // Only the low byte, the needed version times ten, is checked; items above 2.0 are refused.
  if ((h.VersionNeededToExtract & 0xFF) > 20) throw EAbZipVersion();
  if (a.Spanned()) a.SwitchToDisk(h.DiskNumberStart);
  TStream& s = a.ArchiveStream();
  // The seek must land exactly on the local header's offset.
  if (s.Seek(h.RelativeOffset, 0) != int64_t(h.RelativeOffset)) throw EAbZipInvalid();
  TAbZipLocalFileHeader local;
  local.LoadFromStream(s);
  // The central directory's name is the one used; another in the local header is said.
  if (local.FileName != h.FileName)
    a.DoItemNotice(&item, AbFormatStr(AbFormatStr(AbStrRes(AbLocalNameDiffers), item.FileName()),
                                      AbStoredNameText(local.FileName, local.GeneralPurposeBitFlag)));
  uint32_t compressed = h.CompressedSize;
  // For a single-file archive the compressed data must end before the archive's data end.
  if (!a.Spanned() && s.Position() + int64_t(compressed) > a.DataEnd()) throw EAbZipInvalid();

  std::unique_ptr<TAbZDecoder> decoder;
  if (h.IsEncrypted()) {
    // Encrypted data starts with a 12-byte header, which is read here and not counted as item
    // data.
    if (compressed < 12) throw EAbZipInvalid();
    // With a data descriptor the check byte is the high byte of the DOS time.
    uint32_t check = h.HasDataDescriptor() ? uint32_t(h.LastModFileTime) << 16 : h.CRC32;
    decoder = std::make_unique<TAbZDecoder>(a.Password, &s, check, true);
    decoder->Retries = a.PasswordRetries;
    if (a.OnNeedPassword)
      decoder->OnNeedPassword = [&a](TAbZDecoder&, std::string& pw) { a.OnNeedPassword(a, pw); };
    decoder->DecodeHeader();
    // The accepted password is kept on the archive for later items.
    a.Password = decoder->Password;
    compressed -= 12;
  }

  ItemReader reader(a, compressed, decoder.get());
  AbReadFn read = [&reader](uint8_t* b, std::size_t n) { return reader.Read(b, n); };
  const uint64_t size = h.UncompressedSize;
  // Standard CRC-32 running value: starts at all ones and is inverted at the end.
  uint32_t crc = 0xFFFFFFFFu;
  uint64_t written = 0;
  int lastPercent = -1;
  AbWriteFn write = [&](const uint8_t* p, std::size_t n) {
    // Output beyond the declared size fails as a bad CRC before reaching the sink.
    if (written + n > size) throw EAbZipBadCRC();
    crc = AbUpdateCRC(crc, p, n);
    written += n;
    sink(p, n);
    // Progress is reported only when the percentage changes; the handler can abort the extraction.
    int percent = AbPercent(static_cast<int64_t>(written), static_cast<int64_t>(size));
    if (percent != lastPercent) {
      lastPercent = percent;
      bool abort;
      a.DoArchiveItemProgress(&item, static_cast<uint8_t>(percent), abort);
      if (abort) throw EAbUserAbort();
    }
  };
  switch (h.CompressionMethod) {
    case 0: {
      std::vector<uint8_t> buf(4096);
      // Stored data is copied as it is; Read throws if the archive ends early.
      while (reader.Left() > 0) {
        std::size_t n = reader.Read(buf.data(), buf.size());
        write(buf.data(), n);
      }
      break;
    }
    case 1: AbUnshrink(read, write, size); break;
    // Methods 2..5 become reduction factors 1..4.
    case 2: case 3: case 4: case 5: AbUnreduce(read, write, size, h.CompressionMethod - 1); break;
    // General-purpose bits 1 and 2 are passed on as the explode settings.
    case 6: AbExplode(read, write, size, h.GeneralPurposeBitFlag & 2, h.GeneralPurposeBitFlag & 4); break;
    case 8: AbInflate(read, write, size); break;
    default: throw EAbZipInvalidMethod();
  }
  // Both the byte count and the CRC must match the central directory.
  if (written != size || ~crc != h.CRC32) throw EAbZipBadCRC();
}

// Walks `rel` below `base` and makes sure every existing level is a real folder, not a
// link; creates missing levels when allowed.
void PrepareFolders(const std::string& base, const std::string& relDir, bool create) {
  // Builds the path one level at a time; an empty relDir checks nothing.
  std::string path = base;
  std::size_t at = 0;
  while (at < relDir.size()) {
    std::size_t slash = relDir.find('/', at);
    if (slash == std::string::npos) slash = relDir.size();
    path += "/" + relDir.substr(at, slash - at);
    at = slash + 1;
    struct stat st;
    // lstat does not follow links, so a link standing in for a folder is refused instead of
    // followed.
    if (::lstat(path.c_str(), &st) == 0) {
      if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode)) throw EAbZipUnsafeName();
      continue;
    }
    if (!create) throw EAbNoSuchDirectory();
    // EEXIST is accepted, so a folder made between the lstat and the mkdir does not fail.
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) throw EAbNoSuchDirectory();
  }
}

// The permission bits of an extracted file: the item's Unix bits (or read-only flag) as
// a new file of the user gets them, less the umask; never set-id bits, never group or
// other write, always readable by the owner; and never wider than the archive file's
// own bits (`archiveBits`, when known), so a private archive unpacks to private files.
mode_t ExtractedFileMode(const TAbZipDirectoryFileHeader& h, std::optional<uint32_t> archiveBits) {
  constexpr uint32_t kHostUnix = 3;
  constexpr uint32_t kDosReadOnly = 0x01;
  constexpr mode_t kDocument = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
  constexpr mode_t kReadOnly = S_IRUSR | S_IRGRP | S_IROTH;
  const uint32_t attr = h.ExternalFileAttributes;
  const uint32_t unixMode = attr >> 16;
  mode_t mode = kDocument;
  // Host byte 3 is Unix; only a regular file's mode is used, so links and folders get the default.
  if ((h.VersionMadeBy >> 8) == kHostUnix && unixMode != 0 && S_ISREG(unixMode))
    mode = unixMode & (S_IRWXU | S_IRWXG | S_IRWXO);
  else if (attr & kDosReadOnly)
    mode = kReadOnly;
  mode &= ~static_cast<mode_t>(platform::CurrentUmask());
  if (archiveBits) mode = static_cast<mode_t>(platform::NoWiderThan(mode, *archiveBits));
  // Example: Unix mode 0777 with umask 002 gives 0775, then group and other write go, leaving
  // 0755.
  return (mode & ~(S_IWGRP | S_IWOTH)) | S_IRUSR;
}

// A write that failed for want of room says so; other failures are stream errors.
bool OutOfRoom(int err) { return err == ENOSPC || err == EDQUOT || err == EFBIG; }

// Splits `bytes` into writes that the bit bucket takes.
class BucketSink {
 public:
  void Put(const uint8_t* p, std::size_t n) {
    while (n > 0) {
      // Writes at most 32 KiB at a time.
      std::size_t k = std::min<std::size_t>(n, 32768);
      bucket_.Write(p, static_cast<int64_t>(k));
      p += k;
      n -= k;
    }
  }

 private:
  TAbBitBucketStream bucket_{0};
};

}  // namespace

std::string AbSafeRelativeName(const std::string& storedUtf8, bool restorePath, bool& isFolder) {
  // A trailing slash after normalising marks a folder item.
  std::string name = platform::NormalizeSeparators(storedUtf8);
  isFolder = !name.empty() && name.back() == '/';
  // Drive prefixes and leading separators are dropped: the name stays below the base.
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) name.erase(0, 2);
  std::vector<std::string> parts;
  std::size_t at = 0;
  // Runs while at is at most the length so the part after the last slash is handled; an empty part
  // from a trailing slash is skipped.
  while (at <= name.size()) {
    std::size_t slash = name.find('/', at);
    if (slash == std::string::npos) slash = name.size();
    std::string part = name.substr(at, slash - at);
    at = slash + 1;
    // Empty parts drop leading and doubled separators; "." parts are ignored.
    if (part.empty() || part == ".") continue;
    // Any ".." part or embedded NUL refuses the whole name instead of trimming it.
    if (part == ".." || part.find('\0') != std::string::npos) throw EAbZipUnsafeName();
    parts.push_back(part);
  }
  if (parts.empty()) {
    // Example: "/" or "./" leave no parts and count as a folder with an empty name.
    isFolder = true;
    return std::string();
  }
  // Example: "C:/a/./b//c.txt" gives "a/b/c.txt" with restorePath and "c.txt" without; folders
  // give "" without it.
  if (!restorePath) return isFolder ? std::string() : parts.back();
  std::string rel;
  for (const auto& p : parts) rel += (rel.empty() ? "" : "/") + p;
  return rel;
}

void AbUnzipToStream(TAbArchive& archive, TAbArchiveItem& item, TStream& stream) {
  // A memory stream is emptied first; other streams are written from their current position.
  if (stream.IsMemoryStream()) stream.SetSize(0);
  DecodeItem(AsZip(archive), AsZip(item), [&stream](const uint8_t* p, std::size_t n) {
    stream.WriteBuffer(p, static_cast<int64_t>(n));
  });
}

void AbUnzipToFile(TAbArchive& archive, TAbArchiveItem& anItem, const std::string& newName) {
  TAbZipArchive& a = AsZip(archive);
  TAbZipItem& item = AsZip(anItem);
  std::string base = AbNativePath(a.BaseDirectory());
  if (base.empty()) base = ".";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string target;
  if (!newName.empty()) {
    std::string name = platform::NormalizeSeparators(newName);
    // An explicit new name is taken as given: relative names are joined under the base without
    // AbSafeRelativeName or PrepareFolders.
    if (name[0] != '/') name = platform::FromOsPath(base) + "/" + name;
    target = platform::ToOsPath(name);
  } else {
    bool isFolder = false;
    std::string rel = AbSafeRelativeName(item.NativeName(), a.ExtractOptions & eoRestorePath, isFolder);
    // A folder item only creates folders, and only with eoCreateDirs; no file is written.
    if (isFolder) {
      if (!rel.empty() && (a.ExtractOptions & eoCreateDirs)) PrepareFolders(base, rel, true);
      return;
    }
    std::size_t slash = rel.find_last_of('/');
    // The folders above the file are checked, and created only with eoCreateDirs.
    if (slash != std::string::npos) PrepareFolders(base, rel.substr(0, slash), a.ExtractOptions & eoCreateDirs);
    target = base + "/" + rel;
  }
  if (a.OnConfirmOverwrite && AbFileExists(target)) {
    bool confirm = true;
    a.OnConfirmOverwrite(target, confirm);
    // Declining the overwrite skips the item without an error.
    if (!confirm) return;
    target = AbNativePath(target);
  }
  struct stat st;
  // An existing folder at the target is never replaced by a file.
  if (::lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) throw EAbZipUnsafeName();
  std::string dir = target.substr(0, target.find_last_of('/'));
  // A target directly under the root has "/" as its folder.
  if (dir.empty()) dir = "/";
  if (!AbDirectoryExists(dir)) throw EAbNoSuchDirectory();
  AbRequireRoom(item.FileName(), item.Header.UncompressedSize, dir);
  // The temporary file lies in the target's own folder, so the final rename stays on one file
  // system and replaces the target in one step.
  std::string temp = dir + "/.zipXXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) throw EAbZipStreamFull();
  ::close(fd);
  try {
    {
      TAbFileStream out(temp, fmOpenReadWrite);
      DecodeItem(a, item, [&out, &item](const uint8_t* p, std::size_t n) {
        // errno is cleared so OutOfRoom sees only this write's failure.
        errno = 0;
        if (out.Write(p, static_cast<int64_t>(n)) == static_cast<int64_t>(n)) return;
        if (OutOfRoom(errno)) throw EAbZipExtractDiskFull(item.FileName());
        throw EAbZipStreamFull();
      });
    }
    // Time stamp and permissions (never set-id bits; links are written as plain files).
    time_t when = AbDosToUnix(item.Header.LastModFileDate, item.Header.LastModFileTime);
    // Access and modification times both take the item's DOS time.
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ::utimensat(AT_FDCWD, temp.c_str(), times, 0);
    ::chmod(temp.c_str(), ExtractedFileMode(item.Header, platform::PermissionBits(AbNativePath(a.ArchiveName()))));
    // On success the temporary name is gone; on any failure the handler below deletes it and the
    // target is left as it was.
    if (::rename(temp.c_str(), target.c_str()) != 0) throw EAbZipStreamFull();
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
}

void AbTestZipItem(TAbArchive& archive, TAbArchiveItem& anItem) {
  TAbZipArchive& a = AsZip(archive);
  TAbZipItem& item = AsZip(anItem);
  const TAbZipDirectoryFileHeader& h = item.Header;
  if (a.Spanned()) a.SwitchToDisk(h.DiskNumberStart);
  a.ArchiveStream().Seek(h.RelativeOffset, 0);
  TAbZipLocalFileHeader local;
  // Only the local header is read here; DecodeItem reads it again before decoding.
  local.LoadFromStream(a.ArchiveStream());
  // Sizes and CRC of an item with a data descriptor follow its data, and extra fields
  // differ by design between the two headers; everything else must agree.
  bool same = local.VersionNeededToExtract == h.VersionNeededToExtract &&
              local.GeneralPurposeBitFlag == h.GeneralPurposeBitFlag &&
              local.CompressionMethod == h.CompressionMethod && local.LastModFileTime == h.LastModFileTime &&
              local.LastModFileDate == h.LastModFileDate && local.FileName == h.FileName;
  if (!h.HasDataDescriptor())
    same = same && local.CRC32 == h.CRC32 && local.CompressedSize == h.CompressedSize &&
           local.UncompressedSize == h.UncompressedSize;
  if (!same) throw EAbZipInvalidLFH();
  BucketSink sink;
  // Decodes the whole item and drops the output, so only DecodeItem's size and CRC checks decide
  // the result.
  DecodeItem(a, item, [&sink](const uint8_t* p, std::size_t n) { sink.Put(p, n); });
}

// ---- the zip archive's extraction operations go through the component's hooks ----

void TAbZipArchive::ExtractItemAt(int index, const std::string& newName) {
  // Extraction needs a helper installed on the archive; without one every call fails.
  if (!ExtractHelper) throw EAbZipNoExtraction();
  ExtractHelper(*this, *Items(index), newName);
}

void TAbZipArchive::ExtractItemToStreamAt(int index, TStream& stream) {
  if (!ExtractToStreamHelper) throw EAbZipNoExtraction();
  ExtractToStreamHelper(*this, *Items(index), stream);
}

void TAbZipArchive::TestItemAt(int index) {
  if (!TestHelper) throw EAbZipNoExtraction();
  TestHelper(*this, *Items(index));
}

}  // namespace zip
