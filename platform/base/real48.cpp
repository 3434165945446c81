/*
 * Converts between the stored 6-byte real and 10-byte extended layouts described in real48.h and
 * the native double and long double types. Values are built or taken apart through frexp and ldexp
 * on integer significands, so no byte reinterpretation of native floats is needed. Conversions to
 * the 6-byte form round once, to 40 significant bits.
 */
#include "platform/base/real48.h"

#include <cmath>

namespace platform {
namespace {

constexpr int kRealBias = 129;
constexpr int kRealFractionBits = 39;
constexpr int kExtendedBias = 16383;

// Byte 0 is least significant: the bytes {0x01, 0x02} load as 0x0201.
uint64_t LoadLittle(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

void StoreLittle(uint64_t v, uint8_t* p, int n) {
  for (int i = 0; i < n; ++i, v >>= 8) p[i] = static_cast<uint8_t>(v);
}

}  // namespace

double Real48ToDouble(const Real48Bytes& r) {
  // An exponent byte of 0 means zero whatever the other bytes hold, sign included.
  if (r[0] == 0) return 0.0;
  const uint64_t bits = LoadLittle(r.data() + 1, 5);
  const uint64_t fraction = bits & ((uint64_t{1} << kRealFractionBits) - 1);
  const bool negative = (bits >> kRealFractionBits) & 1;
  const uint64_t significand = fraction | (uint64_t{1} << kRealFractionBits);  // 40 bits, exact in a double
  // The bytes {0x81, 0, 0, 0, 0, 0} give e = 129 and a significand of 2^39, scaled by
  // 2^(129-129-39), which is 1.0.
  const double magnitude = std::ldexp(static_cast<double>(significand), r[0] - kRealBias - kRealFractionBits);
  return negative ? -magnitude : magnitude;
}

double Real48Max() {
  // A 40-bit significand of all ones scaled by 2^87 is (2^40-1)*2^87, just under 2^127.
  return std::ldexp(static_cast<double>((uint64_t{1} << (kRealFractionBits + 1)) - 1), 255 - kRealBias - kRealFractionBits);
}

bool LongDoubleToReal48(long double value, Real48Bytes& out) {
  if (!std::isfinite(value)) return false;
  if (value == 0) {
    out.fill(0);
    return true;
  }
  const bool negative = std::signbit(value);
  int exp2 = 0;
  const long double frac = std::frexp(std::fabs(value), &exp2);  // value = frac * 2^exp2, frac in [0.5, 1)
  // 40 significant bits, rounded to nearest even (the default rounding mode).
  long double whole = std::nearbyint(std::ldexp(frac, kRealFractionBits + 1));
  // A value of 1.0 gives frac 0.5 and exp2 1, so the exponent is 129, matching the layout's bias.
  int exponent = exp2 - 1 + kRealBias;
  if (whole >= std::ldexp(1.0L, kRealFractionBits + 1)) {  // rounded up to the next power of two
    whole /= 2;
    ++exponent;
  }
  // Both the failure and the zero result return before `out` is written, and the zero result
  // clears all six bytes, so a negative zero or a tiny negative value loses its sign.
  if (exponent > 255) return false;
  if (exponent < 1) {
    out.fill(0);
    return true;
  }
  // The mask drops the implicit bit 2^39, which the layout does not store.
  uint64_t bits = static_cast<uint64_t>(whole) & ((uint64_t{1} << kRealFractionBits) - 1);
  if (negative) bits |= uint64_t{1} << kRealFractionBits;
  out[0] = static_cast<uint8_t>(exponent);
  StoreLittle(bits, out.data() + 1, 5);
  return true;
}

// Widening a double to long double is exact, so the value is still rounded only once.
bool DoubleToReal48(double value, Real48Bytes& out) { return LongDoubleToReal48(value, out); }

long double ExtendedToLongDouble(const ExtendedBytes& x) {
  const uint64_t significand = LoadLittle(x.data(), 8);
  const unsigned top = static_cast<unsigned>(LoadLittle(x.data() + 8, 2));
  const bool negative = top & 0x8000;
  const int exponent = static_cast<int>(top & 0x7FFF);
  long double magnitude;
  if (exponent == 0x7FFF) {
    // The integer bit is shifted out: a zero fraction means infinity, and anything else means NaN.
    magnitude = (significand << 1) == 0 ? HUGE_VALL : std::nanl("");
  } else {
    // Exponent 0 uses the scale of exponent 1 (2^-16382). 1.0 is stored as significand 2^63 with
    // exponent 16383, which gives 2^63*2^-63 = 1.
    const int scale = (exponent == 0 ? 1 : exponent) - kExtendedBias - 63;
    magnitude = std::ldexp(static_cast<long double>(significand), scale);
  }
  return negative ? -magnitude : magnitude;
}

ExtendedBytes LongDoubleToExtended(long double value) {
  ExtendedBytes out{};
  unsigned top = std::signbit(value) ? 0x8000 : 0;
  uint64_t significand = 0;
  if (std::isnan(value)) {
    top |= 0x7FFF;
    // The NaN's payload is not kept; bit 63 (the integer bit) and bit 62 are set.
    significand = uint64_t{3} << 62;  // quiet NaN
  } else if (std::isinf(value)) {
    top |= 0x7FFF;
    significand = uint64_t{1} << 63;
  } else if (value != 0) {
    int exp2 = 0;
    const long double frac = std::frexp(std::fabs(value), &exp2);  // [0.5, 1)
    int exponent = exp2 - 1 + kExtendedBias;
    // frac*2^64 lies in [2^63, 2^64), so bit 63 holds the integer bit.
    int shift = 64;
    // An exponent of 0 gives a shift of 63, and each step lower removes one more bit. The
    // conversion to uint64_t truncates, and a shift of 0 or less gives zero.
    if (exponent < 1) {  // denormal: scale fixed at 2^-16382
      shift += exponent - 1;
      exponent = 0;
    }
    significand = shift > 0 ? static_cast<uint64_t>(std::ldexp(frac, shift)) : 0;
    top |= static_cast<unsigned>(exponent);
  }
  StoreLittle(significand, out.data(), 8);
  StoreLittle(top, out.data() + 8, 2);
  return out;
}

}  // namespace platform
