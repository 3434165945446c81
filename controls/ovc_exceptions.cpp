/*
 * Builds the messages of the exception classes from component strings. Each class made without
 * arguments fetches its one fixed string. EInvalidRangeValue picks a message by field data type:
 * integer types fill their limits into the SCInvalidRange template, float types use their own
 * strings, and date and time fill in a picture. That picture comes from the sources set by
 * SetRangeValuePictures or, while none is set, from DefaultIntlSup(). The sources are file-scope
 * pointers read by every later range message.
 */
#include "controls/ovc_exceptions.h"

#include "controls/component_strings.h"
#include "controls/intl_sup.h"

namespace controls {
namespace {

// Null means the picture comes from DefaultIntlSup().
RangePictureSource gDatePicture = nullptr;
RangePictureSource gTimePicture = nullptr;

std::string RangeDatePicture() {
  // Read each time a message is built, so the picture follows the sources and settings current
  // when the exception is made.
  return gDatePicture ? gDatePicture() : DefaultIntlSup().BuildDatePicture(true);
}

std::string RangeTimePicture() {
  return gTimePicture ? gTimePicture() : DefaultIntlSup().BuildTimePicture(false);
}

std::string RangeMessage(uint8_t dataType) {
  const auto between = [](const char* lo, const char* hi) {
    return FormatText(GetComponentString(SCInvalidRange), {lo, hi});
  };
  switch (dataType) {
    // Integer types fill the limits of their storage into the SCInvalidRange template. Codes
    // outside 4..15 get the generic range message.
    case 4: return between("-2147483648", "2147483647");
    case 5: return between("0", "65535");
    case 6: return between("-32768", "32767");
    case 7: return between("0", "255");
    case 8: return between("-128", "127");
    case 9: return GetComponentString(SCInvalidRealRange);
    case 10: return GetComponentString(SCInvalidExtendedRange);
    case 11: return GetComponentString(SCInvalidDoubleRange);
    case 12: return GetComponentString(SCInvalidSingleRange);
    case 13: return GetComponentString(SCInvalidCompRange);
    case 14: return FormatText(GetComponentString(SCInvalidDateRange), {RangeDatePicture()});
    case 15: return FormatText(GetComponentString(SCInvalidTimeRange), {RangeTimePicture()});
    default: return GetComponentString(SCInvalidRangeValue);
  }
}

}  // namespace

ENoTimersAvailable::ENoTimersAvailable() : EOvcException(GetComponentString(SCNoTimersAvail)) {}
ENoControllerAssigned::ENoControllerAssigned() : EControllerError(GetComponentString(SCNoControllerAssigned)) {}
EDuplicateCommand::EDuplicateCommand() : ECmdProcessorError(GetComponentString(SCDuplicateCommand)) {}
ETableNotFound::ETableNotFound() : ECmdProcessorError(GetComponentString(SCTableNotFound)) {}
EInvalidDataType::EInvalidDataType() : EEntryFieldError(GetComponentString(SCInvalidDataType)) {}
EInvalidDateForMask::EInvalidDateForMask() : EEntryFieldError(GetComponentString(SCInvalidDateForMask)) {}
ERegionTooLarge::ERegionTooLarge() : EViewerError(GetComponentString(SCRegionTooLarge)) {}
EInvalidPageIndex::EInvalidPageIndex() : ENotebookError(GetComponentString(SCInvalidPageIndex)) {}
EInvalidTabFont::EInvalidTabFont() : ENotebookError(GetComponentString(SCInvalidTabFont)) {}
EInvalidFixedFont::EInvalidFixedFont() : EFixedFontError(GetComponentString(SCNonFixedFont)) {}
EInvalidFontParam::EInvalidFontParam() : EFixedFontError(GetComponentString(SCInvalidFontParam)) {}

EInvalidPictureMask::EInvalidPictureMask(const std::string& mask)
    : EEntryFieldError(FormatText(GetComponentString(SCInvalidPictureMask), {mask})) {}

EInvalidRangeValue::EInvalidRangeValue(uint8_t dataType) : EEntryFieldError(RangeMessage(dataType)) {}

// The third argument is not used. ErrorCode is set after the base class has taken the message.
EEditorError::EEditorError(const std::string& message, int32_t code, int32_t /*ignored*/) : EOvcException(message) {
  ErrorCode = code;
}

EInvalidLineOrCol::EInvalidLineOrCol() : EEditorError(GetComponentString(SCInvalidLineOrCol), 0, 0) {}
EInvalidLineOrPara::EInvalidLineOrPara() : EEditorError(GetComponentString(SCInvalidLineOrParaIndex), 0, 0) {}

void SetRangeValuePictures(RangePictureSource datePicture, RangePictureSource timePicture) {
  gDatePicture = datePicture;
  gTimePicture = timePicture;
}

}  // namespace controls
