// Colour pairs (see colors.h).
#include "controls/ui/colors.h"

namespace controls {

// The current colours start at the defaults, with UseDefault true.
TOvcColors::TOvcColors(platform::TColor defaultBack, platform::TColor defaultText)
    : back_(defaultBack), text_(defaultText), defaultBack_(defaultBack), defaultText_(defaultText) {}

void TOvcColors::Changed() {
  if (OnColorChange) OnColorChange();
}

// Only the two colours are copied, not UseDefault or the defaults; OnColorChange fires even if
// nothing differs.
void TOvcColors::Assign(const TOvcColors& other) {
  back_ = other.back_;
  text_ = other.text_;
  Changed();
}

void TOvcColors::SetBackColor(platform::TColor c) {
  if (c == back_) return;
  // Setting the default colour itself leaves UseDefault as it was; it does not turn it back on.
  if (c != defaultBack_) useDefault_ = false;
  back_ = c;
  Changed();
}

void TOvcColors::SetTextColor(platform::TColor c) {
  if (c == text_) return;
  if (c != defaultText_) useDefault_ = false;
  text_ = c;
  Changed();
}

// False keeps the current colours and sends no notice; true resets both colours and always
// notifies.
void TOvcColors::SetUseDefault(bool v) {
  useDefault_ = v;
  if (!v) return;
  back_ = defaultBack_;
  text_ = defaultText_;
  Changed();
}

}  // namespace controls
