// Meal-Master import: the named line cases, headers, two columns, continuations, end
// lines, and the real files of the shared test data (every recipe stored or rejected,
// counted by a separate script; the small fixtures read as their names describe).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "recipe/export/recipe_export.h"
#include "recipe/recipe_text.h"
#include "tests/recipe/import/import_test_support.h"

namespace recipe::testing {
namespace {

const std::string kHead =
    "---------- Recipe via Meal-Master (tm) v8.05\r\n\r\n"
    "      Title: Test Dish\r\n"
    " Categories: Soups, Fast\r\n"
    "      Yield: 4 servings\r\n\r\n";

std::string Mm(const std::string& body) { return kHead + body + "-----\r\n"; }

using MealMasterImport = ImportTest;

TEST_F(MealMasterImport, IngredientLinesAsTheColumnsSay) {
  struct Case {
    std::string line, expected;
  } cases[] = {
      {"      1 c  Flour", "1 Cup|Flour|"},
      {"  1 1/2 T  Butter, softened", "1 1/2 Tbl|Butter|softened"},
      {"      2 lg Eggs; beaten, well", "2 Large|Eggs|beaten, well"},
      {"      1 TS Salt", "1 Ts|Salt|"},  // listed code, no word for its upper case
      {"      1 C  Sugar", "1 C|Sugar|"},
      {"      1 x  Lemon", "1|Lemon|"},
      {"      2 t  Butter or margarine", "2 Tsp|Butter (or margarine)|"},
      {"    1/2 ts Pepper", "1/2 Tsp|Pepper|"},
      {"    1-2 c  Water", "1-2 Cup|Water|"},
      {"     .5 c  Water", ".5 Cup|Water|"},
      {"      \xBD c  Water", "\xBD Cup|Water|"},
      {"     1\xBC c  Milk", "1\xBC Cup|Milk|"},
      {"      \xBE t  Salt", "\xBE Tsp|Salt|"},
  };
  for (const Case& c : cases) {
    FreshCookbook("B" + std::to_string(&c - cases) + ".RWZ");
    ASSERT_EQ(ImportText(Mm(c.line + "\r\n\r\nStir.\r\n")).Accepted, 1) << c.line;
    EXPECT_EQ(LinesOf(StoredOne()), std::vector<std::string>{c.expected}) << c.line;
  }
}

TEST_F(MealMasterImport, HeaderCategoryServingsAndDirections) {
  ImportText(Mm("      1 c  Flour\r\n\r\n  Mix well.\r\n  Bake 20 min.\r\n\r\n"));
  const storage::TRecipeRec r = StoredOne();
  EXPECT_EQ(r.RecipeName.str(), "Test Dish");
  EXPECT_EQ(r.Category.str(), "Soups");
  EXPECT_EQ(r.Servings.str(), "4");
  EXPECT_EQ(DirectionsOf(r), "Mix well.\r\nBake 20 min.");
}

TEST_F(MealMasterImport, ContinuationLinesJoinTheIngredientBefore) {
  ImportText(Mm("    2.5 g  butter; molten\r\n           -and stirred\r\n"
                "      1 c  Flour, sifted and\r\n           -mixed\r\n\r\nGo.\r\n"));
  EXPECT_EQ(LinesOf(StoredOne()),
            (std::vector<std::string>{"2.5 Gr|butter|molten and stirred",
                                      "1 Cup|Flour|sifted and mixed"}));
}

// A continuation joins the line before only while the name and preparation fields hold
// the joined text; the rest of a text no field holds goes on in a line of its own.
TEST_F(MealMasterImport, TextTheFieldsCannotHoldGoesOnInItsOwnLine) {
  const std::string word45(45, 'w');
  const struct {
    std::string lines;
    std::vector<std::string> expected;
  } table[] = {
      {"      1    8 oz cans refrigerated quick\r\n           -crescent dinner rolls\r\n",
       {"1|8 oz cans refrigerated quick|", "|crescent dinner rolls|"}},
      {"      1    Bread; crusts removed, soaked\r\n           -in water, and squeezed dry\r\n",
       {"1|Bread|crusts removed, soaked", "|in water|and squeezed dry"}},
      // One line longer than both fields together, and a word longer than the name.
      {"      2 c  Tomatoes; peeled, seeded and chopped, juice kept for the sauce, stems "
       "and skins thrown away\r\n",
       {"2 Cup|Tomatoes|peeled, seeded and chopped, juice kept",
        "|for the sauce|stems and skins thrown away"}},
      {"      1    " + word45 + "\r\n", {"1|" + word45.substr(0, 40) + "|", "|wwwww|"}},
  };
  for (const auto& t : table) {
    FreshCookbook("T" + std::to_string(&t - table) + ".RWZ");
    ASSERT_EQ(ImportText(Mm(t.lines + "      1 T  Oil\r\n\r\nBake.\r\n")).Accepted, 1) << t.lines;
    std::vector<std::string> expected = t.expected;
    expected.push_back("1 Tbl|Oil|");
    EXPECT_EQ(LinesOf(StoredOne()), expected) << t.lines;
  }
}

// Lines that do not end the ingredient block: a one-column text past column 40 (the
// format's 28 characters are often exceeded), a two-column line after it, and a "-"
// continuation with nothing after it. Prose indented past column 12 is no ingredient.
TEST_F(MealMasterImport, LongLinesAndEmptyContinuationsKeepTheBlockGoing) {
  ImportText(Mm("      2 c  all-purpose flour, sifted with soda\r\n"  // 35 characters
                "      1 c  sugars, white or golden brown\r\n"         // ends in column 40
                "      1    egg" + std::string(27, ' ') + "      1 ts vanilla\r\n"  // two columns
                "           -\r\n"
                "    1/2 ts salt\r\n\r\n"
                "                              Typed by a friend of the house\r\n"));
  const storage::TRecipeRec r = StoredOne();
  EXPECT_EQ(LinesOf(r), (std::vector<std::string>{"2 Cup|all-purpose flour|sifted with soda",
                                                  "1 Cup|sugars|white or golden brown", "1|egg|",
                                                  "1/2 Tsp|salt|", "1 Tsp|vanilla|"}));
  EXPECT_EQ(DirectionsOf(r), "Typed by a friend of the house");
}

TEST_F(MealMasterImport, HeadingLinesBecomeCentredNames) {
  ImportText(Mm("      1 c  Flour\r\nMMMMM----------------SAUCE-----------------\r\n"
                "      2 T  Butter\r\n\r\nGo.\r\n"));
  const auto lines = LinesOf(StoredOne());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "|----------------- SAUCE ----------------|");
}

// "----- " + a 33-character text + " " is a heading though its last character is a
// blank; a heading text longer than a centred name holds is said.
TEST_F(MealMasterImport, HeadingsEndingInABlankAndLongHeadingsAreHeadings) {
  const std::string text40 = "Sauce for the Tomato Basil Filling Today";
  ASSERT_EQ(text40.size(), 40u);
  const struct {
    std::string heading, name;
    bool told;
  } cases[] = {
      {"----- Sauce for the Tomato Basil Fillin ", "--- Sauce for the Tomato Basil Fillin --", false},
      {"MMMMM-----" + text40 + "-----", text40.substr(0, 39), true},
  };
  // In a file of another program and in one of this program's.
  const std::string ours = "----- Meal-Master (tm) v8.05 Format by Brimvale\r\n\r\n      Title: Test Dish\r\n"
                           " Categories: Soups\r\n      Yield: 4 servings\r\n\r\n";
  for (const std::string& head : {kHead, ours}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(head + c.heading);
      FreshCookbook("H" + std::to_string(&c - cases) + std::to_string(head.size()) + ".RWZ");
      const ImportSummary s =
          ImportText(head + "      1 c  Flour\r\n" + c.heading + "\r\n      2 T  Butter\r\n\r\nGo.\r\n-----\r\n");
      ASSERT_EQ(s.Accepted, 1);
      const storage::TRecipeRec r = StoredOne();
      EXPECT_EQ(LinesOf(r), (std::vector<std::string>{"1 Cup|Flour|", "|" + c.name + "|", "2 Tbl|Butter|"}));
      EXPECT_EQ(DirectionsOf(r), "Go.");
      EXPECT_EQ(s.Noted, c.told ? 1 : 0) << Rejected();
      if (c.told) {
        EXPECT_NE(Rejected().find("cut: \"" + text40 + "\""), std::string::npos) << Rejected();
      }
    }
  }
}

