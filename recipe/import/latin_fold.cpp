// Latin letters without their accents (see latin_fold.h).
#include "recipe/import/latin_fold.h"

#include <string_view>

namespace recipe {

namespace {

// A run of letters in pairs, upper case first, whose base letter is `upper` / `lower`.
// A run of one letter has only its lower case.
struct Run {
  // Inclusive code point bounds. The case of a letter comes from its distance to `first`, so each
  // run of several letters must start on its upper-case letter.
  char32_t first, last;
  // The single-letter run at U+017F gives 's' for `lower` and never reads `upper`.
  char upper, lower;
};

// Scanned in order by UnaccentedLetter. Every run starts at or above U+0100, so code points below
// that are never folded by this table.
constexpr Run kRuns[] = {
    // Latin Extended-A.
    {0x0100, 0x0105, 'A', 'a'}, {0x0106, 0x010D, 'C', 'c'}, {0x010E, 0x0111, 'D', 'd'},
    {0x0112, 0x011B, 'E', 'e'}, {0x011C, 0x0123, 'G', 'g'}, {0x0124, 0x0127, 'H', 'h'},
    {0x0128, 0x0131, 'I', 'i'}, {0x0134, 0x0135, 'J', 'j'}, {0x0136, 0x0137, 'K', 'k'},
    {0x0139, 0x0142, 'L', 'l'}, {0x0143, 0x0148, 'N', 'n'}, {0x014C, 0x0151, 'O', 'o'},
    {0x0154, 0x0159, 'R', 'r'}, {0x015A, 0x015F, 'S', 's'}, {0x0162, 0x0167, 'T', 't'},
    {0x0168, 0x0173, 'U', 'u'}, {0x0174, 0x0175, 'W', 'w'}, {0x0176, 0x0177, 'Y', 'y'},
    {0x0179, 0x017C, 'Z', 'z'}, {0x017F, 0x017F, 's', 's'},
    // Latin Extended-B: Vietnamese horn letters, Pinyin tones, Romanian comma letters and
    // the other letters with a plain base.
    {0x01A0, 0x01A1, 'O', 'o'}, {0x01AF, 0x01B0, 'U', 'u'}, {0x01CD, 0x01CE, 'A', 'a'},
    {0x01CF, 0x01D0, 'I', 'i'}, {0x01D1, 0x01D2, 'O', 'o'}, {0x01D3, 0x01DC, 'U', 'u'},
    {0x01DE, 0x01E1, 'A', 'a'}, {0x01E6, 0x01E7, 'G', 'g'}, {0x01E8, 0x01E9, 'K', 'k'},
    {0x01EA, 0x01ED, 'O', 'o'}, {0x01F4, 0x01F5, 'G', 'g'}, {0x01F8, 0x01F9, 'N', 'n'},
    {0x01FA, 0x01FB, 'A', 'a'}, {0x01FE, 0x01FF, 'O', 'o'}, {0x0200, 0x0203, 'A', 'a'},
    {0x0204, 0x0207, 'E', 'e'}, {0x0208, 0x020B, 'I', 'i'}, {0x020C, 0x020F, 'O', 'o'},
    {0x0210, 0x0213, 'R', 'r'}, {0x0214, 0x0217, 'U', 'u'}, {0x0218, 0x0219, 'S', 's'},
    {0x021A, 0x021B, 'T', 't'}, {0x021E, 0x021F, 'H', 'h'}, {0x0226, 0x0227, 'A', 'a'},
    {0x0228, 0x0229, 'E', 'e'}, {0x022A, 0x0231, 'O', 'o'}, {0x0232, 0x0233, 'Y', 'y'},
    // Latin Extended Additional.
    {0x1E00, 0x1E01, 'A', 'a'}, {0x1E02, 0x1E07, 'B', 'b'}, {0x1E08, 0x1E09, 'C', 'c'},
    {0x1E0A, 0x1E13, 'D', 'd'}, {0x1E14, 0x1E1D, 'E', 'e'}, {0x1E1E, 0x1E1F, 'F', 'f'},
    {0x1E20, 0x1E21, 'G', 'g'}, {0x1E22, 0x1E2B, 'H', 'h'}, {0x1E2C, 0x1E2F, 'I', 'i'},
    {0x1E30, 0x1E35, 'K', 'k'}, {0x1E36, 0x1E3D, 'L', 'l'}, {0x1E3E, 0x1E43, 'M', 'm'},
    {0x1E44, 0x1E4B, 'N', 'n'}, {0x1E4C, 0x1E53, 'O', 'o'}, {0x1E54, 0x1E57, 'P', 'p'},
    {0x1E58, 0x1E5F, 'R', 'r'}, {0x1E60, 0x1E69, 'S', 's'}, {0x1E6A, 0x1E71, 'T', 't'},
    {0x1E72, 0x1E7B, 'U', 'u'}, {0x1E7C, 0x1E7F, 'V', 'v'}, {0x1E80, 0x1E89, 'W', 'w'},
    {0x1E8A, 0x1E8D, 'X', 'x'}, {0x1E8E, 0x1E8F, 'Y', 'y'}, {0x1E90, 0x1E95, 'Z', 'z'},
    {0x1EA0, 0x1EB7, 'A', 'a'}, {0x1EB8, 0x1EC7, 'E', 'e'}, {0x1EC8, 0x1ECB, 'I', 'i'},
    {0x1ECC, 0x1EE3, 'O', 'o'}, {0x1EE4, 0x1EF1, 'U', 'u'}, {0x1EF2, 0x1EF9, 'Y', 'y'},
};

// The 1252 letters made of an ASCII letter and one accent: `bases[k]` with the accent
// is `letters[k]`.
struct Accented {
  char32_t accent;
  // Both strings must have the same length, because a base's position in `bases` indexes
  // `letters`.
  std::string_view bases, letters;
};

// Each accent code point appears in exactly one entry, so the first entry WithAccent finds for an
// accent is its only one.
constexpr Accented kAccented[] = {
    {0x0300, "AEIOUaeiou", "\xC0\xC8\xCC\xD2\xD9\xE0\xE8\xEC\xF2\xF9"},              // grave
    {0x0301, "AEIOUYaeiouy", "\xC1\xC9\xCD\xD3\xDA\xDD\xE1\xE9\xED\xF3\xFA\xFD"},   // acute
    {0x0302, "AEIOUaeiou", "\xC2\xCA\xCE\xD4\xDB\xE2\xEA\xEE\xF4\xFB"},              // circumflex
    {0x0303, "ANOano", "\xC3\xD1\xD5\xE3\xF1\xF5"},                                  // tilde
    {0x0308, "AEIOUYaeiouy", "\xC4\xCB\xCF\xD6\xDC\x9F\xE4\xEB\xEF\xF6\xFC\xFF"},   // diaeresis
    {0x030A, "Aa", "\xC5\xE5"},                                                      // ring
    {0x030C, "SZsz", "\x8A\x8E\x9A\x9E"},                                            // caron
    {0x0327, "Cc", "\xC7\xE7"},                                                      // cedilla
};

// Inclusive bounds of the combining accents that IsCombiningAccent accepts, a far wider range than
// the eight that kAccented can join.
constexpr char32_t kFirstAccent = 0x0300, kLastAccent = 0x036F;

}  // namespace

std::optional<unsigned char> UnaccentedLetter(char32_t u) {
  for (const Run& run : kRuns) {
    if (u < run.first || u > run.last) continue;
    // Even offsets from the run's start are upper case. In {0x0100, 0x0105, 'A', 'a'}, U+0102 lies
    // 2 past the start and gives 'A', while U+0103 gives 'a'. A one-letter run (first == last)
    // always takes `lower`.
    const bool upper = run.first != run.last && (u - run.first) % 2 == 0;
    return static_cast<unsigned char>(upper ? run.upper : run.lower);
  }
  // Reached for any code point outside every run, for example anything below U+0100 or above
  // U+1EF9.
  return std::nullopt;
}

bool IsCombiningAccent(char32_t u) { return u >= kFirstAccent && u <= kLastAccent; }

std::optional<unsigned char> WithAccent(unsigned char base, char32_t accent) {
  for (const Accented& a : kAccented) {
    if (a.accent != accent) continue;
    // The base is searched as a byte in `bases`. For the acute entry, base 'E' sits at index 1, so
    // the byte at index 1 of `letters` is returned.
    const size_t at = a.bases.find(static_cast<char>(base));
    // A base this accent cannot take ends the search, since no later entry has the same accent.
    if (at == std::string_view::npos) return std::nullopt;
    return static_cast<unsigned char>(a.letters[at]);
  }
  // An accent with no entry gives nothing here, even when IsCombiningAccent accepts it.
  return std::nullopt;
}

}  // namespace recipe
