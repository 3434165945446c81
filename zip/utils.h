// Small routines shared by the zip code: CRC-32, bit reversal, percentages, the
// wildcard matcher, path splitting and the stored-name rules, folders, temporary
// files, free space, image names of spanned sets, DOS time stamps and the pad lock.
//
// Names inside the zip code accept both "\" and "/" as separators; disk names are
// handed to the system with "/" (AbNativePath).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zip {

// ---- CRC-32 (zip polynomial, reflected) ----
// Running value: start at 0xFFFFFFFF, complement at the end.
uint32_t AbUpdateCRC(uint32_t crc, const void* data, std::size_t count);
inline uint32_t AbUpdateCRC32(uint8_t byte, uint32_t crc);
uint32_t AbCRC32Of(const void* data, std::size_t count);  // whole CRC of a buffer
extern const uint32_t AbCrc32Table[256];
inline uint32_t AbUpdateCRC32(uint8_t byte, uint32_t crc) {
  return AbCrc32Table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

// Lowest `bits` bits of `code` (bits <= 16) in reverse order.
unsigned AbReverseBits(unsigned code, int bits);

int AbPercent(int64_t done, int64_t total);
inline int Max(int a, int b) { return a > b ? a : b; }
inline int Min(int a, int b) { return a < b ? a : b; }

// ---- wildcards and names ----
// Name against pattern, both already upper-cased ("*", "?").
bool AbPatternMatch(std::string_view name, std::string_view pattern);
// Path and name matched separately without letter case; a mask without a path
// matches the name in any folder.
bool AbFileMatch(std::string_view fileName, std::string_view mask);

std::string AbAddBackSlash(std::string_view path);
// 2: holds "\\" or ":"; 1: holds "\" or "/"; 0: a bare name.
int AbGetPathType(std::string_view value);
// "/" to "\", in place.
void AbUnfixName(std::string& value);
std::string AbStripDots(std::string_view value);   // every leading "..\"
std::string AbStripDrive(std::string_view value);  // drive or "\\server\share"
struct AbPathParts {
  std::string drive, dir, name;
};
AbPathParts AbParseFileName(std::string_view fileName);
std::string AbExtractFileName(std::string_view fileName);
std::string AbExtractFilePath(std::string_view fileName);  // with its trailing "\"

// Windows-style name to the name the system opens ("\" becomes "/").
std::string AbNativePath(std::string_view value);

// ---- folders and files ----
bool AbDirectoryExists(std::string_view dir);  // false for names holding "*" or "?"
bool AbFileExists(std::string_view name);
bool AbIsSymlink(std::string_view name);
void AbCreateDirs(std::string_view path);      // every missing level
// The folder that takes temporary files for `dir`: `dir` itself (native form) when it
// exists, else the system's temporary folder.
std::string AbTempFolderFor(std::string_view dir);
// A new empty file with the prefix "VMS" in AbTempFolderFor(dir). Returns its name;
// with create false only a free name.
std::string AbCreateTempFile(std::string_view dir, bool create = true);
std::string AbTempDirectory();
// Free bytes of the file system that holds the folder of `fileName` (a name ending in
// "/" is a folder); -1 when unknown. Every free-space question of the zip code goes
// through here; AbSetFreeSpaceSource puts another source in its place (a test's figure)
// and gives back the one before (empty: the file system's).
int64_t AbGetDriveFreeSpace(std::string_view fileName);
using AbFreeSpaceSource = std::function<int64_t(const std::string& folder)>;
AbFreeSpaceSource AbSetFreeSpaceSource(AbFreeSpaceSource source);
// Raises EAbZipNoRoom when `needed` bytes for `what` exceed the free bytes of `folder`
// (an unknown figure lets it pass).
void AbRequireRoom(const std::string& what, uint64_t needed, const std::string& folder);
bool AbDriveIsRemovable(std::string_view fileName);
// Label as it would be set: cut to 11 characters. Linux drives carry no label that a
// program sets, so the result code is always 0 (done) for the text returned.
std::string AbVolumeLabelText(std::string_view label);
// Image name of disk `n` of a spanned set: the extension becomes its first letter
// followed by n modulo 100 in two digits (BOOK.ZIP, 3 -> BOOK.Z03).
std::string AbImageName(std::string_view archiveName, int n);
// Image name in the other common naming: every disk but the last is ".zNN" (n from 1).
std::string AbAltImageName(std::string_view archiveName, int n);

// Files matching `mask` (a system folder part and a name pattern in program text);
// subfolders too when `recurse`. Never changes the current folder.
void AbFindFiles(std::string_view mask, bool recurse, std::vector<std::string>& out);

// ---- DOS time stamps (local time) ----
void AbUnixToDos(time_t t, uint16_t& dosDate, uint16_t& dosTime);
time_t AbDosToUnix(uint16_t dosDate, uint16_t dosTime);

// ---- lock ----
// Counts nested locks; one thread uses an archive, so entering is cheap.
class TAbPadLock {
 public:
  void SetLocked(bool value);
  bool Locked() const { return count_ > 0; }

 private:
  std::recursive_mutex mutex_;
  int count_ = 0;
};

}  // namespace zip