TEST_F(MealMasterImport, TwoColumnsAskTheLayoutOnceAndHonourIt) {
  const std::string two = Mm("      1 c  ingredient1                         1 ts ingredient3\r\n"
                             "      1 c  ingredient2                         1 ts ingredient4\r\n"
                             "\r\nGo.\r\n");
  ImportText(two + two);
  const auto all = Stored();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(LinesOf(all[0]), (std::vector<std::string>{"1 Cup|ingredient1|", "1 Cup|ingredient2|",
                                                       "1 Tsp|ingredient3|", "1 Tsp|ingredient4|"}));
  int asked = 0;
  for (const auto& q : host_.asked) asked += q == "1) Across then Down, 2) Down then Across?";
  EXPECT_EQ(asked, 1);

  FreshCookbook("ACROSS.RWZ");
  host_.layout = "1";
  ImportText(two);
  EXPECT_EQ(LinesOf(StoredOne())[1], "1 Tsp|ingredient3|");
}

// "½" (and "¼", "¾") in the amount columns, in 1252 or UTF-8, keeps the ingredient block
// going in the left column as in the right one.
TEST_F(MealMasterImport, FractionCharactersAreAmountsInBothColumns) {
  for (const std::string half : {"\xBD", "\xC2\xBD"}) {
    SCOPED_TRACE(half.size());
    FreshCookbook("F" + std::to_string(half.size()) + ".RWZ");
    host_.layout = "1";
    ImportText(Mm("      1 c  Flour\r\n      " + half + " c  Water\r\n      1 ts Salt\r\n" +
                  "      " + half + " c  Milk" + std::string(26, ' ') + "      " + half + " c  Cream\r\n\r\nStir.\r\n"));
    EXPECT_EQ(LinesOf(StoredOne()), (std::vector<std::string>{"1 Cup|Flour|", "\xBD Cup|Water|", "1 Tsp|Salt|",
                                                               "\xBD Cup|Milk|", "\xBD Cup|Cream|"}));
    EXPECT_EQ(DirectionsOf(StoredOne()), "Stir.");
  }
}

