// Text output of the canvas report: justification, tab cells with boxes and shading, cell
// shortening, coded text, block text, super- and subscript, shapes and ruled-line merging.
// Recording print service: 300 dpi, a quarter inch unprintable, text measured as half an
// em a character.
#include <gtest/gtest.h>

#include <cmath>

#include "reports/printer_report.h"
#include "tests/reports/report_test_support.h"

namespace reports {
namespace {

using testing::CallsOf;
using testing::RecordingDevice;
using testing::TextCalls;

// Runs `body` as a one-page report and answers the page's calls.
std::vector<std::string> OnePage(const std::function<void(TBaseReport*)>& body) {
  RecordingDevice rec;
  TPrinterReport r(nullptr);
  r.SetMarginLeft(1);
  r.SetMarginTop(1);
  r.OnPrint = body;
  r.Execute();
  EXPECT_EQ(rec.Pages().size(), 1u);
  return rec.Pages().empty() ? std::vector<std::string>{} : rec.Pages()[0];
}

std::string Block(const std::string& codes) {
  std::string s = codes;
  for (char& c : s)
    if (c == '|') c = kCodeNext;
  return std::string(1, kCodeStart) + s + kCodeEnd;
}

constexpr int kCharPx = 21;  // 10 points at 300 dpi: a 42-pixel em

TEST(TextOutput, LeftCentreAndRightPlacement) {
  double afterLeft = 0;
  auto page = OnePage([&](TBaseReport* r) {
    r->Print("abcd");
    afterLeft = r->XPos();
    r->PrintCenter("abcd", 4, r->YPos());
    r->PrintRight("abcd", 7, r->YPos());
  });
  auto t = TextCalls(page);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].x, 225);                  // 1 inch, less the unprintable quarter, at 300 dpi
  EXPECT_NEAR(afterLeft, 1 + 4.0 * kCharPx / 300, 1e-9);
  EXPECT_EQ(t[1].x, 1125 - 2 * kCharPx);    // centred on 4 inches
  EXPECT_EQ(t[2].x, 2025 - 4 * kCharPx);    // ending at 7 inches
  EXPECT_EQ(t[0].y, t[1].y);
}

TEST(TextOutput, TabCellsTakeTheirTextsWithTheirJustification) {
  auto page = OnePage([](TBaseReport* r) {
    r->SetTab(1, pjLeft, 2, 10, blNone, 0);    // 1..3 inches, 0.1 inch margin
    r->SetTab(-1, pjRight, 2, 10, blNone, 0);  // right after: 3..5 inches
    r->SetTab(6, pjCenter, 0, 0, blNone, 0);   // no cell: centred at 6 inches, no box
    r->PrintLn("first\tsecond\tthird");
    r->Print("loose");  // no tab: at the cursor
  });
  auto t = TextCalls(page);
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[3].x, 225);
  EXPECT_EQ(t[0].text, "first");
  EXPECT_EQ(t[0].x, std::lround((1.1 - 0.25) * 300));
  EXPECT_EQ(t[1].text, "second");
  EXPECT_EQ(t[1].x + 6 * kCharPx, std::lround((4.9 - 0.25) * 300));
  EXPECT_EQ(t[2].text, "third");
  EXPECT_EQ(t[2].x, std::lround((6 - 0.25) * 300) - 5 * kCharPx / 2);
  EXPECT_TRUE(CallsOf(page, "Rectangle").empty());
  EXPECT_TRUE(CallsOf(page, "Line").empty());
}

TEST(TextOutput, BoxesAndShadingOfCells) {
  auto page = OnePage([](TBaseReport* r) {
    r->SetTab(1, pjLeft, 2, 0, blAll, 50);
    r->SetTab(-1, pjLeft, 2, 0, blAll, 0);
    r->PrintTab("shaded");
    r->PrintTab("plain");
    r->NewLine();
  });
  auto rects = CallsOf(page, "Rectangle");
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_NE(rects[0].find("pen=#000000/clear"), std::string::npos) << rects[0];
  EXPECT_NE(rects[0].find("brush=#7F7F7F"), std::string::npos) << rects[0];
  // Two boxes sharing an edge: the top and bottom lines merge into one each, the shared
  // vertical edge is drawn once.
  auto lines = CallsOf(page, "Line");
  EXPECT_EQ(lines.size(), 5u);
  for (const auto& l : lines) EXPECT_NE(l.find("pen=#000000/solid"), std::string::npos) << l;
}

