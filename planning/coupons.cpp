// The coupon list (see coupons.h).
#include "planning/coupons.h"

#include <algorithm>

#include "planning/caret_fields.h"
#include "platform/base/codepage.h"
#include "storage/util/calendar.h"
#include "storage/util/shortstring.h"

namespace planning {

namespace {

constexpr std::int32_t kCouponEpoch = 1990;
constexpr std::int32_t kCentury = 100;
constexpr std::int32_t kTwoDigitCentury = 1900;

std::string Trimmed(std::string_view s) { return storage::TrimBlanks(s); }

bool Contains(std::string_view text, std::string_view part) {
  // A substring test without regard to case: both sides are upper-cased in the ANSI code page
  // first.
  return platform::AnsiUpperCase(text).find(platform::AnsiUpperCase(part)) != std::string::npos;
}

// Zero-pads to two digits (3 gives "03"), so that the expiry keys sort correctly as text.
std::string Two(std::int32_t v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); }

// The order of the sort: expiry key, item, brand, store, unit size, amount, expires, mark.
int CompareRows(const CouponRow& a, const CouponRow& b) {
  // The expiry key comes first, so the soonest date sorts first; a row without a readable date has
  // an empty key and sorts before every dated row.
  static constexpr std::array<CouponRow::Field, kCouponFields> kOrder = {
      CouponRow::ExpiryKey, CouponRow::Item,   CouponRow::Brand,   CouponRow::Store,
      CouponRow::UnitSize,  CouponRow::Amount, CouponRow::Expires, CouponRow::Mark};
  for (CouponRow::Field f : kOrder)
    if (const int c = platform::AnsiCompareText(a[f], b[f]); c != 0) return c;
  return 0;
}

}  // namespace

bool CouponRow::InUse() const { return !Trimmed(Fields[Item]).empty(); }

CouponRow ReadCouponLine(std::string_view line) {
  CouponRow row;
  std::string rest(line);
  for (size_t f = 0; f < kCouponFields; ++f) {
    std::string field;
    storage::CutCaretField(rest, rest.size(), field);
    // Each field is trimmed and then cut to its width from kCouponWidths, so an over-long field in
    // the file is shortened on reading.
    row.Fields[f] = Trimmed(field).substr(0, kCouponWidths[f]);
  }
  return row;
}

std::string CouponLine(const CouponRow& row) {
  std::string line;
  for (size_t f = 0; f < kCouponFields; ++f) {
    if (f > 0) line += kFieldSeparator;
    // The separator becomes a blank before trimming, so a "^" at either edge of a field disappears
    // entirely.
    line += Trimmed(CaretFieldText(row.Fields[f]));
  }
  return line;
}

std::vector<CouponRow> ReadCouponLines(const std::vector<std::string>& lines) {
  std::vector<CouponRow> rows;
  // Only the first kCouponRows lines become rows; CouponLinesBeyondTable answers the lines past
  // them.
  for (size_t i = 0; i < lines.size() && i < size_t(kCouponRows); ++i) rows.push_back(ReadCouponLine(lines[i]));
  return rows;
}

std::vector<std::string> CouponLinesBeyondTable(const std::vector<std::string>& lines) {
  if (lines.size() <= size_t(kCouponRows)) return {};
  return {lines.begin() + kCouponRows, lines.end()};
}

std::vector<std::string> CouponLines(const std::vector<CouponRow>& rows) {
  std::vector<std::string> lines;
  for (const CouponRow& row : rows)
    if (row.InUse()) lines.push_back(CouponLine(row));
  return lines;
}

std::int32_t ParseCouponDate(std::string_view text, const ShortDateSettings& s) {
  const std::string_view cut = text.substr(0, kCouponDateTextMax);
  // Only the first kCouponDateTextMax characters are read. They must hold exactly two separators,
  // so with "/" as the separator both "12/31" and "1/2/3/4" are refused.
  if (std::count(cut.begin(), cut.end(), s.separator) != 2) return storage::kBadDate;
  std::int32_t year = 0, month = 0, day = 0;
  int yearDigits = 0;
  if (!ReadShortDateParts(Trimmed(cut), s, year, month, day, yearDigits)) return storage::kBadDate;
  // One or two year digits are taken from 1900, then moved on a century when the result is before
  // 1990: 95 gives 1995, while 05 gives 1905 and then 2005.
  if (yearDigits <= 2) year += kTwoDigitCentury;
  if (year < kCouponEpoch) year += kCentury;
  return storage::DMYtoDate(day, month, year, kCouponEpoch);
}

