// The report system's option groups and what each copies into a report of a run.
#include "reports/system_options.h"

#include <algorithm>

#include "reports/device.h"
#include "reports/file_printer.h"

namespace reports {

namespace {
// SetZoomFactor pulls any zoom outside 10 ... 200 to the nearer bound, so 250 becomes 200 and 5
// becomes 10.
constexpr double kMinZoom = 10, kMaxZoom = 200;
constexpr int kMaxTabShade = 100;
}  // namespace

// ---- printer

void TSystemPrinter::SetTabShade(int shade) { tabShade_ = std::clamp(shade, 0, kMaxTabShade); }

// Picking a named unit also sets its factor. unUser keeps whatever factor was set before, so a
// user factor changes only through SetUnitsFactor.
void TSystemPrinter::SetUnits(TPrintUnits units) {
  units_ = units;
  switch (units) {
    case unInch: unitsFactor_ = kFactorInch; break;
    case unMM: unitsFactor_ = kFactorMM; break;
    case unCM: unitsFactor_ = kFactorCM; break;
    case unPoint: unitsFactor_ = kFactorPoint; break;
    case unUser: break;
  }
}

void TSystemPrinter::SetUnitsFactor(double factor) {
  // Zero, negative and NaN factors are dropped, because NaN fails the comparison too.
  if (!(factor > 0)) return;
  unitsFactor_ = factor;
  // A factor equal to a named unit's constant switches the units back to that unit, so
  // SetUnitsFactor(kFactorMM) makes Units() answer unMM.
  if (factor == kFactorInch) units_ = unInch;
  else if (factor == kFactorMM) units_ = unMM;
  else if (factor == kFactorCM) units_ = unCM;
  else if (factor == kFactorPoint) units_ = unPoint;
  else units_ = unUser;
}

void TSystemPrinter::InitPrinter(TBaseReport& report) const {
  report.SetCopies(Copies);
  report.FirstPage = FirstPage;
  report.LastPage = LastPage;
  report.SetLineHeightMethod(LineHeightMethod);
  report.SetLinesPerInch(LinesPerInch);
  // Margins are in the report's units: the units go first.
  report.SetUnits(units_);
  // For a named unit only the units are passed on. A user unit also needs its factor.
  if (units_ == unUser) report.SetUnitsFactor(unitsFactor_);
  report.SetMarginLeft(MarginLeft);
  report.SetMarginRight(MarginRight);
  report.SetMarginTop(MarginTop);
  report.SetMarginBottom(MarginBottom);
  report.SetOrientation(Orientation);
  report.SetScaleX(ScaleX);
  report.SetScaleY(ScaleY);
  report.StatusFormat = StatusFormat;
  report.StatusText.Assign(statusText_.Items());
  report.SetTabShade(tabShade_);
  report.SetTextBKMode(TextBKMode);
  // The title is cut to kTitleMax characters before it reaches the report.
  report.SetTitle(Title.substr(0, kTitleMax));
  // Collate and duplex are handed to the device only when at least one printer is installed.
  if (RPDev().PrinterCount() > 0) {
    RPDev().SetCollate(Collate);
    RPDev().SetDuplex(Duplex);
  }
}

// ---- preview

void TSystemPreview::SetMonochrome(bool on) {
  // Monochrome and shadows exclude each other. Turning monochrome on while the shadow depth is
  // above 0 raises a report error.
  if (on && shadowDepth_ > 0)
    RaiseReportError("Monochrome not allowed while shadows are in effect.\r\nChange ShadowDepth to 0 first");
  monochrome_ = on;
}

void TSystemPreview::SetShadowDepth(int depth) {
  if (depth > 0 && monochrome_)
    RaiseReportError("Shadows not allowed while monochrome in effect.\r\nChange Monochrome to false first");
  // A negative depth is stored as 0. A depth of 0 is accepted even with monochrome on.
  shadowDepth_ = std::max(0, depth);
}

void TSystemPreview::SetZoomFactor(double z) { zoomFactor_ = std::clamp(z, kMinZoom, kMaxZoom); }

void TSystemPreview::InitPreview(TFilePreview& preview) const {
  preview.GridHoriz = GridHoriz;
  preview.GridVert = GridVert;
  preview.GridPen = GridPen;
  preview.MarginMethod = MarginMethod;
  preview.MarginPercent = MarginPercent;
  preview.PagesWide = PagesWide;
  preview.PagesHigh = PagesHigh;
  preview.PageInc = PageInc;
  preview.RulerType = RulerType;
  preview.ZoomInc = ZoomInc;
  // The two exclude each other: clear the one in the way first.
  preview.SetShadowDepth(0);
  preview.SetMonochrome(monochrome_);
  preview.SetShadowDepth(shadowDepth_);
  preview.SetZoomFactor(zoomFactor_);
}

// ---- filer

void TSystemFiler::InitFiler(TReportFiler& filer) const {
  filer.SkipCodes = IgnoreCodes;
  filer.PlacementMethod = PlacementMethod;
  filer.FileName = FileName;
  filer.StatusFormat = StatusFormat;
  filer.StatusText.Assign(statusText_.Items());
  filer.StreamMode = StreamMode == smMemory ? smUser : StreamMode;
  filer.Stream = Stream;
}

// The player only needs to know where the file is. It gets the name, the stream mode and the
// stream, with smMemory mapped to smUser as for the filer.
void TSystemFiler::InitFiler(TFilePrinter& player) const {
  player.FileName = FileName;
  player.StreamMode = StreamMode == smMemory ? smUser : StreamMode;
  player.Stream = Stream;
}

}  // namespace reports
