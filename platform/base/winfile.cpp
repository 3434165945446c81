/*
 * Gives Windows-style file calls over POSIX descriptors, each recording its outcome in a
 * per-thread last-error through Succeed and Fail. errno is mapped by WindowsErrorFromErrno, with
 * ErrorForPath and ErrorForHandle telling a missing folder from a missing file and a misused
 * handle from a closed one. Opens take a non-blocking flock, so a conflicting open fails at once
 * with 32. Reads and writes all run through Transfer, which retries interrupted calls and reports
 * partial progress. Copies and whole-file saves write a locked scratch file beside the target,
 * sync it and rename it into place, unlinking it on any failure.
 */
#include "platform/base/winfile.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/base/file_mode.h"
#include "platform/base/folders.h"
#include "platform/base/paths.h"
#include "platform/base/scratch.h"

namespace platform {
namespace {

// Any errno that WindowsErrorFromErrno has no case for maps to this number.
constexpr uint32_t kErrorGenFailure = 31;
// Per thread, so a call on one thread never changes the error another thread is about to read.
thread_local uint32_t tLastError = 0;

// Succeed and Fail return bool so a call can end with `return Fail(x)`. Int-returning calls use
// the comma form `Fail(x), -1`.
bool Succeed() {
  tLastError = kErrorSuccess;
  return true;
}

bool Fail(uint32_t error) {
  tLastError = error;
  return false;
}

// errno after a call on `osPath`: a missing entry is "file not found" only when its
// folder exists, else "path not found", as Windows tells them apart.
uint32_t ErrorForPath(int err, const std::string& osPath) {
  // Example: ENOENT on "/docs/a.txt" gives 2 when /docs is a folder and 3 when it is not.
  if (err == ENOENT && !IsFolder(OsFolderOf(osPath))) return kErrorPathNotFound;
  return WindowsErrorFromErrno(err);
}

bool FailForPath(int err, const std::string& osPath) { return Fail(ErrorForPath(err, osPath)); }

// A descriptor that is open but was used the wrong way (write on a read-only handle)
// is "access denied" on Windows; a closed one is an invalid handle.
uint32_t ErrorForHandle(int err, int handle) {
  // F_GETFD succeeds only on an open descriptor. So EBADF on one that is open means it was used
  // against its mode (5), while a closed one stays 6.
  if (err == EBADF && handle >= 0 && ::fcntl(handle, F_GETFD) != -1) return kErrorAccessDenied;
  return WindowsErrorFromErrno(err);
}

bool TakeLock(int fd, FileShare share) {
  // LOCK_NB makes a conflicting lock fail at once with EWOULDBLOCK (mapped to 32) instead of
  // waiting. flock binds to the open file, so two opens in one process conflict too.
  const int op = (share == FileShare::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  while (::flock(fd, op) != 0) {
    if (errno == EINTR) continue;
    return false;
  }
  return true;
}

// Returns -1 so it can end a `return Fail(...), CloseKeepingErrno(fd)` expression. errno is
// restored so the failure's errno survives the close.
int CloseKeepingErrno(int fd) {
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return -1;
}

// Moves without replacing. Falls back to link + unlink for files on file systems
// that do not support the no-replace flag.
int RenameNoReplace(const std::string& from, const std::string& to) {
  // RENAME_NOREPLACE fails with EEXIST when the target exists, as one step.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // EINVAL or ENOSYS mean the flag itself is not supported; any other errno is a real failure and
  // is passed on.
  if (errno != EINVAL && errno != ENOSYS) return -1;
  struct stat st;
  if (::lstat(from.c_str(), &st) != 0) return -1;
  if (S_ISREG(st.st_mode)) {
    // link fails with EEXIST on an existing target, so files still never replace one. The source
    // name is removed only after the new name exists.
    if (::link(from.c_str(), to.c_str()) != 0) return -1;
    return ::unlink(from.c_str());
  }
  // Folders and other kinds cannot be hard-linked, so an existing target is looked for before the
  // plain rename.
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(from.c_str(), to.c_str());
}

// Copies until read returns 0. A short write is continued from where it stopped, and EINTR on
// either call is retried.
bool CopyContents(int in, int out) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    for (ssize_t put = 0; put < got;) {
      const ssize_t n = ::write(out, buffer + put, static_cast<size_t>(got - put));
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      put += n;
    }
  }
}

}  // namespace

