#include "controls/intl_sup.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "controls/date_util.h"
#include "platform/base/clock.h"
#include "tests/storage/util/map_intl_profile.h"

using namespace controls;
using testing_util::MapIntlProfile;

namespace {

using Settings = std::map<std::string, std::string>;

TOvcIntlSup Make(Settings intl, std::map<std::uint16_t, std::string> strings = {}) {
  return TOvcIntlSup(MapIntlProfile(std::move(intl)), [strings](std::uint16_t id) {
    auto it = strings.find(id);
    return it == strings.end() ? std::string() : it->second;
  });
}

const std::int32_t k5Jan1996 = DMYtoDate(5, 1, 1996, 0);

}  // namespace

// With an empty profile every setting takes its built-in default; BuildDatePicture(true) widens
// the year of the short date picture to four digits while false keeps two, and both turn its
// "MM/dd" into the field picture's "mm/dd".
TEST(IntlSup, DefaultsWithoutAnIntlSection) {
  const TOvcIntlSup intl = Make({});
  EXPECT_EQ(intl.ShortDatePicture, "MM/dd/yy");
  EXPECT_EQ(intl.BuildDatePicture(true), "mm/dd/yyyy");
  EXPECT_EQ(intl.BuildDatePicture(false), "mm/dd/yy");
  EXPECT_EQ(intl.LongDatePicture, "wwww, nnnn dd, yyyy");
  EXPECT_EQ(intl.BuildTimePicture(false), "Hh:mm tt");
  EXPECT_EQ(intl.BuildTimePicture(true), "Hh:mm:ss tt");
  EXPECT_EQ(intl.CurrencyLtStr, "$");
  EXPECT_EQ(intl.CurrencyRtStr, "");
  EXPECT_EQ(intl.DecimalChar, '.');
  EXPECT_EQ(intl.CommaChar, ',');
  EXPECT_EQ(intl.CurrencyDigits, 2);
  EXPECT_EQ(intl.SlashChar, '/');
  EXPECT_EQ(intl.ColonChar, ':');
  EXPECT_EQ(intl.AMString, "AM");
  EXPECT_EQ(intl.YesChar, 'Y');
  EXPECT_EQ(intl.FalseChar, 'F');
}

// Each profile key shown here is expected to override one default; the injected component strings
// replace the yes, no, true and false characters only when a string is exactly one character long.
// Worked through: "d.M.yyyy" loses its '.' separator to the picture's '/', becomes "DD/MM/yyyy"
// for a field, and prints 5 March 1999 as " 5. 3.1999", with blank-padded day and month and '.' as
// the separator.
TEST(IntlSup, SettingsFromTheProfileAndComponentStrings) {
  const TOvcIntlSup intl = Make({{"sDecimal", ","},
                                 {"sThousand", "."},
                                 {"iCurrDigits", "0"},
                                 {"sCurrency", "EURO12"},
                                 {"iCurrency", "3"},
                                 {"sDate", "."},
                                 {"sTime", "."},
                                 {"iTLZero", "1"},
                                 {"iTime", "1"},
                                 {"sCountry", "Deutschland"},
                                 {"s1159", "vorm."},
                                 {"sShortDate", "d.M.yyyy"},
                                 {"sLongDate", "dddd, d. MMMM yyyy"}},
                                {{34368, "J"}, {34369, "N"}, {34370, "WW"}, {34371, ""}});
  EXPECT_EQ(intl.DecimalChar, ',');
  EXPECT_EQ(intl.CommaChar, '.');
  EXPECT_EQ(intl.CurrencyDigits, 0);
  // With iCurrency 3 the symbol goes to the right after a blank, and "EURO12" keeps only its first
  // four letters.
  EXPECT_EQ(intl.CurrencyRtStr, " EURO");
  EXPECT_EQ(intl.CurrencyLtStr, "");
  EXPECT_EQ(intl.CountryName, "Deutschland");
  EXPECT_EQ(intl.ShortDatePicture, "d/M/yyyy");
  EXPECT_EQ(intl.BuildDatePicture(false), "DD/MM/yyyy");
  EXPECT_EQ(intl.LongDatePicture, "wwww, d. nnnn yyyy");
  // iTLZero 1 and iTime 1 give two-digit hours with no AM/PM field.
  EXPECT_EQ(intl.BuildTimePicture(true), "hh:mm:ss");
  EXPECT_EQ(intl.YesChar, 'J');
  EXPECT_EQ(intl.TrueChar, 'T');   // "WW" is not one character
  EXPECT_EQ(intl.FalseChar, 'F');  // nor is ""
  EXPECT_EQ(intl.DateToDateString(intl.BuildDatePicture(false), DMYtoDate(5, 3, 1999, 0), false),
            " 5. 3.1999");
  EXPECT_EQ(intl.TimeToTimeString("hh:mm", 13 * 3600 + 5 * 60, false), "13.05");
  // iCurrency 2 puts the symbol on the left followed by a blank, and 1 puts it on the right with
  // no blank.
  EXPECT_EQ(Make({{"iCurrency", "2"}, {"sCurrency", "kr"}}).CurrencyLtStr, "kr ");
  EXPECT_EQ(Make({{"iCurrency", "1"}, {"sCurrency", "kr"}}).CurrencyRtStr, "kr");
}

