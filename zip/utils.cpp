// Shared zip routines: CRC-32, wildcards, paths, folders, temporary files, time stamps.
#include "zip/utils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/base/codepage.h"
#include "platform/base/paths.h"
#include "zip/messages.h"

namespace zip {
namespace {

// Eight tables for slicing-by-8: table k advances a byte k positions further.
struct CrcTables {
  // Each row k holds, for every byte value, the CRC change of that byte followed by k zero bytes,
  // so AbUpdateCRC can look up eight bytes at once.
  uint32_t t[8][256];
  // Runs at compile time, so kCrc and AbCrc32Table are filled before any code reads them; t{}
  // zeroes the rows before they are filled.
  constexpr CrcTables() : t{} {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      // Eight one-bit steps: shift right, folding in the reflected polynomial when the bit that
      // drops out is 1.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][i] = c;
    }
    // Row k is row k-1 pushed through one more zero byte: its low byte indexes row 0 and the rest
    // shifts down eight bits.
    for (int k = 1; k < 8; ++k)
      for (int i = 0; i < 256; ++i) t[k][i] = t[0][t[k - 1][i] & 0xFF] ^ (t[k - 1][i] >> 8);
  }
};
constexpr CrcTables kCrc;

// Both separators count, as names in the zip code may use either.
bool IsSep(char c) { return c == '\\' || c == '/'; }

}  // namespace

// The single-byte table that AbUpdateCRC32 uses is row 0 of kCrc; the macros expand to its 256
// entries in order, with R64(0) covering 0 to 63 and so on.
const uint32_t AbCrc32Table[256] = {
#define R(i) kCrc.t[0][i]
#define R4(i) R(i), R(i + 1), R(i + 2), R(i + 3)
#define R16(i) R4(i), R4(i + 4), R4(i + 8), R4(i + 12)
#define R64(i) R16(i), R16(i + 16), R16(i + 32), R16(i + 48)
    R64(0), R64(64), R64(128), R64(192)
#undef R64
#undef R16
#undef R4
#undef R
};

// Eight bytes are folded per loop; the remaining 0 to 7 bytes go through AbUpdateCRC32 one at a
// time, giving the same result as feeding every byte singly.
uint32_t AbUpdateCRC(uint32_t crc, const void* data, std::size_t count) {
  auto p = static_cast<const uint8_t*>(data);
  while (count >= 8) {
    uint32_t lo, hi;
    // memcpy reads the words whatever the alignment of p.
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + 4, 4);
    // Only the first four bytes meet the running CRC; each of the eight bytes is then looked up in
    // the row matching how many bytes follow it, the first byte in row 7 and the last in row 0.
    lo ^= crc;
    crc = kCrc.t[7][lo & 0xFF] ^ kCrc.t[6][(lo >> 8) & 0xFF] ^ kCrc.t[5][(lo >> 16) & 0xFF] ^
          kCrc.t[4][lo >> 24] ^ kCrc.t[3][hi & 0xFF] ^ kCrc.t[2][(hi >> 8) & 0xFF] ^
          kCrc.t[1][(hi >> 16) & 0xFF] ^ kCrc.t[0][hi >> 24];
    p += 8;
    count -= 8;
  }
  while (count--) crc = AbUpdateCRC32(*p++, crc);
  return crc;
}

uint32_t AbCRC32Of(const void* data, std::size_t count) {
  // An empty buffer gives 0, the start value complemented.
  return ~AbUpdateCRC(0xFFFFFFFFu, data, count);
}

// Example: code 6 (binary 110) with bits 3 gives 3 (binary 011); bits above `bits` are dropped.
unsigned AbReverseBits(unsigned code, int bits) {
  unsigned r = 0;
  for (int i = 0; i < bits; ++i) {
    r = (r << 1) | (code & 1);
    code >>= 1;
  }
  return r;
}

int AbPercent(int64_t done, int64_t total) {
  // Large totals are scaled down by 256, with rounding, before the product is formed. Example:
  // done 50,000,000 of total 100,000,000 become 195,313 of 390,625, giving 50.
  if (total > 16384000) {
    done = (done + 128) >> 8;
    total = (total + 128) >> 8;
  }
  // A zero or negative total reads as 0 percent, and done at or past total reads as 100, so a
  // non-negative done always gives 0 to 100.
  if (total < 1) return 0;
  if (done >= total) return 100;
  return static_cast<int>(done * 100 / total);
}

