// Shared word rules of the recipe readers.
#include "recipe/import/import_words.h"

#include <algorithm>
#include <set>

#include "platform/base/codepage.h"
#include "recipe/recipe_text.h"

namespace recipe {

namespace {

std::string Upper(std::string_view s) { return platform::AnsiUpperCase(s); }

// Unit words a free-form line may use, upper-cased; a table pattern only matches a
// word of this list, so "cantaloupe" is no can and "toast" no teaspoon.
const std::set<std::string>& UnitVocabulary() {
  // A word must be listed here before kFreeUnits is searched, so a name such as "cantaloupe" never
  // reaches the "CAN" prefix.
  static const std::set<std::string> words = {
      "T", "TS", "TSP", "TSPS", "TEASPOON", "TEASPOONS", "TEASP", "TB", "TBL", "TBLS",
      "TBS", "TBSP", "TBSPS", "TABLESPOON", "TABLESPOONS", "TABLSP", "C", "CP", "CUP",
      "CUPS", "PKT", "PKTS", "PACKET", "PACKETS", "LB", "LBS", "POUND", "POUNDS", "OZ",
      "OZS", "FL", "QT", "QTS", "QUART", "QUARTS", "DS", "DASH", "DASHES", "PN", "PINCH",
      "PINCHES", "DR", "DROP", "DROPS", "CN", "CAN", "CANS", "CL", "CLOVE", "CLOVES", "CT",
      "CARTON", "CARTONS", "BN", "BUNCH", "BUNCHES", "SL", "SLICE", "SLICES", "PT", "PNT",
      "PINT", "PINTS", "GA", "GAL", "GALS", "GALLON", "GALLONS", "EA", "EACH", "DZ",
      "DOZEN", "DOZENS", "ST", "STICK", "STICKS"};
  return words;
}

struct UnitPattern {
  std::string_view pattern;  // a trailing blank: the word is exactly the pattern
  std::string_view word;
};
// Searched in order, and the first match wins; e.g. "CUPS" fails the exact "C " and the prefix
// "CP", then matches the prefix "CUP" and gives "Cup".
constexpr UnitPattern kFreeUnits[] = {
    {"TSP", "Tsp"},   {"TEAS", "Tsp"},   {"TS ", "Tsp"},     {"TBL", "Tbl"},    {"TB ", "Tbl"},
    {"TBSP", "Tbl"},  {"TABL", "Tbl"},   {"C ", "Cup"},      {"CP", "Cup"},     {"CUP", "Cup"},
    {"PKT ", "Pkt"},  {"PACKET", "Pkt"}, {"LB", "Lb"},       {"POUND", "Lb"},   {"OZ", "Oz"},
    {"FL ", "Fl"},    {"QT", "Qt"},      {"QUART", "Qt"},    {"DS ", "Dash"},   {"DASH", "Dash"},
    {"PN ", "Pinch"}, {"PINCH", "Pinch"}, {"DR ", "Drop"},   {"DROP", "Drop"},  {"CN ", "Can"},
    {"CAN", "Can"},   {"CL ", "Clove"},  {"CLOVE", "Clove"}, {"CT ", "Crtn"},   {"CARTON", "Crtn"},
    {"BN ", "Bunch"}, {"BUNCH", "Bunch"}, {"SL ", "Slice"},  {"SLICE", "Slice"}, {"PT ", "Pint"},
    {"PNT ", "Pint"}, {"PINT", "Pint"},  {"GA ", "Gal"},     {"GAL", "Gal"},    {"EA ", "Each"},
    {"EACH", "Each"}, {"DZ", "Dozen"},   {"DOZEN", "Dozen"}, {"ST ", "Stick"},  {"STICK", "Stick"}};

// Bytes that may go on an amount once it has started: digits, blank, ".", "/" and the codes 188 to
// 190.
bool IsAmountChar(unsigned char c) {
  return (c >= '0' && c <= '9') || c == ' ' || c == '.' || c == '/' || c == 188 || c == 189 ||
         c == 190;
}

// Only a digit or the codes 188 and 189 open an amount, so a line starting with a blank or with
// code 190 has no amount.
bool StartsAmount(unsigned char c) { return (c >= '0' && c <= '9') || c == 188 || c == 189; }

// The first word of `text` as a unit: its word, or "" when it is none.
std::string UnitOfWord(const std::string& word) {
  // Tested before upper-casing, which would lose the case: a lone lower-case "t" is a teaspoon, a
  // capital "T" a tablespoon.
  if (word == "t" || word == "t.") return "Tsp";
  if (word == "T" || word == "T.") return "Tbl";
  std::string up = Upper(word);
  while (!up.empty() && up.back() == '.') up.pop_back();
  if (!UnitVocabulary().count(up)) return "";
  for (const UnitPattern& u : kFreeUnits) {
    const std::string_view p = u.pattern;
    const bool exact = p.back() == ' ';
    const std::string_view stem = exact ? p.substr(0, p.size() - 1) : p;
    // A pattern ending in a blank must equal the word; any other pattern need only start it.
    if (exact ? up == stem : up.starts_with(stem)) return std::string(u.word);
  }
  return "";
}

// Example "2 1/2 cups flour": the amount scan stops at "c" (index 6) and is cut back to the blank
// at 5, giving amount "2 1/2"; "cups" becomes "Cup", so Quantity is "2 1/2 Cup" and Name is
// "flour". A line of amount characters only is all amount, with an empty name.
FreeIngredient ParseFree(std::string_view line, bool dropX) {
  FreeIngredient out;
  std::string text(line);
  std::string amount;
  if (!text.empty() && StartsAmount(static_cast<unsigned char>(text[0]))) {
    size_t end = 0;
    while (end < text.size() && IsAmountChar(static_cast<unsigned char>(text[end]))) ++end;
    // Digits glued to a word stay with it: "2 3eggs" keeps amount "2" and name "3eggs". In "12oz
    // can" there is no blank before "o", so the amount is "12" and "oz" is read as the unit.
    if (end < text.size()) {  // cut back to the last blank before the first other character
      const size_t blank = text.rfind(' ', end);
      if (blank != std::string::npos && blank > 0) end = blank;
    }
    amount = TrimText(text.substr(0, end));
    text = text.substr(end);
  }
  text = TrimText(text);
  const size_t wordEnd = text.find(' ');
  const std::string first = text.substr(0, wordEnd);
  std::string unit = UnitOfWord(first);
  // The unit word, or with dropX a lone "x" in either case, is removed from the name; when it is
  // the only word, the name is empty.
  if (!unit.empty() || (dropX && Upper(first) == "X"))
    text = wordEnd == std::string::npos ? "" : TrimText(text.substr(wordEnd + 1));
  // Without an amount the quantity is the unit alone: "cup sugar" gives "Cup".
  out.Quantity = TrimText(unit.empty() ? amount : amount + " " + unit);
  out.Name = text;
  return out;
}

// Only a comma within the first 40 characters splits; e.g. "Pepper, ground" becomes name "Pepper"
// and preparation "ground", while a later comma stays in the name.
void SplitComma(FreeIngredient& f) {
  const size_t comma = f.Name.find(',');
  if (comma == std::string::npos || comma >= 40) return;
  f.Preparation = TrimText(f.Name.substr(comma + 1));
  f.Name = TrimText(f.Name.substr(0, comma));
}

}  // namespace

// Only the first " OR ", in any case, is wrapped: "salt or pepper" becomes "salt (or pepper)".
std::string WrapAlternative(const std::string& name) {
  if (!ContainsNoCase(name, " OR ")) return name;
  const size_t at = Upper(name).find(" OR ");
  if (at == std::string::npos) return name;
  return name.substr(0, at + 1) + "(" + name.substr(at + 1) + ")";
}

// The preparation is cleared first. Entries are tried in list order, and the first one found as a
// whole word, case aside, ends the search; "OR" and empty entries are skipped.
void SplitPreparationWord(std::string& name, std::string& prep,
                          const std::vector<std::string>& words) {
  prep.clear();
  if (words.empty()) return;
  const std::string up = Upper(name);
  for (const std::string& entry : words) {
    const std::string w = Upper(TrimText(entry));
    if (w.empty() || w == "OR") continue;
    for (size_t at = up.find(w); at != std::string::npos; at = up.find(w, at + 1)) {
      const size_t end = at + w.size();
      const bool before = at == 0 || up[at - 1] == ' ';
      const bool after = end == up.size() || up[end] == ' ';
      // A word that is the whole name is left in place, so the name never becomes empty.
      if (!before || !after || (at == 0 && end == up.size())) continue;
      const size_t from = at > 0 ? at - 1 : at;
      const size_t to = at > 0 ? end : std::min(end + 1, name.size());
      prep = TrimText(entry);
      // The blank before the word goes with it, or the blank after when the word opens the name:
      // "Onion chopped" with "chopped" gives name "Onion" and preparation "chopped", spelled as
      // the list spells it.
      name = TrimText(name.erase(from, to - from));
      return;
    }
  }
}

// Each run of blanks becomes one, a leading run included: "a   b" gives "a b".
std::string CollapseBlanks(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
  return out;
}

// Returns the length of the longest start of the first `position` characters that ends in a blank,
// ",", "-", ":" or ";", and 0 when there is none; e.g. "salt, pepper" with position 8 gives 6.
size_t LastBreakBefore(std::string_view s, size_t position) {
  for (size_t p = std::min(position, s.size()); p >= 1; --p) {
    const char c = s[p - 1];
    if (c == ' ' || c == ',' || c == '-' || c == ':' || c == ';') return p;
  }
  return 0;
}

// MicroCook lines keep their runs of blanks, a leading "x" and commas in the name.
FreeIngredient ParseMicroCookIngredient(std::string_view line) { return ParseFree(line, false); }

FreeIngredient ParseTaggedIngredient(std::string_view line) {
  FreeIngredient f = ParseFree(CollapseBlanks(line), false);
  SplitComma(f);
  return f;
}

// TXR lines are read as tagged lines are, except that a lone "x" after the amount is dropped as
// well.
FreeIngredient ParseTxrIngredient(std::string_view line) {
  FreeIngredient f = ParseFree(CollapseBlanks(line), true);
  SplitComma(f);
  return f;
}

// Example: "Tablespoons" matches "TABLESPOON" and gives "Tbl". A measure that no rule starts, such
// as "sprig", comes back trimmed as given, and an all-blank one comes back as "".
std::string NormalizeMasterCookMeasure(std::string_view measure) {
  struct Rule {
    std::string_view start, word;
  };
  static constexpr Rule kRules[] = {
      {"C ", "Cup"},    {"POUND", "LB"},   {"TABLESPOON", "Tbl"}, {"TEASPOON", "Tsp"},
      {"OUNCE", "Oz"},  {"OZ", "Oz"},      {"TB", "Tbl"},         {"LB", "Lb"},
      {"TS", "Tsp"},    {"CP", "Cup"},     {"DS", "Dash"},        {"PN", "Pinch"},
      {"WH", "Whole"},  {"SM", "Small"},   {"MD", "Medium"},      {"LG", "Large"},
      {"DR", "Drops"},  {"CN", "Can"},     {"CL", "Clove"},       {"PK", "Pkg"},
      {"CT", "Carton"}, {"BN", "Bunch"},   {"SL", "Slice"},       {"PT", "Pint"},
      {"GA", "Gallon"}, {"X ", "Each"},    {"EA", "Each"},        {"QT", "Qt"},
      {"ML", "Ml"},     {"CC", "Cc"},      {"L ", "Liter"},       {"MG", "Mg"},
      {"CG", "Cg"},     {"DG", "Dg"},      {"KG", "Kg"}};
  std::string m(measure);
  // find_first_not_of gives npos for an all-blank text; the min keeps the erase within the string.
  m.erase(0, std::min(m.find_first_not_of(' '), m.size()));
  // The added blank lets rules that end in a blank, such as "C " or "X ", match a word of just
  // that letter and no longer word.
  const std::string padded = m + " ";
  if (padded.starts_with("t ") || padded.starts_with("t. ")) return "Tsp";
  if (padded.starts_with("T ") || padded.starts_with("T. ")) return "Tbl";
  const std::string up = Upper(padded);
  std::string word = TrimText(m);
  for (const Rule& r : kRules)
    if (up.starts_with(r.start)) word = r.word;
  return word;
}

}  // namespace recipe
