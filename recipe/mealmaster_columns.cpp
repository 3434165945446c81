// Meal-Master column rules shared by the reader and the writer.
#include "recipe/mealmaster_columns.h"

#include "recipe/recipe_text.h"
#include "storage/util/shortstring.h"

namespace recipe {

namespace {

struct CodeWord {
  std::string_view code, word;
};
constexpr CodeWord kUnitWords[] = {
    {"x ", ""},       {"t ", " Tsp"},   {"ts", " Tsp"},    {"T ", " Tbl"},   {"tb", " Tbl"},
    {"c ", " Cup"},   {"ds", " Dash"},  {"oz", " Oz"},     {"lb", " Lb"},    {"pn", " Pinch"},
    {"PN", " Pinch"}, {"wh", " Whole"}, {"WH", " Whole"},  {"sm", " Small"}, {"SM", " Small"},
    {"md", " Medium"}, {"MD", " Medium"}, {"lg", " Large"}, {"LG", " Large"}, {"dr", " Drops"},
    {"DR", " Drops"}, {"cn", " Can"},   {"CN", " Can"},    {"cl", " Cl"},    {"CL", " Cl"},
    {"dl", " Dl"},    {"DL", " Dl"},    {"g ", " Gr"},     {"G ", " Gr"},    {"qt", " Qt"},
    {"QT", " Qt"},    {"ml", " Ml"},    {"ML", " Ml"},     {"cc", " Cc"},    {"CC", " Cc"},
    {"l ", " Liter"}, {"L ", " Liter"}, {"mg", " Mg"},     {"MG", " Mg"},    {"cg", " Cg"},
    {"CG", " Cg"},    {"dg", " Dg"},    {"DG", " Dg"},     {"kg", " Kg"},    {"KG", " Kg"},
    {"pk", " Pkg"},   {"PK", " Pkg"},   {"ct", " Carton"}, {"CT", " Carton"}, {"bn", " Bunch"},
    {"BN", " Bunch"}, {"sl", " Slice"}, {"SL", " Slice"},  {"fl", " Fl"},    {"pt", " Pint"},
    {"ga", " Gal"},   {"ea", ""},       {"**", ""}};

constexpr int kHeadingWidth = 40;

constexpr std::string_view kHeadingStart = "----- ";

bool IsHeadingFill(char c) { return c == '-' || c == '=' || static_cast<unsigned char>(c) <= ' '; }

// The line without the characters of code 0..32 at its end, as a reader takes it.
std::string_view TrimRightView(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// The centred name of a heading line's text.
std::string CentredHeadingName(std::string_view line) {
  const std::string text = MealMasterHeadingText(line).substr(0, size_t(kHeadingWidth));
  return storage::CenterCh(" " + TrimText(text) + " ", kHeadingWidth, '-');
}

// The name as it stands in "----- <name> =====" ("" when the line is not of that form).
std::string NameAsWritten(std::string_view raw) {
  const std::string line = TrimText(raw);
  if (!line.starts_with(kHeadingStart)) return "";
  size_t end = line.size();
  while (end > kHeadingStart.size() && line[end - 1] == '=') --end;
  if (end == line.size() || end <= kHeadingStart.size() || line[end - 1] != ' ') return "";
  return std::string(line.substr(kHeadingStart.size(), end - 1 - kHeadingStart.size()));
}

}  // namespace

bool MealMasterCodeWord(std::string_view code, std::string_view& word) {
  for (const CodeWord& u : kUnitWords)
    if (u.code == code) {
      word = u.word;
      return true;
    }
  return false;
}

bool IsMealMasterHeadingName(std::string_view n) {
  return n.starts_with("---") || n.starts_with("===") || n.starts_with("+++") ||
         n.starts_with("***");
}

// A heading line always ends in "=": a reader takes lines without their trailing blanks,
// and a text of 33 characters or more would otherwise leave a line shorter than a
// heading's 40 once its last blank is gone.
std::string MealMasterHeadingLine(std::string_view name) {
  std::string text;
  for (char c : TrimText(name))
    if (c != '-' && c != '=' && c != '+' && c != '*') text += c;
  std::string line = storage::PadCh(std::string(kHeadingStart) + TrimText(text) + " =", '=', kHeadingWidth);
  if (CentredHeadingName(line) != name)
    line = storage::PadCh(std::string(kHeadingStart) + std::string(name) + " =", '=', kHeadingWidth);
  const std::string_view read = TrimRightView(line);
  return IsMealMasterHeadingLine(read) && MealMasterHeadingName(read, true) == name ? line : "";
}

bool IsMealMasterHeadingLine(std::string_view line) {
  if (!line.starts_with("-----") && !StartsNoCase(line, "MMMMM")) return false;
  if (line.size() < size_t(kHeadingWidth)) return false;
  // Blanks at the end count for the length ("----- " + a 33-character text + " " is a
  // heading), not for the middle.
  const std::string_view text = TrimRightView(line);
  const std::string_view mid = text.substr(text.size() / 2 - 2, 3);
  return mid != "---" && mid != "   ";
}

std::string MealMasterHeadingText(std::string_view line) {
  std::string t = TrimText(line);
  if (StartsNoCase(t, "MMMMM")) t.replace(0, 5, "-----");
  size_t from = 0, to = t.size();
  while (from < to && IsHeadingFill(t[from])) ++from;
  while (to > from && IsHeadingFill(t[to - 1])) --to;
  std::string text;
  for (size_t i = from; i < to; ++i) text += static_cast<unsigned char>(t[i]) < ' ' ? ' ' : t[i];
  return TrimText(text);
}

std::string MealMasterHeadingName(std::string_view line, bool asWritten) {
  if (asWritten)
    if (std::string name = NameAsWritten(line); IsMealMasterHeadingName(name)) return name;
  return CentredHeadingName(line);
}

bool SplitUnitInText(std::string_view text, std::string& unit, std::string& rest) {
  if (!text.starts_with('(')) return false;
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] != ')' || --depth > 0) continue;
    unit = TrimText(text.substr(1, i - 1));
    rest = TrimText(text.substr(i + 1));
    return true;
  }
  return false;
}

}  // namespace recipe
