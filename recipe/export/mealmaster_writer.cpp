// Meal-Master text: one recipe's lines.
#include "recipe/export/mealmaster_writer.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/base/codepage.h"
#include "recipe/export/tagged_wrap.h"
#include "recipe/mealmaster_columns.h"
#include "recipe/recipe_text.h"
#include "storage/util/shortstring.h"

namespace recipe {

namespace {

constexpr size_t kAmountWidth = 7;
constexpr size_t kTextWidth = 28;
constexpr size_t kContinuationWidth = 27;
const std::string kContinuationStart(11, ' ');
constexpr std::string_view kNoCode = "  ";

struct UnitCode {
  std::string_view code;
  std::vector<std::string_view> spellings;  // upper case, without full stops
};

// The units whose code reads back as the same unit. Single letters are left out: after
// the import's word capitals "T" may have been "t", and "C" or "G" would come back as
// another word.
const std::vector<UnitCode>& UnitTable() {
  static const std::vector<UnitCode> t = {
      {"sm", {"SMALL"}},
      {"md", {"MEDIUM", "MED"}},
      {"lg", {"LARGE"}},
      {"cn", {"CAN", "CANS"}},
      {"pn", {"PINCH", "PINCHES"}},
      {"t ", {"TSP", "TSPS", "TEASPOON", "TEASPOONS"}},
      {"T ", {"TBL", "TBLS", "TBSP", "TBSPS", "TBS", "TABLESPOON", "TABLESPOONS"}},
      {"c ", {"CUP", "CUPS"}},
      {"ds", {"DASH", "DASHES"}},
      {"oz", {"OZ", "OUNCE", "OUNCES"}},
      {"lb", {"LB", "LBS", "POUND", "POUNDS"}},
      {"wh", {"WHOLE"}},
      {"dr", {"DROP", "DROPS"}},
      {"pk", {"PKG", "PKGS", "PACKAGE", "PACKAGES"}},
      {"ct", {"CARTON", "CARTONS"}},
      {"bn", {"BUNCH", "BUNCHES"}},
      {"sl", {"SLICE", "SLICES"}},
      {"pt", {"PINT", "PINTS"}},
      {"qt", {"QT", "QTS", "QUART", "QUARTS"}},
      {"ga", {"GAL", "GALS", "GALLON", "GALLONS"}},
      {"ml", {"ML", "MILLILITER", "MILLILITERS", "MILLILITRE", "MILLILITRES"}},
      {"cc", {"CC"}},
      {"cl", {"CL", "CENTILITER", "CENTILITERS", "CENTILITRE", "CENTILITRES"}},
      {"dl", {"DL", "DECILITER", "DECILITERS", "DECILITRE", "DECILITRES"}},
      {"l ", {"LITER", "LITERS", "LITRE", "LITRES"}},
      {"mg", {"MG", "MILLIGRAM", "MILLIGRAMS"}},
      {"cg", {"CG", "CENTIGRAM", "CENTIGRAMS"}},
      {"dg", {"DG", "DECIGRAM", "DECIGRAMS"}},
      {"g ", {"GR", "GRAM", "GRAMS"}},
      {"kg", {"KG", "KILO", "KILOS", "KILOGRAM", "KILOGRAMS"}},
      {"fl", {"FL", "FL OZ", "FLUID OUNCE", "FLUID OUNCES"}},
  };
  return t;
}

// Splits `text` at the last blank (dropped) that leaves at most `width` characters in
// the first part, which the reader takes back by joining the parts with one blank. A
// word longer than `width` stays whole on its line: a line that runs past column 40
// without a gap of blanks is read as one column.
std::pair<std::string, std::string> SplitAt(const std::string& text, size_t width) {
  if (text.size() <= width) return {text, ""};
  size_t at = text.rfind(' ', width);
  if (at == std::string::npos || at == 0) at = text.find(' ', width);
  if (at == std::string::npos) return {text, ""};
  return {text.substr(0, at), text.substr(at + 1)};
}

std::string TrimRight(const std::string& s) {
  const size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? "" : s.substr(0, end + 1);
}

bool StartsEndMark(const std::string& line) {
  const std::string up = platform::AnsiUpperCase(line.substr(0, 5));
  return up == "-----" || up == "MMMMM";
}

// Amount column and unit code of a quantity, and what of it goes into the text.
struct QuantityColumns {
  std::string Amount, Code{kNoCode}, UnitInText;
};

bool FitsAmountColumns(const std::string& amount) {
  return amount.size() <= kAmountWidth &&
         amount.find_first_not_of("0123456789./- ") == std::string::npos;
}

QuantityColumns ColumnsOf(const std::string& quantity) {
  QuantityColumns c;
  const std::string q = TrimText(quantity);
  if (q.empty()) return c;
  const IngredientParts p = SplitIngredientText(q, "");
  const std::string amount = TrimText(p.Qty), unit = TrimText(p.Unit);
  const bool whole = p.Prefix.empty() && (unit.empty() ? amount : amount + " " + unit) == q;
  if (!whole || !FitsAmountColumns(amount)) {
    c.Code = kMealMasterUnitInText;
    c.UnitInText = q;
    return c;
  }
  c.Amount = amount;
  if (unit.empty()) return c;
  c.Code = MealMasterUnitCode(unit);
  if (c.Code.empty()) {
    c.Code = kMealMasterUnitInText;
    c.UnitInText = unit;
  }
  return c;
}

// Name and preparation as the reader splits them again: at the first ";", else at the
// first ",".
std::string NameAndPreparation(const std::string& name, const std::string& prep) {
  const bool semicolon = name.find(',') != std::string::npos || prep.find(';') != std::string::npos;
  if (prep.empty()) return semicolon ? name + ";" : name;
  return name + (semicolon ? ";" : ",") + prep;
}

// "(unit) text"; a unit with unpaired parentheses, which that form cannot hold, goes in
// front of the text as it is.
std::string WithUnitInText(QuantityColumns& c, const std::string& body) {
  const std::string text = "(" + c.UnitInText + ")" + (body.empty() ? "" : " " + body);
  std::string unit, rest;
  if (SplitUnitInText(text, unit, rest) && unit == c.UnitInText && rest == body) return text;
  c.Code = std::string(kNoCode);
  return TrimText(c.UnitInText + " " + body);
}

std::vector<std::string> WrappedLines(const std::string& head, const std::string& body) {
  std::vector<std::string> lines;
  auto [first, rest] = SplitAt(body, kTextWidth);
  lines.push_back(TrimRight(head + first));
  while (!rest.empty()) {
    auto [part, tail] = SplitAt(rest, kContinuationWidth);
    lines.push_back(kContinuationStart + "-" + part);
    rest = tail;
  }
  return lines;
}

}  // namespace

std::string MealMasterUnitCode(const std::string& unitWord) {
  std::string up;
  for (char c : platform::AnsiUpperCase(TrimText(unitWord)))
    if (c != '.') up += c;
  for (const UnitCode& u : UnitTable())
    for (std::string_view s : u.spellings)
      if (up == s) return std::string(u.code);
  return "";
}

std::vector<std::string> MealMasterIngredientLines(const std::string& quantity,
                                                   const std::string& name,
                                                   const std::string& prep) {
  const std::string n = TrimText(name), p = TrimText(prep);
  QuantityColumns c = ColumnsOf(quantity);
  std::string body = NameAndPreparation(n, p);
  if (!c.UnitInText.empty()) body = WithUnitInText(c, body);
  // Text the reader would take for nothing, or for the continuation of the line before.
  if (body.empty()) body = ";";
  if (c.Amount.empty() && c.Code == kNoCode && body.starts_with('-')) c.Code = kMealMasterUnitInText;
  // A lone "-" one column to the right, so that columns 13-40 hold text.
  if (body == "-") body = " -";
  const std::string head = storage::PadLeftTo(c.Amount, int(kAmountWidth)) + " " + c.Code + " ";
  return WrappedLines(head, body);
}

std::vector<std::string> MealMasterLines(const storage::TRecipeRec& r) {
  std::vector<std::string> out = {kMealMasterHeaderLine, "",
                                  "      Title: " + r.RecipeName.str(),
                                  " Categories: " + r.Category.str() + ", " + r.MainIng.str(),
                                  "      Yield: " + r.Servings.str() + " " + r.Yield.str(), ""};
  for (int i = 0; i < storage::kMaxIngredientLines; ++i) {
    const std::string q = TrimText(r.OrigQty[i].view()), n = TrimText(r.IngName[i].view()),
                      p = TrimText(r.Preparation[i].view());
    if (q.empty() && n.empty() && p.empty()) continue;
    if (q.empty() && p.empty() && IsMealMasterHeadingName(n)) {
      if (std::string line = MealMasterHeadingLine(n); !line.empty()) {
        out.push_back(line);
        continue;
      }
    }
    for (std::string& line : MealMasterIngredientLines(q, n, p)) out.push_back(std::move(line));
  }
  out.push_back("");
  WrapOptions wrap;
  wrap.NoteIntoDirections = true;
  wrap.BreakAtBlanksOnly = true;
  for (const std::string& raw : WriteTaggedRecipe(r, wrap)) {
    const std::string line = TrimText(raw);
    out.push_back(StartsEndMark(line) ? "  " + line : line);
  }
  out.push_back("");
  out.push_back("-----");
  out.push_back("");
  return out;
}

std::string MealMasterLoss(const storage::TRecipeRec& r) {
  const auto quoted = [](const char* what, std::string_view text) {
    return std::string(what) + " \"" + std::string(text) + "\"";
  };
  if (r.Category.view().find(',') != std::string_view::npos) return quoted("category", r.Category.view());
  if (r.MainIng.view().find(',') != std::string_view::npos)
    return quoted("main ingredient", r.MainIng.view());
  for (int i = 0; i < storage::kMaxIngredientLines; ++i)
    if (r.IngName[i].view().find(';') != std::string_view::npos)
      return quoted("ingredient", TrimText(r.IngName[i].view()));
  return "";
}

}  // namespace recipe
