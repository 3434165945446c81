// The mailer's export over a real cookbook: recipes imported from a real Meal-Master file
// are written to the mail file in name order, in mark order, or the current one alone,
// byte for byte as the export writers write them; the host reports marks and the filter.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/ui/mailer_link.h"
#include "platform/base/folders.h"
#include "recipe/export/recipe_export.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "tests/recipe/import/import_test_support.h"

namespace app {
namespace {

using namespace storage;

class MailerLinkTest : public recipe::testing::ImportTest {
 protected:
  // What the export writers make of `recipes`, in that order.
  std::string Written(const std::vector<TRecipeRec>& recipes, mail::TMailFormat format) {
    const std::string name = Data("WANT.TXT");
    recipe::RecipeExportFile file;
    EXPECT_TRUE(file.Open(name, false));
    for (const TRecipeRec& r : recipes) {
      if (format == mail::TMailFormat::MealMaster) file.ExportMealMaster(r);
      else file.ExportOwnFile(r);
    }
    EXPECT_TRUE(file.Close());
    return recipe::testing::ReadFileText(name);
  }
  int32_t RefOf(const TRecipeRec& r) {
    int32_t ref = 0;
    BTFindKey(CookbookFileBlock, 1, ref, BuildBrowserKey(r, 1));
    return ref;
  }
};

TEST_F(MailerLinkTest, ExportsAllMarkedOrCurrentRecipes) {
  const std::string source = recipe::testing::SharedData("recipes/mealmaster/mealmaster.mmf");
  if (source.empty()) GTEST_SKIP() << "shared test data missing";
  ASSERT_GT(ImportFile(source).Accepted, 2);
  const std::vector<TRecipeRec> stored = Stored();
  const std::string mailFile = Data("EMAIL.TXT");
  for (auto format : {mail::TMailFormat::MealMaster, mail::TMailFormat::Brimvale}) {
    EXPECT_EQ(ExportRecipes(mail::TMailRecipes::All, format, mailFile), static_cast<int>(stored.size()));
    EXPECT_EQ(recipe::testing::ReadFileText(mailFile), Written(stored, format));

    MarkTable.fill(0);
    MarkTable[0] = RefOf(stored[2]);
    MarkTable[3] = RefOf(stored[0]);
    MarkCount = 2;
    EXPECT_EQ(ExportRecipes(mail::TMailRecipes::Marked, format, mailFile), 2);
    EXPECT_EQ(recipe::testing::ReadFileText(mailFile), Written({stored[2], stored[0]}, format));

    CurRecipe = stored[1];
    EXPECT_EQ(ExportRecipes(mail::TMailRecipes::Current, format, mailFile), 1);
    EXPECT_EQ(recipe::testing::ReadFileText(mailFile), Written({stored[1]}, format));
  }
  EXPECT_EQ(ExportRecipes(mail::TMailRecipes::All, mail::TMailFormat::Brimvale, Data("NO/SUCH/DIR/X.TXT")), -1);

  TMailerLink link(nullptr, nullptr);
  EXPECT_EQ(&mail::MailerHost(), static_cast<mail::TMailerHost*>(&link));
  EXPECT_EQ(link.MarkCount(), 2);
  SortKeyNr = 4;
  EXPECT_TRUE(link.FilterInUse());
  SortKeyNr = 1;
  EXPECT_FALSE(link.FilterInUse());
  MarkTable.fill(0);
  MarkCount = 0;
}

// The mailer learns when the mail file could not be written, so that it never mails
// what an earlier mailing left there.
TEST_F(MailerLinkTest, ExportForMailSaysWhenTheMailFileCannotBeWritten) {
  CurRecipe = recipe::testing::Recipe("Pancakes", "Breakfast", "Flour", {{"1 Cup", "flour"}}, "", "Mix and fry.");
  TMailerLink link(nullptr, nullptr);
  const std::string mailFile = platform::DataDir() + "email.txt";
  std::filesystem::create_directories(mailFile + "/in the way");
  EXPECT_FALSE(link.ExportForMail(mail::TMailRecipes::Current, mail::TMailFormat::Brimvale));
  std::filesystem::remove_all(mailFile);
  EXPECT_TRUE(link.ExportForMail(mail::TMailRecipes::Current, mail::TMailFormat::Brimvale));
  EXPECT_EQ(recipe::testing::ReadFileText(mailFile), Written({CurRecipe}, mail::TMailFormat::Brimvale));
  CurRecipe = TRecipeRec{};
}

}  // namespace
}  // namespace app
