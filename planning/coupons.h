// The coupon list: up to 500 coupons, each an item, brand, store, unit size, amount and
// expiry date as typed, a mark and the expiry date as a sortable key.
//
// File "coupon.lst" (text lines, CR LF): one line per coupon in use, in table order, the
// eight fields in the order of CouponRow, each trimmed, joined by '^' (seven separators):
//   item^brand^store^unit size^amount^expires^mark^expiry key
//   Coffee^Best Brew^^1 lb^$1.00^12/31/26^M^2026/12/31
// Reading cuts each field at '^' and to its width; the table takes the first 500 lines and
// any further lines are written back unchanged after the table's. File "brand.lst": one
// brand a line, kept sorted.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "planning/short_date.h"

namespace planning {

inline constexpr int kCouponRows = 500;
inline constexpr size_t kCouponFields = 8;
// Widths of item, brand, store, unit size, amount, expires, mark and expiry key.
inline constexpr std::array<size_t, kCouponFields> kCouponWidths = {40, 25, 15, 15, 15, 15, 1, 10};
inline constexpr size_t kCouponDateTextMax = 15;
inline constexpr const char* kCouponMark = "M";

struct CouponRow {
  std::array<std::string, kCouponFields> Fields{};
  enum Field { Item, Brand, Store, UnitSize, Amount, Expires, Mark, ExpiryKey };
  std::string& operator[](Field f) { return Fields[size_t(f)]; }
  const std::string& operator[](Field f) const { return Fields[size_t(f)]; }
  bool InUse() const;
  bool Marked() const { return Fields[Mark] == kCouponMark; }
  bool operator==(const CouponRow&) const = default;
};

CouponRow ReadCouponLine(std::string_view line);
std::string CouponLine(const CouponRow& row);
// The rows of the first kCouponRows lines of "coupon.lst" (all the table takes).
std::vector<CouponRow> ReadCouponLines(const std::vector<std::string>& lines);
// The lines after the first kCouponRows, which go back into the file as they stand.
std::vector<std::string> CouponLinesBeyondTable(const std::vector<std::string>& lines);
// One line for each row in use, in order.
std::vector<std::string> CouponLines(const std::vector<CouponRow>& rows);

// The day number of a typed expiry date, -1 for none: at most 15 characters with exactly
// two date separators, read in the short date format; a year before 1990 is moved 100
// years on (05 is 2005, 1985 is 2085).
std::int32_t ParseCouponDate(std::string_view text, const ShortDateSettings& s);
// "yyyy/mm/dd" of a day number; "" for -1.
std::string CouponExpiryKey(std::int32_t date);
// A coupon whose expiry gives a date before `today`; one that is no date never expires.
bool CouponExpired(const CouponRow& row, std::int32_t today, const ShortDateSettings& s);

// Orders the rows in use by expiry date (undated first), then item, then brand and the
// other fields, each row moving whole; the expiry keys are made anew. Rows not in use
// are dropped.
void SortCoupons(std::vector<CouponRow>& rows, const ShortDateSettings& s);

// Marks every row in use that matches a line of the shopping list after its first (the
// store heading): its item occurs in the line and its store is blank or occurs in the
// heading (all without regard to case). Answers how many rows matched.
int MarkMatchingCoupons(std::vector<CouponRow>& rows, const std::vector<std::string>& shoppingList);

// The first entry of `list` (in its order) whose start equals `typed`, trimmed, without
// regard to case; "" when `typed` is blank or none does.
std::string CompleteFrom(const std::vector<std::string>& list, std::string_view typed);
// The item names of the aisle data: the first '^' field of each line, trimmed.
std::vector<std::string> AisleItemNames(const std::vector<std::string>& aisleLines);
// Adds `brand` to the sorted brand list unless blank or there already (without regard to
// case); true when it was added.
bool AddBrand(std::vector<std::string>& brands, std::string_view brand);

}  // namespace planning
