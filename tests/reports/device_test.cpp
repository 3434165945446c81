// The shared printer device over the recording print service.
#include <gtest/gtest.h>

#include "reports/device.h"
#include "reports/report_error.h"
#include "tests/reports/report_test_support.h"

namespace reports {
namespace {

using testing::RecordingDevice;

// The PDF entry comes first, and two of the other entries are one device on different ports. The
// list therefore has four lines, one per printer and port.
TRecordingPrinterSetup ThreePrinters() {
  TRecordingPrinterSetup s;
  s.Printer = {"Print to PDF", "PDF", "FILE:"};
  s.Others = {{"office", "Laser 3000", "ipp://localhost/office"}, {"office", "Laser 3000", "usb://laser"},
              {"cards", "Generic", "socket://cards"}};
  return s;
}

// Passes only when f throws EReportError with exactly this message. Any other exception type
// escapes and fails the test.
void ExpectError(const std::function<void()>& f, const std::string& message) {
  try {
    f();
    ADD_FAILURE() << "no error, expected: " << message;
  } catch (const EReportError& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

// Each line reads "device on port", in the order Printer first, then Others.
TEST(Device, ListsOneLinePerPrinterAndPort) {
  RecordingDevice rec(ThreePrinters());
  const auto& list = RPDev().Printers();
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list[0], "Print to PDF on FILE:");
  EXPECT_EQ(list[1], "office on ipp://localhost/office");
  EXPECT_EQ(list[2], "office on usb://laser");
}

// A default found in the list is selected by its index, 3 here for the fourth line. A default not
// in the list falls back to index 0.
TEST(Device, TheDefaultPrinterIsSelectedFirstAndAMissingOneGivesTheFirst) {
  TRecordingPrinterSetup s = ThreePrinters();
  s.Default = {"cards", "Generic", "socket://cards"};
  {
    RecordingDevice rec(s);
    EXPECT_EQ(RPDev().DeviceIndex(), 3);
    EXPECT_EQ(RPDev().Device(), "cards");
  }
  s.Default = {"gone", "Generic", "socket://gone"};
  RecordingDevice rec(s);
  EXPECT_EQ(RPDev().DeviceIndex(), 0);
  EXPECT_EQ(RPDev().Device(), "Print to PDF");
}

// With the second argument true, a text containing " on " must equal a whole line; without " on ",
// it must equal a device name, and the first match wins, so "offi" fails. With false, case is
// ignored and the text may appear anywhere in a line. A failed search keeps the current index.
TEST(Device, SelectPrinterMatchesExactlyOrByContainedText) {
  RecordingDevice rec(ThreePrinters());
  TRPDevice& d = RPDev();
  EXPECT_TRUE(d.SelectPrinter("office on usb://laser", true));  // with " on ": the whole line
  EXPECT_EQ(d.DeviceIndex(), 2);
  EXPECT_TRUE(d.SelectPrinter("office", true));  // without: the device name, first match
  EXPECT_EQ(d.DeviceIndex(), 1);
  EXPECT_FALSE(d.SelectPrinter("offi", true));
  EXPECT_TRUE(d.SelectPrinter("CARDS", false));
  EXPECT_EQ(d.Device(), "cards");
  EXPECT_TRUE(d.SelectPrinter("usb:", false));
  EXPECT_EQ(d.DeviceIndex(), 2);
  EXPECT_FALSE(d.SelectPrinter("nowhere", false));
  EXPECT_EQ(d.DeviceIndex(), 2);
}

// With MaxCopies 5 only 1 to 4 copies are taken. Orientation 2 is ignored, and duplex 2 is stored
// as kDmDuplexShortEdge. Collate stays off for a printer without it, and "Tabloid" is not among
// the papers offered.
TEST(Device, SettingsWriteOnlyWhatThePrinterTakes) {
  TRecordingPrinterSetup s = ThreePrinters();
  s.MaxCopies = 5;
  s.Collate = false;
  RecordingDevice rec(s);
  TRPDevice& d = RPDev();
  d.SetCopies(4);
  EXPECT_EQ(d.Copies(), 4);
  d.SetCopies(5);  // MaxCopies or more is not taken
  d.SetCopies(0);
  EXPECT_EQ(d.Copies(), 4);
  // The copies flag stays set in DevMode()->Fields once a copy count has been accepted.
  EXPECT_EQ(d.DevMode()->Fields & dmCopies, unsigned(dmCopies));

  d.SetOrientation(1);
  EXPECT_EQ(d.Orientation(), 1);
  d.SetOrientation(2);  // default: nothing changes
  EXPECT_EQ(d.Orientation(), 1);

  d.SetDuplex(2);
  EXPECT_EQ(d.Duplex(), 2);
  EXPECT_EQ(d.DevMode()->Duplex, kDmDuplexShortEdge);
  d.SetCollate(true);  // this printer cannot collate
  EXPECT_FALSE(d.Collate());

  // A bin or paper call returns true only when it changes the selection: "Manual" after "MAN"
  // returns false, while "A4" sets PaperSize 9.
  EXPECT_TRUE(d.SelectBin("MAN", false));
  EXPECT_EQ(d.DevMode()->DefaultSource, 4);
  EXPECT_FALSE(d.SelectBin("Manual", true));  // already selected: nothing changed
  EXPECT_TRUE(d.SelectPaper("A4", true));
  EXPECT_EQ(d.DevMode()->PaperSize, 9);
  EXPECT_FALSE(d.SelectPaper("Tabloid", false));
}

// An unreachable printer is still selected, but it has no DevMode. MaxCopies reads 1, orientation
// stays 0 and there are no bins. BeginDoc throws with the line and the driver name.
TEST(Device, APrinterThatCannotBeOpenedIsSelectedWithNeutralSettings) {
  TRecordingPrinterSetup s = ThreePrinters();
  s.Reachable = false;
  RecordingDevice rec(s);
  TRPDevice& d = RPDev();
  EXPECT_EQ(d.DeviceIndex(), 0);
  EXPECT_EQ(d.DevMode(), nullptr);
  EXPECT_EQ(d.MaxCopies(), 1);
  d.SetOrientation(1);
  EXPECT_EQ(d.Orientation(), 0);
  EXPECT_EQ(d.Bins().Count(), 0);
  ExpectError([&] { d.BeginDoc(); }, "Invalid Printer - Print to PDF on FILE: (PDF)");
  EXPECT_FALSE(d.Printing());
}

// Job calls are refused outside a job, and setup calls inside one. The job title is cut to its
// first 31 characters. The three NewPage calls leave two recorded pages, because the page made
// with false produces nothing.
TEST(Device, JobStateIsChecked) {
  RecordingDevice rec(ThreePrinters());
  TRPDevice& d = RPDev();
  ExpectError([&] { d.EndDoc(); }, "Invalid method call.  Device is not printing.");
  ExpectError([&] { d.NewPage(true); }, "Invalid method call.  Device is not printing.");
  ExpectError([&] { d.Canvas(); }, "Error!  Canvas not yet active.");
  d.Title = "A title longer than thirty-one characters";
  d.BeginDoc();
  EXPECT_EQ(rec.Service().JobTitle(), "A title longer than thirty-one ");
  ExpectError([&] { d.BeginDoc(); }, "Invalid method call.  Device already printing.");
  ExpectError([&] { d.SetDeviceIndex(1); }, "Invalid method call.  Device already printing.");
  ExpectError([&] { d.SetOutputFile("x.pdf"); }, "Invalid method call.  Device already printing.");
  d.NewPage(true);
  d.NewPage(false);  // a page that produces nothing
  d.NewPage(true);
  d.EndDoc();
  EXPECT_EQ(rec.Pages().size(), 2u);
  EXPECT_TRUE(rec.Service().Ended());
  d.BeginDoc();
  d.Abort();
  EXPECT_TRUE(rec.Service().Aborted());
  EXPECT_FALSE(d.Printing());
}

// With no printers the device still answers: a count of 0, one copy and no DevMode.
TEST(Device, WithoutPrinters) {
  testing::NoPrinters none;
  TRPDevice& d = RPDev();
  EXPECT_EQ(d.Printers().Count(), 0);
  EXPECT_EQ(d.MaxCopies(), 1);
  EXPECT_EQ(d.DevMode(), nullptr);
}

// The shade is a percentage of the colour laid over white. Black at 25 gives 255 - 0.25 x 255 =
// 191.25, written as 191. Shades over 100 leave the colour unchanged.
TEST(ShadeToColor, LightensTowardsWhite) {
  EXPECT_EQ(ShadeToColor(platform::clBlack, 100), platform::clBlack);
  EXPECT_EQ(ShadeToColor(platform::clBlack, 0), platform::clWhite);
  EXPECT_EQ(ShadeToColor(platform::clBlack, 25), platform::RGB(191, 191, 191));
  EXPECT_EQ(ShadeToColor(platform::RGB(100, 0, 200), 150), platform::RGB(100, 0, 200));
}

// SetVersion has no effect, so the version read back is the one set by the constructor.
TEST(RPComponent, VersionStaysWhatTheConstructorSet) {
  TRPComponent c(nullptr);
  c.SetVersion("9.9");
  EXPECT_EQ(c.Version(), "3.00A (D2)");
}

}  // namespace
}  // namespace reports
