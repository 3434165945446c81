// Saving a zip archive: the new image is written to temporary files beside the old
// archive, synced, and renamed over it only when complete, so a failure, a full disk
// or an abort leaves the old archive as it was. With a spanning threshold the image
// is cut into disks of that size; a record (local header, central header, end record)
// never straddles two disks, and each offset is the position within its own disk.
// The free space of the target folder is read again for each disk: a disk holds no more
// than the folder can take when it is begun.
// An existing archive keeps its permission bits, and a new one takes the umask's, but
// neither is wider than the disk files this save packs into it.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>

#include "platform/base/file_mode.h"
#include "platform/base/paths.h"
#include "platform/base/scratch.h"
#include "platform/base/winfile.h"
#include "zip/compress.h"
#include "zip/messages.h"
#include "zip/ziparchive.h"

namespace zip {

class AbSpanWriter {
 public:
  // `freeSpace` gives the free bytes of the folder that receives disk k (< 0: unknown);
  // without it every disk holds `diskSize` bytes. `widestMode`, when given, caps the
  // permission bits of every disk file.
  AbSpanWriter(TAbZipArchive& a, int64_t diskSize, bool toFiles, std::function<std::string(int)> diskName,
               std::function<int64_t(const std::string& folder)> freeSpace, std::optional<uint32_t> widestMode)
      : a_(a), diskSize_(diskSize), toFiles_(toFiles), diskName_(std::move(diskName)), freeSpace_(std::move(freeSpace)),
        widestMode_(widestMode) {
    OpenDisk(0);
  }
  ~AbSpanWriter() { Abort(); }

  int Disk() const { return disk_; }
  int64_t Pos() const { return pos_; }

  // True when `n` more bytes fit on the current disk.
  bool Fits(std::size_t n) const { return pos_ + static_cast<int64_t>(n) <= capacity_; }

  void WriteRecord(const uint8_t* p, std::size_t n) {
    if (static_cast<int64_t>(n) > diskSize_) throw EAbZipStreamFull();
    if (!Fits(n)) {
      if (pos_ == 0) throw EAbZipDiskFull();  // not even an empty disk takes it
      NextDisk();
      if (!Fits(n)) throw EAbZipDiskFull();
    }
    Put(p, n);
  }
  void WriteRecord(const std::vector<uint8_t>& v) { WriteRecord(v.data(), v.size()); }

