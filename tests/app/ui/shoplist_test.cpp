// The shopping list manager headless, with scripted answers: list moves, sorting and
// clearing, the aisle table with its store commands and the save question, and a whole run
// from the main window: marked recipes of a fixture cookbook handed to the manager one by
// one ("How Many?" answered for each), processed against "aisle.lst" and "units.lst",
// filed as ".SHP", reopened and printed to PDF. Also reached from the recipe editor.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/editor_lines.h"
#include "app/planning_links.h"
#include "app/program_state.h"
#include "app/support_lists.h"
#include "app/ui/browser.h"
#include "app/ui/chooserdlg.h"
#include "app/ui/editdlg.h"
#include "app/ui/planning_report.h"
#include "app/ui/printout_turn.h"
#include "app/ui/program.h"
#include "app/ui/program_areas.h"
#include "app/ui/shoplist.h"
#include "app/ui/small_dialogs.h"
#include "controls/ui/table.h"
#include "planning/aisle_grid.h"
#include "controls/browser/fvc_browser.h"
#include "platform/base/datadir_fill.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/menus.h"
#include "reports/device.h"
#include "reports/platform_print_service.h"
#include "reports/printer_report.h"
#include "storage/cookbook/cookbook_keys.h"
#include "storage/cookbook/cookbook_state.h"
#include "storage/engine/isam.h"
#include "tests/app/app_folders.h"
#include "tests/reports/pdf_tools.h"
#include "tests/storage/cookbook/store_test_support.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;
using Lines = std::vector<std::string>;

const Lines kAisleFile = {
    "Item^Link^Grand Mart^Price^Corner^Price^^^^^^",
    "Flour^^7^3.10^2^2.99^^^^^^",
    "Milk^01077^12^2.49^Dairy^2.59^^^^^^",
    "Egg^^3^1.99^Dairy^2.10^^^^^^",
    "Butter^^3^4.00^Dairy^4.20^^^^^^",
    "Sugar^^7^2.50^2^2.40^^^^^^",
};

void WriteLines(const std::string& path, const Lines& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& line : lines) out << line << "\r\n";
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs `action` once `form` is the modal form running (the next modal loop entered).
void WhenModal(TForm* form, std::function<void()> action, int tries = 200) {
  WhenIdle([form, action, tries] {
    if (form->Modal() && form->Visible()) return action();
    if (tries <= 0) return ADD_FAILURE() << "the expected form did not come up";
    RunLoopFor(5);
    WhenModal(form, action, tries - 1);
  });
}

class ShopListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program.HowManyDlg = std::make_unique<THowManyDlg>(nullptr);
    CreateShoppingForms(program);
    form = ShopLstDlg;
    ASSERT_NE(form, nullptr);
    WriteLines(folders.Data("aisle.lst"), kAisleFile);
    AisleList.Lines = kAisleFile;
    AisleList.Loaded = true;
  }
  void TearDown() override {
    program.Finish();
    ProcessPending();
    AisleList = SupportList{"aisle.lst", {}, false, false};
  }
  // Shows the manager with the lines of a recipe and runs `whileShown` inside its modal loop.
  void ShowWith(const Lines& recipeLines, std::function<void()> whileShown) {
    WhenModal(form, std::move(whileShown));
    Planning().ShowShoppingList("Pancakes", recipeLines);
  }
  void ExpectScriptDone() {
    EXPECT_EQ(script.Pending(), 0u);
    EXPECT_TRUE(script.Failures().empty());
  }

  testing::AppFolders folders;
  ScriptedDialogs script;
  Program program;
  TShopLstDlg* form = nullptr;
};

