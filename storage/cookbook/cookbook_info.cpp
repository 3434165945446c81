// Reading and writing the cookbook information file.
#include "storage/cookbook/cookbook_info.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/base/paths.h"
#include "platform/base/textlines.h"
#include "platform/base/winfile.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/engine/isam.h"
#include "storage/util/shortstring.h"

namespace storage {

namespace {

constexpr size_t kHeadingLength = 11;

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

}  // namespace

bool ReadTextLines(const std::string& name, std::vector<std::string>& lines) {
  lines.clear();
  if (!platform::FileExists(name)) return false;
  std::ifstream in(platform::ToOsPath(name), std::ios::binary);
  if (!in) return false;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  lines = platform::SplitTextLines(text);
  return true;
}

bool WriteTextLines(const std::string& name, const std::vector<std::string>& lines) {
  const std::string target = platform::ToOsPath(name);
  const size_t slash = target.rfind('/');
  std::string temp = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) +
                     ".brimvale-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (written && closed && std::rename(temp.c_str(), target.c_str()) == 0) return true;
  std::remove(temp.c_str());
  return false;
}

std::string CookbookInfoFileName(const std::string& cookbookPath) {
  return ForceExtension(cookbookPath, "IX2");
}

std::string ReadThirdKeyHeading(const std::string& cookbookPath) {
  std::vector<std::string> lines;
  if (!ReadTextLines(CookbookInfoFileName(cookbookPath), lines) || lines.empty()) return "";
  return lines.back();
}

CookbookInfo LoadCookbookInfo(const std::string& cookbookPath) {
  CookbookInfo info;
  std::vector<std::string> lines;
  if (!ReadTextLines(CookbookInfoFileName(cookbookPath), lines)) {
    info.Heading = kDefaultThirdKeyHeading;
    return info;
  }
  if (!lines.empty()) {
    info.Heading = lines.back();
    lines.pop_back();
  }
  info.Notes = lines;
  return info;
}

std::string FitThirdKeyHeading(const std::string& heading) {
  const std::string cut = heading.substr(0, kHeadingLength);
  return TrimBlanks(cut).empty() ? kDefaultThirdKeyHeading : cut;
}

bool SaveCookbookInfo(const std::string& cookbookPath, const std::vector<std::string>& notes,
                      const std::string& heading) {
  const std::string cut = FitThirdKeyHeading(heading);
  std::vector<std::string> lines = notes;
  lines.push_back(cut);
  // The heading and the changed flag follow the file: a failed write changes neither.
  if (!WriteTextLines(CookbookInfoFileName(cookbookPath), lines)) return false;
  ThirdKeyHeading = cut;
  BookChanged = true;
  return true;
}

}  // namespace storage
