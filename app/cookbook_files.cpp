// Cookbook files for the main window's cookbook commands (see cookbook_files.h).
#include "app/cookbook_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/base/codepage.h"
#include "platform/base/file_mode.h"
#include "platform/base/paths.h"
#include "platform/base/scratch.h"
#include "platform/base/winfile.h"
#include "storage/cookbook/cookbook_check.h"
#include "storage/cookbook/cookbook_open.h"
#include "storage/util/shortstring.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// The comparison file is opened in binary mode, so these line ends reach the file unchanged.
constexpr const char* kCrLf = "\r\n";
constexpr const char* kIndent = "     ";
constexpr const char* kKeyIndent = "    ";
constexpr const char* kCompareTitle = "          Brimvale Cookbook Comparison";
constexpr size_t kStarCount = 59;
// The size of the single buffer CopyBytes allocates per call; each read returns at most this many
// bytes, and they are written out fully before the next read.
constexpr size_t kCopyChunk = 64 * 1024;
constexpr uint32_t kNewFileMode = 0666;

// Gives the index just past the last slash or backslash, so "a\b.c" gives 2 and a name without a
// folder gives 0; HasExtension searches for a dot only from there.
size_t NameStart(const std::string& name) {
  const size_t slash = name.find_last_of("\\/");
  return slash == std::string::npos ? 0 : slash + 1;
}

// Upper-cases through the platform's code page conversion; CookbookDataName uses it to find ".ZIP"
// in any letter case.
std::string Upper(const std::string& text) { return platform::AnsiUpperCase(text); }

// ---- copying ------------------------------------------------------------------------

// A file copied under a temporary name beside its target, waiting to be put in place.
struct PendingCopy {
  std::string Temp;    // OS path
  std::string Target;  // OS path the copy replaces (links followed)
  // Moved in from CopyToTemp's lock only once the copy is whole; a PendingCopy then waits until
  // PutInPlace renames Temp over Target or DropPending unlinks Temp.
  platform::ScratchLock Lock;  // marks Temp as work in progress (scratch.h)
};

// Stands for "the target's folder is missing" among the errno values CopyToTemp gives.
constexpr int kMissingFolder = -1;

// Turns CopyToTemp's errno-style value into the Windows-numbered error that CopyResult carries;
// the kMissingFolder sentinel becomes path-not-found.
uint32_t ErrorOf(int err) {
  return err == kMissingFolder ? platform::kErrorPathNotFound : platform::WindowsErrorFromErrno(err);
}

// Reads until read returns 0, and loops on write because a write may put fewer bytes than asked.
// EINTR retries the same call; any other failure stores errno in err and returns false with out
// partly written.
bool CopyBytes(int in, int out, int& err) {
  std::vector<char> buffer(kCopyChunk);
  for (;;) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    if (got == 0) return true;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(out, buffer.data() + done, size_t(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        err = errno;
        return false;
      }
      done += put;
    }
  }
}

