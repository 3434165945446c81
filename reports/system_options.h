// The option groups of the report system: what it hands to the report that runs (printer
// settings and page geometry), to the preview (zoom, margins, grid, rulers) and to the
// report filer (placement, file and stream). Each group keeps its values between runs and
// copies them into the report object of one run.
#pragma once

#include <string>

#include "platform/ui/canvas.h"
#include "platform/ui/stringlist.h"
#include "reports/base_report.h"
#include "reports/file_preview.h"
#include "reports/report_filer.h"

namespace reports {

class TFilePrinter;

enum TReportDest { rdPreview, rdPrinter, rdFile };

// What the setup dialog lets the user change (a set of flags).
enum TSystemSetup : unsigned {
  ssAllowSetup = 1u << 0,
  ssAllowCopies = 1u << 1,
  ssAllowCollate = 1u << 2,
  ssAllowDuplex = 1u << 3,
  ssAllowDestPreview = 1u << 4,
  ssAllowDestPrinter = 1u << 5,
  ssAllowDestFile = 1u << 6,
  ssAllowPrinterSetup = 1u << 7,
  ssAllowPreviewSetup = 1u << 8,
};
using TSystemSetups = unsigned;
inline constexpr TSystemSetups kAllSystemSetups = (1u << 9) - 1;

enum TSystemOption : unsigned {
  soUseFiler = 1u << 0,
  soWaitForOK = 1u << 1,
  soShowStatus = 1u << 2,
  soAllowPrintFromPreview = 1u << 3,
  soPreviewModal = 1u << 4,
  soNoGenerate = 1u << 5,
};
using TSystemOptions = unsigned;

enum TWindowState { wsNormal, wsMinimized, wsMaximized };

class TSystemPrinter {
 public:
  int Copies = 1;
  int FirstPage = 1, LastPage = 9999;
  TLineHeightMethod LineHeightMethod = lhmFont;
  int LinesPerInch = 6;
  double MarginLeft = 0, MarginRight = 0, MarginTop = 0, MarginBottom = 0;
  TOrientation Orientation = poPortrait;
  double ScaleX = 100, ScaleY = 100;
  std::string StatusFormat = "Printing page %p";
  std::string Title = "Untitled Report";
  TBKMode TextBKMode = bkTransparent;
  // The setup dialog's choices, handed to the printer when one is installed.
  bool Collate = false;
  int Duplex = 0;

  const platform::TStringList& StatusText() const { return statusText_; }
  void SetStatusText(const platform::TStringList& lines) { statusText_.Assign(lines.Items()); }
  int TabShade() const { return tabShade_; }
  void SetTabShade(int shade);
  TPrintUnits Units() const { return units_; }
  void SetUnits(TPrintUnits units);
  double UnitsFactor() const { return unitsFactor_; }
  void SetUnitsFactor(double factor);

  void InitPrinter(TBaseReport& report) const;

 private:
  platform::TStringList statusText_;
  int tabShade_ = 0;
  TPrintUnits units_ = unInch;
  double unitsFactor_ = kFactorInch;
};

class TSystemPreview {
 public:
  int FormWidth = 615, FormHeight = 450;
  TWindowState FormState = wsNormal;
  double GridHoriz = 0, GridVert = 0;
  platform::TPen GridPen;
  TMarginMethod MarginMethod = mmFixed;
  double MarginPercent = 0;
  int PagesWide = 1, PagesHigh = 1, PageInc = 1;
  TRulerType RulerType = rtNone;
  int ZoomInc = 10;

  bool Monochrome() const { return monochrome_; }
  void SetMonochrome(bool on);
  int ShadowDepth() const { return shadowDepth_; }
  void SetShadowDepth(int depth);
  double ZoomFactor() const { return zoomFactor_; }
  // Limited to 10 ... 200 (the preview's fit values are not kept here).
  void SetZoomFactor(double z);

  void InitPreview(TFilePreview& preview) const;

 private:
  bool monochrome_ = false;
  int shadowDepth_ = 0;
  double zoomFactor_ = 100;
};

class TSystemFiler {
 public:
  TPlacementMethod PlacementMethod = amPositioning;
  std::string FileName;
  std::string StatusFormat = "Generating page %p";
  TStreamMode StreamMode = smMemory;
  // The stream the report file goes into and is read from (the report system's memory
  // stream during a run with smMemory; the caller's with smUser).
  zip::TStream* Stream = nullptr;
  // Text with formatting codes is recorded as plain text (not offered in the layout).
  bool IgnoreCodes = false;

  const platform::TStringList& StatusText() const { return statusText_; }
  void SetStatusText(const platform::TStringList& lines) { statusText_.Assign(lines.Items()); }

  // smMemory is handed on as smUser with Stream, so the filer writes into the stream that
  // the preview or the player then reads.
  void InitFiler(TReportFiler& filer) const;
  void InitFiler(TFilePrinter& player) const;

 private:
  platform::TStringList statusText_;
};

}  // namespace reports
