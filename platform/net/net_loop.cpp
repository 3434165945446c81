// Which loop the sockets use.
#include "platform/net/net_loop.h"

namespace platform {

#ifdef BRIMVALE_NET_WINDOW_LAYER
TNetLoop& WindowLayerNetLoop();  // net_loop_window.cpp
#endif

namespace {

// Null unless a ScopedNetLoop is alive; then it points at that scope's loop.
TNetLoop*& Current() {
  static TNetLoop* loop = nullptr;
  return loop;
}

}  // namespace

TNetLoop& NetLoop() {
  if (Current() != nullptr) return *Current();
#ifdef BRIMVALE_NET_WINDOW_LAYER
  return WindowLayerNetLoop();
#else
  return PollNetLoop();
#endif
}

// Saves the loop in use so that nested scopes restore it in reverse order.
ScopedNetLoop::ScopedNetLoop(TNetLoop& loop) : previous_(Current()) { Current() = &loop; }
ScopedNetLoop::~ScopedNetLoop() { Current() = previous_; }

}  // namespace platform
