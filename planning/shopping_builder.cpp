// The shopping list builder (see shopping_builder.h).
#include "planning/shopping_builder.h"

#include <algorithm>
#include <cctype>

#include "platform/base/codepage.h"
#include "recipe/quantity.h"
#include "recipe/recipe_text.h"
#include "storage/util/shortstring.h"

namespace planning {

namespace {

using platform::AnsiUpperCase;
using storage::TrimBlanks;

// Lines holding this mark are headings: CleanUpLines drops them and PutAisles leaves them
// unchanged.
constexpr std::string_view kStoreMark = kStoreHeadingMark;
// PutAisles writes this prefix. CleanUpLines cuts a line carrying it up to its first '-', so
// "Aisle 03-Milk;1 Gal" becomes "Milk;1 Gal" and a list processed twice does not get a second
// prefix.
constexpr std::string_view kAisleMark = "Aisle";
constexpr std::string_view kAisleMarkUpper = "AISLE";
constexpr std::size_t kMaxItemLineShown = 40;
constexpr int kFirstTwoDigitAisle = 10;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool Contains(std::string_view s, std::string_view what) { return s.find(what) != std::string_view::npos; }

// Trimmed, then in capitalised words.
std::string Capitalised(std::string_view s) { return recipe::CapitalizeWords(TrimBlanks(s)); }

// Only an upper-case 'S' is removed, so callers upper-case first.
std::string WithoutTrailingS(std::string s) {
  if (!s.empty() && s.back() == 'S') s.pop_back();
  return s;
}

// The whole line is the name when it holds no ';'.
std::string NameOf(std::string_view line) { return std::string(line.substr(0, line.find(';'))); }

std::string QuantityOf(std::string_view line) {
  const std::size_t semi = line.find(';');
  return semi == std::string_view::npos ? std::string() : std::string(line.substr(semi + 1, kQuantityLength));
}

// The position of the first unit word found in `line` as a whole word, with the word's
// index; only the first occurrence of each word is looked at.
bool FindUnit(std::string_view line, const std::vector<std::string>& units, std::size_t& at, std::size_t& which) {
  // Example of the first-occurrence rule: unit "CAN" in "PECANS 2 CAN" is first found inside
  // "PECANS". That is not a whole word, and the later occurrence is never tried, so no unit is
  // found.
  const std::string upper = AnsiUpperCase(line);
  for (std::size_t u = 0; u < units.size(); ++u) {
    const std::string word = AnsiUpperCase(TrimBlanks(units[u]));
    if (word.empty()) continue;
    const std::size_t p = upper.find(word);
    if (p == std::string::npos) continue;
    const std::size_t end = p + word.size();
    if ((p == 0 || upper[p - 1] == ' ') && (end == upper.size() || upper[end] == ' ')) {
      at = p;
      which = u;
      return true;
    }
  }
  return false;
}

// A plain line split into "name;quantity".
std::string SplitPlainLine(const std::string& line, const std::vector<std::string>& units) {
  std::size_t at = 0, which = 0;
  std::string number;
  if (FindUnit(line, units, at, which)) {
    std::string rest = line;
    std::size_t end = at;
    while (end < rest.size() && !Contains(" ,:;", std::string_view(&rest[end], 1))) ++end;
    rest.erase(at, end - at);
    std::string text = rest;
    ExtractNumber(text, number);
    // A line that is only a number and a unit, such as "2 cup", has no name, so it stays unsplit.
    if (TrimBlanks(rest) == number) return line;
    return Capitalised(text) + ";" + Capitalised(number) + " " + Capitalised(units[which]);
  }
  std::string text = line;
  ExtractNumber(text, number);
  return Capitalised(text) + ";" + Capitalised(number);
}

void SortLines(std::vector<std::string>& lines) {
  // stable_sort keeps lines that compare equal in their previous order.
  std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return platform::AnsiCompareText(a, b) < 0;
  });
}

// The aisle text with 1..9 written 01..09, so aisles sort in number order.
std::string TwoDigitAisle(const std::string& aisle) {
  // Only the first two characters decide: "3" becomes "03", while "12", "3A" and "B4" stay as they
  // are.
  const std::string head = TrimBlanks(std::string_view(aisle).substr(0, 2));
  const bool number = !head.empty() && std::all_of(head.begin(), head.end(), IsDigit);
  return number && storage::StrToInteger(head) < kFirstTwoDigitAisle ? "0" + aisle : aisle;
}

// "Milk [Dairy 4]" gives "Dairy 4". Without ']' the rest of the text is taken, and without '[' the
// result is empty.
std::string BracketText(std::string_view candidate) {
  const std::size_t open = candidate.find('[');
  if (open == std::string_view::npos) return {};
  const std::size_t close = candidate.find(']', open);
  return std::string(candidate.substr(open + 1, close == std::string_view::npos ? std::string_view::npos
                                                                                 : close - open - 1));
}

