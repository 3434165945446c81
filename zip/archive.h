// The format-independent archive: items with a pending action each, the operations
// that add, extract, freshen, move and replace them singly or by mask, the save that
// applies the pending actions, events around each step and an optional log file.
// The zip format (TAbZipArchive) supplies loading, saving, item creation and names.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zip/streams.h"
#include "zip/utils.h"

namespace zip {

enum TAbArchiveAction : uint8_t { aaFailed, aaNone, aaAdd, aaDelete, aaFreshen, aaMove, aaReplace, aaStreamAdd };
enum TAbProcessType : uint8_t { ptAdd, ptDelete, ptExtract, ptFreshen, ptMove, ptReplace };
enum TAbArchiveStatus : uint8_t { asInvalid, asIdle, asBusy };
// The class of an item failure; ecDuplicateName (code 0) is a stored name already taken by
// an add or a move.
enum TAbErrorClass : uint8_t { ecZipError, ecInOutError, ecFilerError, ecFileCreateError, ecFileOpenError,
                               ecCabError, ecOther, ecDuplicateName };

using TAbStoreOptions = unsigned;
enum : unsigned { soStripDrive = 1, soStripPath = 2, soRemoveDots = 4, soRecurse = 8, soFreshen = 16,
                  soReplace = 32 };
using TAbExtractOptions = unsigned;
enum : unsigned { eoCreateDirs = 1, eoRestorePath = 2 };

class TAbArchiveItem {
 public:
  virtual ~TAbArchiveItem() = default;
  TAbArchiveAction Action = aaNone;
  TAbArchiveItem* NextItem = nullptr;
  std::string DiskFileName;  // native name of the disk file the item was or will be made from

  virtual uint32_t GetCompressedSize() const { return compressedSize_; }
  virtual uint32_t GetCRC32() const { return crc32_; }
  virtual uint32_t GetExternalFileAttributes() const { return externalAttributes_; }
  virtual std::string GetFileName() const { return fileName_; }
  virtual bool GetIsEncrypted() const { return false; }
  virtual uint16_t GetLastModFileDate() const { return lastModDate_; }
  virtual uint16_t GetLastModFileTime() const { return lastModTime_; }
  virtual uint32_t GetUncompressedSize() const { return uncompressedSize_; }
  virtual void SetCompressedSize(uint32_t v) { compressedSize_ = v; }
  virtual void SetCRC32(uint32_t v) { crc32_ = v; }
  virtual void SetExternalFileAttributes(uint32_t v) { externalAttributes_ = v; }
  virtual void SetFileName(const std::string& v) { fileName_ = v; }
  virtual void SetIsEncrypted(bool) {}
  virtual void SetLastModFileDate(uint16_t v) { lastModDate_ = v; }
  virtual void SetLastModFileTime(uint16_t v) { lastModTime_ = v; }
  virtual void SetUncompressedSize(uint32_t v) { uncompressedSize_ = v; }

  // The name as UTF-8, for the disk and for telling names apart: the program text's own
  // form, unless the item keeps a name the program text cannot hold (then the program
  // text has '?' in its place).
  virtual std::string NativeName() const;
  // The stored name (program text) against a mask, without letter case; a mask without
  // a folder matches the name in any folder.
  bool MatchesMask(const std::string& mask) const;
  std::string FileName() const { return GetFileName(); }

 protected:
  std::string fileName_;
  uint16_t lastModDate_ = 0, lastModTime_ = 0;
  uint32_t compressedSize_ = 0, uncompressedSize_ = 0, crc32_ = 0, externalAttributes_ = 0;
};

// The items in archive order, with a 1,021-bucket lookup by name without letter case.
class TAbArchiveList {
 public:
  TAbArchiveList();
  ~TAbArchiveList();
  int Add(std::unique_ptr<TAbArchiveItem> item);
  void Delete(int index);
  int Find(const std::string& name) const;
  // The index of `item` in the list, or -1.
  int IndexOf(const TAbArchiveItem* item) const;
  // The item of the same name as `item` (see SameName), -1 when none.
  int Find(const TAbArchiveItem& item) const;
  // True when an item not marked for deletion has the same name as `item`.
  bool IsActiveDupe(const TAbArchiveItem& item) const;
  void Clear();
  // Relinks every item into the bucket of its current name (after a rename).
  void Rehash();
  int Count() const { return static_cast<int>(items_.size()); }
  TAbArchiveItem* operator[](int index) const { return items_[index].get(); }
  static unsigned Bucket(const std::string& name);
  // Two items name one file: their program texts match without letter case and, when
  // either name is beyond the program text, their UTF-8 names match too (ASCII letters
  // without case), so two names that both read "??.txt" stay apart.
  static bool SameName(const TAbArchiveItem& a, const TAbArchiveItem& b);

