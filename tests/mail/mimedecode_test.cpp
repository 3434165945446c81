/*
 * Drives TMimeDecode through its callbacks, on sample messages in tests/mail/data and on inline
 * strings. TCollector hooks every callback, logs the order of header and part events, and copies
 * the decoder's Part fields when each part's data begins. Decoded lines go to the open part, or to
 * a loose buffer for preamble and epilogue, with CR LF restored only after hard line ends. The
 * tests compare message headers, part metadata and part bytes, cover quoted-printable and base64
 * edge cases, and check that a second decode keeps nothing of the first.
 */
#include "mail/mimedecode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace mail;

namespace {

// Paths are built from the source folder, so the tests do not depend on the working directory.
const std::string kData = std::string(BRIMVALE_SOURCE_DIR) + "/tests/mail/data/";

// Reads the file as raw bytes; a missing file gives an empty string, which the part checks reject
// with ASSERT_FALSE.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct TDecodedPart {
  int number = 0;
  std::string type, encoding, name, charset, disposition, fileName;
  std::string bytes;  // data lines joined, CR LF after each hard break
  bool ended = false;
};

// Decodes `message` and gathers each part's results; lines outside parts go to `loose`.
struct TCollector {
  TMimeDecode decoder;
  std::vector<TDecodedPart> parts;
  std::vector<std::string> events, headerLines;
  std::string loose;

  TCollector() {
    decoder.OnHeaderBegin = [this] { events.push_back("HeaderBegin"); };
    decoder.OnHeaderLine = [this](std::string_view l) { headerLines.emplace_back(l); };
    decoder.OnHeaderEnd = [this] { events.push_back("HeaderEnd"); };
    decoder.OnPartHeaderBegin = [this] { events.push_back("PartHeaderBegin"); };
    decoder.OnPartHeaderEnd = [this] { events.push_back("PartHeaderEnd"); };
    decoder.OnPartBegin = [this] {
      events.push_back("PartBegin");
      TDecodedPart p;
      // The decoder's Part fields are read here, at the start of data, so they must already hold
      // the values from this part's header.
      p.number = decoder.PartNumber;
      p.type = decoder.PartType;
      p.encoding = decoder.PartEncoding;
      p.name = decoder.PartName;
      p.charset = decoder.PartCharset;
      p.disposition = decoder.PartDisposition;
      p.fileName = decoder.PartFileName;
      parts.push_back(p);
    };
    decoder.OnPartLine = [this](const char* data, size_t length, TPartLineEnd end) {
      // A line counts as part data only between a PartBegin and its PartEnd; before the first part
      // or after a closed one it lands in loose.
      std::string& target = InPart() ? parts.back().bytes : loose;
      target.append(data, length);
      // Only a hard end stands for a line break in the data; soft ends and lines with no end are
      // joined directly. As "one\r\ntwo" below shows, the last line before a boundary comes
      // without a hard end.
      if (end == TPartLineEnd::Hard) target += "\r\n";
    };
    decoder.OnPartEnd = [this] {
      events.push_back("PartEnd");
      // A PartEnd with no part recorded is ignored rather than touching an empty vector.
      if (!parts.empty()) parts.back().ended = true;
    };
  }
  bool InPart() const { return !parts.empty() && !parts.back().ended; }
  void Decode(const std::string& message) {
    std::istringstream in(message);
    decoder.DecodeStream(in);
  }
};

}  // namespace