  void WriteData(const uint8_t* p, std::size_t n) {
    while (n > 0) {
      if (pos_ >= capacity_) NextDisk();
      if (capacity_ <= 0) throw EAbZipDiskFull();
      std::size_t k = static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(n), capacity_ - pos_));
      Put(p, k);
      p += k;
      n -= k;
    }
  }

  void CopyData(TStream& src, uint64_t n) {
    std::vector<uint8_t> buf(32768);
    while (n > 0) {
      int64_t k = src.Read(buf.data(), static_cast<int64_t>(std::min<uint64_t>(n, buf.size())));
      if (k <= 0) throw EAbReadError();
      WriteData(buf.data(), static_cast<std::size_t>(k));
      n -= static_cast<uint64_t>(k);
    }
  }

  // The first disk of a set that did span starts with the spanning signature.
  void MarkSpanned() {
    static const uint8_t sig[4] = {'P', 'K', 7, 8};
    TStream& first = *disks_[0];
    int64_t here = first.Position();
    first.Seek(0, 0);
    first.WriteBuffer(sig, 4);
    first.Seek(here, 0);
  }

  TStream& DiskStream(int k) { return *disks_[k]; }

  // Syncs every disk and renames it into place.
  void Finish() {
    if (!toFiles_) return;
    for (auto& d : disks_) static_cast<TAbFileStream&>(*d).Sync();
    disks_.clear();
    for (std::size_t k = 0; k < temps_.size(); ++k)
      if (::rename(temps_[k].c_str(), finals_[k].c_str()) != 0) throw EAbZipStreamFull();
    temps_.clear();
    locks_.clear();
  }

  void Abort() {
    disks_.clear();
    for (const auto& t : temps_) ::unlink(t.c_str());
    temps_.clear();
    locks_.clear();
  }

 private:
  void Put(const uint8_t* p, std::size_t n) {
    disks_.back()->WriteBuffer(p, static_cast<int64_t>(n));
    pos_ += static_cast<int64_t>(n);
  }

  void OpenDisk(int k) {
    disk_ = k;
    pos_ = 0;
    capacity_ = diskSize_;
    if (!toFiles_) {
      disks_.push_back(std::make_unique<TAbVirtualMemoryStream>());
      static_cast<TAbVirtualMemoryStream&>(*disks_.back()).SetSwapFileDirectory(a_.TempDirectory);
      return;
    }
    // Saved through a link to the file it names, keeping the old file's permission bits
    // (a new archive is a document: the user's umask decides).
    const platform::SaveTarget target = platform::ResolveSaveTarget(AbNativePath(diskName_(k)), 0666);
    const uint32_t mode = widestMode_ ? platform::NoWiderThan(target.mode, *widestMode_) : target.mode;
    const std::string& final = target.path;
    const std::string folder = platform::OsFolderOf(final);
    if (freeSpace_) {
      int64_t room = freeSpace_(folder);
      if (room >= 0) capacity_ = std::min(capacity_, room);
    }
    // Images a killed save left in this folder go first; this one stays locked until it
    // is renamed into place or removed, so no other copy takes it for left over.
    if (k == 0) platform::RemoveAbandonedScratch(folder);
    platform::ScratchLock lock;
    const std::string temp = platform::MakeLockedScratchFile(folder, platform::kArchiveSaveScratchPrefix, lock);
    if (temp.empty()) throw EAbZipCannotWriteIn(platform::FromOsPath(folder), errno);
    if (::chmod(temp.c_str(), static_cast<mode_t>(mode)) != 0) {
      ::unlink(temp.c_str());
      throw EAbZipStreamFull();
    }
    temps_.push_back(temp);
    locks_.push_back(std::move(lock));
    finals_.push_back(final);
    disks_.push_back(std::make_unique<TAbFileStream>(temp, fmOpenReadWrite));
  }

  void NextDisk() {
    if (disk_ + 1 >= 100) throw EAbZipStreamFull();
    bool abort = false;
    a_.DoRequestBlankDisk(abort);
    if (abort) throw EAbUserAbort();
    OpenDisk(disk_ + 1);
  }

  TAbZipArchive& a_;
  int64_t diskSize_;
  bool toFiles_;
  std::function<std::string(int)> diskName_;
  std::function<int64_t(const std::string&)> freeSpace_;
  std::optional<uint32_t> widestMode_;
  std::vector<std::unique_ptr<TStream>> disks_;
  std::vector<std::string> temps_, finals_;
  std::vector<platform::ScratchLock> locks_;  // one for each of temps_
  int disk_ = 0;
  int64_t pos_ = 0;
  int64_t capacity_ = 0;  // bytes the current disk may hold
};

namespace {

void PutDescriptor(AbSpanWriter& out, const TAbZipDirectoryFileHeader& h) {
  uint8_t d[12];
  uint32_t v[3] = {h.CRC32, h.CompressedSize, h.UncompressedSize};
  for (int i = 0; i < 3; ++i)
    for (int b = 0; b < 4; ++b) d[i * 4 + b] = static_cast<uint8_t>(v[i] >> (8 * b));
  out.WriteData(d, sizeof d);
}

std::vector<uint8_t> EncodeLocal(const TAbZipLocalFileHeader& local) {
  TAbMemoryStream m;
  local.SaveToStream(m);
  return m.Data();
}

TAbZipLocalFileHeader LocalFromCentral(const TAbZipDirectoryFileHeader& h) {
  TAbZipLocalFileHeader local;
  static_cast<TAbZipFileHeader&>(local) = static_cast<const TAbZipFileHeader&>(h);
  local.ExtraField.clear();
  return local;
}

TAbProcessType ProcessFor(TAbArchiveAction action) {
  return action == aaFreshen ? ptFreshen : action == aaReplace ? ptReplace : ptAdd;
}

// The widest permission bits an archive may have that takes its entries from the disk
// files now packed into it: a private book never lands in a wider archive.
uint32_t WidestModeOfSources(const TAbZipArchive& a) {
  uint32_t mode = S_IRWXU | S_IRWXG | S_IRWXO;
  for (int i = 0; i < a.Count(); ++i) {
    const TAbArchiveItem& item = *a.Items(i);
    if (item.Action != aaAdd && item.Action != aaFreshen && item.Action != aaReplace) continue;
    if (const std::optional<uint32_t> bits = platform::PermissionBits(AbItemDiskPath(a, item)))
      mode = platform::NoWiderThan(mode, *bits);
  }
  return mode;
}

}  // namespace

