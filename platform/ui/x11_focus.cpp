// Keeping Qt's focus window in step with the X server's (see x11_focus.h).
#include "platform/ui/x11_focus.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "platform/ui/x11_events.h"

namespace platform {

// Asks the server with a GetInputFocus round trip and blocks until the reply comes; 0 when there
// is no X11 connection or no reply.
WId ServerFocusWindow() {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return 0;
  X11Reply<xcb_get_input_focus_reply_t> reply(
      xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  return reply != nullptr ? WId(reply->focus) : 0;
}

void SendServerFocusIn(WId window) {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return;
  // Zero-initialised, so every field not set below goes out as 0.
  xcb_focus_in_event_t focusIn{};
  focusIn.response_type = XCB_FOCUS_IN;
  focusIn.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
  focusIn.event = static_cast<xcb_window_t>(window);
  focusIn.mode = XCB_NOTIFY_MODE_NORMAL;
  // The target window is also the destination, and the focus-change mask delivers it only to
  // clients that selected focus changes on that window.
  SendCoreEvent(connection, focusIn.event, XCB_EVENT_MASK_FOCUS_CHANGE, focusIn);
  // Flushed at once, so the event does not wait in xcb's output buffer.
  xcb_flush(connection);
}

bool ReassertServerFocus(QWidget* window) {
  if (window == nullptr || !window->isVisible()) return false;
  QWindow* handle = window->window()->windowHandle();
  // Returns false when Qt already holds this window as its focus window.
  if (handle == nullptr || QGuiApplication::focusWindow() == handle) return false;
  // Sends only when the server's focus is on this very window, so the FocusIn never contradicts
  // the server.
  if (ServerFocusWindow() != handle->winId()) return false;
  SendServerFocusIn(handle->winId());
  return true;
}

}  // namespace platform
