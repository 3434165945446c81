// Splitting text file bytes into lines (LF or CR LF, Ctrl-Z ends the text).
#include "platform/base/textlines.h"

namespace platform {

std::vector<std::string> SplitTextLines(std::string_view bytes) {
  if (const size_t eof = bytes.find('\x1A'); eof != std::string_view::npos) bytes = bytes.substr(0, eof);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

namespace {

// `text` with each line break (CR LF counted once), each Ctrl-Z and, with `tabs`, each tab
// turned into one blank.
std::string FoldedLine(std::string_view text, bool tabs) {
  std::string line;
  line.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    const bool folds = c == '\r' || c == '\n' || c == '\x1A' || (tabs && c == '\t');
    line += folds ? ' ' : c;
  }
  return line;
}

}  // namespace

std::string OneTextLine(std::string_view text) { return FoldedLine(text, false); }

std::string OneEntryLine(std::string_view text) { return FoldedLine(text, true); }

}  // namespace platform
