// The aisle and store grid: both line forms, loading over an older grid, the store
// commands with their questions, the sort and row editing.
#include "planning/aisle_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "planning/aisle_commands.h"
#include "platform/base/dialogs.h"

namespace planning {
namespace {

using platform::DialogResult;
using platform::ScriptedDialogs;

// Heading row with three stores and four items.
std::vector<std::string> ThreeStores() {
  return {
      "Item^Link^Grand Mart^Price^Corner^Price^Hilltop^Price^^^^",
      "Milk^01077^3^2.49^12^2.59^Dairy^2.39^^^^",
      "Eggs^^3^1.99^12^2.10^Dairy^^^^^",
      "Flour^^7^3.10^^^Baking^3.00^^^^",
      "Apples^09003^1^0.99^1^1.05^Produce^0.89^^^^",
  };
}

AisleGrid Loaded(const std::vector<std::string>& lines) {
  AisleGrid grid;
  grid.Load(lines);
  return grid;
}

TEST(AisleGrid, CaretLinesReadBackIntoTheSameGridWithElevenSeparators) {
  const std::vector<std::string> lines = ThreeStores();
  AisleGrid grid = Loaded(lines);
  ASSERT_EQ(grid.RowCount(), 5);
  EXPECT_EQ(grid.Lines(), lines);
  EXPECT_EQ(grid.StoreName(3), "Hilltop");
  EXPECT_EQ(grid.Cell(3, 1), "2.49");

  // Padded cells come back trimmed, short lines get empty cells, and every written line
  // has exactly 11 separators.
  grid = Loaded({"Head^^A^Price", "  Rice ^ 2 ^ 5 "});
  EXPECT_EQ(grid.Cell(0, 1), "Rice");
  EXPECT_EQ(grid.Cell(2, 1), "5");
  for (const std::string& line : grid.Lines()) EXPECT_EQ(std::count(line.begin(), line.end(), '^'), 11) << line;
  EXPECT_EQ(grid.Lines()[1], "Rice^2^5^^^^^^^^^");
}

TEST(AisleGrid, FixedFormLinesAreCutAtTheirColumns) {
  std::string line = "Baking Powder";
  line.resize(40, ' ');
  line += "tsp  ";
  line += "  14           ";  // store 1's aisle, characters 46-60
  line += "1.29";             // its price from character 61
  const AisleRow row = ParseAisleLine(line);
  EXPECT_EQ(row[0], "Baking Powder");
  EXPECT_EQ(row[1], "tsp");
  EXPECT_EQ(row[2], "14");
  EXPECT_EQ(row[3], "1.29");
  EXPECT_EQ(row[4], "");
  std::string last(200, ' ');
  last.replace(185, 3, "9.9");  // column 11 = characters 181-195
  EXPECT_EQ(ParseAisleLine("x" + last.substr(1))[11], "9.9");
}

TEST(AisleGrid, LoadingReplacesTheOldGridAndReadsRowsWithoutAName) {
  AisleGrid grid = Loaded(ThreeStores());
  const std::vector<std::string> next = {"Item^^Shop^Price", "^99^4", "Bread^^2"};
  // A line whose item name was cleared keeps its link and aisle; nothing of the old "Milk"
  // row stays.
  grid.Load(next);
  ASSERT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(grid.Lines()[1], "^99^4^^^^^^^^^");
  EXPECT_EQ(grid.Cell(0, 2), "Bread");
  // Without lines the heading row is there for the store commands, with its headings: a
  // store added there is written in a line that reads back as the heading row.
  grid.Load({});
  EXPECT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(grid.Lines(), (std::vector<std::string>{kAisleHeadingLine}));
  grid.PutStore(1, "safeway");
  grid.EnsureItemRow();
  grid.SetCell(0, 1, "Milk");
  grid.SetCell(AisleColumnOf(1), 1, "3");
  AisleGrid again;
  again.Load(grid.Lines());
  EXPECT_EQ(again.StoreName(1), "Safeway");
  EXPECT_EQ(again.Cell(AisleColumnOf(1), 1), "3");
  // A heading row whose first cell was emptied is still written with one.
  again.SetCell(0, 0, "");
  EXPECT_EQ(again.Lines()[0], "Item Name^Nutri^Safeway^Price^^^^^^^^");
  // More lines than the starting rows grow the grid.
  std::vector<std::string> many(kStartRows + kGrowRows + 3, "Salt^^1");
  grid.Load(many);
  EXPECT_EQ(grid.RowCount(), int(many.size()));
  EXPECT_EQ(grid.Cell(0, int(many.size()) - 1), "Salt");
}

TEST(AisleGrid, CaretTypedIntoACellCannotSplitTheRow) {
  AisleGrid grid = Loaded(ThreeStores());
  grid.SetCell(0, 2, "Eggs^large");
  EXPECT_EQ(grid.Cell(0, 2), "Eggs large");
  EXPECT_EQ(Loaded(grid.Lines()).Row(2), grid.Row(2));
}

TEST(AisleStoreCommands, AddUpToFiveStoresThenRefuse) {
  ScriptedDialogs dialogs;
  AisleGrid grid = Loaded(ThreeStores());
  dialogs.ExpectInput("Add what store? (15 char max) ", std::string("  FARM stand market place"));
  EXPECT_TRUE(AddStoreCommand(grid));
  EXPECT_EQ(grid.StoreName(4), "Farm Stand Mark");
  EXPECT_EQ(grid.Cell(9, 0), "Price");
  dialogs.ExpectInput("Add what store? (15 char max) ", std::nullopt);
  EXPECT_FALSE(AddStoreCommand(grid));
  dialogs.ExpectInput("Add what store? (15 char max) ", std::string("depot"));
  EXPECT_TRUE(AddStoreCommand(grid));
  EXPECT_EQ(grid.StoreName(5), "Depot");
  dialogs.ExpectMessage("No more store slots available.", DialogResult::OK);
  EXPECT_FALSE(AddStoreCommand(grid));
  EXPECT_EQ(dialogs.LastKind(), platform::MessageKind::Warning);
  EXPECT_TRUE(dialogs.Failures().empty());
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST(AisleStoreCommands, DeletingTheMiddleStoreMovesTheNextPairLeft) {
  ScriptedDialogs dialogs;
  AisleGrid grid = Loaded(ThreeStores());
  dialogs.ExpectInput("Delete which store? ", std::string("nowhere"));
  dialogs.ExpectMessage("nowhere not found.", DialogResult::OK);
  EXPECT_FALSE(DeleteStoreCommand(grid));
  dialogs.ExpectInput("Delete which store? ", std::string("corner"));  // typed in lower case
  EXPECT_TRUE(DeleteStoreCommand(grid));
  EXPECT_EQ(grid.Lines()[0], "Item^Link^Grand Mart^Price^Hilltop^Price^^^^^^");
  EXPECT_EQ(grid.Lines()[1], "Milk^01077^3^2.49^Dairy^2.39^^^^^^");
  EXPECT_EQ(grid.Lines()[4], "Apples^09003^1^0.99^Produce^0.89^^^^^^");
  EXPECT_TRUE(dialogs.Failures().empty());
}

TEST(AisleStoreCommands, RenameAsksForTheNewNameAndCapitalisesIt) {
  ScriptedDialogs dialogs;
  AisleGrid grid = Loaded(ThreeStores());
  dialogs.ExpectInput("Rename which store? ", std::string("HILLTOP"));
  dialogs.ExpectInput("Rename Hilltop to what? ", std::string("valley foods"));
  EXPECT_TRUE(RenameStoreCommand(grid));
  EXPECT_EQ(grid.StoreName(3), "Valley Foods");
  dialogs.ExpectInput("Rename which store? ", std::string("Corner"));
  dialogs.ExpectInput("Rename Corner to what? ", std::nullopt);
  EXPECT_FALSE(RenameStoreCommand(grid));
  EXPECT_EQ(grid.StoreName(2), "Corner");
  EXPECT_TRUE(dialogs.Failures().empty());
}

TEST(AisleGrid, SortMovesWholeRowsByNameAndLeavesBlankRowsBelow) {
  AisleGrid grid = Loaded({"Item^Link^A^Price", "pears^^2", "", "Apples^123456789^1^0.50", "^", "apples^1^9",
                           "Zucchini^^4^^^^^^^^^x", ""});
  grid.Sort();
  ASSERT_EQ(grid.RowCount(), 8);
  EXPECT_EQ(grid.Lines()[0], "Item^Link^A^Price^^^^^^^^");
  EXPECT_EQ(grid.Cell(0, 1), "apples");  // link "1" before "12345"
  EXPECT_EQ(grid.Cell(2, 1), "9");
  EXPECT_EQ(grid.Cell(0, 2), "Apples");
  EXPECT_EQ(grid.Cell(1, 2), "123456789");  // the link is moved whole, not cut to the key width
  EXPECT_EQ(grid.Cell(0, 3), "pears");
  EXPECT_EQ(grid.Cell(11, 4), "x");
  for (int r = 5; r < 8; ++r) EXPECT_EQ(grid.Row(r), AisleRow{}) << r;
}

TEST(AisleStoreCommands, RowsAreInsertedAndDeletedWithAQuestionForFilledRows) {
  ScriptedDialogs dialogs;
  AisleGrid grid = Loaded(ThreeStores());
  grid.InsertRow(2);
  EXPECT_EQ(grid.RowCount(), 6);
  EXPECT_EQ(grid.Row(2), AisleRow{});
  EXPECT_EQ(grid.Cell(0, 3), "Eggs");
  EXPECT_TRUE(DeleteRowCommand(grid, 2));  // empty: no question
  dialogs.ExpectMessage("Delete Milk 01077?", DialogResult::No);
  EXPECT_FALSE(DeleteRowCommand(grid, 1));
  dialogs.ExpectMessage("Delete Milk 01077?", DialogResult::Yes);
  EXPECT_TRUE(DeleteRowCommand(grid, 1));
  EXPECT_EQ(grid.RowCount(), 4);
  EXPECT_EQ(grid.Cell(0, 1), "Eggs");
  EXPECT_FALSE(DeleteRowCommand(grid, 0));  // the heading row stays
  EXPECT_TRUE(dialogs.Failures().empty());
}

}  // namespace
}  // namespace planning
