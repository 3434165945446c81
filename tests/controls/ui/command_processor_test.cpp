// Key translation through the built-in command tables, two-key sequences, literal keys,
// table order and table naming, and the tables' text file form.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "controls/ovc_exceptions.h"
#include "controls/ui/command_processor.h"
#include "platform/base/exception.h"

namespace controls {
namespace {

using namespace platform;

// The constructor builds three tables in the order Default, WordStar, Grid, with Default active
// and WordStar not. GetTable looks a name up without regard to letter case, so "grid" finds
// Table(2).
TEST(CommandProcessor, BuiltInTablesHaveTheirSizesAndActivity) {
  TOvcCommandProcessor p;
  ASSERT_EQ(p.TableCount(), 3);
  EXPECT_EQ(p.Table(0)->TableName, "Default");
  EXPECT_EQ(p.Table(0)->Count(), 64);
  EXPECT_TRUE(p.Table(0)->IsActive);
  EXPECT_EQ(p.Table(1)->TableName, "WordStar");
  EXPECT_EQ(p.Table(1)->Count(), 40);
  EXPECT_FALSE(p.Table(1)->IsActive);
  EXPECT_EQ(p.Table(2)->TableName, "Grid");
  EXPECT_EQ(p.Table(2)->Count(), 38);
  EXPECT_EQ(p.GetTable("grid"), p.Table(2));
}

// Each case is a key, a shift state and the command the active Default table should return.
// NoCommand means no entry matched, as for a plain Q or the Ctrl key on its own. Marker commands
// are consecutive: Ctrl+5 gives ccGotoMarker0 + 5 and Ctrl+Shift+5 gives ccSetMarker0 + 5.
TEST(CommandProcessor, DefaultTableTranslatesKeys) {
  TOvcCommandProcessor p;
  struct Case {
    uint16_t key;
    TShiftState shift;
    uint16_t expected;
  } cases[] = {
      {VK_LEFT, ssCtrl, ccWordLeft}, {VK_LEFT, 0, ccLeft}, {VK_NEXT, 0, ccNextPage},
      {'5', ssCtrl, static_cast<uint16_t>(ccGotoMarker0 + 5)},
      {'5', ssCtrl | ssShift, static_cast<uint16_t>(ccSetMarker0 + 5)}, {'Q', 0, NoCommand},
      {VK_CONTROL, ssCtrl, NoCommand}, {VK_RETURN, ssCtrl, ccNewLine}, {'Z', ssCtrl | ssShift, ccRedo},
  };
  // Key and shift go into the failure message so a failing case can be picked out of the loop.
  for (const Case& c : cases) EXPECT_EQ(p.TranslateKey(c.key, c.shift), c.expected) << c.key << "/" << c.shift;
}

// With only WordStar active, Ctrl+Q opens a two-key sequence and TranslateKey returns PartialPair
// until a second key closes it. Shift on the second key gives BrokenPair and sets State() back to
// 0. Ctrl+P returns ccCtrlChar and makes the very next key pass through as NoCommand, while the
// key after that translates as usual (Ctrl+S to ccLeft).
TEST(CommandProcessor, WordStarPairsAndLiteralKeys) {
  TOvcCommandProcessor p;
  p.GetTable("Default")->IsActive = false;
  p.GetTable("WordStar")->IsActive = true;
  EXPECT_EQ(p.TranslateKey('Q', ssCtrl), PartialPair);
  EXPECT_EQ(p.TranslateKey(VK_CONTROL, ssCtrl), PartialPair);  // a shift key keeps the pair
  EXPECT_EQ(p.TranslateKey('S', 0), ccHome);
  EXPECT_EQ(p.TranslateKey('Q', ssCtrl), PartialPair);
  EXPECT_EQ(p.TranslateKey('S', ssCtrl), ccHome);  // Ctrl is allowed on the second key
  EXPECT_EQ(p.TranslateKey('Q', ssCtrl), PartialPair);
  EXPECT_EQ(p.TranslateKey('S', ssShift), BrokenPair);
  EXPECT_EQ(p.State(), 0);
  EXPECT_EQ(p.TranslateKey('P', ssCtrl), ccCtrlChar);
  EXPECT_EQ(p.TranslateKey('S', ssCtrl), NoCommand);  // passed on literally
  EXPECT_EQ(p.TranslateKey('S', ssCtrl), ccLeft);
}

TEST(CommandProcessor, EarlierTableWins) {
  TOvcCommandProcessor p;
  // WordStar first, then Default: Ctrl+X is ccDown, not ccCut.
  auto table = std::make_unique<TOvcCommandTable>();
  table->TableName = "Mine";
  // Every built-in WordStar entry is copied into "Mine". ClearTables then leaves "Mine" as the
  // only table, and Default is created after it, so "Mine" is asked first.
  for (const TOvcCmdRec& e : BuiltInCommands("WordStar")) table->AddCommand(e);
  p.ClearTables();
  p.AddTable(std::move(table));
  p.CreateCommandTable("Default", true);
  for (const TOvcCmdRec& e : BuiltInCommands("Default")) p.AddCommand("Default", e);
  EXPECT_EQ(p.TranslateKey('X', ssCtrl), ccDown);
  // TranslateUsing limits the lookup to the named tables, here Default alone, and is called
  // without a shift argument.
  EXPECT_EQ(p.TranslateUsing({"Default"}, VK_LEFT), ccLeft);
}

// A name that is already taken gets the first free number added to it. The two extra Default
// tables land at indices 3 and 4 as Default1 and Default2.
TEST(CommandProcessor, AddTableGivesUniqueNames) {
  TOvcCommandProcessor p;
  p.CreateCommandTable("Default", true);
  p.CreateCommandTable("Default", true);
  EXPECT_EQ(p.Table(3)->TableName, "Default1");
  EXPECT_EQ(p.Table(4)->TableName, "Default2");
  p.CreateCommandTable("Table7", true);
  p.CreateCommandTable("Table7", true);
  EXPECT_EQ(p.Table(6)->TableName, "Table7");  // no table is named "Table"
}

// Adding keys that are already in the table raises EDuplicateCommand, even with a different
// command, and an unknown table name raises ETableNotFound. Neither error changes the 64 entries.
TEST(CommandProcessor, AddCommandErrors) {
  TOvcCommandProcessor p;
  TOvcCmdRec left{VK_LEFT, 0, 0, 0, 300};
  EXPECT_THROW(p.AddCommand("Default", left), EDuplicateCommand);
  EXPECT_THROW(p.AddCommand("Nowhere", left), ETableNotFound);
  EXPECT_EQ(p.GetTable("Default")->Count(), 64);
  TOvcCmdRec f9{VK_F1 + 8, 0, 0, 0, 300};
  p.AddCommand("Default", f9);
  EXPECT_EQ(p.TranslateKey(VK_F1 + 8, 0), 300);
  // Keys() packs key, shift, second key and second shift one byte each from the low end. For
  // example, key 13 with shift byte 4 gives 13 + 4 × 256 = 1037.
  EXPECT_EQ(f9.Keys(), static_cast<uint32_t>(VK_F1 + 8));
  EXPECT_EQ((TOvcCmdRec{13, 4, 0, 0, 0}.Keys()), 1037u);
}

}  // namespace
}  // namespace controls

