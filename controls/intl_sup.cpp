// International settings of the controls and the date and time picture conversions.
#include "controls/intl_sup.h"

#include <algorithm>

#include "controls/component_strings.h"
#include "controls/date_util.h"
#include "platform/base/codepage.h"
#include "storage/util/date_picture.h"
#include "storage/util/picture_fields.h"

namespace controls {

namespace {

using storage::FindPictureRun;
using storage::PictureRun;

// Upper limit for the currency text, the AM and PM texts and the long date's literal texts; Cut
// truncates anything longer.
constexpr std::size_t kShortTextMax = 5;
constexpr std::size_t kLongDateMax = 39;
constexpr std::size_t kShortDateMax = 29;

// Marks a field that the picture has but whose text is blank or not a plain decimal number.
constexpr std::int32_t kEmptyField = -1;

// Returns `s` unchanged when it is no longer than `max`, otherwise only its first `max`
// characters.
std::string Cut(std::string s, std::size_t max) {
  if (s.size() > max) s.resize(max);
  return s;
}

char FirstChar(const std::string& s, char def) { return s.empty() ? def : s[0]; }

std::string TrimTrailingBlanks(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The characters of `text` under `run`, blanks left out.
std::string RunText(std::string_view text, PictureRun run) {
  std::string s;
  for (std::size_t k = 0; k < run.len; ++k)
    if (text[run.pos + k] != ' ') s += text[run.pos + k];
  return s;
}

// A field's value read from `text`: `absent` when the picture lacks it, -1 when it holds
// only blanks or is no decimal number.
std::int32_t ReadNumberField(std::string_view picture, std::string_view text, char letter,
                             std::int32_t absent) {
  const PictureRun run = FindPictureRun(picture, letter);
  if (!run.found()) return absent;
  const std::string s = RunText(text, run);
  // The nine-digit cap keeps `v` within int32: the largest accepted text, 999999999, is below
  // 2^31, so the loop below cannot overflow.
  if (s.empty() || s.size() > 9) return kEmptyField;
  std::int32_t v = 0;
  for (char c : s) {
    // Any other character, a '-' included, makes the whole field invalid. Blanks were already
    // dropped by RunText, so "1 2" reads as 12.
    if (c < '0' || c > '9') return kEmptyField;
    v = v * 10 + (c - '0');
  }
  return v;
}

// Number into a field; a negative number leaves the field blank.
void FillNumber(std::string& out, std::string_view picture, char letter, std::int64_t value) {
  const PictureRun run = FindPictureRun(picture, letter);
  if (!run.found()) return;
  // FillNumberRun takes a uint32, so anything outside 0..0xFFFFFFFF, kEmptyField among them,
  // leaves the run blank instead of showing digits.
  if (value < 0 || value > 0xFFFFFFFFLL)
    storage::FillBlankRun(out, run);
  else
    storage::FillNumberRun(out, picture, run, static_cast<std::uint32_t>(value));
}

void FillName(std::string& out, std::string_view picture, char letter, std::string_view name) {
  storage::FillNameRun(out, picture, FindPictureRun(picture, letter), name);
}

void BlankField(std::string& out, std::string_view picture, char letter) {
  storage::FillBlankRun(out, FindPictureRun(picture, letter));
}

void ReplaceSeparator(std::string& out, std::string_view picture, char letter, char with) {
  for (std::size_t i = 0; i < picture.size(); ++i)
    if (picture[i] == letter) out[i] = with;
}

// Blanks in upper-case number fields and in name fields go; in the 't' field blanks
// go, and so does the picture's blank before it when the field starts with a blank.
void Pack(std::string& out, std::string_view picture) {
  std::string packedPicture(picture);
  const PictureRun t = FindPictureRun(picture, 't');
  // When the AM/PM text starts with a blank and the picture also has a blank just before the 't'
  // run, one of the two is erased. It is erased from both `out` and the picture copy, so their
  // positions stay aligned for RemovePackedBlanks.
  if (t.found() && t.pos > 0 && out[t.pos] == ' ' && picture[t.pos - 1] == ' ') {
    out.erase(t.pos - 1, 1);
    packedPicture.erase(t.pos - 1, 1);
  }
  // The letters cover the upper-case number fields D, H, M and S, both cases of the month and
  // weekday name fields, and both cases of the AM/PM field.
  storage::RemovePackedBlanks(out, packedPicture, "DHMSNnWwTt");
}

// Widens the first run of `letter` (lower case first, else upper case) to `wanted`.
// With `recase`, a run that was one lower-case letter turns upper case and a run that
// was two upper-case letters turns lower case.
void WidenField(std::string& picture, char letter, std::size_t wanted, bool recase) {
  // `letter` must be lower case; its upper-case form is the fallback searched when no lower-case
  // run exists.
  const char upper = static_cast<char>(letter - 'a' + 'A');
  char found = letter;
  std::size_t pos = picture.find(letter);
  if (pos == std::string::npos) {
    found = upper;
    pos = picture.find(upper);
  }
  if (pos == std::string::npos) return;
  std::size_t len = 0;
  while (pos + len < picture.size() && picture[pos + len] == found) ++len;
  const std::size_t original = len;
  if (len < wanted) {
    // The run grows by repeating its letter at its start, so later positions shift right. For
    // "M/d/yy" with 'd' and 2, the run at position 2 grows to "M/dd/yy", and the recase below then
    // gives "M/DD/yy".
    picture.insert(pos, wanted - len, found);
    len = wanted;
  }
  if (!recase) return;
  char to = found;
  if (original == 1 && found == letter) to = upper;
  // Only these two shapes change case; a one-letter upper-case run, such as 'M' widened to "MM",
  // keeps its case.
  if (original == 2 && found == upper) to = letter;
  std::fill_n(picture.begin() + static_cast<std::ptrdiff_t>(pos), len, to);
}

}  // namespace

// Reads the program's own [intl] profile and takes the yes/no and true/false characters from the
// component strings.
TOvcIntlSup::TOvcIntlSup()
    : TOvcIntlSup(storage::ProgramIntlProfile(), [](std::uint16_t id) { return GetComponentString(id); }) {}

TOvcIntlSup::TOvcIntlSup(const storage::IntlProfile& profile, const StringLookup& componentString) {
  ReadIntlSettings(profile, componentString);
}

void TOvcIntlSup::ReadIntlSettings(const storage::IntlProfile& profile,
                                   const StringLookup& componentString) {
  // An empty profile string falls back to the given character, so these fields always hold some
  // character.
  DecimalChar = FirstChar(profile.GetString("sDecimal", "."), '.');
  CommaChar = FirstChar(profile.GetString("sThousand", ","), ',');
  CurrencyDigits = static_cast<std::uint8_t>(profile.GetInt("iCurrDigits", 2));
  NegCurrencyFormat = static_cast<std::uint8_t>(profile.GetInt("iNegCurr", 0));
  ListChar = FirstChar(profile.GetString("sList", ","), ',');
  CountryName = profile.GetString("sCountry", "");

  // The currency text stands left of an amount for the positions 0 and 2, right of it
  // for 1 and 3; 2 and 3 put a blank between.
  const std::string currency = Cut(profile.GetString("sCurrency", "$"), kShortTextMax);
  CurrencyFormat = static_cast<std::uint8_t>(profile.GetInt("iCurrency", 0));
  CurrencyLtStr.clear();
  CurrencyRtStr.clear();
  // Any value other than 1, 2 or 3 is treated like 0. The blank is added before the cut, so a
  // five-character currency such as "ABCDE" with format 2 stays "ABCDE" and loses the blank.
  switch (CurrencyFormat) {
    case 1: CurrencyRtStr = currency; break;
    case 2: CurrencyLtStr = Cut(currency + ' ', kShortTextMax); break;
    case 3: CurrencyRtStr = Cut(' ' + currency, kShortTextMax); break;
    default: CurrencyLtStr = currency; break;
  }

  LeadingZeroHours = profile.GetInt("iTLZero", 0) != 0;
  TwelveHour = profile.GetInt("iTime", 0) == 0;  // 0: 12-hour clock, 1: 24-hour clock
  ColonChar = FirstChar(profile.GetString("sTime", ":"), ':');
  SlashChar = FirstChar(profile.GetString("sDate", "/"), '/');
  AMString = Cut(profile.GetString("s1159", "AM"), kShortTextMax);
  PMString = Cut(profile.GetString("s2359", "PM"), kShortTextMax);

  std::string shortDate = profile.GetString("sShortDate", "MM/dd/yy");
  // The profile's separator becomes '/' in the stored picture, and FinishDateString turns '/' back
  // into SlashChar. For example, sDate "." with "dd.MM.yyyy" is stored as "dd/MM/yyyy". Any other
  // occurrence of that character in the pattern is also turned into '/'.
  std::replace(shortDate.begin(), shortDate.end(), SlashChar, '/');
  ShortDatePicture = Cut(shortDate, kShortDateMax);

  // The long date pattern is turned into a picture of at most 39 characters plus three literal
  // texts. FinishDateString later writes those texts into the picture's f, g and h runs.
  const storage::LongDatePicture longDate = storage::EditLongDatePattern(
      profile.GetString("sLongDate", "dddd, MMMM dd, yyyy"), kShortTextMax, kLongDateMax, false);
  LongDatePicture = longDate.picture;
  LiteralF = longDate.literals[0];
  LiteralG = longDate.literals[1];
  LiteralH = longDate.literals[2];

  // Only a one-character component string replaces a character. Any other length keeps the
  // member's default ('Y', 'N', 'T', 'F').
  auto setFromString = [&](std::uint16_t id, char& target) {
    const std::string s = componentString(id);
    if (s.size() == 1) target = s[0];
  };
  setFromString(34368, YesChar);
  setFromString(34369, NoChar);
  setFromString(34370, TrueChar);
  setFromString(34371, FalseChar);
}

// The day and month runs get two positions each, and the year gets four with ForceCentury,
// otherwise two. The year's case is never changed.
std::string TOvcIntlSup::BuildDatePicture(bool ForceCentury) const {
  std::string picture = ShortDatePicture;
  WidenField(picture, 'd', 2, true);
  WidenField(picture, 'm', 2, true);
  WidenField(picture, 'y', ForceCentury ? 4 : 2, false);
  return picture;
}

std::string TOvcIntlSup::BuildTimePicture(bool ShowSeconds) const {
  std::string picture = "hh:mm:ss";
  // Only the first hour position becomes upper case, which the header describes as blank padding.
  // With LeadingZeroHours false, hour 9 shows as " 9".
  if (!LeadingZeroHours) picture[0] = 'H';
  // Cuts "hh:mm:ss" to "hh:mm", dropping the seconds run and its separator.
  if (!ShowSeconds) picture.resize(5);
  // The AM/PM run is as wide as the longer text. With "AM" and "PM" and no leading zero this gives
  // "Hh:mm tt".
  if (TwelveHour) picture += ' ' + std::string(std::max(AMString.size(), PMString.size()), 't');
  return picture;
}

// Packing comes last because it erases characters. The separator and literal runs must be located
// by picture position while `out` still lines up with the picture.
void TOvcIntlSup::FinishDateString(std::string& out, std::string_view picture, bool pack) const {
  ReplaceSeparator(out, picture, '/', SlashChar);
  storage::FillTextRun(out, FindPictureRun(picture, 'f'), LiteralF);
  storage::FillTextRun(out, FindPictureRun(picture, 'g'), LiteralG);
  storage::FillTextRun(out, FindPictureRun(picture, 'h'), LiteralH);
  if (pack) Pack(out, picture);
}

std::string TOvcIntlSup::DMYtoDateString(std::string_view picture, std::int32_t day,
                                         std::int32_t month, std::int32_t year,
                                         std::int32_t epoch, bool pack) const {
  std::string out(picture);
  // A year from 0 to 99 is widened with the epoch; a negative year or one of 100 or more is shown
  // as given. DayOfWeekDMY still receives the unwidened year together with the epoch.
  const std::int64_t fullYear = year >= 0 && year < 100 ? storage::WidenYear(year, epoch) : year;
  FillNumber(out, picture, 'm', month);
  FillNumber(out, picture, 'd', day);
  FillNumber(out, picture, 'y', fullYear);
  FillName(out, picture, 'n', storage::LongMonthName(month));
  FillName(out, picture, 'w', storage::LongDayName(DayOfWeekDMY(day, month, year, epoch)));
  FinishDateString(out, picture, pack);
  return out;
}

std::string TOvcIntlSup::DateToDateString(std::string_view picture, std::int32_t julian,
                                          bool pack) const {
  // Anything that is not a day number, including kBadDate, produces the blank form below rather
  // than a date.
  if (storage::IsDayNumber(julian)) {
    std::int32_t day, month, year;
    DateToDMY(julian, day, month, year);
    return DMYtoDateString(picture, day, month, year, 0, pack);
  }
  // No date: every date field is blank (a year too, not a year 0).
  std::string out(picture);
  for (char letter : {'m', 'd', 'y', 'n', 'w'}) BlankField(out, picture, letter);
  FinishDateString(out, picture, pack);
  return out;
}

bool TOvcIntlSup::DateStringToDMY(std::string_view picture, std::string_view text,
                                  std::int32_t& day, std::int32_t& month, std::int32_t& year,
                                  std::int32_t epoch) const {
  // A length mismatch fails before `day`, `month` or `year` is assigned.
  if (picture.size() != text.size()) return false;
  const PictureRun name = FindPictureRun(picture, 'n');
  if (name.found()) {
    const std::string s = RunText(text, name);
    // A month-name field takes priority over a numeric month. A blank name or one that matches no
    // month gives kEmptyField, because MonthStringToMonth returns 0 for no match.
    month = s.empty() ? kEmptyField : MonthStringToMonth(s, name.len);
    if (month == 0) month = kEmptyField;
  } else {
    month = ReadNumberField(picture, text, 'm', DefaultMonth);
  }
  // A picture without a day field reads as day 1; one without a month or year field uses
  // DefaultMonth or DefaultYear.
  day = ReadNumberField(picture, text, 'd', 1);
  year = ReadNumberField(picture, text, 'y', DefaultYear);
  return IsValidDate(day, month, year, epoch);
}

std::int32_t TOvcIntlSup::DateStringToDate(std::string_view picture, std::string_view text,
                                           std::int32_t epoch) const {
  std::int32_t day, month, year;
  if (!DateStringToDMY(picture, text, day, month, year, epoch)) return kBadDate;
  return DMYtoDate(day, month, year, epoch);
}

// Only the month name, month, day and year runs are checked; weekday and literal runs may hold
// text. A length mismatch counts as not blank.
bool TOvcIntlSup::DateStringIsBlank(std::string_view picture, std::string_view text) const {
  if (picture.size() != text.size()) return false;
  for (char letter : {'n', 'm', 'd', 'y'}) {
    const PictureRun run = FindPictureRun(picture, letter);
    if (run.found() && !RunText(text, run).empty()) return false;
  }
  return true;
}

std::string TOvcIntlSup::TimeToTimeString(std::string_view picture, std::int32_t t,
                                          bool pack) const {
  std::string out(picture);
  const PictureRun ampm = FindPictureRun(picture, 't');
  // The 12-hour form depends only on the picture having a 't' run and on both texts being
  // non-empty. TwelveHour plays no part in it.
  const bool twelve = ampm.found() && !AMString.empty() && !PMString.empty();
  if (t < 0 || t >= kSecondsPerDay) {
    for (char letter : {'h', 'm', 's', 't'}) BlankField(out, picture, letter);
  } else {
    std::uint8_t h, m, s;
    SplitTime(t, h, m, s);
    std::int32_t shown = h;
    if (twelve) {
      // For example, hour 0 shows as 12 AM, 12 as 12 PM and 13 as 1 PM.
      shown = h == 0 ? 12 : h > 12 ? h - 12 : h;
      storage::FillTextRun(out, ampm, h < 12 ? AMString : PMString);
    } else {
      storage::FillBlankRun(out, ampm);  // no AM/PM texts: the field shows nothing
    }
    FillNumber(out, picture, 'h', shown);
    FillNumber(out, picture, 'm', m);
    FillNumber(out, picture, 's', s);
  }
  // The separator is replaced after the numbers are filled, in blank and filled forms alike, and
  // packing runs last.
  ReplaceSeparator(out, picture, ':', ColonChar);
  if (pack) Pack(out, picture);
  return out;
}

bool TOvcIntlSup::TimeStringToHMS(std::string_view picture, std::string_view text,
                                  std::int32_t& hour, std::int32_t& minute,
                                  std::int32_t& second) const {
  if (picture.size() != text.size()) return false;
  // A missing field reads as 0, and a blank or non-numeric one reads as kEmptyField.
  hour = ReadNumberField(picture, text, 'h', 0);
  minute = ReadNumberField(picture, text, 'm', 0);
  second = ReadNumberField(picture, text, 's', 0);
  const PictureRun ampm = FindPictureRun(picture, 't');
  if (ampm.found() && !AMString.empty() && !PMString.empty()) {
    // The typed text loses its trailing blanks. The stored texts are cut to the run width before
    // comparing, so a narrower run still matches their leading characters.
    const std::string said = TrimTrailingBlanks(std::string(text.substr(ampm.pos, ampm.len)));
    if (said.empty()) return false;
    auto same = [&](const std::string& s) {
      return platform::AnsiCompareText(said, TrimTrailingBlanks(Cut(s, ampm.len))) == 0;
    };
    // In 12-hour form, "12:30 AM" becomes hour 0, "12:30 PM" stays 12 and "1:00 PM" becomes 13.
    if (hour < 1 || hour > 12) return false;  // 0, above 12, blank or no number
    if (same(PMString)) {
      if (hour < 12) hour += 12;
    } else if (same(AMString)) {
      if (hour == 12) hour = 0;
    } else {
      return false;
    }
  }
  return IsValidTime(hour, minute, second);
}

std::int32_t TOvcIntlSup::TimeStringToTime(std::string_view picture, std::string_view text) const {
  std::int32_t h, m, s;
  if (!TimeStringToHMS(picture, text, h, m, s)) return kBadTime;
  // The casts are reached only after TimeStringToHMS has returned true.
  return TimeFromHMS(static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(m),
                     static_cast<std::uint8_t>(s));
}

// Both sides are put in capitals, truncated to `width` and padded with blanks. With width 3, "mar"
// becomes "MAR" and matches "March" cut to "MAR", giving 3. The first matching month wins, so with
// width 1 "J" gives 1.
std::int32_t TOvcIntlSup::MonthStringToMonth(std::string_view text, std::size_t width) const {
  auto fit = [width](std::string_view s) {
    std::string r = platform::AnsiUpperCase(s.substr(0, std::min(s.size(), width)));
    r.resize(width, ' ');
    return r;
  };
  // Text wider than the field can never match.
  if (text.size() > width) return 0;
  const std::string wanted = fit(text);
  for (std::int32_t m = 1; m <= 12; ++m)
    if (fit(storage::LongMonthName(m)) == wanted) return m;
  return 0;
}

// Built by the default constructor on the first call, so the profile is read once. Every caller
// shares and can change the same public fields.
TOvcIntlSup& DefaultIntlSup() {
  static TOvcIntlSup intl;
  return intl;
}

}  // namespace controls