 private:
  std::vector<std::unique_ptr<TAbArchiveItem>> items_;
  std::vector<TAbArchiveItem*> buckets_;
};

class TAbArchive {
 public:
  using TAbArchiveEvent = std::function<void(TAbArchive&)>;
  using TAbArchiveConfirmEvent = std::function<void(TAbArchive&, bool& confirm)>;
  using TAbArchiveProgressEvent = std::function<void(TAbArchive&, uint8_t progress, bool& abort)>;
  using TAbArchiveItemProgressEvent = std::function<void(TAbArchive&, TAbArchiveItem*, uint8_t, bool& abort)>;
  using TAbArchiveItemConfirmEvent = std::function<void(TAbArchive&, TAbArchiveItem*, TAbProcessType, bool&)>;
  using TAbArchiveItemFailureEvent =
      std::function<void(TAbArchive&, TAbArchiveItem*, TAbProcessType, TAbErrorClass, int errorCode)>;
  // Something the user should know about an item whose processing goes on (program text).
  using TAbArchiveItemNoticeEvent = std::function<void(TAbArchive&, TAbArchiveItem*, const std::string& text)>;

  // Opens `fileName`. With fmCreate a missing file is a new, empty archive whose file
  // appears only when its first save renames the finished image into place, so a run
  // stopped before then leaves no empty archive under the name; its folder must take
  // new files (EAbZipCannotWriteIn).
  TAbArchive(const std::string& fileName, TAbFileMode mode);
  // An archive over a caller's stream (not owned).
  explicit TAbArchive(TStream* stream);
  virtual ~TAbArchive();

  // Format operations.
  virtual std::unique_ptr<TAbArchiveItem> CreateItem(const std::string& fileName) = 0;
  virtual void ExtractItemAt(int index, const std::string& newName) = 0;
  virtual void ExtractItemToStreamAt(int index, TStream& stream) = 0;
  virtual void LoadArchive() = 0;
  virtual void SaveArchive() = 0;
  virtual void TestItemAt(int index) = 0;

  virtual void DoProcessItemFailure(TAbArchiveItem* item, TAbProcessType type, TAbErrorClass cls, int code);
  virtual void DoItemNotice(TAbArchiveItem* item, const std::string& text);
  virtual void DoArchiveProgress(uint8_t progress, bool& abort);
  virtual void DoArchiveItemProgress(TAbArchiveItem* item, uint8_t progress, bool& abort);
  virtual void DoConfirmProcessItem(TAbArchiveItem* item, TAbProcessType type, bool& confirm);
  virtual void DoConfirmSave(bool& confirm);
  virtual void DoLoad();
  virtual void DoCurrentItemProgress(uint8_t progress, bool& abort);
  virtual void DoSave();
  virtual std::string FixName(const std::string& value) const;

  // Items.
  void Add(std::unique_ptr<TAbArchiveItem> item);
  void AddFiles(const std::string& fileMask, unsigned searchAttr = 0);
  void AddFilesEx(const std::string& fileMask, const std::string& exclusionMask, unsigned searchAttr = 0);
  void Delete(TAbArchiveItem* item);
  void DeleteAt(int index);
  void DeleteFiles(const std::string& fileMask);
  void ExtractAt(int index, const std::string& newName);
  void ExtractFiles(const std::string& fileMask);
  void ExtractFilesEx(const std::string& fileMask, const std::string& exclusionMask);
  void Freshen(TAbArchiveItem* item);
  void FreshenAt(int index);
  void FreshenFiles(const std::string& fileMask);
  void FreshenFilesEx(const std::string& fileMask, const std::string& exclusionMask);
  void Move(TAbArchiveItem* item, const std::string& newName);
  void Replace(TAbArchiveItem* item);
  void ReplaceAt(int index);
  void Load();
  void Save();
  int FindItem(TAbArchiveItem* item) const;
  int FindFile(const std::string& name) const { return items_.Find(FixName(name)); }
  int Count() const { return items_.Count(); }
  TAbArchiveItem* Items(int index) const { return items_[index]; }
  TAbArchiveList& ItemList() { return items_; }

