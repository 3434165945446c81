// The meal planner reached from the main window of the running program over a small
// cookbook: recipes put on calendar days under meal types (marked in the main window),
// months changed without losing the plan, a recipe removed by its exact name, the plan
// saved as ".PLN", cleared, reopened (marking its recipes again) and printed to PDF.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/planning_links.h"
#include "app/print_flags.h"
#include "app/ui/browser.h"
#include "app/ui/caldlg.h"
#include "app/ui/editdlg.h"
#include "app/ui/program.h"
#include "app/ui/program_planner.h"
#include "app/ui/recipe_printing.h"
#include "app/ui/report_setup_form.h"
#include "app/ui/typemeal.h"
#include "controls/browser/fvc_browser.h"
#include "controls/date_util.h"
#include "platform/testing/ui_testing.h"
#include "reports/device.h"
#include "reports/platform_print_service.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/engine/isam.h"
#include "tests/app/ui/planning_program.h"
#include "tests/reports/pdf_tools.h"
#include "tests/storage/cookbook/store_test_support.h"
#include "widgets/ui/es_calendar.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

std::int32_t Day(int d, int m, int y) { return controls::DMYtoDate(d, m, y, 1990); }

// Longer than the part of a name that the name key holds.
constexpr const char* kLongName = "Grandmother's Sunday Roast Chicken With Herbs";

class PlannerTest : public testing::PlanningProgramTest {
 protected:
  void SetUp() override {
    for (const char* name : {"Apple Pie", "Pie", "Pea Soup", "Omelet", kLongName})
      recipes.push_back(storage::testing::MakeRecipe(name, "Dish", "Flour"));
    MakeBook(recipes);
    StartProgram();
    program->Browser->Calender1Click(nullptr);
    ProcessPending();
    planner = MealPlannerForm();
  }
  // Highlights the recipe `name` in the main window.
  void Pick(const std::string& name) {
    for (const auto& r : recipes)
      if (r.RecipeName.str() == name) program->Browser->FvcBrowser1->GoToKey(storage::BuildBrowserKey(r, 1), 0);
    ProcessPending();
  }
  // "Add" for the highlighted recipe on `day`, answering "Which Meal?" with `type`.
  void Add(const std::string& name, std::int32_t day, int type) {
    Pick(name);
    planner->PlanCalendar->SetDate(controls::DateToDateTime(day));
    WhenIdle([type] {
      Tmealtype* dialog = MealTypeForm();
      ASSERT_TRUE(dialog->Modal());
      Click(dialog->r[size_t(type - 1)], 6, 8);  // on the round button
      CaptureToPng(dialog, "meal_type");
      Click(dialog->OKBtn);
    });
    Click(planner->Addbtn);
    ProcessPending();
  }
  Lines Plan() const { return planner->Memo1->Lines().Items(); }

  std::vector<storage::TRecipeRec> recipes;
  TCalDialog* planner = nullptr;
};

