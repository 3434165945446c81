// Reading an import file line by line, with its line ends and character set.
#include "recipe/import/import_lines.h"

#include <algorithm>
#include <cstring>

#include "platform/base/codepage.h"
#include "platform/base/folders.h"
#include "platform/base/paths.h"
#include "platform/base/winfile.h"

namespace recipe {

namespace {

constexpr size_t kChunk = 64 * 1024;
// The character plan reads the file in pieces that stay in the processor's cache while it
// looks at them.
constexpr size_t kPlanChunk = 128 * 1024;
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr size_t kByteOrderMarkSize = 3;
constexpr size_t kTextProbe = 4096;
constexpr char kCtrlZ = 26;

// Bytes before the first LF, CR or Ctrl-Z among the first `limit`. Searched in growing
// windows so that a file with one kind of line end never has the whole buffer scanned
// for another kind at every line.
size_t LineSpan(const char* from, size_t limit) {
  constexpr size_t kFirstWindow = 128;
  for (size_t window = std::min(limit, kFirstWindow);; window = std::min(limit, window * 4)) {
    size_t span = window;
    for (const char stop : {'\n', '\r', kCtrlZ})  // each search within what is left
      if (const void* hit = std::memchr(from, stop, span))
        span = size_t(static_cast<const char*>(hit) - from);
    if (span < window || window == limit) return span;
  }
}

bool EndsLine(char c) { return c == '\n' || c == '\r' || c == kCtrlZ; }

}  // namespace

ImportLineReader::~ImportLineReader() { Close(); }

void ImportLineReader::Close() {
  if (handle_ >= 0) platform::FileClose(handle_);
  handle_ = -1;
}

ImportLineReader::OpenResult ImportLineReader::Open(const std::string& name, bool planCharsets) {
  Close();
  handle_ = platform::FileOpen(name, platform::FileAccess::ReadOnly, platform::FileShare::Shared);
  if (handle_ < 0 || platform::IsFolder(platform::ToOsPath(name))) {
    Close();
    return OpenResult::CannotOpen;
  }
  if (!IsText()) return OpenResult::NotText;
  if (planCharsets) {
    PlanCharsets();
  } else {
    charsets_.Clear();
    charsets_.Finish();
  }
  return Rewind() ? OpenResult::Opened : OpenResult::CannotOpen;
}

bool ImportLineReader::IsText() {
  std::vector<char> probe(kTextProbe);
  size_t got = 0;
  if (!platform::FileRead(handle_, probe.data(), probe.size(), &got)) return true;
  return std::memchr(probe.data(), 0, got) == nullptr;
}

// The first look at the file, for the character sets.
void ImportLineReader::PlanCharsets() {
  charsets_.Clear();
  PlanRead();
  charsets_.Finish();
}

// The whole text in pieces of whole lines (a line cut by the end of a piece is
// carried into the next).
void ImportLineReader::PlanRead() {
  if (!platform::FileSeek(handle_, 0, platform::SeekOrigin::Begin, nullptr)) return;
  std::vector<char> piece(kPlanChunk);
  size_t kept = 0;      // bytes of a cut line at the front of the piece
  uint64_t at = 0;      // file offset of piece[0]
  size_t begin = 0;     // where the text of the piece starts (past a byte-order mark)
  for (bool first = true;; first = false) {
    size_t got = 0;
    if (!platform::FileRead(handle_, piece.data() + kept, piece.size() - kept, &got)) got = 0;
    size_t size = kept + got;
    if (first && size >= kByteOrderMarkSize &&
        std::memcmp(piece.data(), kByteOrderMark, kByteOrderMarkSize) == 0) {
      charsets_.SetByteOrderMark();
      begin = kByteOrderMarkSize;
    }
    const bool last = got == 0;
    size_t whole = size;  // past the last line end of the piece
    if (!last) {
      while (whole > begin && !EndsLine(piece[whole - 1])) --whole;
      if (whole == begin) whole = size;  // one line longer than the piece: cut
    }
    charsets_.AddText(std::string_view(piece.data() + begin, whole - begin), at + begin);
    if (last) break;
    kept = size - whole;
    std::memmove(piece.data(), piece.data() + whole, kept);
    at += whole;
    begin = 0;
  }
}

bool ImportLineReader::Rewind() {
  if (handle_ < 0 || !platform::FileSeek(handle_, 0, platform::SeekOrigin::Begin, nullptr))
    return false;
  buffer_.resize(kChunk);
  pos_ = size_ = 0;
  filled_ = 0;
  eof_ = skipLF_ = cut_ = false;
  first_ = true;
  charsets_.Restart();
  return true;
}

bool ImportLineReader::Fill() {
  if (eof_ || handle_ < 0) return false;
  size_t got = 0;
  if (!platform::FileRead(handle_, buffer_.data(), buffer_.size(), &got) || got == 0) {
    eof_ = true;
    return false;
  }
  pos_ = 0;
  size_ = got;
  filled_ += got;
  if (first_ && got >= kByteOrderMarkSize &&
      std::memcmp(buffer_.data(), kByteOrderMark, kByteOrderMarkSize) == 0)
    pos_ = kByteOrderMarkSize;
  first_ = false;
  return true;
}

bool ImportLineReader::AtEnd() {
  for (;;) {
    while (pos_ >= size_)
      if (!Fill()) return true;
    const char c = buffer_[pos_];
    if (skipLF_) {
      skipLF_ = false;
      if (c == '\n') {
        ++pos_;
        continue;
      }
    }
    if (c != kCtrlZ) return false;
    SkipEndMark();  // an end mark where a line starts makes no line
  }
}

// A run of Ctrl-Z bytes and the line end right after it.
void ImportLineReader::SkipEndMark() {
  for (;;) {
    if (pos_ >= size_ && !Fill()) return;
    const char c = buffer_[pos_];
    if (c != kCtrlZ) {
      if (c == '\r') skipLF_ = true;
      if (c == '\r' || c == '\n') ++pos_;
      return;
    }
    ++pos_;
  }
}

bool ImportLineReader::ReadLine(std::string& line) {
  lastLoss_ = CharacterLoss{};
  if (!ReadRawLine(line)) return false;
  const LineCharset charset = charsets_.CharsetOf(line, lineOffset_, whole_);
  if (charset != LineCharset::Cp1252) line = ToProgramText(std::move(line), charset, &lastLoss_);
  return true;
}

bool ImportLineReader::ReadRawLine(std::string& line) {
  line.clear();
  if (AtEnd()) return false;
  lineOffset_ = filled_ - size_ + pos_;
  whole_ = !cut_;
  cut_ = false;
  for (;;) {
    if (pos_ >= size_ && !Fill()) break;
    // The run up to the next line end or Ctrl-Z is taken at once.
    const size_t room = kMaxImportLine - line.size();
    const char* from = buffer_.data() + pos_;
    const size_t span = LineSpan(from, std::min(size_ - pos_, room));
    const size_t end = pos_ + span;
    line.append(buffer_.data() + pos_, end - pos_);
    pos_ = end;
    if (line.size() >= kMaxImportLine) {
      whole_ = false;
      cut_ = true;
      break;
    }
    if (pos_ >= size_) continue;
    const char c = buffer_[pos_];
    if (c == kCtrlZ) {
      SkipEndMark();
      break;
    }
    ++pos_;
    if (c == '\r') skipLF_ = true;
    break;
  }
  return true;
}

}  // namespace recipe
