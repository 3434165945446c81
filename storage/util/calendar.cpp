// Day-number calendar: leap years, month lengths, validation, conversions.
#include "storage/util/calendar.h"

namespace storage {

namespace {

bool YearInRange(std::int64_t year) { return year >= kFirstYear && year <= kLastYear; }

std::int32_t MonthLength(std::int32_t month, std::int32_t year) {
  switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    case 4: case 6: case 9: case 11: return 30;
    case 2: return IsLeapYear(year) ? 29 : 28;
    // Months outside 1..12 get 0, which DaysInMonth passes back.
    default: return 0;
  }
}

}  // namespace

std::int64_t WidenYear(std::int32_t year, std::int32_t epoch) {
  std::int64_t y = year;
  // Only a year whose low 16 bits are below 100 counts as two-digit: with epoch 1950, year 49
  // becomes 2049 and year 50 becomes 1950.
  if ((static_cast<std::uint32_t>(year) & 0xFFFFu) < 100) {
    y += static_cast<std::int64_t>(epoch / 100) * 100;
    if (year < epoch % 100) y += 100;
  }
  return y;
}

bool IsLeapYear(std::int32_t year) {
  if (year % 4 != 0) return false;
  // Years divisible by 4000 are never leap here, even when divisible by 400.
  if (year % 4000 == 0) return false;
  if (year % 100 != 0) return true;
  return year % 400 == 0;
}

std::int32_t DaysInMonth(std::int32_t month, std::int32_t year, std::int32_t epoch) {
  const std::int64_t y = WidenYear(year, epoch);
  if (!YearInRange(y)) return 0;
  return MonthLength(month, static_cast<std::int32_t>(y));
}

bool IsValidDate(std::int32_t day, std::int32_t month, std::int32_t year, std::int32_t epoch) {
  const std::int64_t y = WidenYear(year, epoch);
  if (day < 1 || !YearInRange(y) || month < 1 || month > 12) return false;
  return day <= MonthLength(month, static_cast<std::int32_t>(y));
}

std::int32_t DMYtoDate(std::int32_t day, std::int32_t month, std::int32_t year,
                       std::int32_t epoch) {
  if (!IsValidDate(day, month, year, epoch)) return kBadDate;
  const auto y4 = static_cast<std::int32_t>(WidenYear(year, epoch));
  // Day numbers count Jan 1 of the first year as 0, so its Feb 1 is 31.
  if (y4 == kFirstYear && month <= 2) return month == 1 ? day - 1 : day + 30;
  std::int32_t m, y;
  // Months count from March (0) to February (11) so a leap day falls at the year's end.
  if (month > 2) {
    m = month - 3;
    y = y4 - 1600;
  } else {
    m = month + 9;
    y = y4 - 1601;
  }
  // 146097 days per 400 years, 1461 per 4, (153m+2)/5 days before month m; March 1 of 1600 gives
  // 0+0+0+1+59 = 60.
  return ((y / 100) * 146097) / 4 + ((y % 100) * 1461) / 4 + (153 * m + 2) / 5 + day + 59;
}

void DateToDMY(std::int32_t julian, std::int32_t& day, std::int32_t& month, std::int32_t& year) {
  if (!IsDayNumber(julian)) {
    day = month = year = 0;
    return;
  }
  if (julian <= 59) {
    year = kFirstYear;
    if (julian <= 30) {
      month = 1;
      day = julian + 1;
    } else {
      month = 2;
      day = julian - 30;
    }
    return;
  }
  std::int32_t t = 4 * (julian - 59) - 1;
  year = (t / 146097) * 100;
  std::int32_t d = (t % 146097) / 4;
  t = 4 * d + 3;
  year += t / 1461;
  d = ((t % 1461) + 4) / 4;
  month = (5 * d - 3) / 153;
  day = ((5 * d - 3) % 153 + 5) / 5;
  // Months 10 and 11 of the March-based year are January and February of the next calendar year.
  if (month < 10) {
    month += 3;
  } else {
    month -= 9;
    ++year;
  }
  year += kFirstYear;
}

std::int32_t DayOfWeek(std::int32_t julian) {
  // Invalid day numbers give 7; valid ones give 0 to 6.
  if (!IsDayNumber(julian)) return 7;
  return (julian + 6) % 7;
}

}  // namespace storage
