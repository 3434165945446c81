// Pictures in reports: bitmaps, brush copies and flood fills recorded into a report file
// (a graphic used twice stored once), played back exactly as printed directly, damaged
// graphic records refused; and the filer's positioning of plain texts as word blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/ui/recording_canvas.h"
#include "reports/file_printer.h"
#include "reports/printer_report.h"
#include "reports/report_filer.h"
#include "tests/reports/private_cups.h"
#include "tests/reports/report_test_support.h"

namespace reports {
namespace {

namespace fs = std::filesystem;
using namespace reports::testing;
using Bytes = std::vector<std::uint8_t>;

// 3 x 2 pixels: red, green, blue over white, black, red.
TReportBitmap SmallBitmap() {
  // Each pixel value is handed to FromPixels as listed, so the first pixel, 0x0000FF, is the one
  // that playback later reports as first=0000FF in the picture records.
  platform::TDIBits bits;
  bits.Width = 3;
  bits.Height = 2;
  bits.Pixels = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x000000, 0x0000FF};
  return TReportBitmap::FromPixels(bits);
}

// Five bitmap pictures, a brush copy and a flood fill are drawn in this order. RegisterGraphic(1)
// follows the bitmap rectangle, and ReuseGraphic(1) comes just before the stretch, so only the
// stretch is written as a reference; the test therefore expects four stored copies.
void Pictures(TBaseReport* r) {
  TReportBitmap b = SmallBitmap();
  r->PrintBitmapRect(1, 1, 2, 2, b);
  r->RegisterGraphic(1);
  r->ReuseGraphic(1);
  r->StretchDraw(3, 1, 4.5, 2, b);
  r->Draw(1, 3, b);
  r->PrintBitmap(2, 3, 10, 20, b);
  r->SetBrush(0x00FFFF, platform::TBrushStyle::bsSolid);
  r->BrushCopy(3, 3, 4, 4, b, {0, 0, 2, 2}, 0x00FF00);
  r->FloodFill(5, 5, 0x000000, platform::TFillStyle::fsBorder);
}

// Records into memory: the filer has no owner, and its left margin of 1 matches the printer report
// it is compared with. MemoryBytes is read only after Execute has written every page.
Bytes RecordPictures(const std::function<void(TBaseReport*)>& body = Pictures) {
  TReportFiler f(nullptr);
  f.SetMarginLeft(1);
  f.OnPrint = body;
  f.Execute();
  return f.MemoryBytes();
}

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Where `needle` first stands in the bytes (their size when nowhere).
std::size_t Find(const Bytes& haystack, const std::string& text) {
  // With an empty text, std::search matches at the start, so Find returns 0 rather than the size.
  Bytes needle = B(text);
  return static_cast<std::size_t>(std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) -
                                  haystack.begin());
}

// Moving on one byte after each match counts overlapping matches too: "aa" occurs twice in "aaa".
std::size_t Count(const Bytes& haystack, const std::string& text) {
  Bytes needle = B(text);
  std::size_t n = 0;
  auto it = haystack.begin();
  while ((it = std::search(it, haystack.end(), needle.begin(), needle.end())) != haystack.end()) {
    ++n;
    ++it;
  }
  return n;
}

std::int32_t LongAt(const Bytes& b, std::size_t at) {
  std::uint32_t v = 0;
  // Little-endian: bytes 01 00 00 00 give 1. The cast to a signed value makes FB FF FF FF read as
  // -5, which the negative-length case relies on.
  for (int i = 3; i >= 0; --i) v = (v << 8) | b[at + i];
  return static_cast<std::int32_t>(v);
}

// Plays the file on the recording printer (its pages go to the device's list).
void Play(const Bytes& bytes) {
  // smUser makes the printer read the caller's stream, so the recorded bytes play without a file.
  // The stream has to outlive ExecuteCustom.
  zip::TAbMemoryStream stream;
  stream.Data() = bytes;
  TFilePrinter fp(nullptr);
  fp.StreamMode = smUser;
  fp.Stream = &stream;
  fp.ExecuteCustom(0, 0, 0);
}

