// Speaking to the X server directly, beside Qt: for what Qt leaves undone (x11_focus.h) and
// for tests that must send what the server itself sends.
#pragma once

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

// Qt's connection to the X server; nullptr off X11.
inline xcb_connection_t* X11Connection() {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr ? x11->connection() : nullptr;
}

// A reply of the server, freed as xcb hands it out.
struct FreeX11Reply {
  void operator()(void* reply) const { std::free(reply); }
};
template <class Reply>
using X11Reply = std::unique_ptr<Reply, FreeX11Reply>;

// SendEvent always sends the 32 bytes of a core event, whatever its type's struct holds.
constexpr std::size_t kX11CoreEventBytes = 32;

// Sends `event` to `window` as the server delivers an event selected by `mask`.
template <class Event>
void SendCoreEvent(xcb_connection_t* connection, xcb_window_t window, std::uint32_t mask, const Event& event) {
  static_assert(sizeof(Event) <= kX11CoreEventBytes);
  alignas(8) char bytes[kX11CoreEventBytes] = {};
  std::memcpy(bytes, &event, sizeof event);
  xcb_send_event(connection, 0, window, mask, bytes);
}

}  // namespace platform