TEST_F(PlannerTest, FormsCarryTheirCaptionsAndTheMealTypeDialogHidesItsCheckBox) {
  ASSERT_NE(planner, nullptr);
  EXPECT_TRUE(planner->Visible());
  EXPECT_EQ(planner->Caption(), "Brimvale Meal Planner");
  EXPECT_EQ(planner->FormStyle, TFormStyle::fsStayOnTop);
  // The calendar: one-letter day names, short title, Arial 8, and Tab passes it by.
  widgets::TEsCalendar* calendar = planner->PlanCalendar;
  EXPECT_EQ(calendar->DayNameWidth(), 1);
  EXPECT_EQ(calendar->DateFormat(), widgets::TEsDateFormat::dfShort);
  EXPECT_EQ(calendar->Font().Name, "Arial");
  EXPECT_EQ(calendar->Font().Size(), 8);
  EXPECT_EQ(calendar->Height(), 120);
  EXPECT_FALSE(calendar->TabStop);
  EXPECT_EQ(planner->FindNextControl(planner->Addbtn, false, true), planner->Memo1);
  const Lines captions{planner->Addbtn->Caption(), planner->removebtn->Caption(), planner->DeletAllbtn->Caption(),
                       planner->Printbtn->Caption(), planner->Closebtn->Caption(), planner->Open1->Caption(),
                       planner->SaveAs1->Caption(), planner->Help1->Caption()};
  EXPECT_EQ(captions, (Lines{"Add", "Remove", "Clear All", "Print", "Close", "&Open", "Save &As...", "Help"}));
  Tmealtype* meal = MealTypeForm();
  EXPECT_EQ(meal->Caption(), "Which Meal?");
  EXPECT_EQ(meal->r[5]->Caption(), "Main Entr\xE9" "e");
  EXPECT_EQ(meal->r[10]->Caption(), "Late Night Snack");
  EXPECT_FALSE(meal->CheckBox1->Visible());
  EXPECT_FALSE(meal->CheckBox1->Checked());
  // Showing it again while visible keeps the one window; Close hides it.
  program->Browser->Calender1Click(nullptr);
  EXPECT_TRUE(planner->Visible());
  planner->SetBounds(planner->Left(), planner->Top(), 400, 420);
  planner->FormResize(planner);
  EXPECT_EQ(planner->PlanCalendar->Width(), 293);
  EXPECT_EQ(planner->Addbtn->Left(), 311);
  EXPECT_EQ(planner->Memo1->Width(), 380);
  EXPECT_EQ(planner->Memo1->Height(), 220);
  // The settings read and set the window's place through the planning entries.
  // The place is the frame's outer corner and the window's size.
  EXPECT_EQ(Planning().CalPlace(), (WindowPlace{planner->FrameRect().Left, planner->FrameRect().Top, 400, 420}));
  Planning().SetCalPlace({30, 40, 300, 310});
  ProcessPending();
  EXPECT_EQ(Planning().CalPlace(), (WindowPlace{30, 40, 300, 310}));
  Click(planner->Closebtn);
  EXPECT_FALSE(planner->Visible());
}

