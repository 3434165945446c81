// Entry-field data types and number conversions (see field_types.h).
#include "controls/field_types.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "controls/str_util.h"
#include "platform/base/real48.h"

namespace controls {

namespace {

// Char limits default to a blank for both the low and the high limit.
constexpr uint8_t kBlank = ' ';
constexpr int32_t kLastDayNumber = 876581;
// The last second of a day, 24 * 60 * 60 - 1, is the default high Time limit.
constexpr int32_t kLastSecond = 86399;
constexpr int kBitsPerLong = 32;
constexpr int kOctalShift = 3;
// The top three bits: if any is set, the next octal digit would shift bits out of 32, so that text
// is refused.
constexpr uint32_t kOctalTopBits = 0xE0000000u;

// Only spaces are trimmed, at both ends.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool ParseBinary(std::string_view t, int32_t& value) {
  // At most 32 digits are accepted; "101" gives 5, and 32 ones give -1 once cast to int32.
  if (t.size() > kBitsPerLong) return false;
  uint32_t v = 0;
  for (char c : t) {
    if (c != '0' && c != '1') return false;
    v = (v << 1) | static_cast<uint32_t>(c - '0');
  }
  value = static_cast<int32_t>(v);
  return true;
}

bool ParseOctal(std::string_view t, int32_t& value) {
  uint32_t v = 0;
  for (char c : t) {
    // Octal text has no length limit, since leading zeros keep v at 0.
    if (c < '0' || c > '7') return false;
    if (v & kOctalTopBits) return false;
    v = (v << kOctalShift) | static_cast<uint32_t>(c - '0');
  }
  value = static_cast<int32_t>(v);
  return true;
}

bool ParseHex(std::string_view t, int32_t& value) {
  // An optional leading '$' is accepted; 1 to 8 hex digits must follow, so "$FFFFFFFF" gives -1.
  if (!t.empty() && t.front() == '$') t.remove_prefix(1);
  if (t.empty() || t.size() > 8) return false;
  uint32_t v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 16);
  if (ec != std::errc() || end != t.data() + t.size()) return false;
  value = static_cast<int32_t>(v);
  return true;
}

bool ParseDecimal(std::string_view t, int32_t& value) {
  // Decimal text starting with '$' is read as hex; a leading '+' is dropped.
  if (!t.empty() && t.front() == '$') return ParseHex(t, value);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  int64_t v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 10);
  if (ec != std::errc() || end != t.data() + t.size()) return false;
  // The value is parsed wide, then checked, so "2147483648" is refused instead of wrapping.
  if (v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

// The digits are fixed-width and zero-padded, and higher digits are dropped: Digits(255, 16, 8)
// gives "000000FF".
std::string Digits(uint32_t v, int base, int width) {
  std::string s(static_cast<size_t>(width), '0');
  for (int i = width - 1; i >= 0 && v != 0; --i) {
    s[static_cast<size_t>(i)] = "0123456789ABCDEF"[v % static_cast<uint32_t>(base)];
    v /= static_cast<uint32_t>(base);
  }
  return s;
}

}  // namespace

uint16_t DataSizeOf(uint8_t dataType, uint16_t maxLength) {
  switch (dataType) {
    // A String value is its length byte plus MaxLength characters.
    case fdString: return static_cast<uint16_t>(maxLength + 1);
    case fdChar: case fdBoolean: case fdYesNo: case fdByte: case fdShortInt: return 1;
    case fdWord: case fdSmallInt: return 2;
    case fdLongInt: case fdSingle: case fdDate: case fdTime: return 4;
    case fdReal: return 6;
    case fdExtended: return 10;
    default: return 8;  // Double, Comp
  }
}

TRadix RadixOfMask(std::string_view mask) {
  // The letters are checked in the order 'K', 'O', then 'b', so a mask with several of them takes
  // the first found.
  if (mask.find('K') != std::string_view::npos) return TRadix::Hex;
  if (mask.find('O') != std::string_view::npos) return TRadix::Octal;
  if (mask.find('b') != std::string_view::npos) return TRadix::Binary;
  return TRadix::Decimal;
}

bool TextToLongInt(std::string_view text, TRadix radix, int32_t& value) {
  std::string_view t = Trim(text);
  // Blank text is a valid zero in every radix.
  if (t.empty()) {
    value = 0;
    return true;
  }
  switch (radix) {
    case TRadix::Binary: return ParseBinary(t, value);
    case TRadix::Octal: return ParseOctal(t, value);
    case TRadix::Hex: return ParseHex(t, value);
    default: return ParseDecimal(t, value);
  }
}

