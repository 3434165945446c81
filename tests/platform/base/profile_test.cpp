/*
 * Tests the settings-file functions against Windows-style profile reading: a fixture read in CR LF
 * and LF-only form, integer texts, writes that keep unrelated lines and refuse names or values
 * that would break the file, a large file read key by key quickly, and where BRIMVALE.INI and
 * WIN.INI are found and with which permissions. ScratchFolder and SavedEnvironment keep each
 * test's files and variables apart.
 */
#include "platform/base/profile.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <ctime>

#include "platform/base/folders.h"
#include "scratch_folder.h"

namespace platform {
namespace {

// The fixture holds the hard cases: a key before any section, blanks around names and values,
// quotes and an unclosed quote, keys equal but for case, a second section of the same name, and a
// Ctrl-Z end mark with text after it.
const char kFixture[] =
    "; Brimvale settings\r\n"
    "Orphan=before any section\r\n"
    "[Settings]\r\n"
    "  Name = Brimvale Cookbook  \r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Half=\"abc\r\n"
    "Empty=\r\n"
    "Dup=first\r\n"
    "DUP=second\r\n"
    "Number=42\r\n"
    "Hex=0x1F\r\n"
    "Neg= -7 \r\n"
    "Junk=12abc\r\n"
    "Big=4294967296\r\n"
    "Inline=value ; not a comment\r\n"
    ";Commented=1\r\n"
    "\r\n"
    "[settings]\r\n"
    "Later=second section of the same name\r\n"
    "[ Other ]\r\n"
    "name=other\r\n"
    "\x1A"
    "Trailing=after the end mark\r\n";

TEST(Profile, ReadsAsWindowsDoes) {
  ScratchFolder dir;
  std::string lfOnly = kFixture;
  // Erasing the CR of each CR LF pair gives the same fixture with LF-only line ends; both must
  // read alike.
  for (size_t at; (at = lfOnly.find("\r\n")) != std::string::npos;) lfOnly.erase(at, 1);
  for (const std::string& text : {std::string(kFixture), lfOnly}) {
    const std::string file = dir / "Fixture.INI";
    WriteWholeFile(file, text);
    const std::string name = dir / "fixture.ini";  // the file is found without case
    const auto read = [&](const char* section, const char* key) {
      // The default "def  " comes back as "def", as the Missing read shows: trailing blanks of the
      // default are dropped.
      return GetPrivateProfileString(section, key, "def  ", name);
    };
    EXPECT_EQ(read("SETTINGS", "name"), "Brimvale Cookbook");
    EXPECT_EQ(read("settings", "Quoted"), "  spaced  ");
    EXPECT_EQ(read("Settings", "Single"), "x");
    EXPECT_EQ(read("Settings", "Half"), "\"abc");
    EXPECT_EQ(read("Settings", "Empty"), "");
    // Only the first of two keys equal but for case is seen, and the later "[settings]" section is
    // not read, so "Later" gives the default.
    EXPECT_EQ(read("Settings", "dup"), "first");
    EXPECT_EQ(read("Settings", "Inline"), "value ; not a comment");
    EXPECT_EQ(read("Settings", "Missing"), "def");
    // A commented-out line cannot be looked up, while "Inline" showed that a semicolon inside a
    // value is kept.
    EXPECT_EQ(read("Settings", ";Commented"), "def");
    EXPECT_EQ(read("Settings", "Later"), "def");
    EXPECT_EQ(read("Other", "Name"), "other");
    EXPECT_EQ(read("Other", "Trailing"), "def");
    // A key above the first section cannot be reached, even with an empty section name.
    EXPECT_EQ(read("", "Orphan"), "def");
    EXPECT_EQ(read("Nowhere", "Name"), "def");

    const auto number = [&](const char* key) { return GetPrivateProfileInt("Settings", key, -99, name); };
    EXPECT_EQ(number("Number"), 42);
    EXPECT_EQ(number("Hex"), 31);
    EXPECT_EQ(number("Neg"), -7);
    // The whole value must be a number: trailing letters, a value past 32 bits, plain text or
    // empty give the default, while 0x hex is accepted.
    EXPECT_EQ(number("Junk"), -99);
    EXPECT_EQ(number("Big"), -99);
    EXPECT_EQ(number("Name"), -99);
    EXPECT_EQ(number("Empty"), -99);
    EXPECT_EQ(number("Missing"), -99);
  }

  const std::string missing = dir / "none.ini";
  EXPECT_EQ(GetPrivateProfileString("Settings", "Name", "dflt", missing), "dflt");
  EXPECT_EQ(GetPrivateProfileInt("Settings", "Number", 5, missing), 5);

  WriteWholeFile(dir / "long.ini", "[S]\r\nK=" + std::string(3000, 'v') + "\r\n");
  // Longer values are cut to kProfileValueMax characters.
  EXPECT_EQ(GetPrivateProfileString("S", "K", "", dir / "long.ini"), std::string(kProfileValueMax, 'v'));
}

TEST(Profile, IntegerTexts) {
  const struct {
    const char* text;
    std::optional<int32_t> value;
  } cases[] = {{"0", 0},           {"+12", 12},          {"-2147483648", INT32_MIN}, {"2147483648", std::nullopt},
               {"0xFFFFFFFF", -1}, {"0X7fffffff", INT32_MAX}, {"0x1FFFFFFFF", std::nullopt}, {"0x", std::nullopt},
               {"1.5", std::nullopt}, {"", std::nullopt},    {"-", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ParseProfileInt(c.text), c.value) << c.text;
}

TEST(Profile, WritesKeepUnrelatedLines) {
  ScratchFolder dir;
  const std::string file = dir / "brimvale.ini";
  WriteWholeFile(file,
      "; keep me\r\n"
      "[Configuration]\r\n"
      "Subtitle = My Book\r\n"
      "; a comment inside\r\n"
      "TipsOn=1\r\n"
      "\r\n"
      "[Window]\n"  // LF alone is read; the file is written back with CR LF
      "BrowseLeft=279\n");
  // Opened as "BRIMVALE.INI", the writes land in the existing brimvale.ini; sections and keys
  // match without case and keep the file's spelling, e.g. TipsOn.
  TIniFile ini(dir / "BRIMVALE.INI");
  EXPECT_TRUE(ini.WriteBool("configuration", "TIPSON", false));
  // A new key goes after the last key of its section, before the blank line.
  EXPECT_TRUE(ini.WriteInteger("Configuration", "Wrap8x11", 66));
  // A new section is added at the end after a blank line, and the value may itself contain '='.
  EXPECT_TRUE(ini.WriteString("Custom Color", "ColorA", "ColorA=FFFFFF"));
  EXPECT_TRUE(ini.WriteString("Window", "BrowseTop", "150"));
  EXPECT_TRUE(ini.DeleteKey("Window", "BrowseLeft"));
  // Deleting a key that is not there still reports success.
  EXPECT_TRUE(ini.DeleteKey("Window", "NotThere"));
  EXPECT_EQ(ReadWholeFile(file),
            "; keep me\r\n"
            "[Configuration]\r\n"
            "Subtitle = My Book\r\n"
            "; a comment inside\r\n"
            "TipsOn=0\r\n"
            "Wrap8x11=66\r\n"
            "\r\n"
            "[Window]\r\n"
            "BrowseTop=150\r\n"
            "\r\n"
            "[Custom Color]\r\n"
            "ColorA=ColorA=FFFFFF\r\n");
  EXPECT_FALSE(ini.ReadBool("Configuration", "TipsOn", true));
  EXPECT_EQ(ini.ReadString("Custom Color", "ColorA", ""), "ColorA=FFFFFF");

  // Refused writes change nothing.
  const std::string before = ReadWholeFile(file);
  // Text that would break the line layout is refused: line breaks in a value, '=' in a key, ']' in
  // a section name, an empty key.
  EXPECT_FALSE(ini.WriteString("Window", "Key", "two\r\nlines"));
  EXPECT_FALSE(ini.WriteString("Window", "A=B", "x"));
  EXPECT_FALSE(ini.WriteString("Win]dow", "A", "x"));
  EXPECT_FALSE(ini.WriteString("Window", "", "x"));
  // A Ctrl-Z would end the text there at the next read, and that read's write would
  // save the file cut short.
  EXPECT_FALSE(ini.WriteString("Window", "Last", "c:\\books\x1A.rwz"));
  EXPECT_FALSE(ini.WriteString("Window", "Ke\x1Ay", "x"));
  EXPECT_FALSE(ini.WriteString("Win\x1A" "dow", "A", "x"));
  EXPECT_FALSE(ini.EraseSection("Win\x1A" "dow"));
  EXPECT_EQ(ReadWholeFile(file), before);
  // An accepted write after the refused ones still works and leaves the other sections readable.
  EXPECT_TRUE(ini.WriteString("Window", "BrowseTop", "151"));
  EXPECT_EQ(ini.ReadString("Custom Color", "ColorA", ""), "ColorA=FFFFFF");

  // EraseSection matches the name without case and removes the section's keys.
  EXPECT_TRUE(ini.EraseSection("WINDOW"));
  EXPECT_EQ(ini.ReadInteger("Window", "BrowseTop", 7), 7);
  EXPECT_EQ(ini.ReadString("Configuration", "Subtitle", ""), "My Book");

  // A write into a folder that does not exist fails.
  EXPECT_FALSE(TIniFile(dir / "no/such/folder.ini").WriteString("S", "K", "V"));
}

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer the time limit is widened; GCC shows it through the macro, Clang through
// __has_feature.
#define PROFILE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PROFILE_SANITIZED 1
#endif
#endif
#ifdef PROFILE_SANITIZED
constexpr double kLargeFileReadSeconds = 10.0;  // checked memory and no optimiser
#else
constexpr double kLargeFileReadSeconds = 1.0;
#endif

// A settings file grown large (sections repeated over and over) is read key by key as a
// start reads it, in a small part of a second; a change made behind the reader is seen.
TEST(Profile, ALargeFileIsReadKeyByKeyQuickly) {
  ScratchFolder dir;
  const std::string file = dir / "LARGE.INI";
  std::string text;
  // Two-section blocks repeat until the text passes 330 KiB, so each section name appears many
  // times and only the first Configuration holds BOOK0, the one a read must return.
  for (int copy = 0; text.size() < 330 * 1024; ++copy)
    text += "[Configuration]\r\nCookBook=BOOK" + std::to_string(copy) + ".RWZ\r\nSubtitle=From the kitchen\r\n"
            "[Window]\r\nBrowseHeight=460\r\nCalHeight=300\r\n";
  WriteWholeFile(file, text);
  constexpr int kReads = 200;
  const std::clock_t started = std::clock();  // processor time: a busy machine does not count
  for (int i = 0; i < kReads; ++i) {
    ASSERT_EQ(GetPrivateProfileString("Configuration", "CookBook", "", file), "BOOK0.RWZ");
    // Each read asks for a different missing key, which must come back as the default.
    ASSERT_EQ(GetPrivateProfileInt("Window", "Missing" + std::to_string(i), -1, file), -1);
  }
  const double seconds = double(std::clock() - started) / CLOCKS_PER_SEC;
  EXPECT_LT(seconds, kLargeFileReadSeconds) << 2 * kReads << " reads of a " << text.size() << "-byte file";
  text.replace(text.find("BOOK0"), 5, "BOOKZ");  // same size, written in place
  WriteWholeFile(file, text);
  EXPECT_EQ(GetPrivateProfileString("Configuration", "CookBook", "", file), "BOOKZ.RWZ");
}

TEST(Profile, SettingsFolderAndIntlProfile) {
  // Pointing BRIMVALE_CONFIG at a not-yet-made folder shows that the first write creates it; the
  // variable is restored afterwards.
  SavedEnvironment environment({"BRIMVALE_CONFIG"});
  ScratchFolder dir;
  ::setenv("BRIMVALE_CONFIG", (dir / "config").c_str(), 1);

  EXPECT_EQ(GetProfileString("intl", "sDecimal", "."), ".");  // no WIN.INI: the default
  // A bare file name is placed in the BRIMVALE_CONFIG folder, and a newly made file is readable
  // and writable only by its owner.
  TIniFile settings("BRIMVALE.INI");
  ASSERT_TRUE(settings.WriteString("Configuration", "Subtitle", "x"));
  struct stat st;
  ASSERT_EQ(::stat((dir / "config/BRIMVALE.INI").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // An existing file keeps its bits; once it holds a secret it is the user's alone.
  const std::string ini = dir / "config/BRIMVALE.INI";
  ASSERT_EQ(::chmod(ini.c_str(), 0644), 0);
  ASSERT_TRUE(settings.WriteString("Configuration", "Subtitle", "y"));
  ASSERT_EQ(::stat(ini.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // WritePrivateProfileSecret tightens the file from 0644 to 0600, which the plain write before it
  // left alone; the other keys stay readable.
  ASSERT_TRUE(WritePrivateProfileSecret("EMailer", "SealedPassword", "1:00", "BRIMVALE.INI"));
  ASSERT_EQ(::stat(ini.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(settings.ReadString("Configuration", "Subtitle", ""), "y");

  // WIN.INI is found as lower-case win.ini in the settings folder, "intl" matches "[Intl]", and a
  // key missing there still gives the default.
  WriteWholeFile(dir / "config/win.ini", "[Intl]\r\nsDecimal=,\r\niCurrDigits=3\r\n");
  EXPECT_EQ(GetProfileString("intl", "sDecimal", "."), ",");
  EXPECT_EQ(GetProfileInt("intl", "iCurrDigits", 2), 3);
  EXPECT_EQ(GetProfileString("intl", "sThousand", ","), ",");
}

}  // namespace
}  // namespace platform
