// The asynchronous socket: connecting, the send queue, readiness notices and look-ups.
#include "mail/wsocket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/base/clock.h"
#include "platform/net/host_lookup.h"
#include "platform/net/net_loop.h"
#include "platform/net/winsock_errors.h"

namespace mail {

using namespace platform;

namespace {

// The readiness notices asked of the system for every socket: reading, writing, accepting, connect
// completion and close.
constexpr long kSelectEvents = FD_READ | FD_WRITE | FD_ACCEPT | FD_CONNECT | FD_CLOSE;  // 59
constexpr int kStreamSocket = 1;
constexpr int kDatagramSocket = 2;
// Flush and WaitForClose pump messages in slices of this many milliseconds, then check their
// conditions again.
constexpr int kWaitSliceMs = 50;
// Size of the stack buffers used to drain unread bytes and to collect text in ReceiveStr.
constexpr int kDropChunk = 4096;

// Compares case-insensitively, so Connect takes "UDP" or "udp" alike; different lengths are
// unequal at once.
bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

// Handlers keep weak copies of alive_; they expire when this object is destroyed, which lets code
// that ran a handler tell whether the socket still exists. window_ takes look-up answers, while
// selectWindow_ takes readiness notices and self-posted ones.
TCustomWSocket::TCustomWSocket() : alive_(std::make_shared<bool>(true)) {
  auto proc = [this](UINT msg, WPARAM w, LPARAM l) { return WndProc(msg, w, l); };
  window_ = NetLoop().AllocateHWnd(proc);
  selectWindow_ = NetLoop().AllocateHWnd(proc);
  AssignDefaultValue();
}

// Queued data gets one last send attempt before the socket is shut down and closed without reset.
TCustomWSocket::~TCustomWSocket() {
  *alive_ = false;
  if (lookupId_ != 0) CancelLookup(lookupId_);
  if (fd_ != INVALID_SOCKET) {
    TryToSend();  // what the network takes now still goes
    ShutdownSend(fd_);
    CloseSocket(fd_, false);
  }
  NetLoop().DeallocateHWnd(window_);
  NetLoop().DeallocateHWnd(selectWindow_);
}

// FlushTimeout is in seconds, as Flush multiplies it by 1000 against the tick count.
void TCustomWSocket::AssignDefaultValue() {
  addr_.clear();
  port_.clear();
  proto_ = "tcp";
  sockType_ = kStreamSocket;
  LingerOnOff = TSocketLingerOnOff::wsLingerOff;
  LingerTimeout = 0;
  fd_ = INVALID_SOCKET;
  state_ = TSocketState::wsClosed;
  FlushTimeout = 60;
  LineThrottle = false;
  LineLimit = 24;
  allSent_ = true;
}

// Each setter works only while closed; with OnError set, RaiseException returns instead of
// throwing and the old value stays.
void TCustomWSocket::SetAddr(const std::string& addr) {
  if (state_ != TSocketState::wsClosed) return RaiseException("Cannot change Addr if not closed");
  addr_ = addr;
}

void TCustomWSocket::SetPort(const std::string& port) {
  if (state_ != TSocketState::wsClosed) return RaiseException("Cannot change Port if not closed");
  port_ = port;
}

void TCustomWSocket::SetProto(const std::string& proto) {
  if (state_ != TSocketState::wsClosed) return RaiseException("Cannot change Proto if not closed");
  proto_ = proto;
}

// Only 0 (normal) and 1 (urgent) are accepted.
void TCustomWSocket::SetSendFlags(int flags) {
  if (flags == 0) {
    sendFlags_ = TSocketSendFlags::wsSendNormal;
  } else if (flags == 1) {
    sendFlags_ = TSocketSendFlags::wsSendUrgent;
  } else {
    RaiseException("Invalid SendFlags");
  }
}

// Callers write `return RaiseException(...)`: with an OnError handler the handler runs and control
// comes back here, so the caller must stop on its own; without one, ESocketException is thrown.
void TCustomWSocket::RaiseException(const std::string& message) {
  LastErrorMessage = message;
  if (OnError) {
    TriggerError();
    return;
  }
  throw ESocketException(message);
}

// LastError is set before the message is built, so an OnError handler can read the code.
void TCustomWSocket::SocketError(const std::string& function, int error) {
  LastError = error;
  RaiseException("Error " + std::to_string(error) + " " + WSocketErrorDesc(error) + " in function " + function);
}

void TCustomWSocket::TriggerError() {
  if (OnError) OnError(this);
}

void TCustomWSocket::ChangeState(TSocketState oldState, TSocketState newState) {
  if (OnChangeState) OnChangeState(this, oldState, newState);
}

// OnChangeState fires only when the state really changes.
void TCustomWSocket::SetState(TSocketState state) {
  TSocketState old = state_;
  state_ = state;
  if (old != state) ChangeState(old, state);
}

// Posting to selectWindow_ makes the notice run later from the loop through WndProc, never inside
// the current call.
void TCustomWSocket::PostToSelf(UINT msg, WPARAM wParam, LPARAM lParam) {
  NetLoop().PostMessage(selectWindow_, msg, wParam, lParam);
}

void TCustomWSocket::RenewSelectWindow() {
  NetLoop().DeallocateHWnd(selectWindow_);
  selectWindow_ = NetLoop().AllocateHWnd([this](UINT msg, WPARAM w, LPARAM l) { return WndProc(msg, w, l); });
}

// A decimal number is tried first: "25" gives 25. "25x" (not fully read) and "70000" (over 0xFFFF)
// fall through to a service-name look-up, with "udp" for datagram sockets and "tcp" otherwise. The
// result is converted from network byte order. An empty or unknown name raises and returns false.
bool TCustomWSocket::ResolvePort(const std::string& port, std::uint16_t& out) {
  if (port.empty()) {
    RaiseException("WSocketResolvePort: Invalid Port.");
    return false;
  }
  unsigned value = 0;
  auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
  if (ec == std::errc() && end == port.data() + port.size() && value <= 0xFFFF) {
    out = static_cast<std::uint16_t>(value);
    return true;
  }
  const std::string proto = sockType_ == kDatagramSocket ? "udp" : "tcp";
  if (servent* s = ::getservbyname(port.c_str(), proto.c_str())) {
    out = ntohs(static_cast<std::uint16_t>(s->s_port));
    return true;
  }
  RaiseException("WSocketResolvePort: Cannot convert port '" + port + "'");
  return false;
}

// Refused while a socket, a look-up or any non-closed state exists. A proto of "udp" picks a
// datagram socket and anything else a stream socket.
void TCustomWSocket::Connect() {
  if (fd_ != INVALID_SOCKET || lookupId_ != 0 || state_ != TSocketState::wsClosed)
    return RaiseException("Connect: Socket already in use");
  if (ConnectPort().empty()) return RaiseException("Connect: No Port Specified");
  if (ConnectAddr().empty()) return RaiseException("Connect: No IP Address Specified");
  if (proto_.empty()) return RaiseException("Connect: No Protocol Specified");
  sockType_ = SameText(proto_, "udp") ? kDatagramSocket : kStreamSocket;
  TSockAddr numeric;
  // The numeric parse with port 0 only tests whether the address is numeric; StartConnect parses
  // it again with the real port.
  if (ParseNumericAddress(ConnectAddr(), 0, numeric)) return StartConnect(ConnectAddr());
  // A name: looked up first, without blocking; the connect goes on when it answers.
  int error = 0;
  // The answer comes as WM_ASYNCGETHOSTBYNAME on window_, and HandleLookup carries the connect on.
  lookupId_ = AsyncLookupHost(ConnectAddr(), window_, WM_ASYNCGETHOSTBYNAME, error);
  if (lookupId_ == 0) return SocketError("Connect", error);
  connectingThroughLookup_ = true;
  closeEventFired_ = true;  // nothing to report closed until a socket exists
  // Being in wsConnecting during the look-up makes a second Connect fail its first check.
  SetState(TSocketState::wsConnecting);
}

// The port is resolved before any socket is opened, so a bad port leaves fd_ invalid; HandleLookup
// checks for exactly that.
void TCustomWSocket::StartConnect(const std::string& numericAddr) {
  std::uint16_t port = 0;
  if (!ResolvePort(ConnectPort(), port)) return;
  TSockAddr to;
  if (!ParseNumericAddress(numericAddr, port, to))
    return RaiseException("WSocketResolveHost: Cannot convert host address '" + numericAddr + "'");
  int error = 0;
  fd_ = OpenSocket(to.Family(), sockType_ == kDatagramSocket ? SOCK_DGRAM : SOCK_STREAM, error);
  if (fd_ == INVALID_SOCKET) {
    SetState(TSocketState::wsClosed);
    return SocketError("Connect (socket)", error);
  }
  // From here on, the first InternalClose reports OnSessionClosed.
  closeEventFired_ = false;
  sendQueue_.clear();
  allSent_ = true;
  closeAfterSend_ = false;
  SetState(TSocketState::wsOpened);
  if (sockType_ == kStreamSocket) {
    if ((error = SetBoolOption(fd_, SOL_SOCKET, SO_KEEPALIVE, true)) != 0) return SocketError("setsockopt(SO_KEEPALIVE)", error);
    if ((error = SetBoolOption(fd_, SOL_SOCKET, SO_REUSEADDR, true)) != 0) return SocketError("setsockopt(SO_REUSEADDR)", error);
    if (LingerOnOff == TSocketLingerOnOff::wsLingerOn && (error = SetLinger(fd_, true, LingerTimeout)) != 0)
      return SocketError("setsockopt(SO_LINGER)", error);
  } else if (numericAddr == "255.255.255.255") {
    if ((error = SetBoolOption(fd_, SOL_SOCKET, SO_BROADCAST, true)) != 0) return SocketError("setsockopt(SO_BROADCAST)", error);
  }
  // Notices are registered before connecting, so the connect-completion notice cannot be missed.
  if ((error = WSAAsyncSelect(fd_, selectWindow_, WM_ASYNCSELECT, kSelectEvents)) != 0)
    return SocketError("WSAAsyncSelect", error);
  // A datagram socket has no handshake: the peer is kept for SendTo and OnSessionConnected fires
  // at once, from inside Connect.
  if (sockType_ == kDatagramSocket) {
    datagramPeer_ = to;
    SetState(TSocketState::wsConnected);
    TriggerSessionConnected(0);
    return;
  }
  error = ConnectSocket(fd_, to);
  // A connect that finished at once still reports through a posted notice, so OnSessionConnected
  // always comes from the loop; WSAEWOULDBLOCK waits for the real notice.
  if (error == 0) {
    SetState(TSocketState::wsConnecting);
    PostToSelf(WM_ASYNCSELECT, static_cast<WPARAM>(fd_), MAKELPARAM(FD_CONNECT, 0));
  } else if (error == WSAEWOULDBLOCK) {
    SetState(TSocketState::wsConnecting);
  } else {
    InternalClose(true, error);
    SocketError("Connect", error);
  }
}

// Adopts a handle that is already connected and goes straight to wsConnected, with no
// OnSessionConnected.
void TCustomWSocket::Dup(int handle) {
  if (fd_ != INVALID_SOCKET) return RaiseException("Dup: Socket already in use");
  fd_ = handle;
  closeEventFired_ = false;
  allSent_ = true;
  int error = WSAAsyncSelect(fd_, selectWindow_, WM_ASYNCSELECT, kSelectEvents);
  if (error != 0) return SocketError("WSAAsyncSelect", error);
  SetState(TSocketState::wsConnected);
}

// For socket notices, lParam holds the event in its low word and the error in its high word.
// Notices carrying any handle other than fd_ (a socket closed since) are ignored.
LRESULT TCustomWSocket::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  const int error = HIWORD(static_cast<std::uintptr_t>(lParam));
  switch (msg) {
    case WM_ASYNCSELECT:
      if (static_cast<int>(wParam) == fd_) HandleSelect(LOWORD(static_cast<std::uintptr_t>(lParam)), error);
      return 0;
    case WM_TRIGGER_DATA_AVAILABLE:
      if (static_cast<int>(wParam) == fd_) DataAvailableNotice(0);
      return 0;
    case WM_ASYNCGETHOSTBYNAME:
    case WM_ASYNCGETHOSTBYADDR:
      HandleLookup(wParam, error);
      return 0;
    default:
      return 0;
  }
}

void TCustomWSocket::HandleSelect(long event, int error) {
  if (fd_ == INVALID_SOCKET) return;
  switch (event) {
    case FD_CONNECT:
      // Ignored unless a connect is pending; a failed connect still goes to ConnectDone, with the
      // state left as it is.
      if (state_ != TSocketState::wsConnecting) return;
      if (error == 0) SetState(TSocketState::wsConnected);
      ConnectDone(error);
      return;
    case FD_READ:
      DataAvailableNotice(error);
      return;
    case FD_WRITE: {
      // TryToSend can close the socket and run handlers that destroy this object, so both are
      // checked before going on.
      std::weak_ptr<bool> alive = alive_;
      TryToSend();
      if (alive.expired() || fd_ == INVALID_SOCKET) return;
      if (!allSent_) return;
      // Once the queue is empty, a Close that was waiting for it completes; otherwise OnDataSent
      // fires.
      if (closeAfterSend_) return FinishGracefulClose();
      TriggerDataSent(error);
      return;
    }
    case FD_ACCEPT:
      if (OnSessionAvailable) OnSessionAvailable(this, error);
      return;
    case FD_CLOSE:
      CloseNotice(error);
      return;
    default:
      return;
  }
}

// On failure, closeEventFired_ is set first, so the reset close that follows does not also fire
// OnSessionClosed.
void TCustomWSocket::ConnectDone(int error) {
  std::weak_ptr<bool> alive = alive_;
  if (error != 0) closeEventFired_ = true;  // a failed connect is reported once, here
  TriggerSessionConnected(error);
  if (!alive.expired() && error != 0 && fd_ != INVALID_SOCKET) InternalClose(true, error);
}

// Reading through NetReceive or ReceiveFrom raises ReadCount; PeekData does not, so a handler that
// only peeks counts as not reading.
void TCustomWSocket::DataAvailableNotice(int error) {
  std::weak_ptr<bool> alive = alive_;
  const long long before = ReadCount;
  TriggerDataAvailable(error);
  if (alive.expired() || fd_ == INVALID_SOCKET || ReadCount != before) return;
  // Nobody read: drop what waits, so that the notices go on.
  char scratch[kDropChunk];
  while (fd_ != INVALID_SOCKET && NetReceive(scratch, sizeof scratch) > 0) {
  }
}

// Before closing, data still held is handed out in repeated notices while the handler keeps
// reading; a round that reads nothing ends the loop. The close is then graceful, carrying the
// peer's error.
void TCustomWSocket::CloseNotice(int error) {
  std::weak_ptr<bool> alive = alive_;
  if (state_ != TSocketState::wsConnecting) {
    while (!alive.expired() && fd_ != INVALID_SOCKET && RcvdCount() > 0) {
      const long long before = ReadCount;
      DataAvailableNotice(0);
      if (ReadCount == before) break;
    }
  }
  if (!alive.expired() && fd_ != INVALID_SOCKET) InternalClose(false, error);
}

// Answers are taken only for the look-up now running; stale or cancelled ids are dropped.
void TCustomWSocket::HandleLookup(WPARAM id, int error) {
  if (lookupId_ == 0 || static_cast<int>(id) != lookupId_) return;
  std::vector<std::string> results;
  int lookupError = error;
  TakeLookupResult(lookupId_, results, lookupError);
  lookupId_ = 0;
  if (connectingThroughLookup_) {
    connectingThroughLookup_ = false;
    // State goes back to wsClosed before StartConnect moves it on. Only the first address is
    // tried; an empty result is reported as WSANO_DATA through OnSessionConnected.
    SetState(TSocketState::wsClosed);
    if (lookupError != 0 || results.empty()) {
      LastError = lookupError != 0 ? lookupError : WSANO_DATA;
      TriggerSessionConnected(LastError);
      return;
    }
    LastError = 0;
    StartConnect(results.front());
    // A connect that could not start after the look-up (a port that is no number, with
    // OnError standing in for the exception) is this connect's end all the same.
    if (fd_ == INVALID_SOCKET && state_ == TSocketState::wsClosed) {
      if (LastError == 0) LastError = WSAEINVAL;
      TriggerSessionConnected(LastError);
    }
    return;
  }
  // Results are stored only on success, but OnDnsLookupDone fires either way.
  if (lookupError == 0) {
    dnsResultList_ = results;
    dnsResult_ = results.empty() ? std::string() : results.front();
  }
  TriggerDnsLookupDone(lookupError);
}

// An empty front buffer is dropped unless it is the last one, which stays for Send to reuse. With
// LineThrottle, each send ends at the next newline: "A\nB\n" goes as "A\n", then "B\n", each
// counted. A chunk with no newline is sent whole and not counted. After LineLimit lines (24 by
// default) the count resets and sending stops.
void TCustomWSocket::TryToSend() {
  while (fd_ != INVALID_SOCKET && !sendQueue_.empty()) {
    TBuffer& first = sendQueue_.front();
    size_t count = 0;
    const char* data = first.Peek(count);
    if (count == 0) {
      if (sendQueue_.size() == 1) break;
      sendQueue_.pop_front();
      continue;
    }
    if (LineThrottle) {
      if (linesSent_ >= LineLimit) {
        linesSent_ = 0;
        return;  // the next write notice goes on
      }
      if (const void* lf = std::memchr(data, '\n', count)) {
        count = static_cast<size_t>(static_cast<const char*>(lf) - data) + 1;
        ++linesSent_;
      }
    }
    int error = 0;
    long n = sockType_ == kDatagramSocket ? SocketSendTo(fd_, data, count, datagramPeer_, error)
                                          : SocketSend(fd_, data, count, error, sendFlags_ == TSocketSendFlags::wsSendUrgent);
    if (n < 0) {
      // WSAEWOULDBLOCK just waits for the write notice; errors meaning the connection is gone
      // close it with a reset; any other error is raised.
      if (error == WSAEWOULDBLOCK) return;
      if (error == WSAECONNRESET || error == WSAENOTSOCK || error == WSAENOTCONN || error == WSAEINVAL) {
        InternalClose(true, error);
        return;
      }
      SocketError("TryToSend failed", error);
      return;
    }
    first.Remove(static_cast<size_t>(n));
    if (static_cast<size_t>(n) < count) return;  // the rest waits for the next write notice
  }
  // The queue counts as sent when it is empty or holds only one empty buffer.
  allSent_ = sendQueue_.empty() || (sendQueue_.size() == 1 && sendQueue_.front().Empty());
}

// Only a connected socket accepts data. All of it is copied into buffers of BufSize bytes, with a
// new one appended whenever the last is full. The return value is count because everything was
// queued, not because it went out.
int TCustomWSocket::Send(const void* data, int count) {
  if (state_ != TSocketState::wsConnected || fd_ == INVALID_SOCKET) {
    SocketError("Send", WSAENOTCONN);
    return -1;
  }
  if (count <= 0) return 0;
  const char* p = static_cast<const char*>(data);
  size_t left = static_cast<size_t>(count);
  while (left > 0) {
    if (sendQueue_.empty() || sendQueue_.back().Free() == 0) sendQueue_.emplace_back(BufSize);
    size_t n = sendQueue_.back().Write(p, left);
    p += n;
    left -= n;
  }
  allSent_ = false;
  TryToSend();
  // Everything left at once: OnDataSent still comes from the loop, never from inside Send.
  if (allSent_ && fd_ != INVALID_SOCKET) PostToSelf(WM_ASYNCSELECT, static_cast<WPARAM>(fd_), MAKELPARAM(FD_WRITE, 0));
  return count;
}

int TCustomWSocket::SendStr(std::string_view text) { return Send(text.data(), static_cast<int>(text.size())); }

// Returns -1 with no socket, with a count of zero or less, or on error (with LastError set); 0 is
// passed through. ReadCount adds up what was read, for the checks in DataAvailableNotice and
// CloseNotice.
int TCustomWSocket::NetReceive(void* buffer, int count) {
  if (fd_ == INVALID_SOCKET || count <= 0) return -1;
  int error = 0;
  long n = SocketReceive(fd_, buffer, static_cast<size_t>(count), error);
  if (n < 0) {
    LastError = error;
    return -1;
  }
  ReadCount += n;
  return static_cast<int>(n);
}

int TCustomWSocket::Receive(void* buffer, int count) { return NetReceive(buffer, count); }

// Reads until Receive gives 0 or -1, so the result is only what has arrived so far.
std::string TCustomWSocket::ReceiveStr() {
  std::string text;
  char chunk[kDropChunk];
  int n;
  while ((n = Receive(chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(n));
  return text;
}

int TCustomWSocket::ReceiveFrom(void* buffer, int count, TSockAddr& from) {
  if (fd_ == INVALID_SOCKET || count <= 0) return -1;
  int error = 0;
  long n = SocketReceiveFrom(fd_, buffer, static_cast<size_t>(count), from, error);
  if (n < 0) {
    LastError = error;
    return -1;
  }
  ReadCount += n;
  return static_cast<int>(n);
}

// The bytes stay waiting and ReadCount is unchanged.
int TCustomWSocket::PeekData(void* buffer, int count) {
  if (fd_ == INVALID_SOCKET || count <= 0) return -1;
  ssize_t n = ::recv(fd_, buffer, static_cast<size_t>(count), MSG_PEEK | MSG_DONTWAIT);
  return n < 0 ? -1 : static_cast<int>(n);
}

int TCustomWSocket::RcvdCount() { return fd_ == INVALID_SOCKET ? 0 : static_cast<int>(BytesWaiting(fd_)); }

// During a connect look-up, Close only cancels it, with no session events. A connected socket with
// queued data sets closeAfterSend_, and the write notice that empties the queue finishes the
// close.
void TCustomWSocket::Close() {
  if (lookupId_ != 0 && connectingThroughLookup_) {
    CancelLookup(lookupId_);
    lookupId_ = 0;
    connectingThroughLookup_ = false;
    SetState(TSocketState::wsClosed);
    return;
  }
  if (fd_ == INVALID_SOCKET) {
    SetState(TSocketState::wsClosed);
    return;
  }
  if (state_ == TSocketState::wsConnected && !allSent_) {
    closeAfterSend_ = true;
    TryToSend();
    if (!allSent_ || fd_ == INVALID_SOCKET) return;  // the last write notice closes
  }
  FinishGracefulClose();
}

void TCustomWSocket::FinishGracefulClose() { InternalClose(false, 0); }

// fd_ is invalidated before anything else, so handlers run from here see a closed socket. A
// graceful close shuts down sending and drains input. OnSessionClosed fires at most once per
// socket, and only if it was not already closed.
void TCustomWSocket::InternalClose(bool reset, int error) {
  const TSocketState before = state_;
  if (fd_ != INVALID_SOCKET) {
    const int fd = fd_;
    fd_ = INVALID_SOCKET;
    if (!reset) {
      ShutdownSend(fd);
      // Unread bytes at close would make the system reset the connection.
      char scratch[kDropChunk];
      int ignored;
      while (SocketReceive(fd, scratch, sizeof scratch, ignored) > 0) {
      }
    }
    CloseSocket(fd, reset);
  }
  sendQueue_.clear();
  allSent_ = true;
  closeAfterSend_ = false;
  linesSent_ = 0;
  RenewSelectWindow();
  SetState(TSocketState::wsClosed);
  if (!closeEventFired_ && before != TSocketState::wsClosed) {
    closeEventFired_ = true;
    TriggerSessionClosed(error);
  }
}

// Cancels a look-up of either kind and resets the connection with error 0; with no socket only the
// state changes.
void TCustomWSocket::Abort() {
  CancelDnsLookup();
  connectingThroughLookup_ = false;
  if (fd_ != INVALID_SOCKET) {
    InternalClose(true, 0);
  } else {
    SetState(TSocketState::wsClosed);
  }
}

// Blocks while pumping messages until the queue is empty, the socket closes, the loop ends or
// FlushTimeout passes; the default 60 gives 60000 ticks.
void TCustomWSocket::Flush() {
  const std::uint32_t start = CurrentClock().TickCount();
  while (fd_ != INVALID_SOCKET && !allSent_ && !NetLoop().Terminated() &&
         CurrentClock().TickCount() - start < static_cast<std::uint32_t>(FlushTimeout) * 1000u) {
    TryToSend();
    if (!allSent_) NetLoop().WaitForMessages(kWaitSliceMs);
  }
}

void TCustomWSocket::WaitForClose() {
  while (fd_ != INVALID_SOCKET && !NetLoop().Terminated()) NetLoop().WaitForMessages(kWaitSliceMs);
}

// Any running look-up is cancelled first; the answer reaches HandleLookup, which fills dnsResult_
// and dnsResultList_.
void TCustomWSocket::DnsLookup(const std::string& hostName) {
  if (hostName.empty()) return RaiseException("DNS lookup: invalid host name.");
  CancelDnsLookup();
  int error = 0;
  lookupId_ = AsyncLookupHost(hostName, window_, WM_ASYNCGETHOSTBYNAME, error);
  if (lookupId_ == 0) {
    LastError = error;
    RaiseException(hostName + ": can't start DNS lookup, error #" + std::to_string(error));
  }
}

void TCustomWSocket::ReverseDnsLookup(const std::string& address) {
  if (address.empty()) return RaiseException("DNS lookup: invalid host name.");
  CancelDnsLookup();
  int error = 0;
  lookupId_ = AsyncLookupAddress(address, window_, WM_ASYNCGETHOSTBYADDR, error);
  if (lookupId_ == 0) {
    LastError = error;
    RaiseException(address + ": can't start DNS lookup, error #" + std::to_string(error));
  }
}

void TCustomWSocket::CancelDnsLookup() {
  if (lookupId_ == 0) return;
  CancelLookup(lookupId_);
  lookupId_ = 0;
}

// An empty string when there is no socket or the address query fails; the other address and port
// getters do the same.
std::string TCustomWSocket::GetPeerAddr() {
  TSockAddr a;
  return fd_ != INVALID_SOCKET && PeerAddress(fd_, a) == 0 ? a.Text() : std::string();
}

std::string TCustomWSocket::GetPeerPort() {
  TSockAddr a;
  return fd_ != INVALID_SOCKET && PeerAddress(fd_, a) == 0 ? std::to_string(a.Port()) : std::string();
}

std::string TCustomWSocket::GetXAddr() {
  TSockAddr a;
  return fd_ != INVALID_SOCKET && LocalAddress(fd_, a) == 0 ? a.Text() : std::string();
}

std::string TCustomWSocket::GetXPort() {
  TSockAddr a;
  return fd_ != INVALID_SOCKET && LocalAddress(fd_, a) == 0 ? std::to_string(a.Port()) : std::string();
}

// Each Trigger method calls its handler only when one is set.
void TCustomWSocket::TriggerDataAvailable(int error) {
  if (OnDataAvailable) OnDataAvailable(this, error);
}

void TCustomWSocket::TriggerSessionConnected(int error) {
  if (OnSessionConnected) OnSessionConnected(this, error);
}

void TCustomWSocket::TriggerSessionClosed(int error) {
  if (OnSessionClosed) OnSessionClosed(this, error);
}

void TCustomWSocket::TriggerDataSent(int error) {
  if (OnDataSent) OnDataSent(this, error);
}

void TCustomWSocket::TriggerDnsLookupDone(int error) {
  if (OnDnsLookupDone) OnDnsLookupDone(this, error);
}

}  // namespace mail
