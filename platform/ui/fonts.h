// The font families the screen offers, as the font system lists them.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct TFontFamily {
  std::string Name;
  bool FixedPitch = false;
};

// Every family of the screen in the font system's order, with its pitch.
std::vector<TFontFamily> ScreenFontFamilies();

}  // namespace platform