TEST_F(ShopListTest, SelectedLinesArriveLastFirstAndTheListSortsAndClears) {
  const Lines recipe = {"Flour; 2 cups", "Milk; 1 cup", "Eggs; 2", "Butter; 2 Tbsp", "Salt; 1 tsp"};
  ShowWith(recipe, [&] {
    EXPECT_EQ(form->Caption(), "List Manager");
    EXPECT_EQ(form->SrcLabel->Caption(), "Pancakes");
    EXPECT_TRUE(form->IncludeBtn->Enabled());
    for (int i : {0, 2, 3}) form->srcList->SetSelected(i, true);
    Click(form->IncludeBtn);
    EXPECT_EQ(form->DstList->Lines().Items(), (Lines{"Butter; 2 Tbsp", "Eggs; 2", "Flour; 2 cups"}));
    EXPECT_EQ(form->srcList->Items().Count(), 5);  // the recipe's lines stay
    EXPECT_EQ(form->srcList->SelCount(), 1);       // the first selected line is selected again
    Click(form->IncAllBtn);
    Click(form->SortButton);
    EXPECT_EQ(form->DstList->Lines().Items(),
              (Lines{"Butter; 2 Tbsp", "Butter; 2 Tbsp", "Eggs; 2", "Eggs; 2", "Flour; 2 cups", "Flour; 2 cups",
                     "Milk; 1 cup", "Salt; 1 tsp"}));
    CaptureToPng(form, "shoplist_manager");
    script.ExpectMessage("Clear the current Shopping List?", DialogResult::No);
    Click(form->ClearAllButton);
    EXPECT_EQ(form->DstList->Lines().Count(), 8);
    script.ExpectMessage("Clear the current Shopping List?", DialogResult::Yes);
    Click(form->ClearAllButton);
    EXPECT_EQ(form->DstList->Lines().Count(), 0);
    // Changed and not filed: "Done" offers to file it.
    script.ExpectMessage("Do you want to file the shopping list?", DialogResult::No);
    Click(form->OKBtn);
  });
  EXPECT_EQ(form->ModalResult, mrOk);
  ExpectScriptDone();
}

TEST_F(ShopListTest, AisleTableEditsAndStoresAreSavedOnlyWhenTheAnswerIsYes) {
  ShowWith({}, [&] {
    EXPECT_FALSE(form->IncludeBtn->Enabled());
    EXPECT_EQ(form->aisletable->RowLimit(), int32_t(kAisleFile.size()));
    EXPECT_FALSE(form->AisleChanged);
    // Typing into a cell changes the grid.
    form->aisletable->SetFocus();
    form->aisletable->SetActiveCell(2, 3);
    ProcessPending();
    TypeText("2.65");
    ProcessPending();
    ASSERT_TRUE(form->aisletable->InEditingState());
    PressKey(VK_RETURN);
    ProcessPending();
    EXPECT_EQ(form->Aisles().Cell(3, 2), "2.65");
    EXPECT_TRUE(form->AisleChanged);
    // Ctrl+N inserts a row above the current one; Ctrl+Y deletes it again without asking.
    form->aisletable->SetActiveCell(2, 0);
    PressKey('N', ssCtrl);
    ProcessPending();
    EXPECT_EQ(form->aisletable->RowLimit(), int32_t(kAisleFile.size()) + 1);
    EXPECT_EQ(form->Aisles().Cell(0, 3), "Milk");
    PressKey('Y', ssCtrl);
    ProcessPending();
    EXPECT_EQ(form->Aisles().Cell(0, 2), "Milk");
    script.ExpectInput("Add what store? (15 char max) ", std::string("farm stand"));
    form->AddStore1Click(nullptr);
    EXPECT_EQ(form->Aisles().StoreName(3), "Farm Stand");
    CaptureToPng(form, "shoplist_aisle_table");
    // Cancel keeps the manager open; Yes stores and writes "aisle.lst".
    script.ExpectMessage("Save changes to aisle data?", DialogResult::Cancel);
    bool canClose = true;
    form->FormCloseQuery(form, canClose);
    EXPECT_FALSE(canClose);
    script.ExpectMessage("Save changes to aisle data?", DialogResult::Yes);
    form->Exit1Click(nullptr);
  });
  Lines expected = kAisleFile;
  expected[0] = "Item^Link^Grand Mart^Price^Corner^Price^Farm Stand^Price^^^^";
  expected[2] = "Milk^01077^12^2.65^Dairy^2.59^^^^^^";
  EXPECT_EQ(AisleList.Lines, expected);
  std::string file;
  for (const std::string& line : expected) file += line + "\r\n";
  EXPECT_EQ(ReadAll(folders.Data("aisle.lst")), file);
  ExpectScriptDone();

  // Shown again, the grid comes from the list afresh; No leaves the list alone.
  ShowWith({}, [&] {
    EXPECT_EQ(form->Aisles().StoreName(3), "Farm Stand");
    script.ExpectInput("Delete which store? ", std::string("grand mart"));
    form->DeleteStore1Click(nullptr);
    EXPECT_EQ(form->Aisles().StoreName(1), "Corner");
    script.ExpectMessage("Save changes to aisle data?", DialogResult::No);
    form->Exit1Click(nullptr);
  });
  EXPECT_EQ(AisleList.Lines, expected);
  ExpectScriptDone();
}

