// Test helpers for windows (see ui_testing.h).
#include "platform/testing/ui_testing.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/QTest>

#include <cstdlib>
#include <memory>

#include "platform/ui/qt_internal.h"

#ifndef BRIMVALE_BINARY_DIR
#define BRIMVALE_BINARY_DIR "."
#endif

namespace platform::testing {

void StartUiForTests(int& argc, char** argv) {
  // Left alone when already set, so a run under a real X server keeps its platform; it must be set
  // before the application exists, because Qt picks the platform then.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  TApplication::Initialize(argc, argv);
  // Made before any test runs, so the test main's listener counts its failures from the first test
  // on.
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
    // Ctrl with a letter types the control character: Ctrl+C gives 'C' - 'A' + 1 = 3. Without
    // Shift, 'A' (65) plus 32 types 'a' (97).
    if (shift & ssCtrl) return QString(QChar(vk - 'A' + 1));
    return QString(QChar((shift & ssShift) ? vk : vk + 32));
  }
  // Ctrl with anything but a letter types nothing, and so does a shifted digit.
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

// Through QTest, so that the events are as spontaneous as the keyboard's (shortcuts,
// focus on click).
void SendKey(QEvent::Type type, int qtKey, Qt::KeyboardModifiers mods, const QString& text) {
  // The key goes to the focus widget, else to the active window; with neither, the key is dropped.
  QWidget* target = QApplication::focusWidget();
  if (target == nullptr) target = QApplication::activeWindow();
  if (target == nullptr) return;
  QTest::sendKeyEvent(type == QEvent::KeyPress ? QTest::Press : QTest::Release, target, static_cast<Qt::Key>(qtKey),
                      text, mods);
}

Qt::MouseButton QtButton(TMouseButton b) {
  return b == TMouseButton::mbRight ? Qt::RightButton : b == TMouseButton::mbMiddle ? Qt::MiddleButton : Qt::LeftButton;
}

QPoint WidgetPoint(TControl* c, int x, int y) {
  QPoint p(x, y);
  // A TControlHost's client area starts at ClientOrigin, so client coordinates are shifted by it;
  // other widgets take them unchanged.
  if (auto* host = dynamic_cast<TControlHost*>(c->Widget())) p += host->ClientOrigin();
  return p;
}

// The innermost widget under the point (a list's viewport, a combo's line edit), and
// the point in its coordinates: where the mouse really is.
std::pair<QWidget*, QPoint> Target(TControl* c, int x, int y) {
  QWidget* w = c->Widget();
  QPoint p = WidgetPoint(c, x, y);
  // A widget that is not a host hands the event to the child under the point, in that child's
  // coordinates; where childAt finds no child, the widget keeps the event.
  if (dynamic_cast<TControlHost*>(w) == nullptr) {
    if (QWidget* child = w->childAt(p)) return {child, child->mapFrom(w, p)};
  }
  return {w, p};
}

}  // namespace

void MouseDown(TControl* control, int x, int y, TMouseButton button, TShiftState shift) {
  auto [w, p] = Target(control, x, y);
  QTest::mousePress(w, QtButton(button), ModifiersOf(shift), p);
}

void MouseUp(TControl* control, int x, int y, TMouseButton button, TShiftState shift) {
  auto [w, p] = Target(control, x, y);
  QTest::mouseRelease(w, QtButton(button), ModifiersOf(shift), p);
}

void MouseMove(TControl* control, int x, int y, TShiftState) {
  auto [w, p] = Target(control, x, y);
  QTest::mouseMove(w, p);
}

void DoubleClick(TControl* control, int x, int y) {
  // Down, up, double click, up: what a double click gives a window.
  MouseDown(control, x, y);
  MouseUp(control, x, y);
  auto [w, p] = Target(control, x, y);
  QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, p);
  MouseUp(control, x, y);
}

