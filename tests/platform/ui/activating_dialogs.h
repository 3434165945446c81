// Scripted answers whose message boxes and font dialogs take the activation as the
// program's real ones do: each first shows a real dialog window over the active window,
// waits until the window system has activated it, closes it and waits until the window
// that was active has the activation back; then the script answers. For tests under a
// window manager of what coming back from a dialog does to a form.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <string>

#include "platform/base/dialogs.h"
#include "platform/testing/ui_testing.h"

namespace platform::testing {

class ActivatingDialogs : public ScriptedDialogs {
 public:
  DialogResult MessageBox(const std::string& text, const std::string& caption, MessageKind kind,
                          MessageButtons buttons) override {
    PassActivation(text);
    return ScriptedDialogs::MessageBox(text, caption, kind, buttons);
  }
  bool ChooseFont(FontChoice& font) override {
    PassActivation("Font");
    return ScriptedDialogs::ChooseFont(font);
  }

  // Dialog windows that were the active window, and those after which the window active
  // before had the activation back.
  int BoxesActivated() const { return boxesActivated_; }
  int ReturnedTo() const { return returnedTo_; }

 private:
  static constexpr int kWaitMs = kConditionMs;
  static constexpr int kReturnMs = 1500;

  // A real dialog window over the active one takes the activation and gives it back.
  void PassActivation(const std::string& text) {
    QPointer<QWidget> before = QApplication::activeWindow();
    {
      QMessageBox box(QMessageBox::Information, "Message", QString::fromLatin1(text.c_str()), QMessageBox::Ok,
                      before);
      box.open();
      box.activateWindow();
      if (RunLoopUntil([&box] { return QApplication::activeWindow() == &box; }, kWaitMs)) ++boxesActivated_;
      box.done(QMessageBox::Ok);
    }
    if (before == nullptr) return;
    // The window manager gives the activation back to the box's owner; should it pass
    // over it, the person clicks the window.
    const auto back = [&before] { return before == nullptr || QApplication::activeWindow() == before; };
    if (!RunLoopUntil(back, kReturnMs) && before != nullptr) {
      before->activateWindow();
      RunLoopUntil(back, kWaitMs);
    }
    if (before != nullptr && QApplication::activeWindow() == before) ++returnedTo_;
  }

  int boxesActivated_ = 0;
  int returnedTo_ = 0;
};

}  // namespace platform::testing
