// Program entry: the program block with its main window (app/ui/program.h). Without a
// graphical session the program says so and ends before the window system is touched.
#include <cstdio>
#include <cstdlib>

#include "app/ui/program.h"

namespace {

constexpr int kExitNoDisplay = 1;

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// A display to open: X11, Wayland, or a platform chosen outright (offscreen, vnc ...).
bool HasGraphicalSession() {
  return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char** argv) {
  if (!HasGraphicalSession()) {
    std::fprintf(stderr,
                 "brimvale: no graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                 "The program needs an X11 or Wayland desktop to show its windows. On a machine\n"
                 "without one, start it on a virtual display: xvfb-run -a %s\n",
                 argc > 0 ? argv[0] : "brimvale");
    return kExitNoDisplay;
  }
  return app::RunProgram(argc, argv);
}