TEST_F(MealMasterImport, TrailingBlanksAreNoSecondColumn) {
  ImportText(Mm("      2 tb lemon juice                                 \r\n\r\nStir.\r\n"));
  EXPECT_EQ(LinesOf(StoredOne()), std::vector<std::string>{"2 Tbl|lemon juice|"});
  for (const auto& q : host_.asked) EXPECT_NE(q, "1) Across then Down, 2) Down then Across?");
}

// Escape at the layout question refuses the recipe, whole and with its reason, whether
// the import then ends or goes on; going on, the next recipe in two columns asks again.
TEST_F(MealMasterImport, EscapeAtTheLayoutQuestionRejectsTheRecipeWhole) {
  const std::string two = Mm("      1 c  apple                               1 ts berry\r\n"
                             "      2 c  pear\r\n\r\nGo.\r\n  On.\r\n");
  const std::string reason = "- - - - Brimvale Import Error -> No layout chosen for the dual ingredient columns\r\n";
  for (const bool abort : {true, false}) {
    SCOPED_TRACE(abort);
    FreshCookbook(abort ? "ABORT.RWZ" : "GOON.RWZ");
    host_.layout.reset();
    host_.asked.clear();
    if (abort) host_.yes.push_back("Abort Import?");
    else host_.yes.erase(std::remove(host_.yes.begin(), host_.yes.end(), "Abort Import?"), host_.yes.end());
    const ImportSummary s = ImportText(abort ? two : two + two);
    EXPECT_EQ(s.Aborted, abort);
    EXPECT_TRUE(Stored().empty());
    EXPECT_EQ(s.Unknown, 0);
    EXPECT_EQ(s.Rejected, abort ? 1 : 2);
    EXPECT_EQ(Rejected(), abort ? reason + two : reason + two + reason + two);
    EXPECT_EQ(std::count(host_.asked.begin(), host_.asked.end(), "1) Across then Down, 2) Down then Across?"),
              abort ? 1 : 2);
  }
}

TEST_F(MealMasterImport, PreparationWordsMoveOnWholeWordsOnly) {
  host_.prepWords = {"chops", "chopped", "diced"};
  ImportText(Mm("      2    pork chops\r\n      1 c  onion chopped\r\n      1    diced ham\r\n"
                "\r\nGo.\r\n"));
  EXPECT_EQ(LinesOf(StoredOne()), (std::vector<std::string>{"2|pork|chops", "1 Cup|onion|chopped",
                                                            "1|ham|diced"}));
  // Not a whole word: stays.
  FreshCookbook("B2.RWZ");
  host_.prepWords = {"chop"};
  ImportText(Mm("      2    pork chops\r\n\r\nGo.\r\n"));
  EXPECT_EQ(LinesOf(StoredOne()), std::vector<std::string>{"2|pork chops|"});
}

// Also in a file this program wrote, where the empty line left in the Yield line's place
// makes two before the ingredients (as a recipe without ingredients has).
TEST_F(MealMasterImport, MissingYieldLineStoresWithServingsOneAndNotesIt) {
  const std::string ours = "----- Meal-Master (tm) v8.05 Format by Brimvale\r\n\r\n";
  const std::string title = "      Title: No Yield\r\n Categories: Misc\r\n";
  for (const std::string& text :
       {"MMMMM----- Recipe via Meal-Master\r\n" + title + "      1 c  Flour\r\n\r\nMix.\r\nMMMMM\r\n",
        ours + title + "\r\n\r\n      1 c  Flour\r\n\r\nMix.\r\n\r\n-----\r\n\r\n"}) {
    SCOPED_TRACE(text);
    host_.yes.clear();  // a recipe without ingredients would be refused
    FreshCookbook(text.starts_with(ours) ? "OURS.RWZ" : "OTHER.RWZ");
    const ImportSummary s = ImportText(text);
    ASSERT_EQ(s.Accepted, 1) << Rejected();
    EXPECT_EQ(s.Noted, 1);
    const auto r = StoredOne();
    EXPECT_EQ(r.Servings.str(), "1");
    EXPECT_EQ(LinesOf(r), std::vector<std::string>{"1 Cup|Flour|"});
    EXPECT_EQ(DirectionsOf(r), "Mix.");
    EXPECT_NE(Rejected().find("- - - - Brimvale Import Note -> No Yield or Servings line"),
              std::string::npos);
  }
}

