// The report system's option groups: units and their factors, limits, and what each group
// copies into the report of a run.
#include <gtest/gtest.h>

#include "reports/report_filer.h"
#include "reports/system_options.h"
#include "tests/reports/report_test_support.h"

namespace reports {
namespace {

using namespace reports::testing;

// The first table holds each fixed unit's factor in units per inch: 1 for inches, 25.4 for
// millimetres, 2.54 for centimetres and 72 for points. Switching to unUser after points leaves the
// factor at 72.
TEST(SystemOptions, UnitsAndTheirFactors) {
  struct Case {
    TPrintUnits units;
    double factor;
  } byUnits[] = {{unInch, 1}, {unMM, 25.4}, {unCM, 2.54}, {unPoint, 72}};
  TSystemPrinter p;
  for (const Case& c : byUnits) {
    p.SetUnits(c.units);
    EXPECT_DOUBLE_EQ(p.UnitsFactor(), c.factor) << c.units;
  }
  p.SetUnits(unUser);
  EXPECT_DOUBLE_EQ(p.UnitsFactor(), 72) << "unUser keeps the factor";
  // The reverse mapping: a factor that matches a fixed unit (25.4, 72) selects that unit, and any
  // other positive factor selects unUser. Zero or a negative factor is refused, so unUser and the
  // previous 10 stay.
  struct FactorCase {
    double factor;
    TPrintUnits units;
    double kept;
  } byFactor[] = {{25.4, unMM, 25.4}, {10, unUser, 10}, {0, unUser, 10}, {-3, unUser, 10}, {72, unPoint, 72}};
  for (const FactorCase& c : byFactor) {
    p.SetUnitsFactor(c.factor);
    EXPECT_EQ(p.Units(), c.units) << c.factor;
    EXPECT_DOUBLE_EQ(p.UnitsFactor(), c.kept) << c.factor;
  }
  // Tab shade is held to 0..100 and zoom to 10..200, and out-of-range values go to the nearer end:
  // 5 and -2 both give a zoom of 10.
  p.SetTabShade(150);
  EXPECT_EQ(p.TabShade(), 100);
  p.SetTabShade(-5);
  EXPECT_EQ(p.TabShade(), 0);
  TSystemPreview v;
  for (auto [asked, got] : {std::pair{5.0, 10.0}, {250.0, 200.0}, {-2.0, 10.0}, {75.0, 75.0}}) {
    v.SetZoomFactor(asked);
    EXPECT_DOUBLE_EQ(v.ZoomFactor(), got) << asked;
  }
}

// InitPrinter copies units, margins, page range, status and shade into the filer, and cuts the
// title to 31 characters. Collate and duplex go to the print device RPDev rather than to the
// filer.
TEST(SystemOptions, CopiedIntoTheReportOfARun) {
  RecordingDevice rec;
  TSystemPrinter p;
  p.SetUnits(unMM);
  p.MarginLeft = 25.4;
  p.MarginTop = 12.7;
  p.FirstPage = 2;
  p.LastPage = 5;
  p.Title = "A title longer than thirty-one characters";
  p.StatusFormat = "Page %p";
  platform::TStringList lines;
  lines.Add("one");
  p.SetStatusText(lines);
  lines.Add("two");  // the group keeps its own copy
  p.SetTabShade(30);
  p.Collate = true;
  p.Duplex = 1;
  TReportFiler f(nullptr);
  p.InitPrinter(f);
  EXPECT_EQ(f.Units(), unMM);
  EXPECT_DOUBLE_EQ(f.MarginLeft(), 25.4);
  EXPECT_DOUBLE_EQ(f.MarginTop(), 12.7);
  EXPECT_EQ(f.FirstPage, 2);
  EXPECT_EQ(f.LastPage, 5);
  EXPECT_EQ(f.Title(), "A title longer than thirty-one ");
  EXPECT_EQ(f.StatusFormat, "Page %p");
  EXPECT_EQ(f.StatusText.Count(), 1);
  EXPECT_EQ(f.TabShade(), 30);
  EXPECT_TRUE(RPDev().Collate());
  EXPECT_EQ(RPDev().Duplex(), 1);

  TSystemFiler s;
  zip::TAbMemoryStream memory;
  s.Stream = &memory;
  s.FileName = "kept.rpt";
  // A set Stream is handed on with smUser and positioning placement, and the status format is
  // replaced. Setting smTempFile afterwards passes that mode on, while the file name is still
  // copied.
  s.InitFiler(f);
  EXPECT_EQ(f.StreamMode, smUser) << "memory is handed on as the system's stream";
  EXPECT_EQ(f.Stream, &memory);
  EXPECT_EQ(f.PlacementMethod, amPositioning);
  EXPECT_EQ(f.StatusFormat, "Generating page %p");
  s.StreamMode = smTempFile;
  s.InitFiler(f);
  EXPECT_EQ(f.StreamMode, smTempFile);
  EXPECT_EQ(f.FileName, "kept.rpt");
}

}  // namespace
}  // namespace reports
