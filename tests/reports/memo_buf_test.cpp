// The memo buffer: word wrap, breaking, paragraphs, height limits, codes across lines, and a
// long memo over many pages with no line lost or doubled.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "reports/memo_buf.h"
#include "reports/printer_report.h"
#include "tests/reports/report_test_support.h"
#include "zip/streams.h"

namespace reports {
namespace {

using testing::RecordingDevice;
using testing::TextCalls;

constexpr double kCharInches = 21.0 / 300;  // 10 points at 300 dpi

struct MemoRun {
  RecordingDevice rec;
  TPrinterReport report{nullptr};
  TMemoBuf memo;
  MemoRun() {
    report.SetMarginLeft(1);
    report.SetMarginTop(1);
    report.SetMarginBottom(1);
    memo.BaseReport = &report;
    memo.PrintStart = 1;
  }
  // Text of every line printed, each line its TextOut texts joined.
  std::vector<std::string> Lines(int page = 0) {
    std::vector<std::string> lines;
    int lastY = -1;
    for (const auto& t : TextCalls(rec.Pages().at(page))) {
      if (t.y != lastY) lines.emplace_back();
      else lines.back() += ' ';
      lines.back() += t.text;
      lastY = t.y;
    }
    return lines;
  }
};

TEST(MemoBuf, WrapsWordsAndBreaksAWordWiderThanTheColumn) {
  MemoRun m;
  m.memo.PrintEnd = 1 + 10 * kCharInches;  // ten characters
  m.memo.SetData("one two three four Supercalifragilistic end");
  m.report.OnPrint = [&](TBaseReport*) { m.memo.PrintLines(0, false); };
  m.report.Execute();
  EXPECT_EQ(m.Lines(), (std::vector<std::string>{"one two", "three four", "Supercalif", "ragilistic", "end"}));
}

TEST(MemoBuf, ParagraphsAndEndOfParagraph) {
  MemoRun m;
  m.memo.PrintEnd = 7;
  m.memo.SetData("first\r\nsecond\nthird");
  m.report.OnPrint = [&](TBaseReport*) {
    bool eol = false;
    EXPECT_EQ(m.memo.GetNextLine(eol), "first");
    EXPECT_TRUE(eol);
    EXPECT_EQ(m.memo.LineCount(), 2);
    EXPECT_EQ(m.memo.GetNextLine(eol), "second");
    EXPECT_TRUE(eol);
    m.memo.Reset();
    m.memo.PrintLines(0, false);
  };
  m.report.Execute();
  EXPECT_EQ(m.Lines(), (std::vector<std::string>{"first", "second", "third"}));
}

// A memo loaded from a stream takes the bytes from the stream's position: the rest of it for
// a count of 0, else the count, or what the stream still holds; memory and file streams alike,
// RTF turned into its words.
TEST(MemoBuf, LoadsFromTheStreamsPositionOnward) {
  const std::string bytes = "skip|{\\rtf1 Hello {\\b bold} end}";
  const std::string file = ::testing::TempDir() + "memo_stream.txt";
  {
    zip::TAbFileStream out(file, zip::fmCreate);
    out.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  }
  zip::TAbMemoryStream memory;
  memory.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  zip::TAbFileStream onDisk(file, zip::fmOpenRead);
  for (zip::TStream* stream : {static_cast<zip::TStream*>(&memory), static_cast<zip::TStream*>(&onDisk)}) {
    const char* which = stream == &memory ? "memory" : "file";
    TMemoBuf memo;
    struct Case {
      std::int64_t position, count;
      std::string text;
      bool rtf;
    } cases[] = {{0, 4, "skip", false},
                 {5, 0, "Hello bold end", true},
                 {4, 5, "|{\\rt", false},
                 {4, 1000, "|{\\rtf1 Hello {\\b bold} end}", false}};
    for (const Case& c : cases) {
      stream->SetPosition(c.position);
      memo.IsRTF = c.rtf;
      memo.LoadFromStream(*stream, c.count);
      EXPECT_EQ(memo.PlainText(), c.text) << which << " count " << c.count;
      EXPECT_EQ(memo.Pos(), 0u) << which;
    }
    EXPECT_EQ(stream->Position(), static_cast<std::int64_t>(bytes.size())) << which << ": read to its end";
  }
}

TEST(MemoBuf, AnEmptyBufferPrintsNothingAndMovesOneLine) {
  MemoRun m;
  m.memo.PrintEnd = 7;
  m.memo.SetData("");
  m.report.OnPrint = [&](TBaseReport* r) {
    int line = r->LineNum();
    m.memo.PrintLines(0, false);
    EXPECT_EQ(r->LineNum(), line + 1);
    m.memo.PrintLines(-1, false);
    EXPECT_EQ(r->LineNum(), line + 1);
  };
  m.report.Execute();
  EXPECT_TRUE(TextCalls(m.rec.Pages()[0]).empty());
}

TEST(MemoBuf, AHeightLimitStopsBeforeTheLineThatWouldExceedItAndTheNextCallGoesOn) {
  MemoRun m;
  m.report.SetLineHeightMethod(lhmFont);
  m.memo.PrintEnd = 1 + 7 * 25.0 / 300;  // seven 12-point characters
  m.memo.SetData("\x01Z12\x04l1 l2 l3 l4 l5 l6 l7 l8 l9 l10 l11 l12 l13 l14");  // sized by their font
  m.report.OnPrint = [&](TBaseReport* r) {
    m.memo.PrintHeight = 1;  // 12 points: 0.2 inch a line with the 1.2 factor
    m.memo.PrintLines(0, false);
    r->NewPage();
    m.memo.PrintHeight = 0;
    m.memo.PrintLines(0, false);
  };
  m.report.Execute();
  // Each line holds two words; five lines fit in an inch, the sixth does not.
  EXPECT_EQ(m.Lines(0), (std::vector<std::string>{"l1 l2", "l3 l4", "l5 l6", "l7 l8", "l9 l10"}));
  EXPECT_EQ(m.Lines(1), (std::vector<std::string>{"l11 l12", "l13 l14"}));
}

TEST(MemoBuf, FormatRunsCarryAcrossLineBreaks) {
  MemoRun m;
  m.memo.PrintEnd = 1 + 4 * kCharInches;
  m.memo.SetData("aaa bbb \x01" "B1\x04" "ccc ddd\x01" "B0\x04 eee");
  EXPECT_EQ(m.memo.PlainText(), "aaa bbb ccc ddd eee");
  ASSERT_EQ(m.memo.Runs().size(), 2u);
  m.report.OnPrint = [&](TBaseReport*) { m.memo.PrintLines(0, false); };
  m.report.Execute();
  auto t = TextCalls(m.rec.Pages()[0]);
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[2].text, "ccc");
  EXPECT_EQ(t[2].font, "font=Arial/-42/#000000/b");
  EXPECT_EQ(t[3].text, "ddd");
  EXPECT_EQ(t[3].font, "font=Arial/-42/#000000/b");  // bold again on its own line
  EXPECT_EQ(t[4].font, "font=Arial/-42/#000000");
}

TEST(MemoBuf, JustificationOfMemoLines) {
  MemoRun m;
  m.memo.PrintEnd = 1 + 20 * kCharInches;
  m.memo.Justify = pjBlock;
  m.memo.SetData("aa bb cc dd ee ff gg hh ii");  // last line of the paragraph stays left
  m.report.OnPrint = [&](TBaseReport*) { m.memo.PrintLines(0, false); };
  m.report.Execute();
  auto t = TextCalls(m.rec.Pages()[0]);
  ASSERT_EQ(t.size(), 8u);
  int right = std::lround((1 + 20 * kCharInches - 0.25) * 300);
  EXPECT_NEAR(t[6].x + 42, right, 1);  // "gg" ends the full first line at the right edge
  EXPECT_EQ(t[7].text, "hh ii");        // the last line, left-aligned
  EXPECT_EQ(t[7].x, 225);
}

TEST(MemoBuf, WidthErrorsAndTinyWidthsEnd) {
  TMemoBuf memo;
  try {
    bool eol;
    memo.GetNextLine(eol);
    FAIL();
  } catch (const EReportError& e) {
    EXPECT_EQ(e.Message(), "TMemoBuf.BaseReport not assigned.");
  }
  MemoRun m;
  m.memo.PrintStart = m.memo.PrintEnd = 2;
  m.memo.SetData("x");
  m.report.OnPrint = [&](TBaseReport*) {
    try {
      m.memo.PrintLines(0, false);
      FAIL();
    } catch (const EReportError& e) {
      EXPECT_EQ(e.Message(), "TMemoBuf.PrintEnd must be greater than TMemoBuf.PrintStart");
    }
    m.memo.PrintEnd = 2 + 1.0 / 300;  // one pixel: a character a line, and an end
    m.memo.SetData("abc de");
    EXPECT_EQ(m.memo.LineCount(), 5);
  };
  m.report.Execute();
}

// 20,000 words over many pages: every word comes out once, in order.
TEST(MemoBuf, ALongMemoLosesAndDoublesNoLine) {
  MemoRun m;
  m.memo.PrintEnd = 7.5;
  std::string text;
  std::vector<std::string> words;
  for (int i = 0; i < 20000; ++i) {
    words.push_back("w" + std::to_string(i * 7919 % 100000));
    text += words.back();
    text += i % 97 == 96 ? "\r\n" : (i % 13 == 0 ? "  " : " ");
  }
  m.memo.SetData(text);
  m.report.OnPrint = [&](TBaseReport* r) {
    for (;;) {
      m.memo.PrintLines(r->LinesLeft(), false);
      if (m.memo.Empty()) break;
      r->NewPage();
    }
  };
  m.report.Execute();
  ASSERT_GT(m.rec.Pages().size(), 20u);
  std::vector<std::string> got;
  for (const auto& page : m.rec.Pages()) {
    for (const auto& t : TextCalls(page)) {
      std::istringstream in(t.text);
      for (std::string w; in >> w;) got.push_back(w);
    }
  }
  EXPECT_EQ(got, words);
}

}  // namespace
}  // namespace reports
