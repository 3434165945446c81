// Deciding the character set of an import file's lines (see import_encoding.h).
#include "recipe/import/import_encoding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "platform/base/codepage.h"
#include "recipe/import/latin_fold.h"

namespace recipe {

namespace {

// What a character is, as far as telling 1252 from 437 goes. Edge is the start or the end
// of the line.
enum class Kind : uint8_t {
  Edge, Blank, Digit, Lower, Upper, Punct,
  Degree, Ordinal, Currency, Fraction, NoBreakSpace,
  OpenQuote, LowQuote, CloseQuote, Apostrophe, Guillemet,
  Dash, Micro, Mark, Ellipsis, Bullet, InvertedMark, LineDrawing,
  MathSign, Superscript, Pi, Symbol, Unassigned
};

// How likely a character is where it stands.
constexpr int kUnlikely = 0, kPossible = 1, kLikely = 2, kTypical = 3;
// A section whose evidence is smaller than this follows the whole file.
constexpr int64_t kSectionDecides = 2;
// Past this many sections the rest of a file is one section (memory stays small).
constexpr size_t kMaxSections = size_t(1) << 16;
// A run of this many equal high bytes is a rule, not a word.
constexpr size_t kRuleRun = 3;
// What a character 1252 cannot hold, and that is no accented Latin letter, becomes.
constexpr char kUnheldMark = '?';

// Markers that start a recipe, upper case (the import driver's detection list), each
// with the position of a byte that it holds and that is seldom met elsewhere: a line can
// hold the marker only where that byte stands. Each anchor is the first or the last of a
// run of equal bytes, so within a run ("-----", "*****") only its ends are tried.
struct Marker {
  std::string_view text;
  size_t anchor;
};
constexpr Marker kOwnHeader = {"*****BRIMVALE", 4}, kMealMaster = {"MEAL-MASTER", 4};
constexpr std::array<Marker, 7> kRecipeMarkers = {{kOwnHeader,
                                                   {"*****MARROWBRIDGE", 4},
                                                   {"RECIPE MANAGEMENT SYSTEM", 19},
                                                   {"MICROCOOK", 8},
                                                   kMealMaster,
                                                   {"MASTERCOOK", 9},
                                                   {"@@@@@", 4}}};
constexpr std::string_view kWriterName = "BRIMVALE";
constexpr size_t kNoMarker = kRecipeMarkers.size();

// Grave "i", "o" and "u" end words ("più", "però", "où"); inside a word they are rare.
bool IsWordEndLetter(char32_t u) {
  return u == 0xEC || u == 0xF2 || u == 0xF9 || u == 0xCC || u == 0xD2 || u == 0xD9;
}

// Accented letters that are words on their own ("à la", "café è", "1 ó 2", "å").
bool IsOneLetterWord(char32_t u) {
  return u == 0xE0 || u == 0xE8 || u == 0xE9 || u == 0xF3 || u == 0xE5;
}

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
    case 0x2264: case 0x2265: case 0x2248: case 0x00B1: case 0x221A: case 0x221E:
    case 0x2261: case 0x00D7:
      return Kind::MathSign;
    case 0x00B2: case 0x00B3: case 0x00B9: case 0x207F: return Kind::Superscript;
    case 0x03C0: return Kind::Pi;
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
    case 0x00DD: case 0x00FD: case 0x00DE: case 0x00FE: case 0x00D0: case 0x00F0:
      return true;
    default: return false;
  }
}

// What each of the 256 bytes is in one code page.
struct PageTable {
  std::array<Kind, 256> kind{};
  std::array<bool, 256> uncommon{};
  std::array<char32_t, 256> unicode{};
};

