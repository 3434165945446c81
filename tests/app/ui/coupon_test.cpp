// The coupon manager reached from the main window and the editor of the running program:
// completion while typing, expiry checks, marks, the sort, deleting, saving both lists,
// the discard question on closing, matching against a processed shopping list, a list
// longer than the table kept whole, and the marked coupons printed to PDF.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/planning_links.h"
#include "app/support_lists.h"
#include "app/ui/browser.h"
#include "app/ui/coupon.h"
#include "app/ui/editdlg.h"
#include "app/ui/program.h"
#include "app/ui/program_planner.h"
#include "app/ui/report_preview_form.h"
#include "app/ui/report_setup_form.h"
#include "controls/date_util.h"
#include "controls/ui/table.h"
#include "planning/text_file.h"
#include "platform/base/clock.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/messaging.h"
#include "reports/device.h"
#include "reports/platform_print_service.h"
#include "storage/engine/isam.h"
#include "tests/app/ui/planning_program.h"
#include "tests/reports/pdf_tools.h"
#include "tests/storage/cookbook/store_test_support.h"

namespace app {
namespace {

using namespace platform;
using namespace platform::testing;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using planning::CouponRow;

const Lines kCoupons{"Tea^Leafy^^^^1/5/27^^", "Milk^Moo^^1 gal^$0.50^whenever^^",
                     "Eggs^Hen^Other Mart^12^$0.25^12/1/26^^"};

class CouponTest : public testing::PlanningProgramTest {
 protected:
  void SetUp() override {
    MakeBook({storage::testing::MakeRecipe("Pie", "Dish", "Flour")});
    WriteData("aisle.lst", "Item^^Shopwell^Price\r\nCoffee, ground^^3^2.99\r\nCocoa^^4^\r\n");
    WriteData("brand.lst", "Acme\r\nBest Brew\r\n");
  }
  void WriteCoupons(const Lines& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    WriteData("coupon.lst", text);
  }
  void Start() {
    StartProgram();
    form = CouponFormOf();
  }
  // Opens the manager from the main window; `work` runs inside, then "&Save" or "&Cancel".
  void Run(const std::function<void()>& work) {
    WhenIdle([this, work] {
      ASSERT_TRUE(form->Modal());
      try {
        work();
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
      if (!form->Visible() || form->ModalResult != mrNone) return;
      // Left open by a failure: closed without questions so that the test goes on.
      ADD_FAILURE() << "the coupon manager is still open";
      form->CouponsChanged = false;
      form->ModalResult = mrCancel;
    });
    program->Browser->EditCouponList1Click(nullptr);
    ProcessPending();
  }
  // Types `text` into the cell and leaves it with Enter.
  void TypeCell(int row, int col, const std::string& text) {
    controls::TOvcTable* t = form->CouponTable;
    t->SetFocus();
    // Under a window manager the keys reach the table once the form is active.
    ASSERT_TRUE(RunLoopUntil([&] { return t->Focused(); }));
    t->SetActiveCell(row, col);
    ProcessPending();
    Type(text);
    ProcessPending();
  }
  void Type(const std::string& text) {
    TypeText(text);
    ProcessPending();
  }
  void Leave() {
    PressKey(VK_RETURN);
    ProcessPending();
  }
  std::string Cell(int row, CouponRow::Field f) { return form->Rows()[size_t(row - 1)][f]; }

  FakeClock clock{controls::DMYtoDate(13, 12, 2026, 1990), 36000};
  ScopedClock useClock{clock};
  TCouponForm* form = nullptr;
};

// Every table of the program's forms shows its active cell on the window's colour, so that
// what the cell holds stays readable in its own text colour (not on the highlight's navy).
TEST_F(CouponTest, EveryTableOfTheProgramShowsItsActiveCellInTheWindowColours) {
  Start();
  std::vector<controls::TOvcTable*> tables;
  std::function<void(TComponent*)> collect = [&](TComponent* c) {
    if (auto* t = dynamic_cast<controls::TOvcTable*>(c)) tables.push_back(t);
    for (int i = 0; i < c->ComponentCount(); ++i) collect(c->Components(i));
  };
  for (TForm* f : Screen().AllForms()) collect(f);
  ASSERT_GE(tables.size(), 3u);  // the coupons, the editor's ingredients, the shopping manager's aisles
  for (controls::TOvcTable* t : tables) {
    SCOPED_TRACE(t->Owner()->Name() + "." + t->Name());
    controls::TOvcCellAttributes a;
    t->ResolveCellAttributes(t->ActiveRow(), t->ActiveCol(), a);
    EXPECT_EQ(a.caColor, clWindow);
    EXPECT_NE(a.caFontColor, clHighlightText);
  }
  // The coupon form's, focused.
  Run([&] {
    form->CouponTable->SetFocus();
    form->CouponTable->SetActiveCell(2, 1);
    ProcessPending();
    ASSERT_TRUE(form->CouponTable->Focused());
    controls::TOvcCellAttributes focused;
    form->CouponTable->ResolveCellAttributes(2, 1, focused);
    EXPECT_EQ(focused.caColor, clWindow);
    EXPECT_NE(focused.caFontColor, clHighlightText);
    Click(form->Button2);
  });
}

TEST_F(CouponTest, TypedCouponsAreCompletedCheckedSortedAndSaved) {
  WriteCoupons(kCoupons);
  Start();
  EXPECT_EQ(form->Caption(), "Coupon Form");
  EXPECT_EQ(form->Label1->Caption(), "Coupon Manager");
  EXPECT_EQ(form->CouponTable->RowLimit(), planning::kCouponRows + 1);
  Run([&] {
    ASSERT_NE(form->Brands(), nullptr);
    EXPECT_EQ(*form->Brands(), (Lines{"Acme", "Best Brew"}));
    // "co" completes to the first aisle item; typing on replaces the completed rest.
    TypeCell(4, 0, "co");
    controls::TOvcPictureField& field = form->item->EditField();
    EXPECT_EQ(field.AsString(), "Coffee, ground");
    EXPECT_EQ(field.SelStart(), 2);
    EXPECT_EQ(field.SelLength(), 12);
    Type("c");
    EXPECT_EQ(field.AsString(), "Cocoa");
    Leave();
    Type("b");
    EXPECT_EQ(form->brand->EditField().AsString(), "Best Brew");
    Leave();
    Leave();
    Type("1 lb");
    Leave();
    Type("$1.00");
    Leave();
    Type("12/31/26");
    Leave();
    EXPECT_EQ(form->CouponTable->ActiveRow(), 5);  // on from the last column to the next row
    EXPECT_EQ(form->CouponTable->ActiveCol(), 0);
    // A brand not in the list joins it; an invalid and an expired date are reported.
    TypeCell(5, 0, "Jam");
    Leave();
    Type("Zest");
    Leave();
    dialogs.ExpectMessage("Warning, 12/31 isn't a valid date.", DialogResult::OK);
    TypeCell(5, 5, "12/31");
    Leave();
    dialogs.ExpectMessage("Already expired...", DialogResult::OK);
    TypeCell(5, 5, "\b\b\b\b\b12/1/26");
    Leave();
    EXPECT_EQ(Cell(5, CouponRow::ExpiryKey), "2026/12/01");
    EXPECT_EQ(*form->Brands(), (Lines{"Acme", "Best Brew", "Zest"}));
    // Ctrl+M marks the current row.
    form->CouponTable->SetActiveCell(2, 0);
    PressKey('M', ssCtrl);
    EXPECT_EQ(Cell(2, CouponRow::Mark), "M");
    CaptureToPng(form, "coupon_manager");
    // Expired coupons go (Eggs and Jam), the others close up.
    dialogs.ExpectMessage("This will delete all expired coupons\rfrom the coupon database OK?", DialogResult::Yes);
    Click(form->Button3);
    dialogs.ExpectMessage("No coupons are currently expired.", DialogResult::OK);
    Click(form->Button3);
    Click(form->Button1);
  });
  const Lines saved{"Milk^Moo^^1 gal^$0.50^whenever^M^", "Cocoa^Best Brew^^1 lb^$1.00^12/31/26^^2026/12/31",
                    "Tea^Leafy^^^^1/5/27^^2027/01/05"};
  EXPECT_EQ(CouponList.Lines, saved);
  EXPECT_EQ(ReadWholeFile(folders.Data("coupon.lst")), saved[0] + "\r\n" + saved[1] + "\r\n" + saved[2] + "\r\n");
  EXPECT_EQ(ReadWholeFile(folders.Data("brand.lst")), "Acme\r\nBest Brew\r\nZest\r\n");
  EXPECT_EQ(form->Brands(), nullptr);  // released once the form closed
  EXPECT_EQ(dialogs.Pending(), 0u);
}

// The table without the focus (a button has it; under a window manager the click brings
// it): one click on a Brand cell makes it the cell typed into, not the one active before.
// Run by app_coupon_table_wm too.
TEST_F(CouponTest, OneClickOnAnUnfocusedTableTypesIntoTheClickedCell) {
  WriteCoupons(kCoupons);
  Start();
  Run([&] {
    controls::TOvcTable* t = form->CouponTable;
    form->Sort->SetFocus();
    ASSERT_TRUE(RunLoopUntil([&] { return form->Sort->Focused(); }));
    const TRect cell = t->CellRect(2, 1);  // Milk's brand
    ASSERT_GT(cell.Width(), 0);
    Click(t, cell.Left + 4, cell.Top + cell.Height() / 2);
    ProcessPending();
    Type("Best");  // completed from the brand list
    Leave();
    EXPECT_EQ(Cell(1, CouponRow::Item), "Tea");
    EXPECT_EQ(Cell(2, CouponRow::Brand), "Best Brew");
    EXPECT_EQ(Cell(2, CouponRow::Expires), "whenever");
    dialogs.ExpectMessage("Discard your changes?", DialogResult::Yes);
    Click(form->Button2);
  });
  EXPECT_EQ(dialogs.Pending(), 0u);
}

// Typing that reaches the table just before "&Cancel" opens its cell editor only after the
// form closed: that text is gone with the discarded changes, and the next showing neither
// stores it nor asks about it. Run by app_coupon_table_wm too.
TEST_F(CouponTest, TypingCutOffByCancelIsDiscardedWithTheChanges) {
  WriteCoupons(kCoupons);
  Start();
  Run([&] {
    TypeCell(1, 3, "1 box");
    Leave();
    form->CouponTable->SetActiveCell(1, 5);  // Tea's expiry date
    ProcessPending();
    TypeText("best");
    dialogs.ExpectMessage("Discard your changes?", DialogResult::Yes);
    Click(form->Button2);
  });
  Run([&] {
    ProcessPending();
    EXPECT_FALSE(form->CouponTable->InEditingState());
    EXPECT_EQ(Cell(1, CouponRow::Expires), "1/5/27");
    Click(form->Button2);
  });
  EXPECT_EQ(Cell(1, CouponRow::UnitSize), "");
  EXPECT_EQ(Cell(1, CouponRow::Expires), "1/5/27");
  EXPECT_EQ(CouponList.Lines[0], kCoupons[0]);
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(CouponTest, ClosingAsksOnceWhetherToDiscardChanges) {
  WriteCoupons(kCoupons);
  Start();
  // No: the edits stay in the shared list (the file is written at the end).
  Run([&] {
    TypeCell(1, 3, "1 box");
    Leave();
    dialogs.ExpectMessage("Discard your changes?", DialogResult::No);
    Click(form->Button2);
  });
  EXPECT_EQ(CouponList.Lines[0], "Tea^Leafy^^1 box^^1/5/27^^");
  // Yes: the rows come back from the shared list.
  Run([&] {
    TypeCell(2, 0, "\b\b\b\bCream");
    Leave();
    EXPECT_EQ(Cell(2, CouponRow::Item), "Cream");
    dialogs.ExpectMessage("Discard your changes?", DialogResult::Yes);
    Click(form->Button2);
  });
  EXPECT_EQ(Cell(2, CouponRow::Item), "Milk");
  // Unchanged: no question.
  Run([&] { Click(form->Button2); });
  EXPECT_EQ(dialogs.Pending(), 0u);
  // The editor's "Edit Coupons" opens the same manager.
  WhenIdle([&] {
    ASSERT_TRUE(form->Modal());
    Click(form->Button2);
  });
  ASSERT_TRUE(TheEditorLinks().EditCoupons);
  TheEditorLinks().EditCoupons();
}

// "^" separates the fields of "coupon.lst": typed or pasted into a cell it is kept out, so a
// restart and a save keep every field where it was.
TEST_F(CouponTest, ACaretTypedOrPastedIntoACellKeepsEveryField) {
  WriteCoupons(kCoupons);
  Start();
  Run([&] {
    TypeCell(4, 0, "tea^2 boxes");
    Leave();
    Type("Lipton");
    Leave();
    Type("C");
    ASSERT_TRUE(form->CouponTable->InEditingState());
    ASSERT_TRUE(SetClipboardText("orner^Shop"));
    PressKey('V', ssCtrl);
    ProcessPending();
    Leave();
    Type("20 BAGS");
    Leave();
    Type("$0.50");
    Leave();
    Type("12/31/26");
    Leave();
    EXPECT_EQ(Cell(4, CouponRow::Item), "tea 2 boxes");
    EXPECT_EQ(Cell(4, CouponRow::Store), "Corner Shop");
    Click(form->Button1);
  });
  const std::string tea = "tea 2 boxes^Lipton^Corner Shop^20 BAGS^$0.50^12/31/26^^2026/12/31";
  const auto saved = [&tea] { return std::count(CouponList.Lines.begin(), CouponList.Lines.end(), tea); };
  EXPECT_EQ(CouponList.Lines.size(), 4u);
  EXPECT_EQ(saved(), 1);
  // After a restart every field is read back where it was, and the next save keeps them.
  program->Finish();
  program.reset();
  Start();
  Run([&] {
    const auto rows = form->Rows();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [](const CouponRow& r) { return r[CouponRow::Item] == "tea 2 boxes"; });
    ASSERT_NE(row, rows.end());
    EXPECT_EQ((*row)[CouponRow::Brand], "Lipton");
    EXPECT_EQ((*row)[CouponRow::Expires], "12/31/26");
    Click(form->Button1);
  });
  EXPECT_EQ(CouponList.Lines.size(), 4u);
  EXPECT_EQ(saved(), 1);
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(CouponTest, ProcessedShoppingListMarksTheMatchingCoupons) {
  WriteCoupons({"Coffee^Brew^Shopwell^^^^^", "Milk^Moo^^^^^^", "Eggs^Hen^Other Mart^^^^^", "Bread^Loaf^^^^^^"});
  WriteData("WEEK.SHP", "    Store (1) - Shopwell\r\nAisle 3-coffee, ground;1 lb\r\nAisle 5-Eggs;12\r\nAisle 7-MILK;1 gal\r\n");
  Start();
  Lines list;
  ASSERT_TRUE(planning::ReadTextFileLines(folders.Data("WEEK.SHP"), list));
  ASSERT_TRUE(Planning().MatchCoupons);
  WhenIdle([&] {
    ASSERT_TRUE(form->Modal());
    CaptureToPng(form, "coupon_matches");
    Click(form->Button2);
  });
  Planning().MatchCoupons(list);
  const auto rows = form->Rows();
  EXPECT_TRUE(rows[0].Marked());
  EXPECT_TRUE(rows[1].Marked());
  EXPECT_FALSE(rows[2].Marked());  // another store's coupon
  EXPECT_FALSE(rows[3].Marked());  // not on the list
  dialogs.ExpectMessage("No matching coupons found...", DialogResult::OK);
  Planning().MatchCoupons({"    Store (2) - Other Mart", "Aisle 1-Tea;1 box"});
  dialogs.ExpectMessage("No items in the shopping list...", DialogResult::OK);
  Planning().MatchCoupons({});
  EXPECT_EQ(dialogs.Pending(), 0u);
}

// Of a list longer than the table the first 500 coupons show; the others go back into the
// file untouched on "&Save" and at the end, and the user is told so once.
TEST_F(CouponTest, OfALongListTheFirst500ShowAndTheRestStayInTheFile) {
  Lines lines(500, "Tea^Leafy^^^^^^");
  lines[499] = "Zest^Last^^^^^^";
  const Lines beyond{"  Milk ^ Moo ^^^^^^", "Coffee^^^^^^^^^more"};
  lines.insert(lines.end(), beyond.begin(), beyond.end());
  WriteCoupons(lines);
  Start();
  dialogs.ExpectMessage(
      "The coupon list holds 502 coupons; the coupon table shows the first 500. The other 2 stay in the coupon file "
      "as they are.",
      DialogResult::OK);
  Run([&] {
    EXPECT_EQ(Cell(500, CouponRow::Item), "Zest");
    Click(form->Button1);
  });
  EXPECT_EQ(dialogs.Pending(), 0u);
  std::string expected;
  for (const std::string& line : lines) expected += line + "\r\n";
  EXPECT_EQ(ReadWholeFile(folders.Data("coupon.lst")), expected);
  Run([&] { Click(form->Button2); });  // told once
  program->Finish();
  program.reset();
  EXPECT_EQ(ReadWholeFile(folders.Data("coupon.lst")), expected);
}

TEST_F(CouponTest, MarkedCouponsArePrinted) {
  WriteCoupons(kCoupons);
  Start();
  if (!reports::testing::PopplerInstalled()) GTEST_SKIP() << "poppler-utils not installed";
  reports::InstallPlatformPrintService();
  reports::ResetRPDev();
  const std::string pdf = folders.Data("coupons.pdf");
  ASSERT_TRUE(reports::RPDev().SelectPrinter("Print to PDF", true));
  reports::RPDev().SetOutputFile(pdf);
  Run([&] {
    dialogs.ExpectMessage("No coupons are currently \"marked\".", DialogResult::OK);
    Click(form->printdelete);
    form->CouponTable->SetActiveCell(1, 0);
    form->CouponTableDblClick(form->CouponTable);
    form->CouponTable->SetActiveCell(3, 0);
    form->CouponTableDblClick(form->CouponTable);
    dialogs.ExpectMessage("This will print a list of all \"marked\" coupons OK?", DialogResult::Yes);
    // The printout is previewed first; "Print" there brings up the report setup, whose OK
    // sends it to the printer.
    bool previewed = false, setUp = false;
    WhenModal<TJMPreviewForm>([&](TJMPreviewForm& preview) {
      previewed = true;
      CaptureToPng(&preview, "coupon_print_preview");
      WhenModal<TJMSetupF>([&](TJMSetupF& setup) {
        setUp = true;
        Click(setup.OKBB);
      });
      Click(preview.SBPrint);
    });
    Click(form->printdelete);
    EXPECT_TRUE(previewed);
    EXPECT_TRUE(setUp);
    // Printing keeps the coupons; deleting the marked ones closes the rows up.
    dialogs.ExpectMessage("This will delete all \"marked\" coupons\rfrom the coupon database OK?", DialogResult::Yes);
    Click(form->deletemarked);
    EXPECT_EQ(Cell(1, CouponRow::Item), "Milk");
    EXPECT_FALSE(form->Rows()[1].InUse());
    dialogs.ExpectMessage("Discard your changes?", DialogResult::Yes);
    Click(form->Button2);
  });
  EXPECT_EQ(Cell(1, CouponRow::Item), "Tea");  // discarded: back from the shared list
  ASSERT_TRUE(fs::exists(pdf));
  const std::string text = reports::testing::PdfText(pdf);
  EXPECT_NE(text.find("Brimvale Coupon Print"), std::string::npos) << text;
  EXPECT_NE(text.find("Tea Leafy"), std::string::npos) << text;
  EXPECT_NE(text.find("Eggs Hen Other Mart 12 $0.25 12/1/26"), std::string::npos) << text;
  EXPECT_EQ(text.find("Milk"), std::string::npos) << text;
  reports::ResetRPDev();
}

}  // namespace
}  // namespace app
