// The page model: units, margins and sections, the cursor and lines, page numbers, page
// selection, status texts and the printer report's job, over the recording print service
// (300 dpi, letter paper, a quarter inch unprintable on every side).
#include <gtest/gtest.h>

#include <cmath>

#include "reports/printer_report.h"
#include "tests/reports/report_test_support.h"

namespace reports {
namespace {

using testing::RecordingDevice;
using testing::TextCalls;

// These are the recording device's resolution and the unprintable strip on each side, in inches.
// Device x counts from the printable edge, so a position 1 inch in lands on pixel (1 - 0.25) * 300
// = 225.
constexpr double kDPI = 300, kWaste = 0.25;

TEST(PageModel, UnitsFactorSetsTheMatchingUnit) {
  testing::NoPrinters none;
  TPrinterReport r(nullptr);
  // A factor of 25.4 an inch matches millimetres, so the unit becomes unMM; 10 matches no named
  // unit and gives unUser.
  r.SetUnitsFactor(25.4);
  EXPECT_EQ(r.Units(), unMM);
  r.SetUnitsFactor(10.0);
  EXPECT_EQ(r.Units(), unUser);
  // Zero and negative factors are ignored, and the factor stays at the 10.0 set before, as the
  // check below shows.
  r.SetUnitsFactor(0);
  r.SetUnitsFactor(-2);
  EXPECT_EQ(r.UnitsFactor(), 10.0);
  // Choosing a named unit resets its factor to match, here 72 points an inch.
  r.SetUnits(unPoint);
  EXPECT_EQ(r.UnitsFactor(), 72.0);
}

TEST(PageModel, WithoutPrintersTheLetterPageIsAssumedAndNoJobStarts) {
  testing::NoPrinters none;
  TPrinterReport r(nullptr);
  r.SetMarginRight(1);
  r.SetMarginBottom(0.5);
  // Without a printer the page is taken as 8.5 by 11 inches: the section's right is 8.5 - 1 = 7.5
  // and its bottom is 11 - 0.5 = 10.5.
  EXPECT_DOUBLE_EQ(r.SectionRight(), 7.5);
  EXPECT_DOUBLE_EQ(r.SectionBottom(), 10.5);
  EXPECT_EQ(r.XDPI(), 96);
  try {
    // Execute throws before any job starts, so Printing stays false afterwards.
    r.Execute();
    FAIL();
  } catch (const EReportError& e) {
    EXPECT_EQ(e.Message(), "No printers are defined, aborting print job.");
  }
  EXPECT_FALSE(r.Printing());
}

// Margins, the cursor and line heights come out the same in every unit.
TEST(PageModel, GeometryIsTheSameInEveryUnit) {
  // Each unit is paired with its count per inch, so every length below is written in inches and
  // then scaled.
  struct Case {
    TPrintUnits units;
    double perInch;
  } cases[] = {{unInch, 1}, {unCM, 2.54}, {unMM, 25.4}, {unPoint, 72}};
  for (const auto& c : cases) {
    RecordingDevice rec;
    TPrinterReport r(nullptr);
    r.SetUnits(c.units);
    r.SetMarginLeft(1 * c.perInch);
    r.SetMarginTop(1 * c.perInch);
    r.SetMarginRight(0.5 * c.perInch);
    r.SetMarginBottom(1 * c.perInch);
    EXPECT_NEAR(r.PageWidth(), 8.5 * c.perInch, 1e-9);
    r.OnPrint = [&](TBaseReport* rep) {
      EXPECT_NEAR(rep->SectionLeft(), 1 * c.perInch, 1e-9);
      EXPECT_NEAR(rep->SectionRight(), 8.0 * c.perInch, 1e-9);
      EXPECT_NEAR(rep->SectionBottom(), 10.0 * c.perInch, 1e-9);
      // XD turns a position in the current unit into device pixels, so 1 inch gives (1 - 0.25) *
      // 300 = 225 whichever unit is set.
      EXPECT_EQ(rep->XD(rep->SectionLeft()), std::lround((1 - kWaste) * kDPI));
      // The default line height is six lines an inch: 1/6 inch in whatever unit is set.
      EXPECT_NEAR(rep->LineHeight(), c.perInch / 6, 1e-9);
      // Line 1: its top on the section's top.
      EXPECT_NEAR(rep->LineTop(), 1 * c.perInch, 1e-9);
      double first = rep->YPos();
      rep->PrintLn("line one");
      EXPECT_EQ(rep->LineNum(), 2);
      EXPECT_NEAR(rep->YPos() - first, c.perInch / 6, 1e-9);
      EXPECT_NEAR(rep->XPos(), rep->SectionLeft(), 1e-9);
      // 9 inches of section at 6 lines an inch: 54 lines, one used.
      EXPECT_EQ(rep->LinesLeft(), 53);
      rep->SetLineNum(54);
      EXPECT_EQ(rep->LinesLeft(), 1);
      rep->NewLine();
      EXPECT_EQ(rep->LinesLeft(), 0);
      rep->GotoXY(2 * c.perInch, 3 * c.perInch);
      // The text prints at the cursor GotoXY placed, and its device x is checked below as (2 -
      // 0.25) * 300 = 525.
      rep->PrintLeft("here", rep->XPos(), rep->YPos());
    };
    r.Execute();
    ASSERT_EQ(rec.Pages().size(), 1u);
    auto texts = TextCalls(rec.Pages()[0]);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].x, std::lround((2 - kWaste) * kDPI)) << c.units;
  }
}

