// String routines of the controls: zero-terminated text, number texts, skip search.
#include "controls/str_util.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/base/codepage.h"

namespace controls {

namespace {

// Reads up to the first NUL, or the whole span when it has none.
std::string Load(std::span<const char> text) { return std::string(text.data(), LengthZ(text)); }

// Writes `s` and its terminator; when the buffer is too small, as much as fits.
bool Store(std::span<char> dest, std::string_view s) {
  if (dest.empty()) return false;
  const std::size_t n = std::min(s.size(), dest.size() - 1);
  if (n > 0) std::memmove(dest.data(), s.data(), n);
  dest[n] = '\0';
  return n == s.size();
}

// Writes `s` only when it fits whole; otherwise the buffer stays as it was.
bool StoreWhole(std::span<char> dest, std::string_view s) {
  // Needs room for the terminator as well: a 5-character text needs a 6-byte buffer.
  if (s.size() + 1 > dest.size()) return false;
  return Store(dest, s);
}

// Fixed width with leading zeros; bits beyond digits * bitsPerDigit are dropped. For example, 0x1F
// with 4 bits and 4 digits gives "001F". Octal uses 12 digits of 3 bits, enough for 32 bits.
bool DigitsToText(std::span<char> dest, std::uint32_t value, unsigned bitsPerDigit,
                  unsigned digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s(digits, '0');
  const std::uint32_t mask = (1u << bitsPerDigit) - 1;
  for (unsigned i = 0; i < digits; ++i, value >>= bitsPerDigit)
    s[digits - 1 - i] = kDigits[value & mask];
  return Store(dest, s);
}

void TrimBlanks(std::string& s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  // The trailing blanks go first, so an all-blank text is already empty here. The min guards the
  // npos answer.
  s.erase(0, std::min(s.size(), s.find_first_not_of(' ')));
}

// A skip search: the buffer character under the window's last position decides the shift from
// `table`. Only when it equals the pattern's last character is the rest compared, backwards. With
// `upper`, only the buffer is upper-cased; the pattern is compared as given.
bool SkipSearchWith(std::string_view buffer, const SkipTable& table, std::string_view pattern,
                    std::size_t& pos, bool upper) {
  const std::size_t n = pattern.size();
  if (n == 0 || n > 255) return false;
  auto at = [&](std::size_t i) {
    return upper ? static_cast<char>(platform::AnsiUpper(static_cast<unsigned char>(buffer[i])))
                 : buffer[i];
  };
  // A shift of 0 (a table not made for this pattern) would never move on.
  auto shift = [&](char c) { return std::max<std::size_t>(1, table[static_cast<unsigned char>(c)]); };
  const char last = pattern[n - 1];
  for (std::size_t i = n - 1; i < buffer.size();) {
    const char c = at(i);
    if (c != last) {
      i += shift(c);
      continue;
    }
    std::size_t k = 1;
    while (k < n && at(i - k) == pattern[n - 1 - k]) ++k;
    if (k == n) {
      pos = i - (n - 1);
      return true;
    }
    // The last character matched but an earlier one did not, so the window moves by the last
    // character's own table shift.
    i += shift(last);
  }
  return false;
}

}  // namespace

// Bounded by the span, so a buffer with no terminator answers its full size.
std::size_t LengthZ(std::span<const char> text) { return strnlen(text.data(), text.size()); }

bool BinaryToText(std::span<char> dest, std::uint32_t value) {
  return DigitsToText(dest, value, 1, 32);
}
bool HexWordToText(std::span<char> dest, std::uint16_t value) {
  return DigitsToText(dest, value, 4, 4);
}
bool HexLongToText(std::span<char> dest, std::uint32_t value) {
  return DigitsToText(dest, value, 4, 8);
}
bool OctalToText(std::span<char> dest, std::uint32_t value) {
  return DigitsToText(dest, value, 3, 12);
}

// Truncates like Store: answers false when fewer than `count` characters fit.
bool FillCharStrZ(std::span<char> dest, char c, std::size_t count) {
  if (dest.empty()) return false;
  const std::size_t n = std::min(count, dest.size() - 1);
  std::memset(dest.data(), c, n);
  dest[n] = '\0';
  return n == count;
}

// Stops are counted on the expanded output. With tabSize 4, "ab\tc" becomes "ab  c". A tabSize of
// 0 stores an empty text.
bool ExpandTabsZ(std::span<char> dest, std::string_view source, std::uint8_t tabSize) {
  std::string out;
  if (tabSize != 0) {
    for (char c : source) {
      if (c == '\t')
        out.append(tabSize - out.size() % tabSize, ' ');
      else
        out += c;
    }
  }
  return Store(dest, out);
}

void DeleteCharAt(std::span<char> text, std::size_t pos) { DeleteSubstring(text, pos, 1); }

bool InsertCharAt(std::span<char> text, char c, std::size_t pos) {
  return InsertCharRun(text, c, pos, 1);
}

bool InsertCharRun(std::span<char> text, char c, std::size_t pos, std::uint16_t count) {
  return InsertSubstring(text, std::string(count, c), pos);
}

// A position past the end appends. The text changes only when the result fits whole.
bool InsertSubstring(std::span<char> text, std::string_view insertion, std::size_t pos) {
  std::string s = Load(text);
  s.insert(std::min(pos, s.size()), insertion);
  return StoreWhole(text, s);
}

bool CopySubstring(std::span<char> dest, std::string_view source, std::size_t pos,
                   std::size_t count) {
  // A start past the end stores an empty text; a count past the end copies to the end.
  return Store(dest, pos >= source.size() ? std::string_view() : source.substr(pos, count));
}

void DeleteSubstring(std::span<char> text, std::size_t pos, std::size_t count) {
  std::string s = Load(text);
  // A start past the end leaves the text unchanged. A count past the end deletes to the end.
  if (pos >= s.size()) return;
  s.erase(pos, count);
  Store(text, s);
}

bool FindChar(std::string_view text, char c, std::size_t& pos) {
  const std::size_t p = text.find(c);
  if (p == std::string_view::npos) return false;
  pos = p;
  return true;
}

bool FindSubstring(std::string_view text, std::string_view pattern, std::size_t& pos) {
  // An empty pattern is reported as not found, not as a match at 0.
  if (pattern.empty()) return false;
  const std::size_t p = text.find(pattern);
  if (p == std::string_view::npos) return false;
  pos = p;
  return true;
}

// Accepts optional leading blanks, a sign, then decimal digits or '$' and hex digits. Any "0x"
// becomes "$" first, and trailing characters below 33 are dropped. On failure `value` is the index
// of the stopping character in that rewritten text. For "12x" that gives 2; for input of 256 or
// more characters it gives -1.
bool TextToLong(std::string_view text, std::int32_t& value) {
  if (text.size() >= 256) {
    value = -1;
    return false;
  }
  std::string s(text);
  if (const std::size_t x = s.find("0x"); x != std::string::npos) s.replace(x, 2, "$");
  while (!s.empty() && static_cast<unsigned char>(s.back()) < 33) s.pop_back();

  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  const bool hex = i < s.size() && s[i] == '$';
  if (hex) ++i;
  // A negative number may reach 2,147,483,648. The hex limit is the full 32 bits, so "$FFFFFFFF"
  // answers -1.
  const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
  std::uint64_t v = 0;
  const std::size_t firstDigit = i;
  for (; i < s.size(); ++i) {
    int d = -1;
    const char c = s[i];
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (d < 0) break;
    v = v * (hex ? 16 : 10) + static_cast<unsigned>(d);
    if (v > limit) break;
  }
  if (i < s.size() || i == firstDigit) {
    value = static_cast<std::int32_t>(i);  // position (from 1) of the bad character, minus one
    return false;
  }
  const auto magnitude = static_cast<std::uint32_t>(v);
  // "-2147483648" gives magnitude 2147483648; 0u minus it is the same bit pattern, which is
  // INT32_MIN.
  value = static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude);
  return true;
}

