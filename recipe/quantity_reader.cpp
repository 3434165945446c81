// Numbers, kitchen fractions and measure groups of quantity texts.
#include "recipe/quantity_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>

#include "platform/base/codepage.h"
#include "storage/util/shortstring.h"

namespace recipe {
namespace {

constexpr char kOneHalf = static_cast<char>(189);
constexpr char kOneQuarter = static_cast<char>(188);
// Each side of a fraction is read from at most this many characters.
constexpr std::size_t kNumberPartMax = 10;
// The cut note, including its leading blank, is kept to this many characters.
constexpr std::size_t kNoteMax = 20;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t CountDigits(std::string_view s, std::size_t from) {
  std::size_t n = 0;
  while (from + n < s.size() && IsDigit(s[from + n])) ++n;
  return n;
}

// Sign, digits, optional point and digits (at least one digit in all), optional exponent.
bool IsDecimalNumber(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  // Digits on either side of the point count together: "5." and ".5" pass, but a lone "." fails.
  std::size_t digits = CountDigits(s, i);
  i += digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    const std::size_t fraction = CountDigits(s, i);
    digits += fraction;
    i += fraction;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t exponent = CountDigits(s, i);
    // An "e" with no digits after it makes the whole token a non-number, so "2e" reads as a word.
    if (exponent == 0) return false;
    i += exponent;
  }
  return i == s.size();
}

// Replaces the first occurrence of `c` by `with`.
void ReplaceFirst(std::string& s, char c, std::string_view with) {
  const std::size_t at = s.find(c);
  if (at != std::string::npos) s.replace(at, 1, with);
}

// A blank in front of every ½ and ¼ that follows other text, so "1½" reads as "1 ½".
std::string SeparateFractionChars(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 4);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A fraction character at the start or after a blank is left alone, so "1 ½" is not given a
    // second blank.
    if ((c == kOneHalf || c == kOneQuarter) && i > 0 && text[i - 1] != ' ') out += ' ';
    out += c;
  }
  return out;
}

enum class TokenType { Word, Number, Punct, Plus };

struct Token {
  TokenType type;
  std::size_t begin;
  std::size_t end;
  double value;
};

bool IsSeparator(char c) {
  // A "+" is also a separator, but `Tokenize` tests for it first, so it becomes a Plus token
  // rather than Punct.
  return static_cast<unsigned char>(c) <= ' ' || c == '+' || c == ',' || c == ';' || c == '(' ||
         c == ')';
}

// A number token, also when it carries a leading "<" (as in the writer's "<1/8 Oz").
double NumberValue(std::string_view word) {
  const double v = ParseFraction(word);
  // `ParseFraction` returns a negative value for a non-number. Only then is a leading "<" dropped
  // and the rest read: "<1/8" gives 0.125.
  if (v >= 0 || word.size() < 2 || word[0] != '<') return v;
  return ParseFraction(word.substr(1));
}

// A run of non-separators becomes a Number when it reads as 0 or more, and a Word otherwise. For
// example, "1 1/2 CUP+2 TBL" gives Number 1, Number 0.5, Word, Plus, Number 2, Word.
std::vector<Token> Tokenize(std::string_view text) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) <= ' ') {
      ++i;
    } else if (c == '+') {
      tokens.push_back({TokenType::Plus, i, i + 1, 0});
      ++i;
    } else if (IsSeparator(c)) {
      tokens.push_back({TokenType::Punct, i, i + 1, 0});
      ++i;
    } else {
      std::size_t end = i;
      while (end < text.size() && !IsSeparator(text[end])) ++end;
      const double v = NumberValue(text.substr(i, end - i));
      tokens.push_back({v >= 0 ? TokenType::Number : TokenType::Word, i, end, v});
      i = end;
    }
  }
  return tokens;
}

// The form a word is matched in against the unit table.
std::string UnitKey(std::string_view word) {
  while (!word.empty() && word.back() == '.') word.remove_suffix(1);
  // Trailing periods go before upper-casing, so "Tbsp." is matched as "TBSP".
  return platform::AnsiUpperCase(word);
}

