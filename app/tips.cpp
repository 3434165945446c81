// Tips and the tip counter (formats in tips.h).
#include "app/tips.h"

#include <charconv>

#include "app/program_state.h"
#include "platform/base/folders.h"
#include "platform/base/paths.h"
#include "platform/base/textlines.h"
#include "platform/base/winfile.h"
#include "storage/util/shortstring.h"

namespace app {

namespace {

// Permission bits handed to ReplaceFileContents when the counter file is written: owner read and
// write, everyone else read only.
constexpr uint32_t kFileMode = 0644;

// EncodeTipLine tests each shifted byte here. A stored CR, LF or Ctrl-Z (0x1A) would split or end
// the line when the file is read back.
bool Unstorable(uint8_t stored) { return stored == '\n' || stored == '\r' || stored == 0x1A; }

std::string DataFile(const char* name) { return platform::DataDir() + name; }

// Opens the file shared and read-only and reads as many bytes as FileSize reports. The result is
// cut to the bytes actually read, so a short read gives a shorter string rather than padding. The
// handle is closed on every path once it is open, and a failed size or read gives nothing.
std::optional<std::string> ReadWhole(const std::string& name) {
  const int h = platform::FileOpen(name, platform::FileAccess::ReadOnly, platform::FileShare::Shared);
  if (h < 0) return std::nullopt;
  std::string bytes;
  const int64_t size = platform::FileSize(h);
  bool ok = size >= 0;
  if (ok) {
    bytes.resize(size_t(size));
    size_t done = 0;
    ok = platform::FileRead(h, bytes.data(), bytes.size(), &done);
    bytes.resize(done);
  }
  platform::FileClose(h);
  if (!ok) return std::nullopt;
  return bytes;
}

}  // namespace

std::string DecodeTipLine(std::string_view stored) {
  std::string tip(stored);
  // The unsigned arithmetic wraps modulo 256: a stored byte 0x20 (32) becomes 32 - 42 = -10, that
  // is 246 (0xF6).
  for (char& c : tip) c = char(uint8_t(uint8_t(c) - kTipShift));
  return tip;
}

std::optional<std::string> EncodeTipLine(std::string_view tip) {
  std::string stored(tip);
  for (char& c : stored) {
    // For example, 'A' (65) is stored as 107 ('k').
    c = char(uint8_t(uint8_t(c) + kTipShift));
    // Stops at the first byte whose stored value cannot be stored, so nothing is returned for the
    // whole line.
    if (Unstorable(uint8_t(c))) return std::nullopt;
  }
  return stored;
}

std::string EncodeTipsFile(const std::vector<std::string>& tips) {
  std::string file;
  for (size_t i = 0; i < tips.size(); ++i) {
    const std::optional<std::string> stored = EncodeTipLine(tips[i]);
    // Tips are numbered from 1 in the message, so the first tip is "Tip 1".
    if (!stored)
      throw ETipNotStorable("Tip " + std::to_string(i + 1) +
                            " holds a character the tips file cannot store: " + tips[i]);
    // Every line ends in CR LF, the last one included.
    file += *stored + "\r\n";
  }
  return file;
}

std::string ReadTip(int32_t n) {
  // The whole file is read and split again on each call.
  const std::optional<std::string> bytes = ReadWhole(DataFile(kTipsFile));
  if (!bytes) {
    Options.TipsOn = false;
    TipNumber = 0;
    return "";
  }
  const std::vector<std::string> lines = platform::SplitTextLines(*bytes);
  // With 10 lines, n = 11 becomes 1 and TipNumber becomes 2; n = 0 also becomes 1.
  if (n < 1 || size_t(n) > lines.size()) n = 1;
  TipNumber = n + 1;
  // An empty but readable file gives "" and still sets TipNumber to 2.
  return lines.empty() ? std::string() : DecodeTipLine(lines[size_t(n - 1)]);
}

int32_t LoadTipNumber() {
  const std::optional<std::string> bytes = ReadWhole(DataFile(kTipNumberFile));
  if (!bytes) return 1;
  const std::vector<std::string> lines = platform::SplitTextLines(*bytes);
  if (lines.empty()) return 1;
  const std::string text = storage::TrimBlanks(lines.front());
  int32_t n = 1;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // Text with anything left after the digits gives 1: "12" gives 12, "12a" gives 1. A leading
  // minus is accepted, so "-3" gives -3, which ReadTip then treats as 1.
  if (ec != std::errc() || ptr != text.data() + text.size()) return 1;
  return n;
}

bool SaveTipNumber(int32_t n) {
  // The result is whether the file was replaced; the caller reports a failure.
  return platform::ReplaceFileContents(platform::ToOsPath(DataFile(kTipNumberFile)),
                                       std::to_string(n) + "\r\n", kFileMode);
}

}  // namespace app