void TrimBlanksZ(std::span<char> text) {
  std::string s = Load(text);
  TrimBlanks(s);
  Store(text, s);
}

void TrimTrailingBelow33(std::span<char> text) {
  std::string s = Load(text);
  while (!s.empty() && static_cast<unsigned char>(s.back()) < 33) s.pop_back();
  Store(text, s);
}

void TrimTrailingZeros(std::span<char> text) {
  std::string s = Load(text);
  // For example, "1.500" becomes "1.5" and "2.000" becomes "2".
  if (s.empty()) return;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  TrimBlanks(s);
  Store(text, s);
}

// Strips mantissa zeros before 'E' and leading exponent zeros, keeping one digit. For example,
// "1.500E+007" becomes "1.5E+007", then "1.5E+7". "1.0E+000" becomes "1E+0".
void TrimExponentZeros(std::span<char> text) {
  std::string s = Load(text);
  std::size_t e = s.find('E');
  if (e == std::string::npos) return;
  std::size_t mantissaEnd = e;
  while (mantissaEnd > 0 && s[mantissaEnd - 1] == '0') --mantissaEnd;
  if (mantissaEnd > 0 && s[mantissaEnd - 1] == '.') --mantissaEnd;
  s.erase(mantissaEnd, e - mantissaEnd);
  e = mantissaEnd;
  std::size_t digits = e + 1;
  if (digits < s.size() && (s[digits] == '+' || s[digits] == '-')) ++digits;
  std::size_t zeros = digits;
  while (zeros + 1 < s.size() && s[zeros] == '0') ++zeros;
  s.erase(digits, zeros - digits);
  Store(text, s);
}