  // Settings.
  const std::string& ArchiveName() const { return archiveName_; }
  TAbArchiveStatus Status() const { return status_; }
  bool IsDirty() const { return isDirty_; }
  void SetDirty(bool v) { isDirty_ = v; }
  bool AutoSave = false;
  const std::string& BaseDirectory() const { return baseDirectory_; }
  void SetBaseDirectory(const std::string& dir);  // EAbNoSuchDirectory when missing
  TAbStoreOptions StoreOptions = 0;
  TAbExtractOptions ExtractOptions = 0;
  bool DOSMode = false;
  std::string TempDirectory;
  TAbArchiveItem* CurrentItem = nullptr;
  virtual int64_t GetSpanningThreshold() const { return spanningThreshold_; }
  virtual void SetSpanningThreshold(int64_t v) { spanningThreshold_ = v; }
  const std::string& LogFile() const { return logFile_; }
  void SetLogFile(const std::string& name) { logFile_ = name; }
  bool Logging() const { return logging_; }
  void SetLogging(bool on);

  // Events.
  TAbArchiveItemFailureEvent OnProcessItemFailure;
  TAbArchiveItemNoticeEvent OnItemNotice;
  TAbArchiveProgressEvent OnArchiveProgress;
  TAbArchiveItemProgressEvent OnArchiveItemProgress;
  TAbArchiveItemConfirmEvent OnConfirmProcessItem;
  TAbArchiveConfirmEvent OnConfirmSave;
  TAbArchiveEvent OnLoad, OnSave, OnChange;

  // Hooks of the owning component: without them inserting and extracting are refused.
  std::function<void(TAbArchive&, TAbArchiveItem&, TStream& out)> InsertHelper;
  std::function<void(TAbArchive&, TAbArchiveItem&, TStream* source, TStream& out)> InsertFromStreamHelper;
  std::function<void(TAbArchive&, TAbArchiveItem&, const std::string& fileName)> ExtractHelper;
  std::function<void(TAbArchive&, TAbArchiveItem&, TStream& stream)> ExtractToStreamHelper;
  std::function<void(TAbArchive&, TAbArchiveItem&)> TestHelper;

 protected:
  // Runs one operation under the lock with Status busy; a nested call while busy is
  // refused with EAbArchiveBusy (a save pumping messages must not be re-entered).
  template <class F>
  void Locked(F&& body);
  void CheckValid() const;
  // Calls a user event; operations started from inside it are refused as re-entry.
  template <class F>
  void Fire(F&& call) {
    ++inEvent_;
    try {
      call();
    } catch (...) {
      --inEvent_;
      throw;
    }
    --inEvent_;
  }
  // Moving or extracting an item with a pending action saves the archive first: both work
  // on the item's stored data, which a pending add, freshen or replace has not written
  // yet. False when that save dropped the item (it was to be deleted, or could not be
  // written). Freshen and replace need no save: the save compresses the disk file for
  // either.
  bool SavePendingFirst(TAbArchiveItem* item);
  // Marks the item for the action when the confirm event allows it (then as ListChanged).
  void MarkConfirmed(TAbArchiveItem* item, TAbProcessType type, TAbArchiveAction action);
  // The item list changed: the archive needs saving, at once when AutoSave is on.
  void ListChanged();
  void Log(const std::string& name, TAbProcessType type);
  void ReportFailure(TAbArchiveItem* item, TAbProcessType type);
  bool NeedsFreshening(TAbArchiveItem* item) const;
  // The disk file below the base folder for a stored name (program text).
  std::string DiskNameOf(const std::string& storedName) const;
  // The disk file an item stands for below the base folder (its UTF-8 name when the
  // program text cannot hold it).
  std::string DiskNameOf(const TAbArchiveItem& item) const;

  std::string archiveName_;
  TStream* stream_ = nullptr;
  std::unique_ptr<TStream> ownedStream_;
  TAbFileMode mode_ = fmOpenRead;
  bool fileDeferred_ = false;  // a new archive whose file its first save makes
  TAbArchiveStatus status_ = asIdle;
  bool isDirty_ = false;
  std::string baseDirectory_;
  int64_t spanningThreshold_ = 0;
  std::string logFile_;
  bool logging_ = false;
  TAbArchiveList items_;
  TAbPadLock padLock_;
  int inEvent_ = 0;
};

// Maps an exception caught while processing an item to the failure event's class and code.
void AbClassifyException(std::exception_ptr e, TAbErrorClass& cls, int& code);

}  // namespace zip
