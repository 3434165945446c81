// The installed wait-cursor handler and the nesting count of busy scopes.
#include "widgets/busycursor.h"

#include <utility>

namespace widgets {
namespace {

TBusyCursorHandler& Handler() {
  static TBusyCursorHandler handler;
  return handler;
}

int gBusyDepth = 0;

}  // namespace

TBusyCursorHandler SetBusyCursorHandler(TBusyCursorHandler handler) {
  std::swap(Handler(), handler);
  return handler;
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
