/*
 * Tests the fixed-capacity ShortString and the string helpers beside it: truncating assignment,
 * the length-first stored image, unsigned byte comparison, caret field cutting, padding, trimming,
 * centring, integer parsing and formatting, and DelaySeconds. DelaySeconds runs once under a
 * FakeClock installed by ScopedClock, where the tick count shows the wait without actually
 * waiting, and once on the real clock.
 */
#include "storage/util/shortstring.h"

#include "platform/base/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>

using namespace storage;

// Assigning more than the capacity keeps the first five bytes. The image is a length byte followed
// by five data bytes. Shortening the string zeroes the bytes past the new end, so FromImage
// round-trips.
TEST(ShortString, AssignmentKeepsFirstBytesAndImageIsLengthFirst) {
  ShortString<5> s = "Apple pie";
  EXPECT_EQ(s.size(), 5u);
  EXPECT_EQ(s, "Apple");
  s = "ab";
  const auto image = s.Image();
  ASSERT_EQ(image.size(), 6u);
  EXPECT_EQ(image[0], 2);
  EXPECT_EQ(image[1], 'a');
  EXPECT_EQ(image[2], 'b');
  EXPECT_EQ(image[3], 0);  // the old "ple" does not linger in the stored form
  EXPECT_EQ(image[5], 0);
  EXPECT_EQ(ShortString<5>::FromImage(image), s);
  static_assert(sizeof(ShortString<15>) == ShortString<15>::kImageSize);
}

// A length byte of 200 over a capacity of 3 reads only the three data bytes.
TEST(ShortString, DamagedLengthByteReadsNoFurtherThanTheField) {
  std::array<unsigned char, 4> image = {200, 'x', 'y', 'z'};
  auto s = ShortString<3>::FromImage(image);
  EXPECT_EQ(s.view(), "xyz");
}

TEST(ShortString, ComparesBytesUnsigned) {
  ShortString<10> a = "abc", b = "abd", e = "\xE9";
  EXPECT_LT(a, b);
  EXPECT_GT(e, a);  // 0xE9 sorts after ASCII letters
  EXPECT_LT(ShortString<10>("ab"), a);
  EXPECT_EQ(std::string_view(a), "abc");
  EXPECT_EQ(a.str(), "abc");
  EXPECT_EQ(a, ShortString<3>("abc"));  // capacities may differ
  EXPECT_LT(ShortString<3>("abc"), b);
  // The contents differ, since ShortString<2> holds only "ab".
  EXPECT_NE(a, ShortString<2>("abc"));
}

// The text before the first '^' moves into field, and source keeps what follows the caret. Without
// a '^' the whole text goes to field and source becomes empty.
TEST(ShortStringHelpers, CutCaretField) {
  struct Case { std::string source, field, rest; } cases[] = {
      {"Flour^2 cups^sifted", "Flour", "2 cups^sifted"},
      {"Salt", "Salt", ""},
      {"^x", "", "x"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    std::string source = c.source, field = "old";
    CutCaretField(source, 255, field);
    EXPECT_EQ(field, c.field) << c.source;
    EXPECT_EQ(source, c.rest) << c.source;
  }
  std::string source = "a^123456", field;
  // The rest is then cut to the limit of 4, so 123456 becomes 1234.
  CutCaretField(source, 4, field);
  EXPECT_EQ(source, "1234");

  ShortString<5> src = "ab^cdef";  // holds "ab^cd"
  ShortString<1> fld;
  // The field holds one byte, so "ab" is cut to "a" while the rest "cd" is kept.
  CutCaretField(src, fld);
  EXPECT_EQ(fld, "a");
  EXPECT_EQ(src, "cd");
}

TEST(ShortStringHelpers, PaddingTrimmingCentring) {
  EXPECT_EQ(PadRightTo("Apple pie", 5), "Apple");
  EXPECT_EQ(PadRightTo("Pie", 5), "Pie  ");
  EXPECT_EQ(PadLeftTo("12", 4), "  12");
  EXPECT_EQ(PadLeftTo("12345", 4), "1234");
  // The width is capped at 255, and a negative width gives an empty string.
  EXPECT_EQ(PadRightTo("x", 1000).size(), 255u);
  EXPECT_EQ(PadRightTo("x", -3), "");
  EXPECT_EQ(PadCh("ab", '*', 5), "ab***");
  // PadCh only pads and never cuts.
  EXPECT_EQ(PadCh("abcdef", '*', 5), "abcdef");
  // TrimBlanks drops tabs, control bytes, blanks and line ends at both ends. TrimLeadBlanks drops
  // only leading spaces and keeps the tab.
  EXPECT_EQ(TrimBlanks("\t\x01 a b \r\n"), "a b");
  EXPECT_EQ(TrimLeadBlanks("  \tx "), "\tx ");
  EXPECT_EQ(CenterStr("ab", 6), "  ab  ");
  // When the spare space is odd, the extra blank goes on the left: 6 - 3 leaves 3, split as two
  // left and one right.
  EXPECT_EQ(CenterStr("abc", 6), "  abc ");
  EXPECT_EQ(CenterCh("abcdef", 6, '*'), "abcdef");
  EXPECT_EQ(CenterCh("a", 4, '-'), "--a-");
}

// Parsing skips leading blanks only, takes an optional sign, reads hex after '$', and stops at the
// first character that is not a digit. On overflow it stops before the offending digit, so
// 2147483648 gives 214748364 and $FFFFFFFF gives 0x0FFFFFFF.
TEST(ShortStringHelpers, StrToInteger) {
  struct Case { const char* text; std::int32_t value; } cases[] = {
      {"  42", 42},       {"$1F", 31},      {"$1f", 31},  {"-7", -7},     {"+8", 8},
      {"12kg", 12},       {"-3x", -3},      {"-$10", -16}, {"", 0},       {"-", 0},
      {"x12", 0},         {"\t5", 0},       // only blanks are skipped
      {"2147483647", INT_MAX},              {"-2147483648", INT_MIN},
      {"2147483648", 214748364},            // stops before the digit that overflows
      {"-21474836490", -2147483649LL / 10}, {"$FFFFFFFF", 0x0FFFFFFF},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToInteger(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(IntegerToStr(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(IntegerToStr(0), "0");
}

TEST(ShortStringHelpers, DelaySecondsSleepsOnTheMonotonicTicks) {
  // Just before midnight: the wait runs on ticks, so midnight does not cut it short.
  platform::FakeClock fake(1000, 86399, 0xFFFFF000u);  // ticks wrap during the wait
  platform::ScopedClock use(fake);
  // Zero and negative waits leave the ticks unchanged.
  DelaySeconds(0);
  DelaySeconds(-5);
  EXPECT_EQ(fake.TickCount(), 0xFFFFF000u);
  DelaySeconds(3);
  // Each second advances the fake ticks by exactly 1000. The expected sums wrap as unsigned, just
  // as the ticks do in the 200-second wait.
  EXPECT_EQ(fake.TickCount(), 0xFFFFF000u + 3000u);
  DelaySeconds(200);  // longer than one sleep
  EXPECT_EQ(fake.TickCount(), 0xFFFFF000u + 203000u);
}

// Runs on the real clock, so the test takes at least a second.
TEST(ShortStringHelpers, DelaySecondsOnTheSystemClockSleeps) {
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  DelaySeconds(1);
  const auto waited = clock::now() - start;
  EXPECT_GE(waited, std::chrono::seconds(1));
  EXPECT_LT(waited, std::chrono::seconds(10));  // generous: the machine may be busy
}
