// The POP3 protocol: requests, replies, multi-line answers and the log-in.
#include "mail/pop3_client.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "mail/md5.h"
#include "platform/net/winsock_errors.h"

namespace mail {

using namespace platform;

namespace {

// These status codes are stored in StatusCode and passed to OnRequestDone.
constexpr int kOk = 0;
constexpr int kFailed = 500;
constexpr int kAborted = 426;
// The same length limits the socket's lines and sizes the receive buffer, so one Receive takes a
// whole line.
constexpr size_t kMaxLine = 65536;

// The decimal number at `pos` after blanks and tabs (0 when none).
long long NumberAt(const std::string& text, size_t& pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), value);
  if (ec != std::errc()) return 0;
  pos = static_cast<size_t>(end - text.data());
  return value;
}

// Removing CR and LF keeps the value on the one command line it is sent in.
std::string Clean(const std::string& value) {
  std::string out;
  for (char c : value)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

}  // namespace

// LineEnd is a bare LF so servers that end lines with LF alone also work; DataAvailable strips a
// CR that precedes it. An over-long line drops the session.
TPop3Cli::TPop3Cli() : socket_(std::make_unique<TWSocket>()), alive_(std::make_shared<bool>(true)) {
  socket_->SetLineMode(true);
  socket_->LineEnd = "\n";
  socket_->LineMaxLength = kMaxLine;
  socket_->OnError = [](TCustomWSocket*) {};
  socket_->OnDnsLookupDone = [this](TCustomWSocket*, int error) { LookupDone(error); };
  socket_->OnSessionConnected = [this](TCustomWSocket*, int error) { SessionConnected(error); };
  socket_->OnSessionClosed = [this](TCustomWSocket*, int error) { SessionClosed(error); };
  socket_->OnDataAvailable = [this](TCustomWSocket*, int) { DataAvailable(); };
  socket_->OnLineTooLong = [this](TCustomWSocket*) { DropSession("-ERR Line too long"); };
}

TPop3Cli::~TPop3Cli() { *alive_ = false; }

void TPop3Cli::SetState(TPop3ProtocolState state) {
  // OnStateChange fires only on an actual change.
  if (state_ == state) return;
  state_ = state;
  if (OnStateChange) OnStateChange(this);
}

void TPop3Cli::CheckReady() {
  if (state_ == TPop3ProtocolState::pop3Disconnected) throw Pop3Exception("POP3 component not connected");
  if (busy_) throw Pop3Exception("POP3 component not ready");
}

// most is the latest state that still allows the command, which relies on the enum order: USER
// passes while the state is at or before pop3WaitingUser. Transaction commands need that exact
// state.
void TPop3Cli::CheckState(TPop3ProtocolState most, const std::string& command) {
  CheckReady();
  const bool transaction = most == TPop3ProtocolState::pop3Transaction;
  if (transaction ? state_ != most : state_ > most) throw Pop3Exception("-ERR " + command + " command invalid now");
}

void TPop3Cli::Begin(TPop3Request request) {
  busy_ = true;
  request_ = request;
  // Results of the previous request are cleared before a new one starts.
  ErrorMessage.clear();
  StatusCode = kOk;
}

// The reply state is cleared before OnRequestDone, so its handler can start the next request at
// once.
void TPop3Cli::Finish(int code) {
  busy_ = false;
  onReply_ = nullptr;
  list_ = TListKind::None;
  inList_ = false;
  waitingGreeting_ = false;
  StatusCode = code;
  if (OnRequestDone) OnRequestDone(this, request_, code);
}

void TPop3Cli::Fail(const std::string& message) {
  ErrorMessage = message;
  // A message starting with "426", such as Abort's, gives kAborted; any other gives kFailed.
  Finish(message.rfind("426", 0) == 0 ? kAborted : kFailed);
}

// shown is what OnDisplay prints, which lets password commands appear masked.
void TPop3Cli::Send(const std::string& command, const std::string& shown, TListKind list, TReplyHandler onReply) {
  list_ = list;
  inList_ = false;
  onReply_ = std::move(onReply);
  if (OnDisplay) OnDisplay(this, "> " + shown);
  socket_->SendStr(command + "\r\n");
}

// Connecting and logging in

void TPop3Cli::Connect() {
  if (state_ != TPop3ProtocolState::pop3Disconnected || busy_) throw Pop3Exception("POP3 component not ready");
  Begin(pop3Connect);
  loginAfterGreeting_ = false;
  StartConnect();
}

