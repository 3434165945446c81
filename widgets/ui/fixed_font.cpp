// The fixed-pitch font holder (see fixed_font.h).
#include "widgets/ui/fixed_font.h"

#include <algorithm>

#include "controls/ovc_exceptions.h"
#include "platform/ui/fonts.h"

namespace widgets {

namespace {
// Used when the screen offers no fixed-pitch family.
constexpr const char* kFallbackFace = "Courier New";
constexpr int kDefaultPoints = 10;

bool InList(const std::string& name) {
  const auto& list = FixedFontList();
  return std::find(list.begin(), list.end(), name) != list.end();
}
}  // namespace

// Built once, on the first call, from the fixed-pitch screen families; families added later are
// not seen.
const std::vector<std::string>& FixedFontList() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> names;
    for (const platform::TFontFamily& f : platform::ScreenFontFamilies())
      if (f.FixedPitch) names.push_back(f.Name);
    return names;
  }();
  return list;
}

// A name also counts when the platform maps it to a different face that is in the list.
bool IsFixedFont(const std::string& name) {
  if (InList(name)) return true;
  const std::string twin = platform::MapFontFace(name);
  return twin != name && InList(twin);
}

const std::string& DefaultFixedFace() {
  // The first fixed family found, or the fallback, cached after the first call.
  static const std::string face = FixedFontList().empty() ? kFallbackFace : FixedFontList().front();
  return face;
}

TOvcFixedFont::TOvcFixedFont() {
  font_.Name = DefaultFixedFace();
  font_.Pitch = platform::TFontPitch::fpFixed;
  font_.SetSize(kDefaultPoints);
}

// Every setter calls this, even when the value is unchanged.
void TOvcFixedFont::Changed() {
  if (OnChange) OnChange();
}

void TOvcFixedFont::SetColor(platform::TColor c) {
  font_.Color = c;
  Changed();
}

// A name that is not a fixed font is ignored without notice.
void TOvcFixedFont::SetName(const std::string& name) {
  if (!IsFixedFont(name)) return;
  font_.Name = name;
  Changed();
}

void TOvcFixedFont::SetSize(int points) {
  font_.SetSize(points);
  Changed();
}

void TOvcFixedFont::SetStyle(platform::TFontStyles s) {
  font_.Style = s;
  Changed();
}

// Unlike the TFont overload, a source with a non-fixed name keeps this font's name instead of
// failing; pitch is forced to fixed either way.
void TOvcFixedFont::Assign(const TOvcFixedFont& source) {
  platform::TFont temp = source.font_;
  if (!IsFixedFont(temp.Name)) temp.Name = font_.Name;
  font_ = temp;
  font_.Pitch = platform::TFontPitch::fpFixed;
  Changed();
}

// Rejects a non-fixed name with EInvalidFixedFont before anything changes.
void TOvcFixedFont::Assign(const platform::TFont& source) {
  if (!IsFixedFont(source.Name)) throw controls::EInvalidFixedFont();
  font_ = source;
  font_.Pitch = platform::TFontPitch::fpFixed;
  Changed();
}

}  // namespace widgets
