// A window shown again soon after it hid waits for the window manager to have taken it
// down (X11).
//
// Hiding a managed window unmaps it and tells the window manager (ICCCM 4.1.4, withdrawal);
// the window manager ends its care of the window when it reads that: it removes the
// window's WM_STATE property (or sets it to WithdrawnState) and a reparenting one puts the
// window back on the root from its frame. A window mapped again before then may be lost:
// the map reaches a frame the window manager is taking down, or finds the withdrawal still
// queued, and the window manager takes the window for one already gone and does not manage
// it again. The window stays unmapped, without a frame or the keys, while the program holds
// it shown and active (an editor closed and opened at once for the next record came back
// invisible). The ICCCM asks the client to wait for the withdrawal to be done before
// mapping anew.
#pragma once

class QWidget;

namespace platform {

// How long a window manager is given to take a window down: a loaded machine takes long,
// and past it the window is shown all the same.
constexpr int kWithdrawalPatienceMs = 3000;

// Waits, up to `patienceMs`, while the top-level window of `window` is hidden but its window
// manager's withdrawal of it is still undone (its WM_STATE says Normal or Iconic, or it still
// stands in a frame). Returns at once for a window never mapped, with no window manager, and
// off X11. Reads no events of the program.
void AwaitWithdrawal(QWidget* window, int patienceMs = kWithdrawalPatienceMs);

}  // namespace platform
