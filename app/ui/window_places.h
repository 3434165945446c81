// Window places as the settings keep them: the outer corner of the window's frame (title bar
// and borders included, where the window manager shows it) and the window's own size. The
// same corner is read when a place is kept and set when it is given back, so a window
// reopens exactly where it was left, under any window manager or none.
#pragma once

#include <optional>

#include "app/settings.h"
#include "platform/ui/forms.h"

namespace app {

// Where the window stands now; nothing for a window that has never been shown (the place it
// was given, or the default, is then still the one to keep).
std::optional<WindowPlace> PlaceOfWindow(const platform::TForm& form);

// Sizes the window and puts its frame's corner at the place's left and top (kept on the
// screen); the form keeps its designed position from then on.
void PutWindow(platform::TForm& form, const WindowPlace& place);

}  // namespace app
