// Reading and writing the cookbook information file.
#include "storage/cookbook/cookbook_info.h"

#include <algorithm>
#include <cstdint>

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

// Lines are cleared first, so a failed read leaves them empty. When the read fails but the OS
// reports no error, the last error is set to a read fault, so callers that query it always get a
// reason.
bool ReadTextLines(const std::string& name, std::vector<std::string>& lines) {
  lines.clear();
  const int handle = platform::FileOpen(name, platform::FileAccess::ReadOnly, platform::FileShare::Shared);
  if (handle < 0) return false;
  const int64_t size = platform::FileSize(handle);
  std::string text(size_t(std::max<int64_t>(size, 0)), '\0');
  size_t got = 0;
  const bool read = size >= 0 && platform::FileRead(handle, text.data(), text.size(), &got);
  // The error is taken before FileClose, because closing could overwrite it.
  const uint32_t error = platform::GetLastError();
  platform::FileClose(handle);
  if (!read) {
    platform::SetLastError(error == platform::kErrorSuccess ? platform::kErrorReadFault : error);
    return false;
  }
  // The read may return fewer bytes than the size reported, so the text is cut to what arrived.
  text.resize(got);
  lines = platform::SplitTextLines(text);
  return true;
}

// A missing file or folder yields "", since a book without an information file is not a problem.
// Any other error yields a message, naming the case where the name is a folder.
std::string InfoFileProblem(const std::string& cookbookPath, uint32_t error) {
  const std::string name = CookbookInfoFileName(cookbookPath);
  if (error == platform::kErrorFileNotFound || error == platform::kErrorPathNotFound) return "";
  const uint32_t attributes = platform::FileGetAttributes(name);
  const bool folder = attributes != platform::kInvalidFileAttributes &&
                      (attributes & platform::kFileAttributeDirectory) != 0;
  return "The cookbook information file " + name + " cannot be read: " +
         (folder ? std::string("it is a folder.") : platform::WindowsErrorText(error)) +
         "\rThe cookbook's notes and its third-key heading are not shown.";
}

bool WriteTextLines(const std::string& name, const std::vector<std::string>& lines) {
  std::string text;
  // Every line ends in CR LF, the last one included.
  for (const std::string& line : lines) text += line + "\r\n";
  return platform::ReplaceFileContents(platform::ToOsPath(name), text, 0666);
}

std::string CookbookInfoFileName(const std::string& cookbookPath) {
  return ForceExtension(cookbookPath, "IX2");
}

std::string ReadThirdKeyHeading(const std::string& cookbookPath, std::string* problem) {
  std::vector<std::string> lines;
  if (!ReadTextLines(CookbookInfoFileName(cookbookPath), lines)) {
    if (problem != nullptr) *problem = InfoFileProblem(cookbookPath, platform::GetLastError());
    return "";
  }
  // The heading is the file's last line, so a file of notes "a", "b" and "Cuisine" gives
  // "Cuisine". An empty file gives "".
  return lines.empty() ? "" : lines.back();
}

CookbookInfo LoadCookbookInfo(const std::string& cookbookPath) {
  CookbookInfo info;
  std::vector<std::string> lines;
  // When the read fails, the default heading is used and no notes are loaded.
  if (!ReadTextLines(CookbookInfoFileName(cookbookPath), lines)) {
    info.Problem = InfoFileProblem(cookbookPath, platform::GetLastError());
    info.Heading = kDefaultThirdKeyHeading;
    return info;
  }
  // The last line is taken as the heading and the remaining lines become the notes, the reverse of
  // what SaveCookbookInfo writes.
  if (!lines.empty()) {
    info.Heading = lines.back();
    lines.pop_back();
  }
  info.Notes = lines;
  return info;
}

// The heading is cut to kHeadingLength characters: "Regional cuisine" becomes "Regional cu". A
// blank or empty heading falls back to the default.
std::string FitThirdKeyHeading(const std::string& heading) {
  const std::string cut = heading.substr(0, kHeadingLength);
  return TrimBlanks(cut).empty() ? kDefaultThirdKeyHeading : cut;
}

bool SaveCookbookInfo(const std::string& cookbookPath, const std::vector<std::string>& notes,
                      const std::string& heading) {
  const std::string cut = FitThirdKeyHeading(heading);
  std::vector<std::string> lines = notes;
  // The heading goes last, after the notes, which is where both readers look for it.
  lines.push_back(cut);
  // The heading and the changed flag follow the file: a failed write changes neither.
  if (!WriteTextLines(CookbookInfoFileName(cookbookPath), lines)) return false;
  ThirdKeyHeading = cut;
  BookChanged = true;
  return true;
}

}  // namespace storage
