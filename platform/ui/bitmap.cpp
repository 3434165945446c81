// Memory bitmaps over QImage.
#include "platform/ui/bitmap.h"

#include <QImage>

#include "platform/ui/qt_internal.h"

namespace platform {

namespace {
class ImageCanvas : public TQtCanvas {
 public:
  ImageCanvas(QPainter* p, const QImage* image) : TQtCanvas(p), image_(image) {}
  const QImage* Image() const override { return image_; }

 private:
  const QImage* image_;
};
}  // namespace

struct TBitmap::Impl {
  QImage image;
  std::unique_ptr<QPainter> painter;
  std::unique_ptr<ImageCanvas> canvas;

  void EndPainting() {
    canvas.reset();
    if (painter) painter->end();
    painter.reset();
  }
};

TBitmap::TBitmap() : impl_(std::make_unique<Impl>()) { SetSize(1, 1); }

TBitmap::TBitmap(int width, int height) : impl_(std::make_unique<Impl>()) { SetSize(width, height); }

TBitmap::~TBitmap() { impl_->EndPainting(); }

int TBitmap::Width() const { return impl_->image.width(); }
int TBitmap::Height() const { return impl_->image.height(); }

void TBitmap::SetSize(int width, int height) {
  impl_->EndPainting();
  impl_->image = QImage(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
  impl_->image.fill(Qt::white);
}

TCanvas& TBitmap::Canvas() {
  if (!impl_->canvas) {
    impl_->painter = std::make_unique<QPainter>(&impl_->image);
    impl_->canvas = std::make_unique<ImageCanvas>(impl_->painter.get(), &impl_->image);
  }
  return *impl_->canvas;
}

TColor TBitmap::Pixel(int x, int y) {
  // Keep the canvas state; only flush what was drawn so far.
  if (impl_->painter) {
    TFont f = impl_->canvas->Font;
    TPen pen = impl_->canvas->Pen;
    TBrush brush = impl_->canvas->Brush;
    impl_->EndPainting();
    Canvas();
    impl_->canvas->Font = f;
    impl_->canvas->Pen = pen;
    impl_->canvas->Brush = brush;
  }
  if (!impl_->image.valid(x, y)) return clBlack;
  QRgb c = impl_->image.pixel(x, y);
  return RGB(qRed(c), qGreen(c), qBlue(c));
}

bool TBitmap::SaveToPngFile(const std::string& path) {
  impl_->EndPainting();
  return impl_->image.save(QString::fromStdString(path), "PNG");
}

}  // namespace platform
