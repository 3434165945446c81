// The message layer: window handles, SendMessage/PostMessage, timers, the caret, key state,
// mouse capture, focus, cursors, scroll bars, invalidation and the CF_TEXT clipboard.
//
// Every window (a control's or a hidden one) is an entry in one handle table with a window
// procedure. Posted messages wait in one FIFO queue that the UI loop empties after the
// current handler has returned; a message whose window was destroyed meanwhile is dropped.
// All of it runs on the one UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/canvas.h"
#include "platform/ui/wintypes.h"

namespace platform {

using TWindowProc = std::function<LRESULT(UINT msg, WPARAM wParam, LPARAM lParam)>;

// A hidden window: a handle with a window procedure and nothing on screen.
HWND AllocateHWnd(TWindowProc proc);
// Destroys any window's handle entry: its timers die, its pending messages are dropped.
void DeallocateHWnd(HWND wnd);
bool IsWindow(HWND wnd);

// Calls the window procedure now; 0 when the window does not exist.
LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Queues the message; false when the window does not exist.
bool PostMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Number of queued messages (tests).
int PendingMessageCount();

// The default answer of a window procedure to a message it does not handle.
LRESULT DefWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

// WM_TIMER(id) is sent to the window every `ms` milliseconds (at least 10) until KillTimer;
// setting an existing id again restarts it. Both may be called from the WM_TIMER handler.
// Returns id, or 0 when the window does not exist.
UINT SetTimer(HWND wnd, UINT id, UINT ms);
bool KillTimer(HWND wnd, UINT id);

// The tick count of the clock in use (platform/base/clock.h); wraps at 2^32.
std::uint32_t GetTickCount();

// The caret: one per program, owned by a window, drawn and blinked by the layer as an
// inverted block over the window's painting. ShowCaret/HideCaret nest as on Windows.
bool CreateCaret(HWND wnd, int width, int height);
bool DestroyCaret();
bool SetCaretPos(int x, int y);
bool ShowCaret(HWND wnd);
bool HideCaret(HWND wnd);
struct TCaretState {
  HWND owner = 0;
  TRect rect;         // client coordinates
  bool visible = false;  // shown (hide count 0); the blink phase is not part of it
};
TCaretState GetCaretState();
// Half the caret's blink period in milliseconds (530 at start), for every caret; a new time
// takes effect at once. 0 is refused (false).
UINT GetCaretBlinkTime();
bool SetCaretBlinkTime(UINT ms);

// Key state from the keyboard input seen so far: bit 0x8000 down, bit 1 toggled.
std::int16_t GetKeyState(int vk);
std::int16_t GetAsyncKeyState(int vk);

HWND SetCapture(HWND wnd);
bool ReleaseCapture();
HWND GetCapture();

HWND GetFocus();
HWND SetFocus(HWND wnd);

// Cursor shapes of the class library (negative ids) and the two sizing cursors of the
// program's resources.
enum TCursor : int {
  crDefault = 0,
  crArrow = -2,
  crCross = -3,
  crIBeam = -4,
  crSizeNESW = -6,
  crSizeNS = -7,
  crSizeNWSE = -8,
  crSizeWE = -9,
  crUpArrow = -10,
  crHourGlass = -11,
  crDrag = -12,
  crNoDrop = -13,
  crHSplit = -14,
  crVSplit = -15,
  crNo = -18,
  crHandPoint = -21,
  crRowSizing = 32662,
  crColSizing = 32663,
};
// Shape of the pointer over the window until the next SetCursor or WM_SETCURSOR.
void SetWindowCursor(HWND wnd, int cursor);
int GetWindowCursor(HWND wnd);

// Window geometry and repainting.
TRect GetClientRect(HWND wnd);
void InvalidateRect(HWND wnd, const TRect* r);
void UpdateWindow(HWND wnd);
// Bounding rectangle of what is invalidated and not yet painted (empty when nothing).
TRect GetUpdateRect(HWND wnd);
// Moves the client content by (dx, dy) within `r` (the whole client when null) and
// invalidates what was uncovered.
void ScrollWindow(HWND wnd, int dx, int dy, const TRect* r);

// WM_PAINT's wParam points to this for the length of the call (sent, never posted).
struct TPaintStruct {
  TCanvas* canvas = nullptr;
  TRect rcPaint;
};

// Window scroll bars (SB_HORZ / SB_VERT). Their actions arrive as WM_HSCROLL / WM_VSCROLL.
// A bar switched on by ShowScrollBar is shown while its range is not empty (min < max).
bool ShowScrollBar(HWND wnd, int bar, bool show);
bool SetScrollRange(HWND wnd, int bar, int min, int max, bool redraw);
int SetScrollPos(HWND wnd, int bar, int pos, bool redraw);
int GetScrollPos(HWND wnd, int bar);
bool GetScrollRange(HWND wnd, int bar, int& min, int& max);
bool IsScrollBarShown(HWND wnd, int bar);

// The clipboard in CF_TEXT (1252 text).
constexpr UINT CF_TEXT = 1;
bool SetClipboardText(std::string_view text);
std::string GetClipboardText();
bool IsClipboardFormatAvailable(UINT format);

// MessageBeep: sounds the bell (when a display is there) and counts the beeps.
void MessageBeep(UINT type);
int BeepCount();

}  // namespace platform
