// The monkey run's watchdog: a thread that watches the steps. No step for the hang limit (or
// the whole run past its deadline) is a hang: it prints the seed, the last actions and a
// stack dump of every thread (gdb attached to the process), then ends the process with
// kHangExit. A crash (signal, or a sanitizer report) prints the seed and the last actions
// before the process goes.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace app::testing {

class MonkeyLog;

// Every thread's stack of this process, printed to stderr by gdb (the run goes on).
void DumpStacks();

class MonkeyWatchdog {
 public:
  static constexpr int kHangExit = 3;

  MonkeyWatchdog(const MonkeyLog& log, int64_t hangMs, int64_t deadlineMs);
  ~MonkeyWatchdog();
  MonkeyWatchdog(const MonkeyWatchdog&) = delete;
  MonkeyWatchdog& operator=(const MonkeyWatchdog&) = delete;

 private:
  void Watch();
  [[noreturn]] void Hang(const char* why);

  const MonkeyLog& log_;
  const int64_t hangMs_, deadlineMs_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace app::testing
