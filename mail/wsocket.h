// TCustomWSocket: the event-driven TCP/UDP socket under the mail clients.
//
// Nothing here blocks the UI thread. The socket owns a hidden window; readiness of its
// descriptor (connected, data waiting, sending may go on, closed) and the end of a host
// look-up reach that window as messages and are turned into events:
//   WM_ASYNCSELECT (1025)          wParam the descriptor, lParam MAKELPARAM(event, error)
//   WM_ASYNCGETHOSTBYNAME (1026)   a name-to-address look-up ended
//   WM_ASYNCGETHOSTBYADDR (1027)   an address-to-name look-up ended
//   WM_TRIGGER_DATA_AVAILABLE (1044) buffered data is to be delivered again
// Outgoing data waits in a queue of TBuffer blocks and leaves as the network takes it.
// Close is graceful: what is queued is sent first, then the sending side is ended in
// order; only Abort resets the connection.
//
// A name given as Addr is looked up without blocking before connecting; numeric IPv4 and
// IPv6 addresses are used as they are. Failures are raised as ESocketException, or reach
// OnError instead when it is set (LastError then holds the Winsock number, or stays 0
// for a failure of the arguments, and LastErrorMessage holds the exception's text).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mail/wsocket_buffer.h"
#include "platform/base/exception.h"
#include "platform/net/socket_calls.h"
#include "platform/ui/wintypes.h"

namespace mail {

class ESocketException : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

enum class TSocketState { wsInvalidState, wsOpened, wsBound, wsConnecting, wsConnected, wsAccepting, wsListening, wsClosed };
enum class TSocketSendFlags { wsSendNormal, wsSendUrgent };
enum class TSocketLingerOnOff { wsLingerOff, wsLingerOn, wsLingerNoSet };

constexpr platform::UINT WM_ASYNCSELECT = platform::WM_USER + 1;
constexpr platform::UINT WM_ASYNCGETHOSTBYNAME = platform::WM_USER + 2;
constexpr platform::UINT WM_ASYNCGETHOSTBYADDR = platform::WM_USER + 3;
constexpr platform::UINT WM_TRIGGER_DATA_AVAILABLE = platform::WM_USER + 20;

// The error a wait ends with when its time runs out or the program ends.
constexpr int kWaitTimedOut = 12001;

class TCustomWSocket;
using TSocketNotifyEvent = std::function<void(TCustomWSocket* sender)>;
using TSocketErrorEvent = std::function<void(TCustomWSocket* sender, int error)>;
using TChangeStateEvent = std::function<void(TCustomWSocket* sender, TSocketState oldState, TSocketState newState)>;

class TCustomWSocket {
 public:
  TCustomWSocket();
  virtual ~TCustomWSocket();
  TCustomWSocket(const TCustomWSocket&) = delete;
  TCustomWSocket& operator=(const TCustomWSocket&) = delete;

  // Where to connect; each refuses unless the socket is closed.
  const std::string& Addr() const { return addr_; }
  void SetAddr(const std::string& addr);
  const std::string& Port() const { return port_; }
  virtual void SetPort(const std::string& port);
  const std::string& Proto() const { return proto_; }
  virtual void SetProto(const std::string& proto);

  TSocketState State() const { return state_; }
  int Handle() const { return fd_; }
  int LastError = 0;
  // The text of the last failure, raised or handed to OnError.
  std::string LastErrorMessage;
  long long ReadCount = 0;  // bytes received
  bool AllSent() const { return allSent_; }
  int BufSize = 1514;       // size of each send block
  TSocketSendFlags SendFlags() const { return sendFlags_; }
  void SetSendFlags(int flags);
  TSocketLingerOnOff LingerOnOff = TSocketLingerOnOff::wsLingerOff;
  int LingerTimeout = 0;
  int FlushTimeout = 60;     // seconds Flush waits
  bool LineThrottle = false; // send one line per write notice...
  int LineLimit = 24;        // ...up to this many lines
  const std::string& DnsResult() const { return dnsResult_; }
  const std::vector<std::string>& DnsResultList() const { return dnsResultList_; }

  TSocketErrorEvent OnSessionAvailable;
  TSocketErrorEvent OnSessionConnected;
  TSocketErrorEvent OnSessionClosed;
  TChangeStateEvent OnChangeState;
  TSocketErrorEvent OnDataAvailable;
  TSocketErrorEvent OnDataSent;
  TSocketNotifyEvent OnLineTooLong;
  TSocketErrorEvent OnDnsLookupDone;
  TSocketNotifyEvent OnError;

