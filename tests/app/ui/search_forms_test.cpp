// The search area's forms from the started program: the "Multiple Cookbook Search" dialog
// over a folder of cookbooks, the results viewer (double-clicking a result opens its
// cookbook and moves the list to the recipe; the file prints on "Print to PDF"), and the
// glossary from the main window and from the recipe editor.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/cookbook_search.h"
#include "app/ui/browser.h"
#include "app/ui/cookbooksearch.h"
#include "app/ui/editdlg.h"
#include "app/ui/formview.h"
#include "app/ui/glossfrm.h"
#include "app/ui/program.h"
#include "controls/browser/fvc_browser.h"
#include "controls/ui/search_list.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/menus.h"
#include "reports/device.h"
#include "storage/cookbook/cookbook_state.h"
#include "tests/app/ui/search_program.h"
#include "tests/reports/pdf_tools.h"
#include "widgets/ui/viewer.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;
namespace fs = std::filesystem;

std::vector<std::string> FileLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The active form when it is of the kind (the search area's forms are its own).
template <typename T>
T* OpenForm() {
  auto* f = dynamic_cast<T*>(Screen().ActiveForm());
  return f != nullptr && f->Visible() ? f : nullptr;
}

class SearchFormsTest : public testing::SearchProgramTest {
 protected:
  TMenuItem* Item(const std::string& name) const { return program->Browser->Find<TMenuItem>(name); }
  Teditdlg& Editor() const { return *program->EditDlg; }
};

TEST_F(SearchFormsTest, CookbookSearchListsTheMatchesAndOpensOne) {
  // Beside the open book: another one, an empty one, the nutrient database and a damaged one.
  MakeBook("OTHER.RWZ", {storage::testing::MakeRecipe("Onion Soup", "Soups", "Onion"),
                         storage::testing::MakeRecipe("Rye Bread", "Breads", "Rye")});
  MakeBook("EMPTY.RWZ", {});
  MakeBook("USDA.RWZ", {storage::testing::MakeRecipe("Soup Stock", "Soups", "Bones")});
  std::ofstream(folders.Data("BROKEN.RWZ"), std::ios::binary) << "not a cookbook";
  StartWith(testing::SearchRecipes(10));
  TBrowser& w = *program->Browser;

  bool dialogSeen = false, criteriaSeen = false;
  WhenIdle([&] {
    auto* dialog = OpenForm<Tcookbooksearch>();
    ASSERT_NE(dialog, nullptr);
    dialogSeen = true;
    EXPECT_EQ(dialog->Caption(), "Multiple Cookbook Search");
    EXPECT_EQ(dialog->OKBtn->Caption(), "Search");
    CaptureToPng(dialog, "cookbook_search");
    WhenIdle([&] {
      EXPECT_EQ(Editor().Caption(), "COOKBOOK Search Filter Criteria");
      EXPECT_EQ(Editor().markbox->Caption(), "Zipped");
      Editor().editname->SetCaption("soup");
      criteriaSeen = true;
      Click(Editor().OKBtn);
    });
    Click(dialog->OKBtn);
  });
  PressKey('K', ssCtrl);
  ASSERT_TRUE(dialogSeen && criteriaSeen);
  EXPECT_EQ(Editor().markbox->Caption(), "Marked");

  // The results: every soup of both books, the damaged book's failure, nothing else.
  std::vector<std::string> expected = {kResultsHeading, "", "", "BROKEN.RWZ <> Unable to open"};
  for (const auto& name : testing::NamesContaining(10, "SOUP")) expected.push_back("SEARCH.RWZ -> " + name);
  expected.insert(expected.begin() + 4, "OTHER.RWZ -> Onion Soup");
  EXPECT_EQ(FileLines(folders.Data("results.txt")), expected);
  // The open book is open again and listed.
  ASSERT_NE(storage::CookbookFileBlock, nullptr);
  EXPECT_TRUE(w.FvcBrowser1->Ready());
  EXPECT_EQ(w.Panel3->Caption(), "Recipes: 10");

  // The viewer shows the file in the list's font.
  TFormView* view = FormView();
  ASSERT_TRUE(view != nullptr && view->Visible());
  EXPECT_EQ(view->Caption(), folders.Data("results.txt"));
  EXPECT_EQ(view->FView->Line(4), "OTHER.RWZ -> Onion Soup");
  EXPECT_EQ(view->FView->FixedFont().Font().Name, w.FvcBrowser1->Font().Name);
  ProcessPending();
  CaptureToPng(view, "search_results");

  // Double-clicking a line: the heading is no recipe; a result opens its cookbook and moves
  // the list to the recipe, and no editor opens.
  TBitmap measure(1, 1);
  measure.Canvas().Font = view->FView->FixedFont().Font();
  const TTextMetric tm = measure.Canvas().GetTextMetrics();
  const int lineHeight = tm.tmHeight + tm.tmExternalLeading;
  dialogs.ExpectMessage("Not a valid recipe line...", DialogResult::OK);
  DoubleClick(view->FView, 20, lineHeight / 2);
  auto doubleClickLine = [&](int line) {
    WhenIdle([&] {
      if (!Editor().Visible()) return;
      ADD_FAILURE() << "the editor opened";
      Click(Editor().CancelBtn);
    });
    DoubleClick(view->FView, 20, line * lineHeight + lineHeight / 2);
    ProcessPending();
    EXPECT_FALSE(Editor().Visible());
  };
  doubleClickLine(4);
  EXPECT_EQ(fs::path(storage::CookbookPath).filename(), "OTHER.RWZ");
  EXPECT_EQ(w.Panel3->Caption(), "Recipes: 2");
  EXPECT_EQ(CurrentRecipe().RecipeName.str(), "Onion Soup");
  // Back in the first book through a line naming it.
  doubleClickLine(5);
  EXPECT_EQ(fs::path(storage::CookbookPath).filename(), "SEARCH.RWZ");
  EXPECT_EQ(CurrentRecipe().RecipeName.str(), expected[5].substr(std::string("SEARCH.RWZ -> ").size()));

  // The last results again from the menu, and printed.
  view->E1->Click();
  EXPECT_FALSE(view->Visible());
  w.FormActivate(&w);
  ASSERT_TRUE(Item("mslr")->Enabled());
  Item("mslr")->Click();
  EXPECT_TRUE(view->Visible());
  // Gone since the command was enabled: said plainly, and no empty viewer.
  view->E1->Click();
  fs::rename(folders.Data("results.txt"), folders.Data("results.bak"));
  dialogs.ExpectMessage("Unable to open " + folders.Data("results.txt"), DialogResult::OK);
  Item("mslr")->Click();
  EXPECT_FALSE(view->Visible());
  fs::rename(folders.Data("results.bak"), folders.Data("results.txt"));
  Item("mslr")->Click();
  EXPECT_TRUE(view->Visible());
  if (!reports::testing::PopplerInstalled()) {
    if (std::getenv("CI")) FAIL() << "poppler-utils not installed";
    GTEST_SKIP() << "poppler-utils not installed: the printout is not read back";
  }
  const std::string pdf = folders.Data("results.pdf");
  ASSERT_TRUE(reports::RPDev().SelectPrinter("Print to PDF", false));
  reports::RPDev().SetOutputFile(pdf);
  dialogs.ExpectPrintSetup(true);
  view->Print1->Click();
  const std::string text = reports::testing::PdfText(pdf);
  EXPECT_NE(text.find("Results of Cookbook Search"), std::string::npos);
  EXPECT_NE(text.find("OTHER.RWZ -> Onion Soup"), std::string::npos);
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(SearchFormsTest, BlankCriteriaOrNoMatchesSayNoMatches) {
  StartWith(testing::SearchRecipes(10));
  for (const char* name : {"", "Nothing Like This"}) {
    SCOPED_TRACE(name);
    dialogs.ExpectMessage("No matches found...", DialogResult::OK);
    WhenIdle([&] {
      WhenIdle([&] {
        Editor().editname->SetCaption(name);
        Click(Editor().OKBtn);
      });
      Click(OpenForm<Tcookbooksearch>()->OKBtn);
    });
    Item("CookbookSearch1")->Click();
    EXPECT_EQ(FileLines(folders.Data("results.txt")), (std::vector<std::string>{kResultsHeading, "", ""}));
  }
  // "Reset" in the criteria form: the next search starts blank.
  WhenIdle([&] {
    WhenIdle([&] {
      EXPECT_EQ(Editor().editname->Caption(), "Nothing Like This");
      Click(Editor().SpellBtn);
      Click(Editor().CancelBtn);
    });
    Click(OpenForm<Tcookbooksearch>()->OKBtn);
  });
  Item("CookbookSearch1")->Click();
  WhenIdle([&] {
    WhenIdle([&] {
      EXPECT_EQ(Editor().editname->Caption(), "");
      Click(Editor().CancelBtn);
    });
    Click(OpenForm<Tcookbooksearch>()->OKBtn);
  });
  Item("CookbookSearch1")->Click();
  EXPECT_EQ(dialogs.Pending(), 0u);
}

// Return on the dialog searches each time it opens. After a search that went through the
// criteria form the window manager may hand the hidden dialog a late activation that puts
// the focus on "Cancel"; the dialog remembered it, and Return the next time cancelled.
TEST_F(SearchFormsTest, ReturnSearchesEachTimeTheCookbookSearchOpens) {
  StartWith(testing::SearchRecipes(10));
  WhenIdle([&] {
    auto* dialog = OpenForm<Tcookbooksearch>();
    ASSERT_NE(dialog, nullptr);
    dialog->CancelBtn->SetFocus();  // where the late activation leaves the focus
    PressKey(VK_ESCAPE);
  });
  PressKey('K', ssCtrl);
  bool criteriaSeen = false;
  WhenIdle([&] {
    auto* dialog = OpenForm<Tcookbooksearch>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Screen().ActiveControl(), dialog->OKBtn);
    WhenIdle([&] {
      criteriaSeen = Editor().Visible() && Editor().Caption() == "COOKBOOK Search Filter Criteria";
      if (Editor().Visible()) Click(Editor().CancelBtn);
    });
    PressKey(VK_RETURN);
  });
  PressKey('K', ssCtrl);
  ProcessPending();  // a dialog cancelled by Return leaves the criteria check pending
  EXPECT_TRUE(criteriaSeen);
  EXPECT_EQ(dialogs.Pending(), 0u);
}

// "Zipped" of the cookbook search is the search's own: the next Filter's "Marked" stays as
// it was (a tick there left the filter without a match), and the next cookbook search
// shows "Zipped" as it was left.
TEST_F(SearchFormsTest, ZippedStaysWithTheCookbookSearch) {
  StartWith(testing::SearchRecipes(10));
  TBrowser& w = *program->Browser;
  const auto cookbookSearch = [&](bool zippedBefore) {
    WhenIdle([&] {
      WhenIdle([&] {
        EXPECT_EQ(Editor().markbox->Checked(), zippedBefore);
        if (!zippedBefore) Click(Editor().markbox);
        Editor().editname->SetCaption("soup");
        Click(Editor().OKBtn);
      });
      Click(OpenForm<Tcookbooksearch>()->OKBtn);
    });
    Item("CookbookSearch1")->Click();
    ASSERT_TRUE(FormView() != nullptr && FormView()->Visible());
    FormView()->E1->Click();
  };
  cookbookSearch(false);
  WhenIdle([&] {
    EXPECT_EQ(Editor().markbox->Caption(), "Marked");
    EXPECT_FALSE(Editor().markbox->Checked());
    Click(Editor().OKBtn);
  });
  Item("Filter1")->Click();
  EXPECT_EQ(w.Panel3->Caption(), "Recipes: " + std::to_string(testing::NamesContaining(10, "SOUP").size()));
  Click(w.FilterOff);
  cookbookSearch(true);
  EXPECT_EQ(dialogs.Pending(), 0u);
}

void WriteGlossary(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string bytes;
  for (const auto& [term, definition] : entries) {
    for (char c : term + "\t" + definition) bytes += char((static_cast<unsigned char>(c) + 42) % 256);
    bytes += "\r\n";
  }
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST_F(SearchFormsTest, GlossaryFromTheMainWindowAndTheEditor) {
  StartWith(testing::SearchRecipes(3));
  // The glossary is read when the forms are made: a new program reads this file.
  TCloseAction action = TCloseAction::caHide;
  program->Browser->OnClose(program->Browser.get(), action);
  program.reset();
  WriteGlossary(folders.Data("gloss.txt"), {{"Bake", "To cook by dry heat in an oven."},
                                            {"Blanch", "To plunge briefly into boiling water."},
                                            {"Braise", "To brown, then cook slowly covered."},
                                            {"Baste", "Out of order: dropped."}});
  StartWith(testing::SearchRecipes(3), "SEARCH2.RWZ");
  bool seen = false;
  WhenIdle([&] {
    auto* g = OpenForm<Tglossfrm>();
    ASSERT_NE(g, nullptr);
    seen = true;
    EXPECT_EQ(g->Caption(), "Brimvale Glossary");
    EXPECT_TRUE(g->GlossaryAvailable());
    EXPECT_EQ(g->SL->Items().Items(), (std::vector<std::string>{"Bake", "Blanch", "Braise"}));
    // The window takes the typing in its search edit: the term is found and its
    // definition shown.
    EXPECT_TRUE(RunLoopUntil([&] { return g->SL->Edit().Focused(); }, 2000))
        << "the keyboard is not in the search edit";
    TypeText("bra");
    RunLoopUntil([&] { return g->SL->ItemIndex() == 2; }, 2000);
    EXPECT_EQ(g->Memo1->Text(), "To brown, then cook slowly covered.");
    // Clicking the first term shows the first definition.
    g->SL->SetItemIndex(0);
    g->SL->ListBox().Click();
    EXPECT_EQ(g->Memo1->Text(), "To cook by dry heat in an oven.");
    CaptureToPng(g, "glossary");
    g->Close();
  });
  Item("Glossary1")->Click();
  EXPECT_TRUE(seen);

  // From the recipe editor's Help menu.
  seen = false;
  WhenIdle([&] {
    WhenIdle([&] {
      auto* g = OpenForm<Tglossfrm>();
      ASSERT_NE(g, nullptr);
      seen = true;
      g->Close();
    });
    Editor().Find<TMenuItem>("Glossary1")->Click();
    Click(Editor().CancelBtn);
  });
  Item("E1")->Click();
  EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace app