// Turns a text in the local decimal character into '.' form. For example, with ',' the text ",5"
// becomes "0.5", "-,5" becomes "-0.5" and "3," becomes "3". Blank or empty input gives "0".
// Answers false, leaving the buffer as it was, when the result does not fit.
bool FixRealText(std::span<char> text, char decimalChar) {
  std::string s = Load(text);
  TrimBlanks(s);
  if (s.empty()) s = "0";
  if (s.back() == decimalChar) {
    s.pop_back();
    TrimBlanks(s);
    if (s.empty()) s = "0";
  }
  // A decimal char in the first position becomes '.' too, so that "0" can stand before it.
  std::size_t point = s.find(decimalChar);
  if (point != std::string::npos) {
    s[point] = '.';
    if (point + 1 == s.size()) s += '0';
    if (point == 0) {
      s.insert(0, 1, '0');
      ++point;
    } else if (point == 1 && s[0] == '-') {
      s.insert(1, 1, '0');
      ++point;
    }
  } else {
    point = s.find('.');
  }
  // The search starts at 1, so an 'E' in the first position is not taken as an exponent.
  const std::size_t e = s.find('E', 1);
  if (e != std::string::npos) {
    // With no point before the exponent, ".00000" is put in front of it: "1E5" becomes
    // "1.00000E5". A mantissa with fewer than 12 decimals gets five more zeros.
    if (point == std::string::npos || point > e) {
      s.insert(e, 1, '.');
      point = e;
      s.insert(point + 1, "00000");
    } else if (e - point - 1 < 12) {
      s.insert(e, "00000");
    }
  }
  if (point != std::string::npos) {
    std::size_t after = point + 1;
    while (after < s.size() && s[after] == ' ') s.erase(after, 1);
    while (point > 0 && s[point - 1] == ' ') s.erase(--point, 1);
  }
  return StoreWhole(text, s);
}

// Case mapping goes through the platform code page, not the C locale.
char LowerChar(char c) {
  return static_cast<char>(platform::AnsiLower(static_cast<unsigned char>(c)));
}
char UpperChar(char c) {
  return static_cast<char>(platform::AnsiUpper(static_cast<unsigned char>(c)));
}

// Every byte gets the pattern length. Each pattern character except the last gets its distance
// from the end, later occurrences overwriting earlier ones. For "abab": 'a' 1, 'b' 2, all others
// 4.
bool MakeSkipTable(std::string_view pattern, SkipTable& table) {
  if (pattern.size() > 255) return false;
  const auto n = static_cast<std::uint8_t>(pattern.size());
  table.fill(n);
  for (std::size_t i = 0; i + 1 < pattern.size(); ++i)
    table[static_cast<unsigned char>(pattern[i])] = static_cast<std::uint8_t>(n - 1 - i);
  return true;
}

bool SkipSearch(std::string_view buffer, const SkipTable& table, std::string_view pattern,
                std::size_t& pos) {
  return SkipSearchWith(buffer, table, pattern, pos, false);
}

// The buffer is upper-cased while the pattern and table are used as given, so the match ignores
// case only for an upper-case pattern.
bool SkipSearchUpper(std::string_view buffer, const SkipTable& table, std::string_view pattern,
                     std::size_t& pos) {
  return SkipSearchWith(buffer, table, pattern, pos, true);
}

}  // namespace controls
