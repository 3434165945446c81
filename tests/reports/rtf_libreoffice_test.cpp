// RTF written by LibreOffice (soffice --headless --convert-to rtf, from a document made here)
// read into coded text: the same words, their formatting, and the same words printed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "reports/memo_buf.h"
#include "reports/printer_report.h"
#include "reports/rtf_reader.h"
#include "tests/reports/private_cups.h"
#include "tests/reports/report_test_support.h"

namespace reports {
namespace {

namespace fs = std::filesystem;
using namespace reports::testing;

constexpr const char* kSoffice = "/usr/bin/soffice";

std::vector<std::string> WordsOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Converts an HTML document to RTF with LibreOffice; answers the RTF.
std::string ConvertToRtf(const std::string& html, const fs::path& dir) {
  fs::create_directories(dir / "profile");
  std::ofstream(dir / "doc.html", std::ios::binary) << html;
  bool ok = false;
  RunProgram({kSoffice, "-env:UserInstallation=file://" + (dir / "profile").string(), "--headless", "--norestore",
              "--convert-to", "rtf:Rich Text Format", "--outdir", dir.string(), (dir / "doc.html").string()},
             &ok);
  std::ifstream in(dir / "doc.rtf", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RtfFromLibreOffice, ReadsTheSameWordsWithTheirFormatting) {
  if (!fs::exists(kSoffice)) {
    if (std::getenv("CI")) FAIL() << "LibreOffice is not installed";
    GTEST_SKIP() << "LibreOffice is not installed";
  }
  fs::path dir = fs::path(BRIMVALE_BINARY_DIR) / "reports-rtf";
  fs::remove_all(dir);
  // UTF-8 HTML: accents, the euro sign, typographic quotes and a dash, which the reader must
  // turn into their Windows-1252 characters.
  std::string html =
      "<html><head><meta charset=\"utf-8\"></head><body>"
      "<p>Plain words first, then <b>bold words</b> and <i>italic ones</i> and <u>underlined</u>.</p>"
      "<p style=\"text-align:center\">A centred paragraph.</p>"
      "<p>Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e costs 5 \xE2\x82\xAC \xE2\x80\x93 \xE2\x80\x9Cquoted\xE2\x80\x9D.</p>"
      "<p><span style=\"font-size:20pt\">Large</span> and <span style=\"color:#ff0000\">red</span> text.</p>"
      "</body></html>";
  std::string rtf = ConvertToRtf(html, dir);
  ASSERT_FALSE(rtf.empty()) << "soffice wrote no RTF";
  ASSERT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
  std::string coded = ReadRTF(rtf);
  std::string plain = PlainOf(coded);
  std::vector<std::string> expected = WordsOf(
      "Plain words first, then bold words and italic ones and underlined. A centred paragraph. "
      "Cr\xE8me br\xFBl\xE9" "e costs 5 \x80 \x96 \x93quoted\x94. Large and red text.");
  EXPECT_EQ(WordsOf(plain), expected) << plain;

  auto formatOf = [&](const std::string& word) {  // the first whole word
    std::string spaced = " " + plain + " ";
    for (char& c : spaced)
      if (c == '\r' || c == '\n') c = ' ';
    std::size_t at = spaced.find(" " + word + " ");
    EXPECT_NE(at, std::string::npos) << word;
    return FormatAt(coded, at == std::string::npos ? 0 : at);
  };
  EXPECT_TRUE(formatOf("bold").Bold);
  EXPECT_FALSE(formatOf("Plain").Bold);
  EXPECT_TRUE(formatOf("italic").Italic);
  EXPECT_TRUE(formatOf("ones").Italic);
  EXPECT_EQ(formatOf("centred").Justify, pjCenter);
  EXPECT_EQ(formatOf("Large").Size, 20);
  EXPECT_EQ(formatOf("red").Color, platform::RGB(255, 0, 0));

  // Printed through the memo buffer, the same words come out.
  RecordingDevice rec;
  TPrinterReport report(nullptr);
  report.OnPrint = [&](TBaseReport* r) {
    TMemoBuf memo;
    memo.BaseReport = r;
    memo.PrintStart = r->SectionLeft();
    memo.PrintEnd = r->SectionLeft() + 3;
    memo.IsRTF = true;
    memo.SetData(rtf);
    memo.PrintLines(0, false);
  };
  report.Execute();
  // Pieces drawn edge to edge (a change of format inside a word) join up again.
  std::string text;
  int lineY = -1, end = 0;
  for (const auto& page : rec.Pages()) {
    for (const auto& t : TextCalls(page)) {
      if (t.y != lineY || t.x > end + 1) text += ' ';
      text += t.text;
      int em = std::abs(std::stoi(t.font.substr(t.font.rfind("/-") + 1)));
      end = t.x + static_cast<int>(t.text.size()) * em / 2;
      lineY = t.y;
    }
  }
  EXPECT_EQ(WordsOf(text), expected);
}

}  // namespace
}  // namespace reports
