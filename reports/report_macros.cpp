// Macros in printed text: byte 253, "$RPCM" and two digits become the report's start date
// and time, page numbers, the device's names or a line of the macro data.
#include <array>
#include <cctype>
#include <cstdio>

#include "reports/base_report.h"
#include "reports/date_time_text.h"
#include "storage/util/calendar.h"
#include "storage/util/intl_profile.h"

namespace reports {

namespace {

// One lead byte, the five-character tag and two digits, so a token always spans 8 bytes.
constexpr std::size_t kMacroTokenLength = 8;
constexpr int kFirstDataMacro = 15;
constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerMinute = 60;

constexpr std::array<const char*, 12> kMonths = {"January", "February", "March",     "April",
                                                 "May",     "June",     "July",      "August",
                                                 "September", "October", "November", "December"};
// Indexed by the weekday computed in DateTimeText, with Sunday at 0.
constexpr std::array<const char*, 7> kDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};

// Pads to at least two digits: 7 gives "07"; 123 stays "123".
std::string Two(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

// Length of the run of `c` at `i` (letters compared without case).
std::size_t RunOf(std::string_view s, std::size_t i) {
  // Setting bit 0x20 folds ASCII capitals to lower case, so "MMmm" counts as one run of 4.
  char c = static_cast<char>(s[i] | 0x20);
  std::size_t n = 0;
  while (i + n < s.size() && static_cast<char>(s[i + n] | 0x20) == c) ++n;
  return n;
}

struct DateTimeParts {
  int day = 0, month = 0, year = 0, weekday = 0, hour = 0, minute = 0, second = 0;
};

std::string Format(std::string_view pattern, const DateTimeParts& t, int depth = 0);

std::string ProfileFormat(const char* key, const char* def, const DateTimeParts& t, int depth) {
  // Profile patterns may themselves contain ddddd or dddddd; the depth cap stops that recursion
  // after a few levels and yields empty text instead.
  if (depth > 2) return {};
  return Format(storage::ProgramIntlProfile().GetString(key, def), t, depth + 1);
}

std::string TimeFormat(bool seconds, const DateTimeParts& t, int depth) {
  // An iTime of 0 means a 12-hour clock: with seconds this builds "h:nn:ss ampm", which also makes
  // the 'h' case below use 12-hour values.
  bool twelve = storage::ProgramIntlProfile().GetInt("iTime", 0) == 0;
  std::string sep = storage::ProgramIntlProfile().GetString("sTime", ":");
  std::string pattern = twelve ? "h" + sep + "nn" : "hh" + sep + "nn";
  if (seconds) pattern += sep + "ss";
  if (twelve) pattern += " ampm";
  return Format(pattern, t, depth + 1);
}

// The date-time pattern letters: d dd ddd dddd ddddd (short date) dddddd (long date),
// m mm mmm mmmm, yy yyyy, h hh, n nn, s ss, t (short time) tt (long time), ampm, am/pm, '/'.
std::string Format(std::string_view p, const DateTimeParts& t, int depth) {
  std::string out;
  // Set once an hour run is seen, so a later m or mm means minutes, as in "hh:mm".
  bool hourBefore = false;
  for (std::size_t i = 0; i < p.size();) {
    char c = static_cast<char>(p[i] | 0x20);
    std::size_t n = RunOf(p, i);
    // The ampm and am/pm checks run before the switch so that the 'a' is not copied as plain text.
    if (c == 'a' && p.substr(i).size() >= 4 && (p.substr(i, 4) == "ampm" || p.substr(i, 4) == "AMPM")) {
      out += t.hour < 12 ? storage::ProgramIntlProfile().GetString("s1159", "AM")
                         : storage::ProgramIntlProfile().GetString("s2359", "PM");
      i += 4;
      continue;
    }
    if (c == 'a' && p.substr(i).size() >= 5 && (p.substr(i, 5) == "am/pm" || p.substr(i, 5) == "AM/PM")) {
      out += t.hour < 12 ? "am" : "pm";
      i += 5;
      continue;
    }
    switch (c) {
      case 'd':
        // One or two d give the day number, three or four the weekday name, five the profile's
        // short date and six or more its long date.
        if (n == 1) out += std::to_string(t.day);
        else if (n == 2) out += Two(t.day);
        else if (n == 3) out += std::string(kDays[t.weekday]).substr(0, 3);
        else if (n == 4) out += kDays[t.weekday];
        else if (n == 5) out += ProfileFormat("sShortDate", "M/d/yy", t, depth);
        else out += ProfileFormat("sLongDate", "dddd, MMMM dd, yyyy", t, depth);
        break;
      case 'm':
        // Without an earlier hour, mmm gives the abbreviated month and four or more m the full
        // name.
        if (hourBefore && n <= 2) out += n == 1 ? std::to_string(t.minute) : Two(t.minute);
        else if (n == 1) out += std::to_string(t.month);
        else if (n == 2) out += Two(t.month);
        else if (n == 3) out += std::string(kMonths[t.month - 1]).substr(0, 3);
        else out += kMonths[t.month - 1];
        break;
      // Two or fewer y give the last two digits (2024 gives "24"); longer runs give the whole
      // year.
      case 'y': out += n <= 2 ? Two(t.year % 100) : std::to_string(t.year); break;
      case 'h': {
        // The whole pattern is searched, so a marker after the hour still switches it: hour 0
        // shows as 12 and hour 15 as 3.
        bool twelve = p.find("ampm") != std::string_view::npos || p.find("AMPM") != std::string_view::npos ||
                      p.find("am/pm") != std::string_view::npos;
        int h = twelve ? (t.hour % 12 == 0 ? 12 : t.hour % 12) : t.hour;
        out += n == 1 ? std::to_string(h) : Two(h);
        hourBefore = true;
        break;
      }
      case 'n': out += n == 1 ? std::to_string(t.minute) : Two(t.minute); break;
      case 's': out += n == 1 ? std::to_string(t.second) : Two(t.second); break;
      case 't': out += TimeFormat(n >= 2, t, depth); break;
      case '/': out += storage::ProgramIntlProfile().GetString("sDate", "/"); break;
      // Any other run, including an 'a' that starts no marker, is copied unchanged.
      default: out.append(p.substr(i, n)); break;
    }
    i += n;
  }
  return out;
}

}  // namespace

std::string DateTimeText(std::string_view pattern, std::int32_t day, std::int32_t seconds) {
  DateTimeParts t;
  storage::DateToDMY(day, t.day, t.month, t.year);
  // A month below 1 after conversion means the day could not be turned into a date, so no text is
  // produced.
  if (t.month < 1) return {};
  t.weekday = storage::DayOfWeek(day) % 7;
  // Seconds count from midnight: 45296 gives 12, 34 and 56.
  t.hour = seconds / kSecondsPerHour;
  t.minute = seconds % kSecondsPerHour / kSecondsPerMinute;
  t.second = seconds % kSecondsPerMinute;
  return Format(pattern, t);
}

std::string TBaseReport::MacroText(int code) const {
  static constexpr std::array<const char*, 8> kPatterns = {"ddddd", "dddddd",     "mm/dd/yy", "dd/mm/yy",
                                                           "t",     "tt",         "hh:nn ampm", "hh:nn"};
  // Codes 0 to 7 format the report's start date and time; "mm/dd/yy" has no hour, so its mm is the
  // month.
  if (code >= 0 && code < static_cast<int>(kPatterns.size())) return DateTimeText(kPatterns[code], StartDate, StartTime);
  switch (code) {
    case 8: return std::to_string(FirstPage);
    case 9: return std::to_string(LastPage);
    case 10: return std::to_string(TotalPages);
    case 11: return std::to_string(CurrentPage());
    case 12: return DeviceName();
    case 13: return DriverName();
    case 14: return Port();
    default: break;
  }
  int line = code - kFirstDataMacro;
  // Data codes past kMacroCount or past the lines present give empty text, like any unknown code.
  if (line >= 0 && line < static_cast<int>(kMacroCount) && line < MacroData.Count()) return MacroData[line];
  return {};
}

std::string TBaseReport::ReplaceMacros(const std::string& text) const {
  // Text without the lead byte is returned as it is, without building a copy.
  if (text.find(static_cast<char>(kMacroLead)) == std::string::npos) return text;
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    // A token needs all 8 bytes present, the tag right after the lead byte and two digits;
    // otherwise the lead byte is copied like any other.
    bool token = static_cast<unsigned char>(text[i]) == kMacroLead && i + kMacroTokenLength <= text.size() &&
                 text.compare(i + 1, kMacroTag.size(), kMacroTag) == 0 && std::isdigit(static_cast<unsigned char>(text[i + 6])) &&
                 std::isdigit(static_cast<unsigned char>(text[i + 7]));
    if (!token) {
      out += text[i++];
      continue;
    }
    // The two digits form a code from 0 to 99: "07" gives code 7, the "hh:nn" time.
    out += MacroText((text[i + 6] - '0') * 10 + (text[i + 7] - '0'));
    i += kMacroTokenLength;
  }
  return out;
}

}  // namespace reports
