// Reformatting every recipe and deleting duplicates over a real cookbook: each recipe
// visited once while its keys move, the keys kept in step with the records, duplicates
// found in name order, and the endings (stopped, failing write).
#include "app/recipe_maintenance.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/engine/isam.h"
#include "tests/storage/cookbook/store_test_support.h"

namespace {

using namespace storage;
using namespace storage::testing;

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

class RecipeMaintenanceTest : public StoreTest {
 protected:
  void TearDown() override {
    if (CookbookFileBlock) BTCloseFileBlock(CookbookFileBlock);
    CookbookFileBlock = nullptr;
    StoreTest::TearDown();
  }
  void Open(const std::vector<TRecipeRec>& recipes, bool readOnly = false) {
    path_ = Data("BOOK.RWZ");
    MakeCookbook(path_, recipes);
    BTOpenFileBlock(CookbookFileBlock, path_, readOnly, false, false, false);
    ASSERT_EQ(IsamStatus.Ok, 1);
    BTSetVariableRecBuffer(CookbookFileBlock);
  }
  std::vector<TRecipeRec> All() {
    std::vector<TRecipeRec> out;
    for (int32_t ref : app::KeyReferences(1)) {
      TRecipeRec r{};
      EXPECT_TRUE(app::ReadStoredRecipe(ref, r));
      out.push_back(r);
    }
    return out;
  }
  std::string path_;
};

// Lower-case names become upper-case: every key moves ahead of the keys not yet visited
// (upper-case letters sort first), which a walk of the key itself would meet again.
TEST_F(RecipeMaintenanceTest, ReformatVisitsEachRecipeOnceWhileItsKeysMove) {
  std::vector<TRecipeRec> recipes;
  for (int i = 0; i < 300; ++i)
    recipes.push_back(MakeRecipe("dish " + std::to_string(1000 + i), i % 2 ? "soups" : "breads", "corn"));
  Open(recipes);
  std::map<std::string, int> visits;
  int progressCalls = 0;
  const app::MaintenanceResult result = app::ReformatRecipes(
      [&](TRecipeRec& r) {
        ++visits[r.RecipeName.str()];
        r.RecipeName = Upper(r.RecipeName.str());
        r.Category = Upper(r.Category.str());
      },
      [&](int32_t done, int32_t total) {
        EXPECT_EQ(total, 300);
        EXPECT_EQ(done, ++progressCalls);
        return true;
      });
  EXPECT_EQ(result.Outcome, app::MaintenanceOutcome::Done);
  EXPECT_EQ(result.Changed, 300);
  EXPECT_EQ(visits.size(), 300u);
  for (const auto& [name, count] : visits) EXPECT_EQ(count, 1) << name;
  const std::vector<TRecipeRec> stored = All();
  ASSERT_EQ(stored.size(), 300u);
  for (const TRecipeRec& r : stored) EXPECT_EQ(r.RecipeName.str(), Upper(r.RecipeName.str()));
  EXPECT_EQ(CheckKeysMatchRecords(CookbookFileBlock), "");
}

TEST_F(RecipeMaintenanceTest, ReformatEndsOnAFailingWriteAndWhenStopped) {
  Open({MakeRecipe("a", "x", "y"), MakeRecipe("b", "x", "y"), MakeRecipe("c", "x", "y")}, true);
  const auto upper = [](TRecipeRec& r) { r.RecipeName = Upper(r.RecipeName.str()); };
  app::MaintenanceResult result = app::ReformatRecipes(upper, nullptr);
  EXPECT_EQ(result.Outcome, app::MaintenanceOutcome::WriteFailed);
  EXPECT_EQ(result.Changed, 0);
  BTCloseFileBlock(CookbookFileBlock);
  BTOpenFileBlock(CookbookFileBlock, path_, false, false, false, false);
  BTSetVariableRecBuffer(CookbookFileBlock);
  EXPECT_EQ(All()[0].RecipeName.str(), "a");

  result = app::ReformatRecipes(upper, [](int32_t done, int32_t) { return done < 2; });
  EXPECT_EQ(result.Outcome, app::MaintenanceOutcome::Stopped);
  EXPECT_EQ(result.Changed, 2);
  std::vector<std::string> names;
  for (const TRecipeRec& r : All()) names.push_back(r.RecipeName.str());
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "c"}));
}

TEST_F(RecipeMaintenanceTest, DuplicatesAreTheRecipesEqualToTheOneBeforeThem) {
  auto withFirstLine = [](const std::string& name, const std::string& ingredient, const std::string& notes) {
    TRecipeRec r = MakeRecipe(name, "Pies", "Apples", 2, notes);
    r.IngName[0] = ingredient;
    return r;
  };
  // Same name, category and main ingredient sort in the order they were added.
  Open({
      withFirstLine("Apple Pie", "apples", "first"),
      withFirstLine("Apple Pie", "apples", "other notes count for nothing"),  // duplicate
      withFirstLine("Apple Pie", "pears", "x"),                              // differs
      withFirstLine("Apple Pie", "apples", "x"),   // equals the first, not the one before it
      withFirstLine("Bean Soup", "beans", "x"),
      withFirstLine("Bean Soup", "beans", "x"),    // duplicate
      withFirstLine("Corn Bread", "apples", "x"),  // other name, same lines
  });
  const std::vector<int32_t> refs = app::KeyReferences(1);
  ASSERT_EQ(refs.size(), 7u);
  MarkTable.fill(0);
  MarkTable[0] = refs[1];
  MarkTable[1] = refs[4];
  MarkCount = 2;

  const app::MaintenanceResult result = app::DeleteDuplicateRecipes(nullptr);
  EXPECT_EQ(result.Outcome, app::MaintenanceOutcome::Done);
  EXPECT_EQ(result.Changed, 2);
  EXPECT_EQ(app::KeyReferences(1), (std::vector<int32_t>{refs[0], refs[2], refs[3], refs[4], refs[6]}));
  EXPECT_EQ(MarkCount, 1);
  EXPECT_EQ(MarkTable[0], 0);
  EXPECT_EQ(CheckKeysMatchRecords(CookbookFileBlock), "");
  // Nothing left to delete.
  EXPECT_EQ(app::DeleteDuplicateRecipes(nullptr).Changed, 0);
}

