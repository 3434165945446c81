// The own letter-tagged file: the directions wrapper, the writer, the reader, and the
// round trip cookbook -> file -> new cookbook.
#include <gtest/gtest.h>

#include <algorithm>

#include "recipe/export/own_writer.h"
#include "recipe/export/recipe_export.h"
#include "recipe/export/tagged_wrap.h"
#include "tests/recipe/import/import_test_support.h"

namespace recipe::testing {
namespace {

using storage::TRecipeRec;

std::vector<std::string> Wrap(const std::string& directions, bool tagged = true) {
  const TRecipeRec r = Recipe("X", "", "", {}, "", directions);
  WrapOptions o;
  o.Tagged = tagged;
  return WriteTaggedRecipe(r, o);
}

TEST(TaggedWrap, BreaksAtLineEndsWordsAndHardOnLongRuns) {
  EXPECT_EQ(Wrap("Mix well.\r\nBake 20 min."),
            (std::vector<std::string>{"JMix well.~", "JBake 20 min.", kOwnEndLine}));
  std::string words;
  for (int i = 0; i < 20; ++i) words += "word" + std::to_string(i) + " ";
  const auto lines = Wrap(words);
  for (const auto& l : lines) EXPECT_LE(l.size(), 74u) << l;
  EXPECT_EQ(lines[0].back(), ' ');  // whole words move to the next line
  const std::string run(100, 'x');
  EXPECT_EQ(Wrap(run), (std::vector<std::string>{"J" + run.substr(0, 73), "J" + run.substr(73),
                                                 kOwnEndLine}));
  const auto plain = Wrap(run, false);
  EXPECT_EQ(plain[0], "     " + run.substr(0, 69));
  EXPECT_EQ(plain.back(), "     " + run.substr(69));
}

TEST(OwnWriter, WritesEveryFieldAndLeavesTheRecipeAlone) {
  TRecipeRec r = Recipe("Pie", "Dessert", "Apple", {{"2 Cup", "Apples", "sliced"}, {"", "Salt"}},
                        std::string(300, 'n') + " end", "Bake.");
  r.NutriLink[0] = "123";
  r.PrepTime = "01:30";
  const TRecipeRec before = r;
  const auto lines = OwnFileLines(r);
  EXPECT_TRUE(storage::SameRecipe(r, before));
  const std::vector<std::string> expected = {
      kOwnHeaderLine, "APie", "BDessert", "CApple", "D4", "MServings", "P01:30",
      "F" + std::string(255, 'n'), "F" + std::string(45, 'n') + " end", "H2 Cup", "IApples",
      "Ksliced", "L123", "H", "ISalt", "JBake.", kOwnEndLine};
  EXPECT_EQ(lines, expected);
}

using OwnImport = ImportTest;

TEST_F(OwnImport, ReadsTagsInAnyOrderAndJoinsLines) {
  ImportText(
      "*****Brimvale V5.0 Import File\r\nBmain dish\r\nATuna Bake\r\nD6\r\nFFirst note line\r\n"
      "FSecond\r\nH1 can\r\nItuna\r\nKdrained\r\nL1234\r\nH2 cup\r\nInoodles\r\n"
      "JMix well.~\r\nJBake 20\r\nJmin.\r\nZ.....End of recipe definition\r\n");
  const TRecipeRec r = StoredOne();
  EXPECT_EQ(r.RecipeName.str(), "Tuna Bake");
  EXPECT_EQ(r.Category.str(), "Main Dish");
  EXPECT_EQ(r.Servings.str(), "6");
  EXPECT_EQ(NoteOf(r), "First note line Second");
  EXPECT_EQ(LinesOf(r), (std::vector<std::string>{"1 Can|tuna|drained", "2 Cup|noodles|"}));
  EXPECT_EQ(r.NutriLink[0].str(), "1234");
  EXPECT_EQ(DirectionsOf(r), "Mix well.\r\nBake 20 min.");
}

// Servings hold three characters of a whole number: a number with words after it keeps
// the number, and whatever is cut is said.
TEST_F(OwnImport, ServingsKeepTheirNumberAndSayWhatIsCut) {
  const struct {
    std::string line, servings, told;
  } cases[] = {
      {"D1 loaf", "1", "Servings \"1 loaf\" stored as 1"},
      {"D4 servings", "4", "Servings \"4 servings\" stored as 4"},
      {"D12", "12", ""},
      {"D1234", "123", "Servings cut to 3 characters: \"1234\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    FreshCookbook("S" + std::to_string(&c - cases) + ".RWZ");
    const ImportSummary s = ImportText("*****Brimvale V5.0 Import File\r\nABread\r\n" + c.line +
                                       "\r\nH1 Cup\r\nIflour\r\nJBake.\r\nZ\r\n");
    ASSERT_EQ(s.Accepted, 1);
    EXPECT_EQ(StoredOne().Servings.str(), c.servings);
    EXPECT_EQ(s.Noted, c.told.empty() ? 0 : 1) << Rejected();
    if (!c.told.empty()) {
      EXPECT_NE(Rejected().find(c.told), std::string::npos) << Rejected();
    }
  }
}

// F lines longer together than the note holds: the note keeps what it can, the rest
// goes on in the directions (it once refused the recipe).
TEST_F(OwnImport, LongNoteGoesOnInTheDirections) {
  std::string lines, note;
  for (int i = 0; i < 20; ++i) {
    const std::string line = "line" + std::to_string(i) + " " + std::string(54, 'n');
    lines += "F" + line + "\r\n";
    note += (note.empty() ? "" : " ") + line;
  }
  const ImportSummary s =
      ImportText("*****Brimvale V5.0 Import File\r\nABread\r\n" + lines + "H1 Cup\r\nIflour\r\nJBake.\r\nZ\r\n");
  ASSERT_EQ(s.Accepted, 1) << Rejected();
  const TRecipeRec r = StoredOne();
  const std::string kept = NoteOf(r);
  EXPECT_LE(kept.size(), 1023u);
  ASSERT_EQ(note.substr(0, kept.size()), kept);
  EXPECT_EQ(Words(DirectionsOf(r)), Words("Bake. " + note.substr(kept.size())));
  EXPECT_EQ(s.Noted, 1) << Rejected();
}

TEST_F(OwnImport, OlderFilesSplitPreparationFromTheName) {
  ImportText("*****Brimvale V4.1 Import File\r\nASoup\r\nH1 cup\r\nIcarrots, diced\r\nJBoil.\r\nZ\r\n");
  EXPECT_EQ(LinesOf(StoredOne()), std::vector<std::string>{"1 Cup|Carrots|Diced"});
}

TEST_F(OwnImport, StrayLinesStoreNothingCutRecipesAreStoredOverfullRejected) {
  // Lines before a recipe's first header, and stray lines after the last one.
  ImportSummary s = ImportText("Hello there\r\n*****Brimvale V5.0 Import File\r\nAOne\r\nH1\r\nIegg\r\n"
                               "JBoil.\r\nZ\r\nJunk after it\r\nHmm\r\n");
  EXPECT_EQ(s.Accepted, 1);
  EXPECT_EQ(s.Unknown, 3);
  EXPECT_EQ(Rejected(), "Hello there\r\nJunk after it\r\nHmm\r\n");

  std::string many = "*****Brimvale V5.0 Import File\r\nAMany\r\n";
  for (int i = 0; i < 51; ++i) many += "H1\r\nIitem " + std::to_string(i) + "\r\nKcut\r\n";
  FreshCookbook("MANY.RWZ");
  s = ImportText(many + "JGo.\r\nZ\r\n");
  EXPECT_EQ(s.Rejected, 1);
  EXPECT_EQ(Rejected().find("- - - - Brimvale Import Error -> Too many ingredients (>50)\r\n"), 0u);
  EXPECT_NE(Rejected().find("Iitem 50\r\n"), std::string::npos);

  // A header ends the recipe before it; the end of the file ends the second, which is
  // stored with every line it holds.
  FreshCookbook("CUT.RWZ");
  s = ImportText("*****Brimvale V5.0 Import File\r\nAOne\r\nH1\r\nIegg\r\nJBoil.\r\n"
                 "*****Brimvale V5.0 Import File\r\nATwo\r\nH1\r\nIham\r\nJFry");
  EXPECT_EQ(s.Accepted, 2);
  EXPECT_EQ(s.Rejected, 0);
  const auto two = Stored();
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].RecipeName.str(), "Two");
  EXPECT_EQ(LinesOf(two[1]), std::vector<std::string>{"1|ham|"});
  EXPECT_EQ(DirectionsOf(two[1]), "Fry");
}

// Lines holding only a preparation after the last ingredient join the preparation
// before them, as the Meal-Master reader joins them; one that does not fit there is
// an import note. Such a line between ingredients stays where it is.
TEST_F(OwnImport, PreparationLinesAfterTheLastIngredientAreKept) {
  const std::string wide = "then sprinkle with coarse sea salt";
  const struct {
    const char* what;
    std::string lines;
    std::vector<std::string> stored;
    int noted;
  } cases[] = {
      {"alone", "H1\r\nIEggs\r\nH\r\nI\r\nKbeaten well\r\n", {"1|Eggs|beaten well"}, 0},
      {"joined", "H1\r\nIEggs\r\nKbeaten\r\nH\r\nI\r\nKwell\r\nH\r\nI\r\nKcold\r\n",
       {"1|Eggs|beaten; well; cold"}, 0},
      {"between", "H1\r\nIEggs\r\nH\r\nI\r\nKbeaten\r\nH2\r\nIHam\r\n",
       {"1|Eggs|", "||beaten", "2|Ham|"}, 0},
      {"too wide", "H1\r\nIEggs\r\nKbeaten\r\nH\r\nI\r\nK" + wide + "\r\n", {"1|Eggs|beaten"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FreshCookbook(std::string(c.what).substr(0, 4) + ".RWZ");
    const ImportSummary s =
        ImportText("*****Brimvale V5.0 Import File\r\nAOmelet\r\n" + c.lines + "JBeat.\r\nZ\r\n");
    EXPECT_EQ(s.Noted, c.noted);
    EXPECT_EQ(LinesOf(StoredOne()), c.stored);
    if (c.noted) {
      EXPECT_NE(Rejected().find("A preparation line after the last ingredient is not stored: \"" +
                                wide + "\" (Omelet)"),
                std::string::npos)
          << Rejected();
    }
  }
}

// Cookbook -> own file -> new cookbook gives the same recipes field by field (word
// capitals as the clean-up makes them).
TEST_F(OwnImport, RoundTripKeepsEveryField) {
  std::string longNote;
  for (int i = 0; i < 100; ++i) longNote += "note" + std::to_string(i) + (i < 99 ? " " : "");
  std::vector<TRecipeRec> book = {
      Recipe("Apple Pie", "Dessert", "Apple", {{"2 Cup", "apples", "sliced"}, {"1/2 Tsp", "cinnamon"}},
             "From grandma", "Peel the apples.\r\nBake 40 minutes at 350 F, until golden."),
      Recipe("Long Note Stew", "Main Dish", "Beef", {{"2 Lb", "beef", "cubed"}},
             longNote, "Simmer."),
  };
  book.insert(book.begin() + 1, EveryKindOfLine());  // the cookbook's name order
  book[0].NutriLink[0] = "9003";
  book[0].PrepTime = "00:45";
  book[1].ReCalc = "8";
  {
    RecipeExportFile out;
    ASSERT_TRUE(out.Open(Data("OUT.TXT"), false));
    for (const auto& r : book) out.ExportOwnFile(r);
    EXPECT_TRUE(out.Close());
    EXPECT_EQ(out.Exported(), 3);
  }
  ASSERT_EQ(ImportFile(Data("OUT.TXT")).Accepted, 3);
  const auto back = Stored();
  ASSERT_EQ(back.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(storage::SameRecipe(back[i], book[i]))
        << back[i].RecipeName.str() << "\n" << NoteOf(back[i]) << "\n" << DirectionsOf(back[i]);
  }
}

// A "~" of the text: note lines keep theirs; in the directions only the first "~" of a
// J line is the break mark, so the writer puts a paragraph holding one on a line of its
// own, the mark first, and the reader gives the text back as it was.
TEST_F(OwnImport, TildesOfTheTextComeBack) {
  std::string longParagraph;
  for (int i = 0; i < 12; ++i) longParagraph += "fold " + std::to_string(i) + " ~ ";
  longParagraph += "done.";
  const std::string directions =
      "Mix ~~ well.\r\nSee http://host/~user/x too.\r\nBake.\r\n" + longParagraph + "\r\n~";
  const TRecipeRec r = Recipe("Tilde Cake", "Dessert", "", {{"1 Cup", "flour"}},
                              "Found at http://host/~user/x and ~ here", directions);
  const auto lines = OwnFileLines(r);
  const auto note =
      std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l[0] == 'F'; });
  const std::vector<std::string> written(note, lines.end());
  EXPECT_EQ(written,
            (std::vector<std::string>{"FFound at http://host/~user/x and ~ here", "H1 Cup",
                                      "Iflour", "J~Mix ~~ well.", "J~See http://host/~user/x too.",
                                      "JBake.~", "J~" + longParagraph, "J~~", kOwnEndLine}));
  {
    RecipeExportFile out;
    ASSERT_TRUE(out.Open(Data("TILDE.TXT"), false));
    out.ExportOwnFile(r);
    ASSERT_TRUE(out.Close());
  }
  ASSERT_EQ(ImportFile(Data("TILDE.TXT")).Accepted, 1) << Rejected();
  const TRecipeRec back = StoredOne();
  EXPECT_EQ(NoteOf(back), "Found at http://host/~user/x and ~ here");
  EXPECT_EQ(DirectionsOf(back), directions);

  // Files of other programs (and of this one before) put the break mark at the line's
  // end: that "~" is the mark, and every other "~" of the line is text.
  const struct {
    std::string lines, directions;
  } others[] = {
      {"JBake ~20 minutes.~\r\nJCool.\r\n", "Bake ~20 minutes.\r\nCool."},
      {"JBoil ~ then\r\nJfry.~\r\nJServe.\r\n", "Boil ~ then fry.\r\nServe."},
      {"JAt 350~F ~\r\nJBake.\r\n", "At 350~F\r\nBake."},
  };
  for (const auto& o : others) {
    SCOPED_TRACE(o.lines);
    FreshCookbook("OLD.RWZ");
    const ImportSummary s = ImportText("*****Brimvale V5.0 Import File\r\nAOld\r\nH1\r\nIegg\r\n" + o.lines + "Z\r\n");
    EXPECT_EQ(s.Accepted, 1);
    EXPECT_EQ(s.Noted, 0);
    EXPECT_EQ(DirectionsOf(StoredOne()), o.directions);
  }
}

}  // namespace
}  // namespace recipe::testing
