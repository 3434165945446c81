// What the report engine's printer device needs of the system's printing: the printer
// list, the settings record of the selected printer (the "device mode": orientation,
// paper, copies, paper source, duplex, collation), what the printer offers, the page
// geometry those settings give, and the print job with its canvas.
//
// The program uses the window layer's printer (CUPS queues plus "Print to PDF",
// reports/platform_print_service.h); tests and the report-file fuzzer may use the
// recording service (reports/recording_print_service.h).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/canvas.h"

namespace reports {

struct TRPPrinterInfo {
  std::string Device;  // the printer's name
  std::string Driver;  // its driver (make and model), or a generic name
  std::string Port;    // where its output goes
};

// Field mask bits of the device mode, set when a field was changed by the program.
enum TRPDevModeField : unsigned {
  dmOrientation = 0x1,
  dmPaperSize = 0x2,
  dmPaperLength = 0x4,
  dmPaperWidth = 0x8,
  dmCopies = 0x100,
  dmDefaultSource = 0x200,
  dmDuplex = 0x1000,
  dmCollate = 0x8000,
};

inline constexpr int kDmPortrait = 1;
inline constexpr int kDmLandscape = 2;
inline constexpr int kDmSimplex = 1;
inline constexpr int kDmDuplexLongEdge = 2;   // "vertical"
inline constexpr int kDmDuplexShortEdge = 3;  // "horizontal"

struct TRPDevMode {
  unsigned Fields = 0;
  int Orientation = kDmPortrait;
  int PaperSize = 0;  // a paper code of Papers()
  // A paper of its own size, in tenths of a millimetre, in place of PaperSize when both are
  // above 0.
  int PaperWidth = 0, PaperLength = 0;
  int Copies = 1;
  int DefaultSource = 0;  // a bin code of Bins()
  int Duplex = kDmSimplex;
  bool Collate = false;
  int Resolution = 0;  // device pixels per inch; 0: the printer's own
  friend bool operator==(const TRPDevMode&, const TRPDevMode&) = default;
};

// The page the settings give, in device pixels.
struct TRPPageInfo {
  int XDPI = 96, YDPI = 96;
  int PhysicalWidth = 0, PhysicalHeight = 0;  // the whole sheet
  int OffsetX = 0, OffsetY = 0;               // unprintable left and top
  int PrintableWidth = 0, PrintableHeight = 0;
};

using TRPNamedCodes = std::vector<std::pair<std::string, int>>;

class TRPPrintService {
 public:
  virtual ~TRPPrintService() = default;

  virtual std::vector<TRPPrinterInfo> ListPrinters() = 0;
  // The system's default printer, as one of the list's entries (empty device when none).
  virtual TRPPrinterInfo DefaultPrinter() = 0;

  // Opens a printer for its settings; false when it is gone (no settings then).
  virtual bool OpenPrinter(const TRPPrinterInfo& printer, TRPDevMode& settings) = 0;
  virtual TRPNamedCodes Bins() = 0;
  virtual TRPNamedCodes Papers() = 0;
  virtual int MaxCopies() = 0;
  virtual bool CanDuplex() = 0;
  virtual bool CanCollate() = 0;
  virtual bool IsMonochrome() = 0;
  virtual TRPPageInfo PageInfo(const TRPDevMode& settings) = 0;
  // The print-setup dialog; true when confirmed, `printer` and `settings` then hold the choice.
  virtual bool SetupDialog(TRPPrinterInfo& printer, TRPDevMode& settings) = 0;

  // The job. `outputFile` empty = the printer itself. False when the job cannot start.
  virtual bool BeginDoc(const std::string& title, const std::string& outputFile,
                        const TRPDevMode& settings) = 0;
  // Starts the next page with the settings (which may have changed since the last page).
  virtual void NewPage(const TRPDevMode& settings) = 0;
  virtual bool EndDoc() = 0;
  virtual void AbortDoc() = 0;
  // The job's canvas; valid between BeginDoc and EndDoc.
  virtual platform::TCanvas& Canvas() = 0;
  // A canvas that measures text as the printer would, outside a job (report files).
  virtual platform::TCanvas& MeasureCanvas() = 0;
};

}  // namespace reports
