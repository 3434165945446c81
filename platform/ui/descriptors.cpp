// Watched descriptors over QSocketNotifier (see descriptors.h).
#include "platform/ui/descriptors.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <map>
#include <memory>

#include "platform/ui/forms.h"

namespace platform {

namespace {

// Each id has two notifiers on the same descriptor, one per direction. The callback is held by a
// shared pointer so that a running call can outlive the entry.
struct Watch {
  QSocketNotifier* reader = nullptr;
  QSocketNotifier* writer = nullptr;
  std::shared_ptr<std::function<void(bool, bool)>> ready;
};

// A function-local static map keyed by watch id, built on first use; the descriptor functions
// below share it.
std::map<int, Watch>& Watches() {
  static std::map<int, Watch> watches;
  return watches;
}

// A notifier may be ended from its own signal: it is switched off now and freed later.
void Retire(QSocketNotifier* n) {
  if (n == nullptr) return;
  n->setEnabled(false);
  n->disconnect();
  n->deleteLater();
}

QSocketNotifier* MakeNotifier(int id, int fd, QSocketNotifier::Type type) {
  auto* n = new QSocketNotifier(fd, type);
  const bool reading = type == QSocketNotifier::Read;
  QObject::connect(n, &QSocketNotifier::activated, [id, reading] {
    auto it = Watches().find(id);
    if (it == Watches().end()) return;
    // Copies the pointer before the call because the callback may call UnwatchDescriptor, which
    // erases this entry; the copy keeps the function alive until it returns.
    auto ready = it->second.ready;
    // The read notifier reports (true, false) and the write notifier reports (false, true), so one
    // call never reports both.
    Application().Guard([&] { (*ready)(reading, !reading); });
  });
  return n;
}

}  // namespace

// Ids come from a counter whose first value is 1, and an id is not given out again. Both notifiers
// are always made, so ChangeDescriptorWatch only has to switch them.
int WatchDescriptor(int fd, bool read, bool write, std::function<void(bool, bool)> ready) {
  static int lastId = 0;
  int id = ++lastId;
  Watch& w = Watches()[id];
  w.ready = std::make_shared<std::function<void(bool, bool)>>(std::move(ready));
  w.reader = MakeNotifier(id, fd, QSocketNotifier::Read);
  w.writer = MakeNotifier(id, fd, QSocketNotifier::Write);
  // A new QSocketNotifier starts enabled, so this call also switches off a direction that was not
  // asked for.
  w.reader->setEnabled(read);
  w.writer->setEnabled(write);
  return id;
}

void ChangeDescriptorWatch(int id, bool read, bool write) {
  auto it = Watches().find(id);
  if (it == Watches().end()) return;
  if (it->second.reader->isEnabled() != read) it->second.reader->setEnabled(read);
  if (it->second.writer->isEnabled() != write) it->second.writer->setEnabled(write);
}

// Retires the notifiers before erasing the entry, so a signal already queued finds no id and does
// nothing.
void UnwatchDescriptor(int id) {
  auto it = Watches().find(id);
  if (it == Watches().end()) return;
  Retire(it->second.reader);
  Retire(it->second.writer);
  Watches().erase(it);
}

void WaitForMessages(int timeoutMs) {
  QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
  if (d == nullptr || d->processEvents(QEventLoop::AllEvents)) return;
  // Nothing was pending: sleep until the next event or the timer that ends the wait.
  QTimer wake;
  wake.setSingleShot(true);
  // A negative timeout becomes 0. For example, -1 starts the timer at 0 ms, so the wait ends at
  // the next pass of the loop.
  wake.start(timeoutMs < 0 ? 0 : timeoutMs);
  d->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace platform
