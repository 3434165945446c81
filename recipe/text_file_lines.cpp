// Reading a text file as lines through the platform's file calls.
#include "recipe/text_file_lines.h"

#include <algorithm>
#include <string_view>

#include "platform/base/codepage.h"
#include "platform/base/winfile.h"

namespace recipe {
namespace {

// Each read asks for up to 64 KiB, so a file of any size is read in a few calls.
constexpr std::size_t kReadPiece = 64 * 1024;

// Appends the file's bytes to `text` piece by piece until a read returns zero bytes. A failed read
// returns false but keeps what was read in `text`. The handle is closed on both paths.
bool ReadWholeFile(const std::string& name, std::string& text) {
  const int handle = platform::FileOpen(name, platform::FileAccess::ReadOnly, platform::FileShare::Shared);
  if (handle < 0) return false;
  bool ok = true;
  std::string piece(kReadPiece, '\0');
  for (;;) {
    size_t done = 0;
    if (!platform::FileRead(handle, piece.data(), piece.size(), &done)) { ok = false; break; }
    if (done == 0) break;
    text.append(piece.data(), done);
  }
  platform::FileClose(handle);
  return ok;
}

}  // namespace

std::string FileTextToProgramText(std::string text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  const bool marked = text.starts_with(kByteOrderMark);
  if (marked) text.erase(0, kByteOrderMark.size());
  const bool high = std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  // Text with no byte at 0x80 or above reads the same in both encodings, so it is returned
  // unconverted. A marked file still loses its mark.
  if (high && (marked || platform::IsValidUtf8(text))) return platform::Utf8ToCp1252(text);
  return text;
}

bool ReadTextFileLines(const std::string& name, std::vector<std::string>& lines) {
  lines.clear();
  std::string text;
  if (!ReadWholeFile(name, text)) return false;
  text = FileTextToProgramText(std::move(text));
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      // A CR directly followed by LF ends one line, so "a\r\nb" gives "a" and "b" rather than "a",
      // "" and "b".
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // A last line with no line end is kept. A file ending in a line end adds no empty last entry,
  // while "a\n\nb" keeps its empty middle line.
  if (!line.empty()) lines.push_back(line);
  return true;
}

}  // namespace recipe
