// Permission bits of files the program writes in place of others.
//
// A file that the program rewrites, rebuilds or unpacks takes the permission bits of
// the file it replaces or comes from, so that a private book, archive or list stays
// private whatever the umask says. Only the rwx bits of owner, group and others are
// carried; set-id and sticky bits never are. A new file that has no predecessor keeps
// the bits it was made with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The rwx bits of owner, group and others: all of a mode that is ever carried over.
inline constexpr uint32_t kRwxBits = 0777;

// The rwx bits of the file at the OS path (links followed); none when it cannot be read.
std::optional<uint32_t> PermissionBits(const std::string& osPath);

// `mode` (rwx bits) less what `original` withholds: a class (group, others) that may
// not read the original gets no bits at all, and a read or write bit the original lacks
// goes; execute bits stay where reading is allowed.
uint32_t NoWiderThan(uint32_t mode, uint32_t original);

// Gives the file `osFile` (or the open descriptor `fd`) the rwx bits of `osOriginal`.
// True when done or when there is no original; false (errno set) when the bits could
// not be set.
bool TakeModeOf(const std::string& osOriginal, const std::string& osFile);
bool TakeModeOf(const std::string& osOriginal, int fd);

// Clears the set-id and sticky bits of the file `osFile`, which keeps its rwx bits: for a
// file kept under another name and another purpose. True when done or when they were clear.
bool DropSpecialBits(const std::string& osFile);

}  // namespace platform
