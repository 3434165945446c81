// Formatting codes embedded in report text, and the run format they act on.
//
// Coded text is plain characters mixed with code blocks. A block starts with the
// character 1 and ends with 4; it holds one or more codes, the first right after the 1,
// each further one after a 2. A code is one letter and its value, which runs to the
// next 2 or 4 (characters 3 inside a value are ignored):
//
//   N name     font name               Z number   size in points
//   B 1/0      bold                    I 1/0      italic
//   U 1/0      underline               K 1/0      strikeout
//   S 1/0      subscript (clears P)    P 1/0      superscript (clears S)
//   C number   colour (0x00BBGGRR)     H D/V/F    pitch default, variable, fixed
//   J L/C/R/B  justification           R          reset to Arial 10, attributes off
//   r          reset attributes, keep name and size
//
// Other letters are ignored; a value is "on" only when it is exactly "1".
// Macro tokens (byte 253, "$RPCM", two digits) are replaced when text is printed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/ui/wintypes.h"

namespace reports {

inline constexpr char kCodeStart = 1;
inline constexpr char kCodeNext = 2;
inline constexpr char kCodeIgnore = 3;
inline constexpr char kCodeEnd = 4;
inline constexpr unsigned char kMacroLead = 253;
inline constexpr std::string_view kMacroTag = "$RPCM";

// Justification, as the report stores it.
enum TJustify : unsigned char { pjCenter = 0, pjLeft = 1, pjRight = 2, pjBlock = 3 };
// Pitch, as the codes name it.
enum TCodePitch : unsigned char { cpDefault = 0, cpVariable = 1, cpFixed = 2 };

inline constexpr std::size_t kRunFontNameMax = 40;
inline constexpr const char* kDefaultFontName = "Arial";
inline constexpr double kDefaultFontSize = 10.0;

// The formatting of a run of text, as the memo buffer and the RTF reader keep it.
struct TRunFormat {
  std::string Name = kDefaultFontName;  // at most 40 characters
  double Size = kDefaultFontSize;        // points
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  bool Subscript = false, Superscript = false;
  unsigned char Pitch = cpDefault;
  platform::TColor Color = 0;
  unsigned char Justify = pjLeft;
  double FirstIndent = 0, LeftIndent = 0, RightIndent = 0;  // inches

  void SetName(std::string_view name) { Name = std::string(name.substr(0, kRunFontNameMax)); }
  friend bool operator==(const TRunFormat&, const TRunFormat&) = default;
};

// The next code from `pos` (0-based): skips to the next 1 or 2, answers the letter (a blank
// at the text's end) and its value; `pos` ends on the character that closed the value.
char NextCode(std::string_view text, std::size_t& pos, std::string& value);

// Collects from `pos` either plain characters up to the next code block, or, when a block
// stands first, that whole block (1 through 4). Answers false at the text's end.
bool SplitCoded(std::string_view text, std::size_t& pos, std::string& plain, std::string& codes);

// Runs every code of a block against `format`.
void ApplyCodesToRecord(TRunFormat& format, std::string_view codes);

// Plain characters of the text, code blocks excluded (an unclosed block runs to the end).
std::size_t CodedLength(std::string_view text);
// The plain characters of the text, its code blocks left out.
std::string StripCodes(std::string_view text);
bool HasCodes(std::string_view text);

// The codes that turn `from` into `to`, each preceded by a 2 (empty when nothing differs).
std::string FontCodeList(const TRunFormat& from, const TRunFormat& to);
// The whole block turning `from` into `to`; empty when nothing differs.
std::string FontCodes(const TRunFormat& from, const TRunFormat& to);
// A reset followed by the codes from the default format to `format`, as one block.
std::string ResetCodes(const TRunFormat& format);
// The first J code's justification; an R before it makes `def` left.
unsigned char JustifyOf(std::string_view codes, unsigned char def);

// Size value of a Z code: a decimal number without needless digits.
std::string SizeText(double points);

}  // namespace reports