uint32_t GetLastError() { return tLastError; }
void SetLastError(uint32_t error) { tLastError = error; }

// ENOENT always gives 2 here; callers that know the path use ErrorForPath to get 3 for a missing
// folder.
uint32_t WindowsErrorFromErrno(int err) {
  switch (err) {
    case 0: return kErrorSuccess;
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR:
    case ELOOP: return kErrorPathNotFound;
    case EMFILE:
    case ENFILE: return kErrorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return kErrorAccessDenied;
    case EBADF: return kErrorInvalidHandle;
    case ENOMEM: return kErrorNotEnoughMemory;
    case EXDEV: return kErrorNotSameDevice;
    case EWOULDBLOCK:
    case EBUSY:
    case ETXTBSY: return kErrorSharingViolation;
    case EEXIST: return kErrorFileExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kErrorDiskFull;
    case EINVAL: return kErrorInvalidParameter;
    case ENAMETOOLONG: return kErrorFilenameTooLong;
    case EIO: return kErrorReadFault;
    default: return kErrorGenFailure;
  }
}

int FileCreate(std::string_view name) {
  const std::string path = ToOsPath(name);
  // No O_TRUNC: a file that someone else holds must stay as it is.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  // The comma form sets the error first and then yields -1 as the handle.
  if (fd < 0) return FailForPath(errno, path), -1;
  if (!TakeLock(fd, FileShare::Exclusive)) return Fail(WindowsErrorFromErrno(errno)), CloseKeepingErrno(fd);
  // Truncation waits until the exclusive lock is held, so a file another handle holds fails with
  // 32 and keeps its content.
  if (::ftruncate(fd, 0) != 0) return Fail(WindowsErrorFromErrno(errno)), CloseKeepingErrno(fd);
  Succeed();
  return fd;
}

int FileOpen(std::string_view name, FileAccess access, FileShare share) {
  const std::string path = ToOsPath(name);
  const int flags = (access == FileAccess::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) return FailForPath(errno, path), -1;
  struct stat st;
  if (::fstat(fd, &st) != 0) return Fail(WindowsErrorFromErrno(errno)), CloseKeepingErrno(fd);
  // POSIX lets a folder be opened read-only; it is refused here with 5.
  if (S_ISDIR(st.st_mode)) return Fail(kErrorAccessDenied), CloseKeepingErrno(fd);
  // Exclusive or shared per `share`; a conflict fails with 32 and the descriptor is closed.
  if (!TakeLock(fd, share)) return Fail(WindowsErrorFromErrno(errno)), CloseKeepingErrno(fd);
  Succeed();
  return fd;
}

bool FileClose(int handle) {
  // A negative handle is never passed to close; it fails with 6.
  if (handle < 0) return Fail(kErrorInvalidHandle);
  // The descriptor is gone after close whatever it reports (EINTR included).
  if (::close(handle) != 0 && errno == EBADF) return Fail(kErrorInvalidHandle);
  return Succeed();
}

namespace {

// Moves `count` bytes with `step(done so far)` (a read or write of the rest), retrying
// interrupted calls. A read stops early at the end of the file; a write that makes no
// progress fails.
template <class Step>
bool Transfer(int handle, size_t count, size_t* done, bool stopAtEnd, Step step) {
  // `moved` is reported through `done` on every exit, so a failed write tells how much reached the
  // file.
  size_t moved = 0;
  if (done) *done = 0;
  while (moved < count) {
    const ssize_t n = step(moved);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (done) *done = moved;
      return Fail(ErrorForHandle(errno, handle));
    }
    if (n == 0) {
      // For reads, 0 is end of file: the loop stops and succeeds with fewer bytes than asked.
      if (stopAtEnd) break;
      // A write that moves nothing would be retried for ever: report it as a full disk.
      if (done) *done = moved;
      return Fail(ErrorForHandle(ENOSPC, handle));
    }
    moved += static_cast<size_t>(n);
  }
  if (done) *done = moved;
  return Succeed();
}

}  // namespace

