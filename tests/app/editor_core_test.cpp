// The recipe editor's window-free parts: completion from the supporting lists, the
// reorder's order and the line operations, the proportional layout and the custom colours
// of the settings file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/editor_completion.h"
#include "app/editor_layout.h"
#include "app/editor_lines.h"
#include "app/ingredient_order.h"
#include "app/settings.h"
#include "tests/app/app_folders.h"

namespace app {
namespace {

// The first line holds headings and each later line begins with an item name ended by '^'; the
// Aisle cases below match typed text against that name only.
const std::vector<std::string> kAisle = {"Item Name^Nutri^^^^^^^^^^", "Broccoli^01234^^^", "Broccoli rabe^^^",
                                         "Butter^^^"};

// From the cases, matching is a case-insensitive prefix match and the first entry in list order
// wins, so "bro" gives "Broccoli" ahead of "Broccoli rabe". Typed text longer than every name,
// blank or empty input, and an empty list give nothing. Preparation lists compare the whole line,
// including any '^'.
TEST(EditorCompletion, FindsTheFirstEntryBeginningWithTheTypedText) {
  struct Case {
    std::vector<std::string> list;
    ListKind kind;
    std::string typed;
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {kAisle, ListKind::Aisle, "bro", "Broccoli"},
      {kAisle, ListKind::Aisle, "BROCCOLI R", "Broccoli rabe"},
      {kAisle, ListKind::Aisle, "Item", std::nullopt},  // the headings are no item
      {kAisle, ListKind::Aisle, "Broccolis", std::nullopt},
      {kAisle, ListKind::Aisle, "   ", std::nullopt},
      {kAisle, ListKind::Aisle, "", std::nullopt},
      {{}, ListKind::Aisle, "b", std::nullopt},
      {{"Chopped", "Sliced^thin"}, ListKind::Preparation, "sliced^", "Sliced^thin"},  // lines whole
      {{"Chopped"}, ListKind::Preparation, "Chopped fine", std::nullopt},
  };
  // Streaming the typed text labels the failing case, since several cases share the same list.
  for (const Case& c : cases) EXPECT_EQ(FindCompletion(c.list, c.typed, c.kind), c.found) << c.typed;
}

// LinkLookupName trims the name and cuts it at the first '(', so "  Butter (soft) " gives "Butter"
// and "(about) 2" gives an empty name.
TEST(EditorCompletion, CaseNamesPreparationsAndKeys) {
  EXPECT_EQ(InTypedCase("Broccoli RABE", TypedCase::Lower), "broccoli rabe");
  EXPECT_EQ(InTypedCase("Broccoli rabe", TypedCase::Upper), "BROCCOLI RABE");
  EXPECT_EQ(InTypedCase("broccoli rabe", TypedCase::EachWord), "Broccoli Rabe");
  EXPECT_EQ(LinkLookupName("  Butter (soft) "), "Butter");
  EXPECT_EQ(LinkLookupName("(about) 2"), "");
  EXPECT_EQ(LinkLookupName("Leek"), "Leek");

  std::vector<std::string> preps = {"Chopped"};
  // A preparation that matches one already listed, ignoring case, is refused, as is a blank one. A
  // new one is trimmed and put in each-word case before it is appended, and the call then returns
  // true.
  EXPECT_FALSE(RememberPreparation(preps, "CHOPPED"));
  EXPECT_FALSE(RememberPreparation(preps, "   "));
  EXPECT_TRUE(RememberPreparation(preps, " diced fine "));
  EXPECT_EQ(preps, (std::vector<std::string>{"Chopped", "Diced Fine"}));

  // The classifier gets only a key code, so 0x25 (37) counts as printable even though it is the
  // Left key's code. Codes for Backspace, Space and anything above 127 fall under Other.
  EXPECT_EQ(ClassifyCompletionKey('A'), CompletionKey::Printable);
  EXPECT_EQ(ClassifyCompletionKey(0x25), CompletionKey::Printable);  // Left: code 37
  EXPECT_EQ(ClassifyCompletionKey(0x08), CompletionKey::Other);      // Backspace
  EXPECT_EQ(ClassifyCompletionKey(0x20), CompletionKey::Other);      // Space
  EXPECT_EQ(ClassifyCompletionKey(0xBA), CompletionKey::Other);      // above 127
  EXPECT_EQ(ClassifyCompletionKey(0x0D), CompletionKey::Moving);     // Enter
  EXPECT_EQ(ClassifyCompletionKey(0x09), CompletionKey::Moving);     // Tab
}

// The arguments are bounds, designed width and height, new width and height, and stretch mode;
// each figure is scaled by new over designed size and rounded.
TEST(EditorLayout, BoundsInProportionRoundedToWholePixels) {
  const ControlBounds tabs{4, 158, 611, 250};
  // Doubling 619x471 to 1238x942 doubles all four figures exactly.
  EXPECT_EQ(ProportionalBounds(tabs, 619, 471, 1238, 942, Stretch::Both), (ControlBounds{8, 316, 1222, 500}));
  // Only the width changes: left 4*700/619=4.52 rounds to 5 and width 611*700/619=690.9 rounds to
  // 691, while top and height stay put.
  EXPECT_EQ(ProportionalBounds(tabs, 619, 471, 700, 471, Stretch::Both), (ControlBounds{5, 158, 691, 250}));
  // WidthOnly still scales left and top but keeps the height: 60*310/619=30.05 gives 30,
  // 30*236/471=15.03 gives 15, 330*310/619=165.3 gives 165, and the height stays 21.
  EXPECT_EQ(ProportionalBounds({60, 30, 330, 21}, 619, 471, 310, 236, Stretch::WidthOnly),
            (ControlBounds{30, 15, 165, 21}));
  // A window with no designed size leaves the places alone.
  EXPECT_EQ(ProportionalBounds(tabs, 0, 0, 700, 500, Stretch::Both), tabs);
}

TEST(EditorLayout, CustomColoursInTheSettingsFile) {
  // Index 0 becomes the letter A and index 15 the letter P, followed by six upper-case hex digits.
  EXPECT_EQ(CustomColorEntry(0, 0xFFFFFF), "ColorA=FFFFFF");
  EXPECT_EQ(CustomColorEntry(15, 0x0080FF), "ColorP=0080FF");
  struct Case {
    std::string entry;
    uint32_t color;
  };
  // The entry must carry its "Color<letter>=" prefix and exactly six hex digits, in either case.
  // Five or seven digits, non-hex text, a bare value and an empty string each give 0xFFFFFF.
  const Case cases[] = {{"ColorC=00FF80", 0x00FF80}, {"ColorC=00ff80", 0x00FF80}, {"ColorC=FFFFF", 0xFFFFFF},
                        {"ColorC=GGGGGG", 0xFFFFFF}, {"00FF80", 0xFFFFFF},        {"", 0xFFFFFF},
                        {"ColorC=00FF800", 0xFFFFFF}};
  for (const Case& c : cases) EXPECT_EQ(ParseCustomColorEntry(c.entry), c.color) << c.entry;

  testing::AppFolders folders;
  platform::TIniFile ini{kSettingsFile};
  CustomColors white;
  white.fill(kCustomColorDefault);
  EXPECT_EQ(ReadCustomColors(ini), white);
  // The stored value is the whole "ColorB=123456" entry, not just the hex digits, which is the
  // form ReadCustomColors parses.
  ini.WriteString(kCustomColorSection, "ColorB", "ColorB=123456");
  ini.WriteString(kCustomColorSection, "ColorC", "rubbish");
  // The readable ColorB lands in slot 1, and the rubbish under ColorC leaves slot 2 at the
  // default.
  CustomColors colors = ReadCustomColors(ini);
  EXPECT_EQ(colors[1], 0x123456u);
  EXPECT_EQ(colors[2], kCustomColorDefault);
  colors[15] = 0x00C0FF;
  // Writing rewrites every slot, so ColorC's rubbish is replaced by the default's entry, and a
  // fresh read returns the same array.
  WriteCustomColors(ini, colors);
  EXPECT_EQ(ini.ReadString(kCustomColorSection, "ColorP", ""), "ColorP=00C0FF");
  EXPECT_EQ(ini.ReadString(kCustomColorSection, "ColorC", ""), "ColorC=FFFFFF");
  EXPECT_EQ(ReadCustomColors(ini), colors);
}

// ---- the reorder and the line operations ----

void SetNames(const std::vector<std::string>& names) {
  // Lines are numbered from 1, so names[i] goes to line i+1. Empty names are skipped and their
  // lines stay cleared. Each link is 100+i, so a link shows which original line it came from; C,
  // at i=2, gets "102".
  ClearEditorLines();
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty()) continue;
    EditQty[i + 1] = "1 cup";
    EditIngName[i + 1] = names[i];
    EditLink[i + 1] = std::to_string(100 + i);
  }
}