// Quoted text in sLongDate becomes a run of 'f' or 'g' as long as the text: " den " is five
// characters, so "fffff", and ". " is two, so "gg"; the texts themselves are kept in LiteralF and
// LiteralG.
TEST(IntlSup, LongDateLiteralsAndCapacity) {
  const TOvcIntlSup intl = Make({{"sLongDate", "dddd' den 'd'. 'MMMM yyyy"}});
  EXPECT_EQ(intl.LongDatePicture, "wwwwfffffdggnnnn yyyy");
  EXPECT_EQ(intl.LiteralF, " den ");
  EXPECT_EQ(intl.LiteralG, ". ");
  EXPECT_EQ(intl.DateToDateString(intl.LongDatePicture, DMYtoDate(5, 3, 1999, 0), true),
            "Frid den 5. Marc 1999");  // names are cut to their runs
  // Over-long settings are cut: 60 'y' and a quoted literal leave a 39-character long picture, 40
  // 'd' leave a 29-character short one, and the eight-letter literal keeps five.
  const TOvcIntlSup longer = Make({{"sLongDate", std::string(60, 'y') + "'abcdefgh'"},
                                   {"sShortDate", std::string(40, 'd')}});
  EXPECT_EQ(longer.LongDatePicture.size(), 39u);
  EXPECT_EQ(longer.ShortDatePicture.size(), 29u);
  EXPECT_EQ(longer.LiteralF, "abcde");
}

// (picture, value) -> text -> value, with settings injected.
TEST(IntlSup, DatePicturesRoundTrip) {
  // sDate "-" makes every '/' of a picture print as '-'.
  const TOvcIntlSup intl = Make({{"sDate", "-"}});
  struct Case { const char* picture; std::int32_t date; const char* text; } cases[] = {
      {"dd nnn yyyy", k5Jan1996, "05 Jan 1996"},
      {"DD NNN yyyy", k5Jan1996, " 5 JAN 1996"},
      {"mm/dd/yyyy", DMYtoDate(31, 12, 3999, 0), "12-31-3999"},
      {"MM/DD/yyyy", 0, " 1- 1-1600"},
      {"yyyy/mm/dd", DMYtoDate(29, 2, 2000, 0), "2000-02-29"},
      {"nnnnnnnnn dd, yyyy", DMYtoDate(30, 9, 2024, 0), "September 30, 2024"},
      {"NNNNN dd yyyy", DMYtoDate(30, 9, 2024, 0), "SEPTE 30 2024"},
  };
  // Each case must print to its text and read back to the same date; date 0 is expected to be 1
  // January 1600.
  for (const auto& c : cases) {
    const std::string text = intl.DateToDateString(c.picture, c.date, false);
    EXPECT_EQ(text, c.text) << c.picture;
    EXPECT_EQ(intl.DateStringToDate(c.picture, c.text, 0), c.date) << c.picture;
  }
  // A run of nine 'w' pads "Friday" with blanks to nine positions.
  EXPECT_EQ(intl.DateToDateString("wwwwwwwww mm/dd/yy", k5Jan1996, false), "Friday    01-05-96");
  // With the last argument true the month name is not padded out to its nine-letter run, and
  // upper-case letters give upper-case names.
  EXPECT_EQ(intl.DateToDateString("WWW, NNNNNNNNN dd", k5Jan1996, true), "FRI, JANUARY 05");
}

