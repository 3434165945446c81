/*
 * Checks that date pictures turn day numbers into text, and that [intl] settings become pictures,
 * separators and am/pm texts. Settings are built from a MapIntlProfile through ReadStDateSettings,
 * and the results of DateToPictureStr are compared with fixed strings. Two tests touch the
 * process-wide settings. One sets them with InitStDateSettings and then resets them. The other
 * runs in a child process, where they start unset and are read from WIN.INI in the folder named by
 * BRIMVALE_CONFIG.
 */
#include "storage/util/date_picture.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "storage/util/calendar.h"
#include "tests/storage/util/map_intl_profile.h"

using namespace storage;
using testing_util::MapIntlProfile;

namespace {

// Shared test date; the cases below expect it to show as Friday, Mar 05, 1999.
const std::int32_t k5Mar1999 = DMYtoDate(5, 3, 1999, 0);

// Reads settings from a map of [intl] keys, with today passed as 0. Keys that are left out fall
// back to defaults such as the '/' separator.
StDateSettings Settings(std::map<std::string, std::string> intl) {
  return ReadStDateSettings(MapIntlProfile(std::move(intl)), 0);
}

}  // namespace

// '/' in a picture is shown as the settings' date separator, so minus turns mm/dd/yyyy into
// 03-05-1999. An undefined date (-1, -77, or 876582, past the calendar) keeps the literal
// characters and blanks every field. Unpacked fields keep their width, so MM gives ' 3'. Packed
// fields drop the blanks, so MM/DD gives 3-5.
TEST(DatePicture, PicturesAgainstDates) {
  const StDateSettings minus = Settings({{"sDate", "-"}});
  const StDateSettings slash = Settings({});
  struct Case { const char* picture; std::int32_t date; bool pack; const StDateSettings* s; const char* text; };
  const Case cases[] = {
      {"mm/dd/yyyy", k5Mar1999, false, &minus, "03-05-1999"},
      {"mm/dd/yyyy", -1, false, &minus, "  -  -    "},
      {"mm/dd/yyyy", 876582, false, &minus, "  -  -    "},   // past the calendar: no date
      {"mm/dd/yyyy", -77, false, &slash, "  /  /    "},
      {"MM/DD", k5Mar1999, false, &minus, " 3- 5"},
      {"MM/DD", k5Mar1999, true, &minus, "3-5"},
      {"nnn", k5Mar1999, false, &slash, "Mar"},
      {"NNN", k5Mar1999, false, &slash, "MAR"},
      {"dd-NNN-yyyy", k5Mar1999, false, &slash, "05-MAR-1999"},
      {"yy", k5Mar1999, false, &slash, "99"},
      {"y", DMYtoDate(1, 1, 2000, 0), false, &slash, "0"},
      {"wwwwwwwwww nnnnnnnnn", k5Mar1999, false, &slash, "Friday     March    "},
      {"wwwwwwwwww nnnnnnnnn", k5Mar1999, true, &slash, "Friday March"},
      {"www, nnn dd, yyyy", k5Mar1999, false, &slash, "Fri, Mar 05, 1999"},
      {"yyyy/mm/dd", DMYtoDate(31, 12, 3999, 0), false, &slash, "3999/12/31"},
      {"yyyy/mm/dd", 0, false, &slash, "1600/01/01"},
      {"dd.mm.yy", k5Mar1999, false, &slash, "05.03.99"},
      {"NNNN mm", -1, true, &slash, "   "},   // undefined: the name run packs away
  };
  // The message names the failing picture, date and pack flag.
  for (const Case& c : cases)
    EXPECT_EQ(DateToPictureStr(c.picture, c.date, c.pack, *c.s), c.text)
        << c.picture << " / " << c.date << (c.pack ? " packed" : "");
}

TEST(DatePicture, LongDateFormatBecomesAPicture) {
  // Format letters dddd and MMMM become the picture runs wwww and nnnn, where w is the day name
  // and n the month name; a single d stays d.
  const StDateSettings us = Settings({{"sLongDate", "dddd, MMMM d, yyyy"}});
  EXPECT_EQ(us.longDatePicture, "wwww, nnnn d, yyyy");
  EXPECT_EQ(Settings({}).longDatePicture, "wwww, nnnn dd, yyyy");

  // Quoted texts go to the literal slots and come back through f, g and h.
  const StDateSettings es = Settings({{"sLongDate", "dddd' de 'MMMM' de 'yyyy"}});
  // The quoted ' de ' is stored in literals[0] and marked as ffff. The four-letter name runs cut
  // Friday and March to Frid and Marc when the picture is shown.
  EXPECT_EQ(es.longDatePicture, "wwwwffffnnnnggggyyyy");
  EXPECT_EQ(es.literals[0], " de ");
  EXPECT_EQ(DateToPictureStr(es.longDatePicture, k5Mar1999, false, es),
            "Frid de Marc de 1999");

  // No blank after ',' or '.': one is put in.
  EXPECT_EQ(Settings({{"sLongDate", "d.MMM.yyyy,dddd"}}).longDatePicture, "d. nnn. yyyy, wwww");
  // Every M becomes n in a format with a month name.
  EXPECT_EQ(Settings({{"sLongDate", "MMM yyyy (M)"}}).longDatePicture, "nnn yyyy (n)");
}