std::string FileOf(const Lines& lines) {
  std::string file;
  for (const std::string& line : lines) file += line + "\r\n";
  return file;
}

// The aisle table shown without the focus (under a window manager the click brings it): one
// click on a store cell makes it the cell typed into, and "Save changes to aisle data?" Yes
// writes the typing there and nowhere else. Run by app_shopping_tables_wm too.
TEST_F(ShopListTest, OneClickOnAnUnfocusedAisleTableTypesIntoTheClickedCell) {
  Planning().SetShopPlace({10, 20, 760, 560});
  ShowWith({}, [&] {
    controls::TOvcTable* table = form->aisletable;
    form->DstList->SetFocus();
    ASSERT_TRUE(RunLoopUntil([&] { return form->DstList->Focused(); }));
    const TRect cell = table->CellRect(2, planning::AisleColumnOf(1));  // Milk at the Grand Mart
    ASSERT_GT(cell.Width(), 0);
    Click(table, cell.Left + 4, cell.Top + cell.Height() / 2);
    ProcessPending();
    TypeText("9");
    ProcessPending();
    PressKey(VK_RETURN);
    ProcessPending();
    EXPECT_EQ(form->Aisles().Cell(planning::kItemColumn, 1), "Flour");
    EXPECT_EQ(form->Aisles().Cell(planning::AisleColumnOf(1), 2), "9");
    script.ExpectMessage("Save changes to aisle data?", DialogResult::Yes);
    Click(form->OKBtn);
  });
  Lines expected = kAisleFile;
  expected[2] = "Milk^01077^9^2.49^Dairy^2.59^^^^^^";
  EXPECT_EQ(ReadAll(folders.Data("aisle.lst")), FileOf(expected));
  ExpectScriptDone();
}

// A row whose item name was cleared (the Aisle Editor leaves one) keeps its link, aisles and
// prices through the sort and the save.
TEST_F(ShopListTest, ARowWithoutItsNameKeepsItsCellsThroughSortAndSave) {
  const std::string nameless = "^01077^12^2.49^Dairy^2.59^^^^^^";
  AisleList.Lines = kAisleFile;
  AisleList.Lines[2] = nameless;
  ShowWith({}, [&] {
    EXPECT_EQ(form->Aisles().Cell(planning::kLinkColumn, 2), "01077");
    form->Sort1Click(nullptr);
    script.ExpectMessage("Save changes to aisle data?", DialogResult::Yes);
    Click(form->OKBtn);
  });
  Lines sorted = {kAisleFile[0], nameless, kAisleFile[4], kAisleFile[3], kAisleFile[1], kAisleFile[5]};
  EXPECT_EQ(AisleList.Lines, sorted);
  EXPECT_EQ(ReadAll(folders.Data("aisle.lst")), FileOf(sorted));
  ExpectScriptDone();
}

// The table never has fewer rows than its heading row and one more, so a grid left with
// only its heading row (shown over such a list, or its last item deleted) keeps an empty
// item row: the table's rows stay the grid's rows, and what is typed there is kept.
// The printer busy with a job another window started: the list's own Print is refused in
// plain words before its print dialog, and the other job goes on.
TEST_F(ShopListTest, PrintWhileThePrinterIsBusyIsRefused) {
  reports::InstallPlatformPrintService();
  reports::ResetRPDev();
  ASSERT_TRUE(reports::RPDev().SelectPrinter("Print to PDF", true));
  reports::RPDev().SetOutputFile(folders.Data("other.pdf"));
  reports::RPDev().BeginDoc();
  script.ExpectMessage(kPrintoutBusy, DialogResult::OK);
  bool ran = false;
  ASSERT_TRUE(form->Links.Print);
  EXPECT_FALSE(form->Links.Print([&](reports::TBaseReport*) { ran = true; }));
  EXPECT_FALSE(ran);
  EXPECT_TRUE(reports::RPDev().Printing());
  reports::RPDev().Abort();
  reports::ResetRPDev();
  ExpectScriptDone();
}

