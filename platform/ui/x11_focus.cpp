// Keeping Qt's focus window in step with the X server's (see x11_focus.h).
#include "platform/ui/x11_focus.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

namespace {

// SendEvent always sends the 32 bytes of a core event, whatever its type's struct holds.
constexpr std::size_t kCoreEventBytes = 32;

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};

xcb_connection_t* X11Connection() {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr ? x11->connection() : nullptr;
}

}  // namespace

WId ServerFocusWindow() {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return 0;
  std::unique_ptr<xcb_get_input_focus_reply_t, FreeReply> reply(
      xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  return reply != nullptr ? WId(reply->focus) : 0;
}

void SendServerFocusIn(WId window) {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return;
  xcb_focus_in_event_t focusIn{};
  focusIn.response_type = XCB_FOCUS_IN;
  focusIn.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
  focusIn.event = static_cast<xcb_window_t>(window);
  focusIn.mode = XCB_NOTIFY_MODE_NORMAL;
  alignas(8) char event[kCoreEventBytes] = {};
  static_assert(sizeof focusIn <= kCoreEventBytes);
  std::memcpy(event, &focusIn, sizeof focusIn);
  xcb_send_event(connection, 0, focusIn.event, XCB_EVENT_MASK_FOCUS_CHANGE, event);
  xcb_flush(connection);
}

bool ReassertServerFocus(QWidget* window) {
  if (window == nullptr || !window->isVisible()) return false;
  QWindow* handle = window->window()->windowHandle();
  if (handle == nullptr || QGuiApplication::focusWindow() == handle) return false;
  if (ServerFocusWindow() != handle->winId()) return false;
  SendServerFocusIn(handle->winId());
  return true;
}

}  // namespace platform
