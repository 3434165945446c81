/*
 * Tests the calendar helpers, whose day numbers run from 0 on 1 January 1600 to 876581 on 31
 * December 3999, with -1 for no date. The first test checks every valid number against
 * std::chrono's calendar. The rest cover known days, two-digit years widened by the last argument,
 * and refusal of out-of-range input. They also cover month arithmetic, fractional day counts,
 * seconds-of-day arithmetic, and the startup defaults.
 */
#include "controls/date_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>

#include "platform/base/clock.h"

using namespace controls;
namespace chr = std::chrono;

// Every day number against the proleptic Gregorian calendar of std::chrono. The system's
// leap rule also drops 4000, which lies past the last valid day.
TEST(DateUtil, EveryDayNumberRoundTripsAgainstChrono) {
  // Adding n days to this date gives the calendar day that number n must stand for.
  const chr::sys_days first = chr::sys_days(chr::year(1600) / chr::January / 1);
  for (std::int32_t n = 0; n <= kLastDate; ++n) {
    const chr::year_month_day ymd(first + chr::days(n));
    const std::int32_t y = int(ymd.year()), m = unsigned(ymd.month()), d = unsigned(ymd.day());
    std::int32_t day, month, year;
    DateToDMY(n, day, month, year);
    ASSERT_TRUE(day == d && month == m && year == y) << n;
    ASSERT_EQ(DMYtoDate(d, m, y, 0), n);
    // c_encoding counts Sunday as 0 through Saturday as 6, the scale DayOfWeek must share.
    ASSERT_EQ(DayOfWeek(n), int(chr::weekday(first + chr::days(n)).c_encoding())) << n;
    ASSERT_TRUE(IsValidDate(d, m, y, 0));
    if (d == 1) {
      const auto last = chr::year_month_day_last(ymd.year(), chr::month_day_last(ymd.month()));
      ASSERT_EQ(DaysInMonth(m, y, 0), int(unsigned(last.day()))) << y << '/' << m;
    }
  }
}

TEST(DateUtil, KnownDaysAndLeapYears) {
  EXPECT_EQ(DMYtoDate(1, 1, 1600, 0), 0);
  // 1600 is a leap year, so 29 February is day 31 + 28 = 59 and 1 March is day 60.
  EXPECT_EQ(DMYtoDate(29, 2, 1600, 0), 59);
  EXPECT_EQ(DMYtoDate(1, 3, 1600, 0), 60);
  // 146097 days make 400 Gregorian years, which is a multiple of 7, so day 146097 also falls on a
  // Saturday.
  EXPECT_EQ(DMYtoDate(1, 1, 2000, 0), 146097);
  EXPECT_EQ(DMYtoDate(31, 12, 3999, 0), 876581);
  EXPECT_EQ(DMYtoDate(29, 2, 1900, 0), -1);
  EXPECT_EQ(DMYtoDate(1, 1, 1599, 0), -1);
  EXPECT_EQ(DMYtoDate(1, 1, 4000, 0), -1);
  EXPECT_EQ(DayOfWeek(0), 6);
  EXPECT_EQ(DayOfWeek(146097), 6);
  for (int y : {1600, 2000}) EXPECT_TRUE(IsLeapYear(y)) << y;
  for (int y : {1700, 1900, 2100, 4000, 1999}) EXPECT_FALSE(IsLeapYear(y)) << y;
  EXPECT_EQ(DaysInMonth(13, 2000, 0), 0);
  EXPECT_EQ(DaysInMonth(2, 4000, 0), 0);
}

TEST(DateUtil, TwoDigitYearsWidenWithTheEpoch) {
  // With epoch 1990, a two-digit 95 widens to 1995 and 5 widens to 2005.
  EXPECT_EQ(DMYtoDate(1, 1, 95, 1990), DMYtoDate(1, 1, 1995, 0));
  EXPECT_EQ(DMYtoDate(1, 1, 5, 1990), DMYtoDate(1, 1, 2005, 0));
  EXPECT_EQ(DMYtoDate(1, 1, 95, 0), -1);  // epoch 0 leaves 95 below 1600
  EXPECT_FALSE(IsValidDate(1, 1, 96, 0));
  EXPECT_EQ(DaysInMonth(2, 0, 2000), 29);
  EXPECT_EQ(DayOfWeekDMY(1, 1, 0, 1950), 6);  // 1 January 2000
}

