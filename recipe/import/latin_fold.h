// Latin letters that Windows-1252 cannot hold, kept as the letter without its accent.
//
// Imported text may hold letters of Central and Eastern European, Baltic, Romanian,
// Turkish, Vietnamese and Pinyin spelling (the Latin Extended-A, Extended-B and Extended
// Additional ranges). Where 1252 has the base letter, the letter becomes it, in its own
// case: "Ł" → "L", "ż" → "z", "ő" → "o", "ș" → "s", "ệ" → "e". A combining accent after a
// letter (text written as letter + accent) is joined with it when 1252 has the result
// ("e" + U+0301 → "é"), else dropped. Greek, Cyrillic and the Asian scripts have no base
// letter in 1252: such characters are not folded.
#pragma once

#include <optional>

namespace recipe {

// The 1252 byte of the letter without its accent, or nothing.
std::optional<unsigned char> UnaccentedLetter(char32_t u);

// True for the combining accents U+0300-U+036F.
bool IsCombiningAccent(char32_t u);

// The 1252 letter `base` (an ASCII letter) with the combining accent `accent`, or nothing
// when 1252 has no such letter.
std::optional<unsigned char> WithAccent(unsigned char base, char32_t accent);

}  // namespace recipe