std::vector<std::string> Names(int n) {
  std::vector<std::string> names;
  for (int i = 1; i <= n; ++i) names.push_back(EditIngName[i].str());
  return names;
}

TEST(EditorReorder, PicksCompleteTheOrderAndApplyToTheLines) {
  SetNames({"A", "B", "C", "D", "E"});
  IngredientOrder order;
  order.LoadFromEditor();
  ASSERT_EQ(order.RowCount(), 5);
  // Click takes a row index counted from 0 over the listed rows. Row 2 is C and row 0 is A, and
  // RowText shows each pick's number in brackets.
  EXPECT_EQ(order.Click(2), IngredientOrder::Pick::Picked);
  EXPECT_EQ(order.Click(0), IngredientOrder::Pick::Picked);
  EXPECT_EQ(order.RowText(2), "[ 1] 1 cup C");
  EXPECT_EQ(order.Click(2), IngredientOrder::Pick::AlreadyPicked);
  EXPECT_EQ(order.Click(7), IngredientOrder::Pick::Nothing);
  ASSERT_TRUE(order.Complete());
  EXPECT_EQ(order.Lines(), (std::vector<int>{3, 1, 2, 4, 5}));
  // After Undo, picking can go on: clicking A, the last pick, takes it back, so the completed
  // order is C followed by A, B, D, E.
  order.Undo();
  EXPECT_EQ(order.Click(0), IngredientOrder::Pick::Unpicked);  // the last pick
  EXPECT_EQ(order.RowText(0), "[  ] 1 cup A");
  ASSERT_TRUE(order.Complete());
  ApplyLineOrder(order.Lines());
  EXPECT_EQ(Names(5), (std::vector<std::string>{"C", "A", "B", "D", "E"}));
  EXPECT_EQ(EditLink[1].str(), "102");  // the link moves with its line
  // Nothing picked: nothing to complete.
  IngredientOrder none;
  none.LoadFromEditor();
  EXPECT_FALSE(none.Complete());
}

