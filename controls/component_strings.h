// The component strings: every text of the data-entry and table controls, fetched by
// number from the "OVC_STRINGS_ENGLISH" table, and the letter set of the letter masks.
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "controls/string_resource.h"

namespace controls {

// Ids of the component strings the controls name in code.
inline constexpr uint16_t kCommandNameBase = 33768;    // + command code
inline constexpr uint16_t kDataTypeNameBase = 34068;   // + field data type code
inline constexpr uint16_t SCUnknownError = 34168;
inline constexpr uint16_t SCDuplicateCommand = 34169;
inline constexpr uint16_t SCTableNotFound = 34170;
inline constexpr uint16_t SCNoControllerAssigned = 34172;
inline constexpr uint16_t SCRegionTooLarge = 34186;
inline constexpr uint16_t SCNoTimersAvail = 34189;
inline constexpr uint16_t SCInvalidPageIndex = 34193;
inline constexpr uint16_t SCInvalidDataType = 34194;
inline constexpr uint16_t SCInvalidTabFont = 34195;
inline constexpr uint16_t SCInvalidPictureMask = 34202;
inline constexpr uint16_t SCInvalidRange = 34203;
inline constexpr uint16_t SCInvalidRealRange = 34204;
inline constexpr uint16_t SCInvalidExtendedRange = 34205;
inline constexpr uint16_t SCInvalidDoubleRange = 34206;
inline constexpr uint16_t SCInvalidSingleRange = 34207;
inline constexpr uint16_t SCInvalidCompRange = 34208;
inline constexpr uint16_t SCInvalidDateRange = 34209;
inline constexpr uint16_t SCInvalidTimeRange = 34210;
inline constexpr uint16_t SCInvalidRangeValue = 34211;
inline constexpr uint16_t SCInvalidLineOrParaIndex = 34213;
inline constexpr uint16_t SCNonFixedFont = 34214;
inline constexpr uint16_t SCInvalidFontParam = 34215;
inline constexpr uint16_t SCInvalidLineOrCol = 34216;
inline constexpr uint16_t SCSAEGeneral = 34217;
inline constexpr uint16_t SCSAEAtMaxSize = 34218;
inline constexpr uint16_t SCSAEOutOfBounds = 34219;
inline constexpr uint16_t SCInvalidDateForMask = 34227;

// The reader of "OVC_STRINGS_ENGLISH" of the program, created on first use.
TpsStringResource& ComponentStrings();

// The reader of "ST_STRINGS", the utilities' messages by error code, created on first
// use. The controls make it the message source of the utilities (storage::StMessage)
// when the program starts.
TpsStringResource& StStrings();

// The component string `Ident` (only its low 16 bits count); empty when missing.
std::string GetComponentString(uint16_t Ident);

// Fills %s and %d of `pattern` with `args` in order ("%%" gives "%"); a placeholder
// without an argument is left as it stands.
std::string FormatText(std::string_view pattern, std::initializer_list<std::string> args);

// Letters the letter masks accept: space, ',', '-', '.', 'A'..'Z', 'a'..'z' and every
// character 128..255 that is alphabetic in 1252.
std::bitset<256> BuildAlphaSet();
extern const std::bitset<256> AlphaCharSet;

}  // namespace controls
