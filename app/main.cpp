// Program entry: the program block with its main window (app/ui/program.h). Without a
// graphical session, or with one whose display cannot be reached, the program says so and
// ends before the window system is touched.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/ui/program.h"
#include "platform/ui/display_probe.h"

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

const char* ProgramName(int argc, char** argv) { return argc > 0 ? argv[0] : "brimvale"; }

int SayNoSession(const char* program) {
  std::fprintf(stderr,
               "brimvale: no graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
               "The program needs an X11 or Wayland desktop to show its windows. On a machine\n"
               "without one, start it on a virtual display: xvfb-run -a %s\n",
               program);
  return kExitNoDisplay;
}

int SayUnreachable(const std::vector<platform::UnreachableDisplay>& displays, const char* program) {
  for (const platform::UnreachableDisplay& d : displays)
    std::fprintf(stderr, "brimvale: the display \"%s\" named by %s cannot be reached (nothing answers there).\n",
                 d.Name.c_str(), d.Variable.c_str());
  std::fprintf(stderr,
               "Start the program from a running desktop session, or on a virtual display:\n"
               "xvfb-run -a %s\n",
               program);
  return kExitNoDisplay;
}

}  // namespace

int main(int argc, char** argv) {
  if (!HasGraphicalSession()) return SayNoSession(ProgramName(argc, argv));
  const std::vector<platform::UnreachableDisplay> unreachable = platform::UnreachableDisplays();
  if (!unreachable.empty()) return SayUnreachable(unreachable, ProgramName(argc, argv));
  return app::RunProgram(argc, argv);
}
