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
// After the end line, "Serving Ideas : <text>" and "NOTES : <text>" belong to the recipe's
// note, after the author, in file order ("Serving Ideas" with its label). Each runs on
// over the lines after it whatever their indent (MasterCook wraps them at column 1) up
// to a blank line, and past blank lines over indented lines; what the note cannot hold
// goes on at the end of the directions, said by an import note.
// The next recipe's marker line ("*" ... "Exported" ... "MasterCook" ... "*") also ends
// a recipe and is left for the driver; a line that only mentions the program (outside a
// recipe, or in its directions) is no marker. Blank lines in the ingredient table are skipped. A
// recipe the file ends in before its ingredient table is rejected with its lines; one that ends in
// its directions is complete.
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

// The length of `s` without the characters of code 0..32 at its end.
size_t TrimRightLength(const std::string& s) {
  size_t n = s.size();
  while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
  return n;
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

// The labelled lines after the end line that belong to the recipe: the notes, whose
// label is dropped, and the serving ideas, which keep theirs.
constexpr std::string_view kNotesLabel = "NOTES";
constexpr std::string_view kServingIdeasLabel = "SERVING IDEAS";

bool IsTrailerLine(const std::string& line) {
  return StartsLabel(line, kNotesLabel) || StartsLabel(line, kServingIdeasLabel);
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

  // After the end line: blank lines and the notes and serving ideas with their
  // continuation lines belong to the recipe; the first other line is left for the
  // driver.
  void ReadTrailer() {
    for (bool held = false;;) {
      if (!held && !Next()) return;
      held = false;
      if (TrimText(line_).empty()) continue;
      if (!IsTrailerLine(line_)) return s_.LeaveLine();
      held = ReadNotes();
      if (!held) return;  // the file ended in the notes
    }
  }

  // A notes or serving ideas line with the lines it runs on over. True when it ended at
  // a line of something else (held in line_), false at the end of the file.
  bool ReadNotes() {
    const bool notes = StartsLabel(line_, kNotesLabel);
    std::string text = TrimText(notes ? line_.substr(line_.find(':') + 1) : line_);
    bool held = false, cut = false, afterBlank = false;
    while (Next()) {
      if (TrimText(line_).empty()) {
        afterBlank = true;
        continue;
      }
      if (!IsNotesContinuation(line_, afterBlank)) {
        held = true;
        break;
      }
      cut = cut || text.size() >= kNotesCollectLimit;
      if (!cut) text += " " + TrimText(line_);
    }
    TakeNotes(text);
    if (cut)
      s_.NoteRecipe("Notes cut after " + std::to_string(text.size()) + " characters (" + Name() +
                    ")");
    return held;
  }

  // A line that goes on with the notes: any line up to the first blank one, after that
  // only indented lines; never an end line, another labelled line or a line that starts
  // a recipe of any format.
  static bool IsNotesContinuation(const std::string& line, bool afterBlank) {
    if (line.empty() || (afterBlank && line[0] != ' ') || IsEndLine(line) || IsMarker(line) ||
        IsTrailerLine(line))
      return false;
    const int format = LineMarkerFormat(Upper(line));
    return format == kFormatUnknown || format == kFormatMasterCook;
  }

  // The notes go into the recipe's note as far as it holds them; the rest goes on at the
  // end of the directions when they hold it, else it is an import note.
  void TakeNotes(const std::string& text) {
    const std::string rest = s_.AppendNoteWithin(text, kKept);
    if (rest.empty()) return;
    std::string& directions = s_.Directions();
    directions.resize(TrimRightLength(directions));
    const std::string gap = directions.empty() ? "" : "\r\n\r\n";
    if (gap.size() + rest.size() <= s_.DirectionsRoom()) {
      s_.AppendDirections(gap + rest);
      s_.NoteRecipe("Notes beyond what the note holds go on in the directions (" + Name() + ")");
    } else {
      s_.NoteRecipe("Notes that neither the note nor the directions hold are not stored: \"" +
                    rest + "\" (" + Name() + ")");
    }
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
