// The archive model: item list, operations by mask, events, logging.
#include "zip/archive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <ios>
#include <system_error>

#include "platform/base/codepage.h"
#include "platform/base/datadir_fill.h"
#include "platform/base/paths.h"
#include "zip/messages.h"
#include "zip/utils.h"

namespace zip {

// ---------------- items ----------------

bool TAbArchiveItem::MatchesMask(const std::string& mask) const { return AbFileMatch(GetFileName(), mask); }

std::string TAbArchiveItem::NativeName() const { return platform::Cp1252ToUtf8(GetFileName()); }

namespace {

// The item's UTF-8 name is the program text's own form.
bool HeldByProgramText(const TAbArchiveItem& item) {
  // Compares NativeName with the 1252-to-UTF-8 conversion of the stored name, the form that
  // DiskNameOf and SameName treat as program text.
  return item.NativeName() == platform::Cp1252ToUtf8(item.GetFileName());
}

bool SameIgnoringAsciiCase(const std::string& a, const std::string& b) {
  // Only ASCII letters fold; every other byte, including those of UTF-8 sequences, must match
  // exactly.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

// ---------------- list ----------------

TAbArchiveList::TAbArchiveList() : buckets_(1021, nullptr) {}
TAbArchiveList::~TAbArchiveList() = default;

unsigned TAbArchiveList::Bucket(const std::string& name) {
  uint32_t h = 0;
  // Hashes the upper-cased name, so names that differ only in letter case share a bucket, as the
  // case-blind compares in Find need; each step folds the top four bits back into the low bits and
  // clears them.
  for (unsigned char c : platform::AnsiUpperCase(name)) {
    h = (h << 4) + c;
    uint32_t g = h & 0xF0000000u;
    if (g) h = (h ^ (g >> 24)) & ~g;
  }
  return h % 1021;
}

int TAbArchiveList::Add(std::unique_ptr<TAbArchiveItem> item) {
  unsigned b = Bucket(item->GetFileName());
  // New items go to the front of their chain; items_ owns them, and the chains hold raw pointers.
  item->NextItem = buckets_[b];
  buckets_[b] = item.get();
  items_.push_back(std::move(item));
  return Count() - 1;
}

void TAbArchiveList::Delete(int index) {
  TAbArchiveItem* item = items_[index].get();
  TAbArchiveItem** link = &buckets_[Bucket(item->GetFileName())];
  while (*link && *link != item) link = &(*link)->NextItem;
  // The item is unlinked before erase destroys it; erasing shifts later indices but leaves the
  // chains intact.
  if (*link) *link = item->NextItem;
  items_.erase(items_.begin() + index);
}

int TAbArchiveList::Find(const std::string& name) const {
  // The chain finds the item; IndexOf then scans items_ for its index.
  for (TAbArchiveItem* p = buckets_[Bucket(name)]; p; p = p->NextItem)
    if (platform::AnsiCompareText(p->GetFileName(), name) == 0) return IndexOf(p);
  return -1;
}

int TAbArchiveList::IndexOf(const TAbArchiveItem* item) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[i].get() == item) return i;
  return -1;
}

bool TAbArchiveList::SameName(const TAbArchiveItem& a, const TAbArchiveItem& b) {
  // Names must first be equal case-blind in program text; then either both must be program text,
  // or their UTF-8 names must be equal ignoring ASCII case.
  if (platform::AnsiCompareText(a.GetFileName(), b.GetFileName()) != 0) return false;
  return (HeldByProgramText(a) && HeldByProgramText(b)) ||
         SameIgnoringAsciiCase(a.NativeName(), b.NativeName());
}

int TAbArchiveList::Find(const TAbArchiveItem& item) const {
  for (TAbArchiveItem* p = buckets_[Bucket(item.GetFileName())]; p; p = p->NextItem)
    if (SameName(*p, item)) return IndexOf(p);
  return -1;
}

bool TAbArchiveList::IsActiveDupe(const TAbArchiveItem& item) const {
  // Items marked for deletion are not duplicates.
  for (TAbArchiveItem* p = buckets_[Bucket(item.GetFileName())]; p; p = p->NextItem)
    if (p->Action != aaDelete && SameName(*p, item)) return true;
  return false;
}

void TAbArchiveList::Rehash() {
  // Every chain is rebuilt; this is needed after an item's name changes, since its bucket follows
  // from its name.
  std::fill(buckets_.begin(), buckets_.end(), nullptr);
  for (auto& item : items_) {
    unsigned b = Bucket(item->GetFileName());
    item->NextItem = buckets_[b];
    buckets_[b] = item.get();
  }
}

void TAbArchiveList::Clear() {
  items_.clear();
  std::fill(buckets_.begin(), buckets_.end(), nullptr);
}

// ---------------- archive ----------------

namespace {

std::string ProgramFolder() {
  std::string folder = platform::ExecutableFolder();
  // "." stands in when the executable's folder is unknown.
  return folder.empty() ? std::string(".") : folder;
}

}  // namespace

// Names handed in by the program are 1252 text; inside, disk names are the system's.
TAbArchive::TAbArchive(const std::string& fileName, TAbFileMode mode)
    : archiveName_(platform::ToOsPath(fileName)), mode_(mode) {
  // A new archive is built in a memory stream and written to the file later; the folder is first
  // checked for write and search access, so a failure shows at construction with access's errno.
  if (mode == fmCreate && !AbFileExists(archiveName_)) {
    const std::string folder = platform::OsFolderOf(archiveName_);
    if (::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) != 0)
      throw EAbZipCannotWriteIn(platform::FromOsPath(folder), errno);
    ownedStream_ = std::make_unique<TAbMemoryStream>();
    fileDeferred_ = true;
  } else {
    ownedStream_ = std::make_unique<TAbFileStream>(archiveName_, mode);
  }
  stream_ = ownedStream_.get();
  baseDirectory_ = ProgramFolder();
}