void TPop3Cli::Open() {
  if (state_ != TPop3ProtocolState::pop3Disconnected || busy_) throw Pop3Exception("POP3 component not ready");
  Begin(pop3Open);
  loginAfterGreeting_ = true;
  StartConnect();
}

void TPop3Cli::StartConnect() {
  // Clearing the timestamp keeps an earlier server's greeting from offering APOP on this one.
  timestamp_.clear();
  if (!socket_->SocksServer().empty()) {
    socket_->SetAddr(Host);  // the SOCKS server looks the name up
    return LookupDone(0);
  }
  // An empty host fails the same way a failed name lookup does.
  if (Host.empty()) return LookupDone(WSAHOST_NOT_FOUND);
  socket_->DnsLookup(Host);
}

void TPop3Cli::LookupDone(int error) {
  // A lookup finishing after Abort or DropSession is ignored.
  if (!busy_) return;
  if (error == 0) {
    if (socket_->SocksServer().empty()) socket_->SetAddr(socket_->DnsResult());
    socket_->SetProto("tcp");
    socket_->SetPort(Port);
    socket_->LastError = 0;
    socket_->LastErrorMessage.clear();
    socket_->Connect();
    // A connect that never started (a port that is no number) ends the request here:
    // nothing else would ever report it.
    if (socket_->State() != TSocketState::wsClosed) return;
    if (socket_->LastError == 0) return Fail("-ERR " + socket_->LastErrorMessage);
    error = socket_->LastError;
  }
  Fail("-ERR " + WSocketErrorDesc(error) + " (Winsock error #" + std::to_string(error) + ")");
}

void TPop3Cli::SessionConnected(int error) {
  // The user's event fires even when no request is running any more.
  if (OnSessionConnected) OnSessionConnected(this, error);
  if (!busy_) return;
  if (error != 0) return Fail("-ERR " + WSocketErrorDesc(error) + " (Winsock error #" + std::to_string(error) + ")");
  waitingGreeting_ = true;
}

void TPop3Cli::Greeting(const std::string& line) {
  waitingGreeting_ = false;
  if (line.empty() || line[0] != '+') {
    busy_ = false;  // the close notice that follows is not the request's end: this is
    socket_->Close();
    return Fail(line.empty() ? "-ERR Empty greeting" : line);
  }
  size_t open = line.find('<');
  size_t close = open == std::string::npos ? std::string::npos : line.find('>', open);
  // The timestamp runs from '<' through the first '>' after it, brackets included: "+OK ready
  // <1.2@host>" gives "<1.2@host>".
  if (close != std::string::npos) timestamp_ = line.substr(open, close - open + 1);
  SetState(TPop3ProtocolState::pop3WaitingUser);
  if (!loginAfterGreeting_) return Finish(kOk);
  LogIn();
}

void TPop3Cli::LogIn() {
  // APOP is tried when the greeting held a timestamp, otherwise USER then PASS; each step runs
  // from the previous reply's handler.
  auto done = [this](bool ok) { ok ? Finish(kOk) : Fail(LastResponse); };
  auto plain = [this, done] {
    SendUser([this, done](bool ok) {
      if (!ok) return done(false);
      SendPass(done);
    });
  };
  if (timestamp_.empty()) return plain();
  SendAPop([this, done, plain](bool ok) {
    if (ok) return done(true);
    // If the session was dropped meanwhile, the plain log-in is not tried.
    if (state_ == TPop3ProtocolState::pop3Disconnected) return done(false);
    plain();  // the server offered APOP but could not check this account's digest
  });
}

void TPop3Cli::SendUser(TReplyHandler next) {
  const std::string command = "USER " + Clean(UserName);
  Send(command, command, TListKind::None, [this, next](bool ok) {
    if (ok) SetState(TPop3ProtocolState::pop3WaitingPass);
    next(ok);
  });
}

void TPop3Cli::SendPass(TReplyHandler next) {
  Send("PASS " + Clean(PassWord), "PASS ****", TListKind::None, [this, next](bool ok) {
    if (ok) SetState(TPop3ProtocolState::pop3Transaction);
    next(ok);
  });
}

std::string TPop3Cli::ApopDigest() const {
  // The digest is MD5 over the timestamp followed by the password, lower-cased because StrMD5
  // gives upper-case hex.
  std::string digest = StrMD5(timestamp_ + PassWord);
  std::transform(digest.begin(), digest.end(), digest.begin(), [](unsigned char c) { return std::tolower(c); });
  return digest;
}