namespace controls {
namespace {

using namespace platform;

TEST(StoredCommandTables, BuiltInTablesStoreOnlyTheirDifferences) {
  TOvcCommandProcessor p;
  // An unchanged built-in table stores no pairs, because it still equals its built-in list.
  for (const TStoredCommandTable& t : p.StoredTables()) EXPECT_TRUE(t.Pairs.empty()) << t.Name;
  TOvcCommandTable* def = p.GetTable("Default");
  def->DeleteCommand(def->IndexOfKeys(TOvcCmdRec{VK_RETURN, 4, 0, 0, 0}));  // Ctrl+Enter removed
  def->ReplaceCommand(def->IndexOfKeys(TOvcCmdRec{VK_UP, 0, 0, 0, 0}), TOvcCmdRec{VK_UP, 0, 0, 0, 256});
  def->AddCommand(TOvcCmdRec{'B', 4, 0, 0, 258});
  // The stored pairs are (packed keys, command) for each difference only. 1037 with command 0
  // marks Ctrl+Enter as deleted, 38 (Up) carries its new 256, and 1090 = 'B' + 4 × 256 is the
  // added Ctrl+B.
  TStoredCommandTable stored = StoreCommandTable(*def);
  EXPECT_EQ(stored.Pairs, (std::vector<std::pair<uint32_t, uint16_t>>{{1037, 0}, {38, 256}, {1090, 258}}));

  // Loading the stored form into an empty table must rebuild the edited list entry for entry, in
  // the same order.
  TOvcCommandTable back;
  LoadCommandTable(back, stored);
  ASSERT_EQ(back.Count(), def->Count());
  for (int i = 0; i < back.Count(); ++i) EXPECT_EQ(back.GetCommand(i), def->GetCommand(i)) << i;
}

// For a table named Default, loading starts from the built-in list and applies each pair in place.
// Left keeps index 0 with command 256, and 1037 with command 0 removes Ctrl+Enter, leaving 63 of
// the 64 entries.
TEST(StoredCommandTables, LoadingAppliesPairsInPlace) {
  TOvcCommandTable t;
  LoadCommandTable(t, TStoredCommandTable{"Default", true, {{37, 256}, {1037, 0}}});
  EXPECT_EQ(t.Count(), 63);
  EXPECT_EQ(t.GetCommand(0), (TOvcCmdRec{VK_LEFT, 0, 0, 0, 256}));  // Left keeps its place
  EXPECT_EQ(t.IndexOfKeys(TOvcCmdRec{VK_RETURN, 4, 0, 0, 0}), -1);
  TOvcCommandTable mine;
  // The stored form's bool sets IsActive. A name that is not built in starts from an empty list.
  LoadCommandTable(mine, TStoredCommandTable{"Mine", false, {{1037, 0}, {65, 300}}});
  EXPECT_EQ(mine.Count(), 2);  // other tables keep every pair, zero commands too
  EXPECT_FALSE(mine.IsActive);
}

}  // namespace
}  // namespace controls