// "Tomatoes [7]" becomes "TOMATOE", the same form Choose builds from the item's name.
std::string CandidateName(std::string_view candidate) {
  std::string upper = AnsiUpperCase(candidate);
  const std::size_t open = upper.find('[');
  if (open != std::string::npos) {
    const std::size_t close = upper.find(']', open);
    upper.erase(open, close == std::string::npos ? std::string::npos : close - open + 1);
  }
  return WithoutTrailingS(TrimBlanks(upper));
}

}  // namespace

void ExtractNumber(std::string& text, std::string& number) {
  number.clear();
  const std::string t = TrimBlanks(text);
  std::size_t start = std::string::npos;
  // A number starts only at a digit that opens a word, so in "V8 juice 2 1/2" the '8' is passed
  // over and the '2' starts the number.
  for (std::size_t i = 0; i < t.size() && start == std::string::npos; ++i)
    if (IsDigit(t[i]) && (i == 0 || t[i - 1] == ' ' || IsDigit(t[i - 1]))) start = i;
  if (start == std::string::npos) return;
  std::size_t end = start;
  while (end < t.size() && (IsDigit(t[end]) || t[end] == ' ' || t[end] == '.' || t[end] == '/')) ++end;
  number = TrimBlanks(std::string_view(t).substr(start, end - start)).substr(0, kQuantityLength);
  std::string before = TrimBlanks(std::string_view(t).substr(0, start));
  if (!before.empty()) before += ' ';
  // The text before and after the number is joined with a single blank.
  text = TrimBlanks(before + t.substr(end));
}

bool SameItemName(std::string_view a, std::string_view b) {
  // "Egg" matches "Eggs", but "Tomato" does not match "Tomatoes", because only one final S is
  // removed.
  return WithoutTrailingS(AnsiUpperCase(a)) == WithoutTrailingS(AnsiUpperCase(b));
}

void AisleCandidates::Reset() {
  count_ = 0;
  choices_.fill(std::string());
}

void AisleCandidates::Add(const std::string& candidate) {
  // Once all slots are full, each further candidate overwrites the last slot, so the most recent
  // one is kept.
  if (count_ < int(kChooserChoices)) ++count_;
  choices_[size_t(count_ - 1)] = candidate;
}

std::optional<std::string> AisleCandidates::Choose(const std::string& itemLine, ShopChooser& chooser) const {
  // The choice order is: a single candidate, then a candidate with the item's exact name, then the
  // first candidate when all share one aisle text, and only then the user. No candidates gives an
  // empty aisle.
  if (count_ == 0) return std::string();
  int taken = count_ == 1 ? 1 : 0;
  if (taken == 0) {
    const std::string item = WithoutTrailingS(TrimBlanks(AnsiUpperCase(NameOf(itemLine))));
    for (int c = 0; c < count_ && taken == 0; ++c)
      if (CandidateName(choices_[size_t(c)]) == item) taken = c + 1;
  }
  if (taken == 0) {
    bool sameAisle = true;
    for (int c = 1; c < count_; ++c)
      if (AnsiUpperCase(BracketText(choices_[size_t(c)])) != AnsiUpperCase(BracketText(choices_[size_t(c - 1)])))
        sameAisle = false;
    if (sameAisle) taken = 1;
  }
  if (taken == 0) {
    const ChooserAnswer answer =
        chooser.Choose({"Multiple matches found for", itemLine.substr(0, kMaxItemLineShown),
                        "Which store item do you want to use?", "Choose the item and click OK"},
                       choices_);
    // Cancel returns nullopt. OK without a valid choice returns an empty aisle, which PutAisles
    // writes as "Aisle -".
    if (!answer.Ok) return std::nullopt;
    if (answer.Checked < 1 || answer.Checked > count_) return std::string();
    taken = answer.Checked;
  }
  return BracketText(choices_[size_t(taken - 1)]);
}

void CleanUpLines(std::vector<std::string>& lines, const std::vector<std::string>& units) {
  std::size_t i = 0;
  // i is not advanced after an erase, because the next line has moved into slot i.
  while (i < lines.size()) {  // the live count: deletions shorten the list
    // A list pasted from a table holds tabs between name and quantity: they part words as
    // blanks do, so that the quantity is still found.
    std::string line = lines[i];
    std::replace(line.begin(), line.end(), '\t', ' ');
    line = TrimBlanks(line);
    if (line.empty() || Contains(line, kStoreMark)) {
      lines.erase(lines.begin() + std::ptrdiff_t(i));
      continue;
    }
    if (Contains(line, kAisleMark)) {
      const std::size_t dash = line.find('-');
      if (dash != std::string::npos) line = TrimBlanks(std::string_view(line).substr(dash + 1));
    }
    // Only a line still to be split is cut to the working width: an item line keeps its
    // quantity however long its name is (the merge pass cuts names and quantities).
    if (!line.empty() && !Contains(line, ";"))
      line = SplitPlainLine(TrimBlanks(std::string_view(line).substr(0, kItemLineLength)), units);
    lines[i++] = line;
  }
}

