// Where the X server shows a window and the frame the window manager put around it, read
// from the server itself (not from Qt's idea of it), for tests run under a window manager.
#pragma once

#include <QElapsedTimer>
#include <QRect>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include "platform/testing/ui_testing.h"
#include "platform/testing/x11_input.h"
#include "platform/ui/x11_events.h"

namespace platform::testing {

struct X11Placement {
  QRect frame;   // the outer window (title bar and borders), in root coordinates
  QRect client;  // the window itself, in root coordinates
  bool framed = false;
  int TitleHeight() const { return client.y() - frame.y(); }
};

inline X11Placement ReadX11Placement(const QWidget* widget) {
  X11Placement p;
  xcb_connection_t* c = X11Connection();
  if (c == nullptr || widget->windowHandle() == nullptr) return p;
  const auto window = static_cast<xcb_window_t>(widget->windowHandle()->winId());
  xcb_window_t top = window;
  for (;;) {
    X11Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr));
    if (tree == nullptr || tree->parent == tree->root || tree->parent == XCB_NONE) break;
    top = tree->parent;
  }
  p.framed = top != window;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  auto rectOf = [&](xcb_window_t w) {
    X11Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
    X11Reply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr));
    if (g == nullptr || at == nullptr) return QRect();
    return QRect(at->dst_x, at->dst_y, g->width, g->height);
  };
  p.frame = rectOf(top);
  p.client = rectOf(window);
  return p;
}

// The placement once the window manager has framed the window and it stopped moving;
// unframed at once when no window manager runs, or when it framed no window within `ms`
// (a bound for a loaded machine, where framing can take many seconds).
inline X11Placement SettledX11Placement(const QWidget* widget, int ms = kX11EventsMs) {
  constexpr int kStep = 100;
  constexpr int kStableReadings = 4;
  X11Placement last = ReadX11Placement(widget);
  if (!WindowManagerRuns()) return last;
  int stable = 0;
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < ms) {
    RunLoopFor(kStep);
    const X11Placement now = ReadX11Placement(widget);
    const bool same = now.framed && now.frame == last.frame && now.client == last.client;
    stable = same ? stable + 1 : 0;
    last = now;
    if (stable >= kStableReadings) break;
  }
  return last;
}

}  // namespace platform::testing
