/*
 * Implements the shared helpers of the zip tests: finding sample archives under the shared data
 * folder, reading and writing whole files, running shell commands and probing for installed tools,
 * a temporary folder removed with everything in it, and opening archives ready for extraction.
 * RunCommand underlies HaveTool and SevenZip, so a tool counts as present only when the shell's
 * "command -v" exits with 0. OpenArchive calls ConnectExtraction before Load, so the archive it
 * returns can extract and test items at once.
 */
#include "tests/zip/test_support.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "zip/extract.h"

namespace ziptest {

namespace fs = std::filesystem;

bool HaveSharedData() { return fs::is_directory(std::string(BRIMVALE_SHARED_DATA) + "/zip"); }

std::string SharedZip(const std::string& rel) {
  std::string p = std::string(BRIMVALE_SHARED_DATA) + "/zip/" + rel;
  // A missing sample yields "", which callers test for instead of catching a failure.
  return fs::exists(p) ? p : "";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& path, const std::string& data) {
  // Missing parent folders are made first, so tests can write "a/b/y.RWZ" into a fresh scratch
  // folder in one call.
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
}

bool Exists(const std::string& path) {
  struct stat st;
  // lstat is used so that a symbolic link whose target is gone still counts as existing.
  return ::lstat(path.c_str(), &st) == 0;
}

int RunCommand(const std::string& command, std::string* output) {
  // Standard error is merged into the captured text, so failure messages of peer tools appear in
  // test output.
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  std::string out;
  while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  int status = ::pclose(p);
  if (output) *output = out;
  // A command ended by a signal reports -1, the same as a failed popen.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HaveTool(const std::string& name) { return RunCommand("command -v " + name + " >/dev/null") == 0; }

std::string SevenZip() {
  if (HaveTool("7z")) return "7z";
  if (HaveTool("7zz")) return "7zz";
  return "";
}

ScratchDir::ScratchDir() {
  std::string templ = (fs::temp_directory_path() / "ziptestXXXXXX").string();
  path_ = ::mkdtemp(templ.data());
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when removal fails.
  fs::remove_all(path_, ec);
}

std::vector<std::string> ScratchDir::List() const {
  std::vector<std::string> out;
  for (auto& e : fs::recursive_directory_iterator(path_))
    if (!e.is_directory() || e.is_symlink()) out.push_back(fs::relative(e.path(), path_).string());
  std::sort(out.begin(), out.end());
  return out;
}

void ConnectExtraction(zip::TAbZipArchive& a) {
  a.ExtractHelper = zip::AbUnzipToFile;
  a.ExtractToStreamHelper = zip::AbUnzipToStream;
  a.TestHelper = zip::AbTestZipItem;
}

std::unique_ptr<zip::TAbZipArchive> OpenArchive(const std::string& path) {
  auto a = std::make_unique<zip::TAbZipArchive>(path, zip::fmOpenRead);
  ConnectExtraction(*a);
  a->Load();
  return a;
}

}  // namespace ziptest
