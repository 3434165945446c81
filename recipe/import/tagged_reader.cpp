// Reading one recipe of "@@@@@" tagged text:
//
//   @@@@@ <name>                  the name follows the marker (anywhere in the line;
//                                 without text after it, the text before it); when the marker line
//                                 names an exporter instead ("@@@@@ Exported by ..."),
//                                 the name is the next non-blank line and the line after
//                                 it the categories (the first one is kept)
//   S:<servings> C:<category> M:<third key> N:<note text>     header, up to a blank line
//   Makes <n> <what>              optional, the servings (and the yield)
//   ingredient lines ("2 cups walnuts, chopped"), up to a blank line
//   directions, up to a line holding "_____" or "-----", or the next "@@@@@" line
//   (which is left for the driver), or the end of the file
//
// A name longer than 40 characters is broken after its last blank, ",", "-", ":" or ";"
// within them (hard at 40 when there is none), the rest continuing on the next line.
// Each "N:" line goes on in the note after a blank; other header lines go into the note
// as they stand. A header text longer than its field is kept as far as it fits and
// noted (REJECTED.TXT).
#include "platform/base/codepage.h"
#include "recipe/import/import_session.h"
#include "recipe/import/import_words.h"
#include "recipe/recipe_text.h"

namespace recipe {

namespace {

constexpr const char* kMarker = "@@@@@";
constexpr const char* kInvalid = "Invalid text file format (see help file)";
constexpr const char* kNoDirections = "No preparations text";
constexpr const char* kNoIngredients = "No Ingredients Found (bad format?)";

std::string Upper(std::string_view s) { return platform::AnsiUpperCase(s); }

bool HasMarker(std::string_view line) { return line.find(kMarker) != std::string_view::npos; }

// The text after the marker, or before it when nothing follows it.
std::string NameOfMarkerLine(std::string_view line) {
  const size_t at = line.find(kMarker);
  const std::string after = TrimText(line.substr(at + std::string_view(kMarker).size()));
  return after.empty() ? TrimText(line.substr(0, at)) : after;
}

class TaggedReader {
 public:
  explicit TaggedReader(ImportSession& s) : s_(s), r_(s.Recipe()) {}

  void Read() {
    while (!HasMarker(Line()))
      if (!s_.NextLine()) return;
    std::string name = NameOfMarkerLine(Line());
    if (name.empty() || Upper(name).find("EXPORTED") != std::string::npos) {
      if (!SkipBlank() || AtMarker()) return s_.GiveUp(kInvalid);
      name = TrimText(Line());
      if (!SkipBlank() || AtMarker()) return s_.GiveUp(kInvalid);
      s_.PutField(r_.Category, TrimText(Line().substr(0, Line().find(','))), "Category");
    }
    s_.PutField(r_.RecipeName, name, "Recipe name");
    for (;;) {  // header lines
      if (!s_.NextLine()) return Finish(kInvalid);
      if (TrimText(Line()).empty()) break;
      if (HasMarker(Line())) {
        s_.LeaveLine();
        return Finish(kInvalid);
      }
      HeaderLine(Line());
    }
    if (!SkipBlank()) return Finish(kInvalid);
    if (Upper(Line()).find("MAKES") != std::string::npos) {
      // "Makes 24 cookies": the servings, and what they are as the yield.
      const std::string rest = Line().size() > 6 ? Line().substr(6) : "";
      const size_t blank = rest.find(' ');
      s_.PutField(r_.Servings, TrimText(rest.substr(0, blank)), "Servings");
      if (const std::string what = TrimText(blank == std::string::npos ? "" : rest.substr(blank)); !what.empty())
        s_.PutField(r_.Yield, what, "Yield");
      if (!SkipBlank()) return Finish(kInvalid);
    }
    if (!Ingredients()) return Finish(kNoDirections);
    if (!SkipBlank()) return Finish(kNoDirections);
    Directions();
  }

 private:
  const std::string& Line() const { return s_.Line(); }

  // The next recipe's marker line, left for the driver.
  bool AtMarker() {
    if (!HasMarker(Line())) return false;
    s_.LeaveLine();
    return true;
  }

  bool SkipBlank() {
    do {
      if (!s_.NextLine()) return false;
    } while (TrimText(Line()).empty());
    return true;
  }

  void HeaderLine(const std::string& l) {
    const std::string v = TrimText(l.size() > 2 ? l.substr(2) : "");
    if (l.starts_with("S:")) s_.PutField(r_.Servings, v, "Servings");
    else if (l.starts_with("C:")) s_.PutField(r_.Category, v, "Category");
    else if (l.starts_with("M:")) s_.PutField(r_.MainIng, v, "Third key");
    else if (l.starts_with("N:")) s_.AppendNote((s_.Note().empty() || v.empty() ? "" : " ") + v);
    else s_.KeepInNote(l);
  }

  // Ingredient lines up to a blank line; false at the end of the file.
  bool Ingredients() {
    for (;;) {
      if (HasMarker(Line())) {
        s_.LeaveLine();
        return false;
      }
      FreeIngredient f = ParseTaggedIngredient(Line());
      s_.AddFreeIngredient(f);
      if (!s_.NextLine()) return false;
      if (TrimText(Line()).empty()) return true;
    }
  }

  void Directions() {
    for (;;) {
      const std::string& l = Line();
      if (HasMarker(l)) {
        s_.LeaveLine();
        break;
      }
      if (l.find("_____") != std::string::npos || l.find("-----") != std::string::npos) break;
      s_.AppendDirectionsLine(l);
      if (!s_.NextLine()) break;
    }
    Finish("");
  }

  void Finish(const std::string& reason) {
    if (!reason.empty()) s_.SetRejectReason(reason);
    if (s_.IngredientCount() == 0) s_.SetRejectReason(kNoIngredients);
    s_.FinishRecipe(false);
  }

  ImportSession& s_;
  storage::TRecipeRec& r_;
};

}  // namespace

void ImportTaggedText(ImportSession& s) { TaggedReader(s).Read(); }

}  // namespace recipe
