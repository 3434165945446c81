// Meal-Master writing: unit codes, continuation lines, headings, the directions, and the
// round trip cookbook -> Meal-Master -> new cookbook.
#include <gtest/gtest.h>

#include "recipe/export/mealmaster_writer.h"
#include "recipe/export/recipe_export.h"
#include "recipe/recipe_text.h"
#include "storage/cookbook/cookbook_keys.h"
#include "tests/recipe/import/import_test_support.h"

namespace recipe::testing {
namespace {

using storage::TRecipeRec;

TEST(RecipeText, SplitterAndWordCapitals) {
  // The quantity keeps its trailing blank, and a leading word such as "about" goes to Prefix
  // rather than Qty.
  IngredientParts p = SplitIngredientText("1 1/2 cups", "onion, chopped");
  EXPECT_EQ(p.Qty, "1 1/2 ");
  EXPECT_EQ(p.Unit, "cups");
  EXPECT_EQ(p.Name, "onion");
  EXPECT_EQ(p.Prep, "chopped");
  p = SplitIngredientText("about 2 tbsp", "salt");
  EXPECT_EQ(p.Prefix, "about ");
  EXPECT_EQ(p.Qty, "2 ");
  EXPECT_EQ(p.Unit, "tbsp");
  EXPECT_EQ(p.Name, "salt");
  EXPECT_EQ(p.Prep, "");
  // A lone unit word with no number is still taken as the unit.
  EXPECT_EQ(SplitIngredientText("pinch", "x").Unit, "pinch");
  // Letters after "-", "(" and "/" are capitalised too. A blanks-only text stays as it is, and the
  // 1252 byte for a capital E with grave is lowered to the small one.
  EXPECT_EQ(CapitalizeWords("MIXED-up (hot) dish/SAUCE"), "Mixed-Up (Hot) Dish/Sauce");
  EXPECT_EQ(CapitalizeWords("  "), "  ");
  EXPECT_EQ(CapitalizeWords("cr\xC8ME"), "Cr\xE8me");
}

// A code only where it reads back as the same unit; everything else keeps its words.
TEST(MealMasterWriter, UnitCodesOnlyForTheSameUnit) {
  // Codes are two characters, blank-padded. "" means no code, as for "C." and "T", whose codes
  // would read back as different units.
  const struct {
    const char* word;
    const char* code;
  } table[] = {{"Cup", "c "},        {"cups", "c "},    {"Tbsp.", "T "},   {"teaspoons", "t "},
               {"KILOGRAM", "kg"},   {"Liter", "l "},   {"grams", "g "},   {"Oz", "oz"},
               {"Fluid Ounces", "fl"}, {"fl. oz.", "fl"}, {"small", "sm"}, {"Can", "cn"},
               {"Clove", ""},        {"C.", ""},        {"T", ""},         {"Oz Can", ""},
               {"dozen", ""},        {"sprigs", ""},    {"Each", ""},      {"frozen", ""}};
  for (const auto& t : table) EXPECT_EQ(MealMasterUnitCode(t.word), t.code) << t.word;
}

TEST(MealMasterWriter, IngredientLinesKeepAmountsUnitsAndText) {
  // Each expected line puts the amount right-aligned in 7 columns, a blank, the 2-column unit code
  // and a blank, so the text starts in column 12. A unit with no code is written as "x" with its
  // words in parentheses before the name, and so is an amount that is not a plain number.
  const struct {
    std::string qty, name, prep;
    std::vector<std::string> lines;
  } table[] = {
      {"1 1/2 Cup", "flour", "sifted", {"  1 1/2 c  flour,sifted"}},
      {"1-2 Tbl", "Margarine", "", {"    1-2 T  Margarine"}},
      {"8-10", "slices French bread", "", {"   8-10    slices French bread"}},
      {"8 Fluid Ounces", "milk", "", {"      8 fl milk"}},
      {"2 Clove", "garlic", "", {"      2 x  (Clove) garlic"}},
      {"3/4 C.", "sugar", "", {"    3/4 x  (C.) sugar"}},
      {"2 20 Oz Can", "tomatoes", "", {"   2 20 x  (Oz Can) tomatoes"}},
      {"about 2 Tbl", "oil", "", {"        x  (about 2 Tbl) oil"}},
      {"1 1/2-2 1/2 Cup", "water", "", {"        x  (1 1/2-2 1/2 Cup) water"}},
      {"1 (16 Oz", "beans", "", {"      1    (16 Oz beans"}},
      {"", "Salt, kosher", "", {"           Salt, kosher;"}},
      {"", "Parsley, fresh", "minced", {"           Parsley, fresh;minced"}},
      {"1", "Bread", "loaf; thin sliced", {"      1    Bread;loaf; thin sliced"}},
      {"", "", "(2 Tbsp. + 1 Tsp.)", {"           ,(2 Tbsp. + 1 Tsp.)"}},
      {"2 Cup", "", "", {"      2 c  ;"}},
      {"", "---Sauce---", "", {"        x  ---Sauce---"}},
      {"", "-", "", {"        x   -"}},
      {"1 Cup", "abcdefghijklmnopqrstuvwxyzabcdefghijk", "",
       {"      1 c  abcdefghijklmnopqrstuvwxyzabcdefghijk"}},
      {"", "see www.example.com/recipes/grandmas-apple-pie", "",
       {"           see", "           -www.example.com/recipes/grandmas-apple-pie"}},
      {"1 Cup", "beef chuck cut in large cubes for stew", "trimmed of all the visible fat",
       {"      1 c  beef chuck cut in large", "           -cubes for stew,trimmed of",
        "           -all the visible fat"}},
  };
  for (const auto& t : table)
    EXPECT_EQ(MealMasterIngredientLines(t.qty, t.name, t.prep), t.lines) << t.qty << "|" << t.name;
}

TEST(MealMasterWriter, WholeRecipeLayout) {
  TRecipeRec r = Recipe("Cake", "Dessert", "Flour",
                        {{"2 Cup", "flour"}, {"", "--- Icing ---"}, {"1 Cup", "sugar", "fine"}},
                        "Old family recipe", "Mix.\r\n-----\r\nMMMMM and more\r\nBake.");
  // The copy shows that MealMasterLines leaves its record untouched.
  const TRecipeRec before = r;
  const auto lines = MealMasterLines(r);
  EXPECT_TRUE(storage::SameRecipe(r, before));
  // Expected: the main ingredient joins the category line, the heading becomes "----- " + text + "
  // " padded with "=", and directions lines starting "-----" or "MMMMM" gain two leading blanks so
  // they cannot read as end or heading lines.
  const std::vector<std::string> expected = {
      kMealMasterHeaderLine, "", "      Title: Cake", " Categories: Dessert, Flour",
      "      Yield: 4 Servings", "", "      2 c  flour", "----- --- Icing --- " + std::string(20, '='),
      "      1 c  sugar,fine", "", "[Note: Old family recipe]", "Mix.", "  -----", "  MMMMM and more",
      "Bake.", "", "-----", ""};
  EXPECT_EQ(lines, expected);
}

using MealMasterRoundTrip = ImportTest;

// Cookbook -> Meal-Master -> new cookbook: equal field by field after the clean-up
// (word capitals on names and quantities; the yield word is not part of the format).
TEST_F(MealMasterRoundTrip, RecipesComeBackEqual) {
  std::vector<TRecipeRec> book = {
      Recipe("Apple Pie", "Dessert", "Apple",
             {{"2 Cup", "apples", "sliced"}, {"1/2 Tsp", "cinnamon"}, {"1 Tbl", "butter", "melted"},
              {"3", "eggs"}, {"", "salt"}},
             "From grandma", "Peel the apples.\r\nBake 40 minutes at 350 F, until golden."),
      Recipe("Stew With A Long Name", "Main Dish", "Beef",
             {{"2 Lb", "beef chuck cut in large cubes for the stew", "trimmed of fat"},
              {"1 Can", "tomatoes"}},
             "", "Brown the beef.\r\n-----\r\nSimmer two hours."),
      EveryKindOfLine(),
  };
  // Inserted through CurRecipe as the editor would, then read back so every later comparison uses
  // the form and key-1 order the cookbook gives.
  for (auto& r : book) {
    storage::CurRecipe = r;
    int32_t ref = 0;
    ASSERT_TRUE(storage::InsertRecipe(ref));
  }
  book = Stored();  // as the cookbook gives them back
  {
    RecipeExportFile out;
    ASSERT_TRUE(out.Open(Data("MM.TXT"), false));
    for (const auto& r : book) out.ExportMealMaster(r);
    EXPECT_TRUE(out.Close());
  }
  // A new empty cookbook, so the import cannot meet the originals.
  FreshCookbook("NEW.RWZ");
  ASSERT_EQ(ImportFile(Data("MM.TXT")).Accepted, 3) << Rejected();
  const auto back = Stored();
  ASSERT_EQ(back.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    TRecipeRec got = back[i];
    // Long directions lines come back broken where the writer wrapped them.
    if (Words(DirectionsOf(got)) == Words(DirectionsOf(book[i]))) {
      got.Directions = book[i].Directions;
      got.PrepLen = book[i].PrepLen;
    }
    EXPECT_TRUE(storage::SameRecipe(got, book[i]))
        << back[i].RecipeName.str() << "|" << back[i].Category.str() << "|"
        << back[i].MainIng.str() << "\n"
        << ::testing::PrintToString(LinesOf(back[i])) << "\n"
        << NoteOf(back[i]) << "\n"
        << DirectionsOf(back[i]);
  }
}

// Meal-Master text splits an ingredient at its first ";" and the categories at their
// first ",": every recipe that comes back changed is named in the export's closing
// text with the field, and no other.
TEST_F(MealMasterRoundTrip, RecipesThatCannotComeBackAsTheyAreAreNamed) {
  // "Plain Soup" is expected back unchanged: its first ";" falls between "carrots, baby" and
  // "peeled; sliced", so the reader splits where the writer joined.
  const std::vector<TRecipeRec> book = {
      Recipe("Carrot Soup", "Soups", "", {{"2", "carrot; peeled"}}, "", "Boil."),
      Recipe("Plain Soup", "Soups", "Carrots", {{"2", "carrots, baby", "peeled; sliced"}}, "",
             "Boil."),
      Recipe("Quick Bread", "Breads, Quick", "Flour", {{"2 Cup", "flour"}}, "", "Bake."),
      Recipe("Sugar Cake", "Dessert", "Sugar", {{"1 Cup", "sugar (1 3/4 ounces; 50g)", "divided"}},
             "", "Bake."),
      Recipe("Tea Cake", "Dessert", "Tea, Black", {{"1 Cup", "tea"}}, "", "Bake."),
  };
  RecipeExportFile out;
  ASSERT_TRUE(out.Open(Data("MM.TXT"), false));
  for (const auto& r : book) out.ExportMealMaster(r);
  ASSERT_TRUE(out.Close());
  // The text is read after Close.
  const std::string said = out.NotKeptText();
  EXPECT_EQ(said,
            "\r4 recipes will not read back as written: Meal-Master text splits an ingredient at "
            "\";\" and the categories at \",\":\r\"Carrot Soup\": ingredient \"carrot; peeled\"\r"
            "\"Quick Bread\": category \"Breads, Quick\"\r\"Sugar Cake\": ingredient \"sugar (1 "
            "3/4 ounces; 50g)\"\r\"Tea Cake\": main ingredient \"Tea, Black\"");
  FreshCookbook("NEW.RWZ");
  ASSERT_EQ(ImportFile(Data("MM.TXT")).Accepted, int(book.size())) << Rejected();
  const auto back = Stored();
  ASSERT_EQ(back.size(), book.size());
  for (size_t i = 0; i < book.size(); ++i) {
    const TRecipeRec& a = book[i];
    const TRecipeRec& b = back[i];
    // A recipe must come back identical in name, category, main ingredient and lines exactly when
    // NotKeptText does not name it in quotes.
    const bool same = a.RecipeName.str() == b.RecipeName.str() && a.Category.str() == b.Category.str() &&
                      a.MainIng.str() == b.MainIng.str() && LinesOf(a) == LinesOf(b);
    EXPECT_EQ(same, said.find("\"" + a.RecipeName.str() + "\"") == std::string::npos)
        << a.RecipeName.str() << ": " << b.Category.str() << "|" << b.MainIng.str() << " "
        << ::testing::PrintToString(LinesOf(b));
  }
}

// Lines the reader once took for the end of the ingredients or for more of them: "-"
// lines between groups (and the form older exports gave them), words longer than a
// line holds, and directions that begin like an ingredient line, with and without
// ingredients before them.
// Headings as the reader stores them, of every length up to the longest a line holds:
// written, each reads back as the same heading and the lines after it as ingredients,
// and the export names no recipe. A text of 33 characters once made a line of exactly
// 40 whose last character was a blank, shorter than a heading once read.
TEST_F(MealMasterRoundTrip, HeadingsOfAnyLengthComeBackAsHeadings) {
  // Heading text lengths of 5, 32, 33, 34 and 36 are used.
  const std::string texts[] = {"SAUCE", std::string(32, 'A'), "COOK PASTA AND COMBINE WITH SAUCE",
                               std::string(34, 'B'), std::string(36, 'C')};
  std::string file;
  for (const std::string& text : texts) {
    // Dash runs on each side: (40 - length) / 2 below 36, else 2. For 33 that is 3, giving
    // "MMMMM---" + text + "---".
    const std::string dashes(text.size() < 36 ? (40 - text.size()) / 2 : 2, '-');
    file += "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n      Title: Mac " + std::to_string(text.size()) +
            "\r\n Categories: Pasta\r\n      Yield: 4 servings\r\n\r\n      8 oz Macaroni\r\n"
            "MMMMM" + dashes + text + dashes + "\r\n      2 c  Cheese\r\n      1 c  Milk\r\n\r\nStir.\r\n\r\nMMMMM\r\n";
  }
  ASSERT_EQ(ImportText(file, "MAC.TXT").Accepted, 5) << Rejected();
  const auto book = Stored();
  ASSERT_EQ(book.size(), 5u);
  // Key-1 order sorts "Mac 32", "Mac 33", "Mac 34", "Mac 36", "Mac 5", so index 1 is the
  // 33-character case. Its centred name is 3 dashes, a blank, the text, a blank and 2 dashes: 40
  // characters.
  EXPECT_EQ(LinesOf(book[1])[1], "|--- COOK PASTA AND COMBINE WITH SAUCE --|");  // "Mac 33"
  RecipeExportFile out;
  ASSERT_TRUE(out.Open(Data("MM.TXT"), false));
  for (const auto& r : book) {
    // Macaroni, the heading, Cheese and Milk: a heading that ended the block would leave fewer
    // lines.
    EXPECT_EQ(LinesOf(r).size(), 4u) << r.RecipeName.str();
    out.ExportMealMaster(r);
  }
  EXPECT_TRUE(out.Close());
  EXPECT_EQ(out.NotKeptText(), "");
  FreshCookbook("NEW.RWZ");
  ASSERT_EQ(ImportFile(Data("MM.TXT")).Accepted, 5) << Rejected();
  const auto back = Stored();
  ASSERT_EQ(back.size(), 5u);
  for (size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(LinesOf(back[i]), LinesOf(book[i])) << book[i].RecipeName.str();
    EXPECT_EQ(DirectionsOf(back[i]), "Stir.") << book[i].RecipeName.str();
  }
}

TEST_F(MealMasterRoundTrip, LinesThatLookLikeOthersComeBackAsTheyWere) {
  // The directions start with an amount, a range and a unit code, so the reader could take them
  // for one more ingredient line.
  const std::string looksLikeIngredient =
      "2-2 1/2 tb very cold water The low-calorie rice pudding flan is so good.";
  // "-" names between groups, a "-" with only a preparation, a 37-letter word, and a recipe with
  // no ingredients at all, stored because QuietHost answers Yes to that question.
  std::vector<TRecipeRec> book = {
      Recipe("Dashes", "Dessert", "",
             {{"1 Cup", "flour"}, {"", "-"}, {"2 Tbl", "butter"}, {"", "-"}, {"", "-", "to taste"},
              {"1 Tsp", "abcdefghijklmnopqrstuvwxyzabcdefghijk"}, {"1", "salt"}},
             "", looksLikeIngredient),
      Recipe("No Ingredients", "Dessert", "", {}, "", looksLikeIngredient),
  };
  for (auto& r : book) {
    storage::CurRecipe = r;
    int32_t ref = 0;
    ASSERT_TRUE(storage::InsertRecipe(ref));
  }
  book = Stored();
  {
    RecipeExportFile out;
    ASSERT_TRUE(out.Open(Data("MM.TXT"), false));
    for (const auto& r : book) out.ExportMealMaster(r);
    EXPECT_TRUE(out.Close());
  }
  FreshCookbook("NEW.RWZ");
  ASSERT_EQ(ImportFile(Data("MM.TXT")).Accepted, 2) << Rejected();
  const auto back = Stored();
  ASSERT_EQ(back.size(), 2u);
  for (size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(LinesOf(back[i]), LinesOf(book[i])) << book[i].RecipeName.str();
    // Compared by words only, since the writer wraps long directions.
    EXPECT_EQ(Words(DirectionsOf(back[i])), looksLikeIngredient) << book[i].RecipeName.str();
  }

  // Rewrites the "-" lines into the older form, with one blank less before the "-", and checks
  // they still read back as "-" names.
  FreshCookbook("OLD.RWZ");
  const std::string older = ReadFileText(Data("MM.TXT"));
  std::string asBefore;
  // The split steps past each "\r\n", and the export ends every line with one.
  for (size_t at = 0, end; at < older.size(); at = end + 2) {
    end = older.find("\r\n", at);
    const std::string line = older.substr(at, end - at);
    asBefore += (line == "        x   -" ? "        x  -" : line) + "\r\n";
  }
  ImportText(asBefore, "OLDER.TXT");
  // Index 0 is "Dashes", the first name in key-1 order.
  EXPECT_EQ(LinesOf(Stored().at(0)), LinesOf(book[0]));
}

}  // namespace
}  // namespace recipe::testing
