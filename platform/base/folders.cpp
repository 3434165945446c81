#include "platform/base/folders.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pwd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/base/codepage.h"

namespace platform {
namespace {

constexpr mode_t kPrivateMode = S_IRWXU;
constexpr mode_t kPermissionBits = S_IRWXU | S_IRWXG | S_IRWXO;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// $HOME, else the account's home from the password database; never a shared folder.
std::string HomeFolder() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/')
    return found->pw_dir;
  throw FolderRefused(
      "No home folder is known: HOME is not set and the account has none. Set HOME, or set BRIMVALE_HOME and "
      "BRIMVALE_CONFIG to folders of your own.");
}

// `folder` from the folder the program was started in when it is relative, so that every
// name made from it means the same file whoever it is handed to.
std::string Absolute(const std::string& folder) {
  if (folder.empty() || folder[0] == '/') return folder;
  std::vector<char> here(4096);
  while (::getcwd(here.data(), here.size()) == nullptr) {
    if (errno != ERANGE) return folder;
    here.resize(here.size() * 2);
  }
  const std::string start = here.data();
  return (start == "/" ? "" : start) + "/" + folder;
}

// $override, else $xdgVariable/brimvale, else ~/<fallback>/brimvale; made when missing.
// A relative name counts from the folder the program was started in.
std::string ChosenFolder(const char* override, const char* xdgVariable, const char* fallback, unsigned mode) {
  std::string folder = Absolute(Env(override));
  if (folder.empty()) {
    std::string base = Env(xdgVariable);
    if (base.empty()) base = Absolute(HomeFolder()) + "/" + fallback;
    else base = Absolute(base);
    folder = base + "/brimvale";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  MakeFolders(folder, mode);
  return folder;
}

// The folder when it is a private folder of the user: a folder (or a link of the user's
// own to one) that the user owns and no one else may enter. A folder that is missing
// and cannot be made is left to the file calls, which report it.
std::string CheckedPrivateFolder(const std::string& folder, const char* what) {
  const std::string refused = std::string("The ") + what + " " + Utf8ToCp1252(folder) + " ";
  const std::string rule = " Brimvale keeps its settings and work files only in a folder of your own with mode 0700.";
  struct stat link {};
  if (::lstat(folder.c_str(), &link) != 0) return folder;
  if (S_ISLNK(link.st_mode) && link.st_uid != ::geteuid())
    throw FolderRefused(refused + "is a link made by another user." + rule);
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return folder;
  if (!S_ISDIR(st.st_mode)) throw FolderRefused(refused + "is not a folder." + rule);
  if (st.st_uid != ::geteuid()) throw FolderRefused(refused + "belongs to another user." + rule);
  if ((st.st_mode & kPermissionBits) != kPrivateMode)
    throw FolderRefused(refused + "has mode " + PermissionText(st.st_mode) + "." + rule);
  return folder;
}

}  // namespace

std::string PermissionText(unsigned mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", mode & kPermissionBits);
  return text;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolders(const std::string& path, unsigned mode) {
  if (path.empty()) return false;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const size_t cut = path.find_last_of('/');
  if (cut != std::string::npos && cut > 0 && !MakeFolders(path.substr(0, cut), 0755)) return false;
  return ::mkdir(path.c_str(), mode) == 0 || errno == EEXIST;
}

std::string DataFolder() { return ChosenFolder("BRIMVALE_HOME", "XDG_DATA_HOME", ".local/share", 0755); }

std::string SettingsFolder() {
  return CheckedPrivateFolder(ChosenFolder("BRIMVALE_CONFIG", "XDG_CONFIG_HOME", ".config", kPrivateMode),
                              "settings folder");
}

std::string WorkFolder() {
  const std::string runtime = Env("XDG_RUNTIME_DIR");
  const std::string folder = runtime.empty() ? DataFolder() + "/work" : Absolute(runtime) + "/brimvale";
  MakeFolders(folder, kPrivateMode);
  return CheckedPrivateFolder(folder, "work folder");
}

std::string DataDir() { return Utf8ToCp1252(DataFolder()) + "/"; }

int MakeTempFile(std::string_view prefix, std::string& path) {
  std::string name = WorkFolder() + "/" + std::string(prefix) + "XXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  path = fd < 0 ? std::string() : name;
  return fd;
}

std::string MakeTempFolder(std::string_view prefix) {
  std::string name = WorkFolder() + "/" + std::string(prefix) + "XXXXXX";
  return ::mkdtemp(name.data()) ? name : std::string();
}

}  // namespace platform
