// Printing reached from the main window and the recipe editor over a real cookbook: the
// highlighted recipe printed (menu and tool bar) to "Print to PDF", the editor's print of
// what it shows, the RTF file and cookbook, the table of contents file, and the commands
// whose forms are not there yet saying so.
#include <gtest/gtest.h>


#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/print_flags.h"
#include "app/ui/avery_setup.h"
#include "app/ui/browser.h"
#include "app/ui/custom_setup.h"
#include "app/ui/printout_turn.h"
#include "app/ui/recipe_printing.h"
#include "app/ui/report_preview_form.h"
#include "app/ui/report_setup_form.h"
#include "app/ui/editdlg.h"
#include "app/ui/planning_report.h"
#include "app/ui/program.h"
#include "app/ui/program_areas.h"
#include "controls/browser/fvc_browser.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/menus.h"
#include "platform/ui/printer.h"
#include "reports/base_report.h"
#include "reports/device.h"
#include "reports/platform_print_service.h"
#include "reports/ui/report_setup_form.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/engine/isam.h"
#include "tests/app/app_folders.h"
#include "tests/reports/pdf_tools.h"
#include "tests/reports/private_cups.h"
#include "tests/storage/cookbook/store_test_support.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;

// A private CUPS for the card sheets, started before any test looks at the printers (the
// window layer's printer reads CUPS_SERVER at its first look).
reports::testing::PrivateCups* g_cups = nullptr;
std::string g_cupsError;

class CupsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    auto cups = std::make_unique<reports::testing::PrivateCups>();
    if (cups->Start()) g_cups = cups.release();
    else g_cupsError = cups->Error();
  }
  void TearDown() override {
    delete g_cups;
    g_cups = nullptr;
  }
};
const auto* g_cupsEnv = ::testing::AddGlobalTestEnvironment(new CupsEnvironment);

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class PrintCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < bookSize; ++i)
      recipes.push_back(storage::testing::MakeRecipe(std::string(1, char('A' + i)) + "pple Cake " + std::to_string(i),
                                                     i % 2 ? "Cakes" : "Breads", i % 3 ? "Flour" : "Eggs", 3,
                                                     "A note", "Mix everything and bake for an hour."));
    const std::string path = folders.Data("FAMILY.RWZ");
    storage::IsamInit(0, 16);
    storage::testing::MakeCookbook(path, recipes);
    storage::IsamExit();
    storage::CookbookPath = path;
    storage::SortKeyNr = 2;
    reports::InstallPlatformPrintService();
    reports::ResetRPDev();
    ASSERT_TRUE(reports::RPDev().SelectPrinter("Print to PDF", true));
    window = std::make_unique<TBrowser>(nullptr);
    window->Show();
    ProcessPending();
    ASSERT_TRUE(window->ShownOnce());
  }
  void TearDown() override {
    if (window) {
      TCloseAction action = TCloseAction::caHide;
      window->OnClose(window.get(), action);
      window->Hide();
      window.reset();
    }
    ProcessPending();
    reports::ResetRPDev();
  }
  TMenuItem* Item(const std::string& name) const {
    TMenuItem* item = window->MainMenu1->FindItem(name);
    return item ? item : window->PopupMenu1->FindItem(name);
  }
  std::string PrintedText(const std::function<void()>& click, const std::string& name) {
    const std::string pdf = folders.Data(name + ".pdf");
    reports::RPDev().SetOutputFile(pdf);
    click();
    ProcessPending();
    return std::filesystem::exists(pdf) ? reports::testing::PdfText(pdf) : "";
  }

  int bookSize = 12;
  testing::AppFolders folders;
  ScriptedDialogs dialogs;
  std::vector<storage::TRecipeRec> recipes;
  std::unique_ptr<TBrowser> window;
};

