// TCustomSocksWSocket: the socket's SOCKS5 client (RFC 1928, user/password RFC 1929).
//
// With SocksServer set the socket connects to the SOCKS server and negotiates there
// before OnSessionConnected fires:
//   greeting   05 n methods...        (00 none; 02 user/password when asked for)
//   reply      05 method              (FF: none acceptable)
//   user/pass  01 ulen user plen pass -> reply 01 status (00 success)
//   connect    05 01 00 03 len host port(2, network order)
//   reply      05 rep 00 atyp bound-address bound-port
//              atyp 01: 4-byte IPv4 (10 bytes in all), 03: len + name (7 + len),
//              04: 16-byte IPv6 (22 bytes in all)
// Replies may arrive in pieces; bytes that follow the connect reply are the peer's and
// are handed to the first reads. Reply codes 1-8 are reported as the errors 20004-20011,
// any other as 20012, through OnSocksError and then OnSessionConnected(error).
#pragma once

#include <functional>
#include <string>

#include "mail/wsocket.h"

namespace mail {

enum class TSocksAuthentication { socksNoAuthentication, socksAuthenticateUsercode };
enum class TSocksAuthState { socksAuthStart, socksAuthSuccess, socksAuthFailure };

// SOCKS failures reported by the socket.
enum : int {
  kSocksBadVersion = 20000,
  kSocksNoAcceptableMethod = 20001,
  kSocksAuthenticationFailed = 20002,
  kSocksNameTooLong = 20003,
  kSocksReplyFirst = 20004,   // reply code 1 (general failure) ... 8 (address type)
  kSocksReplyUnknown = 20012,
  kSocksBadAddressType = 20013,
  kSocksClosed = 20014,
};

class TCustomSocksWSocket : public TCustomWSocket {
 public:
  const std::string& SocksServer() const { return socksServer_; }
  void SetSocksServer(const std::string& server);
  const std::string& SocksPort() const { return socksPort_; }
  void SetSocksPort(const std::string& port);
  std::string SocksUsercode;
  std::string SocksPassword;
  TSocksAuthentication SocksAuthentication = TSocksAuthentication::socksNoAuthentication;
  // The address and port the SOCKS server bound for the connection.
  std::string BoundAddr;
  std::string BoundPort;

  std::function<void(TCustomWSocket* sender, int error)> OnSocksConnected;
  std::function<void(TCustomWSocket* sender, int error, const std::string& message)> OnSocksError;
  std::function<void(TCustomWSocket* sender, TSocksAuthState state)> OnSocksAuthState;

  void Connect() override;
  int Receive(void* buffer, int count) override;
  int RcvdCount() override;

 protected:
  std::string ConnectAddr() const override;
  std::string ConnectPort() const override;
  void ConnectDone(int error) override;
  void TriggerDataAvailable(int error) override;
  void CloseNotice(int error) override;
  bool Negotiating() const { return socksState_ != 0; }

 private:
  void SendConnectRequest();
  void ProcessReply();
  bool ProcessMethodReply();
  bool ProcessAuthReply();
  bool ProcessConnectReply();
  void SocksFailed(int error);

  std::string socksServer_;
  std::string socksPort_ = "1080";
  int socksState_ = 0;    // 0 none, 1 greeting sent, 2 user/password sent, 3 connect sent
  std::string reply_;     // reply bytes gathered so far
  std::string early_;     // the peer's bytes that came with the connect reply
  size_t earlyPos_ = 0;
};

}  // namespace mail