void TPop3Cli::SendAPop(TReplyHandler next) {
  // The name is trimmed because it sits between blanks in the command.
  const std::string user = Clean(Trim(UserName));
  Send("APOP " + user + " " + ApopDigest(), "APOP " + user + " ****", TListKind::None, [this, next](bool ok) {
    if (ok) SetState(TPop3ProtocolState::pop3Transaction);
    next(ok);
  });
}

// Requests

void TPop3Cli::User() {
  CheckState(TPop3ProtocolState::pop3WaitingUser, "USER");
  Begin(pop3User);
  SendUser([this](bool ok) { ok ? Finish(kOk) : Fail(LastResponse); });
}

void TPop3Cli::Pass() {
  CheckState(TPop3ProtocolState::pop3WaitingPass, "PASS");
  Begin(pop3Pass);
  SendPass([this](bool ok) { ok ? Finish(kOk) : Fail(LastResponse); });
}

void TPop3Cli::RPop() {
  CheckState(TPop3ProtocolState::pop3WaitingPass, "RPOP");
  Begin(pop3RPop);
  Send("RPOP " + Clean(PassWord), "RPOP ****", TListKind::None, [this](bool ok) {
    if (ok) SetState(TPop3ProtocolState::pop3Transaction);
    ok ? Finish(kOk) : Fail(LastResponse);
  });
}

void TPop3Cli::APop() {
  CheckReady();
  if (state_ != TPop3ProtocolState::pop3WaitingUser) throw Pop3Exception("-ERR APOP command invalid now");
  if (timestamp_.empty()) throw Pop3Exception("-ERR Server do not support APOP (no timestamp)");
  Begin(pop3APop);
  SendAPop([this](bool ok) { ok ? Finish(kOk) : Fail(LastResponse); });
}

void TPop3Cli::Simple(TPop3Request request, const std::string& command, TListKind list) {
  Begin(request);
  Send(command, command, list, [this, request](bool ok) {
    if (!ok) return Fail(LastResponse);
    // Numbers are read after the first blank, past "+OK": "+OK 2 320" gives MsgCount 2 and MsgSize
    // 320.
    size_t pos = LastResponse.find_first_of(" \t");
    if (pos == std::string::npos) pos = LastResponse.size();
    if (request == pop3Stat) {
      MsgCount = static_cast<int>(NumberAt(LastResponse, pos));
      MsgSize = NumberAt(LastResponse, pos);
    } else if (request == pop3List && list_ == TListKind::None) {
      MsgNum = static_cast<int>(NumberAt(LastResponse, pos));
      MsgSize = NumberAt(LastResponse, pos);
    } else if (request == pop3Uidl && list_ == TListKind::None) {
      MsgNum = static_cast<int>(NumberAt(LastResponse, pos));
      MsgUidl = Trim(LastResponse.substr(pos));
    } else if (request == pop3Last) {
      MsgNum = static_cast<int>(NumberAt(LastResponse, pos));
    }
    if (request == pop3Quit) {
      // The state is set first, so the socket's close notice finds no request running.
      busy_ = false;  // the close notice that follows is this request's own end
      SetState(TPop3ProtocolState::pop3Disconnected);
      socket_->Close();
    }
    Finish(kOk);
  });
}

void TPop3Cli::Quit() {
  CheckReady();
  Simple(pop3Quit, "QUIT");
}

void TPop3Cli::Stat() {
  CheckState(TPop3ProtocolState::pop3Transaction, "STAT");
  Simple(pop3Stat, "STAT");
}

void TPop3Cli::List() {
  CheckState(TPop3ProtocolState::pop3Transaction, "LIST");
  // A MsgNum above 0 asks for that one message in a single-line reply; otherwise the whole
  // multi-line listing is read.
  if (MsgNum > 0) return Simple(pop3List, "LIST " + std::to_string(MsgNum));
  Simple(pop3List, "LIST", TListKind::List);
}

void TPop3Cli::Uidl() {
  CheckState(TPop3ProtocolState::pop3Transaction, "UIDL");
  if (MsgNum > 0) return Simple(pop3Uidl, "UIDL " + std::to_string(MsgNum));
  Simple(pop3Uidl, "UIDL", TListKind::Uidl);
}

void TPop3Cli::Retr() {
  CheckState(TPop3ProtocolState::pop3Transaction, "RETR");
  Simple(pop3Retr, "RETR " + std::to_string(MsgNum), TListKind::Message);
}