TEST_F(PrintCommandsTest, MainWindowPrintsTheHighlightedRecipe) {
  if (!reports::testing::PopplerInstalled()) GTEST_SKIP() << "poppler-utils not installed";
  // Sorted by category, the first row is the first bread: "Apple Cake 0".
  std::string text = PrintedText([&] { Item("Print1")->Click(); }, "menu");
  EXPECT_NE(text.find("Apple Cake 0"), std::string::npos) << text;
  EXPECT_NE(text.find("Mix everything and bake for an hour."), std::string::npos) << text;
  window->FvcBrowser1->SetFocus();
  ProcessPending();
  PressKey(VK_DOWN);
  ProcessPending();
  text = PrintedText([&] { window->Find<TSpeedButton>("SpeedButton16")->Click(); }, "button");
  EXPECT_EQ(text.find("Apple Cake 0"), std::string::npos) << text;
  EXPECT_NE(text.find("pple Cake"), std::string::npos) << text;
  EXPECT_TRUE(dialogs.Failures().empty());
}

// File > Print on a fresh start, before anyone opened Printer Setup: the default printer
// prints; on "Print to PDF" the person is asked where the file goes, and no answer prints
// nothing.
TEST_F(PrintCommandsTest, TheFirstPrintAsksWhereThePdfGoes) {
  if (!reports::testing::PopplerInstalled()) GTEST_SKIP() << "poppler-utils not installed";
  reports::ResetRPDev();
  if (platform::TPrinter::DefaultPrinterName() != platform::TPrinter::kPdfPrinter)
    GTEST_SKIP() << "the machine's default printer is not Print to PDF";
  const std::string pdf = folders.Data("first print.pdf");
  dialogs.ExpectSaveFile(pdf).ExpectSaveFile(std::nullopt);
  Item("Print1")->Click();
  ProcessPending();
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_NE(reports::testing::PdfText(pdf).find("Apple Cake 0"), std::string::npos);
  std::filesystem::remove(pdf);
  Item("Print1")->Click();
  ProcessPending();
  EXPECT_FALSE(std::filesystem::exists(pdf));
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_TRUE(dialogs.Failures().empty()) << dialogs.Failures().front();
}

TEST_F(PrintCommandsTest, EditorPrintsWhatItShows) {
  if (!reports::testing::PopplerInstalled()) GTEST_SKIP() << "poppler-utils not installed";
  Program program;
  CreatePrintForms(program);
  auto editor = std::make_unique<Teditdlg>(nullptr);
  storage::CurRecipe = recipes[5];
  RecipeToEditor();
  editor->editname->SetCaption("Renamed In The Editor");
  // The editor's print shows the setup form first; OK prints on paper.
  WhenModal<TJMSetupF>([](TJMSetupF& form) {
    EXPECT_TRUE(form.normal->Checked());
    Click(form.OKBB);
  });
  const std::string text = PrintedText([&] { editor->Find<TMenuItem>("Print1")->Click(); }, "editor");
  EXPECT_NE(text.find("Renamed In The Editor"), std::string::npos) << text;
  editor.reset();
  FreePrintForms();
}

TEST_F(PrintCommandsTest, PrintGoesToTheRtfFileTheSetupChose) {
  Program program;
  CreatePrintForms(program);
  auto editor = std::make_unique<Teditdlg>(nullptr);
  storage::CurRecipe = recipes[0];
  RecipeToEditor();
  dialogs.ExpectSaveFile(folders.Data("chosen.rtf"));
  WhenModal<TJMSetupF>([](TJMSetupF& setup) {
    Click(setup.rtf, 6, setup.rtf->Height() / 2);
    Click(setup.OKBB);
  });
  editor->Find<TMenuItem>("Print1")->Click();
  ProcessPending();
  editor.reset();
  FreePrintForms();
  const std::string rtf = ReadFile(folders.Data("chosen.rtf"));
  EXPECT_EQ(rtf.substr(0, 6), "{\\rtf1");
  EXPECT_NE(rtf.find("Apple Cake 0"), std::string::npos);
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_TRUE(dialogs.Failures().empty());
}

