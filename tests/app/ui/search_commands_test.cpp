// Filter, find, find next and replace from the real main window of a started program:
// criteria typed into the recipe editor shown as a criteria form, the list switching to
// the filter key and back, the progress window's Stop, the record commands off while a
// walk runs, and the messages of every ending answered by script.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "app/ui/browser.h"
#include "app/ui/editdlg.h"
#include "app/ui/program.h"
#include "app/ui/small_dialogs.h"
#include "controls/browser/fvc_browser.h"
#include "controls/ui/meter.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/menus.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/cookbook/recipe_record.h"
#include "storage/engine/isam.h"
#include "tests/app/ui/search_program.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;

class SearchCommandsTest : public testing::SearchProgramTest {
 protected:
  void SetUp() override {
    SearchProgramTest::SetUp();
    StartWith(testing::SearchRecipes(40));
  }
  TMenuItem* Item(const std::string& name) const { return program->Browser->Find<TMenuItem>(name); }
  Teditdlg& Editor() const { return *program->EditDlg; }
  // Answers the criteria form: `type` fills it, then OK.
  void AnswerCriteria(const std::string& caption, std::function<void(Teditdlg&)> type) {
    WhenIdle([this, caption, type] {
      EXPECT_EQ(Editor().Caption(), caption);
      if (type) type(Editor());
      Click(Editor().OKBtn);
    });
  }
};

