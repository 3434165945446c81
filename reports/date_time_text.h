// A day number and a time of day as text, in a date-time pattern whose short and long
// forms come from the program's [intl] settings: "ddddd" is the short date ("sShortDate"
// with the separator "sDate"), "t" the short time ("iTime", "sTime", "s1159", "s2359").
// The pattern letters are listed beside their implementation in report_macros.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace reports {

inline constexpr std::string_view kShortDatePattern = "ddddd";
inline constexpr std::string_view kShortTimePattern = "t";

// "" when `day` is no calendar day.
std::string DateTimeText(std::string_view pattern, std::int32_t day, std::int32_t seconds);

}  // namespace reports
