// The cookbook options driven as a user drives them, over a book laid out by a small test
// print run on a recording printer: the choices the run is given, the table-of-contents
// pass, the preview with its rebuilds, single- and double-sided printing (the order of the
// pages in both passes) and the Rich Text output.
#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/print_flags.h"
#include "app/ui/cookbook_options.h"
#include "app/ui/print_form_links.h"
#include "app/ui/report_preview_form.h"
#include "app/ui/report_setup_form.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/testing/ui_testing.h"
#include "platform/base/exception.h"
#include "reports/file_printer.h"
#include "reports/report_filer.h"
#include "tests/app/app_folders.h"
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

// Each job's page words, "-" for a blank page.
std::vector<std::string> JobPages(const JobKeeper& printer) {
  std::vector<std::string> out;
  for (const auto& job : printer.jobs) {
    for (const auto& page : job) {
      const std::string words = PageWords(page);
      out.push_back(words.empty() ? "-" : words);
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
    form->Run.WriteSelectionFile = [this](TBookSelection which) { calls.push_back("select " + std::to_string(which)); };
    form->Run.SortSelectionFile = [this] { calls.push_back("sort"); };
    form->Run.SetTocPass = [this](bool on) { tocPass = on; };
    // The book: a contents page in front on the contents pass, then one page a recipe.
    form->Run.BuildBookReport = [this](reports::TBaseReport* report) {
      calls.push_back(std::string("build") + (tocPass ? " toc" : "") + (form->toc->Checked() ? " +toc" : ""));
      if (tocPass) {
        report->PrintLn("Contents");
        report->NewPage();
      }
      for (int r = 1; r <= recipes; ++r) {
        if (r > 1) report->NewPage();
        report->PrintLn("Recipe " + std::to_string(r));
      }
    };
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
  int recipes = 3;
  bool tocPass = false;
  std::vector<std::string> calls;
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

TEST(DuplexPassPages, EachDefinitionPrintsEveryPageOnceInItsOrder) {
  struct Case {
    TPrinterDefinition definition;
    int pages;
    std::vector<int> first, second;
  };
  using D = TPrinterDefinition;
  const Case cases[] = {
      {D::BottomFaceUpRev, 5, {5, 3, 1}, {2, 4}},
      {D::BottomFaceUpRev, 4, {3, 1}, {2, 4}},
      {D::TopFaceUpRev, 5, {0, 4, 2}, {5, 3, 1}},  // an empty page first, never page 5 again
      {D::TopFaceUpRev, 4, {4, 2}, {3, 1}},
      {D::BottomFaceDownCorrect, 5, {2, 4}, {1, 3, 5}},
      {D::TopFaceDownCorrect, 5, {0, 4, 2}, {1, 3, 5}},
      {D::TopFaceDownCorrect, 6, {6, 4, 2}, {1, 3, 5}},
      {D::TopFaceUpRev, 1, {0}, {1}},
      {D::Single, 3, {1, 2, 3}, {}},
      {D::BottomFaceUpRev, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.definition)) + " of " + std::to_string(c.pages));
    const TDuplexPasses passes = DuplexPassPages(c.definition, c.pages);
    EXPECT_EQ(passes.first, c.first);
    EXPECT_EQ(passes.second, c.second);
  }
}

// Preview: the choices reach the run, the contents pass follows the first, the preview
// shows the book, and a setting changed there records the book again.
TEST_F(CookbookOptionsTest, PreviewRecordsTheBookWithItsContentsAndShowsIt) {
  std::vector<std::string> shown;
  RunDialog([&] {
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
    EXPECT_FALSE(tocPass);
  });
  const std::vector<std::string> onePreview = {"select 2", "sort", "build +toc", "select 2", "sort", "build toc"};
  std::vector<std::string> twice = onePreview;
  twice.insert(twice.end(), onePreview.begin(), onePreview.end());
  EXPECT_EQ(calls, twice);
  EXPECT_EQ(shown, (std::vector<std::string>{"Page 1 of 4", "Page 1 of 4"}));
  EXPECT_TRUE(CutLinesAllowed);
  EXPECT_TRUE(printer->jobs.empty());
}

TEST_F(CookbookOptionsTest, WithoutContentsTheBookIsRecordedOnce) {
  RunDialog([&] {
    ClickBox(form->toc);
    ClickBox(form->printfiltered);
    InPreview([&] {
      EXPECT_EQ(preview->PageLabel->Caption(), "Page 1 of 3");
      Click(preview->SBDone);
    });
    Click(form->Button2);
  });
  EXPECT_EQ(calls, (std::vector<std::string>{"select 3", "sort", "build"}));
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
       {"Contents", "Recipe 1", "Recipe 2", "Recipe 3", "Recipe 4"}, false},
      {"top, face up, reverse", [](Tcookbookoptions& f) { return f.PTFUR; },
       {"-", "Recipe 3", "Recipe 1", "Recipe 4", "Recipe 2", "Contents"}, true},
      {"bottom, face down, correct", [](Tcookbookoptions& f) { return f.PBFDC; },
       {"Recipe 1", "Recipe 3", "Contents", "Recipe 2", "Recipe 4"}, true},
  };
  recipes = 4;  // five pages with the contents
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    printer->jobs.clear();
    ScriptedDialogs script;
    if (c.message)
      script.ExpectMessage("Now re-insert the whole stack back in the\rprinter for printing on the other side...",
                           DialogResult::OK);
    RtfOutput = true;
    RunDialog([&] {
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
    EXPECT_EQ(JobPages(*printer), c.pages);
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

TEST_F(CookbookOptionsTest, RichTextWritesTheBookToTheChosenFile) {
  std::vector<std::string> writers;
  form->Run.MakeRtfWriter = [&](const std::string& name) -> std::unique_ptr<reports::TBaseReport> {
    writers.push_back(name);
    auto writer = std::make_unique<reports::TReportFiler>(nullptr);
    writer->StreamMode = reports::smFile;
    writer->FileName = name;
    return writer;
  };
  const std::string chosen = folders.Data("book.rtf");
  ScriptedDialogs script;
  script.ExpectSaveFile(std::nullopt).ExpectSaveFile(chosen);
  RunDialog([&] {
    Click(form->Button3);  // cancelled: nothing written
    EXPECT_TRUE(calls.empty());
    ClickBox(form->pictures);
    Click(form->Button3);
    EXPECT_FALSE(form->pictures->Checked());
    EXPECT_EQ(form->Status->Caption(), "Done...");
  });
  EXPECT_EQ(script.Shown(), (std::vector<std::string>{"save Rich Text Format|*.rtf", "save Rich Text Format|*.rtf"}));
  EXPECT_EQ(writers, std::vector<std::string>{chosen});
  EXPECT_EQ(calls, (std::vector<std::string>{"select 1", "sort", "build +toc", "select 1", "sort", "build toc"}));
  EXPECT_TRUE(std::filesystem::exists(chosen));
}

// A run that fails part way leaves the contents box as the user set it.
TEST_F(CookbookOptionsTest, AFailingRunIsReportedAndTheContentsBoxStays) {
  form->Run.BuildBookReport = [this](reports::TBaseReport*) {
    if (tocPass) throw Exception("Unable to open TOC file.");
  };
  ScriptedDialogs script;
  script.ExpectMessage("Unable to open TOC file.", DialogResult::OK);
  RunDialog([&] { Click(form->Button2); });
  EXPECT_EQ(script.Pending(), 0u);
  EXPECT_TRUE(form->toc->Checked());
  EXPECT_FALSE(tocPass);
  // Without the print run connected the preview says so.
  form->Run = {};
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
