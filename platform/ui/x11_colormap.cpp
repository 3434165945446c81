// The program's windows on the screen's own colormap (see x11_colormap.h).
#include "platform/ui/x11_colormap.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "platform/ui/x11_events.h"

namespace platform {

namespace {

// The screen whose root window is `root`, or null.
const xcb_screen_t* ScreenOfRoot(xcb_connection_t* connection, xcb_window_t root) {
  // Walks each screen of the connection setup until one has this root.
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem > 0; xcb_screen_next(&it))
    if (it.data->root == root) return it.data;
  return nullptr;
}

void TakeScreenColormap(QWidget* window) {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr || window->windowHandle() == nullptr) return;
  const auto id = static_cast<xcb_window_t>(window->winId());
  X11Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
  X11Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr));
  // Either query failing leaves the window's colormap as it is.
  if (geometry == nullptr || attributes == nullptr) return;
  const xcb_screen_t* screen = ScreenOfRoot(connection, geometry->root);
  // Only a window on the screen's root visual can share its default colormap; one already on it
  // needs no change.
  if (screen == nullptr || attributes->visual != screen->root_visual || attributes->colormap == screen->default_colormap)
    return;
  const uint32_t colormap = screen->default_colormap;
  xcb_change_window_attributes(connection, id, XCB_CW_COLORMAP, &colormap);
}

// A top-level window about to show (its native window made, not yet mapped).
class ColormapFilter : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* e) override {
    // Show comes before the window is mapped, so the colormap is in place when the server first
    // shows it; returning false lets every event go on.
    if (e->type() != QEvent::Show || !obj->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(obj);
    if (widget->isWindow()) TakeScreenColormap(widget);
    return false;
  }
};

}  // namespace

void UseScreenColormaps() {
  // A second call finds the filter made and does nothing, so windows never get two filters.
  static ColormapFilter* filter = nullptr;
  if (filter != nullptr || qApp == nullptr || X11Connection() == nullptr) return;
  filter = new ColormapFilter;
  // Owned by the application object, so the filter is deleted with it.
  filter->setParent(qApp);
  qApp->installEventFilter(filter);
}

}  // namespace platform
