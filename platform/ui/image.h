// TImage: a picture on a form, from a file (BMP, PNG, JPEG), from the layout's Picture.Data
// ({...}: a picture file's bytes) or drawn by the program on its canvas; shown at its own
// size, centred, or stretched to the control; with AutoSize the control takes the picture's
// size; with Transparent the colour of the picture's bottom-left pixel shows through.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/bitmap.h"
#include "platform/ui/controls.h"

namespace platform {

class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* owner);
  ~TImage() override;
  // Loads the picture of a program file name; false (and no picture) when it cannot be
  // read as one.
  bool LoadFromFile(const std::string& fileName);
  // The same from a picture file's bytes.
  bool LoadFromBytes(const std::string& bytes);
  // Shows a copy of the bitmap's pixels.
  void Assign(TBitmap& bitmap);
  void Clear();
  bool Empty() const;
  int PictureWidth() const;
  int PictureHeight() const;
  // The picture's own canvas (a blank picture of the control's size is made when there is
  // none); what is drawn on it shows with the next paint.
  TCanvas& Canvas();
  // The colour of one of the picture's pixels (black outside it).
  TColor PicturePixel(int x, int y);

  bool Stretch() const { return stretch_; }
  void SetStretch(bool v);
  bool Center() const { return center_; }
  void SetCenter(bool v);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;

  // Qt side of the layer: the picture.
  TBitmap* Picture() const { return picture_.get(); }

 private:
  void Changed();
  std::unique_ptr<TBitmap> picture_;
  bool stretch_ = false;
  bool center_ = false;
  bool autoSize_ = false;
  bool transparent_ = false;
};

// Registers "TImage" for form layouts (also done with the standard classes).
void RegisterImageClass();

}  // namespace platform
