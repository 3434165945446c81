// The check glyph manager (see check_glyphs.h).
#include "controls/ui/check_glyphs.h"

#include "controls/ui/draw_util.h"

namespace controls {

// If the built-in bitmap does not load, a blank 39 by 13 bitmap (three glyphs wide) takes its
// place, so Bitmap is set afterwards.
TGlyphResourceManager::TGlyphResourceManager() {
  glyphs_.Bitmap = LoadBitmapResource(kCheckGlyphsBitmap);
  if (!glyphs_.Bitmap) glyphs_.Bitmap = std::make_unique<platform::TBitmap>(3 * kCheckGlyphSize, kCheckGlyphSize);
}

TGlyphSet& TGlyphResourceManager::Acquire() {
  ++glyphs_.UseCount;
  return glyphs_;
}

void TGlyphResourceManager::Release() {
  // UseCount never falls below 1, so the one set is never freed through Release.
  if (glyphs_.UseCount > 1) --glyphs_.UseCount;
}

TGlyphResourceManager& CheckGlyphs() {
  static TGlyphResourceManager manager;
  return manager;
}

}  // namespace controls
