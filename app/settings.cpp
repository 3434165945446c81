// Reading and writing "BRIMVALE.INI" (layout in settings.h).
#include "app/settings.h"

#include "platform/base/dialogs.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "storage/util/shortstring.h"

namespace app {

using platform::TIniFile;

// One Configuration boolean per nutrient, read with the default true; the index is the nutrient's
// slot in Nutrients.
const std::array<const char*, kNutrientCount> kNutrientKeys = {
    "Water",     "Calories", "Protein",   "Fat",        "SatFat",    "MonoFat", "PolyFat",
    "Carb",      "Fiber",    "Ash",       "Phosphorus", "Calcium",   "Iron",    "Sodium",
    "Potassium", "Magnesium", "Zinc",     "Copper",     "Manganese", "Selenium", "VitA",
    "VitE",      "Thiamin",  "Riboflavin", "Niacin",    "Panto",     "VitB6",   "Folate",
    "VitB12",    "VitC",     "Chol"};

// Indexed by font slot, so the order must follow the slot numbers.
const std::array<const char*, kFontSlots> kFontSections = {
    "Font",           "Font2",          "TitleFont",         "FieldFont",
    "Avery3x5TitleFont", "Avery3x5FieldFont", "Avery4x6TitleFont", "Avery4x6FieldFont"};

// The "Configuration" key of each font slot's save flag.
static const std::array<const char*, kFontSlots> kFontSaveKeys = {
    "SaveFont",    "SaveEditFont",          "SaveTitleFont",         "SaveFieldFont",
    "SaveAvery3x5TitleFont", "SaveAvery3x5FieldFont", "SaveAvery4x6TitleFont",
    "SaveAvery4x6FieldFont"};

// Prefix of the Window keys: "Browse" with "Left" gives the key "BrowseLeft".
const std::array<const char*, kWindowSlots> kWindowPrefixes = {"Browse", "Edit", "Shop", "Cal"};

namespace {

constexpr const char* kConfig = "Configuration";
constexpr const char* kWindow = "Window";
constexpr const char* kReport = "Report";
constexpr const char* kAvery = "AVERY";
constexpr const char* kDefaultFontName = "Default";
// Margin texts are cut to 12 characters before they are parsed.
constexpr size_t kMarginTextMax = 12;
// SubTitle is cut to 80 characters both on reading and on writing.
constexpr size_t kSubtitleMax = 80;

struct MarginKey {
  const char* section;
  const char* key;
  const char* defaultText;
};
// Indexed by margin slot: four Report margins, then two sets of four AVERY margins, the second set
// with a "2" suffix. DefaultMargin parses these texts, so each must be a valid margin.
constexpr std::array<MarginKey, kMarginSlots> kMarginKeys = {{
    {kReport, "TMargin", "0.5"},   {kReport, "BMargin", "0.5"},   {kReport, "RMargin", "0.5"},
    {kReport, "LMargin", "0.7"},   {kAvery, "TMargin", "0.10"},   {kAvery, "BMargin", "0.0"},
    {kAvery, "RMargin", "0.0"},    {kAvery, "LMargin", "0.15"},   {kAvery, "TMargin2", "0.10"},
    {kAvery, "BMargin2", "0.0"},   {kAvery, "RMargin2", "0.0"},   {kAvery, "LMargin2", "0.15"},
}};

// Defaults of the keys of an applied font section: the list and editor fonts, the
// title fonts, the detail fonts.
FontSetting FontKeyDefaults(int slot) {
  // ReadFont takes the Color, Height and Size defaults from here when a named font section lacks
  // those keys; these differ from the BuiltInFont values.
  FontSetting f;
  switch (slot) {
    case kBrowserFont:
    case kEditorFont:
      f.Name = "Courier New";
      f.Height = 10;
      f.Size = 10;
      break;
    case kTitleFont:
    case kAvery3x5Title:
    case kAvery4x6Title:
      f.Name = "Dom Casual";
      break;
    default:
      f.Name = "Arial";
      break;
  }
  return f;
}

// Callers pass c_str() of this temporary, which lives until the end of the full expression holding
// the read call.
std::string WithKey(const char* prefix, const char* suffix) { return std::string(prefix) + suffix; }

// Gives every read a default; Color reads the key as text so that a missing, empty or unreadable
// value falls back to the default.
class Reader {
 public:
  explicit Reader(const TIniFile& ini) : ini_(ini) {}
  bool Bool(const char* section, const char* key, bool def) const {
    return ini_.ReadBool(section, key, def);
  }
  int32_t Int(const char* section, const char* key, int32_t def) const {
    return ini_.ReadInteger(section, key, def);
  }
  std::string Str(const char* section, const char* key, const char* def) const {
    return ini_.ReadString(section, key, def);
  }
  uint32_t Color(const char* section, const char* key, uint32_t def) const {
    return ParseColor(ini_.ReadString(section, key, "")).value_or(def);
  }

