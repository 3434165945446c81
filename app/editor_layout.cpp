/*
 * Scales each control's designed bounds by the ratio of the new client size to the designed one,
 * and places the grid and memos on a page inside fixed margins. It also turns the sixteen custom
 * colours into "ColorX=" entries of six hex digits and back. ReadCustomColors passes a white entry
 * as the default for a missing key, so every slot ends up with a colour.
 */
#include "app/editor_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {
namespace {

constexpr int kHexDigits = 6;
constexpr uint32_t kColorMask = 0xFFFFFFu;

// A design size of zero or less leaves the value as it is. Otherwise 33 designed at 400 in a
// 600-wide area gives 49.5, which lround makes 50.
int Scaled(int value, int from, int to) {
  if (from <= 0) return value;
  return static_cast<int>(std::lround(static_cast<double>(value) * to / from));
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

}  // namespace

ControlBounds ProportionalBounds(const ControlBounds& designed, int designW, int designH, int newW, int newH,
                                 Stretch stretch) {
  ControlBounds b;
  b.Left = Scaled(designed.Left, designW, newW);
  b.Top = Scaled(designed.Top, designH, newH);
  b.Width = Scaled(designed.Width, designW, newW);
  b.Height = stretch == Stretch::Both ? Scaled(designed.Height, designH, newH) : designed.Height;
  return b;
}

PagesLayout LayOutPages(int pageW, int pageH, bool singlePage) {
  // As designed: 2 pixels before the controls, 1 after them (the grid's columns then fit
  // its width at the window's designed size).
  constexpr int kBefore = 2, kAfter = 1;
  // For a 400 x 300 page, w is 397 and h is 297. Single-page format makes the grid 148 high, so
  // the first page's memo starts at 152 and is 147 high.
  const int w = std::max(0, pageW - kBefore - kAfter), h = std::max(0, pageH - kBefore - kAfter);
  PagesLayout l;
  l.memo = {kBefore, kBefore, w, h};
  const int gridH = singlePage ? h / 2 : h;
  l.grid = {kBefore, kBefore, w, gridH};
  const int memoTop = kBefore + gridH + kBefore;
  l.firstPageMemo = {kBefore, memoTop, w, std::max(0, pageH - kAfter - memoTop)};
  return l;
}

std::string CustomColorKey(int index) { return std::string("Color") + char('A' + index); }

std::string CustomColorEntry(int index, uint32_t color) {
  char hex[kHexDigits + 1];
  std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(color & kColorMask));
  return CustomColorKey(index) + "=" + hex;
}

uint32_t ParseCustomColorEntry(const std::string& entry) {
  const size_t equals = entry.find('=');
  // Only the text after the first "=" is checked, and it must be exactly six hex digits:
  // "ColorA=00FF80" gives 0x00FF80, while "ColorA=FFF" gives white.
  if (equals == std::string::npos || entry.size() != equals + 1 + kHexDigits) return kCustomColorDefault;
  const std::string hex = entry.substr(equals + 1);
  for (char c : hex)
    if (!IsHexDigit(c)) return kCustomColorDefault;
  return static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
}

CustomColors ReadCustomColors(const platform::TIniFile& ini) {
  CustomColors colors{};
  for (int i = 0; i < kCustomColors; ++i)
    colors[size_t(i)] = ParseCustomColorEntry(
        ini.ReadString(kCustomColorSection, CustomColorKey(i), CustomColorEntry(i, kCustomColorDefault)));
  return colors;
}

void WriteCustomColors(platform::TIniFile& ini, const CustomColors& colors) {
  for (int i = 0; i < kCustomColors; ++i)
    ini.WriteString(kCustomColorSection, CustomColorKey(i), CustomColorEntry(i, colors[size_t(i)]));
}

}  // namespace app
