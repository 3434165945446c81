// Keys, typing and clicks given through the X server (xdotool), as a person's keyboard and
// mouse give them, for tests run under a window manager: the tests' short words for the
// shared X input (platform/testing/x11_input.h). Each is back once the program has handled
// what the tool gave, and text is typed through a key map that already holds its letters.
#pragma once

#include <string>
#include <vector>

#include "platform/testing/x11_input.h"

namespace platform::testing {

inline std::string OnPath(const std::string& name) { return ProgramOnPath(name); }
inline std::string RunTool(const std::vector<std::string>& argv) { return RunProgram(argv); }
inline void Keys(const std::vector<std::string>& keys) { XKeys(keys); }
inline void Type(const std::string& utf8) { XType(utf8); }
inline void ClickAt(TControl* control, int x, int y, int count = 1, const std::string& modifier = "",
                    const std::string& button = "1") {
  XClick(control, x, y, count, modifier, button);
}

}  // namespace platform::testing
