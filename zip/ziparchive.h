// The zip archive: records, loading, saving and spanned sets.
//
// Records (little-endian):
//   local header      "PK\3\4" ver(2) flag(2) method(2) time(2) date(2) crc(4) csize(4)
//                     usize(4) nameLen(2) extraLen(2) name extra           30 + n + e
//   central header    "PK\1\2" made(2) then as the local header from ver to extraLen,
//                     commentLen(2) diskStart(2) intAttr(2) extAttr(4) offset(4)
//                     name extra comment                                   46 + n + e + c
//   end record        "PK\5\6" disk(2) cdDisk(2) entriesHere(2) entries(2) cdSize(4)
//                     cdOffset(4) commentLen(2) comment                    22 + c
//   data descriptor   [PK\7\8] crc(4) csize(4) usize(4), after the data when flag bit 3
// A spanned set begins with "PK\7\8"; "PK00" marks a set that could span but fits one
// disk. Offsets are positions within the disk that holds the record.
// Flag bits: 0 encrypted, 1-2 implode options, 3 data descriptor, 11 name is UTF-8.
// Sizes and offsets of 0xFFFFFFFF and 0xFFFF entries mean 64-bit extensions, which are
// refused.
// Each entry owns the bytes from its local header to the end of its data (and data
// descriptor) on its disk; an archive whose entries share bytes is refused when it is
// loaded (EAbZipOverlap). An entry is extracted under its central directory name; a
// local header that names it otherwise is reported through OnItemNotice.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zip/archive.h"

namespace zip {

struct TAbZipFileHeader {
  uint16_t VersionNeededToExtract = 20;
  uint16_t GeneralPurposeBitFlag = 0;
  uint16_t CompressionMethod = 8;
  uint16_t LastModFileTime = 0, LastModFileDate = 0;
  uint32_t CRC32 = 0, CompressedSize = 0, UncompressedSize = 0;
  std::string FileName;  // raw stored bytes (CP437, or UTF-8 with flag bit 11)
  std::string ExtraField;
  bool IsEncrypted() const { return GeneralPurposeBitFlag & 1; }
  bool HasDataDescriptor() const { return GeneralPurposeBitFlag & 8; }
};

// The program text (1252) of a stored name: UTF-8 with flag bit 11, else CP437.
std::string AbStoredNameText(const std::string& raw, uint16_t flags);

struct TAbZipLocalFileHeader : TAbZipFileHeader {
  static constexpr uint32_t kSignature = 0x04034B50;
  static constexpr int kFixedSize = 30;
  // Reads at the stream's position; EAbZipInvalid on a wrong signature or short read.
  void LoadFromStream(TStream& s);
  void SaveToStream(TStream& s) const;
};

struct TAbZipDirectoryFileHeader : TAbZipFileHeader {
  static constexpr uint32_t kSignature = 0x02014B50;
  static constexpr int kFixedSize = 46;
  uint16_t VersionMadeBy = 20;
  uint16_t DiskNumberStart = 0;
  uint16_t InternalFileAttributes = 0;
  uint32_t ExternalFileAttributes = 0;
  uint32_t RelativeOffset = 0;
  std::string FileComment;
  std::vector<uint8_t> Encode() const;
};

struct TAbZipDirectoryFileFooter {
  static constexpr uint32_t kSignature = 0x06054B50;
  static constexpr int kFixedSize = 22;
  uint16_t DiskNumber = 0, StartDiskNumber = 0, EntriesOnDisk = 0, TotalEntries = 0;
  uint32_t DirectorySize = 0, DirectoryOffset = 0;
  std::string ZipfileComment;
  std::vector<uint8_t> Encode() const;
};

class TAbZipItem : public TAbArchiveItem {
 public:
  TAbZipDirectoryFileHeader Header;

  uint32_t GetCompressedSize() const override { return Header.CompressedSize; }
  uint32_t GetCRC32() const override { return Header.CRC32; }
  uint32_t GetExternalFileAttributes() const override { return Header.ExternalFileAttributes; }
  bool GetIsEncrypted() const override { return Header.IsEncrypted(); }
  uint16_t GetLastModFileDate() const override { return Header.LastModFileDate; }
  uint16_t GetLastModFileTime() const override { return Header.LastModFileTime; }
  uint32_t GetUncompressedSize() const override { return Header.UncompressedSize; }
  void SetCompressedSize(uint32_t v) override { Header.CompressedSize = v; }
  void SetCRC32(uint32_t v) override { Header.CRC32 = v; }
  void SetExternalFileAttributes(uint32_t v) override { Header.ExternalFileAttributes = v; }
  // Program text (1252); the stored form becomes CP437, or UTF-8 with flag bit 11 when
  // CP437 cannot hold the name.
  void SetFileName(const std::string& v) override;
  void SetIsEncrypted(bool v) override;
  void SetLastModFileDate(uint16_t v) override { Header.LastModFileDate = v; }
  void SetLastModFileTime(uint16_t v) override { Header.LastModFileTime = v; }
  void SetUncompressedSize(uint32_t v) override { Header.UncompressedSize = v; }

