// International settings of the data-entry controls, and the conversions between day
// numbers or seconds of the day and texts laid out by date and time pictures.
//
// The settings come from the [intl] profile only (storage/util/intl_profile.h), read
// once when the object is made. Picture letters: date m month, d day, y year,
// n month name, w weekday name, f g h the long date's literal texts, '/' the date
// separator; time h hour, m minute, s second, t the AM/PM text, ':' the time
// separator. A field is a run of one letter in either case: numbers pad with '0' at
// lower-case positions and with blanks at upper-case ones, names in an upper-case run
// are in capitals; other characters are copied.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "storage/util/intl_profile.h"

namespace controls {

class TOvcIntlSup {
 public:
  // Component string lookup, for the yes/no and true/false characters.
  using StringLookup = std::function<std::string(std::uint16_t)>;

  // Reads the program's [intl] settings.
  TOvcIntlSup();
  TOvcIntlSup(const storage::IntlProfile& profile, const StringLookup& componentString);

  std::string BuildDatePicture(bool ForceCentury) const;
  std::string BuildTimePicture(bool ShowSeconds) const;

  std::string DateToDateString(std::string_view picture, std::int32_t julian, bool pack) const;
  std::string DMYtoDateString(std::string_view picture, std::int32_t day, std::int32_t month,
                              std::int32_t year, std::int32_t epoch, bool pack) const;
  bool DateStringToDMY(std::string_view picture, std::string_view text, std::int32_t& day,
                       std::int32_t& month, std::int32_t& year, std::int32_t epoch) const;
  // The day number of `text`, -1 when it holds no valid date.
  std::int32_t DateStringToDate(std::string_view picture, std::string_view text,
                                std::int32_t epoch) const;
  bool DateStringIsBlank(std::string_view picture, std::string_view text) const;

  std::string TimeToTimeString(std::string_view picture, std::int32_t t, bool pack) const;
  bool TimeStringToHMS(std::string_view picture, std::string_view text, std::int32_t& hour,
                       std::int32_t& minute, std::int32_t& second) const;
  // Seconds of the day of `text`, -1 when it holds no valid time.
  std::int32_t TimeStringToTime(std::string_view picture, std::string_view text) const;

  // 1..12 for the month whose name (in capitals, blank-padded, first `width`
  // characters) equals `text` so treated; 0 when none does.
  std::int32_t MonthStringToMonth(std::string_view text, std::size_t width) const;

  std::string CurrencyLtStr = "$";  // at most 5 characters each
  std::string CurrencyRtStr;
  char DecimalChar = '.';
  char CommaChar = ',';
  std::uint8_t CurrencyDigits = 2;
  char ListChar = ',';
  char SlashChar = '/';
  char TrueChar = 'T';
  char FalseChar = 'F';
  char YesChar = 'Y';
  char NoChar = 'N';
  std::string AMString = "AM";  // at most 5 characters each
  std::string PMString = "PM";
  char ColonChar = ':';
  std::string CountryName;
  std::uint8_t CurrencyFormat = 0;
  std::string LiteralF, LiteralG, LiteralH;  // at most 5 characters each
  std::string LongDatePicture;               // at most 39 characters
  std::uint8_t NegCurrencyFormat = 0;
  std::string ShortDatePicture;              // at most 29 characters
  bool LeadingZeroHours = false;
  bool TwelveHour = true;

 private:
  void ReadIntlSettings(const storage::IntlProfile& profile, const StringLookup& componentString);
  // The date separator and literal texts in place, then packing when asked for.
  void FinishDateString(std::string& out, std::string_view picture, bool pack) const;
};

// The settings every field and table cell uses, made on first use.
TOvcIntlSup& DefaultIntlSup();

}  // namespace controls
