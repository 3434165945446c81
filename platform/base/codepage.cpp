/*
 * Converts text among Windows-1252 bytes, UTF-8 and code page 437 by way of Unicode code points.
 * Each byte goes to a code point through the upper-half tables, and back by a linear search of the
 * same tables. CaseTables, built once on first use, backs every Ansi case and letter function and
 * AnsiCompareText.
 */
#include "platform/base/codepage.h"

#include <array>

namespace platform {
namespace {

// 0x80..0x9F of 1252; unassigned bytes keep their own number.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// 0x80..0xFF of 437.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

struct CaseTables {
  std::array<unsigned char, 256> upper{}, lower{};
  std::array<bool, 256> alpha{};
  // Starts as the identity with no letters; `pair` then links an upper and a lower byte both ways
  // and marks both as letters.
  CaseTables() {
    for (int c = 0; c < 256; ++c) upper[c] = lower[c] = static_cast<unsigned char>(c);
    auto pair = [&](int up, int low) {
      upper[low] = static_cast<unsigned char>(up);
      lower[up] = static_cast<unsigned char>(low);
      alpha[up] = alpha[low] = true;
    };
    for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
    pair(0x8A, 0x9A);  // S caron
    pair(0x8C, 0x9C);  // OE
    pair(0x8E, 0x9E);  // Z caron
    pair(0x9F, 0xFF);  // Y diaeresis
    // Pairs 0xC0..0xDE with 0xE0..0xFE; 0xD7 is skipped, so it and 0xF7 keep no partner and are
    // not letters.
    for (int c = 0xC0; c <= 0xDE; ++c)
      if (c != 0xD7) pair(c, c + 32);
    // These count as letters yet have no case partner, so AnsiIsUpper and AnsiIsLower both report
    // false for them.
    for (int c : {0x83, 0xAA, 0xB5, 0xBA, 0xDF}) alpha[c] = true;
  }
};

const CaseTables& Tables() {
  static const CaseTables t;
  return t;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t u) {
  // One to four bytes by magnitude: 0x20AC needs three, E2 82 AC, its 16 bits split 4, 6 and 6
  // under the lead and continuation marks.
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

size_t DecodeUtf8(std::string_view s, size_t i, char32_t& u) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  // Requires i < s.size(), because the first byte is read without a check.
  unsigned char c = b(0);
  if (c < 0x80) { u = c; return 1; }
  size_t n;
  char32_t min;
  // The lead byte gives the length and the smallest value that length may hold; bytes 0x80..0xBF
  // and 0xF8..0xFF cannot start a sequence and return 0.
  if ((c & 0xE0) == 0xC0) { n = 2; u = c & 0x1F; min = 0x80; }
  else if ((c & 0xF0) == 0xE0) { n = 3; u = c & 0x0F; min = 0x800; }
  else if ((c & 0xF8) == 0xF0) { n = 4; u = c & 0x07; min = 0x10000; }
  else return 0;
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((b(k) & 0xC0) != 0x80) return 0;
    u = (u << 6) | (b(k) & 0x3F);
  }
  // `min` rejects overlong forms: C0 80 decodes to 0, below 0x80, so it returns 0.
  if (u < min || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return 0;
  return n;
}

char32_t Cp1252ToUnicode(unsigned char c) {
  return (c >= 0x80 && c < 0xA0) ? kCp1252High[c - 0x80] : c;
}

int UnicodeToCp1252(char32_t u) {
  // Code points below 0x80 and from 0xA0 to 0xFF are their own byte; the rest need the table, e.g.
  // 0x20AC is found at index 0 and gives 0x80.
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<int>(u);
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == u) return 0x80 + i;
  return -1;
}

char32_t Cp437ToUnicode(unsigned char c) { return c < 0x80 ? c : kCp437High[c - 0x80]; }

int UnicodeToCp437(char32_t u) {
  if (u < 0x80) return static_cast<int>(u);
  for (int i = 0; i < 128; ++i)
    if (kCp437High[i] == u) return 0x80 + i;
  return -1;
}

std::string Cp1252ToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  for (unsigned char c : s) AppendUtf8(out, Cp1252ToUnicode(c));
  return out;
}

std::string Utf8ToCp1252(std::string_view s, char replacement) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t u;
    size_t n = DecodeUtf8(s, i, u);
    if (n == 0) {  // not UTF-8: keep the byte as 1252
      // Decoding resumes at the next byte, so a lone 0xE9 stays 0xE9.
      out += s[i++];
      continue;
    }
    int c = UnicodeToCp1252(u);
    out += c < 0 ? replacement : static_cast<char>(c);
    i += n;
  }
  return out;
}

bool IsValidUtf8(std::string_view s) {
  // An empty string counts as valid.
  for (size_t i = 0; i < s.size();) {
    char32_t u;
    size_t n = DecodeUtf8(s, i, u);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string Cp437ToCp1252(std::string_view s, char replacement) {
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) {
    int a = UnicodeToCp1252(Cp437ToUnicode(c));
    out += a < 0 ? replacement : static_cast<char>(a);
  }
  return out;
}

std::string Cp1252ToCp437(std::string_view s, char replacement) {
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) {
    int o = UnicodeToCp437(Cp1252ToUnicode(c));
    out += o < 0 ? replacement : static_cast<char>(o);
  }
  return out;
}

std::string Cp437ToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  for (unsigned char c : s) AppendUtf8(out, Cp437ToUnicode(c));
  return out;
}

bool Utf8ToCp437(std::string_view s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size();) {
    char32_t u;
    size_t n = DecodeUtf8(s, i, u);
    // On failure `out` keeps the bytes converted so far; an empty `s` gives an empty `out` and
    // true.
    if (n == 0) return false;
    int o = UnicodeToCp437(u);
    if (o < 0) return false;
    out += static_cast<char>(o);
    i += n;
  }
  return true;
}

unsigned char AnsiUpper(unsigned char c) { return Tables().upper[c]; }
unsigned char AnsiLower(unsigned char c) { return Tables().lower[c]; }
bool AnsiIsAlpha(unsigned char c) { return Tables().alpha[c]; }
// 'A' is upper because lower['A'] is 'a'; digits fail the letter test first.
bool AnsiIsUpper(unsigned char c) { return Tables().alpha[c] && Tables().lower[c] != c; }
bool AnsiIsLower(unsigned char c) { return Tables().alpha[c] && Tables().upper[c] != c; }

std::string AnsiUpperCase(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(AnsiUpper(static_cast<unsigned char>(c)));
  return out;
}

std::string AnsiLowerCase(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(AnsiLower(static_cast<unsigned char>(c)));
  return out;
}

int AnsiCompareText(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    int x = AnsiUpper(static_cast<unsigned char>(a[i]));
    int y = AnsiUpper(static_cast<unsigned char>(b[i]));
    // Returns the difference of the first unequal upper-cased bytes, not just -1 or 1; when one
    // string is a prefix of the other, the shorter ranks first, so "abc" against "ABCD" gives -1.
    if (x != y) return x - y;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace platform