void PressKey(int vk, TShiftState shift) {
  int qtKey = QtKeyOfVirtualKey(vk);
  // Qt widgets receive Shift+Tab as Key_Backtab, so the key is swapped to match.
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
    // ASCII letters map to keys by their upper case, with Shift added for capitals: 'e' gives
    // Key_A + 4 = Key_E, and 'E' gives the same key with Shift. Letters at 128 and up, such as
    // 'é', take the last branch.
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

void Click(TControl* control, int x, int y, TMouseButton button) {
  MouseDown(control, x, y, button);
  MouseUp(control, x, y, button);
}

void Click(TControl* control) { Click(control, control->Width() / 2, control->Height() / 2); }

void TurnWheel(TControl* control, int delta) {
  const QPoint at(control->Width() / 2, control->Height() / 2);
  // The event carries only a vertical angle delta and no pixel delta; ProcessPending then lets
  // whatever the event queued run.
  QWheelEvent e(at, control->Widget()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(control->Widget(), &e);
  ProcessPending();
}

bool ChooseMenuItem(TForm* form, TMenuItem* item) {
  auto* bar = form->Widget()->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
  // Only a menu bar directly under the form's widget counts; an item with no parent menu item
  // gives false.
  if (bar == nullptr || item->Parent() == nullptr) return false;
  QMenu* menu = item->Parent()->SubMenu();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
  // The item is clicked only once its menu shows, waiting up to kConditionMs; true means the click
  // was sent, not that the item's action ran.
  if (!RunLoopUntil([menu] { return menu->isVisible(); })) return false;
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item->Action()).center());
  return true;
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
      // Any other action, SB_THUMBTRACK and SB_THUMBPOSITION included, is a drag: the slider is
      // held down while it moves, then released. The position is clamped to the bar's range.
      sb->setSliderDown(true);
      sb->setSliderPosition(thumb);
      sb->setSliderDown(false);
      break;
  }
}

void WhenIdle(std::function<void()> work) {
  // A zero timer runs `work` on the next pass of whatever loop is running then, so if the caller
  // opens a modal form next, that form's loop runs it.
  QTimer::singleShot(0, [work = std::move(work)] { Application().Guard(work); });
}

void WhenModalShown(std::function<bool(TForm&)> wanted, std::function<void(TForm&)> act) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [wanted = std::move(wanted), act = std::move(act), weak = std::weak_ptr<std::function<void()>>(poll)] {
    auto self = weak.lock();
    for (TForm* form : Screen().Forms()) {
      // The first matching form in Screen().Forms() order is taken; what its showing posted is
      // handled before `act` runs.
      if (form->Modal() && form->Visible() && wanted(*form)) {
        ProcessPending();
        Application().Guard([&] { act(*form); });
        return;
      }
    }
    // With no match it tries again in 5 ms, with no upper bound; after `act` has run, no timer
    // holds the function and it is freed.
    if (self) QTimer::singleShot(5, [self] { (*self)(); });
  };
  // The poll keeps itself alive through its pending timer until it has run `act`.
  QTimer::singleShot(0, [poll] { (*poll)(); });
}

void ProcessPending() {
  // It runs five rounds because handling one batch can post more; whatever the last round posts
  // waits for the next call.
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

bool RunLoopUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  // done() is asked again after the loop so that a condition met on the last pass counts; with
  // timeoutMs 0 the loop never runs.
  return done();
}

namespace {
// Runs on other platforms (the Xvfb run) write files of their own beside the offscreen ones.
std::string CapturePath(const std::string& name) {
  QDir().mkpath(BRIMVALE_BINARY_DIR "/captures");
  std::string platform = PlatformName();
  // Platform "xcb" and name "menu" give "menu_xcb.png"; the offscreen platform, or a name that
  // already holds "xcb", gets no suffix.
  std::string suffix = platform == "offscreen" || name.find(platform) != std::string::npos ? "" : "_" + platform;
  return std::string(BRIMVALE_BINARY_DIR) + "/captures/" + name + suffix + ".png";
}
}  // namespace

std::string CaptureToPng(TControl* control, const std::string& name) {
  ProcessPending();
  std::string path = CapturePath(name);
  QPixmap pixmap = control->Widget()->grab();
  // grab renders the widget itself; an empty string means the save failed.
  if (!pixmap.save(QString::fromStdString(path), "PNG")) return std::string();
  return path;
}

std::string ScreenshotToPng(TForm* form, const std::string& name) {
  ProcessPending();
  QWidget* w = form->Widget();
  QScreen* screen = w->screen();
  // This needs a native window and a screen; without them, or after a null grab or a failed save,
  // the result is an empty string.
  if (screen == nullptr || w->windowHandle() == nullptr) return std::string();
  std::string path = CapturePath(name);
  QPixmap pixmap = screen->grabWindow(w->winId());
  if (pixmap.isNull() || !pixmap.save(QString::fromStdString(path), "PNG")) return std::string();
  return path;
}

}  // namespace platform::testing
