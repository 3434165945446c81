// RTF recipe output: escaping, the document's structure over a cookbook run, the column
// heads, the footer, and the recalculated column of each recipe.
#include <gtest/gtest.h>

#include "recipe/export/rtf_recipe.h"
#include "recipe/recalc_quantities.h"
#include "tests/recipe/output/output_test_support.h"

namespace recipe {
namespace {

using testing::MakeRecipe;

// Walks RTF as a reader would: the group depth over the text, escapes skipped. Returns
// the offset where the outermost group closes (npos when it never does) and whether the
// depth went below zero.
struct GroupWalk {
  // Offset of the first '}' that brings the depth back to zero.
  std::size_t closedAt = std::string::npos;
  bool underflow = false;
};
GroupWalk WalkGroups(const std::string& rtf) {
  GroupWalk w;
  int depth = 0;
  for (std::size_t i = 0; i < rtf.size(); ++i) {
    const char c = rtf[i];
    if (c == '\\') { ++i; continue; }
    if (c == '{') ++depth;
    // Only the first return to depth zero is kept. The tests compare it with the last '}' to show
    // that no text closed the document early.
    if (c == '}' && --depth == 0 && w.closedAt == std::string::npos) w.closedAt = i;
    if (depth < 0) w.underflow = true;
  }
  return w;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // Searching again from p + 1 also counts overlapping matches.
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST(RtfOutput, EscapesBackslashBracesAndHighBytes) {
  // A tab and any byte from 0x80 up become \' followed by two lower-case hex digits. A backslash
  // or brace gets a backslash put in front of it.
  const struct { std::string in, out; } cases[] = {
      {"plain text", "plain text"},
      {"a\\b", "a\\\\b"},
      {"{x}", "\\{x\\}"},
      {"\\par}", "\\\\par\\}"},
      {"Cr\xE8me br\xFBl\xE9" "e", "Cr\\'e8me br\\'fbl\\'e9e"},
      {"\x80\xFF", "\\'80\\'ff"},
      {std::string("tab\there"), "tab\\'09here"},
  };
  for (const auto& c : cases) EXPECT_EQ(RtfEscape(c.in), c.out) << c.in;
}

TEST(RtfOutput, NoRecipeTextEndsTheDocumentEarly) {
  QuantityContext ctx;
  auto r = MakeRecipe("Cr\xE8me {br\xFBl\xE9" "e} \\par}}", "4", "8", "Servings",
                      {{"1 cup", "sugar {fine}"}, {"2", "eggs \\b0"}},
                      "Heat } to 100\xB0 {\\b1 now}\r\nThen \\page cool}}}.");
  r.Category = "Des}}erts";
  RtfRecipeOptions o;
  // Every optional section is on, and the subtitle and third-key heading also carry specials, so
  // every piece of the recipe passes through the escaping.
  o.PrintCat = o.PrintFooter = o.PrintNotes = o.PrintSubtitle = true;
  o.Subtitle = "Sub {title}";
  o.ThirdKeyHeading = "Main\\Ing";
  for (RtfLayout layout : {RtfLayout::Table, RtfLayout::Tabs}) {
    const std::string rtf = Joined(RtfRecipeLines(layout, r, ComputeRecalcQuantities(r, ctx), o, true, true));
    const GroupWalk w = WalkGroups(rtf);
    EXPECT_FALSE(w.underflow);
    // The outermost group closes only at the final '}', so the escaped text neither unbalances the
    // groups nor ends them early.
    EXPECT_EQ(w.closedAt, rtf.rfind('}'));
    EXPECT_NE(rtf.find("Cr\\'e8me \\{br\\'fbl\\'e9e\\} \\\\par\\}\\}"), std::string::npos);
    EXPECT_NE(rtf.find("Heat \\} to 100\\'b0 \\{\\\\b1 now\\}"), std::string::npos);
    EXPECT_EQ(rtf.find("\r\n\\page\r\n"), std::string::npos);  // one recipe: no page break
  }
}

TEST(RtfOutput, CookbookRunHasOneHeaderPageBreaksAndOneClose) {
  QuantityContext ctx;
  std::vector<storage::TRecipeRec> book;
  for (int i = 0; i < 3; ++i)
    book.push_back(MakeRecipe("Recipe " + std::to_string(i), "2", "4", "Servings", {{"1 cup", "flour"}}, "Mix."));
  const std::string dir = testing::FreshDir("rtf-run");
  for (RtfLayout layout : {RtfLayout::Table, RtfLayout::Tabs}) {
    // Three recipes give one RTF header at offset 0, two page breaks between the recipes, and a
    // single close at the very end. The same file is rewritten for each layout.
    ASSERT_TRUE(WriteRecipesRtf(dir + "COOKBOOK.RTF", layout, book, RtfRecipeOptions{}, ctx));
    const std::string rtf = testing::ReadFile(dir + "COOKBOOK.RTF");
    EXPECT_EQ(Count(rtf, "{\\rtf1"), 1u);
    EXPECT_EQ(rtf.find("{\\rtf1"), 0u);
    EXPECT_EQ(Count(rtf, "\r\n\\page\r\n"), 2u);
    EXPECT_LT(rtf.find("Recipe 0"), rtf.find("\\page"));
    const GroupWalk w = WalkGroups(rtf);
    EXPECT_FALSE(w.underflow);
    EXPECT_EQ(w.closedAt, rtf.rfind('}'));
    // The document ends by closing the last paragraph's group and then the outer group.
    EXPECT_TRUE(rtf.ends_with("\\par }}\r\n"));
  }
}

TEST(RtfOutput, ColumnHeadsFooterAndNotes) {
  QuantityContext ctx;
  auto r = MakeRecipe("Bread", "1", "3", "Loaves", {{"3 cups", "flour"}}, "Bake.",
                      "A crusty loaf for the weekend table\r\nsecond line");
  RtfRecipeOptions o;
  o.PrintFooter = o.PrintNotes = true;
  o.CookbookPath = "C:\\BOOKS\\DESSERT.RWZ";
  const std::string table = Joined(RtfRecipeLines(RtfLayout::Table, r, ComputeRecalcQuantities(r, ctx), o, true, true));
  // One serving with the yield Loaves gives the head "1 Loave", and the target 3 gives "3 Loaves".
  // The cookbook path's backslashes are doubled.
  EXPECT_NE(table.find("{\\f3\\fs32 1 Loave\\cell Ingredient\\cell 3 Loaves\\cell }"), std::string::npos);
  EXPECT_NE(table.find("Cookbook=C:\\\\BOOKS\\\\DESSERT.RWZ}"), std::string::npos);
  // Only the note's first line is written. It follows "Notes:" in the table layout and "NOTES:" in
  // the tabs layout.
  EXPECT_NE(table.find("Notes: A crusty loaf for the weekend table}"), std::string::npos);
  EXPECT_EQ(table.find("second line"), std::string::npos);
  EXPECT_EQ(table.find("Category ="), std::string::npos);  // PrintCat off
  const std::string tabs = Joined(RtfRecipeLines(RtfLayout::Tabs, r, ComputeRecalcQuantities(r, ctx), o, true, true));
  EXPECT_NE(tabs.find("\r\n1 Loave\\tab Ingredient\\tab 3 Loaves\r\n"), std::string::npos);
  EXPECT_NE(tabs.find("\r\nNOTES: A crusty loaf for the weekend table\r\n"), std::string::npos);
}

TEST(RtfOutput, LongDirectionsLinesBreakAtABlankAndCrStartsALine) {
  QuantityContext ctx;
  std::string words;
  for (int i = 0; i < 40; ++i) words += "word ";
  // 40 words make a 200-character directions line. The writer must break it at blanks so that no
  // RTF line exceeds 90 characters.
  auto r = MakeRecipe("Long", "2", "", "Servings", {{"1", "egg"}}, words + "\r\nNext.");
  const auto lines = RtfRecipeLines(RtfLayout::Table, r, ComputeRecalcQuantities(r, ctx), {}, true, true);
  std::size_t longest = 0;
  for (const auto& l : lines) longest = std::max(longest, l.size());
  EXPECT_LE(longest, 90u);
  const std::string rtf = Joined(lines);
  // The CR LF closes the current group, emits \line, and reopens the text at \fs22 before "Next.".
  EXPECT_NE(rtf.find("}{\\line }{\\fs22\r\nNext."), std::string::npos);
}

TEST(RtfOutput, RecalculatedColumnBelongsToTheRecipeWritten) {
  QuantityContext ctx;
  auto scaled = MakeRecipe("A", "4", "8", "Servings", {{"1 cup", "milk"}, {"", "----- Sauce -----"}, {"2", "eggs"}}, "x");
  const RecalcColumn column = ComputeRecalcQuantities(scaled, ctx);
  // Going from 4 to 8 servings doubles the quantities, so 2 eggs becomes 4. The heading row has no
  // quantity, so its cell stays empty.
  EXPECT_FALSE(column[0].empty());
  EXPECT_NE(column[0], "1 cup");
  EXPECT_TRUE(column[1].empty());
  EXPECT_EQ(column[2], "4");
  // Servings that cannot be read give an empty column, never the previous recipe's.
  const struct { const char* servings; const char* recalc; } guarded[] = {
      {"", "8"}, {"0", "8"}, {"00", "8"}, {"000", "8"}, {"abc", "8"}, {"4", ""}, {"4", "x"}, {" ", "8"}};
  // Zero, blank or non-numeric servings, or an empty or non-numeric target, must each give an
  // empty cell.
  for (const auto& g : guarded) {
    auto r = MakeRecipe("B", g.servings, g.recalc, "Servings", {{"1 cup", "milk"}}, "x");
    const RecalcColumn c = ComputeRecalcQuantities(r, ctx);
    EXPECT_TRUE(c[0].empty()) << "'" << g.servings << "' '" << g.recalc << "'";
  }
  // A cookbook run: the second recipe's column is its own.
  const std::string dir = testing::FreshDir("rtf-recalc");
  // The second recipe's servings "x" cannot be read, and the same ctx is reused after the first
  // recipe, so an empty third cell shows that nothing carried over.
  auto second = MakeRecipe("B", "x", "8", "Servings", {{"1 cup", "milk"}}, "x");
  ASSERT_TRUE(WriteRecipesRtf(dir + "R.RTF", RtfLayout::Tabs, {scaled, second}, {}, ctx));
  const std::string rtf = testing::ReadFile(dir + "R.RTF");
  EXPECT_NE(rtf.find("1 cup\\tab milk\\tab " + column[0]), std::string::npos);
  // The second recipe's milk row ends with an empty third cell.
  EXPECT_NE(rtf.find("1 cup\\tab milk\\tab \r\n"), std::string::npos);
}

TEST(RtfOutput, UnwritableFileIsReported) {
  QuantityContext ctx;
  auto r = MakeRecipe("A", "4", "8", "Servings", {{"1", "egg"}}, "x");
  // A folder that does not exist makes the write return false.
  EXPECT_FALSE(WriteRecipeRtfTable("/nonexistent-folder/RECIPE.RTF", r, {}, true, true, ctx));
}

}  // namespace
}  // namespace recipe
