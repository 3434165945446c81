/*
 * Checks the conversions between doubles or long doubles and the 6-byte Real48 and 10-byte
 * Extended layouts: exact encodings for chosen values, decode-then-encode round trips over random
 * patterns, rounding of values that fall between two stored ones, and the range limits. A
 * conversion into Real48 returns false and leaves the output untouched when the value cannot be
 * stored. Extended conversions have no failure result, and the random round trip adapts to how
 * wide the platform's long double is.
 */
#include "platform/base/real48.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>

namespace platform {
namespace {

TEST(Real48, KnownEncodings) {
  const struct {
    double value;
    Real48Bytes bytes;
  } cases[] = {
      {0.0, {0, 0, 0, 0, 0, 0}},
      {1.0, {0x81, 0, 0, 0, 0, 0}},
      {0.5, {0x80, 0, 0, 0, 0, 0}},
      {-2.5, {0x82, 0, 0, 0, 0, 0xA0}},
      {100.0, {0x87, 0, 0, 0, 0, 0x48}},
      {0.1, {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}},
  };
  for (const auto& c : cases) {
    Real48Bytes out{};
    ASSERT_TRUE(DoubleToReal48(c.value, out)) << c.value;
    EXPECT_EQ(out, c.bytes) << c.value;
    // 0.1 has no exact stored form, so decoding gives the stored fraction 879609302221 × 2^-43
    // rather than 0.1; every other value here decodes exactly.
    EXPECT_EQ(Real48ToDouble(c.bytes), c.value == 0.1 ? std::ldexp(879609302221.0, -43) : c.value);
  }
}

TEST(Real48, EveryStoredValueRoundTrips) {
  std::mt19937_64 random(48);
  for (int i = 0; i < 200000; ++i) {
    const uint64_t bits = random();
    Real48Bytes r;
    for (int b = 0; b < 6; ++b) r[b] = static_cast<uint8_t>(bits >> (8 * b));
    // A pattern with a zero first byte would come back as all zeros, so such draws are normalised
    // first; every other random pattern must survive decode then encode unchanged.
    if (r[0] == 0) r = {0, 0, 0, 0, 0, 0};  // the only zero we write
    Real48Bytes back{};
    ASSERT_TRUE(DoubleToReal48(Real48ToDouble(r), back));
    ASSERT_EQ(back, r);
  }
}

TEST(Real48, RoundingAndRange) {
  // 2^-39 is the gap between neighbouring stored values in [1, 2), so 1 + ulp/2 lies exactly
  // halfway between 1 and the next stored value.
  const double ulp = std::ldexp(1.0, -39);
  Real48Bytes r{};
  // Halfway cases go to the even fraction.
  ASSERT_TRUE(DoubleToReal48(1.0 + ulp / 2, r));
  EXPECT_EQ(Real48ToDouble(r), 1.0);
  ASSERT_TRUE(DoubleToReal48(1.0 + 3 * ulp / 2, r));
  EXPECT_EQ(Real48ToDouble(r), 1.0 + 2 * ulp);
  // From an extended value the rounding happens once: just above the halfway point rounds
  // up, although the nearest double is the halfway point itself.
  ASSERT_TRUE(LongDoubleToReal48(1.0L + ulp / 2 + std::ldexp(1.0L, -60), r));
  // With a 64-bit long double mantissa the extra 2^-60 survives and tips the value past halfway,
  // giving 1 + ulp; where long double is a double that bit is lost, the tie goes to even, and the
  // result is 1.0.
  EXPECT_EQ(Real48ToDouble(r), LDBL_MANT_DIG == 64 ? 1.0 + ulp : 1.0);
  // Rounding up into the next power of two.
  ASSERT_TRUE(DoubleToReal48(2.0 - ulp / 4, r));
  // 2 - ulp/4 lies nearer 2 than 2 - ulp, so rounding carries into the next exponent.
  EXPECT_EQ(Real48ToDouble(r), 2.0);

  ASSERT_TRUE(DoubleToReal48(Real48Max(), r));
  EXPECT_EQ(Real48ToDouble(r), Real48Max());
  ASSERT_TRUE(DoubleToReal48(-std::ldexp(1.0, -128), r));
  EXPECT_EQ(Real48ToDouble(r), -std::ldexp(1.0, -128));
  // 2^-140 is below the smallest stored magnitude, so it becomes zero and is not refused.
  ASSERT_TRUE(DoubleToReal48(std::ldexp(1.0, -140), r));
  EXPECT_EQ(r, (Real48Bytes{0, 0, 0, 0, 0, 0}));

  const Real48Bytes before = {1, 2, 3, 4, 5, 6};
  // Values too large, infinity and NaN are refused, and the output keeps its previous bytes.
  for (double bad : {std::ldexp(1.0, 127), -std::ldexp(1.0, 200), std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()}) {
    r = before;
    EXPECT_FALSE(DoubleToReal48(bad, r)) << bad;
    EXPECT_EQ(r, before);
  }
}

TEST(Extended, KnownEncodingsAndRoundTrip) {
  EXPECT_EQ(LongDoubleToExtended(1.0L), (ExtendedBytes{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}));
  EXPECT_EQ(LongDoubleToExtended(-2.0L), (ExtendedBytes{0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}));
  EXPECT_EQ(LongDoubleToExtended(0.0L), ExtendedBytes{});
  EXPECT_EQ(ExtendedToLongDouble({0, 0, 0, 0, 0, 0, 0, 0xC0, 0x00, 0x40}), 3.0L);
  EXPECT_TRUE(std::isinf(ExtendedToLongDouble(LongDoubleToExtended(-HUGE_VALL))));
  EXPECT_TRUE(std::isnan(ExtendedToLongDouble(LongDoubleToExtended(std::nanl("")))));

  std::mt19937_64 random(80);
  const bool native80 = LDBL_MANT_DIG == 64;
  for (int i = 0; i < 100000; ++i) {
    // Random mantissas use all the bits the platform's long double has: 64 bits with the low bit
    // forced on so that the last bit matters, or 53 bits (random() >> 11) when long double is a
    // double.
    const long double value = native80 ? std::ldexp(static_cast<long double>(random() | 1), static_cast<int>(random() % 32000) - 16000)
                                       : std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 2000) - 1000);
    ASSERT_EQ(ExtendedToLongDouble(LongDoubleToExtended(value)), value);
    ASSERT_EQ(ExtendedToLongDouble(LongDoubleToExtended(-value)), -value);
  }
  if (native80) {
    // 3 × 2^-16400 is below the smallest normal 80-bit value, so it checks that denormals round
    // trip too.
    const long double denormal = std::ldexp(3.0L, -16400);
    EXPECT_EQ(ExtendedToLongDouble(LongDoubleToExtended(denormal)), denormal);
  }
}

}  // namespace
}  // namespace platform
