// The end of the session from outside the program: SIGTERM or SIGHUP (a logout, a system
// shut-down, a closed terminal) and the X connection lost under the running program.
//
// Either way the program closes as its own exit does, but without asking anything: every
// message box and dialog shown at that moment is closed as if cancelled, later ones are
// answered unseen (see UnattendedAnswer) with their text written to the error output, and
// every message loop ends (TApplication::EndSession).
//
// Signals: the handler only writes the signal's number into a pipe (async-signal-safe);
// the pipe's read end is watched by the message loop, which ends the session from the UI
// thread. The handler stays installed while the program closes, so that a second signal
// can neither kill the process in the middle of a write nor start a second close.
//
// The X connection: the toolkit ends the process with exit() on the UI thread when the
// connection breaks, right after a message saying so. While a watch lives, that message
// (any toolkit message while the connection is broken) ends the session and runs
// `windowSystemGone` before the process goes, with message processing off (nothing can be
// drawn or read from the server any more); the process then ends at once (exit status 1,
// as the toolkit's), under the loops still running, without freeing or destroying anything.
// An exit procedure runs `windowSystemGone` should the message not come.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/base/dialogs.h"

namespace platform {

class SessionEndWatch {
 public:
  // Installs the SIGTERM and SIGHUP handlers and the exit procedure. `windowSystemGone`
  // closes the program's files when the process is ended under it; it frees no window
  // (Application().WindowSystemIsGone() tells it apart from the end by a signal).
  explicit SessionEndWatch(std::function<void()> windowSystemGone);
  // Puts the signals' previous handlers back.
  ~SessionEndWatch();
  SessionEndWatch(const SessionEndWatch&) = delete;
  SessionEndWatch& operator=(const SessionEndWatch&) = delete;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// Ends the session now (what a watched signal does, from the UI thread): open dialogs are
// cancelled, later ones answered unseen, the application's loops end. Once only.
void EndSessionWithoutQuestions();

// The answer a message box gets without being shown: OK where it is the only button,
// Abort for Abort/Retry/Ignore, else Cancel, as closing the box would answer.
DialogResult UnattendedAnswer(MessageButtons buttons);

}  // namespace platform