bool FileRead(int handle, void* buffer, size_t count, size_t* done) {
  // Zeroed before the handle check, so `*done` is 0 on every early failure.
  if (done) *done = 0;
  if (handle < 0) return Fail(kErrorInvalidHandle);
  char* out = static_cast<char*>(buffer);
  return Transfer(handle, count, done, true,
                  [&](size_t got) { return ::read(handle, out + got, count - got); });
}

bool FileWrite(int handle, const void* data, size_t count, size_t* done) {
  if (done) *done = 0;
  if (handle < 0) return Fail(kErrorInvalidHandle);
  const char* in = static_cast<const char*>(data);
  return Transfer(handle, count, done, false,
                  [&](size_t put) { return ::write(handle, in + put, count - put); });
}

bool FileReadAt(int handle, int64_t offset, void* buffer, size_t count, size_t* done) {
  if (done) *done = 0;
  if (handle < 0) return Fail(kErrorInvalidHandle);
  // Negative offsets are refused here with 131 rather than left to pread, whose EINVAL would map
  // to 87.
  if (offset < 0) return Fail(kErrorNegativeSeek);
  char* out = static_cast<char*>(buffer);
  return Transfer(handle, count, done, true, [&](size_t got) {
    // The offset advances by what is already read; the descriptor's own position never moves.
    return ::pread(handle, out + got, count - got, static_cast<off_t>(offset + int64_t(got)));
  });
}

bool FileWriteAt(int handle, int64_t offset, const void* data, size_t count, size_t* done) {
  if (done) *done = 0;
  if (handle < 0) return Fail(kErrorInvalidHandle);
  if (offset < 0) return Fail(kErrorNegativeSeek);
  const char* in = static_cast<const char*>(data);
  return Transfer(handle, count, done, false, [&](size_t put) {
    return ::pwrite(handle, in + put, count - put, static_cast<off_t>(offset + int64_t(put)));
  });
}

bool FileSeek(int handle, int64_t offset, SeekOrigin origin, int64_t* position) {
  if (handle < 0) return Fail(kErrorInvalidHandle);
  const int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
  const off_t at = ::lseek(handle, static_cast<off_t>(offset), whence);
  // lseek gives EINVAL when the new position would be negative (whence is always valid here),
  // reported as 131.
  if (at < 0) return Fail(errno == EINVAL ? kErrorNegativeSeek : WindowsErrorFromErrno(errno));
  if (position) *position = at;
  return Succeed();
}

int64_t FileSize(int handle) {
  struct stat st;
  if (handle < 0) return Fail(kErrorInvalidHandle), -1;
  if (::fstat(handle, &st) != 0) return Fail(WindowsErrorFromErrno(errno)), -1;
  Succeed();
  return st.st_size;
}

bool FileFlush(int handle) {
  if (handle < 0) return Fail(kErrorInvalidHandle);
  // EINVAL and EROFS come from files that cannot be synced at all; they count as success.
  if (::fdatasync(handle) != 0 && errno != EINVAL && errno != EROFS) return Fail(ErrorForHandle(errno, handle));
  return Succeed();
}

bool FileDelete(std::string_view name) {
  const std::string path = ToOsPath(name);
  // unlink of a folder fails with EISDIR, which maps to 5.
  if (::unlink(path.c_str()) != 0) return FailForPath(errno, path);
  return Succeed();
}

