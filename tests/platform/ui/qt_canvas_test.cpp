// The Qt canvas on memory bitmaps: fills, styled pens with opaque gaps, XOR, clipping,
// BitBlt, text metrics of the metric-compatible faces.
#include <gtest/gtest.h>

#include <QFontInfo>

#include <cmath>
#include <string>

#include "platform/ui/bitmap.h"
#include "platform/ui/qt_internal.h"

namespace platform {
namespace {

TEST(QtCanvas, FillsLinesAndXor) {
  TBitmap bmp(40, 20);
  TCanvas& c = bmp.Canvas();
  c.Brush.Color = clHighlight;
  c.FillRect(Rect(0, 0, 10, 10));
  EXPECT_EQ(bmp.Pixel(9, 9), 0x800000);
  EXPECT_EQ(bmp.Pixel(10, 10), clWhite);  // right and bottom are outside
  c.Pen.Color = clRed;
  c.MoveTo(0, 15);
  c.LineTo(20, 15);
  EXPECT_EQ(bmp.Pixel(0, 15), clRed);
  EXPECT_EQ(bmp.Pixel(19, 15), clRed);
  EXPECT_EQ(bmp.Pixel(20, 15), clWhite);  // the end point is not drawn
  c.Pen.Mode = TPenMode::pmXor;
  c.Pen.Color = clWhite;
  c.MoveTo(0, 5);
  c.LineTo(20, 5);
  EXPECT_EQ(bmp.Pixel(3, 5), 0x7FFFFF);  // navy xor white
  EXPECT_EQ(bmp.Pixel(15, 5), clBlack);
  c.MoveTo(0, 5);
  c.LineTo(20, 5);
  EXPECT_EQ(bmp.Pixel(3, 5), 0x800000);  // twice restores
  EXPECT_EQ(bmp.Pixel(15, 5), clWhite);
}

TEST(QtCanvas, DottedPenGapsTakeTheBackgroundWhenOpaque) {
  TBitmap bmp(40, 4);
  TCanvas& c = bmp.Canvas();
  c.Brush.Color = clBlack;
  c.FillRect(Rect(0, 0, 40, 4));
  c.Pen.Color = clWhite;
  c.Pen.Style = TPenStyle::psDot;
  c.BkMode = TBkMode::Opaque;
  c.BkColor = clRed;
  c.MoveTo(0, 1);
  c.LineTo(40, 1);
  c.BkMode = TBkMode::Transparent;
  c.MoveTo(0, 2);
  c.LineTo(40, 2);
  int white1 = 0, red1 = 0, white2 = 0, black2 = 0;
  for (int x = 0; x < 39; ++x) {
    white1 += bmp.Pixel(x, 1) == clWhite;
    red1 += bmp.Pixel(x, 1) == clRed;
    white2 += bmp.Pixel(x, 2) == clWhite;
    black2 += bmp.Pixel(x, 2) == clBlack;
  }
  EXPECT_GT(white1, 5);
  EXPECT_GT(red1, 5);
  EXPECT_EQ(white1 + red1, 39);
  EXPECT_GT(white2, 5);
  EXPECT_EQ(white2 + black2, 39);
}

TEST(QtCanvas, ACanvasStaysValidWhenTheBitmapIsRead) {
  TBitmap bmp(20, 20);
  TCanvas& c = bmp.Canvas();
  c.SetClipRect(Rect(0, 0, 10, 20));
  c.Brush.Color = clRed;
  c.FillRect(Rect(0, 0, 20, 10));
  EXPECT_EQ(bmp.Pixel(5, 5), clRed);
  c.Brush.Color = clBlue;  // the same canvas, its clip kept
  c.FillRect(Rect(0, 10, 20, 20));
  EXPECT_EQ(bmp.Pixel(5, 15), clBlue);
  EXPECT_EQ(bmp.Pixel(15, 15), clWhite);
  bmp.SetSize(30, 30);  // white again, drawn on through the same canvas
  EXPECT_EQ(bmp.Pixel(5, 5), clWhite);
  c.FillRect(Rect(0, 0, 30, 30));
  EXPECT_EQ(bmp.Pixel(5, 5), clBlue);
  EXPECT_EQ(bmp.Pixel(25, 5), clWhite);
}

TEST(QtCanvas, ClippingAndBitBlt) {
  TBitmap source(10, 10);
  source.Canvas().Brush.Color = clGreen;
  source.Canvas().FillRect(Rect(0, 0, 10, 10));
  TBitmap target(30, 30);
  TCanvas& t = target.Canvas();
  t.SetClipRect(Rect(0, 0, 15, 15));
  t.BitBlt(10, 10, 10, 10, source.Canvas(), 0, 0);
  EXPECT_EQ(target.Pixel(12, 12), clGreen);
  EXPECT_EQ(target.Pixel(16, 16), clWhite);  // clipped away
  t.RemoveClip();
  t.BitBlt(0, 0, 5, 5, source.Canvas(), 0, 0, TCopyMode::SrcInvert);
  EXPECT_EQ(target.Pixel(2, 2), static_cast<TColor>(0xFF7FFF));  // white xor green
}

TEST(QtCanvas, FacesMapToTheLiberationFonts) {
  struct Case {
    const char* face;
    const char* family;
    bool fixed;
  };
  const Case cases[] = {{"Arial", "Liberation Sans", false},
                        {"Times New Roman", "Liberation Serif", false},
                        {"Courier New", "Liberation Mono", true}};
  for (const auto& c : cases) {
    TFont f;
    f.Name = c.face;
    f.SetSize(13);
    QFontInfo info(ToQFont(f));
    EXPECT_EQ(info.family().toStdString(), c.family);
    TBitmap bmp(10, 10);
    bmp.Canvas().Font = f;
    TTextMetric tm = bmp.Canvas().GetTextMetrics();
    EXPECT_GE(tm.tmHeight, 17);
    EXPECT_LE(tm.tmHeight, 22);
    int narrow = bmp.Canvas().TextWidth("iiii"), wide = bmp.Canvas().TextWidth("WWWW");
    EXPECT_EQ(narrow == wide, c.fixed) << c.face;
  }
}

// A printer canvas keeps its fonts and the widths measured in them: faces, sizes and
// styles read back their own widths, also after more fonts than are kept have been used,
// and long texts (not kept) measure as short ones do.
TEST(QtCanvas, PrinterCanvasWidthsBelongToTheirOwnFont) {
  const char* faces[] = {"Arial", "Times New Roman", "Courier New"};
  const TFontStyles styles[] = {0, fsBold, fsItalic, fsBold | fsUnderline};
  const std::string texts[] = {"whisk", std::string(12, 'W') + " simmer gently until golden and crisp, then fold"};
  TQtCanvas canvas(nullptr);
  canvas.SetDesignMetrics(true);
  for (int round = 0; round < 2; ++round) {
    for (const char* face : faces)
      for (TFontStyles style : styles)
        for (int height : {-40, -50, -140}) {
          TFont f;
          f.Name = face;
          f.Style = style;
          f.SetHeight(height);
          f.Color = round == 0 ? clBlack : clRed;  // the colour does not change widths
          QFont q = ToQFont(f);
          q.setHintingPreference(QFont::PreferNoHinting);
          QFontMetricsF expected(q);
          canvas.Font = f;
          for (const auto& text : texts) {
            TSize got = canvas.TextExtent(text);
            EXPECT_EQ(got.cx, std::lround(expected.horizontalAdvance(ToQt(text))))
                << face << " style " << style << " height " << height << " round " << round << ": " << text;
            EXPECT_EQ(got.cy, std::lround(expected.height()));
          }
        }
  }
}

// A printer canvas draws text from layouts it keeps per font; what it draws is what
// drawText draws in the same font at the same baseline: styles with lines, blanks at
// either end, ligature pairs, 1252 letters, tabs and line ends, a second drawing from the
// kept layout, and turned text.
TEST(QtCanvas, PrinterCanvasTextDrawsAsDrawTextDoes) {
  struct Case {
    const char* text;
    TFontStyles style;
    int orientation;
  };
  const Case cases[] = {{"whisk", 0, 0},
                        {"whisk", 0, 0},  // drawn again from the kept layout
                        {"  fold in  ", fsUnderline, 0},
                        {"office affluent", fsBold | fsItalic, 0},
                        {"caf\xE9 \x80" "5 \xBD cup", fsStrikeOut, 0},
                        {"a\tb", 0, 0},
                        {"one\rtwo\nthree", 0, 0},
                        {"turned", fsUnderline, 300}};
  for (const Case& c : cases) {
    TFont f;
    f.Name = "Times New Roman";
    f.Style = c.style;
    f.SetHeight(-30);
    f.Color = clBlack;
    f.Orientation = c.orientation;
    QImage ours(400, 120, QImage::Format_RGB32), theirs(400, 120, QImage::Format_RGB32);
    ours.fill(Qt::white);
    theirs.fill(Qt::white);
    {
      QPainter p(&ours);
      TQtCanvas canvas(&p);
      canvas.SetDesignMetrics(true);
      canvas.Font = f;
      canvas.BkMode = TBkMode::Transparent;
      canvas.TextOut(10, 60, c.text);
    }
    {
      QPainter p(&theirs);
      QFont q = ToQFont(f);
      q.setHintingPreference(QFont::PreferNoHinting);
      p.setFont(q);
      p.setPen(Qt::black);
      p.translate(10, 60);
      p.rotate(-c.orientation / 10.0);
      p.drawText(0, QFontMetrics(p.font()).ascent(), ToQt(c.text));
    }
    QImage blank(400, 120, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_TRUE(ours == theirs) << c.text;
    EXPECT_FALSE(ours == blank) << c.text;  // something was drawn
  }
}

// Text cells follow the background mode of the call itself, whatever the last pen left.
TEST(QtCanvas, TextBackgroundFollowsTheBackgroundMode) {
  TBitmap bmp(120, 60);
  TCanvas& c = bmp.Canvas();
  c.Brush.Color = clYellow;
  c.FillRect(Rect(0, 0, 120, 60));
  c.Pen.Style = TPenStyle::psDot;  // an opaque styled pen first
  c.BkMode = TBkMode::Opaque;
  c.MoveTo(0, 59);
  c.LineTo(120, 59);
  auto count = [&](const TRect& r, TColor colour) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) n += bmp.Pixel(x, y) == colour;
    return n;
  };
  c.Font.Name = "Arial";
  c.Font.SetHeight(-14);
  TSize cell = c.TextExtent("ii ii");
  // Transparent: only the glyphs land on the yellow, with no box of any colour.
  c.BkMode = TBkMode::Transparent;
  c.Brush.Color = clBlue;
  c.TextOut(0, 0, "ii ii");
  TRect first = Rect(0, 0, cell.cx, cell.cy);
  EXPECT_EQ(count(first, clBlue), 0);
  EXPECT_EQ(count(first, clWhite), 0);
  EXPECT_GT(count(first, clYellow), cell.cx * cell.cy / 2);
  // Opaque: the cell takes the brush.
  c.BkMode = TBkMode::Opaque;
  c.TextOut(0, 20, "ii ii");
  EXPECT_GT(count(Rect(0, 20, cell.cx, 20 + cell.cy), clBlue), cell.cx * cell.cy / 2);
  // A text rectangle is its own background: no white box behind the glyphs.
  c.Brush.Color = clLime;
  c.BkColor = clWhite;
  c.TextRect(Rect(60, 0, 120, 20), 60, 0, "ii ii");
  EXPECT_EQ(count(Rect(60, 0, 120, 20), clWhite), 0);
  EXPECT_GT(count(Rect(60, 0, 120, 20), clLime), 600);
  // DrawText in transparent mode leaves the yellow around the glyphs.
  c.BkMode = TBkMode::Transparent;
  TRect r = Rect(60, 30, 120, 50);
  c.DrawText("ii ii", r, DT_SINGLELINE);
  EXPECT_EQ(count(Rect(60, 30, 120, 50), clLime), 0);
  EXPECT_GT(count(Rect(60, 30, 120, 50), clYellow), 600);
}

TEST(QtCanvas, DrawTextMeasuresAndWraps) {
  TBitmap bmp(200, 100);
  TCanvas& c = bmp.Canvas();
  c.Font.Name = "Arial";
  c.Font.SetSize(10);
  TRect one = Rect(0, 0, 200, 0);
  int h1 = c.DrawText("Serve hot", one, DT_CALCRECT | DT_SINGLELINE);
  TRect wrapped = Rect(0, 0, 60, 0);
  int h2 = c.DrawText("Serve hot with crusty bread", wrapped, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_GT(h1, 0);
  EXPECT_GE(h2, 2 * h1);
  EXPECT_LE(wrapped.Width(), 60);
  EXPECT_EQ(one.Width(), c.TextWidth("Serve hot"));
}

}  // namespace
}  // namespace platform

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/ui/printer.h"