TEST(PageModel, SectionsClampTheCursorAndColumnsStartAtTheSection) {
  RecordingDevice rec;
  TPrinterReport r(nullptr);
  r.SetMarginLeft(1);
  r.OnPrint = [](TBaseReport* rep) {
    // The cursor starts left of and below the section set next; narrowing the section pulls XPos
    // to its new left edge of 2 and YPos up to its bottom of 4.
    rep->GotoXY(0.5, 5);
    rep->SetSectionLeft(2);
    EXPECT_DOUBLE_EQ(rep->XPos(), 2);
    rep->SetSectionBottom(4);
    EXPECT_DOUBLE_EQ(rep->YPos(), 4);
    // After the columns are cleared one column remains, and CR returns to the section's left, not
    // the margin.
    rep->ClearColumns();
    EXPECT_EQ(rep->Columns(), 1);
    rep->CR();
    EXPECT_DOUBLE_EQ(rep->XPos(), 2);
    // PushPos saves the cursor; the first PopPos restores it, and a second finds nothing saved and
    // returns false.
    EXPECT_TRUE(rep->PushPos());
    rep->GotoXY(7, 7);
    EXPECT_TRUE(rep->PopPos());
    EXPECT_DOUBLE_EQ(rep->XPos(), 2);
    EXPECT_FALSE(rep->PopPos());
  };
  r.Execute();
}

TEST(PageModel, FontLineHeightsAndVerticalScaleAppliedOnce) {
  RecordingDevice rec;
  TPrinterReport r(nullptr);
  r.SetLineHeightMethod(lhmFont);
  r.OnPrint = [](TBaseReport* rep) {
    rep->SetFont("Arial", 12);
    EXPECT_NEAR(rep->LineHeight(), 0.2, 1e-9);  // 12 points * 1/60 inch
    rep->PrintLn("twelve");
    // A vertical scale of 200 doubles font heights: 10 points at 300 dpi is about 42 pixels,
    // doubled to 83, and the scale is not applied twice.
    rep->SetScaleY(200);
    rep->SetFont("Arial", 10);
    rep->PrintLn("scaled");
  };
  r.Execute();
  auto texts = TextCalls(rec.Pages()[0]);
  ASSERT_EQ(texts.size(), 2u);
  // Font heights appear as negative pixel counts: 12 / 72 * 300 = 50.
  EXPECT_EQ(texts[0].font, "font=Arial/-50/#000000");            // 12 pt at 300 dpi
  EXPECT_EQ(texts[1].font, "font=Arial/-83/#000000");            // 10 pt at twice the height
}

