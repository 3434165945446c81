// Plan files handed to the meal planner's Open: one saved as UTF-8 by another editor (with
// or without its byte-order mark) reads as the same 1252 plan as the program's own file,
// and its recipes are found and marked in the open cookbook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/browser.h"
#include "app/ui/caldlg.h"
#include "app/ui/program_planner.h"
#include "platform/testing/ui_testing.h"
#include "storage/cookbook/cookbook_state.h"
#include "tests/app/ui/planning_program.h"
#include "tests/storage/cookbook/store_test_support.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;
using Lines = std::vector<std::string>;

constexpr const char* kDessert1252 = "Cr\xE8me Br\xFBl\xE9" "e";

class PlanFilesTest : public testing::PlanningProgramTest {
 protected:
  void SetUp() override {
    MakeBook({storage::testing::MakeRecipe(kDessert1252, "Dish", "Cream"),
              storage::testing::MakeRecipe("Pea Soup", "Dish", "Peas")});
    StartProgram();
    program->Browser->Calender1Click(nullptr);
    ProcessPending();
    planner = MealPlannerForm();
  }
  TCalDialog* planner = nullptr;
};

TEST_F(PlanFilesTest, APlanSavedAsUtf8OpensAsTheSamePlan) {
  const Lines expected = {"Sun, 12/13/26", std::string("  - [Dessert] ") + kDessert1252, "  - Pea Soup"};
  struct Case {
    const char* file;
    std::string text;
  };
  const std::string utf8 = "Sun, 12/13/26\r\n  - [Dessert] Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9" "e\r\n  - Pea Soup\r\n";
  const std::vector<Case> cases = {
      {"plain.PLN", std::string("Sun, 12/13/26\r\n  - [Dessert] ") + kDessert1252 + "\r\n  - Pea Soup\r\n"},
      {"utf8.PLN", utf8},
      {"marked.PLN", "\xEF\xBB\xBF" + utf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteData(c.file, c.text);
    dialogs.ExpectOpenFile(folders.Data(c.file));
    EXPECT_TRUE(ChooseMenuItem(planner, planner->Open1));
    ProcessPending();
    EXPECT_EQ(planner->Memo1->Lines().Items(), expected);
    EXPECT_EQ(storage::MarkCount, 2);
  }
  EXPECT_EQ(dialogs.Pending(), 0u);
}

}  // namespace
}  // namespace app
