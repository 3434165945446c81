// A background and text colour pair with a flag that stands for the default colours.
#pragma once

#include <functional>

#include "platform/ui/wintypes.h"

namespace controls {

class TOvcColors {
 public:
  TOvcColors(platform::TColor defaultBack, platform::TColor defaultText);

  // Copies the back and text colour of another pair.
  void Assign(const TOvcColors& other);
  platform::TColor BackColor() const { return back_; }
  platform::TColor TextColor() const { return text_; }
  // A new value other than the default clears UseDefault.
  void SetBackColor(platform::TColor c);
  void SetTextColor(platform::TColor c);
  bool UseDefault() const { return useDefault_; }
  // True restores both defaults.
  void SetUseDefault(bool v);

  std::function<void()> OnColorChange;

 private:
  void Changed();
  platform::TColor back_;
  platform::TColor text_;
  bool useDefault_ = true;
  platform::TColor defaultBack_;
  platform::TColor defaultText_;
};

}  // namespace controls