TEST(MimeDecode, PythonBuiltMultipartDecodesToItsPayloads) {
  TCollector c;
  c.decoder.DecodeFile(kData + "mixed.eml");
  EXPECT_EQ(c.decoder.MsgFrom, "Cook <cook@example.org>");
  EXPECT_EQ(c.decoder.MsgTo, "Kitchen <kitchen@example.org>");
  // Folded over two lines in the file.
  EXPECT_EQ(c.decoder.MsgSubject,
            "Recipes for the whole week: bread, soup, roast, stew, pie, salad and a cafe "
            "au lait for the weekend brunch");
  EXPECT_EQ(c.decoder.MsgDate, "Sat, 12 Dec 2026 10:00:00 +0000");
  EXPECT_EQ(c.decoder.MsgReturnPath, "cook@example.org");
  EXPECT_EQ(c.decoder.MsgMimeVersion, "1.0");
  EXPECT_EQ(c.decoder.MsgBoundary, "--=====brimvale-test-boundary=====");

  ASSERT_EQ(c.parts.size(), 5u);
  for (size_t i = 0; i < c.parts.size(); ++i) {
    std::string expected = ReadFile(kData + "mixed.part" + std::to_string(i + 1) + ".bin");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(c.parts[i].number, int(i + 1));
    EXPECT_TRUE(c.parts[i].ended);
    // Sizes are compared first so a mismatch reports both lengths; the bytes are then compared
    // with == under EXPECT_TRUE, which reports only the part number instead of printing binary
    // data.
    EXPECT_EQ(c.parts[i].bytes.size(), expected.size()) << "part " << i + 1;
    EXPECT_TRUE(c.parts[i].bytes == expected) << "part " << i + 1;
  }
  EXPECT_EQ(c.parts[0].type, "text/plain");
  EXPECT_EQ(c.parts[0].charset, "iso-8859-1");
  EXPECT_EQ(c.parts[0].encoding, "quoted-printable");
  EXPECT_EQ(c.parts[1].name, "photo.bin");  // the parameter name is matched without case
  EXPECT_EQ(c.parts[1].disposition, "attachment");
  EXPECT_EQ(c.parts[1].fileName, "photo.bin");
  EXPECT_EQ(c.parts[2].fileName, "scale.dat");
  EXPECT_EQ(c.parts[4].name, "long.bin");
  // Preamble and epilogue belong to no part; a boundary-like line after the closing
  // boundary starts none.
  EXPECT_EQ(c.loose,
            "This is a multi-part message in MIME format.\r\n"
            "--=====brimvale-test-boundary===== after the end is no part");
}

TEST(MimeDecode, PlainMessageIsOnePartOfEveryBodyLine) {
  TCollector c;
  c.decoder.DecodeFile(kData + "single.eml");
  ASSERT_EQ(c.parts.size(), 1u);
  EXPECT_TRUE(c.parts[0].bytes == ReadFile(kData + "single.part1.bin"));
  // A message that is not multipart has an empty boundary, one part of all body lines, and no part
  // header events.
  EXPECT_EQ(c.decoder.MsgBoundary, "");
  EXPECT_EQ(c.decoder.MsgReturnPath, "cook@example.org");  // no brackets: kept as is
  EXPECT_EQ(c.events, (std::vector<std::string>{"HeaderBegin", "HeaderEnd", "PartBegin",
                                                "PartEnd"}));
}

TEST(MimeDecode, EventOrderAndOutputStream) {
  TCollector c;
  std::ostringstream out;
  c.decoder.OutputStream = &out;
  c.Decode(
      "Content-Type: multipart/mixed;\r\n\tboundary=\"b1\"\r\n"
      "Subject: folded\r\n  twice\r\n\ttabbed\r\n"
      "\r\n"
      "--b1\r\n"
      "Content-Type: text/plain\r\n"
      "\r\n"
      "one\r\n"
      "two\r\n"
      "--b1\r\n"
      "Content-Transfer-Encoding: base64\r\n"
      "\r\n"
      "  YWJj ZGVm\r\n"  // leading blanks skipped; a blank ends the line's data
      "--b1--\r\n");
  // Unfolding drops each CR LF but keeps the continuation's leading blanks: "folded" + "  twice" +
  // "\ttabbed".
  EXPECT_EQ(c.decoder.MsgSubject, "folded  twice\ttabbed");
  // The stored boundary includes the "--" that starts each delimiter line.
  EXPECT_EQ(c.decoder.MsgBoundary, "--b1");  // found on a continuation line
  // Two header lines, one per field, each delivered after unfolding.
  EXPECT_EQ(c.headerLines.size(), 2u);
  EXPECT_EQ(c.events,
            (std::vector<std::string>{"HeaderBegin", "HeaderEnd", "PartHeaderBegin",
                                      "PartHeaderEnd", "PartBegin", "PartEnd",
                                      "PartHeaderBegin", "PartHeaderEnd", "PartBegin",
                                      "PartEnd"}));
  ASSERT_EQ(c.parts.size(), 2u);
  EXPECT_EQ(c.parts[0].bytes, "one\r\ntwo");
  EXPECT_EQ(c.parts[1].bytes, "abc");
  // OutputStream receives the decoded bytes of all parts back to back, with the same line breaks
  // as the collected parts.
  EXPECT_EQ(out.str(), "one\r\ntwoabc");
}