TEST(EditorReorder, EmptyLinesBetweenUsedOnesAreNotShifted) {
  SetNames({"A", "", "C", "", "E"});
  IngredientOrder order;
  order.LoadFromEditor();
  ASSERT_EQ(order.RowCount(), 3);
  order.Click(2);  // "E", on line 5
  ASSERT_TRUE(order.Complete());
  EXPECT_EQ(order.Lines(), (std::vector<int>{5, 1, 3}));
  ApplyLineOrder(order.Lines());
  EXPECT_EQ(Names(5), (std::vector<std::string>{"E", "A", "C", "", ""}));
  // Order entries outside 1..50 or repeated are ignored.
  ApplyLineOrder({0, 2, 2, 51});
  EXPECT_EQ(Names(3), (std::vector<std::string>{"A", "E", "C"}));
}

TEST(EditorLines, InsertDeleteAndCompact) {
  SetNames({"A", "", "B"});
  EditPrep[2] = " ";  // a blank preparation: not empty, so kept
  CompactEditorLines();
  EXPECT_EQ(Names(3), (std::vector<std::string>{"A", "", "B"}));
  EditPrep[2].clear();
  CompactEditorLines();
  EXPECT_EQ(Names(3), (std::vector<std::string>{"A", "B", ""}));
  InsertEditorLine(1);
  EXPECT_EQ(Names(3), (std::vector<std::string>{"", "A", "B"}));
  EXPECT_TRUE(LineIsEmpty(1));
  DeleteEditorLine(1);
  EXPECT_EQ(Names(3), (std::vector<std::string>{"A", "B", ""}));
  EditIngName[kEditorLines] = "Last";
  // With the last line in use, an insert pushes that line's content off the end.
  InsertEditorLine(1);
  EXPECT_EQ(EditIngName[kEditorLines].str(), "");  // bumped off
  // Deleting the last line leaves it empty, because nothing follows it to shift up.
  DeleteEditorLine(kEditorLines);
  EXPECT_TRUE(LineIsEmpty(kEditorLines));
  // Each '^' field separator is turned into '-'.
  EXPECT_EQ(WithoutFieldSeparators("Salt^Pepper^"), "Salt-Pepper-");
}

}  // namespace
}  // namespace app
