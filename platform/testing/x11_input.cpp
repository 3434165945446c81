// Input through a real X server for tests (see x11_input.h).
#include "platform/testing/x11_input.h"

#include <gtest/gtest.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QString>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "platform/testing/ui_testing.h"
#include "platform/ui/x11_events.h"
#include "platform/ui/x11_focus.h"

extern char** environ;

namespace platform::testing {

namespace {

// Sees its marker property change come back from the server on the program's own
// connection, among the events the program handles in the order they came.
class EventMarker : public QAbstractNativeEventFilter {
 public:
  static EventMarker& Instance() {
    static EventMarker* marker = new EventMarker;  // lives as long as the application
    return *marker;
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || window_ == 0) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY) return false;
    const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
    if (notify->window != window_ || notify->atom != atom_) return false;
    ++seen_;
    return true;
  }

  bool Wait(int timeoutMs) {
    xcb_connection_t* c = X11Connection();
    if (c == nullptr) {
      ProcessPending();
      return true;
    }
    if (window_ == 0 && !Create(c)) return false;
    const uint64_t wanted = ++sent_;
    const char nothing = 0;
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window_, atom_, XCB_ATOM_STRING, 8, 0, &nothing);
    xcb_flush(c);
    const bool handled = RunLoopUntil([&] { return seen_ >= wanted; }, timeoutMs);
    ProcessPending();  // what the handled events queued for the windows
    return handled;
  }

 private:
  static constexpr char kAtomName[] = "BRIMVALE_TEST_EVENTS_HANDLED";

  bool Create(xcb_connection_t* c) {
    X11Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(kAtomName)), kAtomName), nullptr));
    if (atom == nullptr) return false;
    atom_ = atom->atom;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    window_ = xcb_generate_id(c);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    QCoreApplication::instance()->installNativeEventFilter(this);
    return true;
  }

  xcb_window_t window_ = 0;
  xcb_atom_t atom_ = XCB_ATOM_NONE;
  uint64_t sent_ = 0;
  uint64_t seen_ = 0;
};

// The keysym a person's layout gives a character: Latin-1 and the euro sign have their
// own, any other its Unicode keysym.
constexpr xcb_keysym_t kEuroSign = 0x20AC;
constexpr char32_t kLastLatin1 = 0xFF;
constexpr xcb_keysym_t kUnicodeKeysym = 0x01000000;
xcb_keysym_t KeysymOf(char32_t c) {
  if (c <= kLastLatin1 || c == kEuroSign) return c;
  return kUnicodeKeysym | c;
}

// Keys of the vendor's extra functions (volume, brightness ...), which no test presses.
constexpr xcb_keysym_t kVendorFirst = 0x10080000;
constexpr xcb_keysym_t kVendorEnd = 0x10090000;
bool IsVendorKey(const xcb_keysym_t* syms, int perKey) {
  bool vendor = false;
  for (int i = 0; i < perKey; ++i) {
    if (syms[i] == 0) continue;
    if (syms[i] < kVendorFirst || syms[i] >= kVendorEnd) return false;
    vendor = true;
  }
  return vendor;  // an empty key is xdotool's scratch key: left alone
}

constexpr xcb_keysym_t kNoSymbol = 0;

// The columns of a key typed without another group: the level without and with Shift.
constexpr int kLevelsTyped = 2;

}  // namespace

std::string ProgramOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string full = dir + "/" + name;
    if (access(full.c_str(), X_OK) == 0) return full;
  }
  return {};
}

bool WaitForX11Events(int timeoutMs) { return EventMarker::Instance().Wait(timeoutMs); }

namespace {

xcb_window_t RootWindow(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

// A window manager announces itself on the root window.
bool WindowManagerRunsOn(xcb_connection_t* c) {
  static constexpr char kCheck[] = "_NET_SUPPORTING_WM_CHECK";
  X11Reply<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(kCheck)), kCheck), nullptr));
  if (atom == nullptr || atom->atom == XCB_ATOM_NONE) return false;
  X11Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(
      c, xcb_get_property(c, 0, RootWindow(c), atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr));
  return property != nullptr && xcb_get_property_value_length(property.get()) > 0;
}

