// The nutrient table "USDA.RWZ" beside the cookbooks of the running program: no cookbook
// command writes over it or opens it as the cookbook, and the nutrient window refuses a
// file in its place that is not a nutrient table. Either mix-up used to leave a list on a
// file of the wrong shape, answering every move with an error box and every added recipe
// with "Add operation failed".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/browser.h"
#include "app/ui/usda.h"
#include "controls/browser/fvc_browser.h"
#include "planning/nutrient_database.h"
#include "platform/base/paths.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/menus.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/engine/isam.h"
#include "tests/app/ui/search_program.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;

constexpr const char* kUsdaRefused = "USDA is the nutritional database,\rit can't be opened as a cookbook.";

planning::TNutrientRecord FoodItem(const char* number, const char* description) {
  planning::TNutrientRecord r;
  r.ItemNumber = number;
  r.Description = description;
  r.GramWeight = 100;
  return r;
}

// The offer of another file after the engine's error, with the system's cause when there is one.
std::string PickAnother(int error, const std::string& path, const std::string& cause = "") {
  return std::to_string(error) + " Unable to open " + path + "." + (cause.empty() ? "" : "\r" + cause) +
         "\rWould you like to pick a different cookbook file?";
}
const char* const kMissing = "The system cannot find the file specified.";

class NutrientTableApartTest : public testing::SearchProgramTest {
 protected:
  void TearDown() override {
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_TRUE(dialogs.Failures().empty());
    SearchProgramTest::TearDown();
  }
  // The nutrient table in the data folder, holding `items`.
  void MakeNutrientTable(const std::vector<planning::TNutrientRecord>& items) {
    storage::IsamInit(0, 16);
    {
      planning::NutrientDatabase db(folders.Data(), {});
      ASSERT_TRUE(db.CreateNutrientFiles());
      ASSERT_TRUE(db.OpenNutrientDatabase());
      for (const auto& item : items) ASSERT_TRUE(db.AddNutrient(item));
    }
    storage::IsamExit();
  }
  void Start() {
    MakeBook("OTHER.RWZ", testing::SearchRecipes(7));
    StartWith(testing::SearchRecipes(12), "HOME.RWZ");
  }
  TBrowser& Window() const { return *program->Browser; }
  TMenuItem* Item(const std::string& name) const { return Window().MainMenu1->FindItem(name); }
  // The items of the nutrient table, read through the engine the program started.
  int32_t NutrientItems() const {
    planning::NutrientDatabase db(folders.Data(), {});
    if (!db.OpenNutrientDatabase()) return -1;
    return storage::BTUsedKeys(db.FileBlock(), planning::kDescriptionKey);
  }
};

TEST_F(NutrientTableApartTest, NewAndSaveAsRefuseTheNutrientTable) {
  MakeNutrientTable({FoodItem("01001", "butter,with salt"), FoodItem("19335", "sugars,granulated")});
  Start();
  const std::string home = folders.Data("HOME.RWZ");
  const std::string table = ReadWholeFile(folders.Data("USDA.RWZ")), index = ReadWholeFile(folders.Data("USDA.IX"));
  const struct {
    const char* command;
    std::string typed;
  } cases[] = {{"New1", folders.Data("USDA.RWZ")},
               {"New1", folders.Data("usda")},
               {"SaveAs1", folders.Data("USDA.RWZ")},
               {"SaveAs1", folders.Data("Usda.Rwz")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.typed);
    dialogs.ExpectSaveFile(c.typed).ExpectMessage(kUsdaRefused, DialogResult::OK);
    Item(c.command)->Click();
    EXPECT_EQ(storage::CookbookPath, home);
    EXPECT_EQ(Window().Panel3->Caption(), "Recipes: 12");
  }
  EXPECT_EQ(ReadWholeFile(folders.Data("USDA.RWZ")), table);
  EXPECT_EQ(ReadWholeFile(folders.Data("USDA.IX")), index);
  EXPECT_EQ(NutrientItems(), 2);
}

// A new nutrient table is empty: when a cookbook will not open and it is picked instead,
// its first record does not give it away, only its name and its two keys do.
TEST_F(NutrientTableApartTest, ACookbookThatWillNotOpenIsNotReplacedByTheNutrientTable) {
  MakeNutrientTable({});
  Start();
  TBrowser& w = Window();
  const std::string gone = folders.Data("GONE.RWZ"), table = folders.Data("USDA.RWZ"), other = folders.Data("OTHER.RWZ");
  dialogs.ExpectOpenFile(gone)
      .ExpectMessage("\rCreate a new " + gone + "\n cookbook?", DialogResult::No)
      .ExpectMessage(PickAnother(9903, gone, kMissing), DialogResult::Yes)
      .ExpectOpenFile(table)
      .ExpectMessage(kUsdaRefused, DialogResult::OK)
      .ExpectMessage(PickAnother(0, table), DialogResult::Yes)
      .ExpectOpenFile(other);
  Item("Open1")->Click();
  ASSERT_EQ(storage::CookbookPath, other);
  EXPECT_EQ(w.Panel3->Caption(), "Recipes: 7");
  // Every sort key and a walk down the list work on the cookbook opened.
  for (const char* button : {"SpeedButton11", "SpeedButton9", "SpeedButton10"}) {
    SCOPED_TRACE(button);
    w.Find<TSpeedButton>(button)->Click();
    w.FvcBrowser1->SetFocus();
    for (int i = 0; i < 8; ++i) PressKey(VK_DOWN);
    EXPECT_NE(w.FvcBrowser1->CurrentRef(), 0);
  }
  EXPECT_EQ(NutrientItems(), 0);
}

// A nutrient table written over by a cookbook (as an earlier "Save As" could) is refused
// by the nutrient window instead of listed with a failing read on every row.
TEST_F(NutrientTableApartTest, TheNutrientWindowRefusesACookbookInTheTablesPlace) {
  MakeBook("USDA.RWZ", testing::SearchRecipes(3));
  Start();
  ASSERT_NE(USDA, nullptr);
  bool shown = false;
  WhenIdle([&] {
    ProcessPending();
    shown = USDA->Visible();
    EXPECT_EQ(USDA->FvcBrowser1->BrowseList(), nullptr);
    USDA->Close();
  });
  dialogs.ExpectMessage("Error initializing nutribase", DialogResult::OK);
  Item("EditNutritionalData1")->Click();
  EXPECT_TRUE(shown);
  EXPECT_FALSE(USDA->Visible());
}

}  // namespace
}  // namespace app