TEST(MimeDecode, QuotedPrintableLines) {
  const struct {
    const char* line;
    const char* bytes;
    TPartLineEnd end;
  } cases[] = {
      {"caf=E9=", "caf\xE9", TPartLineEnd::Soft},
      {"a=3d=3Db", "a==b", TPartLineEnd::None},  // hex digits in either case
      {"=XY=4", "=XY=4", TPartLineEnd::None},    // not an escape: copied
      {"tail =", "tail ", TPartLineEnd::Soft},
  };
  for (const auto& c : cases) {
    TMimeDecode d;
    std::vector<std::pair<std::string, TPartLineEnd>> lines;
    d.OnPartLine = [&](const char* data, size_t n, TPartLineEnd e) {
      lines.emplace_back(std::string(data, n), e);
    };
    // Lines here end in LF only, and the encoding name is given in mixed case to be matched
    // without regard to case.
    std::istringstream in(
        std::string("Content-Type: multipart/mixed; boundary=q\n\n--q\n"
                    "Content-Transfer-Encoding: Quoted-Printable\n\n") +
        c.line + "\n--q--\n");
    d.DecodeStream(in);
    // Each input line must come out as exactly one OnPartLine call with the expected end kind.
    ASSERT_EQ(lines.size(), 1u) << c.line;
    EXPECT_EQ(lines[0].first, c.bytes) << c.line;
    EXPECT_EQ(lines[0].second, c.end) << c.line;
  }
}

TEST(MimeDecode, Base64GroupSplitAcrossLinesAndPadding) {
  TCollector c;
  c.Decode(
      "Content-Type: multipart/mixed; boundary=z\n\n--z\n"
      "Content-Transfer-Encoding: base64\n\n"
      "SGVsbG8s\nIHdv\ncmxk\nIQ\n==\n--z\n"
      "Content-Transfer-Encoding: base64\n\nYQ==\n--z--\n");
  // "IQ" is completed by "==" on the next line, so the decoder must carry an unfinished
  // four-character group from one line to the next.
  ASSERT_EQ(c.parts.size(), 2u);
  EXPECT_EQ(c.parts[0].bytes, "Hello, world!");
  EXPECT_EQ(c.parts[1].bytes, "a");
}

TEST(MimeDecode, FileNamesAndMissingFiles) {
  TMimeDecode d;
  EXPECT_THROW(d.DecodeFile(kData + "no-such-message.eml"), EMimeDecodeError);
  // A program name finds the file whatever the letter case and separators.
  std::string name = kData + "SINGLE.EML";
  // Only the tail from "tests" on is given backslashes, so the source folder prefix stays a real
  // path.
  std::replace(name.begin() + name.rfind("tests"), name.end(), '/', '\\');
  d.DecodeFile(name);
  EXPECT_EQ(d.MsgSubject, "Plain");
  // Decoding again starts from scratch: nothing of the earlier message is left.
  std::istringstream in("Subject: second\r\n\r\nbody\r\n");
  d.DecodeStream(in);
  EXPECT_EQ(d.MsgSubject, "second");
  EXPECT_EQ(d.MsgFrom, "");
  EXPECT_EQ(d.MsgReturnPath, "");
}
