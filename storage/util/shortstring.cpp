// Shortstring helpers: caret fields, padding, trimming, centring, integer text, a wait.
#include "storage/util/shortstring.h"

#include "platform/base/clock.h"

namespace storage {

namespace {

std::string Clamp(std::string s) {
  if (s.size() > kShortStringMax) s.resize(kShortStringMax);
  return s;
}

// Non-positive widths give 0 and widths above 255 are held to 255, so padded results stay within a
// shortstring.
std::size_t ClampWidth(int width) {
  if (width <= 0) return 0;
  return std::min<std::size_t>(static_cast<std::size_t>(width), kShortStringMax);
}

// Compared as unsigned, so CP1252 bytes from 128 up count as text, not blanks.
bool IsControlOrBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

int DigitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hex) return -1;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

void CutCaretField(std::string& source, std::size_t capacity, std::string& field) {
  const std::size_t caret = source.find('^');
  if (caret == std::string::npos) {
    field = Clamp(source);
    source.clear();
    return;
  }
  // Example: 'ab^cd' gives field 'ab' and source 'cd'. A second '^' stays in source for the next
  // call.
  field = Clamp(source.substr(0, caret));
  source.erase(0, caret + 1);
  // The rest is held to min(capacity, 255), the room of the caller's source field.
  if (source.size() > std::min(capacity, kShortStringMax))
    source.resize(std::min(capacity, kShortStringMax));
}

std::string TrimBlanks(std::string_view s) {
  while (!s.empty() && IsControlOrBlank(s.back())) s.remove_suffix(1);
  while (!s.empty() && IsControlOrBlank(s.front())) s.remove_prefix(1);
  return Clamp(std::string(s));
}

std::string TrimLeadBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return Clamp(std::string(s));
}

std::string PadRightTo(std::string_view s, int width) {
  const std::size_t w = ClampWidth(width);
  // Cutting first ensures w - r.size() can't be negative.
  std::string r(s.substr(0, w));
  r.append(w - r.size(), ' ');
  return r;
}

std::string PadLeftTo(std::string_view s, int width) {
  const std::size_t w = ClampWidth(width);
  std::string r(s.substr(0, w));
  r.insert(0, w - r.size(), ' ');
  return r;
}

std::string PadCh(std::string_view s, char fill, int width) {
  std::string r = Clamp(std::string(s));
  const std::size_t w = ClampWidth(width);
  // Unlike PadRightTo, a longer text is not cut to width.
  if (r.size() < w) r.append(w - r.size(), fill);
  return r;
}

std::string CenterCh(std::string_view s, int width, char fill) {
  std::string text = Clamp(std::string(s));
  const std::size_t w = ClampWidth(width);
  if (text.size() >= w || text.size() == kShortStringMax) return text;
  std::string r(w, fill);
  // The text starts at w/2 - len/2. For 'abc' in 8 it starts at 3, giving '   abc  ', so the odd
  // extra fill goes left.
  r.replace(w / 2 - text.size() / 2, text.size(), text);
  return r;
}

std::string CenterStr(std::string_view s, int width) { return CenterCh(s, width, ' '); }

std::int32_t StrToInteger(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  // negative stays false both for '+' and when there is no sign.
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  bool hex = false;
  if (i < s.size() && s[i] == '$') {
    hex = true;
    ++i;
  }
  const std::int64_t base = hex ? 16 : 10;
  // The negative limit is one higher, so '-2147483648' reads as INT32_MIN. Negating in 64 bits
  // before the cast keeps that value in range.
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t value = 0;
  for (; i < s.size(); ++i) {
    const int digit = DigitValue(s[i], hex);
    if (digit < 0) break;
    const std::int64_t next = value * base + digit;
    // Example: '99999999999' stops at 999999999, because a tenth digit would pass the limit. '12a'
    // gives 12, and '-' alone gives 0.
    if (next > limit) break;
    value = next;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

std::string IntegerToStr(std::int32_t value) { return std::to_string(value); }

void DelaySeconds(std::int32_t seconds) {
  if (seconds <= 0) return;
  // Ticks wrap at 2^32 ms, so the wait is measured a minute at a time.
  platform::Clock& clock = platform::CurrentClock();
  // Milliseconds are kept in 64 bits because seconds * 1000 passes 32 bits for large counts.
  std::uint64_t remaining = static_cast<std::uint64_t>(seconds) * 1000;
  std::uint32_t last = clock.TickCount();
  while (remaining > 0) {
    clock.Sleep(static_cast<std::uint32_t>(std::min<std::uint64_t>(remaining, 60000)));
    const std::uint32_t now = clock.TickCount();
    // Unsigned 32-bit subtraction gives the right elapsed time across one tick wrap. Capping it by
    // remaining keeps the count from going below zero. An early wake simply loops again.
    remaining -= std::min<std::uint64_t>(static_cast<std::uint32_t>(now - last), remaining);
    last = now;
  }
}

}  // namespace storage
