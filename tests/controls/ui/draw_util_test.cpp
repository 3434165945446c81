// Window and drawing helpers: bitmaps from the program's resources, the primary mouse
// button, rotated-font descriptions and text offsets measured on a canvas.
#include "controls/ui/draw_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/ui/recording_canvas.h"

namespace controls {
namespace {

using namespace platform;

// The test bitmap is no part of the program's resources: the test puts it in a module of
// its own, read from the source tree.
std::vector<unsigned char> ReadTestBitmap() {
  // The source-directory macro is pasted in front of the relative path as a string literal. A
  // missing file yields an empty vector, which the test rejects.
  std::ifstream in(BRIMVALE_SOURCE_DIR "/tests/controls/ui/data/TESTPATTERN.bmp", std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The bitmap is registered in a one-entry module under "TESTPATTERN".
TEST(DrawUtil, LoadsABitmapResource) {
  const std::vector<unsigned char> bytes = ReadTestBitmap();
  ASSERT_FALSE(bytes.empty());
  const ResourceEntry entries[] = {{"TESTPATTERN", kResourceBitmap, bytes.data(), bytes.size()}};
  const ResourceModule module(entries);
  // The name is looked up in both letter cases, and both must find the same 3×2 image with its six
  // colours.
  for (const char* name : {"TESTPATTERN", "testpattern"}) {
    const auto bitmap = LoadBitmapResource(module, name);
    ASSERT_NE(bitmap, nullptr) << name;
    ASSERT_EQ(bitmap->Width(), 3);
    ASSERT_EQ(bitmap->Height(), 2);
    EXPECT_EQ(bitmap->Pixel(0, 0), clRed);
    EXPECT_EQ(bitmap->Pixel(1, 0), clLime);
    EXPECT_EQ(bitmap->Pixel(2, 0), clBlue);
    EXPECT_EQ(bitmap->Pixel(0, 1), clWhite);
    EXPECT_EQ(bitmap->Pixel(1, 1), clBlack);
    EXPECT_EQ(bitmap->Pixel(2, 1), clYellow);
  }
}

// The one-argument overload searches the program's own resources. An absent name and a resource of
// another kind both give null.
TEST(DrawUtil, MissingOrUnreadableBitmapIsNull) {
  EXPECT_EQ(LoadBitmapResource("NO_SUCH_BITMAP"), nullptr);
  EXPECT_EQ(LoadBitmapResource("SRMGR_STRINGS"), nullptr);  // a resource, but not a bitmap
  static const unsigned char kDamaged[] = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0};
  const ResourceEntry entries[] = {{"DAMAGED", kResourceBitmap, kDamaged, sizeof kDamaged}};
  const ResourceModule module(entries);
  // A bitmap entry of only 16 header bytes cannot be decoded, so it also gives null.
  EXPECT_EQ(LoadBitmapResource(module, "DAMAGED"), nullptr);
}

// GetLeftButton follows the swap setting: VK_LBUTTON normally and VK_RBUTTON while the buttons are
// swapped.
TEST(DrawUtil, LeftButtonFollowsTheSwapSetting) {
  EXPECT_FALSE(MouseButtonsSwapped());
  EXPECT_EQ(GetLeftButton(), VK_LBUTTON);
  SetMouseButtonsSwapped(true);
  EXPECT_EQ(GetLeftButton(), VK_RBUTTON);
  SetMouseButtonsSwapped(false);
  // The literal 1 is the Windows value of VK_LBUTTON.
  EXPECT_EQ(GetLeftButton(), 1);
}

// Builds a font from name, height, styles and pitch, for the rotated-font and text-offset tests.
TFont MakeFont(const char* name, int height, TFontStyles style, TFontPitch pitch) {
  TFont f;
  f.Name = name;
  f.SetHeight(height);
  f.Style = style;
  f.Pitch = pitch;
  return f;
}

// Escapement is the angle in tenths of a degree (90 becomes 900). Weight is 700 for bold and 400
// otherwise, the three style flags are 0 or 1, charset is 1, and pitch is 0, 1 or 2 for default,
// fixed or variable.
TEST(DrawUtil, RotatedFontDescription) {
  struct Case {
    TFont font;
    int angle;
    int weight;
    std::uint8_t italic, underline, strikeOut, pitch;
  };
  const Case cases[] = {
      {MakeFont("Arial", -16, fsBold, TFontPitch::fpVariable), 90, 700, 0, 0, 0, 2},
      {MakeFont("Courier New", 12, fsItalic | fsUnderline, TFontPitch::fpFixed), -45, 400, 1, 1, 0, 1},
      {MakeFont("Times New Roman", -11, fsStrikeOut, TFontPitch::fpDefault), 0, 400, 0, 0, 1, 0},
      {MakeFont("Arial", -13, fsBold | fsItalic | fsUnderline | fsStrikeOut, TFontPitch::fpVariable), 270, 700, 1,
       1, 1, 2},
  };
  for (const auto& c : cases) {
    TLogFont expected;
    expected.lfHeight = c.font.Height();
    expected.lfEscapement = c.angle * 10;
    expected.lfWeight = c.weight;
    expected.lfItalic = c.italic;
    expected.lfUnderline = c.underline;
    expected.lfStrikeOut = c.strikeOut;
    expected.lfCharSet = 1;
    expected.lfPitchAndFamily = c.pitch;
    expected.lfFaceName = c.font.Name;
    const TLogFont lf = CreateRotatedFont(c.font, c.angle);
    EXPECT_EQ(lf, expected) << c.font.Name << " at " << c.angle;
    // Width, orientation and the precision and quality fields must all stay zero.
    EXPECT_EQ(lf.lfWidth, 0);
    EXPECT_EQ(lf.lfOrientation, 0);
    EXPECT_EQ(lf.lfOutPrecision + lf.lfClipPrecision + lf.lfQuality, 0);
    // Back on the canvas everything survives, the angle as the font's turn.
    TFont turned = c.font;
    turned.Orientation = c.angle * 10;
    EXPECT_EQ(LogFontToFont(lf), turned) << c.font.Name;
  }
}

// Only the first 31 characters of the face name go into the logical font.
TEST(DrawUtil, RotatedFontFaceNameIsCutToTheRecordsRoom) {
  const TFont f = MakeFont("A face name far longer than the record can hold", -12, 0, TFontPitch::fpDefault);
  EXPECT_EQ(CreateRotatedFont(f, 0).lfFaceName, f.Name.substr(0, 31));
}

// GetTextTop puts the measured font on the canvas, and canvas.Font must be restored afterwards.
// The expected offsets follow from the recording canvas's fixed 16-pixel measure, and the optional
// last argument changes the result from 1 to 4 for the same box.
TEST(DrawUtil, TextTopMeasuresBothFontsAndRestoresTheCanvasFont) {
  // The recording canvas measures every font as 16 pixels high.
  TRecordingCanvas canvas;
  const TFont font = MakeFont("Arial", -40, 0, TFontPitch::fpDefault);
  canvas.Font = MakeFont("Courier New", -9, fsItalic, TFontPitch::fpFixed);
  const TFont before = canvas.Font;
  EXPECT_EQ(GetTextTop(canvas, font, TBorderStyle::bsSingle, 25, true), 1);
  EXPECT_EQ(GetTextTop(canvas, font, TBorderStyle::bsSingle, 18, true), -2);
  EXPECT_EQ(GetTextTop(canvas, font, TBorderStyle::bsSingle, 19, false), -1);
  EXPECT_EQ(GetTextTop(canvas, font, TBorderStyle::bsNone, 18, false), 0);
  EXPECT_EQ(GetTextTop(canvas, font, TBorderStyle::bsNone, 17, false), -1);
  EXPECT_EQ(GetTextTop(canvas, font, TBorderStyle::bsSingle, 25, true, false), 4);
  EXPECT_EQ(canvas.Font, before);
}

// The overload without a canvas measures with real fonts, so only a range is checked for the large
// one.
TEST(DrawUtil, TextTopWithRealFonts) {
  const TFont small = MakeFont("Arial", -8, 0, TFontPitch::fpVariable);
  const TFont large = MakeFont("Arial", -40, 0, TFontPitch::fpVariable);
  EXPECT_EQ(GetTextTop(small, TBorderStyle::bsSingle, 40, true), 1);
  EXPECT_EQ(GetTextTop(small, TBorderStyle::bsNone, 40, false), 0);
  // A large font is limited by the system font's height (about 16 pixels).
  const int top = GetTextTop(large, TBorderStyle::bsSingle, 16, true);
  EXPECT_LT(top, -1);
  EXPECT_GT(top, -6);
}

}  // namespace
}  // namespace controls