TEST(ReportGraphics, AGraphicUsedTwiceIsStoredOnceAndPlaysAsPrinted) {
  RecordingDevice rec;
  TReportBitmap b = SmallBitmap();
  ASSERT_EQ(b.BmpBytes().substr(0, 2), "BM");
  Bytes bytes = RecordPictures();
  // Five pictures, the stretched one a reference to the first copy.
  EXPECT_EQ(Count(bytes, b.BmpBytes()), 4u);
  // A reference record is its code followed by the graphic class plus kGraphicReuse. The four
  // bytes after those two hold the offset of the stored copy's length field.
  std::string reuse = {static_cast<char>(rcStretchDraw), static_cast<char>(1 + kGraphicReuse)};
  std::size_t at = Find(bytes, reuse);
  ASSERT_LT(at, bytes.size());
  // At that offset lies the stored copy's length, equal to the bitmap size, followed by the
  // bitmap's own "BM". The byte two places before the length is the code of the record that stored
  // it.
  std::size_t lengthAt = static_cast<std::size_t>(LongAt(bytes, at + 2));
  EXPECT_EQ(LongAt(bytes, lengthAt), static_cast<std::int32_t>(b.BmpBytes().size()));
  EXPECT_EQ(bytes[lengthAt + 4], 'B');
  EXPECT_EQ(bytes[lengthAt - 2], rcPrintBitmapRect) << "the first copy is the bitmap rectangle's";

  // The file is written to disk so the separate Python reader can check the page count and title
  // independently of the player.
  fs::path file = fs::path(BRIMVALE_BINARY_DIR) / "reports-files";
  fs::create_directories(file);
  file /= "pictures.rpt";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  std::string read = RunProgram({"/usr/bin/python3", std::string(BRIMVALE_SOURCE_DIR) + "/tests/reports/read_report_file.py",
                                 file.string()});
  EXPECT_EQ(read.substr(0, read.find('\n')), "pages 1 title=Untitled Report") << read;

  // The direct printer lives only inside this block, so it has finished its job before playback
  // runs. Both the direct and the played output are read from page 0.
  std::vector<std::string> direct;
  {
    TPrinterReport p(nullptr);
    p.SetMarginLeft(1);
    p.OnPrint = Pictures;
    p.Execute();
    direct = rec.Pages().at(0);
  }
  Play(bytes);
  std::vector<std::string> played = rec.Pages().at(0);
  // Five pictures: four bitmaps plus the brush copy, which is also drawn with StretchDIBits.
  auto pictures = CallsOf(direct, "StretchDIBits");
  ASSERT_EQ(pictures.size(), 5u);
  EXPECT_EQ(CallsOf(played, "StretchDIBits"), pictures);
  EXPECT_EQ(CallsOf(played, "FloodFill"), CallsOf(direct, "FloodFill"));
  ASSERT_EQ(CallsOf(direct, "FloodFill").size(), 1u);
  // At 300 dpi less the recording printer's quarter-inch offsets: an inch square from
  // (1, 1); the scaled bitmap 30 x 40 pixels; the brush copy of 2 x 2 pixels; the fill in
  // the brush's yellow.
  EXPECT_EQ(pictures[0], "StretchDIBits 225,225,525,525 3x2 mode=0 first=0000FF");
  // PrintBitmap(2, 3, 10, 20) puts x at 2 × 300 − 75 = 525 and y at 3 × 300 − 75 = 825. The 3 × 2
  // pixels scaled by 10 and 20 give 30 × 40, hence 555 and 865.
  EXPECT_EQ(pictures[3], "StretchDIBits 525,825,555,865 3x2 mode=0 first=0000FF");
  EXPECT_EQ(pictures[4], "StretchDIBits 825,825,1125,1125 2x2 mode=0 first=0000FF");
  EXPECT_NE(CallsOf(direct, "FloodFill")[0].find(" border brush=#FFFF00"), std::string::npos)
      << CallsOf(direct, "FloodFill")[0];
}

