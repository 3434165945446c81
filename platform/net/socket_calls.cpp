// POSIX sockets with Winsock numbers, and readiness turned into posted messages.
#include "platform/net/socket_calls.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "platform/net/net_loop.h"
#include "platform/net/winsock_errors.h"

namespace platform {

namespace {

// Must run right after the failing call, before anything else can change errno.
int LastWsaError() { return WsaErrorFromErrno(errno); }

// What WSAAsyncSelect asked for one descriptor, and which notices may go out now.
struct SelectState {
  HWND wnd = 0;
  UINT msg = 0;
  long events = 0;
  int watch = 0;
  bool connecting = false;  // FD_CONNECT is owed
  bool readArmed = true;    // FD_READ / FD_CLOSE may be posted
  bool writeArmed = false;  // FD_WRITE may be posted
  bool closeReported = false;
};

std::map<int, SelectState>& Selects() {
  static std::map<int, SelectState> selects;
  return selects;
}

// wParam carries the descriptor; lParam the event in its low word and the Winsock error in its
// high word.
void Post(int fd, const SelectState& s, long event, int error) {
  NetLoop().PostMessage(s.wnd, s.msg, static_cast<WPARAM>(fd), MAKELPARAM(static_cast<int>(event), error));
}

void UpdateWatch(int fd) {
  auto it = Selects().find(fd);
  if (it == Selects().end()) return;
  SelectState& s = it->second;
  // Reading is watched only after any connect ends, while armed, before a close was posted and
  // when FD_READ or FD_CLOSE was asked; writing is watched during a connect, since completion
  // shows as writable, or while armed for FD_WRITE.
  const bool read = !s.connecting && s.readArmed && !s.closeReported && (s.events & (FD_READ | FD_CLOSE)) != 0;
  const bool write = s.connecting || (s.writeArmed && (s.events & FD_WRITE) != 0);
  NetLoop().ChangeWatch(s.watch, read, write);
}

// The read side is ready: bytes wait (FD_READ), or the connection ended (FD_CLOSE).
void ReadReady(int fd, SelectState& s) {
  char probe;
  // Peeks one byte without taking it, so the data stays for the owner's receive; a positive count
  // disarms reading until that receive, because poll would report the same bytes every round.
  ssize_t n = ::recv(fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
  if (n > 0) {
    s.readArmed = false;
    if (s.events & FD_READ) Post(fd, s, FD_READ, 0);
    return;
  }
  // A spurious wake-up leaves everything armed; 0 bytes is an orderly close posted with error 0,
  // any other failure is posted with its error, and after either the read side is never watched
  // again.
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  s.closeReported = true;
  if (s.events & FD_CLOSE) Post(fd, s, FD_CLOSE, n == 0 ? 0 : LastWsaError());
}

void WriteReady(int fd, SelectState& s) {
  if (s.connecting) {
    int error = 0;
    socklen_t len = sizeof error;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
    s.connecting = false;
    const int wsa = error == 0 ? 0 : WsaErrorFromErrno(error);
    if (s.events & FD_CONNECT) Post(fd, s, FD_CONNECT, wsa);
    // A failed connect disarms reading, so the watch stays off until a receive arms it again.
    if (wsa != 0) {
      s.readArmed = false;
      return;
    }
    s.writeArmed = true;  // FD_WRITE follows the connect
    return;
  }
  // FD_WRITE goes out once per arming; SocketSend arms it again when a send would block.
  if (!s.writeArmed) return;
  s.writeArmed = false;
  Post(fd, s, FD_WRITE, 0);
}

void Ready(int fd, bool readable, bool writable) {
  auto it = Selects().find(fd);
  if (it == Selects().end()) return;
  // Writing is handled first so FD_CONNECT precedes any read notice; the watch is recomputed from
  // the new state at the end.
  if (writable) WriteReady(fd, it->second);
  it = Selects().find(fd);
  if (it != Selects().end() && readable && !it->second.connecting && it->second.readArmed && !it->second.closeReported)
    ReadReady(fd, it->second);
  UpdateWatch(fd);
}

void StopSelect(int fd) {
  auto it = Selects().find(fd);
  if (it == Selects().end()) return;
  NetLoop().Unwatch(it->second.watch);
  Selects().erase(it);
}

}  // namespace

std::string TSockAddr::Text() const {
  char text[INET6_ADDRSTRLEN] = "";
  if (Family() == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&storage)->sin_addr, text, sizeof text);
  } else if (Family() == AF_INET6) {
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_addr, text, sizeof text);
  }
  return text;
}

std::uint16_t TSockAddr::Port() const {
  // The port comes back in host order; other families give 0, and SetPort leaves them unchanged.
  if (Family() == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&storage)->sin_port);
  if (Family() == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_port);
  return 0;
}

void TSockAddr::SetPort(std::uint16_t port) {
  if (Family() == AF_INET) reinterpret_cast<sockaddr_in*>(&storage)->sin_port = htons(port);
  if (Family() == AF_INET6) reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port = htons(port);
}

