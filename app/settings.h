// The program's settings and the file that keeps them, "BRIMVALE.INI" in the settings
// folder, read and written one key at a time with the private-profile rules.
//
// Sections and keys (default when the key is missing):
//   [Configuration]  CookBook "BOOK1.RWZ", MeasurementSystem 0 (0 US, 1 metric),
//                    InitialOrder 0 (sort key - 1), Cvt2Gals 0, Cvt2Can10 0, SubTitle "",
//                    Wavfile "", SaveWindow 0, AutoSave 0, Italicize 1, PSubtitle 1,
//                    PrepLeft 1, PrepCenter 0, PrepRight 0, PrepBlock 0, ZipOnExit 0,
//                    OrigQty 0, ZipOnly 0, TipsOn 1, Water .. Chol 1 (31 nutrients),
//                    CapWord 1, AutoGuess 1, AutoOn 1, SinglePage 1, Wrap8x11 66,
//                    Wrap3x5 66, Wrap4x6 66, Pml4x6 0, Pml3x5 0, AutoSize 0, UseTabs 0,
//                    and, written only, SaveFont, SaveEditFont, SaveTitleFont,
//                    SaveFieldFont, SaveAvery3x5TitleFont .. SaveAvery4x6FieldFont
//   [Window]         BrowseLeft/Top/Width/Height 279 150 632 448, Edit.. 210 154 619 471,
//                    Shop.. 205 108 634 452, Cal.. 0 0 275 298 (read only when SaveWindow
//                    is on, written only when it is on)
//   [Report]         Pause 0, PrintCat 0, Borders 0, Type 2, MPP 0, PrintNotes 1,
//                    PrintCR 0, TMargin "0.5", BMargin "0.5", RMargin "0.5", LMargin "0.7"
//   [AVERY]          TMargin "0.10", BMargin "0.0", RMargin "0.0", LMargin "0.15" (3x5
//                    cards), TMargin2 .. LMargin2 the same (4x6 cards)
//   [Font] [Font2] [TitleFont] [FieldFont] [Avery3x5TitleFont] [Avery3x5FieldFont]
//   [Avery4x6TitleFont] [Avery4x6FieldFont]
//                    Name, Color, Height, Size, Bold, Italic, Underline, Strikeout. Name
//                    "Default" (also when missing) leaves the font as built in and clears
//                    its save flag; otherwise the font comes from the keys and is saved.
//   [Background] [EditBack] [NutriLink]
//                    Color: signed decimal colour (0x80000005, the window colour, for the
//                    first two, 16711680 for the last)
// Booleans are "0"/"1", integers and colours decimal. Margins are decimal inches with a
// point; they never depend on the machine's locale. A value that does not convert (a
// margin "1,5", a colour "blue") takes that key's own default and the rest are read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/profile.h"

namespace platform {
struct FontChoice;
}

namespace app {

inline constexpr const char* kSettingsFile = "BRIMVALE.INI";
inline constexpr int kNutrientCount = 31;
// The nutrient set: settings keys and report order.
extern const std::array<const char*, kNutrientCount> kNutrientKeys;

// Colour values as the settings keep them.
inline constexpr uint32_t kColorWindow = 0x80000005u;  // the window background colour
inline constexpr uint32_t kColorPureBlue = 0x00FF0000u;

struct FontSetting {
  std::string Name;
  uint32_t Color = 0;
  int32_t Height = 8;
  int32_t Size = 8;
  bool Bold = false, Italic = false, Underline = false, Strikeout = false;
  bool operator==(const FontSetting&) const = default;
};

// The font dialog's starting choice for a kept font.
platform::FontChoice FontChoiceOf(const FontSetting& f);

// The font sections, in the order they are read.
enum FontSlot {
  kBrowserFont,      // "Font": the recipe list
  kEditorFont,       // "Font2": the recipe editor's fields
  kTitleFont,        // report title
  kFieldFont,        // report detail
  kAvery3x5Title,
  kAvery3x5Field,
  kAvery4x6Title,
  kAvery4x6Field,
  kFontSlots
};
extern const std::array<const char*, kFontSlots> kFontSections;
// The built-in font of each slot (what a "Default" section leaves).
FontSetting BuiltInFont(int slot);

struct WindowPlace {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const WindowPlace&) const = default;
};
enum WindowSlot { kBrowseWindow, kEditWindow, kShopWindow, kCalWindow, kWindowSlots };
extern const std::array<const char*, kWindowSlots> kWindowPrefixes;  // "Browse", "Edit" ...
WindowPlace DefaultWindowPlace(int slot);
// The place moved and shrunk as little as needed to lie wholly on a screen of that size.
WindowPlace ClampToScreen(WindowPlace place, int screenWidth, int screenHeight);