void TPop3Cli::Top() {
  CheckState(TPop3ProtocolState::pop3Transaction, "TOP");
  if (MsgLines < 0) throw Pop3Exception("Invalid MsgLines for TOP command");
  Simple(pop3Top, "TOP " + std::to_string(MsgNum) + " " + std::to_string(MsgLines), TListKind::Message);
}

void TPop3Cli::Dele() {
  CheckState(TPop3ProtocolState::pop3Transaction, "DELE");
  Simple(pop3Dele, "DELE " + std::to_string(MsgNum));
}

void TPop3Cli::Noop() {
  CheckState(TPop3ProtocolState::pop3Transaction, "NOOP");
  Simple(pop3Noop, "NOOP");
}

void TPop3Cli::Last() {
  CheckState(TPop3ProtocolState::pop3Transaction, "LAST");
  Simple(pop3Last, "LAST");
}

void TPop3Cli::RSet() {
  CheckState(TPop3ProtocolState::pop3Transaction, "RSET");
  Simple(pop3RSet, "RSET");
}

void TPop3Cli::DropSession(const std::string& why) {
  // OnRequestDone fires only if a request was running, and only here, not again from the close
  // notice.
  const bool wasBusy = busy_;
  busy_ = false;  // the socket's close notice is not the request's end here
  socket_->CancelDnsLookup();
  socket_->Abort();
  SetState(TPop3ProtocolState::pop3Disconnected);
  if (wasBusy) Fail(why);
}

void TPop3Cli::Abort() { DropSession("426 Operation aborted."); }

// Replies

void TPop3Cli::DataAvailable() {
  // One byte larger than the longest line the socket hands out. In line mode one Receive returns
  // the rest of the current line, and LF then CR are stripped from its end.
  char buffer[kMaxLine + 1];
  int n = socket_->Receive(buffer, sizeof buffer);
  if (n <= 0) return;
  std::string line(buffer, static_cast<size_t>(n));
  if (!line.empty() && line.back() == '\n') line.pop_back();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  Line(line);
}

void TPop3Cli::Line(const std::string& line) {
  // While a multi-line answer is running, its lines bypass status handling.
  if (inList_) return MultiLine(line);
  LastResponse = line;
  if (OnResponse) OnResponse(this, line);
  if (OnDisplay) OnDisplay(this, "< " + line);
  if (waitingGreeting_) return Greeting(line);
  if (!onReply_) return;  // nothing was asked: a stray line
  // A status line starting with '+' counts as success; anything else, including an empty line,
  // counts as failure.
  const bool ok = !line.empty() && line[0] == '+';
  StatusCode = ok ? kOk : kFailed;
  if (ok && list_ != TListKind::None) {
    inList_ = true;
    if (list_ == TListKind::List && OnListBegin) OnListBegin(this);
    if (list_ == TListKind::Uidl && OnUidlBegin) OnUidlBegin(this);
    if (list_ == TListKind::Message && OnMessageBegin) OnMessageBegin(this);
    return;
  }
  // The handler is moved out before it is called, so it can install the next handler through Send,
  // as USER does before PASS.
  TReplyHandler handler = std::move(onReply_);
  handler(ok);
}

void TPop3Cli::MultiLine(const std::string& line) {
  // A lone "." ends the answer; the request's handler then runs as a success.
  if (line == ".") {
    inList_ = false;
    if (list_ == TListKind::List && OnListEnd) OnListEnd(this);
    if (list_ == TListKind::Uidl && OnUidlEnd) OnUidlEnd(this);
    if (list_ == TListKind::Message && OnMessageEnd) OnMessageEnd(this);
    TReplyHandler handler = std::move(onReply_);
    if (handler) handler(true);
    return;
  }
  // A leading ".." loses one dot: "..x" gives ".x".
  const std::string text = line.rfind("..", 0) == 0 ? line.substr(1) : line;
  LastResponse = text;
  if (list_ == TListKind::List && OnListLine) OnListLine(this, text);
  if (list_ == TListKind::Uidl && OnUidlLine) OnUidlLine(this, text);
  if (list_ == TListKind::Message && OnMessageLine) OnMessageLine(this, text);
}

void TPop3Cli::SessionClosed(int error) {
  SetState(TPop3ProtocolState::pop3Disconnected);
  if (OnSessionClosed) OnSessionClosed(this, error);
  // A close while busy_ is still set comes during a request and fails it. QUIT, greeting failures
  // and DropSession clear busy_ beforehand.
  if (busy_) Fail("-ERR Disconneced unexpectedly");
}

}  // namespace mail