TEST(DateUtil, OutOfRangeNumbersAreNoDate) {
  for (std::int32_t n : {-1, -2, 876582, INT_MAX, INT_MIN}) {
    std::int32_t d = 9, m = 9, y = 9;
    DateToDMY(n, d, m, y);
    EXPECT_TRUE(d == 0 && m == 0 && y == 0) << n;
    // 7, one past Saturday, is the weekday of no day.
    EXPECT_EQ(DayOfWeek(n), 7) << n;
    EXPECT_EQ(AddMonthsClamped(n, 1, 0), -1) << n;
  }
  EXPECT_EQ(DMYtoDate(INT_MAX, INT_MAX, INT_MAX, INT_MAX), -1);
  // Extreme epochs must still end in -1 when the year is widened.
  EXPECT_EQ(DMYtoDate(1, 1, 99, INT_MAX), -1);
  EXPECT_EQ(DMYtoDate(1, 1, 99, INT_MIN), -1);
  EXPECT_FALSE(IsValidDate(0, 1, 2000, 0));
  EXPECT_EQ(DayOfWeekDMY(31, 4, 2000, 0), 7);
}

TEST(DateUtil, AddMonthsClamped) {
  // Each case gives the start date, the months and years added, then the expected date; the day
  // clamps to the target month's length, so 31 May 2000 less 27 months becomes 28 February 1998.
  struct Case { int d, m, y, months, years, rd, rm, ry; } cases[] = {
      {31, 1, 2001, 1, 0, 28, 2, 2001},   {31, 3, 2000, -1, 0, 29, 2, 2000},
      {31, 1, 2000, 1, 0, 29, 2, 2000},   {30, 1, 2001, 13, 0, 28, 2, 2002},
      {15, 12, 1999, 1, 0, 15, 1, 2000}, {15, 1, 2000, -1, 0, 15, 12, 1999},
      {31, 10, 2000, 0, 1, 31, 10, 2001}, {29, 2, 2000, 0, 1, 28, 2, 2001},
      {31, 5, 2000, -27, 0, 28, 2, 1998},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AddMonthsClamped(DMYtoDate(c.d, c.m, c.y, 0), c.months, c.years),
              DMYtoDate(c.rd, c.rm, c.ry, 0))
        << c.d << '/' << c.m << '/' << c.y << " + " << c.months << "m " << c.years << 'y';
  EXPECT_EQ(AddMonthsClamped(DMYtoDate(1, 12, 3999, 0), 1, 0), -1);
  EXPECT_EQ(AddMonthsClamped(0, -1, 0), -1);
  EXPECT_EQ(AddMonthsClamped(0, INT_MAX, INT_MAX), -1);
}

TEST(DateUtil, DateTimeToDate) {
  // Whole days count from 30 December 1899 and any fraction is dropped: 36526 days reach 1 January
  // 2000, so .75 stays on that day.
  EXPECT_EQ(DateTimeToDate(0.0), DMYtoDate(30, 12, 1899, 0));
  EXPECT_EQ(DateTimeToDate(36526.75), DMYtoDate(1, 1, 2000, 0));
  EXPECT_EQ(DateTimeToDate(-1e300), -1);
  EXPECT_EQ(DateTimeToDate(1.0 / 0.0), -1);
}

TEST(DateUtil, TimeArithmetic) {
  // Times are seconds after midnight, and hour 25 wraps to 1:00, which is 3600.
  EXPECT_EQ(TimeFromHMS(25, 0, 0), 3600);
  EXPECT_EQ(TimeFromHMS(23, 59, 59), 86399);
  EXPECT_EQ(SubtractTime(0, 0, 0, 1), 86399);
  EXPECT_EQ(SubtractTime(3600, 25, 0, 0), 0);
  EXPECT_EQ(AddTime(86399, 0, 0, 2), 1);
  // A time of -1 stays -1 rather than wrapping.
  EXPECT_EQ(AddTime(-1, 0, 0, 2), -1);
  std::uint8_t h, m, s;
  SplitTime(45296, h, m, s);
  EXPECT_TRUE(h == 12 && m == 34 && s == 56);
  SplitTime(-1, h, m, s);
  EXPECT_TRUE(h == 0 && m == 0 && s == 0);
  SplitTime(90000, h, m, s);
  EXPECT_TRUE(h == 0 && m == 0 && s == 0);
  EXPECT_TRUE(IsValidTime(23, 59, 59));
  EXPECT_FALSE(IsValidTime(24, 0, 0));
  EXPECT_FALSE(IsValidTime(0, 60, 0));
  EXPECT_FALSE(IsValidTime(0, 0, -1));
}

// The defaults of missing date fields are this month and year from the start, without a
// call: checked in a fresh copy of this program, where no test has touched them.
TEST(DateUtil, DefaultsAreSetWhenTheProgramStarts) {
  // With the threadsafe style, the child re-runs this test binary instead of forking, so its
  // statics start fresh.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto check = [] {
    std::int32_t d = 0, m = 0, y = 0;
    DateToDMY(platform::SystemClock().Today(), d, m, y);
    // _Exit skips destructors and exit handlers, and code 0 is the pass signal EXPECT_EXIT waits
    // for.
    std::_Exit(DefaultYear == y && DefaultMonth == m ? 0 : 1);
  };
  EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), "");
}