TEST_F(PlannerTest, RecipesArePlacedByDayAndMealSavedReopenedAndPrinted) {
  const std::int32_t sunday = Day(13, 12, 2026);
  Add("Pie", sunday, 10);         // Dessert
  Add("Apple Pie", sunday, 1);    // Breakfast goes first
  Add("Omelet", sunday, 3);       // Lunch between the two
  // A month forward with the calendar's own button: the plan stays.
  const TRect next = planner->PlanCalendar->ButtonRect(widgets::TEsCustomCalendar::cbNextMonth);
  Click(planner->PlanCalendar, (next.Left + next.Right) / 2, (next.Top + next.Bottom) / 2);
  EXPECT_EQ(controls::DateTimeToDate(planner->PlanCalendar->Date()), Day(13, 1, 2027));
  Add("Pea Soup", Day(2, 1, 2027), 3);
  Add("Omelet", Day(1, 12, 2026), 1);  // earlier than every day: first; toggles its mark off
  const Lines planned{"Tue, 12/1/26",          "  - [Breakfast] Omelet", "Sun, 12/13/26",
                      "  - [Breakfast] Apple Pie", "  - [Lunch] Omelet",   "  - [Dessert] Pie",
                      "Sat, 1/2/27",           "  - [Lunch] Pea Soup"};
  EXPECT_EQ(Plan(), planned);
  EXPECT_EQ(storage::MarkCount, 3);  // Omelet was added twice: its mark is off again
  CaptureToPng(planner, "meal_planner");

  // Removing "Pie" keeps "Apple Pie"; the day stays while it has entries.
  Pick("Pie");
  Click(planner->removebtn);
  Lines afterRemove = planned;
  afterRemove.erase(afterRemove.begin() + 5);
  EXPECT_EQ(Plan(), afterRemove);
  EXPECT_EQ(storage::MarkCount, 2);
  dialogs.ExpectMessage("Pie\ris not in the current plan", DialogResult::OK);
  Click(planner->removebtn);

  // Saved under the chosen name with ".PLN" added, cleared, reopened.
  const std::string chosen = folders.Data("Week One");
  dialogs.ExpectSaveFile(chosen);
  planner->SaveAs1->Click();
  std::string expected;
  for (const auto& line : afterRemove) expected += line + "\r\n";
  EXPECT_EQ(ReadWholeFile(chosen + ".PLN"), expected);
  dialogs.ExpectMessage("Clear all entries & unmark recipes?", DialogResult::Yes);
  Click(planner->DeletAllbtn);
  EXPECT_TRUE(Plan().empty());
  EXPECT_EQ(storage::MarkCount, 0);
  dialogs.ExpectOpenFile(chosen + ".PLN");
  planner->Open1->Click();
  EXPECT_EQ(Plan(), afterRemove);
  // Apple Pie, Omelet (both lines) and Pea Soup: each marked once.
  EXPECT_EQ(storage::MarkCount, 3);

  // A name too long is refused; nothing is written.
  const std::string tooLong = folders.Data(std::string(260, 'w'));
  dialogs.ExpectSaveFile(tooLong);
  dialogs.ExpectMessage("The file name is too long (at most 255 characters):\r" + tooLong, DialogResult::OK);
  planner->SaveAs1->Click();
  EXPECT_EQ(dialogs.Pending(), 0u);

  // Printed to PDF through the report engine.
  if (!reports::testing::PopplerInstalled()) GTEST_SKIP() << "poppler-utils not installed";
  reports::InstallPlatformPrintService();
  reports::ResetRPDev();
  const std::string pdf = folders.Data("plan.pdf");
  ASSERT_TRUE(reports::RPDev().SelectPrinter("Print to PDF", true));
  reports::RPDev().SetOutputFile(pdf);
  // The program's preview is shown first (the print forms' preview stands in here): left
  // without printing nothing is printed; "Print" there runs the report on the printer.
  int previews = 0;
  bool printThere = false;
  ThePrintLinks().ShowPreview = [&](const std::string& reportFile) {
    ++previews;
    EXPECT_GT(fs::file_size(reportFile), 0u);
    PrintRequested = printThere;
  };
  Click(planner->Printbtn);
  EXPECT_EQ(previews, 1);
  EXPECT_FALSE(fs::exists(pdf));
  // Printing goes through the report setup form.
  printThere = true;
  bool setUp = false;
  WhenModal<TJMSetupF>([&](TJMSetupF& setup) {
    setUp = true;
    Click(setup.OKBB);
  });
  Click(planner->Printbtn);
  EXPECT_TRUE(setUp);
  ThePrintLinks().ShowPreview = nullptr;
  EXPECT_EQ(previews, 2);
  EXPECT_FALSE(PrintRequested);
  ASSERT_TRUE(fs::exists(pdf));
  const std::string text = reports::testing::PdfText(pdf);
  for (const char* want : {"Brimvale Menu Planner", "Sun, 12/13/26", "[Breakfast] Apple Pie", "[Lunch] Pea Soup"})
    EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
  EXPECT_LT(text.find("Tue, 12/1/26"), text.find("Sat, 1/2/27"));
  reports::ResetRPDev();
}

// A plan opened from the File menu marks its recipes again, also one whose name is longer
// than the name key holds.
TEST_F(PlannerTest, OpeningAPlanMarksARecipeWithALongName) {
  Add(kLongName, Day(13, 12, 2026), 4);
  ASSERT_EQ(storage::MarkCount, 1);
  const std::int32_t marked = *std::find_if(storage::MarkTable.begin(), storage::MarkTable.end(),
                                            [](std::int32_t ref) { return ref != 0; });
  dialogs.ExpectSaveFile(folders.Data("Roast"));
  EXPECT_TRUE(ChooseMenuItem(planner, planner->SaveAs1));
  ProcessPending();
  dialogs.ExpectMessage("Clear all entries & unmark recipes?", DialogResult::Yes);
  Click(planner->DeletAllbtn);
  ASSERT_EQ(storage::MarkCount, 0);
  dialogs.ExpectOpenFile(folders.Data("Roast.PLN"));
  EXPECT_TRUE(ChooseMenuItem(planner, planner->Open1));
  ProcessPending();
  EXPECT_EQ(Plan().size(), 2u);
  EXPECT_EQ(storage::MarkCount, 1);
  EXPECT_NE(std::find(storage::MarkTable.begin(), storage::MarkTable.end(), marked), storage::MarkTable.end());
  EXPECT_EQ(dialogs.Pending(), 0u);
}

