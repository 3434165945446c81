// The sockets' loop over the window layer: hidden windows and posted messages of the
// layer, descriptors watched by the UI loop.
#include "platform/net/net_loop.h"
#include "platform/ui/descriptors.h"
#include "platform/ui/forms.h"
#include "platform/ui/messaging.h"

namespace platform {

namespace {

class WindowLayerLoop : public TNetLoop {
 public:
  HWND AllocateHWnd(TNetWindowProc proc) override { return platform::AllocateHWnd(std::move(proc)); }
  void DeallocateHWnd(HWND wnd) override { platform::DeallocateHWnd(wnd); }
  bool PostMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
    return platform::PostMessage(wnd, msg, wParam, lParam);
  }
  int Watch(int fd, bool read, bool write, TReadyProc ready) override {
    return WatchDescriptor(fd, read, write, std::move(ready));
  }
  void ChangeWatch(int id, bool read, bool write) override { ChangeDescriptorWatch(id, read, write); }
  void Unwatch(int id) override { UnwatchDescriptor(id); }
  void WaitForMessages(int timeoutMs) override { platform::WaitForMessages(timeoutMs); }
  bool Terminated() override { return Application().Terminated(); }
};

}  // namespace

TNetLoop& WindowLayerNetLoop() {
  static WindowLayerLoop loop;
  return loop;
}

}  // namespace platform
