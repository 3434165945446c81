// Building, splitting and applying formatting code blocks.
#include "reports/text_codes.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace reports {

namespace {

// Only exactly "1" is on. "01", "true" or an empty value count as off.
bool IsOn(std::string_view value) { return value == "1"; }

// from_chars reads a leading number and ignores what follows, so "12pt" gives 12. Text without a
// number, or a number out of range, gives `def`.
double ParseNumber(std::string_view value, double def) {
  double v = def;
  auto r = std::from_chars(value.data(), value.data() + value.size(), v);
  return r.ec == std::errc() ? v : def;
}

long ParseInteger(std::string_view value, long def) {
  long v = def;
  auto r = std::from_chars(value.data(), value.data() + value.size(), v);
  return r.ec == std::errc() ? v : def;
}

unsigned char JustifyOfLetter(char c, unsigned char def) {
  switch (c) {
    case 'L': return pjLeft;
    case 'C': return pjCenter;
    case 'R': return pjRight;
    case 'B': return pjBlock;
    default: return def;
  }
}

// Any other value, pjLeft included, comes out as 'L'.
char JustifyLetter(unsigned char j) {
  switch (j) {
    case pjCenter: return 'C';
    case pjRight: return 'R';
    case pjBlock: return 'B';
    default: return 'L';
  }
}

// Name, size, justification and indents are kept. This is what the 'r' code does.
void ResetAttributes(TRunFormat& f) {
  f.Bold = f.Italic = f.Underline = f.StrikeOut = f.Subscript = f.Superscript = false;
  f.Pitch = cpDefault;
  f.Color = 0;
}

// Nothing is written when the flag is unchanged, so only differences are listed. For example, 'B'
// from false to true appends 2, 'B', '1'.
void Flag(std::string& out, char letter, bool from, bool to) {
  if (from == to) return;
  out += kCodeNext;
  out += letter;
  out += to ? '1' : '0';
}

}  // namespace

// Example with text 1 B 1 2 I 0 4 and pos 0: the first call answers 'B' with value "1" and stops
// on the 2 at pos 3. The next call answers 'I' with value "0" and stops on the 4 at pos 6. The
// third call scans past the end and answers a blank.
char NextCode(std::string_view text, std::size_t& pos, std::string& value) {
  value.clear();
  while (pos < text.size() && text[pos] != kCodeStart && text[pos] != kCodeNext) ++pos;
  // A 1 or 2 in the last character has no letter after it, so it is treated as the end as well.
  if (pos + 1 >= text.size()) {
    pos = text.size();
    return ' ';
  }
  char letter = text[++pos];
  ++pos;
  while (pos < text.size() && text[pos] != kCodeNext && text[pos] != kCodeEnd) {
    if (text[pos] != kCodeIgnore) value += text[pos];
    ++pos;
  }
  return letter;
}

bool SplitCoded(std::string_view text, std::size_t& pos, std::string& plain, std::string& codes) {
  plain.clear();
  codes.clear();
  if (pos >= text.size()) return false;
  if (text[pos] == kCodeStart) {
    std::size_t end = text.find(kCodeEnd, pos);
    end = end == std::string_view::npos ? text.size() : end + 1;
    codes.assign(text.substr(pos, end - pos));
    pos = end;
    return true;
  }
  std::size_t end = text.find(kCodeStart, pos);
  if (end == std::string_view::npos) end = text.size();
  plain.assign(text.substr(pos, end - pos));
  pos = end;
  return true;
}