TEST(IntlSup, ReadingDateTexts) {
  const TOvcIntlSup intl = Make({});
  // Month 1 and day 5 blank-padded, year 96: 5 January 1996 for epochs 1897..1996.
  for (std::int32_t epoch : {1897, 1950, 1996})
    EXPECT_EQ(intl.DateStringToDate("MM/DD/yy", " 1/ 5/96", epoch), k5Jan1996) << epoch;
  // With epoch 1997 the window is 1997..2096, so "96" is read as 2096.
  EXPECT_EQ(intl.DateStringToDate("MM/DD/yy", " 1/ 5/96", 1997), DMYtoDate(5, 1, 2096, 0));
  EXPECT_TRUE(intl.DateStringIsBlank("MM/DD/yy", "  /  /  "));
  EXPECT_FALSE(intl.DateStringIsBlank("MM/DD/yy", "  / 5/  "));
  // A text of blanks reads as -1, the same value that stands for a wrong day such as 30 February,
  // a non-digit or an unknown month name.
  EXPECT_EQ(intl.DateStringToDate("MM/DD/yy", "  /  /  ", 1950), -1);
  EXPECT_EQ(intl.DateStringToDate("mm/dd/yyyy", "02/30/2000", 0), -1);
  EXPECT_EQ(intl.DateStringToDate("mm/dd/yyyy", "0x/01/2000", 0), -1);
  EXPECT_EQ(intl.DateStringToDate("mm/dd/yyyy", "01/01/2000 ", 0), -1);  // lengths differ
  EXPECT_EQ(intl.DateStringToDate("dd nnn yyyy", "05 XYZ 1996", 0), -1);
  // Month names are expected to match regardless of case.
  EXPECT_EQ(intl.DateStringToDate("dd nnn yyyy", "05 jan 1996", 0), k5Jan1996);
  // Date -1 prints blanks in every field; here that is "  /  /  ", then a blank and three more for
  // "nnn". A date as large as 999999 prints blanks as well.
  EXPECT_EQ(intl.DateToDateString("mm/dd/yy nnn", -1, false), std::string("  /  /  ") + "    ");
  EXPECT_EQ(intl.DateToDateString("mm/dd/yy", 999999, false), "  /  /  ");

  // Fields the picture lacks: day 1, the default month and year.
  DefaultYear = 2001;
  DefaultMonth = 7;
  EXPECT_EQ(intl.DateStringToDate("dd", "15", 0), DMYtoDate(15, 7, 2001, 0));
  EXPECT_EQ(intl.DateStringToDate("mm/yyyy", "03/1999", 0), DMYtoDate(1, 3, 1999, 0));
  // MonthStringToMonth compares the given number of letters: "MA" matches March before May, "JU"
  // matches June before July, and "Mayo" with 3 gives 0, no month.
  EXPECT_EQ(intl.MonthStringToMonth("MA", 2), 3);
  EXPECT_EQ(intl.MonthStringToMonth("JU", 2), 6);
  EXPECT_EQ(intl.MonthStringToMonth("jul", 3), 7);
  EXPECT_EQ(intl.MonthStringToMonth("May", 5), 5);
  EXPECT_EQ(intl.MonthStringToMonth("Mayo", 3), 0);
}

TEST(IntlSup, TimePicturesAndAmPm) {
  const TOvcIntlSup intl = Make({});
  // Twelve-hour reading: 12 AM is hour 0 and 12 PM hour 12, while hour 00, hour 13, a blank or
  // unknown AM/PM, a blank hour or a non-digit all give -1; "pm" and "aM" are read regardless of
  // case.
  struct Case { const char* text; std::int32_t time; } reads[] = {
      {"12:30 AM", 30 * 60},        {"12:30 PM", 12 * 3600 + 30 * 60},
      {"01:30 PM", 13 * 3600 + 1800}, {"00:30 AM", -1},
      {"01:30   ", -1},             {"01:30 XM", -1},
      {"01:30 pm", 13 * 3600 + 1800}, {"11:59 aM", 11 * 3600 + 59 * 60},
      {"13:30 PM", -1},
      {"  :30 PM", -1},             {"  :30 AM", -1},  // a blank hour is no hour
      {"x1:30 PM", -1},
  };
  for (const auto& c : reads) EXPECT_EQ(intl.TimeStringToTime("hh:mm tt", c.text), c.time) << c.text;

  // Times are seconds since midnight: 0 prints as "12:00 AM", "Hh" pads a one-digit hour with a
  // blank, and packing drops that blank and the zero padding of "HH:MM", so 3660 becomes "1:1".
  // Both -1 and 86400, one full day, print blank fields.
  struct Out { const char* picture; std::int32_t time; bool pack; const char* text; } outs[] = {
      {"hh:mm tt", 0, false, "12:00 AM"},
      {"hh:mm tt", 13 * 3600 + 5 * 60, false, "01:05 PM"},
      {"Hh:mm:ss tt", 9 * 3600 + 7, false, " 9:00:07 AM"},
      {"Hh:mm:ss tt", 9 * 3600 + 7, true, "9:00:07 AM"},
      {"HH:MM", 23 * 3600 + 59 * 60, false, "23:59"},
      {"HH:MM", 3600 + 60, true, "1:1"},
      {"hh:mm:ss", -1, false, "  :  :  "},
      {"hh:mm tt", 86400, false, "  :     "},
  };
  for (const auto& o : outs) {
    EXPECT_EQ(intl.TimeToTimeString(o.picture, o.time, o.pack), o.text) << o.picture << ' ' << o.time;
    // Only unpacked texts of times within 0..86399 are read back, since packed texts no longer
    // line up with their pictures.
    if (!o.pack && o.time >= 0 && o.time < 86400) {
      EXPECT_EQ(intl.TimeStringToTime(o.picture, o.text), o.time) << o.picture;
    }
  }
  // A 't' field starting with a blank takes the picture's blank before it along when packed.
  EXPECT_EQ(intl.TimeToTimeString("hh:mm tt", -1, true), "  :  ");
  // A one-letter AM string is printed packed as "A"; when reading, its two-position run holds "A"
  // followed by a blank.
  const TOvcIntlSup shortAm = Make({{"s1159", "A"}, {"s2359", "PM"}});
  EXPECT_EQ(shortAm.TimeToTimeString("hh:mm tt", 3600, true), "01:00 A");
  EXPECT_EQ(shortAm.TimeStringToTime("hh:mm tt", "01:00 A "), 3600);
  // Without AM/PM strings a 't' field is not read.
  const TOvcIntlSup none = Make({{"s1159", ""}, {"s2359", ""}});
  // With both strings empty the hour is read and printed as a 24-hour value, and the 'tt'
  // positions stay blank.
  EXPECT_EQ(none.TimeStringToTime("hh:mm tt", "13:00   "), 13 * 3600);
  EXPECT_EQ(none.TimeToTimeString("hh:mm tt", 13 * 3600, false), "13:00   ");
}

