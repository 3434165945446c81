// Meal-Master text: one recipe's lines.
#include "recipe/export/mealmaster_writer.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/base/codepage.h"
#include "recipe/export/tagged_wrap.h"
#include "recipe/quantity.h"
#include "recipe/recipe_text.h"
#include "storage/util/shortstring.h"

namespace recipe {

namespace {

constexpr size_t kAmountWidth = 7;
constexpr size_t kTextWidth = 28;
constexpr size_t kContinuationWidth = 27;
constexpr int kHeadingWidth = 40;
constexpr int kDozen = 12;
const std::string kContinuationStart(11, ' ');

struct UnitCode {
  std::string_view word, code;
};

// Tested longest word first (a stable order among equal lengths), so that KILOGRAM is
// not read as GRAM nor MILLILITER as LITER.
std::vector<UnitCode> UnitTable() {
  std::vector<UnitCode> t = {
      {"SMALL", "sm"},      {"MEDIUM", "md"},    {"LARGE", "lg"},      {"CAN", "cn"},
      {"PINCH", "pn"},      {"TEAS", "t "},      {"TABLE", "T "},      {"OUNCE", "oz"},
      {"TSP", "t "},        {"TBL", "T "},       {"CUP", "c "},        {"DASH", "ds"},
      {"LB", "lb"},         {"POUND", "lb"},     {"WHOLE", "wh"},      {"DROP", "dr"},
      {"DOZ", "*12"},       {"CLOVE", "ea"},     {"PKG", "pk"},        {"CARTON", "ct"},
      {"BUNCH", "bn"},      {"SLICE", "sl"},     {"PINT", "pt"},       {"QT", "qt"},
      {"QRT", "qt"},        {"QUART", "qt"},     {"GAL", "ga"},        {"EACH", "ea"},
      {"MILLIGRAM", "mg"},  {"LITER", "l "},     {"GRAM", "g "},       {"GR", "g "},
      {"KILO", "kg"},       {"CENTIGRAM", "cg"}, {"CG", "cg"},         {"DECIGRAM", "dg"},
      {"DG", "dg"},         {"CENTILITER", "cl"}, {"CL", "cl"},        {"DECILITER", "dl"},
      {"DL", "dl"},         {"OZ", "oz"},        {"FL", "fl"},         {"ML", "ml"},
      {"CC", "cc"},         {"MG", "mg"},        {"PT", "pt"},         {"KILOGRAM", "kg"},
      {"MILLILITER", "ml"}, {"TABLESPOON", "T "}, {"TEASPOON", "t "}};
  std::stable_sort(t.begin(), t.end(),
                   [](const UnitCode& a, const UnitCode& b) { return a.word.size() > b.word.size(); });
  return t;
}

bool IsSplitChar(char c) { return c == ' ' || c == ',' || c == ':' || c == ';'; }

// Splits `text` so that the first part holds at most `width` characters: at the last
// blank (dropped) or after the last ",", ":" or ";" (kept) that allows it, else hard.
std::pair<std::string, std::string> SplitAt(const std::string& text, size_t width) {
  if (text.size() <= width) return {text, ""};
  for (size_t i = width; i >= 1; --i) {
    if (text[i] == ' ') return {text.substr(0, i), text.substr(i + 1)};
    if (IsSplitChar(text[i]) && i < width) return {text.substr(0, i + 1), TrimText(text.substr(i + 1))};
  }
  return {text.substr(0, width), text.substr(width)};
}

std::string TrimRight(const std::string& s) {
  const size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? "" : s.substr(0, end + 1);
}

std::string AmountField(const std::string& amount) {
  return storage::PadLeftTo(amount.substr(0, kAmountWidth), int(kAmountWidth));
}

std::string DozenAmount(const std::string& amount) {
  QuantityContext ctx;
  const double n = ParseQuantity(ctx, amount);
  return n > 0 ? FormatFraction(n * kDozen) : std::to_string(kDozen);
}

bool StartsEndMark(const std::string& line) {
  const std::string up = platform::AnsiUpperCase(line.substr(0, 5));
  return up == "-----" || up == "MMMMM";
}

bool IsHeadingName(const std::string& name) {
  const std::string_view n(name);
  return n.starts_with("---") || n.starts_with("===") || n.starts_with("+++") ||
         n.starts_with("***");
}

std::string HeadingLine(const std::string& name) {
  std::string text;
  for (char c : TrimText(name))
    if (c != '-' && c != '=' && c != '+' && c != '*') text += c;
  return storage::PadCh("----- " + TrimText(text) + " ", '=', kHeadingWidth);
}

}  // namespace

std::string MealMasterUnitCode(const std::string& unitWord, bool& dozen) {
  static const std::vector<UnitCode> table = UnitTable();
  dozen = false;
  const std::string up = platform::AnsiUpperCase(unitWord);
  if (up.empty()) return "";
  for (const UnitCode& u : table) {
    if (up.find(u.word) == std::string::npos) continue;
    if (u.code == "*12") {
      dozen = true;
      return "";
    }
    return std::string(u.code);
  }
  return "";
}

std::vector<std::string> MealMasterIngredientLines(const std::string& quantity,
                                                   const std::string& text) {
  const IngredientParts p = SplitIngredientText(quantity, text);
  bool dozen = false;
  const std::string unit = TrimText(p.Unit);
  std::string code = MealMasterUnitCode(unit, dozen);
  std::string amount = TrimText(p.Qty);
  std::string words;  // what the columns cannot hold goes in front of the text
  if (dozen) {
    amount = DozenAmount(amount);
  } else if (code.empty() && (unit.size() == 1 || unit.size() == 2)) {
    code = unit;
  } else if (code.empty()) {
    words = unit;
  }
  const std::string prefix = TrimText(p.Prefix);
  if (!prefix.empty()) words = words.empty() ? prefix : prefix + " " + words;
  std::string body = TrimText(p.Name);
  if (!p.Prep.empty()) body += "," + p.Prep;
  if (!words.empty()) body = words + " " + body;

  std::vector<std::string> lines;
  auto [first, rest] = SplitAt(body, kTextWidth);
  lines.push_back(TrimRight(AmountField(amount) + " " + storage::PadRightTo(code, 2) + " " + first));
  while (!rest.empty()) {
    std::string part = TrimText(rest);
    if (part.empty()) break;
    if (part.size() <= kContinuationWidth) {
      lines.push_back(kContinuationStart + "-" + part);
      break;
    }
    auto [head, tail] = SplitAt(part, kContinuationWidth);
    lines.push_back(kContinuationStart + "-" + head);
    rest = tail;
  }
  return lines;
}

std::vector<std::string> MealMasterLines(const storage::TRecipeRec& r) {
  std::vector<std::string> out = {kMealMasterHeaderLine, "",
                                  "      Title: " + r.RecipeName.str(),
                                  " Categories: " + r.Category.str() + ", " + r.MainIng.str(),
                                  "      Yield: " + r.Servings.str() + " " + r.Yield.str(), ""};
  for (int i = 0; i < storage::kMaxIngredientLines; ++i) {
    const std::string q = r.OrigQty[i].str(), n = r.IngName[i].str(), p = r.Preparation[i].str();
    if (TrimText(q).empty() && IsHeadingName(TrimText(n))) {
      out.push_back(HeadingLine(n));
      continue;
    }
    if (TrimText(q).empty() && TrimText(n).empty()) continue;
    const std::string text = TrimText(p).empty() ? n : n + "," + p;
    for (std::string& line : MealMasterIngredientLines(q, text)) out.push_back(std::move(line));
  }
  out.push_back("");
  WrapOptions wrap;
  wrap.NoteIntoDirections = true;
  for (const std::string& raw : WriteTaggedRecipe(r, wrap)) {
    const std::string line = TrimText(raw);
    out.push_back(StartsEndMark(line) ? "  " + line : line);
  }
  out.push_back("");
  out.push_back("-----");
  out.push_back("");
  return out;
}

}  // namespace recipe
