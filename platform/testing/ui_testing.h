// Helpers for tests of windows: start-up (offscreen unless a platform is set), scripted
// answers for every dialog (platform/base/dialogs.h), key and mouse input as a user would
// give it, waiting for the loop, and capture of a window to a PNG under the build folder.
#pragma once

#include <functional>
#include <string>

#include "platform/base/dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"

namespace platform::testing {

// Sets QT_QPA_PLATFORM=offscreen unless a platform is already chosen, creates the
// application, installs the fallback dialog script. Called by the test main.
void StartUiForTests(int& argc, char** argv);

// The dialog script in force when a test installs none: any dialog it sees is a failure.
ScriptedDialogs& FallbackDialogs();

// The platform the tests run on ("offscreen", "xcb" ...).
std::string PlatformName();

// Keyboard: one press and release on the focused control, as the keyboard gives it.
void PressKey(int vk, TShiftState shift = 0);
// Types 1252 text into the focused control, character by character.
void TypeText(const std::string& text);

// Mouse, at client coordinates of the control.
void MouseDown(TControl* control, int x, int y, TMouseButton button = TMouseButton::mbLeft, TShiftState shift = 0);
void MouseUp(TControl* control, int x, int y, TMouseButton button = TMouseButton::mbLeft, TShiftState shift = 0);
void MouseMove(TControl* control, int x, int y, TShiftState shift = 0);
void Click(TControl* control, int x, int y, TMouseButton button = TMouseButton::mbLeft);
// Clicks the middle of the control.
void Click(TControl* control);
void DoubleClick(TControl* control, int x, int y);
// A turn of the mouse wheel over the control's middle (120 a notch, positive away from the user).
void TurnWheel(TControl* control, int delta);

// Chooses `item` (an item of a top-level menu of the form's menu bar) with the mouse: a
// click on its menu in the bar, then on the item. False when the menu did not open.
bool ChooseMenuItem(TForm* form, TMenuItem* item);

// A user action on a custom control's window scroll bar (SB_HORZ / SB_VERT): one of
// SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_TOP, SB_BOTTOM, or a thumb drag to
// `thumb` (SB_THUMBTRACK followed by SB_THUMBPOSITION on release).
void ScrollBarAction(TCustomControl* control, int bar, int action, int thumb = 0);

// Runs `work` from the loop once the current handler (or the modal loop just entered)
// is running: the way a test answers a modal form.
void WhenIdle(std::function<void()> work);
// Runs `act` from the loop once a shown modal form answers true to `wanted` (polled
// until one does): the way a test answers a modal form it cannot reach beforehand.
void WhenModalShown(std::function<bool(TForm&)> wanted, std::function<void(TForm&)> act);
// The same for the first shown modal form of class `Form`.
template <class Form>
void WhenModal(std::function<void(Form&)> act) {
  WhenModalShown([](TForm& f) { return dynamic_cast<Form*>(&f) != nullptr; },
                 [act = std::move(act)](TForm& f) { act(dynamic_cast<Form&>(f)); });
}
// Lets the loop run until nothing is pending (posted messages, paints, timers due now).
void ProcessPending();
// Lets the loop run for `ms` milliseconds (timers).
void RunLoopFor(int ms);
// The default bound of RunLoopUntil: it only stops a test whose condition never comes. A
// window manager on a loaded machine takes seconds to activate or frame a window.
constexpr int kConditionMs = 30000;
// Lets the loop run until `done` answers true or `timeoutMs` pass; answers `done()`.
bool RunLoopUntil(const std::function<bool()>& done, int timeoutMs = kConditionMs);

// Renders the form or control into "<build>/captures/<name>.png" and returns the path
// (on a platform other than offscreen the name gets "_<platform>", e.g. "_xcb").
std::string CaptureToPng(TControl* control, const std::string& name);
// Grabs the window as the display server shows it (real X11 under Xvfb).
std::string ScreenshotToPng(TForm* form, const std::string& name);

}  // namespace platform::testing
