// The MasterCook, MicroCook, "@@@@@" tagged-text and .TXR readers behind the import
// driver: their layouts, the unit words, the shared rejection rules and the hostile
// cases (each ends with a clear outcome in bounded time).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>

#include "recipe/import/import_words.h"
#include "recipe/recipe_text.h"
#include "tests/recipe/import/import_test_support.h"

namespace recipe::testing {
namespace {

// Joins the source-tree root, which the build passes in as a macro, with the fixtures folder, so
// the fixture files are found wherever the test binary runs.
std::string Fixture(const std::string& name) {
  return std::string(BRIMVALE_SOURCE_DIR) + "/tests/recipe/import/fixtures/" + name;
}

// Units are only taken as whole words at the start of the text. "cantaloupe", "toast" and "stalks"
// begin like units but stay in the name with a bare quantity. Single letters are case-sensitive:
// "T" gives Tbl and "t" gives Tsp. A line without a number gets an empty quantity and keeps all
// its words in the name. A quantity given as a single non-ASCII byte is kept as it is.
TEST(ImportWords, FreeFormUnitsAreWholeWords) {
  const struct {
    const char* line;
    const char* qty;
    const char* name;
  } table[] = {
      {"2 1/2 c. flour", "2 1/2 Cup", "flour"},   {"1 TBSP butter", "1 Tbl", "butter"},
      {"salt to taste", "", "salt to taste"},     {"1 cantaloupe", "1", "cantaloupe"},
      {"2 cans tomatoes", "2 Can", "tomatoes"},   {"3 T oil", "3 Tbl", "oil"},
      {"3 t salt", "3 Tsp", "salt"},              {"1 toast slice", "1", "toast slice"},
      {"\xBD cup milk", "\xBD Cup", "milk"},      {"4 cloves garlic", "4 Clove", "garlic"},
      {"1 pt cream", "1 Pint", "cream"},          {"2 stalks celery", "2", "stalks celery"},
  };
  // Each row is checked on its own, and the streamed line text names the failing row in the
  // output.
  for (const auto& t : table) {
    const FreeIngredient f = ParseMicroCookIngredient(t.line);
    EXPECT_EQ(f.Quantity, t.qty) << t.line;
    EXPECT_EQ(f.Name, t.name) << t.line;
  }
  // The tagged reader collapses runs of blanks and splits at the first comma: "2  cups   walnuts,
  // chopped" gives quantity "2 Cup", name "walnuts" and preparation "chopped".
  const FreeIngredient tagged = ParseTaggedIngredient("2  cups   walnuts, chopped");
  EXPECT_EQ(tagged.Quantity, "2 Cup");
  EXPECT_EQ(tagged.Name, "walnuts");
  EXPECT_EQ(tagged.Preparation, "chopped");
  // Only the name is checked here: the "x" after the number is dropped, so "eggs" is all that
  // remains of the name.
  EXPECT_EQ(ParseTxrIngredient("2 x eggs").Name, "eggs");
}

// Leading blanks are trimmed ("  T" still gives Tbl), and the dotted and plural spellings of the
// spoon and weight units map to one word each. Words the mapping does not know, such as "cups",
// "dash" and the empty string, come back unchanged. A bare "c" is mapped to "Cup", but "cups" is
// not.
TEST(ImportWords, MasterCookMeasures) {
  const struct {
    const char* measure;
    const char* word;
  } table[] = {{"T", "Tbl"},           {"t", "Tsp"},        {"tablespoons", "Tbl"}, {"teaspoon", "Tsp"},
               {"tbsp", "Tbl"},        {"tsp.", "Tsp"},     {"ounces", "Oz"},       {"pound", "LB"},
               {"c", "Cup"},           {"cups", "cups"},    {"dash", "dash"},       {"small", "Small"},
               {"  T", "Tbl"},         {"", ""}};
  for (const auto& t : table) EXPECT_EQ(NormalizeMasterCookMeasure(t.measure), t.word) << t.measure;
}

using OtherReaders = ImportTest;

// A complete two-serving export: CRLF lines, header fields, a column table with a blank line
// between its rows, directions, a per-serving line and the spaced-dash end line. Other tests
// splice into this text by searching for pieces of it, such as the first table row, the title,
// "Boil the water.", "salt\r\n" and the column heading. Rewording any of these breaks those
// searches.
const std::string kMasterCook =
    "* Exported from MasterCook *\r\n\r\n                Butter Tea\r\n\r\n"
    "Recipe By     : Ann Author\r\nServing Size  : 2    Preparation Time :0:30\r\n"
    "Categories    : Drinks\r\n\r\n"
    "  Amount  Measure       Ingredient -- Preparation Method\r\n"
    "--------  ------------  --------------------------------\r\n"
    "   1      T             butter -- melted\r\n"
    "   1      t             salt\r\n"
    "\r\n"
    "   1 1/2  cups          flour, sifted\r\n"
    "   2      tablespoons   honey\r\n\r\n"
    "Boil the water.\r\nPer Serving: 120 Calories\r\n\r\n"
    "                   - - - - - - - - - - - - - - - - - - \r\n";

// Expected results: the title comes from the line between blank lines, "0:30" is stored as "0030",
// and "Recipe By" goes to the note. " -- " splits name from preparation, while a plain comma stays
// in the name. The blank line inside the table does not end it, and the per-serving line is kept
// in the directions after a "~~" prefix.
TEST_F(OtherReaders, MasterCookLinesAsTheColumnsSay) {
  ASSERT_EQ(ImportText(kMasterCook).Accepted, 1) << Rejected();
  const auto r = StoredOne();
  EXPECT_EQ(r.RecipeName.str(), "Butter Tea");
  EXPECT_EQ(r.Servings.str(), "2");
  EXPECT_EQ(r.PrepTime.str(), "0030");
  EXPECT_EQ(r.Category.str(), "Drinks");
  EXPECT_EQ(NoteOf(r), "Ann Author");
  EXPECT_EQ(LinesOf(r), (std::vector<std::string>{"1 Tbl|butter|melted", "1 Tsp|salt|",
                                                  "1 1/2 Cups|flour, sifted|", "2 Tbl|honey|"}));
  EXPECT_EQ(DirectionsOf(r), "Boil the water.\r\n~~Per Serving: 120 Calories");
}

// 51 rows are added to the sample's 4, which gives 55, past the 50 a record holds. The error line
// must open the rejected file, which the find() result of 0 checks.
TEST_F(OtherReaders, MasterCookRejectsOverFiftyLinesAndCutFiles) {
  std::string table;
  for (int i = 0; i < 51; ++i) table += "   1      t             spice " + std::to_string(i) + "\r\n";
  std::string big = kMasterCook;
  // The extra rows go in just before the first table row, so they land inside the table.
  big.insert(big.find("   1      T "), table);
  ImportSummary s = ImportText(big);
  EXPECT_EQ(s.Rejected, 1);
  EXPECT_EQ(Rejected().find("- - - - Brimvale Import Error -> Too many ingredients (>50)"), 0u);

  // A new cookbook keeps the second import's counts and rejections apart from the first import's.
  FreshCookbook("CUT.RWZ");
  // The sample is cut just before its column heading, so the file ends while the reader still
  // expects the table.
  s = ImportText(kMasterCook.substr(0, kMasterCook.find("  Amount")));
  EXPECT_EQ(s.Rejected, 1);
  EXPECT_EQ(Rejected().find("- - - - Brimvale Import Error -> The file ends before the recipe's "
                            "ingredient table"),
            0u);
}

// The table line's text as name and preparation hold it: what they cannot hold goes on
// in lines of its own, split at a blank, and a recipe that this pushes past the 50
// lines a record holds is rejected whole.
TEST_F(OtherReaders, MasterCookTextTheFieldsCannotHoldGoesOnInItsOwnLine) {
  // Each case adds one row whose text is too long for the 40-character name field. Take "container
  // vanilla lowfat yogurt with live cultures": the word "live" would end at character 41, so the
  // split falls at the blank before it. The first 36 characters stay on the row, and the rest goes
  // on a row with empty quantity and preparation. An alternative "or ..." is put in parentheses
  // only when the result still fits.
  const struct {
    std::string text;
    std::vector<std::string> expected;
  } table[] = {
      {"container vanilla lowfat yogurt with live cultures - (8 oz.)",
       {"2|container vanilla lowfat yogurt with|", "|live cultures - (8 oz.)|"}},
      {"pork picnic shoulder roast or Boston butt -- (up to 10 lb)",
       {"2|pork picnic shoulder roast (or Boston)|", "|butt|(up to 10 lb)"}},
      {"tomatoes -- peeled, seeded and chopped, juice kept for the sauce",
       {"2|tomatoes|peeled, seeded and chopped, juice kept", "|for the sauce|"}},
      // Past column 104 too.
      {"wood chips, (up to 8 cups) preferably fruitwood such as apple, cherry or peach, "
       "soaked in water for one hour",
       {"2|wood chips, (up to 8 cups) preferably|", "|fruitwood such as apple, cherry or|",
        "|peach, soaked in water for one hour|"}},
      // Exactly the 40 characters of the name, and a name that fits only without the
      // parentheses around its alternative.
      {"fresh basil leaves, torn in small pieces", {"2|fresh basil leaves, torn in small pieces|"}},
      {"sweet unsalted butter or margarine, cold", {"2|sweet unsalted butter or margarine, cold|"}},
  };
  // The test row is inserted before this first table row, so it and its continuation rows become
  // the first stored lines. The blank measure column leaves a quantity of just "2".
  const std::string at = "   1      T             butter";
  for (const auto& t : table) {
    // The offset of the row in the table (0, 1, 2, ...) gives each case its own cookbook file.
    FreshCookbook("L" + std::to_string(&t - table) + ".RWZ");
    std::string text = kMasterCook;
    text.insert(text.find(at), "   2                    " + t.text + "\r\n");
    ASSERT_EQ(ImportText(text).Accepted, 1) << Rejected();
    // The sample's own four rows follow the test row's lines unchanged.
    std::vector<std::string> expected = t.expected;
    expected.insert(expected.end(), {"1 Tbl|butter|melted", "1 Tsp|salt|",
                                     "1 1/2 Cups|flour, sifted|", "2 Tbl|honey|"});
    EXPECT_EQ(LinesOf(StoredOne()), expected) << t.text;
  }

  // 46 + 4 lines fill the record; one text more than a line long pushes it over.
  std::string full;
  // 46 added rows plus the sample's 4 make exactly 50. That fills the record and is still
  // accepted.
  for (int i = 0; i < 46; ++i)
    full += "   1      t             spice " + std::to_string(i) + "\r\n";
  for (const bool longText : {false, true}) {
    FreshCookbook(longText ? "OVER.RWZ" : "FULL.RWZ");
    std::string text = kMasterCook;
    text.insert(text.find(at), full);
    // Forty x's and a blank before "salt" make that row's text 45 characters long. It then needs a
    // continuation row, which makes 51 rows, so the recipe is rejected. The rejected file holds
    // the error line and then the recipe's own text, starting at its first line.
    if (longText) text.insert(text.find("salt\r\n"), std::string(40, 'x') + " ");
    const ImportSummary s = ImportText(text);
    EXPECT_EQ(s.Accepted, longText ? 0 : 1);
    if (longText) {
      EXPECT_EQ(Rejected().find("- - - - Brimvale Import Error -> Too many ingredients (>50)\r\n"
                                "* Exported from MasterCook *\r\n"),
                0u) << Rejected();
    } else {
      EXPECT_EQ(CountIngredientLines(StoredOne()), 50);
    }
  }
}

// Lines that only mention the program start no recipe and end no directions; lines
// holding only a preparation are kept (at the end of the table they join the line
// before, or are noted when they do not fit there).
TEST_F(OtherReaders, MasterCookMentionsAndPreparationLines) {
  // This sample has no "Recipe By" line, so the note starts with the NOTES text. "butter" already
  // has a preparation, so the first preparation-only row becomes a line of its own. The row after
  // "salt" fills salt's empty preparation. The 36 x's after that cannot fit beside "(to taste)"
  // and end up in an import note.
  const std::string text =
      "* Exported from MasterCook *\r\n\r\n                Butter Tea\r\n\r\n"
      "Categories    : Drinks\r\n\r\n"
      "  Amount  Measure       Ingredient -- Preparation Method\r\n"
      "--------  ------------  --------------------------------\r\n"
      "   1      T             butter -- melted\r\n"
      "                        -- (2 Tbsp. + 1 Tsp.)\r\n"
      "   1      t             salt\r\n"
      "                        -- (to taste)\r\n"
      "                        -- " + std::string(36, 'x') + "\r\n\r\n"
      "Boil the water.\r\n* Formatted for MasterCook by A. Cook\r\nServe hot.\r\n"
      "                   - - - - - - - - - - - - - - - - - - \r\n\r\n"
      "NOTES : Recipe formatted for MasterCook by A. Cook\r\n- - - -\r\nCal 138.8\r\n";
  // Unknown is 0, so neither the line that mentions the program inside the directions nor the
  // NOTES block after the end line is counted as an unknown format.
  const ImportSummary s = ImportText(text);
  EXPECT_EQ(s.Accepted, 1);
  EXPECT_EQ(s.Rejected, 0);
  EXPECT_EQ(s.Unknown, 0);
  const auto r = StoredOne();
  // The NOTES block is joined with single blanks, and the "- - - -" line between its parts is
  // dropped.
  EXPECT_EQ(NoteOf(r), "Recipe formatted for MasterCook by A. Cook Cal 138.8");
  EXPECT_EQ(LinesOf(r), (std::vector<std::string>{"1 Tbl|butter|melted", "||(2 Tbsp. + 1 Tsp.)",
                                                  "1 Tsp|salt|(to taste)"}));
  EXPECT_EQ(DirectionsOf(r), "Boil the water.\r\n* Formatted for MasterCook by A. Cook\r\nServe hot.");
  const std::string rej = Rejected();
  EXPECT_NE(rej.find("- - - - Brimvale Import Note -> A preparation line after the last ingredient "
                     "is not stored: \"" + std::string(36, 'x')),
            std::string::npos) << rej;
  // The NOTES text and the calorie line are stored in the note, so neither of them may also appear
  // in the rejections.
  EXPECT_EQ(rej.find("NOTES :"), std::string::npos);
  EXPECT_EQ(rej.find("Cal 138.8"), std::string::npos);
}

// The smallest files of what MasterCook text once lost: a short directions line after
// the table's blank line, an empty title line, and lines after the end line that are
// no "NOTES :" (a wine, a nutrient analysis) before the notes. A blank line inside the
// table and a wrapped ingredient text still belong to the table.
TEST_F(OtherReaders, MasterCookSmallFilesKeepTheirParts) {
  // Builds the smallest full export: an empty "Recipe By", a zero preparation time and a fixed
  // category. The caller's table rows come next, then the end line, then whatever the caller puts
  // after it.
  const auto file = [](const std::string& title, const std::string& table, const std::string& after) {
    return "* Exported from MasterCook *\r\n\r\n" + title + "\r\n\r\nRecipe By     : \r\n"
           "Serving Size  : 1    Preparation Time :0:00\r\nCategories    : Soups\r\n\r\n"
           "  Amount  Measure       Ingredient -- Preparation Method\r\n"
           "--------  ------------  --------------------------------\r\n" + table +
           "                   - - - - - - - - - - - - - - - - - - \r\n" + after;
  };
  const std::string egg = "   1                    egg\r\n";
  const std::string notes = "NOTES : These would be great for any tea party.\r\n";
  const struct {
    const char* what;
    std::string text, name;
    std::vector<std::string> lines;
    std::string directions, note;
  } cases[] = {
      {"short directions", file("Boiled Egg", egg + "\r\nDone.\r\n", ""), "Boiled Egg", {"1|egg|"}, "Done.", ""},
      {"numbered directions", file("Boiled Egg", egg + "\r\n12\r\n1. Boil.\r\n", ""), "Boiled Egg", {"1|egg|"},
       "12\r\n1. Boil.", ""},
      {"blank inside the table",
       file("Two Eggs", egg + "\r\n   \xBD      cup           milk\r\n                        warm\r\n\r\nBoil.\r\n",
            ""),
       "Two Eggs", {"1|egg|", "\xBD Cup|milk|", "|warm|"}, "Boil.", ""},
      {"empty title", file("", egg + "\r\nBoil.\r\n", ""), "", {"1|egg|"}, "Boil.", ""},
      {"wine before notes",
       file("Tea Cakes", egg + "\r\nBake.\r\n", "\r\nSuggested Wine : Johannisberg Riesling\r\n\r\n" + notes),
       "Tea Cakes", {"1|egg|"}, "Bake.",
       "Suggested Wine : Johannisberg Riesling These would be great for any tea party."},
      {"nutrient analysis",
       file("Tea Cakes", egg + "\r\nBake.\r\n",
            "\r\nNutrient Analysis per Serving\r\nCalories : 74\r\nFat : 5g\r\n\r\n" + notes),
       "Tea Cakes", {"1|egg|"}, "Bake.",
       "Nutrient Analysis per Serving Calories : 74 Fat : 5g These would be great for any tea party."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The first six characters of the case label name the cookbook, and they differ across all six
    // cases.
    FreshCookbook(std::string(c.what).substr(0, 6) + ".RWZ");
    const ImportSummary s = ImportText(c.text);
    EXPECT_EQ(s.Accepted, 1);
    // None of these small files may lose anything: no rejection, no unknown format and no import
    // note.
    EXPECT_EQ(s.Rejected + s.Unknown + s.Noted, 0) << Rejected();
    const auto r = StoredOne();
    EXPECT_EQ(r.RecipeName.str(), c.name);
    EXPECT_EQ(r.Category.str(), "Soups");
    EXPECT_EQ(r.PrepTime.str(), "0000");
    EXPECT_EQ(LinesOf(r), c.lines);
    EXPECT_EQ(DirectionsOf(r), c.directions);
    // Surrounding blanks are trimmed before comparing, so the check does not depend on whether the
    // empty "Recipe By" leaves a blank at the note's start.
    EXPECT_EQ(TrimText(NoteOf(r)), c.note);
  }
}

// "NOTES :" after the end line, with its indented continuation lines (blank lines
// between them too), is the recipe's note, after the author. What the note cannot hold
// goes on at the end of the directions, and where they cannot hold it either into an
// import note; each is said. The next recipe's marker and other lines are left.
TEST_F(OtherReaders, MasterCookNotesAfterTheEndLineBelongToTheRecipe) {
  // The 10 and 15 are the lengths of "Butter Tea" and "Boil the water." in the sample. Both
  // replacements depend on that text staying as it is.
  const auto recipe = [](const std::string& name, const std::string& directions) {
    std::string text = kMasterCook;
    text.replace(text.find("Butter Tea"), 10, name);
    text.replace(text.find("Boil the water."), 15, directions);
    return text;
  };
  // The second recipe ends with a "Notes:" line in another spelling and a stray line after a
  // blank. Both still join its note, after the author.
  const std::string next =
      recipe("Iced Tea", "Chill the tea.") + "\r\nNotes:  a short one\r\n\r\nStray words\r\n";
  // The NOTES block is indented and split by blank lines. It ends only where the next recipe's
  // marker line starts.
  ImportSummary s = ImportText(recipe("Hot Tea", "Boil the pot.") +
                               "\r\nNOTES : From the kitchen of\r\n        Ann.\r\n\r\n"
                               "        Serve it hot.\r\n\r\n" +
                               next);
  EXPECT_EQ(s.Accepted, 2);
  EXPECT_EQ(s.Unknown, 0);
  EXPECT_EQ(s.Noted, 0);
  auto book = Stored();
  ASSERT_EQ(book.size(), 2u);
  // The author comes first, and the NOTES lines follow, joined by single blanks with the
  // indentation removed.
  EXPECT_EQ(NoteOf(book[0]), "Ann Author From the kitchen of Ann. Serve it hot.");
  EXPECT_EQ(DirectionsOf(book[0]), "Boil the pot.\r\n~~Per Serving: 120 Calories");
  EXPECT_EQ(NoteOf(book[1]), "Ann Author a short one Stray words");
  EXPECT_EQ(Rejected(), "");

  std::string words;
  // 150 words of 9 characters each ("word1000 " and on) give 1350 characters, which is more than
  // the note holds. The first line of the NOTES block takes exactly the first 50 words (450
  // characters).
  for (int i = 0; i < 150; ++i) words += "word" + std::to_string(1000 + i) + " ";
  const std::string notes =
      "NOTES : " + words.substr(0, 450) + "\r\n        " + words.substr(450) + "\r\n";
  FreshCookbook("LONG.RWZ");
  s = ImportText(recipe("Long Tea", "Boil the pot.") + notes);
  EXPECT_EQ(s.Noted, 1);
  const auto r = StoredOne();
  const std::string note = NoteOf(r), directions = DirectionsOf(r);
  // The note is filled to within a few characters of 1023. It is not cut mid-word, which is why
  // the lower bound is only 1010.
  EXPECT_LE(note.size(), 1023u);
  EXPECT_GT(note.size(), 1010u);
  const std::string before = "Boil the pot.\r\n~~Per Serving: 120 Calories\r\n\r\n";
  ASSERT_EQ(directions.substr(0, before.size()), before);
  // The note, a blank and the spilled tail of the directions must rebuild the author and every
  // word in order. So the split loses no word and repeats none.
  EXPECT_EQ(note + " " + directions.substr(before.size()), "Ann Author " + TrimText(words));
  EXPECT_NE(Rejected().find("- - - - Brimvale Import Note -> Notes beyond what the note holds go "
                            "on in the directions (Long Tea)"),
            std::string::npos)
      << Rejected();

  // Directions all but full: the rest of the notes is written out in the import note.
  std::string full;
  // 100 lines of 77 characters plus CRLF give 7900 characters of directions, leaving too little
  // room for the notes' overflow.
  for (int i = 0; i < 100; ++i) full += std::string(77, 'd') + "\r\n";
  FreshCookbook("FULL.RWZ");
  s = ImportText(recipe("Full Tea", full) + notes);
  EXPECT_EQ(s.Accepted, 1);
  EXPECT_EQ(s.Noted, 1);
  // The note holds the 10-character author, a blank, and the first m characters of the words minus
  // the trailing blank that trimming removes at the split. Its size is therefore 10 + m, and the
  // unstored rest begins at offset m of the words. The test expects the directions to take none of
  // it.
  const std::string rest = TrimText(words.substr(NoteOf(StoredOne()).size() - 10));
  EXPECT_NE(Rejected().find("- - - - Brimvale Import Note -> Notes that neither the note nor the "
                            "directions hold are not stored: \"" +
                            rest + "\" (Full Tea)"),
            std::string::npos)
      << Rejected();
}

// The notes and serving ideas after the end line as MasterCook writes them: wrapped at
// column 1, one after the other, up to a blank line, the next recipe or a stray line.
TEST_F(OtherReaders, MasterCookNotesAndServingIdeasRunToTheBlankLine) {
  // A copy of the sample titled "Iced Tea" serves as the next recipe in the "next recipe" case.
  const std::string second =
      kMasterCook.substr(0, kMasterCook.find("Butter Tea")) + "Iced Tea" +
      kMasterCook.substr(kMasterCook.find("Butter Tea") + 10);
  const struct {
    const char* what;
    std::string trailer;
    std::string note;
    int recipes, unknown;
  } cases[] = {
      {"column 1", "NOTES : I have a very good recipe.  It\r\nuses sour cream and vinegar.\r\n",
       "I have a very good recipe.  It uses sour cream and vinegar.", 1, 0},
      {"ideas, notes", "Serving Ideas : Serve with rice.\r\n\r\nNOTES : Keeps a week.\r\n",
       "Serving Ideas : Serve with rice. Keeps a week.", 1, 0},
      {"wrapped ideas", "Serving Ideas : Serve with rice\r\nor noodles.\r\nNOTES : Keeps\r\na week.\r\n",
       "Serving Ideas : Serve with rice or noodles. Keeps a week.", 1, 0},
      {"blank goes on", "NOTES : One\r\ntwo\r\n\r\nStray\r\n", "One two Stray", 1, 0},
      {"other format", "NOTES : One\r\ntwo\r\n\r\nMicroCook\r\nRecipe Name: Next\r\nIngredients:\r\n1 egg\r\n",
       "One two", 2, 0},
      {"next recipe", "NOTES : One\r\ntwo\r\n" + second, "One two", 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FreshCookbook(std::string(c.what).substr(0, 5) + ".RWZ");
    // A blank line separates the sample's end line from each case's trailer.
    const ImportSummary s = ImportText(kMasterCook + "\r\n" + c.trailer);
    EXPECT_EQ(s.Accepted, c.recipes);
    EXPECT_EQ(s.Unknown, c.unknown);
    EXPECT_EQ(Rejected(), c.unknown ? "Stray\r\n" : "");
    const auto book = Stored();
    ASSERT_EQ(book.size(), size_t(c.recipes));
    EXPECT_EQ(book.front().RecipeName.str(), "Butter Tea");
    // Whatever the trailer holds, the first recipe's note begins with the author and goes on with
    // the case's expected note.
    EXPECT_EQ(NoteOf(book.front()), "Ann Author " + c.note);
  }
}

TEST_F(OtherReaders, SharedMasterCookFiles) {
  // These tests need data outside the source tree and are skipped, not failed, when none is found.
  const std::string folder = SharedData("recipes/mastercook");
  if (folder.empty()) GTEST_SKIP() << "no shared data";
  ImportSummary s = ImportFile(folder + "/mastercook_text_export.mxp");
  ASSERT_EQ(s.Accepted, 1) << Rejected();
  auto r = StoredOne();
  EXPECT_EQ(r.RecipeName.str(), "4th Of July");
  EXPECT_EQ(LinesOf(r), (std::vector<std::string>{"1 1/2 Oz|Vodka|", "1/2 Oz|Triple sec|",
                                                  "1/2 Oz|Sweet and sour mix|", "1/2 Oz|Curacao|",
                                                  "1 Dash|Grenadine|"}));
  EXPECT_EQ(r.Servings.str(), "1");

  FreshCookbook("MXP.RWZ");
  s = ImportFile(folder + "/mxptest.txt");
  // The sum is checked first, so that a lost recipe and a rejected one give different failures.
  EXPECT_EQ(s.Accepted + s.Rejected, 2);
  EXPECT_EQ(s.Accepted, 2) << Rejected();
  const auto all = Stored();
  ASSERT_EQ(all.size(), 2u);
  for (const auto& c : all) {
    EXPECT_EQ(c.RecipeName.str(), "Cookies Test");
    EXPECT_EQ(NoteOf(c), "Mona Beamer, Colleen Beamer");
    EXPECT_EQ(c.PrepTime.str(), "0045");
    const auto lines = LinesOf(c);
    ASSERT_EQ(lines.size(), 8u);
    // The stored measure is "C." exactly as the expectation lists it, not the "Cup" that a bare
    // "c" becomes in the measures table above.
    EXPECT_EQ(lines[0], "3/4 C.|granulated sugar|");
    EXPECT_EQ(lines[4], "1 C.|shortening|softened,at room temperature");
    EXPECT_EQ(lines[6], "2|eggs|");
  }
}

// Every word the real MasterCook files hold after a recipe's ingredient table (the
// directions, and the notes and serving ideas after the end line) lands in that recipe's
// note or directions.
TEST_F(OtherReaders, SharedMasterCookWordsAfterTheTableLandInTheirRecipe) {
  // The recipe count and the word lists are built from the raw file text by the small line scanner
  // below, independently of the importer.
  const std::string folder = SharedData("recipes/mastercook");
  if (folder.empty()) GTEST_SKIP() << "no shared data";
  int files = 0, checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().filename().string());
    FreshCookbook("MC" + std::to_string(++files) + ".RWZ");
    const ImportSummary s = ImportFile(entry.path().string());
    EXPECT_EQ(s.Rejected + s.Unknown, 0) << Rejected();
    const auto book = Stored();
    // Each recipe's words after the first blank line below the table's dashes, up to the
    // next marker line, without its end line.
    std::vector<std::vector<std::string>> words;
    std::istringstream in(ReadFileText(entry.path().string()));
    // The scanner has three states. It stays in the header until a line of dashes, in the table
    // until the first blank line, and after that until the next marker line.
    enum { kHeader, kTable, kAfter } part = kHeader;
    for (std::string line; std::getline(in, line);) {
      const std::string t = TrimText(line);
      // A trimmed line that starts with "*" and names the program begins a new recipe's word list,
      // and every marker resets the state.
      if (t.starts_with("*") && t.find("MasterCook") != std::string::npos) {
        words.emplace_back();
        part = kHeader;
      } else if (part == kHeader && t.starts_with("--------")) {
        part = kTable;
      } else if (part == kTable && t.empty()) {
        part = kAfter;
      } else if (part == kAfter && t.find_first_not_of("- ") != std::string::npos) {
        std::istringstream w(t);
        for (std::string word; w >> word;) words.back().push_back(word);
      }
    }
    // Each marker line found by the scanner must match one stored recipe, in the same order.
    ASSERT_EQ(book.size(), words.size());
    for (size_t i = 0; i < words.size(); ++i) {
      // The cookbook lists recipes by name; a file's recipes of one name are alike.
      const std::string text = NoteOf(book[i]) + " " + DirectionsOf(book[i]);
      EXPECT_FALSE(words[i].empty());
      for (const std::string& word : words[i]) {
        ++checked;
        // Each word only has to appear somewhere in the note or the directions. Order is not
        // checked.
        EXPECT_NE(text.find(word), std::string::npos) << word << " of " << book[i].RecipeName.str();
      }
    }
  }
  // The folder is expected to hold two files, and more than 50 words checked shows the scan did
  // real work.
  EXPECT_EQ(files, 2);
  EXPECT_GT(checked, 50);
}

TEST_F(OtherReaders, MicroCookFixture) {
  // The fixture holds one good recipe and one without ingredients. The second is rejected, and its
  // error opens the rejected file.
  const ImportSummary s = ImportFile(Fixture("microcook.txt"));
  EXPECT_EQ(s.Accepted, 1);
  EXPECT_EQ(s.Rejected, 1);
  const auto r = StoredOne();
  EXPECT_EQ(r.RecipeName.str(), "Melon Salad");
  EXPECT_EQ(r.Servings.str(), "4");
  EXPECT_EQ(r.Category.str(), "Salads");
  EXPECT_EQ(LinesOf(r), (std::vector<std::string>{
                            "1|cantaloupe, cubed|", "2 1/2 Cup|grapes|", "1 Tbl|honey|",
                            "3 Tbl|lime juice|", "1 Tsp|mint|", "|salt to taste|",
                            "1/2 Can|pineapple|"}));
  // The blank line between the direction paragraphs is kept.
  EXPECT_EQ(DirectionsOf(r), "Toss everything.\r\n\r\nChill one hour.");
  EXPECT_EQ(Rejected().find("- - - - Brimvale Import Error -> No ingredients\r\n"), 0u);
}

TEST_F(OtherReaders, MicroCookWithoutNameOrEnd) {
  // Without a "Recipe Name:" line there is no recipe to build, and the reason is written out.
  ImportSummary s = ImportText("MicroCook\r\nno name anywhere\r\n");
  EXPECT_EQ(s.Rejected, 1);
  EXPECT_NE(Rejected().find("Invalid MicroCook format, no \"Recipe Name:\" line"), std::string::npos);
  // The end of the file ends a recipe as its "Recipe End" line would.
  for (const std::string end : {"", "\r\n"}) {
    FreshCookbook("B" + std::to_string(end.size()) + ".RWZ");
    s = ImportText("MicroCook\r\nRecipe Name: Cut\r\nIngredients:\r\n1 egg\r\nPreparation:\r\nBoil" + end);
    EXPECT_EQ(s.Rejected, 0) << Rejected();
    ASSERT_EQ(s.Accepted, 1);
    const auto r = StoredOne();
    EXPECT_EQ(r.RecipeName.str(), "Cut");
    EXPECT_EQ(LinesOf(r), std::vector<std::string>{"1|egg|"});
    EXPECT_EQ(DirectionsOf(r), "Boil");
  }
}

TEST_F(OtherReaders, TaggedTextRecipes) {
  // The 50-character ingredient name is split after 40 characters, and the remaining 10 go on a
  // line of their own.
  const std::string longName(50, 'x');
  const ImportSummary s = ImportText(
      "@@@@@ Walnut Cookies\r\nS:4\r\nC:Cookies\r\nM:Walnuts\r\nN:Crisp and light\r\n\r\n"
      "Makes 24 cookies\r\n\r\n2 cups walnuts, chopped\r\n1 cup " + longName + "\r\n\r\n"
      "Mix and bake.\r\n@@@@@ Second One\r\n\r\n1 egg\r\n\r\nBoil it.\r\n_____\r\n");
  // S:, C:, M: and N: fill servings, category, main ingredient and note. The "Makes 24 cookies"
  // line overrides S:4, giving 24 servings. A second marker starts the next recipe, and the
  // "_____" line ends it.
  EXPECT_EQ(s.Accepted, 2) << Rejected();
  const auto all = Stored();
  ASSERT_EQ(all.size(), 2u);
  // The cookbook is ordered by name, so "Second One" is stored ahead of "Walnut Cookies".
  const auto& w = all[1];
  EXPECT_EQ(w.RecipeName.str(), "Walnut Cookies");
  EXPECT_EQ(w.Servings.str(), "24");
  EXPECT_EQ(w.Category.str(), "Cookies");
  EXPECT_EQ(w.MainIng.str(), "Walnuts");
  EXPECT_EQ(NoteOf(w), "Crisp and light");
  EXPECT_EQ(LinesOf(w), (std::vector<std::string>{"2 Cup|walnuts|chopped", "1 Cup|" + longName.substr(0, 40) + "|",
                                                  "|" + longName.substr(40) + "|"}));
  EXPECT_EQ(DirectionsOf(w), "Mix and bake.");
  EXPECT_EQ(all[0].RecipeName.str(), "Second One");
  EXPECT_EQ(LinesOf(all[0]), std::vector<std::string>{"1|egg|"});
}

// The marker may stand anywhere in its line; the name is the text after it.
TEST_F(OtherReaders, TaggedTextMarkerInsideItsLine) {
  // Blanks before a marker are allowed. "Next: @@@@@" has nothing after the marker, and the stored
  // name is the "Next:" before it.
  const ImportSummary s = ImportText(
      "  @@@@@ Walnut Cookies\r\n\r\n2 cups walnuts, chopped\r\n\r\nMix.\r\n"
      "Next: @@@@@\r\n\r\n1 egg\r\n\r\nBoil.\r\n");
  EXPECT_EQ(s.Accepted, 2) << Rejected();
  const auto all = Stored();
  ASSERT_EQ(all.size(), 2u);
  // The stored order follows the names: "Next:" comes before "Walnut Cookies".
  EXPECT_EQ(all[0].RecipeName.str(), "Next:");
  EXPECT_EQ(all[1].RecipeName.str(), "Walnut Cookies");
  EXPECT_EQ(LinesOf(all[1]), std::vector<std::string>{"2 Cup|walnuts|chopped"});
  EXPECT_EQ(DirectionsOf(all[1]), "Mix.");
}

// A header with no body, and a body with no ingredients, are both reported as a bad layout. A body
// that has ingredients but no text after them is reported as having no directions.
TEST_F(OtherReaders, TaggedTextRejections) {
  const struct {
    std::string text, reason;
  } table[] = {
      {"@@@@@ Only A Name\r\nS:2\r\n", "Invalid text file format (see help file)"},
      {"@@@@@ No Directions\r\n\r\n1 egg\r\n\r\n\r\n", "No preparations text"},
      {"@@@@@ No Ingredients\r\n\r\n\r\n", "Invalid text file format (see help file)"},
  };
  for (const auto& t : table) {
    // The row's offset in the table gives each case its own cookbook.
    FreshCookbook("T" + std::to_string(&t - table) + ".RWZ");
    const ImportSummary s = ImportText(t.text);
    EXPECT_EQ(s.Rejected, 1) << t.reason;
    EXPECT_EQ(Rejected().find("- - - - Brimvale Import Error -> " + t.reason), 0u) << Rejected();
  }
}

TEST_F(OtherReaders, SharedTaggedFile) {
  // Two identical recipes are expected. The marker must not leak into the stored name.
  const std::string file = SharedData("recipes/tagged-at/nyctest.txt");
  if (file.empty()) GTEST_SKIP() << "no shared data";
  const ImportSummary s = ImportFile(file);
  EXPECT_EQ(s.Accepted + s.Rejected, 2);
  EXPECT_EQ(s.Accepted, 2) << Rejected();
  for (const auto& r : Stored()) {
    EXPECT_EQ(r.RecipeName.str(), "Cookies_test");
    EXPECT_EQ(r.Category.str(), "Snacks");
    EXPECT_EQ(r.RecipeName.view().find("@@@@@"), std::string::npos);
    const auto lines = LinesOf(r);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "3/4 Cup|granulated sugar|");
    EXPECT_EQ(lines[6], "2|whole eggs|");
  }
}

// Lines 5 and 7 ("unused" in the fixture) are not used by the format: nothing is lost
// there, so nothing is noted.
TEST_F(OtherReaders, TxrFixtureIsReadOnceAndScaled) {
  // Lines that the format leaves unused produce no note. Only the two lines after the end line are
  // reported, each quoted and tied to the recipe's name.
  const ImportSummary s = ImportFile(Fixture("PANCAKES.TXR"));
  EXPECT_EQ(s.Accepted, 1);
  EXPECT_EQ(s.Unknown, 0);
  // Only the lines after the end line are noted (the import does not read them).
  EXPECT_EQ(s.Noted, 2);
  EXPECT_EQ(Rejected(), "- - - - Brimvale Import Note -> After the end line of Pancakes, not read: \"Pancakes\"\r\n"
                        "- - - - Brimvale Import Note -> After the end line of Pancakes, not read: \"Breakfast\"\r\n");
  const auto r = StoredOne();
  EXPECT_EQ(r.RecipeName.str(), "Pancakes");
  EXPECT_EQ(r.Category.str(), "Breakfast");
  EXPECT_EQ(r.Yield.str(), "Servings");
  EXPECT_EQ(r.Servings.str(), "8");  // stored for the servings to recalculate for
  EXPECT_EQ(r.ReCalc.str(), "");
  EXPECT_EQ(LinesOf(r), (std::vector<std::string>{"1 Cup|flour|sifted", "4|eggs|", "2 Tbl|butter|"}));
  EXPECT_EQ(DirectionsOf(r), "1. Mix.\r\n2. Fry on both sides.\r\nServe hot.");
}

TEST_F(OtherReaders, TxrWithoutScalingAndExponents) {
  // The file name's extension selects the reader, since the text has no marker line. The line
  // after the name is the category, and "Bowls" stands where the other file has its yield word.
  // Ingredients come in groups of three lines (quantity, unit, name) up to the "-" line. The
  // quantity "2.5E+00" is stored as "2.5", and the single direction is numbered "1.".
  ImportText("Soup\r\nSoups\r\n\r\nBowls\r\n\r\n\r\n\r\n2.5E+00\r\ncup\r\nwater\r\n-\r\nBoil.\r\n",
             "SOUP.TXR");
  const auto r = StoredOne();
  EXPECT_EQ(LinesOf(r), std::vector<std::string>{"2.5 Cup|water|"});
  EXPECT_EQ(DirectionsOf(r), "1. Boil.");
}

// Everything an import leaves for the person: each stored recipe's fields, lines, note and
// directions, then REJECTED.TXT; upper-cased, as the import may capitalise.
std::string EverythingLeft(const std::vector<storage::TRecipeRec>& stored, const std::string& rejected) {
  // The fields, note, directions and ingredient lines of every recipe are joined with "|"
  // separators. Everything left is one searchable string.
  std::string all;
  for (const auto& r : stored) {
    all += r.RecipeName.str() + "|" + r.Category.str() + "|" + r.MainIng.str() + "|" + r.Servings.str() + "|" +
           r.Yield.str() + "|" + NoteOf(r) + "|" + DirectionsOf(r) + "|";
    for (const std::string& line : LinesOf(r)) all += line + "|";
  }
  all += rejected;
  // Everything is upper-cased, so a marker word is still found if the import capitalised it.
  for (char& c : all) c = char(std::toupper(static_cast<unsigned char>(c)));
  return all;
}

// Texts the fields cannot hold, header lines no field takes and lines the format does not
// read: each word lands in its recipe, or in an import note of REJECTED.TXT.
TEST_F(OtherReaders, FreeFormReadersKeepEveryWord) {
  // Each "wNN" word tags one place where text could be lost: a name past its field, extra words in
  // servings or category, header lines no field takes, long ingredient text, and lines after the
  // end line.
  const std::string longName = "Melon and grape salad with honey lime dressing for a summer picnic in the park w01";
  const std::string longPrep = "chopped very finely then toasted in a dry pan until fragrant w02";
  const struct {
    const char* file;
    std::string text;
    std::vector<std::string> lines;  // the stored recipe's ingredient lines
    std::string note;
    int noted;
  } table[] = {
      {"MC.TXT",
       "MicroCook Recipe Export File\r\nSource: grandma w03\r\nRecipe Name: " + longName +
           "\r\nServings   : 4 to 6 w04\r\nCategory   : Salads from the garden w05, Fruit\r\n"
           "Cook Time  : 20 w06\r\nIngredients:\r\n1 cantaloupe, " + longPrep + "\r\n"
           "2 1/2 c. green grapes picked in the morning from the vine w07\r\n"
           "1 2 3 4 5 6 7 8 9 10 11 12 13 14 cherries w08\r\n  See Preparation: below w09\r\n"
           "Preparation:\r\nToss.\r\nRecipe End\r\n",
       {"1|cantaloupe, chopped very finely then|", "|toasted in a dry pan until fragrant w02|",
        "2 1/2 Cup|green grapes picked in the morning from|", "|the vine w07|",
        "|1 2 3 4 5 6 7 8 9 10 11 12 13 14|", "|cherries w08|"},
       "Source: grandma w03 Cook Time  : 20 w06 See Preparation: below w09", 4},
      {"TAG.TXT",
       "@@@@@ " + longName + "\r\nS:12 to 16 w10\r\nC:Cookies and other sweets w11\r\nN:first w12\r\n"
           "N:second w13\r\nSource: a friend w14\r\n\r\nMakes 24 cookies w15\r\n\r\n2 cups walnuts, " + longPrep +
           "\r\n\r\nMix.\r\n",
       {"2 Cup|walnuts|chopped very finely then toasted in a", "|dry pan until fragrant w02|"},
       "first w12 second w13 Source: a friend w14", 4},
      {"PIE.TXR",
       longName + "\r\nDesserts of the season w16, Pies\r\n8\r\nServings\r\n0\r\n4\r\n0\r\n1\r\ncup\r\n"
           "walnuts, " + longPrep + "\r\n-\r\nBake.\r\n_____\r\nafter the end w19\r\n",
       {"2 Cups|walnuts|chopped very finely then toasted in a", "|dry pan until fragrant w02|"},
       "", 3},
  };
  // Each case is imported under its own file name, so the extension can select the reader. The
  // number of notes and the stored lines must match the case.
  for (const auto& t : table) {
    FreshCookbook(std::string("W") + t.file + ".RWZ");
    const ImportSummary s = ImportText(t.text, t.file);
    EXPECT_EQ(s.Accepted, 1) << t.file << "\n" << Rejected();
    EXPECT_EQ(s.Noted, t.noted) << t.file << "\n" << Rejected();
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 1u) << t.file;
    EXPECT_EQ(LinesOf(stored[0]), t.lines) << t.file;
    EXPECT_EQ(TrimText(NoteOf(stored[0])), t.note) << t.file;
    const std::string left = EverythingLeft(stored, Rejected());
    // The markers are numbered 1 to 19 across all cases. Markers that a case's text does not
    // contain are skipped, and every other marker must survive somewhere in what is left.
    for (int w = 1; w <= 19; ++w) {
      const std::string word = (w < 10 ? "W0" : "W") + std::to_string(w);
      // word.substr(1) drops the leading "W", so "W07" is searched for in the input as "w07".
      if (t.text.find("w" + word.substr(1)) == std::string::npos) continue;
      EXPECT_NE(left.find(word), std::string::npos) << t.file << ": " << word << " is lost";
    }
  }
}