TEST(PageModel, PageSelection) {
  testing::NoPrinters none;
  TPrinterReport r(nullptr);
  struct Case {
    const char* selection;
    std::vector<int> pages;  // of 1..12
  } cases[] = {
      {"1,3-5", {1, 3, 4, 5}},
      {"-3", {1, 2, 3}},
      {"10-", {10, 11, 12}},
      {"even", {2, 4, 6, 8, 10, 12}},
      {"ODD", {1, 3, 5, 7, 9, 11}},
      {"E,1", {1, 2, 4, 6, 8, 10, 12}},
      {"all", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"R", {}},
      {"7, 9", {7, 9}},
  };
  for (const auto& c : cases) {
    // The cases cover comma-separated pages and ranges, open-ended ranges, even and odd in any
    // case or by their initial letter, and "all"; the "R" case selects none of pages 1 to 12.
    r.Selection = c.selection;
    std::vector<int> got;
    for (int p = 1; p <= 12; ++p)
      if (r.PageInRange(p)) got.push_back(p);
    EXPECT_EQ(got, c.pages) << c.selection;
  }
  // With Selection empty, FirstPage and LastPage bound the range, and both ends are included.
  r.Selection.clear();
  r.FirstPage = 2;
  r.LastPage = 3;
  EXPECT_FALSE(r.PageInRange(1));
  EXPECT_TRUE(r.PageInRange(3));
  EXPECT_FALSE(r.PageInRange(4));
}

TEST(PageModel, StatusText) {
  RecordingDevice rec;
  TPrinterReport r(nullptr);
  // These texts fill %0, %1 and so on; an index past the end prints nothing, and an unknown code
  // prints an error marker with the code in upper case.
  r.StatusText.Assign({"zero", "one", "two"});
  // FirstPage shows through %f; with no LastPage set, %l gives 9999.
  r.FirstPage = 2;
  struct Case {
    const char* format;
    const char* text;
  } cases[] = {
      {"Printing page %p", "Printing page 0"},
      {"%1 and %0, %5.", "one and zero, ."},
      {"%x", "<ERROR-%X>"},
      {"100%% on %d at %t by %r", "100% on Recorder at MEMORY: by Recording"},
      {"pages %f-%l copy %c of %s", "pages 2-9999 copy 1 of 1"},
  };
  for (const auto& c : cases) {
    r.StatusFormat = c.format;
    EXPECT_EQ(r.StatusString(), c.text) << c.format;
  }
  std::vector<std::string> shown;
  r.StatusFormat = "Printing page %p";
  // StatusLabel receives the status text as each page starts: page 1, then page 2 from NewPage.
  r.StatusLabel = [&](const std::string& s) { shown.push_back(s); };
  r.OnPrint = [](TBaseReport* rep) { rep->NewPage(); };
  r.Execute();
  EXPECT_EQ(shown, (std::vector<std::string>{"Printing page 1", "Printing page 2"}));
}

// Pages outside the range advance the numbers but produce no sheet and draw nothing.
TEST(PageModel, PagesBeforeFirstPageProduceNoOutput) {
  RecordingDevice rec;
  TPrinterReport r(nullptr);
  // Pages 1 and 2 still run through the event but produce no sheet, so three sheets come out, for
  // pages 3 to 5.
  r.FirstPage = 3;
  r.OnPrintPage = [](TBaseReport* rep, int& page) {
    rep->PrintLn("Page " + std::to_string(page));
    // Returning false on page 5 ends the page loop.
    return page < 5;
  };
  r.Execute();
  ASSERT_EQ(rec.Pages().size(), 3u);
  EXPECT_EQ(testing::PageWords(rec.Pages()[0]), "Page 3");
  EXPECT_EQ(testing::PageWords(rec.Pages()[2]), "Page 5");
}

