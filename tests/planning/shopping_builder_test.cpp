// The shopping list builder: number extraction, the clean-up, merge and aisle passes, the
// store choice and whole runs over small lists and aisle grids.
#include "planning/shopping_builder.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace planning {
namespace {

using Lines = std::vector<std::string>;

// Answers the chooser from a script and records what it was shown.
class ScriptedChooser : public ShopChooser {
 public:
  // Replies handed out in order, one per call to Choose.
  std::deque<ChooserAnswer> answers;
  // Each call's four text lines and its offered choices, in call order.
  std::vector<std::array<std::string, 4>> asked;
  std::vector<std::array<std::string, kChooserChoices>> offered;
  ChooserAnswer Choose(const std::array<std::string, 4>& lines,
                       const std::array<std::string, kChooserChoices>& choices) override {
    asked.push_back(lines);
    offered.push_back(choices);
    // Running out of answers fails the test and returns a default answer, so an unscripted
    // question is caught.
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected chooser: " << lines[1];
      return {};
    }
    ChooserAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
};

// Rows are cells joined by ^, the first row holding the headings.
AisleGrid Grid(const Lines& lines) {
  AisleGrid grid;
  grid.Load(lines);
  return grid;
}

// Unit words the clean-up knows; cupcake is not one, so 1 cupcake mix keeps both words in the
// name.
const Lines kUnits = {"cups", "cup", "Gal", "tsp", "lb", "ml"};

TEST(ExtractNumber, TakesTheFirstNumberOutOfTheText) {
  struct Case {
    const char* text;
    const char* rest;
    const char* number;
  } cases[] = {
      {"2 eggs", "eggs", "2"},
      {"  flour 1 1/2  ", "flour", "1 1/2"},
      {"milk 2.5 dry", "milk dry", "2.5"},
      {"V8 juice 12", "V8 juice", "12"},  // 8 follows a letter: not a number start
      {"salt", "salt", ""},
      {"", "", ""},
      {"x12 y", "x1 y", "2"},  // the 2 follows another digit, so it starts the number
  };
  for (const Case& c : cases) {
    // number starts as stale so a text with no number must clear it.
    std::string text = c.text, number = "stale";
    ExtractNumber(text, number);
    // A text with no number must stay exactly as given; otherwise the number is cut out and the
    // rest trimmed, as milk 2.5 dry becomes milk dry.
    EXPECT_EQ(text, c.text[0] && !*c.number ? std::string(c.text) : std::string(c.rest)) << c.text;
    EXPECT_EQ(number, c.number) << c.text;
  }
}

TEST(ShoppingBuilder, SameItemNameIgnoresCaseAndOneTrailingS) {
  // Names compare without case and with one trailing s dropped, so Eggss and Peach still differ.
  EXPECT_TRUE(SameItemName("Egg", "EGGS"));
  EXPECT_TRUE(SameItemName("milk", "Milk"));
  EXPECT_FALSE(SameItemName("Egg", "Eggss"));
  EXPECT_FALSE(SameItemName("Pea", "Peach"));
}

TEST(ShoppingBuilder, CleanUpSplitsPlainLinesAndDropsOldHeadingsAndAisles) {
  Lines lines = {"  2 cups flour ", "", "    Store (1) - Grand Mart", "", "Aisle 05-Milk;1 Gal", " Salt;",
                 "3 eggs", "sugar", "2 cups", "1 cupcake mix", "pepper 2 tsp ground", "pepper 2 tsp, ground"};
  // Lines without a semicolon become Name;Quantity, words capitalized and a known unit moved after
  // the number; blank lines, store headings and Aisle prefixes go, and 2 cups with no name is left
  // as it is.
  CleanUpLines(lines, kUnits);
  EXPECT_EQ(lines, (Lines{"Flour;2 Cups", "Milk;1 Gal", "Salt;", "Eggs;3", "Sugar;", "2 cups",
                          "Cupcake Mix;1", "Pepper Ground;2 Tsp",
                          "Pepper Tsp, Ground;2"}));  // "tsp," is no whole word
}

TEST(ShoppingBuilder, TabsPastedFromATablePartWordsAsBlanks) {
  Lines lines = {"Milk\t2 gal", "\tFlour\t3\tcups\t", "Eggs;\t2", "\t"};
  CleanUpLines(lines, kUnits);
  // Tabs count as blanks: the line holding only a tab is dropped, and the tab after Eggs; stays as
  // one space.
  EXPECT_EQ(lines, (Lines{"Milk;2 Gal", "Flour;3 Cups", "Eggs; 2"}));
}

TEST(ShoppingBuilder, CleanUpCopesWithEveryLineDeleted) {
  Lines lines = {"", "    Store (2) - Corner", "  ", "Store ("};
  CleanUpLines(lines, kUnits);
  // All four lines go, the unfinished Store ( heading too, leaving an empty list.
  EXPECT_TRUE(lines.empty());
}

TEST(ShoppingBuilder, OnlyLinesToBeSplitAreCutTo80Characters) {
  const std::string name78(78, 'x');
  const std::string plain = "2 cups " + std::string(90, 'y');
  Lines lines = {name78 + ";12 lb", plain};
  // The plain line is 7 + 90 = 97 characters; cut to 80 it keeps 73 y's, shown as Y plus 72 after
  // capitalizing, while the 84-character item line is not cut.
  CleanUpLines(lines, kUnits);
  // The item line keeps its whole quantity; the plain line is cut before it is split.
  EXPECT_EQ(lines, (Lines{name78 + ";12 lb", "Y" + std::string(72, 'y') + ";2 Cups"}));

  // And so at every Process.
  ScriptedChooser chooser;
  recipe::QuantityContext ctx;
  ShopStore store;
  const AisleGrid grid = Grid({"Item^^A^Price"});
  lines = {name78 + ";12 lb"};
  ProcessShoppingList(lines, grid, kUnits, store, chooser, ctx);
  ProcessShoppingList(lines, grid, kUnits, store, chooser, ctx);
  // The leading blank marks a line with no aisle; the second run gives the same line as the first.
  EXPECT_EQ(lines, (Lines{"    Store (1) - A", " X" + std::string(77, 'x') + ";12 Lb"}));
}

TEST(ShoppingBuilder, MergeAddsQuantitiesOfTheSameItem) {
  recipe::QuantityContext ctx;
  ctx.Cvt2Gals = true;
  Lines lines = {"MILK;1 GAL", "milk;1 gal", "Egg;2", "Eggs;3", "Flour;1 Cup", "Flour;2 Oz", "Sugar;250 Ml",
                 "Sugar;1 cup", "Salt;", "Salt;"};
  // FirstSort brings same-named lines together for MergeLines: Egg and Eggs join as 5, two gallons
  // of milk become 2 Gals with Cvt2Gals on, while cup and oz flour and the salts with no quantity
  // stay apart.
  FirstSort(lines);
  MergeLines(lines, ctx);
  EXPECT_EQ(lines, (Lines{"Eggs; 5", "Flour;1 Cup", "Flour;2 Oz", "Milk; 2 Gals", "Salt;", "Salt;",
                          "Sugar; 486 Ml"}));  // the second quantity's system
}

TEST(ShoppingBuilder, AisleChoiceByExactNameSameAisleOrTheChooser) {
  ScriptedChooser chooser;
  AisleCandidates c;
  c.Reset();
  // With no candidate the result is an empty aisle, not nullopt.
  EXPECT_EQ(c.Choose("Milk;1 Gal", chooser), "");
  c.Add("Buttermilk [3]");
  EXPECT_EQ(c.Choose("Milk;1 Gal", chooser), "3");  // one candidate is taken as it is
  c.Add("Milk [4]");
  EXPECT_EQ(c.Choose("Milks;1 Gal", chooser), "4");  // the exact name wins
  c.Reset();
  c.Add("Egg [Dairy]");
  c.Add("Eggplant [dairy]");
  // Candidates all in one aisle, compared without case, give Dairy without asking.
  EXPECT_EQ(c.Choose("Egg Noodles;1", chooser), "Dairy");  // all in one aisle
  c.Add("Egg Noodles X [9]");
  // The first answer picks the third offered choice, so the index is 1-based; the second, with its
  // flag false, is a Cancel.
  chooser.answers = {{true, 3}, {false, 1}};
  EXPECT_EQ(c.Choose("Egg Noodles;1", chooser), "9");
  ASSERT_EQ(chooser.asked.size(), 1u);
  EXPECT_EQ(chooser.asked[0][0], "Multiple matches found for");
  EXPECT_EQ(chooser.asked[0][1], "Egg Noodles;1");
  EXPECT_EQ(chooser.offered[0][2], "Egg Noodles X [9]");
  EXPECT_EQ(c.Choose("Egg Noodles;1", chooser), std::nullopt);  // Cancel
  for (int i = 0; i < 12; ++i) c.Add("Item" + std::to_string(i) + " [" + std::to_string(i) + "]");
  // Candidates past ten are not kept.
  EXPECT_EQ(c.Count(), 10);
}

TEST(ShoppingBuilder, StoreIsAskedOnlyWhenASecondOneExists) {
  ScriptedChooser chooser;
  ShopStore store;
  // With a single store in the grid it is taken without asking.
  ChooseStore(Grid({"Item^^Grand Mart^Price"}), store, chooser);
  EXPECT_EQ(StoreHeading(store), "    Store (1) - Grand Mart");
  EXPECT_TRUE(chooser.asked.empty());

  const AisleGrid two = Grid({"Item^^Grand Mart^Price^Corner Shop^Price"});
  chooser.answers = {{true, 2}};
  ChooseStore(two, store, chooser);
  // Store 2's name sits in column 4, after Item, Link, the first store and its Price.
  EXPECT_EQ(store.Column, 4);
  EXPECT_EQ(StoreHeading(store), "    Store (2) - Corner Shop");
  EXPECT_EQ(chooser.offered[0][1], "Corner Shop");
  EXPECT_EQ(chooser.offered[0][5], "");
  chooser.answers = {{true, 0}};  // nothing checked: no name, the column stays
  ChooseStore(two, store, chooser);
  EXPECT_EQ(store.Name, "");
  EXPECT_EQ(store.Column, 4);
}

// The heading row names two stores, each with an aisle column and a price column; each row gives
// an item's aisle at both.
const Lines kAisles = {
    "Item^Link^Grand Mart^Price^Corner^Price",
    "Milk^^12^2.49^Dairy^2.59",
    "Flour^^7^^3^",
    "Egg^^3^^3^",
    "Zucchini^^Produce^^1^",
    "Sugar^^7^^2^",
};

TEST(ShoppingBuilder, ProcessGroupsByAisleAndGivesTheSameListTwice) {
  ScriptedChooser chooser;
  chooser.answers = {{true, 1}, {true, 1}};
  recipe::QuantityContext ctx;
  ctx.Cvt2Gals = true;
  ShopStore store;
  const AisleGrid grid = Grid(kAisles);
  Lines lines = {"2 cups flour", "Milk;1 gal", "MILK;1 GAL", "eggs;2", "Egg;3", "Paprika;1 tsp",
                 "Paprika;1 tsp", "Candles", "zucchini;1"};
  // The two answers pick store 1, one per run. Lines with no aisle come first with a leading
  // blank, aisle numbers are padded to two digits, and the paprika lines merge.
  ProcessShoppingList(lines, grid, kUnits, store, chooser, ctx);
  const Lines expected = {"    Store (1) - Grand Mart",
                          " Candles;",
                          " Paprika; 2 Tsp",
                          "Aisle 03-Eggs; 5",
                          "Aisle 07-Flour;2 Cups",
                          "Aisle 12-Milk; 2 Gals",
                          "Aisle Produce-Zucchini;1"};
  EXPECT_EQ(lines, expected);
  ProcessShoppingList(lines, grid, kUnits, store, chooser, ctx);
  EXPECT_EQ(lines, expected);
  // Both runs asked once each, using up the script.
  EXPECT_TRUE(chooser.answers.empty());
}

TEST(ShoppingBuilder, DuplicateLinesStayAndCancelStopsTheAislePass) {
  ScriptedChooser chooser;
  recipe::QuantityContext ctx;
  ShopStore store;
  const AisleGrid grid = Grid({"Item^^A^Price", "Milk^^5", "Milk Powder^^8", "Sugar^^2"});
  Lines lines = {"Salt;", "salt", "Milk Powdered;1 box", "Tea;"};
  chooser.answers = {{false, 1}};
  // Milk Powdered matches both Milk and Milk Powder, so the chooser is asked, and the one answer
  // cancels it.
  ProcessShoppingList(lines, grid, kUnits, store, chooser, ctx);
  // The salt lines cannot be added and both stay; the choice for the milk is cancelled so
  // the lines after it keep no aisle.
  EXPECT_EQ(lines, (Lines{"    Store (1) - A", "Milk Powdered;1 Box", "Salt;", "Salt;", "Tea;"}));
}

}  // namespace
}  // namespace planning
