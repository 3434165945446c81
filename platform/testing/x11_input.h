// Input through a real X server, as a person gives it, for tests run on Xvfb (under a
// window manager): keys, text and clicks sent by xdotool, other programs run to their end
// while the loop keeps running, and the waits a test needs before it looks: every event
// the server sent the program handled, and a key map that holds each letter about to be
// typed, read by the program before the first key comes. The time bounds below only stop a
// test that would otherwise hang; nothing waits for a time where a condition can be seen.
#pragma once

#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/controls.h"

namespace platform::testing {

// Upper bound for a tool run by RunProgram (a loaded machine starts programs slowly).
constexpr int kProgramMs = 60000;
// Upper bound for the program to handle what the server sent it.
constexpr int kX11EventsMs = 60000;

// The full path of a program on PATH, "" when there is none.
std::string ProgramOnPath(const std::string& name);

// Lets the loop run until the program has handled every event the X server sent it before
// the call: a marker property is changed on a window of the program's own connection and
// its notice is awaited; the server sends events in order, so the keys and clicks a tool
// gave, and the notices of a changed key map, came first. True at once off X11; false
// when the notice did not come within `timeoutMs`.
bool WaitForX11Events(int timeoutMs = kX11EventsMs);

// Whether a window manager has announced itself on the X server's root window (false off
// X11).
bool WindowManagerRuns();

// Lets the loop run until the server shows `window` (a top-level window of the program)
// mapped and, when a window manager runs, framed by it. False after `timeoutMs`.
bool WaitForPlacement(QWidget* window, int timeoutMs = kX11EventsMs);

// Lets the loop run until the X server's input focus is on the program's active window and
// the program has handled the events that came with it (WaitForX11Events). Qt takes a
// window for active as soon as the program asks the window manager to activate it; a key
// sent before the manager has moved the server's focus there goes to the window that still
// has it (the first letters typed into a window just shown were lost). True at once off
// X11, without a window manager or without an active window; false after `timeoutMs`.
bool WaitForKeyboardFocus(int timeoutMs = kX11EventsMs);

// Lets the loop run until `window` is placed (WaitForPlacement), is the program's active
// window and has the server's input focus (WaitForKeyboardFocus), which keys sent to the
// focused control need. False after `timeoutMs`.
bool WaitForActivation(QWidget* window, int timeoutMs = kX11EventsMs);

// The screen point where client point (x, y) of `control` is shown, read from the server:
// the program learns of a window manager's move of its window only from a notice that may
// come late, and a point taken from the program's own idea of it would miss.
QPoint ScreenPointOf(TControl* control, int x, int y);

// Runs a program to its end while the loop keeps running (it may ask this program for the
// clipboard), then waits for the events it caused (WaitForX11Events). Its standard output;
// killed when it runs longer than `timeoutMs`.
std::string RunProgram(const std::vector<std::string>& argv, int timeoutMs = kProgramMs);

// Puts every letter of the UTF-8 `text` that the server's key map lacks on a spare key (one
// of the vendor keys at the top of the map, which the tests do not press), as a person's
// layout holds them, and waits until the program has read the new map. Typing the text
// then needs no passing change of the map, which xdotool makes for a letter it finds on no
// key and which the program may read only after the key has come (the letter is lost).
// False when the map has no spare key left for a letter.
bool KeyMapHolds(const std::string& text);

// Keys ("Return", "ctrl+z", ...) pressed and released in turn by xdotool in the window
// with the focus, once the server's focus is on the active window (WaitForKeyboardFocus;
// the test fails when it never gets there); back once the program has handled them.
void XKeys(const std::vector<std::string>& keys);
// Text typed by xdotool into the window with the focus, the key map made to hold its
// letters first (KeyMapHolds) and the server's focus on the active window
// (WaitForKeyboardFocus, as for XKeys); back once the program has handled the keys.
void XType(const std::string& utf8);
// A click (`count` 1 or 2, of `button`: "1" left, "3" right) at client point (x, y) of
// `control`, with `modifier` ("shift", "ctrl") held when not empty; back once the program
// handled it.
void XClick(TControl* control, int x, int y, int count = 1, const std::string& modifier = "",
            const std::string& button = "1");
// The pointer moved to the screen point; back once the program has handled it.
void XMoveTo(QPoint screen);

}  // namespace platform::testing
