// Reading one recipe of MicroCook text, after its "MicroCook" line. Labels are compared
// as written; values start at character 14:
//
//   Recipe Name: <name>            starts the recipe
//   Servings   : <n>               characters 14-16
//   Category   : <category>[, ...] up to the first ","
//   Ingredients:                   free-form lines follow ("2 1/2 c. flour")
//   Preparation:                   ends the ingredients; the directions follow
//   Recipe End                     ends the recipe
//
// Blank ingredient lines are skipped. The end of the file ends a recipe as "Recipe End"
// does. One with no ingredients and one with more than 50 are rejected with their lines.
// Other lines of the header, and lines of the ingredient block that hold
// "Preparation:" after their start, go into the recipe's note; a text longer than its
// field is kept as far as it fits and noted (REJECTED.TXT).
#include "recipe/import/import_session.h"
#include "recipe/import/import_words.h"
#include "recipe/recipe_text.h"

namespace recipe {

namespace {

constexpr const char* kNoNameLine = "Invalid MicroCook format, no \"Recipe Name:\" line";
constexpr const char* kNoIngredients = "No ingredients";
constexpr size_t kValueAt = 13;  // character 14

std::string Value(const std::string& line) {
  return line.size() > kValueAt ? line.substr(kValueAt) : "";
}

class MicroCookReader {
 public:
  explicit MicroCookReader(ImportSession& s) : s_(s), r_(s.Recipe()) {}

  void Read() {
    std::vector<std::string> before;
    for (;;) {
      if (!s_.NextLine()) return s_.GiveUp(kNoNameLine);
      if (Line().find("Recipe Name:") != std::string::npos) break;
      if (!TrimText(Line()).empty()) before.push_back(Line());
    }
    HeaderLine(Line());
    for (const std::string& l : before) s_.KeepInNote(l);
    enum { Header, Ingredients, Preparation } part = Header;
    bool started = false;
    while (s_.NextLine()) {
      const std::string& l = Line();
      if (l.find("Recipe End") != std::string::npos) return Finish();
      if (part == Preparation) {
        if (!started && TrimText(l).empty()) continue;
        started = true;
        s_.AppendDirectionsLine(l);
      } else if (l.starts_with("Preparation:")) {
        part = Preparation;
        if (const std::string rest = TrimText(l.substr(12)); !rest.empty()) {
          started = true;
          s_.AppendDirectionsLine(rest);
        }
      } else if (part == Ingredients) {
        if (TrimText(l).empty()) continue;
        if (l.find("Preparation:") != std::string::npos) {
          s_.KeepInNote(l);
          continue;
        }
        s_.AddFreeIngredient(ParseMicroCookIngredient(l));
      } else if (l.find("Ingredients:") != std::string::npos) {
        part = Ingredients;
      } else {
        HeaderLine(l);
      }
    }
    Finish();
  }

 private:
  const std::string& Line() const { return s_.Line(); }

  void HeaderLine(const std::string& l) {
    if (l.find("Recipe Name:") != std::string::npos) {
      s_.PutField(r_.RecipeName, TrimText(Value(l)), "Recipe name");
    } else if (l.find("Servings") != std::string::npos) {
      s_.PutField(r_.Servings, TrimText(Value(l)), "Servings");
    } else if (l.find("Category") != std::string::npos) {
      const std::string v = Value(l);
      s_.PutField(r_.Category, TrimText(v.substr(0, v.find(','))), "Category");
    } else if (!TrimText(l).empty()) {
      s_.KeepInNote(l);
    }
  }

  void Finish() {
    if (s_.IngredientCount() == 0) s_.SetRejectReason(kNoIngredients);
    s_.FinishRecipe(false);
  }

  ImportSession& s_;
  storage::TRecipeRec& r_;
};

}  // namespace

void ImportMicroCook(ImportSession& s) { MicroCookReader(s).Read(); }

}  // namespace recipe
