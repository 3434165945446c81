// The fixed-pitch font of the editor and the viewer: a font holder that takes only faces
// the screen reports as fixed pitch, and tells its owner when it changes.
//
// The list of fixed faces is made once, from the screen's families in the order the font
// system gives them; a new holder takes the first of them. A Windows face name is
// accepted when the face the window layer maps it to (Courier New -> Liberation Mono) is
// in the list.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/canvas.h"

namespace widgets {

// The process-wide list of fixed-pitch faces.
const std::vector<std::string>& FixedFontList();
// True when `name` is in the list, or is a Windows face whose installed twin is.
bool IsFixedFont(const std::string& name);
// The face a new holder takes: the first fixed face listed ("Courier New", which the
// window layer maps to an installed face, when the screen lists none).
const std::string& DefaultFixedFace();

class TOvcFixedFont {
 public:
  TOvcFixedFont();
  TOvcFixedFont(const TOvcFixedFont&) = delete;
  TOvcFixedFont& operator=(const TOvcFixedFont&) = delete;

  platform::TColor Color() const { return font_.Color; }
  void SetColor(platform::TColor c);
  const std::string& Name() const { return font_.Name; }
  // A face that is no fixed face is ignored.
  void SetName(const std::string& name);
  int Size() const { return font_.Size(); }
  void SetSize(int points);
  platform::TFontStyles Style() const { return font_.Style; }
  void SetStyle(platform::TFontStyles s);
  const platform::TFont& Font() const { return font_; }

  // Takes another holder's font; its face only when that is a fixed face.
  void Assign(const TOvcFixedFont& source);
  // Takes a font; EInvalidFixedFont when its face is not fixed pitch.
  void Assign(const platform::TFont& source);

  std::function<void()> OnChange;

 private:
  void Changed();
  platform::TFont font_;
};

}  // namespace widgets
