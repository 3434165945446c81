// The clock every part of the program reads: today's day number, the time of day and a
// millisecond tick count, plus sleeping. Tests put a FakeClock in its place.
//
// Day numbers count days from 1 January 1600 (day 0); times of day are seconds since
// local midnight; ticks are milliseconds of a monotonic clock and wrap at 2^32.
#pragma once

#include <cstdint>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual int32_t Today() const = 0;
  virtual int32_t TimeOfDay() const = 0;
  virtual uint32_t TickCount() const = 0;
  virtual void Sleep(uint32_t milliseconds) = 0;
};

// The machine's clock (local date and time, CLOCK_MONOTONIC ticks, nanosleep).
Clock& SystemClock();
// The clock in use: the machine's unless a ScopedClock has put another in place.
Clock& CurrentClock();

// Puts `clock` in use for the lifetime of this object.
class ScopedClock {
 public:
  explicit ScopedClock(Clock& clock);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  Clock* previous_;
};

// A clock that moves only when told. Sleeping advances it.
class FakeClock : public Clock {
 public:
  FakeClock(int32_t today, int32_t timeOfDay, uint32_t ticks = 0)
      : today_(today), timeOfDay_(timeOfDay), ticks_(ticks) {}
  int32_t Today() const override { return today_; }
  int32_t TimeOfDay() const override { return timeOfDay_; }
  uint32_t TickCount() const override { return ticks_; }
  void Sleep(uint32_t milliseconds) override { Advance(milliseconds); }

  void SetToday(int32_t day) { today_ = day; }
  void SetTimeOfDay(int32_t seconds) { timeOfDay_ = seconds; }
  // Moves ticks and time on; the time of day rolls over midnight into the next day.
  void Advance(uint32_t milliseconds);

 private:
  int32_t today_;
  int32_t timeOfDay_;
  uint32_t ticks_;
  uint32_t pendingMs_ = 0;  // part of a second not yet added to the time of day
};

}  // namespace platform
