// The recipe the person highlighted stays the current recipe: after the criteria form of
// Filter and Find is cancelled, left blank or finds nothing, "Add Current Recipe to List"
// and the mailer's current recipe are the highlighted recipe; switching the sort key
// ("Cat", "Ing", "Name" and the Sort Order dialog) keeps the highlight on that recipe, so
// the next Edit opens it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/planning_links.h"
#include "app/ui/browser.h"
#include "app/ui/editdlg.h"
#include "app/ui/mailer_link.h"
#include "app/ui/shop_commands.h"
#include "app/ui/sortbyform.h"
#include "controls/browser/fvc_browser.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/menus.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "tests/app/ui/search_program.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;

class CurrentRecipeTest : public testing::SearchProgramTest {
 protected:
  void SetUp() override {
    SearchProgramTest::SetUp();
    StartWith(testing::SearchRecipes(40));
    savedShow_ = Planning().ShowShoppingList;
    savedHowMany_ = ShopHooks().HowMany;
    Planning().ShowShoppingList = [this](const std::string& title, const std::vector<std::string>&) {
      shoppingTitle_ = title;
    };
    ShopHooks().HowMany = [](const std::string&, const std::string&, const std::string&) {
      return recipe::ServingsChoice::Entered;
    };
  }
  void TearDown() override {
    Planning().ShowShoppingList = savedShow_;
    ShopHooks().HowMany = savedHowMany_;
    SearchProgramTest::TearDown();
  }
  TMenuItem* Item(const std::string& name) const { return program->Browser->Find<TMenuItem>(name); }
  Teditdlg& Editor() const { return *program->EditDlg; }

  // Moves the highlight `rows` down; the name of the recipe highlighted then.
  std::string Highlight(int rows) {
    program->Browser->FvcBrowser1->SetFocus();
    for (int i = 0; i < rows; ++i) PressKey(VK_DOWN);
    ProcessPending();
    return CurrentRecipe().RecipeName.str();
  }
  // The recipe "Add Current Recipe to List" hands to the shopping list manager.
  std::string AddedToShoppingList() {
    shoppingTitle_.clear();
    Item("AddCurrentRecipe1")->Click();
    return shoppingTitle_;
  }
  // The text the mailer writes for "current recipe".
  std::string MailedAsCurrent() {
    const std::string file = folders.Data("current.txt");
    EXPECT_EQ(ExportRecipes(mail::TMailRecipes::Current, mail::TMailFormat::Brimvale, file), 1);
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string shoppingTitle_;
  std::function<void(const std::string&, const std::vector<std::string>&)> savedShow_;
  decltype(ShopHooks().HowMany)::Function savedHowMany_;
};

TEST_F(CurrentRecipeTest, CriteriaFormLeavesTheHighlightedRecipeCurrent) {
  struct Case {
    const char* what;
    const char* command;
    const char* caption;
    const char* name;     // typed into the name criterion; null: nothing typed
    bool ok;              // OK, else Cancel
    const char* message;  // the message that follows, if any
  };
  const Case cases[] = {
      {"filter cancelled", "Filter1", "Filter Criteria", "pie", false, nullptr},
      {"filter left blank", "Filter1", "Filter Criteria", nullptr, true, nullptr},
      {"find cancelled", "Search1", "Find What?", "soup", false, nullptr},
      {"find with no match", "Search1", "Find What?", "zzz", true, "No occurrences found."},
      {"filter with no match", "Filter1", "Filter Criteria", "zzz", true, "No matching recipes found."},
  };
  int rows = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string highlighted = Highlight(rows);
    rows += 4;
    ASSERT_FALSE(highlighted.empty());
    if (c.message) dialogs.ExpectMessage(c.message, DialogResult::OK);
    WhenIdle([&] {
      EXPECT_EQ(Editor().Caption(), c.caption);
      if (c.name) Editor().editname->SetCaption(c.name);
      Click(c.ok ? Editor().OKBtn : Editor().CancelBtn);
    });
    Item(c.command)->Click();
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_EQ(storage::SortKeyNr, 1);
    EXPECT_EQ(CurrentRecipe().RecipeName.str(), highlighted);
    EXPECT_EQ(storage::CurRecipe.RecipeName.str(), highlighted);
    EXPECT_EQ(AddedToShoppingList(), highlighted);
    EXPECT_NE(MailedAsCurrent().find(highlighted), std::string::npos);
  }
}

