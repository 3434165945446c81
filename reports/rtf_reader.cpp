// RTF reader: a tokenizer, a group stack of run formats, and the two tables.
#include "reports/rtf_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "platform/base/codepage.h"
#include "reports/text_codes.h"

namespace reports {

namespace {

// Converts \fi, \li and \ri parameters from twips to inches: \li720 gives 0.5.
constexpr double kTwipsPerInch = 1440.0;
constexpr int kDefaultFallbackCount = 1;
// Size that \plain resets to; \fs gives half points, so \fs24 also yields 12.
constexpr double kPlainSize = 12.0;
// Characters below this are not text.
constexpr int kFirstTextChar = 32;
// Control word parameters are held within +-kMaxParam.
constexpr std::size_t kMaxParamDigits = 10;
// Limit for parameters with more than kMaxParamDigits digits, and the cap for shorter ones that
// still exceed it.
constexpr long kMaxParam = 2147483647;
// Groups nested deeper than this share the state of the deepest kept one.
constexpr std::size_t kMaxDepth = 4096;

// Destinations skipped whole.
constexpr std::array<std::string_view, 31> kSkippedGroups = {
    "author",   "buptim",   "comment",  "creatim",  "doccomm",   "footer",  "footerf", "footerl",
    "footerr",  "footnote", "ftncn",    "ftnsep",   "ftnsepc",   "header",  "headerf", "headerl",
    "headerr",  "info",     "keywords", "operator", "pict",      "printim", "private1", "revtim",
    "rxe",      "stylesheet", "subject", "tc",      "title",     "txe",     "xe"};

// Next loops past Dropped tokens, so Read and SkipGroup never see them; End comes once the input
// is used up, including after a lone trailing backslash.
enum class TokenKind { Word, Symbol, Text, GroupOpen, GroupClose, Dropped, End };

// word, hasParam and param are set only for Word tokens; ch only for Text and Symbol.
struct Token {
  TokenKind kind = TokenKind::End;
  std::string word;
  bool hasParam = false;
  long param = 0;
  char ch = 0;
};

// A result of -1 makes Escape treat a \' without two hex digits as a Symbol, so the digits that
// follow are read as text.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Holds a view of the input, which must outlive it; Read and SkipGroup share one instance, so
// skipping moves the same position on.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view s) : s_(s) {}

  // Bytes below 32 outside an escape (CR, LF, tab) are skipped, and bytes from 0x80 come through
  // as text because the test is made on the unsigned value.
  Token Next() {
    Token t;
    while (pos_ < s_.size()) {
      char c = s_[pos_++];
      if (c == '{') { t.kind = TokenKind::GroupOpen; return t; }
      if (c == '}') { t.kind = TokenKind::GroupClose; return t; }
      if (c == '\\') {
        Token e = Escape();
        if (e.kind == TokenKind::Dropped) continue;
        return e;
      }
      if (static_cast<unsigned char>(c) < kFirstTextChar) continue;
      t.kind = TokenKind::Text;
      t.ch = c;
      return t;
    }
    return t;
  }

 private:
  // Called just past a backslash. A lowercase letter starts a control word; "\'4z" gives a Symbol
  // for the quote, which Handle ignores, and then '4' and 'z' as text.
  Token Escape() {
    Token t;
    if (pos_ >= s_.size()) return t;
    char c = s_[pos_];
    if (IsLower(c)) return Word();
    ++pos_;
    if (c == '\'' && pos_ + 1 < s_.size() && HexValue(s_[pos_]) >= 0 && HexValue(s_[pos_ + 1]) >= 0) {
      const int value = HexValue(s_[pos_]) * 16 + HexValue(s_[pos_ + 1]);
      pos_ += 2;
      // Control characters are dropped here as in plain text: 1 to 4 would open and close
      // formatting code blocks in the reader's output.
      if (value < kFirstTextChar) {
        t.kind = TokenKind::Dropped;
        return t;
      }
      t.kind = TokenKind::Text;
      t.ch = static_cast<char>(value);
      return t;
    }
    if (c == '\\' || c == '{' || c == '}') {
      t.kind = TokenKind::Text;
      t.ch = c;
      return t;
    }
    t.kind = TokenKind::Symbol;
    t.ch = c;
    return t;
  }

