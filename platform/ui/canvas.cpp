// Font sizes and the face names of the installed metric-compatible fonts.
#include "platform/ui/canvas.h"

#include "platform/base/codepage.h"

namespace platform {

int TFont::Size() const {
  int h = height_ < 0 ? -height_ : height_;
  return (h * 72 + PixelsPerInch / 2) / PixelsPerInch;
}

void TFont::SetSize(int points) { height_ = -((points * PixelsPerInch + 36) / 72); }

std::string MapFontFace(std::string_view windowsFace) {
  struct Mapping {
    const char* windows;
    const char* installed;
  };
  static constexpr Mapping kFaces[] = {
      {"Arial", "Liberation Sans"},
      {"Helvetica", "Liberation Sans"},
      {"MS Sans Serif", "Liberation Sans"},
      {"Times New Roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},
      {"Courier", "Liberation Mono"},
  };
  for (const auto& m : kFaces) {
    if (AnsiCompareText(windowsFace, m.windows) == 0) return m.installed;
  }
  return std::string(windowsFace);
}

}  // namespace platform