TEST_F(CurrentRecipeTest, EverySortKeySwitchKeepsTheHighlightedRecipe) {
  TBrowser& w = *program->Browser;
  // A sort order chosen in the "Sort Order" dialog.
  auto order = [this](int key) {
    return [this, key] {
      WhenModal<Tsortbyform>([key](Tsortbyform& form) {
        Click(key == 1 ? form.Sort1 : key == 2 ? form.sort2 : form.sort3, 6, 8);
        Click(form.OKBtn);
      });
      Item("Order1")->Click();
    };
  };
  auto button = [&w](const char* name) { return [&w, name] { Click(w.Find<TSpeedButton>(name)); }; };
  struct Case {
    const char* what;
    std::function<void()> run;
    int16_t key;
  };
  const Case cases[] = {
      {"Cat", button("SpeedButton9"), 2}, {"Ing", button("SpeedButton11"), 3}, {"Name", button("SpeedButton10"), 1},
      {"Order: category", order(2), 2},   {"Order: main ingredient", order(3), 3}, {"Order: name", order(1), 1},
  };
  int rows = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string picked = Highlight(rows);
    rows = rows % 7 + 3;
    c.run();
    ProcessPending();
    EXPECT_EQ(storage::SortKeyNr, c.key);
    EXPECT_EQ(w.FvcBrowser1->KeyNr(), c.key);
    EXPECT_EQ(CurrentRecipe().RecipeName.str(), picked);
    EXPECT_EQ(storage::CurRecipe.RecipeName.str(), picked);
    // The next Edit opens the recipe that was picked.
    std::string edited;
    WhenIdle([&] {
      edited = Editor().editname->Caption();
      Click(Editor().CancelBtn);
    });
    Item("E1")->Click();
    EXPECT_EQ(edited, picked);
  }
  // Filter on, then a sort key: the filter goes off at the highlighted match.
  WhenIdle([&] {
    Editor().editname->SetCaption("soup");
    Click(Editor().OKBtn);
  });
  Item("Filter1")->Click();
  ASSERT_EQ(storage::SortKeyNr, 4);
  const std::string match = Highlight(2);
  Click(w.Find<TSpeedButton>("SpeedButton9"));
  EXPECT_EQ(storage::SortKeyNr, 2);
  EXPECT_EQ(CurrentRecipe().RecipeName.str(), match);
}

// A sort key switch keeps the highlighted recipe on its screen row as far as the rows
// around it under the new key allow; the filter's header names its rows' columns (those
// of the name key) whatever key it was set from.
TEST_F(CurrentRecipeTest, SortKeySwitchKeepsTheScreenRowAndTheFilterItsColumns) {
  TBrowser& w = *program->Browser;
  storage::TFvcBrowser& list = *w.FvcBrowser1;
  const std::vector<storage::TRecipeRec> recipes = testing::SearchRecipes(40);
  const int total = int(recipes.size());
  // The 1-based place of the named recipe under a key.
  auto rank = [&](const std::string& name, int key) {
    std::vector<std::string> keys;
    std::string mine;
    for (const auto& r : recipes) {
      keys.push_back(storage::BuildBrowserKey(r, key));
      if (r.RecipeName.str() == name) mine = keys.back();
    }
    std::sort(keys.begin(), keys.end());
    return int(std::find(keys.begin(), keys.end(), mine) - keys.begin()) + 1;
  };
  const struct {
    const char* button;
    int key;
    int row;  // the row highlighted before the switch
  } switches[] = {{"SpeedButton11", 3, 4}, {"SpeedButton10", 1, 4}, {"SpeedButton9", 2, 6},
                  {"SpeedButton11", 3, 2}, {"SpeedButton9", 2, 5},  {"SpeedButton10", 1, 3}};
  for (const auto& c : switches) {
    SCOPED_TRACE(std::string(c.button) + " to row " + std::to_string(c.row));
    list.SetFocus();
    PressKey(VK_HOME, ssCtrl);
    for (int i = 1; i < c.row; ++i) PressKey(VK_DOWN);
    ProcessPending();
    ASSERT_EQ(list.CurRow(), c.row);
    const std::string picked = CurrentRecipe().RecipeName.str();
    Click(w.Find<TSpeedButton>(c.button));
    ProcessPending();
    ASSERT_EQ(list.KeyNr(), c.key);
    EXPECT_EQ(CurrentRecipe().RecipeName.str(), picked);
    // The same row, unless fewer recipes come before it, or too few after it to fill the
    // page below it.
    const int place = rank(picked, c.key);
    int row = std::min(c.row, place);
    if (total - place < list.VisibleRows() - row) row = std::min(place, list.VisibleRows() - (total - place));
    EXPECT_EQ(list.CurRow(), row) << picked << " is recipe " << place << " of " << total;
  }
  // The filter set from the third key.
  Click(w.Find<TSpeedButton>("SpeedButton11"));
  WhenIdle([&] {
    Editor().editname->SetCaption("soup");
    Click(Editor().OKBtn);
  });
  Item("Filter1")->Click();
  ASSERT_EQ(storage::SortKeyNr, 4);
  EXPECT_EQ(list.Header(), *storage::BrowserHeaderText(1, storage::ThirdKeyHeading));
  EXPECT_EQ(list.Header().rfind("Mark --------------Name---", 0), 0u) << list.Header();
}

}  // namespace
}  // namespace app
