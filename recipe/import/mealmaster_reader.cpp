// Reading one recipe of Meal-Master text (the layout is described with its writer,
// recipe/export/mealmaster_writer.h).
//
// Amounts may be ranges ("1-2"), decimals (".5") and the fractions "¼", "½", "¾" (1252 codes
// 188-190). Header: a "Title:" line, then "Categories:", then "Yield:" or
// "Servings:" (a recipe without that line is stored with servings 1 and noted). Ingredient lines
// (columns 1-7 amount, 9-10 unit code, 8 and 11 blank, 12 on text) in one column, or two columns
// when a line goes on past column 41 after blanks in columns 40-41 (the right column starts at
// column 42); a line without that gap is one ingredient however long its text. Headings
// "-----...TEXT..." or "MMMMM...TEXT..." of 40 characters or more, blanks at the end
// counted (a text longer than a heading name holds is cut, and said). A line with blanks
// in columns 1-11 and "-" in column 12 continues the ingredient before it while the
// joined text fits the name and preparation fields; otherwise it is an ingredient line of
// its own, and so is the rest of any text the fields cannot hold (no text is cut). A "-"
// with nothing after it adds nothing. In a file this program wrote, a line with the code
// "x " may carry its unit words in the text (see recipe/mealmaster_columns.h). Then
// directions, with "[Note: ...]" taken into the note (up to the "]" that closes it:
// brackets inside the note pair up; when they do not before the recipe ends, the first
// "]" closes it); both keep a "~" of the text. A note longer than the record's goes on in
// the directions (see ImportSession::ContinueNoteInDirections). Escape at the two-column
// layout question refuses the recipe with all of its lines. Text lines holding only a
// preparation (";Onion salt") after the last ingredient join the preparation before them.
// The recipe ends at a line that starts (in column 1) with "-----" or "MMMMM" followed
// only by "-" and blanks; the header line of the next recipe ends it too and is left for
// the driver, and so does the end of the file.
// Some programs set a whole ingredient block one or two columns right: when every line
// of the block stands so, it is read at that offset.
#include <deque>
#include <string_view>

#include "platform/base/codepage.h"
#include "recipe/import/import_session.h"
#include "recipe/import/import_words.h"
#include "recipe/mealmaster_columns.h"
#include "recipe/recipe_text.h"

