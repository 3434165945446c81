// Code pages at the program's edges.
//
// Inside the program text is Windows-1252 bytes. These routines convert to and from
// UTF-8 (screen, keyboard, clipboard, file names, text the OS hands us) and between
// code page 437 (zip names, the spelling dictionary) and 1252, and give the 1252 case
// and letter tables that every comparison in the program uses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Unicode code point of a 1252 byte. The five bytes 1252 leaves unassigned
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same number, so every
// byte survives a round trip.
char32_t Cp1252ToUnicode(unsigned char c);
// The 1252 byte for a code point, or -1 when 1252 cannot hold it.
int UnicodeToCp1252(char32_t u);

char32_t Cp437ToUnicode(unsigned char c);
int UnicodeToCp437(char32_t u);

std::string Cp1252ToUtf8(std::string_view s);
// Characters 1252 cannot hold become `replacement`; malformed UTF-8 sequences
// are taken byte by byte as 1252 (text that was never UTF-8 passes through).
std::string Utf8ToCp1252(std::string_view s, char replacement = '?');
// Decodes the UTF-8 sequence at s[i] into `u`. Returns its length, or 0 when malformed
// (overlong forms, surrogates and values past U+10FFFF are malformed).
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& u);
// Appends the UTF-8 form of code point `u` to `out`.
void AppendUtf8(std::string& out, char32_t u);
// True when `s` is well-formed UTF-8.
bool IsValidUtf8(std::string_view s);

// OEM (437) <-> ANSI (1252). Characters the target cannot hold become `replacement`.
std::string Cp437ToCp1252(std::string_view s, char replacement = '?');
std::string Cp1252ToCp437(std::string_view s, char replacement = '?');
std::string Cp437ToUtf8(std::string_view s);
// False when `s` is not UTF-8 or a character has no 437 form.
bool Utf8ToCp437(std::string_view s, std::string& out);

// 1252 letter case and classes, as the Windows ANSI character functions see them.
unsigned char AnsiUpper(unsigned char c);
unsigned char AnsiLower(unsigned char c);
bool AnsiIsAlpha(unsigned char c);
bool AnsiIsUpper(unsigned char c);
bool AnsiIsLower(unsigned char c);
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);
// Compares without letter case (1252 tables): <0, 0, >0.
int AnsiCompareText(std::string_view a, std::string_view b);

}  // namespace platform
