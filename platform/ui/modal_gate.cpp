// The windows a modal form holds still (see modal_gate.h).
#include "platform/ui/modal_gate.h"

#include <QApplication>
#include <QEvent>

#include <algorithm>

namespace platform {

namespace {

// The entries of every gate alive at once: held gathers the windows of all running modal loops, so
// a window held by an outer loop stays held while an inner loop runs, and each gate takes out only
// its own entries when it ends.
struct GateState {
  std::vector<QPointer<QWidget>> held;
  // The running modal forms, innermost last.
  std::vector<QPointer<QWidget>> modals;
};

GateState& State() {
  static GateState state;
  return state;
}

// Only these events are dropped for a held window; paint, resize, show, hover and the like pass,
// so held windows keep drawing as before.
bool IsUserInput(const QEvent& e) {
  switch (e.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
      return true;
    default:
      return false;
  }
}

void BringModalForward() {
  if (QWidget* modal = InnermostModalForm()) {
    modal->raise();
    modal->activateWindow();
  }
}

// Filters the events of every object in the application; returning true stops an event there,
// false lets it go on to its receiver.
class InputGate : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* e) override {
    const bool input = IsUserInput(*e);
    // Only a close from the window system (spontaneous) is stopped; a close the program asks for
    // itself still reaches a held window.
    const bool close = e->type() == QEvent::Close && e->spontaneous();
    if (!input && !close) return false;
    auto* widget = qobject_cast<QWidget*>(obj);
    // HeldByModalForm goes from the widget to its top-level window, so input to any control inside
    // a held window is caught, not just input to the window itself.
    if (widget == nullptr || !HeldByModalForm(widget)) return false;
    if (e->type() == QEvent::MouseButtonPress) BringModalForward();
    // An accepted override keeps the key from any shortcut; the key itself is dropped next.
    if (e->type() == QEvent::ShortcutOverride) e->accept();
    else e->ignore();
    return true;
  }
};

// The filter is made on the first gate only and parented to the application, which owns and
// deletes it; every later gate reuses it.
void InstallGate() {
  static InputGate* gate = nullptr;
  if (gate != nullptr) return;
  gate = new InputGate;
  gate->setParent(qApp);
  qApp->installEventFilter(gate);
}

// Popups, tooltips and splash screens are never held, so a menu or tooltip open when the modal
// loop starts keeps answering.
bool IsPassingWindow(const QWidget* w) {
  const Qt::WindowType type = w->windowType();
  return type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen;
}

}  // namespace

ModalGate::ModalGate(QWidget* modal) : modal_(modal) {
  InstallGate();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // Skipping windows already held keeps this gate's list apart from outer gates' lists, so its
    // destructor frees only what it added; hidden windows and windows shown later are never held.
    if (w == modal || !w->isVisible() || IsPassingWindow(w) || HeldByModalForm(w)) continue;
    held_.emplace_back(w);
    State().held.emplace_back(w);
  }
  State().modals.emplace_back(modal);
}

ModalGate::~ModalGate() {
  GateState& state = State();
  // Entries whose widget has been deleted read as null through QPointer and are removed as well.
  std::erase_if(state.held, [this](const QPointer<QWidget>& w) {
    return w == nullptr || std::find(held_.begin(), held_.end(), w) != held_.end();
  });
  std::erase_if(state.modals, [this](const QPointer<QWidget>& w) { return w == nullptr || w == modal_; });
}

bool HeldByModalForm(const QWidget* widget) {
  if (widget == nullptr) return false;
  const QWidget* window = widget->window();
  const auto& held = State().held;
  return std::any_of(held.begin(), held.end(), [window](const QPointer<QWidget>& w) { return w == window; });
}

// Searches from the innermost form outward and skips one that is hidden, so the innermost shown
// form is the one brought forward.
QWidget* InnermostModalForm() {
  for (auto it = State().modals.rbegin(); it != State().modals.rend(); ++it)
    if (*it != nullptr && (*it)->isVisible()) return *it;
  return nullptr;
}

}  // namespace platform
