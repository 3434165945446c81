// Reading a .TXR recipe file (one recipe a file), from its first line:
//
//   1 name   2 category (up to the first ",")   3 servings to recalculate for
//   4 yield  5 (not used)  6 servings  7 (not used)
//   then groups of three lines: quantity (exponent form allowed, "5.0E-01"), unit,
//   name; a quantity line "-" ends them
//   then the directions, steps separated by the pilcrow (¶), up to a line holding
//   "_____" or "@@@@@", or the end of the file
//
// When both servings are whole numbers the quantities are scaled to the servings to
// recalculate for, which become the servings. The reader rewinds the file itself; the
// driver ends the import after it, so the recipe is read once: the lines after the end
// line are noted (REJECTED.TXT), each as it stands, and so is a header text longer than
// its field.
#include <charconv>
#include <cmath>

#include "recipe/import/import_session.h"
#include "recipe/import/import_words.h"
#include "recipe/quantity.h"
#include "recipe/recipe_text.h"
#include "storage/util/shortstring.h"

namespace recipe {

namespace {

constexpr char kPilcrow = char(182);
constexpr int kHeaderLines = 7;
constexpr const char* kNoFile = "The .TXR file could not be read again from its start";
constexpr const char* kNoName = "No recipe name in the first line of the .TXR file";

bool IsWholeNumber(const std::string& s, int& value) {
  const std::string t = TrimText(s);
  if (t.empty()) return false;
  const auto res = std::from_chars(t.data(), t.data() + t.size(), value);
  return res.ec == std::errc() && res.ptr == t.data() + t.size() && value != 0;
}

// "5.0E-01" as "0.5"; any other text unchanged.
std::string PlainNumber(const std::string& q) {
  const std::string t = TrimText(q);
  if (t.find_first_of("Ee") == std::string::npos) return t;
  double v = 0;
  const auto res = std::from_chars(t.data(), t.data() + t.size(), v);
  if (res.ec != std::errc() || res.ptr != t.data() + t.size() || !std::isfinite(v)) return t;
  char buf[32];
  const auto out = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  std::string s(buf, out.ptr);
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s.size() > 25 ? t : s;
}

class TxrReader {
 public:
  explicit TxrReader(ImportSession& s) : s_(s), r_(s.Recipe()) {}

  void Read() {
    if (!s_.RewindFile()) return s_.GiveUp(kNoFile);
    std::string header[kHeaderLines];
    for (std::string& h : header) {
      if (!s_.NextLine()) break;
      h = s_.Line();
    }
    s_.PutField(r_.RecipeName, TrimText(header[0]), "Recipe name");
    s_.PutField(r_.Category, TrimText(header[1].substr(0, header[1].find(','))), "Category");
    s_.PutField(r_.ReCalc, TrimText(header[2]), "Servings to recalculate for");
    s_.PutField(r_.Yield, TrimText(header[3]), "Yield");
    s_.PutField(r_.Servings, TrimText(header[5]), "Servings");
    Ingredients();
    Scale();
    Directions();
    LinesAfterTheEnd();
    if (r_.RecipeName.empty()) s_.SetRejectReason(kNoName);
    s_.FinishRecipe(false);
  }

 private:
  void Ingredients() {
    for (;;) {
      if (!s_.NextLine()) return;
      const std::string qty = s_.Line();
      if (TrimText(qty) == "-") return;
      std::string unit, name;
      if (s_.NextLine()) unit = s_.Line();
      if (s_.NextLine()) name = s_.Line();
      const FreeIngredient f = ParseTxrIngredient(
          PlainNumber(qty) + " " + TrimText(unit) + " " + TrimText(name));
      s_.AddFreeIngredient(f);
    }
  }

  void Scale() {
    int servings = 0, recalc = 0;
    if (!IsWholeNumber(r_.Servings.str(), servings) || !IsWholeNumber(r_.ReCalc.str(), recalc))
      return;
    QuantityContext& ctx = ProgramQuantityContext();
    QuantityOperation operation(ctx);
    const double factor = double(recalc) / double(servings);
    for (int i = 0; i < s_.IngredientCount() && i < storage::kMaxIngredientLines; ++i) {
      if (TrimText(r_.OrigQty[size_t(i)].view()).empty()) continue;
      r_.OrigQty[size_t(i)] = ScaleQuantity(ctx, r_.OrigQty[size_t(i)].view(), factor);
    }
    r_.Servings = r_.ReCalc;
    r_.ReCalc = "";
  }

  // Nothing reads the file after this recipe: what follows its end line is said.
  void LinesAfterTheEnd() {
    while (s_.NextLine())
      if (!TrimText(s_.Line()).empty())
        s_.NoteRecipe("After the end line of " + r_.RecipeName.str() + ", not read: \"" + s_.Line() + "\"");
  }

  void Directions() {
    int step = 1;
    s_.AppendDirections("1. ");
    while (s_.NextLine()) {
      const std::string& l = s_.Line();
      if (l.find("_____") != std::string::npos || l.find("@@@@@") != std::string::npos) return;
      size_t from = 0;
      for (size_t p = l.find(kPilcrow); p != std::string::npos; p = l.find(kPilcrow, from)) {
        s_.AppendDirectionsText(l.substr(from, p - from));
        s_.AppendDirections("\r\n" + std::to_string(++step) + ". ");
        from = p + 1;
      }
      s_.AppendDirectionsLine(l.substr(from));
    }
  }

  ImportSession& s_;
  storage::TRecipeRec& r_;
};

}  // namespace

void ImportTxrFile(ImportSession& s) { TxrReader(s).Read(); }

}  // namespace recipe