// The format is far longer than the picture capacity. The picture stops at kStLongDateMax, each
// literal keeps only its first six characters (marked by six f's), and only three quoted texts get
// slots.
TEST(DatePicture, LongPicturesAndLiteralsStayWithinTheirCapacity) {
  const std::string longFormat =
      "'abcdefghij' dddd,MMMM,d,yyyy,dddd,MMMM,d,yyyy,'klmnopq','rstuvw','xyz' dd";
  const StDateSettings s = Settings({{"sLongDate", longFormat}});
  EXPECT_EQ(s.longDatePicture.size(), kStLongDateMax);
  EXPECT_EQ(s.longDatePicture.substr(0, 13), "ffffff wwww, ");
  EXPECT_EQ(s.literals[0], "abcdef");
  EXPECT_EQ(s.literals[1], "klmnop");
  EXPECT_EQ(s.literals[2], "rstuvw");  // a fourth quoted text is left in the format
  // Every edit of a format of any length keeps within the capacity.
  for (std::size_t n = 0; n < 200; n += 7) {
    const std::string format(n, ',');
    // Commas make the edit put in blanks, yet for every length tried the picture must come back no
    // longer than the 39 passed in.
    EXPECT_LE(EditLongDatePattern(format, 5, 39, false).picture.size(), 39u);
  }
}

// Each setting is taken from the profile. The am text is cut to seven characters.
TEST(DatePicture, SettingsFromTheProfile) {
  const StDateSettings s = Settings({{"sDate", "."},
                                     {"s1159", "vormittags"},
                                     {"s2359", "pm"},
                                     {"sShortDate", "dd.MM.yyyy"}});
  EXPECT_EQ(s.dateSeparator, '.');
  EXPECT_EQ(s.amText, "vormitt");  // at most 7 characters
  EXPECT_EQ(s.pmText, "pm");
  // The short format dd.MM.yyyy is stored as dd/MM/yyyy. When the picture is shown, the '.'
  // separator is put back, and unpacked MM shows 3 as ' 3'.
  EXPECT_EQ(s.shortDatePicture, "dd/MM/yyyy");
  EXPECT_EQ(DateToPictureStr(s.shortDatePicture, k5Mar1999, false, s), "05. 3.1999");
  const StDateSettings d = Settings({});
  EXPECT_EQ(d.dateSeparator, '/');
  EXPECT_EQ(d.amText, "AM");
  EXPECT_EQ(d.shortDatePicture, "MM/dd/yy");
  // A 50-character short format is cut to kStShortDateMax.
  EXPECT_EQ(Settings({{"sShortDate", std::string(50, 'y')}}).shortDatePicture.size(),
            kStShortDateMax);

  // InitStDateSettings sets the shared settings that the three-argument DateToPictureStr uses, and
  // keeps today as it was passed.
  InitStDateSettings(MapIntlProfile(std::map<std::string, std::string>{{"sDate", "-"}}), k5Mar1999);
  EXPECT_EQ(StDateSettingsInUse().today, k5Mar1999);
  EXPECT_EQ(DateToPictureStr("mm/dd/yyyy", k5Mar1999, false), "03-05-1999");
  // Resets the shared settings from an empty profile, so later tests in this process do not get
  // the '-' separator.
  InitStDateSettings(MapIntlProfile(), -1);
}

// Without an explicit start, the first date shown reads [intl] of WIN.INI in the settings
// folder. The check runs in a fresh copy of this program, where nothing set them before.
TEST(DatePicture, SettingsInUseComeFromWinIniWhenNoneWereSet) {
  // The threadsafe style re-runs the test binary for the child, so the shared settings are unset
  // when the block starts.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The block reports only through its exit code: 2 if the folder cannot be made, 1 if either
  // result differs, and 0 if both match. _Exit skips destructors and atexit handlers.
  EXPECT_EXIT(
      {
        char folder[] = "/tmp/brimvale-st-intl-XXXXXX";
        if (mkdtemp(folder) == nullptr) std::_Exit(2);
        std::ofstream(std::string(folder) + "/WIN.INI", std::ios::binary)
            << "[intl]\r\nsDate=-\r\nsLongDate=dddd d MMMM\r\n";
        setenv("BRIMVALE_CONFIG", folder, 1);
        const std::string text = DateToPictureStr("mm/dd/yyyy", k5Mar1999, false);
        const std::string longPicture = StDateSettingsInUse().longDatePicture;
        std::filesystem::remove_all(folder);
        std::_Exit(text == "03-05-1999" && longPicture == "wwww d nnnn" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The count is case sensitive and is 0 for an empty string.
TEST(DatePicture, CountChar) {
  EXPECT_EQ(CountChar("mm/dd/yyyy", 'y'), 4u);
  EXPECT_EQ(CountChar("mm/dd/yyyy", 'Y'), 0u);
  EXPECT_EQ(CountChar("", '/'), 0u);
}