 private:
  const TIniFile& ini_;
};

void ReadFont(const Reader& r, int slot, AppSettings& s) {
  const char* section = kFontSections[size_t(slot)];
  const std::string name = r.Str(section, "Name", kDefaultFontName);
  // A missing Name reads as "Default" too; then the slot's font is left as it was, marked unsaved,
  // and none of the section's other keys is read.
  if (name == kDefaultFontName) {
    s.FontSaved[size_t(slot)] = false;
    return;
  }
  const FontSetting d = FontKeyDefaults(slot);
  FontSetting& f = s.Fonts[size_t(slot)];
  f.Name = name;
  f.Color = r.Color(section, "Color", d.Color);
  f.Height = r.Int(section, "Height", d.Height);
  f.Size = r.Int(section, "Size", d.Size);
  f.Bold = r.Bool(section, "Bold", false);
  f.Italic = r.Bool(section, "Italic", false);
  f.Underline = r.Bool(section, "Underline", false);
  f.Strikeout = r.Bool(section, "Strikeout", false);
  s.FontSaved[size_t(slot)] = true;
}

void ReadConfiguration(const Reader& r, AppSettings& s) {
  s.CookBook = r.Str(kConfig, "CookBook", "BOOK1.RWZ");
  s.MeasurementSystem = r.Int(kConfig, "MeasurementSystem", 0);
  s.InitialOrder = r.Int(kConfig, "InitialOrder", 0);
  s.Cvt2Gals = r.Bool(kConfig, "Cvt2Gals", false);
  // Cvt2Can10 is forced off when Cvt2Gals is on, so at most one of the two holds.
  s.Cvt2Can10 = r.Bool(kConfig, "Cvt2Can10", false) && !s.Cvt2Gals;
  s.SubTitle = r.Str(kConfig, "SubTitle", "").substr(0, kSubtitleMax);
  s.Wavfile = r.Str(kConfig, "Wavfile", "");
  s.SaveWindow = r.Bool(kConfig, "SaveWindow", false);
  s.AutoSave = r.Bool(kConfig, "AutoSave", false);
  s.Italicize = r.Bool(kConfig, "Italicize", true);
  s.PSubtitle = r.Bool(kConfig, "PSubtitle", true);
  s.PrepLeft = r.Bool(kConfig, "PrepLeft", true);
  s.PrepCenter = r.Bool(kConfig, "PrepCenter", false);
  s.PrepRight = r.Bool(kConfig, "PrepRight", false);
  s.PrepBlock = r.Bool(kConfig, "PrepBlock", false);
  s.ZipOnExit = r.Bool(kConfig, "ZipOnExit", false);
  s.OrigQty = r.Bool(kConfig, "OrigQty", false);
  s.ZipOnly = r.Bool(kConfig, "ZipOnly", false);
  s.TipsOn = r.Bool(kConfig, "TipsOn", true);
  for (int i = 0; i < kNutrientCount; ++i)
    s.Nutrients[size_t(i)] = r.Bool(kConfig, kNutrientKeys[size_t(i)], true);
  s.CapWord = r.Bool(kConfig, "CapWord", true);
  s.AutoGuess = r.Bool(kConfig, "AutoGuess", true);
  s.AutoOn = r.Bool(kConfig, "AutoOn", true);
  s.SinglePage = r.Bool(kConfig, "SinglePage", true);
  // The three wrap widths default to 66.
  s.Wrap8x11 = r.Int(kConfig, "Wrap8x11", 66);
  s.Wrap3x5 = r.Int(kConfig, "Wrap3x5", 66);
  s.Wrap4x6 = r.Int(kConfig, "Wrap4x6", 66);
  s.Pml4x6 = r.Bool(kConfig, "Pml4x6", false);
  s.Pml3x5 = r.Bool(kConfig, "Pml3x5", false);
  s.AutoSize = r.Bool(kConfig, "AutoSize", false);
  s.UseTabs = r.Bool(kConfig, "UseTabs", false);
}

void ReadWindows(const Reader& r, AppSettings& s) {
  // SaveWindow must already be read, which is why ReadSettings calls ReadConfiguration first; with
  // it off, the window places are not read at all.
  if (!s.SaveWindow) return;
  for (int w = 0; w < kWindowSlots; ++w) {
    const char* p = kWindowPrefixes[size_t(w)];
    const WindowPlace d = DefaultWindowPlace(w);
    WindowPlace& place = s.Windows[size_t(w)];
    place.Left = r.Int(kWindow, WithKey(p, "Left").c_str(), d.Left);
    place.Top = r.Int(kWindow, WithKey(p, "Top").c_str(), d.Top);
    place.Width = r.Int(kWindow, WithKey(p, "Width").c_str(), d.Width);
    place.Height = r.Int(kWindow, WithKey(p, "Height").c_str(), d.Height);
  }
}

void ReadReport(const Reader& r, AppSettings& s) {
  s.Pause = r.Bool(kReport, "Pause", false);
  s.PrintCat = r.Bool(kReport, "PrintCat", false);
  s.Borders = r.Bool(kReport, "Borders", false);
  // Any Type other than 1 becomes 2, e.g. 0 or 3 both give 2.
  s.ReportType = r.Int(kReport, "Type", 2) == 1 ? 1 : 2;
  s.MultiplePerPage = r.Bool(kReport, "MPP", false);
  s.PrintNotes = r.Bool(kReport, "PrintNotes", true);
  s.PrintCR = r.Bool(kReport, "PrintCR", false);
  for (int m = 0; m < kMarginSlots; ++m) {
    const MarginKey& k = kMarginKeys[size_t(m)];
    // A margin that does not parse falls back to the slot's default; an empty text gives 0, as
    // ParseMargin returns.
    s.Margins[size_t(m)] = ParseMargin(r.Str(k.section, k.key, k.defaultText)).value_or(DefaultMargin(m));
  }
}

// ok_ is combined with &=, so one failed write makes Ok false while the later writes still run.
class Writer {
 public:
  explicit Writer(TIniFile& ini) : ini_(ini) {}
  void Bool(const char* section, const std::string& key, bool v) { ok_ &= ini_.WriteBool(section, key, v); }
  void Int(const char* section, const std::string& key, int32_t v) { ok_ &= ini_.WriteInteger(section, key, v); }
  void Str(const char* section, const std::string& key, const std::string& v) {
    ok_ &= ini_.WriteString(section, key, v);
  }
  bool Ok() const { return ok_; }

