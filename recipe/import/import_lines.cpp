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
constexpr size_t kTextProbe = 4096;
constexpr char kCtrlZ = 26;

bool Is437Letter(unsigned char c) {
  return (c >= 0x80 && c <= 0x84) || (c >= 0x86 && c <= 0x90) || (c >= 0x98 && c <= 0x9A) ||
         (c >= 0xA0 && c <= 0xA5) || c == 0xAB || c == 0xAC;
}
bool Is1252Letter(unsigned char c) { return (c >= 0xBC && c <= 0xBE) || c >= 0xC0; }

// Follows UTF-8 well-formedness over a byte stream.
class Utf8Check {
 public:
  void Feed(unsigned char c) {
    if (!valid_) return;
    if (pending_ > 0) {
      if ((c & 0xC0) != 0x80) valid_ = false;
      --pending_;
      return;
    }
    if (c < 0x80) return;
    if (c >= 0xC2 && c <= 0xDF) pending_ = 1;
    else if (c >= 0xE0 && c <= 0xEF) pending_ = 2;
    else if (c >= 0xF0 && c <= 0xF4) pending_ = 3;
    else valid_ = false;
    multi_ = true;
  }
  bool IsUtf8() const { return valid_ && multi_ && pending_ == 0; }
  bool Idle() const { return pending_ == 0; }

 private:
  int pending_ = 0;
  bool valid_ = true, multi_ = false;
};

bool HasHighBit(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return (w & 0x8080808080808080ULL) != 0;
}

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

}  // namespace

ImportLineReader::~ImportLineReader() { Close(); }

void ImportLineReader::Close() {
  if (handle_ >= 0) platform::FileClose(handle_);
  handle_ = -1;
}

ImportLineReader::OpenResult ImportLineReader::Open(const std::string& name) {
  Close();
  handle_ = platform::FileOpen(name, platform::FileAccess::ReadOnly, platform::FileShare::Shared);
  if (handle_ < 0 || platform::IsFolder(platform::ToOsPath(name))) {
    Close();
    return OpenResult::CannotOpen;
  }
  bool notText = false;
  encoding_ = DetectEncoding(notText);
  if (notText) return OpenResult::NotText;
  return Rewind() ? OpenResult::Opened : OpenResult::CannotOpen;
}

ImportEncoding ImportLineReader::DetectEncoding(bool& notText) {
  Utf8Check utf8;
  size_t dos = 0, ansi = 0, seen = 0;
  std::vector<char> chunk(kChunk);
  for (;;) {
    size_t got = 0;
    if (!platform::FileRead(handle_, chunk.data(), chunk.size(), &got) || got == 0) break;
    for (size_t i = 0; i < got; ++i, ++seen) {
      // Past the probe, runs of eight plain ASCII bytes tell nothing new.
      while (seen >= kTextProbe && utf8.Idle() && i + 8 <= got && !HasHighBit(chunk.data() + i)) {
        i += 8;
        seen += 8;
      }
      if (i >= got) break;
      const auto c = static_cast<unsigned char>(chunk[i]);
      if (c == 0 && seen < kTextProbe) notText = true;
      utf8.Feed(c);
      dos += Is437Letter(c);
      ansi += Is1252Letter(c);
    }
  }
  if (utf8.IsUtf8()) return ImportEncoding::Utf8;
  return dos > ansi ? ImportEncoding::Cp437 : ImportEncoding::Cp1252;
}

bool ImportLineReader::Rewind() {
  if (handle_ < 0 || !platform::FileSeek(handle_, 0, platform::SeekOrigin::Begin, nullptr))
    return false;
  buffer_.resize(kChunk);
  pos_ = size_ = 0;
  eof_ = ended_ = skipLF_ = false;
  first_ = true;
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
  if (first_ && encoding_ == ImportEncoding::Utf8 && got >= 3 &&
      buffer_[0] == '\xEF' && buffer_[1] == '\xBB' && buffer_[2] == '\xBF')
    pos_ = 3;
  first_ = false;
  return true;
}

bool ImportLineReader::AtEnd() {
  if (ended_) return true;
  while (pos_ >= size_)
    if (!Fill()) return true;
  if (skipLF_) {
    skipLF_ = false;
    if (buffer_[pos_] == '\n') {
      ++pos_;
      return AtEnd();
    }
  }
  return buffer_[pos_] == kCtrlZ;
}

bool ImportLineReader::ReadLine(std::string& line) {
  line.clear();
  if (AtEnd()) {
    ended_ = ended_ || (pos_ < size_ && buffer_[pos_] == kCtrlZ);
    return false;
  }
  for (;;) {
    if (pos_ >= size_ && !Fill()) break;
    // The run up to the next line end or Ctrl-Z is taken at once.
    const size_t room = kMaxImportLine - line.size();
    const char* from = buffer_.data() + pos_;
    const size_t span = LineSpan(from, std::min(size_ - pos_, room));
    const size_t end = pos_ + span;
    line.append(buffer_.data() + pos_, end - pos_);
    pos_ = end;
    if (line.size() >= kMaxImportLine) break;
    if (pos_ >= size_) continue;
    const char c = buffer_[pos_];
    if (c == kCtrlZ) {
      ended_ = true;
      break;
    }
    ++pos_;
    if (c == '\r') skipLF_ = true;
    break;
  }
  if (encoding_ != ImportEncoding::Cp1252) line = Convert(std::move(line));
  return true;
}

std::string ImportLineReader::Convert(std::string raw) const {
  switch (encoding_) {
    case ImportEncoding::Utf8: return platform::Utf8ToCp1252(raw);
    case ImportEncoding::Cp437: return platform::Cp437ToCp1252(raw);
    default: return raw;
  }
}

}  // namespace recipe
