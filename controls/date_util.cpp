// Date and time arithmetic of the data-entry controls.
#include "controls/date_util.h"

#include <cmath>

#include "platform/base/clock.h"

namespace controls {


// Both defaults are constant-initialised to 0 and keep that value until InitDateDefaults runs
// during this file's dynamic initialisation, so a date field read from another file's static
// initialiser may still see 0.
std::int32_t DefaultYear = 0;
std::uint8_t DefaultMonth = 0;

void InitDateDefaults() {
  std::int32_t d, m, y;
  DateToDMY(CurrentDate(), d, m, y);
  DefaultYear = y;
  DefaultMonth = static_cast<std::uint8_t>(m);
}

namespace {

// The defaults are set when the program starts, before any date field reads a text.
const bool gDateDefaultsSet = (InitDateDefaults(), true);

}  // namespace

std::int32_t DayOfWeekDMY(std::int32_t day, std::int32_t month, std::int32_t year,
                          std::int32_t epoch) {
  return DayOfWeek(DMYtoDate(day, month, year, epoch));
}

std::int32_t AddMonthsClamped(std::int32_t julian, std::int32_t months, std::int32_t years) {
  if (!storage::IsDayNumber(julian)) return kBadDate;
  std::int32_t day, month, year;
  DateToDMY(julian, day, month, year);
  // Any day past the 28th is set aside as spill and the day lowered to 28, which every month has;
  // the spill is added back at the end only as far as the target month has days.
  std::int32_t spill = day - 28;
  if (spill < 0)
    spill = 0;
  else
    day = 28;
  // Far-off targets are simply invalid; 64 bits keep the sum from overflowing.
  std::int64_t y = std::int64_t{year} + years + months / 12;
  // The C++ remainder keeps the sign of months, so m lands in -10..23 and one year of correction
  // is enough: 15 March with months -14 gives a year step of -1 and m = 1, January of the year
  // before.
  std::int32_t m = month + months % 12;
  if (m < 1) {
    m += 12;
    --y;
  } else if (m > 12) {
    m -= 12;
    ++y;
  }
  if (y < storage::kFirstYear || y > storage::kLastYear) return kBadDate;
  const auto target = static_cast<std::int32_t>(y);
  std::int32_t r = DMYtoDate(day, m, target, 0);
  if (r == kBadDate) return r;
  // 31 January 2020 plus one month: spill 3, day 28, m 2, room 29 - 28 = 1, so the result is r +
  // 1, which is 29 February.
  const std::int32_t room = DaysInMonth(m, target, 0) - day;
  return r + (spill <= room ? spill : room);
}

std::int32_t CurrentDate() { return platform::CurrentClock().Today(); }

namespace {
// The day number of 30 December 1899, day 0 of the platform's date-time.
std::int32_t DayOfDateTimeZero() {
  static const std::int32_t day = DMYtoDate(30, 12, 1899, 0);
  return day;
}
}  // namespace

std::int32_t DateTimeToDate(double dateTime) {
  // NaN and infinities are turned away before the cast, and the 2.0e6 bound keeps the truncated
  // value and the sum inside 32 bits; truncation goes towards zero, so -1.25 gives day zero minus
  // one, 29 December 1899.
  if (!std::isfinite(dateTime) || std::fabs(dateTime) > 2.0e6) return kBadDate;
  const auto n = DayOfDateTimeZero() + static_cast<std::int32_t>(std::trunc(dateTime));
  return storage::IsDayNumber(n) ? n : kBadDate;
}

double DateToDateTime(std::int32_t julian) {
  if (!storage::IsDayNumber(julian)) return std::nan("");
  return static_cast<double>(julian - DayOfDateTimeZero());
}

void SplitTime(std::int32_t t, std::uint8_t& hours, std::uint8_t& minutes, std::uint8_t& seconds) {
  if (t < 0 || t >= kSecondsPerDay) {
    hours = minutes = seconds = 0;
    return;
  }
  hours = static_cast<std::uint8_t>(t / 3600);
  minutes = static_cast<std::uint8_t>((t - hours * 3600) / 60);
  seconds = static_cast<std::uint8_t>(t - hours * 3600 - minutes * 60);
}

std::int32_t TimeFromHMS(std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds) {
  return ((hours % 24) * 3600 + minutes * 60 + seconds) % kSecondsPerDay;
}

bool IsValidTime(std::int32_t hours, std::int32_t minutes, std::int32_t seconds) {
  return hours >= 0 && hours <= 23 && minutes >= 0 && minutes <= 59 && seconds >= 0 &&
         seconds <= 59;
}

std::int32_t TimeNow() { return platform::CurrentClock().TimeOfDay(); }

std::int32_t AddTime(std::int32_t t, std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds) {
  if (t < 0 || t >= kSecondsPerDay) return kBadTime;
  return (t + TimeFromHMS(hours, minutes, seconds)) % kSecondsPerDay;
}

std::int32_t SubtractTime(std::int32_t t, std::uint8_t hours, std::uint8_t minutes,
                          std::uint8_t seconds) {
  // TimeFromHMS is always below 86400, so one addition brings any negative difference back into
  // the day: 3600 minus 2 hours gives 82800.
  if (t < 0 || t >= kSecondsPerDay) return kBadTime;
  std::int32_t r = t - TimeFromHMS(hours, minutes, seconds);
  return r < 0 ? r + kSecondsPerDay : r;
}

}  // namespace controls