// The program's settings come from [intl] of WIN.INI in the settings folder, and from
// nothing else: the process locale is set to something else on purpose.
TEST(IntlSup, ProgramSettingsComeFromWinIni) {
  // The folder is made fresh and WIN.INI written with CRLF lines under an "[Intl]" header; the
  // file is closed at the end of the block, before anything reads it.
  char folder[] = "/tmp/brimvale-intl-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  {
    std::ofstream ini(std::string(folder) + "/WIN.INI", std::ios::binary);
    ini << "[Intl]\r\nsDate=-\r\nsShortDate=dd-MM-yyyy\r\ns1159=vm\r\ns2359=nm\r\niTLZero=1\r\n";
  }
  // The previous BRIMVALE_CONFIG is saved so it can be put back, and LC_ALL is set to a German
  // locale to show the locale has no effect.
  const char* old = getenv("BRIMVALE_CONFIG");
  const std::string saved = old ? old : "";
  setenv("BRIMVALE_CONFIG", folder, 1);
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  // The default constructor reads the settings while the environment points at the folder; the
  // environment is restored and the folder removed right after, and the assertions below still see
  // the values, so they were kept at construction.
  const TOvcIntlSup intl;
  if (old) setenv("BRIMVALE_CONFIG", saved.c_str(), 1); else unsetenv("BRIMVALE_CONFIG");
  unsetenv("LC_ALL");
  std::filesystem::remove_all(folder);

  EXPECT_EQ(intl.SlashChar, '-');
  // sShortDate "dd-MM-yyyy" with sDate '-' is stored with '/' as the separator.
  EXPECT_EQ(intl.ShortDatePicture, "dd/MM/yyyy");
  EXPECT_EQ(intl.DecimalChar, '.');  // not in WIN.INI: the default, whatever the locale
  // iTLZero=1 turns the default "Hh" into the zero-padded "hh".
  EXPECT_EQ(intl.BuildTimePicture(false), "hh:mm tt");
  // The s1159 and s2359 values "vm" and "nm" replace AM and PM, and the upper-case "NM" is still
  // read as afternoon.
  EXPECT_EQ(intl.TimeToTimeString("hh:mm tt", 15 * 3600, false), "03:00 nm");
  EXPECT_EQ(intl.TimeStringToTime("hh:mm tt", "03:00 NM"), 15 * 3600);
  EXPECT_EQ(intl.YesChar, 'Y');  // from the component strings
  EXPECT_EQ(intl.NoChar, 'N');
}

TEST(DateUtil, TodayAndNowComeFromTheProgramClock) {
  // FakeClock is made with a date and a time in seconds; ScopedClock installs it for this scope,
  // so CurrentDate and TimeNow must return exactly those values.
  platform::FakeClock fake(DMYtoDate(31, 1, 2001, 0), 12 * 3600 + 5);
  platform::ScopedClock use(fake);
  EXPECT_EQ(CurrentDate(), DMYtoDate(31, 1, 2001, 0));
  EXPECT_EQ(TimeNow(), 12 * 3600 + 5);
  // InitDateDefaults takes DefaultYear and DefaultMonth from today on the program clock, here 31
  // January 2001, replacing the values set in ReadingDateTexts.
  InitDateDefaults();
  EXPECT_EQ(DefaultYear, 2001);
  EXPECT_EQ(DefaultMonth, 1);
}
