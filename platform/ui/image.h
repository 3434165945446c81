// TImage: a picture on a form, loaded from a file (BMP, PNG, JPEG), shown at its own
// size, centred, or stretched to the control.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/controls.h"

namespace platform {

class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* owner);
  ~TImage() override;
  // Loads the picture of a program file name; false (and no picture) when it cannot be
  // read as one.
  bool LoadFromFile(const std::string& fileName);
  void Clear();
  bool Empty() const;
  int PictureWidth() const;
  int PictureHeight() const;
  bool Stretch() const { return stretch_; }
  void SetStretch(bool v);
  void SetCenter(bool v);
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;

 protected:
  void BoundsChanged() override;

 private:
  void ShowPicture();
  struct Picture;
  std::unique_ptr<Picture> picture_;
  bool stretch_ = false;
  bool center_ = false;
};

// Registers "TImage" for form layouts.
void RegisterImageClass();

}  // namespace platform
