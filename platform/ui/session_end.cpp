// The end of the session from outside (see session_end.h).
#include "platform/ui/session_end.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/ui/forms.h"
#include "platform/ui/x11_events.h"

namespace platform {

namespace {

constexpr int kWatchedSignals[] = {SIGTERM, SIGHUP};
constexpr int kNoPipe = -1;
// The exit code when the window system went away (the toolkit's own).
constexpr int kExitWindowSystemGone = 1;

// The pipe's write end for the signal handler (a plain int: all the handler may touch).
volatile sig_atomic_t signalPipe = kNoPipe;

extern "C" void NoteSignal(int signo) {
  const int savedErrno = errno;
  const int fd = signalPipe;
  if (fd != kNoPipe) {
    const unsigned char byte = static_cast<unsigned char>(signo);
    // A full pipe already holds a wake-up: the byte may be dropped.
    [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
  }
  errno = savedErrno;
}

// Dialogs asked while the session ends: nobody is there to answer them.
class UnattendedDialogs : public DialogService {
 public:
  DialogResult MessageBox(const std::string& text, const std::string&, MessageKind, MessageButtons buttons) override {
    Note(text);
    return UnattendedAnswer(buttons);
  }
  std::optional<std::string> InputBox(const std::string&, const std::string& prompt, const std::string&) override {
    Note(prompt);
    return std::nullopt;
  }
  std::optional<std::string> OpenFile(const FileDialogOptions& options) override {
    Note(options.title);
    return std::nullopt;
  }
  std::optional<std::string> SaveFile(const FileDialogOptions& options) override {
    Note(options.title);
    return std::nullopt;
  }
  bool ChooseFont(FontChoice&) override { return false; }
  bool ChooseColor(ColorChoice&) override { return false; }
  bool PrintSetup() override { return false; }
  bool PrintDialog(PrintPages&) override { return false; }

 private:
  static void Note(const std::string& text) {
    std::fprintf(stderr, "%s: not asked, the session is ending: %s\n", Application().Title().c_str(), text.c_str());
  }
};

// Every dialog running its own loop now (a message box, a file dialog) ends as cancelled.
void CancelOpenDialogs() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(widget);
    if (dialog != nullptr && dialog->isVisible()) dialog->reject();
  }
}

SessionEndWatch::State* liveWatch = nullptr;
QtMessageHandler previousMessageHandler = nullptr;

bool WindowSystemExit();

}  // namespace

struct SessionEndWatch::State {
  std::function<void()> windowSystemGone;
  int readEnd = kNoPipe;
  int writeEnd = kNoPipe;
  std::unique_ptr<QSocketNotifier> notifier;
  struct sigaction previous[std::size(kWatchedSignals)] = {};
  std::thread::id uiThread = std::this_thread::get_id();
  bool closing = false;
};

namespace {

void DrainPipe(int fd) {
  unsigned char bytes[64];
  while (read(fd, bytes, sizeof bytes) > 0) {
  }
}

// The toolkit says why it ends the process before it calls exit(): a message while the X
// connection is broken is the last moment at which everything the program holds is still
// there (exit() destroys static objects before the later exit procedures run).
void WatchToolkitMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (previousMessageHandler != nullptr)
    previousMessageHandler(type, context, text);
  else
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr || xcb_connection_has_error(connection) == 0) return;
  // The toolkit ends the process next. The program's files are closed now; the process
  // then ends at once, under whatever loops run (a message box's, a modal form's): static
  // objects are not destroyed, since freeing a window under its own loop frees what that
  // loop still uses (a message box on its caller's stack among the children).
  if (WindowSystemExit()) {
    std::fflush(nullptr);
    std::_Exit(kExitWindowSystemGone);
  }
}

// The window system is gone: the program closes its files without it. From the toolkit's
// last message, else from exit() (then only as far as the static objects still stand).
// True when it closed them now.
bool WindowSystemExit() {
  SessionEndWatch::State* watch = liveWatch;
  if (watch == nullptr || watch->closing || std::this_thread::get_id() != watch->uiThread) return false;
  watch->closing = true;
  Application().WindowSystemGone();
  EndSessionWithoutQuestions();
  if (watch->windowSystemGone) watch->windowSystemGone();
  return true;
}

void WindowSystemExitProcedure() { WindowSystemExit(); }

bool OpenPipe(int fds[2]) {
  if (pipe(fds) != 0) return false;
  for (int i = 0; i < 2; ++i) {
    fcntl(fds[i], F_SETFD, FD_CLOEXEC);
    fcntl(fds[i], F_SETFL, fcntl(fds[i], F_GETFL) | O_NONBLOCK);
  }
  return true;
}

}  // namespace

SessionEndWatch::SessionEndWatch(std::function<void()> windowSystemGone) : state_(std::make_unique<State>()) {
  state_->windowSystemGone = std::move(windowSystemGone);
  int fds[2];
  if (OpenPipe(fds)) {
    state_->readEnd = fds[0];
    state_->writeEnd = fds[1];
    state_->notifier = std::make_unique<QSocketNotifier>(state_->readEnd, QSocketNotifier::Read);
    const int readEnd = state_->readEnd;
    QObject::connect(state_->notifier.get(), &QSocketNotifier::activated, [readEnd] {
      DrainPipe(readEnd);
      EndSessionWithoutQuestions();
    });
    signalPipe = state_->writeEnd;
    struct sigaction action = {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kWatchedSignals); ++i) sigaction(kWatchedSignals[i], &action, &state_->previous[i]);
  } else {
    std::perror("no pipe for the end of the session");
  }
  previousMessageHandler = qInstallMessageHandler(WatchToolkitMessages);
  static bool exitProcedureChained = false;
  if (!exitProcedureChained) {
    exitProcedureChained = true;
    std::atexit(WindowSystemExitProcedure);
  }
  liveWatch = state_.get();
}

SessionEndWatch::~SessionEndWatch() {
  if (liveWatch == state_.get()) liveWatch = nullptr;
  qInstallMessageHandler(previousMessageHandler);
  if (state_->writeEnd == kNoPipe) return;
  for (size_t i = 0; i < std::size(kWatchedSignals); ++i) sigaction(kWatchedSignals[i], &state_->previous[i], nullptr);
  signalPipe = kNoPipe;
  state_->notifier.reset();
  close(state_->readEnd);
  close(state_->writeEnd);
}

void EndSessionWithoutQuestions() {
  if (Application().SessionEnding()) return;
  static UnattendedDialogs unattended;
  SetDialogService(&unattended);
  Application().EndSession();
  if (!Application().WindowSystemIsGone()) CancelOpenDialogs();
}

DialogResult UnattendedAnswer(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::OK: return DialogResult::OK;
    case MessageButtons::AbortRetryIgnore: return DialogResult::Abort;
    default: return DialogResult::Cancel;
  }
}

}  // namespace platform
