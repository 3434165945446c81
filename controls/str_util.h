// String routines of the controls: zero-terminated 8-bit (CP1252) text in caller-owned
// buffers, number texts, and a skip-table (Horspool) search.
//
// A buffer is passed as std::span<char>; its size is its capacity including the
// terminator, and no routine writes outside it. The text in a buffer ends at its first
// zero byte (or at the buffer's end when there is none). Routines that build a text
// answer false when the result did not fit: those that produce a text into `dest` then
// hold as much as fits, terminated; those that insert into a text leave it unchanged.
// Positions count from 0. Read-only texts are passed as std::string_view.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace controls {

// 32 '0'/'1' characters, most significant bit first (needs 33 bytes).
bool BinaryToText(std::span<char> dest, std::uint32_t value);
// 4 upper-case hexadecimal digits (needs 5 bytes).
bool HexWordToText(std::span<char> dest, std::uint16_t value);
// 8 upper-case hexadecimal digits (needs 9 bytes).
bool HexLongToText(std::span<char> dest, std::uint32_t value);
// 12 octal digits, zero-padded on the left (needs 13 bytes).
bool OctalToText(std::span<char> dest, std::uint32_t value);
// `count` copies of `c`.
bool FillCharStrZ(std::span<char> dest, char c, std::size_t count);
// `source` with each tab replaced by blanks up to the next multiple of `tabSize`
// (output column from 0); a tab size of 0 gives an empty text.
bool ExpandTabsZ(std::span<char> dest, std::string_view source, std::uint8_t tabSize);

// The length of the text held in `text`.
std::size_t LengthZ(std::span<const char> text);

void DeleteCharAt(std::span<char> text, std::size_t pos);
// Inserts before `pos`; a position past the end appends.
bool InsertCharAt(std::span<char> text, char c, std::size_t pos);
bool InsertCharRun(std::span<char> text, char c, std::size_t pos, std::uint16_t count);
bool InsertSubstring(std::span<char> text, std::string_view insertion, std::size_t pos);
// At most `count` characters of `source` from `pos`; empty when `pos` is at or past the end.
bool CopySubstring(std::span<char> dest, std::string_view source, std::size_t pos,
                   std::size_t count);
// Removes `count` characters from `pos`; when fewer remain the text ends at `pos`.
void DeleteSubstring(std::span<char> text, std::size_t pos, std::size_t count);
bool FindChar(std::string_view text, char c, std::size_t& pos);
// First case-sensitive occurrence; an empty pattern is never found.
bool FindSubstring(std::string_view text, std::string_view pattern, std::size_t& pos);

// A number text to a 32-bit integer: decimal, or hexadecimal after '$' or "0x";
// trailing characters below 33 are ignored. On failure `value` is the position of the
// first bad character minus one (-1 for a text of 256 characters or more).
bool TextToLong(std::string_view text, std::int32_t& value);

// Trailing, then leading blanks.
void TrimBlanksZ(std::span<char> text);
void TrimTrailingBelow33(std::span<char> text);
// For a formatted number holding a point: trailing '0's, then a trailing '.', then blanks.
void TrimTrailingZeros(std::span<char> text);
// In a text with an 'E' exponent: zeros (and a then trailing point) before the 'E', and
// leading zeros of the exponent (one digit stays).
void TrimExponentZeros(std::span<char> text);
// Prepares a number text written with `decimalChar` for conversion: blanks trimmed,
// "0" for an empty text, the decimal char as '.', a '0' before a leading point, a
// point and padding zeros before an 'E' exponent.
bool FixRealText(std::span<char> text, char decimalChar);

// CP1252 letter case.
char LowerChar(char c);
char UpperChar(char c);

// Horspool skip table. A pattern of more than 255 bytes cannot be described by it:
// MakeSkipTable refuses it (false) and the searches never find it.
using SkipTable = std::array<std::uint8_t, 256>;
bool MakeSkipTable(std::string_view pattern, SkipTable& table);
bool SkipSearch(std::string_view buffer, const SkipTable& table, std::string_view pattern,
                std::size_t& pos);
// As SkipSearch, with every buffer character upper-cased first; the caller passes an
// upper-case pattern and its table.
bool SkipSearchUpper(std::string_view buffer, const SkipTable& table, std::string_view pattern,
                     std::size_t& pos);

}  // namespace controls
