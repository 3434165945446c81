// Windows-style file calls over POSIX.
//
// The record engine and everything else that handles files call these. Names are
// program names (1252, `\` or `/`, found without letter case; see paths.h). A handle
// is a plain int, -1 when closed or invalid. Every call sets the calling thread's
// last-error value (GetLastError) to 0 on success or to a Windows error number on
// failure, mapped from errno:
//
//   2 file not found        (the folder exists, the file does not)
//   3 path not found        (a folder on the way is missing or is a file)
//   4 too many open files   5 access denied   6 invalid handle   12 invalid access
//   17 not same device      32 sharing violation   80 file exists
//   112 disk full           183 already exists     87 invalid parameter
//   131 negative seek       206 name too long
//
// Sharing: an exclusive open (or a create) holds flock(LOCK_EX) on its own open file,
// a shared open holds flock(LOCK_SH). A second open that conflicts — exclusive against
// anything, shared against exclusive — fails with 32, also within one process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int kInvalidFileHandle = -1;

// Windows error numbers used by the file layer.
inline constexpr uint32_t kErrorSuccess = 0;
inline constexpr uint32_t kErrorFileNotFound = 2;
inline constexpr uint32_t kErrorPathNotFound = 3;
inline constexpr uint32_t kErrorTooManyOpenFiles = 4;
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorInvalidHandle = 6;
inline constexpr uint32_t kErrorNotEnoughMemory = 8;
inline constexpr uint32_t kErrorInvalidAccess = 12;
inline constexpr uint32_t kErrorNotSameDevice = 17;
inline constexpr uint32_t kErrorWriteFault = 29;
inline constexpr uint32_t kErrorReadFault = 30;
inline constexpr uint32_t kErrorSharingViolation = 32;
inline constexpr uint32_t kErrorHandleDiskFull = 39;
inline constexpr uint32_t kErrorFileExists = 80;
inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorDiskFull = 112;
inline constexpr uint32_t kErrorNegativeSeek = 131;
inline constexpr uint32_t kErrorAlreadyExists = 183;
inline constexpr uint32_t kErrorFilenameTooLong = 206;

// File attributes as GetFileAttributes gives them.
inline constexpr uint32_t kFileAttributeReadOnly = 0x01;
inline constexpr uint32_t kFileAttributeDirectory = 0x10;
inline constexpr uint32_t kFileAttributeNormal = 0x80;
inline constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFF;

enum class FileAccess { ReadOnly, ReadWrite };
enum class FileShare { Exclusive, Shared };
enum class SeekOrigin { Begin, Current, End };

// The calling thread's last error (Windows numbering).
uint32_t GetLastError();
void SetLastError(uint32_t error);
// Windows number for an errno value (ENOENT gives 2; see FileErrorFromErrno for 2 vs 3).
uint32_t WindowsErrorFromErrno(int err);
// The system's text for a Windows error number ("" when it has none).
std::string WindowsErrorText(uint32_t code);

// Creates the file or truncates an existing one, for reading and writing, exclusive.
// A file another handle holds is left untouched (32). Returns the handle or -1.
int FileCreate(std::string_view name);
// Opens an existing file. Returns the handle or -1 (2, 3, 4, 5, 32 ...).
int FileOpen(std::string_view name, FileAccess access, FileShare share);
// Closes the handle (6 when it is not open).
bool FileClose(int handle);

// Reads up to `count` bytes; fewer only at the end of the file. `*done` gets the count.
bool FileRead(int handle, void* buffer, size_t count, size_t* done);
// Writes `count` bytes; on failure `*done` holds what was written (112 when the disk is full).
bool FileWrite(int handle, const void* data, size_t count, size_t* done);
// Read and write at `offset` without moving the position (pread/pwrite): otherwise as
// FileRead and FileWrite. A negative offset fails with 131, as a seek to it would.
bool FileReadAt(int handle, int64_t offset, void* buffer, size_t count, size_t* done);
bool FileWriteAt(int handle, int64_t offset, const void* data, size_t count, size_t* done);
// Moves the position; `*position` (may be null) gets the new one.
bool FileSeek(int handle, int64_t offset, SeekOrigin origin, int64_t* position);
// Length of the open file (-1 on failure); the position does not move.
int64_t FileSize(int handle);
// Writes the file's data to disk (fdatasync).
bool FileFlush(int handle);

// Deletes a file (5 for a folder).
bool FileDelete(std::string_view name);
// Moves or renames a file or folder; never replaces an existing target (183).
bool FileMove(std::string_view from, std::string_view to);
// Copies a file; fails when the target exists (80). The target appears complete or not
// at all (it is written beside under a temporary name and then moved into place).
bool FileCopy(std::string_view from, std::string_view to);
// The process's umask, read without changing it (other threads may be creating files).
uint32_t CurrentUmask();
// Where a save of the OS path `osPath` lands and the permission bits it gets: a symbolic
// link is followed to the file it names (the save replaces that file and the link
// stays), an existing file keeps its bits, and a new file gets `newFileMode` less the
// process's umask (0666 for documents, 0600 for settings). A file that holds a secret
// gets `newFileMode` (0600) whatever it had (ExistingFileMode::Replace).
enum class ExistingFileMode { Keep, Replace };
struct SaveTarget {
  std::string path;
  uint32_t mode = 0;
};
SaveTarget ResolveSaveTarget(const std::string& osPath, uint32_t newFileMode,
                             ExistingFileMode existing = ExistingFileMode::Keep);
// Makes `data` the whole content of the file at the OS path `osPath`: it is written to a
// temporary file beside the save target (ResolveSaveTarget), synced to disk and renamed
// over it, so a failure leaves the old file as it was and no temporary file behind.
bool ReplaceFileContents(const std::string& osPath, std::string_view data, uint32_t newFileMode,
                         ExistingFileMode existing = ExistingFileMode::Keep);
// Attributes of a file or folder, kInvalidFileAttributes (and the error) when missing.
uint32_t FileGetAttributes(std::string_view name);
// True when the attributes of `name` can be read.
bool FileExists(std::string_view name);

}  // namespace platform
