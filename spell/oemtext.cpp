/*
 * Builds case tables for the 256 code page 437 characters at compile time, and provides
 * word-character tests, A-Z-only folding and copying of letter case onto suggestions. MakeOemUpper
 * starts from the identity, raises a-z and then each accented pair. MakeOemLower reverses only A-Z
 * and the pairs whose capital lies above 0x7F, so a plain capital never lowers back to an accented
 * letter. LowerAZ and UpperAZ leave every byte outside the ASCII letters untouched.
 */
#include "spell/oemtext.h"

#include <array>

namespace spell {
namespace {

// The accented lower-case letters of code page 437 and their capitals; those without
// a capital of their own are raised to the plain letter.
constexpr unsigned char kAccentedPairs[][2] = {
    {0x81, 0x9A}, {0x82, 0x90}, {0x83, 'A'}, {0x84, 0x8E}, {0x85, 'A'}, {0x86, 0x8F},
    {0x87, 0x80}, {0x88, 'E'},  {0x89, 'E'}, {0x8A, 'E'},  {0x8B, 'I'}, {0x8C, 'I'},
    {0x8D, 'I'},  {0x91, 0x92}, {0x93, 'O'}, {0x94, 0x99}, {0x95, 'O'}, {0x96, 'U'},
    {0x98, 'Y'},  {0xA0, 'A'},  {0xA1, 'I'}, {0xA2, 'O'},  {0xA3, 'U'}, {0xA4, 0xA5}};

constexpr std::array<unsigned char, 256> MakeOemUpper() {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = static_cast<unsigned char>(c);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<unsigned char>(c - 'a' + 'A');
  for (const auto& p : kAccentedPairs) t[p[0]] = p[1];
  return t;
}

// The inverse for A-Z and the accented capitals.
constexpr std::array<unsigned char, 256> MakeOemLower() {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = static_cast<unsigned char>(c);
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<unsigned char>(c - 'A' + 'a');
  for (const auto& p : kAccentedPairs)
    if (p[1] >= 0x80) t[p[1]] = p[0];
  return t;
}

constexpr std::array<unsigned char, 256> kOemUpper = MakeOemUpper();
constexpr std::array<unsigned char, 256> kOemLower = MakeOemLower();

// A character counts as lower case exactly when the upper table changes it, so digits, capitals
// and the apostrophe are not lower case.
bool IsLowerCase(unsigned char c) { return kOemUpper[c] != c; }

}  // namespace

bool IsWordChar(unsigned char c) {
  return c == '\'' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z') || (c >= 0x80 && c <= 0xA5);
}

std::string LowerAZ(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string UpperAZ(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

unsigned char OemUpper(unsigned char c) { return kOemUpper[c]; }

unsigned char OemLower(unsigned char c) { return kOemLower[c]; }

std::string ApplyCasePattern(std::string_view given, std::string_view suggestion) {
  if (given.empty()) return std::string(suggestion);
  // The second character decides between capitals and lower case, so "Hello" and "hello" both give
  // lower case while "HEllo" gives capitals; a one-letter word decides by itself.
  const auto deciding = static_cast<unsigned char>(given.size() > 1 ? given[1] : given[0]);
  if (IsLowerCase(deciding)) {
    std::string out = LowerAZ(suggestion);
    if (!out.empty() && !IsLowerCase(static_cast<unsigned char>(given[0])))
      out[0] = static_cast<char>(OemUpper(static_cast<unsigned char>(out[0])));
    return out;
  }
  // For capitals, every character goes through OemUpper, so accented letters are raised too,
  // unlike the A-Z-only folding used elsewhere.
  std::string out(suggestion);
  for (char& c : out) c = static_cast<char>(OemUpper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace spell
