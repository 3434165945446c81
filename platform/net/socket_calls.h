// The socket calls under the asynchronous socket: non-blocking POSIX sockets, IPv4 and
// IPv6, failures as Winsock numbers (winsock_errors.h).
//
// Readiness is asked for with WSAAsyncSelect: the socket's window then receives `msg` with
// wParam = the descriptor and lParam = MAKELPARAM(event, error) for these events:
//   FD_CONNECT  a connect finished (error 0 or why it failed); FD_WRITE follows
//   FD_READ     bytes wait; not posted again until SocketReceive has been called
//   FD_WRITE    sending may go on; posted once after connecting, then only after a
//               SocketSend that would have blocked
//   FD_CLOSE    the peer closed (error 0) or the connection broke, once, after the last
//               byte was read
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/wintypes.h"

namespace platform {

enum : long { FD_READ = 1, FD_WRITE = 2, FD_OOB = 4, FD_ACCEPT = 8, FD_CONNECT = 16, FD_CLOSE = 32 };

constexpr int INVALID_SOCKET = -1;

// An address with its port.
struct TSockAddr {
  sockaddr_storage storage{};
  socklen_t length = 0;
  int Family() const { return storage.ss_family; }
  // The address in numeric form ("127.0.0.1", "::1").
  std::string Text() const;
  std::uint16_t Port() const;
  void SetPort(std::uint16_t port);
};

// Reads a numeric IPv4 or IPv6 address ("255.255.255.255" included); false for a name.
bool ParseNumericAddress(std::string_view text, std::uint16_t port, TSockAddr& out);

// A new non-blocking socket (close-on-exec) of `family` (AF_INET, AF_INET6) and `type`
// (SOCK_STREAM, SOCK_DGRAM); INVALID_SOCKET with `error` set on failure.
int OpenSocket(int family, int type, int& error);
// Starts connecting: 0 when connected at once, WSAEWOULDBLOCK while under way (FD_CONNECT
// tells the end), else the error.
int ConnectSocket(int fd, const TSockAddr& to);
// Sends what the network takes now: the count, or -1 with `error` (WSAEWOULDBLOCK when
// nothing could go; FD_WRITE follows when it can). Never raises SIGPIPE. `urgent` sends
// the data out of band.
long SocketSend(int fd, const void* data, size_t count, int& error, bool urgent = false);
long SocketSendTo(int fd, const void* data, size_t count, const TSockAddr& to, int& error);
// Reads what waits: the count, 0 at the peer's end, or -1 with `error`.
long SocketReceive(int fd, void* buffer, size_t count, int& error);
long SocketReceiveFrom(int fd, void* buffer, size_t count, TSockAddr& from, int& error);
// Bytes that can be read now (0 when none or on failure).
long BytesWaiting(int fd);
// Ends the sending direction (the peer reads its end of data after what was sent).
int ShutdownSend(int fd);
// Closes the descriptor; readiness messages stop. With `reset` the connection is reset
// instead of ended in order (nothing still queued is delivered).
int CloseSocket(int fd, bool reset);
// Socket options; 0 or the error.
int SetBoolOption(int fd, int level, int option, bool on);
int SetLinger(int fd, bool on, int seconds);
// The local and the peer's address; 0 or the error.
int LocalAddress(int fd, TSockAddr& out);
int PeerAddress(int fd, TSockAddr& out);
// The machine's host name.
std::string LocalHostName();

// Asks for `events` (FD_* bits) to reach `wnd` as `msg`; 0 events stops. 0 or the error.
int WSAAsyncSelect(int fd, HWND wnd, UINT msg, long events);

}  // namespace platform