// Mapped, and framed when a window manager runs.
bool Placed(QWidget* window) {
  xcb_connection_t* c = X11Connection();
  if (c == nullptr || window->windowHandle() == nullptr) return true;
  const auto id = static_cast<xcb_window_t>(window->winId());
  X11Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
  if (attributes == nullptr || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return false;
  X11Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr));
  return tree != nullptr && (tree->parent != tree->root || !WindowManagerRunsOn(c));
}

}  // namespace

bool WindowManagerRuns() {
  xcb_connection_t* c = X11Connection();
  return c != nullptr && WindowManagerRunsOn(c);
}

bool WaitForPlacement(QWidget* window, int timeoutMs) {
  return RunLoopUntil([&] { return Placed(window); }, timeoutMs) && WaitForX11Events(timeoutMs);
}

namespace {

// Whether the X server sends the keys to the program's active window: Qt names a window
// active as soon as the program asks for its activation, before the window manager has
// given it the server's input focus; keys pressed meanwhile go where the focus still is.
bool ServerFocusOnActiveWindow() {
  QWidget* active = QApplication::activeWindow();
  if (X11Connection() == nullptr || active == nullptr || active->windowHandle() == nullptr || !WindowManagerRuns())
    return true;
  return platform::ServerFocusWindow() == active->winId();
}

}  // namespace

bool WaitForKeyboardFocus(int timeoutMs) {
  return RunLoopUntil(ServerFocusOnActiveWindow, timeoutMs) && WaitForX11Events(timeoutMs);
}

bool WaitForActivation(QWidget* window, int timeoutMs) {
  return WaitForPlacement(window, timeoutMs) &&
         RunLoopUntil([window] { return QApplication::activeWindow() == window; }, timeoutMs) &&
         WaitForKeyboardFocus(timeoutMs);
}

QPoint ScreenPointOf(TControl* control, int x, int y) {
  QWidget* widget = control->Widget();
  QWidget* top = widget->window();
  xcb_connection_t* c = X11Connection();
  if (c == nullptr || top->windowHandle() == nullptr) return widget->mapToGlobal(QPoint(x, y));
  X11Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, static_cast<xcb_window_t>(top->winId()), RootWindow(c), 0, 0), nullptr));
  if (origin == nullptr) return widget->mapToGlobal(QPoint(x, y));
  return QPoint(origin->dst_x, origin->dst_y) + widget->mapTo(top, QPoint(x, y));
}

