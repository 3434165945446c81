// SOCKS5 negotiation of the socket (see socks_wsocket.h for the bytes).
#include "mail/socks_wsocket.h"

#include <netinet/in.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/net/net_loop.h"
#include "platform/net/socket_calls.h"

namespace mail {

using namespace platform;

namespace {

// Protocol values from RFC 1928 and RFC 1929 that the greeting, the user/password request and the
// connect request put on the wire and that the replies are checked against.
constexpr unsigned char kSocksVersion = 5;
constexpr unsigned char kMethodNone = 0;
constexpr unsigned char kMethodUserPass = 2;
constexpr unsigned char kUserPassVersion = 1;
constexpr unsigned char kCommandConnect = 1;
constexpr unsigned char kAddrIPv4 = 1;
constexpr unsigned char kAddrDomain = 3;
constexpr unsigned char kAddrIPv6 = 4;
// Each of host name, user code and password is preceded by a single length byte, so 255 is the
// longest that can be sent.
constexpr size_t kMaxField = 255;
constexpr int kReadChunk = 512;

// Turns a SOCKS error code into the text handed to OnSocksError. Reply codes 1 to 8 map to
// kSocksReplyFirst through kSocksReplyFirst + 7, and any other code, kSocksReplyUnknown included,
// falls to the default text.
std::string SocksErrorText(int error) {
  switch (error) {
    case kSocksBadVersion: return "SOCKS server answered with another protocol version";
    case kSocksNoAcceptableMethod: return "SOCKS server accepts none of the offered authentication methods";
    case kSocksAuthenticationFailed: return "SOCKS authentication failed";
    case kSocksNameTooLong: return "Host name, user code or password too long for SOCKS";
    case kSocksReplyFirst + 0: return "SOCKS server: general failure";
    case kSocksReplyFirst + 1: return "SOCKS server: connection not allowed by ruleset";
    case kSocksReplyFirst + 2: return "SOCKS server: network unreachable";
    case kSocksReplyFirst + 3: return "SOCKS server: host unreachable";
    case kSocksReplyFirst + 4: return "SOCKS server: connection refused";
    case kSocksReplyFirst + 5: return "SOCKS server: TTL expired";
    case kSocksReplyFirst + 6: return "SOCKS server: command not supported";
    case kSocksReplyFirst + 7: return "SOCKS server: address type not supported";
    case kSocksBadAddressType: return "SOCKS server replied with an unknown address type";
    case kSocksClosed: return "SOCKS server closed the connection during negotiation";
    default: return "SOCKS server: unknown error";
  }
}

// The two bytes are in network order, high byte first: 0x04 0x38 gives 1080.
std::string PortText(const unsigned char* p) { return std::to_string((p[0] << 8) | p[1]); }

}  // namespace

void TCustomSocksWSocket::SetSocksServer(const std::string& server) {
  // The proxy can be changed only while the socket is closed, so a connection or negotiation
  // already under way keeps the address it started with.
  if (State() != TSocketState::wsClosed) return RaiseException("Can't change socks server if not closed");
  socksServer_ = server;
}

void TCustomSocksWSocket::SetSocksPort(const std::string& port) {
  if (State() != TSocketState::wsClosed) return RaiseException("Can't change socks port if not closed");
  socksPort_ = port;
}

// With no SOCKS server the socket connects straight to Addr and Port. With one, the TCP connection
// goes to the proxy, and Addr and Port are sent later inside the connect request.
std::string TCustomSocksWSocket::ConnectAddr() const { return socksServer_.empty() ? Addr() : socksServer_; }
std::string TCustomSocksWSocket::ConnectPort() const { return socksServer_.empty() ? Port() : socksPort_; }

void TCustomSocksWSocket::Connect() {
  // Clears whatever an earlier connection left: the negotiation step, reply bytes not yet parsed
  // and peer bytes not yet read.
  socksState_ = 0;
  reply_.clear();
  early_.clear();
  earlyPos_ = 0;
  if (!socksServer_.empty()) {
    if (Proto() != "tcp" && Proto() != "TCP") return RaiseException("tcp is the only protocol supported thru socks server");
    // These checks run before any connection is made, because a length over 255 cannot fit in the
    // single length byte of the requests.
    if (Addr().size() > kMaxField || SocksUsercode.size() > kMaxField || SocksPassword.size() > kMaxField) {
      LastError = kSocksNameTooLong;
      return RaiseException(SocksErrorText(kSocksNameTooLong));
    }
  }
  TCustomWSocket::Connect();
}

void TCustomSocksWSocket::ConnectDone(int error) {
  // With no proxy configured, or when the TCP connect to the proxy failed, the result goes
  // straight to the base class. Otherwise OnSessionConnected waits until negotiation ends.
  if (socksServer_.empty() || error != 0) return TCustomWSocket::ConnectDone(error);
  std::string greeting{static_cast<char>(kSocksVersion)};
  // The greeting is 05 02 00 02 when user/password is wanted and 05 01 00 otherwise. "No
  // authentication" is offered in both cases.
  if (SocksAuthentication == TSocksAuthentication::socksAuthenticateUsercode) {
    greeting += {2, static_cast<char>(kMethodNone), static_cast<char>(kMethodUserPass)};
  } else {
    greeting += {1, static_cast<char>(kMethodNone)};
  }
  socksState_ = 1;
  SendStr(greeting);
}

void TCustomSocksWSocket::SendConnectRequest() {
  std::uint16_t port = 0;
  unsigned value = 0;
  auto [end, ec] = std::from_chars(Port().data(), Port().data() + Port().size(), value);
  // A port that is not a whole decimal number of at most 65535 leaves port at 0.
  if (ec == std::errc() && end == Port().data() + Port().size() && value <= 0xFFFF) port = static_cast<std::uint16_t>(value);
  // The target is always sent as a domain name (address type 3), followed by its length byte. For
  // example, a 9-character Addr and port 25 give 05 01 00 03 09, the 9 name bytes, then 00 19.
  std::string request{static_cast<char>(kSocksVersion), static_cast<char>(kCommandConnect), 0,
                      static_cast<char>(kAddrDomain), static_cast<char>(Addr().size())};
  request += Addr();
  request += static_cast<char>(port >> 8);
  request += static_cast<char>(port & 0xFF);
  socksState_ = 3;
  SendStr(request);
}

// Setting state 0 first sends later data and close events down the base path. The base ConnectDone
// then reports the SOCKS code to OnSessionConnected.
void TCustomSocksWSocket::SocksFailed(int error) {
  socksState_ = 0;
  LastError = error;
  if (OnSocksError) OnSocksError(this, error, SocksErrorText(error));
  TCustomWSocket::ConnectDone(error);
}

bool TCustomSocksWSocket::ProcessMethodReply() {
  // The method reply is two bytes, version and chosen method. Returning false with fewer bytes
  // waits for more to arrive.
  if (reply_.size() < 2) return false;
  const auto* r = reinterpret_cast<const unsigned char*>(reply_.data());
  const unsigned char method = r[1];
  if (r[0] != kSocksVersion) {
    SocksFailed(kSocksBadVersion);
    return false;
  }
  // Consumed bytes are removed so the next reply, if it came in the same read, starts at offset 0.
  reply_.erase(0, 2);
  if (method == kMethodNone) {
    SendConnectRequest();
    return true;
  }
  // User/password is accepted only when it was offered in the greeting. A server that picks it
  // anyway falls through to the failure below.
  if (method == kMethodUserPass && SocksAuthentication == TSocksAuthentication::socksAuthenticateUsercode) {
    std::string request{static_cast<char>(kUserPassVersion), static_cast<char>(SocksUsercode.size())};
    request += SocksUsercode;
    request += static_cast<char>(SocksPassword.size());
    request += SocksPassword;
    socksState_ = 2;
    if (OnSocksAuthState) OnSocksAuthState(this, TSocksAuthState::socksAuthStart);
    SendStr(request);
    return true;
  }
  // Covers 0xFF (nothing acceptable) and any method this client did not offer.
  SocksFailed(kSocksNoAcceptableMethod);
  return false;
}

bool TCustomSocksWSocket::ProcessAuthReply() {
  if (reply_.size() < 2) return false;
  // The second byte of the user/password reply is the status, and only 0 counts as success.
  const bool ok = reply_[1] == 0;
  reply_.erase(0, 2);
  if (OnSocksAuthState) OnSocksAuthState(this, ok ? TSocksAuthState::socksAuthSuccess : TSocksAuthState::socksAuthFailure);
  if (!ok) {
    SocksFailed(kSocksAuthenticationFailed);
    return false;
  }
  SendConnectRequest();
  return true;
}

bool TCustomSocksWSocket::ProcessConnectReply() {
  // Five bytes are enough to read the address type and, for a name, its length byte. The full
  // reply length is known only after that.
  if (reply_.size() < 5) return false;
  const auto* r = reinterpret_cast<const unsigned char*>(reply_.data());
  if (r[0] != kSocksVersion) {
    SocksFailed(kSocksBadVersion);
    return false;
  }
  if (r[1] != 0) {
    // For example, reply code 5 (connection refused) becomes kSocksReplyFirst + 4. Codes above 8
    // become kSocksReplyUnknown.
    SocksFailed(r[1] >= 1 && r[1] <= 8 ? kSocksReplyFirst + r[1] - 1 : kSocksReplyUnknown);
    return false;
  }
  size_t length;
  switch (r[3]) {
    // Four header bytes, then the address (4 for IPv4, 16 for IPv6), then 2 port bytes: 10 and 22
    // bytes in all. A name has a fifth header byte for its length, so a 9-byte name gives 7 + 9 =
    // 16.
    case kAddrIPv4: length = 10; break;
    case kAddrDomain: length = 7 + r[4]; break;
    case kAddrIPv6: length = 22; break;
    default:
      SocksFailed(kSocksBadAddressType);
      return false;
  }
  if (reply_.size() < length) return false;
  TSockAddr bound;
  if (r[3] == kAddrDomain) {
    BoundAddr.assign(reply_, 5, r[4]);
  } else {
    auto& storage = bound.storage;
    if (r[3] == kAddrIPv4) {
      storage.ss_family = AF_INET;
      std::memcpy(&reinterpret_cast<sockaddr_in*>(&storage)->sin_addr, r + 4, 4);
    } else {
      storage.ss_family = AF_INET6;
      std::memcpy(&reinterpret_cast<sockaddr_in6*>(&storage)->sin6_addr, r + 4, 16);
    }
    BoundAddr = bound.Text();
  }
  // The bound port is always the last two bytes of the reply, whatever the address type.
  BoundPort = PortText(r + length - 2);
  // Anything after the reply already belongs to the peer. It is kept so the first Receive calls
  // return it before reading the socket.
  early_ = reply_.substr(length);
  earlyPos_ = 0;
  reply_.clear();
  socksState_ = 0;
  // The token is checked after each callback. Once it has expired, no member is touched again.
  std::weak_ptr<bool> alive = AliveToken();
  if (OnSocksConnected) OnSocksConnected(this, 0);
  if (alive.expired()) return false;
  TCustomWSocket::ConnectDone(0);
  // These bytes were already taken off the socket, so no network event will announce them. A
  // posted data-available trigger makes the session read them.
  if (!alive.expired() && earlyPos_ < early_.size())
    PostToSelf(WM_TRIGGER_DATA_AVAILABLE, static_cast<WPARAM>(Handle()), 0);
  // Negotiation is over (state 0), so the loop in ProcessReply stops either way.
  return false;
}

// Each step returns true only when it used a whole reply and sent the next request. The loop runs
// again in case that reply is already buffered. False means bytes are missing or negotiation has
// ended.
void TCustomSocksWSocket::ProcessReply() {
  bool more = true;
  while (more && socksState_ != 0) {
    switch (socksState_) {
      case 1: more = ProcessMethodReply(); break;
      case 2: more = ProcessAuthReply(); break;
      default: more = ProcessConnectReply(); break;
    }
  }
}

void TCustomSocksWSocket::TriggerDataAvailable(int error) {
  // Once negotiation is over or was never started, data belongs to the session and goes through
  // the base class.
  if (socksState_ == 0) return TCustomWSocket::TriggerDataAvailable(error);
  char chunk[kReadChunk];
  int n;
  // Reading stops as soon as negotiation ends, so the peer's later bytes stay in the socket for
  // the base reads. It also stops once a failure has closed the handle.
  while (socksState_ != 0 && Handle() != INVALID_SOCKET && (n = NetReceive(chunk, sizeof chunk)) > 0) {
    reply_.append(chunk, static_cast<size_t>(n));
    ProcessReply();
  }
}

void TCustomSocksWSocket::CloseNotice(int error) {
  if (socksState_ == 0) return TCustomWSocket::CloseNotice(error);
  // Bytes that arrived with the close may finish negotiation or report a SOCKS error before the
  // close is treated as a failure.
  TriggerDataAvailable(0);  // a last reply may still wait
  // A close while still negotiating is reported as kSocksClosed, but only if no failure has
  // already closed the handle.
  if (socksState_ != 0 && Handle() != INVALID_SOCKET) SocksFailed(kSocksClosed);
  if (Handle() != INVALID_SOCKET) TCustomWSocket::CloseNotice(error);
}

int TCustomSocksWSocket::Receive(void* buffer, int count) {
  // Peer bytes kept from the connect reply are handed out before any socket read. For example, 300
  // kept bytes and count 512 return 300, and the next call reads the socket.
  if (earlyPos_ < early_.size() && count > 0) {
    size_t n = std::min(static_cast<size_t>(count), early_.size() - earlyPos_);
    std::memcpy(buffer, early_.data() + earlyPos_, n);
    earlyPos_ += n;
    if (earlyPos_ == early_.size()) {
      early_.clear();
      earlyPos_ = 0;
    }
    // Bytes served from the kept buffer are added to ReadCount here.
    ReadCount += static_cast<long long>(n);
    return static_cast<int>(n);
  }
  return TCustomWSocket::Receive(buffer, count);
}

// Kept peer bytes not yet delivered count as received, so a caller sizing its buffer from this
// sees them.
int TCustomSocksWSocket::RcvdCount() {
  return static_cast<int>(early_.size() - earlyPos_) + TCustomWSocket::RcvdCount();
}

}  // namespace mail