// An RTF or HTML file chosen in the setup of one printout belongs to that printout: the
// main window's Print of another recipe afterwards prints it on paper and leaves the file
// as the first printout wrote it.
TEST_F(PrintCommandsTest, AFileChosenForOnePrintoutIsNotWrittenByTheNextPrint) {
  if (!reports::testing::PopplerInstalled()) GTEST_SKIP() << "poppler-utils not installed";
  Program program;
  CreatePrintForms(program);
  struct Case {
    const char* file;
    TRadioButton* TJMSetupF::*choice;
  };
  const Case cases[] = {{"h2.htm", &TJMSetupF::html}, {"r2.rtf", &TJMSetupF::rtf}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    storage::TRecipeRec shown;
    ASSERT_TRUE(window->ReadHighlightedRecipe(shown));
    const std::string name = shown.RecipeName.str();
    const std::string file = folders.Data(c.file);
    dialogs.ExpectSaveFile(file);
    WhenModal<TJMSetupF>([&](TJMSetupF& setup) {
      TRadioButton* choice = setup.*c.choice;
      Click(choice, 6, choice->Height() / 2);
      Click(setup.OKBB);
    });
    Item("PrintPreview1")->Click();
    ProcessPending();
    const std::string written = ReadFile(file);
    ASSERT_NE(written.find(name), std::string::npos) << written;
    // Another recipe, then Print: paper, with no setup and no question.
    window->FvcBrowser1->SetFocus();
    PressKey(VK_DOWN);
    ProcessPending();
    const std::string printed = PrintedText([&] { Item("Print1")->Click(); }, std::string(c.file) + "-print");
    EXPECT_NE(printed.find("pple Cake"), std::string::npos) << printed;
    EXPECT_EQ(printed.find(name), std::string::npos) << printed;
    EXPECT_EQ(ReadFile(file), written);
    EXPECT_EQ(dialogs.Pending(), 0u);
  }
  FreePrintForms();
  EXPECT_TRUE(dialogs.Failures().empty()) << dialogs.Failures().front();
}

TEST_F(PrintCommandsTest, PreviewWritesTheHtmlFileTheSetupChose) {
  Program program;
  CreatePrintForms(program);
  const std::string html = folders.Data("apple.htm");
  dialogs.ExpectSaveFile(html);
  WhenModal<TJMSetupF>([&](TJMSetupF& setup) {
    Click(setup.html, 6, setup.html->Height() / 2);
    EXPECT_TRUE(setup.html->Checked());
    CaptureToPng(&setup, "report_setup_html");
    Click(setup.OKBB);
  });
  Item("PrintPreview1")->Click();
  ProcessPending();
  FreePrintForms();
  EXPECT_FALSE(HtmlOutput) << "the choice ends with its printout";
  const std::string page = ReadFile(html);
  EXPECT_NE(page.find("<html>"), std::string::npos) << page;
  EXPECT_NE(page.find("charset=windows-1252"), std::string::npos) << page;
  EXPECT_NE(page.find("<title>Apple Cake 0</title>"), std::string::npos) << page;
  EXPECT_NE(page.find("Mix everything and bake for an hour."), std::string::npos) << page;
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_TRUE(dialogs.Failures().empty());
}

TEST_F(PrintCommandsTest, RtfFilesAndTableOfContents) {
  Item("OutputRTFFile1")->Click();
  const std::string one = ReadFile(folders.Data("RECIPE.RTF"));
  EXPECT_NE(one.find("Apple Cake 0"), std::string::npos);
  EXPECT_EQ(one.find("Bpple Cake 1"), std::string::npos);

  dialogs.ExpectMessage("Output every recipe of this cookbook to COOKBOOK.RTF?", DialogResult::Yes);
  Item("OutputRTFCookbook1")->Click();
  const std::string all = ReadFile(folders.Data("COOKBOOK.RTF"));
  for (const auto& r : recipes) EXPECT_NE(all.find(r.RecipeName.str()), std::string::npos) << r.RecipeName.str();
  EXPECT_LT(all.find("Apple Cake 0"), all.find("Bpple Cake 1")) << "breads first, in the list's order";

  dialogs.ExpectMessage("Output Table of Contents for this cookbook?", DialogResult::Yes);
  dialogs.ExpectMessage(folders.Data() + "TOC.OUT created.", DialogResult::OK);
  Item("ptoc")->Click();
  const std::string toc = ReadFile(folders.Data("toc.out"));
  EXPECT_EQ(toc.substr(0, 10), "\r\nBreads\r\n");
  EXPECT_NE(toc.find("\r\n\r\nCakes\r\n"), std::string::npos) << toc;
  EXPECT_NE(toc.find("\r\n  Apple Cake 0"), std::string::npos) << toc;
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_TRUE(dialogs.Failures().empty());
}

