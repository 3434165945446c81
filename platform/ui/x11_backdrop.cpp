// A window's picture as its background on the X server (see x11_backdrop.h).
#include "platform/ui/x11_backdrop.h"

#include <QImage>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <map>

#include "platform/ui/x11_events.h"

namespace platform {

namespace {

// The server must keep pixels of the window's depth as 32-bit words, the layout of
// QImage::Format_RGB32 rows, so rows can be sent as they are.
constexpr uint8_t kBitsPerPixel = 32;
// Bytes a PutImage request takes before its pixel data; the rest of the largest request is room
// for rows.
constexpr uint32_t kPutImageHeaderBytes = 24;

// The pictures set as backgrounds, by window.
std::map<xcb_window_t, xcb_pixmap_t>& Backdrops() {
  // Each window's pixmap stays here until ClearX11Backdrop frees it on the server; the map is the
  // only record of which windows have one.
  static std::map<xcb_window_t, xcb_pixmap_t> backdrops;
  return backdrops;
}

// Whether the server keeps pixels of `depth` as 32-bit words in this host's byte order,
// which is how QImage::Format_RGB32 holds them.
bool ThirtyTwoBitPixels(xcb_connection_t* connection, uint8_t depth) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  // True when the low byte of a 16-bit 1 comes first in memory, that is, a little-endian host.
  const bool hostLsbFirst = [] {
    const uint16_t one = 1;
    return *reinterpret_cast<const uint8_t*>(&one) == 1;
  }();
  // Rows go out in host memory order, so a server expecting the other byte order would read
  // swapped colours.
  if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != hostLsbFirst) return false;
  // The first listed format of this depth decides; a depth with no format gives false.
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem > 0; xcb_format_next(&it))
    if (it.data->depth == depth) return it.data->bits_per_pixel == kBitsPerPixel;
  return false;
}

// Copies the picture into the pixmap in bands of rows that fit one request each.
void PutPicture(xcb_connection_t* connection, xcb_pixmap_t pixmap, xcb_gcontext_t gc, uint8_t depth,
                const QImage& image) {
  const uint32_t stride = static_cast<uint32_t>(image.bytesPerLine());
  const uint32_t maxBytes = xcb_get_maximum_request_length(connection) * 4u;
  // The maximum request length counts 4-byte units: 65535 units give 262140 bytes, less 24 is
  // 262116, and a 1920-pixel row (7680 bytes) gives bands of 34 rows; a row too long for one
  // request still gets a band of 1.
  const int band = std::max<int>(1, static_cast<int>((maxBytes - kPutImageHeaderBytes) / stride));
  for (int top = 0; top < image.height(); top += band) {
    const int rows = std::min(band, image.height() - top);
    xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<uint16_t>(image.width()),
                  static_cast<uint16_t>(rows), 0, static_cast<int16_t>(top), 0, depth, stride * static_cast<uint32_t>(rows),
                  image.constScanLine(top));
  }
}

}  // namespace

bool SetX11Backdrop(QWidget* window, const QImage& picture) {
  xcb_connection_t* connection = X11Connection();
  // A window with no native window yet has no X id to set a background on.
  if (connection == nullptr || window == nullptr || window->windowHandle() == nullptr || picture.isNull()) return false;
  const auto id = static_cast<xcb_window_t>(window->winId());
  X11Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
  // Only 24- and 32-bit windows whose pixel layout matches the RGB32 rows are taken; anything else
  // leaves the window as it was.
  if (geometry == nullptr || (geometry->depth != 24 && geometry->depth != 32) ||
      !ThirtyTwoBitPixels(connection, geometry->depth))
    return false;
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  // Any earlier picture of this window is unset and freed before the new pixmap replaces it in the
  // map.
  ClearX11Backdrop(window);
  const xcb_pixmap_t pixmap = xcb_generate_id(connection);
  xcb_create_pixmap(connection, geometry->depth, pixmap, id, static_cast<uint16_t>(image.width()),
                    static_cast<uint16_t>(image.height()));
  const xcb_gcontext_t gc = xcb_generate_id(connection);
  xcb_create_gc(connection, gc, pixmap, 0, nullptr);
  PutPicture(connection, pixmap, gc, geometry->depth, image);
  xcb_free_gc(connection, gc);
  // The background is set only after the pixels were put, and requests on one connection run in
  // order, so the window never takes an unfilled pixmap.
  xcb_change_window_attributes(connection, id, XCB_CW_BACK_PIXMAP, &pixmap);
  // Sends the queued requests now rather than when the program next reads its events.
  xcb_flush(connection);
  Backdrops()[id] = pixmap;
  return true;
}

void ClearX11Backdrop(QWidget* window) {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr || window == nullptr || window->windowHandle() == nullptr) return;
  const auto id = static_cast<xcb_window_t>(window->winId());
  const auto found = Backdrops().find(id);
  if (found == Backdrops().end()) return;
  const uint32_t none = XCB_BACK_PIXMAP_NONE;
  // The window drops the pixmap as its background before the pixmap is freed.
  xcb_change_window_attributes(connection, id, XCB_CW_BACK_PIXMAP, &none);
  xcb_free_pixmap(connection, found->second);
  Backdrops().erase(found);
  xcb_flush(connection);
}

}  // namespace platform
