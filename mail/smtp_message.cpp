// Header values, dates and body encodings of outgoing mail.
#include "mail/smtp_message.h"

#include <ctime>

#include "storage/util/calendar.h"

namespace mail {

namespace {

// Body lines longer than this force quoted-printable.
constexpr size_t kMaxSmtpLine = 998;
// Quoted-printable output lines hold at most this many characters, a soft-break "=" included.
constexpr size_t kQpLineChars = 76;
constexpr size_t kEncodedWordChars = 60;
constexpr char kHex[] = "0123456789ABCDEF";
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Two digits for 0 to 99: 7 gives "07".
std::string Two(int v) { return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)}; }

// 0xE9 gives "=E9".
std::string Escape(unsigned char c) { return std::string{'=', kHex[c >> 4], kHex[c & 15]}; }

bool CaseEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool HasC1(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80 && c <= 0x9F) return true;
  return false;
}

}  // namespace

std::string StripLineBreaks(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

// "C:\dir\a\"b.txt" gives "ab.txt": the last part after "/" or "\" with quotes and breaks removed,
// so it fits inside a quoted parameter.
std::string AttachmentBaseName(std::string_view path) {
  size_t cut = path.find_last_of("/\\");
  std::string_view base = cut == std::string_view::npos ? path : path.substr(cut + 1);
  std::string out;
  for (char c : base)
    if (c != '"' && c != '\r' && c != '\n') out += c;
  return out;
}

// Month 1 maps to index 0 through (m + 11) % 12; 3723 seconds give "01:02:03", and zone -330 gives
// "-0530".
std::string SmtpDate(std::int32_t dayNumber, std::int32_t secondsOfDay, int zoneMinutes) {
  std::int32_t d = 0, m = 0, y = 0;
  storage::DateToDMY(dayNumber, d, m, y);
  const std::int32_t wd = storage::DayOfWeek(dayNumber);
  const int zone = zoneMinutes < 0 ? -zoneMinutes : zoneMinutes;
  std::string text = std::string(kDays[wd % 7]) + ", " + std::to_string(d) + " " + kMonths[(m + 11) % 12] + " " +
                     std::to_string(y) + " " + Two(secondsOfDay / 3600 % 24) + ":" + Two(secondsOfDay / 60 % 60) +
                     ":" + Two(secondsOfDay % 60) + " ";
  text += zoneMinutes < 0 ? '-' : '+';
  return text + Two(zone / 60 % 100) + Two(zone % 60);
}

// tm_gmtoff is in seconds east of UTC; if the conversion fails the zone is 0, printed "+0000".
int LocalZoneOffsetMinutes() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return 0;
  return static_cast<int>(local.tm_gmtoff / 60);
}

bool HasEightBit(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return true;
  return false;
}

bool NeedsQuotedPrintable(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (line.size() > kMaxSmtpLine || HasEightBit(line)) return true;
    for (char c : line)
      if (c == '\0' || c == '\r') return true;
  }
  return false;
}

// '=', bytes 0x7F and up, controls other than tab, and a space or tab ending the line become
// "=XX"; escapes are never split, and an empty line still adds one empty output line.
void AppendQuotedPrintable(std::string_view line, std::vector<std::string>& out) {
  std::string current;
  for (size_t i = 0; i < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    const bool last = i + 1 == line.size();
    std::string piece;
    if (c == '=' || c >= 0x7F || (c < 0x20 && c != '\t') || ((c == ' ' || c == '\t') && last)) {
      piece = Escape(c);
    } else {
      piece = std::string(1, static_cast<char>(c));
    }
    // Room for a soft break's "=" unless this piece ends the line.
    const size_t limit = last ? kQpLineChars : kQpLineChars - 1;
    if (current.size() + piece.size() > limit) {
      out.push_back(current + "=");
      current.clear();
    }
    current += piece;
  }
  out.push_back(current);
}

// Only iso-8859-1, in any letter case, is relabeled, and only when a byte from 0x80 to 0x9F
// appears.
std::string DeclaredCharset(const std::string& charset, const std::vector<std::string>& lines, std::string_view more) {
  if (!CaseEqual(charset, "iso-8859-1")) return charset;
  bool c1 = HasC1(more);
  for (const std::string& line : lines) c1 = c1 || HasC1(line);
  return c1 ? "windows-1252" : charset;
}

// "Café" with iso-8859-1 gives "=?iso-8859-1?Q?Caf=E9?="; the encoded text is cut into words of at
// most 60 characters, joined by spaces.
std::string EncodeHeaderText(std::string_view value, const std::string& charset) {
  std::string clean = StripLineBreaks(value);
  if (!HasEightBit(clean)) return clean;
  const std::string label = DeclaredCharset(charset, {}, clean);
  std::string out, word;
  auto flush = [&] {
    if (!out.empty()) out += ' ';
    out += "=?" + label + "?Q?" + word + "?=";
    word.clear();
  };
  for (unsigned char c : clean) {
    std::string piece;
    if (c == ' ') {
      piece = "_";
    } else if (c >= 0x80 || c < 0x20 || c == '=' || c == '?' || c == '_' || c == '"') {
      piece = Escape(c);
    } else {
      piece = std::string(1, static_cast<char>(c));
    }
    if (word.size() + piece.size() > kEncodedWordChars) flush();
    word += piece;
  }
  flush();
  return out;
}

// "a b.txt" with "utf-8" gives "utf-8''a%20b.txt".
std::string EncodeParameterValue(std::string_view value, const std::string& charset) {
  // attribute-char: any printable ASCII but blank, "*", "'", "%" and the tspecials.
  constexpr std::string_view kSpecials = "*'%()<>@,;:\\\"/[]?=";
  std::string out = StripLineBreaks(charset) + "''";
  for (unsigned char c : value) {
    if (c > 0x20 && c < 0x7F && kSpecials.find(static_cast<char>(c)) == std::string_view::npos)
      out += static_cast<char>(c);
    else
      out += std::string{'%', kHex[c >> 4], kHex[c & 15]};
  }
  return out;
}

// Each 3 bytes become 4 characters, and a short last group is padded, so "ab" gives "YWI="; a line
// is cut once it reaches lineChars.
void AppendBase64Lines(std::string_view data, size_t lineChars, std::vector<std::string>& out) {
  std::string line;
  for (size_t i = 0; i < data.size(); i += 3) {
    const size_t n = std::min<size_t>(3, data.size() - i);
    std::uint32_t v = static_cast<unsigned char>(data[i]) << 16;
    if (n > 1) v |= static_cast<unsigned char>(data[i + 1]) << 8;
    if (n > 2) v |= static_cast<unsigned char>(data[i + 2]);
    line += kBase64[(v >> 18) & 63];
    line += kBase64[(v >> 12) & 63];
    line += n > 1 ? kBase64[(v >> 6) & 63] : '=';
    line += n > 2 ? kBase64[v & 63] : '=';
    if (line.size() >= lineChars) {
      out.push_back(line);
      line.clear();
    }
  }
  if (!line.empty()) out.push_back(line);
}

}  // namespace mail
