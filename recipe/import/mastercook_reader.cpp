// Reading one recipe of MasterCook text export, after its "Exported from MasterCook"
// line:
//
//   <title>                                   first non-blank line
//   Recipe By     : <author>                  goes in front of the note
//   Serving Size  : <n>    Preparation Time :<h:mm>
//   Categories    : <category>
//     Amount  Measure       Ingredient -- Preparation Method
//   --------  ------------  --------------------------------
//   columns 1-8 amount, 11-22 measure, 25 on ingredient text ("--" before the
//   preparation); tabs stand for blanks up to the next multiple of 8. What of a text
//   name and preparation cannot hold goes on in ingredient lines of its own.
//   directions, up to a line of spaced dashes "- - - - ..." (four pairs or more)
//
// The next recipe's marker line ("*" ... "Exported" ... "MasterCook" ... "*") also ends
// a recipe and is left for the driver; a line that only mentions the program (outside a
// recipe, or in its directions) is no marker. Blank lines in the ingredient table are skipped. A recipe the file ends
// in before its ingredient table is rejected with its lines; one that ends in its
// directions is complete.
#include "platform/base/codepage.h"
#include "recipe/import/import_session.h"
#include "recipe/import/import_words.h"
#include "recipe/recipe_text.h"

namespace recipe {

namespace {

constexpr const char* kNoRecipe = "No MasterCook recipe after the marker line";
constexpr const char* kCutShort = "The file ends before the recipe's ingredient table";
constexpr size_t kTabStop = 8;

std::string Upper(std::string_view s) { return platform::AnsiUpperCase(s); }

std::string ExpandTabs(const std::string& line) {
  std::string out;
  for (char c : line) {
    if (c != '\t') {
      out += c;
      continue;
    }
    do out += ' '; while (out.size() % kTabStop != 0);
  }
  return out;
}

std::string Column(const std::string& l, size_t from, size_t count) {
  return from < l.size() ? l.substr(from, count) : "";
}

bool IsEndLine(const std::string& line) {
  const std::string t = TrimText(line);
  if (!t.starts_with("- - - -")) return false;
  return t.find_first_not_of("- ") == std::string::npos;
}

// "*  Exported from  MasterCook  *": a line that only mentions the program (a note
// after a recipe, a directions line starting with "*") starts nothing.
bool IsMarker(const std::string& line) {
  const std::string t = TrimText(line), up = Upper(t);
  return t.size() > 1 && t.front() == '*' && t.back() == '*' &&
         up.find("EXPORTED") != std::string::npos && up.find("MASTERCOOK") != std::string::npos;
}

// The alternative in parentheses, unless only the name without them fits the field.
std::string WrapAlternativeWithin(const std::string& name) {
  std::string wrapped = WrapAlternative(name);
  const bool fitsOnlyBare =
      wrapped.size() > kIngredientFieldWidth && name.size() <= kIngredientFieldWidth;
  return fitsOnlyBare ? name : wrapped;
}

bool IsPreparationOnly(const storage::TRecipeRec& r, int line) {
  const size_t i = size_t(line - 1);
  return r.OrigQty[i].empty() && r.IngName[i].empty() && !r.Preparation[i].empty();
}

class MasterCookReader {
 public:
  explicit MasterCookReader(ImportSession& s) : s_(s), r_(s.Recipe()) {}

  void Read() {
    if (!IsMarker(s_.Line())) return s_.UnknownLine();
    if (!ReadName()) return;
    for (;;) {  // header lines
      if (!Next()) return Finish(false);
      if (Ends()) return Finish(false);
      Header();
      if (Upper(line_).find("AMOUNT  MEASURE") != std::string::npos) break;
    }
    if (!Next() || Ends()) return Finish(false);  // the dashes under the heading
    if (!Ingredients()) return;
    Directions();
  }

 private:
  bool Next() {
    if (reuse_) {
      reuse_ = false;
      return true;
    }
    if (!s_.NextLine()) return false;
    line_ = ExpandTabs(s_.Line());
    return true;
  }

  // The end line, or the next recipe's marker (left for the driver).
  bool Ends() {
    if (IsEndLine(line_)) return ended_ = true;
    if (IsMarker(line_)) {
      s_.LeaveLine();
      return ended_ = true;
    }
    return false;
  }

  bool ReadName() {
    do {
      if (!Next()) return s_.GiveUp(kNoRecipe), false;
      if (IsMarker(line_)) {
        s_.LeaveLine();
        s_.GiveUp(kNoRecipe);
        return false;
      }
    } while (TrimText(line_).empty());
    r_.RecipeName = TrimText(line_);
    return true;
  }

