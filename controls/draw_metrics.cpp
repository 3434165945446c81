// Text offsets from font heights, 16-bit pointer differences, and the bitmap decoder.
#include "controls/draw_metrics.h"

#include <algorithm>
#include <cstdint>

namespace controls {

// m is the smaller of the two font heights; the old style centres the full font height with the
// odd pixel going up (height 21, font 13 gives 3), then lifts the text by 2 bordered or 1 plain
// once m no longer fits in height - 2.
int TextTopForHeights(int systemFontHeight, int fontHeight, bool bordered, int height, bool ctl3D,
                      bool newStyleControls) {
  const int m = std::min(systemFontHeight, fontHeight);
  if (!newStyleControls) {
    int top = (height - fontHeight - 1) / 2;
    if (m > height - 2) top -= bordered ? 2 : 1;
    return top;
  }
  // Halving truncates towards zero (C++ division); one pixel more goes up when the spare
  // height is odd, whatever its sign, so the offset never grows as the control shrinks.
  const int odd = (height - m) % 2 != 0 ? 1 : 0;
  // Height 14, m 13, no border: (14 - 13 - 2) / 2 truncates to 0 and odd is 1, so the text starts
  // at -1.
  if (!bordered) return m < height - 2 ? 0 : (height - m - 2) / 2 - odd;
  if (m < height - 4) return 1;
  if (ctl3D) return (height - m - 4) / 2 - 1;
  return (height - m - 4) / 2 - odd;
}

// Only the low 16 bits of each address count, and the difference wraps modulo 65536: low words
// 0x0010 and 0xFFF0 give 0x0020.
std::uint16_t PtrDiff(const void* a, const void* b) {
  const auto low = [](const void* p) { return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(p)); };
  return static_cast<std::uint16_t>(low(a) - low(b));
}

// ------------------------------------------------------------ bitmaps

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kCoreHeaderSize = 12;
constexpr std::size_t kInfoHeaderSize = 40;

class Reader {
 public:
  explicit Reader(std::span<const unsigned char> data) : data_(data) {}
  // The offset is compared before it is subtracted, so size - offset cannot wrap; U16, U32 and
  // Byte do no checks of their own and rely on an earlier Has.
  bool Has(std::uint64_t offset, std::uint64_t count) const {
    return offset <= data_.size() && count <= data_.size() - offset;
  }
  std::uint32_t U16(std::size_t at) const { return data_[at] | data_[at + 1] << 8; }
  std::uint32_t U32(std::size_t at) const { return U16(at) | U16(at + 2) << 16; }
  std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
  unsigned char Byte(std::size_t at) const { return data_[at]; }

 private:
  std::span<const unsigned char> data_;
};

std::uint32_t Rgb(unsigned red, unsigned green, unsigned blue) { return red | green << 8 | blue << 16; }

struct Layout {
  std::size_t header = 0;  // offset of the info header
  std::int64_t width = 0;
  std::int64_t height = 0;
  bool topDown = false;
  unsigned bits = 0;
  std::size_t paletteAt = 0;
  std::size_t paletteEntrySize = 0;
  std::uint64_t paletteCount = 0;
  std::uint64_t pixelsAt = 0;
};