bool FileMove(std::string_view from, std::string_view to) {
  const std::string source = ToOsPath(from);
  const std::string target = ToOsPath(to);
  if (RenameNoReplace(source, target) == 0) return Succeed();
  const int err = errno;
  // Either errno means the target is taken, reported as 183.
  if (err == EEXIST || err == ENOTEMPTY) return Fail(kErrorAlreadyExists);
  if (err == ENOENT) {
    struct stat st;
    // A missing source gives 2 or 3 by its own folder; with the source present, ENOENT can only
    // come from the target's path.
    if (::lstat(source.c_str(), &st) != 0) return FailForPath(ENOENT, source);
    return Fail(kErrorPathNotFound);  // the target's folder is missing
  }
  return Fail(WindowsErrorFromErrno(err));
}

bool FileCopy(std::string_view from, std::string_view to) {
  // A shared lock, so a source held exclusively by a writer fails with 32 instead of being copied
  // half-written.
  const int in = FileOpen(from, FileAccess::ReadOnly, FileShare::Shared);
  if (in < 0) return false;
  const std::string target = ToOsPath(to);
  struct stat st;
  // An existing target is turned away before any scratch file is made; the no-replace rename still
  // guards the end.
  if (::lstat(target.c_str(), &st) == 0) {
    ::close(in);
    return Fail(kErrorFileExists);
  }
  const std::string folder = OsFolderOf(target);
  if (!IsFolder(folder)) {
    ::close(in);
    return Fail(kErrorPathNotFound);
  }
  ScratchLock lock;  // held until the copy has its name or is removed
  const std::string temp = MakeLockedScratchFile(folder, kCopyScratchPrefix, lock);
  if (temp.empty()) {
    const int err = errno;
    ::close(in);
    return Fail(WindowsErrorFromErrno(err));
  }
  // The lock owns this descriptor and closes it when it is destroyed, so it is never closed here.
  const int out = lock.Descriptor();
  struct stat source;
  // The copy gets the source's bits masked by kRwxBits. Its data is synced before the rename, so
  // the target's name never shows unwritten data.
  bool ok = ::fstat(in, &source) == 0 && CopyContents(in, out) &&
            ::fchmod(out, source.st_mode & kRwxBits) == 0 && ::fdatasync(out) == 0;
  // Captured before close(in) can change errno.
  int err = errno;
  ::close(in);
  // No-replace, so a target that appeared during the copy is never overwritten; it is reported as
  // 80.
  if (ok && RenameNoReplace(temp, target) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return Fail(err == EEXIST ? kErrorFileExists : WindowsErrorFromErrno(err));
  }
  return Succeed();
}

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit on a path's links
constexpr mode_t kUsualUmask = 022;

// The file a chain of symbolic links ends at (the path itself when it is no link; a
// link that points at nothing gives the name it points at).
std::string FollowLinks(std::string path) {
  // At most 40 hops; a chain still going after that gives the path reached.
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    // A link's st_size is its target's length; 0 falls back to 255. The extra byte lets a result
    // that fills the buffer be seen as cut short.
    std::string target(size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || size_t(n) >= target.size()) return path;
    target.resize(size_t(n));
    // A relative target is taken from the link's folder: /home/u/doc.txt -> ../data/doc.txt gives
    // /home/u/../data/doc.txt.
    path = target.front() == '/' ? target : OsFolderOf(path) + "/" + target;
  }
  return path;
}

}  // namespace

uint32_t CurrentUmask() {
  // umask() can be read only by setting it, so the "Umask:" line of /proc/self/status is read
  // instead, with 022 when it cannot be.
  FILE* status = std::fopen("/proc/self/status", "re");
  if (status == nullptr) return kUsualUmask;
  char line[256];
  mode_t mask = kUsualUmask;
  while (std::fgets(line, sizeof line, status))
    if (std::strncmp(line, "Umask:", 6) == 0) {
      // Parsed as octal: "\t0022" gives 022, that is 18.
      mask = mode_t(std::strtoul(line + 6, nullptr, 8));
      break;
    }
  std::fclose(status);
  return mask;
}

