// The wait cursor of long operations.
//
// Code without windows marks a long operation with a TBusyCursor scope; the window
// layer installs the handler that shows it on the screen (busy: the hourglass, saving
// the cursor shown before; not busy: that cursor again). Scopes nest, and only the
// outermost one reaches the handler. Without a handler nothing is shown.
#pragma once

#include <functional>

namespace widgets {

// Called with true when the first scope opens and false when it closes; must not throw.
using TBusyCursorHandler = std::function<void(bool busy)>;

// Installs `handler` (empty: none) and returns the one installed before.
TBusyCursorHandler SetBusyCursorHandler(TBusyCursorHandler handler);

class TBusyCursor {
 public:
  TBusyCursor();
  ~TBusyCursor();
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;

 private:
  bool shown_ = false;  // this scope told the handler
};

}  // namespace widgets
