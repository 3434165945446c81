// Layout properties of a caret shape, as an entry field's CaretIns and CaretOvr keep them:
//   CaretIns.Shape = csBlock       (csBlock csHalfBlock csVertLine csHorzLine csCustom)
//   CaretIns.Align = caLeft        (caLeft caTop caRight caBottom caCenter)
//   CaretIns.BlinkTime = 500       CaretIns.CaretHeight = 10     CaretIns.CaretWidth = 2
//   CaretIns.IsGray = False        CaretIns.BitmapHotSpotX = 0   CaretIns.BitmapHotSpotY = 0
#pragma once

#include <string>

#include "controls/ui/caret.h"
#include "platform/ui/classes.h"

namespace controls {

// Sets `property` (the part after "CaretIns." or "CaretOvr.") on `caret`; false when a
// caret has no such property.
bool SetCaretLayoutProperty(TOvcCaret& caret, const std::string& property, const platform::TLayoutValue& value);

}  // namespace controls
