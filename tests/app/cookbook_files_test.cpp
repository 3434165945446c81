// Whole-cookbook file work without windows: names typed for a new cookbook, the same file
// reached by other names (links, letter case), copying a cookbook whole or not at all,
// collecting an index's references and the comparison file of two real cookbooks.
#include "app/cookbook_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/winfile.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/util/shortstring.h"
#include "tests/platform/base/scratch_folder.h"
#include "tests/storage/cookbook/store_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace storage::testing;

// Every recipe gets the same "Soups" and "Bean" fields, so the names alone set the key order.
std::vector<storage::TRecipeRec> Recipes(const std::vector<std::string>& names) {
  std::vector<storage::TRecipeRec> out;
  for (const std::string& n : names) out.push_back(MakeRecipe(n, "Soups", "Bean"));
  return out;
}

// A line of the comparison: the recipe's name key, trimmed, indented.
std::string Line(const std::string& name) {
  // Builds the expected line from key 1 as BuildBrowserKey makes it for the fields Recipes uses;
  // nine blanks indent it and CRLF ends it.
  return "         " + storage::TrimBlanks(storage::BuildBrowserKey(MakeRecipe(name, "Soups", "Bean"), 1)) + "\r\n";
}

// Counts only regular files directly in the folder, so subfolders such as FOLDER.IX are left out.
size_t FilesIn(const std::string& folder) {
  size_t n = 0;
  for (const auto& entry : fs::directory_iterator(folder)) n += entry.is_regular_file() ? 1 : 0;
  return n;
}

class CookbookFilesTest : public StoreTest {};

