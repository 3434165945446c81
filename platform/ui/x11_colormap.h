// The program's windows on the screen's own colormap (X11).
//
// The toolkit gives each window a colormap of its own, even on the screen's default visual.
// A screen holding windows of several colormaps is read back by capture tools (xwd and its
// kind) window by window, from each window's own contents; under a window manager the
// never-drawn backdrop of a frame is then taken for the place of a message box standing
// over another window, and the box reads back black while the display shows it painted.
// A window on the default visual takes the screen's default colormap instead: the colours
// are the same, and the screen reads back as it is shown.
#pragma once

namespace platform {

// From now on every top-level window takes the screen's colormap as it shows (nothing off
// X11, nothing for a window on a visual of its own).
void UseScreenColormaps();

}  // namespace platform
