// Dates written and read in the short date format of the [intl] settings ("sShortDate",
// default "M/d/yy", with the separator "sDate", default "/"), as the meal plan's day
// headings and the coupons' expiry dates use them.
//
// Format letters: d and dd the day, M and MM (or m, mm) the month, yy and yyyy the year;
// '/' stands for the separator; any other character is copied. Reading takes the order of
// day, month and year from the format and expects three numbers split by the separator;
// a year of one or two digits is widened around the epoch year 1990 (05 is 2005, 95 is
// 1995).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/util/intl_profile.h"

namespace planning {

inline constexpr std::int32_t kDateEpoch = 1990;

struct ShortDateSettings {
  std::string format = "M/d/yy";
  char separator = '/';
};

ShortDateSettings ReadShortDateSettings(const storage::IntlProfile& profile);
// The settings of the program's [intl] section.
ShortDateSettings ProgramShortDate();

// The day number `day` written in the format; "" for no valid date.
std::string FormatShortDate(std::int32_t day, const ShortDateSettings& s);
// The day number of `text`, -1 when it holds no valid date. Blanks around the numbers
// are passed over.
std::int32_t ParseShortDate(std::string_view text, const ShortDateSettings& s);
// Year, month and day as read, before any widening; false when the text is no date
// shape (three numbers between separators).
bool ReadShortDateParts(std::string_view text, const ShortDateSettings& s, std::int32_t& year,
                        std::int32_t& month, std::int32_t& day, int& yearDigits);

// English day names: 0 = Sunday .. 6 = Saturday, three letters.
std::string ShortDayName(std::int32_t weekday);

}  // namespace planning