TEST_F(ShopListTest, AGridDownToItsHeadingRowKeepsARowToTypeInto) {
  const std::string heading = kAisleFile[0];
  const auto typeIntoFirstItemRow = [&](const std::string& text) {
    EXPECT_EQ(form->aisletable->RowLimit(), form->Aisles().RowCount());
    form->aisletable->SetFocus();
    form->aisletable->SetActiveCell(1, planning::kItemColumn);
    ProcessPending();
    TypeText(text);
    ProcessPending();
    PressKey(VK_RETURN);
    ProcessPending();
    EXPECT_EQ(form->Aisles().Cell(planning::kItemColumn, 1), text);
  };
  // A longer list first, so that the table had more rows than the next list has.
  ShowWith({}, [&] { form->Exit1Click(nullptr); });
  AisleList.Lines = {heading};
  ShowWith({}, [&] {
    typeIntoFirstItemRow("Tea");
    script.ExpectMessage("Save changes to aisle data?", DialogResult::Yes);
    form->Exit1Click(nullptr);
  });
  EXPECT_EQ(AisleList.Lines, (Lines{heading, "Tea^^^^^^^^^^^"}));
  ShowWith({}, [&] {
    form->aisletable->SetActiveCell(1, planning::kItemColumn);
    script.ExpectMessage("Delete Tea ?", DialogResult::Yes);
    form->aisletable->PopupMenu->FindItem("DeleteIngredientLine1")->Click();
    typeIntoFirstItemRow("Rice");
    script.ExpectMessage("Save changes to aisle data?", DialogResult::Yes);
    form->Exit1Click(nullptr);
  });
  EXPECT_EQ(AisleList.Lines, (Lines{heading, "Rice^^^^^^^^^^^"}));
  ExpectScriptDone();
}

TEST_F(ShopListTest, ShopListFilesKeepTheChosenNameAndRefuseOverlongOnes) {
  ShowWith({"Flour; 2 cups", "Milk; 1 cup"}, [&] {
    Click(form->IncAllBtn);
    script.ExpectSaveFile(folders.Data("Weekly List"));
    form->Save1Click(nullptr);
    EXPECT_EQ(ReadAll(folders.Data("Weekly List.SHP")), "Flour; 2 cups\r\nMilk; 1 cup\r\n");
    EXPECT_EQ(form->ShopListName, folders.Data("Weekly List.SHP"));
    EXPECT_FALSE(form->ListChanged);
    script.ExpectSaveFile(folders.Data("again.shp"));  // already ends in the extension
    form->Save1Click(nullptr);
    EXPECT_TRUE(std::filesystem::exists(folders.Data("again.shp")));
    script.ExpectSaveFile(folders.Data(std::string(300, 'x')));
    script.ExpectMessage("The filename or extension is too long.", DialogResult::OK);
    form->Save1Click(nullptr);
    // Reopened, the file replaces the list.
    form->DstList->Lines().Assign({"stale"});
    script.ExpectOpenFile(folders.Data("Weekly List.SHP"));
    form->Open1Click(nullptr);
    EXPECT_EQ(form->DstList->Lines().Items(), (Lines{"Flour; 2 cups", "Milk; 1 cup"}));
    script.ExpectOpenFile(folders.Data("missing.SHP"));
    script.ExpectMessage("I/O error: " + folders.Data("missing.SHP") + " could not be read.", DialogResult::OK);
    form->Open1Click(nullptr);
    EXPECT_EQ(form->DstList->Lines().Count(), 2);
    // Filed: "Done" asks nothing more.
    form->ListChanged = false;
    Click(form->OKBtn);
  });
  ExpectScriptDone();
}