namespace recipe {

namespace {

constexpr const char* kUnrecognized = "Unrecognized Meal-Master file...";
constexpr const char* kNoCategory = "Invalid format - no category line";
constexpr const char* kEmptyInput = "Invalid format - input file empty";
constexpr const char* kTooManyHeld = "Too many ingredients...";
constexpr const char* kNoLayout = "No layout chosen for the dual ingredient columns";
constexpr const char* kUnitCodeText =
    "  X SM MD LG CN PK PN DR DS CT BN SL EA T  TS TB FL C  PT QT GA OZ LB ML CC CL DL L  "
    "MG CG DG G  KG WH **";
constexpr size_t kColumnWidth = 40;      // a one-column line ends by column 40
constexpr size_t kLeftColumn = 39;       // columns 1-39
constexpr size_t kRightColumnAt = 41;    // column 42
constexpr size_t kMaxHeld = 25;
// Other programs may set a whole ingredient block this many columns right.
constexpr size_t kMaxShift = 2;
constexpr const char* kDefaultServings = "1";
// Notes and directions keep a "~" of the text ("350~F", the "~~" before a nutrition line).
constexpr KeptText kKept = KeptText::kKeepTilde;

std::string Upper(std::string_view s) { return platform::AnsiUpperCase(s); }

std::string_view TrimRight(std::string_view s) {
  size_t end = s.size();
  while (end > 0 && static_cast<unsigned char>(s[end - 1]) <= ' ') --end;
  return s.substr(0, end);
}

std::string_view TrimView(std::string_view s) {
  s = TrimRight(s);
  size_t from = 0;
  while (from < s.size() && static_cast<unsigned char>(s[from]) <= ' ') ++from;
  return s.substr(from);
}

bool AllOf(std::string_view s, std::string_view allowed) {
  return s.find_first_not_of(allowed) == std::string_view::npos;
}

bool StartsMark(std::string_view line) {
  return line.starts_with("-----") || StartsNoCase(line, "MMMMM");
}

bool IsRecipeHeader(const std::string& line) {
  return StartsMark(line) && ContainsNoCase(line, "MEAL-MASTER");
}

bool IsEndLine(const std::string& line) {
  if (!StartsMark(line)) return false;
  return AllOf(TrimRight(std::string_view(line).substr(5)), "- ");
}

// The character at a 0-based column, a blank past the end.
char At(std::string_view l, size_t column) { return column < l.size() ? l[column] : ' '; }

bool BlankColumns(std::string_view l, size_t from, size_t count) {
  for (size_t i = from; i < from + count; ++i)
    if (static_cast<unsigned char>(At(l, i)) > ' ') return false;
  return true;
}

// Blanks in columns 1-11 and "-" in column 12.
bool IsContinuation(std::string_view l) { return At(l, 11) == '-' && BlankColumns(l, 0, 11); }

// A continuation with nothing after its "-".
bool IsEmptyContinuation(std::string_view l) {
  return IsContinuation(l) && BlankColumns(l, 12, l.size());
}

// Text past column 41 after blanks in columns 40-41: a second column.
bool HasSecondColumn(std::string_view l) {
  return l.size() > kRightColumnAt && BlankColumns(l, kLeftColumn, 2);
}

// Amount, unit code and the blank columns between them as an ingredient line has them,
// and text in columns 12-40.
// Characters of an amount in columns 1-7: ranges ("1-2"), decimals (".5") and the 1252
// fractions.
constexpr std::string_view kAmountCharacters = "0123456789./- \xBC\xBD\xBE";

bool HasIngredientColumns(std::string_view l) {
  if (l.substr(0, 7).find_first_not_of(kAmountCharacters) != std::string_view::npos) return false;
  const auto up = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
  const char code[2] = {up(At(l, 8)), up(At(l, 9))};
  if (std::string_view(kUnitCodeText).find(std::string_view(code, 2)) == std::string_view::npos)
    return false;
  return At(l, 7) == ' ' && At(l, 10) == ' ' && !BlankColumns(l, 11, 29);
}

enum class IngredientLayout { kNone, kOneColumn, kTwoColumns };

// How a line of the ingredient block (trimmed on the right) holds its ingredients. A
// line that runs past column 40 without the gap of a second column is one ingredient
// when its text starts in column 12 (indented prose starts further right).
IngredientLayout LayoutOf(std::string_view l) {
  if (!IsContinuation(l) && !HasIngredientColumns(l)) return IngredientLayout::kNone;
  if (HasSecondColumn(l)) return IngredientLayout::kTwoColumns;
  if (l.size() <= kColumnWidth || At(l, 11) != ' ') return IngredientLayout::kOneColumn;
  return IngredientLayout::kNone;
}

// A heading line of the ingredient block (an end line is none).
bool IsHeading(std::string_view l) {
  return IsMealMasterHeadingLine(l) && !IsEndLine(std::string(l));
}

// A line of an ingredient block read `shift` columns right of the format's columns.
bool IsBlockLineAt(std::string_view raw, size_t shift) {
  const std::string_view line = TrimRight(raw);
  if (shift >= line.size() || !BlankColumns(line, 0, shift)) return false;
  const std::string_view l = line.substr(shift);
  return LayoutOf(l) != IngredientLayout::kNone || IsHeading(raw.substr(shift));
}

// How many columns (0 to 2) right of the format's columns a line of an ingredient
// block stands; -1 when it is no ingredient or heading line at any of them.
int ShiftOf(std::string_view line) {
  for (size_t shift = 0; shift <= kMaxShift; ++shift)
    if (IsBlockLineAt(line, shift)) return int(shift);
  return -1;
}

// The shift of a line that can start a block: an ingredient or heading line (no
// continuation) one or two columns right; 0 for any other.
size_t StartShift(std::string_view line) {
  const int shift = ShiftOf(line);
  if (shift <= 0) return 0;
  const std::string_view l = TrimRight(line).substr(size_t(shift));
  return HasIngredientColumns(l) || IsHeading(line.substr(size_t(shift))) ? size_t(shift) : 0;
}

// A line that starts an ingredient block: an ingredient or heading line.
bool StartsIngredients(std::string_view line) {
  return LayoutOf(TrimRight(line)) != IngredientLayout::kNone || IsHeading(line);
}

class MealMasterReader {
 public:
  explicit MealMasterReader(ImportSession& s) : s_(s), r_(s.Recipe()), line_(s.Line()) {}

