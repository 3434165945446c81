// Layout properties of a caret shape (see caret_layout.h).
#include "controls/ui/caret_layout.h"

#include <cstdint>

namespace controls {

using namespace platform;

namespace {

// The names a layout may use for Shape and Align; LayoutEnum is given these pairs to turn a layout
// value into the enum.
constexpr std::pair<const char*, TOvcCaretShape> kShapes[] = {
    {"csBlock", TOvcCaretShape::csBlock},       {"csHalfBlock", TOvcCaretShape::csHalfBlock},
    {"csVertLine", TOvcCaretShape::csVertLine}, {"csHorzLine", TOvcCaretShape::csHorzLine},
    {"csCustom", TOvcCaretShape::csCustom}};
constexpr std::pair<const char*, TOvcCaretAlign> kAligns[] = {
    {"caLeft", TOvcCaretAlign::caLeft},     {"caTop", TOvcCaretAlign::caTop},
    {"caRight", TOvcCaretAlign::caRight},   {"caBottom", TOvcCaretAlign::caBottom},
    {"caCenter", TOvcCaretAlign::caCenter}};
// BlinkTime is stored as uint16_t, so values outside 0..65535 are rejected with EFormLayoutError
// before the cast.
constexpr int kMaxBlinkTime = UINT16_MAX;

}  // namespace

// Names compare exactly, case included. Each value goes through the caret's setter, so its rules
// still hold: a CaretHeight or CaretWidth below 1 is ignored, not reported. An unknown name
// returns false and leaves the caret unchanged.
bool SetCaretLayoutProperty(TOvcCaret& caret, const std::string& property, const TLayoutValue& value) {
  if (property == "Shape") caret.SetShape(LayoutEnum(value, kShapes));
  else if (property == "Align") caret.SetAlign(LayoutEnum(value, kAligns));
  else if (property == "BlinkTime") {
    const int ms = LayoutInt(value);
    if (ms < 0 || ms > kMaxBlinkTime) throw EFormLayoutError("BlinkTime out of range");
    caret.SetBlinkTime(static_cast<uint16_t>(ms));
  } else if (property == "CaretHeight") caret.SetCaretHeight(LayoutInt(value));
  else if (property == "CaretWidth") caret.SetCaretWidth(LayoutInt(value));
  else if (property == "IsGray") caret.SetIsGray(LayoutBool(value));
  else if (property == "BitmapHotSpotX") caret.SetBitmapHotSpotX(LayoutInt(value));
  else if (property == "BitmapHotSpotY") caret.SetBitmapHotSpotY(LayoutInt(value));
  else return false;
  return true;
}

}  // namespace controls
