// The printer over Qt PrintSupport; a job's pages are recorded and put out at EndDoc.
#include "platform/ui/printer.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QPrintEngine>
#include <QPrinterInfo>

#include <algorithm>
#include <stdexcept>

#include "platform/base/codepage.h"
#include "platform/base/dialogs.h"
#include "platform/ui/page_recorder.h"
#include "platform/ui/qt_internal.h"

namespace platform {

struct TPrinter::Impl {
  // High resolution makes the page's pixel sizes those of the device's resolution.
  QPrinter printer{QPrinter::HighResolution};
  TPageRecorder recorder;
  // Never given a page, so Add drops whatever is drawn on it; only its measuring answers are used.
  TPageRecorder measurer;  // measures outside a job, as the job's canvas does
  std::string pdfFile;
  std::string outputFile;  // a system printer's job put into a file
  bool toFile = false;     // the running job goes to outputFile

  bool IsPdf() const { return printer.outputFormat() == QPrinter::PdfFormat; }
  // The file the job is written to: "Print to PDF"'s file, or a system printer's output file.
  const std::string& JobFile(bool pdfPrinter) const { return pdfPrinter ? pdfFile : outputFile; }
  // The page takes the layout in force when it starts, so a change between NewPage calls affects
  // only the pages after it.
  void StartPage() {
    QPageLayout layout = printer.pageLayout();
    recorder.StartPage(layout.orientation() == QPageLayout::Landscape, layout.pageSize());
  }
};

// Output starts as PDF, matching the PDF entry that Printers lists first.
TPrinter::TPrinter() : impl_(std::make_unique<Impl>()) {
  impl_->printer.setOutputFormat(QPrinter::PdfFormat);
}

TPrinter::~TPrinter() {
  if (printing_) Abort();
}

std::vector<std::string> TPrinter::Printers() {
  // The PDF printer is always first, then the system's printers.
  std::vector<std::string> names{kPdfPrinter};
  for (const QString& n : QPrinterInfo::availablePrinterNames()) names.push_back(FromQt(n));
  return names;
}

bool TPrinter::SetPrinterName(const std::string& name) {
  if (printing_) return false;
  if (name == kPdfPrinter) {
    printerName_ = name;
    impl_->printer.setOutputFormat(QPrinter::PdfFormat);
    return true;
  }
  for (const QString& n : QPrinterInfo::availablePrinterNames()) {
    if (FromQt(n) == name) {
      printerName_ = name;
      impl_->printer.setOutputFileName(QString());  // a PDF file set earlier would take the job
      impl_->printer.setOutputFormat(QPrinter::NativeFormat);
      impl_->printer.setPrinterName(n);
      return true;
    }
  }
  return false;
}

void TPrinter::SetPdfFile(const std::string& path) { impl_->pdfFile = path; }

const std::string& TPrinter::PdfFile() const { return impl_->pdfFile; }

void TPrinter::SetOutputFile(const std::string& path) {
  // Ignored during a job, whose target was fixed by BeginDoc.
  if (!printing_) impl_->outputFile = path;
}

const std::string& TPrinter::OutputFile() const { return impl_->outputFile; }

TPrinterOrientation TPrinter::Orientation() const {
  return impl_->printer.pageLayout().orientation() == QPageLayout::Landscape ? TPrinterOrientation::poLandscape
                                                                             : TPrinterOrientation::poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation o) {
  impl_->printer.setPageOrientation(o == TPrinterOrientation::poLandscape ? QPageLayout::Landscape
                                                                          : QPageLayout::Portrait);
}

bool TPrinter::BeginDoc() {
  if (printing_) return false;
  const bool pdfPrinter = printerName_ == kPdfPrinter;
  const std::string& target = impl_->JobFile(pdfPrinter);
  // The PDF printer always writes a file, and a system printer does when an output file is set.
  if (pdfPrinter || !target.empty()) {
    // The file is made as the job starts: a name that cannot be written fails here.
    QFile file(QString::fromStdString(target));
    // Opening for writing creates or empties the file, so a bad path fails before any page is
    // recorded; the PDF printer with no file fails too.
    if (target.empty() || !file.open(QIODevice::WriteOnly)) return false;
  } else if (!impl_->printer.isValid()) {
    return false;
  }
  // toFile marks only a system printer whose job goes into a file.
  impl_->toFile = !pdfPrinter && !target.empty();
  // A fresh recorder drops anything left over; its font is set up for the printer's resolution so
  // measuring answers in device pixels.
  impl_->recorder = TPageRecorder();
  impl_->recorder.Font.PixelsPerInch = Resolution();
  impl_->recorder.Font.SetSize(10);
  impl_->recorder.Font.Color = clBlack;
  // The first page exists from BeginDoc on; NewPage adds the rest, so page_ counts pages recorded.
  impl_->StartPage();
  printing_ = true;
  page_ = 1;
  return true;
}

void TPrinter::NewPage() {
  if (!printing_) throw std::logic_error("Printer is not printing");
  impl_->StartPage();
  ++page_;
}

namespace {
// The recorded pages to put out, in order: those in range, copied collated or not.
std::vector<int> OutputOrder(int pages, TPrintRange range, int from, int to, int copies, bool collate) {
  // Indexes are 0-based; e.g. 3 pages, range 2 to 3, copies 2 gives 1,2,1,2 collated and 1,1,2,2
  // uncollated; a range past the last page gives nothing.
  std::vector<int> kept;
  for (int p = 1; p <= pages; ++p) {
    if (range != TPrintRange::prPageNums || (p >= from && p <= to)) kept.push_back(p - 1);
  }
  std::vector<int> order;
  if (collate) {
    for (int c = 0; c < copies; ++c) order.insert(order.end(), kept.begin(), kept.end());
  } else {
    for (int p : kept) order.insert(order.end(), static_cast<size_t>(copies), p);
  }
  return order;
}
}  // namespace

bool TPrinter::EndDoc() {
  if (!printing_) return false;
  // Cleared first, so the job counts as ended whatever happens below.
  printing_ = false;
  QPrinter& printer = impl_->printer;
  // Kept because useLayoutOf overwrites the layout per page; restored after output.
  QPageLayout chosen = printer.pageLayout();
  // A system printer's job into a file is written as "Print to PDF" writes, and the printer
  // is itself again afterwards.
  const bool toFile = impl_->toFile;
  impl_->toFile = false;
  if (toFile) printer.setOutputFormat(QPrinter::PdfFormat);
  // A printer that makes copies itself gets the pages once; otherwise they are repeated here.
  bool deviceCopies = !impl_->IsPdf() && printer.supportsMultipleCopies();
  printer.setCopyCount(deviceCopies ? copies_ : 1);
  printer.setCollateCopies(collate_);
  // A job into a file writes outputFile (JobFile(false)); the PDF printer writes pdfFile.
  if (impl_->IsPdf()) printer.setOutputFileName(QString::fromStdString(impl_->JobFile(!toFile)));
  printer.setDocName(ToQt(Title));
  printer.setCreator(ToQt(Title));
  std::deque<TPageRecorder::Page>& pages = impl_->recorder.Pages();
  std::vector<int> order = OutputOrder(static_cast<int>(pages.size()), range_, fromPage_, toPage_,
                                       deviceCopies ? 1 : copies_, collate_);
  auto useLayoutOf = [&](const TPageRecorder::Page& page) {
    printer.setPageSize(page.size);
    printer.setPageOrientation(page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  };
  // The first page's layout is set before begin, which opens the first page; later pages set
  // theirs before newPage.
  if (!order.empty()) useLayoutOf(pages[static_cast<size_t>(order.front())]);
  QPainter painter;
  // If begin fails the loop never runs and false is returned.
  bool ok = painter.begin(&printer);
  for (size_t i = 0; ok && i < order.size(); ++i) {
    const TPageRecorder::Page& page = pages[static_cast<size_t>(order[i])];
    if (i > 0) {
      useLayoutOf(page);
      ok = printer.newPage();
    }
    // A new canvas per page, with design metrics as the recorder measured.
    TQtCanvas canvas(&painter);
    canvas.SetDesignMetrics(true);
    TPageRecorder::Play(page, canvas);
  }
  // A painter that fails to end makes the whole job fail.
  if (painter.isActive() && !painter.end()) ok = false;
  // A system printer whose job went into a file returns to native output under its own name.
  if (toFile) {
    printer.setOutputFileName(QString());
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(ToQt(printerName_));
  }
  printer.setCopyCount(1);
  printer.setPageLayout(chosen);
  // The recorded pages are released once put out.
  impl_->recorder = TPageRecorder();
  return ok;
}

void TPrinter::Abort() {
  if (!printing_) return;
  printing_ = false;
  impl_->recorder = TPageRecorder();
  const bool pdfPrinter = printerName_ == kPdfPrinter;
  // The file BeginDoc created is removed for the PDF printer or a job into a file; JobFile(false)
  // names outputFile in the second case.
  if (pdfPrinter || impl_->toFile) QFile::remove(QString::fromStdString(impl_->JobFile(pdfPrinter)));
  impl_->toFile = false;
}

// The printable area in device pixels at the printer's resolution; PaperWidth gives the whole
// sheet.
int TPrinter::PageWidth() const { return impl_->printer.pageLayout().paintRectPixels(Resolution()).width(); }
int TPrinter::PageHeight() const { return impl_->printer.pageLayout().paintRectPixels(Resolution()).height(); }
int TPrinter::Resolution() const { return impl_->printer.resolution(); }

TPrinter& Printer() {
  // Made on first use and never deleted, so its destructor never runs.
  static TPrinter* printer = new TPrinter;
  return *printer;
}

TCanvas& TPrinter::MeasureCanvas() { return impl_->measurer; }

// Only during a job; MeasureCanvas answers measuring at any time.
TCanvas& TPrinter::Canvas() {
  if (!printing_) throw std::logic_error("Printer is not printing");
  return impl_->recorder;
}

// ---- printers and settings

namespace {

struct SourceName {
  QPrinter::PaperSource source;
  const char* name;
};
// The names PaperSources offers and SetPaperSource accepts; the first is PaperSource's answer for
// a tray not listed.
constexpr SourceName kSources[] = {
    {QPrinter::Auto, "Automatic"},         {QPrinter::Upper, "Upper"},
    {QPrinter::Lower, "Lower"},            {QPrinter::Middle, "Middle"},
    {QPrinter::Manual, "Manual"},          {QPrinter::Envelope, "Envelope"},
    {QPrinter::EnvelopeManual, "Envelope manual"}, {QPrinter::Tractor, "Tractor"},
    {QPrinter::SmallFormat, "Small format"}, {QPrinter::LargeFormat, "Large format"},
    {QPrinter::LargeCapacity, "Large capacity"}, {QPrinter::Cassette, "Cassette"},
    {QPrinter::FormSource, "Form source"},  {QPrinter::OnlyOne, "Only one"},
};

QPrinterInfo InfoOf(const std::string& name) { return QPrinterInfo::printerInfo(ToQt(name)); }

}  // namespace

std::vector<TPrinterQueue> TPrinter::Queues() {
  // The PDF printer leads with "PDF" as its model and no location.
  std::vector<TPrinterQueue> queues{{kPdfPrinter, "PDF", ""}};
  for (const QPrinterInfo& p : QPrinterInfo::availablePrinters())
    queues.push_back({FromQt(p.printerName()), FromQt(p.makeAndModel()), FromQt(p.location())});
  return queues;
}

std::string TPrinter::DefaultPrinterName() {
  QString name = QPrinterInfo::defaultPrinterName();
  // With no system default, the PDF printer is the default.
  return name.isEmpty() ? std::string(kPdfPrinter) : FromQt(name);
}

bool TPrinter::Exists(const std::string& name) {
  return name == kPdfPrinter || !InfoOf(name).isNull();
}

std::vector<std::string> TPrinter::PaperNames() const {
  std::vector<std::string> names;
  // The PDF printer offers five fixed sizes; a system printer its driver's sizes.
  if (printerName_ == kPdfPrinter) {
    for (auto id : {QPageSize::Letter, QPageSize::Legal, QPageSize::A4, QPageSize::A5, QPageSize::Executive})
      names.push_back(FromQt(QPageSize(id).name()));
    return names;
  }
  for (const QPageSize& size : InfoOf(printerName_).supportedPageSizes()) names.push_back(FromQt(size.name()));
  return names;
}

std::vector<std::string> TPrinter::PaperSources() const {
  std::vector<std::string> names;
  // The trays the printer's driver lists (through the print engine: Qt names them only there).
  const QVariant sources = impl_->printer.printEngine()->property(QPrintEngine::PPK_PaperSources);
  for (const QVariant& v : sources.toList()) {
    // Tray ids with no entry in kSources are skipped; with none left, "Automatic" alone is
    // offered.
    for (const auto& known : kSources)
      if (known.source == v.toInt()) names.push_back(known.name);
  }
  if (names.empty()) names.push_back("Automatic");
  return names;
}

std::string TPrinter::PaperName() const { return FromQt(impl_->printer.pageLayout().pageSize().name()); }

bool TPrinter::SetPaperName(const std::string& name) {
  QList<QPageSize> sizes;
  if (printerName_ == kPdfPrinter) {
    for (auto id : {QPageSize::Letter, QPageSize::Legal, QPageSize::A4, QPageSize::A5, QPageSize::Executive})
      sizes.append(QPageSize(id));
  } else {
    sizes = InfoOf(printerName_).supportedPageSizes();
  }
  for (const QPageSize& size : sizes) {
    // A size matches by its display name or its key.
    if (FromQt(size.name()) == name || FromQt(size.key()) == name) return impl_->printer.setPageSize(size);
  }
  return false;
}

bool TPrinter::SetCustomPaperSize(double widthMM, double lengthMM) {
  // Written as !(x > 0) so NaN is refused as well as zero and negatives.
  if (!(widthMM > 0) || !(lengthMM > 0)) return false;
  const QPageSize size(QSizeF(widthMM, lengthMM), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
  return size.isValid() && impl_->printer.setPageSize(size);
}

bool TPrinter::SetPaperSource(const std::string& name) {
  for (const auto& known : kSources) {
    if (name == known.name) {
      impl_->printer.setPaperSource(known.source);
      return true;
    }
  }
  return false;
}

int TPrinter::Copies() const { return copies_; }

void TPrinter::SetCopies(int copies) {
  // e.g. 0 becomes 1, and anything past kMaxCopies becomes kMaxCopies.
  if (!printing_) copies_ = std::clamp(copies, 1, kMaxCopies);
}

bool TPrinter::Collate() const { return collate_; }

void TPrinter::SetCollate(bool collate) {
  if (!printing_) collate_ = collate;
}

bool TPrinter::SetPageRange(TPrintRange range, int from, int to) {
  if (printing_) return false;
  // e.g. from 3 to 2 is refused; other ranges store 0 for both bounds.
  if (range == TPrintRange::prPageNums && (from < 1 || to < from)) return false;
  range_ = range;
  fromPage_ = range == TPrintRange::prPageNums ? from : 0;
  toPage_ = range == TPrintRange::prPageNums ? to : 0;
  return true;
}

namespace {
// The first of `names` equal to `name`, or without `exact` containing it, ignoring case.
int MatchName(const std::vector<std::string>& names, const std::string& name, bool exact) {
  // Case is ignored on both sides; with exact false, "let" matches any name containing "LET", the
  // first such name in list order.
  std::string wanted = AnsiUpperCase(name);
  for (size_t i = 0; i < names.size(); ++i) {
    std::string have = AnsiUpperCase(names[i]);
    if (exact ? have == wanted : have.find(wanted) != std::string::npos) return static_cast<int>(i);
  }
  return -1;
}
}  // namespace

bool TPrinter::SelectPaper(const std::string& name, bool exact) {
  std::vector<std::string> names = PaperNames();
  int i = MatchName(names, name, exact);
  // The full name found in the list is what SetPaperName receives.
  return i >= 0 && SetPaperName(names[static_cast<size_t>(i)]);
}

bool TPrinter::SelectPaperSource(const std::string& name, bool exact) {
  std::vector<std::string> names = PaperSources();
  int i = MatchName(names, name, exact);
  return i >= 0 && SetPaperSource(names[static_cast<size_t>(i)]);
}

std::string TPrinter::PaperSource() const {
  for (const auto& known : kSources) {
    if (known.source == impl_->printer.paperSource()) return known.name;
  }
  return kSources[0].name;
}

bool TPrinter::CanDuplex() const {
  // The PDF printer never offers duplex.
  if (printerName_ == kPdfPrinter) return false;
  for (auto mode : InfoOf(printerName_).supportedDuplexModes())
    if (mode == QPrinter::DuplexLongSide || mode == QPrinter::DuplexShortSide) return true;
  return false;
}

TPrinterDuplex TPrinter::Duplex() const {
  switch (impl_->printer.duplex()) {
    case QPrinter::DuplexLongSide: return TPrinterDuplex::dxLongEdge;
    case QPrinter::DuplexShortSide: return TPrinterDuplex::dxShortEdge;
    default: return TPrinterDuplex::dxNone;
  }
}

void TPrinter::SetDuplex(TPrinterDuplex duplex) {
  if (printing_) return;
  impl_->printer.setDuplex(duplex == TPrinterDuplex::dxLongEdge    ? QPrinter::DuplexLongSide
                           : duplex == TPrinterDuplex::dxShortEdge ? QPrinter::DuplexShortSide
                                                                   : QPrinter::DuplexNone);
}

bool TPrinter::IsColor() const {
  // The PDF printer counts as colour.
  if (printerName_ == kPdfPrinter) return true;
  for (auto mode : InfoOf(printerName_).supportedColorModes())
    if (mode == QPrinter::Color) return true;
  return false;
}

void TPrinter::SetResolution(int dpi) {
  if (!printing_ && dpi > 0) impl_->printer.setResolution(dpi);
}

int TPrinter::PaperWidth() const { return impl_->printer.pageLayout().fullRectPixels(Resolution()).width(); }
int TPrinter::PaperHeight() const { return impl_->printer.pageLayout().fullRectPixels(Resolution()).height(); }
int TPrinter::PrintableLeft() const { return impl_->printer.pageLayout().paintRectPixels(Resolution()).left(); }
int TPrinter::PrintableTop() const { return impl_->printer.pageLayout().paintRectPixels(Resolution()).top(); }

// ---- dialogs

namespace {
// The printer whose dialogs are being shown (the program's unless one asks for its own).
TPrinter* dialogPrinter = nullptr;

struct DialogPrinterScope {
  // The previous printer is restored when the scope ends, so a nested dialog for another printer
  // hands back the outer one.
  explicit DialogPrinterScope(TPrinter* p) : saved(dialogPrinter) { dialogPrinter = p; }
  ~DialogPrinterScope() { dialogPrinter = saved; }
  TPrinter* saved;
};
}  // namespace

TPrinter& PrinterInDialog() { return dialogPrinter != nullptr ? *dialogPrinter : Printer(); }

bool TPrinter::PrintDialog(int minPage, int maxPage) {
  if (printing_) return false;
  DialogPrinterScope scope(this);
  PrintPages pages;
  // e.g. bounds 0 and 0 become 1 to 1; with no page range set, the dialog proposes all of min to
  // max.
  pages.minPage = std::max(1, minPage);
  pages.maxPage = std::max(pages.minPage, maxPage);
  pages.allPages = range_ != TPrintRange::prPageNums;
  pages.fromPage = range_ == TPrintRange::prPageNums ? fromPage_ : pages.minPage;
  pages.toPage = range_ == TPrintRange::prPageNums ? toPage_ : pages.maxPage;
  if (!Dialogs().PrintDialog(pages)) return false;
  // Setting all pages cannot fail; page numbers the dialog returns go through SetPageRange's
  // checks.
  if (pages.allPages) SetPageRange(TPrintRange::prAllPages);
  else SetPageRange(TPrintRange::prPageNums, pages.fromPage, pages.toPage);
  return true;
}

bool TPrinter::PrinterSetupDialog() {
  if (printing_) return false;
  DialogPrinterScope scope(this);
  return Dialogs().PrintSetup();
}

void PrinterToQt(const TPrinter& from, QPrinter& to) {
  // The PDF printer carries its file along; a system printer only its name.
  if (from.PrinterName() == TPrinter::kPdfPrinter) {
    to.setOutputFormat(QPrinter::PdfFormat);
    to.setOutputFileName(QString::fromStdString(from.PdfFile()));
  } else {
    to.setPrinterName(ToQt(from.PrinterName()));
  }
  to.setPageLayout(from.impl_->printer.pageLayout());
  to.setCopyCount(from.Copies());
  to.setCollateCopies(from.Collate());
  to.setDuplex(from.impl_->printer.duplex());
}

void PrinterFromQt(const QPrinter& from, TPrinter& to) {
  if (from.outputFormat() == QPrinter::PdfFormat) {
    to.SetPrinterName(TPrinter::kPdfPrinter);
    to.SetPdfFile(from.outputFileName().toStdString());
  } else {
    to.SetPrinterName(FromQt(from.printerName()));
  }
  to.impl_->printer.setPageLayout(from.pageLayout());
  to.SetCopies(from.copyCount());
  to.SetCollate(from.collateCopies());
  // The duplex mode is taken only when the printer now chosen can print both sides.
  if (to.CanDuplex()) to.impl_->printer.setDuplex(from.duplex());
}

}  // namespace platform