  void Read() {
    if (!ReadTitle() || !ReadCategories() || !ReadServings()) return;
    int empty = 0;
    if (!SkipEmpty(&empty)) return s_.GiveUp(kEmptyInput);
    // This program writes one empty line before the ingredients, two without them. Where
    // the Yield line is missing that count says nothing: the line itself decides.
    const bool noIngredients = noYield_ ? !StartsIngredients(Line()) : empty > 1;
    if (s_.MealMasterFromBrimvale && noIngredients) {
      Reuse();
    } else {
      FindShift();
      if (!ReadIngredients()) return;
    }
    ReadDirections();
  }

 private:
  // The next line (the current one again once after Reuse(), then the lines read ahead);
  // false at the end.
  bool Next() {
    if (reuse_) {
      reuse_ = false;
      return true;
    }
    if (!ahead_.empty()) {
      line_ = std::move(ahead_.front());
      ahead_.pop_front();
      return true;
    }
    const bool read = s_.NextLine();
    line_ = s_.Line();
    return read;
  }
  void Reuse() { reuse_ = true; }
  const std::string& Line() const { return line_; }
  // The current line of the ingredient block, from the block's offset on.
  std::string_view BlockLine() const {
    return std::string_view(line_).substr(std::min(shift_, line_.size()));
  }

  // An ingredient block that starts one or two columns right of the format's columns
  // is read at that offset when every line of it stands there; a block whose lines
  // stand unevenly is read as it stands. The lines read to find out are read again.
  void FindShift() {
    const size_t shift = StartShift(Line());
    if (shift == 0) return;
    std::vector<std::string> block{Line()};
    bool even = true;
    while (Next()) {
      block.push_back(Line());
      if (TrimText(Line()).empty()) continue;
      if (IsRecipeHeader(Line()) || IsEndLine(Line())) break;
      // A continuation there may look like a line without amount at the format's columns.
      if (IsBlockLineAt(Line(), shift)) continue;
      even = ShiftOf(Line()) < 0;  // the first line after the block
      break;
    }
    if (even) shift_ = shift;
    line_ = block.front();
    ahead_.assign(std::make_move_iterator(block.begin() + 1), std::make_move_iterator(block.end()));
  }

  // A header met where this recipe's lines should be: it is left for the driver.
  bool StopAtHeader() {
    if (!IsRecipeHeader(Line())) return false;
    s_.LeaveLine();
    return true;
  }

  bool ReadTitle() {
    for (;;) {
      if (!Next()) return s_.GiveUp(kUnrecognized), false;
      if (StopAtHeader()) return s_.GiveUp(kUnrecognized), false;
      if (!ContainsNoCase(Line(), "TITLE:")) continue;
      const size_t at = Upper(Line()).find("TITLE:");
      s_.PutField(r_.RecipeName, CapitalizeWords(TrimText(Line().substr(at + 6))), "Title");
      return true;
    }
  }

  bool ReadCategories() {
    if (!Next() || StopAtHeader()) return s_.GiveUp(kNoCategory), false;
    const size_t at = Upper(Line()).find("CATEGORIES:");
    if (at == std::string::npos) return s_.GiveUp(kNoCategory), false;
    std::string text = TrimText(Line().substr(at + 11));
    const size_t comma = text.find(',');
    if (comma != std::string::npos && s_.MealMasterFromBrimvale) {
      std::string third = TrimText(text.substr(comma + 1));
      third = third.substr(0, third.find(','));
      s_.PutField(r_.MainIng, CapitalizeWords(TrimText(third)), "Main ingredient");
      text = TrimText(text.substr(0, comma));
    } else {
      text = text.substr(0, text.find(','));
    }
    // A file this program wrote holds the whole category; others list single words.
    if (!s_.MealMasterFromBrimvale) text = text.substr(0, text.find(' '));
    s_.PutField(r_.Category, CapitalizeWords(TrimText(text)), "Category");
    return true;
  }