// A plan file that cannot be read, or a folder that cannot be written, is told and the
// plan on the screen stays as it was.
TEST_F(PlannerTest, AFileThatCannotBeReadOrWrittenLeavesThePlan) {
  Add("Omelet", Day(29, 2, 2028), 1);
  Add("Pea Soup", Day(1, 3, 2028), 3);
  const Lines plan = Plan();
  ASSERT_EQ(plan.size(), 4u);
  const std::string missing = folders.Data("gone.PLN");
  dialogs.ExpectOpenFile(missing);
  dialogs.ExpectMessage("Unable to read " + missing, DialogResult::OK);
  EXPECT_TRUE(ChooseMenuItem(planner, planner->Open1));
  ProcessPending();
  EXPECT_EQ(Plan(), plan);
  const std::string nowhere = folders.Data("no such folder/Week.PLN");
  dialogs.ExpectSaveFile(nowhere);
  dialogs.ExpectMessage("Unable to write " + nowhere, DialogResult::OK);
  EXPECT_TRUE(ChooseMenuItem(planner, planner->SaveAs1));
  ProcessPending();
  EXPECT_EQ(Plan(), plan);
  EXPECT_EQ(dialogs.Pending(), 0u);
}

// The plan's footer line goes with the "print the cookbook line" setting, whatever the
// subtitle setting says.
TEST_F(PlannerTest, TheFooterLineFollowsTheCookbookLineSetting) {
  if (!reports::testing::PopplerInstalled()) GTEST_SKIP() << "poppler-utils not installed";
  Add("Omelet", Day(13, 12, 2026), 1);
  reports::InstallPlatformPrintService();
  reports::ResetRPDev();
  ASSERT_TRUE(reports::RPDev().SelectPrinter("Print to PDF", true));
  ThePrintLinks().ShowPreview = [](const std::string&) { PrintRequested = true; };
  const AppSettings saved = Options;
  struct Row {
    bool printCR, subtitle, footer;
  };
  for (const Row row : {Row{true, false, true}, Row{false, true, false}}) {
    Options.PrintCR = row.printCR;
    Options.PSubtitle = row.subtitle;
    const std::string pdf = folders.Data(std::string("footer") + (row.printCR ? "1" : "0") + ".pdf");
    reports::RPDev().SetOutputFile(pdf);
    WhenModal<TJMSetupF>([](TJMSetupF& setup) { Click(setup.OKBB); });
    Click(planner->Printbtn);
    ASSERT_TRUE(fs::exists(pdf));
    const std::string text = reports::testing::PdfText(pdf);
    EXPECT_NE(text.find("[Breakfast] Omelet"), std::string::npos) << text;
    EXPECT_EQ(text.find("Planned with Brimvale") != std::string::npos, row.footer)
        << "PrintCR " << row.printCR << ", PSubtitle " << row.subtitle << ":\n" << text;
  }
  Options = saved;
  ThePrintLinks().ShowPreview = nullptr;
  reports::ResetRPDev();
}

TEST_F(PlannerTest, ThePlanTakesTheFontChosenInTheRecipeEditor) {
  Click(planner->Closebtn);
  FontChoice chosen;
  chosen.name = "Courier New";
  chosen.size = 13;
  chosen.bold = true;
  chosen.color = 0x000080;
  dialogs.ExpectFont(chosen);
  ASSERT_NE(editdlg, nullptr);
  editdlg->Menu()->FindItem("Edi1")->Click();
  ASSERT_EQ(dialogs.Pending(), 0u);
  program->Browser->Calender1Click(nullptr);
  ProcessPending();
  const TFont font = planner->Memo1->Font();
  EXPECT_EQ(font.Name, "Courier New");
  EXPECT_EQ(font.Size(), 13);
  EXPECT_EQ(font.Style, TFontStyles(fsBold));
  EXPECT_EQ(font.Color, TColor(0x000080));
}

TEST_F(PlannerTest, AnEmptyPlanPrintsNothing) {
  dialogs.ExpectMessage("Nothing to print.", DialogResult::OK);
  reports::InstallPlatformPrintService();
  reports::ResetRPDev();
  ASSERT_TRUE(reports::RPDev().SelectPrinter("Print to PDF", true));
  reports::RPDev().SetOutputFile(folders.Data("empty.pdf"));
  Click(planner->Printbtn);
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_FALSE(fs::exists(folders.Data("empty.pdf")));
  reports::ResetRPDev();
}

}  // namespace
}  // namespace app
