// Character rules of the spelling engine. Words are in code page 437 (OEM); the engine
// folds case for the letters A-Z only, and raises accented letters through kOemUpper
// when it writes a suggestion in capitals.
#pragma once

#include <string>
#include <string_view>

namespace spell {

// The longest word the engine looks at.
inline constexpr size_t kMaxWordLength = 50;

// Apostrophe, digits, A-Z, a-z and 0x80..0xA5 (the accented letters of code page 437).
bool IsWordChar(unsigned char c);
std::string LowerAZ(std::string_view s);
std::string UpperAZ(std::string_view s);
// Upper case of one OEM character (A-Z and the accented lower-case letters).
unsigned char OemUpper(unsigned char c);
// Lower case of one OEM character (A-Z and the accented capitals that have a lower form).
unsigned char OemLower(unsigned char c);
// Gives `suggestion` the letter case of `given`: capitals stay capitals, a capitalised
// word gives a capitalised suggestion, a lower-case word a lower-case one.
std::string ApplyCasePattern(std::string_view given, std::string_view suggestion);

}  // namespace spell
