// Reading one recipe of the program's own letter-tagged file (the layout is described
// with its writer, recipe/export/own_writer.h).
//
// A recipe starts at a header line or at an "A" line; any other line where no recipe is
// open is an unknown line. The recipe ends at its "Z" line; a header line met before
// that ends it too and is left for the next recipe, and so does the end of the file; a
// field's line is never a header, whatever its text quotes. A recipe with more than 50 ingredient lines is rejected with its lines. F lines are
// joined with one blank between them. A "~" that starts or ends a J line's text marks a
// line break (this program writes it first, others last); the text keeps every other
// character, "~" too (in F lines as well).
// A servings value with words after its number keeps the number (the words are said).
// The older form (header without "V5.") holds name and preparation together in "I".
// Lines holding only a preparation after the last ingredient join the preparation
// before them (after "; "), as in Meal-Master text.
#include "platform/base/codepage.h"
#include "recipe/import/import_session.h"
#include "recipe/recipe_text.h"

namespace recipe {

namespace {

// The tags of the lines the reader takes into the record.
constexpr const char* kFieldTags = "ABCDEFHIJKLMNOP";

std::string TrimRight(std::string s) {
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
  return s;
}

bool IsOwnHeader(const std::string& line) {
  const std::string up = platform::AnsiUpperCase(line);
  return up.find("*****BRIMVALE") != std::string::npos ||
         up.find("*****MARROWBRIDGE") != std::string::npos ||
         up.find("RECIPE MANAGEMENT SYSTEM") != std::string::npos;
}

// A line of one of the recipe's fields: what it holds is text, even a header's marker.
bool IsFieldLine(const std::string& line) {
  return !line.empty() && std::string_view(kFieldTags).find(line[0]) != std::string_view::npos;
}

class OwnReader {
 public:
  explicit OwnReader(ImportSession& s) : s_(s), r_(s.Recipe()) {}

  void Read() {
    const bool header = IsOwnHeader(s_.Line());
    if (!header && !s_.Line().starts_with('A')) {
      s_.UnknownLine();
      return;
    }
    if (!header) Interpret(s_.Line());
    for (;;) {
      if (!s_.NextLine()) return End();
      const std::string& line = s_.Line();
      if (line.starts_with('Z')) return End();
      if (!IsFieldLine(line) && IsOwnHeader(line)) {
        s_.LeaveLine();
        return End();
      }
      Interpret(line);
    }
  }

 private:
  void End() {
    if (!fields_) return;
    s_.SetIngredientCount(std::max(h_, n_) - 1);
    s_.KeepTrailingPreparations("; ");
    s_.FinishRecipe(false);
  }

  // The ingredient line (1-based) for an H, I, K or L value; 0 past the 50 lines.
  int Slot(int line) {
    if (line <= storage::kMaxIngredientLines) return std::max(line, 1);
    s_.TooManyIngredients();
    return 0;
  }

  void Interpret(const std::string& line) {
    if (line.empty()) return;
    const std::string v = line.substr(1);
    ++fields_;
    switch (line[0]) {
      case 'A': s_.PutField(r_.RecipeName, v, "Title"); break;
      case 'B': s_.PutField(r_.Category, CapitalizeWords(v), "Category"); break;
      case 'C': s_.PutField(r_.MainIng, CapitalizeWords(v), "Main ingredient"); break;
      case 'D': Servings(r_.Servings, v, "Servings"); break;
      case 'E': Servings(r_.ReCalc, v, "Servings to recalculate for"); break;
      case 'M': r_.Yield = v; break;
      case 'N': r_.BmpFile = v; break;
      case 'O': r_.WavFile = v; break;
      case 'P': r_.PrepTime = v; break;
      case 'F':
        if (notes_++ > 0) s_.AppendNote(" ");
        s_.AppendNote(v, KeptText::kKeepTilde);
        break;
      case 'H':
        if (int k = Slot(h_++)) s_.PutField(r_.OrigQty[size_t(k - 1)], v, "Quantity");
        break;
      case 'I':
        if (int k = Slot(n_++)) s_.PutField(r_.IngName[size_t(k - 1)], v, "Ingredient");
        break;
      case 'K':
        if (int k = Slot(h_ - 1)) s_.PutField(r_.Preparation[size_t(k - 1)], v, "Preparation");
        break;
      case 'L':
        if (int k = Slot(h_ - 1)) r_.NutriLink[size_t(k - 1)] = v;
        break;
      case 'J': Directions(line); break;
      default: --fields_; break;
    }
  }

  // A number of servings followed by words ("1 loaf", "4 servings") keeps the number;
  // the words are said. Any other value is cut to the field, and said when it is.
  void Servings(storage::ShortString<3>& field, const std::string& v, const std::string& what) {
    const std::string value = TrimText(v);
    const size_t blank = value.find(' ');
    if (blank == std::string::npos || blank > field.kCapacity) return s_.PutField(field, v, what);
    field = value.substr(0, blank);
    s_.NoteRecipe(what + " \"" + value + "\" stored as " + field.str());
  }

  void Directions(const std::string& line) {
    std::string text = TrimRight(line.substr(1));
    const size_t mark = BreakMark(text);
    if (mark != std::string::npos) text = TrimRight(text.erase(mark, 1));
    s_.AppendDirectionsText(text, KeptText::kKeepTilde);
    s_.AppendDirections(mark != std::string::npos ? "\r\n" : " ");
  }

  // Where the line break mark stands in a J line's text: first (this program writes a
  // paragraph holding "~" as one line that starts with its mark), else last (the end
  // mark other programs write, "Bake ~20 minutes.~"); npos when neither, and every "~"
  // is text.
  static size_t BreakMark(const std::string& text) {
    if (text.starts_with('~')) return 0;
    if (text.ends_with('~')) return text.size() - 1;
    return std::string::npos;
  }

  ImportSession& s_;
  storage::TRecipeRec& r_;
  int h_ = 1, n_ = 1;
  int fields_ = 0;
  int notes_ = 0;  // F lines read
};

}  // namespace

void ImportOwnFile(ImportSession& s) { OwnReader(s).Read(); }

}  // namespace recipe
