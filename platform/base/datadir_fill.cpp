#include "platform/base/datadir_fill.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/base/folders.h"
#include "platform/base/paths.h"
#include "platform/base/winfile.h"

namespace platform {
namespace {

using Step = DataFillProblem::Step;

// The folder above `path` ("" above a top-level name or "/").
std::string ParentFolder(const std::string& path) {
  const size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// Names of the regular files in `folder` (symbolic links followed), sorted. Returns 0
// or the errno of the failure to list it.
int ListRegularFiles(const std::string& folder, std::vector<std::string>& names) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return errno;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (::stat((folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return 0;
}

// The data folder, made when missing; "" (and a problem) when it cannot be.
std::string ReadyDataFolder(DataFillResult& result) {
  const std::string folder = DataFolder();
  if (IsFolder(folder)) return folder;
  errno = 0;
  if (MakeFolders(folder, 0755)) return folder;
  // No errno: the name is taken by something that is no folder.
  const uint32_t error = errno != 0 ? WindowsErrorFromErrno(errno) : kErrorAlreadyExists;
  result.problems.push_back({Step::MakeDataFolder, folder, error});
  return {};
}

// Copies installed file `name` into the data folder unless a file of that name, in any
// letter case, is already there.
void CopyWhenMissing(const std::string& installed, const std::string& name, const std::string& dataFolder,
                     DataFillResult& result) {
  const std::string target = JoinPath(FromOsPath(dataFolder), FromOsPath(name));
  struct stat st;
  if (::lstat(ToOsPath(target).c_str(), &st) == 0) return;
  const std::string source = installed + "/" + name;
  if (FileCopy(FromOsPath(source), target)) {
    result.copied.push_back(name);
    return;
  }
  const uint32_t error = GetLastError();
  if (error == kErrorFileExists) return;  // made meanwhile: the one there stays
  result.problems.push_back({Step::CopyFile, source, error});
}

}  // namespace

std::string ExecutableFolder() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<size_t>(n) >= path.size()) return {};
  path.resize(static_cast<size_t>(n));
  const std::string folder = ParentFolder(path);
  return folder.empty() ? std::string("/") : folder;
}

std::string InstalledDataFolder() {
  const char* chosen = std::getenv("BRIMVALE_RESOURCES");
  if (chosen != nullptr && *chosen != '\0') return chosen;
  const std::string executable = ExecutableFolder();
  if (executable.empty()) return {};
  const std::string prefix = ParentFolder(executable);
  const std::string installed = prefix + "/share/brimvale";
  return IsFolder(installed) ? installed : prefix + "/data";
}

DataFillResult FillDataFolder() {
  DataFillResult result;
  const std::string dataFolder = ReadyDataFolder(result);
  if (dataFolder.empty()) return result;
  const std::string installed = InstalledDataFolder();
  std::vector<std::string> names;
  const int err = ListRegularFiles(installed, names);
  if (err == ENOENT) return result;  // nothing installed: nothing to copy
  if (err != 0) {
    result.problems.push_back({Step::ListInstalled, installed, WindowsErrorFromErrno(err)});
    return result;
  }
  for (const std::string& name : names) CopyWhenMissing(installed, name, dataFolder, result);
  return result;
}

std::string DescribeDataFillProblem(const DataFillProblem& problem) {
  std::string text;
  switch (problem.step) {
    case Step::MakeDataFolder: text = "Cannot make the data folder " + problem.path; break;
    case Step::ListInstalled: text = "Cannot read the installed data folder " + problem.path; break;
    case Step::CopyFile: text = "Cannot copy " + problem.path + " into the data folder"; break;
  }
  return text + " (error " + std::to_string(problem.error) + ")";
}

}  // namespace platform
