// TImage over a widget that draws the picture as the properties say.
#include "platform/ui/image.h"

#include <QFile>
#include <QPainter>

#include <algorithm>

#include "platform/base/paths.h"
#include "platform/ui/qt_internal.h"

namespace platform {

namespace {

// Draws the picture as TImage's properties say.
class ImageWidget : public QWidget {
 public:
  explicit ImageWidget(TImage* image) : image_(image) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    TBitmap* picture = image_->Picture();
    if (picture == nullptr) return;
    QImage shown = BitmapPixels(*picture);
    if (image_->Transparent()) {
      shown = shown.convertToFormat(QImage::Format_ARGB32);
      // Transparency keys on the bottom-left pixel: every pixel with exactly that ARGB value
      // becomes fully clear, so other colours keep their own alpha.
      QRgb clear = shown.pixel(0, shown.height() - 1);
      for (int y = 0; y < shown.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(shown.scanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
          if (line[x] == clear) line[x] = qRgba(0, 0, 0, 0);
        }
      }
    }
    QPainter p(this);
    // Stretch takes precedence over Center; when both are set the picture fills the whole control.
    if (image_->Stretch()) {
      p.drawImage(rect(), shown);
    } else if (image_->Center()) {
      // A picture larger than the control gets a negative offset and is cropped equally on both
      // sides, e.g. 200 wide in 105 gives (105-200)/2 = -47.
      p.drawImage(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    } else {
      p.drawImage(QPoint(0, 0), shown);
    }
  }

 private:
  TImage* image_;
};

}  // namespace

// A new image control is 105 by 105 with no picture until one is loaded, assigned or drawn.
TImage::TImage(TComponent* owner) : TGraphicControl(owner) {
  width_ = 105;
  height_ = 105;
  SetWidget(new ImageWidget(this));
}

TImage::~TImage() = default;

bool TImage::LoadFromBytes(const std::string& bytes) {
  QImage image = PictureFromBytes(bytes);
  if (image.isNull()) return false;
  picture_ = BitmapFromImage(image);
  Changed();
  return true;
}

bool TImage::LoadFromFile(const std::string& fileName) {
  QFile file(QString::fromStdString(ToOsPath(fileName)));
  QByteArray bytes;
  if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
  // A file that cannot be opened leaves `bytes` empty, so it goes through the same failure path as
  // unreadable data and the old picture is cleared.
  if (LoadFromBytes(std::string(bytes.constData(), static_cast<size_t>(bytes.size())))) return true;
  Clear();
  return false;
}

void TImage::Assign(TBitmap& bitmap) {
  picture_ = BitmapFromImage(BitmapPixels(bitmap));
  Changed();
}

void TImage::Clear() {
  picture_.reset();
  Changed();
}

bool TImage::Empty() const { return picture_ == nullptr; }
int TImage::PictureWidth() const { return picture_ ? picture_->Width() : 0; }
int TImage::PictureHeight() const { return picture_ ? picture_->Height() : 0; }

TCanvas& TImage::Canvas() {
  // The max(1, ...) keeps a zero-sized control from making an empty bitmap; the picture is then 1
  // by 1.
  if (!picture_) picture_ = std::make_unique<TBitmap>(std::max(1, width_), std::max(1, height_));
  // Only a repaint is queued here, not Changed(), so handing out the canvas never resizes an
  // AutoSize control.
  Invalidate();  // what is drawn next shows with the next paint
  return picture_->Canvas();
}

TColor TImage::PicturePixel(int x, int y) { return picture_ ? picture_->Pixel(x, y) : clBlack; }

void TImage::SetStretch(bool v) {
  stretch_ = v;
  Changed();
}

void TImage::SetCenter(bool v) {
  center_ = v;
  Changed();
}

void TImage::SetAutoSize(bool v) {
  autoSize_ = v;
  Changed();
}

void TImage::SetTransparent(bool v) {
  transparent_ = v;
  Changed();
}

void TImage::Changed() {
  // The control keeps its left and top and takes the picture's size; with no picture its size
  // stays as it is.
  if (autoSize_ && picture_) SetBounds(left_, top_, picture_->Width(), picture_->Height());
  Invalidate();
}

bool TImage::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "Picture.Data") {
    // A layout whose picture data cannot be read fails the whole form load instead of leaving the
    // image empty.
    if (!LoadFromBytes(LayoutBytes(v))) throw EFormLayoutError("the picture is no readable picture");
  } else if (name == "Stretch") SetStretch(LayoutBool(v));
  else if (name == "Center") SetCenter(LayoutBool(v));
  else if (name == "AutoSize") SetAutoSize(LayoutBool(v));
  else if (name == "Transparent") SetTransparent(LayoutBool(v));
  else return TGraphicControl::SetLayoutProperty(name, v, events);
  return true;
}

void RegisterImageClass() {
  // The flag makes repeated calls register the class only once.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterComponentClass("TImage", [](TComponent* o) { return new TImage(o); });
}

}  // namespace platform
