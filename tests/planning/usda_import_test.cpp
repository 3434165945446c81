/*
 * Tests the USDA table import: splitting a caret-separated line and reading its numbers, importing
 * a full release table and checking twenty items against an independent Python reader, the same
 * table in the 53-field layout, keeping locked items while counting duplicates, and refusing
 * damaged, empty or missing files. Damaged input must leave the database exactly as it was.
 * Databases are compared through Snapshot, which walks the item-number index and encodes each
 * record, so equal snapshots mean the same items stored the same way.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>

#include "planning/usda_import.h"
#include "planning/usda_layout.h"
#include "tests/planning/nutrition_fixture.h"

namespace planning {
namespace {

using testing::NutritionTest;

// BRIMVALE_SHARED_DATA is a build-time define; the release test skips when the file is not there.
const std::string kSr21 = std::string(BRIMVALE_SHARED_DATA) + "/usda/ABBREV.txt";

// Blank lines, and lines that are only the "\r" left of a blank CR LF line, are dropped; the other
// lines keep their trailing "\r".
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);)
    if (!l.empty() && l != "\r") lines.push_back(l);
  return lines;
}

void WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const auto& l : lines) out << l << "\r\n";
}

// getline drops a final empty field, so the emplace_back restores it: "a^" gives {"a", ""}, not
// {"a"}; an empty string gives no parts.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::stringstream in(s);
  for (std::string p; std::getline(in, p, sep);) parts.push_back(p);
  if (!s.empty() && s.back() == sep) parts.emplace_back();
  return parts;
}

// Join undoes Split: Join(Split(s, c), c) gives s back, trailing separator included.
std::string Join(const std::vector<std::string>& parts, char sep) {
  std::string s;
  for (std::size_t i = 0; i < parts.size(); ++i) s += (i ? std::string(1, sep) : "") + parts[i];
  return s;
}

// The same line in the layout of releases 22-28: vitamin D (ug and IU) after vitamin E.
std::string To53Fields(const std::string& line) {
  std::vector<std::string> f = Split(line, '^');
  // Inserting at index 41 shifts every later field two places, and every line gets the same two
  // values.
  f.insert(f.begin() + 41, {"9.5", "380"});
  return Join(f, '^');
}

// The line of an oldest-layout table.
std::string Line38(const std::string& number, const std::string& description, float calories,
                   const std::string& refuse = "0") {
  std::vector<std::string> f = {"~" + number + "~", "~" + description + "~"};
  // Each nutrient is 1 except calories, which carries the given value so items can be told apart;
  // std::to_string writes six decimals, e.g. 3 becomes "3.000000".
  for (int k = 0; k < kNutrientCount; ++k) f.push_back(k == kCalories ? std::to_string(calories) : "1");
  // The five trailing fields follow the order the reference check reads: gram weight, household
  // equivalent, alternate grams (empty, read as 0), alternate equivalent and refuse percent.
  f.insert(f.end(), {"100", "~1 cup~", "", "~~", refuse});
  return Join(f, '^');
}

// Every item by item number, as stored images.
std::map<std::string, NutrientImage> Snapshot(NutrientDatabase& db) {
  std::map<std::string, NutrientImage> items;
  // BTClearKey resets the index position so BTNextKey starts from the first key; the loop ends
  // when IsamStatus stops being Ok.
  storage::BTClearKey(db.FileBlock(), kItemNumberKey);
  for (;;) {
    int32_t ref = 0;
    std::string key;
    storage::BTNextKey(db.FileBlock(), kItemNumberKey, ref, key);
    if (!storage::IsamStatus.Ok) break;
    TNutrientRecord rec;
    EXPECT_TRUE(db.GetNutrient(ref, rec));
    // EncodeNutrient makes comparable images, so map equality covers every stored field, not only
    // descriptions.
    items[key] = EncodeNutrient(rec);
  }
  return items;
}

TEST(UsdaLayout, SplittingAndFields) {
  // The line mixes an empty field, letters, blanks around a number, a quote inside a tilde-quoted
  // field and a trailing CR; the tildes are stripped and the description lower-cased.
  auto f = SplitAbbrevLine("~01001~^~BUTTER,WITH SALT~^15.87^^abc^ 2.5 ^~1 pat (1\" sq)~^  7 \r");
  ASSERT_EQ(f.size(), 8u);
  EXPECT_EQ(f[0], "01001");
  EXPECT_EQ(f[1], "butter,with salt");
  EXPECT_EQ(AbbrevNumber(f[2]), 15.87);
  EXPECT_EQ(AbbrevNumber(f[3]), 0);  // empty
  EXPECT_EQ(AbbrevNumber(f[4]), 0);  // letters
  EXPECT_EQ(AbbrevNumber(f[5]), 2.5);
  // Words a number reader would take as no finite value, or one past a single's range.
  for (const char* odd : {"nan", "inf", "-infinity", "1e39", "1e999"})
    EXPECT_EQ(AbbrevNumber(odd), 0) << odd;
  EXPECT_EQ(f[6], "1 pat (1\" sq)");
  EXPECT_EQ(AbbrevRefusePercent(f[7]), 7);
  // The refuse percent must be a whole number fitting a signed byte, -128..127; one past either
  // end, a fraction or letters give nullopt, while empty gives 0.
  const std::pair<const char*, std::optional<int>> refuse[] = {
      {"", 0}, {"127", 127}, {"-128", -128}, {"128", std::nullopt}, {"-129", std::nullopt},
      {"1.5", std::nullopt}, {"x", std::nullopt}};
  for (const auto& [text, want] : refuse) EXPECT_EQ(AbbrevRefusePercent(text), want) << text;
  auto none = SplitAbbrevLine("  no separators ");
  ASSERT_EQ(none.size(), 1u);
  // Layouts are found by field count; 52 fields match none.
  EXPECT_EQ(FindUsdaLayout(38)->FieldCount, 38);
  EXPECT_EQ(FindUsdaLayout(52), nullptr);
}

TEST_F(NutritionTest, ImportsTheRelease21TableAndItsNewerLayout) {
  if (!std::filesystem::exists(kSr21)) GTEST_SKIP() << "no shared data at " << kSr21;
  std::vector<std::string> lines = Lines(kSr21);
  NutrientDatabase db(DataDir(), Prompts());
  UsdaImportResult r = ImportAbbrevFile(db, kSr21, DataDir(), Prompts());
  ASSERT_TRUE(r.Ok) << (messages.empty() ? "" : messages.back());
  // Every nonblank line becomes exactly one item: lines read, items added, item count and
  // description-index keys all equal the line count.
  EXPECT_EQ(r.LinesRead, static_cast<int>(lines.size()));
  EXPECT_EQ(r.Added, static_cast<int>(lines.size()));
  EXPECT_EQ(db.ItemCount(), static_cast<int>(lines.size()));
  EXPECT_EQ(storage::BTUsedKeys(db.FileBlock(), kDescriptionKey), static_cast<int>(lines.size()));

  // Twenty items against what an independent reader takes from the file.
  std::string command = "python3 '" + std::string(BRIMVALE_SOURCE_DIR) +
                        "/tests/planning/usda_reference.py' '" + kSr21 + "' 20";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  ASSERT_EQ(pclose(pipe), 0);
  int checked = 0;
  for (const std::string& line : Split(out, '\n')) {
    if (line.empty()) continue;
    std::vector<std::string> f = Split(line, '|');
    ASSERT_EQ(f.size(), 2u + kNutrientCount + 5u) << line;
    std::string description = db.FindNutrientByNumber(f[0]);
    const TNutrientRecord& item = db.CurNutrient;
    // Texts are compared against the reference cut to 60 and 120 characters, so longer text is
    // expected to be truncated, not refused.
    EXPECT_EQ(description, f[1].substr(0, 60));
    for (int k = 0; k < kNutrientCount; ++k)
      EXPECT_FLOAT_EQ(item.Nutrients[k], std::stof(f[2 + k])) << f[0] << " nutrient " << k;
    EXPECT_FLOAT_EQ(item.GramWeight, std::stof(f[33]));
    EXPECT_EQ(item.HouseholdEquivalent.str(), f[34].substr(0, 120));
    EXPECT_FLOAT_EQ(item.AltGrams, std::stof(f[35]));
    EXPECT_EQ(item.AltEquivalent.str(), f[36].substr(0, 120));
    EXPECT_EQ(item.RefusePercent, std::stoi(f[37]));
    EXPECT_EQ(item.Locked, 0);
    ++checked;
  }
  EXPECT_EQ(checked, 20);

  // The table rewritten in the 53-field layout gives the same items.
  std::vector<std::string> newer;
  // The rewritten table goes into a separate folder and a second database; equal snapshots mean
  // the two extra fields change no stored item.
  for (const auto& l : lines) newer.push_back(To53Fields(l));
  storage::testing::ScratchDir other;
  WriteLines(other.File("ABBREV.TXT"), newer);
  NutrientDatabase db53(other.path() + "/", Prompts());
  std::string path53 = AbbrevFilePath(other.path() + "/");
  UsdaImportResult r53 = ImportAbbrevFile(db53, path53, other.path() + "/", Prompts());
  ASSERT_TRUE(r53.Ok);
  EXPECT_EQ(Snapshot(db53), Snapshot(db));
}

TEST_F(NutritionTest, LockedItemsStayAndDuplicatesAreCounted) {
  NutrientDatabase db(DataDir(), Prompts());
  ASSERT_TRUE(db.OpenNutrientDatabase());
  TNutrientRecord mine = Item("00002", "my own flour");
  mine.Locked = 1;
  ASSERT_TRUE(db.AddNutrient(mine));
  ASSERT_TRUE(db.AddNutrient(Item("00009", "old unlocked item")));
  std::vector<std::string> lines;
  // Item 00002 already exists and is locked, so its line is skipped as a duplicate, while the
  // unlocked 00009 is deleted: 1 deleted, 119 added, 1 skipped, 120 items counting the locked one.
  for (int i = 1; i <= 120; ++i) {
    char number[8];
    // %05d pads to five digits, so 3 becomes "00003"; eight bytes hold that and the terminator.
    std::snprintf(number, sizeof number, "%05d", i);
    lines.push_back(Line38(number, "ITEM " + std::to_string(i), static_cast<float>(i)));
  }
  WriteLines(dir_.File("abbrev.txt"), lines);
  UsdaImportResult r = ImportAbbrevFile(db, AbbrevFilePath(DataDir()), DataDir(), Prompts());
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.Deleted, 1);
  EXPECT_EQ(r.Added, 119);
  EXPECT_EQ(r.SkippedCount, 1);
  EXPECT_EQ(db.ItemCount(), 120);
  EXPECT_EQ(db.FindNutrientByNumber("00002"), "my own flour");
  // "ITEM 3" comes back lower-cased as "item 3", and calories carry the number given to Line38.
  EXPECT_EQ(db.FindNutrientByNumber("00003"), "item 3");
  EXPECT_FLOAT_EQ(db.CurNutrient.Nutrients[kCalories], 3);
  // No item named "old..." remains: 00009 now holds the file's "item 9".
  EXPECT_EQ(db.FindNutrientByName("old"), "");
  // Status lines appear at 50 and 100 entries, each with the duplicate count so far.
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Entries: 50  Dups skipped 1"), statuses.end());
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Entries: 100  Dups skipped 1"), statuses.end());
}

TEST_F(NutritionTest, DamagedFileChangesNothing) {
  NutrientDatabase db(DataDir(), Prompts());
  std::vector<std::string> good = {Line38("00001", "A", 1), Line38("00002", "B", 2),
                                   Line38("00003", "C", 3)};
  WriteLines(dir_.File("good.txt"), good);
  ASSERT_TRUE(ImportAbbrevFile(db, dir_.File("good.txt"), DataDir(), Prompts()).Ok);
  auto before = Snapshot(db);
  ASSERT_EQ(before.size(), 3u);

  // Cutting at the last '^' drops the refuse field, leaving a line one field short.
  std::string shortLine = Line38("00005", "E", 5);
  shortLine.resize(shortLine.rfind('^'));
  const struct {
    std::vector<std::string> lines;
    std::string says;
  } damaged[] = {
      {{Line38("00004", "D", 4), Line38("00005", "E", 5, "200")}, "line 2"},
      {{Line38("00004", "D", 4), Line38("00005", "E", 5), Line38("00006", "F", 6, "ten")}, "line 3"},
      {{Line38("00004", "D", 4), shortLine}, "line 2"},
      {{"~1~^~only three~^fields"}, "line 1"},
      {{}, "no food items"},  // an empty download must not wipe the items
      {{"", "   "}, "no food items"},
  };
  for (const auto& c : damaged) {
    messages.clear();
    WriteLines(dir_.File("bad.txt"), c.lines);
    UsdaImportResult r = ImportAbbrevFile(db, dir_.File("bad.txt"), DataDir(), Prompts());
    EXPECT_FALSE(r.Ok);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(c.says), std::string::npos) << messages[0];
    // After each refused file the database still holds exactly the three items from good.txt.
    EXPECT_EQ(Snapshot(db), before);
  }
  messages.clear();
  UsdaImportResult missing = ImportAbbrevFile(db, dir_.File("none.txt"), DataDir(), Prompts());
  EXPECT_FALSE(missing.Ok);
  ASSERT_EQ(messages.size(), 1u);
  // rfind(text, 0) == 0 checks that the message starts with this text.
  EXPECT_EQ(messages[0].rfind("Unable to open ABBREV.TXT\rMake sure it's in the " + DataDir(), 0), 0u);
  // Answering No changes nothing either.
  WriteLines(dir_.File("next.txt"), {Line38("00007", "G", 7)});
  // Prompts(false) makes the fixture's yes/no question answer No, so the import returns not Ok.
  EXPECT_FALSE(ImportAbbrevFile(db, dir_.File("next.txt"), DataDir(), Prompts(false)).Ok);
  EXPECT_EQ(Snapshot(db), before);
}

}  // namespace
}  // namespace planning