// Lists written elsewhere open as text: UTF-8 (with or without its mark) in the program's
// letters; a file that is no text (a picture, a cookbook picked by mistake) is refused and
// the list stays as it was.
TEST_F(ShopListTest, OpenReadsUtf8ListsAndRefusesFilesThatAreNoText) {
  std::ofstream(folders.Data("utf.shp"), std::ios::binary) << "Cr\xC3\xA8me fra\xC3\xAE" "che; 1 cup\r\nEggs; 2\r\n";
  std::ofstream(folders.Data("mark.shp"), std::ios::binary) << "\xEF\xBB\xBFPur\xC3\xA9" "e; 1\r\n";
  std::ofstream(folders.Data("ansi.shp"), std::ios::binary) << "Pur\xE9" "e; 1\r\n";
  std::ofstream(folders.Data("pic.shp"), std::ios::binary) << std::string("GIF89a\0\x01\xff\r\n", 11);
  ShowWith({}, [&] {
    const struct {
      const char* file;
      Lines lines;
    } table[] = {{"utf.shp", {"Cr\xE8me fra\xEE" "che; 1 cup", "Eggs; 2"}},
                 {"mark.shp", {"Pur\xE9" "e; 1"}},
                 {"ansi.shp", {"Pur\xE9" "e; 1"}}};
    for (const auto& t : table) {
      script.ExpectOpenFile(folders.Data(t.file));
      form->Open1Click(nullptr);
      EXPECT_EQ(form->DstList->Lines().Items(), t.lines) << t.file;
    }
    script.ExpectOpenFile(folders.Data("pic.shp"));
    script.ExpectMessage("Unable to open " + folders.Data("pic.shp") + ": it is not a text file.", DialogResult::OK);
    form->Open1Click(nullptr);
    EXPECT_EQ(form->DstList->Lines().Items(), Lines{"Pur\xE9" "e; 1"});
    EXPECT_EQ(form->ShopListName, folders.Data("ansi.shp"));
    form->ListChanged = false;
    Click(form->OKBtn);
  });
  ExpectScriptDone();
}

// Runs `action` on the chooser once it is the modal form running.
void WhenChooser(std::function<void(Tchooserdlg&)> action, int tries = 200) {
  WhenIdle([action, tries] {
    auto* chooser = dynamic_cast<Tchooserdlg*>(Screen().ActiveForm());
    if (chooser != nullptr && chooser->Modal()) return action(*chooser);
    if (tries <= 0) return ADD_FAILURE() << "the chooser did not come up";
    RunLoopFor(5);
    WhenChooser(action, tries - 1);
  });
}

// Picks the first store in the chooser.
void ChooseFirstStore() {
  WhenChooser([](Tchooserdlg& chooser) {
    chooser.Choices[0]->SetChecked(true);
    Click(chooser.OKBtn);
  });
}

// "Coupons" on a list not yet processed processes it first (the store is asked), so the
// matching reads the store heading and then the items; a processed list goes as it is.
TEST_F(ShopListTest, CouponsProcessAListWithoutStoreHeadingFirst) {
  WriteLines(folders.Data("units.lst"), {"cups", "cup"});
  std::vector<Lines> matched;
  Lines processed;
  Planning().MatchCoupons = [&](const Lines& list) { matched.push_back(list); };
  ShowWith({"Flour; 2 cups", "Milk; 1 cup"}, [&] {
    Click(form->IncAllBtn);
    ChooseFirstStore();
    Click(form->CouponButton);
    processed = form->DstList->Lines().Items();
    Click(form->CouponButton);
    form->ListChanged = false;
    Click(form->OKBtn);
  });
  Planning().MatchCoupons = nullptr;
  ASSERT_EQ(processed.size(), 3u);
  EXPECT_EQ(processed[0].rfind("    Store (1) - ", 0), 0u) << processed[0];
  EXPECT_NE(processed[1].find("Flour"), std::string::npos);
  EXPECT_EQ(matched, (std::vector<Lines>{processed, processed}));
  ExpectScriptDone();
}