 private:
  TIniFile& ini_;
  bool ok_ = true;
};

void WriteFont(Writer& w, const char* section, const FontSetting& f, bool saved) {
  // An unsaved slot writes only Name "Default"; the section's other keys stay in the file, and
  // ReadFont skips them.
  if (!saved) {
    w.Str(section, "Name", kDefaultFontName);
    return;
  }
  w.Str(section, "Color", FormatColor(f.Color));
  w.Int(section, "Height", f.Height);
  w.Str(section, "Name", f.Name);
  w.Int(section, "Size", f.Size);
  w.Bool(section, "Bold", f.Bold);
  w.Bool(section, "Italic", f.Italic);
  w.Bool(section, "Underline", f.Underline);
  w.Bool(section, "Strikeout", f.Strikeout);
}

void WriteConfiguration(Writer& w, const AppSettings& s) {
  w.Str(kConfig, "SubTitle", storage::TrimBlanks(s.SubTitle).substr(0, kSubtitleMax));
  w.Str(kConfig, "Wavfile", s.Wavfile);
  w.Bool(kConfig, "AutoSave", s.AutoSave);
  w.Bool(kConfig, "SaveWindow", s.SaveWindow);
  // Window keys are written only when SaveWindow is on, leaving any older values in the file.
  if (s.SaveWindow) {
    for (int i = 0; i < kWindowSlots; ++i) {
      const char* p = kWindowPrefixes[size_t(i)];
      const WindowPlace& place = s.Windows[size_t(i)];
      w.Int(kWindow, WithKey(p, "Left"), place.Left);
      w.Int(kWindow, WithKey(p, "Top"), place.Top);
      w.Int(kWindow, WithKey(p, "Width"), place.Width);
      w.Int(kWindow, WithKey(p, "Height"), place.Height);
    }
  }
  w.Bool(kConfig, "UseTabs", s.UseTabs);
  // One save flag per font slot, under the names in kFontSaveKeys.
  for (int f = 0; f < kFontSlots; ++f) w.Bool(kConfig, kFontSaveKeys[size_t(f)], s.FontSaved[size_t(f)]);
  w.Bool(kConfig, "AutoSize", s.AutoSize);
  w.Bool(kConfig, "ZipOnExit", s.ZipOnExit);
  w.Bool(kConfig, "OrigQty", s.OrigQty);
  w.Bool(kConfig, "ZipOnly", s.ZipOnly);
  w.Bool(kConfig, "TipsOn", s.TipsOn);
  w.Int(kConfig, "InitialOrder", s.InitialOrder);
  w.Str(kConfig, "CookBook", s.CookBook);
  w.Int(kConfig, "MeasurementSystem", s.MeasurementSystem);
  w.Bool(kConfig, "Cvt2Gals", s.Cvt2Gals);
  w.Bool(kConfig, "Cvt2Can10", s.Cvt2Can10);
  for (int i = 0; i < kNutrientCount; ++i) w.Bool(kConfig, kNutrientKeys[size_t(i)], s.Nutrients[size_t(i)]);
  w.Bool(kConfig, "CapWord", s.CapWord);
  w.Bool(kConfig, "AutoGuess", s.AutoGuess);
  w.Bool(kConfig, "AutoOn", s.AutoOn);
  w.Bool(kConfig, "SinglePage", s.SinglePage);
  w.Bool(kConfig, "Italicize", s.Italicize);
  w.Bool(kConfig, "PSubtitle", s.PSubtitle);
  w.Bool(kConfig, "PrepLeft", s.PrepLeft);
  w.Bool(kConfig, "PrepCenter", s.PrepCenter);
  w.Bool(kConfig, "PrepRight", s.PrepRight);
  w.Bool(kConfig, "PrepBlock", s.PrepBlock);
  w.Int(kConfig, "Wrap8x11", s.Wrap8x11);
  w.Int(kConfig, "Wrap4x6", s.Wrap4x6);
  w.Int(kConfig, "Wrap3x5", s.Wrap3x5);
  w.Bool(kConfig, "Pml4x6", s.Pml4x6);
  w.Bool(kConfig, "Pml3x5", s.Pml3x5);
}

void WriteReport(Writer& w, const AppSettings& s) {
  w.Bool(kReport, "Pause", s.Pause);
  w.Int(kReport, "Type", s.ReportType);
  w.Bool(kReport, "MPP", s.MultiplePerPage);
  w.Bool(kReport, "Borders", s.Borders);
  w.Bool(kReport, "PrintCat", s.PrintCat);
  w.Bool(kReport, "PrintNotes", s.PrintNotes);
  w.Bool(kReport, "PrintCR", s.PrintCR);
  for (int m = 0; m < kMarginSlots; ++m) {
    const MarginKey& k = kMarginKeys[size_t(m)];
    w.Str(k.section, k.key, FormatMargin(s.Margins[size_t(m)]));
  }
}

// The browser font section goes first, then the three colors, then the other slots from
// kEditorFont up.
void WriteFontsAndColors(Writer& w, const AppSettings& s) {
  WriteFont(w, kFontSections[kBrowserFont], s.Fonts[kBrowserFont], s.FontSaved[kBrowserFont]);
  w.Str("Background", "Color", FormatColor(s.BackgroundColor));
  w.Str("EditBack", "Color", FormatColor(s.EditBackColor));
  w.Str("NutriLink", "Color", FormatColor(s.NutriLinkColor));
  for (int f = kEditorFont; f < kFontSlots; ++f)
    WriteFont(w, kFontSections[size_t(f)], s.Fonts[size_t(f)], s.FontSaved[size_t(f)]);
}

}  // namespace

// Every slot past the four named ones gets 8-point Arial.
FontSetting BuiltInFont(int slot) {
  FontSetting f;
  switch (slot) {
    case kBrowserFont:
      f.Name = "Courier New";
      f.Size = 13;
      f.Height = -17;
      break;
    case kEditorFont:
      f.Name = "Arial";
      f.Size = 10;
      f.Height = -13;
      break;
    case kTitleFont:
      f.Name = "Arial";
      f.Size = 18;
      f.Height = -24;
      break;
    case kFieldFont:
      f.Name = "Arial";
      f.Size = 12;
      f.Height = -16;
      f.Italic = true;
      break;
    default:
      f.Name = "Arial";
      f.Size = 8;
      f.Height = -11;
      break;
  }
  return f;
}

WindowPlace DefaultWindowPlace(int slot) {
  static const std::array<WindowPlace, kWindowSlots> places = {{
      {279, 150, 632, 448}, {210, 154, 619, 471}, {205, 108, 634, 452}, {0, 0, 275, 298}}};
  // at() throws std::out_of_range for a slot outside the table.
  return places.at(size_t(slot));
}

// Size is clamped first, then the corner, so the window fits. On an 800 by 600 screen, Left 700,
// Top 500, Width 300, Height 200 keeps the size and moves the corner to 500, 400. On a screen
// narrower than 100, e.g. 60, the width becomes 60; the bounds stay ordered even for a width of 0.
WindowPlace ClampToScreen(WindowPlace p, int screenWidth, int screenHeight) {
  constexpr int kMinSide = 100;
  p.Width = std::clamp(p.Width, std::min(kMinSide, screenWidth), std::max(1, screenWidth));
  p.Height = std::clamp(p.Height, std::min(kMinSide, screenHeight), std::max(1, screenHeight));
  p.Left = std::clamp(p.Left, 0, std::max(0, screenWidth - p.Width));
  p.Top = std::clamp(p.Top, 0, std::max(0, screenHeight - p.Height));
  return p;
}

// Each table text parses, so the optional always holds a value here; at() throws on a slot outside
// the table.
float DefaultMargin(int slot) { return *ParseMargin(kMarginKeys.at(size_t(slot)).defaultText); }

std::array<bool, kNutrientCount> AppSettings::FilledNutrients() {
  std::array<bool, kNutrientCount> all;
  // Every nutrient is on by default.
  all.fill(true);
  return all;
}

std::array<WindowPlace, kWindowSlots> AppSettings::DefaultWindows() {
  std::array<WindowPlace, kWindowSlots> w;
  for (int i = 0; i < kWindowSlots; ++i) w[size_t(i)] = DefaultWindowPlace(i);
  return w;
}

std::array<float, kMarginSlots> AppSettings::DefaultMargins() {
  std::array<float, kMarginSlots> m;
  for (int i = 0; i < kMarginSlots; ++i) m[size_t(i)] = DefaultMargin(i);
  return m;
}

std::array<FontSetting, kFontSlots> AppSettings::BuiltInFonts() {
  std::array<FontSetting, kFontSlots> f;
  for (int i = 0; i < kFontSlots; ++i) f[size_t(i)] = BuiltInFont(i);
  return f;
}

AppSettings ReadSettings(const TIniFile& ini) {
  AppSettings s;
  const Reader r(ini);
  ReadConfiguration(r, s);
  ReadWindows(r, s);
  // The two background colors default to kColorWindow, the link color to kColorPureBlue.
  s.BackgroundColor = r.Color("Background", "Color", kColorWindow);
  s.EditBackColor = r.Color("EditBack", "Color", kColorWindow);
  s.NutriLinkColor = r.Color("NutriLink", "Color", kColorPureBlue);
  for (int f = 0; f < kFontSlots; ++f) ReadFont(r, f, s);
  ReadReport(r, s);
  return s;
}

// All three parts are always written; the result is false when any single write failed.
bool WriteSettings(TIniFile& ini, const AppSettings& s) {
  Writer w(ini);
  WriteConfiguration(w, s);
  WriteReport(w, s);
  WriteFontsAndColors(w, s);
  return w.Ok();
}

std::optional<float> ParseMargin(std::string_view text) {
  // The text is cut to 12 characters, then trimmed; an empty text gives 0. " +0.75 " becomes
  // "0.75" and gives 0.75.
  std::string t = storage::TrimBlanks(text.substr(0, std::min(text.size(), kMarginTextMax)));
  if (t.empty()) return 0.0f;
  // Only one leading '+' is dropped, since from_chars does not take it.
  if (t.front() == '+') t.erase(0, 1);
  float value = 0;
  const char* end = t.data() + t.size();
  // Fixed format takes no exponent, so "1e2" stops at 'e', leaves ptr short of end and is refused;
  // a negative value is accepted.
  const auto [ptr, ec] = std::from_chars(t.data(), end, value, std::chars_format::fixed);
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string FormatMargin(float inches) {
  char buf[32];
  // Two decimals, as the margin fields show them; trailing zeros after the first dropped.
  const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, inches, std::chars_format::fixed, 2);
  std::string text = ec == std::errc() ? std::string(buf, ptr) : "0.00";
  while (text.size() > 1 && text.back() == '0' && text[text.size() - 2] != '.') text.pop_back();
  return text;
}

std::optional<uint32_t> ParseColor(std::string_view text) {
  const std::string t = storage::TrimBlanks(text);
  if (t.empty()) return std::nullopt;
  int64_t value = 0;
  const char* end = t.data() + t.size();
  const char* start = t.data() + (t.front() == '+' ? 1 : 0);
  const auto [ptr, ec] = std::from_chars(start, end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  // Both signed and unsigned forms are accepted: "-1" and "4294967295" give the same color, and
  // FormatColor writes it back as "-1".
  if (value < INT32_MIN || value > int64_t(UINT32_MAX)) return std::nullopt;
  return uint32_t(value);
}

// Written in signed form, so the value ParseColor reads back is the same.
std::string FormatColor(uint32_t color) { return std::to_string(int32_t(color)); }

// Height is not carried over; the choice takes the point Size.
platform::FontChoice FontChoiceOf(const FontSetting& f) {
  platform::FontChoice c;
  c.name = f.Name;
  c.size = f.Size;
  c.bold = f.Bold;
  c.italic = f.Italic;
  c.underline = f.Underline;
  c.strikeOut = f.Strikeout;
  c.color = f.Color;
  return c;
}

}  // namespace app
