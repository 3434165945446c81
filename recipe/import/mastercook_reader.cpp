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
//   directions, up to a line of spaced dashes "- - - - ..." (four pairs or more); they
//   keep every character of the text but control characters, "~" too
//
// Everything after the end line up to the next recipe's marker (of any format) belongs to
// the recipe: it goes into the recipe's note, after the author, in file order, one blank
// between lines. "NOTES : <text>" loses its label; other lines ("Serving Ideas : ...",
// "Suggested Wine : ...", a nutrient analysis) keep theirs. What the note cannot hold
// goes on at the end of the directions, said by an import note.
// The next recipe's marker line ("*" ... "Exported" ... "MasterCook" ... "*") also ends
// a recipe and is left for the driver; a line that only mentions the program (outside a
// recipe, or in its directions) is no marker. The first non-blank line after the marker
// is the title, unless it is already a labelled header line (an empty title). Blank lines
// in the ingredient table are skipped; after one, a line is an ingredient line only when
// its columns 1-8 hold an amount (or nothing) and its text stands from column 25: a short
// directions line ("Done.") starts the directions. A recipe the file ends in before its
// ingredient table is rejected with its lines; one that ends in its directions is
// complete.
#include "platform/base/codepage.h"
#include "recipe/import/import_session.h"
#include "recipe/import/import_words.h"
#include "recipe/recipe_text.h"

namespace recipe {

namespace {

constexpr const char* kNoRecipe = "No MasterCook recipe after the marker line";
constexpr const char* kCutShort = "The file ends before the recipe's ingredient table";
constexpr size_t kTabStop = 8;
// Notes beyond this many characters (far more than note and directions hold) are not
// collected, so that endless indented lines cannot grow memory.
constexpr size_t kNotesCollectLimit = 64 * 1024;
// Directions and notes keep a "~" of the text (a web address "host/~user").
constexpr KeptText kKept = KeptText::kKeepTilde;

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

// "<label> :" (any case, blanks before the colon) at the start of a line.
bool StartsLabel(const std::string& line, std::string_view label) {
  const std::string up = Upper(TrimText(line));
  if (!up.starts_with(label)) return false;
  const size_t colon = up.find_first_not_of(' ', label.size());
  return colon != std::string::npos && up[colon] == ':';
}

// The notes after the end line, whose label is dropped; every other line there keeps
// its text as it stands.
constexpr std::string_view kNotesLabel = "NOTES";
// The labelled header lines between the title and the ingredient table.
constexpr std::string_view kHeaderLabels[] = {"RECIPE BY", "SERVING SIZE", "CATEGORIES"};

bool IsHeaderLabelLine(const std::string& line) {
  for (std::string_view label : kHeaderLabels)
    if (StartsLabel(line, label)) return true;
  return Upper(line).find("AMOUNT  MEASURE") != std::string::npos;
}

// Characters an amount in columns 1-8 is made of ("1 1/2", "1-2", ".5", the 1252
// fractions).
constexpr std::string_view kAmountCharacters = "0123456789/.- \xBC\xBD\xBE";

// A line after a blank line of the table that carries the table on: an amount (or none)
// in columns 1-8 and a text from column 25. Anything else begins the directions.
bool GoesOnAfterBlank(const std::string& padded) {
  return padded.substr(0, 8).find_first_not_of(kAmountCharacters) == std::string::npos &&
         !TrimText(Column(padded, 24, std::string::npos)).empty();
}

// A line after the end line that ends the recipe's notes: the next recipe's marker, of
// this format or any other.
bool StartsNextRecipe(const std::string& line) {
  if (IsMarker(line)) return true;
  const int format = LineMarkerFormat(Upper(line));
  return format != kFormatUnknown && format != kFormatMasterCook;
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

  // The end line (and the notes after it), or the next recipe's marker (left for the
  // driver).
  bool Ends() {
    if (IsEndLine(line_)) {
      ReadTrailer();
      return ended_ = true;
    }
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
    if (IsHeaderLabelLine(line_)) {  // the title line was empty
      reuse_ = true;
      return true;
    }
    s_.PutField(r_.RecipeName, TrimText(line_), "Title");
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
      r_.Category = value;  // a list of categories: the field keeps the first
    }
  }

  void ServingSize(const std::string& value) {
    const size_t blank = value.find(' ');
    s_.PutField(r_.Servings, TrimText(value.substr(0, blank)), "Servings");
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
    for (bool afterBlank = false;;) {
      if (!Next()) return EndTable(), Finish(true), false;
      if (Ends()) return EndTable(), Finish(true), false;
      if (TrimText(line_).empty()) {
        afterBlank = true;
        continue;
      }
      const std::string l = line_ + std::string(24, ' ');
      if (TrimText(l.substr(8, 2)) != "" || TrimText(l.substr(22, 2)) != "" ||
          (afterBlank && !GoesOnAfterBlank(l))) {
        reuse_ = true;
        return EndTable(), true;
      }
      afterBlank = false;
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

  // Lines holding only a preparation ("-- (2 Tbsp. + 1 Tsp.)") at the end of the table
  // join the preparation before them.
  void EndTable() { s_.KeepTrailingPreparations(" "); }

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
      s_.AppendDirectionsLine(line_, kKept);
    }
  }

  // After the end line: every line up to the next recipe's marker (left for the driver)
  // or the end of the file.
  void ReadTrailer() {
    std::string text;
    bool cut = false;
    while (Next()) {
      if (StartsNextRecipe(line_)) {
        s_.LeaveLine();
        break;
      }
      if (TrimText(line_).empty() || IsEndLine(line_)) continue;
      const std::string words =
          TrimText(StartsLabel(line_, kNotesLabel) ? line_.substr(line_.find(':') + 1) : line_);
      cut = cut || text.size() >= kNotesCollectLimit;
      if (!cut && !words.empty()) text += (text.empty() ? "" : " ") + words;
    }
    if (text.empty()) return;
    TakeNotes(text);
    if (cut)
      s_.NoteRecipe("Notes cut after " + std::to_string(text.size()) + " characters (" + Name() +
                    ")");
  }

  // The notes go into the recipe's note as far as it holds them; the rest goes on at the
  // end of the directions when they hold it, else it is an import note.
  void TakeNotes(const std::string& text) {
    const std::string rest = s_.AppendNoteWithin(text, kKept);
    if (rest.empty() || s_.ContinueNoteInDirections(rest)) return;
    s_.NoteRecipe("Notes that neither the note nor the directions hold are not stored: \"" + rest +
                  "\" (" + Name() + ")");
  }

  std::string Name() const { return r_.RecipeName.str(); }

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
