#include "platform/testing/plain_text_peer.h"

#include <QAbstractSlider>
#include <QFont>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace platform::testing {

double RunPlainTextPeer(const std::string& text, int width, int height, int& pages,
                        const std::function<double(const std::function<void()>&)>& timed) {
  QPlainTextEdit edit;
  QFont font("Liberation Mono");
  font.setPixelSize(13);
  edit.setFont(font);
  edit.setLineWrapMode(QPlainTextEdit::NoWrap);
  edit.resize(width, height);
  edit.show();
  QImage picture(edit.viewport()->size(), QImage::Format_RGB32);
  return timed([&] {
    edit.setPlainText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    QScrollBar* bar = edit.verticalScrollBar();
    bar->setValue(0);
    pages = 0;
    edit.viewport()->render(&picture);
    for (int last = -1; bar->value() != last; ++pages) {
      last = bar->value();
      bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
      edit.viewport()->render(&picture);
    }
  });
}

}  // namespace platform::testing
