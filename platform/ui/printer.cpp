// The printer over Qt PrintSupport.
#include "platform/ui/printer.h"

#include <QPainter>
#include <QPrinter>
#include <QPrintEngine>
#include <QPrinterInfo>

#include <stdexcept>

#include "platform/ui/qt_internal.h"

namespace platform {

struct TPrinter::Impl {
  QPrinter printer{QPrinter::HighResolution};
  QPainter painter;
  std::unique_ptr<TQtCanvas> canvas;
  std::string pdfFile;
};

TPrinter::TPrinter() : impl_(std::make_unique<Impl>()) {
  impl_->printer.setOutputFormat(QPrinter::PdfFormat);
}

TPrinter::~TPrinter() {
  if (printing_) Abort();
}

std::vector<std::string> TPrinter::Printers() {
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
  if (printerName_ == kPdfPrinter) {
    if (impl_->pdfFile.empty()) return false;
    impl_->printer.setOutputFileName(QString::fromStdString(impl_->pdfFile));
  }
  impl_->printer.setDocName(ToQt(Title));
  if (!impl_->painter.begin(&impl_->printer)) return false;
  impl_->canvas = std::make_unique<TQtCanvas>(&impl_->painter);
  impl_->canvas->SetDesignMetrics(true);
  impl_->canvas->Font.PixelsPerInch = Resolution();
  impl_->canvas->Font.SetSize(10);
  impl_->canvas->Font.Color = clBlack;
  printing_ = true;
  page_ = 1;
  return true;
}

void TPrinter::NewPage() {
  if (!printing_) throw std::logic_error("Printer is not printing");
  impl_->printer.newPage();
  ++page_;
}

bool TPrinter::EndDoc() {
  if (!printing_) return false;
  impl_->canvas.reset();
  bool ok = impl_->painter.end();
  printing_ = false;
  return ok;
}

void TPrinter::Abort() {
  if (!printing_) return;
  impl_->printer.abort();
  impl_->canvas.reset();
  impl_->painter.end();
  printing_ = false;
}

int TPrinter::PageWidth() const { return impl_->printer.pageLayout().paintRectPixels(Resolution()).width(); }
int TPrinter::PageHeight() const { return impl_->printer.pageLayout().paintRectPixels(Resolution()).height(); }
int TPrinter::Resolution() const { return impl_->printer.resolution(); }

TPrinter& Printer() {
  static TPrinter* printer = new TPrinter;
  return *printer;
}

TCanvas& TPrinter::Canvas() {
  if (!impl_->canvas) throw std::logic_error("Printer is not printing");
  return *impl_->canvas;
}

// ---- printers and settings

namespace {

struct SourceName {
  QPrinter::PaperSource source;
  const char* name;
};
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
  std::vector<TPrinterQueue> queues{{kPdfPrinter, "PDF", ""}};
  for (const QPrinterInfo& p : QPrinterInfo::availablePrinters())
    queues.push_back({FromQt(p.printerName()), FromQt(p.makeAndModel()), FromQt(p.location())});
  return queues;
}

std::string TPrinter::DefaultPrinterName() {
  QString name = QPrinterInfo::defaultPrinterName();
  return name.isEmpty() ? std::string(kPdfPrinter) : FromQt(name);
}

bool TPrinter::Exists(const std::string& name) {
  return name == kPdfPrinter || !InfoOf(name).isNull();
}

std::vector<std::string> TPrinter::PaperNames() const {
  std::vector<std::string> names;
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
    if (FromQt(size.name()) == name || FromQt(size.key()) == name) return impl_->printer.setPageSize(size);
  }
  return false;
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

int TPrinter::Copies() const { return impl_->printer.copyCount(); }
void TPrinter::SetCopies(int copies) { impl_->printer.setCopyCount(std::max(1, copies)); }
bool TPrinter::Collate() const { return impl_->printer.collateCopies(); }
void TPrinter::SetCollate(bool collate) { impl_->printer.setCollateCopies(collate); }

bool TPrinter::CanDuplex() const {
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
  impl_->printer.setDuplex(duplex == TPrinterDuplex::dxLongEdge    ? QPrinter::DuplexLongSide
                           : duplex == TPrinterDuplex::dxShortEdge ? QPrinter::DuplexShortSide
                                                                   : QPrinter::DuplexNone);
}

bool TPrinter::IsColor() const {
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

}  // namespace platform