  // Takes the stored bytes as read from an archive and derives the program text.
  void SetRawName(const std::string& raw);
  // Takes a name from the disk (UTF-8): it keeps its native form, stored in CP437 when
  // that code page holds it, else as UTF-8 with flag bit 11; the program text gets '?'
  // for what 1252 cannot hold.
  void SetNativeName(const std::string& utf8);
  // The stored name as UTF-8, for names on disk.
  std::string NativeName() const override;
  uint16_t CompressionMethod() const { return Header.CompressionMethod; }
  std::unique_ptr<TStream> SourceStream;  // data of an item added from a stream

 private:
  // The stored form of a UTF-8 name: CP437 when it holds the name, else UTF-8 with bit 11.
  void StoreName(const std::string& utf8);
};

enum TAbZipSupportedMethod { smStored, smDeflated, smBestMethod };
enum TAbZipDeflationOption { doInvalid, doNormal, doMaximum, doFast, doSuperFast };

class TAbZipArchive : public TAbArchive {
 public:
  using TAbNeedPasswordEvent = std::function<void(TAbZipArchive&, std::string& newPassword)>;
  using TAbRequestDiskEvent = std::function<void(TAbZipArchive&, bool& abort)>;
  using TAbRequestNthDiskEvent = std::function<void(TAbZipArchive&, int diskNumber, bool& abort)>;
  using TAbRequestImageEvent = std::function<void(TAbZipArchive&, int imageNumber, std::string& imageName, bool& abort)>;
  using TAbConfirmOverwriteEvent = std::function<void(std::string& name, bool& confirm)>;

  TAbZipArchive(const std::string& fileName, TAbFileMode mode);
  explicit TAbZipArchive(TStream* stream);
  ~TAbZipArchive() override;

  std::unique_ptr<TAbArchiveItem> CreateItem(const std::string& fileName) override;
  // An item whose data come from `source` (taken over), stored under `name`.
  std::unique_ptr<TAbArchiveItem> CreateStreamItem(const std::string& name, std::unique_ptr<TStream> source);
  void ExtractItemAt(int index, const std::string& newName) override;
  void ExtractItemToStreamAt(int index, TStream& stream) override;
  void LoadArchive() override;
  void SaveArchive() override;
  void TestItemAt(int index) override;
  std::string FixName(const std::string& value) const override;
  virtual void DoRequestLastDisk(bool& abort);
  virtual void DoRequestNthDisk(int diskNumber, bool& abort);
  virtual void DoRequestBlankDisk(bool& abort);

  TAbZipItem* ZipItem(int index) const { return static_cast<TAbZipItem*>(Items(index)); }
  const std::string& ZipfileComment() const { return footer_.ZipfileComment; }
  void SetZipfileComment(const std::string& comment);
  bool Spanned() const { return spanned_; }
  bool IsExecutable() const { return executable_; }
  int64_t StubSize() const { return stubSize_; }
  int CurrentDisk() const { return currentDisk_; }

  // Settings.
  TAbZipSupportedMethod CompressionMethodToUse = smBestMethod;
  TAbZipDeflationOption DeflationOption = doNormal;
  std::string Password;
  int PasswordRetries = 3;
  TAbNeedPasswordEvent OnNeedPassword;
  TAbRequestDiskEvent OnRequestLastDisk, OnRequestBlankDisk;
  TAbRequestNthDiskEvent OnRequestNthDisk;
  TAbRequestImageEvent OnRequestImage;
  TAbConfirmOverwriteEvent OnConfirmOverwrite;
  // Free bytes of the folder that receives a disk of a spanned save (< 0: unknown); the
  // file system's figure when not set.
  std::function<int64_t(const std::string& folder)> FreeSpaceSource;

  // Used by extraction: the stream of the current disk, and switching disks.
  TStream& ArchiveStream() { return *stream_; }
  void SwitchToDisk(int disk);
  // Size of the file that holds disk `disk` so far opened (end of its data).
  int64_t DataEnd() const { return dataEnd_; }

 private:
  int64_t FindEndRecord(TStream& s, TAbZipDirectoryFileFooter& footer);
  std::string DiskName(int disk) const;
  void ReadCentralDirectory();
  // The bytes entry `index` owns on its disk: its local header with the name and extra
  // field it has there (the fixed part alone when that header cannot be read), its data
  // and its data descriptor.
  int64_t EntryLength(int index);
  // Raises EAbZipOverlap for the first two entries that share bytes.
  void CheckEntriesApart();

  TAbZipDirectoryFileFooter footer_;
  bool spanned_ = false, executable_ = false, altNaming_ = false;
  int64_t stubSize_ = 0;
  int currentDisk_ = 0, lastDisk_ = 0;
  int64_t dataEnd_ = 0;
  std::unique_ptr<TStream> diskStream_;  // current disk of a spanned set when not the first
};

}  // namespace zip
