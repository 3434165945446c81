// The progress meter: how the extent is split, what is drawn at 0, 1, 99 and 100 %, the
// vertical form, the percentage text, and the meter on a real form.
#include <gtest/gtest.h>

#include "controls/ui/meter.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/forms.h"
#include "platform/ui/recording_canvas.h"

namespace controls {
namespace {

using namespace platform;

class MeterTest : public ::testing::Test {
 protected:
  MeterTest() {
    new TOvcController(&form);
    meter = new TOvcMeter(&form);
    meter->SetParent(&form);
  }
  // Pixels of one row of a painted 200 x 24 meter.
  TColor PixelAt(int x, int y) {
    TBitmap b(200, 24);
    meter->PaintMeter(b.Canvas(), 200, 24);
    return b.Pixel(x, y);
  }
  TForm form{nullptr};
  TOvcMeter* meter;
};

TEST_F(MeterTest, DefaultsAndPercentLimits) {
  EXPECT_EQ(meter->Width(), 200);
  EXPECT_EQ(meter->Height(), 24);
  EXPECT_EQ(meter->Percent(), 33);
  EXPECT_EQ(meter->UsedColor(), 0x00FF00);
  EXPECT_EQ(meter->UsedShadow(), 0x008000);
  meter->SetPercent(150);
  EXPECT_EQ(meter->Percent(), 100);
  EXPECT_EQ(meter->PercentText(), "100%");
}

TEST_F(MeterTest, SplitAtTheEdgePercentages) {
  struct Case {
    int percent, used, unused;
  } cases[] = {{0, 0, 200}, {1, 0, 200}, {2, 4, 195}, {99, 197, 2}, {100, 200, 0}, {50, 100, 99}};
  for (const Case& c : cases) {
    auto e = TOvcCustomMeter::Split(c.percent, 200);
    EXPECT_EQ(e.used, c.used) << c.percent;
    EXPECT_EQ(e.unused, c.unused) << c.percent;
  }
}

TEST_F(MeterTest, DrawsUsedAndUnusedPartsAt0_1_99_100) {
  struct Case {
    int percent;
    std::vector<std::string> fills;
  } cases[] = {
      {0, {"FillRect 1,0,200,24 brush=#FFFFFF"}},
      {1, {"FillRect 1,0,200,24 brush=#FFFFFF"}},
      {99, {"FillRect 0,0,197,24 brush=#00FF00", "FillRect 198,0,200,24 brush=#FFFFFF"}},
      {100, {"FillRect 0,0,200,24 brush=#00FF00"}},
  };
  for (const Case& c : cases) {
    meter->SetPercent(c.percent);
    TRecordingCanvas canvas;
    meter->PaintMeter(canvas, 200, 24);
    EXPECT_EQ(canvas.CallsStartingWith("FillRect"), c.fills) << c.percent;
    // The divider stands at the end of the used part whenever an unused part is left.
    bool divider = false;
    for (const std::string& line : canvas.Calls()) {
      if (line.find("pen=#000000") != std::string::npos) divider = true;
    }
    EXPECT_EQ(divider, c.percent != 100) << c.percent;
  }
  meter->SetPercent(99);
  EXPECT_EQ(PixelAt(100, 12), 0x00FF00);
  EXPECT_EQ(PixelAt(0, 12), 0x008000);    // used shadow, left edge
  EXPECT_EQ(PixelAt(197, 12), 0x000000);  // divider
  EXPECT_EQ(PixelAt(199, 12), 0xFFFFFF);
  EXPECT_EQ(PixelAt(199, 0), 0x000000);   // unused shadow (window frame), top edge
  meter->SetPercent(0);
  EXPECT_EQ(PixelAt(100, 12), 0xFFFFFF);
}

TEST_F(MeterTest, VerticalMeterGrowsFromTheBottom) {
  meter->SetOrientation(TMeterOrientation::moVertical);
  meter->SetPercent(50);
  TBitmap b(24, 200);
  meter->PaintMeter(b.Canvas(), 24, 200);
  EXPECT_EQ(b.Pixel(12, 50), 0xFFFFFF);
  EXPECT_EQ(b.Pixel(12, 99), 0x000000);  // divider at y = unused = 99
  EXPECT_EQ(b.Pixel(12, 150), 0x00FF00);
  EXPECT_EQ(b.Pixel(0, 150), 0x008000);  // used shadow down the left edge
  meter->SetPercent(100);
  meter->PaintMeter(b.Canvas(), 24, 200);
  EXPECT_EQ(b.Pixel(12, 0), 0x00FF00);  // used to the top, no divider
  meter->SetPercent(1);
  meter->PaintMeter(b.Canvas(), 24, 200);
  EXPECT_EQ(b.Pixel(12, 199), 0xFFFFFF);  // nothing used at the bottom
}

TEST(MeterLayout, OrientationByNameAndUnknownNamesRefused) {
  RegisterMeterClasses();
  TForm form(nullptr);
  form.LoadLayoutText(
      "object MeterForm: TForm\n"
      "  object OvcController1: TOvcController\n"
      "  end\n"
      "  object Meter1: TOvcMeter\n"
      "    Orientation = moVertical\n"
      "    ShowPercent = True\n"
      "    Percent = 64\n"
      "  end\n"
      "end\n");
  auto* m = form.Find<TOvcMeter>("Meter1");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Orientation(), TMeterOrientation::moVertical);
  EXPECT_TRUE(m->ShowPercent());
  EXPECT_EQ(m->PercentText(), "64%");
  TForm other(nullptr);
  EXPECT_THROW(other.LoadLayoutText("object F: TForm\n"
                                    "  object M: TOvcMeter\n"
                                    "    Orientation = moDiagonal\n"
                                    "  end\n"
                                    "end\n"),
               EFormLayoutError);
}

TEST_F(MeterTest, PercentTextIsCentred) {
  meter->SetShowPercent(true);
  meter->SetPercent(42);
  TRecordingCanvas canvas;
  meter->PaintMeter(canvas, 200, 24);
  auto texts = canvas.CallsStartingWith("TextOut");
  ASSERT_EQ(texts.size(), 1u);
  // The recording canvas measures 8 x 16 per character: "42%" is 24 x 16.
  EXPECT_EQ(texts[0].substr(0, 19), "TextOut 88,4 \"42%\" ");
  // Drawn transparently: the top of the text cell keeps the meter's colours.
  meter->SetPercent(99);
  TBitmap b(200, 24);
  meter->PaintMeter(b.Canvas(), 200, 24);
  TSize size = b.Canvas().TextExtent("99%");
  EXPECT_EQ(b.Pixel((200 - size.cx) / 2 + 1, (24 - size.cy) / 2), 0x00FF00);
}

TEST_F(MeterTest, MetersOnAFormCapture) {
  form.SetBounds(100, 100, 240, 150);
  meter->SetBounds(10, 10, 200, 24);
  meter->SetPercent(1);
  const int percents[] = {99, 100, 0};
  for (int i = 0; i < 3; ++i) {
    auto* m = new TOvcMeter(&form);
    m->SetParent(&form);
    m->SetBounds(10, 40 + 30 * i, 200, 24);
    m->SetPercent(percents[i]);
    m->SetShowPercent(true);
  }
  form.Show();
  std::string png = platform::testing::CaptureToPng(&form, "meters");
  ASSERT_FALSE(png.empty());
  form.Hide();
}

}  // namespace
}  // namespace controls
