// Text offsets of single-line controls from font heights, 16-bit pointer arithmetic, and
// the bitmap decoder on every pixel format it reads and on damaged data.
#include "controls/draw_metrics.h"

#include <gtest/gtest.h>

#include <vector>

using namespace controls;

namespace {

// One case of TextTopForHeights: the system and control font heights, the border, 3-D edge and
// style flags, the control height, and the expected top offset of the text.
struct TextTopCase {
  int systemHeight;
  int fontHeight;
  bool bordered;
  bool ctl3D;
  bool newStyle;
  int height;
  int expected;
};

TEST(DrawMetrics, TextTopBranches) {
  // Negative offsets rely on C++ division truncating toward zero, so -7/2 is -3, not -4.
  const TextTopCase cases[] = {
      // New style, single border with the 3-D edge.
      {16, 13, true, true, true, 25, 1},
      {16, 16, true, true, true, 21, 1},   // last height where the font fits
      {16, 16, true, true, true, 20, -1},  // (0) / 2 - 1
      {16, 20, true, true, true, 19, -1},  // the smaller (system) height counts; -1/2 is 0
      {16, 16, true, true, true, 13, -4},  // -7/2 truncates to -3
      // New style, single border without the 3-D edge: odd spare height goes up one.
      {16, 13, true, false, true, 25, 1},
      {16, 16, true, false, true, 20, 0},
      {16, 16, true, false, true, 19, -1},
      {16, 16, true, false, true, 14, -3},
      {16, 16, true, false, true, 13, -4},  // font taller than the box: odd still counts
      {16, 16, true, false, true, 12, -4},
      // New style, no border.
      {16, 16, false, true, true, 19, 0},
      {16, 16, false, false, true, 18, 0},
      {16, 16, false, false, true, 17, -1},
      {16, 16, false, false, true, 13, -3},
      {16, 16, false, false, true, 12, -3},
      // Old style: the control's own font height centres, the smaller one decides the lift.
      {16, 13, true, false, false, 25, 5},
      {16, 20, true, false, false, 30, 4},
      {16, 16, true, false, false, 18, 0},
      {16, 16, true, false, false, 17, -2},
      {16, 16, false, false, false, 17, -1},
      {16, 20, true, true, false, 16, -4},  // -5/2 truncates to -2
      {16, 20, false, true, false, 16, -3},
  };
  for (const auto& c : cases) {
    // The call takes height before the 3-D and style flags, unlike the field order of the struct.
    EXPECT_EQ(TextTopForHeights(c.systemHeight, c.fontHeight, c.bordered, c.height, c.ctl3D, c.newStyle),
              c.expected)
        << "system " << c.systemHeight << " font " << c.fontHeight << " bordered " << c.bordered << " 3D "
        << c.ctl3D << " new " << c.newStyle << " height " << c.height;
  }
}

TEST(DrawMetrics, TextTopNeverRisesAsTheControlShrinks) {
  for (bool newStyle : {true, false}) {
    for (bool bordered : {true, false}) {
      for (bool ctl3D : {true, false}) {
        // Because the loop stops at h = 1, the h - 1 side reaches height 0, so each flag mix is
        // checked over every height from 40 down to 0.
        for (int h = 40; h > 0; --h) {
          EXPECT_LE(TextTopForHeights(16, 16, bordered, h - 1, ctl3D, newStyle),
                    TextTopForHeights(16, 16, bordered, h, ctl3D, newStyle))
              << "height " << h << " new " << newStyle << " bordered " << bordered << " 3D " << ctl3D;
        }
      }
    }
  }
}

TEST(DrawMetrics, PointerArithmeticUsesLowSixteenBits) {
  // 70001 bytes keep p + 70000 inside the buffer, so every pointer formed below is valid.
  std::vector<unsigned char> buffer(70001);
  unsigned char* p = buffer.data();
  EXPECT_EQ(PtrDiff(p, p), 0);
  EXPECT_EQ(PtrDiff(p + 5, p), 5);
  // Differences are taken modulo 65536: -5 becomes 65536 - 5 = 65531, and distances of 65536 and
  // 70000 bytes give 0 and 4464.
  EXPECT_EQ(PtrDiff(p, p + 5), 65531);
  EXPECT_EQ(PtrDiff(p + 65536, p), 0);
  EXPECT_EQ(PtrDiff(p + 70000, p), 70000 - 65536);

  unsigned char* q = p;
  IncPtr(q, 65535);
  EXPECT_EQ(q, p + 65535);
  DecPtr(q, 65535);
  EXPECT_EQ(q, p);
  IncPtr(q, 0);
  EXPECT_EQ(q, p);

  const char* text = "abcdef";
  // The same helpers take const char* and void* and step by bytes, so moving 4 forward and then 1
  // back on "abcdef" leaves "def".
  IncPtr(text, 4);
  EXPECT_STREQ(text, "ef");
  DecPtr(text, 1);
  EXPECT_STREQ(text, "def");
  void* raw = p + 10;
  DecPtr(raw, 10);
  EXPECT_EQ(raw, static_cast<void*>(p));
}

// ------------------------------------------------------------ bitmaps

// Builds a bitmap from colours (0x00BBGGRR, top row first); palette formats store the
// index of each colour in `palette`.
struct DibSpec {
  int width;
  int height;
  int bits;
  std::vector<std::uint32_t> colours;
  std::vector<std::uint32_t> palette = {};
  // topDown stores rows first to last under a negative height; fileHeader adds the 14-byte 'BM'
  // header; core uses the 12-byte header with 16-bit sizes and 3-byte palette entries.
  bool topDown = false;
  bool fileHeader = true;
  bool core = false;
};

// Values are written little-endian, low byte first.
void Put16(std::vector<unsigned char>& out, std::uint32_t v) {
  out.push_back(static_cast<unsigned char>(v));
  out.push_back(static_cast<unsigned char>(v >> 8));
}
void Put32(std::vector<unsigned char>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Packs row y into its stored bytes. Palette indices fill each byte from the high bits, and 16-bit
// pixels keep the top five bits of each channel with red highest. 24- and 32-bit pixels are
// written as blue, green, red.
std::vector<unsigned char> PixelRow(const DibSpec& s, int y) {
  std::vector<unsigned char> row;
  std::uint32_t acc = 0;
  int accBits = 0;
  for (int x = 0; x < s.width; ++x) {
    const std::uint32_t c = s.colours[static_cast<std::size_t>(y) * s.width + x];
    const unsigned r = c & 0xFF, g = c >> 8 & 0xFF, b = c >> 16 & 0xFF;
    if (s.bits <= 8) {
      std::uint32_t index = 0;
      while (s.palette[index] != c) ++index;
      acc = acc << s.bits | index;
      accBits += s.bits;
      if (accBits == 8) row.push_back(static_cast<unsigned char>(acc)), acc = 0, accBits = 0;
    } else if (s.bits == 16) {
      // Test channels are only 0 or 255, which become 0 and 31, and the decoder must widen these
      // back to the same colours.
      Put16(row, (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
    } else {
      row.insert(row.end(), {static_cast<unsigned char>(b), static_cast<unsigned char>(g), static_cast<unsigned char>(r)});
      if (s.bits == 32) row.push_back(0);
    }
  }
  // A partial last byte is shifted into the high bits: 9 one-bit pixels give one full byte, then a
  // byte holding the ninth bit moved up by 7.
  if (accBits > 0) row.push_back(static_cast<unsigned char>(acc << (8 - accBits)));
  while (row.size() % 4 != 0) row.push_back(0xEE);  // padding is never read
  return row;
}

// Lays out the optional file header, the info header, the colour table and then the rows, with the
// bottom row first unless topDown is set.
std::vector<unsigned char> BuildDib(const DibSpec& s) {
  std::vector<unsigned char> info;
  if (s.core) {
    Put32(info, 12);
    Put16(info, s.width);
    Put16(info, s.height);
    Put16(info, 1);
    Put16(info, s.bits);
  } else {
    Put32(info, 40);
    Put32(info, s.width);
    // A negative height, stored as its two's-complement bits, marks top-down rows.
    Put32(info, s.topDown ? -s.height : s.height);
    Put16(info, 1);
    Put16(info, s.bits);
    for (std::uint32_t v : {0u, 0u, 2835u, 2835u, static_cast<unsigned>(s.palette.size()), 0u}) Put32(info, v);
  }
  std::vector<std::uint32_t> palette = s.palette;
  if (s.core) palette.resize(std::size_t{1} << s.bits);  // a core table always has every colour
  for (std::uint32_t c : palette) {
    info.insert(info.end(), {static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                             static_cast<unsigned char>(c)});
    // Info-header entries take four bytes (blue, green, red and a zero), while core entries take
    // three.
    if (!s.core) info.push_back(0);
  }
  std::vector<unsigned char> pixels;
  for (int row = 0; row < s.height; ++row) {
    const auto bytes = PixelRow(s, s.topDown ? row : s.height - 1 - row);
    pixels.insert(pixels.end(), bytes.begin(), bytes.end());
  }
  std::vector<unsigned char> out;
  if (s.fileHeader) {
    out = {'B', 'M'};
    // Writes the file size, a reserved zero, and then the pixel-data offset, which sits right
    // after the 14-byte header and the info block.
    Put32(out, static_cast<std::uint32_t>(14 + info.size() + pixels.size()));
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>(14 + info.size()));
  }
  out.insert(out.end(), info.begin(), info.end());
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

constexpr std::uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF, kBlack = 0;

std::vector<DibSpec> ValidSpecs() {
  const std::vector<std::uint32_t> six = {kRed, kGreen, kBlue, kWhite, kBlack, kRed | kGreen};
  std::vector<std::uint32_t> stripes;  // 9 x 2: crosses a byte boundary at one bit per pixel
  for (int i = 0; i < 18; ++i) stripes.push_back(i % 3 == 0 ? kWhite : kBlack);
  // The positional fields after colours are palette, topDown, fileHeader and core. The second
  // 24-bit case is top-down with no file header, and the last case is an 8-bit core bitmap.
  return {
      {3, 2, 24, six},
      {3, 2, 24, six, {}, true, false},
      {3, 2, 32, six},
      {3, 2, 16, six},
      {9, 2, 1, stripes, {kBlack, kWhite}},
      {3, 2, 4, six, {kBlack, kWhite, kRed, kGreen, kBlue, kRed | kGreen}},
      {3, 2, 8, six, {kRed | kGreen, kBlue, kGreen, kRed, kWhite, kBlack}, true, false},
      {3, 2, 8, six, {kRed | kGreen, kBlue, kGreen, kRed, kWhite, kBlack}, false, true, true},
  };
}

TEST(DecodeDib, EveryPixelFormatDecodesToItsColours) {
  for (const auto& spec : ValidSpecs()) {
    SCOPED_TRACE(::testing::Message() << spec.bits << " bits, top-down " << spec.topDown << ", file header "
                                      << spec.fileHeader << ", core " << spec.core);
    const auto decoded = DecodeDib(BuildDib(spec));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->Width, spec.width);
    EXPECT_EQ(decoded->Height, spec.height);
    // Pixels come back top row first whatever the stored row order, so they match colours
    // directly.
    EXPECT_EQ(decoded->Pixels, spec.colours);
  }
}

TEST(DecodeDib, EveryTruncationIsRefused) {
  for (const auto& spec : ValidSpecs()) {
    const auto bytes = BuildDib(spec);
    // Every prefix, from 0 bytes up to one byte short of the whole, must be refused.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      // The last row's padding is part of the promised data too.
      EXPECT_FALSE(DecodeDib(std::span(bytes.data(), n)).has_value()) << spec.bits << " bits, " << n << " bytes";
    }
  }
}

TEST(DecodeDib, DamagedHeadersAreRefused) {
  // An 8-bit, 3 by 2 image that uses five palette entries, red twice; the colours-used field at
  // offset 46 holds 5.
  const DibSpec base{3, 2, 8, {kRed, kGreen, kBlue, kWhite, kBlack, kRed}, {kRed, kGreen, kBlue, kWhite, kBlack}};
  const auto good = BuildDib(base);
  ASSERT_TRUE(DecodeDib(good).has_value());
  struct Damage {
    const char* what;
    // After the 14-byte file header, width sits at 18, height at 22, planes at 26, bits at 28,
    // compression at 30 and colours used at 46; offset 10 holds the pixel-data offset.
    std::size_t offset;  // from the start of the file
    std::uint32_t value;
    int size;
  };
  // The last damage sets colours used to 2 while the pixels index entries up to 4.
  const Damage damages[] = {
      {"unknown header size", 14, 20, 4},
      {"zero width", 18, 0, 4},
      {"negative width", 18, 0xFFFFFFFDu, 4},
      {"zero height", 22, 0, 4},
      {"two planes", 26, 2, 2},
      {"three bits per pixel", 28, 3, 2},
      {"run-length compression", 30, 1, 4},
      {"more colours than the format has", 46, 257, 4},
      {"pixels beyond the end", 10, 0xFFFFFF00u, 4},
      {"size beyond the pixel limit", 18, 0x01000001u, 4},
      {"palette index beyond the colours used", 46, 2, 4},
  };
  for (const auto& d : damages) {
    auto bytes = good;
    // Writes the value little-endian over size bytes of a fresh copy of the good bitmap.
    for (int i = 0; i < d.size; ++i) bytes[d.offset + i] = static_cast<unsigned char>(d.value >> (8 * i));
    EXPECT_FALSE(DecodeDib(bytes).has_value()) << d.what;
  }
  EXPECT_FALSE(DecodeDib({}).has_value());
}

}  // namespace