std::string RunProgram(const std::vector<std::string>& argv, int timeoutMs) {
  int fds[2];
  if (argv.empty() || pipe2(fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  std::vector<std::string> args = argv;
  std::vector<char*> raw;
  for (std::string& a : args) raw.push_back(a.data());
  raw.push_back(nullptr);
  pid_t pid = -1;
  const std::string program = ProgramOnPath(argv[0]);
  if (program.empty() || posix_spawn(&pid, program.c_str(), &actions, nullptr, raw.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  std::string out;
  auto drain = [&] {
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  };
  bool ended = pid <= 0;
  RunLoopUntil(
      [&] {
        drain();
        if (!ended && waitpid(pid, nullptr, WNOHANG) == pid) ended = true;
        return ended;
      },
      timeoutMs);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  drain();
  close(fds[0]);
  WaitForX11Events();
  return out;
}

bool KeyMapHolds(const std::string& text) {
  std::set<char32_t> letters;
  for (char32_t c : QString::fromStdString(text).toUcs4()) {
    if (c >= 0x80) letters.insert(c);
  }
  xcb_connection_t* c = X11Connection();
  if (letters.empty() || c == nullptr) return true;
  const xcb_setup_t* setup = xcb_get_setup(c);
  const int first = setup->min_keycode;
  const int count = setup->max_keycode - setup->min_keycode + 1;
  X11Reply<xcb_get_keyboard_mapping_reply_t> map(xcb_get_keyboard_mapping_reply(
      c, xcb_get_keyboard_mapping(c, static_cast<xcb_keycode_t>(first), static_cast<uint8_t>(count)), nullptr));
  if (map == nullptr) return false;
  const int perKey = map->keysyms_per_keycode;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
  std::set<xcb_keysym_t> held;
  for (int k = 0; k < count; ++k) {
    for (int level = 0; level < kLevelsTyped && level < perKey; ++level) held.insert(syms[k * perKey + level]);
  }
  std::erase_if(letters, [&](char32_t letter) { return held.count(KeysymOf(letter)) != 0; });
  // The last key code is left alone too: xdotool reads one key short of it.
  std::map<int, std::array<xcb_keysym_t, kLevelsTyped>> keys;
  int key = count - 2;
  while (!letters.empty()) {
    // A letter and its other case share a key, as on a person's keyboard.
    const char32_t letter = *letters.begin();
    letters.erase(letters.begin());
    const char32_t lower = QChar::toLower(letter), upper = QChar::toUpper(letter);
    const bool both = lower != upper && letters.erase(letter == lower ? upper : lower) != 0;
    while (key >= 0 && !IsVendorKey(syms + key * perKey, perKey)) --key;
    if (key < 0) return false;
    keys[first + key] = {KeysymOf(both ? lower : letter), both ? KeysymOf(upper) : kNoSymbol};
    --key;
  }
  // One change for each run of neighbouring keys: every change makes the window manager
  // take its key bindings anew, which on a loaded machine holds up its framing of windows.
  for (auto run = keys.begin(); run != keys.end();) {
    std::vector<xcb_keysym_t> levels;
    auto next = run;
    for (int code = run->first; next != keys.end() && next->first == code; ++next, ++code)
      levels.insert(levels.end(), next->second.begin(), next->second.end());
    xcb_change_keyboard_mapping(c, static_cast<uint8_t>(levels.size() / kLevelsTyped),
                                static_cast<xcb_keycode_t>(run->first), kLevelsTyped, levels.data());
    run = next;
  }
  // The map's notices came before the marker: the program has read the new map.
  return WaitForX11Events();
}

namespace {

// Waits for the server's focus to be on the active window; a test whose keys would go
// elsewhere fails, saying where the focus is, rather than reading on as if they had come.
void KeyboardFocusBefore(const std::string& what) {
  if (WaitForKeyboardFocus()) return;
  QWidget* active = QApplication::activeWindow();
  std::ostringstream where;
  where << std::hex << "0x" << platform::ServerFocusWindow();
  ADD_FAILURE() << what << " sent while the X server's focus is on window " << where.str()
                << ", not on the active window "
                << (active != nullptr ? "\"" + active->windowTitle().toStdString() + "\"" : std::string("(none)"));
}

}  // namespace

void XKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> argv{"xdotool", "key", "--delay", "30"};
  argv.insert(argv.end(), keys.begin(), keys.end());
  KeyboardFocusBefore("keys");
  RunProgram(argv);
}

void XType(const std::string& utf8) {
  KeyMapHolds(utf8);
  KeyboardFocusBefore("text");
  RunProgram({"xdotool", "type", "--delay", "30", utf8});
}

void XMoveTo(QPoint screen) {
  RunProgram({"xdotool", "mousemove", "--sync", std::to_string(screen.x()), std::to_string(screen.y())});
}

void XClick(TControl* control, int x, int y, int count, const std::string& modifier,
            const std::string& button) {
  XMoveTo(ScreenPointOf(control, x, y));
  if (!modifier.empty()) RunProgram({"xdotool", "keydown", modifier});
  RunProgram({"xdotool", "click", "--repeat", std::to_string(count), "--delay", "60", button});
  if (!modifier.empty()) RunProgram({"xdotool", "keyup", modifier});
}

}  // namespace platform::testing
