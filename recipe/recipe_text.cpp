// Word capitals, the ingredient splitter, and the note and directions texts.
#include "recipe/recipe_text.h"

#include <algorithm>
#include <cstring>

#include "platform/base/codepage.h"
#include "storage/util/shortstring.h"

namespace recipe {

namespace {

// The unit is read from a 40-character window after the amount, then trimmed and cut to 20, so
// blanks between the amount and the word do not use up the 20.
constexpr size_t kSplitQtyMax = 20, kSplitPrefixMax = 15, kSplitUnitMax = 20,
                 kSplitUnitTaken = 40, kSplitNameMax = 40, kSplitPrepMax = 40;

// Characters after which CapitalizeWords starts a capital. The apostrophe is not one, so
// "o'neil-smith" becomes "O'neil-Smith".
bool IsWordBreak(char c) {
  switch (c) {
    case ' ': case '!': case '"': case '%': case '&': case '(': case ')': case '+':
    case ',': case '-': case '.': case '/': case '?': case '{': case '}':
      return true;
    default:
      return false;
  }
}

// Blanks count as amount characters, so in "1 1/2 cups" the amount run is "1 1/2 " and the
// trailing blank is dropped later by trimming the unit.
bool IsAmountChar(char c) { return (c >= '0' && c <= '9') || c == ' ' || c == '.' || c == '/'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// The "-" of a range ("1-2", "1 1/2 - 2"): a digit before it and one after it, blanks
// aside.
bool IsRangeDash(std::string_view s, size_t at) {
  // Blanks on either side are skipped: "1 - 2" is a range dash. "-2" at the start and "1-" at the
  // end are not, because a digit is missing on one side.
  if (s[at] != '-') return false;
  size_t before = at, after = at + 1;
  while (before > 0 && s[before - 1] == ' ') --before;
  while (after < s.size() && s[after] == ' ') ++after;
  return before > 0 && IsDigit(s[before - 1]) && after < s.size() && IsDigit(s[after]);
}

}  // namespace

// Any byte up to 32 counts as blank. Bytes of 128 and above are compared unsigned, so accented
// letters are kept.
std::string TrimText(std::string_view s) {
  size_t from = 0, to = s.size();
  while (from < to && static_cast<unsigned char>(s[from]) <= ' ') ++from;
  while (to > from && static_cast<unsigned char>(s[to - 1]) <= ' ') --to;
  return std::string(s.substr(from, to - from));
}

namespace {
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
// Compares only a's length of b; every caller passes pieces of equal length.
bool SameNoCase(std::string_view a, std::string_view b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}
}  // namespace

bool StartsNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameNoCase(s.substr(0, prefix.size()), prefix);
}

// An empty search text is found in every text. The first character is compared before the whole
// piece to skip most positions cheaply.
bool ContainsNoCase(std::string_view s, std::string_view what) {
  if (what.empty()) return true;
  const char first = AsciiUpper(what[0]);
  for (size_t i = 0; i + what.size() <= s.size(); ++i)
    if (AsciiUpper(s[i]) == first && SameNoCase(s.substr(i, what.size()), what)) return true;
  return false;
}

// The 256-entry case tables come from the platform code page and are built once, on the first
// call.
std::string CapitalizeWords(std::string_view s) {
  struct Cases {
    unsigned char upper[256], lower[256];
    Cases() {
      for (int c = 0; c < 256; ++c) {
        upper[c] = platform::AnsiUpper(static_cast<unsigned char>(c));
        lower[c] = platform::AnsiLower(static_cast<unsigned char>(c));
      }
    }
  };
  static const Cases cases;
  bool blank = true;
  for (char c : s) blank = blank && static_cast<unsigned char>(c) <= ' ';
  if (blank) return std::string(s);
  std::string out(s.size(), ' ');
  bool capital = true;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    out[i] = char(capital ? cases.upper[c] : cases.lower[c]);
    // The flag comes from the current character, so the character after a break is upper-cased and
    // every other letter is lower-cased.
    capital = IsWordBreak(s[i]);
  }
  return out;
}

IngredientParts SplitIngredientText(std::string_view quantity, std::string_view name) {
  IngredientParts p;
  // Example: "about 2 cups" has its first digit at 6. The run covers "2 " and ends at 8, giving
  // prefix "about ", amount "2 " and unit "cups".
  const size_t digit = quantity.find_first_of("0123456789");
  if (digit == std::string_view::npos) {
    p.Unit = TrimText(quantity).substr(0, kSplitUnitMax);
  } else {
    size_t end = digit;
    while (end < quantity.size() && (IsAmountChar(quantity[end]) || IsRangeDash(quantity, end))) ++end;
    p.Qty = std::string(quantity.substr(digit, std::min(end - digit, kSplitQtyMax)));
    p.Prefix = std::string(quantity.substr(0, std::min(digit, kSplitPrefixMax)));
    p.Unit = TrimText(quantity.substr(end, kSplitUnitTaken)).substr(0, kSplitUnitMax);
  }
  // The first of the three separators splits the name: "onion, chopped" gives name "onion" and
  // prep "chopped".
  const size_t sep = name.find_first_of(",:;");
  if (sep == std::string_view::npos) {
    // Without a separator the name is cut to 40 characters but not trimmed.
    p.Name = std::string(name.substr(0, kSplitNameMax));
  } else {
    p.Name = TrimText(name.substr(0, sep)).substr(0, kSplitNameMax);
    p.Prep = TrimText(name.substr(sep + 1)).substr(0, kSplitPrepMax);
  }
  return p;
}

std::string YieldWord(const storage::TRecipeRec& rec, std::string_view count) {
  std::string word = rec.Yield.str();
  // Only a single trailing "s" or "S" is removed; nothing else about the word changes.
  if (storage::TrimBlanks(count) == "1" && !word.empty() && (word.back() == 's' || word.back() == 'S'))
    word.pop_back();
  return word;
}

std::string NoteText(const storage::TRecipeRec& rec) {
  // NoteLen is capped at the array size, so a larger stored length reads no further than the
  // array.
  const size_t n = std::min<size_t>(rec.NoteLen, rec.Note.size());
  std::string s;
  for (size_t i = 0; i < n && rec.Note[i] != 0; ++i)
    if (rec.Note[i] != storage::kDirectionsEnd) s += rec.Note[i];
  return s;
}

std::string DirectionsText(const storage::TRecipeRec& rec) {
  size_t n = std::min<size_t>(rec.PrepLen, rec.Directions.size());
  const char* d = rec.Directions.data();
  // The text is cut at the end marker first, then at a zero byte inside what is left; whichever
  // comes first ends the directions.
  if (const void* z = std::memchr(d, storage::kDirectionsEnd, n)) n = size_t(static_cast<const char*>(z) - d);
  if (const void* z = std::memchr(d, 0, n)) n = size_t(static_cast<const char*>(z) - d);
  return std::string(d, n);
}

std::string RecipeListText(const std::vector<std::string>& items, std::string_view heading) {
  if (items.empty()) return "";
  const size_t count = items.size();
  std::string text =
      "\r" + std::to_string(count) + (count == 1 ? " recipe" : " recipes") + std::string(heading);
  for (size_t i = 0; i < count && i < kRecipesListed; ++i) text += "\r" + items[i];
  if (count > kRecipesListed) text += "\r... and " + std::to_string(count - kRecipesListed) + " more.";
  return text;
}

}  // namespace recipe
