// Test helpers for windows (see ui_testing.h).
#include "platform/testing/ui_testing.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

#include <cstdlib>

#include "platform/base/codepage.h"
#include "platform/ui/qt_internal.h"

#ifndef BRIMVALE_BINARY_DIR
#define BRIMVALE_BINARY_DIR "."
#endif

namespace platform::testing {

void StartUiForTests(int& argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  TApplication::Initialize(argc, argv);
  FallbackDialogs();
}

ScriptedDialogs& FallbackDialogs() {
  static ScriptedDialogs* dialogs = new ScriptedDialogs;
  return *dialogs;
}

std::string PlatformName() { return QGuiApplication::platformName().toStdString(); }

namespace {

Qt::KeyboardModifiers ModifiersOf(TShiftState s) {
  Qt::KeyboardModifiers m;
  if (s & ssShift) m |= Qt::ShiftModifier;
  if (s & ssCtrl) m |= Qt::ControlModifier;
  if (s & ssAlt) m |= Qt::AltModifier;
  return m;
}

// The text a key types (what a US keyboard gives).
QString TextOfKey(int vk, TShiftState shift) {
  if (shift & ssAlt) return QString();
  if (vk >= 'A' && vk <= 'Z') {
    if (shift & ssCtrl) return QString(QChar(vk - 'A' + 1));
    return QString(QChar((shift & ssShift) ? vk : vk + 32));
  }
  if (shift & ssCtrl) return QString();
  if (vk >= '0' && vk <= '9' && !(shift & ssShift)) return QString(QChar(vk));
  switch (vk) {
    case VK_RETURN: return "\r";
    case VK_TAB: return "\t";
    case VK_BACK: return "\b";
    case VK_ESCAPE: return QString(QChar(27));
    case VK_SPACE: return " ";
    default: return QString();
  }
}

void SendKey(QEvent::Type type, int qtKey, Qt::KeyboardModifiers mods, const QString& text) {
  QWidget* target = QApplication::focusWidget();
  if (target == nullptr) target = QApplication::activeWindow();
  if (target == nullptr) return;
  QKeyEvent e(type, qtKey, mods, text);
  QApplication::sendEvent(target, &e);
}

Qt::MouseButton QtButton(TMouseButton b) {
  return b == TMouseButton::mbRight ? Qt::RightButton : b == TMouseButton::mbMiddle ? Qt::MiddleButton : Qt::LeftButton;
}

QPoint WidgetPoint(TControl* c, int x, int y) {
  QPoint p(x, y);
  if (auto* host = dynamic_cast<TControlHost*>(c->Widget())) p += host->ClientOrigin();
  return p;
}

void SendMouse(TControl* c, QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons,
               TShiftState shift) {
  QWidget* w = c->Widget();
  QPoint local = WidgetPoint(c, x, y);
  QPoint global = w->mapToGlobal(local);
  QPoint inWindow = w->mapTo(w->window(), local);
  QMouseEvent e(type, QPointF(local), QPointF(inWindow), QPointF(global), button, buttons, ModifiersOf(shift));
  QApplication::sendEvent(w, &e);
}

}  // namespace

void PressKey(int vk, TShiftState shift) {
  int qtKey = QtKeyOfVirtualKey(vk);
  if (vk == VK_TAB && (shift & ssShift)) qtKey = Qt::Key_Backtab;
  QString text = TextOfKey(vk, shift);
  SendKey(QEvent::KeyPress, qtKey, ModifiersOf(shift), text);
  SendKey(QEvent::KeyRelease, qtKey, ModifiersOf(shift), text);
}

void TypeText(const std::string& text) {
  for (unsigned char ch : text) {
    QString s = ToQt(std::string(1, static_cast<char>(ch)));
    QChar q = s.at(0);
    int key = Qt::Key_unknown;
    Qt::KeyboardModifiers mods;
    if (q.isLetter() && q.unicode() < 128) {
      key = Qt::Key_A + (q.toUpper().unicode() - 'A');
      if (q.isUpper()) mods |= Qt::ShiftModifier;
    } else if (q.isDigit() && q.unicode() < 128) {
      key = Qt::Key_0 + (q.unicode() - '0');
    } else if (q == ' ') {
      key = Qt::Key_Space;
    } else {
      key = q.toUpper().unicode();  // Qt keys of Latin-1 symbols and letters are their code points
    }
    SendKey(QEvent::KeyPress, key, mods, s);
    SendKey(QEvent::KeyRelease, key, mods, s);
  }
}

void MouseDown(TControl* control, int x, int y, TMouseButton button, TShiftState shift) {
  SendMouse(control, QEvent::MouseButtonPress, x, y, QtButton(button), QtButton(button), shift);
}

void MouseUp(TControl* control, int x, int y, TMouseButton button, TShiftState shift) {
  SendMouse(control, QEvent::MouseButtonRelease, x, y, QtButton(button), Qt::NoButton, shift);
}

void MouseMove(TControl* control, int x, int y, TShiftState shift) {
  Qt::MouseButtons held = QApplication::mouseButtons();
  SendMouse(control, QEvent::MouseMove, x, y, Qt::NoButton, held, shift);
}

void Click(TControl* control, int x, int y, TMouseButton button) {
  MouseDown(control, x, y, button);
  MouseUp(control, x, y, button);
}

void Click(TControl* control) { Click(control, control->Width() / 2, control->Height() / 2); }

void DoubleClick(TControl* control, int x, int y) {
  Click(control, x, y);
  SendMouse(control, QEvent::MouseButtonDblClick, x, y, Qt::LeftButton, Qt::LeftButton, 0);
  MouseUp(control, x, y);
}

void ScrollBarAction(TCustomControl* control, int bar, int action, int thumb) {
  auto* host = dynamic_cast<TControlHost*>(control->Widget());
  if (host == nullptr) return;
  QScrollBar* sb = host->Bar(bar);
  switch (action) {
    case SB_LINEUP: sb->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case SB_LINEDOWN: sb->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case SB_PAGEUP: sb->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case SB_PAGEDOWN: sb->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case SB_TOP: sb->triggerAction(QAbstractSlider::SliderToMinimum); break;
    case SB_BOTTOM: sb->triggerAction(QAbstractSlider::SliderToMaximum); break;
    default:
      sb->setSliderDown(true);
      sb->setSliderPosition(thumb);
      sb->setSliderDown(false);
      break;
  }
}

void WhenIdle(std::function<void()> work) {
  QTimer::singleShot(0, [work = std::move(work)] { Application().Guard(work); });
}

void ProcessPending() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

void RunLoopFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

namespace {
std::string CapturePath(const std::string& name) {
  QDir().mkpath(BRIMVALE_BINARY_DIR "/captures");
  return std::string(BRIMVALE_BINARY_DIR) + "/captures/" + name + ".png";
}
}  // namespace

std::string CaptureToPng(TControl* control, const std::string& name) {
  ProcessPending();
  std::string path = CapturePath(name);
  QPixmap pixmap = control->Widget()->grab();
  if (!pixmap.save(QString::fromStdString(path), "PNG")) return std::string();
  return path;
}

std::string ScreenshotToPng(TForm* form, const std::string& name) {
  ProcessPending();
  QWidget* w = form->Widget();
  QScreen* screen = w->screen();
  if (screen == nullptr || w->windowHandle() == nullptr) return std::string();
  std::string path = CapturePath(name);
  QPixmap pixmap = screen->grabWindow(w->winId());
  if (pixmap.isNull() || !pixmap.save(QString::fromStdString(path), "PNG")) return std::string();
  return path;
}

}  // namespace platform::testing
