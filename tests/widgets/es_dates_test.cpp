// Date routines of the label and calendar set: leap years, month lengths with the
// century rule, the date-time conversions at their boundaries and the English names.
#include <gtest/gtest.h>

#include <cmath>

#include "controls/date_util.h"
#include "platform/base/clock.h"
#include "widgets/es_dates.h"

namespace widgets {
namespace {

TEST(EsDates, LeapYearsAndMonthLengths) {
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(4000));
  EXPECT_FALSE(IsLeapYear(2023));
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2001, 13), 0);
  EXPECT_EQ(DaysInMonth(2001, 0), 0);
  EXPECT_EQ(DaysInMonth(2001, 4), 30);
  EXPECT_EQ(DaysInMonth(2001, 12), 31);
  // A year below 100 is placed in the clock's century: 2100 is no leap year, 2000 is.
  platform::FakeClock y2100(controls::DMYtoDate(1, 6, 2100, 0), 0);
  {
    platform::ScopedClock use(y2100);
    EXPECT_EQ(DaysInMonth(0, 2), 28);
  }
  platform::FakeClock y2026(controls::DMYtoDate(1, 6, 2026, 0), 0);
  platform::ScopedClock use(y2026);
  EXPECT_EQ(DaysInMonth(0, 2), 29);
  EXPECT_EQ(MaxInt2(-3, 2), 2);
  EXPECT_EQ(MinInt2(-3, 2), -3);
}

TEST(EsDates, DateTimeAndDayNumbersMeetInOnePlace) {
  // Day 0 of the date-time is 30 December 1899; both ways across it.
  const int32_t zero = controls::DMYtoDate(30, 12, 1899, 0);
  EXPECT_EQ(controls::DateToDateTime(zero), 0.0);
  EXPECT_EQ(controls::DateToDateTime(zero - 1), -1.0);
  EXPECT_EQ(controls::DateTimeToDate(-1.0), zero - 1);
  EXPECT_EQ(controls::DateTimeToDate(0.99), zero);
  // The calendar's own ends: 1 January 1600 and 31 December 3999 convert and come back.
  for (int32_t day : {0, 1, zero, 876580, 876581}) {
    EXPECT_EQ(controls::DateTimeToDate(controls::DateToDateTime(day)), day) << day;
  }
  EXPECT_TRUE(std::isnan(controls::DateToDateTime(-1)));
  EXPECT_TRUE(std::isnan(controls::DateToDateTime(876582)));
  EXPECT_EQ(controls::DateTimeToDate(controls::DateToDateTime(876581) + 1), -1);

  int32_t y, m, d;
  DecodeDateParts(36526.5, y, m, d);  // noon of 1 January 2000
  EXPECT_EQ(y * 10000 + m * 100 + d, 20000101);
  DecodeDateParts(-1e9, y, m, d);
  EXPECT_EQ(y + m + d, 0);
  EXPECT_EQ(EncodeDateParts(2000, 1, 1), 36526.0);
  EXPECT_TRUE(std::isnan(EncodeDateParts(2001, 2, 29)));
  EXPECT_EQ(DayOfWeekOf(EncodeDateParts(2026, 11, 1)), 1);  // a Sunday
}

TEST(EsDates, EnglishNames) {
  EXPECT_EQ(LongMonthName(1), "January");
  EXPECT_EQ(LongMonthName(12), "December");
  EXPECT_EQ(ShortMonthName(9), "Sep");
  EXPECT_EQ(ShortDayName(1), "Sun");
  EXPECT_EQ(ShortDayName(7), "Sat");
  EXPECT_EQ(LongMonthName(13), "");
  EXPECT_EQ(ShortDayName(0), "");
}

}  // namespace
}  // namespace widgets