// Copies `from` to a new temporary file beside `to`; false with the error on failure
// (nothing is left behind then). The copy is no wider than `from`, so a private book
// stays private under its new name.
bool CopyToTemp(const std::string& from, const std::string& to, PendingCopy& pending, int& err) {
  // Resolved before anything is opened; target.path is the file the copy will replace, and
  // target.mode is narrowed below and then set on the scratch file.
  platform::SaveTarget target = platform::ResolveSaveTarget(platform::ToOsPath(to), kNewFileMode);
  const int in = ::open(platform::ToOsPath(from).c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    err = errno;
    return false;
  }
  struct stat source {};
  if (::fstat(in, &source) != 0) {
    err = errno;
    ::close(in);
    return false;
  }
  // Combines the resolved mode with the source's st_mode, so the copy gets no permission the
  // source lacks.
  target.mode = platform::NoWiderThan(target.mode, uint32_t(source.st_mode));
  platform::ScratchLock lock;
  // The scratch file is made in the target's own folder, so the later rename stays on one file
  // system and replaces the target in a single step.
  const std::string temp =
      platform::MakeLockedScratchFile(platform::OsFolderOf(target.path), platform::kCopyScratchPrefix, lock);
  const int out = lock.Descriptor();
  if (out < 0) {
    err = errno;
    ::close(in);
    // Missing here means the target's folder is missing.
    if (err == ENOENT) err = kMissingFolder;
    return false;
  }
  // The steps short-circuit in order: the mode is set before any byte is written, and fdatasync
  // makes the data durable before the copy can be renamed over the target. CopyBytes fills err
  // itself; when fchmod or fdatasync fails, err is still 0 and takes errno on the next line.
  bool ok = ::fchmod(out, mode_t(target.mode)) == 0 && CopyBytes(in, out, err) && ::fdatasync(out) == 0;
  if (!ok && err == 0) err = errno;
  ::close(in);
  // The half-written scratch file is unlinked here, so a failed copy leaves nothing for the caller
  // to clean.
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Filled only on success, so a failed copy adds nothing to the caller's pending list.
  pending.Temp = temp;
  pending.Target = target.path;
  pending.Lock = std::move(lock);
  return true;
}

// Removes the copies from the `from`th on.
void DropPending(const std::vector<PendingCopy>& pending, size_t from = 0) {
  // Unlinks temporary files only, never targets; with three pending copies and from = 2, only the
  // third is removed.
  for (size_t i = from; i < pending.size(); ++i) ::unlink(pending[i].Temp.c_str());
}

// True when something other than a regular file stands at `path`.
bool TargetIsNoFile(const std::string& path) {
  struct stat st;
  // lstat does not follow a link, so the entry at the path itself is judged; a path that does not
  // exist makes lstat fail, so a target not yet there passes.
  return ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

// Renames every copy over its target, the target's old file set aside beside it first.
// When one fails, the ones already in place are taken back and the old files restored:
// the result is -1, or the index of the copy that failed (errno tells why).
int PutInPlace(const std::vector<PendingCopy>& pending) {
  // setAside[i] holds the name old target i was moved to, or is empty when target i did not exist;
  // the undo below uses it to choose between restoring the old file and unlinking the new one.
  std::vector<std::string> setAside(pending.size());
  size_t done = 0;
  int failedErrno = 0;
  for (; done < pending.size(); ++done) {
    const PendingCopy& p = pending[done];
    // The parked name is derived from the temp name, so it lies in the target's folder too.
    const std::string old = p.Temp + ".old";
    if (::access(p.Target.c_str(), F_OK) == 0) {
      // When the old target cannot be moved aside, failedErrno stays 0, so the errno of this
      // rename is picked up after the loop.
      if (::rename(p.Target.c_str(), old.c_str()) != 0) break;
      setAside[done] = old;
    }
    if (::rename(p.Temp.c_str(), p.Target.c_str()) != 0) {
      failedErrno = errno;
      // Copy done is not in place, so only its own old file is moved back here; the copies before
      // it are undone below.
      if (!setAside[done].empty()) ::rename(old.c_str(), p.Target.c_str());
      break;
    }
  }
  // The old files are deleted only now, once every copy is in place, so up to this point any step
  // can be undone.
  if (done == pending.size()) {
    for (const std::string& old : setAside)
      if (!old.empty()) ::unlink(old.c_str());
    return -1;
  }
  if (failedErrno == 0) failedErrno = errno;
  // Each earlier copy is either unlinked, when its target did not exist, or replaced by its
  // set-aside old file. With three copies and a failure at index 1, copy 0 is undone, temps 1 and
  // 2 are dropped, and 1 is returned.
  for (size_t i = 0; i < done; ++i) {
    if (setAside[i].empty()) ::unlink(pending[i].Target.c_str());
    else ::rename(setAside[i].c_str(), pending[i].Target.c_str());
  }
  DropPending(pending, done);
  // Set last because the undo's renames and unlinks may overwrite errno; CopyCookbook reads it
  // through ErrorOf.
  errno = failedErrno;
  return int(done);
}

// ---- comparing ----------------------------------------------------------------------

// Keys of index 1 of `from` that index 1 of `in` does not hold, in key order.
std::vector<std::string> MissingKeys(storage::IsamFileBlockPtr from, storage::IsamFileBlockPtr in) {
  // Every key of from is collected before any lookup in `in`; the walk ends at the first status
  // that is not Ok.
  std::vector<std::string> keys;
  storage::BTClearKey(from, 1);
  for (;;) {
    int32_t ref = 0;
    std::string key;
    storage::BTNextKey(from, 1, ref, key);
    if (!storage::IsamStatus.Ok) break;
    keys.push_back(key);
  }
  std::vector<std::string> missing;
  for (const std::string& key : keys) {
    int32_t ref = 0;
    // A key counts as missing whenever the lookup leaves a status other than Ok.
    storage::BTFindKey(in, 1, ref, key);
    if (!storage::IsamStatus.Ok) missing.push_back(key);
  }
  return missing;
}

void WriteBlock(std::ostream& out, const std::string& first, const std::string& second,
                const std::vector<std::string>& missing) {
  out << kIndent << "The following recipes are in " << first << " but NOT in " << second << "..." << kCrLf << kCrLf;
  // An empty list still writes the heading line, a blank line and the star line.
  for (const std::string& key : missing) out << kIndent << kKeyIndent << storage::TrimBlanks(key) << kCrLf;
  out << kCrLf << kIndent << std::string(kStarCount, '*') << kCrLf;
}

}  // namespace