// The stream belongs to the caller; ownedStream_ stays empty.
TAbArchive::TAbArchive(TStream* stream) : stream_(stream) { baseDirectory_ = ProgramFolder(); }

TAbArchive::~TAbArchive() = default;

template <class F>
void TAbArchive::Locked(F&& body) {
  // An invalid archive, or a non-zero inEvent_, throws before anything is locked.
  CheckValid();
  padLock_.SetLocked(true);
  TAbArchiveStatus before = status_;
  status_ = asBusy;
  try {
    body();
  } catch (...) {
    // The earlier status comes back only if the body left the archive busy; a body that set
    // asInvalid, as on an abort, keeps that status.
    if (status_ == asBusy) status_ = before;
    padLock_.SetLocked(false);
    throw;
  }
  // Nested calls, such as Add from AddFilesEx, save busy as their earlier status, so only the
  // outermost call restores the status it found.
  if (status_ == asBusy) status_ = before;
  padLock_.SetLocked(false);
}

void TAbArchive::CheckValid() const {
  if (status_ == asInvalid) throw EAbNoArchive();
  if (inEvent_ > 0) throw EAbArchiveBusy();
}

void TAbArchive::DoProcessItemFailure(TAbArchiveItem* item, TAbProcessType type, TAbErrorClass cls, int code) {
  if (OnProcessItemFailure) Fire([&] { OnProcessItemFailure(*this, item, type, cls, code); });
}

void TAbArchive::DoItemNotice(TAbArchiveItem* item, const std::string& text) {
  if (OnItemNotice) Fire([&] { OnItemNotice(*this, item, text); });
}

void TAbArchive::DoArchiveProgress(uint8_t progress, bool& abort) {
  // With no handler the operation goes on.
  abort = false;
  if (OnArchiveProgress) Fire([&] { OnArchiveProgress(*this, progress, abort); });
}

void TAbArchive::DoArchiveItemProgress(TAbArchiveItem* item, uint8_t progress, bool& abort) {
  abort = false;
  if (OnArchiveItemProgress) Fire([&] { OnArchiveItemProgress(*this, item, progress, abort); });
}

void TAbArchive::DoConfirmProcessItem(TAbArchiveItem* item, TAbProcessType type, bool& confirm) {
  // Every item is confirmed when no handler is set.
  confirm = true;
  if (OnConfirmProcessItem) Fire([&] { OnConfirmProcessItem(*this, item, type, confirm); });
  // Only confirmed operations are logged.
  if (confirm && logging_) Log(item->GetFileName(), type);
}

