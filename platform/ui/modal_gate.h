// The windows a modal form holds still. While a form runs modally, every window that was
// shown when its loop started takes no input: clicks, keys, wheel turns, context menus and
// the window manager's close are dropped, and a click there brings the modal form back to
// the front. Windows shown later (a window opened beside a modal dialog) stay usable, and
// the held windows keep their look. Nested modal loops add what they find and free it
// again when they end.
#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

namespace platform {

class ModalGate {
 public:
  // Holds the shown top-level windows other than `modal` and those already held.
  explicit ModalGate(QWidget* modal);
  ~ModalGate();
  ModalGate(const ModalGate&) = delete;
  ModalGate& operator=(const ModalGate&) = delete;

 private:
  std::vector<QPointer<QWidget>> held_;
  QPointer<QWidget> modal_;
};

// True while a running modal loop holds the top-level window of `widget`.
bool HeldByModalForm(const QWidget* widget);

// The innermost running modal form that is shown; null when none runs.
QWidget* InnermostModalForm();

}  // namespace platform
