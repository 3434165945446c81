// TImage over a QLabel holding the picture.
#include "platform/ui/image.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>

#include "platform/base/paths.h"
#include "platform/ui/qt_internal.h"

namespace platform {

// The loaded picture, kept beside the label's scaled copy.
struct TImage::Picture {
  QPixmap pixmap;
};

namespace {

QLabel* LabelOf(const TImage* image) { return static_cast<QLabel*>(image->Widget()); }

}  // namespace

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(std::make_unique<Picture>()) {
  width_ = 105;
  height_ = 105;
  auto* l = new QLabel;
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  SetWidget(l);
}

TImage::~TImage() = default;

bool TImage::LoadFromFile(const std::string& fileName) {
  QImage image;
  if (!image.load(QString::fromStdString(ToOsPath(fileName)))) {
    Clear();
    return false;
  }
  picture_->pixmap = QPixmap::fromImage(image);
  ShowPicture();
  return true;
}

void TImage::Clear() {
  picture_->pixmap = QPixmap();
  LabelOf(this)->clear();
}

bool TImage::Empty() const { return picture_->pixmap.isNull(); }
int TImage::PictureWidth() const { return picture_->pixmap.width(); }
int TImage::PictureHeight() const { return picture_->pixmap.height(); }

void TImage::SetStretch(bool v) {
  stretch_ = v;
  ShowPicture();
}

void TImage::SetCenter(bool v) {
  center_ = v;
  LabelOf(this)->setAlignment(v ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop));
}

void TImage::BoundsChanged() {
  TGraphicControl::BoundsChanged();
  if (stretch_) ShowPicture();
}

void TImage::ShowPicture() {
  const QPixmap& picture = picture_->pixmap;
  if (picture.isNull()) return;
  LabelOf(this)->setPixmap(stretch_ && width_ > 0 && height_ > 0
                               ? picture.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               : picture);
}

bool TImage::SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                               const TEventTable& events) {
  if (name == "Stretch") SetStretch(LayoutBool(value));
  else if (name == "Center") SetCenter(LayoutBool(value));
  else if (name == "Transparent" || name == "AutoSize") return true;
  else return TGraphicControl::SetLayoutProperty(name, value, events);
  return true;
}

void RegisterImageClass() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterComponentClass("TImage", [](TComponent* o) { return new TImage(o); });
}

}  // namespace platform