bool AbPatternMatch(std::string_view name, std::string_view pattern) {
  // Both catch-all patterns match any name, even an empty one; otherwise an empty name matches
  // only an empty pattern, and an empty pattern matches only an empty name.
  if (pattern == "*.*" || pattern == "*") return true;
  if (name.empty() || pattern.empty()) return name.empty() && pattern.empty();
  std::size_t n = 0, p = 0;
  // Iterative form of the backtracking matcher: remember the last "*".
  std::size_t starP = std::string_view::npos, starN = 0;
  // Example: BOOK.ZIP against *.ZIP records the star at p 0, and each mismatch retries one name
  // character later until n reaches the dot and .ZIP matches to the end.
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool AbFileMatch(std::string_view fileName, std::string_view mask) {
  // Both sides are upper-cased and get backslashes, so letter case and separator style do not
  // matter.
  std::string f = platform::AnsiUpperCase(fileName), m = platform::AnsiUpperCase(mask);
  AbUnfixName(f);
  AbUnfixName(m);
  std::string fPath = AbExtractFilePath(f), mPath = AbExtractFilePath(m);
  // A mask with a path must match the file's whole path as a pattern; a mask without one skips
  // this check.
  if (!mPath.empty() && !AbPatternMatch(fPath, mPath)) return false;
  return AbPatternMatch(AbExtractFileName(f), AbExtractFileName(m));
}

std::string AbAddBackSlash(std::string_view path) {
  std::string r(path);
  // A name ending in a separator or a drive colon keeps its end; an empty name becomes a single
  // backslash.
  if (r.empty() || !(IsSep(r.back()) || r.back() == ':')) r += '\\';
  return r;
}

int AbGetPathType(std::string_view value) {
  // Example: C:\A gives 2, A\B gives 1 and B gives 0.
  if (value.find("\\\\") != std::string_view::npos || value.find(':') != std::string_view::npos) return 2;
  if (value.find_first_of("\\/") != std::string_view::npos) return 1;
  return 0;
}

void AbUnfixName(std::string& value) {
  for (char& c : value)
    if (c == '/') c = '\\';
}

std::string AbStripDots(std::string_view value) {
  // Example: ..\../A becomes A; ..A keeps its dots because the third character must be a
  // separator.
  while (value.size() >= 3 && value[0] == '.' && value[1] == '.' && IsSep(value[2]))
    value.remove_prefix(3);
  return std::string(value);
}

std::string AbStripDrive(std::string_view value) {
  return std::string(value.substr(AbParseFileName(value).drive.size()));
}

AbPathParts AbParseFileName(std::string_view fileName) {
  std::string f(fileName);
  AbUnfixName(f);
  AbPathParts parts;
  std::size_t start = 0;
  // A letter followed by a colon makes the drive. A leading double backslash makes a drive of
  // server and share, reaching up to the backslash after the share, or covering the whole name
  // when there is none.
  if (f.size() >= 2 && f[1] == ':' && platform::AnsiIsAlpha(static_cast<unsigned char>(f[0]))) {
    start = 2;
  } else if (f.rfind("\\\\", 0) == 0) {
    std::size_t server = f.find('\\', 2);
    std::size_t share = server == std::string::npos ? std::string::npos : f.find('\\', server + 1);
    start = share == std::string::npos ? f.size() : share;
  }
  parts.drive = f.substr(0, start);
  std::size_t slash = f.find_last_of('\\');
  if (slash != std::string::npos && slash >= start) {
    parts.dir = f.substr(start, slash + 1 - start);
    parts.name = f.substr(slash + 1);
  } else {
    parts.name = f.substr(start);
  }
  return parts;
}

std::string AbExtractFileName(std::string_view fileName) {
  // A colon splits too, so C:A.TXT gives A.TXT here and C: from AbExtractFilePath.
  std::size_t at = fileName.find_last_of("\\/:");
  return std::string(at == std::string_view::npos ? fileName : fileName.substr(at + 1));
}

std::string AbExtractFilePath(std::string_view fileName) {
  std::size_t at = fileName.find_last_of("\\/:");
  return std::string(at == std::string_view::npos ? std::string_view() : fileName.substr(0, at + 1));
}

std::string AbNativePath(std::string_view value) { return platform::NormalizeSeparators(value); }

bool AbDirectoryExists(std::string_view dir) {
  // Wildcards and the empty name are refused before any system call; stat follows links, so a link
  // to a folder counts.
  if (dir.find_first_of("*?") != std::string_view::npos || dir.empty()) return false;
  struct stat st;
  return ::stat(AbNativePath(dir).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool AbFileExists(std::string_view name) {
  struct stat st;
  // lstat does not follow links, so a link counts as existing even when its target is gone.
  return ::lstat(AbNativePath(name).c_str(), &st) == 0;
}

bool AbIsSymlink(std::string_view name) {
  struct stat st;
  return ::lstat(AbNativePath(name).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

void AbCreateDirs(std::string_view path) {
  std::string p = AbNativePath(path);
  // Each prefix ending at a slash is created in turn, starting at index 1 so that a leading slash
  // is not tried as an empty name; /a/b makes /a, then /a/b. The first failure other than an
  // existing level ends the walk silently.
  for (std::size_t i = 1; i <= p.size(); ++i) {
    if (i == p.size() || p[i] == '/') {
      std::string level = p.substr(0, i);
      if (::mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) return;
    }
  }
}

std::string AbTempDirectory() {
  const char* t = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp.
  return (t && *t) ? t : "/tmp";
}

std::string AbTempFolderFor(std::string_view dir) {
  return AbDirectoryExists(dir) ? AbNativePath(dir) : AbTempDirectory();
}

std::string AbCreateTempFile(std::string_view dir, bool create) {
  std::string base = AbTempFolderFor(dir);
  if (base.back() != '/') base += '/';
  std::string templ = base + "VMSXXXXXX";
  // mkstemp creates the file and replaces the six X's with a unique suffix; an empty string
  // reports failure.
  int fd = ::mkstemp(templ.data());
  if (fd < 0) return std::string();
  ::close(fd);
  // Without create the file is removed again, leaving only a free name.
  if (!create) ::unlink(templ.c_str());
  return templ;
}

namespace {

// A function-local static, so the override exists on first use whatever the order of static
// initialization.
AbFreeSpaceSource& FreeSpaceOverride() {
  static AbFreeSpaceSource source;
  return source;
}

}  // namespace

AbFreeSpaceSource AbSetFreeSpaceSource(AbFreeSpaceSource source) {
  // Swaps in the new source and returns the old one, so a caller can restore it.
  return std::exchange(FreeSpaceOverride(), std::move(source));
}

void AbRequireRoom(const std::string& what, uint64_t needed, const std::string& folder) {
  std::string dir = AbNativePath(folder);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  const int64_t free = AbGetDriveFreeSpace(AbAddBackSlash(dir));
  // A negative figure means unknown and lets the request pass.
  if (free >= 0 && needed > uint64_t(free))
    throw EAbZipNoRoom(what, needed, platform::FromOsPath(dir), uint64_t(free));
}

int64_t AbGetDriveFreeSpace(std::string_view fileName) {
  std::string dir = AbNativePath(AbExtractFilePath(fileName));
  // A bare file name is measured in the current folder.
  if (dir.empty()) dir = ".";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (const AbFreeSpaceSource& source = FreeSpaceOverride()) return source(dir);
  struct statvfs vfs;
  if (::statvfs(dir.c_str(), &vfs) != 0) return -1;
  // Blocks available to unprivileged processes times the fragment size.
  return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
}

// Every drive is reported as fixed.
bool AbDriveIsRemovable(std::string_view) { return false; }

std::string AbVolumeLabelText(std::string_view label) { return std::string(label.substr(0, 11)); }

std::string AbImageName(std::string_view archiveName, int n) {
  std::string name(archiveName);
  std::size_t dot = name.find_last_of('.');
  std::size_t sep = name.find_last_of("\\/");
  // Two digits of n modulo 100; n 103 gives 03.
  char digits[3] = {char('0' + (n % 100) / 10), char('0' + n % 10), 0};
  // With no extension, or with the last dot inside a folder name, the digits are appended: BOOK
  // becomes BOOK.03.
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return name + "." + digits;
  std::string ext = name.substr(dot + 1);
  // An extension not starting with a letter is replaced by the digits; otherwise its first letter
  // stays, so BOOK.ZIP with 3 gives BOOK.Z03.
  if (ext.empty() || !platform::AnsiIsAlpha(static_cast<unsigned char>(ext[0])))
    return name.substr(0, dot) + "." + digits;
  return name.substr(0, dot + 2) + digits;
}

std::string AbAltImageName(std::string_view archiveName, int n) {
  std::string name(archiveName);
  std::size_t dot = name.find_last_of('.');
  std::size_t sep = name.find_last_of("\\/");
  std::string stem = (dot == std::string::npos || (sep != std::string::npos && dot < sep)) ? name : name.substr(0, dot);
  // The case of the extension's first letter picks .Z or .z: book.zip with 1 gives book.z01, and a
  // name without an extension gets .z.
  bool upper = dot != std::string::npos && dot + 1 < name.size() && platform::AnsiIsUpper(static_cast<unsigned char>(name[dot + 1]));
  char digits[3] = {char('0' + (n % 100) / 10), char('0' + n % 10), 0};
  return stem + (upper ? ".Z" : ".z") + digits;
}

void AbFindFiles(std::string_view mask, bool recurse, std::vector<std::string>& out) {
  std::string dir = AbExtractFilePath(mask);
  std::string pattern = platform::AnsiUpperCase(AbExtractFileName(mask));
  std::string native = dir.empty() ? "." : AbNativePath(dir);
  DIR* d = ::opendir(native.c_str());
  if (!d) return;
  std::vector<std::string> subdirs;
  // Subfolders are gathered and walked only after closedir, so one folder handle is open at a
  // time.
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string full = dir + name;
    struct stat st;
    // lstat means links are neither followed nor matched, since they are neither folders nor
    // regular files.
    if (::lstat(AbNativePath(full).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (recurse) subdirs.push_back(full);
    } else if (S_ISREG(st.st_mode) && AbPatternMatch(platform::AnsiUpperCase(platform::Utf8ToCp1252(name)), pattern)) {
      out.push_back(full);
    }
  }
  ::closedir(d);
  for (const auto& s : subdirs) AbFindFiles(s + "/" + AbExtractFileName(mask), true, out);
}

void AbUnixToDos(time_t t, uint16_t& dosDate, uint16_t& dosTime) {
  struct tm tm;
  localtime_r(&t, &tm);
  // Times before the DOS year range become date 1 (day 1, month 1, year offset 0) with time 0.
  if (tm.tm_year < 80) {
    dosDate = (1 << 5) | 1;
    dosTime = 0;
    return;
  }
  dosDate = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  // Seconds are stored halved: 13:45:31 stores 15 and reads back as 13:45:30.
  dosTime = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

time_t AbDosToUnix(uint16_t dosDate, uint16_t dosTime) {
  struct tm tm {};
  tm.tm_year = (dosDate >> 9) + 80;
  tm.tm_mon = ((dosDate >> 5) & 15) - 1;
  tm.tm_mday = dosDate & 31;
  tm.tm_hour = dosTime >> 11;
  tm.tm_min = (dosTime >> 5) & 63;
  tm.tm_sec = (dosTime & 31) * 2;
  // -1 lets mktime decide whether daylight saving applied.
  tm.tm_isdst = -1;
  return mktime(&tm);
}

void TAbPadLock::SetLocked(bool value) {
  // Locking takes the recursive mutex before counting, so the same thread may nest locks; an
  // unlock when the count is 0 is ignored, which keeps mutex unlocks matched to locks.
  if (value) {
    mutex_.lock();
    ++count_;
  } else if (count_ > 0) {
    --count_;
    mutex_.unlock();
  }
}

}  // namespace zip
