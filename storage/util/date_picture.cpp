// Day-number dates shown through picture masks.
#include "storage/util/date_picture.h"

#include <algorithm>
#include <optional>

#include "platform/base/clock.h"
#include "platform/base/codepage.h"
#include "storage/util/calendar.h"
#include "storage/util/picture_fields.h"

namespace storage {

namespace {

// Picture letters for the first, second and third quoted text: slot k of the literals is shown
// through the run of kLiteralLetters[k].
constexpr char kLiteralLetters[3] = {'f', 'g', 'h'};

std::string Cut(std::string s, std::size_t max) {
  if (s.size() > max) s.resize(max);
  return s;
}

// Takes up to three quoted texts out of `pattern` into `literals`.
std::string TakeOutLiterals(std::string_view pattern, std::size_t literalMax,
                            std::array<std::string, 3>& literals) {
  std::string out;
  std::size_t slot = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A quote found after the third text has been taken is copied into the picture like any other
    // character.
    if (pattern[i] != '\'' || slot == literals.size()) {
      out += pattern[i];
      continue;
    }
    std::size_t j = i + 1;
    for (; j < pattern.size() && pattern[j] != '\''; ++j) {
      // Characters past literalMax are dropped from both the slot and the picture, so each
      // literal's run is exactly as long as its stored text.
      if (literals[slot].size() == literalMax) continue;
      literals[slot] += pattern[j];
      out += kLiteralLetters[slot];
    }
    ++slot;
    // The loop's increment then steps past that quote, so no quote character reaches the picture;
    // an unclosed quote takes the rest of the pattern.
    i = j;  // at the closing quote (or the end)
  }
  return out;
}

// Turns the first run of at least three `from` letters into `to` letters.
bool ReplaceLongRun(std::string& s, char from, char to) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != from) continue;
    std::size_t j = i;
    while (j < s.size() && s[j] == from) ++j;
    // Runs of one or two letters are left alone, so 'dd' stays a day number and only 'ddd' or
    // longer becomes a name field.
    if (j - i >= 3) {
      std::fill(s.begin() + static_cast<std::ptrdiff_t>(i), s.begin() + static_cast<std::ptrdiff_t>(j), to);
      return true;
    }
    // s[j] is not `from` (or is the end), so the loop's increment can skip it.
    i = j;
  }
  return false;
}

void BlankEveryOccurrence(std::string& out, std::string_view picture, char letter) {
  // Compared in upper case, so 'm' blanks both 'm' and 'M' positions; `out` must be as long as
  // `picture`.
  const unsigned char want = platform::AnsiUpper(static_cast<unsigned char>(letter));
  for (std::size_t i = 0; i < picture.size(); ++i)
    if (platform::AnsiUpper(static_cast<unsigned char>(picture[i])) == want) out[i] = ' ';
}

void FillDateFields(std::string& out, std::string_view picture, std::int32_t date) {
  std::int32_t day, month, year;
  DateToDMY(date, day, month, year);
  const std::int32_t weekday = DayOfWeek(date);
  // Only the first run of each letter is filled. The year is passed whole, so a two-letter run
  // keeps its last digits: 2024 in 'yy' gives '24'.
  for (char letter : {'m', 'd', 'y', 'n', 'w'}) {
    const PictureRun run = FindPictureRun(picture, letter);
    if (!run.found()) continue;
    switch (letter) {
      case 'm': FillNumberRun(out, picture, run, static_cast<std::uint32_t>(month)); break;
      case 'd': FillNumberRun(out, picture, run, static_cast<std::uint32_t>(day)); break;
      case 'y': FillNumberRun(out, picture, run, static_cast<std::uint32_t>(year)); break;
      case 'n': FillNameRun(out, picture, run, LongMonthName(month)); break;
      case 'w': FillNameRun(out, picture, run, LongDayName(weekday)); break;
    }
  }
}

// Read from the program's [intl] settings on first use unless set before.
std::optional<StDateSettings>& Settings() {
  static std::optional<StDateSettings> settings;
  return settings;
}

}  // namespace

