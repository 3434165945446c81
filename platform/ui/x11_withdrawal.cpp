// Waiting for the window manager's withdrawal of a hidden window (see x11_withdrawal.h).
#include "platform/ui/x11_withdrawal.h"

#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include "platform/ui/x11_events.h"

namespace platform {

namespace {

// WM_STATE's first field (ICCCM 4.1.3.1).
constexpr std::uint32_t kWithdrawnState = 0;
constexpr auto kPollInterval = std::chrono::milliseconds(5);

xcb_atom_t WmStateAtom(xcb_connection_t* c) {
  static const char kName[] = "WM_STATE";
  X11Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::strlen(kName), kName), nullptr));
  return reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Whether a window manager still holds `window` as mapped (Normal or Iconic).
bool StateSaysManaged(xcb_connection_t* c, xcb_window_t window, xcb_atom_t wmState) {
  if (wmState == XCB_ATOM_NONE) return false;
  X11Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, wmState, wmState, 0, 1), nullptr));
  if (reply == nullptr || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return false;
  std::uint32_t state = kWithdrawnState;
  std::memcpy(&state, xcb_get_property_value(reply.get()), sizeof state);
  return state != kWithdrawnState;
}

// Whether the top-level `window` stands in a window manager's frame rather than on the root.
bool InFrame(xcb_connection_t* c, xcb_window_t window) {
  X11Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
  return tree != nullptr && tree->parent != tree->root && tree->parent != XCB_NONE;
}

bool WithdrawalUndone(xcb_connection_t* c, xcb_window_t window, xcb_atom_t wmState) {
  return StateSaysManaged(c, window, wmState) || InFrame(c, window);
}

}  // namespace

void AwaitWithdrawal(QWidget* window, int patienceMs) {
  xcb_connection_t* c = X11Connection();
  QWindow* handle = window != nullptr ? window->window()->windowHandle() : nullptr;
  if (c == nullptr || handle == nullptr || handle->handle() == nullptr || handle->isVisible()) return;
  // Only a window manager sets WM_STATE; the atom is absent until one has.
  const xcb_atom_t wmState = WmStateAtom(c);
  const auto id = static_cast<xcb_window_t>(handle->winId());
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
  while (WithdrawalUndone(c, id, wmState) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(kPollInterval);
}

}  // namespace platform