double LimitedTotal(QuantityContext& ctx, double total) {
  // An amount of exactly 10000 passes. Anything above it reads as 0 and marks the notice for the
  // current operation.
  if (total > kQtyLimit) {
    NoteQtyLimitExceeded(ctx);
    return 0;
  }
  return total;
}

// Collects the tokens of one group.
struct GroupDraft {
  double numbers = 0;
  bool hasNumber = false;
  std::size_t wordsBegin = std::string_view::npos;
  std::size_t wordsEnd = 0;
  const UnitWord* unit = nullptr;
  // This is the index of the unit's last token. A number right after it starts a new group.
  std::size_t unitLastToken = 0;
  bool unitClosed = false;  // a number among the words: later unit words are not ours

  bool HasWords() const { return wordsBegin != std::string_view::npos; }
  bool Empty() const { return !hasNumber && !HasWords(); }
};

class GroupReader {
 public:
  GroupReader(QuantityContext& ctx, std::string_view text)
      : ctx_(ctx), text_(text), tokens_(Tokenize(text)) {}

  // A Plus closes the current group. `TakeWord` may return a later index, so the second word of a
  // two-word unit is not read again.
  std::vector<MeasureGroup> Read() {
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
      const Token& t = tokens_[i];
      if (t.type == TokenType::Plus) {
        Flush();
      } else if (t.type == TokenType::Number) {
        TakeNumber(i);
      } else {
        i = TakeWord(i);
      }
    }
    Flush();
    return std::move(groups_);
  }

 private:
  void TakeNumber(std::size_t i) {
    const Token& t = tokens_[i];
    // "1 CUP 2 TBL" gives two groups here. A number that follows words without following a unit
    // joins the words instead and stops any further unit search: "2 eggs 12 oz" stays one group
    // with the words "eggs 12 oz".
    if (draft_.unit && i == draft_.unitLastToken + 1) Flush();
    if (!draft_.HasWords()) {
      draft_.numbers += t.value;
      draft_.hasNumber = true;
      return;
    }
    draft_.unitClosed = true;
    draft_.wordsEnd = t.end;
  }

  // Returns the index of the last token taken.
  std::size_t TakeWord(std::size_t i) {
    const Token& t = tokens_[i];
    if (!draft_.HasWords()) draft_.wordsBegin = t.begin;
    draft_.wordsEnd = t.end;
    // Punctuation and words after a unit, or after a closing number, only widen the words span.
    if (t.type != TokenType::Word || draft_.unit || draft_.unitClosed) return i;
    const std::string word = UnitKey(TokenText(t));
    std::string next;
    if (i + 1 < tokens_.size() && tokens_[i + 1].type == TokenType::Word)
      next = UnitKey(TokenText(tokens_[i + 1]));
    std::size_t used = 0;
    draft_.unit = MatchUnitWord(word, next, used);
    // The bare "L" counts only when it is the group's first word: "2 l" has a unit, "ring with l"
    // does not.
    if (draft_.unit && draft_.unit->firstWordOnly && draft_.wordsBegin != t.begin) draft_.unit = nullptr;
    if (!draft_.unit) return i;
    draft_.unitLastToken = i + used - 1;
    // For a two-word unit, the words span reaches the end of the second word.
    draft_.wordsEnd = tokens_[draft_.unitLastToken].end;
    return draft_.unitLastToken;
  }

  std::string_view TokenText(const Token& t) const { return text_.substr(t.begin, t.end - t.begin); }

  void Flush() {
    if (!draft_.Empty()) {
      MeasureGroup g;
      // A group with no number, or with numbers summing to 0, counts as 1: "CUP" gives 1 cup.
      const double total = draft_.numbers == 0 ? 1.0 : draft_.numbers;
      g.amount = LimitedTotal(ctx_, total);
      if (draft_.HasWords())
        g.words = storage::TrimBlanks(text_.substr(draft_.wordsBegin, draft_.wordsEnd - draft_.wordsBegin));
      g.unit = draft_.unit;
      groups_.push_back(std::move(g));
    }
    // The draft is reset even when it was empty, so a "+" with nothing before it leaves no group.
    draft_ = GroupDraft{};
  }

  QuantityContext& ctx_;
  std::string_view text_;
  std::vector<Token> tokens_;
  std::vector<MeasureGroup> groups_;
  GroupDraft draft_;
};

}  // namespace

