// Bitmaps from resources, the primary mouse button, rotated-font descriptions and text
// offsets measured on the canvas.
#include "controls/ui/draw_util.h"

#include <algorithm>

namespace controls {

using platform::TBitmap;
using platform::TFont;

namespace {

// Paints decoded pixels into a new bitmap, one fill per run of equal colour.
std::unique_ptr<TBitmap> ToBitmap(const TDibPixels& pixels) {
  // One solid FillRect per run of equal colour along a row: a row A A B gets {0,y,2,y+1} in A,
  // then {2,y,3,y+1} in B, so a row of one colour costs one fill.
  auto bitmap = std::make_unique<TBitmap>(pixels.Width, pixels.Height);
  platform::TCanvas& canvas = bitmap->Canvas();
  canvas.Brush.Style = platform::TBrushStyle::bsSolid;
  for (int y = 0; y < pixels.Height; ++y) {
    int x = 0;
    while (x < pixels.Width) {
      const std::uint32_t colour = pixels.At(x, y);
      int end = x + 1;
      while (end < pixels.Width && pixels.At(end, y) == colour) ++end;
      // The 32-bit pixel value is used as it is for the brush colour.
      canvas.Brush.Color = static_cast<platform::TColor>(colour);
      canvas.FillRect(platform::TRect{x, y, end, y + 1});
      x = end;
    }
  }
  return bitmap;
}

// One value for the whole program, read by every call to GetLeftButton; false until
// SetMouseButtonsSwapped changes it.
bool mouseButtonsSwapped = false;

}  // namespace

std::unique_ptr<TBitmap> LoadBitmapResource(const platform::ResourceModule& module, std::string_view name) {
  // Looks for the name among bitmap resources only. A missing entry and bytes DecodeDib cannot
  // read both give null; otherwise the caller owns the new bitmap.
  const platform::ResourceEntry* entry = module.Find(name, platform::kResourceBitmap);
  if (entry == nullptr) return nullptr;
  const auto pixels = DecodeDib(std::span<const unsigned char>(entry->data, entry->size));
  if (!pixels) return nullptr;
  return ToBitmap(*pixels);
}

std::unique_ptr<TBitmap> LoadBitmapResource(std::string_view name) {
  // Searches the program's own module.
  return LoadBitmapResource(platform::ProgramModule(), name);
}

void SetMouseButtonsSwapped(bool swapped) { mouseButtonsSwapped = swapped; }
bool MouseButtonsSwapped() { return mouseButtonsSwapped; }

int GetLeftButton() { return mouseButtonsSwapped ? platform::VK_RBUTTON : platform::VK_LBUTTON; }

TLogFont CreateRotatedFont(const TFont& font, int angle) {
  TLogFont lf;
  lf.lfHeight = font.Height();
  lf.lfWidth = 0;
  // The description counts in tenths of a degree: angle 90 becomes 900, -45 becomes -450.
  lf.lfEscapement = angle * 10;
  lf.lfOrientation = 0;
  // Only two weights come out; LogFontToFont reads 600 and above as bold, so 700 comes back bold
  // and 400 normal.
  lf.lfWeight = (font.Style & platform::fsBold) != 0 ? kWeightBold : kWeightNormal;
  lf.lfItalic = (font.Style & platform::fsItalic) != 0;
  lf.lfUnderline = (font.Style & platform::fsUnderline) != 0;
  lf.lfStrikeOut = (font.Style & platform::fsStrikeOut) != 0;
  lf.lfCharSet = kDefaultCharset;
  lf.lfOutPrecision = 0;
  lf.lfClipPrecision = 0;
  lf.lfQuality = 0;
  // The codes 2, 1 and 0 are the ones LogFontToFont reads back from the low two bits.
  switch (font.Pitch) {
    case platform::TFontPitch::fpVariable: lf.lfPitchAndFamily = 2; break;
    case platform::TFontPitch::fpFixed: lf.lfPitchAndFamily = 1; break;
    default: lf.lfPitchAndFamily = 0; break;
  }
  // Face names longer than kMaxFaceName characters are cut, and LogFontToFont then gets the
  // shortened name.
  lf.lfFaceName = font.Name.substr(0, TLogFont::kMaxFaceName);
  return lf;
}

TFont LogFontToFont(const TLogFont& logFont) {
  TFont font;
  font.SetHeight(logFont.lfHeight);
  font.Name = logFont.lfFaceName;
  // The escapement, not lfOrientation, becomes the turn of the canvas font.
  font.Orientation = logFont.lfEscapement;
  font.Style = 0;
  if (logFont.lfWeight >= 600) font.Style |= platform::fsBold;
  if (logFont.lfItalic != 0) font.Style |= platform::fsItalic;
  if (logFont.lfUnderline != 0) font.Style |= platform::fsUnderline;
  if (logFont.lfStrikeOut != 0) font.Style |= platform::fsStrikeOut;
  // Only the low two bits carry the pitch; higher bits are ignored, and 3 falls to the default
  // pitch.
  switch (logFont.lfPitchAndFamily & 3) {
    case 1: font.Pitch = platform::TFontPitch::fpFixed; break;
    case 2: font.Pitch = platform::TFontPitch::fpVariable; break;
    default: font.Pitch = platform::TFontPitch::fpDefault; break;
  }
  return font;
}

TFont SystemFont() {
  TFont font;
  font.Name = "Arial";
  font.Style = platform::fsBold;
  font.SetSize(10);
  return font;
}

int GetTextTop(platform::TCanvas& measure, const TFont& font, platform::TBorderStyle borderStyle, int height,
               bool ctl3D, bool newStyleControls) {
  // The canvas font is saved and put back before the result is computed, so the caller's canvas
  // keeps the font it had.
  const TFont saved = measure.Font;
  measure.Font = SystemFont();
  const int systemHeight = measure.GetTextMetrics().tmHeight;
  measure.Font = font;
  const int fontHeight = measure.GetTextMetrics().tmHeight;
  measure.Font = saved;
  // Every border style other than bsNone counts as bordered.
  return TextTopForHeights(systemHeight, fontHeight, borderStyle != platform::TBorderStyle::bsNone, height, ctl3D,
                           newStyleControls);
}

int GetTextTop(const TFont& font, platform::TBorderStyle borderStyle, int height, bool ctl3D) {
  // A 1x1 memory bitmap serves only for its canvas; newStyleControls takes its default.
  TBitmap probe(1, 1);
  return GetTextTop(probe.Canvas(), font, borderStyle, height, ctl3D);
}

}  // namespace controls