  // "\fs24 x" gives word "fs" with param 24 and leaves "x"; in "\b-x" the minus has no digits, so
  // the position goes back and the minus is read as text.
  Token Word() {
    Token t;
    t.kind = TokenKind::Word;
    std::size_t start = pos_;
    while (pos_ < s_.size() && IsLower(s_[pos_])) ++pos_;
    t.word.assign(s_.substr(start, pos_ - start));
    std::size_t numStart = pos_;
    if (pos_ < s_.size() && s_[pos_] == '-') ++pos_;
    std::size_t digits = pos_;
    while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
    if (pos_ > digits) {
      // Every digit belongs to the word; a number too large for a parameter is held at the
      // limit rather than spilling its last digits into the text.
      t.hasParam = true;
      const std::size_t kept = std::min(pos_ - digits, kMaxParamDigits);
      long magnitude = 0;
      std::from_chars(s_.data() + digits, s_.data() + digits + kept, magnitude);
      if (pos_ - digits > kept) magnitude = kMaxParam;
      magnitude = std::min(magnitude, kMaxParam);
      t.param = digits > numStart ? -magnitude : magnitude;
    } else {
      pos_ = numStart;
    }
    // A single space after a control word ends it and is not text.
    if (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
    return t;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

// Where tokens go: the body's output or one of the two table parsers.
enum class Destination { Body, FontTable, ColorTable };

struct GroupState {
  TRunFormat format;
  Destination dest = Destination::Body;
  int fallbackCount = kDefaultFallbackCount;
};

// Output is plain text with ResetCodes format codes placed before any character whose format
// differs from the last one written.
class RtfReader {
 public:
  // groupStart marks the first token after a brace, the only place a skipped destination is
  // recognised. Clearing skipFallback_ at each brace keeps fallback characters from being skipped
  // across group boundaries.
  std::string Read(std::string_view rtf) {
    Tokenizer tz(rtf);
    bool groupStart = false;
    for (Token t = tz.Next(); t.kind != TokenKind::End; t = tz.Next()) {
      if (t.kind == TokenKind::GroupOpen) {
        skipFallback_ = 0;
        // Groups beyond the limit are only counted, so CloseGroup restores the state just for
        // levels that were pushed.
        if (stack_.size() < kMaxDepth) stack_.push_back(state_);
        else ++excessDepth_;
        groupStart = true;
        continue;
      }
      if (t.kind == TokenKind::GroupClose) {
        skipFallback_ = 0;
        CloseGroup();
        groupStart = false;
        continue;
      }
      if (groupStart) {
        groupStart = false;
        if (StartsSkippedGroup(t)) {
          SkipGroup(tz);
          continue;
        }
      }
      if (skipFallback_ > 0 && (t.kind == TokenKind::Text || t.kind == TokenKind::Symbol ||
                                t.kind == TokenKind::Word)) {
        --skipFallback_;
        continue;
      }
      Handle(t);
    }
    return out_;
  }

 private:
  // "{\*..." marks a destination that may be ignored; the listed words name headers, footers,
  // pictures, document information and the like, whose text never reaches the output.
  bool StartsSkippedGroup(const Token& t) const {
    if (t.kind == TokenKind::Symbol) return t.ch == '*';
    if (t.kind != TokenKind::Word) return false;
    return std::find(kSkippedGroups.begin(), kSkippedGroups.end(), t.word) != kSkippedGroups.end();
  }

  // Skips to the brace closing the group just opened; nested groups included.
  void SkipGroup(Tokenizer& tz) {
    int depth = 1;
    for (Token t = tz.Next(); t.kind != TokenKind::End; t = tz.Next()) {
      if (t.kind == TokenKind::GroupOpen) ++depth;
      if (t.kind == TokenKind::GroupClose && --depth == 0) break;
    }
    // SkipGroup used up the closing brace, so it restores the state itself; input that ends inside
    // the group still pops once.
    CloseGroup();
  }

  // Closing the group that held \fonttbl applies the default font to the restored format, now that
  // the names are known.
  void CloseGroup() {
    if (excessDepth_ > 0) {
      --excessDepth_;
      return;
    }
    if (stack_.empty()) return;  // an extra closing brace
    Destination was = state_.dest;
    state_ = stack_.back();
    stack_.pop_back();
    if (was == Destination::FontTable && state_.dest != Destination::FontTable) FontTableRead();
  }

  // Inside a table destination every token goes to that table's parser and nothing is emitted.
  void Handle(const Token& t) {
    switch (state_.dest) {
      case Destination::FontTable: FontTableToken(t); return;
      case Destination::ColorTable: ColorTableToken(t); return;
      default: break;
    }
    if (t.kind == TokenKind::Text) Emit(t.ch);
    else if (t.kind == TokenKind::Symbol) Symbol(t.ch);
    else if (t.kind == TokenKind::Word) Word(t);
  }

  // \~ (non-breaking space) becomes a space and \_ (non-breaking hyphen) a hyphen; other symbols
  // add nothing.
  void Symbol(char c) {
    if (c == '~') Emit(' ');
    else if (c == '_') Emit('-');
  }

  void Word(const Token& t) {
    const std::string& w = t.word;
    TRunFormat& f = state_.format;
    // A toggle is on without a parameter or with any non-zero one: \b and \b1 turn bold on, \b0
    // turns it off.
    bool on = !(t.hasParam && t.param == 0);
    // Only the destination changes here; the brace that opened this group restores the body
    // destination when it closes.
    if (w == "fonttbl") { state_.dest = Destination::FontTable; return; }
    if (w == "colortbl") { state_.dest = Destination::ColorTable; ResetColorEntry(); return; }
    if (w == "b") f.Bold = on;
    else if (w == "i") f.Italic = on;
    else if (w == "strike") f.StrikeOut = on;
    else if (w == "ul") f.Underline = on;
    else if (w == "ulnone") f.Underline = false;
    else if (w == "sub") { f.Subscript = true; f.Superscript = false; }
    else if (w == "super") { f.Superscript = true; f.Subscript = false; }
    else if (w == "nosupersub") f.Subscript = f.Superscript = false;
    else if (w == "f") SetFont(f, t.hasParam ? t.param : 0);
    else if (w == "deff") defaultFont_ = t.hasParam ? t.param : 0;
    else if (w == "fs") { if (t.hasParam && t.param > 0) f.Size = t.param * 0.5; }
    else if (w == "cf") SetColor(f, t.hasParam ? t.param : 0);
    else if (w == "plain") Plain(f);
    else if (w == "ql") f.Justify = pjLeft;
    else if (w == "qc") f.Justify = pjCenter;
    else if (w == "qr") f.Justify = pjRight;
    else if (w == "qj") f.Justify = pjBlock;
    else if (w == "pard") { f.Justify = pjLeft; f.FirstIndent = f.LeftIndent = f.RightIndent = 0; }
    else if (w == "fi") f.FirstIndent = t.param / kTwipsPerInch;
    else if (w == "li") f.LeftIndent = t.param / kTwipsPerInch;
    else if (w == "ri") f.RightIndent = t.param / kTwipsPerInch;
    else if (w == "par" || w == "line" || w == "row") ParagraphEnd();
    else if (w == "tab" || w == "cell") Emit('\t');
    else if (w == "bullet") Emit('\x95');
    else if (w == "endash") Emit('\x96');
    else if (w == "emdash") Emit('\x97');
    else if (w == "lquote") Emit('\x91');
    else if (w == "rquote") Emit('\x92');
    else if (w == "ldblquote") Emit('\x93');
    else if (w == "rdblquote") Emit('\x94');
    else if (w == "uc") state_.fallbackCount = t.hasParam ? std::max(0L, t.param) : kDefaultFallbackCount;
    else if (w == "u" && t.hasParam) Unicode(t.param);
  }

  void Unicode(long n) {
    if (n < 0) n += 65536;
    int c = platform::UnicodeToCp1252(static_cast<char32_t>(n));
    Emit(c < 0 ? '?' : static_cast<char>(c));
    skipFallback_ = state_.fallbackCount;
  }

  // Character attributes only: justification and indents stay until \pard.
  void Plain(TRunFormat& f) {
    f.Bold = f.Italic = f.Underline = f.StrikeOut = f.Subscript = f.Superscript = false;
    f.Pitch = cpDefault;
    f.Color = 0;
    f.Size = kPlainSize;
    SetFont(f, defaultFont_);
  }

  // An index out of range, or a gap left empty in the table, keeps the current name.
  void SetFont(TRunFormat& f, long index) {
    if (index >= 0 && static_cast<std::size_t>(index) < fonts_.size() && !fonts_[index].empty())
      f.SetName(fonts_[index]);
  }

  // Indexes follow the order of ';' in the table: "{\colortbl;\red255\green0\blue0;}" makes entry
  // 0 black (all parts zero) and entry 1 red.
  void SetColor(TRunFormat& f, long index) {
    if (index >= 0 && static_cast<std::size_t>(index) < colors_.size()) f.Color = colors_[index];
  }

  // Font table entries: \fN, then the name closed by ";".
  void FontTableToken(const Token& t) {
    // \fN starts an entry, and other words such as \fcharset are ignored; text up to ';' builds
    // the name.
    if (t.kind == TokenKind::Word && t.word == "f" && t.hasParam) {
      fontIndex_ = t.param;
      fontName_.clear();
    } else if (t.kind == TokenKind::Text) {
      if (t.ch == ';') StoreFont();
      else fontName_ += t.ch;
    }
  }

  void StoreFont() {
    constexpr long kMaxFontIndex = 4096;
    // Negative indexes and those from 4096 are dropped; indexes skipped below the highest are left
    // as empty names, which SetFont passes over.
    if (fontIndex_ >= 0 && fontIndex_ < kMaxFontIndex) {
      if (fonts_.size() <= static_cast<std::size_t>(fontIndex_)) fonts_.resize(fontIndex_ + 1);
      std::string name = fontName_;
      while (!name.empty() && name.front() == ' ') name.erase(0, 1);
      fonts_[fontIndex_] = name;
    }
    fontName_.clear();
  }

  void FontTableRead() {
    // An empty table still leaves one name, so \f0 and \deff0 resolve to kDefaultFontName.
    if (fonts_.empty()) fonts_.push_back(kDefaultFontName);
    SetFont(state_.format, defaultFont_);
  }

  void ResetColorEntry() { red_ = green_ = blue_ = 0; }

  void ColorTableToken(const Token& t) {
    if (t.kind == TokenKind::Word) {
      // A word without a parameter has param 0 and so sets its part to 0; values are clamped to 0
      // to 255.
      int v = static_cast<int>(std::clamp(t.param, 0L, 255L));
      if (t.word == "red") red_ = v;
      if (t.word == "green") green_ = v;
      if (t.word == "blue") blue_ = v;
    } else if (t.kind == TokenKind::Text && t.ch == ';') {
      colors_.push_back(platform::RGB(red_, green_, blue_));
      ResetColorEntry();
    }
  }

  // The first character always gets codes; after that, only a change of format writes more.
  void WriteFormat() {
    if (written_ && lastWritten_ == state_.format) return;
    out_ += ResetCodes(state_.format);
    lastWritten_ = state_.format;
    written_ = true;
  }

  void Emit(char c) {
    WriteFormat();
    out_ += c;
  }

  // \par, \line and \row all end a line with CR LF, in the current format.
  void ParagraphEnd() {
    WriteFormat();
    out_ += "\r\n";
  }

  std::vector<GroupState> stack_;
  // Openings past kMaxDepth whose closing braces have not come yet.
  std::size_t excessDepth_ = 0;
  GroupState state_;
  std::vector<std::string> fonts_;
  std::vector<platform::TColor> colors_;
  long defaultFont_ = 0;
  // -1 until a \fN appears in the table, so a name closed before any \fN is dropped.
  long fontIndex_ = -1;
  std::string fontName_;
  int red_ = 0, green_ = 0, blue_ = 0;
  int skipFallback_ = 0;
  TRunFormat lastWritten_;
  bool written_ = false;
  std::string out_;
};

}  // namespace

// A new reader for each call, so fonts, colors and formats never carry over from one document to
// the next.
std::string ReadRTF(std::string_view rtf) { return RtfReader().Read(rtf); }

}  // namespace reports
