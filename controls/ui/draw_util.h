// Window and drawing helpers of the controls: bitmaps from the program's resources, the
// primary mouse button, a rotated-font description, and the vertical text offset of a
// single-line control measured with the canvas. The shift flags of the moment,
// GetShiftFlags, live with the command tables (controls/ui/command_processor.h, included
// here); the helpers that need no window layer are in controls/draw_metrics.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "controls/draw_metrics.h"
#include "controls/ui/command_processor.h"
#include "platform/base/resources.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"

namespace controls {

// The named bitmap resource of the program; null when there is none or it is no readable
// bitmap. The second form reads from the given module.
std::unique_ptr<platform::TBitmap> LoadBitmapResource(std::string_view name);
std::unique_ptr<platform::TBitmap> LoadBitmapResource(const platform::ResourceModule& module,
                                                      std::string_view name);

// Whether the user swapped the mouse buttons. The window layer reports button presses as
// the desktop maps them and offers no query for a swap, so this is a setting of its own:
// off unless the program (or a test) turns it on.
void SetMouseButtonsSwapped(bool swapped);
bool MouseButtonsSwapped();
// The virtual-key code of the primary mouse button: VK_LBUTTON (1), or VK_RBUTTON (2) when
// the buttons are swapped.
int GetLeftButton();

// A font as the platform's font-creation call takes it (field names and values as there).
struct TLogFont {
  static constexpr std::size_t kMaxFaceName = 31;  // characters, without the terminator

  int lfHeight = 0;
  int lfWidth = 0;
  int lfEscapement = 0;   // tenths of a degree, counter-clockwise
  int lfOrientation = 0;  // tenths of a degree
  int lfWeight = 0;       // 400 normal, 700 bold
  std::uint8_t lfItalic = 0;
  std::uint8_t lfUnderline = 0;
  std::uint8_t lfStrikeOut = 0;
  std::uint8_t lfCharSet = 0;  // 1: the default character set
  std::uint8_t lfOutPrecision = 0;
  std::uint8_t lfClipPrecision = 0;
  std::uint8_t lfQuality = 0;
  std::uint8_t lfPitchAndFamily = 0;  // 0 default, 1 fixed, 2 variable pitch
  std::string lfFaceName;

  friend bool operator==(const TLogFont&, const TLogFont&) = default;
};
inline constexpr int kWeightNormal = 400;
inline constexpr int kWeightBold = 700;
inline constexpr std::uint8_t kDefaultCharset = 1;

// The description of `font` turned by `angle` degrees counter-clockwise.
TLogFont CreateRotatedFont(const platform::TFont& font, int angle);
// The canvas font closest to a description: height, weight (600 and above is bold), italic,
// underline, strike-out, pitch, face and escapement (the canvas turns text by it).
platform::TFont LogFontToFont(const TLogFont& logFont);

// The system font whose height the text offset of single-line controls takes into account:
// a bold 10-point sans-serif face, as the desktop's default font of dialogs was.
platform::TFont SystemFont();

// Vertical offset of the text in a single-line control `height` pixels high with `font`,
// `borderStyle` (bsNone or bsSingle) and the sunken edge `ctl3D`. The first form measures
// both fonts on `measure`, the second on a memory bitmap's canvas.
int GetTextTop(platform::TCanvas& measure, const platform::TFont& font,
               platform::TBorderStyle borderStyle, int height, bool ctl3D,
               bool newStyleControls = kNewStyleControls);
int GetTextTop(const platform::TFont& font, platform::TBorderStyle borderStyle, int height,
               bool ctl3D);

}  // namespace controls
