// The message loop the sockets run on.
//
// A socket owns a hidden window; readiness of its descriptor and the end of a host look-up
// reach that window as posted messages, which the loop delivers in order on the one UI
// thread. Two loops implement this: the window layer's (the program, and the tests of the
// normal build) and a poll() loop for builds without windows (sanitizer tests, fuzzing).
#pragma once

#include <functional>

#include "platform/ui/wintypes.h"

namespace platform {

using TNetWindowProc = std::function<LRESULT(UINT msg, WPARAM wParam, LPARAM lParam)>;
// Called from the loop while a watched descriptor is ready for what its watch asks.
using TReadyProc = std::function<void(bool readable, bool writable)>;

class TNetLoop {
 public:
  virtual ~TNetLoop() = default;
  virtual HWND AllocateHWnd(TNetWindowProc proc) = 0;
  virtual void DeallocateHWnd(HWND wnd) = 0;
  // Queues the message for the window; false when the window does not exist.
  virtual bool PostMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  // Watches a descriptor; answers an id for ChangeWatch and Unwatch (never 0).
  virtual int Watch(int fd, bool read, bool write, TReadyProc ready) = 0;
  virtual void ChangeWatch(int id, bool read, bool write) = 0;
  virtual void Unwatch(int id) = 0;
  // Runs what is pending; when nothing is, waits up to `timeoutMs` for the next event.
  virtual void WaitForMessages(int timeoutMs) = 0;
  // True once the program is ending: waits give up.
  virtual bool Terminated() = 0;
};

// The loop in use: the window layer's in a build with windows, else the poll loop.
TNetLoop& NetLoop();
// The poll() loop (always built).
TNetLoop& PollNetLoop();
// Puts `loop` in use for the lifetime of this object.
class ScopedNetLoop {
 public:
  explicit ScopedNetLoop(TNetLoop& loop);
  ~ScopedNetLoop();
  ScopedNetLoop(const ScopedNetLoop&) = delete;
  ScopedNetLoop& operator=(const ScopedNetLoop&) = delete;

 private:
  TNetLoop* previous_;
};

}  // namespace platform
