// The cookbook options driven as a user drives them, over a small cookbook in memory laid
// out by the print run on a recording printer: the choices the run is given, the contents
// in front, the preview with its rebuilds, single- and double-sided printing (the order of
// the pages in both passes) and the Rich Text output.
#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/print_flags.h"
#include "app/ui/cookbook_options.h"
#include "app/ui/print_form_links.h"
#include "app/ui/printout_turn.h"
#include "app/ui/report_preview_form.h"
#include "app/ui/report_setup_form.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/testing/ui_testing.h"
#include "platform/base/exception.h"
#include "reports/file_printer.h"
#include "reports/report_filer.h"
#include "tests/app/app_folders.h"
#include "tests/recipe/print/print_test_support.h"
#include "tests/reports/report_test_support.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;
using reports::testing::PageWords;

void ClickBox(TControl* box) { Click(box, 6, box->Height() / 2); }

// Runs `act` from the loop once `form` shows modally; when it shows now, once it has
// closed and shows again. (Writing a report may run the loop, so an answer queued for the
// next modal window could otherwise come too early.)
void WhenShown(TForm* form, std::function<void()> act) {
  struct Poll {
    TForm* form;
    std::function<void()> act;
    bool waitForClose;
  };
  auto poll = std::make_shared<Poll>(Poll{form, std::move(act), form->Visible()});
  auto step = std::make_shared<std::function<void()>>();
  *step = [poll, weak = std::weak_ptr<std::function<void()>>(step)] {
    if (!poll->form->Visible()) poll->waitForClose = false;
    if (!poll->waitForClose && poll->form->Modal() && poll->form->Visible()) {
      ProcessPending();  // the window's activation first: typing goes to the active window
      Application().Guard(poll->act);
    } else if (auto again = weak.lock()) {
      QTimer::singleShot(5, *again);
    }
  };
  static std::vector<std::shared_ptr<std::function<void()>>> polls;
  polls.push_back(step);
  QTimer::singleShot(0, *step);
}

// A recording printer that keeps every job's pages.
class JobKeeper : public reports::TRecordingPrintService {
 public:
  bool EndDoc() override {
    const bool ok = TRecordingPrintService::EndDoc();
    jobs.push_back(Pages());
    return ok;
  }
  std::vector<std::vector<std::vector<std::string>>> jobs;
};

const std::vector<std::string> kRecipes = {"Apple Crumble", "Bean Soup", "Carrot Cake", "Date Loaf"};

// What each page of each job shows: the recipe whose name it holds, "contents" when it
// holds them all, "-" when it is blank.
std::vector<std::string> JobPages(const JobKeeper& printer, std::size_t recipes) {
  std::vector<std::string> out;
  for (const auto& job : printer.jobs) {
    for (const auto& page : job) {
      const std::string words = PageWords(page);
      std::vector<std::string> named;
      for (std::size_t r = 0; r < recipes; ++r)
        if (words.find(kRecipes[r]) != std::string::npos) named.push_back(kRecipes[r]);
      out.push_back(named.size() > 1 ? "contents" : named.size() == 1 ? named[0] : words.empty() ? "-" : words);
    }
  }
  return out;
}

class CookbookOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reports::SetPrintServiceFactory([this] {
      auto service = std::make_unique<JobKeeper>();
      printer = service.get();
      return service;
    });
    reports::ResetRPDev();
    reports::RPDev().DeviceIndex();
    PrintFormLinks() = {};
    RtfOutput = HtmlOutput = false;
    preview = std::make_unique<TJMPreviewForm>(nullptr);
    setup = std::make_unique<TJMSetupF>(nullptr);
    form = std::make_unique<Tcookbookoptions>(nullptr);
    form->PreviewForm = preview.get();
    form->SetupForm = setup.get();
    UseRecipes(3);
    form->Run.MakeJob = [this] {
      auto job = recipe::testing::MakeJob(book, log, WorkFolder());
      job->Selection = [this](recipe::BookRecipes which) {
        selections.push_back(which);
        return book.Refs();
      };
      return job;
    };
  }
  void UseRecipes(int n) {
    book.recipes.clear();
    for (int r = 0; r < n; ++r)
      book.Add(recipe::testing::Recipe(kRecipes[r], r % 2 ? "Soup" : "Dessert", "Flour", "4", "",
                                       {{"1 cup", "flour", ""}, {"2", "eggs", "beaten"}}, "Mix and bake."));
  }
  void TearDown() override {
    form.reset();
    setup.reset();
    preview.reset();
    ProcessPending();
    PrintFormLinks() = {};
    reports::ResetRPDev();
    reports::SetPrintServiceFactory(nullptr);
  }
  // Runs the dialog modally; `act` works in it, then Done ends it.
  void RunDialog(std::function<void()> act) {
    WhenIdle([this, act] {
      act();
      Click(form->Button1);
    });
    EXPECT_EQ(form->ShowModal(), mrCancel);
  }
  // What the preview does when it shows next.
  void InPreview(std::function<void()> act) { WhenShown(preview.get(), std::move(act)); }

  testing::AppFolders folders;
  JobKeeper* printer = nullptr;
  recipe::testing::MemoryBook book;
  recipe::testing::HostLog log;
  std::vector<recipe::BookRecipes> selections;
  std::unique_ptr<TJMPreviewForm> preview;
  std::unique_ptr<TJMSetupF> setup;
  std::unique_ptr<Tcookbookoptions> form;
};

TEST_F(CookbookOptionsTest, FormHoldsItsControlsTextsAndDefaults) {
  EXPECT_EQ(form->Name(), "cookbookoptions");
  EXPECT_EQ(form->Caption(), "CookBook Options");
  const std::vector<std::pair<TControl*, const char*>> captions = {
      {form->toc, "Print Table of Contents"}, {form->break_, "Break on Sort Change"},
      {form->GroupBox1, "Sort By:"}, {form->sortname, "Recipe Name"}, {form->sortcategory, "Category"},
      {form->sortmaining, "Main Ingredient"}, {form->pageno, "Print Page Numbers"}, {form->Label1, "Header"},
      {form->Label2, "Footer"}, {form->pictures, "Print Pictures"}, {form->GroupBox2, "Print Which Recipes?"},
      {form->printall, "All of them"}, {form->printmarked, "Just the Marked ones"},
      {form->printfiltered, "All in the current Filtered View"}, {form->GroupBox3, "Servings:"},
      {form->origqty, "Original Qty"}, {form->recalcqty, "ReCalc Qty"}, {form->askqty, "Ask for Each"},
      {form->GroupBox4, "Printer Definition:"}, {form->SingleB, "Single Sided"},
      {form->PBFUR, "Bottom, Face Up, Rev Order"}, {form->PBFDC, "Bottom, Face Down, Correct Order"},
      {form->PTFDC, "Top, Face Down, Correct Order"}, {form->PTFUR, "Top, Face Up, Rev Order"},
      {form->Button1, "Done"}, {form->Button2, "Preview"}, {form->Button3, "Rich Text"}, {form->Status, "Idle..."},
  };
  for (auto [control, caption] : captions) EXPECT_EQ(control->Caption(), caption) << control->Name();
  for (TCheckBox* box : {form->toc, form->break_, form->pageno, form->pictures}) EXPECT_TRUE(box->Checked());
  for (TRadioButton* r : {form->sortcategory, form->printall, form->origqty, form->SingleB}) EXPECT_TRUE(r->Checked());
  EXPECT_FALSE(form->askqty->Enabled());
  EXPECT_TRUE(form->header->Text().empty());
  EXPECT_TRUE(form->footer->Text().empty());
  EXPECT_EQ(form->Button1->ModalResult, mrCancel);
  EXPECT_EQ(form->saveas->DefaultExt, "rtf");
  EXPECT_EQ(form->saveas->Filter, "Rich Text Format|*.rtf");
  EXPECT_EQ(form->CreateBook->Title(), "Brimvale Cookbook");
  EXPECT_EQ(form->CreateBook->FileName, WorkFolder() + "/recipe.rpt");
  EXPECT_EQ(form->printit->FileName, form->CreateBook->FileName);
}