namespace platform {
namespace {

TEST(Printer, PrintToPdfIsAlwaysThereAndWritesEveryPage) {
  std::vector<std::string> printers = TPrinter::Printers();
  ASSERT_FALSE(printers.empty());
  EXPECT_EQ(printers.front(), "Print to PDF");
  TPrinter printer;
  EXPECT_FALSE(printer.SetPrinterName("No such printer"));
  EXPECT_FALSE(printer.BeginDoc());  // no file to write yet
  std::string path = std::string(BRIMVALE_BINARY_DIR) + "/captures/printer_test.pdf";
  std::filesystem::create_directories(std::string(BRIMVALE_BINARY_DIR) + "/captures");
  std::filesystem::remove(path);
  printer.SetPdfFile(path);
  printer.Title = "Recipe";
  ASSERT_TRUE(printer.BeginDoc());
  EXPECT_GE(printer.Resolution(), 300);
  EXPECT_GT(printer.PageHeight(), printer.PageWidth());
  TCanvas& c = printer.Canvas();
  c.Font.Name = "Times New Roman";
  c.Font.SetSize(18);
  EXPECT_EQ(c.Font.Height(), -(18 * printer.Resolution() + 36) / 72);
  int lineHeight = c.TextHeight("Apple Pie");
  EXPECT_GT(lineHeight, printer.Resolution() / 5);  // 18 points is a quarter inch
  c.TextOut(0, 0, "Apple Pie");
  printer.NewPage();
  c.Rectangle(Rect(0, 0, printer.PageWidth() / 2, printer.PageHeight() / 2));
  EXPECT_EQ(printer.PageNumber(), 2);
  ASSERT_TRUE(printer.EndDoc());
  std::ifstream in(path, std::ios::binary);
  std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(pdf.rfind("%PDF", 0), 0u);
  size_t pages = 0;
  for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1)) {
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
  }
  EXPECT_EQ(pages, 2u);
}

}  // namespace
}  // namespace platform
