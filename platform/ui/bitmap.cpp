// Memory bitmaps over QImage.
#include "platform/ui/bitmap.h"

#include <QImage>

#include "platform/ui/qt_internal.h"

namespace platform {

// A 4-byte little-endian length prefix is tried first, and only when it equals the rest of the
// bytes exactly. For example, 104 bytes starting with 100 loads bytes 4 to 103. If the prefix does
// not match, or its picture fails to load, all the bytes are loaded as one picture; more than
// INT32_MAX bytes gives a null image.
QImage PictureFromBytes(const std::string& bytes) {
  auto data = reinterpret_cast<const uchar*>(bytes.data());
  QImage image;
  if (bytes.size() > 4) {
    std::uint32_t length = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
    if (length == bytes.size() - 4 && image.loadFromData(data + 4, static_cast<int>(length))) return image;
  }
  if (bytes.size() <= static_cast<size_t>(INT32_MAX)) image.loadFromData(data, static_cast<int>(bytes.size()));
  return image;
}

namespace {
// The canvas the bitmap draws through, which reports the bitmap's own image through Image().
class ImageCanvas : public TQtCanvas {
 public:
  ImageCanvas(QPainter* p, const QImage* image) : TQtCanvas(p), image_(image) {}
  const QImage* Image() const override { return image_; }

 private:
  const QImage* image_;
};
}  // namespace

// The canvas and its painter live as long as the bitmap, so a canvas reference stays good:
// reading, saving or resizing the image only pauses the painting and resumes it.
struct TBitmap::Impl {
  QImage image;
  QPainter painter;
  std::unique_ptr<ImageCanvas> canvas;
  // Applied at each Pause, so painting in between still happens in colour.
  bool monochrome = false;
  bool designMetrics = false;

  // Ending the painter puts everything drawn so far into `image`, so callers pause before they
  // read, copy, save or replace it.
  void Pause() {
    if (!painter.isActive()) return;
    painter.end();
    if (monochrome) ReduceToOneBit();
  }
  void ReduceToOneBit() {
    // Threshold dithering makes each pixel black or white; converting back to RGB32 keeps the
    // format that SetSize and BitmapFromImage use.
    image = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither).convertToFormat(QImage::Format_RGB32);
  }
  // Does nothing until Canvas() has made a canvas. The painter restarts on the current image,
  // which may have been replaced, and the canvas is told that its painter began anew.
  void Resume() {
    if (canvas && !painter.isActive()) {
      painter.begin(&image);
      canvas->Restarted();
    }
  }
};

QImage BitmapPixels(TBitmap& bitmap) {
  TBitmap::Impl& impl = bitmap.Internals();
  impl.Pause();
  // A deep copy, so later painting on the bitmap leaves it unchanged.
  QImage copy = impl.image.copy();
  impl.Resume();
  return copy;
}

std::unique_ptr<TBitmap> BitmapFromImage(const QImage& image) {
  auto bitmap = std::make_unique<TBitmap>(image.width(), image.height());
  TBitmap::Impl& impl = bitmap->Internals();
  impl.Pause();
  impl.image = image.convertToFormat(QImage::Format_RGB32);
  impl.Resume();
  return bitmap;
}

void TCanvas::Draw(int x, int y, TBitmap& bitmap) {
  BitBlt(x, y, bitmap.Width(), bitmap.Height(), bitmap.Canvas(), 0, 0, TCopyMode::SrcCopy);
}

void TCanvas::StretchDraw(const TRect& r, TBitmap& bitmap) {
  StretchBlt(r, bitmap.Canvas(), TRect{0, 0, bitmap.Width(), bitmap.Height()}, TCopyMode::SrcCopy);
}

TBitmap::TBitmap() : impl_(std::make_unique<Impl>()) { SetSize(1, 1); }

TBitmap::TBitmap(int width, int height) : impl_(std::make_unique<Impl>()) { SetSize(width, height); }

// Ends any active painting before the painter and image are destroyed.
TBitmap::~TBitmap() { impl_->Pause(); }

int TBitmap::Width() const { return impl_->image.width(); }
int TBitmap::Height() const { return impl_->image.height(); }

void TBitmap::SetSize(int width, int height) {
  impl_->Pause();
  // Sizes below 1 become 1, so SetSize(0, -5) gives a 1x1 bitmap.
  impl_->image = QImage(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
  impl_->image.fill(Qt::white);
  impl_->Resume();
}

bool TBitmap::Monochrome() const { return impl_->monochrome; }

void TBitmap::SetMonochrome(bool on) {
  impl_->Pause();
  impl_->monochrome = on;
  // Turning it off keeps pixels that were already reduced.
  if (on) impl_->ReduceToOneBit();
  impl_->Resume();
}

void TBitmap::SetDesignMetrics(bool on) {
  impl_->designMetrics = on;
  // Without a canvas yet, Canvas() applies the stored flag when it creates one.
  if (impl_->canvas) impl_->canvas->SetDesignMetrics(on);
}

TCanvas& TBitmap::Canvas() {
  // The canvas is created on first use, and the painter only begins from here.
  if (!impl_->canvas) {
    impl_->canvas = std::make_unique<ImageCanvas>(&impl_->painter, &impl_->image);
    impl_->canvas->SetDesignMetrics(impl_->designMetrics);
  }
  impl_->Resume();
  return *impl_->canvas;
}

TColor TBitmap::Pixel(int x, int y) {
  impl_->Pause();  // what was drawn so far is in the image
  TColor colour = clBlack;
  // Points outside the image keep the black set above.
  if (impl_->image.valid(x, y)) {
    QRgb c = impl_->image.pixel(x, y);
    colour = RGB(qRed(c), qGreen(c), qBlue(c));
  }
  impl_->Resume();
  return colour;
}

bool TBitmap::SaveToPngFile(const std::string& path) {
  impl_->Pause();
  bool ok = impl_->image.save(QString::fromStdString(path), "PNG");
  impl_->Resume();
  return ok;
}

}  // namespace platform
