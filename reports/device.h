// The printer device: one object for the whole process (RPDev) that lists the printers,
// keeps the selected printer and its settings, and runs print jobs for every report.
//
// The list has one line per printer, "<device> on <port>". Selecting a printer opens it for
// its settings; a printer that cannot be opened is still selected, without settings, and
// every setting then reads neutral and writes nothing. Setting changes are handed to the
// printer at the next page. Changing the printer or the job's settings while a job runs,
// and ending or paging a job that is not running, raise EReportError.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/stringlist.h"
#include "reports/print_service.h"

namespace reports {

inline constexpr int kDeviceNotSelected = -2;
inline constexpr int kDefaultDevice = -1;
inline constexpr std::size_t kTitleMax = 31;

enum TDeviceState { dsNone = 0, dsInformation = 1, dsPrinting = 2 };

class TRPDevice {
 public:
  explicit TRPDevice(std::unique_ptr<TRPPrintService> service);
  ~TRPDevice();
  TRPDevice(const TRPDevice&) = delete;
  TRPDevice& operator=(const TRPDevice&) = delete;

  const platform::TStringList& Printers();
  int PrinterCount();
  // The selected printer's index; selects the default printer first when none is selected.
  int DeviceIndex();
  void SetDeviceIndex(int index);
  bool SelectPrinter(const std::string& name, bool exact);
  bool PrinterSetupDialog();

  const std::string& Device() const { return item_.Device; }
  const std::string& Driver() const { return item_.Driver; }
  const std::string& Port() const { return item_.Port; }

  // The selected printer's settings; none when no printer is installed or it could not be opened.
  const TRPDevMode* DevMode();
  std::string Title;
  const std::string& OutputFile() const { return outputFile_; }
  void SetOutputFile(const std::string& file);

  void BeginDoc();
  void NewPage(bool start);
  void EndDoc();
  void Abort();
  bool Printing() const { return printing_; }
  bool Aborted() const { return aborted_; }
  bool PageStarted() const { return pageStarted_; }
  TDeviceState State() const { return state_; }

  // The job's canvas: "Error!  Canvas not yet active." outside a job.
  platform::TCanvas& Canvas();

  const platform::TStringList& Bins();
  bool SelectBin(const std::string& name, bool exact);
  // The paper source by its code (a code of Bins(), as report files keep it); a code the
  // printer does not offer changes nothing.
  void SetDefaultSource(int code);
  int DefaultSource();
  const platform::TStringList& Papers();
  bool SelectPaper(const std::string& name, bool exact);
  // The paper by its code (a code of Papers(), as the settings and report files keep it);
  // 0 changes nothing.
  void SetPaperSize(int code);
  int PaperSize();
  // A paper of its own size, in tenths of a millimetre (as report files keep it), in place of
  // the paper code; a width or length of 0 or less changes nothing. Choosing a paper by name
  // or code gives the custom size up.
  void SetCustomPaperSize(int width, int length);
  // 0 portrait, 1 landscape; writing 2 (default) changes nothing.
  int Orientation();
  void SetOrientation(int orientation);
  int MaxCopies();
  int Copies();
  void SetCopies(int copies);
  bool CanDuplex();
  int Duplex();  // 0 simplex, 1 long edge, 2 short edge
  void SetDuplex(int duplex);
  bool CanCollate();
  bool Collate();
  void SetCollate(bool collate);
  bool IsMonochrome();
  // Pixels per inch the job is drawn at (0: the printer's own); refused while printing.
  void SetResolution(int dpi);

  // Page geometry with the current settings.
  TRPPageInfo PageInfo();
  int PageWidth() { return PageInfo().PrintableWidth; }
  int PageHeight() { return PageInfo().PrintableHeight; }

  TRPPrintService& Service() { return *service_; }

 private:
  void BuildPrinters();
  void SelectIndex(int index);
  void ClosePrinter();
  void CheckNotPrinting() const;
  void CheckPrinting() const;
  bool ChangeSetting(int TRPDevMode::*field, int value, unsigned mask);
  static int IndexOfNamed(const platform::TStringList& list, const std::string& name, bool exact);
  bool SelectNamed(const platform::TStringList& list, const std::string& name, bool exact,
                   int TRPDevMode::*field, unsigned mask);
  bool DropCustomPaperSize();
  std::string InvalidPrinterText() const;

  std::unique_ptr<TRPPrintService> service_;
  std::vector<TRPPrinterInfo> items_;
  platform::TStringList printers_;
  bool printersBuilt_ = false;
  int deviceIndex_ = kDeviceNotSelected;
  TRPPrinterInfo item_;
  std::optional<TRPDevMode> devMode_;
  bool devModeChanged_ = false;
  bool keepDevMode_ = false;
  std::optional<platform::TStringList> bins_, papers_;
  std::vector<int> binCodes_, paperCodes_;
  std::string outputFile_;
  TDeviceState state_ = dsNone;
  bool printing_ = false, aborted_ = false, pageStarted_ = false;
  bool firstPageOpen_ = false;
};

// The shared device, made on first use with the installed print service.
TRPDevice& RPDev();
// Whether the shared device runs a job; asks without making the device.
bool RPDevPrinting();
// The service the shared device is made with (the program installs the window layer's;
// without one the device has no printers). Dropping the shared device lets the next RPDev()
// make a new one (tests).
void SetPrintServiceFactory(std::function<std::unique_ptr<TRPPrintService>()> factory);
void ResetRPDev();

}  // namespace reports
