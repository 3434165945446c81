// Scratch work made beside the user's files: folders that take the copies unpacked from
// a cookbook archive, the files an archive is saved into before it is renamed over the
// old one, the swap files that hold the pages of a large archive image while it is
// built (in the work folder), and the files a whole-file write (settings, lists) or a
// copy is made in before it is renamed into place. A process that dies leaves them behind, so each one is held locked
// (flock, exclusive) by the process that made it for as long as it exists: one whose
// lock can be taken belongs to no running copy and is removed by the next copy that
// cleans the folder.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Names of scratch work begin with one of these.
inline constexpr std::string_view kUnpackScratchPrefix = ".brimvale-zip-";
inline constexpr std::string_view kArchiveSaveScratchPrefix = ".zipsave";
inline constexpr std::string_view kSwapScratchPrefix = "VMS";
inline constexpr std::string_view kReplaceScratchPrefix = ".save.";
inline constexpr std::string_view kCopyScratchPrefix = ".copy.";

// An exclusive flock on a scratch file or folder, held until it is destroyed.
class ScratchLock {
 public:
  ScratchLock() = default;
  ~ScratchLock();
  ScratchLock(ScratchLock&& other) noexcept;
  ScratchLock& operator=(ScratchLock&& other) noexcept;
  ScratchLock(const ScratchLock&) = delete;
  ScratchLock& operator=(const ScratchLock&) = delete;

  // Takes over the open descriptor `fd` and locks it; false (and `fd` closed) when the
  // lock cannot be had.
  bool Adopt(int fd);
  bool Held() const { return fd_ >= 0; }
  // The locked descriptor, for reading and writing the file it holds; -1 when none.
  int Descriptor() const { return fd_; }
  void Release();

 private:
  int fd_ = -1;
};

// Makes a private folder "<prefix>XXXXXX" in the OS folder `osFolder`, locked by `lock`;
// its OS path, or "" on failure.
std::string MakeLockedScratchFolder(const std::string& osFolder, std::string_view prefix,
                                    ScratchLock& lock);
// Makes an empty file "<prefix>XXXXXX" in `osFolder`, locked by `lock`; its OS path, or
// "" on failure.
std::string MakeLockedScratchFile(const std::string& osFolder, std::string_view prefix,
                                  ScratchLock& lock);

// Removes the scratch files and folders of every kind above that lie directly in
// `osFolder`, belong to this user and are held by no running process. Returns how many
// went; failures are ignored (the work is tried again at the next clean).
int RemoveAbandonedScratch(const std::string& osFolder);

}  // namespace platform
