// The poll() loop: hidden windows in a handle table, one FIFO of posted messages and the
// watched descriptors, all on the calling thread. Used where there are no windows.
#include <poll.h>

#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "platform/net/net_loop.h"

namespace platform {

namespace {

struct PostedMessage {
  HWND wnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

struct WatchEntry {
  int fd;
  bool read;
  bool write;
  std::shared_ptr<TReadyProc> ready;
};

class PollLoop : public TNetLoop {
 public:
  // Handles count up from 1 and are never reused, so a message for a freed window finds no entry.
  HWND AllocateHWnd(TNetWindowProc proc) override {
    HWND wnd = ++lastWindow_;
    windows_[wnd] = std::make_shared<TNetWindowProc>(std::move(proc));
    return wnd;
  }
  void DeallocateHWnd(HWND wnd) override { windows_.erase(wnd); }
  // Only an existing window can be posted to; one freed after posting is skipped at delivery.
  bool PostMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (windows_.count(wnd) == 0) return false;
    queue_.push_back(PostedMessage{wnd, msg, wParam, lParam});
    return true;
  }
  int Watch(int fd, bool read, bool write, TReadyProc ready) override {
    int id = ++lastWatch_;
    watches_[id] = WatchEntry{fd, read, write, std::make_shared<TReadyProc>(std::move(ready))};
    return id;
  }
  void ChangeWatch(int id, bool read, bool write) override {
    auto it = watches_.find(id);
    if (it == watches_.end()) return;
    it->second.read = read;
    it->second.write = write;
  }
  void Unwatch(int id) override { watches_.erase(id); }
  void WaitForMessages(int timeoutMs) override;
  // This loop never ends on its own.
  bool Terminated() override { return false; }

 private:
  bool DeliverQueued();
  void PollDescriptors(int timeoutMs);

  HWND lastWindow_ = 0;
  int lastWatch_ = 0;
  std::map<HWND, std::shared_ptr<TNetWindowProc>> windows_;
  std::map<int, WatchEntry> watches_;
  std::deque<PostedMessage> queue_;
};

// Delivers what was queued before the call (messages posted meanwhile wait for the next
// round); true when anything was delivered.
bool PollLoop::DeliverQueued() {
  // The budget caps a round at the queue's size on entry, so a procedure that posts again cannot
  // keep the loop here.
  size_t budget = queue_.size();
  bool any = budget > 0;
  while (budget-- > 0 && !queue_.empty()) {
    PostedMessage m = queue_.front();
    queue_.pop_front();
    auto it = windows_.find(m.wnd);
    if (it == windows_.end()) continue;
    std::shared_ptr<TNetWindowProc> proc = it->second;  // the window may die inside
    (*proc)(m.msg, m.wParam, m.lParam);
  }
  return any;
}

void PollLoop::PollDescriptors(int timeoutMs) {
  std::vector<pollfd> fds;
  std::vector<int> ids;
  for (const auto& [id, w] : watches_) {
    // Watches asking for nothing are left out of the poll.
    if (!w.read && !w.write) continue;
    short events = static_cast<short>((w.read ? POLLIN : 0) | (w.write ? POLLOUT : 0));
    fds.push_back(pollfd{w.fd, events, 0});
    ids.push_back(id);
  }
  // On timeout or a poll error nothing is dispatched.
  if (::poll(fds.data(), fds.size(), timeoutMs) <= 0) return;
  for (size_t i = 0; i < fds.size(); ++i) {
    // Found again by id because an earlier callback in this round may have removed the watch.
    auto it = watches_.find(ids[i]);
    if (it == watches_.end() || fds[i].revents == 0) continue;
    const short r = fds[i].revents;
    // An error or hang-up counts as ready in whichever direction the watch asks for, so the
    // owner's next call meets the failure.
    const bool failed = (r & (POLLERR | POLLHUP)) != 0;
    bool readable = it->second.read && ((r & POLLIN) != 0 || failed);
    bool writable = it->second.write && ((r & POLLOUT) != 0 || failed);
    if (!readable && !writable) continue;
    // Copied so the callback survives if it unwatches itself.
    std::shared_ptr<TReadyProc> ready = it->second.ready;
    (*ready)(readable, writable);
  }
}

void PollLoop::WaitForMessages(int timeoutMs) {
  // After a delivery, descriptors are polled without waiting so control returns at once; a
  // negative timeout also means no wait.
  if (DeliverQueued()) {
    PollDescriptors(0);
    return;
  }
  PollDescriptors(timeoutMs < 0 ? 0 : timeoutMs);
  DeliverQueued();
}

}  // namespace

TNetLoop& PollNetLoop() {
  static PollLoop loop;
  return loop;
}

}  // namespace platform
