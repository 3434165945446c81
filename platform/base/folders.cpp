#include "platform/base/folders.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/base/codepage.h"

namespace platform {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string HomeFolder() {
  std::string home = Env("HOME");
  return home.empty() ? std::string("/tmp") : home;
}

// $override, else $xdgVariable/brimvale, else ~/<fallback>/brimvale; made when missing.
std::string ChosenFolder(const char* override, const char* xdgVariable, const char* fallback, unsigned mode) {
  std::string folder = Env(override);
  if (folder.empty()) {
    std::string base = Env(xdgVariable);
    if (base.empty()) base = HomeFolder() + "/" + fallback;
    folder = base + "/brimvale";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  MakeFolders(folder, mode);
  return folder;
}

}  // namespace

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

std::string SettingsFolder() { return ChosenFolder("BRIMVALE_CONFIG", "XDG_CONFIG_HOME", ".config", 0700); }

std::string WorkFolder() {
  const std::string runtime = Env("XDG_RUNTIME_DIR");
  const std::string folder = runtime.empty() ? DataFolder() + "/work" : runtime + "/brimvale";
  MakeFolders(folder, 0700);
  ::chmod(folder.c_str(), 0700);  // private even when it was made by someone less careful
  return folder;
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
