// Locked scratch files and folders, and the removal of those a dead process left.
#include "platform/base/scratch.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>
#include <vector>

namespace platform {

namespace {

// mkdtemp and mkostemp replace these six characters, and IsScratchName relies on that fixed
// length.
constexpr std::string_view kUniqueSuffix = "XXXXXX";
constexpr std::string_view kScratchPrefixes[] = {kUnpackScratchPrefix, kArchiveSaveScratchPrefix,
                                                 kSwapScratchPrefix, kReplaceScratchPrefix,
                                                 kCopyScratchPrefix};

// The lock is tried without waiting and retried only after a signal. A lock held elsewhere gives
// false at once.
bool LockExclusive(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    if (errno != EINTR) return false;
  return true;
}

// An empty folder means the current one, and a '/' is added only when missing: "/tmp" with prefix
// "p" gives "/tmp/pXXXXXX".
std::string Template(const std::string& osFolder, std::string_view prefix) {
  std::string name = osFolder.empty() ? "." : osFolder;
  if (name.back() != '/') name += '/';
  name.append(prefix).append(kUniqueSuffix);
  return name;
}

// A name matches when it is exactly a known prefix plus six characters of any kind.
bool IsScratchName(std::string_view name) {
  for (std::string_view prefix : kScratchPrefixes)
    if (name.size() == prefix.size() + kUniqueSuffix.size() && name.substr(0, prefix.size()) == prefix)
      return true;
  return false;
}

// Removes one scratch item when its lock can be taken; the lock is held while it goes.
bool RemoveIfAbandoned(const std::string& path) {
  struct stat st {};
  // lstat does not follow a symbolic link, and only items owned by this user are touched.
  if (::lstat(path.c_str(), &st) != 0 || st.st_uid != ::getuid()) return false;
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return false;
  // O_NOFOLLOW refuses a link put in place after the lstat check.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  ScratchLock lock;
  // flock locks belong to the open file description, so this process's own scratch items also
  // refuse the lock and are kept. Adopt closes the descriptor when it fails.
  if (!lock.Adopt(fd)) return false;  // a running copy holds it
  std::error_code ignored;
  // True only when something was removed and no error was reported.
  return std::filesystem::remove_all(path, ignored) > 0 && !ignored;
}

}  // namespace

ScratchLock::~ScratchLock() { Release(); }

ScratchLock::ScratchLock(ScratchLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

ScratchLock& ScratchLock::operator=(ScratchLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

// Any earlier lock is released first, even when `fd` is invalid. The descriptor is owned from here
// on and is closed when locking fails, so the caller must not close it.
bool ScratchLock::Adopt(int fd) {
  Release();
  if (fd < 0) return false;
  if (!LockExclusive(fd)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void ScratchLock::Release() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor lets the lock go
  fd_ = -1;
}

std::string MakeLockedScratchFolder(const std::string& osFolder, std::string_view prefix,
                                    ScratchLock& lock) {
  std::string name = Template(osFolder, prefix);
  // mkdtemp fills in the template inside `name` itself.
  if (!::mkdtemp(name.data())) return "";
  // A folder is locked through a read-only descriptor on the folder itself; if that fails, the
  // empty folder is removed and "" is returned.
  if (!lock.Adopt(::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))) {
    ::rmdir(name.c_str());
    return "";
  }
  return name;
}

std::string MakeLockedScratchFile(const std::string& osFolder, std::string_view prefix,
                                  ScratchLock& lock) {
  std::string name = Template(osFolder, prefix);
  // The file is created and opened in one step, and `name` then holds its real name.
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return "";
  if (!lock.Adopt(fd)) {
    ::unlink(name.c_str());
    return "";
  }
  return name;
}

int RemoveAbandonedScratch(const std::string& osFolder) {
  const std::string folder = osFolder.empty() ? "." : osFolder;
  std::vector<std::string> found;
  // Names are gathered first and removed only after closedir, so removal does not disturb the
  // directory scan. A folder that cannot be opened removes nothing.
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir))
      if (IsScratchName(entry->d_name)) found.push_back(entry->d_name);
    ::closedir(dir);
  }
  int removed = 0;
  for (const std::string& name : found)
    if (RemoveIfAbandoned(folder + (folder.back() == '/' ? "" : "/") + name)) ++removed;
  return removed;
}

}  // namespace platform