double TextToReal(std::string_view token) {
  const std::string s = storage::TrimBlanks(token);
  // The pattern check runs before `from_chars`, so any extra characters make the token a
  // non-number (-1). A leading "+" is skipped because `from_chars` does not accept one.
  if (!IsDecimalNumber(s)) return -1.0;
  const char* first = s.data();
  if (*first == '+') ++first;
  double value = 0;
  const auto [end, error] = std::from_chars(first, s.data() + s.size(), value);
  if (error != std::errc() || end != s.data() + s.size()) return -1.0;
  return value;
}

double ParseFraction(std::string_view token) {
  std::string s(token);
  ReplaceFirst(s, kOneHalf, "1/2");
  ReplaceFirst(s, kOneQuarter, "1/4");
  const std::size_t slash = s.find('/');
  if (slash == std::string::npos) return TextToReal(s);
  // The numerator must be digits only: "1.5/2" and "a/2" are not fractions.
  if (CountDigits(s, 0) != slash) return -1.0;
  const double numerator = TextToReal(s.substr(0, std::min(slash, kNumberPartMax)));
  const double denominator =
      TextToReal(s.substr(slash + 1, std::min(CountDigits(s, slash + 1), kNumberPartMax)));
  if (numerator < 0) return numerator;
  if (denominator < 0) return denominator;
  // A zero denominator is no fraction: the token reads as a word.
  if (std::trunc(denominator) == 0) return -1.0;
  // Both parts are truncated to whole numbers: "3/4" gives 0.75.
  return std::trunc(numerator) / std::trunc(denominator);
}

double ParseQuantity(QuantityContext& ctx, std::string_view text) {
  QuantityOperation operation(ctx);
  // Leading Number tokens are added up, and the text from the first other token becomes
  // `MeasureWords`. "1½ cups flour" becomes "1 ½ cups flour", which gives 1.5 with the words "cups
  // flour".
  const std::string prepared = SeparateFractionChars(storage::TrimBlanks(text));
  double total = 0;
  // When every token is a number, the words start at the end, so they are empty.
  std::size_t wordsBegin = prepared.size();
  for (const Token& t : Tokenize(prepared)) {
    if (t.type != TokenType::Number) {
      wordsBegin = t.begin;
      break;
    }
    total += t.value;
  }
  ctx.MeasureWords = storage::TrimBlanks(std::string_view(prepared).substr(wordsBegin));
  return LimitedTotal(ctx, total);
}

std::vector<MeasureGroup> ReadMeasureGroups(QuantityContext& ctx, std::string_view text) {
  // The group reader keeps a view into `prepared`, which lives until `Read` returns.
  const std::string prepared = SeparateFractionChars(text);
  return GroupReader(ctx, prepared).Read();
}

NoteSplit CutNote(std::string_view text) {
  const std::size_t open = text.find('(');
  if (open == std::string_view::npos) return {std::string(text), ""};
  // A note cut short when it was written has lost its ")": it runs to the end.
  const std::size_t close = std::min(text.find(')', open), text.size() - 1);
  std::string note = " " + std::string(text.substr(open, close - open + 1));
  if (note.size() > kNoteMax) note.resize(kNoteMax);
  std::string rest(text.substr(0, open));
  rest += text.substr(close + 1);
  // "2 cups (sifted) flour" gives the rest "2 cups  flour" and the note " (sifted)". Only the
  // first parenthesised part is cut out.
  return {rest, note};
}

}  // namespace recipe