  bool ReadServings() {
    const bool cut = !Next();
    if (!cut && StopAtHeader()) {
      s_.SetRejectReason(kEmptyInput);
      s_.FinishRecipe(true);
      return false;
    }
    const std::string up = Upper(Line());
    size_t at = up.find("YIELD:"), skip = 6;
    if (at == std::string::npos) at = up.find("SERVINGS:"), skip = 9;
    if (at == std::string::npos) {
      noYield_ = true;
      r_.Servings = kDefaultServings;
      s_.NoteRecipe("No Yield or Servings line; stored with servings " +
                    std::string(kDefaultServings) + ": " + r_.RecipeName.str());
      if (cut) return Finish(), false;
      Reuse();
      return true;
    }
    std::string text = TrimText(Line().substr(at + skip));
    text = text.substr(0, text.find(','));
    text = text.substr(0, text.find(' '));
    s_.PutField(r_.Servings, CapitalizeWords(text), "Servings");
    return true;
  }

  // Reads up to the next line that is not empty (counting the empty ones in `skipped`);
  // false at the end.
  bool SkipEmpty(int* skipped = nullptr) {
    for (;;) {
      if (!Next()) return false;
      if (!TrimText(Line()).empty()) return true;
      if (skipped) ++*skipped;
    }
  }

  // Ingredient and heading lines; false when the recipe ended in them.
  bool ReadIngredients() {
    for (;;) {
      const std::string line(TrimRight(BlockLine()));
      if (StopAtHeader()) return Finish(), false;
      // A lone "-" before any ingredient is text, not a continuation.
      const IngredientLayout layout = IsEmptyContinuation(line) && s_.IngredientCount() == 0
                                          ? IngredientLayout::kNone
                                          : LayoutOf(line);
      if (layout == IngredientLayout::kOneColumn) {
        Parse(line);
      } else if (layout == IngredientLayout::kTwoColumns) {
        if (!TwoColumns(line)) return false;
      } else if (IsHeading(BlockLine())) {
        ParseHeld();
        Heading(line);
      } else {
        Reuse();
        return true;
      }
      // In a file this program wrote the empty line after the ingredients ends them.
      if (s_.MealMasterFromBrimvale) {
        if (!Next()) return Finish(), false;
        if (TrimText(Line()).empty()) return true;
      } else if (!SkipEmpty()) {
        return Finish(), false;
      }
    }
  }

  // A heading's text, centred in the name: one longer than the name holds that way is
  // cut, and said.
  void Heading(const std::string& line) {
    last_ = 0;
    if (s_.IngredientCount() >= storage::kMaxIngredientLines) return s_.TooManyIngredients();
    const std::string name = MealMasterHeadingName(line, s_.MealMasterFromBrimvale);
    s_.AddIngredient("", name, "");
    const std::string text = MealMasterHeadingText(line);
    if (name.size() > kIngredientFieldWidth || name.find(text) == std::string::npos)
      s_.NoteRecipe("Heading longer than an ingredient line holds, cut: \"" + text + "\" (" +
                    r_.RecipeName.str() + ")");
  }

  bool TwoColumns(const std::string& line) {
    const int layout = s_.ColumnLayout();
    if (layout == 0) return RejectWhole(kNoLayout), false;
    const std::string left(TrimRight(std::string_view(line).substr(0, kLeftColumn)));
    const std::string right(TrimRight(std::string_view(line).substr(kRightColumnAt)));
    Parse(left);
    if (right.empty()) return true;
    if (layout == 1) {
      Parse(right);
    } else if (held_.size() < kMaxHeld) {
      held_.push_back(right);
    } else {
      s_.SetRejectReason(kTooManyHeld);
    }
    return true;
  }