CookbookFiles FilesOfCookbook(const std::string& dataFile) {
  // All four names come from ForceExtension on the same data name, so they differ only in
  // extension.
  return {storage::ForceExtension(dataFile, "RWZ"), storage::ForceExtension(dataFile, "IX"),
          storage::ForceExtension(dataFile, "IX2"), storage::ForceExtension(dataFile, "ZIP")};
}

bool HasExtension(const std::string& name) { return name.find('.', NameStart(name)) != std::string::npos; }

std::string CookbookDataName(const std::string& chosen) {
  // Checked first: "Pies.zip" gets the .RWZ extension instead, and ".ZIP" anywhere in the name
  // triggers this. After that, "Pies" gets ".RWZ" appended and "Pies.txt" is returned unchanged.
  if (Upper(chosen).find(".ZIP") != std::string::npos) return storage::ForceExtension(chosen, "RWZ");
  if (!HasExtension(chosen)) return chosen + ".RWZ";
  return chosen;
}

bool IsNutrientDatabase(const std::string& name) { return storage::IsNutrientTableName(name); }

bool SameFile(const std::string& a, const std::string& b) {
  const fs::path pa = platform::ToOsPath(a), pb = platform::ToOsPath(b);
  std::error_code ea, eb;
  // equivalent needs both files to exist; when either is missing or the comparison errs, the
  // weakly canonical absolute paths are compared instead.
  if (fs::exists(pa, ea) && fs::exists(pb, eb)) {
    std::error_code e;
    const bool same = fs::equivalent(pa, pb, e);
    if (!e) return same;
  }
  std::error_code ca, cb;
  const fs::path wa = fs::weakly_canonical(fs::absolute(pa, ca), ca);
  const fs::path wb = fs::weakly_canonical(fs::absolute(pb, cb), cb);
  return wa == wb;
}

bool CookbooksShareFiles(const std::string& a, const std::string& b) {
  // Compares all 16 pairs of the two cookbooks' four files, so a.IX being the same file as b.IX2
  // also counts.
  for (const std::string& x : FilesOfCookbook(a).All())
    for (const std::string& y : FilesOfCookbook(b).All())
      if (SameFile(x, y)) return true;
  return false;
}

