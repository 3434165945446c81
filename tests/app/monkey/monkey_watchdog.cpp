// The monkey run's watchdog and crash report (see monkey_watchdog.h).
#include "tests/app/monkey/monkey_watchdog.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "tests/app/monkey/monkey_log.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define MONKEY_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MONKEY_SANITIZED 1
#endif
#ifdef MONKEY_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace app::testing {

namespace {

// Number of one-second polls DumpStacks makes before it kills a gdb that has not finished.
constexpr int kGdbWaitSeconds = 60;
// Set by the watchdog's constructor and cleared by its destructor; while it is null, a crash
// prints no log.
const MonkeyLog* crashLog = nullptr;

void DumpOnDeath() {
  if (crashLog != nullptr) crashLog->Dump("the process is failing");
}

#ifndef MONKEY_SANITIZED
void OnFatalSignal(int sig);
#endif

}  // namespace

void DumpStacks() {
  const std::string pid = std::to_string(getpid());
  // Lets a process that is not an ancestor, here the forked gdb child, attach to this one.
  prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
  const pid_t child = fork();
  if (child == 0) {
    // Sends gdb's backtrace to stderr, with the rest of the report.
    dup2(STDERR_FILENO, STDOUT_FILENO);
    execl("/usr/bin/gdb", "gdb", "-batch", "-nx", "-p", pid.c_str(), "-ex", "thread apply all bt 200",
          static_cast<char*>(nullptr));
    // Runs only if execl failed; _exit stops the child from running the parent's exit handlers.
    std::fprintf(stderr, "monkey: no gdb for a stack dump\n");
    _exit(127);
  }
  if (child < 0) return;
  // Example: a gdb still running after 60 polls, about a minute, is killed and then reaped so it
  // leaves no zombie.
  for (int waited = 0; waited < kGdbWaitSeconds; ++waited) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) return;
    sleep(1);
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

void MonkeyLog::Dump(const char* why) const {
  std::fprintf(stderr, "\nmonkey: %s (seed %u; replay with BRIMVALE_MONKEY_SEED=%u)\nlast actions:\n", why, seed_,
               seed_);
  // Also called from a dying process: never wait for the lock.
  std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
  // If another thread holds the lock, only the header is printed and the actions are skipped.
  if (lock.owns_lock())
    for (const std::string& line : lines_) std::fprintf(stderr, "  %s\n", line.c_str());
  std::fflush(stderr);
}

#ifndef MONKEY_SANITIZED
namespace {
void OnFatalSignal(int sig) {
  // Restores the default action, so the raise below ends the process with the same signal.
  signal(sig, SIG_DFL);
  DumpOnDeath();
  DumpStacks();
  raise(sig);
}
}  // namespace
#endif

MonkeyWatchdog::MonkeyWatchdog(const MonkeyLog& log, int64_t hangMs, int64_t deadlineMs)
    : log_(log), hangMs_(hangMs), deadlineMs_(deadlineMs) {
  crashLog = &log;
#ifdef MONKEY_SANITIZED
  __sanitizer_set_death_callback(DumpOnDeath);
#else
  for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) signal(sig, OnFatalSignal);
#endif
  thread_ = std::thread([this] { Watch(); });
}

MonkeyWatchdog::~MonkeyWatchdog() {
  done_ = true;
  // Watch checks done_ after each 250 ms sleep, so the join waits at most about one sleep.
  thread_.join();
  // Cleared only after the join, so a later death no longer reads this log.
  crashLog = nullptr;
}

void MonkeyWatchdog::Watch() {
  while (!done_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    if (done_) return;
    if (log_.MsSinceStep() > hangMs_) Hang("no step for too long: the program hangs");
    if (MonkeyLog::NowMs() > deadlineMs_) Hang("the run did not end by its deadline");
  }
}

void MonkeyWatchdog::Hang(const char* why) {
  log_.Dump(why);
  DumpStacks();
  // Flushes every stdio stream, because _exit does not.
  std::fflush(nullptr);
  _exit(kHangExit);
}

}  // namespace app::testing