std::string LongIntToText(int32_t value, TRadix radix, uint16_t valueSize) {
  const uint32_t v = static_cast<uint32_t>(value);
  const int bytes = valueSize >= 4 ? 4 : valueSize;
  auto cut = [&](std::string s, int perByte) {
    if (valueSize >= 4) return s;
    // Short types keep only the digits of their own bytes: -1 as a Byte in hex gives "FFFFFFFF"
    // cut to "FF". Decimal text ignores the size.
    return s.substr(s.size() - static_cast<size_t>(perByte * bytes));
  };
  switch (radix) {
    case TRadix::Hex: return cut(Digits(v, 16, 8), 2);
    case TRadix::Octal: return cut(Digits(v, 8, 12), 4);
    case TRadix::Binary: return cut(Digits(v, 2, 32), 8);
    default: return std::to_string(value);
  }
}

bool ParseFloat(std::string_view text, long double& value, bool emptyIsZero) {
  std::string_view t = Trim(text);
  if (t.empty()) {
    value = 0;
    // Blank text sets 0 and succeeds only when emptyIsZero is true.
    return emptyIsZero;
  }
  if (t.front() == '+') t.remove_prefix(1);
  // from_chars wants a digit or a point after the sign; "-.5" and ".5" are fine.
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // Trailing characters, infinities and NaN are refused.
  return ec == std::errc() && end == t.data() + t.size() && std::isfinite(value);
}

bool ParseDouble(std::string_view text, double& value, bool emptyIsZero) {
  long double v = 0;
  if (!ParseFloat(text, v, emptyIsZero)) return false;
  // Values beyond the largest double are refused instead of becoming infinity.
  if (std::fabs(v) > static_cast<long double>(std::numeric_limits<double>::max())) return false;
  value = static_cast<double>(v);
  return true;
}

std::string FormatFixed(long double value, int decimals) {
  // Fixed notation of a large long double can run to thousands of digits, so the buffer is large;
  // if it still fails, exponent form is used.
  char buf[6000];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return FormatExponent(value, decimals);
  std::string s(buf, end);
  // "-0" and "-0.00" lose their minus sign.
  if (s == "-0" || (s.size() > 2 && s.rfind("-0.", 0) == 0 && s.find_first_not_of("0.", 1) == std::string::npos))
    s.erase(0, 1);  // no sign on a zero
  return s;
}

std::string FormatExponent(long double value, int decimals) {
  char buf[128];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, decimals);
  if (ec != std::errc()) return "0";
  std::string s(buf, end);
  // Four exponent digits, upper-case 'E', as the stored number texts have them.
  size_t e = s.find('e');
  if (e == std::string::npos) return s;
  std::string mant = s.substr(0, e);
  char sign = s[e + 1];
  std::string exp = s.substr(e + 2);
  constexpr size_t kExponentDigits = 4;
  // The exponent is padded to four digits, so "1.5e+10" becomes "1.5E+0010".
  if (exp.size() < kExponentDigits) exp = std::string(kExponentDigits - exp.size(), '0') + exp;
  return mant + "E" + sign + exp;
}

TRangeCell IntRangeCell(int64_t v) {
  TRangeCell c{};
  // The value is stored little-endian in the first 8 bytes of the cell.
  WriteLE(std::span<uint8_t>(c.data(), 8), v);
  return c;
}

int64_t RangeCellInt(const TRangeCell& c) { return ReadLE(std::span<const uint8_t>(c.data(), 8), true); }

bool FloatRangeCell(uint8_t dataType, long double v, TRangeCell& out) {
  // The cell is zeroed first, so bytes past the stored form are zero, also when the function
  // fails.
  out.fill(0);
  if (!std::isfinite(v)) return false;
  if (dataType == fdReal) {
    platform::Real48Bytes r{};
    // Real is stored in its 6-byte form, which fails outside its range; every other float type
    // uses the 10-byte extended form.
    if (!platform::LongDoubleToReal48(v, r)) return false;
    std::memcpy(out.data(), r.data(), r.size());
    return true;
  }
  const platform::ExtendedBytes x = platform::LongDoubleToExtended(v);
  std::memcpy(out.data(), x.data(), x.size());
  return true;
}

// Reads back the form FloatRangeCell stored for the same type.
long double RangeCellFloat(uint8_t dataType, const TRangeCell& c) {
  if (dataType == fdReal) {
    platform::Real48Bytes r{};
    std::memcpy(r.data(), c.data(), r.size());
    return platform::Real48ToDouble(r);
  }
  platform::ExtendedBytes x{};
  std::memcpy(x.data(), c.data(), x.size());
  return platform::ExtendedToLongDouble(x);
}

int64_t IntTypeLow(uint8_t t) {
  switch (t) {
    case fdWord: case fdByte: return 0;
    case fdSmallInt: return INT16_MIN;
    case fdShortInt: return INT8_MIN;
    // LongInt and any other type fall to the 32-bit bounds.
    default: return INT32_MIN;
  }
}

int64_t IntTypeHigh(uint8_t t) {
  switch (t) {
    case fdWord: return UINT16_MAX;
    case fdByte: return UINT8_MAX;
    case fdSmallInt: return INT16_MAX;
    case fdShortInt: return INT8_MAX;
    default: return INT32_MAX;
  }
}