void TAbArchive::DoConfirmSave(bool& confirm) {
  confirm = true;
  if (OnConfirmSave) Fire([&] { OnConfirmSave(*this, confirm); });
}

void TAbArchive::DoLoad() {
  if (OnLoad) Fire([&] { OnLoad(*this); });
}

void TAbArchive::DoCurrentItemProgress(uint8_t progress, bool& abort) {
  DoArchiveItemProgress(CurrentItem, progress, abort);
}

void TAbArchive::DoSave() {
  if (OnSave) Fire([&] { OnSave(*this); });
}

std::string TAbArchive::FixName(const std::string& value) const {
  std::string name = value;
  AbUnfixName(name);
  // The steps run in order: unfix, drive, one leading backslash, folder, dots; each option adds
  // its own step.
  if (StoreOptions & soStripDrive) name = AbStripDrive(name);
  if (!name.empty() && name[0] == '\\') name.erase(0, 1);
  if (StoreOptions & soStripPath) name = AbExtractFileName(name);
  if (StoreOptions & soRemoveDots) name = AbStripDots(name);
  return name;
}

void TAbArchive::SetBaseDirectory(const std::string& dir) {
  std::string d = dir.empty() ? dir : platform::ToOsPath(dir);
  // Drops one trailing separator unless the path is a single character or a three-character drive
  // root; for example, "/tmp/" becomes "/tmp", while "/" and "C:\" stay as they are.
  if (d.size() > 1 && (d.back() == '\\' || d.back() == '/') && !(d.size() == 3 && d[1] == ':')) d.pop_back();
  // An empty folder is accepted without a check.
  if (!d.empty() && !AbDirectoryExists(d)) throw EAbNoSuchDirectory();
  baseDirectory_ = d;
}

void TAbArchive::SetLogging(bool on) {
  logging_ = on;
  if (on && !logFile_.empty()) {
    // Turning logging on empties the log and writes a first line naming the archive; type 255 is
    // past ptReplace, so Log uses AbLogLogging.
    std::ofstream log(platform::ToOsPath(logFile_), std::ios::binary | std::ios::trunc);
    if (log) Log(archiveName_, static_cast<TAbProcessType>(255));
  }
}

void TAbArchive::Log(const std::string& name, TAbProcessType type) {
  if (logFile_.empty()) return;
  // Types up to ptReplace map to consecutive messages starting at AbLogAdded.
  int word = type <= ptReplace ? AbLogAdded + static_cast<int>(type) : static_cast<int>(AbLogLogging);
  std::time_t now = std::time(nullptr);
  struct tm tm;
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
  // The log is opened in append mode for each entry; each line holds the name, the message, a
  // local timestamp and CR LF.
  std::ofstream log(platform::ToOsPath(logFile_), std::ios::binary | std::ios::app);
  log << name << AbStrRes(word) << stamp << "\r\n";
}

bool TAbArchive::SavePendingFirst(TAbArchiveItem* item) {
  if (item->Action == aaNone) return true;
  // Pending changes are saved first; the save may drop the item, and then false tells the caller
  // to stop.
  Save();
  return items_.IndexOf(item) >= 0;
}

void TAbArchive::MarkConfirmed(TAbArchiveItem* item, TAbProcessType type, TAbArchiveAction action) {
  bool confirm;
  DoConfirmProcessItem(item, type, confirm);
  // A declined item keeps its action, and the list is not marked changed.
  if (!confirm) return;
  item->Action = action;
  ListChanged();
}

void TAbArchive::ListChanged() {
  isDirty_ = true;
  // With AutoSave on, each change is written at once.
  if (AutoSave) Save();
}

void AbClassifyException(std::exception_ptr e, TAbErrorClass& cls, int& code) {
  try {
    // Rethrown only to sort it: archive errors give their own code, system errors give the
    // system's code, and anything else gives 0.
    std::rethrow_exception(e);
  } catch (const EAbException& x) {
    cls = ecZipError;
    code = x.ErrorCode;
  } catch (const std::system_error& x) {  // input/output errors, with the system's code
    cls = ecInOutError;
    code = x.code().value();
  } catch (...) {
    cls = ecOther;
    code = 0;
  }
}

