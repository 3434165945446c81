/*
 * Reads and writes INI-style settings files with the rules set out in profile.h. Each file is read
 * whole and split into Line records, each classed as a section header, a key line or other text.
 * Readers go through LinesToRead, which caches the parsed lines for each OS path. Writers load
 * fresh lines, edit that vector and write every line back, so lines they did not touch keep their
 * exact text. FindSection and FindKey locate the first matching header and key, with names
 * compared without letter case through AnsiCompareText.
 */
#include "platform/base/profile.h"

#include <charconv>
#include <fstream>
#include <map>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/base/folders.h"
#include "platform/base/paths.h"
#include "platform/base/textlines.h"
#include "platform/base/winfile.h"

namespace platform {
namespace {

// Other covers blank lines, comments, and any line that is neither a header nor holds an '='.
enum class LineKind { Other, Header, Key };

// `text` stays verbatim, so storing the lines writes untouched lines exactly as they were read.
struct Line {
  std::string text;
  LineKind kind = LineKind::Other;
  std::string name;   // section name or key name, trimmed
  std::string value;  // value of a key line, trimmed
};

// Only spaces and tabs count as blanks; a string of nothing but blanks gives an empty view.
std::string_view Trim(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

bool SameName(std::string_view a, std::string_view b) { return AnsiCompareText(a, b) == 0; }

// A header's name runs from after '[' to the first ']', or to the end when there is none, so "  [
// Main ] x" names "Main". A key line splits at its first '=', so " a = b=c" gives name "a" and
// value "b=c".
Line Classify(std::string text) {
  Line line;
  line.text = std::move(text);
  const std::string_view trimmed = Trim(line.text);
  if (!trimmed.empty() && trimmed.front() == '[') {
    const size_t close = trimmed.find(']');
    line.kind = LineKind::Header;
    line.name = Trim(trimmed.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  } else if (!trimmed.empty() && trimmed.front() != ';' && trimmed.find('=') != std::string_view::npos) {
    const size_t eq = trimmed.find('=');
    line.kind = LineKind::Key;
    line.name = Trim(trimmed.substr(0, eq));
    line.value = Trim(trimmed.substr(eq + 1));
  }
  return line;
}

// A bare name goes under the settings folder. That folder is first turned back into a program name
// so the joined name can pass through ToOsPath's case-blind lookup.
std::string OsFileName(std::string_view fileName) {
  if (fileName.find_first_of("\\/") == std::string_view::npos)
    return ToOsPath(JoinPath(FromOsPath(SettingsFolder()), fileName));
  return ToOsPath(fileName);
}

// The whole text of the file; false when it cannot be read.
bool ReadFileText(const std::string& osPath, std::string& text) {
  // Opening at the end lets tellg give the size, and tellg returns -1 on failure. Binary mode
  // keeps CR and Ctrl-Z bytes for SplitTextLines to handle.
  std::ifstream in(osPath, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  text.resize(size_t(size));
  in.seekg(0);
  if (!in.read(text.data(), size)) return false;
  return true;
}

std::vector<Line> ParseLines(const std::string& text) {
  std::vector<Line> lines;
  for (std::string& line : SplitTextLines(text)) lines.push_back(Classify(std::move(line)));
  return lines;
}

// The file's lines; an unreadable or missing file has none.
std::vector<Line> LoadLines(const std::string& osPath) {
  std::string text;
  return ReadFileText(osPath, text) ? ParseLines(text) : std::vector<Line>();
}

// The file's lines as a reader sees them, parsed once for each text the file holds: the
// program reads its settings key by key, and a large file parsed afresh for each key
// would cost its size in parsing for every key. Reading the bytes again is cheap, and
// comparing them tells a changed file from the one parsed, whatever its time stamps say.
const std::vector<Line>& LinesToRead(const std::string& osPath) {
  // `text` holds the exact bytes the lines were parsed from.
  struct Parsed {
    std::string text;
    std::vector<Line> lines;
  };
  // The map is keyed by OS path, and its nodes stay put when other paths are added. A returned
  // reference stays good until a later call for the same path re-parses it or erases it.
  static std::map<std::string, Parsed> parsed;
  static const std::vector<Line> none;
  std::string text;
  if (!ReadFileText(osPath, text)) {
    parsed.erase(osPath);
    return none;
  }
  Parsed& entry = parsed[osPath];
  // A fresh entry has empty text, so an empty file would match it on text alone; the empty-lines
  // test parses it anyway.
  if (entry.text != text || entry.lines.empty()) {
    entry.lines = ParseLines(text);
    entry.text = std::move(text);
  }
  return entry.lines;
}

// [first, end) of the lines of the first section named `section`; first = npos when absent.
std::pair<size_t, size_t> FindSection(const std::vector<Line>& lines, std::string_view section) {
  // Only the first header of that name counts, and its section ends at the next header of any
  // name. Key lines above the first header belong to no section and are never found.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind != LineKind::Header || !SameName(lines[i].name, section)) continue;
    size_t end = i + 1;
    while (end < lines.size() && lines[end].kind != LineKind::Header) ++end;
    return {i, end};
  }
  return {std::string::npos, 0};
}

// The search starts one past the header, so the first matching key wins over any later duplicate.
size_t FindKey(const std::vector<Line>& lines, std::pair<size_t, size_t> range, std::string_view key) {
  if (range.first == std::string::npos) return std::string::npos;
  for (size_t i = range.first + 1; i < range.second; ++i)
    if (lines[i].kind == LineKind::Key && SameName(lines[i].name, key)) return i;
  return std::string::npos;
}

// The quotes are removed only when both ends hold the same quote character and there are at least
// two characters: "\"a b\"" gives "a b", while "\"abc'" is kept as it is. The result is then cut
// to kProfileValueMax characters.
std::string Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value.substr(0, kProfileValueMax));
}

// CR and LF would split the line; a Ctrl-Z would end the file's text at the next read.
bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n\x1A") != std::string_view::npos; }

// A ']' in a section name would end its header early. An '=' in a key would move the split point.
// A key that is blank after trimming, or that starts with '[' or ';', would read back as something
// other than a key. An empty key is allowed only for callers that pass no key, such as
// EraseProfileSection.
bool ValidName(std::string_view section, std::string_view key) {
  const std::string_view k = Trim(key);
  return !HasLineBreak(section) && section.find(']') == std::string_view::npos && !Trim(section).empty() &&
         !HasLineBreak(key) && key.find('=') == std::string_view::npos &&
         (key.empty() || (!k.empty() && k.front() != '[' && k.front() != ';'));
}

constexpr uint32_t kPrivateFileMode = 0600;

// Writes the lines in place of the file; a new file, or one holding a secret, is
// private to the user.
bool StoreLines(const std::string& osPath, const std::vector<Line>& lines,
                ExistingFileMode existing = ExistingFileMode::Keep) {
  // Every line, the last included, ends in CR LF, so a file read with bare LF endings is written
  // back with CR LF.
  std::string text;
  for (const Line& line : lines) text += line.text + "\r\n";
  return ReplaceFileContents(osPath, text, kPrivateFileMode, existing);
}

bool WriteValue(std::string_view section, std::string_view key, std::optional<std::string_view> value,
                std::string_view fileName, ExistingFileMode existing) {
  // Writers load fresh lines rather than using the reader cache. A missing file gives no lines, so
  // the key goes into a new section at the top of a new file.
  if (!ValidName(section, key) || key.empty() || (value && HasLineBreak(*value))) return false;
  const std::string osPath = OsFileName(fileName);
  std::vector<Line> lines = LoadLines(osPath);
  const auto range = FindSection(lines, section);
  const size_t at = FindKey(lines, range, key);
  // Deleting a key that is not there succeeds without writing the file.
  if (!value) {
    if (at == std::string::npos) return true;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
    return StoreLines(osPath, lines, existing);
  }
  const std::string keyName(Trim(key));
  if (at != std::string::npos) {
    // With Replace the file is written even when the value is unchanged, so ReplaceFileContents
    // still gets the private mode to apply.
    if (lines[at].value == Trim(*value) && existing == ExistingFileMode::Keep) return true;
    // The stored key keeps its own spelling and letter case. The value is written as given;
    // Classify trims it for reading.
    lines[at] = Classify(lines[at].name + "=" + std::string(*value));
  } else if (range.first != std::string::npos) {
    // The insert point steps back over blank lines at the section's end: with a header at 0, "a=1"
    // at 1, a blank at 2 and an end of 3, the key goes in at 2. The loop stops just after the
    // header, so an empty section gets its key right below it.
    size_t insert = range.second;
    while (insert > range.first + 1 && Trim(lines[insert - 1].text).empty()) --insert;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert), Classify(keyName + "=" + std::string(*value)));
  } else {
    // A blank line separates the new section from earlier text unless the file already ends blank
    // or is empty.
    if (!lines.empty() && !Trim(lines.back().text).empty()) lines.push_back(Classify(""));
    lines.push_back(Classify("[" + std::string(Trim(section)) + "]"));
    lines.push_back(Classify(keyName + "=" + std::string(*value)));
  }
  return StoreLines(osPath, lines, existing);
}

}  // namespace