void TAbZipArchive::SaveArchive() {
  if (spanned_) {
    for (int i = 0; i < Count(); ++i)
      if (Items(i)->Action != aaFailed) Items(i)->Action = aaNone;
    throw EAbZipSpanOverwrite();
  }
  if (Count() == 0) return;
  // Swap files that a killed save left in the work folder go before new ones are made.
  if (AbDirectoryExists(TempDirectory)) platform::RemoveAbandonedScratch(AbNativePath(TempDirectory));
  const bool toFiles = fileDeferred_ || (ownedStream_ != nullptr && ownedStream_->IsFileStream());
  const bool spanningPossible = toFiles && GetSpanningThreshold() > 0;
  const int64_t diskSize = spanningPossible ? GetSpanningThreshold() : INT64_MAX;
  auto diskName = [this](int k) {
    if (k == 0) return ArchiveName();
    std::string name = AbImageName(ArchiveName(), k);
    if (OnRequestImage) {
      bool abort = false;
      Fire([&] { OnRequestImage(*this, k, name, abort); });
      if (abort) throw EAbUserAbort();
    }
    return name;
  };
  std::function<int64_t(const std::string&)> freeSpace;
  if (spanningPossible)
    freeSpace = FreeSpaceSource ? FreeSpaceSource
                                : [](const std::string& folder) { return AbGetDriveFreeSpace(AbAddBackSlash(folder)); };
  // The archive, new or kept, is no wider than the files this save packs into it: a
  // private book freshened into an archive others may read makes the archive private.
  const std::optional<uint32_t> widestMode =
      toFiles ? std::optional<uint32_t>(WidestModeOfSources(*this)) : std::nullopt;
  AbSpanWriter out(*this, diskSize, toFiles, diskName, freeSpace, widestMode);
  try {
    if (executable_ && stubSize_ > 0) {
      stream_->Seek(0, 0);
      out.CopyData(*stream_, static_cast<uint64_t>(stubSize_));
    } else if (spanningPossible) {
      static const uint8_t marker[4] = {'P', 'K', '0', '0'};
      out.WriteRecord(marker, 4);
    }
    std::vector<std::vector<uint8_t>> directory;
    std::vector<TAbZipDirectoryFileHeader> newHeaders(Count());
    std::vector<bool> written(Count(), false);
    for (int i = 0; i < Count(); ++i) {
      TAbZipItem* item = ZipItem(i);
      TAbZipDirectoryFileHeader h = item->Header;
      TAbArchiveAction action = item->Action;
      if (action == aaDelete || action == aaFailed) continue;
      std::unique_ptr<TAbVirtualMemoryStream> data;
      if (action == aaAdd || action == aaFreshen || action == aaReplace || action == aaStreamAdd) {
        data = std::make_unique<TAbVirtualMemoryStream>();
        data->SetSwapFileDirectory(TempDirectory);
        CurrentItem = item;
        try {
          if (action == aaStreamAdd) {
            if (!InsertFromStreamHelper) throw EAbZipNoInsertion();
            InsertFromStreamHelper(*this, *item, item->SourceStream.get(), *data);
          } else {
            if (!InsertHelper) throw EAbZipNoInsertion();
            InsertHelper(*this, *item, *data);
          }
        } catch (const EAbUserAbort&) {
          throw;
        } catch (const EAbZipStreamFull&) {
          throw;  // the disk, not the item: the save fails
        } catch (const EAbVMSWriteFail&) {
          throw;
        } catch (const EAbVMSErrorOpenSwap&) {
          throw;
        } catch (...) {
          // The item keeps its old data (freshen, replace) or stays out (add).
          ReportFailure(item, ProcessFor(action));
          item->Header = h;
          if (action == aaAdd || action == aaStreamAdd) {
            item->Action = aaFailed;
            continue;
          }
          data.reset();
          action = aaNone;
        }
        CurrentItem = nullptr;
        h = item->Header;
      }
      h.DiskNumberStart = static_cast<uint16_t>(out.Disk());
      if (data) {
        TAbZipLocalFileHeader local = LocalFromCentral(h);
        local.GeneralPurposeBitFlag &= ~8;
        h.GeneralPurposeBitFlag &= ~8;
        std::vector<uint8_t> rec = EncodeLocal(local);
        out.WriteRecord(rec);
        h.DiskNumberStart = static_cast<uint16_t>(out.Disk());
        h.RelativeOffset = static_cast<uint32_t>(out.Pos() - static_cast<int64_t>(rec.size()));
        data->Seek(0, 0);
        out.CopyData(*data, static_cast<uint64_t>(data->Size()));
      } else {
        // Unchanged or renamed: its local header and data are copied as they are.
        const TAbZipDirectoryFileHeader& old = item->Header;
        stream_->Seek(old.RelativeOffset, 0);
        TAbZipLocalFileHeader local;
        local.LoadFromStream(*stream_);
        local.FileName = h.FileName;
        local.GeneralPurposeBitFlag = static_cast<uint16_t>((local.GeneralPurposeBitFlag & ~0x800) | (h.GeneralPurposeBitFlag & 0x800));
        int64_t dataStart = stream_->Position();
        if (dataStart + int64_t(old.CompressedSize) > dataEnd_) throw EAbZipInvalid();
        std::vector<uint8_t> rec = EncodeLocal(local);
        out.WriteRecord(rec);
        h.DiskNumberStart = static_cast<uint16_t>(out.Disk());
        h.RelativeOffset = static_cast<uint32_t>(out.Pos() - static_cast<int64_t>(rec.size()));
        stream_->Seek(dataStart, 0);
        out.CopyData(*stream_, old.CompressedSize);
        if (h.HasDataDescriptor()) PutDescriptor(out, h);
      }
      if (out.Pos() > static_cast<int64_t>(UINT32_MAX) - 1) throw EAbZipTooLarge();
      newHeaders[i] = h;
      written[i] = true;
      directory.push_back(h.Encode());
      bool abort;
      DoArchiveProgress(static_cast<uint8_t>(AbPercent(int64_t(i + 1) * 9, int64_t(Count()) * 10)), abort);
      if (abort) throw EAbUserAbort();
    }
    if (directory.size() > 0xFFFE) throw EAbZipTooManyItems();
    // Central directory and end record.
    TAbZipDirectoryFileFooter footer = footer_;
    int64_t cdSize = 0;
    int onLastDisk = 0, cdStartDisk = -1;
    int64_t cdOffset = 0;
    for (const auto& rec : directory) {
      int before = out.Disk();
      out.WriteRecord(rec);
      if (out.Disk() != before) onLastDisk = 0;
      if (cdStartDisk < 0) {
        cdStartDisk = out.Disk();
        cdOffset = out.Pos() - static_cast<int64_t>(rec.size());
      }
      ++onLastDisk;
      cdSize += static_cast<int64_t>(rec.size());
    }
    // The end record must fit on the disk that receives it.
    const int64_t endSize = static_cast<int64_t>(footer.Encode().size());
    int endDisk = out.Fits(static_cast<std::size_t>(endSize)) ? out.Disk() : out.Disk() + 1;
    if (endDisk != out.Disk()) onLastDisk = 0;
    if (cdStartDisk < 0) {  // no items left
      cdStartDisk = endDisk;
      cdOffset = endDisk == out.Disk() ? out.Pos() : 0;
    }
    footer.DiskNumber = static_cast<uint16_t>(endDisk);
    footer.StartDiskNumber = static_cast<uint16_t>(cdStartDisk);
    footer.EntriesOnDisk = static_cast<uint16_t>(onLastDisk);
    footer.TotalEntries = static_cast<uint16_t>(directory.size());
    footer.DirectorySize = static_cast<uint32_t>(cdSize);
    footer.DirectoryOffset = static_cast<uint32_t>(cdOffset);
    out.WriteRecord(footer.Encode());
    int lastDisk = out.Disk();
    if (spanningPossible && lastDisk > 0) out.MarkSpanned();
    if (!toFiles) {
      // A caller's stream receives the image in place of its old content.
      TStream& image = out.DiskStream(0);
      image.Seek(0, 0);
      stream_->Seek(0, 0);
      stream_->CopyFrom(image, image.Size());
      stream_->SetSize(image.Size());
    }
    out.Finish();
    footer_ = footer;
    // The items now describe the new file.
    for (int i = Count() - 1; i >= 0; --i) {
      TAbZipItem* item = ZipItem(i);
      if (item->Action == aaDelete || (!written[i] && item->Action == aaFailed)) {
        items_.Delete(i);
        continue;
      }
      item->Header = newHeaders[i];
      item->SourceStream.reset();
      item->Action = aaNone;
    }
    spanned_ = lastDisk > 0;
    lastDisk_ = lastDisk;
    altNaming_ = false;
    currentDisk_ = 0;
    diskStream_.reset();
    if (toFiles) {
      ownedStream_ = std::make_unique<TAbFileStream>(ArchiveName(), fmOpenReadWrite);
      stream_ = ownedStream_.get();
      mode_ = fmOpenReadWrite;  // the archive is there now and keeps its bits
      fileDeferred_ = false;
    }
    dataEnd_ = spanned_ ? stream_->Size() : int64_t(footer_.DirectoryOffset);
    bool abort;
    DoArchiveProgress(100, abort);
  } catch (const EAbZipStreamFull&) {
    int err = errno;
    out.Abort();
    if (err == ENOSPC || err == EDQUOT) throw EAbZipDiskFull();
    throw;
  } catch (...) {
    out.Abort();
    throw;
  }
}

}  // namespace zip
