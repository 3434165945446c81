// Adding a recipe to the shopping list: names cut and cleaned, quantities as entered or
// recalculated for the recipe passed in, the "How Many?" choice, and the manager's list.
#include <gtest/gtest.h>

#include "recipe/recalc_quantities.h"
#include "recipe/shopping_add.h"
#include "tests/recipe/output/output_test_support.h"

namespace recipe {
namespace {

using testing::MakeRecipe;

// The shopping-list manager as the command sees it: records what it was given.
class RecordingShopList : public ShopListTarget {
 public:
  std::vector<std::string> lines{"Bread; 1 loaf"};  // a line already there
  std::string label = "old";
  int shown = 0;
  void ClearSrcList() override { lines.clear(); }
  void SetSrcLabel(const std::string& caption) override { label = caption; }
  void AddSrcLine(const std::string& line) override { lines.push_back(line); }
  void ShowModal() override { ++shown; }
};

class FixedAnswer : public HowManyAsker {
 public:
  explicit FixedAnswer(ServingsChoice a) : answer(a) {}
  ServingsChoice answer;
  std::vector<std::string> asked;
  ServingsChoice Ask(const std::string& title, const std::string& s1, const std::string& s2) override {
    asked = {title, s1, s2};
    return answer;
  }
};

TEST(ShoppingAdd, NamesAreCutAndLoseDescriptiveWords) {
  const std::vector<std::string> words{"large", "", "   ", "chopped", "fresh", "\xE9minc\xE9"};
  const struct { const char* in; const char* out; } cases[] = {
      {"Onions, chopped", "Onions"},
      {"2 large eggs", "2 eggs"},
      {"largest eggs", "largest eggs"},
      {"eggs large", "eggs"},
      {"Tomatoes; ripe: red", "Tomatoes"},
      {"Parsley: fresh, minced", "Parsley"},
      {"fresh basil", "basil"},
      {"LARGE onion", "onion"},
      {"  flour  ", "flour"},
      {"Oignons \xC9MINC\xC9S", "Oignons \xC9MINC\xC9S"},  // the word is followed by a letter
      {"Oignons \xC9MINC\xC9", "Oignons"},                   // 1252 letters compare without case
  };
  for (const auto& c : cases) EXPECT_EQ(ShoppingName(c.in, words), c.out) << c.in;
  // Only blank lines in the list: nothing is removed.
  EXPECT_EQ(ShoppingName("2 large eggs", {"", " "}), "2 large eggs");
}

TEST(ShoppingAdd, LinesAtOriginalAndRecalculatedServings) {
  QuantityContext ctx;
  const auto r = MakeRecipe("Omelette", "2", "6", "Servings",
                            {{"2", "Onions, chopped"}, {"", "----- Sauce -----"}, {"1 cup", "milk"},
                             {"", ""}, {"", "salt"}, {"3", "large eggs"}},
                            "Cook.");
  const std::vector<std::string> words{"large"};
  EXPECT_EQ(ShoppingLines(r, false, words, ctx),
            (std::vector<std::string>{"Onions; 2", "milk; 1 cup", "salt; ", "eggs; 3"}));
  const RecalcColumn tripled = ComputeRecalcQuantities(r, ctx);
  const auto recalculated = ShoppingLines(r, true, words, ctx);
  ASSERT_EQ(recalculated.size(), 4u);
  EXPECT_EQ(recalculated[0], "Onions; 6");
  EXPECT_EQ(recalculated[1], "milk; " + tripled[2]);
  EXPECT_NE(tripled[2], "1 cup");
  EXPECT_EQ(recalculated[3], "eggs; 9");
  for (const auto& l : recalculated) std::printf("  recalculated: %s\n", l.c_str());
}

TEST(ShoppingAdd, HowManyChoiceCancelAndDescriptiveWordsFile) {
  QuantityContext ctx;
  const std::string dir = testing::FreshDir("shopping");
  testing::WriteFile(dir + "descr.lst", "\r\nlarge\r\n\r\nchopped\r\n");
  const auto r = MakeRecipe("  Omelette ", "2", "4", "Servings", {{"2", "large eggs"}, {"1", "Onion, chopped"}}, "x");
  {
    RecordingShopList list;
    FixedAnswer ask(ServingsChoice::Cancel);
    AddRecipeToShoppingList(r, list, ask, dir, ctx);
    EXPECT_EQ(ask.asked, (std::vector<std::string>{"Are you preparing Omelette for", "2", "4"}));
    EXPECT_EQ(list.lines, std::vector<std::string>{"Bread; 1 loaf"});
    EXPECT_EQ(list.label, "old");
    EXPECT_EQ(list.shown, 0);
  }
  {
    RecordingShopList list;
    FixedAnswer ask(ServingsChoice::Entered);
    AddRecipeToShoppingList(r, list, ask, dir, ctx);
    EXPECT_EQ(list.lines, (std::vector<std::string>{"eggs; 2", "Onion; 1"}));
    EXPECT_EQ(list.label, "  Omelette ");
    EXPECT_EQ(list.shown, 1);
  }
  {
    // "No": the recalculated quantities of this very recipe.
    RecordingShopList list;
    FixedAnswer ask(ServingsChoice::Recalculated);
    AddRecipeToShoppingList(r, list, ask, dir, ctx);
    EXPECT_EQ(list.lines, (std::vector<std::string>{"eggs; 4", "Onion; 2"}));
  }
  {
    // No recalculate servings: no question, the quantities as entered; no list file: no words.
    RecordingShopList list;
    FixedAnswer ask(ServingsChoice::Cancel);
    const auto plain = MakeRecipe("Toast", "2", "", "Servings", {{"2", "large slices"}}, "x");
    AddRecipeToShoppingList(plain, list, ask, testing::FreshDir("shopping-none"), ctx);
    EXPECT_TRUE(ask.asked.empty());
    EXPECT_EQ(list.lines, std::vector<std::string>{"large slices; 2"});
    EXPECT_EQ(list.shown, 1);
  }
}

}  // namespace
}  // namespace recipe
