/*
 * Tests the fixed-capacity string helpers that write into std::span<char> buffers: number-to-text
 * producers, in-place insert and delete, trimming, real-number text normalising, integer parsing,
 * character case and a skip-table substring search. Most tests write into a Guarded buffer whose
 * bytes past the span are preset to 'G', so guardIntact shows nothing was written beyond the
 * capacity handed over. Helpers that return bool give false when the result does not fit. The
 * tests then check whether the text was truncated to the capacity or left unchanged.
 */
#include "controls/str_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

using namespace controls;

namespace {

// A buffer with guard bytes after its capacity, to see that nothing writes past it.
template <std::size_t N>
struct Guarded {
  // N usable bytes followed by eight guard bytes.
  char bytes[N + 8];
  Guarded(const char* text = "") {
    std::memset(bytes, 'G', sizeof bytes);
    // The start text is cut to N-1 bytes so its terminator still lies inside the capacity; with
    // N=5 at most four characters are kept.
    const std::size_t n = std::min(std::strlen(text), N - 1);
    std::memcpy(bytes, text, n);
    bytes[n] = '\0';
  }
  // The span covers only the first N bytes, so the guard bytes stay outside what a helper is
  // given.
  std::span<char> buf() { return std::span<char>(bytes, N); }
  // strnlen bounds the read at N, so an unterminated buffer still produces a string.
  std::string str() const { return std::string(bytes, strnlen(bytes, N)); }
  bool guardIntact() const { return std::string(bytes + N, 8) == std::string(8, 'G'); }
};

}  // namespace

TEST(StrUtil, NumberTexts) {
  Guarded<40> b;
  EXPECT_TRUE(HexLongToText(b.buf(), 0x1F3E));
  EXPECT_EQ(b.str(), "00001F3E");
  EXPECT_TRUE(OctalToText(b.buf(), 8));
  // Octal output is padded to twelve digits: 8 becomes "10" with ten leading zeros, and 0xFFFFFFFF
  // needs eleven digits plus one leading zero.
  EXPECT_EQ(b.str(), "000000000010");
  EXPECT_TRUE(OctalToText(b.buf(), 0xFFFFFFFF));
  EXPECT_EQ(b.str(), "037777777777");
  EXPECT_TRUE(HexWordToText(b.buf(), 0xBEEF));
  EXPECT_EQ(b.str(), "BEEF");
  EXPECT_TRUE(BinaryToText(b.buf(), 0x80000001));
  EXPECT_EQ(b.str(), "10000000000000000000000000000001");
  EXPECT_TRUE(b.guardIntact());
}

TEST(StrUtil, ProducersNeverWritePastTheCapacity) {
  Guarded<5> b;
  // A capacity of 5 holds four characters and the terminator; the 32 binary digits of 5 do not
  // fit, so only the leading "0000" remains.
  EXPECT_FALSE(BinaryToText(b.buf(), 5));
  EXPECT_EQ(b.str(), "0000");
  EXPECT_FALSE(HexLongToText(b.buf(), 0xABCDEF12));
  EXPECT_EQ(b.str(), "ABCD");
  EXPECT_FALSE(FillCharStrZ(b.buf(), '*', 100));
  EXPECT_EQ(b.str(), "****");
  // With tab stops every 8, "a\tb" would be "a", seven spaces and "b"; only the first four
  // characters fit.
  EXPECT_FALSE(ExpandTabsZ(b.buf(), "a\tb", 8));
  EXPECT_EQ(b.str(), "a   ");
  // Six characters from index 1 would be "bcdefg"; only "bcde" fits.
  EXPECT_FALSE(CopySubstring(b.buf(), "abcdefgh", 1, 6));
  EXPECT_EQ(b.str(), "bcde");
  EXPECT_TRUE(b.guardIntact());
  // A zero-length span has no room even for the terminator, so the fill fails.
  EXPECT_FALSE(FillCharStrZ(std::span<char>(), 'x', 1));
}

TEST(StrUtil, InsertionsThatDoNotFitLeaveTheTextAlone) {
  Guarded<6> b("abcd");
  EXPECT_TRUE(InsertCharAt(b.buf(), 'X', 1));
  EXPECT_EQ(b.str(), "aXbcd");
  // "aXbcd" plus its terminator already fills all six bytes, so any further insertion fails and
  // the text stays as it was.
  EXPECT_FALSE(InsertCharAt(b.buf(), 'Y', 0));
  EXPECT_FALSE(InsertCharRun(b.buf(), '-', 2, 60000));
  EXPECT_FALSE(InsertSubstring(b.buf(), "zz", 99));
  EXPECT_EQ(b.str(), "aXbcd");
  EXPECT_TRUE(b.guardIntact());
  Guarded<4> r("-.5");
  EXPECT_FALSE(FixRealText(r.buf(), '.'));  // "-0.5" needs five bytes
  EXPECT_EQ(r.str(), "-.5");
  EXPECT_TRUE(r.guardIntact());
}

