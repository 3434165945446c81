// The installed wait-cursor handler and the nesting count of busy scopes.
#include "widgets/busycursor.h"

#include <utility>

#include "platform/base/program_hook.h"

namespace widgets {
namespace {

// The window layer's handler: the program installs it at start-up.
platform::ProgramHook<void(bool busy)>& Handler() {
  static platform::ProgramHook<void(bool busy)> handler{"widgets::BusyCursorHandler"};
  return handler;
}
// Listed from the start, installed or not.
[[maybe_unused]] const bool kHandlerListed = (Handler(), true);

int gBusyDepth = 0;

}  // namespace

TBusyCursorHandler SetBusyCursorHandler(TBusyCursorHandler handler) {
  TBusyCursorHandler previous = Handler();
  Handler() = std::move(handler);
  return previous;
}

TBusyCursor::TBusyCursor() {
  if (gBusyDepth++ == 0 && Handler()) {
    shown_ = true;
    Handler()(true);
  }
}

TBusyCursor::~TBusyCursor() {
  --gBusyDepth;
  if (shown_ && Handler()) Handler()(false);
}

}  // namespace widgets