// Hostile inputs for every reader end with an outcome, quickly.
TEST_F(OtherReaders, HostileInputsEndInBoundedTime) {
  // 2000 empty markers, 100000-character lines in every reader's layout, and 50000 carriage
  // returns before a marker: each input must finish within the time limit.
  std::string manyAt;
  for (int i = 0; i < 2000; ++i) manyAt += "@@@@@\r\n";
  std::string longLine(100000, 'x');
  const std::string cases[] = {
      manyAt,
      "@@@@@ " + longLine + "\r\n\r\n1 " + longLine + "\r\n\r\nGo.\r\n",
      "MicroCook\r\nRecipe Name: X\r\nIngredients:\r\n" + longLine,
      "* Exported from MasterCook *\r\n" + longLine + "\r\n  Amount  Measure\r\n----\r\n" + longLine,
      "---- Meal-Master\r\n      Title: " + longLine + "\r\n Categories: A\r\n Yield: 1\r\n\r\n" + longLine,
      "*****Brimvale V5.0\r\nA" + longLine + "\r\nJ" + longLine + "\r\nZ\r\n",
      std::string(50000, '\r') + "@@@@@ x\r\n",
  };
  for (const auto& c : cases) {
    // The input's offset in the array (0 to 6) names its cookbook.
    FreshCookbook("H" + std::to_string(&c - cases) + ".RWZ");
    const auto t0 = std::chrono::steady_clock::now();
    const ImportSummary s = ImportText(c);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
    EXPECT_TRUE(s.Ran);
    // The reader must have run, and the stored recipes must match what it counted as accepted, so
    // nothing is half-stored.
    EXPECT_EQ(int(Stored().size()), s.Accepted);
  }
  FreshCookbook("TXR.RWZ");
  // Marker lines go to their reader even in a .TXR file: each empty one is refused.
  const ImportSummary t = ImportText(manyAt + longLine, "BAD.TXR");
  EXPECT_EQ(t.Accepted, 0);
  EXPECT_EQ(t.Rejected, 2000);
}

}  // namespace
}  // namespace recipe::testing
