// TCustomSmtpClient: sends one mail message to an SMTP server (RFC 5321) over the
// asynchronous socket, and TSmtpCli, which adds MIME attachments.
//
// Every operation is a request that returns at once; its end arrives in OnRequestDone
// with the request kind and RequestResult (0, or the failing reply code). A request sends
// one command and reads the reply, whose lines "ddd-text" continue and "ddd text" end it.
// Open chains Connect (look-up, connect, the 220 greeting) and Helo ("EHLO", and "HELO"
// when the server does not know EHLO); Mail chains MAIL FROM, one RCPT TO per recipient
// and DATA. A failed step ends the chain.
//
// The message after DATA: the header lines (From, To, Subject, Mime-Version, Content-Type,
// Content-Transfer-Encoding, Date with its zone), an empty line, the body; every line that
// starts with "." gets one more in front, and a line of one "." ends the message. Header
// values and command arguments lose their CR and LF, so no outside text can add a line.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mail/line_wsocket.h"
#include "platform/base/exception.h"

namespace mail {

class SmtpException : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

enum TSmtpRequest : int {
  smtpHelo = 1,
  smtpConnect = 2,
  smtpMailFrom = 3,
  smtpRcptTo = 4,
  smtpData = 5,
  smtpVrfy = 6,
  smtpQuit = 7,
  smtpRset = 8,
  smtpOpen = 9,
  smtpMail = 10,
};

class TCustomSmtpClient;
using TSmtpDisplayEvent = std::function<void(TCustomSmtpClient* sender, const std::string& text)>;
using TSmtpGetDataEvent = std::function<void(TCustomSmtpClient* sender, int lineNumber, std::string& line, bool& more)>;
using TSmtpHeaderLineEvent = std::function<void(TCustomSmtpClient* sender, std::string& line)>;
using TSmtpRequestDone = std::function<void(TCustomSmtpClient* sender, TSmtpRequest request, int error)>;

class TCustomSmtpClient {
 public:
  TCustomSmtpClient();
  virtual ~TCustomSmtpClient();
  TCustomSmtpClient(const TCustomSmtpClient&) = delete;
  TCustomSmtpClient& operator=(const TCustomSmtpClient&) = delete;

  std::string Host;
  std::string Port = "smtp";
  std::string SignOn;
  std::string FromName;
  std::vector<std::string> RcptName;
  std::string HdrFrom, HdrTo, HdrSubject;
  std::string CharSet = "iso-8859-1";
  std::string LastResponse;
  std::string ErrorMessage;
  int StatusCode = 0;
  int RequestResult = 0;
  long Tag = 0;

  // The socket, for its SOCKS settings.
  TWSocket& Socket() { return *socket_; }
  bool Connected() const { return connected_; }

  TSmtpDisplayEvent OnDisplay;
  TSmtpDisplayEvent OnCommand;
  TSmtpDisplayEvent OnResponse;
  TSmtpGetDataEvent OnGetData;
  TSmtpHeaderLineEvent OnHeaderLine;
  TSmtpRequestDone OnRequestDone;

  void Connect();
  void Helo();
  void Vrfy();
  void MailFrom();
  void RcptTo();
  void Data();
  void Quit();
  void Rset();
  void Open();
  void Mail();
  void Abort();

 protected:
  // The header lines as built; a descendant may rewrite them.
  virtual void TriggerProcessHeader(std::vector<std::string>& header);
  // The body lines that follow the header, from the text lines of OnGetData.
  virtual void BuildBody(const std::vector<std::string>& text, std::vector<std::string>& body);
  // Checks made when a message is about to be sent (raises SmtpException).
  virtual void CheckMessage() {}
  // The transfer encoding and the charset label of the text lines.
  std::string TextEncoding(const std::vector<std::string>& text) const;
  std::string TextCharset(const std::vector<std::string>& text) const;
  // Text lines as they go for `encoding`.
  static void EncodeText(const std::vector<std::string>& text, const std::string& encoding,
                         std::vector<std::string>& out);

 private:
  struct Pending {
    std::vector<int> codes;  // accepted codes; empty: any below 500
    std::function<void()> onOk;
    std::function<void()> onFail;  // null: the request ends with the failure
  };

  void CheckReady(bool needConnection);
  void StartRequest(TSmtpRequest request, std::vector<std::function<void()>> steps);
  void NextStep();
  void Finish(int result);
  void Fail(int code, const std::string& message);
  // Resets the connection; a running request ends with `code` and `why`.
  void DropSession(int code, const std::string& why);
  void SendCommand(const std::string& command, std::vector<int> codes, std::function<void()> onOk,
                   std::function<void()> onFail = nullptr);
  void Display(const std::string& text);
  void ReplyLine(const std::string& line);
  void FinalReply(int code, const std::string& line);

  void StepConnect();
  void StepHelo();
  void StepVrfy();
  void StepMailFrom();
  void StepRcptTo(size_t index);
  void StepData();
  void StepQuit();
  void StepRset();
  void LookupDone(int error);
  void SessionConnected(int error);
  void SessionClosed(int error);
  void DataAvailable();
  void SendMessageLines();
  std::vector<std::string> BuildMessage();

  std::unique_ptr<TWSocket> socket_;
  bool connected_ = false;
  bool busy_ = false;
  bool waitingGreeting_ = false;
  TSmtpRequest request_ = smtpConnect;
  std::deque<std::function<void()>> steps_;
  std::unique_ptr<Pending> pending_;
  std::vector<std::string> message_;  // lines of the message being sent
  size_t messageIndex_ = 0;
  bool sendingMessage_ = false;
  std::shared_ptr<bool> alive_;
};

// TSmtpCli sends the files of EmailFiles as base64 attachments in a multipart/mixed
// message after the text part.
class TSmtpCli : public TCustomSmtpClient {
 public:
  std::vector<std::string> EmailFiles;

 protected:
  void TriggerProcessHeader(std::vector<std::string>& header) override;
  void BuildBody(const std::vector<std::string>& text, std::vector<std::string>& body) override;
  void CheckMessage() override;

 private:
  std::string boundary_;
};

}  // namespace mail
