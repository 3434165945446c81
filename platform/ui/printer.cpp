// The printer over Qt PrintSupport.
#include "platform/ui/printer.h"

#include <QPainter>
#include <QPrinter>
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

}  // namespace platform