TEST_F(RecipeMaintenanceTest, DuplicatesStopWhenAskedAndReportAFailingRemoval) {
  Open({MakeRecipe("Pie", "a", "b"), MakeRecipe("Pie", "a", "b"), MakeRecipe("Pie", "a", "b")}, true);
  app::MaintenanceResult result = app::DeleteDuplicateRecipes(nullptr);
  EXPECT_EQ(result.Outcome, app::MaintenanceOutcome::WriteFailed);
  EXPECT_EQ(result.Changed, 0);
  BTCloseFileBlock(CookbookFileBlock);
  BTOpenFileBlock(CookbookFileBlock, path_, false, false, false, false);
  BTSetVariableRecBuffer(CookbookFileBlock);
  EXPECT_EQ(app::KeyReferences(1).size(), 3u);
  result = app::DeleteDuplicateRecipes([](int32_t done, int32_t) { return done < 2; });
  EXPECT_EQ(result.Outcome, app::MaintenanceOutcome::Stopped);
  EXPECT_EQ(result.Changed, 1);
  EXPECT_EQ(app::KeyReferences(1).size(), 2u);
}

// Passes over every recipe that meet damage in the name key (leaves swapped: entries out
// of order; a leaf's count lowered: fewer entries than the header counts) change nothing
// and say so; a recipe the index lists that cannot be read is passed over and said too.
TEST_F(RecipeMaintenanceTest, PassesThatMeetDamageChangeNothingAndSayIt) {
  constexpr size_t kPage = 6 + 62 * (kCookbookKeyLength + 9);
  constexpr size_t kBlock = kCookbookKeyCount * kPage;
  std::vector<TRecipeRec> recipes;
  for (int i = 0; i < 200; ++i)
    recipes.push_back(MakeRecipe("dish " + std::to_string(1000 + i), "soups", "corn"));
  path_ = Data("BOOK.RWZ");
  MakeCookbook(path_, recipes);
  const std::string index = Data("BOOK.IX");
  const std::vector<uint8_t> rwz = ReadWholeFile(path_), ix = ReadWholeFile(index);
  const size_t root = size_t(GetI32Of(ix, 16)) * kBlock;
  const size_t leaf0 = size_t(GetI32Of(ix, root + 2)) * kBlock;
  const size_t leaf1 = size_t(GetI32Of(ix, root + 6 + 4)) * kBlock;  // the first item's right child
  ASSERT_EQ(GetI32Of(ix, leaf0 + 2), 0);
  const struct {
    const char* what;
    void (*damage)(std::vector<uint8_t>& index, size_t leaf0, size_t leaf1);
  } cases[] = {
      {"two leaves swapped",
       [](auto& x, size_t a, size_t b) {
         std::swap_ranges(x.begin() + long(a), x.begin() + long(a + kPage), x.begin() + long(b));
       }},
      {"a leaf's count lowered by one", [](auto& x, size_t, size_t b) { --x[b]; }},
  };
  const auto reformat = [](TRecipeRec& r) { r.RecipeName = Upper(r.RecipeName.str()); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> damaged = ix;
    c.damage(damaged, leaf0, leaf1);
    WriteWholeFile(path_, rwz);
    WriteWholeFile(index, damaged);
    BTOpenFileBlock(CookbookFileBlock, path_, false, false, false, false);
    ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
    BTSetVariableRecBuffer(CookbookFileBlock);
    app::MaintenanceResult result = app::ReformatRecipes(reformat, nullptr);
    EXPECT_EQ(result.Outcome, app::MaintenanceOutcome::Damaged);
    EXPECT_EQ(result.Changed, 0);
    result = app::DeleteDuplicateRecipes(nullptr);
    EXPECT_EQ(result.Outcome, app::MaintenanceOutcome::Damaged);
    BTCloseFileBlock(CookbookFileBlock);
    const std::vector<uint8_t> after = ReadWholeFile(path_);
    EXPECT_EQ(after[20], 1) << "the book is left for its rebuild";
    EXPECT_TRUE(std::equal(after.begin() + 1024, after.end(), rwz.begin() + 1024)) << "no recipe changed";
  }

  // A recipe whose section links past the end of the file cannot be read: the others are
  // reformatted, and the pass says it did not reach them all.
  std::vector<uint8_t> data = rwz;
  const int32_t ref = GetI32Of(ix, leaf0 + 6);  // the first entry's recipe
  const int32_t beyond = 1 << 20;
  std::memcpy(&data[size_t(ref) * 1024 + 1020], &beyond, 4);
  WriteWholeFile(path_, data);
  WriteWholeFile(index, ix);
  BTOpenFileBlock(CookbookFileBlock, path_, false, false, false, false);
  ASSERT_EQ(IsamStatus.Ok, 1) << IsamStatus.Error;
  BTSetVariableRecBuffer(CookbookFileBlock);
  const app::MaintenanceResult result = app::ReformatRecipes(reformat, nullptr);
  EXPECT_EQ(result.Outcome, app::MaintenanceOutcome::Damaged);
  EXPECT_EQ(result.Unreadable, 1);
  EXPECT_EQ(result.Changed, 199);
}

}  // namespace
