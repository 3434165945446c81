// Import fixtures shared by the tests of the import command: a Meal-Master recipe, a saved
// mail carrying a file, and a zip archive of stored entries under any names.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "zip/utils.h"

namespace app::testing {

// One Meal-Master recipe.
inline std::string MealMasterRecipe(const std::string& title) {
  // CRLF endings match what the mail test searches for in the decoded text, and the recipe opens
  // with the marker the pre-scan recognises.
  return "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n"
         " \r\n"
         "      Title: " + title + "\r\n"
         " Categories: Soups\r\n"
         "      Yield: 4 servings\r\n"
         " \r\n"
         "      2    Carrots; sliced\r\n"
         " \r\n"
         "  Boil the carrots.\r\n"
         " \r\n"
         "MMMMM\r\n";
}

// Packs each group of up to three bytes into a 24-bit number and emits four 6-bit digits. A group
// short of bytes gets '=' in place of its missing digits, so "ab" comes out as three digits and
// one '='.
inline std::string Base64(const std::string& data) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < data.size(); i += 3) {
    uint32_t n = uint32_t(uint8_t(data[i])) << 16;
    if (i + 1 < data.size()) n |= uint32_t(uint8_t(data[i + 1])) << 8;
    if (i + 2 < data.size()) n |= uint8_t(data[i + 2]);
    out += digits[(n >> 18) & 63];
    out += digits[(n >> 12) & 63];
    out += i + 1 < data.size() ? digits[(n >> 6) & 63] : '=';
    out += i + 2 < data.size() ? digits[n & 63] : '=';
    if (out.size() % 61 == 60) out += "\r\n";
  }
  // The final CRLF puts the closing boundary on a line of its own.
  return out + "\r\n";
}

// A saved mail as the program's mailer sends it, `attachment` as its base64 file.
inline std::string MailWith(const std::string& attachment) {
  // The preamble line "This is a multipart MIME message." is the one the pre-scan treats as a mail
  // marker. The boundary parameter sits on a folded line, a plain text part comes first, and the
  // attachment named EMAIL.TXT follows as base64.
  return "From: cook@example.invalid\r\n"
         "MIME-Version: 1.0\r\n"
         "Content-Type: multipart/mixed;\r\n\tboundary=\"= Multipart Boundary 1\"\r\n"
         "\r\n"
         "This is a multipart MIME message.\r\n"
         "\r\n"
         "--= Multipart Boundary 1\r\n"
         "Content-Type: text/plain; charset=\"us-ascii\"\r\n"
         "Content-Transfer-Encoding: 7bit\r\n"
         "\r\n"
         "Here are the recipes.\r\n"
         "--= Multipart Boundary 1\r\n"
         "Content-Type: application/octet-stream;\r\n\tname=\"EMAIL.TXT\"\r\n"
         "Content-Transfer-Encoding: base64\r\n"
         "\r\n" +
         Base64(attachment) + "--= Multipart Boundary 1--\r\n";
}

// A zip archive of stored entries under any names the test gives.
inline std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  // Builds the ZIP local headers each followed by its data, then the central directory, then the
  // end record. Method 0 (stored) lets both size fields hold the data's own size.
  std::string local, central;
  // Writes little-endian, as ZIP requires; u32 is two u16 calls, low half first.
  auto u16 = [](std::string& s, uint32_t v) { s += char(v & 0xFF), s += char((v >> 8) & 0xFF); };
  auto u32 = [&](std::string& s, uint32_t v) { u16(s, v & 0xFFFF), u16(s, v >> 16); };
  for (const auto& [name, data] : entries) {
    const uint32_t crc = zip::AbCRC32Of(data.data(), data.size());
    // Taken before the header is appended, so it is the offset of this entry's local header that
    // the central record points to.
    const uint32_t offset = uint32_t(local.size());
    u32(local, 0x04034b50), u16(local, 20), u16(local, 0), u16(local, 0), u16(local, 0), u16(local, 0x21);
    u32(local, crc), u32(local, uint32_t(data.size())), u32(local, uint32_t(data.size()));
    u16(local, uint32_t(name.size())), u16(local, 0);
    local += name + data;
    u32(central, 0x02014b50), u16(central, 20), u16(central, 20), u16(central, 0), u16(central, 0);
    u16(central, 0), u16(central, 0x21), u32(central, crc), u32(central, uint32_t(data.size()));
    u32(central, uint32_t(data.size())), u16(central, uint32_t(name.size())), u16(central, 0), u16(central, 0);
    u16(central, 0), u16(central, 0), u32(central, 0), u32(central, offset);
    central += name;
  }
  std::string end;
  // The end record counts the entries twice, once on this disk and once in total, and places the
  // central directory right after all local data at offset local.size().
  u32(end, 0x06054b50), u16(end, 0), u16(end, 0), u16(end, uint32_t(entries.size()));
  u16(end, uint32_t(entries.size())), u32(end, uint32_t(central.size())), u32(end, uint32_t(local.size()));
  u16(end, 0);
  return local + central + end;
}

}  // namespace app::testing