// Margins in inches: the page, the 3x5 cards and the 4x6 cards, each top, bottom, right,
// left.
enum MarginSlot {
  kPageTop, kPageBottom, kPageRight, kPageLeft,
  k3x5Top, k3x5Bottom, k3x5Right, k3x5Left,
  k4x6Top, k4x6Bottom, k4x6Right, k4x6Left,
  kMarginSlots
};
float DefaultMargin(int slot);

struct AppSettings {
  // Configuration
  std::string CookBook = "BOOK1.RWZ";
  int32_t MeasurementSystem = 0;
  int32_t InitialOrder = 0;
  bool Cvt2Gals = false, Cvt2Can10 = false;
  std::string SubTitle;  // at most 80 characters
  std::string Wavfile;
  bool SaveWindow = false, AutoSave = false;
  bool Italicize = true, PSubtitle = true;
  bool PrepLeft = true, PrepCenter = false, PrepRight = false, PrepBlock = false;
  bool ZipOnExit = false, OrigQty = false, ZipOnly = false, TipsOn = true;
  std::array<bool, kNutrientCount> Nutrients = FilledNutrients();
  bool CapWord = true, AutoGuess = true, AutoOn = true, SinglePage = true;
  int32_t Wrap8x11 = 66, Wrap3x5 = 66, Wrap4x6 = 66;
  bool Pml4x6 = false, Pml3x5 = false, AutoSize = false, UseTabs = false;
  // Window
  std::array<WindowPlace, kWindowSlots> Windows = DefaultWindows();
  // Report
  bool Pause = false, PrintCat = false, Borders = false;
  int32_t ReportType = 2;  // 1 both serving quantities, 2 one
  bool MultiplePerPage = false, PrintNotes = true, PrintCR = false;
  std::array<float, kMarginSlots> Margins = DefaultMargins();
  // Fonts and their save flags, colours.
  std::array<FontSetting, kFontSlots> Fonts = BuiltInFonts();
  std::array<bool, kFontSlots> FontSaved{};
  uint32_t BackgroundColor = kColorWindow;
  uint32_t EditBackColor = kColorWindow;
  uint32_t NutriLinkColor = kColorPureBlue;

  bool operator==(const AppSettings&) const = default;

 private:
  static std::array<bool, kNutrientCount> FilledNutrients();
  static std::array<WindowPlace, kWindowSlots> DefaultWindows();
  static std::array<float, kMarginSlots> DefaultMargins();
  static std::array<FontSetting, kFontSlots> BuiltInFonts();
};

// Reads every key (defaults for missing or unconvertible values).
AppSettings ReadSettings(const platform::TIniFile& ini);
// Writes every key in the program's order; false when the file could not be written.
bool WriteSettings(platform::TIniFile& ini, const AppSettings& s);

// Value conversions of the file, also used by the configuration editor's fields.
std::optional<float> ParseMargin(std::string_view text);  // "" is 0; at most 12 characters
std::string FormatMargin(float inches);
// A colour as written ("-2147483643") or as unsigned ("2147483653"); nothing when it is
// no 32-bit value.
std::optional<uint32_t> ParseColor(std::string_view text);
std::string FormatColor(uint32_t color);

}  // namespace app
