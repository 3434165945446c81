// The report engine's print service over the window layer's printer.
#include "reports/platform_print_service.h"

#include <algorithm>
#include <optional>

#include "platform/base/dialogs.h"
#include "platform/ui/forms.h"
#include "platform/ui/printer.h"
#include "reports/device.h"
#include "reports/report_error.h"

namespace reports {

namespace {

// Papers missing from kPaperCodes get 256 plus their index in the printer's paper list; for
// example, the third name is 258.
constexpr int kFirstOwnPaperCode = 256;
// Reported for every queue except the PDF device, which reports 1.
constexpr int kQueueMaxCopies = 999;
// Custom sizes in TRPDevMode are tenths of a millimetre; 2100 becomes 210 mm.
constexpr double kTenthsPerMM = 10;
constexpr const char* kPdfPaper = "Letter";
constexpr const char* kPdfSaveTitle = "Save the printout as PDF";
constexpr const char* kPdfFilter = "PDF files|*.pdf";
constexpr const char* kPdfExtension = "pdf";
constexpr const char* kPdfDefaultName = "printout";

struct PaperCode {
  const char* name;
  int code;
};
// Several names share a code. CodeOfPaper takes the first name that matches; NameOfPaper takes the
// first name for the code that the printer lists.
constexpr PaperCode kPaperCodes[] = {{"US Letter", 1}, {"Letter", 1}, {"Letter / ANSI A", 1}, {"US Legal", 5}, {"Legal", 5},
                                     {"Executive", 7}, {"A3", 8},     {"A4", 9},        {"A5", 11},
                                     {"B5", 13},       {"Tabloid", 3}, {"Ledger", 4}};

class PlatformPrintService : public TRPPrintService {
 public:
  std::vector<TRPPrinterInfo> ListPrinters() override {
    std::vector<TRPPrinterInfo> list;
    for (const auto& q : platform::TPrinter::Queues()) list.push_back(InfoOf(q));
    return list;
  }

  TRPPrinterInfo DefaultPrinter() override {
    std::string name = platform::TPrinter::DefaultPrinterName();
    for (const auto& q : platform::TPrinter::Queues())
      if (q.Name == name) return InfoOf(q);
    // A default name that matches no queue gives an empty printer.
    return {};
  }

  // Fails if the queue is gone or cannot be selected. Otherwise the printer's current orientation,
  // paper, duplex and collation fill fresh settings, with one copy and the first bin.
  bool OpenPrinter(const TRPPrinterInfo& printer, TRPDevMode& settings) override {
    platform::TPrinter& p = platform::Printer();
    if (!platform::TPrinter::Exists(printer.Device) || !p.SetPrinterName(printer.Device)) return false;
    // The PDF device starts on the program's own paper, whatever the machine's locale says.
    if (printer.Device == platform::TPrinter::kPdfPrinter) p.SetPaperName(kPdfPaper);
    settings = TRPDevMode{};
    settings.Orientation = p.Orientation() == platform::TPrinterOrientation::poLandscape ? kDmLandscape : kDmPortrait;
    settings.PaperSize = CodeOfPaper(p.PaperName());
    settings.Copies = 1;
    settings.DefaultSource = 1;
    // Stored as the printer's duplex value plus one.
    settings.Duplex = static_cast<int>(p.Duplex()) + 1;
    settings.Collate = p.Collate();
    return true;
  }

  TRPNamedCodes Bins() override {
    TRPNamedCodes out;
    int code = 1;
    // Bin codes count from 1 in the printer's order; Apply turns DefaultSource back into an index
    // into that same list.
    for (const auto& name : platform::Printer().PaperSources()) out.emplace_back(name, code++);
    return out;
  }

  TRPNamedCodes Papers() override {
    TRPNamedCodes out;
    for (const auto& name : platform::Printer().PaperNames()) out.emplace_back(name, CodeOfPaper(name));
    return out;
  }

  int MaxCopies() override { return IsPdf() ? 1 : kQueueMaxCopies; }
  bool CanDuplex() override { return platform::Printer().CanDuplex(); }
  bool CanCollate() override { return !IsPdf(); }
  bool IsMonochrome() override { return !platform::Printer().IsColor(); }

  TRPPageInfo PageInfo(const TRPDevMode& settings) override {
    platform::TPrinter& p = platform::Printer();
    // Settings are not applied while a document is being printed.
    if (!p.Printing()) Apply(settings);
    TRPPageInfo info;
    info.XDPI = info.YDPI = p.Resolution();
    info.PhysicalWidth = p.PaperWidth();
    info.PhysicalHeight = p.PaperHeight();
    info.OffsetX = p.PrintableLeft();
    info.OffsetY = p.PrintableTop();
    info.PrintableWidth = p.PageWidth();
    info.PrintableHeight = p.PageHeight();
    return info;
  }

  bool SetupDialog(TRPPrinterInfo& printer, TRPDevMode& settings) override {
    if (!platform::Dialogs().PrintSetup()) return false;
    const std::string& chosen = platform::Printer().PrinterName();
    for (const auto& q : platform::TPrinter::Queues())
      if (q.Name == chosen) printer = InfoOf(q);
    return OpenPrinter(printer, settings);
  }

  bool BeginDoc(const std::string& title, const std::string& outputFile, const TRPDevMode& settings) override {
    platform::TPrinter& p = platform::Printer();
    // Fails if the selected printer no longer exists.
    if (!platform::TPrinter::Exists(p.PrinterName())) return false;
    Apply(settings);
    // A file named for the job takes it from any printer.
    if (IsPdf()) p.SetPdfFile(outputFile.empty() ? AskPdfFile(title, p.PdfFile()) : outputFile);
    else p.SetOutputFile(outputFile);
    p.Title = title;
    return p.BeginDoc();
  }

