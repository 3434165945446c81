// Whole text files of lines (see text_file.h).
#include "planning/text_file.h"

#include "platform/base/paths.h"
#include "platform/base/textlines.h"
#include "platform/base/winfile.h"
#include "recipe/text_file_lines.h"

namespace planning {

namespace {
constexpr uint32_t kFileMode = 0644;
}

// The file is read in one call sized by FileSize, then cut to the bytes actually read; the handle
// is closed on every path after a successful open, before the result is checked.
bool ReadTextFileLines(const std::string& name, std::vector<std::string>& lines) {
  const int h = platform::FileOpen(name, platform::FileAccess::ReadOnly, platform::FileShare::Shared);
  if (h < 0) return false;
  std::string bytes;
  const int64_t size = platform::FileSize(h);
  size_t done = 0;
  // A negative size counts as a failed read.
  bool ok = size >= 0;
  if (ok) {
    bytes.resize(size_t(size));
    ok = platform::FileRead(h, bytes.data(), bytes.size(), &done);
  }
  platform::FileClose(h);
  if (!ok) return false;
  bytes.resize(done);
  lines = platform::SplitTextLines(recipe::FileTextToProgramText(std::move(bytes)));
  return true;
}

// The last line also ends in CR LF.
bool WriteTextFileLines(const std::string& name, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return platform::ReplaceFileContents(platform::ToOsPath(name), text, kFileMode);
}

}  // namespace planning
