// The recipe mailer "Recipe Mailer": loads the chosen recipes (exported as Meal-Master or
// in the program's own format) into the body and mails them through the user's mail
// program or straight to an SMTP server, after an optional POP3 log-in. Every network
// step runs under a 30-second time-out counted by a one-second timer; the time-out and
// "Exit" abort the session, while a step that fails is logged and the mailing goes on to
// "Done Sending..." (after "The mail was not sent." when the server did not take it).
// With no mailing running, "Exit" (or Escape) closes the window. The settings live in the
// "Emailer" section of the settings file; the password only when "Remember password" is
// ticked.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "mail/mapi_sender.h"
#include "mail/pop3_client.h"
#include "mail/smtp_client.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

namespace mail {

class TEmailer : public platform::TForm {
 public:
  explicit TEmailer(platform::TComponent* owner);

  platform::TRadioButton* EmailAll;
  platform::TRadioButton* EmailMarked;
  platform::TRadioButton* EmailFiltered;
  platform::TRadioButton* current;
  platform::TRadioButton* mealmaster;
  platform::TRadioButton* velldict;
  platform::TRadioButton* SMTP;
  platform::TRadioButton* MAPI;
  platform::TEdit* ToEdit;
  platform::TEdit* SubjectEdit;
  platform::TMemo* eMessage;
  platform::TEdit* HostEdit;
  platform::TEdit* smtpportedit;
  platform::TEdit* FromEdit;
  platform::TEdit* Edit1;
  platform::TEdit* popportedit;
  platform::TEdit* SignOnEdit;
  platform::TEdit* PasswordEdit;
  platform::TEdit* PasswordEdit2;
  platform::TCheckBox* RememberPassword;
  platform::TMemo* DisplayMemo;
  platform::TLabel* timeleft;
  platform::TTimer* Timer1;
  platform::TGroupBox* smtpgroup;
  platform::TButton* Button1;
  platform::TButton* Button2;
  platform::TButton* Button3;
  platform::TButton* Help;

  TSmtpCli SmtpClient;
  TPop3Cli Pop3Client;
  TRzSendMessage RzSendMessage;

  int SecondsLeft = 0;
  bool RequestDoneFlag = false;
  bool AbortFlag = false;

  void FormCreate(platform::TObject* Sender);
  void FormShow(platform::TObject* Sender);
  void FormActivate(platform::TObject* Sender);
  void FormClose(platform::TObject* Sender, platform::TCloseAction& Action);
  void MAPIClick(platform::TObject* Sender);
  void SMTPClick(platform::TObject* Sender);
  void Button3Click(platform::TObject* Sender);
  void Button1Click(platform::TObject* Sender);
  void Button2Click(platform::TObject* Sender);
  void HelpClick(platform::TObject* Sender);
  void Timer1Timer(platform::TObject* Sender);
  void SmtpClientDisplay(TCustomSmtpClient* Sender, const std::string& Msg);
  void SmtpClientGetData(TCustomSmtpClient* Sender, int LineNum, std::string& Line, bool& More);
  void SmtpClientHeaderLine(TCustomSmtpClient* Sender, std::string& Line);
  void SmtpClientRequestDone(TCustomSmtpClient* Sender, TSmtpRequest RqType, int Error);
  void Pop3ClientDisplay(TPop3Cli* Sender, const std::string& Msg);

 private:
  // Marks a mailing as running, with "Mail" and "Get Recipes" unavailable, for its scope.
  class SendingGuard {
   public:
    explicit SendingGuard(TEmailer& form);
    ~SendingGuard();
    SendingGuard(const SendingGuard&) = delete;
    SendingGuard& operator=(const SendingGuard&) = delete;

   private:
    TEmailer& form_;
  };
  bool Sending_ = false;

  // Runs one request under the time-out: false when the time-out or "Exit" ended it
  // (the session is then aborted). `failure` gets the message of a request that could
  // not even start.
  bool WaitStep(const std::function<void()>& start, std::string& failure);
  bool RunPop3Request(const std::string& name, void (TPop3Cli::*request)());
  void InstallPop3Events();
  void SendBySmtp();
  bool SmtpStepOk(const std::string& failure);
  void SendByMapi();
  void Aborted();
  void Log(const std::string& line);
  void ShowMessage(const std::string& text);
  void FitToProtocol();
};

}  // namespace mail