TEST_F(CookbookOptionsTest, BreakOnSortChangeHidesWhileSortingByName) {
  RunDialog([&] {
    ClickBox(form->sortname);
    EXPECT_FALSE(form->break_->Visible());
    ClickBox(form->sortmaining);
    EXPECT_TRUE(form->break_->Visible());
    ClickBox(form->sortname);
    ClickBox(form->sortcategory);
    EXPECT_TRUE(form->break_->Visible());
  });
}

// The printer definition comes from the "PrintOrder" keys and goes back to them.
TEST_F(CookbookOptionsTest, PrinterDefinitionIsKeptInTheSettings) {
  RunDialog([&] { EXPECT_TRUE(form->SingleB->Checked()); });
  TIniFile ini(kSettingsFile);
  ini.WriteBool("PrintOrder", "Single", false);
  ini.WriteBool("PrintOrder", "PTFUR", true);
  RunDialog([&] {
    EXPECT_TRUE(form->PTFUR->Checked());
    EXPECT_FALSE(form->SingleB->Checked());
    ClickBox(form->PBFDC);
  });
  EXPECT_FALSE(ini.ReadBool("PrintOrder", "Single", true));
  EXPECT_TRUE(ini.ReadBool("PrintOrder", "PBFDC", false));
  EXPECT_FALSE(ini.ReadBool("PrintOrder", "PTFUR", true));
  EXPECT_FALSE(ini.ReadBool("PrintOrder", "PBFUR", true));
  EXPECT_FALSE(ini.ReadBool("PrintOrder", "PTFDC", true));
}

// Preview: the choices reach the run, the contents come in front, the preview shows the
// book, and a setting changed there records the book again with a new job.
TEST_F(CookbookOptionsTest, PreviewRecordsTheBookWithItsContentsAndShowsIt) {
  std::vector<std::string> shown;
  RunDialog([&] {
    ClickBox(form->sortname);
    ClickBox(form->printmarked);
    InPreview([&] {
      shown.push_back(preview->PageLabel->Caption());
      preview->wrap->SetFocus();
      preview->wrap->SelectAll();
      TypeText("40");
      PressKey(VK_RETURN);  // closes the preview for the book to be recorded again
      InPreview([&] {
        shown.push_back(preview->PageLabel->Caption());
        Click(preview->SBDone);
      });
    });
    Click(form->Button2);
    EXPECT_EQ(form->Status->Caption(), "Idle...");
    EXPECT_TRUE(form->toc->Checked());
  });
  // One selection a recording (the contents pass reuses it), the marked recipes each time.
  EXPECT_EQ(selections, (std::vector<recipe::BookRecipes>{recipe::BookRecipes::Marked, recipe::BookRecipes::Marked}));
  // The contents page and one page a recipe.
  EXPECT_EQ(shown, (std::vector<std::string>{"Page 1 of 4", "Page 1 of 4"}));
  EXPECT_EQ(Options.Wrap8x11, 40);
  EXPECT_TRUE(CutLinesAllowed);
  EXPECT_TRUE(printer->jobs.empty());
  EXPECT_TRUE(log.messages.empty());
}

// The book's preview and Rich Text chosen again while the preview shows (as from a window
// opened beside it) are refused with a clear message; the preview goes on.
TEST_F(CookbookOptionsTest, ABookAskedForWhileThePreviewShowsIsRefused) {
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage(kPrintoutBusy, DialogResult::OK).ExpectMessage(kPrintoutBusy, DialogResult::OK);
  std::vector<std::string> shown;
  RunDialog([&] {
    InPreview([&] {
      form->Button2->Click();
      form->Button3->Click();
      shown.push_back(preview->PageLabel->Caption());
      Click(preview->SBDone);
    });
    Click(form->Button2);
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"Page 1 of 6"})) << "the preview showed once, the first book";
  EXPECT_EQ(selections.size(), 1u) << "the book was recorded once";
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_TRUE(dialogs.Failures().empty()) << dialogs.Failures().front();
}

