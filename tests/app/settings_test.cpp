// The settings file: every key round-trips with its default when absent, a file written
// the Windows way reads as Windows reads it, values that do not convert take their own
// defaults, and the start cookbook is settled from the arguments and the settings.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "app/settings.h"
#include "app/startup_settings.h"
#include "platform/base/dialogs.h"
#include "platform/base/profile.h"
#include "storage/cookbook/cookbook_state.h"
#include "tests/app/app_folders.h"

namespace app {
namespace {

using platform::DialogResult;
using platform::ScriptedDialogs;
using platform::TIniFile;

void WriteText(const std::string& path, const std::string& text) {
  // Binary mode writes "\r\n" exactly as given. The temporary stream is closed at the end of the
  // statement, so the file is complete before it is read.
  std::ofstream(path, std::ios::binary) << text;
}

// Settings where every value differs from its default.
AppSettings EveryValueChanged() {
  AppSettings s;
  s.CookBook = "/books/Family.RWZ";
  s.MeasurementSystem = 1;
  s.InitialOrder = 2;
  s.Cvt2Gals = true;
  s.SubTitle = "From Gran's kitchen";
  s.Wavfile = "chime.wav";
  s.SaveWindow = s.AutoSave = true;
  s.Italicize = s.PSubtitle = false;
  s.PrepLeft = false;
  s.PrepCenter = s.PrepRight = s.PrepBlock = true;
  s.ZipOnExit = s.OrigQty = s.ZipOnly = true;
  s.TipsOn = false;
  // Every even-indexed nutrient is turned off, so the nutrient keys in the file alternate between
  // 0 and 1.
  for (size_t i = 0; i < s.Nutrients.size(); i += 2) s.Nutrients[i] = false;
  s.CapWord = s.AutoGuess = s.AutoOn = s.SinglePage = false;
  s.Wrap8x11 = 70;
  s.Wrap3x5 = 40;
  s.Wrap4x6 = 50;
  s.Pml4x6 = s.Pml3x5 = s.AutoSize = s.UseTabs = true;
  // Each window slot gets distinct numbers: slot w is at (10 + w, 20 + w) with size 500 + w by 400
  // + w.
  for (int w = 0; w < kWindowSlots; ++w) s.Windows[size_t(w)] = {10 + w, 20 + w, 500 + w, 400 + w};
  s.Pause = s.PrintCat = s.Borders = true;
  s.ReportType = 1;
  s.MultiplePerPage = true;
  s.PrintNotes = false;
  s.PrintCR = true;
  // Margin slot m becomes 0.25 × (m + 1), giving 0.25, 0.5, 0.75, 1.0 and on, values that print as
  // short decimals.
  for (int m = 0; m < kMarginSlots; ++m) s.Margins[size_t(m)] = 0.25f * float(m + 1);
  for (int f = 0; f < kFontSlots; ++f) {
    FontSetting& font = s.Fonts[size_t(f)];
    // The flags depend on f % 2 and f % 3, so neighbouring font slots differ in more than their
    // face name.
    font = {"Face " + std::to_string(f), uint32_t(0x102030 + f), -12 - f, 9 + f, true, f % 2 == 0, f % 3 == 0, true};
    s.FontSaved[size_t(f)] = true;
  }
  s.BackgroundColor = 0x00C0FFEE;
  // The high bit is set, so the file holds this value as the signed -2147483640, which the round
  // trip must read back.
  s.EditBackColor = 0x80000008u;
  s.NutriLinkColor = 255;
  return s;
}

class SettingsTest : public ::testing::Test {
 protected:
  // Declared before ini, so the folders exist by the time the settings file object is built.
  testing::AppFolders folders;
  TIniFile ini{kSettingsFile};
};

TEST_F(SettingsTest, MissingFileGivesEveryDefault) {
  const AppSettings s = ReadSettings(ini);
  // Comparing the whole struct covers every field; the lines below pin a few of the default values
  // themselves.
  EXPECT_EQ(s, AppSettings{});
  EXPECT_EQ(s.CookBook, "BOOK1.RWZ");
  EXPECT_TRUE(s.TipsOn);
  EXPECT_EQ(s.Wrap8x11, 66);
  EXPECT_EQ(s.ReportType, 2);
  EXPECT_FLOAT_EQ(s.Margins[kPageLeft], 0.7f);
  EXPECT_FLOAT_EQ(s.Margins[k3x5Left], 0.15f);
  EXPECT_EQ(s.BackgroundColor, 0x80000005u);
  EXPECT_EQ(s.NutriLinkColor, 16711680u);
  EXPECT_EQ(s.Windows[kBrowseWindow], (WindowPlace{279, 150, 632, 448}));
  EXPECT_EQ(s.Windows[kCalWindow], (WindowPlace{0, 0, 275, 298}));
}

TEST_F(SettingsTest, EveryKeyRoundTrips) {
  const AppSettings changed = EveryValueChanged();
  ASSERT_TRUE(WriteSettings(ini, changed));
  EXPECT_EQ(ReadSettings(ini), changed);

  // The keys are where the file's layout puts them, in its text forms.
  const auto value = [&](const char* section, const char* key) {
    return platform::GetPrivateProfileString(section, key, "<missing>", kSettingsFile);
  };
  EXPECT_EQ(value("Configuration", "Calories"), "1");
  EXPECT_EQ(value("Configuration", "Water"), "0");
  EXPECT_EQ(value("Configuration", "InitialOrder"), "2");
  EXPECT_EQ(value("Configuration", "SaveAvery4x6FieldFont"), "1");
  // 403 is 400 + 3, so the cal window height comes from slot 3 of the window loop.
  EXPECT_EQ(value("Window", "CalHeight"), "403");
  // Margins are written with at least one decimal place: 1.0 as "1.0" and 1.25 in full.
  EXPECT_EQ(value("Report", "LMargin"), "1.0");
  EXPECT_EQ(value("AVERY", "LMargin2"), "3.0");
  EXPECT_EQ(value("AVERY", "TMargin"), "1.25");
  // 0x80000008 is 2147483656, which as a signed 32-bit number is 2147483656 − 4294967296 =
  // -2147483640.
  EXPECT_EQ(value("EditBack", "Color"), "-2147483640");
  // Face 7 is the name given to font slot 7 by the loop.
  EXPECT_EQ(value("Avery4x6FieldFont", "Name"), "Face 7");

  // Written again with every default, it reads back as defaults; fonts not saved are
  // written as "Default" only.
  ASSERT_TRUE(WriteSettings(ini, AppSettings{}));
  EXPECT_EQ(ReadSettings(ini), AppSettings{});
  EXPECT_EQ(value("TitleFont", "Name"), "Default");
}

TEST_F(SettingsTest, WindowsWrittenFileReadsAsWindowsReadsIt) {
  // Section and key names come in any case, values carry blanks and quotes, one key appears twice
  // and one is in hex (0x40 is 64). BrowseTop is absent and must keep its default of 150.
  WriteText(folders.Ini(),
            "; written by hand\r\n"
            "[configuration]\r\n"
            "COOKBOOK = \"C:\\Books\\Soup.rwz\"\r\n"
            "initialorder=1\r\n"
            "InitialOrder=2\r\n"
            "tipson=0\r\n"
            "Wrap8x11=0x40\r\n"
            "savewindow=1\r\n"
            "\r\n"
            "[WINDOW]\r\n"
            "browseleft=  12  \r\n"
            "[report]\r\n"
            "TMARGIN=1.25\r\n"
            "type=1\r\n"
            "[font]\r\n"
            "name=Courier New\r\n"
            "size=11\r\n"
            "BOLD=1\r\n"
            "[background]\r\n"
            "color=2147483653\r\n"
            "[NutriLink]\r\n"
            "Color=-2147483643\r\n");
  const AppSettings s = ReadSettings(ini);
  EXPECT_EQ(s.CookBook, "C:\\Books\\Soup.rwz");
  EXPECT_EQ(s.InitialOrder, 1);  // the first duplicate wins
  EXPECT_FALSE(s.TipsOn);
  EXPECT_EQ(s.Wrap8x11, 64);
  EXPECT_EQ(s.Windows[kBrowseWindow].Left, 12);
  EXPECT_EQ(s.Windows[kBrowseWindow].Top, 150);
  EXPECT_FLOAT_EQ(s.Margins[kPageTop], 1.25f);
  EXPECT_EQ(s.ReportType, 1);
  EXPECT_TRUE(s.FontSaved[kBrowserFont]);
  // Only Name, Size and Bold are given, so the other font fields read back at their built-in
  // values.
  EXPECT_EQ(s.Fonts[kBrowserFont], (FontSetting{"Courier New", 0, 10, 11, true, false, false, false}));
  // Both spellings of the window colour.
  EXPECT_EQ(s.BackgroundColor, kColorWindow);
  EXPECT_EQ(s.NutriLinkColor, kColorWindow);
}

TEST_F(SettingsTest, ValuesThatDoNotConvertTakeTheirOwnDefault) {
  WriteText(folders.Ini(),
            "[Report]\r\nTMargin=1,5\r\nBMargin=2.5\r\nRMargin=\r\nLMargin=1e400\r\n"
            "[AVERY]\r\nTMargin=abc\r\nLMargin=0.333333333333333\r\nTMargin2=\r\n"
            "[Background]\r\nColor=blue\r\n[EditBack]\r\nColor=4294967296\r\n"
            "[NutriLink]\r\nColor=255\r\n"
            "[Configuration]\r\nWrap3x5=wide\r\nCvt2Gals=1\r\nCvt2Can10=1\r\nSubTitle=" +
                std::string(90, 's') + "\r\n");
  const AppSettings s = ReadSettings(ini);
  // "1,5" does not convert, so the top margin falls back to its own default. "1e400" overflows a
  // float and does the same for the left margin.
  EXPECT_FLOAT_EQ(s.Margins[kPageTop], 0.5f);
  EXPECT_FLOAT_EQ(s.Margins[kPageBottom], 2.5f);
  EXPECT_FLOAT_EQ(s.Margins[kPageRight], 0.0f);  // empty is 0
  EXPECT_FLOAT_EQ(s.Margins[kPageLeft], 0.7f);
  EXPECT_FLOAT_EQ(s.Margins[k3x5Top], 0.1f);
  // Cut to 12 characters, "0.333333333333333" reads as "0.3333333333".
  EXPECT_FLOAT_EQ(s.Margins[k3x5Left], 0.3333333f);  // cut to 12 characters
  EXPECT_FLOAT_EQ(s.Margins[k4x6Top], 0.0f);
  EXPECT_FLOAT_EQ(s.Margins[k3x5Bottom], 0.0f);
  EXPECT_EQ(s.BackgroundColor, kColorWindow);
  // 4294967296 does not fit in 32 bits, so the edit background takes the default colour, just as
  // the unconvertible "blue" does.
  EXPECT_EQ(s.EditBackColor, kColorWindow);
  EXPECT_EQ(s.NutriLinkColor, 255u);
  EXPECT_EQ(s.Wrap3x5, 66);
  EXPECT_TRUE(s.Cvt2Gals);
  // With both conversions set to 1, only Cvt2Gals is kept.
  EXPECT_FALSE(s.Cvt2Can10);  // never both
  EXPECT_EQ(s.SubTitle.size(), 80u);
}

TEST_F(SettingsTest, NumbersIgnoreTheProcessLocale) {
  // Falls back to a second locale name. When neither exists the test still runs under the C locale
  // and says so.
  const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  if (german == nullptr) german = std::setlocale(LC_NUMERIC, "de_DE");
  AppSettings s;
  s.Margins[kPageTop] = 1.75f;
  ASSERT_TRUE(WriteSettings(ini, s));
  // The number must be written with a point, not with the German decimal comma.
  EXPECT_EQ(platform::GetPrivateProfileString("Report", "TMargin", "", kSettingsFile), "1.75");
  EXPECT_FLOAT_EQ(ReadSettings(ini).Margins[kPageTop], 1.75f);
  // Puts the numeric locale back to C so later tests are not affected.
  std::setlocale(LC_NUMERIC, "C");
  if (german == nullptr) std::printf("note: no German locale here; formats checked under C only\n");
}

TEST_F(SettingsTest, FontSectionsNamedDefaultKeepTheBuiltInFont) {
  WriteText(folders.Ini(),
            "[TitleFont]\r\nName=Default\r\nSize=30\r\n"
            "[FieldFont]\r\nName=Liberation Serif\r\n"
            "[Avery3x5TitleFont]\r\nSize=14\r\n");
  const AppSettings s = ReadSettings(ini);
  EXPECT_FALSE(s.FontSaved[kTitleFont]);
  // A section named "Default" keeps the built-in font and ignores its Size of 30.
  EXPECT_EQ(s.Fonts[kTitleFont], BuiltInFont(kTitleFont));
  EXPECT_EQ(s.Fonts[kTitleFont].Size, 18);
  EXPECT_TRUE(s.FontSaved[kFieldFont]);
  // Only the name is given, so the size and other fields keep their built-in values.
  EXPECT_EQ(s.Fonts[kFieldFont], (FontSetting{"Liberation Serif", 0, 8, 8}));
  EXPECT_FALSE(s.FontSaved[kAvery3x5Title]);  // no Name key counts as "Default"
}

TEST(WindowPlaceTest, PlacesAreClampedToTheScreen) {
  struct Case {
    WindowPlace in, out;
  };
  // A place inside the screen is kept. Negative corners move to 0, and a window past the edge is
  // moved back until it just fits. One larger than the screen is cut to the screen size, and a
  // width of 5 or a negative height comes out as 100 by 100.
  const Case cases[] = {
      {{279, 150, 632, 448}, {279, 150, 632, 448}},
      {{-50, -20, 632, 448}, {0, 0, 632, 448}},
      {{1800, 1200, 632, 448}, {1024 - 632, 768 - 448, 632, 448}},
      {{10, 10, 3000, 2000}, {0, 0, 1024, 768}},
      {{10, 10, 5, -3}, {10, 10, 100, 100}},
  };
  for (const Case& c : cases) EXPECT_EQ(ClampToScreen(c.in, 1024, 768), c.out);
}

class CookbookPathTest : public SettingsTest {
 protected:
  // Makes a small file in the data folder, so that a name is found there.
  void Touch(const std::string& name) { WriteText(folders.Data(name), "x"); }
  ScriptedDialogs dialogs;
};

TEST_F(CookbookPathTest, ArgumentOrSettingNamesTheStartCookbook) {
  Touch("FAMILY.RWZ");
  Touch("Soups.zip");
  Touch("Cakes.RWZ");
  struct Case {
    std::vector<std::string> args;
    std::string configured, expected;
  };
  // A named argument beats the setting; an option argument is ignored in favour of the setting.
  // Names are found whatever their case or extension, while the returned path keeps the spelling
  // asked for. A setting of only blanks gives the bare default name.
  const Case cases[] = {
      {{"FAMILY.RWZ"}, "Cakes.RWZ", folders.Data("FAMILY.RWZ")},
      {{"-geometry"}, "Cakes.RWZ", folders.Data("Cakes.RWZ")},  // an option is no cookbook
      {{}, "family.rwz", folders.Data("family.rwz")},             // found without case
      {{}, "Soups", folders.Data("Soups")},                      // found as Soups.ZIP
      {{}, "Cakes.BAK", folders.Data("Cakes.BAK")},              // found as Cakes.RWZ
      {{folders.Data("Cakes.RWZ")}, "", folders.Data("Cakes.RWZ")},  // a path may hold "-"
      {{}, "   ", "BOOK1.RWZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.configured);
    EXPECT_EQ(SettleCookbookPath(c.args, c.configured), c.expected);
  }
  // Every case is settled without showing a dialog.
  EXPECT_EQ(dialogs.Shown().size(), 0u);
}

TEST_F(CookbookPathTest, AMissingCookbookIsPickedOrTheDefault) {
  // Scripts two open-file dialogs: the first picks a book, the second is cancelled.
  dialogs.ExpectOpenFile("/elsewhere/Picked.RWZ").ExpectOpenFile(std::nullopt);
  EXPECT_EQ(SettleCookbookPath({"Nowhere.RWZ"}, ""), "/elsewhere/Picked.RWZ");
  EXPECT_EQ(CookbookDialogFolder, folders.Data());
  // Cancelling the pick for a missing configured book falls back to the default book in the data
  // folder.
  EXPECT_EQ(SettleCookbookPath({}, "Nowhere"), folders.Data("BOOK1.RWZ"));
  EXPECT_EQ(dialogs.Pending(), 0u);
  // A first start: the default cookbook is missing and is kept, to be created.
  EXPECT_EQ(SettleCookbookPath({}, "BOOK1.RWZ"), folders.Data("BOOK1.RWZ"));
  // The default book, though missing, is kept without a dialog, so only the two scripted dialogs
  // were shown.
  EXPECT_EQ(dialogs.Shown().size(), 2u);
}

// A folder or a file that is no cookbook is refused with a message and the cookbook is
// picked as for a missing one; opening never sees it (it would offer to create a book over
// the file).
TEST_F(CookbookPathTest, AFolderOrOtherFileIsNoCookbook) {
  const std::string folder = folders.Data("Recipes");
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  Touch("notes.txt");
  Touch("plain");
  Touch("Cakes.RWZ");
  struct Case {
    std::string arg, message;
  };
  const Case cases[] = {
      {folder, folder + " is a folder, not a cookbook."},
      {folder + "/", folder + "/ is a folder, not a cookbook."},
      {"notes.txt", folders.Data("notes.txt") + " is not a cookbook."},
      {folders.Data("plain"), folders.Data("plain") + " is not a cookbook."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    // Each refused path shows its message and is then followed by the same pick dialog that a
    // missing book gets.
    dialogs.ExpectMessage(c.message, DialogResult::OK).ExpectOpenFile(folders.Data("Cakes.RWZ"));
    EXPECT_EQ(SettleCookbookPath({c.arg}, ""), folders.Data("Cakes.RWZ"));
    EXPECT_EQ(dialogs.Pending(), 0u);
  }
  // A folder named in the settings is refused in the same way. Cancelling the pick then gives the
  // default book.
  dialogs.ExpectMessage(folder + " is a folder, not a cookbook.", DialogResult::OK).ExpectOpenFile(std::nullopt);
  EXPECT_EQ(SettleCookbookPath({}, folder), folders.Data("BOOK1.RWZ"));
  // A real book is still taken without a word, by its data file or its archive.
  Touch("Soups.zip");
  // The count is taken here so the next two calls can be shown to add no dialog.
  const size_t shown = dialogs.Shown().size();
  EXPECT_EQ(SettleCookbookPath({folders.Data("Cakes.RWZ")}, ""), folders.Data("Cakes.RWZ"));
  EXPECT_EQ(SettleCookbookPath({"Soups"}, ""), folders.Data("Soups"));
  EXPECT_EQ(dialogs.Shown().size(), shown);
}

TEST_F(CookbookPathTest, LoadingSettlesPathSortKeyAndLists) {
  Touch("BOOK1.RWZ");
  WriteText(folders.Ini(), "[Configuration]\r\nInitialOrder=1\r\nZipOnExit=1\r\n");
  WriteText(folders.Data("VELL16.CAT"), "Soup\r\nStew\r\n");
  WriteText(folders.Data("TIPNUM.TXT"), "7\r\n");
  dialogs.ExpectMessage("Using default Yield list...", DialogResult::OK);
  // No yield list file exists, so loading warns once and falls back to the built-in yields.
  LoadSettings({});
  EXPECT_EQ(storage::CookbookPath, folders.Data("BOOK1.RWZ"));
  EXPECT_EQ(Options.CookBook, storage::CookbookPath);
  // InitialOrder 1 selects key number 2, both for sorting now and as the key to return to.
  EXPECT_EQ(storage::SortKeyNr, 2);
  EXPECT_EQ(ReturnKeyNr, 2);
  EXPECT_TRUE(storage::ZipSettings.ZipOnClose);
  EXPECT_EQ(CategoryList, (std::vector<std::string>{"Soup", "Stew"}));
  EXPECT_EQ(YieldList, kBuiltInYields);
  // The category list holds one entry per line of VELL16.CAT, and the tip number comes from
  // TIPNUM.TXT.
  EXPECT_EQ(TipNumber, 7);
  EXPECT_EQ(dialogs.Pending(), 0u);

  // Saving writes the key to return to and the settled cookbook.
  ReturnKeyNr = 3;
  ASSERT_TRUE(SaveSettings());
  // ReturnKeyNr 3 is saved as InitialOrder 2, one less than the key number, as loading read 1 as
  // key 2.
  EXPECT_EQ(platform::GetPrivateProfileInt("Configuration", "InitialOrder", -1, kSettingsFile), 2);
  EXPECT_EQ(platform::GetPrivateProfileString("Configuration", "CookBook", "", kSettingsFile),
            folders.Data("BOOK1.RWZ"));
}

}  // namespace
}  // namespace app