std::vector<std::string> EraseFiles(const std::vector<std::string>& names) {
  std::vector<std::string> failed;
  // A name that does not exist is not counted as failed.
  for (const std::string& name : names)
    if (platform::FileExists(name) && !platform::FileDelete(name)) failed.push_back(name);
  return failed;
}

CopyResult CopyCookbook(const std::string& from, const std::string& to) {
  const CookbookFiles source = FilesOfCookbook(from), target = FilesOfCookbook(to);
  // Data and index are always copied; the information file only when the source has one.
  std::vector<std::pair<std::string, std::string>> copies = {{source.Data, target.Data}, {source.Index, target.Index}};
  const bool withInfo = platform::FileExists(source.Info);
  if (withInfo) copies.emplace_back(source.Info, target.Info);

  std::vector<PendingCopy> pending;
  // Every file is copied to a temp before any target is touched; on the first failure the earlier
  // temps are dropped and the target's name is reported.
  for (const auto& [src, dst] : copies) {
    PendingCopy copy;
    int err = 0;
    if (!CopyToTemp(src, dst, copy, err)) {
      DropPending(pending);
      return {false, dst, ErrorOf(err)};
    }
    pending.push_back(std::move(copy));
  }
  // Checked once all copies exist, so nothing is renamed onto a folder or other non-regular entry;
  // such a target is reported as access denied.
  for (size_t i = 0; i < pending.size(); ++i) {
    if (TargetIsNoFile(pending[i].Target)) {
      DropPending(pending);
      return {false, copies[i].second, platform::kErrorAccessDenied};
    }
  }
  // PutInPlace gives -1 on success or the index that failed, and that index fits copies because
  // pending was filled in the same order.
  if (const int failed = PutInPlace(pending); failed >= 0)
    return {false, copies[size_t(failed)].second, ErrorOf(errno)};
  // Runs only after the copies are in place, so a stale information file of the target is removed;
  // if that fails, the new data and index stay.
  if (!withInfo && platform::FileExists(target.Info) && !platform::FileDelete(target.Info))
    return {false, target.Info, platform::GetLastError()};
  return {};
}

bool CollectRefs(storage::IsamFileBlockPtr fileBlock, int keyNr, size_t limit, std::vector<int32_t>& refs) {
  // The walk's refs are moved out whether or not it was damaged, so refs keeps what was collected
  // even when false is returned.
  storage::KeyWalk walk = storage::WalkKey(fileBlock, keyNr, limit);
  refs = std::move(walk.Refs);
  return !walk.Damaged;
}

CompareOutcome WriteCookbookComparison(storage::IsamFileBlockPtr open, const std::string& openName,
                                       const std::string& otherName, const std::string& outputPath) {
  storage::IsamFileBlockPtr other = nullptr;
  storage::BTOpenFileBlock(other, otherName, true, false, false, false);
  // When the other cookbook cannot be opened, the output file is not touched.
  if (!storage::IsamStatus.Ok || other == nullptr) return CompareOutcome::OtherNotOpened;
  CompareOutcome outcome = CompareOutcome::Written;
  {
    std::ofstream out(platform::ToOsPath(outputPath), std::ios::binary | std::ios::trunc);
    if (!out) {
      outcome = CompareOutcome::OutputNotCreated;
    } else {
      out << kIndent << kCompareTitle << kCrLf << kCrLf;
      WriteBlock(out, openName, otherName, MissingKeys(open, other));
      WriteBlock(out, otherName, openName, MissingKeys(other, open));
      // close flushes the stream, and a failed flush or earlier write shows in its state as
      // OutputNotWritten.
      out.close();
      if (!out) outcome = CompareOutcome::OutputNotWritten;
    }
  }
  storage::BTCloseFileBlock(other);
  return outcome;
}

}  // namespace app
