// TReportBitmap: a bitmap as reports draw and record it: its device-independent pixels and
// its stream form, the bytes of a .BMP file (what a report file stores for a graphic).
// Bytes read from a file are kept as they are; pixels made by the program are written as a
// 24-bit bitmap file: "BM", u32 file size, u32 0, u32 54 (pixel offset), then a 40-byte info
// header (width, height, 1 plane, 24 bits, no compression), then the rows bottom-up, each
// blue, green, red per pixel and padded to 4 bytes.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/canvas.h"

namespace reports {

class TReportBitmap {
 public:
  // The bitmap of a .BMP file's bytes; nothing when they are no readable bitmap.
  static std::optional<TReportBitmap> FromBmpBytes(std::string bytes);
  // The bitmap of a .BMP file (an OS path); nothing when it cannot be read as one.
  static std::optional<TReportBitmap> LoadFromFile(const std::string& path);
  static TReportBitmap FromPixels(platform::TDIBits pixels);

  int Width() const { return bits_.Width; }
  int Height() const { return bits_.Height; }
  const platform::TDIBits& Bits() const { return bits_; }
  const std::string& BmpBytes() const { return bytes_; }

 private:
  platform::TDIBits bits_;
  std::string bytes_;
};

}  // namespace reports
