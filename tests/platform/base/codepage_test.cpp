/*
 * Tests the code-page conversions: CP1252 to UTF-8 and back for every byte, known characters and
 * the "?" given when a character has no form in the target, CP437 to and from CP1252 and Unicode,
 * and the CP1252 case tables and comparison.
 */
#include "platform/base/codepage.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Codepage, EveryCp1252ByteSurvivesUtf8RoundTrip) {
  std::string all;
  // All 256 byte values, NUL and the 0x80-0x9F range included, go through in one string, so any
  // byte lost or changed shows as an inequality.
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  std::string utf8 = Cp1252ToUtf8(all);
  EXPECT_TRUE(IsValidUtf8(utf8));
  EXPECT_EQ(Utf8ToCp1252(utf8), all);
}

TEST(Codepage, KnownCharacters) {
  EXPECT_EQ(Cp1252ToUtf8("caf\xE9 \x80"), "caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(Utf8ToCp1252("\xE2\x80\x9Cq\xE2\x80\x9D"), "\x93q\x94");
  EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");          // CJK has no 1252 form
  EXPECT_EQ(Utf8ToCp1252("\xE9t\xE9"), "\xE9t\xE9");     // not UTF-8: bytes kept
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));                  // overlong
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));              // surrogate
}

TEST(Codepage, Cp437AndCp1252) {
  // é ñ ü in 437 are 0x82 0xA4 0x81.
  EXPECT_EQ(Cp437ToCp1252("\x82\xA4\x81"), "\xE9\xF1\xFC");
  EXPECT_EQ(Cp1252ToCp437("saut\xE9 jalape\xF1o"), "saut\x82 jalape\xA4o");
  EXPECT_EQ(Cp1252ToCp437("\x80"), "?");  // euro sign has no 437 form
  // UnicodeToCp437 must undo Cp437ToUnicode for every byte, so the 437 table maps each byte to its
  // own code point.
  for (int c = 0; c < 256; ++c) {
    int back = UnicodeToCp437(Cp437ToUnicode(static_cast<unsigned char>(c)));
    EXPECT_EQ(back, c);
  }
  // Utf8ToCp437 returns whether every character had a 437 form and writes the result into out.
  std::string out;
  EXPECT_TRUE(Utf8ToCp437("\xC3\xA9", out));
  EXPECT_EQ(out, "\x82");
  EXPECT_FALSE(Utf8ToCp437("\xE2\x82\xAC", out));
}

TEST(Codepage, CaseTables) {
  EXPECT_EQ(AnsiUpperCase("cr\xE8me br\xFBl\xE9" "e \x9A\xFF"), "CR\xC8ME BR\xDBL\xC9" "E \x8A\x9F");
  EXPECT_EQ(AnsiLowerCase("\xC0\xD7\xDE"), "\xE0\xD7\xFE");  // multiplication sign stays
  EXPECT_EQ(AnsiUpper(0xDF), 0xDF);                          // sharp s has no capital
  EXPECT_TRUE(AnsiIsAlpha(0xDF));
  EXPECT_FALSE(AnsiIsAlpha(0xF7));
  EXPECT_FALSE(AnsiIsAlpha('1'));
  // AnsiCompareText ignores case, accented letters included, and a prefix sorts before the longer
  // text.
  EXPECT_EQ(AnsiCompareText("Cr\xE8me", "CR\xC8ME"), 0);
  EXPECT_LT(AnsiCompareText("apple", "Banana"), 0);
  EXPECT_GT(AnsiCompareText("abc", "ab"), 0);
}
