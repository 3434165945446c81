// Deciding the character set of an import file's lines (see import_encoding.h).
#include "recipe/import/import_encoding.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/base/codepage.h"

namespace recipe {

namespace {

// What a character is, as far as telling 1252 from 437 goes. Edge is the start or the end
// of the line.
enum class Kind : uint8_t {
  Edge, Blank, Digit, Lower, Upper, Punct,
  Degree, Ordinal, Currency, Fraction, NoBreakSpace,
  OpenQuote, LowQuote, CloseQuote, Apostrophe, Guillemet,
  Dash, Micro, Mark, Ellipsis, Bullet, InvertedMark, LineDrawing, Symbol, Unassigned
};

// How likely a character is where it stands.
constexpr int kUnlikely = 0, kPossible = 1, kLikely = 2, kTypical = 3;
// A section whose evidence is smaller than this follows the whole file.
constexpr int64_t kSectionDecides = 2;
// Past this many sections the rest of a file is one section (memory stays small).
constexpr size_t kMaxSections = size_t(1) << 16;
// A run of this many equal high bytes is a rule, not a word.
constexpr size_t kRuleRun = 3;

// Markers that start a recipe, upper case (the import driver's detection list).
constexpr std::array<std::string_view, 7> kRecipeMarkers = {
    "*****BRIMVALE", "*****MARROWBRIDGE", "RECIPE MANAGEMENT SYSTEM", "MICROCOOK",
    "MEAL-MASTER",   "MASTERCOOK",        "@@@@@"};
constexpr std::string_view kOwnHeaderMark = "*****BRIMVALE";
constexpr std::string_view kMealMasterMark = "MEAL-MASTER";
constexpr std::string_view kWriterName = "BRIMVALE";

Kind KindOfLetter(char32_t u) {
  switch (u) {
    case 0x0152: case 0x0160: case 0x0178: case 0x017D: return Kind::Upper;
    case 0x0153: case 0x0161: case 0x017E: return Kind::Lower;
    default: break;
  }
  if (u >= 0xC0 && u <= 0xFF && u != 0xD7 && u != 0xF7) return u < 0xDF ? Kind::Upper : Kind::Lower;
  return Kind::Symbol;
}

Kind KindOf(char32_t u) {
  if (u < 0x80) {
    if (u >= 'a' && u <= 'z') return Kind::Lower;
    if (u >= 'A' && u <= 'Z') return Kind::Upper;
    if (u >= '0' && u <= '9') return Kind::Digit;
    return u == ' ' || u == '\t' ? Kind::Blank : Kind::Punct;
  }
  if (u < 0xA0) return Kind::Unassigned;
  if (u >= 0x2500 && u <= 0x25FF) return Kind::LineDrawing;
  switch (u) {
    case 0x00A0: return Kind::NoBreakSpace;
    case 0x00B0: return Kind::Degree;
    case 0x00BA: return Kind::Ordinal;
    case 0x00A2: case 0x00A3: case 0x00A5: case 0x20A7: case 0x20AC: return Kind::Currency;
    case 0x00BC: case 0x00BD: case 0x00BE: return Kind::Fraction;
    case 0x2018: case 0x201C: return Kind::OpenQuote;
    case 0x201A: case 0x201E: return Kind::LowQuote;
    case 0x00B5: return Kind::Micro;
    case 0x201D: return Kind::CloseQuote;
    case 0x2019: case 0x00B4: return Kind::Apostrophe;
    case 0x00AB: case 0x00BB: case 0x2039: case 0x203A: return Kind::Guillemet;
    case 0x2013: case 0x2014: return Kind::Dash;
    case 0x2122: case 0x00AE: case 0x00A9: return Kind::Mark;
    case 0x2026: return Kind::Ellipsis;
    case 0x2022: case 0x00B7: case 0x2219: return Kind::Bullet;
    case 0x00A1: case 0x00BF: return Kind::InvertedMark;
    default: return KindOfLetter(u);
  }
}

using CodePage = char32_t (*)(unsigned char);

char32_t From1252(unsigned char c) { return platform::Cp1252ToUnicode(c); }
char32_t From437(unsigned char c) { return platform::Cp437ToUnicode(c); }

// Letters that recipe text in 1252 seldom holds, while the same bytes are common letters
// or signs in 437: they count a step less likely.
bool IsUncommonLetter(char32_t u) {
  switch (u) {
    case 0x0160: case 0x0161: case 0x017D: case 0x017E: case 0x0178: case 0x0152: case 0x0153:
      return true;
    default: return false;
  }
}

// What each of the 256 bytes is in one code page.
struct PageTable {
  std::array<Kind, 256> kind{};
  std::array<bool, 256> uncommon{};
};

PageTable MakeTable(CodePage page) {
  PageTable t;
  for (int c = 0; c < 256; ++c) {
    const char32_t u = page(static_cast<unsigned char>(c));
    t.kind[size_t(c)] = KindOf(u);
    t.uncommon[size_t(c)] = IsUncommonLetter(u);
  }
  return t;
}

const PageTable& Table1252() {
  static const PageTable t = MakeTable(From1252);
  return t;
}

const PageTable& Table437() {
  static const PageTable t = MakeTable(From437);
  return t;
}

bool IsLetter(Kind k) { return k == Kind::Lower || k == Kind::Upper; }
bool IsSpace(Kind k) { return k == Kind::Edge || k == Kind::Blank || k == Kind::NoBreakSpace; }
bool IsWordEdge(Kind k) { return IsSpace(k) || k == Kind::Punct; }

int LetterLikelihood(Kind self, Kind prev, Kind next) {
  if (prev == Kind::Digit) return kUnlikely;  // "350øF"
  if (self == Kind::Lower) {
    if (next == Kind::Digit) return kUnlikely;
    if (next == Kind::Upper) return kPossible;  // "øF"
    if (IsLetter(prev) && IsLetter(next)) return kTypical;
    if (IsLetter(prev) || IsLetter(next)) return kLikely;
    return IsSpace(prev) && IsWordEdge(next) ? kLikely : kUnlikely;  // "à la"
  }
  if (prev == Kind::Lower) return kUnlikely;  // "WhipÖ"
  if (prev == Kind::Upper || next == Kind::Upper) return kTypical;
  return next == Kind::Lower && IsWordEdge(prev) ? kLikely : kPossible;
}

int QuoteLikelihood(Kind self, Kind prev, Kind next) {
  const bool opens = IsWordEdge(prev) && !IsSpace(next);
  const bool closes = !IsSpace(prev) && IsWordEdge(next);
  switch (self) {
    case Kind::OpenQuote: return opens ? kTypical : closes ? kLikely : kPossible;
    case Kind::LowQuote: return opens ? kTypical : kUnlikely;
    case Kind::CloseQuote:  // after a number: inches
      return closes || prev == Kind::Digit ? kTypical : kPossible;
    case Kind::Apostrophe:
      if (IsLetter(prev) && IsLetter(next)) return kTypical;  // "don’t"
      return closes || prev == Kind::Digit ? kLikely : kPossible;
    default:  // guillemets
      if (prev == Kind::Digit || next == Kind::Digit) return kUnlikely;
      return opens || closes ? kLikely : kPossible;
  }
}

int SignLikelihood(Kind self, Kind prev, Kind next) {
  switch (self) {
    case Kind::Degree:
      if (prev == Kind::Digit) return kTypical;
      return IsSpace(prev) && (next == Kind::Upper || IsSpace(next)) ? kTypical  // "350 °F"
                                                                     : kUnlikely;
    case Kind::Ordinal: return prev == Kind::Digit ? kTypical : kUnlikely;  // "180ºC", "1º"
    case Kind::Currency:
      if (next == Kind::Digit) return kTypical;
      if (prev == Kind::Digit) return kLikely;
      return IsSpace(prev) && IsSpace(next) ? kLikely : kUnlikely;  // "5 €"
    case Kind::Fraction:
      if (prev == Kind::Digit || (IsSpace(prev) && IsWordEdge(next))) return kTypical;
      return IsSpace(prev) && IsLetter(next) ? kPossible : kUnlikely;
    case Kind::NoBreakSpace:
      if (IsSpace(prev) || IsSpace(next)) return kPossible;
      return kTypical;  // between words or numbers
    case Kind::Dash:
      if (IsSpace(prev) && IsSpace(next)) return kTypical;
      if (prev == Kind::Digit && next == Kind::Digit) return kTypical;  // "1–2"
      return IsLetter(prev) && IsLetter(next) ? kTypical : kPossible;  // "sugar—or"
    case Kind::Micro:  // "50 µg"
      return IsLetter(next) && (prev == Kind::Digit || IsSpace(prev)) ? kTypical : kPossible;
    case Kind::Mark: return IsLetter(prev) || prev == Kind::Digit ? kTypical : kPossible;
    case Kind::Ellipsis: return IsSpace(prev) ? kPossible : kTypical;
    case Kind::Bullet: return IsSpace(prev) && IsSpace(next) ? kLikely : kUnlikely;
    case Kind::InvertedMark: return IsSpace(prev) && IsLetter(next) ? kLikely : kUnlikely;
    case Kind::LineDrawing:
      return prev == Kind::LineDrawing || next == Kind::LineDrawing ? kTypical : kUnlikely;
    case Kind::Symbol: return IsLetter(prev) && IsLetter(next) ? kUnlikely : kPossible;
    default: return kUnlikely;  // a byte the code page leaves unassigned
  }
}

int Likelihood(Kind self, Kind prev, Kind next, size_t run) {
  if (run >= kRuleRun) {
    if (self == Kind::LineDrawing) return kTypical;
    return self == Kind::NoBreakSpace || self == Kind::Dash ? kLikely : kUnlikely;
  }
  switch (self) {
    case Kind::Lower: case Kind::Upper: return LetterLikelihood(self, prev, next);
    case Kind::OpenQuote: case Kind::LowQuote: case Kind::CloseQuote: case Kind::Apostrophe:
    case Kind::Guillemet:
      return QuoteLikelihood(self, prev, next);
    default: return SignLikelihood(self, prev, next);
  }
}

// How likely line[i] is in `page`; it stands in a run of `run` equal bytes.
int LikelihoodAt(const PageTable& page, std::string_view line, size_t i, size_t run) {
  const auto kind = [&](size_t k) { return page.kind[static_cast<unsigned char>(line[k])]; };
  const Kind prev = i > 0 ? kind(i - 1) : Kind::Edge;
  const Kind next = i + 1 < line.size() ? kind(i + 1) : Kind::Edge;
  const int likely = Likelihood(kind(i), prev, next, run);
  return page.uncommon[static_cast<unsigned char>(line[i])] ? std::max(likely - 1, kUnlikely)
                                                            : likely;
}

void UpperAscii(std::string_view s, std::string& out) {
  out.assign(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
}

bool HasHighByte(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

}  // namespace

bool IsUtf8Line(std::string_view line) { return HasHighByte(line) && platform::IsValidUtf8(line); }

int Cp1252Evidence(std::string_view line) {
  int evidence = 0;
  for (size_t i = 0; i < line.size();) {
    size_t end = i + 1;  // past the run of bytes equal to line[i]
    while (end < line.size() && line[end] == line[i]) ++end;
    if (static_cast<unsigned char>(line[i]) >= 0x80)
      for (size_t k = i; k < end; ++k)
        evidence += LikelihoodAt(Table1252(), line, k, end - i) -
                    LikelihoodAt(Table437(), line, k, end - i);
    i = end;
  }
  return evidence;
}

std::string ToProgramText(std::string line, LineCharset charset) {
  switch (charset) {
    case LineCharset::Utf8: return platform::Utf8ToCp1252(line);
    case LineCharset::Cp437: return platform::Cp437ToCp1252(line);
    default: return line;
  }
}

void ImportCharsetPlan::Clear() {
  sections_.assign(1, Section{});
  lines_ = 0;
  byteOrderMark_ = false;
  Restart();
}

void ImportCharsetPlan::AddLine(std::string_view raw) {
  if (sections_.empty()) sections_.assign(1, Section{});
  UpperAscii(raw, upper_);
  for (const std::string_view marker : kRecipeMarkers) {
    if (upper_.find(marker) == std::string::npos) continue;
    Section next;
    next.firstLine = lines_;
    next.writtenHere = upper_.find(kWriterName) != std::string::npos &&
                       (upper_.find(kOwnHeaderMark) != std::string::npos ||
                        upper_.find(kMealMasterMark) != std::string::npos);
    // A section without high bytes needs no decision: the next one takes its place.
    if (!sections_.back().highBytes) sections_.back() = next;
    else if (sections_.size() < kMaxSections) sections_.push_back(next);
    break;
  }
  ++lines_;
  if (!HasHighByte(raw)) return;
  sections_.back().highBytes = true;
  if (!IsUtf8Line(raw)) sections_.back().evidence += Cp1252Evidence(raw);
}

void ImportCharsetPlan::Finish() {
  int64_t file = 0;
  for (const Section& s : sections_) file += s.evidence;
  for (Section& s : sections_) {
    const int64_t decides = std::llabs(s.evidence) >= kSectionDecides ? s.evidence : file;
    s.singleByte = decides < 0 ? LineCharset::Cp437 : LineCharset::Cp1252;
    if (byteOrderMark_) s.writtenHere = false;
  }
  Restart();
}

void ImportCharsetPlan::Restart() { line_ = section_ = 0; }

LineCharset ImportCharsetPlan::CharsetOf(std::string_view raw) {
  while (section_ + 1 < sections_.size() && sections_[section_ + 1].firstLine <= line_)
    ++section_;
  ++line_;
  if (sections_.empty() || !HasHighByte(raw)) return LineCharset::Cp1252;
  const Section& s = sections_[section_];
  if (s.writtenHere) return LineCharset::Cp1252;
  return IsUtf8Line(raw) ? LineCharset::Utf8 : s.singleByte;
}

}  // namespace recipe
