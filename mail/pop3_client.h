// TPop3Cli: a non-blocking POP3 client (RFC 1939) over the asynchronous socket.
//
// Each request sends one command and ends with OnRequestDone(request, error): 0 after a
// "+OK" reply, 500 after "-ERR" or a local failure (ErrorMessage says which), 426 after
// Abort. Open connects, reads the greeting (a "-ERR" greeting fails it) and logs in: with
// APOP when the greeting carries a time stamp "<...>", else with USER and PASS (also
// when the server refuses the APOP digest). LIST, UIDL, RETR and TOP replies run to a line
// holding one "."; the lines between are handed out with their leading "." doubling
// removed. Passwords never appear in OnDisplay ("PASS ****").
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "mail/line_wsocket.h"
#include "platform/base/exception.h"

namespace mail {

class Pop3Exception : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

enum class TPop3ProtocolState { pop3Disconnected, pop3WaitingUser, pop3WaitingPass, pop3Transaction };

enum TPop3Request : int {
  pop3Connect = 1,
  pop3Open,
  pop3User,
  pop3Pass,
  pop3RPop,
  pop3APop,
  pop3Quit,
  pop3Stat,
  pop3List,
  pop3Retr,
  pop3Top,
  pop3Dele,
  pop3Noop,
  pop3Last,
  pop3RSet,
  pop3Uidl,
  pop3Abort,
};

class TPop3Cli;
using TPop3NotifyEvent = std::function<void(TPop3Cli* sender)>;
using TPop3TextEvent = std::function<void(TPop3Cli* sender, const std::string& text)>;
using TPop3RequestDone = std::function<void(TPop3Cli* sender, TPop3Request request, int error)>;
using TPop3ErrorEvent = std::function<void(TPop3Cli* sender, int error)>;

class TPop3Cli {
 public:
  TPop3Cli();
  ~TPop3Cli();
  TPop3Cli(const TPop3Cli&) = delete;
  TPop3Cli& operator=(const TPop3Cli&) = delete;

  std::string Host;
  std::string Port = "110";
  std::string UserName;
  std::string PassWord;
  std::string ErrorMessage;
  std::string LastResponse;
  int MsgCount = 0;
  long long MsgSize = 0;
  int MsgLines = 0;
  int MsgNum = 0;
  std::string MsgUidl;
  long Tag = 0;
  int StatusCode = 0;

  TPop3ProtocolState ProtocolState() const { return state_; }
  // The greeting's APOP time stamp ("" when it had none).
  const std::string& Timestamp() const { return timestamp_; }
  TWSocket& Socket() { return *socket_; }

  TPop3TextEvent OnDisplay;
  TPop3NotifyEvent OnMessageBegin, OnMessageEnd;
  TPop3TextEvent OnMessageLine;
  TPop3NotifyEvent OnListBegin, OnListEnd;
  TPop3TextEvent OnListLine;
  TPop3NotifyEvent OnUidlBegin, OnUidlEnd;
  TPop3TextEvent OnUidlLine;
  TPop3NotifyEvent OnStateChange;
  TPop3RequestDone OnRequestDone;
  TPop3TextEvent OnResponse;
  TPop3ErrorEvent OnSessionConnected;
  TPop3ErrorEvent OnSessionClosed;

  void Connect();
  void Open();
  void User();
  void Pass();
  void RPop();
  void APop();
  void Quit();
  void Stat();
  void List();
  void Retr();
  void Top();
  void Dele();
  void Noop();
  void Last();
  void RSet();
  void Uidl();
  void Abort();

 private:
  enum class TListKind { None, List, Uidl, Message };
  using TReplyHandler = std::function<void(bool ok)>;

  void CheckReady();
  void CheckState(TPop3ProtocolState most, const std::string& command);
  void Begin(TPop3Request request);
  void Finish(int code);
  void Fail(const std::string& message);
  // Resets the connection; a running request ends with `why`.
  void DropSession(const std::string& why);
  void SetState(TPop3ProtocolState state);
  void Send(const std::string& command, const std::string& shown, TListKind list, TReplyHandler onReply);
  void Simple(TPop3Request request, const std::string& command, TListKind list = TListKind::None);
  void StartConnect();
  void LookupDone(int error);
  void SessionConnected(int error);
  void SessionClosed(int error);
  void DataAvailable();
  void Line(const std::string& line);
  void MultiLine(const std::string& line);
  void Greeting(const std::string& line);
  void LogIn();
  void SendUser(TReplyHandler next);
  void SendPass(TReplyHandler next);
  void SendAPop(TReplyHandler next);
  std::string ApopDigest() const;

  std::unique_ptr<TWSocket> socket_;
  TPop3ProtocolState state_ = TPop3ProtocolState::pop3Disconnected;
  bool busy_ = false;
  bool waitingGreeting_ = false;
  bool loginAfterGreeting_ = false;
  TPop3Request request_ = pop3Connect;
  TReplyHandler onReply_;
  TListKind list_ = TListKind::None;
  bool inList_ = false;
  std::string timestamp_;
  std::shared_ptr<bool> alive_;
};

}  // namespace mail