// Each case records in a new filer, and the error must escape Execute. When nothing is thrown,
// ADD_FAILURE names the expected message so the case can be told apart.
TEST(ReportGraphics, RegistryIndexesAndCanvasCopiesAreChecked) {
  RecordingDevice rec;
  struct Case {
    std::function<void(TBaseReport*)> call;
    const char* message;
  } cases[] = {
      {[](TBaseReport* r) { r->RegisterGraphic(0); }, "RegisterGraphic: Index must be between 1 and 10"},
      {[](TBaseReport* r) { r->UnregisterGraphic(11); }, "UnregisterGraphic: Index must be between 1 and 10"},
      {[](TBaseReport* r) { r->ReuseGraphic(-1); }, "ReuseGraphic: Index must be between 1 and 10"},
      {[](TBaseReport* r) {
         platform::TRecordingCanvas other;
         r->CopyRect(0, 0, 1, 1, other, {0, 0, 5, 5});
       },
       "CopyRect() not supported in file mode."},
  };
  for (const auto& c : cases) {
    try {
      RecordPictures(c.call);
      ADD_FAILURE() << c.message;
    } catch (const EReportError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

// A page whose pictures were recorded under a registry index and then given up leaves no
// reference to them: the next use writes a new copy.
TEST(ReportGraphics, AGivenUpPageTakesItsGraphicsAlong) {
  RecordingDevice rec;
  TReportBitmap b = SmallBitmap();
  Bytes bytes = RecordPictures([&](TBaseReport* r) {
    r->NewPage();
    r->Draw(1, 1, b);
    r->RegisterGraphic(2);
    // AbortPage drops the page that holds the registered copy. ReuseGraphic(2) then finds nothing
    // to point to, so the next Draw writes a new copy, and that copy is the only one left in the
    // file.
    r->AbortPage();
    r->NewPage();
    r->ReuseGraphic(2);
    r->Draw(1, 1, b);
  });
  EXPECT_EQ(Count(bytes, b.BmpBytes()), 1u);
  EXPECT_NO_THROW(Play(bytes));
  EXPECT_EQ(CallsOf(rec.Pages().back(), "StretchDIBits").size(), 1u);
}

TEST(ReportGraphics, DamagedGraphicsAreRefused) {
  RecordingDevice rec;
  TReportBitmap b = SmallBitmap();
  Bytes good = RecordPictures([&](TBaseReport* r) {
    r->Draw(1, 1, b);
    r->RegisterGraphic(1);
    r->ReuseGraphic(1);
    r->Draw(2, 2, b);
  });
  // The first Draw stores a copy: its code, class 1, a four-byte length at +2 and the bitmap from
  // +6. The second Draw is a reference to it.
  std::string first = {static_cast<char>(rcDraw), 1};
  std::size_t newCopy = Find(good, first);
  std::string second = {static_cast<char>(rcDraw), static_cast<char>(1 + kGraphicReuse)};
  std::size_t reuse = Find(good, second);
  ASSERT_LT(newCopy, reuse);
  ASSERT_LT(reuse, good.size());
  // Writes the same little-endian layout that LongAt reads back.
  auto setLong = [](Bytes& bytes, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  // Gives either the player's error message or the number of pictures on the last page played, so
  // all cases are compared as strings.
  auto play = [&](const Bytes& bytes) -> std::string {
    try {
      Play(bytes);
    } catch (const EReportError& e) {
      return e.Message();
    }
    return "played " + std::to_string(CallsOf(rec.Pages().back(), "StretchDIBits").size());
  };
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    std::string result;
  } cases[] = {
      {"length past the end", [&](Bytes& x) { setLong(x, newCopy + 2, 0x7FFFFF00); }, "Unexpected end of report file."},
      {"negative length", [&](Bytes& x) { setLong(x, newCopy + 2, -5); }, "Unexpected code found in report file."},
      {"reuse forward", [&](Bytes& x) { setLong(x, reuse + 2, static_cast<std::int32_t>(reuse + 2)); },
       "Unexpected code found in report file."},
      {"reuse into the header", [&](Bytes& x) { setLong(x, reuse + 2, 3); }, "Unexpected code found in report file."},
      {"graphic class", [&](Bytes& x) { x[newCopy + 1] = 9; }, "Unexpected code found in report file."},
      {"no bitmap inside", [&](Bytes& x) { x[newCopy + 6] = 'X'; }, "played 0"},
      {"a metafile", [&](Bytes& x) { x[newCopy + 1] = 2; }, "played 1"},
  };
  for (const auto& c : cases) {
    Bytes bad = good;
    c.damage(bad);
    EXPECT_EQ(play(bad), c.result) << c.what;
  }
  // The undamaged file plays both the stored copy and its reference.
  EXPECT_EQ(play(good), "played 2");
}

// With amPositioning, texts of several words become word blocks of their printed width;
// single words, macros and coded texts stay texts. Played, the words start where printing
// puts them.
TEST(ReportFiler, PositioningRecordsWordsAsBlocks) {
  RecordingDevice rec;
  auto body = [](TBaseReport* r) {
    r->SetFont("Arial", 12);
    r->PrintCenter("two words", 4.25, 2);
    r->PrintLeft("single", 1, 3);
    r->PrintRight("right aligned words", 7, 4);
    r->PrintLeft("Page \xFD$RPCM10", 1, 5);
  };
  // No margin is set here, and the direct run below leaves it unset as well, so the two runs place
  // words alike.
  TReportFiler f(nullptr);
  f.PlacementMethod = amPositioning;
  f.OnPrint = body;
  f.Execute();
  const Bytes& bytes = f.MemoryBytes();
  // Reads the record's code six bytes before the first place the text occurs, or gives -1 when the
  // text is absent.
  auto codeOf = [&](const std::string& text) {
    std::size_t at = Find(bytes, text);
    return at == bytes.size() ? -1 : static_cast<int>(bytes[at - 6]);
  };
  EXPECT_EQ(codeOf("two words"), rcBlockText);
  EXPECT_EQ(codeOf("single"), rcLeftText);
  EXPECT_EQ(codeOf("right aligned words"), rcBlockText);
  EXPECT_EQ(codeOf("Page \xFD$RPCM10"), rcLeftText);

  std::vector<std::string> direct;
  {
    TPrinterReport p(nullptr);
    p.OnPrint = body;
    p.Execute();
    direct = rec.Pages().at(0);
  }
  Play(bytes);
  auto played = TextCalls(rec.Pages().at(0));
  auto printed = TextCalls(direct);
  // The rfind at position 0 is a prefix test: it returns x of the first call whose text begins
  // with the word, or -1 when none does.
  auto startOf = [](const std::vector<TextCall>& calls, const std::string& word) {
    for (const auto& t : calls)
      if (t.text.rfind(word, 0) == 0) return t.x;
    return -1;
  };
  // Positions may differ by one device unit.
  for (const char* word : {"two", "single", "right"}) EXPECT_NEAR(startOf(played, word), startOf(printed, word), 1) << word;
  // Direct printing draws "two words" as a single call, so "words" has no start to compare; only
  // its own call in the played output is checked.
  EXPECT_NE(startOf(played, "words"), -1) << "the block's last word";
}

}  // namespace
}  // namespace reports
