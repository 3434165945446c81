// The printer: the printers the system lists (CUPS, through Qt) plus "Print to PDF", which is
// always there and writes a PDF file. A print job's pages are drawn through the canvas, in
// device pixels of the printer's resolution (fonts: set Size, which follows the resolution).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/canvas.h"

namespace platform {

enum class TPrinterOrientation { poPortrait, poLandscape };
enum class TPrinterDuplex { dxNone, dxLongEdge, dxShortEdge };

// One printer the system offers.
struct TPrinterQueue {
  std::string Name;
  std::string MakeAndModel;  // empty for a printer without a driver
  std::string Location;
};

class TPrinter {
 public:
  static constexpr const char* kPdfPrinter = "Print to PDF";

  TPrinter();
  ~TPrinter();
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  // "Print to PDF" first, then the system's printers.
  static std::vector<std::string> Printers();
  const std::string& PrinterName() const { return printerName_; }
  // False for a name that is not in Printers().
  bool SetPrinterName(const std::string& name);
  // The file "Print to PDF" writes (an OS path).
  void SetPdfFile(const std::string& path);
  const std::string& PdfFile() const;
  void SetOrientation(TPrinterOrientation o);
  TPrinterOrientation Orientation() const;
  std::string Title;

  // False when the job cannot start (no file, printer gone); nothing is then printed.
  bool BeginDoc();
  void NewPage();
  // Finishes the job; false when the output could not be completed.
  bool EndDoc();
  void Abort();
  bool Printing() const { return printing_; }
  int PageNumber() const { return page_; }

  int PageWidth() const;
  int PageHeight() const;
  int Resolution() const;
  // Valid between BeginDoc and EndDoc.
  TCanvas& Canvas();

  // ---- the printers and what the selected one offers
  // "Print to PDF" first, then the system's printers, with their drivers.
  static std::vector<TPrinterQueue> Queues();
  // The system's default printer; "Print to PDF" when it has none.
  static std::string DefaultPrinterName();
  // False when the named printer is no longer there.
  static bool Exists(const std::string& name);
  std::vector<std::string> PaperNames() const;    // paper sizes, by name
  std::vector<std::string> PaperSources() const;  // input trays, by name
  std::string PaperName() const;
  bool SetPaperName(const std::string& name);
  bool SetPaperSource(const std::string& name);
  int Copies() const;
  void SetCopies(int copies);
  bool Collate() const;
  void SetCollate(bool collate);
  bool CanDuplex() const;
  TPrinterDuplex Duplex() const;
  void SetDuplex(TPrinterDuplex duplex);
  bool IsColor() const;
  // Device pixels per inch (set before BeginDoc).
  void SetResolution(int dpi);
  // The whole sheet, and the printable part's offset from its top left, in device pixels.
  int PaperWidth() const;
  int PaperHeight() const;
  int PrintableLeft() const;
  int PrintableTop() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string printerName_ = kPdfPrinter;
  bool printing_ = false;
  int page_ = 0;
};

// The program's printer: the one the print-setup dialog chooses and printing uses.
TPrinter& Printer();

}  // namespace platform
