// Formatting codes: reading, applying, building and measuring code blocks.
#include <gtest/gtest.h>

#include "reports/text_codes.h"
#include "tests/reports/report_test_support.h"

namespace reports {
namespace {

// Wraps the codes in kCodeStart ... kCodeEnd and turns each '|' into kCodeNext, so "B1|I1" becomes
// one block that holds two codes.
std::string Block(const std::string& codes) {
  std::string s = codes;
  for (char& c : s)
    if (c == '|') c = kCodeNext;
  return std::string(1, kCodeStart) + s + kCodeEnd;
}

// Each NextCode call returns the code letter, puts the rest into value with character 3 dropped,
// and advances pos. Past the last code it returns a space.
TEST(TextCodes, NextCodeWalksABlockAndIgnoresCharacter3) {
  std::string block = Block("NTimes\x03 New|Z12|B1");
  std::size_t pos = 0;
  std::string value;
  EXPECT_EQ(NextCode(block, pos, value), 'N');
  EXPECT_EQ(value, "Times New");
  EXPECT_EQ(NextCode(block, pos, value), 'Z');
  EXPECT_EQ(value, "12");
  EXPECT_EQ(NextCode(block, pos, value), 'B');
  EXPECT_EQ(value, "1");
  EXPECT_EQ(pos, block.size() - 1);  // on the closing 4
  EXPECT_EQ(NextCode(block, pos, value), ' ');
}

// Each case applies its codes to a default format. Later codes override earlier ones: superscript
// and subscript cancel each other, "R" resets everything, and letters that are not codes are
// ignored.
TEST(TextCodes, EachCodeChangesItsAttribute) {
  struct Case {
    std::string codes;
    std::function<bool(const TRunFormat&)> check;
  } cases[] = {
      {"NCourier New", [](const TRunFormat& f) { return f.Name == "Courier New"; }},
      {"Z14.5", [](const TRunFormat& f) { return f.Size == 14.5; }},
      // A size that is not a positive number leaves the size as it was.
      {"Z14|Znan|Zinf|Z-5|Z0|Zbig|Z", [](const TRunFormat& f) { return f.Size == 14; }},
      {"B1|I1|U1|K1", [](const TRunFormat& f) { return f.Bold && f.Italic && f.Underline && f.StrikeOut; }},
      {"B1|B0", [](const TRunFormat& f) { return !f.Bold; }},
      {"Byes", [](const TRunFormat& f) { return !f.Bold; }},  // only "1" is on
      {"S1|P1", [](const TRunFormat& f) { return f.Superscript && !f.Subscript; }},
      {"P1|S1", [](const TRunFormat& f) { return f.Subscript && !f.Superscript; }},
      {"C255", [](const TRunFormat& f) { return f.Color == 255; }},
      {"HF", [](const TRunFormat& f) { return f.Pitch == cpFixed; }},
      {"JC", [](const TRunFormat& f) { return f.Justify == pjCenter; }},
      {"JB", [](const TRunFormat& f) { return f.Justify == pjBlock; }},
      {"NTimes|Z20|B1|R", [](const TRunFormat& f) { return f == TRunFormat{}; }},
      {"NTimes|Z20|B1|I1|C9|JR|r",
       [](const TRunFormat& f) {
         // Lowercase "r" resets bold, italic and colour but keeps name, size and justification.
         return f.Name == "Times" && f.Size == 20 && !f.Bold && !f.Italic && f.Color == 0 && f.Justify == pjRight;
       }},
      {"Xjunk|Q1", [](const TRunFormat& f) { return f == TRunFormat{}; }},  // unknown letters
  };
  for (const auto& c : cases) {
    TRunFormat f;
    ApplyCodesToRecord(f, Block(c.codes));
    EXPECT_TRUE(c.check(f)) << c.codes;
  }
}

// ResetCodes must rebuild the target from any starting format, so italic, strike-out, subscript
// and size 30 all have to be undone. A format compared with itself needs no codes, and a default
// format resets with just "R".
TEST(TextCodes, ResetCodesRebuildTheFormatFromAnyOther) {
  TRunFormat target;
  target.SetName("Times New Roman");
  target.Size = 13.5;
  target.Bold = target.Underline = target.Superscript = true;
  target.Color = 0x0000FF;
  target.Justify = pjBlock;
  TRunFormat other;
  other.Italic = other.StrikeOut = other.Subscript = true;
  other.Size = 30;
  ApplyCodesToRecord(other, ResetCodes(target));
  EXPECT_EQ(other, target);
  EXPECT_EQ(FontCodes(target, target), "");
  TRunFormat plain;
  EXPECT_EQ(ResetCodes(plain), Block("R"));
}

// JustifyOf returns the first J code. An R before any J makes left the default, and with no J at
// all the passed default comes back.
TEST(TextCodes, JustifyOfTakesTheFirstJAndAResetMakesTheDefaultLeft) {
  EXPECT_EQ(JustifyOf(Block("B1|JC|JR"), pjRight), pjCenter);
  EXPECT_EQ(JustifyOf(Block("B1"), pjRight), pjRight);
  EXPECT_EQ(JustifyOf(Block("R|B1"), pjRight), pjLeft);
}

// The code blocks count as zero length: "ab", "cd" and "e" give 5. SplitCoded yields text and code
// pieces in turn: ab, a code piece, cd, a code piece, e.
TEST(TextCodes, CodedLengthAndSplittingLeaveTheCodesOut) {
  std::string text = "ab" + Block("B1") + "cd" + Block("B0|I1") + "e";
  EXPECT_EQ(CodedLength(text), 5u);
  EXPECT_EQ(testing::PlainOf(text), "abcde");
  std::size_t pos = 0;
  std::string plain, codes;
  std::vector<std::string> pieces;
  while (SplitCoded(text, pos, plain, codes)) pieces.push_back(plain.empty() ? "[" + codes + "]" : plain);
  ASSERT_EQ(pieces.size(), 5u);
  EXPECT_EQ(pieces[0], "ab");
  EXPECT_EQ(pieces[2], "cd");
  // An unclosed block runs to the end and holds no plain text.
  EXPECT_EQ(CodedLength("x\x01" "B1 rest"), 1u);
}

}  // namespace
}  // namespace reports