// A .zip in either letter case becomes .RWZ, .RWZ stays, another extension such as .txt is kept,
// and a dot in a folder name is no extension.
TEST(CookbookNames, NewCookbookNamesGetTheDataExtension) {
  const struct {
    const char* typed;
    const char* data;
  } cases[] = {
      {"/b/Family", "/b/Family.RWZ"},       {"/b/Family.zip", "/b/Family.RWZ"},
      {"/b/Family.ZIP", "/b/Family.RWZ"},   {"/b/Family.RWZ", "/b/Family.RWZ"},
      {"/b/my.books/Family", "/b/my.books/Family.RWZ"}, {"/b/Family.txt", "/b/Family.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(app::CookbookDataName(c.typed), c.data) << c.typed;
  // Lower-case usda.rwz counts as the nutrient database; the packed USDA.ZIP name does not.
  EXPECT_TRUE(app::IsNutrientDatabase("/data/usda.rwz"));
  EXPECT_FALSE(app::IsNutrientDatabase("/data/USDA.ZIP"));
  const app::CookbookFiles files = app::FilesOfCookbook("/b/Family.RWZ");
  // A cookbook's files are data, index, .IX2 and zip, in that order.
  EXPECT_EQ(files.All(), (std::vector<std::string>{"/b/Family.RWZ", "/b/Family.IX", "/b/Family.IX2", "/b/Family.ZIP"}));
}

TEST(CookbookNames, OneFileUnderOtherNamesIsTheSameFile) {
  ScratchFolder folder;
  ::WriteWholeFile(folder / "BOOK.RWZ", "data");
  ::WriteWholeFile(folder / "OTHER.RWZ", "data");
  // A symbolic link and a hard link reach BOOK.RWZ under other names; OTHER.RWZ has equal content
  // yet is a separate file.
  fs::create_symlink(folder / "BOOK.RWZ", folder / "LINKED.RWZ");
  fs::create_hard_link(folder / "BOOK.RWZ", folder / "HARD.RWZ");
  fs::create_directory(folder / "sub");
  // Letter case alone still gives the same file, although only BOOK.RWZ exists in the folder.
  EXPECT_TRUE(app::SameFile(folder / "BOOK.RWZ", folder / "book.rwz"));
  EXPECT_TRUE(app::SameFile(folder / "BOOK.RWZ", folder / "sub/../BOOK.RWZ"));
  EXPECT_TRUE(app::SameFile(folder / "BOOK.RWZ", folder / "LINKED.RWZ"));
  EXPECT_TRUE(app::SameFile(folder / "BOOK.RWZ", folder / "HARD.RWZ"));
  EXPECT_FALSE(app::SameFile(folder / "BOOK.RWZ", folder / "OTHER.RWZ"));
  // Names of files that don't exist are compared too: sub/.. resolves away, and two different
  // names differ.
  EXPECT_TRUE(app::SameFile(folder / "NEW.RWZ", folder / "sub/../NEW.RWZ"));
  EXPECT_FALSE(app::SameFile(folder / "NEW.RWZ", folder / "NEW2.RWZ"));
  // A cookbook reached through a linked index shares files with the other.
  fs::create_symlink(folder / "BOOK.RWZ", folder / "TWIN.IX");
  // TWIN.RWZ does not exist, but its index TWIN.IX links to BOOK.RWZ, so the two cookbooks share a
  // file.
  EXPECT_TRUE(app::CookbooksShareFiles(folder / "TWIN.RWZ", folder / "BOOK.RWZ"));
  EXPECT_FALSE(app::CookbooksShareFiles(folder / "OTHER.RWZ", folder / "BOOK.RWZ"));
}

TEST_F(CookbookFilesTest, CopyIsWholeOrLeavesTheTargetAsItWas) {
  MakeCookbook(Data("SOURCE.RWZ"), Recipes({"Apple Pie", "Bean Soup"}));
  ::WriteWholeFile(Data("SOURCE.IX2"), "Notes\r\nDish\r\n");
  // Overwriting a cookbook: every file replaced, the old ones gone.
  MakeCookbook(Data("TARGET.RWZ"), Recipes({"Corn Bread"}));
  ASSERT_TRUE(app::CopyCookbook(Data("SOURCE.RWZ"), Data("TARGET.RWZ")).Ok);
  for (const char* ext : {".RWZ", ".IX", ".IX2"})
    EXPECT_EQ(::ReadWholeFile(Data(std::string("TARGET") + ext)), ::ReadWholeFile(Data(std::string("SOURCE") + ext))) << ext;
  storage::IsamFileBlockPtr fb = nullptr;
  storage::BTOpenFileBlock(fb, Data("TARGET.RWZ"), false, false, false, false);
  ASSERT_TRUE(storage::IsamStatus.Ok);
  // Two keys under key 1 show the source's two recipes replaced the target's one.
  EXPECT_EQ(storage::BTUsedKeys(fb, 1), 2);
  storage::BTCloseFileBlock(fb);

  // A source without information file: the target's old one goes with the rest.
  fs::remove(Data("SOURCE.IX2"));
  ASSERT_TRUE(app::CopyCookbook(Data("SOURCE.RWZ"), Data("TARGET.RWZ")).Ok);
  EXPECT_FALSE(fs::exists(Data("TARGET.IX2")));

  // A folder stands where the index goes: nothing of the copy is put in place.
  fs::create_directory(Data("FOLDER.IX"));
  const app::CopyResult blocked = app::CopyCookbook(Data("SOURCE.RWZ"), Data("FOLDER.RWZ"));
  EXPECT_FALSE(blocked.Ok);
  // FailedFile names the path that blocked the copy, the target's index.
  EXPECT_EQ(blocked.FailedFile, Data("FOLDER.IX"));
  EXPECT_FALSE(fs::exists(Data("FOLDER.RWZ")));

  // The index cannot be read: the target keeps its files and nothing is left behind.
  MakeCookbook(Data("KEPT.RWZ"), Recipes({"Corn Bread"}));
  const std::string keptData = ::ReadWholeFile(Data("KEPT.RWZ")), keptIndex = ::ReadWholeFile(Data("KEPT.IX"));
  // Without SOURCE.IX the index cannot be read; the failure still names the target's index and
  // reports file-not-found.
  fs::remove(Data("SOURCE.IX"));
  // Counting files first shows that the failed copy leaves no partial or temporary file beside the
  // target.
  const size_t before = FilesIn(Data());
  const app::CopyResult failed = app::CopyCookbook(Data("SOURCE.RWZ"), Data("KEPT.RWZ"));
  EXPECT_FALSE(failed.Ok);
  EXPECT_EQ(failed.FailedFile, Data("KEPT.IX"));
  EXPECT_EQ(failed.Error, platform::kErrorFileNotFound);
  EXPECT_EQ(::ReadWholeFile(Data("KEPT.RWZ")), keptData);
  EXPECT_EQ(::ReadWholeFile(Data("KEPT.IX")), keptIndex);
  EXPECT_EQ(FilesIn(Data()), before);
}

// Keeps the permission bits with setuid, setgid and sticky; a failed stat gives 0, which no case
// expects.
unsigned ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A copy is no wider than the book it comes from, whatever the umask or the replaced
// files allowed; a replaced file that was narrower stays so.
TEST_F(CookbookFilesTest, ACopyIsNoWiderThanItsSource) {
  // Each copy keeps only the bits both source and target allow: {0640, 0664} gives 0640, {0644,
  // 0600} gives 0600, and with no target the source's mode holds.
  const struct {
    mode_t source;
    mode_t target;  // 0: no target yet
    mode_t copy;
  } cases[] = {
      {0600, 0, 0600}, {0600, 0644, 0600}, {0640, 0664, 0640}, {0644, 0, 0644}, {0644, 0600, 0600},
  };
  MakeCookbook(Data("SOURCE.RWZ"), Recipes({"Apple Pie"}));
  ::WriteWholeFile(Data("SOURCE.IX2"), "Notes\r\n");
  // Under umask 022 a new file would get 0644, so the 0600 source cases show the copy follows the
  // source, not the umask.
  const mode_t saved = ::umask(022);
  int n = 0;
  for (const auto& c : cases) {
    const std::string target = "T" + std::to_string(n++);
    if (c.target) MakeCookbook(Data(target + ".RWZ"), Recipes({"Corn Bread"}));
    for (const char* ext : {".RWZ", ".IX", ".IX2"}) {
      EXPECT_EQ(::chmod(Data(std::string("SOURCE") + ext).c_str(), c.source), 0);
      if (c.target) {
        // An .IX2 the target lacks is written as a small file so all three target files carry the
        // case's mode.
        if (!fs::exists(Data(target + ext))) ::WriteWholeFile(Data(target + ext), "old");
        EXPECT_EQ(::chmod(Data(target + ext).c_str(), c.target), 0);
      }
    }
    EXPECT_TRUE(app::CopyCookbook(Data("SOURCE.RWZ"), Data(target + ".RWZ")).Ok) << target;
    for (const char* ext : {".RWZ", ".IX", ".IX2"}) EXPECT_EQ(ModeOf(Data(target + ext)), c.copy) << target << ext;
  }
  ::umask(saved);
}

TEST_F(CookbookFilesTest, ErasingReportsWhatStays) {
  ::WriteWholeFile(Data("GONE.RWZ"), "x");
  fs::create_directory(Data("STAYS.IX"));
  // The folder cannot be erased and is reported; the never-made NONE.IX2 is not.
  const std::vector<std::string> failed = app::EraseFiles({Data("GONE.RWZ"), Data("STAYS.IX"), Data("NONE.IX2")});
  EXPECT_EQ(failed, std::vector<std::string>{Data("STAYS.IX")});
  EXPECT_FALSE(fs::exists(Data("GONE.RWZ")));
}

TEST_F(CookbookFilesTest, RefsAreCollectedInKeyOrderUpToTheLimit) {
  // Recipes go in out of name order, so the result order must come from key 1.
  MakeCookbook(Data("BOOK.RWZ"), Recipes({"Fig Jam", "Apple Pie", "Corn Bread", "Bean Soup"}));
  storage::IsamFileBlockPtr fb = nullptr;
  storage::BTOpenFileBlock(fb, Data("BOOK.RWZ"), false, false, false, false);
  ASSERT_TRUE(storage::IsamStatus.Ok);
  std::vector<int32_t> refs;
  ASSERT_TRUE(app::CollectRefs(fb, 1, 10, refs));
  ASSERT_EQ(refs.size(), 4u);
  std::vector<std::string> names;
  for (int32_t ref : refs) {
    // Each reference is read back and unpacked to check the name behind it.
    storage::TPackedRecipeRec buf{};
    uint16_t len = 0;
    storage::BTGetVariableRec(fb, ref, buf.data(), uint32_t(buf.size()), len);
    storage::TRecipeRec r{};
    ASSERT_TRUE(storage::UnpackRecipeRecord(buf.data(), len, r));
    names.push_back(r.RecipeName.str());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Apple Pie", "Bean Soup", "Corn Bread", "Fig Jam"}));
  // refs still holds four, so a size of two shows the call replaces the list and stops at the
  // limit.
  ASSERT_TRUE(app::CollectRefs(fb, 1, 2, refs));
  EXPECT_EQ(refs.size(), 2u);
  storage::BTCloseFileBlock(fb);
}

TEST_F(CookbookFilesTest, ComparisonListsWhatEachCookbookLacks) {
  // Corn Bread is in MINE twice and listed twice; Apple Pie 2 does not match Apple Pie, so both
  // are listed as lacking.
  MakeCookbook(Data("MINE.RWZ"), Recipes({"Apple Pie", "Bean Soup", "Corn Bread", "Corn Bread"}));
  MakeCookbook(Data("THEIRS.RWZ"), Recipes({"Bean Soup", "Date Cake", "Apple Pie 2"}));
  storage::IsamFileBlockPtr mine = nullptr;
  storage::BTOpenFileBlock(mine, Data("MINE.RWZ"), false, false, false, false);
  ASSERT_TRUE(storage::IsamStatus.Ok);
  const std::string out = Data("COMPARE.OUT");
  ::WriteWholeFile(out, "an older comparison that is longer than the new one will be, by far, really");
  ASSERT_EQ(app::WriteCookbookComparison(mine, "MINE.RWZ", Data("THEIRS.RWZ"), out), app::CompareOutcome::Written);
  const std::string stars(59, '*');
  // The open cookbook is named as passed, the other by its full path; each section ends with a
  // blank line and 59 stars.
  const std::string expected =
      "               Brimvale Cookbook Comparison\r\n\r\n"
      "     The following recipes are in MINE.RWZ but NOT in " + Data("THEIRS.RWZ") + "...\r\n\r\n"
      + Line("Apple Pie") + Line("Corn Bread") + Line("Corn Bread") + "\r\n"
      "     " + stars + "\r\n"
      "     The following recipes are in " + Data("THEIRS.RWZ") + " but NOT in MINE.RWZ...\r\n\r\n"
      + Line("Apple Pie 2") + Line("Date Cake") + "\r\n"
      "     " + stars + "\r\n";
  EXPECT_EQ(::ReadWholeFile(out), expected);

  // The other cookbook is closed again: it opens exclusively afterwards.
  storage::IsamFileBlockPtr theirs = nullptr;
  storage::BTOpenFileBlock(theirs, Data("THEIRS.RWZ"), false, false, false, false);
  EXPECT_TRUE(storage::IsamStatus.Ok);
  storage::BTCloseFileBlock(theirs);

  // A cookbook that does not exist cannot be opened as the other.
  EXPECT_EQ(app::WriteCookbookComparison(mine, "MINE.RWZ", Data("MISSING.RWZ"), out),
            app::CompareOutcome::OtherNotOpened);
  EXPECT_EQ(app::WriteCookbookComparison(mine, "MINE.RWZ", Data("THEIRS.RWZ"), Data("no/such/folder/C.OUT")),
            app::CompareOutcome::OutputNotCreated);
  // The open cookbook itself cannot be opened a second time.
  EXPECT_EQ(app::WriteCookbookComparison(mine, "MINE.RWZ", Data("MINE.RWZ"), out),
            app::CompareOutcome::OtherNotOpened);
  storage::BTCloseFileBlock(mine);
}

}  // namespace