PageTable MakeTable(CodePage page) {
  PageTable t;
  for (int c = 0; c < 256; ++c) {
    const char32_t u = page(static_cast<unsigned char>(c));
    t.kind[size_t(c)] = KindOf(u);
    t.uncommon[size_t(c)] = IsUncommonLetter(u);
    t.unicode[size_t(c)] = u;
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

// Where a byte stands, as seen in one code page.
struct Around {
  char32_t self;
  Kind prev, next;
  bool numberAfter = false;      // blanks, then a digit
  bool shortAfterNumber = false; // it ends a word of one or two letters after a number
};

int LetterLikelihood(Kind self, const Around& a) {
  if (a.prev == Kind::Digit) return kUnlikely;  // "350øF"
  if (self == Kind::Lower) {
    if (a.next == Kind::Digit) return kUnlikely;
    if (a.next == Kind::Upper) return kPossible;  // "øF"
    if (IsLetter(a.prev) && IsLetter(a.next))
      return IsWordEndLetter(a.self) ? kPossible : kTypical;  // "breadùor"
    if (a.shortAfterNumber) return kUnlikely;                 // "1 mý"
    if (IsLetter(a.prev) || IsLetter(a.next)) return kLikely;
    if (!IsSpace(a.prev) || !IsWordEdge(a.next)) return kUnlikely;
    if (IsOneLetterWord(a.self)) return kLikely;  // "à la", "2 à 3"
    return a.numberAfter ? kUnlikely : kPossible;  // "ò 160"
  }
  if (a.prev == Kind::Lower) return kUnlikely;  // "WhipÖ"
  if (a.prev == Kind::Upper || a.next == Kind::Upper) return kTypical;
  return a.next == Kind::Lower && IsWordEdge(a.prev) ? kLikely : kPossible;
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

// Signs of numbers and formulas: "≥ 160", "± 2", "9 × 13", "≈ 1 m²", "π r²".
int MathLikelihood(Kind self, const Around& a) {
  const bool numberSide = [](Kind k) { return IsSpace(k) || k == Kind::Digit; }(a.prev);
  const bool numberNext = IsSpace(a.next) || a.next == Kind::Digit;
  switch (self) {
    case Kind::MathSign:
      if (IsLetter(a.prev) || IsLetter(a.next)) return kUnlikely;
      return numberSide && numberNext ? kTypical : kPossible;
    case Kind::Superscript:
      if ((a.prev != Kind::Digit && !IsLetter(a.prev)) || !IsWordEdge(a.next)) return kUnlikely;
      return a.self == 0x207F ? kPossible : kTypical;  // "xⁿ" is seldom recipe text
    default:  // pi
      return (IsWordEdge(a.prev) || a.prev == Kind::Digit) && IsWordEdge(a.next) ? kLikely
                                                                                 : kUnlikely;
  }
}

int SignLikelihood(Kind self, const Around& a) {
  const Kind prev = a.prev, next = a.next;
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
    case Kind::MathSign: case Kind::Superscript: case Kind::Pi: return MathLikelihood(self, a);
    case Kind::Symbol: return IsLetter(prev) && IsLetter(next) ? kUnlikely : kPossible;
    default: return kUnlikely;  // a byte the code page leaves unassigned
  }
}

int Likelihood(Kind self, const Around& a, size_t run) {
  if (run >= kRuleRun) {
    if (self == Kind::LineDrawing) return kTypical;
    return self == Kind::NoBreakSpace || self == Kind::Dash ? kLikely : kUnlikely;
  }
  switch (self) {
    case Kind::Lower: case Kind::Upper: return LetterLikelihood(self, a);
    case Kind::OpenQuote: case Kind::LowQuote: case Kind::CloseQuote: case Kind::Apostrophe:
    case Kind::Guillemet:
      return QuoteLikelihood(self, a.prev, a.next);
    default: return SignLikelihood(self, a);
  }
}

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Blanks from line[i] on, then a digit.
bool NumberFrom(std::string_view line, size_t i) {
  while (i < line.size() && line[i] == ' ') ++i;
  return i < line.size() && IsAsciiDigit(line[i]);
}

// line[i] ends a word of at most two letters (ASCII before it) that follows a number.
bool EndsShortWordAfterNumber(std::string_view line, size_t i) {
  size_t start = i;
  while (start > 0 && i - start < 2 && IsAsciiLetter(line[start - 1])) --start;
  if (start == i || (start > 0 && IsAsciiLetter(line[start - 1]))) return false;
  size_t k = start;
  while (k > 0 && line[k - 1] == ' ') --k;
  return k > 0 && IsAsciiDigit(line[k - 1]);
}

// How likely line[i] is in `page`; it stands in a run of `run` equal bytes.
int LikelihoodAt(const PageTable& page, std::string_view line, size_t i, size_t run) {
  const auto at = [&](size_t k) { return static_cast<unsigned char>(line[k]); };
  Around a;
  a.self = page.unicode[at(i)];
  a.prev = i > 0 ? page.kind[at(i - 1)] : Kind::Edge;
  a.next = i + 1 < line.size() ? page.kind[at(i + 1)] : Kind::Edge;
  const Kind self = page.kind[at(i)];
  if (IsLetter(self) && IsWordEdge(a.next)) {
    a.numberAfter = NumberFrom(line, i + 1);
    a.shortAfterNumber = EndsShortWordAfterNumber(line, i);
  }
  const int likely = Likelihood(self, a, run);
  return page.uncommon[at(i)] ? std::max(likely - 1, kUnlikely) : likely;
}

// For each byte: bit k set when it is the anchor of recipe marker k (either case), bit 7
// for a high byte. Lines without a set bit need no look.
constexpr uint8_t kHighBit = 0x80;
static_assert(kRecipeMarkers.size() <= 7);

constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

constexpr std::array<uint8_t, 256> MakeNotable() {
  std::array<uint8_t, 256> t{};
  for (size_t c = 0x80; c < 0x100; ++c) t[c] = kHighBit;
  for (size_t k = 0; k < kRecipeMarkers.size(); ++k) {
    const char anchor = kRecipeMarkers[k].text[kRecipeMarkers[k].anchor];
    t[static_cast<unsigned char>(anchor)] |= uint8_t(1u << k);
    t[static_cast<unsigned char>(AsciiLower(anchor))] |= uint8_t(1u << k);
  }
  return t;
}

constexpr std::array<uint8_t, 256> kNotable = MakeNotable();

// `text` at `at` holds `upper` without regard to ASCII letter case.
bool HoldsAt(std::string_view text, size_t at, std::string_view upper) {
  if (at > text.size() || text.size() - at < upper.size()) return false;
  for (size_t k = 0; k < upper.size(); ++k)
    if (AsciiUpper(text[at + k]) != upper[k]) return false;
  return true;
}

bool Holds(std::string_view text, std::string_view upper) {
  for (size_t at = 0; at + upper.size() <= text.size(); ++at)
    if (AsciiUpper(text[at]) == upper[0] && HoldsAt(text, at, upper)) return true;
  return false;
}

// For each anchor byte, the upper-case byte that every marker anchored on it has just
// before and just after the anchor (0: they differ, or none has one). Most anchor bytes
// stand in ordinary words or in rules of dashes, and fail this at once.
struct Beside {
  std::array<char, 256> before{}, after{};
};

constexpr Beside MakeBeside() {
  Beside b;
  std::array<bool, 256> seen{};
  for (const Marker& m : kRecipeMarkers) {
    const char before = m.anchor > 0 ? m.text[m.anchor - 1] : 0;
    const char after = m.anchor + 1 < m.text.size() ? m.text[m.anchor + 1] : 0;
    for (const char c : {m.text[m.anchor], AsciiLower(m.text[m.anchor])}) {
      const auto at = static_cast<unsigned char>(c);
      b.before[at] = !seen[at] || b.before[at] == before ? before : 0;
      b.after[at] = !seen[at] || b.after[at] == after ? after : 0;
      seen[at] = true;
    }
  }
  return b;
}

constexpr Beside kBeside = MakeBeside();

// The marker whose anchor is text[i], or kNoMarker.
size_t MarkerAt(std::string_view text, size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (kBeside.before[c] != 0 && (i == 0 || AsciiUpper(text[i - 1]) != kBeside.before[c]))
    return kNoMarker;
  if (kBeside.after[c] != 0 &&
      (i + 1 >= text.size() || AsciiUpper(text[i + 1]) != kBeside.after[c]))
    return kNoMarker;
  const uint8_t bits = kNotable[c] & ~kHighBit;
  for (size_t k = 0; bits != 0 && k < kRecipeMarkers.size(); ++k) {
    const Marker& m = kRecipeMarkers[k];
    if ((bits & (1u << k)) && i >= m.anchor && HoldsAt(text, i - m.anchor, m.text)) return k;
  }
  return kNoMarker;
}

// Sixteen bytes looked at together.
using Bytes16 = unsigned char __attribute__((vector_size(16)));
constexpr size_t kBlock = sizeof(Bytes16);

// The anchors with the bytes beside them, as BlockMayBeNotable looks for them: a byte
// `at` with `before` just before it and `after` just after it (0: any), letters in either
// case. Checked against the markers at compile time.
struct AnchorShape {
  char at, before, after;
};
constexpr AnchorShape kAnchorShapes[] = {
    {'*', '*', 0}, {'@', '@', 0}, {'-', 'L', 'M'}, {'K', 'O', 0}, {'Y', 'S', 'S'}};

constexpr bool AnchorsListed() {
  for (const Marker& m : kRecipeMarkers) {
    bool listed = false;
    for (const AnchorShape& a : kAnchorShapes) {
      const auto c = static_cast<unsigned char>(a.at);
      listed = listed || (m.text[m.anchor] == a.at && kBeside.before[c] == a.before &&
                          kBeside.after[c] == a.after);
    }
    if (!listed) return false;
  }
  return true;
}
static_assert(AnchorsListed());

Bytes16 Load(const char* at) {
  Bytes16 v;
  std::memcpy(&v, at, kBlock);
  return v;
}

// The 16 bytes as two words, the first eight bytes in `low`.
struct Halves16 {
  static constexpr size_t kHalf = sizeof(uint64_t);
  uint64_t low, high;
  explicit Halves16(const Bytes16& bytes) {
    uint64_t halves[2];
    std::memcpy(halves, &bytes, kBlock);
    low = halves[0], high = halves[1];
  }
  bool Any() const { return (low | high) != 0; }
};

// True when a byte of `bytes` is not zero.
bool AnySet(const Bytes16& bytes) { return Halves16(bytes).Any(); }

// True when one of the 16 bytes from `at` on may be notable: a high byte, or an anchor
// with the bytes beside it that its markers have (the shapes above, written out so that
// the compiler keeps every comparison in registers). at[-1] and at[16] are read.
// With `high` false only the anchors count.
bool BlockMayBeNotable(const char* at, bool high = true) {
  const Bytes16 v = Load(at), before = Load(at - 1), after = Load(at + 1);
  const Bytes16 folded = v | 0x20, foldedBefore = before | 0x20, foldedAfter = after | 0x20;
  const auto is = [](const Bytes16& bytes, char c) { return Bytes16(bytes == static_cast<unsigned char>(c)); };
  const Bytes16 highs = high ? Bytes16(v & 0x80) : Bytes16{};
  const Bytes16 hit = highs | (is(v, '*') & is(before, '*')) | (is(v, '@') & is(before, '@')) |
                      (is(v, '-') & is(foldedBefore, 'l') & is(foldedAfter, 'm')) |
                      (is(folded, 'k') & is(foldedBefore, 'o')) |
                      (is(folded, 'y') & is(foldedBefore, 's') & is(foldedAfter, 's'));
  return AnySet(hit);
}

// The first byte from text[i] on that is high or a marker's anchor, or text.size().
size_t NextNotable(std::string_view text, size_t i) {
  for (;;) {
    while (i > 0 && i + kBlock < text.size() && !BlockMayBeNotable(text.data() + i)) i += kBlock;
    const size_t stop = std::min(text.size(), i + kBlock);
    for (; i < stop; ++i)
      if (kNotable[static_cast<unsigned char>(text[i])] != 0) return i;
    if (i == text.size()) return i;
  }
}

// The first marker the line holds, or kNoMarker. Blocks without an anchor in the shape
// of its markers are passed over (see NextNotable).
size_t MarkerIn(std::string_view line) {
  for (size_t i = 0; i < line.size();) {
    if (i > 0 && i + kBlock < line.size() && !BlockMayBeNotable(line.data() + i, false)) {
      i += kBlock;
      continue;
    }
    for (const size_t stop = std::min(line.size(), i + kBlock); i < stop; ++i)
      if (kNotable[static_cast<unsigned char>(line[i])] & ~kHighBit)
        if (const size_t k = MarkerAt(line, i); k != kNoMarker) return k;
  }
  return kNoMarker;
}

static_assert(std::endian::native == std::endian::little);

// The index of the first (lowest-addressed) byte of `word` that is not zero; word != 0.
size_t FirstByteSet(uint64_t word) { return size_t(__builtin_ctzll(word)) / 8; }
// The index of the last one.
size_t LastByteSet(uint64_t word) { return sizeof word - 1 - size_t(__builtin_clzll(word)) / 8; }

// The first byte 0x80-0xFF of `s` from `from` on, or s.size(); ASCII is passed over
// eight bytes at a time.
size_t NextHighByte(std::string_view s, size_t from) {
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  constexpr size_t kWord = sizeof(uint64_t);
  size_t i = from;
  for (uint64_t word = 0; i + kWord <= s.size(); i += kWord) {
    std::memcpy(&word, s.data() + i, kWord);
    if (word & kHighBits) return i + FirstByteSet(word & kHighBits);
  }
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i;
}

constexpr char kCtrlZ = 0x1A;

// As the line reader takes them: a Ctrl-Z ends a line too.
bool IsLineEnd(char c) { return c == '\n' || c == '\r' || c == kCtrlZ; }

// The line ends among the 16 bytes from `at` on: bytes not zero where one stands.
struct LineEnds16 : Halves16 {
  explicit LineEnds16(const char* at) : Halves16(Ends(Load(at))) {}
  static Bytes16 Ends(const Bytes16& v) {
    return Bytes16(v == '\n') | Bytes16(v == '\r') | Bytes16(v == kCtrlZ);
  }
  size_t First() const { return low ? FirstByteSet(low) : kHalf + FirstByteSet(high); }
  size_t Last() const { return high ? kHalf + LastByteSet(high) : LastByteSet(low); }
};

// Where the line holding text[i] starts; blocks without a line end are passed over.
size_t LineStart(std::string_view text, size_t i) {
  for (; i >= kBlock; i -= kBlock)
    if (const LineEnds16 ends(text.data() + i - kBlock); ends.Any())
      return i - kBlock + ends.Last() + 1;
  while (i > 0 && !IsLineEnd(text[i - 1])) --i;
  return i;
}

// The line end after text[i], or text.size().
size_t LineEnd(std::string_view text, size_t i) {
  for (; i + kBlock <= text.size(); i += kBlock)
    if (const LineEnds16 ends(text.data() + i); ends.Any()) return i + ends.First();
  while (i < text.size() && !IsLineEnd(text[i])) ++i;
  return i;
}

// A character 1252 cannot hold, appended as what is kept of it.
template <typename Out>
void AppendUnheld(Out& out, char32_t u, CharacterLoss& loss) {
  if (IsCombiningAccent(u)) {  // joined with the letter before it, or dropped
    const auto joined = out.empty() ? std::nullopt
                                    : WithAccent(static_cast<unsigned char>(out.back()), u);
    if (joined) out.back() = static_cast<char>(*joined);
    else ++loss.unaccented;
    return;
  }
  if (const auto letter = UnaccentedLetter(u)) {
    out += static_cast<char>(*letter);
    ++loss.unaccented;
    return;
  }
  out += kUnheldMark;
  ++loss.replaced;
}

// The text converted so far, kept at the front of the line being converted: no character
// takes more bytes in 1252 than in UTF-8, so it never overtakes what is still to be read.
class ConvertedFront {
 public:
  explicit ConvertedFront(std::string& line) : line_(line) {}
  bool empty() const { return size_ == 0; }
  char& back() { return line_[size_ - 1]; }
  ConvertedFront& operator+=(char c) {
    line_[size_++] = c;
    return *this;
  }
  // The line's bytes [from, from + count) moved to the end of the front.
  void Take(size_t from, size_t count) {
    if (from != size_ && count > 0) std::memmove(line_.data() + size_, line_.data() + from, count);
    size_ += count;
  }
  void Finish() { line_.resize(size_); }

 private:
  std::string& line_;
  size_t size_ = 0;
};

// U+00A0-U+00FF, the accented letters and signs of the Latin-1 block, are the same
// numbers in 1252, and in UTF-8 two bytes: 0xC2 0xA0-0xBF or 0xC3 0x80-0xBF.
constexpr size_t kLatin1PairSize = 2;

// The 1252 byte of the UTF-8 pair at line[i] when it is one of these, else -1.
int Latin1Pair(std::string_view line, size_t i) {
  if (i + 1 >= line.size()) return -1;
  const auto lead = static_cast<unsigned char>(line[i]);
  const auto next = static_cast<unsigned char>(line[i + 1]);
  if ((next & 0xC0) != 0x80) return -1;
  if (lead == 0xC3) return 0xC0 | (next & 0x3F);
  return lead == 0xC2 && next >= 0xA0 ? next : -1;
}

void Utf8ToProgramText(std::string& line, CharacterLoss& loss) {
  ConvertedFront out(line);
  for (size_t i = 0; i < line.size();) {
    const size_t high = NextHighByte(line, i);  // ASCII is the same in both
    out.Take(i, high - i);
    if ((i = high) == line.size()) break;
    if (const int c = Latin1Pair(line, i); c >= 0) {  // the commonest case, at once
      out += static_cast<char>(c);
      i += kLatin1PairSize;
      continue;
    }
    char32_t u = 0;
    const size_t n = platform::DecodeUtf8(line, i, u);
    if (n == 0) {  // not UTF-8 (never for a line read as UTF-8): the byte as it stands
      out += line[i++];
      continue;
    }
    i += n;
    if (const int c = platform::UnicodeToCp1252(u); c >= 0) out += static_cast<char>(c);
    else AppendUnheld(out, u, loss);
  }
  out.Finish();
}

std::string Cp437ToProgramText(std::string_view line, CharacterLoss& loss) {
  std::string out;
  out.reserve(line.size());
  for (const char ch : line) {
    const char32_t u = platform::Cp437ToUnicode(static_cast<unsigned char>(ch));
    if (const int c = platform::UnicodeToCp1252(u); c >= 0) out += static_cast<char>(c);
    else AppendUnheld(out, u, loss);
  }
  return out;
}

}  // namespace

bool HasHighByte(std::string_view s) { return NextHighByte(s, 0) < s.size(); }

bool IsUtf8Line(std::string_view line) {
  size_t i = NextHighByte(line, 0);
  if (i == line.size()) return false;
  while (i < line.size()) {
    char32_t u = 0;
    const size_t n = platform::DecodeUtf8(line, i, u);
    if (n == 0) return false;
    i = NextHighByte(line, i + n);
  }
  return true;
}

namespace {

// 1252 likelihood - 437 likelihood of a lone high byte between two ASCII letters (an
// accented letter inside a word, the commonest case), for each byte and each letter case
// of its neighbours: LikelihoodAt looks at nothing else there.
class InWordEvidence {
 public:
  InWordEvidence() {
    for (size_t c = 0x80; c < 0x100; ++c)
      for (size_t cases = 0; cases < kCases; ++cases) {
        const char word[] = {cases & 1 ? 'A' : 'a', char(c), cases & 2 ? 'A' : 'a'};
        const std::string_view w(word, sizeof word);
        diff_[c][cases] = int8_t(LikelihoodAt(Table1252(), w, 1, 1) - LikelihoodAt(Table437(), w, 1, 1));
      }
  }
  // line[i] is a high byte with an ASCII letter on each side.
  int At(std::string_view line, size_t i) const {
    const auto upper = [&](size_t k) { return size_t(line[k] >= 'A' && line[k] <= 'Z'); };
    return diff_[static_cast<unsigned char>(line[i])][upper(i - 1) | upper(i + 1) << 1];
  }

 private:
  static constexpr size_t kCases = 4;
  std::array<std::array<int8_t, kCases>, 256> diff_{};
};

const InWordEvidence& InWord() {
  static const InWordEvidence t;
  return t;
}

}  // namespace

int Cp1252Evidence(std::string_view line) {
  const PageTable &cp1252 = Table1252(), &cp437 = Table437();
  const InWordEvidence& inWord = InWord();
  int evidence = 0;
  for (size_t i = NextHighByte(line, 0); i < line.size(); i = NextHighByte(line, i)) {
    size_t end = i + 1;  // past the run of bytes equal to line[i]
    while (end < line.size() && line[end] == line[i]) ++end;
    if (end == i + 1 && i > 0 && end < line.size() && IsAsciiLetter(line[i - 1]) &&
        IsAsciiLetter(line[end])) {
      evidence += inWord.At(line, i);
      i = end;
      continue;
    }
    for (size_t k = i; k < end; ++k)
      evidence += LikelihoodAt(cp1252, line, k, end - i) - LikelihoodAt(cp437, line, k, end - i);
    i = end;
  }
  return evidence;
}

std::string ToProgramText(std::string line, LineCharset charset, CharacterLoss* loss) {
  CharacterLoss lost;
  switch (charset) {
    case LineCharset::Utf8: Utf8ToProgramText(line, lost); break;
    case LineCharset::Cp437: line = Cp437ToProgramText(line, lost); break;
    default: break;
  }
  if (loss != nullptr) *loss += lost;
  return line;
}

void ImportCharsetPlan::Clear() {
  sections_.assign(1, Section{});
  byteOrderMark_ = false;
  Restart();
}

void ImportCharsetPlan::AddText(std::string_view text, uint64_t offset) {
  for (size_t i = 0; i < text.size();) {
    i = NextNotable(text, i);
    if (i == text.size()) return;
    const char c = text[i];
    if (!(kNotable[static_cast<unsigned char>(c)] & kHighBit)) {
      size_t last = i;  // the end of the run of c
      while (last + 1 < text.size() && text[last + 1] == c) ++last;
      if (MarkerAt(text, i) == kNoMarker && (last == i || MarkerAt(text, last) == kNoMarker)) {
        i = last + 1;
        continue;
      }
    }
    const size_t start = LineStart(text, i), end = LineEnd(text, i);
    AddLine(text.substr(start, end - start), offset + start);
    i = end;
  }
}

void ImportCharsetPlan::AddLine(std::string_view raw, uint64_t offset) {
  if (sections_.empty()) sections_.assign(1, Section{});
  if (const size_t marker = MarkerIn(raw); marker != kNoMarker) {
    Section next;
    next.firstOffset = offset;
    const std::string_view text = kRecipeMarkers[marker].text;
    next.writtenHere = (text == kOwnHeader.text || text == kMealMaster.text) &&
                       Holds(raw, kWriterName);
    // A section without high bytes needs no decision: the next one takes its place.
    if (!sections_.back().highBytes) sections_.back() = next;
    else if (sections_.size() < kMaxSections) sections_.push_back(next);
  }
  if (!HasHighByte(raw)) return;
  Section& s = sections_.back();
  s.highBytes = true;
  s.highEnd = offset + raw.size();
  if (IsUtf8Line(raw)) {
    s.anyUtf8 = true;
    return;
  }
  s.allUtf8 = false;
  s.evidence += Cp1252Evidence(raw);
}

void ImportCharsetPlan::Finish() {
  int64_t file = 0;
  for (const Section& s : sections_) file += s.evidence;
  for (Section& s : sections_) {
    const int64_t decides = std::llabs(s.evidence) >= kSectionDecides ? s.evidence : file;
    s.singleByte = decides < 0 ? LineCharset::Cp437 : LineCharset::Cp1252;
    if (byteOrderMark_ || (s.highBytes && s.allUtf8)) s.writtenHere = false;
  }
  Restart();
}

void ImportCharsetPlan::Restart() { section_ = 0, plainFrom_ = plainTo_ = 0; }

LineCharset ImportCharsetPlan::LookUp(std::string_view raw, uint64_t offset, bool whole) {
  while (section_ + 1 < sections_.size() && sections_[section_ + 1].firstOffset <= offset)
    ++section_;
  if (sections_.empty()) return LineCharset::Cp1252;
  const Section& s = sections_[section_];
  // A whole line is a line the plan looked at, so what it found of them holds.
  const bool singleByteOnly = whole && !s.anyUtf8;
  const bool utf8Only = whole && s.allUtf8;
  // Past the section's last high byte every line is ASCII; the writers' text is 1252, and
  // so is every whole line of a section whose lines all read as 1252.
  const uint64_t plainFrom =
      s.writtenHere || (singleByteOnly && s.singleByte == LineCharset::Cp1252) ? s.firstOffset
                                                                                : s.highEnd;
  if (whole) {
    plainFrom_ = plainFrom;
    plainTo_ = section_ + 1 < sections_.size() ? sections_[section_ + 1].firstOffset : UINT64_MAX;
  }
  if (offset >= plainFrom || !HasHighByte(raw)) return LineCharset::Cp1252;
  if (singleByteOnly) return s.singleByte;
  if (utf8Only) return LineCharset::Utf8;
  return IsUtf8Line(raw) ? LineCharset::Utf8 : s.singleByte;
}

}  // namespace recipe
