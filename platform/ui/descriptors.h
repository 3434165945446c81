// Descriptors watched by the UI loop (sockets and their look-ups), and a wait that sleeps
// in the loop until something arrives.
#pragma once

#include <functional>

namespace platform {

// Calls `ready(readable, writable)` from the loop while the descriptor is ready for what
// is asked. Answers an id (never 0) for ChangeDescriptorWatch and UnwatchDescriptor; the
// callback may change or end its own watch.
int WatchDescriptor(int fd, bool read, bool write, std::function<void(bool readable, bool writable)> ready);
void ChangeDescriptorWatch(int id, bool read, bool write);
void UnwatchDescriptor(int id);

// Runs the pending events; when there are none, waits up to `timeoutMs` for the next one.
void WaitForMessages(int timeoutMs);

}  // namespace platform