void TAbArchive::ReportFailure(TAbArchiveItem* item, TAbProcessType type) {
  TAbErrorClass cls;
  int code;
  // Used only inside catch handlers, where current_exception is the exception being handled.
  AbClassifyException(std::current_exception(), cls, code);
  DoProcessItemFailure(item, type, cls, code);
}

void TAbArchive::Add(std::unique_ptr<TAbArchiveItem> item) {
  Locked([&] {
    int existing = items_.Find(*item);
    // An active item with the same name blocks the add: it is freshened or replaced when the
    // options ask, otherwise a duplicate is reported, and the new item is destroyed with its
    // unique_ptr.
    if (items_.IsActiveDupe(*item)) {
      if (StoreOptions & soFreshen) Freshen(items_[existing]);
      else if (StoreOptions & soReplace) Replace(items_[existing]);
      else DoProcessItemFailure(item.get(), ptAdd, ecDuplicateName, 0);
      return;
    }
    bool confirm;
    DoConfirmProcessItem(item.get(), ptAdd, confirm);
    if (!confirm) return;
    // Items added from a stream keep that action.
    if (item->Action != aaStreamAdd) item->Action = aaAdd;
    items_.Add(std::move(item));
    ListChanged();
  });
}

void TAbArchive::AddFiles(const std::string& fileMask, unsigned searchAttr) {
  AddFilesEx(fileMask, "", searchAttr);
}

void TAbArchive::AddFilesEx(const std::string& fileMask, const std::string& exclusionMask, unsigned) {
  Locked([&] {
    // Searched relative to the base folder by name, never by changing the current folder.
    // The folder part is found on disk (without letter case); the name part stays a
    // pattern in program text.
    auto resolve = [&](const std::string& mask) {
      std::string m = platform::NormalizeSeparators(mask);
      // Relative masks are joined to the base folder; a mask starting with '/' is used as it is.
      if (m.empty() || m[0] != '/') m = platform::FromOsPath(AbNativePath(AbAddBackSlash(baseDirectory_))) + m;
      std::string folder = platform::ExtractFolder(m), name = platform::ExtractName(m);
      // Without wildcards the whole path is converted to the system form; with them only the
      // folder is, and the name pattern stays as given.
      if (name.find_first_of("*?") == std::string::npos) return platform::ToOsPath(m);
      return (folder.empty() ? std::string() : platform::ToOsPath(folder) + "/") + name;
    };
    int type = AbGetPathType(fileMask);
    // Recursion needs both a path type of 0 and soRecurse.
    bool recurse = type == 0 && (StoreOptions & soRecurse);
    std::vector<std::string> excluded, found;
    if (!exclusionMask.empty()) AbFindFiles(resolve(exclusionMask), recurse, excluded);
    std::string mask = resolve(fileMask);
    if (fileMask.find_first_of("*?") != std::string::npos || recurse) {
      AbFindFiles(mask, recurse, found);
    } else {
      struct stat st;
      // A plain name is taken only if it is an existing regular file.
      if (::stat(mask.c_str(), &st) == 0 && S_ISREG(st.st_mode)) found.push_back(mask);
    }
    char real[4096];
    // A file that resolves to the archive's own real path is never added to it; if that path
    // cannot be resolved, the check is off.
    std::string self = ::realpath(AbNativePath(archiveName_).c_str(), real) ? real : "";
    for (const std::string& f : found) {
      // Exclusion is an exact match on the resolved path strings.
      if (std::find(excluded.begin(), excluded.end(), f) != excluded.end()) continue;
      if (!self.empty() && ::realpath(f.c_str(), real) && self == real) continue;
      // Each file goes through Add, with its duplicate checks and confirmation.
      Add(CreateItem(f));
    }
  });
}

void TAbArchive::Delete(TAbArchiveItem* item) {
  Locked([&] {
    MarkConfirmed(item, ptDelete, aaDelete);
  });
}

void TAbArchive::DeleteAt(int index) { Delete(items_[index]); }