// The sign comes first, then an optional "0x" or "0X". from_chars takes neither a sign nor a
// prefix, so text such as "--5" or "0x0x1" fails.
std::optional<int32_t> ParseProfileInt(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // The size must exceed 2, so a bare "0x" stays decimal and fails at the 'x'.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  uint64_t magnitude = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  // "0xFFFFFFFF" reads as -1. A minus sign negates the bit pattern modulo 2^32, so "-0x1" is also
  // -1. Values over 32 bits are refused.
  if (base == 16) {  // up to 32 bits, as the bit pattern of a 32-bit integer
    if (magnitude > 0xFFFFFFFFu) return std::nullopt;
    const auto value = static_cast<int32_t>(static_cast<uint32_t>(magnitude));
    return negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : value;
  }
  // Decimal values must lie within -2147483648..2147483647. The negation goes through int64_t, so
  // 2147483648 negates without overflow.
  if (magnitude > (negative ? 2147483648u : 2147483647u)) return std::nullopt;
  return negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    std::string_view fileName) {
  const std::vector<Line>& lines = LinesToRead(OsFileName(fileName));
  const size_t at = FindKey(lines, FindSection(lines, section), key);
  if (at == std::string::npos) {
    // Only spaces are stripped, not tabs: "abc  " gives "abc", and "   " gives "".
    const size_t last = defaultValue.find_last_not_of(' ');
    return std::string(defaultValue.substr(0, last == std::string_view::npos ? 0 : last + 1)).substr(0, kProfileValueMax);
  }
  return Unquote(lines[at].value);
}

