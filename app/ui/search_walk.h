// What the main window shows while a search walks the cookbook: the commands that could
// change the cookbook (or start another walk) off and the list taking no input, and the
// progress window with its meter, the match count and "Stop".
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/recipe_search.h"
#include "platform/ui/controls.h"
#include "platform/ui/menus.h"

namespace app {

class TBrowser;
class TStatForm;

// For as long as it lives; each command back to what it was afterwards.
class WalkCommandsOff {
 public:
  explicit WalkCommandsOff(TBrowser& window);
  ~WalkCommandsOff();
  WalkCommandsOff(const WalkCommandsOff&) = delete;
  WalkCommandsOff& operator=(const WalkCommandsOff&) = delete;

 private:
  TBrowser& window_;
  // The control that had the keyboard: turning the list off moves the focus away, and a
  // person expects to go on where the walk left them (Return on the recipe found).
  platform::TWinControl* focus_;
  std::vector<std::pair<platform::TMenuItem*, bool>> items_;
  std::vector<std::pair<platform::TControl*, bool>> controls_;
};

// The progress window over a walk, shown for as long as it lives.
class WalkWindow {
 public:
  WalkWindow(TStatForm& form, const std::string& caption);
  ~WalkWindow();
  WalkWindow(const WalkWindow&) = delete;
  WalkWindow& operator=(const WalkWindow&) = delete;

  // After each recipe: false once "Stop" was pressed. Waiting messages run every few
  // milliseconds rather than after every recipe, which would slow a long walk down.
  bool Step(int32_t visited, int32_t total, int32_t matches);
  SearchProgress Callback() {
    return [this](int32_t v, int32_t t, int32_t m) { return Step(v, t, m); };
  }

 private:
  TStatForm& form_;
  int32_t shownMatches_ = 0;
  std::chrono::steady_clock::time_point lastMessages_{};
};

inline constexpr const char* kMatchesLabel = "Number of matches=";

}  // namespace app