void FirstSort(std::vector<std::string>& lines) {
  // Upper-casing before the sort makes the order ignore case. The lines are then capitalised
  // again, so their original case is lost.
  for (std::string& line : lines) line = AnsiUpperCase(line);
  SortLines(lines);
  std::vector<std::string> kept;
  for (const std::string& line : lines)
    if (!TrimBlanks(line).empty()) kept.push_back(Capitalised(line));
  lines = std::move(kept);
}

void MergeLines(std::vector<std::string>& lines, recipe::QuantityContext& ctx) {
  recipe::QuantityOperation operation(ctx);
  std::size_t i = 0;
  // Relies on FirstSort having put lines with the same name next to each other. After a merge i
  // stays put, so a third matching line can merge into the result.
  while (i + 1 < lines.size()) {
    const std::string a = NameOf(lines[i]).substr(0, kItemLineLength);
    const std::string b = NameOf(lines[i + 1]).substr(0, kItemLineLength);
    std::string sum;
    if (SameItemName(a, b)) {
      const std::string qa = recipe::FindUnitWord(ctx, QuantityOf(lines[i]));
      const std::string qb = recipe::FindUnitWord(ctx, QuantityOf(lines[i + 1]));
      sum = recipe::ConvertShopQuantity(ctx, qa, qb, true);
      if (!sum.empty()) {
        // The longer name is kept, so "Eggs" wins over "Egg".
        lines[i] = (b.size() > a.size() ? b : a) + "; " + sum.substr(0, kQuantityLength);
        lines.erase(lines.begin() + std::ptrdiff_t(i + 1));
      }
    }
    if (sum.empty()) ++i;
  }
}

void ChooseStore(const AisleGrid& grid, ShopStore& store, ShopChooser& chooser) {
  // With the second store name blank, the first store is taken without asking.
  if (TrimBlanks(grid.StoreName(2)).empty()) {
    store = {grid.StoreName(1).substr(0, kStoreNameLength), 1, AisleColumnOf(1)};
    return;
  }
  std::array<std::string, kChooserChoices> choices;
  for (int k = 1; k <= kStoreCount; ++k) choices[size_t(k - 1)] = grid.StoreName(k);
  const ChooserAnswer answer = chooser.Choose(
      {"Which store are you preparing", "this shopping list for?", "", "Choose the store and click OK"}, choices);
  // Cancel is not told apart from OK: the checked store counts.
  if (answer.Checked >= 1 && answer.Checked <= kStoreCount) {
    store = {grid.StoreName(answer.Checked).substr(0, kStoreNameLength), answer.Checked,
             AisleColumnOf(answer.Checked)};
  } else {
    // Only the name is cleared; the number and column keep their earlier values.
    store.Name.clear();
  }
}

std::string StoreHeading(const ShopStore& store) {
  return "    Store (" + std::to_string(store.Number) + ") - " + store.Name;
}

bool PutAisles(std::vector<std::string>& lines, const AisleGrid& grid, const ShopStore& store,
               ShopChooser& chooser) {
  AisleCandidates candidates;
  for (std::string& line : lines) {
    if (Contains(line, kStoreMark) || Contains(AnsiUpperCase(line), kAisleMarkUpper)) continue;
    candidates.Reset();
    const std::string upper = AnsiUpperCase(line);
    // Row 0 holds the headings. A grid item matches when it appears in the line at the start of a
    // word, and its aisle comes from the chosen store's column.
    for (int r = 1; r < grid.RowCount(); ++r) {
      const std::string item = AnsiUpperCase(grid.Cell(kItemColumn, r));
      if (TrimBlanks(item).empty()) continue;
      const std::size_t p = upper.find(item);
      if (p != std::string::npos && (p == 0 || upper[p - 1] == ' '))
        candidates.Add(grid.Cell(kItemColumn, r) + " [" + grid.Cell(store.Column, r) + "]");
    }
    if (candidates.Count() > 0) {
      const std::optional<std::string> aisle = candidates.Choose(line, chooser);
      // Cancel stops here: earlier lines already carry their aisles and later lines get none.
      if (!aisle) return false;
      line = "Aisle " + TwoDigitAisle(*aisle) + "-" + line;
    } else if (line.empty() || line[0] != ' ') {
      // A line without a match gets one leading blank, and only once.
      line = " " + line;
    }
  }
  return true;
}

void FinalSort(std::vector<std::string>& lines) { SortLines(lines); }

void ProcessShoppingList(std::vector<std::string>& lines, const AisleGrid& grid,
                         const std::vector<std::string>& units, ShopStore& store, ShopChooser& chooser,
                         recipe::QuantityContext& ctx) {
  // The order matters: lines are split before sorting, sorted before merging neighbours, and the
  // heading is inserted before PutAisles, which leaves it unchanged because of its mark.
  CleanUpLines(lines, units);
  FirstSort(lines);
  MergeLines(lines, ctx);
  ChooseStore(grid, store, chooser);
  lines.insert(lines.begin(), StoreHeading(store));
  // The result is ignored, so the final sort also runs after a Cancel.
  PutAisles(lines, grid, store, chooser);
  FinalSort(lines);
}

}  // namespace planning
