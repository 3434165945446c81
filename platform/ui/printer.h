// The printer: the printers the system lists (CUPS, through Qt) plus "Print to PDF", which is
// always there and writes a PDF file. A print job's pages are drawn through the canvas, in
// device pixels of the printer's resolution (fonts: set Size, which follows the resolution),
// with (0, 0) at the top-left corner of the printable area.
//
// The job's pages are kept until EndDoc, which puts out the pages in the page range, in as
// many copies as asked (a printer that makes copies itself gets the pages once), collated
// (1 2 3, 1 2 3) or not (1 1, 2 2, 3 3); each page keeps the orientation and paper in force
// when it was started (BeginDoc, NewPage), so both may change between pages. The job
// settings (printer, copies, collation, duplex, range, resolution) do not change while a
// job runs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/canvas.h"

class QPrinter;

namespace platform {

enum class TPrinterOrientation { poPortrait, poLandscape };
enum class TPrinterDuplex { dxNone, dxLongEdge, dxShortEdge };
// The pages put out: all, or FromPage .. ToPage (1-based). prSelection puts out all the
// pages the program draws, which are then its selection.
enum class TPrintRange { prAllPages, prSelection, prPageNums };

// One printer the system offers.
struct TPrinterQueue {
  std::string Name;
  std::string MakeAndModel;  // empty for a printer without a driver
  std::string Location;
};

class TPrinter {
 public:
  static constexpr const char* kPdfPrinter = "Print to PDF";
  static constexpr int kMaxCopies = 999;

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
  // A file (an OS path) the jobs of a system printer go to, as PDF, in place of the printer;
  // empty: the printer itself. Set before BeginDoc; "Print to PDF" writes its PdfFile().
  void SetOutputFile(const std::string& path);
  const std::string& OutputFile() const;
  void SetOrientation(TPrinterOrientation o);
  TPrinterOrientation Orientation() const;
  std::string Title;

  // False when the job cannot start (no file or one that cannot be written, printer gone,
  // a job running); nothing is then printed.
  bool BeginDoc();
  void NewPage();
  // Puts the pages out; false when the output could not be completed.
  bool EndDoc();
  // Drops the job; a PDF file started for it is removed.
  void Abort();
  bool Printing() const { return printing_; }
  int PageNumber() const { return page_; }

  int PageWidth() const;
  int PageHeight() const;
  int Resolution() const;
  // Valid between BeginDoc and EndDoc.
  TCanvas& Canvas();
  // Measures text as the printer's canvas does (design metrics), at any time.
  TCanvas& MeasureCanvas();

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
  // A paper of its own size, portrait width by length in millimetres; false when the printer
  // refuses it (or a side is not above 0).
  bool SetCustomPaperSize(double widthMM, double lengthMM);
  // Paper and source by name: the first equal to `name` or, without `exact`, containing it
  // (letter case ignored); false when none matches.
  bool SelectPaper(const std::string& name, bool exact);
  bool SelectPaperSource(const std::string& name, bool exact);
  std::string PaperSource() const;
  int Copies() const;
  void SetCopies(int copies);  // 1 .. kMaxCopies
  bool Collate() const;
  void SetCollate(bool collate);
  TPrintRange PrintRange() const { return range_; }
  int FromPage() const { return fromPage_; }
  int ToPage() const { return toPage_; }
  // False (and nothing changes) for pages outside 1 <= from <= to, or while printing.
  bool SetPageRange(TPrintRange range, int from = 0, int to = 0);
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

  // The print dialog (printer, copies, collation, the pages between minPage and maxPage)
  // and the printer-setup dialog (printer, paper, orientation), for this printer, through the
  // dialog service; true when confirmed, and the printer then holds the choice.
  bool PrintDialog(int minPage, int maxPage);
  bool PrinterSetupDialog();

 private:
  // The dialogs' side of the layer hands settings to and from Qt's printer.
  friend void PrinterToQt(const TPrinter& from, QPrinter& to);
  friend void PrinterFromQt(const QPrinter& from, TPrinter& to);
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string printerName_ = kPdfPrinter;
  bool printing_ = false;
  int page_ = 0;
  int copies_ = 1;
  bool collate_ = false;
  TPrintRange range_ = TPrintRange::prAllPages;
  int fromPage_ = 0, toPage_ = 0;
};

// The program's printer: the one the print-setup dialog chooses and printing uses.
TPrinter& Printer();

}  // namespace platform
