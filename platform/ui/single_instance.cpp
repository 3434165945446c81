// One running copy per program name (see single_instance.h).
#include "platform/ui/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QSocketNotifier>
#include <QWidget>

#include <cstring>

#include "platform/base/folders.h"
#include "platform/ui/forms.h"
#include "platform/ui/modal_gate.h"
#include "platform/ui/qt_internal.h"

namespace platform {

namespace {

// Prefix of every instance name; InstanceName puts it before the title, so the hashed file names
// depend on it too.
constexpr char kNamePrefix[] = "PREVINST:";
constexpr size_t kTitleMax = 512;
constexpr int kHashHexDigits = 32;
constexpr char kRequest[] = "ACTIVATE\n";
constexpr size_t kRequestLength = sizeof(kRequest) - 1;
// How long the first copy waits for a connected copy's request.
constexpr int kRequestWaitMs = 200;
constexpr int kBacklog = 8;

// The first 32 hex digits (16 bytes) of the SHA-256 of the name, so any title, however long or
// odd, gives a fixed-length file name that fits a socket path.
std::string HashedName(const std::string& instanceName) {
  const QByteArray digest =
      QCryptographicHash::hash(QByteArray::fromStdString(instanceName), QCryptographicHash::Sha256).toHex();
  return "instance-" + digest.left(kHashHexDigits).toStdString();
}

// The socket address of a path; false when the path does not fit.
bool SocketAddress(const std::string& path, sockaddr_un& address) {
  // The zeroed address ends the copied path with a zero; the size check keeps room for that zero
  // in sun_path.
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size());
  return true;
}

// A connected copy of the same user that sent the request.
bool IsActivationRequest(int client) {
  // Only a peer running under this process's effective user id counts; any other connection is
  // read no further.
  ucred peer{};
  socklen_t length = sizeof peer;
  if (getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != geteuid()) return false;
  // One byte more than the request, so a peer that sends more than "ACTIVATE\n" fills 10 bytes and
  // fails the length check of 9. Each wait lasts up to kRequestWaitMs, and silence or a closed
  // connection ends the loop.
  char buffer[kRequestLength + 1] = {};
  size_t got = 0;
  while (got < sizeof buffer) {
    pollfd p{client, POLLIN, 0};
    if (poll(&p, 1, kRequestWaitMs) <= 0) break;
    const ssize_t n = read(client, buffer + got, sizeof buffer - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got == kRequestLength && std::memcmp(buffer, kRequest, kRequestLength) == 0;
}

void BringForward(QWidget* window) {
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace

struct InstanceGuard::Listener {
  int fd = -1;
  std::unique_ptr<QSocketNotifier> notifier;
  ~Listener() {
    notifier.reset();
    if (fd >= 0) close(fd);
  }
};

InstanceGuard::InstanceGuard(const std::string& instanceName) : name_(instanceName) {
  OnActivate = [] { BringProgramForward(); };
  // O_NOFOLLOW refuses a symbolic link at the lock path; mode 0600 applies only when the file is
  // made here. Any failure leaves first_ false.
  lockFd_ = open(LockPath(name_).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd_ < 0) return;
  // LOCK_NB makes a lock held by another copy fail at once instead of waiting for it.
  if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    close(lockFd_);
    lockFd_ = -1;
    return;
  }
  first_ = true;
}

InstanceGuard::~InstanceGuard() {
  // The socket file is removed only by the copy that listened, and before the lock drops: once the
  // lock is free, a new first copy may bind its own socket at the same path.
  if (listener_ != nullptr) {
    listener_.reset();
    unlink(SocketPath(name_).c_str());
  }
  if (lockFd_ >= 0) close(lockFd_);  // drops the lock
}

std::string InstanceGuard::LockPath(const std::string& instanceName) {
  return WorkFolder() + "/" + HashedName(instanceName) + ".lock";
}

std::string InstanceGuard::SocketPath(const std::string& instanceName) {
  return WorkFolder() + "/" + HashedName(instanceName) + ".sock";
}

void InstanceGuard::Listen() {
  // Only the lock holder listens, once. Every failure below returns quietly; the unique_ptr then
  // closes the socket.
  if (!first_ || listener_ != nullptr) return;
  const std::string path = SocketPath(name_);
  sockaddr_un address;
  if (!SocketAddress(path, address)) return;
  auto listener = std::make_unique<Listener>();
  listener->fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener->fd < 0) return;
  // Holding the lock, any socket file left there is a crashed copy's.
  unlink(path.c_str());
  if (bind(listener->fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return;
  // The socket file is limited to its owner; IsActivationRequest checks the peer's user as well.
  chmod(path.c_str(), 0600);
  if (listen(listener->fd, kBacklog) != 0) {
    unlink(path.c_str());
    return;
  }
  listener->notifier = std::make_unique<QSocketNotifier>(listener->fd, QSocketNotifier::Read);
  const int fd = listener->fd;
  // The listening socket is non-blocking, so the loop accepts every queued connection and ends
  // when accept4 fails with none left. Each request is read and answered on the UI thread before
  // the next.
  QObject::connect(listener->notifier.get(), &QSocketNotifier::activated, [this, fd] {
    for (;;) {
      const int client = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) return;
      const bool asked = IsActivationRequest(client);
      close(client);
      if (asked && OnActivate) Application().Guard(OnActivate);
    }
  });
  listener_ = std::move(listener);
}

bool InstanceGuard::ActivateRunningInstance() {
  sockaddr_un address;
  if (!SocketAddress(SocketPath(name_), address)) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // MSG_NOSIGNAL keeps a connection closed by the other side from raising SIGPIPE here. True once
  // the request is sent; no answer is awaited.
  const bool sent = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                    send(fd, kRequest, kRequestLength, MSG_NOSIGNAL) == static_cast<ssize_t>(kRequestLength);
  close(fd);
  return sent;
}

std::string InstanceName() {
  std::string title = FromQt(QCoreApplication::applicationName());
  // Cut to kTitleMax bytes, so the name and its hash stay bounded.
  if (title.size() > kTitleMax) title.resize(kTitleMax);
  return kNamePrefix + title;
}

ForwardResult BringProgramForward() {
  // The cases are tried in order and the first that applies returns; Nothing comes only when no
  // main window exists and no other case applied.
  TForm* main = Application().MainForm();
  QWidget* mainWindow = main != nullptr ? main->Widget() : nullptr;
  if (mainWindow != nullptr && mainWindow->isMinimized()) {
    // Clearing the minimised flag and setting the active one restores the window before it is
    // raised.
    mainWindow->setWindowState((mainWindow->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    BringForward(mainWindow);
    return ForwardResult::RestoredMainWindow;
  }
  TForm* last = LastActiveForm();
  if (last != nullptr && last != main) {
    QWidget* window = last->Widget();
    // A hidden or disabled form, or one that a modal form blocks, is passed over for the cases
    // below.
    if (window->isVisible() && window->isEnabled() && !HeldByModalForm(window)) {
      BringForward(window);
      return ForwardResult::RaisedLastActiveForm;
    }
  }
  // The main window (or the form above) being active while a modal form runs must not
  // hide the one window that takes input.
  if (QWidget* modal = InnermostModalForm()) {
    BringForward(modal);
    return ForwardResult::RaisedModalForm;
  }
  if (mainWindow == nullptr) return ForwardResult::Nothing;
  BringForward(mainWindow);
  return ForwardResult::RaisedMainWindow;
}

}  // namespace platform
