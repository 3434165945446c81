// Day-number dates shown through picture masks ("mm/dd/yyyy", "dd-NNN-yyyy"), with the
// date settings of the [intl] profile.
//
// Picture letters: m month number, d day, y year, n month name, w weekday name, f g h
// the three literal texts of the long date format, '/' the date separator. Numbers in
// a lower-case run are zero-padded, in an upper-case run blank-padded; names in an
// upper-case run are in capitals. Other characters are copied.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/util/intl_profile.h"

namespace storage {

inline constexpr std::size_t kStShortDateMax = 31;
inline constexpr std::size_t kStLongDateMax = 40;
inline constexpr std::size_t kStLiteralMax = 6;
inline constexpr std::size_t kStTimeTextMax = 7;

// A long date format with its quoted texts taken out: up to three quoted texts go to
// the literal slots and stand in the picture as runs of 'f', 'g', 'h' (cut to
// `literalMax`); the first run of three or more 'd' becomes 'w'; the month run of three
// or more 'M' becomes 'n' (with `everyMonthLetter` every 'M' of such a format does);
// a blank follows every ',' and '.'. The picture is cut to `pictureMax` characters.
struct LongDatePicture {
  std::string picture;
  std::array<std::string, 3> literals;
};
LongDatePicture EditLongDatePattern(std::string_view pattern, std::size_t literalMax,
                                    std::size_t pictureMax, bool everyMonthLetter);

struct StDateSettings {
  char dateSeparator = '/';
  std::string amText = "AM";
  std::string pmText = "PM";
  std::string shortDatePicture = "MM/dd/yy";
  std::string longDatePicture = "wwww, nnnn dd, yyyy";
  std::array<std::string, 3> literals;
  std::int32_t today = -1;
};

// The date settings of `profile` ("sDate", "s1159", "s2359", "sShortDate",
// "sLongDate"), with `today` as today's date.
StDateSettings ReadStDateSettings(const IntlProfile& profile, std::int32_t today);

// The settings in use by DateToPictureStr: those of the last InitStDateSettings, read
// from the program's [intl] settings and clock on first use when none was made.
const StDateSettings& StDateSettingsInUse();
// Reads the program's [intl] settings and today's date from the program clock.
void InitStDateSettings();
void InitStDateSettings(const IntlProfile& profile, std::int32_t today);

// `date` (a day number; -1 or any number outside the calendar is no date) shown
// through `picture`. With `pack`, blanks at the positions of the letters n, t, w, D,
// H, M, N, S and W are removed.
std::string DateToPictureStr(std::string_view picture, std::int32_t date, bool pack,
                             const StDateSettings& settings);
std::string DateToPictureStr(std::string_view picture, std::int32_t date, bool pack);

// Occurrences of `ch` in `s`.
std::size_t CountChar(std::string_view s, char ch);

}  // namespace storage
