// Reading and writing the cookbook information file.
#include "storage/cookbook/cookbook_info.h"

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
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return platform::ReplaceFileContents(platform::ToOsPath(name), text, 0666);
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