// A note longer than the record holds keeps what it can, cut after a word; the rest goes
// on at the end of the directions, said in an import note.
TEST_F(MealMasterImport, LongNoteGoesOnInTheDirections) {
  std::vector<std::string> words;
  std::string note;
  for (int i = 0; note.size() < 1119; ++i) {
    words.push_back("word" + std::to_string(i));
    note += (note.empty() ? "" : " ") + words.back();
  }
  // Wrapped at 70 columns.
  std::string wrapped, line = "[Note:";
  for (const std::string& w : words) {
    if (line.size() + 1 + w.size() > 70) {
      wrapped += line + "\r\n";
      line = w;
    } else {
      line += " " + w;
    }
  }
  wrapped += line;
  const ImportSummary s = ImportText(Mm("      1 c  Flour\r\n\r\n" + wrapped + "]\r\nMix well.\r\n"));
  ASSERT_EQ(s.Accepted, 1) << Rejected();
  const storage::TRecipeRec r = StoredOne();
  const std::string kept = NoteOf(r), directions = DirectionsOf(r);
  EXPECT_LE(kept.size(), 1023u);
  EXPECT_GT(kept.size(), 1000u);
  ASSERT_EQ(note.substr(0, kept.size()), kept);
  EXPECT_EQ(Words(directions), Words("Mix well. " + note.substr(kept.size())));
  EXPECT_EQ(s.Noted, 1);
  EXPECT_NE(Rejected().find("Notes beyond what the note holds go on in the directions (Test Dish)"),
            std::string::npos)
      << Rejected();
}

// A recipe refused for having no ingredients is not said to be stored.
TEST_F(MealMasterImport, RejectedRecipeGetsNoNoteOfBeingStored) {
  host_.yes.clear();
  const ImportSummary s = ImportText(
      "MMMMM----- Recipe via Meal-Master\r\n      Title: No Yield\r\n Categories: Misc\r\n"
      "\r\nJust words.\r\nMMMMM\r\n");
  EXPECT_EQ(s.Rejected, 1);
  EXPECT_EQ(s.Noted, 0);
  const std::string rej = Rejected();
  EXPECT_EQ(rej.find("- - - - Brimvale Import Error -> No ingredients found (bad format?)\r\n"), 0u)
      << rej;
  EXPECT_EQ(rej.find("stored"), std::string::npos) << rej;
}

// A block whose every line stands one or two columns right of the format's columns is
// read at that offset; one whose lines stand unevenly is read as before (its lines go
// to the directions).
TEST_F(MealMasterImport, ShiftedBlocksAreReadAtTheirOffset) {
  const struct {
    std::string block;
    std::vector<std::string> expected;
  } table[] = {
      {"        1 c  Flour\r\n\r\n        2 T  Butter, soft\r\n             -and creamy\r\n"
       "      1/2 ts Salt\r\n",
       {"1 Cup|Flour|", "2 Tbl|Butter|soft and creamy", "1/2 Tsp|Salt|"}},
      {"       1 c  Flour\r\n     1/2 ts Salt\r\n", {"1 Cup|Flour|", "1/2 Tsp|Salt|"}},
      {"        1 c  Flour\r\n     1/2 ts Salt\r\n", {}},
  };
  for (const auto& t : table) {
    FreshCookbook("S" + std::to_string(&t - table) + ".RWZ");
    ASSERT_EQ(ImportText(Mm(t.block + "\r\n  Mix well.\r\n")).Accepted, 1) << t.block;
    const auto r = StoredOne();
    EXPECT_EQ(LinesOf(r), t.expected) << t.block;
    const std::string directions = DirectionsOf(r);
    EXPECT_EQ(directions.ends_with("Mix well."), true) << directions;
    EXPECT_EQ(directions.find("Flour") == std::string::npos, !t.expected.empty()) << directions;
  }
}

// A shared file in which some recipes set their block two columns right: with recipes
// without ingredients refused, every recipe is stored.
TEST_F(MealMasterImport, SharedFileWithShiftedBlocksRejectsNothing) {
  const std::string file = SharedData("recipes/mealmaster/31000.mmf");
  if (file.empty()) GTEST_SKIP() << "no shared data";
  host_.yes.clear();
  const ImportSummary s = ImportFile(file);
  EXPECT_EQ(s.Rejected, 0) << Rejected();
  EXPECT_EQ(s.Accepted, 132);
  const auto all = Stored();
  const auto bread = std::find_if(all.begin(), all.end(), [](const storage::TRecipeRec& r) {
    return r.RecipeName.str() == "Hot Tomato Pan Bread";
  });
  ASSERT_NE(bread, all.end());
  EXPECT_EQ(LinesOf(*bread),
            (std::vector<std::string>{"2 Cup|self-rising flour|", "3/4 Cup|skim milk|",
                                      "1/4 Cup|olive oil|", "4 Oz|egg substitute|liquid",
                                      "10 Oz|tomatoes with green chilis|"}));
}

