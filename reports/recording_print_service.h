// A print service without a system printer: its one printer's pages are drawn on a
// recording canvas (platform/ui/recording_canvas.h), each page kept as its list of calls.
// The page geometry, resolution and offered settings are given by the caller. Text is
// measured in proportion to the font's height (every character half an em wide; the cell
// 1.15 em high, 0.9 em above the baseline), so layouts scale with size and resolution as
// with a real font. Used by the tests of the page model and by the report-file fuzzer.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/recording_canvas.h"
#include "reports/print_service.h"

namespace reports {

struct TRecordingPrinterSetup {
  TRPPrinterInfo Printer{"Recorder", "Recording", "MEMORY:"};
  std::vector<TRPPrinterInfo> Others;  // listed after the first
  TRPPrinterInfo Default;              // the system's default; empty: the first
  int DPI = 300;
  double PaperWidth = 8.5, PaperHeight = 11.0;  // inches, portrait
  double MarginX = 0.25, MarginY = 0.25;       // unprintable offsets, inches
  TRPNamedCodes Bins{{"Upper", 1}, {"Manual", 4}};
  TRPNamedCodes Papers{{"Letter", 1}, {"A4", 9}};
  int MaxCopies = 99;
  bool Duplex = true;
  bool Collate = true;
  bool Monochrome = false;
  bool Reachable = true;  // false: opening and printing fail as for a printer that went away
};

class TProportionalRecordingCanvas : public platform::TRecordingCanvas {
 public:
  platform::TSize TextExtent(std::string_view text) override;
  platform::TTextMetric GetTextMetrics() override;
};

class TRecordingPrintService : public TRPPrintService {
 public:
  explicit TRecordingPrintService(TRecordingPrinterSetup setup = {}) : setup_(std::move(setup)) {}

  std::vector<TRPPrinterInfo> ListPrinters() override;
  TRPPrinterInfo DefaultPrinter() override {
    return setup_.Default.Device.empty() ? setup_.Printer : setup_.Default;
  }
  bool OpenPrinter(const TRPPrinterInfo& printer, TRPDevMode& settings) override;
  TRPNamedCodes Bins() override { return setup_.Bins; }
  TRPNamedCodes Papers() override { return setup_.Papers; }
  int MaxCopies() override { return setup_.MaxCopies; }
  bool CanDuplex() override { return setup_.Duplex; }
  bool CanCollate() override { return setup_.Collate; }
  bool IsMonochrome() override { return setup_.Monochrome; }
  TRPPageInfo PageInfo(const TRPDevMode& settings) override;
  bool SetupDialog(TRPPrinterInfo&, TRPDevMode&) override { return false; }

  bool BeginDoc(const std::string& title, const std::string& outputFile,
                const TRPDevMode& settings) override;
  void NewPage(const TRPDevMode& settings) override;
  bool EndDoc() override;
  void AbortDoc() override;
  platform::TCanvas& Canvas() override { return canvas_; }
  platform::TCanvas& MeasureCanvas() override { return measure_; }

  // Pages of the last job, each the canvas calls drawn on it.
  const std::vector<std::vector<std::string>>& Pages() const { return pages_; }
  const std::vector<TRPDevMode>& PageSettings() const { return pageSettings_; }
  const std::string& JobTitle() const { return title_; }
  const std::string& JobOutputFile() const { return outputFile_; }
  bool Ended() const { return ended_; }
  bool Aborted() const { return aborted_; }
  TRecordingPrinterSetup& Setup() { return setup_; }

 private:
  void ClosePage();

  TRecordingPrinterSetup setup_;
  TProportionalRecordingCanvas canvas_;
  TProportionalRecordingCanvas measure_;
  std::vector<std::vector<std::string>> pages_;
  std::vector<TRPDevMode> pageSettings_;
  std::string title_, outputFile_;
  bool inJob_ = false, ended_ = false, aborted_ = false;
};

}  // namespace reports