void TAbArchive::DeleteFiles(const std::string& fileMask) {
  // Walks from the end, so items dropped by a save do not shift the indices still to visit.
  for (int i = Count() - 1; i >= 0; --i)
    if (items_[i]->MatchesMask(fileMask)) DeleteAt(i);
}

void TAbArchive::ExtractAt(int index, const std::string& newName) {
  Locked([&] {
    TAbArchiveItem* item = items_[index];
    if (!SavePendingFirst(item)) return;
    index = items_.IndexOf(item);  // the save may have dropped items before it
    bool confirm;
    DoConfirmProcessItem(item, ptExtract, confirm);
    if (!confirm) return;
    // During extraction, progress events report this item through DoCurrentItemProgress.
    CurrentItem = item;
    try {
      ExtractItemAt(index, newName);
    } catch (const EAbUserAbort&) {
      // An abort is reported like any failure, then ends the archive's use.
      CurrentItem = nullptr;
      ReportFailure(item, ptExtract);
      status_ = asInvalid;
      throw;
    } catch (...) {
      CurrentItem = nullptr;
      // Other failures are reported, and the caller goes on with the next item.
      ReportFailure(item, ptExtract);
      return;
    }
    CurrentItem = nullptr;
  });
}

void TAbArchive::ExtractFiles(const std::string& fileMask) { ExtractFilesEx(fileMask, ""); }

void TAbArchive::ExtractFilesEx(const std::string& fileMask, const std::string& exclusionMask) {
  auto chosen = [&](const TAbArchiveItem& item) {
    return item.MatchesMask(fileMask) && (exclusionMask.empty() || !item.MatchesMask(exclusionMask));
  };
  Locked([&] {
    // Pending changes are saved first: every item is then read from what is stored.
    Save();
    int count = Count();
    // What all the chosen items need must fit before the first is written.
    uint64_t needed = 0;
    std::vector<const TAbArchiveItem*> taken;
    for (int i = 0; i < count; ++i)
      if (chosen(*items_[i])) {
        // Summed over the chosen items only, before any of them is written.
        needed += items_[i]->GetUncompressedSize();
        taken.push_back(items_[i]);
      }
    // The room check names the single chosen item, or the archive's file name when several or none
    // are chosen.
    AbRequireRoom(taken.size() == 1 ? taken[0]->FileName() : AbExtractFileName(archiveName_), needed,
                  AbNativePath(baseDirectory_.empty() ? "." : baseDirectory_));
    for (int i = 0; i < count; ++i) {
      TAbArchiveItem* item = items_[i];
      if (!chosen(*item)) continue;
      ExtractAt(i, "");
      if (status_ == asInvalid) return;
      bool abort;
      // The percentage counts all items, chosen or not; for example, with 4 items it reports 50
      // after index 1.
      DoArchiveProgress(static_cast<uint8_t>((i + 1) * 100 / count), abort);
      // An abort from the handler leaves through Locked as an exception.
      if (abort) throw EAbUserAbort();
    }
    bool abort;
    DoArchiveProgress(100, abort);
  });
}

std::string TAbArchive::DiskNameOf(const std::string& storedName) const {
  // Joined to the base folder in program text, then converted to the system form as a whole.
  return platform::ToOsPath(platform::FromOsPath(AbNativePath(AbAddBackSlash(baseDirectory_))) + storedName);
}

std::string TAbArchive::DiskNameOf(const TAbArchiveItem& item) const {
  if (HeldByProgramText(item)) return DiskNameOf(item.GetFileName());
  // Other names are joined in their UTF-8 form.
  return AbNativePath(AbAddBackSlash(baseDirectory_)) + AbNativePath(item.NativeName());
}

bool TAbArchive::NeedsFreshening(TAbArchiveItem* item) const {
  std::string disk = item->DiskFileName;
  struct stat st;
  // An item with no disk file, or with one that cannot be stat'ed, is not freshened.
  if (disk.empty() || ::stat(AbNativePath(disk).c_str(), &st) != 0) return false;
  uint16_t date, time;
  AbUnixToDos(st.st_mtime, date, time);
  // The disk time, in DOS date and time form, is compared with the item's; any difference, older
  // or newer, calls for freshening.
  return date != item->GetLastModFileDate() || time != item->GetLastModFileTime();
}