TEST(StrUtil, EditingInPlace) {
  Guarded<32> b("abcdef");
  DeleteCharAt(b.buf(), 2);
  EXPECT_EQ(b.str(), "abdef");
  // An index past the end deletes nothing.
  DeleteCharAt(b.buf(), 10);
  EXPECT_EQ(b.str(), "abdef");
  EXPECT_TRUE(InsertCharAt(b.buf(), 'c', 2));
  // Inserting at a position past the end appends the character.
  EXPECT_TRUE(InsertCharAt(b.buf(), '!', 99));
  EXPECT_EQ(b.str(), "abcdef!");
  EXPECT_TRUE(InsertCharRun(b.buf(), '.', 0, 3));
  EXPECT_EQ(b.str(), "...abcdef!");
  DeleteSubstring(b.buf(), 0, 3);
  // A count that runs past the end is cut at the end, so only "ef!" goes and "abcd" remains.
  DeleteSubstring(b.buf(), 4, 50);
  EXPECT_EQ(b.str(), "abcd");
  EXPECT_TRUE(InsertSubstring(b.buf(), "XY", 2));
  EXPECT_EQ(b.str(), "abXYcd");
  // A start equal to the source length copies nothing and still succeeds.
  EXPECT_TRUE(CopySubstring(b.buf(), "hello", 5, 3));
  EXPECT_EQ(b.str(), "");
  EXPECT_TRUE(ExpandTabsZ(b.buf(), "ab\t", 4));
  EXPECT_EQ(b.str(), "ab  ");
  // With stops every 3, the leading tab gives three spaces, 'x' sits at column 3, and the next tab
  // pads column 4 to 6 with two spaces.
  EXPECT_TRUE(ExpandTabsZ(b.buf(), "\tx\ty", 3));
  EXPECT_EQ(b.str(), "   x  y");
  // A tab width of 0 yields empty text while still reporting success.
  EXPECT_TRUE(ExpandTabsZ(b.buf(), "a\tb", 0));
  EXPECT_EQ(b.str(), "");

  std::size_t pos = 99;
  EXPECT_TRUE(FindChar("recipe", 'c', pos));
  EXPECT_EQ(pos, 2u);
  EXPECT_FALSE(FindChar("recipe", 'z', pos));
  // The match reported is "cups" at 9, not the "cup" at 2 that lacks the final 's'.
  EXPECT_TRUE(FindSubstring("a cup of cups", "cups", pos));
  EXPECT_EQ(pos, 9u);
  // An empty pattern is never found, and matching is case-sensitive, so "C" is not found in "abc".
  EXPECT_FALSE(FindSubstring("abc", "", pos));
  EXPECT_FALSE(FindSubstring("abc", "C", pos));
}

TEST(StrUtil, Trimming) {
  // TrimBlanksZ strips only spaces, not tabs. TrimTrailingZeros drops zeros after the point, the
  // bare point and leading blanks. TrimExponentZeros trims the mantissa's trailing zeros and the
  // exponent's leading zeros down to one digit, and leaves text without an 'E' alone.
  struct Case { const char* in; void (*op)(std::span<char>); const char* out; } cases[] = {
      {"  a b  ", TrimBlanksZ, "a b"},
      {"\tx\t", TrimBlanksZ, "\tx\t"},
      {"x \t\r\n", TrimTrailingBelow33, "x"},
      {"12.500", TrimTrailingZeros, "12.5"},
      {" 12.000", TrimTrailingZeros, "12"},
      {"", TrimTrailingZeros, ""},
      {"1.2300E+005", TrimExponentZeros, "1.23E+5"},
      {"5.000E-010", TrimExponentZeros, "5E-10"},
      {"1.5E+000", TrimExponentZeros, "1.5E+0"},
      {"1.50", TrimExponentZeros, "1.50"},
  };
  for (const auto& c : cases) {
    Guarded<32> b(c.in);
    c.op(b.buf());
    EXPECT_EQ(b.str(), c.out) << '"' << c.in << '"';
  }
}

TEST(StrUtil, FixRealText) {
  // Blanks are removed anywhere, the given decimal character becomes '.', a trailing bare
  // separator is dropped, a missing leading digit becomes "0", and empty or blank text becomes
  // "0". With an exponent, a short mantissa is padded with zeros, while a long one is kept.
  struct Case { const char* in; char dec; const char* out; } cases[] = {
      {" 12, ", ',', "12"},      {"1,5", ',', "1.5"},  {".5", '.', "0.5"},
      {"-.5", '.', "-0.5"},      {"", '.', "0"},       {"   ", ',', "0"},
      {",25", ',', "0.25"},      {"3 . 25", '.', "3.25"},
      {"1E5", '.', "1.00000E5"}, {"1.5E5", '.', "1.500000E5"},
      {"1.234567890123E5", '.', "1.234567890123E5"},
  };
  for (const auto& c : cases) {
    Guarded<32> b(c.in);
    EXPECT_TRUE(FixRealText(b.buf(), c.dec)) << '"' << c.in << '"';
    EXPECT_EQ(b.str(), c.out) << '"' << c.in << '"';
  }
}