// A fresh data folder is filled with the shipped lists: processing finds its unit words
// (no "Units.Lst not found"), and the preparations and descriptions are there too.
TEST_F(ShopListTest, AFreshDataFolderHasTheShippedLists) {
  SavedEnvironment savedResources{"BRIMVALE_RESOURCES"};
  ::setenv("BRIMVALE_RESOURCES", BRIMVALE_SOURCE_DIR "/resources/data", 1);
  EXPECT_TRUE(FillDataFolder().problems.empty());
  for (const char* name : {"units.lst", "prep.lst", "descr.lst"})
    EXPECT_TRUE(std::filesystem::exists(folders.Data(name))) << name;
  ShowWith({}, [&] {
    form->DstList->SetFocus();
    ProcessPending();
    TypeText("2 cups flour");
    ChooseFirstStore();
    Click(form->Process);
    const Lines lines = form->DstList->Lines().Items();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "Aisle 07-Flour;2 Cups");
    form->ListChanged = false;
    Click(form->OKBtn);
  });
  ExpectScriptDone();
}

TEST_F(ShopListTest, TheSavedPlaceSizesTheAisleTableAndHidesItWhenTooLow) {
  Planning().SetShopPlace({10, 20, 700, 500});
  EXPECT_EQ(Planning().ShopPlace(), std::nullopt) << "never shown: the settings keep what they had";
  EXPECT_EQ(form->Width(), 700);
  EXPECT_EQ(form->Height(), 500);
  EXPECT_EQ(form->aisletable->Width(), 700 - 33);
  EXPECT_EQ(form->aisletable->Height(), 500 - 311);
  EXPECT_TRUE(form->aisletable->Visible());
  Planning().SetShopPlace({10, 20, 700, 320});
  EXPECT_FALSE(form->aisletable->Visible());
}

// The whole path from the main window over a fixture cookbook.
class ShopListFromMainWindowTest : public ShopListTest {
 protected:
  static storage::TRecipeRec Recipe(const std::string& name, const std::vector<std::pair<std::string, std::string>>& lines) {
    storage::TRecipeRec r = storage::testing::MakeRecipe(name, "Breakfast", "Flour", 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      r.OrigQty[i] = lines[i].first;
      r.IngName[i] = lines[i].second;
    }
    r.IngCount = uint16_t(lines.size());
    return r;
  }
  void SetUp() override {
    ShopListTest::SetUp();
    WriteLines(folders.Data("units.lst"), {"cups", "cup", "tbsp", "tsp", "ml", "gr"});
    WriteLines(folders.Data("descr.lst"), {"large", "sifted"});
    storage::IsamInit(0, 16);
    storage::testing::MakeCookbook(
        folders.Data("BREAKFAST.RWZ"),
        {Recipe("Crepes", {{"250 ml", "Milk"}, {"1 cup", "Flour, sifted"}, {"2", "Large Eggs"}, {"50 gr", "Butter"}}),
         Recipe("Pancakes", {{"1 cup", "Milk"}, {"1 1/2 cups", "Flour"}, {"1", "Egg"}, {"2 tbsp", "Butter"},
                             {"", "----- Topping -----"}, {"1 tbsp", "Sugar"}}),
         Recipe("Waffles", {{"2 cups", "Flour"}})});
    storage::IsamExit();
    storage::CookbookPath = folders.Data("BREAKFAST.RWZ");
    storage::SortKeyNr = 1;
    window = std::make_unique<TBrowser>(nullptr);
    window->Show();
    ProcessPending();
    ASSERT_TRUE(window->FvcBrowser1->Ready());
  }
  void TearDown() override {
    TCloseAction action = TCloseAction::caHide;
    window->OnClose(window.get(), action);
    window->Hide();
    window.reset();
    ShopListTest::TearDown();
  }
  // Answers "How Many?" with the first (entered) or second (recalculated) button, then in the
  // manager copies every line over and presses the button, expecting its caption.
  void ExpectRecipe(const std::string& name, bool recalculated, const std::string& button) {
    THowManyDlg* howMany = program.HowManyDlg.get();
    WhenModal(howMany, [=, this] {
      EXPECT_EQ(howMany->Title1->Caption(), "Are you preparing " + name + " for");
      Click(recalculated ? howMany->Serving2Button : howMany->Serving1Button);
      WhenModal(form, [=, this] {
        EXPECT_EQ(form->SrcLabel->Caption(), name);
        EXPECT_EQ(form->OKBtn->Caption(), button);
        Click(form->IncAllBtn);
        Click(form->OKBtn);
        if (!pending.empty()) {
          auto next = pending.front();
          pending.erase(pending.begin());
          next();
        }
      });
    });
  }
  std::unique_ptr<TBrowser> window;
  std::vector<std::function<void()>> pending;
};