TEST_F(CookbookOptionsTest, WithoutContentsTheBookIsRecordedOnce) {
  RunDialog([&] {
    ClickBox(form->sortname);
    ClickBox(form->toc);
    ClickBox(form->printfiltered);
    InPreview([&] {
      EXPECT_EQ(preview->PageLabel->Caption(), "Page 1 of 3");
      Click(preview->SBDone);
    });
    Click(form->Button2);
  });
  EXPECT_EQ(selections, std::vector<recipe::BookRecipes>{recipe::BookRecipes::Filtered});
}

// Print from the preview: the setup form offers paper only; single-sided prints the file
// as one job, double-sided plays each page alone in the passes' order with the message
// between them, a blank sheet standing for the back of an odd last page.
TEST_F(CookbookOptionsTest, PrintFromThePreviewSingleOrInTwoPasses) {
  struct Case {
    const char* name;
    std::function<TRadioButton*(Tcookbookoptions&)> definition;
    std::vector<std::string> pages;
    bool message;
  };
  const Case cases[] = {
      {"single", [](Tcookbookoptions& f) { return f.SingleB; },
       {"contents", "Apple Crumble", "Bean Soup", "Carrot Cake", "Date Loaf"}, false},
      {"top, face up, reverse", [](Tcookbookoptions& f) { return f.PTFUR; },
       {"-", "Carrot Cake", "Apple Crumble", "Date Loaf", "Bean Soup", "contents"}, true},
      {"bottom, face down, correct", [](Tcookbookoptions& f) { return f.PBFDC; },
       {"Apple Crumble", "Carrot Cake", "contents", "Bean Soup", "Date Loaf"}, true},
  };
  UseRecipes(4);  // five pages with the contents
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    printer->jobs.clear();
    ScriptedDialogs script;
    if (c.message)
      script.ExpectMessage("Now re-insert the whole stack back in the\rprinter for printing on the other side...",
                           DialogResult::OK);
    RtfOutput = true;
    RunDialog([&] {
      ClickBox(form->sortname);
      ClickBox(c.definition(*form));
      InPreview([&] {
        WhenShown(setup.get(), [&] {
          // Paper only while the book prints.
          EXPECT_FALSE(setup->rtf->Enabled());
          EXPECT_FALSE(setup->html->Enabled());
          EXPECT_TRUE(setup->normal->Checked());
          EXPECT_EQ(form->Status->Caption(), "Printing...");
          Click(setup->OKBB);
        });
        Click(preview->SBPrint);
      });
      Click(form->Button2);
    });
    EXPECT_EQ(JobPages(*printer, 4), c.pages);
    EXPECT_EQ(printer->jobs.size(), c.message ? c.pages.size() : 1u);
    EXPECT_EQ(script.Pending(), 0u);
    EXPECT_TRUE(script.Failures().empty());
    EXPECT_FALSE(PrintRequested);
    EXPECT_FALSE(RtfOutput);
    EXPECT_EQ(form->Status->Caption(), "Idle...");
  }
  // The file choices are back for the next printout.
  setup->Show();
  ProcessPending();
  EXPECT_TRUE(setup->rtf->Enabled());
  EXPECT_TRUE(setup->html->Enabled());
  setup->Hide();
}

TEST_F(CookbookOptionsTest, CancellingTheSetupPrintsNothing) {
  RunDialog([&] {
    InPreview([&] {
      WhenShown(setup.get(), [&] { Click(setup->CancelBB); });
      Click(preview->SBPrint);
    });
    Click(form->Button2);
  });
  EXPECT_TRUE(printer->jobs.empty());
}

