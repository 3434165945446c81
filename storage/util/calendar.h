// Day-number calendar shared by the record utilities and the data-entry controls.
//
// A date is a 32-bit day number counted from 1 January 1600 (day 0, a Saturday) up to
// 31 December 3999 (day 876581); -1 means no valid date, and so does every number
// outside 0..876581, whatever a stored record holds. Two-digit years are widened
// with an epoch year (see WidenYear).
#pragma once

#include <cstdint>

namespace storage {

inline constexpr std::int32_t kBadDate = -1;
inline constexpr std::int32_t kFirstDate = 0;        // 1 January 1600
inline constexpr std::int32_t kLastDate = 876581;    // 31 December 3999
inline constexpr std::int32_t kFirstYear = 1600;
inline constexpr std::int32_t kLastYear = 3999;

inline bool IsDayNumber(std::int32_t n) { return n >= kFirstDate && n <= kLastDate; }

// A year whose low 16 bits are below 100 becomes year + (epoch / 100) * 100, plus 100
// more when it lies below epoch mod 100 (epoch 1990: 95 -> 1995, 5 -> 2005).
std::int64_t WidenYear(std::int32_t year, std::int32_t epoch);

bool IsLeapYear(std::int32_t year);
// 28..31; 0 when the widened year is outside 1600..3999 or the month outside 1..12.
std::int32_t DaysInMonth(std::int32_t month, std::int32_t year, std::int32_t epoch);
bool IsValidDate(std::int32_t day, std::int32_t month, std::int32_t year, std::int32_t epoch);
// Day number, or -1 when the date is not valid.
std::int32_t DMYtoDate(std::int32_t day, std::int32_t month, std::int32_t year,
                       std::int32_t epoch);
// Day, month and year of a day number; 0, 0, 0 when it is no valid date.
void DateToDMY(std::int32_t julian, std::int32_t& day, std::int32_t& month, std::int32_t& year);
// 0 = Sunday .. 6 = Saturday; 7 when the day number is no valid date.
std::int32_t DayOfWeek(std::int32_t julian);

}  // namespace storage