bool PrintToPdf(const std::string& pdf, const reports::TBaseReport::TReportEvent& body) {
  reports::InstallPlatformPrintService();
  reports::ResetRPDev();
  if (!reports::RPDev().SelectPrinter("Print to PDF", true)) return false;
  reports::RPDev().SetOutputFile(pdf);
  reports::TPrinterReport report(nullptr);
  report.OnPrint = body;
  report.Execute();
  reports::ResetRPDev();
  return true;
}

// A line wider than the page goes on under its text on the next lines: every word is on
// paper, inside the right margin, and only the line's first piece has a box.
TEST_F(ShopListTest, ALineWiderThanThePagePrintsWholeInsideTheMargins) {
  std::string longLine = "Aisle 03-Flour";
  for (int i = 1; i <= 40; ++i) longLine += " Word" + std::to_string(i);
  longLine += " Cr\xE8me Fra\xEE" "che";
  longLine += " Unbrokenwordthatgoesonandonandonandonandonandonandonandonandonandonandonandonandonandonandonandon; 2 Cups";
  const std::string pdf = folders.Data("long_line.pdf");
  form->Links.Print = [&](const reports::TBaseReport::TReportEvent& body) { return PrintToPdf(pdf, body); };
  ShowWith({}, [&] {
    form->DstList->Lines().Add("    Store (1) - Grand Mart");
    form->DstList->Lines().Add(longLine);
    form->DstList->Lines().Add("Aisle 07-Sugar; 2 Tbl");
    Click(form->BitBtn1);
    form->ListChanged = false;
    Click(form->OKBtn);
  });
  ExpectScriptDone();
  if (!reports::testing::PopplerInstalled()) GTEST_SKIP() << "poppler-utils not installed";
  const std::vector<reports::testing::PdfWord> words = reports::testing::PdfWords(pdf);
  double pageWidth = 0;
  ASSERT_EQ(std::sscanf(reports::testing::PdfPageSize(pdf).c_str(), "%lf", &pageWidth), 1);
  std::string printed;
  int boxes = 0;
  for (const auto& word : words) {
    EXPECT_LE(word.xMax, pageWidth - 18) << word.text << " runs past the right margin";
    if (word.text == "____") ++boxes;
    printed += word.text + " ";
  }
  EXPECT_EQ(boxes, 2) << printed;
  for (const std::string part :
       {"Word1 ", "Word20 ", "Word40 ", "Cr\xC3\xA8me Fra\xC3\xAE" "che ", "2 Cups ", "Aisle 07-Sugar; 2 Tbl "})
    EXPECT_NE(printed.find(part), std::string::npos) << part << " missing from " << printed;
  // The unbroken word is cut where the page ends and goes on, its letters kept in order.
  std::string joined;
  for (const auto& word : words) joined += word.text;
  EXPECT_NE(joined.find("Unbrokenwordthatgoesonandonandonandonandonandonandonandonandonandonandonandonandonandonandonandon;"),
            std::string::npos) << printed;
}