LongDatePicture EditLongDatePattern(std::string_view pattern, std::size_t literalMax,
                                    std::size_t pictureMax, bool everyMonthLetter) {
  LongDatePicture result;
  // Example with everyMonthLetter: 'dddd, MMMM dd, yyyy' becomes 'wwww, nnnn dd, yyyy', the
  // default long date picture.
  std::string s = TakeOutLiterals(pattern, literalMax, result.literals);
  ReplaceLongRun(s, 'd', 'w');
  // Without everyMonthLetter only the first run of three or more 'M' becomes a name, and a shorter
  // 'M' run elsewhere stays a month number.
  if (everyMonthLetter && s.find("MMM") != std::string::npos)
    std::replace(s.begin(), s.end(), 'M', 'n');
  else
    ReplaceLongRun(s, 'M', 'n');
  // The bound is re-read after each insert, and the next step sees the inserted blank, so each
  // mark gets one blank. A mark at the very end gets none. Blanks are added before the cut, so
  // they count toward pictureMax.
  for (std::size_t i = 0; i + 1 < s.size(); ++i)
    if ((s[i] == ',' || s[i] == '.') && s[i + 1] != ' ') s.insert(i + 1, 1, ' ');
  result.picture = Cut(s, pictureMax);
  return result;
}

StDateSettings ReadStDateSettings(const IntlProfile& profile, std::int32_t today) {
  StDateSettings s;
  const std::string separator = profile.GetString("sDate", "/");
  // Only the first character of sDate is used; an empty value keeps '/'.
  if (!separator.empty()) s.dateSeparator = separator[0];
  s.amText = Cut(profile.GetString("s1159", "AM"), kStTimeTextMax);
  s.pmText = Cut(profile.GetString("s2359", "PM"), kStTimeTextMax);
  std::string shortDate = profile.GetString("sShortDate", "MM/dd/yy");
  // The local separator becomes '/' in the stored picture, and DateToPictureStr turns '/' back
  // into dateSeparator. For example, sDate '.' with 'dd.MM.yyyy' stores 'dd/MM/yyyy'.
  std::replace(shortDate.begin(), shortDate.end(), s.dateSeparator, '/');
  s.shortDatePicture = Cut(shortDate, kStShortDateMax);
  LongDatePicture longDate = EditLongDatePattern(
      profile.GetString("sLongDate", "dddd, MMMM dd, yyyy"), kStLiteralMax, kStLongDateMax, true);
  s.longDatePicture = longDate.picture;
  s.literals = longDate.literals;
  s.today = today;
  return s;
}

const StDateSettings& StDateSettingsInUse() {
  // The first call without an earlier InitStDateSettings reads the program's profile and clock.
  // Later calls return the same settings until InitStDateSettings replaces them.
  if (!Settings()) InitStDateSettings();
  return *Settings();
}

void InitStDateSettings() {
  InitStDateSettings(ProgramIntlProfile(), platform::CurrentClock().Today());
}

void InitStDateSettings(const IntlProfile& profile, std::int32_t today) {
  Settings() = ReadStDateSettings(profile, today);
}

std::string DateToPictureStr(std::string_view picture, std::int32_t date, bool pack,
                             const StDateSettings& settings) {
  std::string out(picture);
  // -1 and every number outside the calendar show blanks at each date-letter position, not only
  // the first run, so the result keeps the picture's length.
  if (IsDayNumber(date)) {
    FillDateFields(out, picture, date);
  } else {
    for (char letter : {'m', 'n', 'd', 'y', 'w'}) BlankEveryOccurrence(out, picture, letter);
  }
  for (std::size_t i = 0; i < picture.size(); ++i)
    if (picture[i] == '/') out[i] = settings.dateSeparator;
  // Literal runs are filled even for an invalid date, so the fixed texts still show.
  for (std::size_t slot = 0; slot < 3; ++slot)
    FillTextRun(out, FindPictureRun(picture, kLiteralLetters[slot]), settings.literals[slot]);
  // The packed letters are matched by exact case: blanks under 'n' or 'N' go, while those under
  // lower-case 'd', 'm' and 'y' stay.
  if (pack) RemovePackedBlanks(out, picture, "ntwDHMNSW");
  return out;
}

std::string DateToPictureStr(std::string_view picture, std::int32_t date, bool pack) {
  return DateToPictureStr(picture, date, pack, StDateSettingsInUse());
}

std::size_t CountChar(std::string_view s, char ch) {
  return static_cast<std::size_t>(std::count(s.begin(), s.end(), ch));
}

}  // namespace storage
