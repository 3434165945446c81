// Report bitmaps: decoding through the controls' bitmap reader, encoding as 24-bit files.
#include "reports/report_bitmap.h"

#include <fstream>
#include <iterator>
#include <span>

#include "controls/draw_metrics.h"

namespace reports {

namespace {

constexpr int kFileHeaderSize = 14, kInfoHeaderSize = 40, kBitsPerPixel = 24;

// Appends the low `bytes` bytes of v, least significant byte first.
void PutLE(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string EncodeBmp(const platform::TDIBits& bits) {
  // Each row is rounded up to a multiple of 4 bytes: a width of 5 pixels takes 15 bytes, padded to
  // 16.
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(bits.Width) * 3 + 3) & ~3u;
  const std::uint32_t offset = kFileHeaderSize + kInfoHeaderSize;
  // For a 5 by 2 image: 54 header bytes plus 2 rows of 16 gives 86.
  const std::uint32_t size = offset + rowBytes * static_cast<std::uint32_t>(bits.Height);
  std::string out;
  out.reserve(size);
  out += "BM";
  PutLE(out, size, 4);
  PutLE(out, 0, 4);
  PutLE(out, offset, 4);
  PutLE(out, kInfoHeaderSize, 4);
  PutLE(out, static_cast<std::uint32_t>(bits.Width), 4);
  PutLE(out, static_cast<std::uint32_t>(bits.Height), 4);
  PutLE(out, 1, 2);
  PutLE(out, kBitsPerPixel, 2);
  // Together with the fields above, these six zero fields bring the info header to its 40 bytes.
  for (int i = 0; i < 6; ++i) PutLE(out, 0, 4);  // compression, image size, resolution, colours
  // Positive height means bottom-up rows, so the last row of Pixels is written first.
  for (int y = bits.Height - 1; y >= 0; --y) {
    std::size_t start = out.size();
    for (int x = 0; x < bits.Width; ++x) {
      // The pixel holds red in its low byte and blue in bits 16 to 23, while the file wants blue,
      // green and red in that order.
      std::uint32_t c = bits.Pixels[static_cast<std::size_t>(y) * bits.Width + x];
      out.push_back(static_cast<char>((c >> 16) & 0xFF));  // blue
      out.push_back(static_cast<char>((c >> 8) & 0xFF));   // green
      out.push_back(static_cast<char>(c & 0xFF));          // red
    }
    // Pads the row with zero bytes up to rowBytes.
    out.resize(start + rowBytes, '\0');
  }
  return out;
}

}  // namespace

std::optional<TReportBitmap> TReportBitmap::FromBmpBytes(std::string bytes) {
  // Decoding reads through this view; the string is moved into the bitmap only after the pixels
  // have been decoded.
  auto data = std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  auto pixels = controls::DecodeDib(data);
  if (!pixels) return std::nullopt;
  TReportBitmap b;
  b.bits_.Width = pixels->Width;
  b.bits_.Height = pixels->Height;
  b.bits_.Pixels = std::move(pixels->Pixels);
  // The bytes are kept exactly as read, so a report file stores the same bytes that were loaded.
  b.bytes_ = std::move(bytes);
  return b;
}

std::optional<TReportBitmap> TReportBitmap::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives nothing, just as bytes that do not decode.
  if (!in) return std::nullopt;
  return FromBmpBytes(std::string(std::istreambuf_iterator<char>(in), {}));
}

TReportBitmap TReportBitmap::FromPixels(platform::TDIBits pixels) {
  TReportBitmap b;
  b.bits_ = std::move(pixels);
  // Pixels made by the program are encoded once here, so BmpBytes is always filled.
  b.bytes_ = EncodeBmp(b.bits_);
  return b;
}

}  // namespace reports