TEST_F(MealMasterImport, MissingEndLineDoesNotSwallowTheNextRecipe) {
  const std::string first = kHead + "      1 c  Flour\r\n\r\nMix.\r\n";
  const std::string second =
      "---------- Recipe via Meal-Master (tm) v8.05\r\n\r\n      Title: Second\r\n"
      " Categories: Misc\r\n      Yield: 2\r\n\r\n      2 T  Oil\r\n\r\nFry.\r\n-----\r\n";
  const ImportSummary s = ImportText(first + second);
  EXPECT_EQ(s.Accepted, 2);
  const auto all = Stored();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].RecipeName.str(), "Second");
  EXPECT_EQ(DirectionsOf(all[1]), "Mix.");
}

TEST_F(MealMasterImport, IndentedDashLinesInDirectionsDoNotEndTheRecipe) {
  ImportText(Mm("      1 c  Flour\r\n\r\nFirst.\r\n  -----\r\n  MMMMM\r\nLast.\r\n"));
  EXPECT_EQ(DirectionsOf(StoredOne()), "First.\r\n-----\r\nMMMMM\r\nLast.");
}

TEST_F(MealMasterImport, NotesInBracketsGoToTheNote) {
  ImportText(Mm("      1 c  Flour\r\n\r\n[Note: from grandma\r\n  and aunt] Mix.\r\nStir.\r\n"));
  const auto r = StoredOne();
  EXPECT_EQ(NoteOf(r), "from grandma and aunt");
  EXPECT_EQ(DirectionsOf(r), "Mix.\r\nStir.");
}

// A "~" of the text stays, in the directions and in a note: another program's degree
// mark, and the "~~" in front of a nutrition line that the round trip writes back.
TEST_F(MealMasterImport, TildesOfTheTextAreKept) {
  const struct {
    std::string body, note, directions;
  } cases[] = {
      {"Bake at 350~F.\r\n", "", "Bake at 350~F."},
      {"[Note: a 180~C oven]\r\n~~Per Serving: 120 Calories\r\n", "a 180~C oven",
       "~~Per Serving: 120 Calories"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    FreshCookbook("T" + std::to_string(c.body.size()) + ".RWZ");
    ImportText(Mm("      1 c  Flour\r\n\r\n" + c.body));
    const auto r = StoredOne();
    EXPECT_EQ(TrimText(NoteOf(r)), c.note);
    EXPECT_EQ(DirectionsOf(r), c.directions);
  }

  const storage::TRecipeRec tilde = Recipe("Tilde Tea", "Drinks", "", {{"1 Cup", "water"}},
                                           "Serve at 60~C", "Boil.\r\n~~Per Serving: 5 Calories");
  {
    RecipeExportFile out;
    ASSERT_TRUE(out.Open(Data("TILDE.MMF"), false));
    out.ExportMealMaster(tilde);
    ASSERT_TRUE(out.Close());
  }
  FreshCookbook("BACK.RWZ");
  ASSERT_EQ(ImportFile(Data("TILDE.MMF")).Accepted, 1) << Rejected();
  const auto back = StoredOne();
  EXPECT_EQ(NoteOf(back), "Serve at 60~C");
  EXPECT_EQ(DirectionsOf(back), "Boil.\r\n~~Per Serving: 5 Calories");
}

// A note whose "[" inside it is never closed ends at its first "]": the rest of that
// line and the lines after it are directions, however long. Brackets that pair up
// before the recipe ends still do. A note read so comes back from this program's own
// Meal-Master export unchanged.
TEST_F(MealMasterImport, NoteWithAnUnmatchedBracketEndsAtItsFirstClose) {
  std::string longDirections;
  for (int i = 0; i < 40; ++i)
    longDirections += "Stir the pot " + std::to_string(i) + " and keep it warm.\r\n";
  const struct {
    std::string body, note, directions;
  } cases[] = {
      {"[Note: [From The Best Cookbook, by A. Cook]\r\nMix the flour.\r\nBake.\r\n",
       "[From The Best Cookbook, by A. Cook", "Mix the flour.\r\nBake."},
      {"[Note: [From The Best Cookbook]\r\n" + longDirections, "[From The Best Cookbook",
       longDirections.substr(0, longDirections.size() - 2)},
      {"[Note: [From X] see page 4\r\nMix.\r\n", "[From X", "see page 4\r\nMix."},
      {"[Note: see [1] and\r\n[2] for more]\r\nMix.\r\n", "see [1] and [2] for more", "Mix."},
  };
  int book = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    FreshCookbook("N" + std::to_string(book++) + ".RWZ");
    const ImportSummary s = ImportText(Mm("      1 c  Flour\r\n\r\n" + c.body));
    ASSERT_EQ(s.Accepted, 1) << Rejected();
    const auto r = StoredOne();
    EXPECT_EQ(TrimText(NoteOf(r)), c.note);
    EXPECT_EQ(DirectionsOf(r), c.directions);

    RecipeExportFile out;
    ASSERT_TRUE(out.Open(Data("BACK.TXT"), false));
    out.ExportMealMaster(r);
    ASSERT_TRUE(out.Close());
    FreshCookbook("N" + std::to_string(book++) + ".RWZ");
    ASSERT_EQ(ImportFile(Data("BACK.TXT")).Accepted, 1) << Rejected();
    const auto back = StoredOne();
    EXPECT_EQ(NoteOf(back), c.note);
    EXPECT_EQ(Words(DirectionsOf(back)), Words(c.directions));
  }
}