void TAbArchive::Freshen(TAbArchiveItem* item) {
  Locked([&] {
    if (item->DiskFileName.empty()) {
      // The disk name is worked out once and kept on the item.
      item->DiskFileName = DiskNameOf(*item);
      // A name without a folder is looked for in the base folder's subfolders too.
      std::string name = item->NativeName();
      if ((StoreOptions & soRecurse) && name.find_first_of("\\/") == std::string::npos &&
          !AbFileExists(item->DiskFileName)) {
        std::vector<std::string> found;
        AbFindFiles(AbNativePath(AbAddBackSlash(baseDirectory_)) + name, true, found);
        // The first file found is used.
        if (!found.empty()) item->DiskFileName = found.front();
      }
    }
    if (!NeedsFreshening(item)) return;
    MarkConfirmed(item, ptFreshen, aaFreshen);
  });
}

void TAbArchive::FreshenAt(int index) {
  try {
    Freshen(items_[index]);
  } catch (const EAbArchiveBusy&) {
    // Busy is passed on; every other failure is reported for this item, so the loop in
    // FreshenFilesEx goes on.
    throw;
  } catch (...) {
    ReportFailure(items_[index], ptFreshen);
  }
}

void TAbArchive::FreshenFiles(const std::string& fileMask) { FreshenFilesEx(fileMask, ""); }

void TAbArchive::FreshenFilesEx(const std::string& fileMask, const std::string& exclusionMask) {
  Locked([&] {
    // Walks from the end, as DeleteFiles does.
    for (int i = Count() - 1; i >= 0; --i) {
      TAbArchiveItem* item = items_[i];
      if (!item->MatchesMask(fileMask)) continue;
      if (!exclusionMask.empty() && item->MatchesMask(exclusionMask)) continue;
      FreshenAt(i);
    }
  });
}

void TAbArchive::Move(TAbArchiveItem* item, const std::string& newName) {
  Locked([&] {
    if (!SavePendingFirst(item)) return;
    std::string fixed = FixName(newName);
    int other = items_.Find(fixed);
    // Renaming onto another live item is a duplicate; a deleted item, or the item itself, does not
    // block it.
    if (other >= 0 && items_[other] != item && items_[other]->Action != aaDelete) {
      DoProcessItemFailure(item, ptMove, ecDuplicateName, 0);
      return;
    }
    bool confirm;
    DoConfirmProcessItem(item, ptMove, confirm);
    if (!confirm) return;
    item->SetFileName(fixed);
    // The item's bucket follows from its name, so the chains are rebuilt.
    items_.Rehash();
    item->Action = aaMove;
    ListChanged();
  });
}

void TAbArchive::Replace(TAbArchiveItem* item) {
  Locked([&] {
    if (item->DiskFileName.empty())
      item->DiskFileName = DiskNameOf(*item);
    MarkConfirmed(item, ptReplace, aaReplace);
  });
}

void TAbArchive::ReplaceAt(int index) { Replace(items_[index]); }

void TAbArchive::Load() {
  Locked([&] {
    try {
      LoadArchive();
    } catch (const EAbZipInvalid&) {
      // An invalid archive or an abort leaves the archive unusable; other exceptions keep the
      // status that Locked restores.
      status_ = asInvalid;
      throw;
    } catch (const EAbUserAbort&) {
      status_ = asInvalid;
      throw;
    }
  });
  // Fired after the lock is released, and only when loading succeeded.
  DoLoad();
}

void TAbArchive::Save() {
  // Checked before locking, so a Save from within other operations does nothing when no change is
  // pending.
  if (status_ == asInvalid || !isDirty_) return;
  Locked([&] {
    bool confirm;
    DoConfirmSave(confirm);
    // A declined save keeps isDirty_ set.
    if (!confirm) return;
    SaveArchive();
    isDirty_ = false;
    DoSave();
  });
}

// Matched by SameName, not by pointer.
int TAbArchive::FindItem(TAbArchiveItem* item) const { return items_.Find(*item); }

}  // namespace zip