  void Header() {
    const size_t colon = line_.find(':');
    if (colon == std::string::npos) return;
    const std::string value = TrimText(line_.substr(colon + 1));
    if (line_.find("Recipe By") != std::string::npos) {
      if (!value.empty()) s_.Note().insert(0, s_.Note().empty() ? value : value + " ");
    } else if (line_.find("Serving Size") != std::string::npos) {
      ServingSize(value);
    } else if (Upper(line_).find("CATEGORIES") != std::string::npos) {
      r_.Category = value;
    }
  }

  void ServingSize(const std::string& value) {
    const size_t blank = value.find(' ');
    r_.Servings = TrimText(value.substr(0, blank));
    if (blank == std::string::npos) return;
    const std::string rest = TrimText(value.substr(blank));
    const size_t colon = rest.find(':');
    if (Upper(rest).find("PREPARATION") == std::string::npos || colon == std::string::npos) return;
    std::string time = TrimText(rest.substr(colon + 1));
    if (const size_t c = time.find(':'); c != std::string::npos) time.erase(c, 1);
    while (time.size() < 4) time.insert(0, "0");
    r_.PrepTime = time;
  }

  // The table; false when the recipe ended in it.
  bool Ingredients() {
    for (;;) {
      if (!Next()) return EndTable(), Finish(true), false;
      if (Ends()) return EndTable(), Finish(true), false;
      if (TrimText(line_).empty()) continue;
      const std::string l = line_ + std::string(24, ' ');
      if (TrimText(l.substr(8, 2)) != "" || TrimText(l.substr(22, 2)) != "") {
        reuse_ = true;
        return EndTable(), true;
      }
      Ingredient(l);
    }
  }

  void Ingredient(const std::string& l) {
    const std::string qty =
        TrimText(TrimText(l.substr(0, 8)) + " " + NormalizeMasterCookMeasure(TrimText(l.substr(10, 12))));
    const std::string text = TrimText(Column(l, 24, std::string::npos));
    s_.AddIngredientText(qty, text, [this](const std::string& q, const std::string& t, bool) {
      return Fields(q, t);
    });
  }

  // Without "--" a preparation word may move out of the name; with it the text after
  // it is the preparation.
  IngredientFields Fields(const std::string& qty, const std::string& text) const {
    IngredientFields f{qty, "", ""};
    const size_t dashes = text.find("--");
    if (dashes == std::string::npos) {
      f.Name = WrapAlternativeWithin(text);
      SplitPreparationWord(f.Name, f.Preparation, s_.Host().PreparationWords());
    } else {
      f.Name = WrapAlternativeWithin(TrimText(text.substr(0, dashes)));
      f.Preparation = TrimText(text.substr(dashes + 2));
    }
    return f;
  }

  // A record keeps its lines up to the last one with a quantity or a name, so lines
  // holding only a preparation ("-- (2 Tbsp. + 1 Tsp.)") at the end of the table join
  // the preparation before them; one that does not fit there is noted in REJECTED.TXT.
  void EndTable() {
    constexpr size_t kPrepWidth = 40;
    int last = s_.IngredientCount();
    while (last > 0 && IsPreparationOnly(r_, last)) --last;
    for (int i = last + 1; i <= s_.IngredientCount(); ++i) {
      const std::string extra = r_.Preparation[size_t(i - 1)].str();
      r_.Preparation[size_t(i - 1)] = "";
      auto& prep = r_.Preparation[size_t(std::max(last, 1) - 1)];
      const std::string joined = TrimText(prep.str() + " " + extra);
      if (last > 0 && joined.size() <= kPrepWidth) {
        prep = joined;
      } else {
        s_.NoteRecipe("A preparation line after the last ingredient is not stored: \"" + extra +
                      "\" (" + r_.RecipeName.str() + ")");
      }
    }
    s_.SetIngredientCount(last);
  }

  void Directions() {
    bool started = false;
    for (;;) {
      if (!Next()) return Finish(true);
      if (Ends()) return Finish(true);
      if (!started && TrimText(line_).empty()) continue;
      started = true;
      const std::string up = Upper(line_);
      if (up.find("PER SERVING:") != std::string::npos ||
          up.find("FOOD EXCHANGES:") != std::string::npos ||
          up.find("SUGGESTED WINE:") != std::string::npos)
        s_.AppendDirections("~~");
      s_.AppendDirectionsLine(line_);
    }
  }

  // `tableSeen`: the ingredient table was reached, so the recipe is whole even without
  // its end line.
  void Finish(bool tableSeen) {
    if (!tableSeen && !ended_) s_.SetRejectReason(kCutShort);
    s_.FinishRecipe(false);
  }

  ImportSession& s_;
  storage::TRecipeRec& r_;
  std::string line_;
  bool reuse_ = false, ended_ = false;
};

}  // namespace

void ImportMasterCook(ImportSession& s) { MasterCookReader(s).Read(); }

}  // namespace recipe
