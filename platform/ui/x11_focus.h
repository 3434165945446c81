// Keeping Qt's focus window in step with the X server's input focus.
//
// A window shown for a moment (a progress window) can leave Qt holding it, hidden, as its
// focus window: the server's FocusIn for it is handled after it was unmapped, when the
// server's focus had already gone back to the window before. The server's focus does not
// change again, so no later FocusIn corrects Qt, and Qt sends every key of the window the
// person sees to the hidden one. Re-activating through the window manager does not help
// either: the window it would focus is already focused.
#pragma once

#include <QtGui/qwindowdefs.h>

class QWidget;

namespace platform {

// The window holding the X server's input focus; 0 off X11 or when the server names none.
WId ServerFocusWindow();

// Sends `window` a FocusIn as the server sends one when it gives the window the focus.
// Does nothing off X11.
void SendServerFocusIn(WId window);

// When the X server's input focus is on `window` but Qt's focus window is another, tells
// Qt where the focus is with a FocusIn of its own. Returns whether it did; does nothing on
// platforms other than X11.
bool ReassertServerFocus(QWidget* window);

}  // namespace platform