TEST_F(SearchCommandsTest, FilterShowsTheMatchesAndTurnsOff) {
  TBrowser& w = *program->Browser;
  bool checked = false;
  WhenIdle([&] {
    Teditdlg& e = Editor();
    EXPECT_EQ(e.Caption(), "Filter Criteria");
    EXPECT_EQ(e.SpellBtn->Caption(), "Reset");
    EXPECT_EQ(e.SpellBtn->Hint(), "Initialize search record");
    EXPECT_TRUE(e.markbox->Visible() && e.picturecheckbox->Visible() && e.soundcheckbox->Visible());
    EXPECT_EQ(e.markbox->Caption(), "Marked");
    EXPECT_EQ(e.EditYield->Caption(), "");
    EXPECT_FALSE(w.BookCommandsEnabled());
    e.combocategory->SetCaption("soups");
    ProcessPending();
    CaptureToPng(&e, "filter_criteria");
    checked = true;
    Click(e.OKBtn);
  });
  PressKey('T', ssCtrl);
  ASSERT_TRUE(checked);
  EXPECT_EQ(storage::SortKeyNr, 4);
  EXPECT_TRUE(w.FilterOff->Visible());
  EXPECT_EQ(w.KeyPanel->Caption(), "Key: Filter");
  EXPECT_EQ(w.Panel3->Caption(), "Recipes: " + std::to_string(testing::CountInCategory(40, "Soups")));
  EXPECT_EQ(CurrentRecipe().Category.str(), "Soups");
  EXPECT_EQ(Editor().SpellBtn->Caption(), "&Spelling");
  EXPECT_EQ(Editor().SpellBtn->Hint(), "Spell check the entire recipe.");
  EXPECT_FALSE(Editor().markbox->Visible());
  EXPECT_TRUE(w.BookCommandsEnabled());
  CaptureToPng(&w, "filter_on");

  // Off again: name order, at the recipe that was highlighted.
  const std::string highlighted = CurrentRecipe().RecipeName.str();
  Click(w.FilterOff);
  EXPECT_EQ(storage::SortKeyNr, 1);
  EXPECT_FALSE(w.FilterOff->Visible());
  EXPECT_EQ(w.Panel3->Caption(), "Recipes: 40");
  EXPECT_EQ(CurrentRecipe().RecipeName.str(), highlighted);

  // The criteria come back as they were typed; "Reset" empties them and blank criteria do
  // nothing.
  WhenIdle([&] {
    EXPECT_EQ(Editor().combocategory->Caption(), "soups");
    Click(Editor().SpellBtn);
    EXPECT_EQ(Editor().combocategory->Caption(), "");
    Click(Editor().OKBtn);
  });
  Item("Filter1")->Click();
  EXPECT_EQ(storage::SortKeyNr, 1);
  EXPECT_FALSE(w.FilterOff->Visible());

  // Nothing matches: said, and the list stays.
  dialogs.ExpectMessage("No matching recipes found.", DialogResult::OK);
  AnswerCriteria("Filter Criteria", [](Teditdlg& e) { e.editname->SetCaption("Nothing Like This"); });
  Item("Filter1")->Click();
  EXPECT_EQ(storage::SortKeyNr, 1);
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(SearchCommandsTest, StopEndsAFilterWithEveryCommandOffWhileItRuns) {
  TBrowser& w = *program->Browser;
  TStatForm& stat = *program->StatForm;
  bool sawProgress = false;
  std::function<void()> pressStop = [&] {
    if (!stat.Visible() || !stat.pctcomplete->Visible()) {
      WhenIdle(pressStop);
      return;
    }
    sawProgress = true;
    EXPECT_EQ(stat.Caption(), "Filter Search");
    EXPECT_EQ(stat.Label2->Caption().rfind("Number of matches=", 0), 0u);
    EXPECT_TRUE(stat.pctcomplete->Visible());
    for (const char* name : {"Filter1", "Search1", "Replace1", "FindNext1", "Open1", "Addarecipe1", "E1",
                             "Deletethisrecipe1", "Rebuild1", "CookbookSearch1"})
      EXPECT_FALSE(Item(name)->Enabled()) << name;
    EXPECT_FALSE(w.FvcBrowser1->Enabled());
    EXPECT_FALSE(w.Find<TSpeedButton>("SpeedButton3")->Enabled());
    CaptureToPng(&stat, "filter_progress");
    Click(stat.BitBtn1);
  };
  AnswerCriteria("Filter Criteria", [&](Teditdlg& e) {
    e.editname->SetCaption("-zzz");
    WhenIdle(pressStop);
  });
  Item("Filter1")->Click();
  ASSERT_TRUE(sawProgress);
  EXPECT_FALSE(stat.Visible());
  EXPECT_EQ(storage::SortKeyNr, 1);
  EXPECT_FALSE(w.FilterOff->Visible());
  for (const char* name : {"Filter1", "Search1", "Open1", "Addarecipe1", "Rebuild1"})
    EXPECT_TRUE(Item(name)->Enabled()) << name;
  EXPECT_TRUE(w.FvcBrowser1->Enabled());
  EXPECT_TRUE(w.BookCommandsEnabled());
}

TEST_F(SearchCommandsTest, FindWalksTheMatchesInNameOrder) {
  TBrowser& w = *program->Browser;
  const std::vector<std::string> pies = testing::NamesContaining(40, "PIE");
  ASSERT_GE(pies.size(), 3u);
  // Under the category key the list still goes to each match.
  Click(w.Find<TSpeedButton>("SpeedButton9"));
  AnswerCriteria("Find What?", [](Teditdlg& e) { e.editname->SetCaption("pie"); });
  PressKey('F', ssCtrl);
  EXPECT_EQ(CurrentRecipe().RecipeName.str(), pies[0]);
  EXPECT_EQ(storage::SortKeyNr, 2);
  // The list was off during the walk and has the keyboard again: Return opens the match.
  EXPECT_EQ(w.ActiveControl(), w.FvcBrowser1);
  EXPECT_TRUE(Item("FindNext1")->Enabled());
  for (size_t i = 1; i < pies.size(); ++i) {
    Item("FindNext1")->Click();
    EXPECT_EQ(CurrentRecipe().RecipeName.str(), pies[i]);
  }
  dialogs.ExpectMessage("No more occurrences found.", DialogResult::OK);
  Item("FindNext1")->Click();
  EXPECT_FALSE(Item("FindNext1")->Enabled());

  // A new find whose last match is deleted before Find Next: "Not Found...".
  AnswerCriteria("Find What?", [](Teditdlg& e) { e.editname->SetCaption("pie"); });
  Item("Search1")->Click();
  dialogs.ExpectMessage("Delete this recipe?", DialogResult::Yes);
  Item("Deletethisrecipe1")->Click();
  dialogs.ExpectMessage("Not Found...", DialogResult::OK);
  Item("FindNext1")->Click();
  EXPECT_FALSE(Item("FindNext1")->Enabled());

  // Nothing at all.
  dialogs.ExpectMessage("No occurrences found.", DialogResult::OK);
  AnswerCriteria("Find What?", [](Teditdlg& e) { e.editname->SetCaption("zzz"); });
  Item("Search1")->Click();
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(SearchCommandsTest, ReplaceChangesOneFieldInEveryMatch) {
  const char* const caption = "Enter Search Criteria for the Replace (one field only)?";
  // Two fields: refused.
  dialogs.ExpectMessage("More than one field (or none) contained search data.", DialogResult::OK);
  AnswerCriteria(caption, [](Teditdlg& e) {
    e.editname->SetCaption("pie");
    e.combocategory->SetCaption("Desserts");
  });
  Item("Replace1")->Click();
  // The category alone, every match after the first confirmed.
  const int desserts = testing::CountInCategory(40, "Desserts");
  ASSERT_GT(desserts, 2);
  dialogs.ExpectInput("Replace with:", std::string("Sweets"));
  dialogs.ExpectMessage("One replacement made, replace all?", DialogResult::Yes);
  dialogs.ExpectMessage(std::to_string(desserts) + " Replacements made", DialogResult::OK);
  AnswerCriteria(caption, [](Teditdlg& e) {
    e.editname->SetCaption("");
    e.combocategory->SetCaption("Desserts");
  });
  Item("Replace1")->Click();
  EXPECT_EQ(dialogs.Pending(), 0u);
  int sweets = 0, left = 0;
  for (const storage::TRecipeRec& r : AllRecipes()) {
    sweets += r.Category.str() == "Sweets";
    left += r.Category.str() == "Desserts";
  }
  EXPECT_EQ(sweets, desserts);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(storage::testing::CheckKeysMatchRecords(storage::CookbookFileBlock), "");
  // Declined after the first: one recipe changed. The replacement's line break goes into
  // the one-line category as a blank.
  dialogs.ExpectInput("Replace with:", std::string("Broths\r\nStocks"));
  dialogs.ExpectMessage("One replacement made, replace all?", DialogResult::No);
  AnswerCriteria(caption, [](Teditdlg& e) {
    e.combocategory->SetCaption("Soups");
  });
  Item("Replace1")->Click();
  int broths = 0;
  for (const storage::TRecipeRec& r : AllRecipes()) broths += r.Category.str() == "Broths Stocks";
  EXPECT_EQ(broths, 1);
  EXPECT_EQ(dialogs.Pending(), 0u);
}

}  // namespace
}  // namespace app