TEST(StrUtil, TextToLong) {
  // Hex is accepted with "0x" or "$", and "$FFFFFFFF" wraps to -1. On failure the value receives
  // the zero-based index where parsing stopped: 2 for "12a4", 9 for the overflowing last digit of
  // "2147483648", 1 past the lone "-", and -1 for the 256-character text.
  struct Case { std::string text; bool ok; std::int32_t value; } cases[] = {
      {"0x1F", true, 31},         {"$ff", true, 255},        {"  -42 \r\n", true, -42},
      {"123", true, 123},         {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},              {"$FFFFFFFF", true, -1},
      {"12a4", false, 2},         {"abc", false, 0},         {"", false, 0},
      {"-", false, 1},            {"2147483648", false, 9},  {"$100000000", false, 9},
      {std::string(256, '1'), false, -1},
  };
  for (const auto& c : cases) {
    // The value is preset, so every row proves it is overwritten on success and on failure.
    std::int32_t v = 12345;
    EXPECT_EQ(TextToLong(c.text, v), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(v, c.value) << '"' << c.text << '"';
  }
}

TEST(StrUtil, CharCaseIsCp1252) {
  EXPECT_EQ(UpperChar('a'), 'A');
  // Bytes above 127 are case-mapped too, not only ASCII letters; digits are unchanged.
  EXPECT_EQ(UpperChar('\xE9'), '\xC9');
  EXPECT_EQ(LowerChar('\xC0'), '\xE0');
  EXPECT_EQ(UpperChar('1'), '1');
}

TEST(StrUtil, SkipTableAndSearch) {
  SkipTable t;
  ASSERT_TRUE(MakeSkipTable("abca", t));
  // For "abca" (length 4) each byte maps to its distance from its last position before the final
  // one to the end: 'a' at 0 gives 3, 'b' gives 2, 'c' gives 1. Bytes not in the pattern get the
  // full length 4.
  EXPECT_EQ(t['a'], 3);
  EXPECT_EQ(t['b'], 2);
  EXPECT_EQ(t['c'], 1);
  EXPECT_EQ(t['z'], 4);

  std::size_t pos = 99;
  ASSERT_TRUE(MakeSkipTable("ca", t));
  EXPECT_TRUE(SkipSearch("abcab", t, "ca", pos));
  EXPECT_EQ(pos, 2u);

  // Against a plain search on every window of a text with repeats.
  const std::string text = "the batter, the butter and the better bitter batter";
  for (std::string pat : {"batter", "tter", "t", "the b", "bitter batter", "xyz", "r"}) {
    ASSERT_TRUE(MakeSkipTable(pat, t));
    const bool found = SkipSearch(text, t, pat, pos);
    // Each pattern is checked against std::string::find for both presence and the position of the
    // first occurrence.
    EXPECT_EQ(found, text.find(pat) != std::string::npos) << pat;
    if (found) {
      EXPECT_EQ(pos, text.find(pat)) << pat;
    }
  }
  ASSERT_TRUE(MakeSkipTable("BUTTER", t));
  // SkipSearchUpper compares the text upper-cased against an upper-case pattern, so lowercase
  // "butter" in the text is found.
  EXPECT_TRUE(SkipSearchUpper(text, t, "BUTTER", pos));
  EXPECT_EQ(pos, text.find("butter"));
  EXPECT_TRUE(SkipSearchUpper("cr\xE8me br\xFBl\xE9", t, "BUTTER", pos) == false);
  ASSERT_TRUE(MakeSkipTable("CR\xC8ME", t));
  // Upper-casing also covers high bytes, so the accented pattern matches at index 4.
  EXPECT_TRUE(SkipSearchUpper("une cr\xE8me", t, "CR\xC8ME", pos));
  EXPECT_EQ(pos, 4u);
  // An empty text or an empty pattern is never found.
  EXPECT_FALSE(SkipSearch("", t, "ab", pos));
  EXPECT_FALSE(SkipSearch("abc", t, "", pos));
}

TEST(StrUtil, PatternsLongerThan255AreRefusedNotMismatched) {
  // 257 bytes: taken modulo 256 it would look like the one-byte pattern "x".
  const std::string pattern = std::string(256, 'y') + "x";
  const std::string buffer = "x" + std::string(300, 'y');
  // The zero-initialised table is left as is when MakeSkipTable refuses the pattern.
  SkipTable t{};
  EXPECT_FALSE(MakeSkipTable(pattern, t));
  std::size_t pos = 0;
  EXPECT_FALSE(SkipSearch(buffer, t, pattern, pos));
  // Even a buffer that does contain the refused pattern reports no match.
  EXPECT_FALSE(SkipSearch(buffer + pattern, t, pattern, pos));
  EXPECT_FALSE(SkipSearchUpper(buffer, t, pattern, pos));
  // A zeroed table (not made for the pattern) does not hang the search.
  EXPECT_FALSE(SkipSearch("abcabc", t, "cx", pos));
}
