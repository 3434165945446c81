// Drawing helpers of the controls that need no window layer: the vertical text offset of a
// single-line control computed from font heights, 16-bit pointer arithmetic, and a decoder
// for device-independent bitmaps (the pixel format of bitmap resources and .BMP files).
//
// Bitmap layout accepted by DecodeDib (all numbers little-endian):
//   optional file header, 14 bytes: "BM", u32 file size, u32 reserved, u32 offset of the
//     pixel rows from the start of the file (0 = right after the colour table)
//   info header: u32 size, then
//     size 12 (core header): u16 width, u16 height, u16 planes (1), u16 bits per pixel;
//       colour table entries of 3 bytes (blue, green, red)
//     size >= 40: i32 width, i32 height (negative = rows stored top row first), u16 planes
//       (1), u16 bits per pixel, u32 compression (only 0, uncompressed, is read), u32 image
//       size, 2 x i32 resolution, u32 colours used (0 = all), u32 colours important;
//       colour table entries of 4 bytes (blue, green, red, unused) after `size` bytes
//   colour table for 1, 4 and 8 bits per pixel
//   pixel rows, bottom row first unless the height is negative, each padded to 4 bytes;
//     16 bits: x1r5g5b5 words; 24 bits: blue, green, red; 32 bits: blue, green, red, unused
// Invariants checked: 1 <= width, height; width * height <= kMaxDibPixels; every header,
// colour table, row and palette index lies inside the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

namespace controls {

// The system's controls have the flat client-edge look (as opposed to the older style that
// drew its own frame); GetTextTop and the height rules of the fields follow it.
inline constexpr bool kNewStyleControls = true;

// Vertical offset of the text in a single-line control `height` pixels high, from the
// character heights of the system font and of the control's font. `bordered` is a single
// border (as opposed to none); `ctl3D` the sunken 3-D edge. Halving rounds towards zero.
int TextTopForHeights(int systemFontHeight, int fontHeight, bool bordered, int height, bool ctl3D,
                      bool newStyleControls = kNewStyleControls);

// The difference of the low 16 bits of two pointer values (a - b, modulo 65536).
std::uint16_t PtrDiff(const void* a, const void* b);

// Moves a pointer by `count` bytes.
template <typename T>
  requires(std::is_void_v<T> || sizeof(T) == 1)
void IncPtr(T*& p, std::uint16_t count) {
  using Byte = std::conditional_t<std::is_const_v<T>, const unsigned char, unsigned char>;
  p = reinterpret_cast<T*>(reinterpret_cast<Byte*>(p) + count);
}
template <typename T>
  requires(std::is_void_v<T> || sizeof(T) == 1)
void DecPtr(T*& p, std::uint16_t count) {
  using Byte = std::conditional_t<std::is_const_v<T>, const unsigned char, unsigned char>;
  p = reinterpret_cast<T*>(reinterpret_cast<Byte*>(p) - count);
}

// A decoded bitmap: Width x Height colours 0x00BBGGRR, top row first.
struct TDibPixels {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;
  std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

inline constexpr std::int64_t kMaxDibPixels = 16 * 1024 * 1024;

// Decodes a bitmap (with or without the file header); nothing when the data is not a
// bitmap of a supported form or does not hold what its headers promise.
std::optional<TDibPixels> DecodeDib(std::span<const unsigned char> data);

}  // namespace controls