  virtual void Connect();
  // Ends the connection in order once the queue has gone (at once when it is empty).
  virtual void Close();
  // Cancels a pending look-up and resets the connection; nothing queued is sent.
  virtual void Abort();
  // Sends the whole queue, letting messages run, up to FlushTimeout seconds.
  void Flush();
  // Lets messages run until the socket is closed.
  void WaitForClose();
  // Adopts a connected descriptor (it then belongs to the socket).
  void Dup(int handle);

  // Queues data: the count, or -1 when not connected (LastError 10057, error "Send").
  int Send(const void* data, int count);
  int SendStr(std::string_view text);
  // Reads what waits (see the layers above for their own buffered bytes).
  virtual int Receive(void* buffer, int count);
  std::string ReceiveStr();
  int ReceiveFrom(void* buffer, int count, platform::TSockAddr& from);
  virtual int PeekData(void* buffer, int count);
  virtual int RcvdCount();

  void DnsLookup(const std::string& hostName);
  void ReverseDnsLookup(const std::string& address);
  void CancelDnsLookup();

  std::string GetPeerAddr();
  std::string GetPeerPort();
  std::string GetXAddr();
  std::string GetXPort();

  // Message handling of the hidden window (tests may call it).
  virtual platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam);

 protected:
  virtual void AssignDefaultValue();
  virtual void ChangeState(TSocketState oldState, TSocketState newState);
  void SetState(TSocketState state);
  virtual void TriggerDataAvailable(int error);
  virtual void TriggerSessionConnected(int error);
  virtual void TriggerSessionClosed(int error);
  virtual void TriggerDataSent(int error);
  virtual void TriggerDnsLookupDone(int error);
  virtual void TriggerError();
  // The socket to the peer (or to the SOCKS server) is connected or failed.
  virtual void ConnectDone(int error);
  // FD_READ: runs OnDataAvailable, reading and dropping what the handler left.
  virtual void DataAvailableNotice(int error);
  // FD_CLOSE: what is left is delivered first, then OnSessionClosed.
  virtual void CloseNotice(int error);
  void RaiseException(const std::string& message);
  // Expires when the socket is destroyed (handlers may free their socket).
  std::weak_ptr<bool> AliveToken() const { return alive_; }
  // "Error <n> <text> in function <name>" with LastError = n.
  void SocketError(const std::string& function, int error);
  // Reads from the network only.
  int NetReceive(void* buffer, int count);
  void PostToSelf(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam);
  // Address the descriptor connects to (the SOCKS server's when one is used).
  virtual std::string ConnectAddr() const { return addr_; }
  virtual std::string ConnectPort() const { return port_; }
  // Ends the connection now: graceful unless `reset`; fires OnSessionClosed once.
  void InternalClose(bool reset, int error);

 private:
  void StartConnect(const std::string& numericAddr);
  void TryToSend();
  void HandleSelect(long event, int error);
  void HandleLookup(platform::WPARAM id, int error);
  void FinishGracefulClose();
  void RenewSelectWindow();
  bool ResolvePort(const std::string& port, std::uint16_t& out);

  platform::HWND window_ = 0;        // look-ups
  platform::HWND selectWindow_ = 0;  // readiness of the current connection; renewed
                                     // when it closes, so late notices of it are dropped
  int fd_ = platform::INVALID_SOCKET;
  TSocketState state_ = TSocketState::wsInvalidState;
  std::string addr_, port_, proto_;
  int sockType_ = 1;  // 1 stream, 2 datagram
  std::deque<TBuffer> sendQueue_;
  bool allSent_ = true;
  bool closeAfterSend_ = false;
  bool closeEventFired_ = false;
  bool connectingThroughLookup_ = false;
  int linesSent_ = 0;
  TSocketSendFlags sendFlags_ = TSocketSendFlags::wsSendNormal;
  int lookupId_ = 0;
  std::string dnsResult_;
  std::vector<std::string> dnsResultList_;
  platform::TSockAddr datagramPeer_;
  std::shared_ptr<bool> alive_;  // lets handlers notice that the socket was destroyed
};

}  // namespace mail
