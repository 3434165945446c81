// Fuzz target: any bytes as one of the planning files. The first byte picks the file:
//   0  the coupon list ("coupon.lst"): read, sorted, checked for expiry, written again
//   1  a meal plan (".PLN"): every line read as heading or entry, entries found, removed
//      and added again
//   2  the short date format (WIN.INI's [intl] section): dates written and read
// Reading a written coupon list and writing it again must give the same lines.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "planning/coupons.h"
#include "planning/meal_plan.h"
#include "planning/short_date.h"
#include "planning/text_file.h"
#include "storage/util/calendar.h"
#include "tests/fuzz_scratch.h"

namespace {

using namespace planning;

constexpr std::int32_t kToday = 153000;  // a day late in 2018

std::vector<std::string> FileLines(const std::string& name, const uint8_t* data, size_t size) {
  std::ofstream(name, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
  std::vector<std::string> lines;
  if (!ReadTextFileLines(name, lines)) __builtin_trap();
  return lines;
}

void Coupons(const std::vector<std::string>& lines, const ShortDateSettings& s) {
  std::vector<CouponRow> rows = ReadCouponLines(lines);
  if (rows.size() + CouponLinesBeyondTable(lines).size() != lines.size()) __builtin_trap();
  SortCoupons(rows, s);
  for (const CouponRow& row : rows) CouponExpired(row, kToday, s);
  MarkMatchingCoupons(rows, lines);
  const std::vector<std::string> written = CouponLines(rows);
  if (CouponLines(ReadCouponLines(written)) != written) __builtin_trap();
}

void MealPlan(std::vector<std::string> plan, const ShortDateSettings& s) {
  for (const std::string& line : plan) {
    MealTypeOf(line);
    IsPlanEntry(line);
    PlanHeadingDate(line, s);
    PlanRecipeName(line);
  }
  for (size_t i = 0; i < plan.size() && i < 8; ++i) {
    if (!IsPlanEntry(plan[i])) continue;
    const std::string name = PlanRecipeName(plan[i]);
    const int type = MealTypeOf(plan[i]);
    const int at = FindPlanEntry(plan, name);
    if (at < 0) continue;
    RemovePlanEntry(plan, at);
    std::string step;
    AddPlanEntry(plan, kToday + static_cast<std::int32_t>(i), type, name, s, step);
  }
}

void ShortDates(const uint8_t* data, size_t size) {
  FileLines(fuzzing::RunFolder() + "/WIN.INI", data, size);
  const ShortDateSettings s = ProgramShortDate();
  for (std::int32_t day : {kToday, kToday + 4000, storage::kFirstDate, storage::kLastDate}) {
    const std::string text = FormatShortDate(day, s);
    ParseShortDate(text, s);
    PlanHeadingDate(PlanDayHeading(day, s), s);
    ParseCouponDate(text, s);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] { return ::setenv("BRIMVALE_CONFIG", fuzzing::RunFolder().c_str(), 1) == 0; }();
  if (!ready || size < 1) return 0;
  const ShortDateSettings usual;
  switch (data[0] % 3) {
    case 0: Coupons(FileLines(fuzzing::RunFolder() + "/coupon.lst", data + 1, size - 1), usual); break;
    case 1: MealPlan(FileLines(fuzzing::RunFolder() + "/FUZZ.PLN", data + 1, size - 1), usual); break;
    default: ShortDates(data + 1, size - 1); break;
  }
  return 0;
}
