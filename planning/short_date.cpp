// Short dates of the [intl] settings (see short_date.h).
#include "planning/short_date.h"

#include <array>

#include "storage/util/calendar.h"

namespace planning {

namespace {

constexpr std::array<const char*, 7> kShortDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr int kMaxYearDigits = 4;

// Lowers ASCII letters only, so format letters match in either case ("MM" and "mm" alike).
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// How many characters from `i` repeat s[i], case ignored: in "MM/dd" from 0 it is 2.
size_t RunLength(std::string_view s, size_t i) {
  size_t n = 1;
  while (i + n < s.size() && Lower(s[i + n]) == Lower(s[i])) ++n;
  return n;
}

// Left-pads with '0' up to `width`; a longer number stays whole (2005 at width 2 stays "2005").
std::string Padded(std::int32_t value, size_t width) {
  std::string text = std::to_string(value);
  while (text.size() < width) text.insert(text.begin(), '0');
  return text;
}

// The order of the day ('d'), month ('m') and year ('y') fields in the format.
std::string FieldOrder(std::string_view format) {
  std::string order;
  for (char c : format) {
    const char l = Lower(c);
    if ((l == 'd' || l == 'm' || l == 'y') && order.find(l) == std::string::npos) order += l;
  }
  // A format lacking any of the three letters falls back to month, day, year.
  return order.size() == 3 ? order : "mdy";
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Reads one number of at most `maxDigits` digits, blanks around it passed over.
bool ReadNumber(std::string_view s, size_t& i, std::int32_t& value, int& digits) {
  while (i < s.size() && IsBlank(s[i])) ++i;
  value = 0;
  digits = 0;
  // One digit beyond the limit is read, so a five-digit number fails rather than leaving digits
  // behind.
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && digits < kMaxYearDigits + 1) {
    value = value * 10 + (s[i] - '0');
    ++digits;
    ++i;
  }
  while (i < s.size() && IsBlank(s[i])) ++i;
  return digits > 0 && digits <= kMaxYearDigits;
}

}  // namespace

ShortDateSettings ReadShortDateSettings(const storage::IntlProfile& profile) {
  ShortDateSettings s;
  const std::string format = profile.GetString("sShortDate", s.format);
  // An empty setting keeps the default; only the first character of "sDate" becomes the separator.
  if (!format.empty()) s.format = format;
  const std::string sep = profile.GetString("sDate", "/");
  if (!sep.empty()) s.separator = sep[0];
  return s;
}

ShortDateSettings ProgramShortDate() { return ReadShortDateSettings(storage::ProgramIntlProfile()); }

std::string FormatShortDate(std::int32_t date, const ShortDateSettings& s) {
  std::int32_t day = 0, month = 0, year = 0;
  storage::DateToDMY(date, day, month, year);
  // A zero month from DateToDMY is taken as no valid date.
  if (month == 0) return {};
  std::string out;
  const std::string_view f = s.format;
  for (size_t i = 0; i < f.size();) {
    // Each run of equal letters is one field: with "M/d/yy" and 7 March 2005, "M" gives "3", "d"
    // gives "7", "yy" gives "05", so "3/7/05".
    const size_t n = RunLength(f, i);
    switch (Lower(f[i])) {
      case 'd': out += Padded(day, n >= 2 ? 2 : 1); break;
      case 'm': out += Padded(month, n >= 2 ? 2 : 1); break;
      // One or two y's give the last two digits; three or more give four.
      case 'y': out += n <= 2 ? Padded(year % 100, 2) : Padded(year, 4); break;
      case '/': out.append(n, s.separator); break;
      default: out.append(f.substr(i, n)); break;
    }
    i += n;
  }
  return out;
}

bool ReadShortDateParts(std::string_view text, const ShortDateSettings& s, std::int32_t& year,
                        std::int32_t& month, std::int32_t& day, int& yearDigits) {
  const std::string order = FieldOrder(s.format);
  std::array<std::int32_t, 3> values{};
  std::array<int, 3> digits{};
  size_t i = 0;
  for (size_t field = 0; field < 3; ++field) {
    if (!ReadNumber(text, i, values[field], digits[field])) return false;
    if (field < 2) {
      // Each of the first two numbers must be followed directly by the separator, after any
      // blanks.
      if (i >= text.size() || text[i] != s.separator) return false;
      ++i;
    }
  }
  // Anything left after the third number, such as a time, makes the text no date.
  if (i != text.size()) return false;
  for (size_t field = 0; field < 3; ++field) {
    // Fields are placed by the format's order: "3/7/05" under "M/d/yy" gives month 3, day 7, year
    // 5 with two year digits.
    if (order[field] == 'd') day = values[field];
    else if (order[field] == 'm') month = values[field];
    else {
      year = values[field];
      yearDigits = digits[field];
    }
  }
  return true;
}

std::int32_t ParseShortDate(std::string_view text, const ShortDateSettings& s) {
  std::int32_t year = 0, month = 0, day = 0;
  int yearDigits = 0;
  if (!ReadShortDateParts(text, s, year, month, day, yearDigits)) return storage::kBadDate;
  // A year written with three or four digits is taken as it stands ("0005" is no date).
  if (yearDigits > 2 && year < storage::kFirstYear) return storage::kBadDate;
  return storage::DMYtoDate(day, month, year, kDateEpoch);
}

std::string ShortDayName(std::int32_t weekday) {
  // Outside 0..6 the name is empty.
  return weekday >= 0 && weekday < 7 ? kShortDays[size_t(weekday)] : "";
}

}  // namespace planning
