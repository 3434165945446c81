/*
 * Maps the program's names (1252, either separator) to OS paths (UTF-8) and back, matching the
 * letter case of components that exist on disk. ToOsPath walks the parts of a name. A part is kept
 * as given when an entry by that name exists; otherwise the part is replaced by a case-insensitive
 * match from its folder. After the first part with no match, the rest is appended unchanged. The
 * other functions split and join names as text without touching the disk.
 */
#include "platform/base/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

#include "platform/base/codepage.h"

namespace platform {
namespace {

bool EntryExists(const std::string& path) {
  struct stat st;
  // lstat makes a dangling link count as existing.
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `folder` whose name matches `part` without case, or "" when none.
std::string FindWithoutCase(const std::string& folder, const std::string& part) {
  // An empty folder stands for the first part of a relative name, looked up in the current folder.
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  const std::string wanted = Utf8ToCp1252(part);
  std::string found;
  while (dirent* e = ::readdir(dir)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    // Names are compared as 1252 text without case. When several entries differ only by case, the
    // first in readdir order wins.
    if (AnsiCompareText(Utf8ToCp1252(name), wanted) == 0) {
      found = name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// Empty parts are kept: "/a//b" gives "", "a", "", "b". The leading empty part lets ToOsPath
// rebuild the root.
std::vector<std::string> SplitParts(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '/') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

}  // namespace

std::string NormalizeSeparators(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

std::string ToOsPath(std::string_view name) {
  const std::vector<std::string> parts = SplitParts(Cp1252ToUtf8(NormalizeSeparators(name)));
  std::string result;
  bool resolving = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    const std::string folder = result;
    if (i > 0) result += '/';
    if (part.empty() || part == "." || part == ".." || !resolving) {
      result += part;
      continue;
    }
    if (EntryExists(result + part)) {
      result += part;
      continue;
    }
    // The first part of a relative name searches "."; a later part with an empty folder lies under
    // the root. For "/Data", part 1 searches "/".
    std::string onDisk = FindWithoutCase(i == 0 ? std::string() : (folder.empty() ? "/" : folder), part);
    if (onDisk.empty()) {
      resolving = false;  // the rest lies below a part that does not exist
      result += part;
    } else {
      result += onDisk;
    }
  }
  return result;
}

std::string FromOsPath(std::string_view path) { return Utf8ToCp1252(path); }

std::string ExtractFolder(std::string_view name) {
  const size_t cut = name.find_last_of("\\/");
  // "C:\x\y.txt" gives "C:\x"; a name without a separator gives "".
  return cut == std::string_view::npos ? std::string() : std::string(name.substr(0, cut));
}

std::string ExtractName(std::string_view name) {
  const size_t cut = name.find_last_of("\\/");
  return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string out(folder);
  // A separator is added only when the folder does not already end with one.
  if (out.back() != '/' && out.back() != '\\') out += '/';
  out += name;
  return out;
}

std::string OsFolderOf(std::string_view osPath) {
  const size_t cut = osPath.find_last_of('/');
  // "a.txt" gives "." and "/a" gives "/".
  if (cut == std::string_view::npos) return ".";
  return cut == 0 ? "/" : std::string(osPath.substr(0, cut));
}

}  // namespace platform