// Text lines holding only a preparation after the last ingredient join its
// preparation; one that does not fit there is an import note, said at the end.
TEST_F(MealMasterImport, PreparationLinesAfterTheLastIngredientAreKept) {
  const ImportSummary s = ImportText(
      Mm("      4 md Baking potatoes\r\n           ;Scrubbed\r\n      2 tb Butter, melted\r\n"
         "           ;Onion salt\r\n           ,Pepper\r\n\r\nBake.\r\n"));
  EXPECT_EQ(s.Noted, 0);
  EXPECT_EQ(LinesOf(StoredOne()),
            (std::vector<std::string>{"4 Medium|Baking potatoes|", "||Scrubbed",
                                      "2 Tbl|Butter|melted; Onion salt; Pepper"}));

  FreshCookbook("LONG.RWZ");
  const std::string wide = "then sprinkle with coarse sea salt";
  const ImportSummary l =
      ImportText(Mm("      2 tb Butter, melted\r\n           ;Onion salt\r\n           ;" + wide +
                    "\r\n\r\nBake.\r\n"));
  EXPECT_EQ(l.Noted, 1);
  EXPECT_EQ(LinesOf(StoredOne()), std::vector<std::string>{"2 Tbl|Butter|melted; Onion salt"});
  EXPECT_NE(Rejected().find("- - - - Brimvale Import Note -> A preparation line after the last "
                            "ingredient is not stored: \"" +
                            wide + "\" (Test Dish)"),
            std::string::npos)
      << Rejected();
  ASSERT_FALSE(host_.told.empty());
  EXPECT_EQ(host_.told.back(),
            "1 import note about a stored recipe written.\rSee the REJECTED.TXT "
            "file for more information.");
}

TEST_F(MealMasterImport, RejectionsCarryTheirReasonAndEveryLine) {
  std::string body;
  for (int i = 0; i < 51; ++i) body += "      1 c  Item " + std::to_string(i) + "\r\n";
  const ImportSummary s = ImportText(Mm(body + "\r\nGo.\r\n"));
  EXPECT_EQ(s.Rejected, 1);
  EXPECT_TRUE(Stored().empty());
  const std::string rej = Rejected();
  EXPECT_EQ(rej.find("- - - - Brimvale Import Error -> Too many ingredients (>50)\r\n"), 0u);
  EXPECT_NE(rej.find("Item 50\r\n"), std::string::npos);
  EXPECT_NE(rej.find("      Title: Test Dish\r\n"), std::string::npos);
  EXPECT_NE(rej.find("-----\r\n"), std::string::npos);

  const struct {
    std::string text, reason;
  } early[] = {
      {"---- Meal-Master\r\nno title here\r\n", "Unrecognized Meal-Master file..."},
      {"---- Meal-Master\r\n      Title: X\r\nnot categories\r\n", "Invalid format - no category line"},
      {"---- Meal-Master\r\n      Title: X\r\n Categories: A\r\n Yield: 1\r\n\r\n\r\n",
       "Invalid format - input file empty"},
  };
  for (const auto& e : early) {
    FreshCookbook("E" + std::to_string(&e - early) + ".RWZ");
    const ImportSummary r = ImportText(e.text);
    EXPECT_EQ(r.Rejected, 1) << e.reason;
    EXPECT_EQ(r.Accepted, 0) << e.reason;
    EXPECT_EQ(Rejected().find("- - - - Brimvale Import Error -> " + e.reason), 0u) << Rejected();
  }
}

// A recipe the file ends in before its end line is stored with what it holds.
TEST_F(MealMasterImport, RecipeCutOffAtTheEndOfTheFileIsStored) {
  const struct {
    std::string text, directions;
    int lines;
  } table[] = {
      {kHead + "      1 c  Flour\r\n\r\nMix and the file ends", "Mix and the file ends", 1},
      {kHead + "      1 c  Flour\r\n      2 T  Oil", "", 2},
  };
  for (const auto& t : table) {
    FreshCookbook("C" + std::to_string(&t - table) + ".RWZ");
    const ImportSummary s = ImportText(t.text);
    EXPECT_EQ(s.Accepted, 1) << Rejected();
    EXPECT_EQ(s.Rejected, 0);
    const auto r = StoredOne();
    EXPECT_EQ(CountIngredientLines(r), t.lines);
    EXPECT_EQ(DirectionsOf(r), t.directions);
  }
}

