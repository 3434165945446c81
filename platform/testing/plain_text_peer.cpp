/*
 * Pages a QPlainTextEdit through a text for benchmarks: the constructor shows the widget unwrapped
 * in a fixed 13-pixel face and makes one image the size of its viewport. Run loads the text, then
 * steps the vertical bar a page at a time, rendering the viewport into that image after each step.
 */
#include "platform/testing/plain_text_peer.h"

#include <QFont>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace platform::testing {

PlainTextPeer::PlainTextPeer(int width, int height) : edit_(std::make_unique<QPlainTextEdit>()) {
  QFont font("Liberation Mono");
  font.setPixelSize(13);
  edit_->setFont(font);
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  edit_->resize(width, height);
  edit_->show();
  picture_ = std::make_unique<QImage>(edit_->viewport()->size(), QImage::Format_RGB32);
}

PlainTextPeer::~PlainTextPeer() = default;

void PlainTextPeer::Run(const std::string& text, int pageLines, int pages) {
  edit_->setPlainText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
  QScrollBar* bar = edit_->verticalScrollBar();  // one step a line, as nothing wraps
  bar->setValue(0);
  edit_->viewport()->render(picture_.get());
  for (int page = 0; page < pages; ++page) {
    // setValue clamps at the bar's maximum, so pages past the end render the last page again.
    bar->setValue(bar->value() + pageLines);
    edit_->viewport()->render(picture_.get());
  }
}

}  // namespace platform::testing
