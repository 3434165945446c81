// The recipe editor's look kept outside its window: the places of its controls when the
// window is resized, and the custom colours of its colour dialog.
//
// Settings section "Custom Color", keys "ColorA" .. "ColorP": each value is the colour
// dialog's whole entry for that colour, "ColorA=" followed by six hexadecimal digits of
// the colour value (blue, green, red), so the file holds lines such as
// "ColorA=ColorA=FFFFFF". A missing or unreadable entry is white.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/base/profile.h"

namespace app {

struct ControlBounds {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const ControlBounds&) const = default;
};

enum class Stretch {
  Both,        // grows in width and height (the tabs, the grid, the memos)
  WidthOnly,   // one-line fields keep their height and only move down
};

// Where a control designed at `designed` in a client area of designW x designH stands in
// one of newW x newH: positions and sizes in proportion, rounded to whole pixels.
ControlBounds ProportionalBounds(const ControlBounds& designed, int designW, int designH, int newW, int newH,
                                 Stretch stretch);

// The grid and the preparation memos on the notebook's pages (a page's client area of
// pageW x pageH): the grid fills the first page and the preparation memo the second, inside
// a margin of a pixel or two; in single-page format the grid takes the upper half of the
// first page and the first page's memo the lower half.
struct PagesLayout {
  ControlBounds grid, memo, firstPageMemo;
};
PagesLayout LayOutPages(int pageW, int pageH, bool singlePage);

inline constexpr const char* kCustomColorSection = "Custom Color";
inline constexpr int kCustomColors = 16;
inline constexpr uint32_t kCustomColorDefault = 0xFFFFFFu;  // white
using CustomColors = std::array<uint32_t, kCustomColors>;

// "ColorA" .. "ColorP".
std::string CustomColorKey(int index);
// "ColorA=00FF80": the dialog's entry for that colour.
std::string CustomColorEntry(int index, uint32_t color);
// The colour of an entry, or white when it is not "Color" + letter + "=" + six hex digits.
uint32_t ParseCustomColorEntry(const std::string& entry);

CustomColors ReadCustomColors(const platform::TIniFile& ini);
void WriteCustomColors(platform::TIniFile& ini, const CustomColors& colors);

}  // namespace app