// Example: newFileMode 0666 and umask 022 give a new file 0644. An existing 0600 file stays 0600
// unless `existing` is Replace, which gives newFileMode as is.
SaveTarget ResolveSaveTarget(const std::string& osPath, uint32_t newFileMode, ExistingFileMode existing) {
  SaveTarget target{FollowLinks(osPath), 0};
  const std::optional<uint32_t> kept = PermissionBits(target.path);
  if (existing == ExistingFileMode::Replace)
    target.mode = newFileMode & 07777;
  else if (kept)
    target.mode = *kept;
  else
    target.mode = newFileMode & ~uint32_t(CurrentUmask()) & 07777;
  return target;
}

bool ReplaceFileContents(const std::string& osPath, std::string_view data, uint32_t newFileMode,
                         ExistingFileMode existing) {
  // The temporary file is made in the folder of the resolved file, so the rename stays within one
  // folder.
  const SaveTarget target = ResolveSaveTarget(osPath, newFileMode, existing);
  // The lock marks the temporary file as this process's work until it is renamed: one a
  // killed process left is removed by the next start's clean-up (scratch.h).
  ScratchLock lock;
  const std::string temp = MakeLockedScratchFile(OsFolderOf(target.path), kReplaceScratchPrefix, lock);
  if (temp.empty()) return FailForPath(errno, target.path);
  const int fd = lock.Descriptor();
  size_t written = 0;
  // fchmod comes before the data, so the file never holds the content with other bits.
  bool ok = ::fchmod(fd, static_cast<mode_t>(target.mode)) == 0 &&
            FileWrite(fd, data.data(), data.size(), &written) && written == data.size() &&
            ::fdatasync(fd) == 0;
  int err = errno;
  // Unlike FileMove this rename replaces the target at once. A link at `osPath` stays, since the
  // resolved file is what gets replaced.
  if (ok && ::rename(temp.c_str(), target.path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    // Reported against the path the caller named, not the resolved one.
    return FailForPath(err, osPath);
  }
  return Succeed();
}

uint32_t FileGetAttributes(std::string_view name) {
  const std::string path = ToOsPath(name);
  struct stat st;
  // stat follows links, so a link to nothing counts as missing.
  if (::stat(path.c_str(), &st) != 0) return FailForPath(errno, path), kInvalidFileAttributes;
  uint32_t attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= kFileAttributeDirectory;
  // Read-only only when no one has a write bit.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attributes |= kFileAttributeReadOnly;
  Succeed();
  // Normal stands alone: it is given only when no other attribute applies.
  return attributes == 0 ? kFileAttributeNormal : attributes;
}

bool FileExists(std::string_view name) { return FileGetAttributes(name) != kInvalidFileAttributes; }

std::string WindowsErrorText(uint32_t code) {
  struct Text {
    uint32_t code;
    const char* text;
  };
  static const Text kTexts[] = {
      {2, "The system cannot find the file specified."},
      {3, "The system cannot find the path specified."},
      {4, "The system cannot open the file."},
      {5, "Access is denied."},
      {6, "The handle is invalid."},
      {8, "Not enough storage is available to process this command."},
      {12, "The access code is invalid."},
      {17, "The system cannot move the file to a different disk drive."},
      {29, "The system cannot write to the specified device."},
      {30, "The system cannot read from the specified device."},
      {32, "The process cannot access the file because it is being used by another process."},
      {39, "The disk is full."},
      {80, "The file exists."},
      {87, "The parameter is incorrect."},
      {112, "There is not enough space on the disk."},
      {131, "An attempt was made to move the file pointer before the beginning of the file."},
      {183, "Cannot create a file when that file already exists."},
      {206, "The filename or extension is too long."},
  };
  // A linear search; numbers without text give "".
  for (const Text& t : kTexts)
    if (t.code == code) return t.text;
  return "";
}

}  // namespace platform