TEST_F(MealMasterImport, NoIngredientsAsksOnceAndFollowsTheAnswer) {
  host_.yes.clear();
  const std::string none = Mm("Just words.\r\n");
  const ImportSummary s = ImportText(none + none);
  EXPECT_EQ(s.Rejected, 2);
  int asked = 0;
  for (const auto& q : host_.asked) asked += q.starts_with("Do you want to accept recipes");
  EXPECT_EQ(asked, 1);
  EXPECT_NE(Rejected().find("No ingredients found (bad format?)"), std::string::npos);
}

// Every Meal-Master file of the shared data imports whole: each recipe is stored or in
// REJECTED.TXT with its reason, and together they make the count of recipes that a
// separate script finds in the file.
TEST_F(MealMasterImport, EverySharedFileImportsWhole) {
  const std::string folder = SharedData("recipes/mealmaster");
  if (folder.empty()) GTEST_SKIP() << "no shared data";
  const std::string script = std::string(BRIMVALE_SOURCE_DIR) + "/tests/recipe/import/count_mealmaster.py";
  const std::string out = Data("counts.txt");
  ASSERT_EQ(std::system(("python3 '" + script + "' '" + folder + "' > '" + out + "'").c_str()), 0);
  std::map<std::string, int> counts;
  std::istringstream in(ReadFileText(out));
  std::string name;
  int n = 0;
  while (in >> name >> n) counts[name] = n;
  ASSERT_GE(counts.size(), 60u);
  int total = 0;
  for (const auto& [file, expected] : counts) {
    FreshCookbook("F" + std::to_string(total++) + ".RWZ");
    const ImportSummary s = ImportFile(folder + "/" + file);
    EXPECT_EQ(s.Accepted + s.Rejected, expected) << file;
    EXPECT_EQ(int(Stored().size()), s.Accepted) << file;
    const std::string rej = Rejected();
    size_t reasons = 0;
    for (size_t at = rej.find("Brimvale Import Error -> "); at != std::string::npos;
         at = rej.find("Brimvale Import Error -> ", at + 1))
      ++reasons;
    EXPECT_EQ(int(reasons), s.Rejected) << file;
    EXPECT_EQ(s.Unknown, 0) << file << "\n" << rej;
  }
}

TEST_F(MealMasterImport, NamedRecipesKeepEveryIngredient) {
  const std::string file = SharedData("recipes/mealmaster/mealmaster.mmf");
  if (file.empty()) GTEST_SKIP() << "no shared data";
  ImportFile(file);
  std::map<std::string, storage::TRecipeRec> byName;
  for (const auto& r : Stored()) byName[r.RecipeName.str()] = r;
  ASSERT_TRUE(byName.count("Almond Mushroom Pate"));
  ASSERT_TRUE(byName.count("Anchoyade"));
  EXPECT_EQ(LinesOf(byName["Almond Mushroom Pate"]),
            (std::vector<std::string>{
                "1-2 Tbl|Margarine|", "1 Small|Onion|Chopped", "|Clove Garlic|Minced",
                "1-1 1/2 Cup|Sliced Mushrooms|", "1/2 Tsp|Tarragon|",
                "1/2-1 Cup|Blanched Whole Almonds|", "1 Tbl|Lemon Juice|", "2 Tsp|Soy Sauce|",
                "1 Dash|White Pepper|", "2 Tbl|Cream Cheese|Optional *"}));
  const auto& a = byName["Anchoyade"];
  const auto lines = LinesOf(a);
  ASSERT_EQ(lines.size(), 9u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[2], "2 Medium|Cloves garlic|finely chopped");
  EXPECT_EQ(lines[5], "2 Tsp|Lemon juice (or red wine vinegar)|");
  EXPECT_EQ(lines[7], "8-10|slices French bread|1/2-inch thick, cut into Strips");
}