TEST_F(ShopListFromMainWindowTest, MarkedRecipesBecomeOneListByStoreAndAisle) {
  // Mark Crepes and Pancakes (the first two rows).
  window->MarkUnmark(nullptr);
  window->FvcBrowser1->SetFocus();
  PressKey(VK_DOWN);
  ProcessPending();
  window->MarkUnmark(nullptr);
  ASSERT_EQ(storage::MarkCount, 2);

  script.ExpectMessage("Shoplist all marked recipes?", DialogResult::Yes);
  pending.push_back([this] { ExpectRecipe("Pancakes", true, "Done"); });  // at 8 servings instead of 4
  ExpectRecipe("Crepes", false, "Next");
  window->ShoppingList1Click(nullptr);
  EXPECT_FALSE(ShopListStepping);
  EXPECT_EQ(form->OKBtn->Caption(), "Done");
  EXPECT_EQ(form->DstList->Lines().Items(),
            (Lines{"Milk; 250 ml", "Flour; 1 cup", "Eggs; 2", "Butter; 50 gr", "Milk; 2 cups", "Flour; 3 cups",
                   "Egg; 2", "Butter; 1/4 cup", "Sugar; 2 tbl"}));

  // Processed for the second store: merged quantities (U.S. and metric: the second one's
  // system is written), each item under its aisle; a weight and a volume stay apart.
  const std::string pdf = folders.Data("shoplist.pdf");
  form->Links.Print = [&](const reports::TBaseReport::TReportEvent& body) { return PrintToPdf(pdf, body); };
  const Lines expected = {"    Store (2) - Corner",     "Aisle 02-Flour; 4 Cups",   "Aisle 02-Sugar; 2 Tbl",
                          "Aisle Dairy-Butter; 1/4 Cup", "Aisle Dairy-Butter; 50 Gr", "Aisle Dairy-Eggs; 4",
                          "Aisle Dairy-Milk; 723 Ml"};
  script.ExpectSaveFile(folders.Data("breakfast"));
  script.ExpectOpenFile(folders.Data("breakfast.SHP"));
  ShowWith({}, [&] {
    // The store is picked in the shared chooser.
    WhenChooser([](Tchooserdlg& chooser) {
      EXPECT_EQ(chooser.Label1->Caption(), "Which store are you preparing");
      EXPECT_EQ(chooser.Label3->Caption(), "Choose the store and click OK");
      EXPECT_EQ(chooser.Choices[1]->Caption(), "Corner");
      EXPECT_FALSE(chooser.Choices[2]->Visible());
      ProcessPending();
      chooser.Choices[1]->SetChecked(true);
      CaptureToPng(&chooser, "shoplist_store_chooser");
      Click(chooser.OKBtn);
    });
    Click(form->Process);
    EXPECT_EQ(form->DstList->Lines().Items(), expected);
    CaptureToPng(form, "shoplist_processed");
    form->Save1Click(nullptr);
    form->DstList->Lines().Clear();
    form->Open1Click(nullptr);
    EXPECT_EQ(form->DstList->Lines().Items(), expected);
    form->ListChanged = false;
    // The preview shows the same body; closed without printing, nothing is printed.
    std::string previewed;
    PlanningPreview() = [&](const std::string& title, const PlanningReportBody&) {
      previewed = title;
      return false;
    };
    Click(form->PrintButton);
    PlanningPreview() = nullptr;
    EXPECT_EQ(previewed, "Shopping List");
    EXPECT_FALSE(std::filesystem::exists(pdf));
    Click(form->BitBtn1);
    Click(form->OKBtn);
  });
  ExpectScriptDone();
  if (!reports::testing::PopplerInstalled()) GTEST_SKIP() << "poppler-utils not installed";
  const std::string text = reports::testing::PdfText(pdf);
  EXPECT_NE(text.find("Brimvale Shopping List"), std::string::npos) << text;
  EXPECT_NE(text.find("Store (2) - Corner"), std::string::npos) << text;
  EXPECT_NE(text.find("____ Aisle 02-Flour; 4 Cups"), std::string::npos) << text;
  EXPECT_NE(text.find("____ Aisle Dairy-Milk; 723 Ml"), std::string::npos) << text;
  EXPECT_EQ(text.find("____ " + expected[0]), std::string::npos) << "the store heading has no box";
}

TEST_F(ShopListFromMainWindowTest, TheEditorAndEditShoppingListOpenTheManager) {
  // The editor's shopping button hands over the recipe being edited.
  Teditdlg editor(nullptr);
  storage::CurRecipe = Recipe("Waffles", {{"2 cups", "Flour"}});
  storage::CurRecipe.ReCalc = "";  // servings only: nothing is asked
  RecipeToEditor();
  WhenModal(form, [&] {
    EXPECT_EQ(form->srcList->Items().Items(), (Lines{"Flour; 2 cups"}));
    Click(form->OKBtn);
  });
  Click(editor.ShopButton);
  // "Edit Shopping List" of the main window shows the manager without a recipe.
  WhenModal(form, [&] {
    EXPECT_EQ(form->srcList->Items().Count(), 0);
    EXPECT_FALSE(form->IncAllBtn->Enabled());
    Click(form->OKBtn);
  });
  window->ShopListEditClick(nullptr);
  ExpectScriptDone();
}

}  // namespace
}  // namespace app
