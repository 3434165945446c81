// Data types of the entry fields, their value sizes and default limits, the validation
// error codes, and the conversions between number texts and values that the fields and
// their range limits use. Nothing here reads the C locale: numbers are parsed and written
// with std::from_chars / std::to_chars, and stored reals go through the 6-byte and
// 10-byte codecs.
//
// A value moved in or out of a field is a byte block of the type's size (little-endian):
//   String   1 length byte + the characters (at most 255)
//   Char, Boolean, YesNo, Byte, ShortInt   1 byte      Word, SmallInt   2 bytes
//   LongInt, Single, Date, Time            4 bytes     Double, Comp     8 bytes
//   Real     6-byte real                               Extended         10-byte extended
// A range cell is 10 bytes: an integer in its first bytes for Char, the integer types,
// Date and Time; a 6-byte real for Real; a 10-byte extended for the other floating types.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace controls {

enum TFieldDataType : uint8_t {
  fdString, fdChar, fdBoolean, fdYesNo, fdLongInt, fdWord, fdSmallInt, fdByte, fdShortInt,
  fdReal, fdExtended, fdDouble, fdSingle, fdComp, fdDate, fdTime,
};
inline constexpr uint8_t kFieldDataTypeCount = 16;

// Validation results.
enum : uint16_t {
  oeOk = 0,
  oeRangeError = 256,
  oeInvalidNumber = 257,
  oeRequiredField = 258,
  oeInvalidDate = 259,
  oeInvalidTime = 260,
  oeBlanksInField = 261,
  oePartialEntry = 262,
  oeCustomError = 32768,
};

// Kinds of field, and the marks added to the data type in FieldType.
enum : uint8_t { fkSimple = 0, fkPicture = 1, fkNumeric = 2 };
inline constexpr uint8_t kPictureTypeMark = 64;
inline constexpr uint8_t kNumericTypeMark = 128 + 4;

inline bool IsNumericType(uint8_t t) { return t >= fdLongInt && t <= fdComp; }
inline bool IsIntegerType(uint8_t t) { return t >= fdLongInt && t <= fdShortInt; }
inline bool IsFloatType(uint8_t t) { return t >= fdReal && t <= fdComp; }

// The size of a value of the type; String is `maxLength` + 1.
uint16_t DataSizeOf(uint8_t dataType, uint16_t maxLength);

using TRangeCell = std::array<uint8_t, 10>;

// Radix of an integer field, from its mask: 'K' hex, 'O' octal, 'b' binary.
enum class TRadix { Decimal, Hex, Octal, Binary };
TRadix RadixOfMask(std::string_view mask);

// Integer text in the radix (blanks trimmed; empty text is 0). Binary and octal texts
// of more than 32 bits, and any stray character, fail.
bool TextToLongInt(std::string_view text, TRadix radix, int32_t& value);
// Hex 8 digits, octal 12, binary 32, each cut from the left to what `valueSize` bytes
// hold; decimal the plain signed number.
std::string LongIntToText(int32_t value, TRadix radix, uint16_t valueSize);

// A floating number text: blanks trimmed, a leading '+' allowed, '.' as the point.
// Empty text fails unless `emptyIsZero`.
bool ParseFloat(std::string_view text, long double& value, bool emptyIsZero = false);
bool ParseDouble(std::string_view text, double& value, bool emptyIsZero = false);
// Fixed form with `decimals` digits after the point ('.' as the point).
std::string FormatFixed(long double value, int decimals);
// Exponent form with `decimals` digits after the point: "1.50000E+0003".
std::string FormatExponent(long double value, int decimals);

// The limits of the type as stored range cells (Char: both a space).
TRangeCell DefaultRangeLow(uint8_t dataType);
TRangeCell DefaultRangeHigh(uint8_t dataType);

// Cell contents by representation.
int64_t RangeCellInt(const TRangeCell& c);
TRangeCell IntRangeCell(int64_t v);
long double RangeCellFloat(uint8_t dataType, const TRangeCell& c);
// False when the value cannot be stored in the type's representation.
bool FloatRangeCell(uint8_t dataType, long double v, TRangeCell& out);

// The limits of integer types, and the magnitude limits of the floating ones.
int64_t IntTypeLow(uint8_t dataType);
int64_t IntTypeHigh(uint8_t dataType);
long double FloatTypeLimit(uint8_t dataType);

// Reads and writes little-endian integers of 1, 2, 4 or 8 bytes (signed by `isSigned`).
int64_t ReadLE(std::span<const uint8_t> bytes, bool isSigned);
void WriteLE(std::span<uint8_t> bytes, int64_t v);

// Byte sizes of the integer types.
uint16_t IntTypeSize(uint8_t dataType);
bool IntTypeSigned(uint8_t dataType);

}  // namespace controls

namespace controls {

// Floating values in their stored forms (Real 6 bytes, Extended 10, Double 8, Single 4,
// Comp an 8-byte integer). Writing fails for a value the form cannot hold.
long double ReadFloatValue(uint8_t dataType, std::span<const uint8_t> bytes);
bool WriteFloatValue(uint8_t dataType, long double value, std::span<uint8_t> bytes);

}  // namespace controls
