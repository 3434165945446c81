// Word capitals, the ingredient splitter, and the note and directions texts.
#include "recipe/recipe_text.h"

#include <algorithm>

#include "platform/base/codepage.h"
#include "storage/util/shortstring.h"

namespace recipe {

namespace {

constexpr size_t kSplitQtyMax = 20, kSplitPrefixMax = 15, kSplitUnitMax = 20,
                 kSplitUnitTaken = 40, kSplitNameMax = 40, kSplitPrepMax = 40;

bool IsWordBreak(char c) {
  switch (c) {
    case ' ': case '!': case '"': case '%': case '&': case '(': case ')': case '+':
    case ',': case '-': case '.': case '/': case '?': case '{': case '}':
      return true;
    default:
      return false;
  }
}

bool IsAmountChar(char c) { return (c >= '0' && c <= '9') || c == ' ' || c == '.' || c == '/'; }

}  // namespace

std::string TrimText(std::string_view s) { return storage::TrimBlanks(s); }

std::string CapitalizeWords(std::string_view s) {
  if (TrimText(s).empty()) return std::string(s);
  std::string out(s.size(), ' ');
  bool capital = true;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    out[i] = char(capital ? platform::AnsiUpper(c) : platform::AnsiLower(c));
    capital = IsWordBreak(s[i]);
  }
  return out;
}

IngredientParts SplitIngredientText(std::string_view quantity, std::string_view name) {
  IngredientParts p;
  const size_t digit = quantity.find_first_of("0123456789");
  if (digit == std::string_view::npos) {
    p.Unit = TrimText(quantity).substr(0, kSplitUnitMax);
  } else {
    size_t end = digit;
    while (end < quantity.size() && IsAmountChar(quantity[end])) ++end;
    p.Qty = std::string(quantity.substr(digit, std::min(end - digit, kSplitQtyMax)));
    p.Prefix = std::string(quantity.substr(0, std::min(digit, kSplitPrefixMax)));
    p.Unit = TrimText(quantity.substr(end, kSplitUnitTaken)).substr(0, kSplitUnitMax);
  }
  const size_t sep = name.find_first_of(",:;");
  if (sep == std::string_view::npos) {
    p.Name = std::string(name.substr(0, kSplitNameMax));
  } else {
    p.Name = TrimText(name.substr(0, sep)).substr(0, kSplitNameMax);
    p.Prep = TrimText(name.substr(sep + 1)).substr(0, kSplitPrepMax);
  }
  return p;
}

std::string NoteText(const storage::TRecipeRec& rec) {
  const size_t n = std::min<size_t>(rec.NoteLen, rec.Note.size());
  std::string s;
  for (size_t i = 0; i < n && rec.Note[i] != 0; ++i)
    if (rec.Note[i] != storage::kDirectionsEnd) s += rec.Note[i];
  return s;
}

std::string DirectionsText(const storage::TRecipeRec& rec) {
  const size_t n = std::min<size_t>(rec.PrepLen, rec.Directions.size());
  size_t end = 0;
  while (end < n && rec.Directions[end] != storage::kDirectionsEnd && rec.Directions[end] != 0)
    ++end;
  return std::string(rec.Directions.data(), end);
}

}  // namespace recipe