TEST(PageModel, ForcedPageBreaksNumbersAndMacros) {
  RecordingDevice rec;
  TPrinterReport r(nullptr);
  r.MacroData.Assign({"first data line"});
  int newPages = 0, headers = 0, footers = 0;
  r.OnNewPage = [&](TBaseReport*) { ++newPages; };
  r.OnPrintHeader = [&](TBaseReport*) { ++headers; };
  r.OnPrintFooter = [&](TBaseReport*) { ++footers; };
  r.OnPrint = [](TBaseReport* rep) {
    rep->PrintLn("one");
    rep->NewPage();
    EXPECT_EQ(rep->LineNum(), 1);
    EXPECT_NEAR(rep->LineTop(), rep->SectionTop(), 1e-9);
    // The codes are expanded when the line prints, into page numbers and the MacroData line, as
    // the words expected on page 2 show.
    rep->PrintLn("page \xFD$RPCM11 of \xFD$RPCM09; \xFD$RPCM15 \xFD$RPCM35.");
  };
  r.Execute();
  ASSERT_EQ(rec.Pages().size(), 2u);
  EXPECT_EQ(testing::PageWords(rec.Pages()[0]), "one");
  EXPECT_EQ(testing::PageWords(rec.Pages()[1]), "page 2 of 9999; first data line .");
  // Each of the two pages fires OnNewPage, the header and the footer once, including the first
  // page.
  EXPECT_EQ(newPages, 2);
  EXPECT_EQ(headers, 2);
  EXPECT_EQ(footers, 2);
  EXPECT_EQ(r.CurrentPage(), 2);
}

TEST(PageModel, DateMacrosUseTheReportStart) {
  RecordingDevice rec;
  TPrinterReport r(nullptr);
  r.StartDate = 0;  // 1 January 1600, a Saturday
  // Times are seconds since midnight: 13 * 3600 + 5 * 60 is 13:05.
  r.StartTime = 13 * 3600 + 5 * 60;
  // The expected strings show the date with a two-digit year and the time in 24-hour and 12-hour
  // forms.
  EXPECT_EQ(r.MacroText(2), "01/01/00");
  EXPECT_EQ(r.MacroText(7), "13:05");
  EXPECT_EQ(r.MacroText(6), "01:05 PM");
}

TEST(PageModel, AbortingStopsThePageLoopAndAbortsTheJob) {
  RecordingDevice rec;
  TPrinterReport r(nullptr);
  r.OnPrintPage = [](TBaseReport* rep, int& page) {
    rep->PrintLn("Page " + std::to_string(page));
    if (page == 2) {
      // After Abort, the next drawing call ends the event without an error reaching Execute.
      rep->Abort();
      rep->PrintLn("never");  // ends the event silently
    }
    return true;
  };
  r.Execute();
  // The job is aborted at the print service rather than ended, and both the report and the device
  // leave the printing state.
  EXPECT_TRUE(rec.Service().Aborted());
  EXPECT_FALSE(rec.Service().Ended());
  EXPECT_FALSE(r.Printing());
  EXPECT_FALSE(RPDev().Printing());
}

TEST(PageModel, AnEventsErrorEndsTheJobAndPassesThrough) {
  RecordingDevice rec;
  TPrinterReport r(nullptr);
  r.OnPrint = [](TBaseReport*) { throw std::runtime_error("event failed"); };
  // The event's exception passes out of Execute, but only after the job is closed, so neither the
  // device nor the report is still printing.
  EXPECT_THROW(r.Execute(), std::runtime_error);
  EXPECT_FALSE(RPDev().Printing());
  EXPECT_FALSE(r.Printing());
  // Drawing outside a job is refused.
  try {
    r.PrintLn("x");
    FAIL();
  } catch (const EReportError& e) {
    EXPECT_EQ(e.Message(), "Invalid method call.  Report engine is not printing.");
  }
}

TEST(PageModel, OrientationAndCopiesReachThePrinter) {
  RecordingDevice rec;
  TPrinterReport r(nullptr);
  // Landscape swaps the page axes, so the letter page's width becomes 11 inches.
  r.SetOrientation(poLandScape);
  EXPECT_NEAR(r.PageWidth(), 11, 1e-9);
  r.SetCopies(3);
  r.OnPrint = [](TBaseReport* rep) { rep->PrintLn("x"); };
  r.Execute();
  // A single page setting reaches the service, carrying both the landscape orientation and the
  // copy count.
  ASSERT_EQ(rec.Service().PageSettings().size(), 1u);
  EXPECT_EQ(rec.Service().PageSettings()[0].Orientation, kDmLandscape);
  EXPECT_EQ(rec.Service().PageSettings()[0].Copies, 3);
}

}  // namespace
}  // namespace reports