TEST(TextOutput, PrintTabShortensTextToTheCellAndNeverCutsACode) {
  auto page = OnePage([](TBaseReport* r) {
    r->SetTab(1, pjLeft, 0.5, 0, blNone, 0);  // 150 pixels: seven characters
    r->SetTab(-1, pjLeft, 0.5, 0, blNone, 0);
    r->SetTab(-1, pjLeft, 0.01, 0, blNone, 0);
    r->PrintTab("ABCDEFGHIJKLMN");
    r->PrintTab("ABCDEFGH" + Block("B1|NTimes") + "IJ");
    r->PrintTab("wide");  // nothing fits: nothing printed
  });
  auto t = TextCalls(page);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].text, "ABCDEFG");
  EXPECT_EQ(t[1].text, "ABCDEFG");
  for (const auto& c : page) EXPECT_EQ(c.find_first_of("\x01\x02\x03\x04"), std::string::npos) << c;
}

TEST(TextOutput, CodedTextSwitchesFontsWhereTheCodesStand) {
  auto page = OnePage([](TBaseReport* r) {
    r->Print("ab" + Block("B1|C255") + "cd" + Block("B0|I1") + "ef");
  });
  auto t = TextCalls(page);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].font, "font=Arial/-42/#000000");
  EXPECT_EQ(t[1].font, "font=Arial/-42/#FF0000/b");
  EXPECT_EQ(t[2].font, "font=Arial/-42/#FF0000/i");
  EXPECT_EQ(t[1].x, t[0].x + 2 * kCharPx);
  EXPECT_EQ(t[2].x, t[1].x + 2 * kCharPx);
}

TEST(TextOutput, BlockJustificationSpreadsWordsAndASingleWordsLetters) {
  auto page = OnePage([](TBaseReport* r) {
    r->PrintBlock("one two three", 1, 4);
    r->NewLine();
    r->PrintBlock("word", 1, 4);
  });
  auto t = TextCalls(page);
  ASSERT_EQ(t.size(), 7u);
  int right = std::lround((5 - 0.25) * 300);
  EXPECT_EQ(t[0].x, 225);
  EXPECT_NEAR(t[2].x + 5 * kCharPx, right, 1);
  EXPECT_EQ(t[3].text, "w");
  EXPECT_EQ(t[6].text, "d");
  EXPECT_NEAR(t[6].x + kCharPx, right, 1);
}

TEST(TextOutput, SuperscriptSitsHigherAndSubscriptLower) {
  auto page = OnePage([](TBaseReport* r) {
    r->Print("base");
    r->SetSuperscript(true);
    r->Print("sup");
    r->SetSubscript(true);
    r->Print("sub");
  });
  auto t = TextCalls(page);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_LT(t[1].y, t[0].y);
  EXPECT_GT(t[2].y, t[0].y);
  EXPECT_EQ(t[1].font, "font=Arial/-25/#000000");  // smaller text for both
}

TEST(TextOutput, RectanglesGivenEitherWayDrawTheSame) {
  auto page = OnePage([](TBaseReport* r) {
    r->Rectangle(1, 1, 2, 3);
    r->Rectangle(2, 3, 1, 1);
    r->SetPen(platform::clBlack, platform::TPenStyle::psSolid, -10, platform::TPenMode::pmCopy);
    r->Ellipse(2, 3, 1, 1);
  });
  auto rects = CallsOf(page, "Rectangle");
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0], rects[1]);
  auto ellipse = CallsOf(page, "Ellipse");
  ASSERT_EQ(ellipse.size(), 1u);
  EXPECT_NE(ellipse[0].find("/w30"), std::string::npos) << ellipse[0];  // a tenth of an inch
}

TEST(TextOutput, TouchingRuledLinesMergeOnlyWithTheSamePen) {
  auto page = OnePage([](TBaseReport* r) {
    r->MoveTo(1, 5);
    r->LineTo(2, 5);
    r->MoveTo(2, 5);
    r->LineTo(3, 5);
    r->MoveTo(1.5, 5);
    r->LineTo(2.5, 5);  // inside: dropped
    r->MoveTo(1, 6);
    r->LineTo(2, 6);
    r->SetPen(platform::clBlack, platform::TPenStyle::psSolid, 3, platform::TPenMode::pmCopy);
    r->MoveTo(2, 6);
    r->LineTo(3, 6);
    r->MoveTo(1, 7);
    r->LineTo(2, 8);  // slanted: drawn at once
  });
  auto lines = CallsOf(page, "Line");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].substr(0, lines[0].find(" pen")), "Line 225,2025 525,2325");  // the slanted one first
  int y5 = std::lround((5 - 0.25) * 300);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& l) {
                            return l.rfind("Line 225," + std::to_string(y5) + " 825," + std::to_string(y5), 0) == 0;
                          }),
            1);
}

TEST(TextOutput, OpaqueTextGetsTheBrushBehindIt) {
  auto page = OnePage([](TBaseReport* r) {
    r->SetTextBKMode(bkOpaque);
    r->SetBrush(platform::RGB(255, 255, 0), platform::TBrushStyle::bsSolid);
    r->Print("lit");
  });
  auto calls = CallsOf(page, "TextOut");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(calls[0].find("brush=#FFFF00"), std::string::npos) << calls[0];
}

}  // namespace
}  // namespace reports
