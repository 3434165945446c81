// Showing a form painted while the program goes on working (see TForm::ShowPainted).
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "platform/ui/forms.h"
#include "platform/ui/x11_backdrop.h"
#include "platform/ui/x11_events.h"

namespace platform {

namespace {

// How long the call waits for the window system to put the window on the screen.
constexpr int kExposeWaitMs = 2000;
constexpr int kEventSliceMs = 10;

// Gives the window its picture as its background when it is about to be mapped (Qt sends
// the show event after the native window is made and before it is mapped), and takes the
// picture away again when the window hides.
class BackdropFilter : public QObject {
 public:
  explicit BackdropFilter(QWidget* window) : QObject(window), window_(window) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != window_) return false;
    if (e->type() == QEvent::Show) SetX11Backdrop(window_, window_->grab().toImage());
    if (e->type() == QEvent::Hide) {
      ClearX11Backdrop(window_);
      window_->removeEventFilter(this);
      deleteLater();
    }
    return false;
  }

 private:
  QWidget* window_;
};

// Reads the window system's events (not the person's input) until the window is on the
// screen, for at most kExposeWaitMs.
void WaitUntilExposed(QWidget* window) {
  QElapsedTimer waited;
  waited.start();
  QPointer<QWidget> guard(window);
  while (guard && waited.elapsed() < kExposeWaitMs) {
    const QWindow* handle = guard->windowHandle();
    if (handle != nullptr && handle->isExposed()) return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, kEventSliceMs);
  }
}

}  // namespace

void TForm::ShowPainted() {
  QWidget* window = Widget();
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) {
    Show();
    Repaint();
    return;
  }
  if (!window->isVisible()) window->installEventFilter(new BackdropFilter(window));
  Show();
  WaitUntilExposed(window);
  window->repaint();
  xcb_flush(connection);
}

}  // namespace platform