bool ParseNumericAddress(std::string_view text, std::uint16_t port, TSockAddr& out) {
  // Copied into a string because inet_pton needs terminated text; IPv4 is tried first, so "::1"
  // fails it and is taken as IPv6 with the sockaddr_in6 length.
  std::string s(text);
  out = TSockAddr{};
  auto* v4 = reinterpret_cast<sockaddr_in*>(&out.storage);
  if (::inet_pton(AF_INET, s.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    out.length = sizeof(sockaddr_in);
    return true;
  }
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&out.storage);
  if (::inet_pton(AF_INET6, s.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    out.length = sizeof(sockaddr_in6);
    return true;
  }
  out = TSockAddr{};
  return false;
}

int OpenSocket(int family, int type, int& error) {
  // Every socket is non-blocking and closed on exec; failure answers INVALID_SOCKET with the
  // Winsock error.
  int fd = ::socket(family, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  error = fd < 0 ? LastWsaError() : 0;
  return fd < 0 ? INVALID_SOCKET : fd;
}

int ConnectSocket(int fd, const TSockAddr& to) {
  // An immediate success returns 0 and posts no FD_CONNECT; an in-progress connect on a selected
  // socket waits for writability.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&to.storage), to.length) == 0) return 0;
  if (errno != EINPROGRESS && errno != EAGAIN) return LastWsaError();
  auto it = Selects().find(fd);
  if (it != Selects().end()) {
    it->second.connecting = true;
    UpdateWatch(fd);
  }
  return WSAEWOULDBLOCK;
}

long SocketSend(int fd, const void* data, size_t count, int& error, bool urgent) {
  // MSG_NOSIGNAL turns a send to a closed peer into an error instead of SIGPIPE; urgent data goes
  // out-of-band.
  ssize_t n = ::send(fd, data, count, MSG_NOSIGNAL | (urgent ? MSG_OOB : 0));
  error = n < 0 ? LastWsaError() : 0;
  if (error == WSAEWOULDBLOCK) {
    auto it = Selects().find(fd);
    if (it != Selects().end()) {
      it->second.writeArmed = true;
      UpdateWatch(fd);
    }
  }
  return n < 0 ? -1 : static_cast<long>(n);
}

long SocketSendTo(int fd, const void* data, size_t count, const TSockAddr& to, int& error) {
  ssize_t n = ::sendto(fd, data, count, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to.storage), to.length);
  error = n < 0 ? LastWsaError() : 0;
  return n < 0 ? -1 : static_cast<long>(n);
}

long SocketReceive(int fd, void* buffer, size_t count, int& error) {
  ssize_t n = ::recv(fd, buffer, count, 0);
  error = n < 0 ? LastWsaError() : 0;
  auto it = Selects().find(fd);
  // Any receive, even a failed one, arms the next FD_READ unless the close was already posted.
  if (it != Selects().end() && !it->second.closeReported) {
    it->second.readArmed = true;  // reading asks for the next FD_READ
    UpdateWatch(fd);
  }
  return n < 0 ? -1 : static_cast<long>(n);
}

long SocketReceiveFrom(int fd, void* buffer, size_t count, TSockAddr& from, int& error) {
  from = TSockAddr{};
  from.length = sizeof from.storage;
  ssize_t n = ::recvfrom(fd, buffer, count, 0, reinterpret_cast<sockaddr*>(&from.storage), &from.length);
  error = n < 0 ? LastWsaError() : 0;
  // Re-arms without checking closeReported; UpdateWatch still keeps reading off after a close.
  auto it = Selects().find(fd);
  if (it != Selects().end()) {
    it->second.readArmed = true;
    UpdateWatch(fd);
  }
  return n < 0 ? -1 : static_cast<long>(n);
}

long BytesWaiting(int fd) {
  int n = 0;
  if (::ioctl(fd, FIONREAD, &n) != 0) return 0;
  return n;
}

int ShutdownSend(int fd) { return ::shutdown(fd, SHUT_WR) == 0 ? 0 : LastWsaError(); }

int CloseSocket(int fd, bool reset) {
  // Selection stops before the close so no notice follows it; a reset sets a zero linger, which
  // makes close abort the connection.
  StopSelect(fd);
  if (reset) SetLinger(fd, true, 0);
  return ::close(fd) == 0 ? 0 : LastWsaError();
}

int SetBoolOption(int fd, int level, int option, bool on) {
  int value = on ? 1 : 0;
  return ::setsockopt(fd, level, option, &value, sizeof value) == 0 ? 0 : LastWsaError();
}

int SetLinger(int fd, bool on, int seconds) {
  linger l{on ? 1 : 0, seconds};
  return ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l) == 0 ? 0 : LastWsaError();
}

int LocalAddress(int fd, TSockAddr& out) {
  out = TSockAddr{};
  out.length = sizeof out.storage;
  return ::getsockname(fd, reinterpret_cast<sockaddr*>(&out.storage), &out.length) == 0 ? 0 : LastWsaError();
}

int PeerAddress(int fd, TSockAddr& out) {
  out = TSockAddr{};
  out.length = sizeof out.storage;
  return ::getpeername(fd, reinterpret_cast<sockaddr*>(&out.storage), &out.length) == 0 ? 0 : LastWsaError();
}

std::string LocalHostName() {
  char name[256] = "";
  // One byte less than the buffer is offered so the text stays terminated even when cut short.
  if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
  return name;
}

int WSAAsyncSelect(int fd, HWND wnd, UINT msg, long events) {
  if (fd < 0) return WSAENOTSOCK;
  // A new call replaces any earlier selection; events 0 only cancels it.
  StopSelect(fd);
  if (events == 0) return 0;
  SelectState s;
  s.wnd = wnd;
  s.msg = msg;
  s.events = events;
  // The watch starts asking for nothing; UpdateWatch at the end sets its directions from the
  // state.
  s.watch = NetLoop().Watch(fd, false, false, [fd](bool r, bool w) { Ready(fd, r, w); });
  // A socket that is already connected may send at once, as the connect notice would say.
  TSockAddr peer;
  s.writeArmed = PeerAddress(fd, peer) == 0;
  Selects()[fd] = s;
  UpdateWatch(fd);
  return 0;
}

}  // namespace platform
