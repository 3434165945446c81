// The SMTP protocol: requests, chains, replies and the message transfer.
#include "mail/smtp_client.h"

#include <algorithm>
#include <cctype>

#include "mail/smtp_message.h"
#include "platform/base/clock.h"
#include "platform/net/socket_calls.h"
#include "platform/net/winsock_errors.h"

namespace mail {

using namespace platform;

namespace {

constexpr int kGreetingOk = 220;
constexpr int kOk = 250;
constexpr int kForwarded = 251;
constexpr int kStartInput = 354;
constexpr int kClosing = 221;
constexpr int kLocalFailure = 500;
constexpr int kAborted = 426;
constexpr size_t kLinesPerBatch = 256;
constexpr size_t kMaxReplyLine = 4096;

// Builds the text that goes to ErrorMessage for a look-up or connect failure: "500 ", the socket
// layer's description, then the number, as in "500 <description> (Winsock error #11001)"; the
// reply code itself is passed to Fail separately.
std::string LookupFailure(int error) {
  return "500 " + WSocketErrorDesc(error) + " (Winsock error #" + std::to_string(error) + ")";
}

}  // namespace

// Line mode with "\n" as the line end makes each DataAvailable notice hand over one reply line;
// the CR before it is stripped there, and any line longer than kMaxReplyLine triggers
// OnLineTooLong.
TCustomSmtpClient::TCustomSmtpClient() : socket_(std::make_unique<TWSocket>()), alive_(std::make_shared<bool>(true)) {
  socket_->SetLineMode(true);
  socket_->LineEnd = "\n";
  socket_->LineMaxLength = kMaxReplyLine;
  socket_->OnError = [](TCustomWSocket*) {};  // failures come back as event errors
  socket_->OnDnsLookupDone = [this](TCustomWSocket*, int error) { LookupDone(error); };
  socket_->OnSessionConnected = [this](TCustomWSocket*, int error) { SessionConnected(error); };
  socket_->OnSessionClosed = [this](TCustomWSocket*, int error) { SessionClosed(error); };
  socket_->OnDataAvailable = [this](TCustomWSocket*, int) { DataAvailable(); };
  // The message body goes out in batches: each time the socket reports a batch sent, the next one
  // is queued, but only while a DATA transfer is running.
  socket_->OnDataSent = [this](TCustomWSocket*, int) {
    if (sendingMessage_) SendMessageLines();
  };
  socket_->OnLineTooLong = [this](TCustomWSocket*) { DropSession(kLocalFailure, "500 Reply line too long."); };
}

// Any holder of a copy of alive_ reads false from here on, because the shared flag outlives the
// client.
TCustomSmtpClient::~TCustomSmtpClient() { *alive_ = false; }

void TCustomSmtpClient::Display(const std::string& text) {
  if (OnDisplay) OnDisplay(this, text);
}

// Misuse is reported by a thrown SmtpException before anything starts, not through OnRequestDone,
// and only one request may run at a time.
void TCustomSmtpClient::CheckReady(bool needConnection) {
  if (busy_) throw SmtpException("SMTP component not ready");
  if (needConnection && !connected_) throw SmtpException("SMTP component not connected");
}

// Each step must either send a command, whose reply later calls NextStep or Fail, or call NextStep
// or Fail itself; otherwise the request never ends.
void TCustomSmtpClient::StartRequest(TSmtpRequest request, std::vector<std::function<void()>> steps) {
  busy_ = true;
  request_ = request;
  RequestResult = 0;
  ErrorMessage.clear();
  steps_.assign(steps.begin(), steps.end());
  NextStep();
}

// The step is removed before it runs, so a step that calls NextStep itself sees only the steps
// after it; an empty queue means every step succeeded and the request ends with 0.
void TCustomSmtpClient::NextStep() {
  if (steps_.empty()) return Finish(0);
  auto step = std::move(steps_.front());
  steps_.pop_front();
  step();
}

// Everything is cleared before OnRequestDone runs, so the handler may start the next request at
// once; a reply line that arrives later finds no pending command and is dropped.
void TCustomSmtpClient::Finish(int result) {
  busy_ = false;
  steps_.clear();
  pending_.reset();
  sendingMessage_ = false;
  RequestResult = result;
  if (OnRequestDone) OnRequestDone(this, request_, result);
}

void TCustomSmtpClient::Fail(int code, const std::string& message) {
  StatusCode = code;
  ErrorMessage = message;
  Finish(code);
}

// pending_ is set before the bytes leave, so the reply always finds the handler waiting; CRLF is
// appended here, so commands are passed without it.
void TCustomSmtpClient::SendCommand(const std::string& command, std::vector<int> codes, std::function<void()> onOk,
                                    std::function<void()> onFail) {
  if (!connected_) return Fail(kLocalFailure, "500 SMTP component not connected");
  pending_ = std::make_unique<Pending>(Pending{std::move(codes), std::move(onOk), std::move(onFail)});
  if (OnCommand) OnCommand(this, command);
  Display("> " + command);
  socket_->SendStr(command + "\r\n");
}

// The buffer is one byte larger than the longest allowed line; "250 OK\r\n" reaches ReplyLine as
// "250 OK".
void TCustomSmtpClient::DataAvailable() {
  char buffer[kMaxReplyLine + 1];
  int n = socket_->Receive(buffer, sizeof buffer);
  if (n <= 0) return;
  std::string line(buffer, static_cast<size_t>(n));
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  ReplyLine(line);
}

// Three leading digits make a coded line: "250-SIZE 1000" is a continuation and is skipped, "250
// OK" ends the reply with code 250, and a line without three digits gets code 0, which then fails
// as 500.
void TCustomSmtpClient::ReplyLine(const std::string& line) {
  LastResponse = line;
  if (OnResponse) OnResponse(this, line);
  Display("< " + line);
  const bool coded = line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
                     std::isdigit(static_cast<unsigned char>(line[1])) && std::isdigit(static_cast<unsigned char>(line[2]));
  if (coded && line.size() > 3 && line[3] == '-') return;  // a continuation line
  const int code = coded ? std::stoi(line.substr(0, 3)) : 0;
  FinalReply(code, line);
}

// The greeting is consumed before any command: a 220 moves the chain on, to Finish(0) for Connect
// or to StepHelo for Open.
void TCustomSmtpClient::FinalReply(int code, const std::string& line) {
  StatusCode = code;
  if (waitingGreeting_) {
    waitingGreeting_ = false;
    // One end of the request: the close must not report it ended a second time.
    if (code != kGreetingOk) return DropSession(code == 0 ? kLocalFailure : code, line);
    return NextStep();
  }
  // A line with no command waiting is ignored when idle, but while a request is running it throws.
  if (!pending_) {
    if (!busy_) return;  // a late line after the request ended
    throw SmtpException("Program error: FNext is nil");
  }
  // The handler is moved out first, so onOk or onFail may call SendCommand and set a fresh
  // pending_ without it being overwritten.
  std::unique_ptr<Pending> p = std::move(pending_);
  // With no codes, any code from 1 to 499 passes; otherwise only a listed code does, so for RCPT
  // {250, 251} a 251 passes and a 550 fails.
  const bool ok = p->codes.empty() ? (code > 0 && code < kLocalFailure)
                                   : std::find(p->codes.begin(), p->codes.end(), code) != p->codes.end();
  if (ok) {
    if (p->onOk) return p->onOk();
    return NextStep();
  }
  // ErrorMessage is set before onFail, so if the HELO fallback fails too, the later Fail
  // overwrites it with the second reply.
  ErrorMessage = line;
  if (p->onFail) return p->onFail();
  Fail(code == 0 ? kLocalFailure : code, line);
}

// Connecting

void TCustomSmtpClient::Connect() {
  if (connected_) throw SmtpException("SMTP component already connected");
  CheckReady(false);
  StartRequest(smtpConnect, {[this] { StepConnect(); }});
}

// Clearing waitingGreeting_ keeps a line left over from an earlier session from being taken as
// this greeting.
void TCustomSmtpClient::StepConnect() {
  waitingGreeting_ = false;
  if (!socket_->SocksServer().empty()) {
    // Through a SOCKS server the name travels to the server, unresolved here.
    socket_->SetAddr(Host);
    return LookupDone(0);
  }
  if (Host.empty()) return Fail(kLocalFailure, LookupFailure(WSAHOST_NOT_FOUND));
  socket_->DnsLookup(Host);
}

// Notices after the request ended or was aborted are ignored; only Connect and Open wait for a
// look-up.
void TCustomSmtpClient::LookupDone(int error) {
  if (!busy_ || (request_ != smtpConnect && request_ != smtpOpen)) return;
  if (error != 0) return Fail(kLocalFailure, LookupFailure(error));
  if (socket_->SocksServer().empty()) socket_->SetAddr(socket_->DnsResult());
  socket_->SetProto("tcp");
  socket_->SetPort(Port);
  // The error fields are cleared so that a failure inside Connect below can be read back from
  // them.
  socket_->LastError = 0;
  socket_->LastErrorMessage.clear();
  socket_->Connect();
  // A connect that never started (a port that is no number, a refused socket) is this
  // request's end: nothing else would ever report it.
  if (socket_->State() != TSocketState::wsClosed) return;
  Fail(kLocalFailure, socket_->LastError != 0 ? LookupFailure(socket_->LastError) : "500 " + socket_->LastErrorMessage);
}

// A successful connect does not end the request: it only waits for the greeting, which FinalReply
// handles.
void TCustomSmtpClient::SessionConnected(int error) {
  if (!busy_) return;
  if (error != 0) return Fail(kLocalFailure, LookupFailure(error));
  connected_ = true;
  waitingGreeting_ = true;
}

// A close fails the running request only when a session was up or a command was waiting; after
// DropSession or QUIT, busy_ or connected_ is already false, so no second end is reported.
void TCustomSmtpClient::SessionClosed(int) {
  const bool wasConnected = connected_;
  connected_ = false;
  waitingGreeting_ = false;
  if (busy_ && (wasConnected || pending_)) Fail(kLocalFailure, "500 Connection closed by the server.");
}

// Commands

void TCustomSmtpClient::Helo() {
  CheckReady(true);
  StartRequest(smtpHelo, {[this] { StepHelo(); }});
}

// EHLO accepts only 250; any other reply runs the HELO fallback with the same name, and a HELO
// failure ends the request.
void TCustomSmtpClient::StepHelo() {
  const std::string name = StripLineBreaks(SignOn.empty() ? LocalHostName() : SignOn);
  SendCommand("EHLO " + name, {kOk}, nullptr, [this, name] {
    // A server that does not know EHLO is greeted the old way.
    SendCommand("HELO " + name, {kOk}, nullptr);
  });
}

void TCustomSmtpClient::Vrfy() {
  CheckReady(true);
  if (RcptName.empty()) throw SmtpException("RcptName list is empty");
  StartRequest(smtpVrfy, {[this] { StepVrfy(); }});
}

// Only the first recipient is checked.
void TCustomSmtpClient::StepVrfy() { SendCommand("VRFY " + StripLineBreaks(RcptName.front()), {kOk}, nullptr); }

void TCustomSmtpClient::MailFrom() {
  CheckReady(true);
  StartRequest(smtpMailFrom, {[this] { StepMailFrom(); }});
}

void TCustomSmtpClient::StepMailFrom() { SendCommand("MAIL FROM:<" + StripLineBreaks(FromName) + ">", {kOk}, nullptr); }

void TCustomSmtpClient::RcptTo() {
  CheckReady(true);
  if (RcptName.empty()) throw SmtpException("RcptName list is empty");
  StartRequest(smtpRcptTo, {[this] { StepRcptTo(0); }});
}

// Index 0, 1 and so on send one RCPT each; with two recipients index 2 moves the chain on, and a
// refusal at any index ends the request with that code.
void TCustomSmtpClient::StepRcptTo(size_t index) {
  if (index >= RcptName.size()) return NextStep();
  SendCommand("RCPT TO:<" + StripLineBreaks(RcptName[index]) + ">", {kOk, kForwarded},
              [this, index] { StepRcptTo(index + 1); });
}

void TCustomSmtpClient::Data() {
  CheckReady(true);
  CheckMessage();
  StartRequest(smtpData, {[this] { StepData(); }});
}

// The message is built only after the 354 reply; CheckMessage has already run before the request
// started.
void TCustomSmtpClient::StepData() {
  SendCommand("DATA", {kStartInput}, [this] {
    try {
      message_ = BuildMessage();
    } catch (const std::exception& e) {
      // Nothing can be taken back after DATA: the connection is dropped unfinished.
      return DropSession(kLocalFailure, std::string("500 ") + e.what());
    }
    messageIndex_ = 0;
    sendingMessage_ = true;
    SendMessageLines();
  });
}

// Lines starting with "." get one more in front; 600 lines go as batches of 256, 256 and 88, and
// the next call finds an empty batch and sends the closing ".".
void TCustomSmtpClient::SendMessageLines() {
  // If the connection is gone, the transfer stops here and the close notice ends the request.
  if (!connected_) return;
  std::string batch;
  const size_t end = std::min(message_.size(), messageIndex_ + kLinesPerBatch);
  for (; messageIndex_ < end; ++messageIndex_) {
    const std::string& line = message_[messageIndex_];
    if (!line.empty() && line[0] == '.') batch += '.';
    batch += line;
    batch += "\r\n";
  }
  if (!batch.empty()) {
    socket_->SendStr(batch);
    return;  // the next batch goes when this one has left
  }
  sendingMessage_ = false;
  message_.clear();
  SendCommand(".", {kOk}, nullptr);
}

void TCustomSmtpClient::Quit() {
  CheckReady(true);
  StartRequest(smtpQuit, {[this] { StepQuit(); }});
}

// connected_ is cleared before Close, and pending_ was already moved out, so the close notice does
// not fail a QUIT that succeeded.
void TCustomSmtpClient::StepQuit() {
  SendCommand("QUIT", {kClosing}, [this] {
    connected_ = false;
    socket_->Close();
    NextStep();
  });
}

void TCustomSmtpClient::Rset() {
  CheckReady(true);
  StartRequest(smtpRset, {[this] { StepRset(); }});
}

void TCustomSmtpClient::StepRset() { SendCommand("RSET", {kOk}, nullptr); }

void TCustomSmtpClient::Open() {
  if (connected_) throw SmtpException("SMTP component already connected");
  CheckReady(false);
  StartRequest(smtpOpen, {[this] { StepConnect(); }, [this] { StepHelo(); }});
}

void TCustomSmtpClient::Mail() {
  CheckReady(true);
  if (RcptName.empty()) throw SmtpException("RcptName list is empty");
  CheckMessage();
  StartRequest(smtpMail, {[this] { StepMailFrom(); }, [this] { StepRcptTo(0); }, [this] { StepData(); }});
}

// When idle, this only resets the connection and reports nothing; busy_ is cleared before Abort so
// the close notice it may raise does not fail the request a second time.
void TCustomSmtpClient::DropSession(int code, const std::string& why) {
  const bool wasBusy = busy_;
  busy_ = false;  // the socket's close notice is not the request's end here
  socket_->CancelDnsLookup();
  socket_->Abort();
  connected_ = false;
  waitingGreeting_ = false;
  if (wasBusy) Fail(code, why);
}

void TCustomSmtpClient::Abort() { DropSession(kAborted, "426 Operation aborted."); }

// The message

std::string TCustomSmtpClient::TextEncoding(const std::vector<std::string>& text) const {
  // Quoted-printable is chosen when any line is over 998 characters or holds an 8-bit byte, NUL or
  // CR; otherwise 7bit.
  return NeedsQuotedPrintable(text) ? "quoted-printable" : "7bit";
}

std::string TCustomSmtpClient::TextCharset(const std::vector<std::string>& text) const {
  return DeclaredCharset(CharSet, text, HdrSubject);
}

// Every encoding other than quoted-printable copies the lines unchanged.
void TCustomSmtpClient::EncodeText(const std::vector<std::string>& text, const std::string& encoding,
                                   std::vector<std::string>& out) {
  if (encoding != "quoted-printable") {
    out.insert(out.end(), text.begin(), text.end());
    return;
  }
  for (const std::string& line : text) AppendQuotedPrintable(line, out);
}

void TCustomSmtpClient::TriggerProcessHeader(std::vector<std::string>&) {}

void TCustomSmtpClient::BuildBody(const std::vector<std::string>& text, std::vector<std::string>& body) {
  EncodeText(text, TextEncoding(text), body);
}

// Lines are fetched from number 1 until OnGetData clears `more`, and the line handed back with
// `more` false is dropped; without OnGetData the body is empty.
std::vector<std::string> TCustomSmtpClient::BuildMessage() {
  std::vector<std::string> text;
  bool more = true;
  for (int lineNumber = 1; more && OnGetData; ++lineNumber) {
    std::string line;
    OnGetData(this, lineNumber, line, more);
    if (!more) break;
    // A line handed over with breaks in it is several lines.
    size_t start = 0;
    // "a\r\nb" gives "a" and "b", and "a\n" gives "a" and an empty line.
    for (size_t i = 0; i <= line.size(); ++i) {
      if (i == line.size() || line[i] == '\n') {
        std::string piece = line.substr(start, i - start);
        if (!piece.empty() && piece.back() == '\r') piece.pop_back();
        text.push_back(piece);
        start = i + 1;
      }
    }
  }
  const std::string charset = TextCharset(text);
  std::vector<std::string> header = {
      "From: " + EncodeHeaderText(HdrFrom, charset),
      "To: " + EncodeHeaderText(HdrTo, charset),
      "Subject: " + EncodeHeaderText(HdrSubject, charset),
      "Mime-Version: 1.0",
      "Content-Type: text/plain; charset=\"" + StripLineBreaks(charset) + "\"",
      "Content-Transfer-Encoding: " + TextEncoding(text),
      "Date: " + SmtpDate(CurrentClock().Today(), CurrentClock().TimeOfDay(), LocalZoneOffsetMinutes()),
  };
  // A descendant rewrites the header before OnHeaderLine sees each line.
  TriggerProcessHeader(header);
  std::vector<std::string> lines;
  for (std::string& h : header) {
    if (OnHeaderLine) OnHeaderLine(this, h);
    // A handler's line may hold a folded continuation; anything else loses its breaks.
    size_t fold = h.find("\r\n\t");
    if (fold != std::string::npos) {
      lines.push_back(StripLineBreaks(h.substr(0, fold)));
      lines.push_back("\t" + StripLineBreaks(h.substr(fold + 3)));
    } else {
      lines.push_back(StripLineBreaks(h));
    }
  }
  // The empty line separates the header from the body.
  lines.emplace_back();
  BuildBody(text, lines);
  return lines;
}

}  // namespace mail