namespace controls {
namespace {

// A private folder for the table files of one test.
class TableFileTest : public ::testing::Test {
 protected:
  // mkdtemp overwrites the XXXXXX in the buffer, so tmpl holds the created folder's path
  // afterwards. A null result fails SetUp before dir is set.
  void SetUp() override {
    char tmpl[] = "/tmp/cmdtable-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  // remove_all deletes the folder together with every file the test wrote into it.
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string File(const std::string& name) const { return dir + "/" + name; }
  // Binary mode keeps CR LF and other bytes exactly as given on both write and read.
  void Write(const std::string& name, const std::string& text) { std::ofstream(File(name), std::ios::binary) << text; }
  std::string Read(const std::string& name) {
    std::ostringstream s;
    s << std::ifstream(File(name), std::ios::binary).rdbuf();
    return s.str();
  }
  std::string dir;
};

// The file holds the table name on the first line, then one line per entry: four key bytes in
// 4-character columns and the command in a 6-character column, each line ended by CR LF. Loading
// the file adds a fourth table, renamed WordStar1 because WordStar exists, with the same 40
// entries in order.
TEST_F(TableFileTest, SavedTableReadsBackEntryForEntry) {
  TOvcCommandProcessor p;
  p.SaveCommandTable("wordstar", File("ws.cmd"));
  const std::string text = Read("ws.cmd");
  // Searching for CR LF from offset 10 skips the name line's break, so the substring ends after
  // the first entry line.
  EXPECT_EQ(text.substr(0, text.find("\r\n", 10) + 2), "WordStar\r\n  83   4   0   0    46\r\n");
  EXPECT_NE(text.find("  81   4  83 128    42\r\n"), std::string::npos);  // Ctrl+Q, S
  p.LoadCommandTable(File("ws.cmd"));
  ASSERT_EQ(p.TableCount(), 4);
  const TOvcCommandTable* copy = p.Table(3);
  EXPECT_EQ(copy->TableName, "WordStar1");
  ASSERT_EQ(copy->Count(), 40);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(copy->GetCommand(i), p.Table(1)->GetCommand(i)) << i;
  p.SaveCommandTable("no such table", File("none.cmd"));
  EXPECT_FALSE(std::filesystem::exists(File("none.cmd")));
}

// Each text is refused with ECmdProcessorError by both the table's and the processor's loader. The
// table keeps its name and its one entry, and the processor keeps its three tables.
TEST_F(TableFileTest, MalformedFilesAreRefusedAndChangeNothing) {
  const char* bad[] = {
      "",                                 // no name
      "Mine\n  65   4   0   0\n",          // four numbers
      "Mine\n  65   4   0   0   256   7\n",  // six
      "Mine\n 256   0   0   0   256\n",    // key beyond a byte
      "Mine\n  65   0   0   0 70000\n",    // command beyond 16 bits
      "Mine\n  65  -1   0   0   256\n",
      "Mine\n  6x   0   0   0   256\n",
  };
  for (const char* text : bad) {
    Write("bad.cmd", text);
    TOvcCommandTable t;
    t.TableName = "Kept";
    t.AddCommand(TOvcCmdRec{'A', 4, 0, 0, 256});
    EXPECT_THROW(t.LoadFromFile(File("bad.cmd")), ECmdProcessorError) << text;
    EXPECT_EQ(t.TableName, "Kept");
    EXPECT_EQ(t.Count(), 1);
    TOvcCommandProcessor p;
    EXPECT_THROW(p.LoadCommandTable(File("bad.cmd")), ECmdProcessorError);
    EXPECT_EQ(p.TableCount(), 3);
  }
  TOvcCommandTable t;
  EXPECT_THROW(t.LoadFromFile(File("missing.cmd")), platform::Exception);
  // LF-only line ends and a blank line are accepted. Nothing after the 0x1A byte is read as an
  // entry.
  Write("lf.cmd", "Mine\n 65 4 0 0 256\n\n 81 4 83 128 300\n\x1Ajunk");
  t.LoadFromFile(File("lf.cmd"));
  EXPECT_EQ(t.TableName, "Mine");
  ASSERT_EQ(t.Count(), 2);
  EXPECT_EQ(t.GetCommand(1), (TOvcCmdRec{'Q', 4, 'S', 128, 300}));
}

}  // namespace
}  // namespace controls
