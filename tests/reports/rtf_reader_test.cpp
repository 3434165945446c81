// The RTF reader: hand-made edge cases (LibreOffice-written files are read in
// rtf_libreoffice_test.cpp).
#include <gtest/gtest.h>

#include "reports/rtf_reader.h"
#include "tests/reports/report_test_support.h"

namespace reports {
namespace {

using testing::FormatAt;
using testing::PlainOf;

TEST(RtfReader, TextOfDocumentsReadsAsTheirWords) {
  struct Case {
    const char* rtf;
    const char* text;
  } cases[] = {
      {R"({\rtf1\ansi Hello {\b bold} world\par Next})", "Hello bold world\r\nNext"},
      {R"({\rtf1 a\tab b\line c})", "a\tb\r\nc"},
      {R"({\rtf1 caf\'e9 CAF\'C9 x\'e9y})", "caf\xe9 CAF\xc9 x\xe9y"},
      {R"({\rtf1 \\ \{ \} done})", "\\ { } done"},
      {R"({\rtf1 {\*\generator Some Writer;}{\info{\title T}{\author A}}Body})", "Body"},
      {R"({\rtf1 {\*\a{\b{\i deep}}}visible})", "visible"},
      {R"({\rtf1 {\header head}{\footer foot}{\pict 0123abcd}text})", "text"},
      {R"({\rtf1 {\stylesheet{\s0 Normal;}}x})", "x"},
      {R"({\rtf1 \bullet \endash \emdash \lquote \rquote \ldblquote \rdblquote})", "\x95\x96\x97\x91\x92\x93\x94"},
      // Unicode: to 1252, else "?"; the fallback characters are skipped (\uc sets how many).
      {R"({\rtf1 \u8364?5 \u20013?x \uc2\u233 xxb \u-3913?})", "\x80" "5 ?x \xe9" "b ?"},
      // Line breaks inside the text are not text; characters below 32 are dropped.
      {"{\\rtf1 one\r\ntwo\tthree}", "onetwothree"},
      // Escaped control characters are dropped too: they never open a code block.
      {R"({\rtf1 a\'01Z99\'02B1\'04b\'09c})", "aZ99B1bc"},
      // However long a parameter, its digits are the word's, never text.
      {R"({\rtf1 \fs99999999999999999999 big \cf123456789012345 c \u99999999999?d \li-99999999999999 e})",
       "big c ?d e"},
      // Truncated and unbalanced texts end cleanly.
      {R"({\rtf1 abc {\b def)", "abc def"},
      {R"({\rtf1 abc}}} def)", "abc def"},
      {R"({\rtf1 x\'e)", "xe"},
      {R"({\rtf1 x\)", "x"},
      {R"({\rtf1 {\fonttbl{\f0 Arial;})", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PlainOf(ReadRTF(c.rtf)), c.text) << c.rtf;
}

TEST(RtfReader, CharacterFormattingFollowsWordsAndGroups) {
  std::string coded = ReadRTF(R"({\rtf1 a{\b b\b0 c\b d}e\i f\i0 g\ul h\ulnone i\strike j\strike0 k{\super s}{\sub t}})");
  ASSERT_EQ(PlainOf(coded), "abcdefghijkst");
  EXPECT_FALSE(FormatAt(coded, 0).Bold);
  EXPECT_TRUE(FormatAt(coded, 1).Bold);
  EXPECT_FALSE(FormatAt(coded, 2).Bold);  // \b0 switches bold off
  EXPECT_TRUE(FormatAt(coded, 3).Bold);   // \b without a parameter switches it on
  EXPECT_FALSE(FormatAt(coded, 4).Bold);  // the group ended
  EXPECT_TRUE(FormatAt(coded, 5).Italic);
  EXPECT_FALSE(FormatAt(coded, 6).Italic);
  EXPECT_TRUE(FormatAt(coded, 7).Underline);
  EXPECT_FALSE(FormatAt(coded, 8).Underline);
  EXPECT_TRUE(FormatAt(coded, 9).StrikeOut);
  EXPECT_TRUE(FormatAt(coded, 11).Superscript);
  EXPECT_TRUE(FormatAt(coded, 12).Subscript);
}

TEST(RtfReader, FontAndColourTablesAndSizes) {
  std::string coded = ReadRTF(
      R"({\rtf1\deff0{\fonttbl{\f0\fswiss Arial;}{\f2\froman{\*\panose 0000}Times New Roman;}})"
      R"({\colortbl;\red255\green0\blue0;\red0\green0\blue128;})"
      R"(\f2\fs30 big\f0\fs20\cf1 red\cf2 navy\plain plain})");
  ASSERT_EQ(PlainOf(coded), "bigrednavyplain");
  EXPECT_EQ(FormatAt(coded, 0).Name, "Times New Roman");
  EXPECT_EQ(FormatAt(coded, 0).Size, 15);
  EXPECT_EQ(FormatAt(coded, 3).Name, "Arial");
  EXPECT_EQ(FormatAt(coded, 3).Size, 10);
  EXPECT_EQ(FormatAt(coded, 3).Color, platform::RGB(255, 0, 0));
  EXPECT_EQ(FormatAt(coded, 6).Color, platform::RGB(0, 0, 128));
  EXPECT_EQ(FormatAt(coded, 10).Color, 0);
  EXPECT_EQ(FormatAt(coded, 10).Size, 12);
}

TEST(RtfReader, ParagraphJustificationAndResetBlocksOnlyWhenTheFormatChanges) {
  std::string coded = ReadRTF(R"({\rtf1\qc centred\par\pard right? no\par\qr right\par\qj block})");
  EXPECT_EQ(PlainOf(coded), "centred\r\nright? no\r\nright\r\nblock");
  EXPECT_EQ(FormatAt(coded, 0).Justify, pjCenter);
  EXPECT_EQ(FormatAt(coded, 9).Justify, pjLeft);
  EXPECT_EQ(FormatAt(coded, 20).Justify, pjRight);
  EXPECT_EQ(FormatAt(coded, 27).Justify, pjBlock);
  // A run of text in one format carries one reset block.
  std::string same = ReadRTF(R"({\rtf1 \b one two three})");
  EXPECT_EQ(std::count(same.begin(), same.end(), kCodeStart), 1);
}

TEST(RtfReader, DeepNestingIsReadWithoutExhaustingMemory) {
  std::string rtf = "{\\rtf1 " + std::string(100000, '{') + "x" + std::string(100000, '}') + " y}";
  EXPECT_EQ(PlainOf(ReadRTF(rtf)), "x y");
}

}  // namespace
}  // namespace reports
