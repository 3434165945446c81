// Every recipe file of the shared data: imported, exported to Meal-Master and to the own
// file, and imported again, gives back the same recipes: name, category, servings and
// each ingredient line's amount, unit, name and preparation; the directions up to line
// wrapping. A unit may come back in Meal-Master's own spelling ("Cups" as "Cup").
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "recipe/export/recipe_export.h"
#include "recipe/recipe_text.h"
#include "tests/recipe/import/import_test_support.h"

namespace recipe::testing {
namespace {

using storage::TRecipeRec;

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

// One name for every spelling of a unit that has a Meal-Master code.
std::string UnitName(const std::string& unit) {
  static const std::map<std::string, std::string> same = {
      {"CUPS", "CUP"},        {"C", "CUP"},          {"TEASPOON", "TSP"},   {"TEASPOONS", "TSP"},
      {"TSPS", "TSP"},        {"TABLESPOON", "TBL"}, {"TABLESPOONS", "TBL"}, {"TBSP", "TBL"},
      {"TBS", "TBL"},         {"TBLS", "TBL"},       {"OUNCE", "OZ"},       {"OUNCES", "OZ"},
      {"POUND", "LB"},        {"POUNDS", "LB"},      {"LBS", "LB"},         {"DASHES", "DASH"},
      {"PINCHES", "PINCH"},   {"CANS", "CAN"},       {"SLICES", "SLICE"},   {"QUART", "QT"},
      {"QUARTS", "QT"},       {"PINTS", "PINT"},     {"GALLON", "GAL"},     {"DROP", "DROPS"},
      {"PACKAGE", "PKG"},     {"GRAMS", "GR"},       {"GRAM", "GR"},        {"G", "GR"},
      {"LITERS", "LITER"},    {"L", "LITER"},        {"FLUID OUNCES", "FL"}, {"FLUID OUNCE", "FL"},
      {"FL OZ", "FL"}};
  std::string u;
  for (char c : Upper(unit))
    if (c != '.') u += c;
  const auto it = same.find(u);
  return it == same.end() ? u : it->second;
}

// "amount|unit" of a quantity text.
std::string QuantityKey(const std::string& quantity) {
  const std::string q = TrimText(quantity);
  size_t end = 0;
  while (end < q.size() && std::string_view("0123456789./- ").find(q[end]) != std::string_view::npos)
    ++end;
  return TrimText(q.substr(0, end)) + "|" + UnitName(TrimText(q.substr(end)));
}

// The differences between two recipes, one per line ("" when none).
std::string Differences(const TRecipeRec& a, const TRecipeRec& b) {
  std::string d;
  const auto field = [&](const char* what, const std::string& x, const std::string& y) {
    if (x != y) d += std::string(what) + ": '" + x + "' became '" + y + "'\n";
  };
  field("name", a.RecipeName.str(), b.RecipeName.str());
  field("category", a.Category.str(), b.Category.str());
  field("servings", a.Servings.str(), b.Servings.str());
  const int lines = std::max(storage::CountIngredientLines(a), storage::CountIngredientLines(b));
  for (int i = 0; i < lines; ++i) {
    const std::string n = "line " + std::to_string(i + 1);
    field((n + " quantity").c_str(), QuantityKey(a.OrigQty[i].str()), QuantityKey(b.OrigQty[i].str()));
    field((n + " name").c_str(), a.IngName[i].str(), b.IngName[i].str());
    field((n + " preparation").c_str(), a.Preparation[i].str(), b.Preparation[i].str());
  }
  field("directions", Words(DirectionsOf(a)), Words(DirectionsOf(b)));
  return d;
}

class RoundTrip : public ImportTest {
 protected:
  // The recipes of `book` written by `exportOne`, imported into a new cookbook.
  template <typename Export>
  std::vector<TRecipeRec> Again(const std::vector<TRecipeRec>& book, const std::string& name,
                                Export exportOne) {
    RecipeExportFile out;
    EXPECT_TRUE(out.Open(Data(name + ".TXT"), false));
    for (const auto& r : book) (out.*exportOne)(r);
    EXPECT_TRUE(out.Close());
    FreshCookbook(name + ".RWZ");
    const ImportSummary s = ImportFile(Data(name + ".TXT"));
    EXPECT_EQ(s.Rejected + s.Unknown, 0) << name << "\n" << Rejected();
    return Stored();
  }

  int files_ = 0;
};

TEST_F(RoundTrip, EverySharedRecipeComesBackFromBothFormats) {
  const std::string root = SharedData("recipes");
  if (root.empty()) GTEST_SKIP() << "no shared data";
  std::vector<std::filesystem::path> files;
  for (const char* folder : {"mealmaster", "mastercook", "tagged-at"})
    for (const auto& e : std::filesystem::directory_iterator(root + "/" + folder))
      if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 60u);
  int recipes = 0, changed = 0;
  for (const auto& path : files) {
    const std::string tag = "R" + std::to_string(files_++);
    FreshCookbook(tag + ".RWZ");
    ImportFile(path.string());
    const std::vector<TRecipeRec> book = Stored();
    recipes += int(book.size());
    for (const auto& [format, exportOne] :
         {std::pair{"MM", &RecipeExportFile::ExportMealMaster},
          std::pair{"OWN", &RecipeExportFile::ExportOwnFile}}) {
      const std::vector<TRecipeRec> back = Again(book, tag + format, exportOne);
      ASSERT_EQ(back.size(), book.size()) << path << " " << format;
      for (size_t i = 0; i < book.size(); ++i) {
        const std::string d = Differences(book[i], back[i]);
        changed += !d.empty();
        EXPECT_EQ(d, "") << path.filename() << " " << format << " " << book[i].RecipeName.str();
      }
    }
  }
  EXPECT_GT(recipes, 250);
  EXPECT_EQ(changed, 0);
}

}  // namespace
}  // namespace recipe::testing
