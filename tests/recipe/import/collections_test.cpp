// Two collections of recipes (family recipes with accented letters, a card file of
// short fixed fields) written by outside writers into Meal-Master one and two columns,
// MasterCook and the own file, in UTF-8 and 1252, then imported: every recipe stored
// once, nothing rejected or unknown, and every word of each in its recipe or told in an
// import note. The figures are printed for each file.
#include <gtest/gtest.h>

#include <cstdio>

#include "recipe/export/recipe_export.h"
#include "tests/recipe/import/import_collections.h"
#include "tests/recipe/import/import_test_support.h"

namespace recipe::testing {
namespace {

using Collections = ImportTest;

TEST_F(Collections, OutsideFilesImportWithEveryWord) {
  int files = 0;
  for (const OutsideFile& f : OutsideFiles()) {
    SCOPED_TRACE(f.What);
    FreshCookbook("C" + std::to_string(++files) + ".RWZ");
    const ImportSummary s = ImportText(f.Text, "OUTSIDE.TXT");
    const CollectionResult res = CheckCollection(f.Recipes, Stored(), Rejected(), f.Utf8);
    std::printf("%-40s recipes %3d stored %3d rejected %d unknown %d phantom %d words %5d lost %d told %d\n",
                f.What.c_str(), res.Recipes, s.Accepted, s.Rejected, s.Unknown, res.Phantom, res.Words, res.Lost,
                res.Told);
    EXPECT_EQ(s.Accepted, res.Recipes);
    EXPECT_EQ(res.Stored, res.Recipes);
    EXPECT_EQ(s.Rejected + s.Unknown, 0) << Rejected().substr(0, 2000);
    EXPECT_EQ(res.Phantom, 0);
    EXPECT_EQ(res.Lost, 0) << ::testing::PrintToString(res.LostWords);
  }
  EXPECT_EQ(files, 16);
}

// The family collection through the own file and back: what the import stored is
// exported and imported again unchanged.
TEST_F(Collections, OwnFileRoundTripsAreIdentical) {
  ImportText(WriteOutside(FamilyCollection(), OutsideFormat::kOwnFile, true), "FAMILY.TXT");
  const auto first = Stored();
  ASSERT_EQ(first.size(), 66u);
  RecipeExportFile out;
  ASSERT_TRUE(out.Open(Data("BACK.TXT"), false));
  for (const auto& r : first) out.ExportOwnFile(r);
  ASSERT_TRUE(out.Close());
  FreshCookbook("BACK.RWZ");
  const ImportSummary s = ImportFile(Data("BACK.TXT"));
  EXPECT_EQ(s.Rejected + s.Unknown + s.Noted, 0) << Rejected();
  const auto back = Stored();
  ASSERT_EQ(back.size(), first.size());
  for (size_t i = 0; i < back.size(); ++i)
    EXPECT_TRUE(storage::SameRecipe(back[i], first[i])) << first[i].RecipeName.str();
}

}  // namespace
}  // namespace recipe::testing