TEST_F(PrintCommandsTest, CommandsWhoseFormsAreNotThereSaySo) {
  for (const char* name : {"PrintPreview1", "PrintCookbook2", "PrintCookBook1", "Avery3x5IndexCardPrint1",
                           "Avery3x5IndexCardPrint2", "PrinterSetup1"}) {
    window->SetStatusText("");
    Item(name)->Click();
    EXPECT_NE(window->StatusText().find("not available in this version yet"), std::string::npos) << name;
  }
}

// With the printing forms made: the preview of the highlighted recipe, and the 4x6 card
// command through the card chooser (no middle card) and the preview's Print onto the
// bottom card of the sheet.
TEST_F(PrintCommandsTest, PreviewAndCardsThroughTheirForms) {
  if (!reports::testing::PopplerInstalled()) GTEST_SKIP() << "poppler-utils not installed";
  Program program;
  CreatePrintForms(program);
  reports::ResetRPDev();
  ASSERT_TRUE(reports::RPDev().SelectPrinter("Print to PDF", true));
  int previews = 0;
  // The setup form comes first; a paper copy is previewed.
  WhenModal<TJMSetupF>([&](TJMSetupF& setup) {
    EXPECT_TRUE(setup.html->Enabled()) << "the main window's preview may write HTML";
    Click(setup.OKBB);
    WhenModal<TJMPreviewForm>([&](TJMPreviewForm& form) {
      ++previews;
      EXPECT_NE(form.PageLabel->Caption().find("1"), std::string::npos);
      Click(form.SBDone);
    });
  });
  const std::string none = PrintedText([&] { Item("PrintPreview1")->Click(); }, "preview-done");
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(none, "") << "Done prints nothing";

  WhenModal<TAverySetup>([&](TAverySetup& form) {
    EXPECT_FALSE(form.r2->Visible()) << "a 4x6 sheet has no middle card";
    Click(form.r3, 6, 8);
    Click(form.OKBtn);
    WhenModal<TJMPreviewForm>([](TJMPreviewForm& preview) { Click(preview.SBPrint); });
  });
  const std::string pdf = folders.Data("card.pdf");
  reports::RPDev().SetOutputFile(pdf);
  Item("Avery3x5IndexCardPrint2")->Click();
  ProcessPending();
  ASSERT_TRUE(std::filesystem::exists(pdf));
  const auto words = reports::testing::PdfWords(pdf);
  bool found = false;
  for (const auto& w : words) {
    EXPECT_GE(w.yMin, 5.5 * 72 - 1) << w.text << ": on the bottom card";
    found = found || w.text == "Apple";
  }
  EXPECT_TRUE(found);
  FreePrintForms();
  EXPECT_TRUE(dialogs.Failures().empty());
}

class EmptyBookPrintTest : public PrintCommandsTest {
 protected:
  EmptyBookPrintTest() { bookSize = 0; }
};

// A book without recipes: the RTF commands say that nothing was written (no recipe of the
// book open before) and leave the file of an earlier run as it was; the table of contents
// is written empty.
TEST_F(EmptyBookPrintTest, RtfCommandsSayThereIsNothingToWrite) {
  storage::CurRecipe = storage::testing::MakeRecipe("Stale Stew", "Soups", "Beef", 4, "", "Simmer.");
  std::ofstream(folders.Data("COOKBOOK.RTF"), std::ios::binary) << "earlier";
  dialogs.ExpectMessage("There is no recipe to write: " + folders.Data() + "RECIPE.RTF was not written.",
                        DialogResult::OK);
  Item("OutputRTFFile1")->Click();
  EXPECT_FALSE(std::filesystem::exists(folders.Data("RECIPE.RTF")));
  dialogs.ExpectMessage("Output every recipe of this cookbook to COOKBOOK.RTF?", DialogResult::Yes);
  dialogs.ExpectMessage("There is no recipe to write: " + folders.Data() + "COOKBOOK.RTF was not written.",
                        DialogResult::OK);
  Item("OutputRTFCookbook1")->Click();
  EXPECT_EQ(ReadFile(folders.Data("COOKBOOK.RTF")), "earlier");
  dialogs.ExpectMessage("Output Table of Contents for this cookbook?", DialogResult::Yes);
  dialogs.ExpectMessage(folders.Data() + "TOC.OUT created.", DialogResult::OK);
  Item("ptoc")->Click();
  EXPECT_EQ(ReadFile(folders.Data("toc.out")), "");
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_TRUE(dialogs.Failures().empty());
}