// The small fixtures of the shared data, each named for the case it shows: title,
// first category, number of ingredient lines and servings as the file gives them.
TEST_F(MealMasterImport, SharedFixturesReadAsTheirNamesSay) {
  const std::string folder = SharedData("recipes/mealmaster");
  if (folder.empty()) GTEST_SKIP() << "no shared data";
  struct Expect {
    const char* file;
    const char* title;
    const char* category;
    int lines;
    const char* firstLine;
  } table[] = {
      {"continuation.mmf", "Apple Pie", "Pastries", 1, "2.5 Gr|butter|molten and stirred"},
      {"continuation_whitespace.mmf", "Apple Pie", "Pastries", 1, "2.5 Gr|butter|molten and stirred"},
      {"column_major.mmf", "Carrot Cake", "Cakes", 4, "1 Cup|ingredient1|"},
      {"two_columns.mmf", "Carrot Cake", "Cakes", 2, "100 2/3 Cup|Oil|"},
      {"three_ingredients.mmf", "Carrot Cake", "Cakes", 3, "1 Cup|ingredient1|"},
      {"two_column_continuation4.mmf", "Carrot Cake", "Cakes", 1,
       "1 Cup|ingredient1 cont_a cont_b cont_c|"},
      {"fraction.mmf", "Apple Pie", "Pastries", 1, "2/3 Cup|olive oil|"},
      {"float.mmf", "Apple Pie", "Pastries", 1, "2.5 Gr|butter|"},
      {"mixed.mmf", "Apple Pie", "Pastries", 1, "1 2/3 Gr|fat|"},
      {"noamount.mmf", "Apple Pie", "Pastries", 1, "|butter|"},
      {"preparation.mmf", "Apple Pie", "Pastries", 1, "250 Gr|brown flour|sifted"},
      {"ingredient_section.mmf", "Apple Pie", "Pastries", 3, "250 Gr|brown flour|"},
      {"two_ingredients.mmf", "\"21\" Club Rice Pudding", "Dessert", 2, "1 Qt|pastry|"},
      {"title_spaces.mmf", "Apple Pie", "Pastries", 0, nullptr},
      {"header.mmf", "Apple Pie", "Pastries", 0, nullptr},
      {"serving_spaces.mmf", "Hearty Russian Beet Soup", "Soups", 0, nullptr},
      {"two_column_trailing.mmf", "Hollandaise Sauce", "Sauces", 1, "2 Tbl|lemon juice|"},
      {"two_column_continuation2.mmf", "Carrot Cake", "Cakes", 3, "1 Cup|ingredient1 continued|"},
      {"two_column_section.mmf", "Apple Pie", "Pastries", 5, "1 Cup|ingredient1|"},
      {"empty_ingredient_section.mmf", "Apple Pie", "Pastries", 4, "250 Gr|brown flour|"},
      {"instruction_header.mmf", "Apple Pie", "Pastries", 2, "|Ingredient|"},
      {"stray_ingredient.mmf", "Apple Pie", "Pastries", 0, nullptr},
      {"no_servings.mmf", "Apple Pie", "Pastries", 0, nullptr},
  };
  for (const Expect& e : table) {
    FreshCookbook(std::string(e.file) + ".RWZ");
    const ImportSummary s = ImportFile(folder + "/" + e.file);
    ASSERT_EQ(s.Accepted, 1) << e.file << "\n" << Rejected();
    const auto r = StoredOne();
    EXPECT_EQ(r.RecipeName.str(), e.title) << e.file;
    EXPECT_EQ(r.Category.str(), e.category) << e.file;
    EXPECT_EQ(CountIngredientLines(r), e.lines) << e.file;
    if (e.firstLine) {
      EXPECT_EQ(LinesOf(r).at(0), e.firstLine) << e.file;
    }
  }
}

// A file another program wrote: units one column to the right, one-letter names.
TEST_F(MealMasterImport, SharedFileFromAnotherWriter) {
  const std::string file = SharedData("recipes/mealmaster/mmftest.txt");
  if (file.empty()) GTEST_SKIP() << "no shared data";
  ASSERT_EQ(ImportFile(file).Accepted, 2);
  const auto lines = LinesOf(Stored()[0]);
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[2], "3 Cup|c|");
  EXPECT_EQ(lines[3], "|------------ Dry Ingredients -----------|");
  EXPECT_EQ(lines[9], "1|c. shortening|softened, at room temperature");
  EXPECT_EQ(DirectionsOf(Stored()[0]), "Drop by spoonful on greased cookie sheet.  Bake in moderate oven.");
}

TEST_F(MealMasterImport, SharedFixtureDirectionsAndServings) {
  const std::string folder = SharedData("recipes/mealmaster");
  if (folder.empty()) GTEST_SKIP() << "no shared data";
  const struct {
    const char* file;
    const char* directions;
    const char* servings;
  } table[] = {
      {"append_to_line.mmf", "First part.\r\nSecond part.", "1"},
      {"discard_two_spaces.mmf", "Only discard\r\n         two\r\nleading spaces.", "42"},
      {"replace_0x9.mmf", "First line.", "8"},
      {"ignore_0x14.mmf", "First line.", "8"},
      {"two_instructions.mmf", "First line.\r\n\r\nThird line.", "1"},
      {"instructions3.mmf", "Start cooking.", "1"},
      {"serving_spaces.mmf", "", "8"},
      {"header2.mmf", "", "42"},
      {"stray_ingredient.mmf", "First line.\r\n200.0 ml milk", "42"},
      {"instructions5.mmf", "-", "1"},
      {"flush_ingredients.mmf", "1 cup.", "12"},
  };
  for (const auto& e : table) {
    FreshCookbook(std::string(e.file) + ".RWZ");
    ASSERT_EQ(ImportFile(folder + "/" + e.file).Accepted, 1) << e.file;
    const auto r = StoredOne();
    EXPECT_EQ(DirectionsOf(r), e.directions) << e.file;
    EXPECT_EQ(r.Servings.str(), e.servings) << e.file;
  }
}

}  // namespace
}  // namespace recipe::testing
