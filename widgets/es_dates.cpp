// Date routines of the label and calendar controls (see es_dates.h).
#include "widgets/es_dates.h"

#include <cmath>
#include <memory>

#include "controls/date_util.h"

namespace widgets {

namespace {
// String ids: long month names at 1..12, short ones at 13..24, short day names at 32..38.
enum : int32_t { kLongMonthBase = 0, kShortMonthBase = 12, kShortDayBase = 31 };
constexpr int32_t kCentury = 100;

std::string EsText(int32_t base, int32_t index, int32_t count) {
  // An index outside 1..count returns empty without touching the resource.
  if (index < 1 || index > count) return {};
  return EsStrings().GetString(base + index);
}
}  // namespace

bool IsLeapYear(int32_t year) {
  if (year % 4 != 0) return false;
  // Checked before the century rule, so 4000 and 8000 are not leap years though divisible by 400.
  if (year % 4000 == 0) return false;
  if (year % 100 != 0) return true;
  return year % 400 == 0;
}

int32_t DaysInMonth(int32_t year, int32_t month) {
  switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    case 4: case 6: case 9: case 11: return 30;
    case 2: {
      if (year < kCentury) {
        int32_t d, m, y;
        controls::DateToDMY(controls::CurrentDate(), d, m, y);
        // Only February widens the year: with a current year of 2150, year 4 becomes 2104 and so
        // is a leap year.
        year += y / kCentury * kCentury;
      }
      return IsLeapYear(year) ? 29 : 28;
    }
    default: return 0;
  }
}

void DecodeDateParts(TDateTime date, int32_t& year, int32_t& month, int32_t& day) {
  controls::DateToDMY(controls::DateTimeToDate(date), day, month, year);
}

TDateTime EncodeDateParts(int32_t year, int32_t month, int32_t day) {
  // Years below 100 are real years here, not two-digit ones: no widening.
  if (year < storage::kFirstYear) return std::nan("");
  return controls::DateToDateTime(controls::DMYtoDate(day, month, year, 0));
}

int32_t DayOfWeekOf(TDateTime date) {
  int32_t julian = controls::DateTimeToDate(date);
  // A negative day number gives 0; otherwise DayOfWeek's result is raised by one.
  return julian < 0 ? 0 : controls::DayOfWeek(julian) + 1;
}

TDateTime TodayDateTime() { return controls::DateToDateTime(controls::CurrentDate()); }

controls::TpsStringResource& EsStrings() {
  // Constructed on the first call only; later calls return the same reader.
  static const std::unique_ptr<controls::TpsStringResource> reader =
      std::make_unique<controls::TpsStringResource>(platform::ProgramModule(), "ES_STRINGS_ENGLISH");
  return *reader;
}

std::string LongMonthName(int32_t month) { return EsText(kLongMonthBase, month, 12); }
std::string ShortMonthName(int32_t month) { return EsText(kShortMonthBase, month, 12); }
std::string ShortDayName(int32_t day) { return EsText(kShortDayBase, day, 7); }

}  // namespace widgets
