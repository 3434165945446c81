// Opening a search result that lies in another cookbook closes the open one: the main
// window's list lets go of it first (a repaint or resize meanwhile would read a closed
// file) and starts over on the cookbook opened, whatever fileblock the engine gave it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/cookbook_search.h"
#include "app/ui/browser.h"
#include "app/ui/editdlg.h"
#include "app/ui/formview.h"
#include "controls/browser/fvc_browser.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/menus.h"
#include "storage/cookbook/cookbook_state.h"
#include "tests/app/ui/search_program.h"
#include "widgets/ui/viewer.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;
namespace fs = std::filesystem;

// Scripted answers that first let the test look at the program as each message is shown.
class WatchingDialogs : public ScriptedDialogs {
 public:
  DialogResult MessageBox(const std::string& text, const std::string& caption, MessageKind kind,
                          MessageButtons buttons) override {
    if (OnMessage) OnMessage();
    return ScriptedDialogs::MessageBox(text, caption, kind, buttons);
  }
  std::function<void()> OnMessage;
};

class ResultSwitchTest : public testing::SearchProgramTest {};

TEST_F(ResultSwitchTest, TheListLetsGoOfTheCookbookBeforeAResultSwitchesIt) {
  MakeBook("OTHER.RWZ", {storage::testing::MakeRecipe("Onion Soup", "Soups", "Onion")});
  fs::remove(folders.Data("OTHER.IX"));  // its open stops to offer the index rebuild
  std::ofstream(folders.Data(kResultsFileName), std::ios::binary)
      << kResultsHeading << "\r\n\r\n\r\nOTHER.RWZ -> Onion Soup\r\n";
  StartWith(testing::SearchRecipes(10));
  TBrowser& w = *program->Browser;
  w.Find<TMenuItem>("mslr")->Click();
  TFormView* view = FormView();
  ASSERT_TRUE(view != nullptr && view->Visible());

  WatchingDialogs watching;
  bool listHeld = true;
  watching.OnMessage = [&] { listHeld = w.FvcBrowser1->BrowseList() != nullptr; };
  watching.ExpectMessage("Index file is defective.  Rebuild?", DialogResult::Yes);
  // Once the index is rebuilt the list is on the recipe; no editor opens.
  Teditdlg* editor = program->EditDlg.get();
  WhenIdle([editor] {
    if (!editor->Visible()) return;
    ADD_FAILURE() << "the editor opened";
    Click(editor->CancelBtn);
  });
  TBitmap measure(1, 1);
  measure.Canvas().Font = view->FView->FixedFont().Font();
  const TTextMetric tm = measure.Canvas().GetTextMetrics();
  const int lineHeight = tm.tmHeight + tm.tmExternalLeading;
  DoubleClick(view->FView, 20, 3 * lineHeight + lineHeight / 2);

  EXPECT_FALSE(listHeld) << "the list still read the cookbook being closed";
  EXPECT_EQ(watching.Pending(), 0u);
  EXPECT_TRUE(watching.Failures().empty());
  ProcessPending();
  EXPECT_FALSE(editor->Visible());
  EXPECT_EQ(fs::path(storage::CookbookPath).filename(), "OTHER.RWZ");
  ASSERT_TRUE(w.FvcBrowser1->Ready());
  EXPECT_EQ(w.Panel3->Caption(), "Recipes: 1");
  EXPECT_EQ(CurrentRecipe().RecipeName.str(), "Onion Soup");
  view->E1->Click();
}

}  // namespace
}  // namespace app
