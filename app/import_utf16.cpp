// UTF-16 import files read through a UTF-8 copy (format at the head of import_utf16.h).
#include "app/import_utf16.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/base/codepage.h"
#include "platform/base/folders.h"
#include "platform/base/paths.h"
#include "platform/base/winfile.h"

namespace app {
namespace {

constexpr size_t kSniffBytes = 4096;
// With 4096 bytes there are 2048 pairs, so at least 1229 of them must have their zero on the same
// side.
constexpr double kUtf16ZeroShare = 0.6;
constexpr uint32_t kDocumentMode = 0666;
constexpr const char* kScratchPrefix = "import";
constexpr uint32_t kReplacement = 0xFFFD;
// The copy is made in memory: a larger file is refused rather than read whole.
constexpr uintmax_t kMaxCopiedBytes = 64u << 20;

enum class Order { None, Little, Big };

bool ReadAll(const std::string& fileName, std::string& bytes) {
  std::ifstream in(platform::ToOsPath(fileName), std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

uint8_t At(const std::string& bytes, size_t i) { return static_cast<uint8_t>(bytes[i]); }

// The byte order of the text, None when it is no UTF-16.
Order OrderOf(const std::string& bytes) {
  // A byte-order mark decides at once; only without one is the head counted.
  if (bytes.size() >= 2 && At(bytes, 0) == 0xFF && At(bytes, 1) == 0xFE) return Order::Little;
  if (bytes.size() >= 2 && At(bytes, 0) == 0xFE && At(bytes, 1) == 0xFF) return Order::Big;
  // An odd last byte is ignored, and a file of fewer than two bytes has no pairs and is not
  // UTF-16.
  const size_t pairs = std::min(bytes.size(), kSniffBytes) / 2;
  if (pairs == 0) return Order::None;
  size_t little = 0, big = 0;
  // A pair of two zeros counts for neither side, so "A\0\0\0" has one little pair in two and falls
  // short of the share.
  for (size_t p = 0; p < pairs; ++p) {
    const uint8_t first = At(bytes, 2 * p), second = At(bytes, 2 * p + 1);
    if (second == 0 && first != 0) ++little;
    if (first == 0 && second != 0) ++big;
  }
  // Little-endian is tried first, though both sides cannot reach the share at once.
  if (little >= kUtf16ZeroShare * pairs) return Order::Little;
  if (big >= kUtf16ZeroShare * pairs) return Order::Big;
  return Order::None;
}

bool IsHigh(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

std::string ToUtf8(const std::string& bytes, Order order) {
  auto unit = [&](size_t i) -> uint32_t {
    return order == Order::Little ? At(bytes, i) | (At(bytes, i + 1) << 8) : (At(bytes, i) << 8) | At(bytes, i + 1);
  };
  // Reading unit 0 needs at least two bytes, which OrderOf guarantees for any order but None.
  const bool marked = unit(0) == 0xFEFF;
  std::string out = "\xEF\xBB\xBF";
  // The loop stops before an odd last byte, so it is dropped.
  for (size_t i = marked ? 2 : 0; i + 1 < bytes.size(); i += 2) {
    const uint32_t u = unit(i);
    // The low half must lie wholly within the bytes (i + 3 in range); otherwise the high half is
    // lone.
    if (IsHigh(u) && i + 3 < bytes.size() && IsLow(unit(i + 2))) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      platform::AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 2) - 0xDC00));
      i += 2;
    } else {
      platform::AppendUtf8(out, IsHigh(u) || IsLow(u) ? kReplacement : u);
    }
  }
  return out;
}

}  // namespace

bool IsUtf16File(const std::string& fileName) {
  std::ifstream in(platform::ToOsPath(fileName), std::ios::binary);
  // On a file that cannot be opened the read takes nothing, the head ends empty and the answer is
  // false.
  std::string head(kSniffBytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(in.gcount()));
  return OrderOf(head) != Order::None;
}

Utf16ImportCopy::~Utf16ImportCopy() {
  std::error_code ec;
  if (!scratch_.empty()) std::filesystem::remove_all(scratch_, ec);
}

std::string Utf16ImportCopy::Make(const std::string& fileName, std::string& error) {
  std::error_code ec;
  // On error file_size returns the largest value, hence the test of ec; a size that cannot be read
  // leaves the decision to ReadAll.
  if (std::filesystem::file_size(platform::ToOsPath(fileName), ec) > kMaxCopiedBytes && !ec) {
    error = fileName + " is UTF-16 text larger than 64 MB, too large to import.";
    return "";
  }
  std::string bytes;
  if (!ReadAll(fileName, bytes)) {
    error = "Unable to read " + fileName + ".";
    return "";
  }
  const Order order = OrderOf(bytes);
  if (order == Order::None) {
    error = fileName + " is not UTF-16 text.";
    return "";
  }
  if (scratch_.empty()) scratch_ = platform::MakeTempFolder(kScratchPrefix);
  if (scratch_.empty()) {
    error = "Unable to make a scratch folder for a copy of " + fileName + ".";
    return "";
  }
  // A second copy of a file with the same base name replaces the first in the shared scratch
  // folder.
  const std::string target = platform::FromOsPath(scratch_) + "/" + platform::ExtractName(fileName);
  if (!platform::ReplaceFileContents(platform::ToOsPath(target), ToUtf8(bytes, order), kDocumentMode)) {
    error = "Unable to write " + target + ".";
    return "";
  }
  return target;
}

}  // namespace app