int32_t GetPrivateProfileInt(std::string_view section, std::string_view key, int32_t defaultValue,
                             std::string_view fileName) {
  const std::vector<Line>& lines = LinesToRead(OsFileName(fileName));
  const size_t at = FindKey(lines, FindSection(lines, section), key);
  if (at == std::string::npos) return defaultValue;
  // Quotes are removed before parsing, so "\"12\"" reads as 12. Text that is no whole number, such
  // as "yes", gives the default.
  return ParseProfileInt(Unquote(lines[at].value)).value_or(defaultValue);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key, std::optional<std::string_view> value,
                               std::string_view fileName) {
  return WriteValue(section, key, value, fileName, ExistingFileMode::Keep);
}

bool WritePrivateProfileSecret(std::string_view section, std::string_view key, std::string_view value,
                               std::string_view fileName) {
  // Replace makes the write happen even when the value is unchanged, so the mode applies to an
  // existing file too.
  return WriteValue(section, key, value, fileName, ExistingFileMode::Replace);
}

bool EraseProfileSection(std::string_view section, std::string_view fileName) {
  // The empty key lets ValidName check only the section name.
  if (!ValidName(section, "")) return false;
  const std::string osPath = OsFileName(fileName);
  std::vector<Line> lines = LoadLines(osPath);
  const auto range = FindSection(lines, section);
  // An absent section succeeds without writing; only the first section of that name is removed.
  if (range.first == std::string::npos) return true;
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(range.first),
              lines.begin() + static_cast<std::ptrdiff_t>(range.second));
  return StoreLines(osPath, lines);
}

std::string GetProfileString(std::string_view section, std::string_view key, std::string_view defaultValue) {
  // "WIN.INI" has no separator, so it is looked up in the settings folder.
  return GetPrivateProfileString(section, key, defaultValue, "WIN.INI");
}

int32_t GetProfileInt(std::string_view section, std::string_view key, int32_t defaultValue) {
  return GetPrivateProfileInt(section, key, defaultValue, "WIN.INI");
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
  return GetPrivateProfileString(section, key, defaultValue, fileName_);
}

int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const {
  return GetPrivateProfileInt(section, key, defaultValue, fileName_);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  // Any non-zero integer reads as true, so "0x10" is true; a value that is not a number gives the
  // default.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  return WritePrivateProfileString(section, key, value, fileName_);
}

bool TIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  // Written in decimal, so a negative value such as "-5" reads back through ParseProfileInt.
  return WriteString(section, key, std::to_string(value));
}

bool TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  return WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::DeleteKey(std::string_view section, std::string_view key) {
  return WritePrivateProfileString(section, key, std::nullopt, fileName_);
}

bool TIniFile::EraseSection(std::string_view section) { return EraseProfileSection(section, fileName_); }

}  // namespace platform
