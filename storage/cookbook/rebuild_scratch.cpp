// Removing the scratch indexes of killed rebuilds.
#include "storage/cookbook/rebuild_scratch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/base/paths.h"
#include "platform/base/scratch.h"
#include "platform/base/winfile.h"
#include "storage/engine/rebuild.h"

namespace storage {

namespace {

// The OS paths of the scratch indexes beside `dataFile` with no data file of their name.
std::vector<std::string> ScratchIndexes(const std::string& dataFile) {
  const std::string folder = platform::ExtractFolder(dataFile);
  std::vector<std::string> found;
  std::error_code error;
  for (std::filesystem::directory_iterator it(platform::ToOsPath(folder.empty() ? "." : folder), error), end;
       !error && it != end; it.increment(error)) {
    const std::string name = platform::FromOsPath(it->path().filename().string());
    if (IsRebuildScratchIndex(dataFile, name) &&
        !platform::FileExists(ForceExtension(platform::JoinPath(folder, name), "RWZ")))
      found.push_back(it->path().string());
  }
  return found;
}

// Removes one scratch index when its lock can be taken (no running process has it open);
// the lock is held while it goes.
bool RemoveIfAbandoned(const std::string& osPath) {
  struct stat st {};
  if (::lstat(osPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid())
    return false;
  platform::ScratchLock lock;
  if (!lock.Adopt(::open(osPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK)))
    return false;
  return ::unlink(osPath.c_str()) == 0;
}

}  // namespace

int RemoveAbandonedRebuildScratch(const std::string& dataFile) {
  int removed = 0;
  for (const std::string& path : ScratchIndexes(dataFile))
    if (RemoveIfAbandoned(path)) ++removed;
  return removed;
}

}  // namespace storage
