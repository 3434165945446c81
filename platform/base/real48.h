// Stored floating-point formats: the 6-byte real and the 10-byte extended value.
//
// 6-byte real (little-endian, 48 bits):
//   byte 0      exponent e, biased by 129; e = 0 means the value is zero
//   bytes 1..5  39-bit fraction f, least significant byte first, in bits 0..38
//   bit 47      sign (top bit of byte 5)
//   value = (-1)^sign * 2^(e-129) * (1 + f / 2^39)
// There are no infinities, NaNs or denormals; magnitudes run from 2^-128 to just under
// 2^127. Every 6-byte real is exactly a double.
//
// 10-byte extended (little-endian, the x87 80-bit format):
//   bytes 0..7  64-bit significand with an explicit integer bit (bit 63)
//   bytes 8..9  bits 0..14 exponent biased by 16383, bit 15 sign
//   exponent 0 holds zero and denormals (scale 2^-16382), 0x7FFF infinities and NaNs.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

using Real48Bytes = std::array<uint8_t, 6>;
using ExtendedBytes = std::array<uint8_t, 10>;

// Exact.
double Real48ToDouble(const Real48Bytes& r);
// Rounds to the nearest 6-byte real (ties to even). Results below 2^-128 become zero
// (negative zero keeps no sign). Fails, leaving `out` untouched, for NaN, infinities
// and magnitudes that round to 2^127 or more.
bool DoubleToReal48(double value, Real48Bytes& out);
// The same from an extended value, rounded once (no double rounding through a double).
bool LongDoubleToReal48(long double value, Real48Bytes& out);
// The largest magnitude a 6-byte real holds.
double Real48Max();

// Exact where long double is the 80-bit format (x86); elsewhere rounded.
long double ExtendedToLongDouble(const ExtendedBytes& x);
// Exact where long double is the 80-bit format; infinities and NaNs are kept.
ExtendedBytes LongDoubleToExtended(long double value);

}  // namespace platform