long double FloatTypeLimit(uint8_t t) {
  switch (t) {
    case fdReal: return 1.7e38L;
    case fdExtended: return 1.1e4932L;
    case fdDouble: return 1.7e308L;
    case fdSingle: return 3.4e38L;
    default: return 9.2e18L;  // Comp
  }
}

TRangeCell DefaultRangeLow(uint8_t t) {
  if (t == fdChar) return IntRangeCell(kBlank);
  if (IsIntegerType(t)) return IntRangeCell(IntTypeLow(t));
  if (IsFloatType(t)) {
    TRangeCell c{};
    FloatRangeCell(t, -FloatTypeLimit(t), c);
    return c;
  }
  // Date and Time limits start at 0.
  return IntRangeCell(0);  // Date, Time, and types without limits
}

TRangeCell DefaultRangeHigh(uint8_t t) {
  if (t == fdChar) return IntRangeCell(kBlank);
  if (IsIntegerType(t)) return IntRangeCell(IntTypeHigh(t));
  if (IsFloatType(t)) {
    TRangeCell c{};
    FloatRangeCell(t, FloatTypeLimit(t), c);
    return c;
  }
  if (t == fdDate) return IntRangeCell(kLastDayNumber);
  if (t == fdTime) return IntRangeCell(kLastSecond);
  return IntRangeCell(0);
}

int64_t ReadLE(std::span<const uint8_t> bytes, bool isSigned) {
  uint64_t v = 0;
  // The bytes are assembled from the last to the first, so byte 0 is the least significant.
  for (size_t i = bytes.size(); i-- > 0;) v = (v << 8) | bytes[i];
  const size_t bits = bytes.size() * 8;
  // Sign extension copies the top bit of the last byte: 00 80 reads as 32768 unsigned and -32768
  // signed.
  if (isSigned && bits < 64 && (v >> (bits - 1)) & 1) v |= ~uint64_t{0} << bits;
  return static_cast<int64_t>(v);
}

void WriteLE(std::span<uint8_t> bytes, int64_t v) {
  uint64_t u = static_cast<uint64_t>(v);
  // Only as many bytes as the span holds are written, so 300 into one byte gives 44.
  for (uint8_t& b : bytes) {
    b = static_cast<uint8_t>(u & 0xFF);
    u >>= 8;
  }
}

// MaxLength 0 is passed because integer sizes ignore it.
uint16_t IntTypeSize(uint8_t t) { return DataSizeOf(t, 0); }
bool IntTypeSigned(uint8_t t) { return t != fdWord && t != fdByte; }

}  // namespace controls

namespace controls {

long double ReadFloatValue(uint8_t t, std::span<const uint8_t> b) {
  switch (t) {
    case fdReal: {
      platform::Real48Bytes r{};
      std::memcpy(r.data(), b.data(), r.size());
      return platform::Real48ToDouble(r);
    }
    case fdExtended: {
      platform::ExtendedBytes x{};
      std::memcpy(x.data(), b.data(), x.size());
      return platform::ExtendedToLongDouble(x);
    }
    case fdDouble: {
      double d;
      std::memcpy(&d, b.data(), sizeof d);
      return d;
    }
    case fdSingle: {
      float f;
      std::memcpy(&f, b.data(), sizeof f);
      return f;
    }
    // Comp is read as an 8-byte signed integer.
    default: return static_cast<long double>(ReadLE(b.first(8), true));  // Comp
  }
}

bool WriteFloatValue(uint8_t t, long double v, std::span<uint8_t> b) {
  // A 0.01% margin lets values formatted from the type limit, which are slightly above it, still
  // be written.
  if (!std::isfinite(v) || std::fabs(v) > FloatTypeLimit(t) * 1.0001L) return false;
  switch (t) {
    case fdReal: {
      platform::Real48Bytes r{};
      if (!platform::LongDoubleToReal48(v, r)) return false;
      std::memcpy(b.data(), r.data(), r.size());
      return true;
    }
    case fdExtended: {
      const platform::ExtendedBytes x = platform::LongDoubleToExtended(v);
      std::memcpy(b.data(), x.data(), x.size());
      return true;
    }
    case fdDouble: {
      const double d = static_cast<double>(v);
      std::memcpy(b.data(), &d, sizeof d);
      return true;
    }
    case fdSingle: {
      const float f = static_cast<float>(v);
      // Casting to float can still overflow to infinity, which is checked again after the cast.
      if (!std::isfinite(f)) return false;
      std::memcpy(b.data(), &f, sizeof f);
      return true;
    }
    default:
      // Comp is rounded to the nearest integer.
      WriteLE(b.first(8), static_cast<int64_t>(std::llround(v)));
      return true;
  }
}

}  // namespace controls