  void ParseHeld() {
    for (const std::string& h : held_) Parse(h);
    held_.clear();
  }

  void Parse(const std::string& column) {
    const std::string_view l(column);
    const std::string text = TrimText(l.size() > 11 ? l.substr(11) : std::string_view());
    if (IsContinuation(l) && (last_ > 0 || IsEmptyContinuation(l)))
      return Continue(TrimText(std::string_view(text).substr(1)));
    std::string qty = TrimText(l.substr(0, std::min<size_t>(10, l.size())));
    // A code one column to the right (" c") is read as written in its place ("c ").
    const bool shifted = At(l, 8) == ' ' && At(l, 9) != ' ';
    const char c0 = shifted ? At(l, 9) : At(l, 8), c1 = shifted ? ' ' : At(l, 9);
    const std::string code{c0, c1};
    std::string_view word;
    if (MealMasterCodeWord(code, word))
      qty = TrimText(l.substr(0, std::min<size_t>(8, l.size()))) + std::string(word);
    unitInText_ = s_.MealMasterFromBrimvale && code == kMealMasterUnitInText;
    AddLines(qty, text);
  }

  // A continuation joins the line before while its fields hold the joined text; else it
  // starts a line of its own.
  void Continue(const std::string& more) {
    if (more.empty()) return;
    const std::string joined = lastText_ + " " + more;
    if (const IngredientFields f = FieldsOf(lastQty_, joined); f.Fit()) {
      lastText_ = joined;
      return Store(last_, f);
    }
    unitInText_ = false;
    AddLines("", more);
  }

  // New ingredient lines for one text: what the name and preparation fields of a line
  // cannot hold goes on in the next line, without quantity.
  void AddLines(const std::string& qty, const std::string& text) {
    const int before = s_.IngredientCount();
    const std::string held = s_.AddIngredientText(
        qty, text, [this](const std::string& q, const std::string& t, bool first) {
          if (!first) unitInText_ = false;
          return FieldsOf(q, t);
        });
    if (s_.IngredientCount() == before) return;
    last_ = s_.IngredientCount();
    lastQty_ = last_ - before == 1 ? qty : "";
    lastText_ = held;
  }

  // The fields a line's text (all of its continuations joined) gives: the unit words of a
  // line written with its unit in the text go back into the quantity; the text splits
  // at its first ";", else its first ",", into name and preparation.
  IngredientFields FieldsOf(const std::string& qty, const std::string& raw) {
    std::string unit, rest;
    if (unitInText_ && SplitUnitInText(TrimView(raw), unit, rest))
      return NameAndPreparation(TrimText(qty + " " + unit), rest);
    return NameAndPreparation(qty, raw);
  }

  IngredientFields NameAndPreparation(const std::string& qty, const std::string& raw) {
    std::string_view t = TrimView(raw), prep;
    size_t at = t.find(';');
    if (at == std::string_view::npos) at = t.find(',');
    const bool split = at != std::string_view::npos;
    if (split) {
      prep = TrimView(t.substr(at + 1));
      t = t.substr(0, at);
    }
    // A file this program wrote holds names and preparations as they were kept.
    const bool asWritten = s_.MealMasterFromBrimvale;
    IngredientFields f{qty, std::string(TrimView(t)), std::string(prep)};
    if (!asWritten) f.Name = WrapAlternative(f.Name);
    if (!split && !asWritten)
      SplitPreparationWord(f.Name, f.Preparation, s_.Host().PreparationWords());
    return f;
  }

  void Store(int line, const IngredientFields& f) {
    s_.ReplaceIngredient(line, f.Quantity, f.Name, f.Preparation);
  }

