/*
 * Supplies the program's clock. CurrentClock returns the clock installed by the innermost live
 * ScopedClock through the shared pointer gClock, or else the single MachineClock. Each ScopedClock
 * restores the pointer it found, so scopes must end in reverse order, as nested locals do.
 */
#include "platform/base/clock.h"

#include <time.h>

#include <cerrno>
#include <chrono>

namespace platform {
namespace {

constexpr int32_t kSecondsPerDay = 86400;

class MachineClock : public Clock {
 public:
  int32_t Today() const override {
    using namespace std::chrono;
    const tm local = Now();
    const year_month_day date{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                              day{static_cast<unsigned>(local.tm_mday)}};
    // Days between the two dates: 1 January 1600 gives 0, and 2 January gives 1.
    return static_cast<int32_t>((sys_days(date) - sys_days(year{1600} / January / 1)).count());
  }
  int32_t TimeOfDay() const override {
    const tm local = Now();
    // A leap second (tm_sec 60) counts as 59, keeping the result below 86400.
    return local.tm_hour * 3600 + local.tm_min * 60 + (local.tm_sec > 59 ? 59 : local.tm_sec);
  }
  uint32_t TickCount() const override {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // Truncated to 32 bits, so the count wraps about every 49.7 days.
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000);
  }
  void Sleep(uint32_t milliseconds) override {
    timespec wait{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
    // When interrupted, nanosleep writes the time still left into `wait`, so each retry sleeps
    // only the remainder.
    while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
  }

 private:
  static tm Now() {
    const time_t now = ::time(nullptr);
    tm local{};
    ::localtime_r(&now, &local);
    return local;
  }
};

Clock* gClock = nullptr;

}  // namespace

Clock& SystemClock() {
  static MachineClock clock;
  return clock;
}

Clock& CurrentClock() { return gClock ? *gClock : SystemClock(); }

ScopedClock::ScopedClock(Clock& clock) : previous_(gClock) { gClock = &clock; }
ScopedClock::~ScopedClock() { gClock = previous_; }

void FakeClock::Advance(uint32_t milliseconds) {
  ticks_ += milliseconds;
  // Example: with time of day 86399 and 600 ms pending, Advance(500) gives a total of 1100; 100 ms
  // stay pending and seconds reach 86400, so today_ grows by 1 and the time of day becomes 0.
  const uint64_t total = uint64_t{pendingMs_} + milliseconds;
  pendingMs_ = static_cast<uint32_t>(total % 1000);
  const int64_t seconds = static_cast<int64_t>(timeOfDay_) + static_cast<int64_t>(total / 1000);
  today_ += static_cast<int32_t>(seconds / kSecondsPerDay);
  timeOfDay_ = static_cast<int32_t>(seconds % kSecondsPerDay);
}

}  // namespace platform