  // Only orientation and paper change per page; copies, collation, duplex, bin and resolution are
  // set once in BeginDoc.
  void NewPage(const TRPDevMode& settings) override {
    platform::TPrinter& p = platform::Printer();
    p.SetOrientation(settings.Orientation == kDmLandscape ? platform::TPrinterOrientation::poLandscape
                                                          : platform::TPrinterOrientation::poPortrait);
    ApplyPaper(settings);
    p.NewPage();
  }

  bool EndDoc() override { return platform::Printer().EndDoc(); }
  void AbortDoc() override { platform::Printer().Abort(); }
  platform::TCanvas& Canvas() override { return platform::Printer().Canvas(); }
  platform::TCanvas& MeasureCanvas() override { return platform::Printer().MeasureCanvas(); }

 private:
  static bool IsPdf() { return platform::Printer().PrinterName() == platform::TPrinter::kPdfPrinter; }

  // A printout into a PDF file that the report does not name asks where it goes, starting
  // from the file chosen last (in the printer dialog or here). No answer: no printout.
  static std::string AskPdfFile(const std::string& title, const std::string& last) {
    platform::FileDialogOptions options;
    options.title = kPdfSaveTitle;
    options.filter = kPdfFilter;
    options.defaultExt = kPdfExtension;
    options.fileMustExist = false;
    // The default is the last file, else the title plus ".pdf", else "printout.pdf"; for example,
    // "Invoices" gives "Invoices.pdf".
    options.fileName = last.empty() ? (title.empty() ? std::string(kPdfDefaultName) : title) + "." + kPdfExtension : last;
    const std::optional<std::string> chosen = platform::Dialogs().SaveFile(options);
    // A cancelled or empty answer aborts the report.
    if (!chosen || chosen->empty()) throw EReportAbort();
    return *chosen;
  }

  static TRPPrinterInfo InfoOf(const platform::TPrinterQueue& q) {
    if (q.Name == platform::TPrinter::kPdfPrinter) return {q.Name, "PDF", kPdfPort};
    return {q.Name, q.MakeAndModel.empty() ? "Generic" : q.MakeAndModel, kCupsPort};
  }

  static int CodeOfPaper(const std::string& name) {
    for (const auto& p : kPaperCodes)
      if (name == p.name) return p.code;
    auto names = platform::Printer().PaperNames();
    auto it = std::find(names.begin(), names.end(), name);
    // A name not in the list yields an index equal to the list size. With 4 names that gives code
    // 260, which NameOfPaper maps to no paper, so ApplyPaper leaves the paper as it is.
    return kFirstOwnPaperCode + static_cast<int>(it - names.begin());
  }

  static std::string NameOfPaper(int code) {
    auto names = platform::Printer().PaperNames();
    for (const auto& p : kPaperCodes) {
      if (code == p.code && std::find(names.begin(), names.end(), p.name) != names.end()) return p.name;
    }
    int i = code - kFirstOwnPaperCode;
    return i >= 0 && i < static_cast<int>(names.size()) ? names[i] : std::string();
  }

  // The paper by its code, or a custom size (tenths of a millimetre) when the settings hold one.
  static void ApplyPaper(const TRPDevMode& s) {
    platform::TPrinter& p = platform::Printer();
    // A custom size goes first; if the printer refuses it, the coded paper is used.
    if (s.PaperWidth > 0 && s.PaperLength > 0 &&
        p.SetCustomPaperSize(s.PaperWidth / kTenthsPerMM, s.PaperLength / kTenthsPerMM))
      return;
    const std::string paper = NameOfPaper(s.PaperSize);
    if (!paper.empty()) p.SetPaperName(paper);
  }

  static void Apply(const TRPDevMode& s) {
    platform::TPrinter& p = platform::Printer();
    p.SetOrientation(s.Orientation == kDmLandscape ? platform::TPrinterOrientation::poLandscape
                                                   : platform::TPrinterOrientation::poPortrait);
    ApplyPaper(s);
    p.SetCopies(s.Copies);
    p.SetCollate(s.Collate);
    p.SetDuplex(s.Duplex == kDmDuplexLongEdge    ? platform::TPrinterDuplex::dxLongEdge
                : s.Duplex == kDmDuplexShortEdge ? platform::TPrinterDuplex::dxShortEdge
                                                 : platform::TPrinterDuplex::dxNone);
    auto sources = p.PaperSources();
    // DefaultSource is 1-based; a value out of range keeps the current source.
    if (s.DefaultSource >= 1 && s.DefaultSource <= static_cast<int>(sources.size()))
      p.SetPaperSource(sources[s.DefaultSource - 1]);
    // A resolution of 0 or less keeps the printer's own.
    if (s.Resolution > 0) p.SetResolution(s.Resolution);
  }
};

void PumpMessages() { platform::Application().ProcessMessages(); }

}  // namespace

std::unique_ptr<TRPPrintService> MakePlatformPrintService() { return std::make_unique<PlatformPrintService>(); }

// Registers the factory and the message pump together so the report engine uses this window layer.
void InstallPlatformPrintService() {
  SetPrintServiceFactory(MakePlatformPrintService);
  SetReportMessagePump(PumpMessages);
}

}  // namespace reports
