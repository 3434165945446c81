// The editor's ingredient lines and the operations its commands run on them.
#include "app/editor_lines.h"

#include "recipe/quantity.h"
#include "storage/util/shortstring.h"

namespace app {

// Each array has kEditorLines + 1 entries so that lines are indexed 1..50 directly. The line
// operations below read and write these arrays in place.
LineArray<kQtyWidth> EditQty;
LineArray<kNameWidth> EditIngName;
LineArray<kPrepWidth> EditPrep;
LineArray<kQtyWidth> EditReCalc;
LineArray<kLinkWidth> EditLink;
storage::ShortString<20> PictureName;
storage::ShortString<20> SoundName;

namespace {

// One line of all five arrays, moved as a whole.
struct Line {
  // The fields have the same widths as the arrays, so Take and Put copy a line between them field
  // by field.
  storage::ShortString<kQtyWidth> qty;
  storage::ShortString<kNameWidth> name;
  storage::ShortString<kPrepWidth> prep;
  storage::ShortString<kQtyWidth> recalc;
  storage::ShortString<kLinkWidth> link;
};

Line Take(int i) { return {EditQty[i], EditIngName[i], EditPrep[i], EditReCalc[i], EditLink[i]}; }

void Put(int i, const Line& l) {
  EditQty[i] = l.qty;
  EditIngName[i] = l.name;
  EditPrep[i] = l.prep;
  EditReCalc[i] = l.recalc;
  EditLink[i] = l.link;
}

bool Blank(std::string_view s) { return storage::TrimBlanks(std::string(s)).empty(); }

}  // namespace

void ClearEditorLines() {
  // The loop starts at 0, so the unused entry 0 is cleared as well.
  for (int i = 0; i <= kEditorLines; ++i) Put(i, Line{});
}

bool LineIsEmpty(int line) {
  // Link and ReCalc are not looked at, so a line holding only a link counts as empty.
  return EditQty[line].empty() && EditIngName[line].empty() && EditPrep[line].empty();
}

bool LineIsBlank(int line) {
  return Blank(EditQty[line]) && Blank(EditIngName[line]) && Blank(EditPrep[line]);
}

void CompactEditorLines() {
  int to = 1;
  for (int from = 1; from <= kEditorLines; ++from) {
    if (LineIsEmpty(from)) continue;
    if (to != from) Put(to, Take(from));
    ++to;
  }
  for (; to <= kEditorLines; ++to) Put(to, Line{});
}

void DeleteEditorLine(int line) {
  // Lines outside 1..50 are ignored, and nothing is shifted.
  if (line < 1 || line > kEditorLines) return;
  for (int i = line; i < kEditorLines; ++i) Put(i, Take(i + 1));
  Put(kEditorLines, Line{});
}

void InsertEditorLine(int line) {
  if (line < 1 || line > kEditorLines) return;
  for (int i = kEditorLines; i > line; --i) Put(i, Take(i - 1));
  Put(line, Line{});
}

void ApplyLineOrder(const std::vector<int>& order) {
  std::array<Line, kEditorLines + 1> old;
  for (int i = 1; i <= kEditorLines; ++i) old[i] = Take(i);
  // The ordered lines first, then every line the order does not name, in its old order,
  // so that no line is lost or doubled.
  std::array<bool, kEditorLines + 1> taken{};
  std::vector<int> sequence;
  // For the order {3, 1, 3, 99} the sequence becomes 3, 1, 2, 4, 5 … 50. It always ends with 50
  // entries, so sequence[k-1] is in range for every k.
  for (int from : order)
    if (from >= 1 && from <= kEditorLines && !taken[from]) {
      taken[from] = true;
      sequence.push_back(from);
    }
  for (int i = 1; i <= kEditorLines; ++i)
    if (!taken[i]) sequence.push_back(i);
  for (int k = 1; k <= kEditorLines; ++k) {
    Line l = old[sequence[k - 1]];
    l.recalc.clear();  // the grid computes ReCalc again
    Put(k, l);
  }
}

std::string WithoutFieldSeparators(std::string text) {
  // "Salt^Pepper" becomes "Salt-Pepper", so a typed name cannot split an aisle-list line into
  // extra cells.
  for (char& c : text)
    if (c == '^') c = kCaretReplacement;
  return text;
}

bool NoServings(const std::string& servings) {
  const std::string s = storage::TrimBlanks(servings);
  return s.empty() || s == "0" || s == "00" || s == "000";
}

double ServingsFactor(const std::string& servings, const std::string& recalc) {
  // Servings "4" and ReCalc "6" give a factor of 1.5.
  if (NoServings(servings) || Blank(recalc)) return 0;
  const double base = recipe::TextToReal(storage::TrimBlanks(servings));
  if (base <= 0) return 0;
  const double wanted = recipe::TextToReal(storage::TrimBlanks(recalc));
  return wanted > 0 ? wanted / base : 0;
}

std::string ReCalcText(recipe::QuantityContext& ctx, const std::string& quantity, double factor) {
  // Factor 0 stands for no scaling. Otherwise the result is cut to the quantity column's 25
  // characters.
  if (factor == 0) return {};
  std::string scaled = recipe::ScaleQuantity(ctx, quantity, factor);
  if (scaled.size() > kQtyWidth) scaled.resize(kQtyWidth);
  return scaled;
}

void RecalculateLines(recipe::QuantityContext& ctx, double factor) {
  recipe::QuantityOperation operation(ctx);
  for (int i = 1; i <= kEditorLines; ++i) EditReCalc[i] = ReCalcText(ctx, EditQty[i].str(), factor);
}

}  // namespace app
