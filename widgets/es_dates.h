// Date routines of the label and calendar controls, and their texts.
//
// The calendar works in the platform's date-time values (days since 30 December 1899,
// the fraction being the time of day). Day numbers of the rest of the program count
// from 1 January 1600; controls/date_util.h converts between the two, and nothing else
// does. Month and day names are English, read from the "ES_STRINGS_ENGLISH" table.
#pragma once

#include <cstdint>
#include <string>

#include "controls/string_resource.h"

namespace widgets {

using TDateTime = double;

// Divisible by 4 and not by 4000, and either not by 100 or by 400 (2000 yes; 1900 and
// 4000 no).
bool IsLeapYear(int32_t year);
// 28..31 for months 1..12, 0 for any other month. A year below 100 is taken to be in
// the current century.
int32_t DaysInMonth(int32_t year, int32_t month);
inline int32_t MaxInt2(int32_t a, int32_t b) { return a > b ? a : b; }
inline int32_t MinInt2(int32_t a, int32_t b) { return a < b ? a : b; }

// Year, month and day of a date-time; all 0 when it lies outside 1600..3999.
void DecodeDateParts(TDateTime date, int32_t& year, int32_t& month, int32_t& day);
// The date-time of a calendar date (fraction 0); NaN when the date is not valid.
TDateTime EncodeDateParts(int32_t year, int32_t month, int32_t day);
// 1 = Sunday .. 7 = Saturday; 0 for a date outside the calendar.
int32_t DayOfWeekOf(TDateTime date);
// Today from the program's clock, as a date-time.
TDateTime TodayDateTime();

// The reader of "ES_STRINGS_ENGLISH", made on first use and kept until the end.
controls::TpsStringResource& EsStrings();
// Month names for 1..12, day names for 1 = Sunday .. 7; empty outside.
std::string LongMonthName(int32_t month);
std::string ShortMonthName(int32_t month);
std::string ShortDayName(int32_t day);

}  // namespace widgets
