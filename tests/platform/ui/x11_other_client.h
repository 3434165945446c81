// Another application on the same X server, for tests run under a window manager: a window
// of a second connection to the server (so a client other than the program), which takes
// the activation from the program and hands it back the way a task bar does, by asking the
// window manager (_NET_ACTIVE_WINDOW).
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/testing/ui_testing.h"
#include "platform/ui/x11_events.h"

namespace platform::testing {

class OtherX11Client {
 public:
  OtherX11Client() {
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_) != 0) return;
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    constexpr int kSide = 200;
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen_->root, 600, 400, kSide, kSide, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, XCB_CW_EVENT_MASK, &events);
    const std::string title = "Another application";
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(title.size()), title.data());
    xcb_flush(connection_);
  }
  ~OtherX11Client() {
    if (connection_ == nullptr) return;
    if (window_ != 0) xcb_destroy_window(connection_, window_);
    xcb_flush(connection_);
    xcb_disconnect(connection_);
  }
  OtherX11Client(const OtherX11Client&) = delete;
  OtherX11Client& operator=(const OtherX11Client&) = delete;

  bool Usable() const { return screen_ != nullptr; }

  // Maps the window and has it activated; true once the program has no active window left.
  bool TakeActivation() {
    if (!Usable()) return false;
    xcb_map_window(connection_, window_);
    xcb_flush(connection_);
    // The window manager passes over a request for a window it does not manage yet.
    if (!RunLoopUntil([this] { return Framed(); })) return false;
    return Activate(window_, [] { return QApplication::activeWindow() == nullptr; });
  }

  // Asks for `window` of the program to be activated, as a click on its task bar button;
  // true once it is Qt's active window.
  bool GiveBack(QWidget* window) {
    if (!Usable()) return false;
    return Activate(static_cast<xcb_window_t>(window->winId()),
                    [window] { return QApplication::activeWindow() == window; });
  }

 private:
  static constexpr int kAttemptMs = 1500;
  static constexpr uint32_t kSourcePager = 2;  // a pager's or task bar's request is obeyed

  // The window manager may pass over a request that it takes for older than the last
  // activation: asked again until it is done, within the bound of any condition.
  bool Activate(xcb_window_t target, const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kConditionMs) {
      RequestActivation(target);
      if (RunLoopUntil(done, kAttemptMs)) return true;
    }
    return false;
  }

  // The window manager has put the window in a frame of its own.
  bool Framed() {
    X11Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window_), nullptr));
    return tree != nullptr && tree->parent != tree->root;
  }

  // The server's time now: the time of a property change on the own window.
  xcb_timestamp_t ServerTime() {
    const char stamp = 0;
    const xcb_atom_t name = Atom("BRIMVALE_TEST_TIME");
    xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, name, XCB_ATOM_STRING, 8, 0, &stamp);
    xcb_flush(connection_);
    for (;;) {
      X11Reply<xcb_generic_event_t> event(xcb_wait_for_event(connection_));
      if (event == nullptr) return XCB_CURRENT_TIME;
      if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY) continue;
      const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
      if (notify->window == window_ && notify->atom == name) return notify->time;
    }
  }

  xcb_atom_t Atom(const char* name) {
    X11Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }

  void RequestActivation(xcb_window_t target) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = target;
    event.type = Atom("_NET_ACTIVE_WINDOW");
    event.data.data32[0] = kSourcePager;
    event.data.data32[1] = ServerTime();
    SendCoreEvent(connection_, screen_->root,
                  XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, event);
    xcb_flush(connection_);
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_screen_t* screen_ = nullptr;
  xcb_window_t window_ = 0;
};

}  // namespace platform::testing
