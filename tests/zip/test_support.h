// Helpers of the zip tests: scratch folders, files, running peer tools.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "zip/ziparchive.h"

namespace ziptest {

std::string SharedZip(const std::string& rel);  // path under the shared zip data, "" when absent
bool HaveSharedData();
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& data);
bool Exists(const std::string& path);
// Runs a shell command line (arguments quoted by the caller); returns its exit status.
int RunCommand(const std::string& command, std::string* output = nullptr);
bool HaveTool(const std::string& name);
std::string SevenZip();  // "7z" or "7zz", "" when neither is installed

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  std::vector<std::string> List() const;  // every file below, relative, sorted

 private:
  std::string path_;
};

// An archive opened for reading with the extraction routines connected.
std::unique_ptr<zip::TAbZipArchive> OpenArchive(const std::string& path);
// Connects the extraction routines to an archive.
void ConnectExtraction(zip::TAbZipArchive& a);

}  // namespace ziptest
