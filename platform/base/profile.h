// Private-profile (INI) files with the Windows rules, and the "intl" profile.
//
// File: 1252 text, lines ending in CR LF (LF alone is read too; a Ctrl-Z ends the text).
//   [Section]        a section header; the name is trimmed
//   Key=Value        a key of the section above; key and value trimmed
//   ; anything       a comment (as is any line that is neither of the above)
// Reading: a missing file has every key missing; sections and keys match without letter
// case; only the first section of a name counts and the first duplicate key wins; one
// pair of matching quotes ("..." or '...') around a value is removed; at most 1023
// characters are returned; a missing key gives the caller's default with trailing
// blanks removed. A present key with an empty value reads as "".
// Integers: decimal or "0x" hex, optionally signed; text that is no whole number gives
// the default. Booleans are integers, non-zero meaning true; they are written "0"/"1".
// Writing changes the value in place and keeps every other line, comments and order;
// a new key goes after the last non-blank line of its section, a new section at the end.
// The file is written beside under a temporary name and moved into place (mode 0600
// when new). A value or name holding a line break or a Ctrl-Z, or a key or section name holding
// '=' or ']' where it would change the file's meaning, is refused.
//
// A bare file name (no '/' or '\') lies in the settings folder; other names are program
// names found without letter case (paths.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr size_t kProfileValueMax = 1023;

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    std::string_view fileName);
int32_t GetPrivateProfileInt(std::string_view section, std::string_view key, int32_t defaultValue,
                             std::string_view fileName);
// Sets the key; with no value deletes the key. False when the file cannot be written.
bool WritePrivateProfileString(std::string_view section, std::string_view key, std::optional<std::string_view> value,
                               std::string_view fileName);
// Sets a key whose value is a secret (sealed, see sealed_secret.h): the file is then
// private to the user (mode 0600) whatever its mode was. False as above.
bool WritePrivateProfileSecret(std::string_view section, std::string_view key, std::string_view value,
                               std::string_view fileName);
// Removes the section (its header and every line up to the next header).
bool EraseProfileSection(std::string_view section, std::string_view fileName);

// The "intl" profile: section `section` of "WIN.INI" in the settings folder.
std::string GetProfileString(std::string_view section, std::string_view key, std::string_view defaultValue);
int32_t GetProfileInt(std::string_view section, std::string_view key, int32_t defaultValue);

// One settings file read and written key by key.
class TIniFile {
 public:
  explicit TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}
  const std::string& FileName() const { return fileName_; }

  std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  bool WriteInteger(std::string_view section, std::string_view key, int32_t value);
  bool WriteBool(std::string_view section, std::string_view key, bool value);
  bool DeleteKey(std::string_view section, std::string_view key);
  bool EraseSection(std::string_view section);

 private:
  std::string fileName_;
};

// Parses a profile integer as above; nullopt when the text is no whole number.
std::optional<int32_t> ParseProfileInt(std::string_view text);

}  // namespace platform