// The "BM" file header is optional, and without it the data starts at the info header; the two
// header kinds keep width, height, planes (which must be 1) and bit count at different offsets.
bool ReadHeaders(const Reader& in, Layout& l) {
  const bool fileHeader = in.Has(0, 2) && in.Byte(0) == 'B' && in.Byte(1) == 'M';
  l.header = fileHeader ? kFileHeaderSize : 0;
  if (!in.Has(l.header, 4)) return false;
  const std::uint32_t size = in.U32(l.header);
  if (size == kCoreHeaderSize) {
    if (!in.Has(l.header, kCoreHeaderSize) || in.U16(l.header + 8) != 1) return false;
    l.width = in.U16(l.header + 4);
    l.height = in.U16(l.header + 6);
    l.bits = in.U16(l.header + 10);
    l.paletteEntrySize = 3;
    l.paletteCount = l.bits <= 8 ? 1u << l.bits : 0;
  } else if (size >= kInfoHeaderSize) {
    if (!in.Has(l.header, size) || in.U16(l.header + 12) != 1) return false;
    if (in.U32(l.header + 16) != 0) return false;  // compressed or with bit-field masks
    l.width = in.I32(l.header + 4);
    l.height = in.I32(l.header + 8);
    l.topDown = l.height < 0;
    if (l.topDown) l.height = -l.height;
    l.bits = in.U16(l.header + 14);
    l.paletteEntrySize = 4;
    const std::uint32_t used = in.U32(l.header + 32);
    if (l.bits <= 8) {
      if (used > (1u << l.bits)) return false;
      l.paletteCount = used != 0 ? used : 1u << l.bits;
    }
  } else {
    return false;
  }
  if (l.bits != 1 && l.bits != 4 && l.bits != 8 && l.bits != 16 && l.bits != 24 && l.bits != 32) return false;
  // Width and height come from fields of at most 32 bits, so their 64-bit product cannot overflow
  // before the pixel limit is applied.
  if (l.width < 1 || l.height < 1 || l.width * l.height > kMaxDibPixels) return false;
  l.paletteAt = l.header + size;
  if (!in.Has(l.paletteAt, l.paletteCount * l.paletteEntrySize)) return false;
  l.pixelsAt = l.paletteAt + l.paletteCount * l.paletteEntrySize;
  // The pixel-data offset at byte 10 replaces the computed start when it is not 0; bytes 10..13
  // are present because the size field at byte 14 was already checked.
  if (fileHeader && in.U32(10) != 0) l.pixelsAt = in.U32(10);
  return true;
}

}  // namespace

std::optional<TDibPixels> DecodeDib(std::span<const unsigned char> data) {
  const Reader in(data);
  Layout l;
  if (!ReadHeaders(in, l)) return std::nullopt;
  // Each stored row is padded to a multiple of 4 bytes: width 3 at 24 bits is 72 bits, and (72 +
  // 31) / 32 * 4 = 12 bytes.
  const std::uint64_t stride = (static_cast<std::uint64_t>(l.width) * l.bits + 31) / 32 * 4;
  if (!in.Has(l.pixelsAt, stride * static_cast<std::uint64_t>(l.height))) return std::nullopt;

  std::vector<std::uint32_t> palette(l.paletteCount);
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const std::size_t at = l.paletteAt + i * l.paletteEntrySize;
    palette[i] = Rgb(in.Byte(at + 2), in.Byte(at + 1), in.Byte(at));
  }

  TDibPixels out;
  out.Width = static_cast<int>(l.width);
  out.Height = static_cast<int>(l.height);
  out.Pixels.resize(static_cast<std::size_t>(l.width * l.height));
  for (int row = 0; row < out.Height; ++row) {
    const std::size_t line = static_cast<std::size_t>(l.pixelsAt + stride * row);
    // Rows are stored bottom-up unless the height was negative, so in that case the first stored
    // row becomes the last line of the output.
    const int y = l.topDown ? row : out.Height - 1 - row;
    for (int x = 0; x < out.Width; ++x) {
      std::uint32_t colour = 0;
      if (l.bits <= 8) {
        const std::size_t bit = static_cast<std::size_t>(x) * l.bits;
        // Indexed pixels are packed from the high bit: at 4 bits, x 2 is bit 8 with shift 4, the
        // high nibble of the row's second byte; x 3 shifts by 0 and takes the low nibble.
        const unsigned shift = 8 - l.bits - bit % 8;
        const unsigned index = (in.Byte(line + bit / 8) >> shift) & ((1u << l.bits) - 1);
        if (index >= palette.size()) return std::nullopt;
        colour = palette[index];
      } else if (l.bits == 16) {
        const std::uint32_t w = in.U16(line + 2 * static_cast<std::size_t>(x));
        // The 5-bit channels are widened to 8 bits by repeating their top bits, so 31 becomes 255
        // and 16 becomes 132; bit 15 is ignored.
        const auto five = [](std::uint32_t v) { return (v & 31) << 3 | (v & 31) >> 2; };
        colour = Rgb(five(w >> 10), five(w >> 5), five(w));
      } else {
        // 24- and 32-bit pixels store blue, green and red in that order; the fourth byte of a
        // 32-bit pixel is not read.
        const std::size_t at = line + static_cast<std::size_t>(x) * (l.bits / 8);
        colour = Rgb(in.Byte(at + 2), in.Byte(at + 1), in.Byte(at));
      }
      out.Pixels[static_cast<std::size_t>(y) * out.Width + x] = colour;
    }
  }
  return out;
}

}  // namespace controls
