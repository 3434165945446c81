// The check glyphs of the table's check-box cells: one bitmap of three 13-pixel glyphs side
// by side (unchecked, checked, greyed) from the built-in bitmap "OVCTCCHECKGLYPHS". The
// program holds one set, made when first asked for and kept to the end; it is both the
// current and the default set, and counts its users.
#pragma once

#include <memory>

#include "platform/ui/bitmap.h"

namespace controls {

inline constexpr const char* kCheckGlyphsBitmap = "OVCTCCHECKGLYPHS";
inline constexpr int kCheckGlyphSize = 13;

struct TGlyphSet {
  std::unique_ptr<platform::TBitmap> Bitmap;
  int UseCount = 1;
};

class TGlyphResourceManager {
 public:
  TGlyphResourceManager();
  TGlyphSet& Current() { return glyphs_; }
  TGlyphSet& Default() { return glyphs_; }
  // A user takes the set and gives it back.
  TGlyphSet& Acquire();
  void Release();

 private:
  TGlyphSet glyphs_;
};

// The program's glyph manager.
TGlyphResourceManager& CheckGlyphs();

}  // namespace controls