// Rich Text: the book with its contents goes into the chosen file through the RTF writer;
// a cancelled file dialog writes nothing.
TEST_F(CookbookOptionsTest, RichTextWritesTheBookToTheChosenFile) {
  const std::string chosen = folders.Data("book.rtf");
  ScriptedDialogs script;
  script.ExpectSaveFile(std::nullopt).ExpectSaveFile(chosen);
  RunDialog([&] {
    Click(form->Button3);
    EXPECT_TRUE(selections.empty());
    EXPECT_FALSE(std::filesystem::exists(chosen));
    ClickBox(form->pictures);
    Click(form->Button3);
    EXPECT_FALSE(form->pictures->Checked());
    EXPECT_EQ(form->Status->Caption(), "Done...");
  });
  EXPECT_EQ(script.Shown(), (std::vector<std::string>{"save Rich Text Format|*.rtf", "save Rich Text Format|*.rtf"}));
  EXPECT_EQ(selections, std::vector<recipe::BookRecipes>{recipe::BookRecipes::All});
  std::ifstream in(chosen, std::ios::binary);
  const std::string rtf{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
  for (int r = 0; r < 3; ++r) EXPECT_NE(rtf.find(kRecipes[r]), std::string::npos) << kRecipes[r];
  // The contents name the recipes first: each name shows twice.
  EXPECT_NE(rtf.find(kRecipes[0], rtf.find(kRecipes[0]) + 1), std::string::npos);
}

// With the sorted work file unwritable (a folder under its name) the book stops with its
// message; neither the preview nor the Rich Text file shows what an earlier run left (the
// report file and contents of the book before).
TEST_F(CookbookOptionsTest, AnUnwritableWorkFileShowsNoEarlierBook) {
  RunDialog([&] {
    InPreview([&] { Click(preview->SBDone); });
    Click(form->Button2);
  });
  ASSERT_TRUE(log.messages.empty());
  const std::string sorted = WorkFolder() + "/recipe.2";
  std::filesystem::remove(sorted);
  std::filesystem::create_directory(sorted);
  // Any preview that opens is counted and closed.
  int previews = 0;
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!preview->Visible() || !preview->Modal()) return;
    ++previews;
    Click(preview->SBDone);
  });
  watch.start();
  const std::string chosen = folders.Data("stale.rtf");
  ScriptedDialogs script;
  script.ExpectSaveFile(chosen);
  RunDialog([&] {
    Click(form->Button2);
    EXPECT_EQ(form->Status->Caption(), "Idle...");
    Click(form->Button3);
    EXPECT_EQ(form->Status->Caption(), "Idle...");
  });
  watch.stop();
  std::filesystem::remove(sorted);
  EXPECT_EQ(previews, 0);
  EXPECT_FALSE(std::filesystem::exists(chosen));
  EXPECT_EQ(log.messages, std::vector<std::string>(2, recipe::kMsgUnableIntermediate));
  EXPECT_EQ(script.Pending(), 0u);
}

TEST_F(CookbookOptionsTest, WithoutAPrintRunThePreviewSaysSo) {
  form->Run.MakeJob = nullptr;
  ScriptedDialogs script;
  script.ExpectMessage("The cookbook print run is not available.", DialogResult::OK);
  RunDialog([&] { Click(form->Button2); });
  EXPECT_EQ(script.Pending(), 0u);
  EXPECT_TRUE(script.Failures().empty());
}

TEST_F(CookbookOptionsTest, CaptureShowsTheDialog) {
  form->Show();
  ProcessPending();
  const std::string path = CaptureToPng(form.get(), "cookbookoptions");
  ASSERT_FALSE(path.empty());
  QImage image(QString::fromStdString(path));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), form->Width());
  EXPECT_EQ(image.height(), form->Height());
  form->Hide();
}

}  // namespace
}  // namespace app
