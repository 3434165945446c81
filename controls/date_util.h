// Date and time arithmetic of the data-entry controls.
//
// Dates are day numbers from 1 January 1600 (0) to 31 December 3999 (876581), -1 for
// no valid date; any other number is treated as -1. Times are seconds since midnight
// (0..86399), -1 for no valid time. The day-number calendar itself is shared with the
// record utilities (storage/util/calendar.h) and is re-exported here.
#pragma once

#include <cstdint>

#include "storage/util/calendar.h"

namespace controls {

using storage::DateToDMY;
using storage::DayOfWeek;
using storage::DaysInMonth;
using storage::DMYtoDate;
using storage::IsLeapYear;
using storage::IsValidDate;
using storage::kBadDate;
using storage::kLastDate;

inline constexpr std::int32_t kBadTime = -1;
inline constexpr std::int32_t kSecondsPerDay = 86400;

// The current year and month, the defaults of date fields that leave them out. Set by
// InitDateDefaults when the program starts and not updated afterwards.
extern std::int32_t DefaultYear;
extern std::uint8_t DefaultMonth;
void InitDateDefaults();

// `DayOfWeek` of the widened date; 7 when it is not valid.
std::int32_t DayOfWeekDMY(std::int32_t day, std::int32_t month, std::int32_t year,
                          std::int32_t epoch);
// Adds months and years; a day past the 28th is kept only as far as the target month
// allows (31 January + 1 month = 28/29 February). -1 when either end is no valid date.
std::int32_t AddMonthsClamped(std::int32_t julian, std::int32_t months, std::int32_t years);
// Today's day number, from the program's clock.
std::int32_t CurrentDate();
// The day number of the date part of a platform date-time (days since 30 December
// 1899, fraction = time of day); -1 when it is outside the calendar.
std::int32_t DateTimeToDate(double dateTime);
// The platform date-time (fraction 0) of a day number; NaN for -1 or any number outside
// the calendar. With DateTimeToDate the one place where the two counts meet.
double DateToDateTime(std::int32_t julian);

// Hours, minutes, seconds of a time; 0, 0, 0 for a time outside 0..86399.
void SplitTime(std::int32_t t, std::uint8_t& hours, std::uint8_t& minutes, std::uint8_t& seconds);
std::int32_t TimeFromHMS(std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds);
bool IsValidTime(std::int32_t hours, std::int32_t minutes, std::int32_t seconds);
// Seconds since midnight now, from the program's clock.
std::int32_t TimeNow();
// Time plus / minus hours, minutes, seconds, wrapping round midnight; -1 stays -1.
std::int32_t AddTime(std::int32_t t, std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds);
std::int32_t SubtractTime(std::int32_t t, std::uint8_t hours, std::uint8_t minutes,
                          std::uint8_t seconds);

}  // namespace controls