  void ReadDirections() {
    bool started = false, inNote = false;
    for (;;) {
      if (!Next()) return Finish();
      const std::string& raw = Line();
      if (IsEndLine(raw)) return Finish();
      if (StopAtHeader()) return Finish();
      ParseHeld();
      std::string_view line(raw);
      for (int i = 0; i < 2 && line.starts_with(' '); ++i) line.remove_prefix(1);
      if (inNote) {
        inNote = !TakeNote(line, false);
      } else if (StartsNoCase(line, "[NOTE:")) {
        const std::string_view text = line.substr(std::min<size_t>(7, line.size()));
        notePaired_ = NotePairsUp(text);
        inNote = !TakeNote(text, true);
      } else if (started || !TrimView(line).empty()) {
        started = true;
        s_.AppendDirectionsLine(line, kKept);
      }
    }
  }

  // Where the note closes in `text`: the position of its closing "]", or npos; `depth`
  // counts the brackets open. Paired, brackets inside the note pair up, and in a file
  // this program wrote (where the note ends at the line it closes) a "]" closes only at
  // the end of a line. Unpaired, the first "]" closes (in a file this program wrote: the
  // first "]" that ends a line).
  size_t NoteCloseIn(std::string_view text, int& depth, bool paired) const {
    const bool asWritten = s_.MealMasterFromBrimvale;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '[') ++depth;
      if (text[i] != ']') continue;
      --depth;
      const bool pairedUp = !paired || (asWritten ? depth <= 0 : depth == 0);
      if (pairedUp && (!asWritten || TrimView(text.substr(i + 1)).empty())) return i;
    }
    return std::string_view::npos;
  }

  // Whether the brackets of a note opening with `text` pair up before the recipe ends;
  // the lines looked at are read again. A note with an unmatched "[" would otherwise
  // take in the directions.
  bool NotePairsUp(std::string_view text) {
    int depth = 1;
    if (NoteCloseIn(text, depth, true) != std::string_view::npos) return true;
    for (size_t i = 0;; ++i) {
      if (i == ahead_.size()) {
        if (!s_.NextLine()) return false;
        ahead_.push_back(s_.Line());
      }
      const std::string& l = ahead_[i];
      if (IsEndLine(l) || IsRecipeHeader(l)) return false;
      if (NoteCloseIn(l, depth, true) != std::string_view::npos) return true;
    }
  }

  // Note text up to the "]" that closes it; the rest of that line goes to the
  // directions. True when the note closed on this line.
  bool TakeNote(std::string_view text, bool opening) {
    if (opening) noteDepth_ = 1;
    const size_t close = NoteCloseIn(text, noteDepth_, notePaired_);
    if (close == std::string_view::npos) {
      s_.AppendNote(text, kKept);
      s_.AppendNote(" ");
      return false;
    }
    s_.AppendNote(text.substr(0, close), kKept);
    const std::string rest = TrimText(text.substr(close + 1));
    if (!rest.empty()) s_.AppendDirectionsLine(rest, kKept);
    return true;
  }

  // Refuses the recipe with all of its lines, up to the line that ends it.
  void RejectWhole(const char* reason) {
    s_.SetRejectReason(reason);
    while (Next() && !IsEndLine(Line()) && !StopAtHeader()) {
    }
    s_.FinishRecipe(true);
  }

  // The end line, the next recipe's header or the end of the file ends the recipe.
  void Finish() {
    ParseHeld();
    s_.KeepTrailingPreparations("; ");
    s_.FinishRecipe(true);
  }

  ImportSession& s_;
  storage::TRecipeRec& r_;
  std::string line_;
  std::deque<std::string> ahead_;  // lines read ahead, to be read again
  bool reuse_ = false;
  bool noYield_ = false;           // the recipe has no Yield or Servings line
  size_t shift_ = 0;               // columns the ingredient block stands right
  std::vector<std::string> held_;  // right-column entries read down then across
  int last_ = 0;                   // the last ingredient line, for continuations
  std::string lastQty_, lastText_;
  bool unitInText_ = false;  // the last line's text starts with its unit words
  int noteDepth_ = 0;        // brackets open in the note
  bool notePaired_ = true;   // the note's brackets pair up (see NoteCloseIn)
};

}  // namespace

void ImportMealMaster(ImportSession& s) { MealMasterReader(s).Read(); }

}  // namespace recipe
