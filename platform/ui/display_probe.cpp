// Probing the named displays (see display_probe.h): an X connection opened and closed,
// a connection to the compositor's socket.
#include "platform/ui/display_probe.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace platform {

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool XServerAnswers(const std::string& display) {
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  const bool ok = c != nullptr && xcb_connection_has_error(c) == 0;
  if (c != nullptr) xcb_disconnect(c);
  return ok;
}

// The compositor's socket: WAYLAND_DISPLAY itself when it is a path, else in the runtime folder.
std::string CompositorSocket(const std::string& display) {
  if (display.front() == '/') return display;
  const std::string runtime = Env("XDG_RUNTIME_DIR");
  return runtime.empty() ? "" : runtime + "/" + display;
}

bool CompositorAnswers(const std::string& display) {
  const std::string path = CompositorSocket(display);
  sockaddr_un address{};
  if (path.empty() || path.size() >= sizeof(address.sun_path)) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return ok;
}

struct Kind {
  const char* variable;
  std::string_view platform;  // the platform plugin that uses it
  bool (*answers)(const std::string&);
};

constexpr Kind kKinds[] = {{"DISPLAY", "xcb", XServerAnswers}, {"WAYLAND_DISPLAY", "wayland", CompositorAnswers}};

}  // namespace

std::vector<UnreachableDisplay> UnreachableDisplays() {
  const std::string chosen = Env("QT_QPA_PLATFORM");
  std::vector<UnreachableDisplay> unreachable;
  for (const Kind& kind : kKinds) {
    const bool used = chosen.empty() || chosen.find(kind.platform) != std::string::npos;
    const std::string name = Env(kind.variable);
    if (!used || name.empty()) continue;
    if (kind.answers(name)) return {};
    unreachable.push_back({kind.variable, name});
  }
  return unreachable;
}

}  // namespace platform