std::string CouponExpiryKey(std::int32_t date) {
  std::int32_t day = 0, month = 0, year = 0;
  storage::DateToDMY(date, day, month, year);
  // A month of 0 from DateToDMY gives an empty key.
  if (month == 0) return {};
  return std::to_string(year) + "/" + Two(month) + "/" + Two(day);
}

bool CouponExpired(const CouponRow& row, std::int32_t today, const ShortDateSettings& s) {
  const std::int32_t date = ParseCouponDate(row[CouponRow::Expires], s);
  // An unreadable date never counts as expired.
  return date != storage::kBadDate && date < today;
}

void SortCoupons(std::vector<CouponRow>& rows, const ShortDateSettings& s) {
  // Unused rows are removed, every field is trimmed, and the expiry key is worked out again from
  // Expires on each sort.
  std::erase_if(rows, [](const CouponRow& r) { return !r.InUse(); });
  for (CouponRow& row : rows) {
    row[CouponRow::ExpiryKey] = CouponExpiryKey(ParseCouponDate(row[CouponRow::Expires], s));
    for (std::string& field : row.Fields) field = Trimmed(field);
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const CouponRow& a, const CouponRow& b) { return CompareRows(a, b) < 0; });
}

int MarkMatchingCoupons(std::vector<CouponRow>& rows, const std::vector<std::string>& shoppingList) {
  if (shoppingList.empty()) return 0;
  const std::string& heading = shoppingList.front();
  int marked = 0;
  for (CouponRow& row : rows) {
    if (!row.InUse()) continue;
    const std::string store = Trimmed(row[CouponRow::Store]);
    // A coupon that names a store applies only when the heading contains that store's name; a
    // coupon without a store matches any list.
    if (!store.empty() && !Contains(heading, store)) continue;
    const std::string item = Trimmed(row[CouponRow::Item]);
    const bool found = std::any_of(shoppingList.begin() + 1, shoppingList.end(),
                                   [&](const std::string& line) { return Contains(line, item); });
    if (!found) continue;
    // Marks set before are not cleared; the count is only of the rows marked in this call.
    row[CouponRow::Mark] = kCouponMark;
    ++marked;
  }
  return marked;
}

std::string CompleteFrom(const std::vector<std::string>& list, std::string_view typed) {
  const std::string wanted = platform::AnsiUpperCase(Trimmed(typed));
  // Blank input completes to nothing. Otherwise the answer is the first entry, in list order, that
  // starts with the typed text, without regard to case.
  if (wanted.empty()) return {};
  for (const std::string& entry : list)
    if (platform::AnsiUpperCase(entry).starts_with(wanted)) return entry;
  return {};
}

std::vector<std::string> AisleItemNames(const std::vector<std::string>& aisleLines) {
  std::vector<std::string> names;
  // When there is no "^", find returns npos and substr takes the whole line, so the entire line is
  // the item name.
  for (const std::string& line : aisleLines) names.push_back(Trimmed(line.substr(0, line.find(kFieldSeparator))));
  return names;
}

bool AddBrand(std::vector<std::string>& brands, std::string_view brand) {
  const std::string name = Trimmed(brand);
  if (name.empty()) return false;
  const std::string upper = platform::AnsiUpperCase(name);
  for (const std::string& b : brands)
    if (platform::AnsiUpperCase(b) == upper) return false;
  brands.push_back(name);
  std::stable_sort(brands.begin(), brands.end(),
                   [](const std::string& a, const std::string& b) { return platform::AnsiCompareText(a, b) < 0; });
  return true;
}

}  // namespace planning