// A card run on a queue set to A4: the cards come out on a letter sheet, at their place on
// it, whether started from the main window or the editor; the queue's paper is back for the
// printouts after it, and a chooser cancelled prints nothing.
TEST_F(PrintCommandsTest, CardsPrintOnLetterPaperOnAQueueSetToA4) {
  if (!reports::testing::PopplerInstalled()) GTEST_SKIP() << "poppler-utils not installed";
  if (g_cups == nullptr) {
    if (std::getenv("CI")) FAIL() << g_cupsError;
    GTEST_SKIP() << g_cupsError;
  }
  reports::testing::PrivateCups& cups = *g_cups;
  Program program;
  CreatePrintForms(program);
  reports::ResetRPDev();
  ASSERT_TRUE(reports::RPDev().SelectPrinter(cups.PdfQueue(), true));
  ASSERT_TRUE(reports::RPDev().SelectPaper("A4", true));  // as Printer Setup leaves it
  constexpr int kA4 = 9;
  ASSERT_EQ(reports::RPDev().PaperSize(), kA4);
  auto editor = std::make_unique<Teditdlg>(nullptr);
  struct Case {
    const char* how;
    std::function<void()> click;
    bool asksSetup;
  };
  const Case cases[] = {
      {"main window", [&] { Item("Avery3x5IndexCardPrint1")->Click(); }, false},
      {"editor", [&] { editor->Find<TMenuItem>("PrintAvery3x5Card1")->Click(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    storage::CurRecipe = recipes[0];
    RecipeToEditor();
    // The editor's card print asks for the report setup when the preview's Print is chosen.
    WhenModal<TAverySetup>([&](TAverySetup& form) {
      Click(form.r2, 6, 8);
      Click(form.OKBtn);
      WhenModal<TJMPreviewForm>([&](TJMPreviewForm& preview) {
        if (c.asksSetup) WhenModal<TJMSetupF>([](TJMSetupF& setup) { Click(setup.OKBB); });
        Click(preview.SBPrint);
      });
    });
    c.click();
    ProcessPending();
    const std::string pdf = cups.WaitForPdf(cups.PdfQueue());
    ASSERT_FALSE(pdf.empty());
    EXPECT_EQ(reports::testing::PdfPageSize(pdf), "612 x 792");
    // The queue's converter keeps the glyphs' places but not their letters.
    const auto words = reports::testing::PdfWords(pdf);
    EXPECT_FALSE(words.empty());
    for (const auto& w : words) {
      EXPECT_GE(w.yMin, 4.0 * 72) << "on the middle card";
      EXPECT_LE(w.yMax, 7.0 * 72) << "on the middle card";
    }
    EXPECT_EQ(reports::RPDev().PaperSize(), kA4) << "the queue's paper is back";
  }
  WhenModal<TAverySetup>([](TAverySetup& form) { Click(form.CancelBtn); });
  Item("Avery3x5IndexCardPrint1")->Click();
  ProcessPending();
  EXPECT_EQ(cups.WaitForPdf(cups.PdfQueue(), 1500), "") << "a cancelled chooser prints nothing";
  EXPECT_EQ(reports::RPDev().PaperSize(), kA4);
  editor.reset();
  FreePrintForms();
  EXPECT_TRUE(dialogs.Failures().empty());
}

// Marked recipes on 3x5 cards from the main window: four fill a sheet and start the next;
// seven are more than a card run takes, so after the message only the highlighted recipe is
// printed. The answers given for the preview stand for its print: nothing is asked twice.
TEST_F(PrintCommandsTest, MarkedRecipesOnCardsUpToSix) {
  if (!reports::testing::PopplerInstalled()) GTEST_SKIP() << "poppler-utils not installed";
  Program program;
  CreatePrintForms(program);
  reports::ResetRPDev();
  ASSERT_TRUE(reports::RPDev().SelectPrinter("Print to PDF", true));
  struct Case {
    int marks;
    int sheets;
  };
  for (const Case c : {Case{4, 2}, Case{7, 1}}) {
    SCOPED_TRACE(c.marks);
    if (storage::MarkCount > 0) {
      dialogs.ExpectMessage("Unmark all Recipes?", DialogResult::Yes);
      Item("ClearMarks1")->Click();
    }
    ProcessPending();
    window->FvcBrowser1->SetFocus();
    PressKey(VK_HOME);
    for (int i = 0; i < c.marks; ++i) {
      Item("Mark1")->Click();
      PressKey(VK_DOWN);
      ProcessPending();
    }
    ProcessPending();
    dialogs.ExpectMessage("Print/Preview all marked recipes?", DialogResult::Yes);
    if (c.marks > 6)
      dialogs.ExpectMessage("Max number marked for multi\rindex card printing is six.\rDefaulting to current recipe.",
                            DialogResult::OK);
    WhenModal<TAverySetup>([](TAverySetup& form) {
      Click(form.OKBtn);
      WhenModal<TJMPreviewForm>([](TJMPreviewForm& preview) { Click(preview.SBPrint); });
    });
    const std::string pdf = folders.Data("marked" + std::to_string(c.marks) + ".pdf");
    reports::RPDev().SetOutputFile(pdf);
    Item("Avery3x5IndexCardPrint1")->Click();
    ProcessPending();
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(reports::testing::PdfPages(pdf), c.sheets);
    const std::string text = reports::testing::PdfText(pdf);
    int names = 0;
    for (std::size_t at = text.find("pple Cake"); at != std::string::npos; at = text.find("pple Cake", at + 1)) ++names;
    EXPECT_EQ(names, c.marks <= 6 ? c.marks : 1) << text;
    EXPECT_EQ(dialogs.Pending(), 0u);
  }
  FreePrintForms();
  EXPECT_TRUE(dialogs.Failures().empty());
}

// One printout at a time: the main window's print chosen while the editor's preview shows
// (as from a window still usable), or while the printer runs a job another window started,
// is refused with a clear message, prints nothing, and the preview stays up.
TEST_F(PrintCommandsTest, APrintoutAskedForWhileAnotherRunsIsRefused) {
  Program program;
  CreatePrintForms(program);
  auto editor = std::make_unique<Teditdlg>(nullptr);
  storage::CurRecipe = recipes[5];
  RecipeToEditor();
  const std::string pdf = folders.Data("second.pdf");
  reports::RPDev().SetOutputFile(pdf);
  dialogs.ExpectMessage(kPrintoutBusy, DialogResult::OK);
  bool previewStayed = false;
  WhenModal<TJMPreviewForm>([&](TJMPreviewForm& form) {
    Item("Print1")->Click();
    ProcessPending();
    previewStayed = form.Visible() && form.Modal();
    Click(form.SBDone);
  });
  editor->Find<TMenuItem>("PrintPreview1")->Click();
  ProcessPending();
  EXPECT_TRUE(previewStayed);
  EXPECT_FALSE(std::filesystem::exists(pdf));
  EXPECT_FALSE(PrintoutRunning());

  // The printer busy: neither a print nor a change of printer.
  reports::RPDev().BeginDoc();
  dialogs.ExpectMessage(kPrintoutBusy, DialogResult::OK).ExpectMessage(kPrintoutBusy, DialogResult::OK);
  Item("Print1")->Click();
  Item("PrinterSetup1")->Click();
  EXPECT_TRUE(reports::RPDev().Printing()) << "the other job goes on";
  reports::RPDev().Abort();
  // Once both have ended, printing works again.
  EXPECT_FALSE(PrintedText([&] { Item("Print1")->Click(); }, "after").empty());
  editor.reset();
  FreePrintForms();
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_TRUE(dialogs.Failures().empty()) << dialogs.Failures().front();
}

// Taking the turn before the program's printers are there does not fix the printer device
// without them.
TEST(PrintoutTurn, LeavesThePrinterDeviceUnmade) {
  reports::SetPrintServiceFactory(nullptr);
  reports::ResetRPDev();
  {
    const TPrintoutTurn turn;
    EXPECT_FALSE(turn.Refused());
    EXPECT_TRUE(PrintoutRunning());
  }
  EXPECT_FALSE(PrintoutRunning());
  reports::InstallPlatformPrintService();
  EXPECT_TRUE(reports::RPDev().SelectPrinter("Print to PDF", true));
  reports::ResetRPDev();
}

// A setting changed in the preview whose report cannot be recorded again: the failure is
// told once and the preview ends, instead of showing whatever stands under the name.
TEST_F(PrintCommandsTest, APreviewWhoseRebuildFailsEnds) {
  Program program;
  CreatePrintForms(program);
  auto editor = std::make_unique<Teditdlg>(nullptr);
  storage::CurRecipe = recipes[5];
  RecipeToEditor();
  const std::string report = ReportFileName();
  dialogs.ExpectMessage(std::string(kPrintDialogError) + "\rCannot write " + report, DialogResult::OK);
  int shown = 0;
  WhenModal<TJMPreviewForm>([&](TJMPreviewForm& form) {
    ++shown;
    // Nothing can take the report's name now.
    std::filesystem::remove(report);
    std::filesystem::create_directory(report);
    form.wrap->SetFocus();
    form.wrap->SelectAll();
    TypeText("40");
    PressKey(VK_RETURN);
  });
  editor->Find<TMenuItem>("PrintPreview1")->Click();
  ProcessPending();
  std::filesystem::remove(report);
  EXPECT_EQ(shown, 1);
  editor.reset();
  FreePrintForms();
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_TRUE(dialogs.Failures().empty()) << dialogs.Failures().front();
}

// A planning report (coupons, meal plan) stopped by its own body ends without a word; one
// whose body fails says so.
TEST_F(PrintCommandsTest, PlanningReportStoppedOnPurposeEndsQuietly) {
  reports::RPDev().SetOutputFile(folders.Data("planning.pdf"));
  // Without the program's print forms the report system's own setup window asks first.
  const auto setUp = [] { WhenModal<reports::TRPSetupForm>([](reports::TRPSetupForm& setup) { Click(setup.OKBB); }); };
  setUp();
  RunPlanningReport("Stopped", [](reports::TBaseReport* r) {
    r->PrintLn("first line");
    r->Abort();
    r->PrintLn("never printed");
  });
  EXPECT_FALSE(reports::RPDev().Printing());
  dialogs.ExpectMessage(kPrintRunError, DialogResult::OK);
  setUp();
  RunPlanningReport("Failing", [](reports::TBaseReport*) { throw std::runtime_error("no list"); });
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_TRUE(dialogs.Failures().empty()) << dialogs.Failures().front();
}

// The custom report's setup: the file's lines in the controls, changed by keys and mouse,
// written back on OK (an illegal line count as 60), left alone on Cancel.
TEST_F(PrintCommandsTest, CustomSetupShowsAndWritesTheReportSettings) {
  const std::string file = folders.Data("custom.rpt");
  const std::string before = "\\27E\r\n\\27@\r\n8\r\nT\r\nF\r\nF\r\nF\r\nFILE\r\n";
  {
    std::ofstream(file, std::ios::binary) << before;
  }
  // Cancel from the main window: nothing written.
  WhenIdle([] { PressKey(VK_ESCAPE); });
  Item("CustomSetup1")->Click();
  EXPECT_EQ(ReadFile(file), before);

  TCustomSetupDlg dialog(nullptr);
  EXPECT_EQ(dialog.Caption(), "Custom Report Setup");
  dialogs.ExpectMessage("Illegal LPP, defaulting to 60", DialogResult::OK);
  WhenIdle([&] {
    EXPECT_EQ(dialog.SetupEdit->Text(), "\\27E");
    EXPECT_EQ(dialog.LppEdit->Text(), "8");
    EXPECT_TRUE(dialog.FormFeedBetween->Checked());
    EXPECT_FALSE(dialog.PauseCheck->Checked());
    EXPECT_TRUE(dialog.FileRadio->Checked());
    CaptureToPng(&dialog, "customsetupdlg");
    dialog.LppEdit->SetFocus();
    dialog.LppEdit->SelectAll();
    TypeText("150");
    Click(dialog.PauseCheck);
    Click(dialog.Lpt2Radio);
    Click(dialog.OKBtn);
  });
  EXPECT_TRUE(dialog.Run(folders.Data()));
  EXPECT_EQ(ReadFile(file), "\\27E\r\n\\27@\r\n60\r\nT\r\nF\r\nF\r\nT\r\nLPT2\r\n");
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_TRUE(dialogs.Failures().empty());
}

}  // namespace
}  // namespace app
