/*
 * Parses text string tables into a map keyed by id and packs such a map into the STR0 blob.
 * ParseStringTable splits the text into lines, reads the decimal id with from_chars and hands the
 * rest to ParseQuoted. ParseQuoted turns raw UTF-8 into UTF-16 through DecodeUtf8 and AppendUtf16,
 * and turns escapes straight into units. BuildStr0 writes the count and zeroed 12-byte slots
 * first, then fills each slot while appending its text.
 */
#include "tools/rescomp/string_table.h"

#include <charconv>

namespace rescomp {
namespace {

void AppendUtf16(char32_t c, std::u16string& out) {
  // Above the 16-bit range a surrogate pair is written: U+1F600 minus 0x10000 is 0xF600, giving
  // 0xD83D and 0xDE00.
  if (c >= 0x10000) {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  } else {
    out += static_cast<char16_t>(c);
  }
}

// Decodes one UTF-8 character at `pos`; false on a malformed sequence.
bool DecodeUtf8(const std::string& s, size_t& pos, char32_t& c) {
  const auto lead = static_cast<unsigned char>(s[pos]);
  // The lead byte gives the count of continuation bytes: 0 below 0x80, then 1, 2 or 3 for the 110,
  // 1110 and 11110 prefixes; anything else is refused.
  int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
  if (extra < 0 || pos + extra >= s.size()) return false;
  // 0x3F >> extra keeps the lead byte's data bits: C3 A9 gives 0xC3 & 0x1F = 3, then (3 << 6) |
  // 0x29 = 0xE9.
  c = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    const auto next = static_cast<unsigned char>(s[pos + i]);
    if ((next & 0xC0) != 0x80) return false;
    c = (c << 6) | (next & 0x3F);
  }
  pos += extra + 1;
  return true;
}

bool ParseQuoted(const std::string& line, size_t pos, std::u16string& text, std::string& why) {
  if (pos >= line.size() || line[pos] != '"') return why = "text must start with '\"'", false;
  ++pos;
  while (pos < line.size()) {
    const char ch = line[pos];
    if (ch == '"') {
      const size_t rest = line.find_first_not_of(" \t\r", pos + 1);
      if (rest != std::string::npos) return why = "text after the closing quote", false;
      return true;
    }
    if (ch != '\\') {
      char32_t c = 0;
      // DecodeUtf8 advances pos itself, hence the continue past the ++pos below.
      if (!DecodeUtf8(line, pos, c)) return why = "not UTF-8", false;
      AppendUtf16(c, text);
      continue;
    }
    // A backslash ending the line falls through to "missing closing quote".
    if (++pos >= line.size()) break;
    switch (line[pos]) {
      case 'n': text += u'\n'; break;
      case 'r': text += u'\r'; break;
      case 't': text += u'\t'; break;
      case '\\': text += u'\\'; break;
      case '"': text += u'"'; break;
      case 'u': {
        unsigned value = 0;
        const char* first = line.data() + pos + 1;
        if (pos + 4 >= line.size() || std::from_chars(first, first + 4, value, 16).ptr != first + 4)
          return why = "\\u needs four hex digits", false;
        text += static_cast<char16_t>(value);
        pos += 4;
        break;
      }
      default: return why = "unknown escape", false;
    }
    ++pos;
  }
  return why = "missing closing quote", false;
}

void PutU32(std::vector<unsigned char>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

bool ParseStringTable(const std::string& text, std::map<int32_t, std::u16string>& strings, std::string& error) {
  size_t start = 0;
  for (int lineNo = 1; start < text.size(); ++lineNo) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    int32_t id = 0;
    const char* begin = line.data() + first;
    // from_chars takes a leading '-' but not '+', and a value outside int32_t fails with
    // result_out_of_range.
    const auto [ptr, ec] = std::from_chars(begin, line.data() + line.size(), id);
    std::string why;
    std::u16string value;
    if (ec != std::errc() || ptr == begin) {
      why = "expected a 32-bit id";
    } else if (!ParseQuoted(line, line.find_first_not_of(" \t", ptr - line.data()), value, why)) {
    } else if (!strings.emplace(id, std::move(value)).second) {
      why = "id " + std::to_string(id) + " given twice";
    }
    // The first faulty line ends parsing; strings from earlier lines stay in `strings`.
    if (!why.empty()) {
      error = "line " + std::to_string(lineNo) + ": " + why;
      return false;
    }
  }
  return true;
}

std::vector<unsigned char> BuildStr0(const std::map<int32_t, std::u16string>& strings) {
  const size_t count = strings.size();
  std::vector<unsigned char> out(8 + 12 * count);
  out[0] = 'S', out[1] = 'T', out[2] = 'R', out[3] = '0';
  PutU32(out, 4, static_cast<uint32_t>(count));
  size_t slot = 8;
  for (const auto& [id, text] : strings) {  // std::map keeps signed id order
    PutU32(out, slot, static_cast<uint32_t>(id));
    // Texts are appended after the slots, so the offset is the blob size at this point: with two
    // strings the first text starts at 32.
    PutU32(out, slot + 4, static_cast<uint32_t>(out.size()));
    PutU32(out, slot + 8, static_cast<uint32_t>(text.size()));
    for (char16_t unit : text) {
      out.push_back(static_cast<unsigned char>(unit & 0xFF));
      out.push_back(static_cast<unsigned char>(unit >> 8));
    }
    slot += 12;
  }
  return out;
}

}  // namespace rescomp
