// The pieces of an outgoing message: the date with its zone, base64 lines, quoted-
// printable lines, encoded subjects, charset labels and the values that must not carry
// line breaks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/smtp_message.h"
#include "storage/util/calendar.h"

namespace mail {
namespace {

TEST(SmtpMessage, DateIsEnglishWithItsZone) {
  const int32_t day = storage::DMYtoDate(5, 3, 2026, 1990);
  // The second argument is seconds since midnight (9*3600+7*60+3 = 32823 gives 09:07:03), the
  // third the zone in minutes: 60 gives +0100, -210 gives -0330.
  EXPECT_EQ(SmtpDate(day, 9 * 3600 + 7 * 60 + 3, 60), "Thu, 5 Mar 2026 09:07:03 +0100");
  EXPECT_EQ(SmtpDate(day, 23 * 3600 + 59 * 60 + 59, -(3 * 60 + 30)), "Thu, 5 Mar 2026 23:59:59 -0330");
  EXPECT_EQ(SmtpDate(storage::DMYtoDate(31, 12, 2025, 1990), 0, 0), "Wed, 31 Dec 2025 00:00:00 +0000");
}

TEST(SmtpMessage, Base64LinesOfSixtyCharacters) {
  std::vector<std::string> lines;
  // 46 bytes: the first 45 encode to exactly 60 characters (45/3*4), the 46th byte alone gives
  // "YQ==".
  AppendBase64Lines(std::string(46, 'a'), 60, lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 60u);
  EXPECT_EQ(lines[1], "YQ==");
  lines.clear();
  // The string has length 3 before "Ma", so its NUL byte is encoded and not taken as the end.
  AppendBase64Lines(std::string("\xFF\x00\x10", 3) + "Ma", 60, lines);
  EXPECT_EQ(lines, std::vector<std::string>{"/wAQTWE="});
}

TEST(SmtpMessage, QuotedPrintableEscapesAndBreaksSoftly) {
  const struct {
    std::string line;
    std::vector<std::string> out;
  } table[] = {
      {"caf\xE9 = 5", {"caf=E9 =3D 5"}},
      {"ends with a blank ", {"ends with a blank=20"}},
      {"tab\there", {"tab\there"}},
      {std::string(80, 'x'), {std::string(75, 'x') + "=", std::string(5, 'x')}},
      {std::string(74, 'x') + "\xE9", {std::string(74, 'x') + "=", "=E9"}},
      {"", {""}},
  };
  for (const auto& t : table) {
    std::vector<std::string> out;
    AppendQuotedPrintable(t.line, out);
    EXPECT_EQ(out, t.out) << t.line;
    for (const std::string& l : out) EXPECT_LE(l.size(), 76u);
  }
  // An 8-bit byte or a line longer than 998 characters needs quoted-printable; exactly 998
  // characters or a leading dot do not.
  EXPECT_TRUE(NeedsQuotedPrintable({"plain", "caf\xE9"}));
  EXPECT_TRUE(NeedsQuotedPrintable({std::string(999, 'x')}));
  EXPECT_FALSE(NeedsQuotedPrintable({"plain", std::string(998, 'x'), ".dot"}));
}

TEST(SmtpMessage, HeadersCarryNoLineBreaksAndEncode8bit) {
  EXPECT_EQ(StripLineBreaks("Hi\r\nBcc: x@y\n"), "HiBcc: x@y");
  EXPECT_EQ(EncodeHeaderText("New Recipes", "iso-8859-1"), "New Recipes");
  EXPECT_EQ(EncodeHeaderText("Cr\xE8me = br\xFBl\xE9" "e", "iso-8859-1"), "=?iso-8859-1?Q?Cr=E8me_=3D_br=FBl=E9e?=");
  EXPECT_EQ(EncodeHeaderText("\x93quoted\x94", "iso-8859-1"), "=?windows-1252?Q?=93quoted=94?=");
  EXPECT_EQ(EncodeHeaderText("a\r\n\xE9", "utf-8"), "=?utf-8?Q?a=E9?=");
  EXPECT_EQ(DeclaredCharset("ISO-8859-1", {"\x80 5"}, ""), "windows-1252");
  EXPECT_EQ(DeclaredCharset("iso-8859-1", {"caf\xE9"}, ""), "iso-8859-1");
  // Only what follows the last backslash or slash is kept, with double quotes dropped.
  EXPECT_EQ(AttachmentBaseName("C:\\recipes\\my \"best\".txt"), "my best.txt");
  EXPECT_EQ(AttachmentBaseName("/home/cook/email.txt"), "email.txt");
}

}  // namespace
}  // namespace mail
