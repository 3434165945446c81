// Carrying permission bits from a replaced file to the one that takes its place.
#include "platform/base/file_mode.h"

#include <sys/stat.h>

namespace platform {
namespace {

constexpr uint32_t kExecuteBits = S_IXUSR | S_IXGRP | S_IXOTH;

// The class masks (owner, group, others) with their read bit.
struct PermissionClass {
  uint32_t all;
  uint32_t read;
};
// Execute bits are unlocked per class when that class may read the original.
constexpr PermissionClass kClasses[] = {{S_IRWXU, S_IRUSR}, {S_IRWXG, S_IRGRP}, {S_IRWXO, S_IROTH}};

}  // namespace

std::optional<uint32_t> PermissionBits(const std::string& osPath) {
  struct stat st {};
  // An empty path or a failed stat gives none, which TakeModeOf treats as having no original.
  if (osPath.empty() || ::stat(osPath.c_str(), &st) != 0) return std::nullopt;
  return uint32_t(st.st_mode) & kRwxBits;
}

uint32_t NoWiderThan(uint32_t mode, uint32_t original) {
  uint32_t allowed = original & kRwxBits;
  // With original 0640, allowed starts at 0640. Owner and group can read, so it gains 0110 and
  // becomes 0750. A mode of 0755 then yields 0750.
  for (const PermissionClass& c : kClasses)
    if (original & c.read) allowed |= c.all & kExecuteBits;
  return mode & kRwxBits & allowed;
}

bool TakeModeOf(const std::string& osOriginal, const std::string& osFile) {
  const std::optional<uint32_t> bits = PermissionBits(osOriginal);
  // On failure chmod leaves errno set for the caller.
  return !bits || ::chmod(osFile.c_str(), mode_t(*bits)) == 0;
}

bool TakeModeOf(const std::string& osOriginal, int fd) {
  const std::optional<uint32_t> bits = PermissionBits(osOriginal);
  return !bits || ::fchmod(fd, mode_t(*bits)) == 0;
}

bool DropSpecialBits(const std::string& osFile) {
  struct stat st {};
  if (::stat(osFile.c_str(), &st) != 0) return false;
  // If all twelve mode bits equal the rwx bits, no set-id or sticky bit is set and no chmod is
  // needed.
  if ((uint32_t(st.st_mode) & 07777) == (uint32_t(st.st_mode) & kRwxBits)) return true;
  return ::chmod(osFile.c_str(), mode_t(uint32_t(st.st_mode) & kRwxBits)) == 0;
}

}  // namespace platform
