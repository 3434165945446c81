// Whether the display the environment names can be reached, asked before the window
// system is started: a display that is named but answers nobody would otherwise end the
// program in the window system's start-up with an abort.
//
// DISPLAY names an X server (":0", "host:1.0"); WAYLAND_DISPLAY names a compositor's socket,
// either a path or a name in XDG_RUNTIME_DIR. QT_QPA_PLATFORM, when set, chooses which of
// them is used ("xcb" or "wayland"); any other platform (offscreen, vnc ...) needs neither.
#pragma once

#include <string>
#include <vector>

namespace platform {

// A display named by the environment that did not answer.
struct UnreachableDisplay {
  std::string Variable;  // "DISPLAY" or "WAYLAND_DISPLAY"
  std::string Name;      // its value
};

// The displays the program could use that are named but cannot be reached: empty when
// one of them answers, or when none is needed (a platform without a display chosen, or
// nothing named at all).
std::vector<UnreachableDisplay> UnreachableDisplays();

}  // namespace platform