void ApplyCodesToRecord(TRunFormat& f, std::string_view codes) {
  std::size_t pos = 0;
  std::string value;
  for (;;) {
    char letter = NextCode(codes, pos, value);
    // A blank letter with pos at the end means no code was left to apply.
    if (pos >= codes.size() && letter == ' ') return;
    switch (letter) {
      case 'N': f.SetName(value); break;
      case 'Z': {
        // Only a positive size counts; "nan", "inf", 0 and negative values leave it as it was.
        const double size = ParseNumber(value, f.Size);
        if (std::isfinite(size) && size > 0) f.Size = size;
        break;
      }
      case 'B': f.Bold = IsOn(value); break;
      case 'I': f.Italic = IsOn(value); break;
      case 'U': f.Underline = IsOn(value); break;
      case 'K': f.StrikeOut = IsOn(value); break;
      case 'S':
        f.Subscript = IsOn(value);
        if (f.Subscript) f.Superscript = false;
        break;
      case 'P':
        f.Superscript = IsOn(value);
        if (f.Superscript) f.Subscript = false;
        break;
      // A colour that is not a number leaves the colour as it was.
      case 'C': f.Color = static_cast<platform::TColor>(ParseInteger(value, f.Color)); break;
      case 'H':
        // Any value other than D, V or F leaves the pitch unchanged.
        if (value == "D") f.Pitch = cpDefault;
        if (value == "V") f.Pitch = cpVariable;
        if (value == "F") f.Pitch = cpFixed;
        break;
      case 'J':
        if (!value.empty()) f.Justify = JustifyOfLetter(value[0], f.Justify);
        break;
      // Every field goes back to its default, so the font is Arial 10 with left justification and
      // zero indents.
      case 'R': f = TRunFormat{}; break;
      case 'r': ResetAttributes(f); break;
      default: break;
    }
    // The loop ends once a value has run to the text's end, which also covers a block with no
    // closing 4.
    if (pos >= codes.size()) return;
  }
}

// Example: "ab", then a block 1 B 1 4, then "c" gives 3. A 4 outside a block counts as a plain
// character.
std::size_t CodedLength(std::string_view text) {
  std::size_t n = 0;
  bool inBlock = false;
  for (char c : text) {
    if (c == kCodeStart) inBlock = true;
    else if (inBlock && c == kCodeEnd) inBlock = false;
    else if (!inBlock) ++n;
  }
  return n;
}

bool HasCodes(std::string_view text) { return text.find(kCodeStart) != std::string_view::npos; }

std::string SizeText(double points) {
  char buf[32];
  // Trailing zeros are stripped, then a bare point. For example, 10 gives "10.00" and then "10";
  // 10.5 gives "10.5"; 100 gives "100", because the point stops the zero stripping.
  std::snprintf(buf, sizeof buf, "%.2f", points);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

std::string FontCodeList(const TRunFormat& from, const TRunFormat& to) {
  std::string out;
  if (from.Name != to.Name) out += std::string(1, kCodeNext) + "N" + to.Name;
  // Sizes are compared exactly, but SizeText writes at most two decimals.
  if (from.Size != to.Size) out += std::string(1, kCodeNext) + "Z" + SizeText(to.Size);
  Flag(out, 'B', from.Bold, to.Bold);
  Flag(out, 'I', from.Italic, to.Italic);
  Flag(out, 'U', from.Underline, to.Underline);
  Flag(out, 'K', from.StrikeOut, to.StrikeOut);
  Flag(out, 'S', from.Subscript, to.Subscript);
  Flag(out, 'P', from.Superscript, to.Superscript);
  if (from.Color != to.Color) out += std::string(1, kCodeNext) + "C" + std::to_string(to.Color);
  if (from.Justify != to.Justify) out += std::string(1, kCodeNext) + "J" + JustifyLetter(to.Justify);
  return out;
}

std::string FontCodes(const TRunFormat& from, const TRunFormat& to) {
  std::string list = FontCodeList(from, to);
  if (list.empty()) return list;
  // The list's leading 2 becomes the 1 that opens the block. So 2 B 1 2 I 1 turns into 1 B 1 2 I 1
  // 4.
  list[0] = kCodeStart;
  return list + kCodeEnd;
}

std::string ResetCodes(const TRunFormat& format) {
  // The R comes first, so the codes after it start from the defaults. For a default format the
  // block is just 1, R, 4.
  return std::string(1, kCodeStart) + "R" + FontCodeList(TRunFormat{}, format) + kCodeEnd;
}

unsigned char JustifyOf(std::string_view codes, unsigned char def) {
  std::size_t pos = 0;
  std::string value;
  for (;;) {
    char letter = NextCode(codes, pos, value);
    if (letter == 'J' && !value.empty()) return JustifyOfLetter(value[0], def);
    // After an R the justification is left, matching TRunFormat's default, until a later J code
    // sets it.
    if (letter == 'R') def = pjLeft;
    if (pos >= codes.size()) return def;
  }
}

std::string StripCodes(std::string_view text) {
  std::string out, plain, codes;
  std::size_t pos = 0;
  while (SplitCoded(text, pos, plain, codes)) out += plain;
  return out;
}

}  // namespace reports
