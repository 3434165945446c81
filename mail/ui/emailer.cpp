// The recipe mailer form over the mail clients.
#include "mail/ui/emailer.h"

#include <algorithm>

#include "mail/ui/mailer_host.h"
#include "platform/base/dialogs.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/base/sealed_secret.h"
#include "platform/base/textlines.h"
#include "platform/base/winfile.h"
#include "platform/net/net_loop.h"
#include "platform/ui/messaging.h"

namespace mail {

using namespace platform;

namespace {

// Every setting of the form is read from and written to this file through the private-profile
// calls.
constexpr const char* kSettingsFile = "BRIMVALE.INI";
// The time-out of each mail step. Timer1Timer counts down from it and sets AbortFlag when it runs
// out.
constexpr int kStepSeconds = 30;
// With SMTP chosen the window is wide enough for the SMTP group. With MAPI it is narrower and the
// group is hidden.
constexpr int kWideWidth = 600;
constexpr int kNarrowWidth = 400;
// The log memo is emptied once it holds more than this many lines, so a long session does not grow
// it without end.
constexpr size_t kMemoLinesBeforeClearing = 100;
// Each wait pumps messages for at most this long before it checks the flags again, so the window
// stays responsive during a step.
constexpr int kWaitSliceMs = 50;
constexpr const char* kNotSent = "The mail was not sent.";
constexpr size_t kReadChunk = 65536;

// Only spaces and tabs are trimmed. A value of nothing but blanks gives "".
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

std::string Setting(const char* section, const char* key, const char* def) {
  return GetPrivateProfileString(section, key, def, kSettingsFile);
}

bool Flag(const char* section, const char* key, int def) { return GetPrivateProfileInt(section, key, def, kSettingsFile) != 0; }

// Passing std::nullopt as the value removes the key, as the password code below relies on.
void Write(const char* section, const char* key, std::optional<std::string_view> value) {
  WritePrivateProfileString(section, key, value, kSettingsFile);
}

void WriteFlag(const char* section, const char* key, bool value) { Write(section, key, value ? "1" : "0"); }

// The lines of a file of the program (1252), or nothing when it cannot be opened.
std::optional<std::vector<std::string>> ReadLines(const std::string& name) {
  int h = FileOpen(name, FileAccess::ReadOnly, FileShare::Shared);
  if (h < 0) return std::nullopt;
  std::string data, chunk(kReadChunk, '\0');
  size_t done = 0;
  bool read = true;
  while ((read = FileRead(h, chunk.data(), chunk.size(), &done)) && done > 0) data.append(chunk.data(), done);
  FileClose(h);
  if (!read) return std::nullopt;  // not a file that can be read (a folder, a failing disk)
  return SplitTextLines(data);
}

// Splits on ';' and drops blank entries, so "a@x; ;b@y;" gives a@x and b@y. The loop runs once
// past the last ';' to take the final piece.
std::vector<std::string> Recipients(const std::string& to) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= to.size()) {
    size_t end = to.find(';', start);
    if (end == std::string::npos) end = to.size();
    std::string name = Trim(to.substr(start, end - start));
    if (!name.empty()) names.push_back(name);
    start = end + 1;
  }
  return names;
}

// The password is kept sealed (sealed_secret.h) in a settings file private to the user;
// false when it could not be kept, and then `why` says why.
bool KeepPassword(const std::string& password, std::string& why) {
  // SealSecret fills why when it fails, and that reason is passed on unchanged.
  const std::optional<std::string> sealed = SealSecret(password, why);
  if (!sealed) return false;
  if (WritePrivateProfileSecret("EMailer", "SealedPassword", *sealed, kSettingsFile)) return true;
  why = "The settings file " + std::string(kSettingsFile) + " cannot be written.";
  return false;
}

// Used where the reason does not matter: the caller only needs to know whether the clear copy can
// be deleted.
bool KeepPassword(const std::string& password) {
  std::string ignored;
  return KeepPassword(password, ignored);
}

// The remembered password, "" when there is none. One an earlier version kept in the
// clear counts as remembered: it is sealed now and its clear copy removed.
std::string RememberedPassword() {
  // A clear-text password takes precedence. Without one, the sealed copy is opened, and a missing
  // or unopenable one gives "".
  const std::string clear = Setting("EMailer", "Password", "");
  if (clear.empty()) return UnsealSecret(Setting("EMailer", "SealedPassword", "")).value_or("");
  // When remembering was switched off, the leftover clear copy is deleted and nothing is returned.
  if (!Flag("EMailer", "RememberPassword", 1)) {
    Write("EMailer", "Password", std::nullopt);
    return "";
  }
  // The clear copy is deleted only after sealing succeeds, so a failure never loses the password.
  // It is still returned either way.
  if (KeepPassword(clear)) Write("EMailer", "Password", std::nullopt);
  return clear;
}

// The addresses as a header's address list: separated by commas.
std::string AddressList(const std::vector<std::string>& names) {
  // For example, {"a@x", "b@y"} gives "a@x, b@y". An empty list gives "".
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  return list;
}

}  // namespace

// Handlers are registered by name before the layout is loaded. The controls are then looked up by
// name, so a name missing from the layout leaves that pointer to whatever Find returns.
TEmailer::TEmailer(TComponent* owner) : TForm(owner) {
  Events().Add<TNotifyEvent>("FormCreate", [this](TObject* s) { FormCreate(s); });
  Events().Add<TNotifyEvent>("FormShow", [this](TObject* s) { FormShow(s); });
  Events().Add<TNotifyEvent>("FormActivate", [this](TObject* s) { FormActivate(s); });
  Events().Add<TCloseEvent>("FormClose", [this](TObject* s, TCloseAction& a) { FormClose(s, a); });
  Events().Add<TNotifyEvent>("MAPIClick", [this](TObject* s) { MAPIClick(s); });
  Events().Add<TNotifyEvent>("SMTPClick", [this](TObject* s) { SMTPClick(s); });
  Events().Add<TNotifyEvent>("Button3Click", [this](TObject* s) { Button3Click(s); });
  Events().Add<TNotifyEvent>("Button1Click", [this](TObject* s) { Button1Click(s); });
  Events().Add<TNotifyEvent>("Button2Click", [this](TObject* s) { Button2Click(s); });
  Events().Add<TNotifyEvent>("HelpClick", [this](TObject* s) { HelpClick(s); });
  Events().Add<TNotifyEvent>("Timer1Timer", [this](TObject* s) { Timer1Timer(s); });
  LoadLayout("EMAILER");
  EmailAll = Find<TRadioButton>("EmailAll");
  EmailMarked = Find<TRadioButton>("EmailMarked");
  EmailFiltered = Find<TRadioButton>("EmailFiltered");
  current = Find<TRadioButton>("current");
  mealmaster = Find<TRadioButton>("mealmaster");
  velldict = Find<TRadioButton>("velldict");
  SMTP = Find<TRadioButton>("SMTP");
  MAPI = Find<TRadioButton>("MAPI");
  ToEdit = Find<TEdit>("ToEdit");
  SubjectEdit = Find<TEdit>("SubjectEdit");
  eMessage = Find<TMemo>("eMessage");
  HostEdit = Find<TEdit>("HostEdit");
  smtpportedit = Find<TEdit>("smtpportedit");
  FromEdit = Find<TEdit>("FromEdit");
  Edit1 = Find<TEdit>("Edit1");
  popportedit = Find<TEdit>("popportedit");
  SignOnEdit = Find<TEdit>("SignOnEdit");
  PasswordEdit = Find<TEdit>("PasswordEdit");
  PasswordEdit2 = Find<TEdit>("PasswordEdit2");
  RememberPassword = Find<TCheckBox>("RememberPassword");
  DisplayMemo = Find<TMemo>("DisplayMemo");
  timeleft = Find<TLabel>("timeleft");
  Timer1 = Find<TTimer>("Timer1");
  smtpgroup = Find<TGroupBox>("smtpgroup");
  Button1 = Find<TButton>("Button1");
  Button2 = Find<TButton>("Button2");
  Button3 = Find<TButton>("Button3");
  Help = Find<TButton>("Help");
  // Body and header text is declared iso-8859-1. smtp_message.h relabels it windows-1252 when it
  // holds bytes 0x80 to 0x9F.
  SmtpClient.CharSet = "iso-8859-1";
  SmtpClient.OnDisplay = [this](TCustomSmtpClient* s, const std::string& m) { SmtpClientDisplay(s, m); };
  SmtpClient.OnGetData = [this](TCustomSmtpClient* s, int n, std::string& l, bool& more) { SmtpClientGetData(s, n, l, more); };
  SmtpClient.OnHeaderLine = [this](TCustomSmtpClient* s, std::string& l) { SmtpClientHeaderLine(s, l); };
  SmtpClient.OnRequestDone = [this](TCustomSmtpClient* s, TSmtpRequest rq, int e) { SmtpClientRequestDone(s, rq, e); };
  Pop3Client.OnDisplay = [this](TPop3Cli* s, const std::string& m) { Pop3ClientDisplay(s, m); };
}

void TEmailer::FormCreate(TObject*) {}

void TEmailer::Log(const std::string& line) { DisplayMemo->Lines().Add(line); }

void TEmailer::ShowMessage(const std::string& text) {
  Dialogs().MessageBox(text, Application().Title(), MessageKind::Information, MessageButtons::OK);
}

// Settings

void TEmailer::FormShow(TObject*) {
  ToEdit->SetText(Setting("Emailer", "KeyTo", ""));
  SubjectEdit->SetText(Setting("Emailer", "KeySub", "New Recipes from Brimvale"));
  (Flag("Emailer", "MM", 0) && !Flag("EMailer", "VLD", 1) ? mealmaster : velldict)->SetChecked(true);
  (Flag("EMailer", "SMTP", 0) && !Flag("EMailer", "MAPI", 1) ? SMTP : MAPI)->SetChecked(true);
  HostEdit->SetText(Setting("EMailer", "SMTPHost", ""));
  FromEdit->SetText(Setting("EMailer", "From", ""));
  Edit1->SetText(Setting("EMailer", "POPHost", ""));
  SignOnEdit->SetText(Setting("EMailer", "Account", ""));
  const std::string password = RememberedPassword();
  // With no stored flag, remembering defaults to on exactly when a password was found. When it is
  // off, both password boxes start empty.
  const bool remember = Flag("EMailer", "RememberPassword", password.empty() ? 0 : 1);
  RememberPassword->SetChecked(remember);
  PasswordEdit->SetText(remember ? password : "");
  PasswordEdit2->SetText(remember ? password : "");
  // With nothing saved, the standard SMTP port 25 and POP3 port 110 are shown.
  smtpportedit->SetText(Setting("EMailer", "SMTPPort", "25"));
  popportedit->SetText(Setting("EMailer", "POPPort", "110"));
  // The window activates before it is filled: its width follows the protocol read here.
  FitToProtocol();
}

void TEmailer::FormClose(TObject*, TCloseAction&) {
  // Setting the flag ends the wait loop in WaitStep, so a mailing still in progress stops.
  AbortFlag = true;  // a step still running ends
  Write("Emailer", "KeyTo", ToEdit->Text());
  Write("Emailer", "KeySub", SubjectEdit->Text());
  WriteFlag("Emailer", "MM", mealmaster->Checked());
  WriteFlag("EMailer", "VLD", velldict->Checked());
  WriteFlag("EMailer", "SMTP", SMTP->Checked());
  WriteFlag("EMailer", "MAPI", MAPI->Checked());
  Write("EMailer", "SMTPHost", HostEdit->Text());
  Write("EMailer", "From", FromEdit->Text());
  Write("EMailer", "POPHost", Edit1->Text());
  Write("EMailer", "Account", SignOnEdit->Text());
  WriteFlag("EMailer", "RememberPassword", RememberPassword->Checked());
  // The password is sealed again from the box on every close. When remembering is off, any sealed
  // copy is deleted.
  if (RememberPassword->Checked()) {
    std::string why;
    if (!KeepPassword(PasswordEdit->Text(), why))
      Dialogs().MessageBox("The password was not remembered. " + why, "", MessageKind::Warning, MessageButtons::OK);
  } else {
    Write("EMailer", "SealedPassword", std::nullopt);  // never kept unless asked for
  }
  Write("EMailer", "Password", std::nullopt);  // never in the clear
  Write("EMailer", "SMTPPort", smtpportedit->Text());
  Write("EMailer", "POPPort", popportedit->Text());
}

// The window

void TEmailer::FitToProtocol() {
  // Called on show, on activation and on each protocol click, so width and group always follow the
  // checked button.
  const bool smtp = SMTP->Checked();
  SetBounds(Left(), Top(), smtp ? kWideWidth : kNarrowWidth, Height());
  smtpgroup->SetVisible(smtp);
}

void TEmailer::FormActivate(TObject*) {
  FitToProtocol();
  // Marked and filtered mailing are offered only while the host has marks or a filter in use.
  EmailMarked->SetVisible(MailerHost().MarkCount() > 0);
  EmailFiltered->SetVisible(MailerHost().FilterInUse());
  // A choice that is no longer offered falls back to the current recipe.
  if ((EmailMarked->Checked() && !EmailMarked->Visible()) || (EmailFiltered->Checked() && !EmailFiltered->Visible()) ||
      (!EmailAll->Checked() && !current->Checked() && !EmailMarked->Checked() && !EmailFiltered->Checked()))
    current->SetChecked(true);
}

void TEmailer::MAPIClick(TObject*) { FitToProtocol(); }
void TEmailer::SMTPClick(TObject*) { FitToProtocol(); }

void TEmailer::HelpClick(TObject*) { MailerHost().ShowHelpTopic("IDH_EMAIL"); }

void TEmailer::Button3Click(TObject*) {
  // While a mailing runs the body is being read from eMessage, so it must not be replaced.
  if (Sending_) return;  // the body is being sent
  // Each later check overrides the earlier one. Current is the result only when no other button is
  // checked.
  TMailRecipes which = TMailRecipes::Current;
  if (EmailAll->Checked()) which = TMailRecipes::All;
  if (EmailMarked->Checked()) which = TMailRecipes::Marked;
  if (EmailFiltered->Checked()) which = TMailRecipes::Filtered;
  const std::string name = DataDir() + "email.txt";
  // The file of an earlier mailing goes first: an export that cannot write must not leave
  // those recipes to be mailed as if they were the ones chosen now.
  FileDelete(name);
  // The host writes the chosen recipes, in the chosen format, to the file read below.
  const bool exported =
      MailerHost().ExportForMail(which, mealmaster->Checked() ? TMailFormat::MealMaster : TMailFormat::Brimvale);
  // The body is emptied before reading, so a failed export leaves an empty body, which
  // Button1Click refuses to send.
  eMessage->Lines().Clear();
  std::optional<std::vector<std::string>> lines;
  if (exported) lines = ReadLines(name);
  if (!lines) return ShowMessage("Unable to open " + name + ", unable to email.");
  // One assignment: the memo redraws its whole text on every change, so line by line a
  // whole cookbook took minutes.
  eMessage->Lines().Assign(*lines);
  // A memo that kept fewer lines than the file has cut the body short, and the user is warned.
  if (eMessage->Lines().Count() < static_cast<int>(lines->size()))
    ShowMessage("Email message body is full.\rSome data may not be included.");
}

// Sending

// "Exit" (and Escape) ends a running mailing; with none running it closes the window.
void TEmailer::Button2Click(TObject*) {
  // During a mailing this only sets the flag, and the wait loop in WaitStep then aborts the step.
  AbortFlag = true;
  if (!Sending_) Close();
}

void TEmailer::Timer1Timer(TObject*) {
  // The count is shown before it is tested. Starting from kStepSeconds, the abort comes on the
  // 31st tick and the timer stops itself.
  timeleft->SetCaption(std::to_string(SecondsLeft));
  if (SecondsLeft < 1) {
    AbortFlag = true;
    Timer1->SetEnabled(false);
    timeleft->SetCaption("");
  }
  --SecondsLeft;
}

// Starts one request and pumps messages until its RequestDone handler sets RequestDoneFlag, or
// until the time-out, Exit or application end. It returns true only when the request ended without
// an abort.
bool TEmailer::WaitStep(const std::function<void()>& start, std::string& failure) {
  failure.clear();
  SecondsLeft = kStepSeconds;
  RequestDoneFlag = false;
  Timer1->SetEnabled(true);
  try {
    // A request that throws counts as finished. Its message goes to failure and no wait follows.
    start();
  } catch (const std::exception& e) {
    failure = e.what();
    RequestDoneFlag = true;
  }
  while (!RequestDoneFlag && !AbortFlag && !Application().Terminated()) NetLoop().WaitForMessages(kWaitSliceMs);
  Timer1->SetEnabled(false);
  timeleft->SetCaption("");
  return RequestDoneFlag && !AbortFlag;
}

// Both clients are aborted, because the step that timed out may belong to either.
void TEmailer::Aborted() {
  // The time-out or "Exit": the sessions end here rather than linger.
  Pop3Client.Abort();
  SmtpClient.Abort();
  Log("Aborted...");
}

void TEmailer::InstallPop3Events() {
  // Every POP3 request ends here. Setting RequestDoneFlag is what releases WaitStep, and the rest
  // only logs the result.
  Pop3Client.OnRequestDone = [this](TPop3Cli* c, TPop3Request rq, int error) {
    RequestDoneFlag = true;
    std::string line = "Request Done Rq=" + std::to_string(rq) + " Error=" + std::to_string(error);
    if (error == 0 && rq == pop3Stat)
      line += " Stat ok, " + std::to_string(c->MsgCount) + " messages " + std::to_string(c->MsgSize) + " bytes";
    if (error == 0 && rq == pop3List) line += " List ok, " + std::to_string(c->MsgNum) + " message " + std::to_string(c->MsgSize);
    if (error == 0 && rq == pop3Last) line += " Last = " + std::to_string(c->MsgNum);
    Log(line);
  };
  Pop3Client.OnMessageBegin = [this](TPop3Cli* c) { Log("*** Message " + std::to_string(c->MsgNum) + " begin ***"); };
  Pop3Client.OnMessageEnd = [this](TPop3Cli* c) { Log("*** Message " + std::to_string(c->MsgNum) + " end ***"); };
  Pop3Client.OnMessageLine = [this](TPop3Cli*, const std::string& line) { Log(line); };
}

// Returns false only when the wait was aborted. A request that failed still returns true after its
// failure is logged, so the mailing goes on.
bool TEmailer::RunPop3Request(const std::string& name, void (TPop3Cli::*request)()) {
  Pop3Client.Host = Edit1->Text();
  Pop3Client.UserName = SignOnEdit->Text();
  Pop3Client.PassWord = PasswordEdit->Text();
  InstallPop3Events();
  Log(name + " started");
  std::string failure;
  if (!WaitStep([&] { (Pop3Client.*request)(); }, failure)) return false;
  if (!failure.empty()) {
    Log(name + " failed (" + failure + ")");
  } else if (Pop3Client.StatusCode != 0) {
    Log(name + " failed (" + Pop3Client.ErrorMessage + ")");  // what the server said
  } else {
    Log(name + " ok");
  }
  return true;
}

void TEmailer::SendBySmtp() {
  DisplayMemo->Lines().Clear();
  SmtpClient.Port = smtpportedit->Text();
  Pop3Client.Port = popportedit->Text();
  // The POP check runs before SMTP only when a POP host is given, and it then needs an account and
  // a password.
  if (!Trim(Edit1->Text()).empty()) {
    if (Trim(SignOnEdit->Text()).empty() || Trim(PasswordEdit->Text()).empty()) {
      Log("If you include a POP name you must supply");
      Log("an account name and password.");
      return Log("Aborted...");
    }
    // The confirmation box must match, so a mistyped password is not sent to the server.
    if (PasswordEdit->Text() != PasswordEdit2->Text()) {
      Log("Password and confirmation don't match.");
      return Log("Aborted...");
    }
    Log("Attempting to open the POP server.");
    if (!RunPop3Request("Open", &TPop3Cli::Open)) return Aborted();
    // Listing and quitting happen only when the login reached the transaction state.
    if (Pop3Client.ProtocolState() == TPop3ProtocolState::pop3Transaction) {
      Log("Checking for messages.");
      Pop3Client.MsgNum = 0;
      if (!RunPop3Request("List", &TPop3Cli::List)) return Aborted();
      // The mailbox stays locked until the session ends: it ends now.
      if (!RunPop3Request("Quit", &TPop3Cli::Quit)) return Aborted();
    }
  }
  SmtpClient.Host = HostEdit->Text();
  Log("Connecting to mail server.");
  // A failed request does not end the mailing: it goes on to its end, saying what failed
  // on the way. Only the time-out and "Exit" abort it.
  std::string failure;
  if (!WaitStep([this] { SmtpClient.Connect(); }, failure)) return Aborted();
  // A failed connect is remembered in sent but does not stop the attempt to send.
  bool sent = SmtpStepOk(failure);
  // Servers want to be greeted before a mail.
  if (sent && SmtpClient.Connected()) {
    if (!WaitStep([this] { SmtpClient.Helo(); }, failure)) return Aborted();
    sent = SmtpStepOk(failure);
  }
  SmtpClient.RcptName = Recipients(ToEdit->Text());
  SmtpClient.FromName = FromEdit->Text();
  SmtpClient.HdrTo = AddressList(SmtpClient.RcptName);
  SmtpClient.HdrSubject = SubjectEdit->Text();
  // SignOn is emptied before Mail runs.
  SmtpClient.SignOn.clear();
  SmtpClient.HdrFrom = FromEdit->Text();
  SmtpClient.Host = HostEdit->Text();
  Log("Sending mail.");
  if (!WaitStep([this] { SmtpClient.Mail(); }, failure)) return Aborted();
  // Mail runs even after an earlier failure. The result counts as sent only when every step so far
  // succeeded.
  sent = SmtpStepOk(failure) && sent;
  // Quit is sent only while still connected, and its outcome does not change sent.
  if (SmtpClient.Connected() && !WaitStep([this] { SmtpClient.Quit(); }, failure)) return Aborted();
  if (!sent) Log(kNotSent);
  Log("Done Sending...");
}

// True when the request that just ended succeeded; else its failure is logged.
bool TEmailer::SmtpStepOk(const std::string& failure) {
  // An exception message from the step takes precedence over the client's own ErrorMessage.
  if (failure.empty() && SmtpClient.RequestResult == 0) return true;
  Log(failure.empty() ? SmtpClient.ErrorMessage : failure);
  return false;
}

void TEmailer::SendByMapi() {
  // The whole To box goes as a single recipient here, not split on ';' as for SMTP.
  RzSendMessage.ToRecipients = {ToEdit->Text()};
  RzSendMessage.Attachments.clear();
  const std::vector<std::string> body = eMessage->Lines().Items();
  const std::string subject = SubjectEdit->Text();
  // The client is given pointers to these locals, and they are reset below before the locals go
  // out of scope.
  RzSendMessage.MessageMemo = &body;
  RzSendMessage.SubjectEdit = &subject;
  // The countdown is shown while Send runs, and the timer is stopped again afterwards.
  SecondsLeft = kStepSeconds;
  Timer1->SetEnabled(true);
  Screen().SetCursor(crHourGlass);
  try {
    RzSendMessage.Send();
    Screen().SetCursor(crDefault);
    ShowMessage("Email finished...");
  } catch (const std::exception&) {
    Screen().SetCursor(crDefault);
    ShowMessage("Unable to send email, check your MAPI configuration.");
  }
  RzSendMessage.MessageMemo = nullptr;
  RzSendMessage.SubjectEdit = nullptr;
  Timer1->SetEnabled(false);
}

void TEmailer::Button1Click(TObject*) {
  // The steps of a mailing let the window work: a second click meanwhile would run a
  // second session over the same clients and switch the first one's time-out off.
  if (Sending_) return;
  AbortFlag = false;
  // A mailing needs a loaded body. Get Recipes (Button3Click) fills it.
  if (eMessage->Lines().Count() == 0 || eMessage->Text().empty())
    return ShowMessage("Click on Get Recipes first to load\rthe recipes into the body of the message.");
  // The guard clears Sending_ and re-enables both buttons on every way out, exceptions included.
  SendingGuard sending(*this);
  if (MAPI->Checked()) return SendByMapi();
  SendBySmtp();
}

TEmailer::SendingGuard::SendingGuard(TEmailer& form) : form_(form) {
  form_.Sending_ = true;
  form_.Button1->SetEnabled(false);
  form_.Button3->SetEnabled(false);
}

TEmailer::SendingGuard::~SendingGuard() {
  form_.Button1->SetEnabled(true);
  form_.Button3->SetEnabled(true);
  form_.Sending_ = false;
}

// Client events

void TEmailer::SmtpClientDisplay(TCustomSmtpClient*, const std::string& Msg) {
  // The log is emptied once it passes 100 lines, before the new line is added.
  if (static_cast<size_t>(DisplayMemo->Lines().Count()) > kMemoLinesBeforeClearing) DisplayMemo->Lines().Clear();
  Log(Msg);
}

void TEmailer::SmtpClientGetData(TCustomSmtpClient*, int LineNum, std::string& Line, bool& More) {
  // LineNum counts from 1. With a 3-line body, calls 1 to 3 return lines and call 4 sets More
  // false, which ends the body.
  More = LineNum >= 1 && LineNum <= eMessage->Lines().Count();
  if (More) Line = eMessage->Lines().Items()[static_cast<size_t>(LineNum - 1)];
}

void TEmailer::SmtpClientHeaderLine(TCustomSmtpClient*, std::string&) {}

void TEmailer::SmtpClientRequestDone(TCustomSmtpClient*, TSmtpRequest RqType, int Error) {
  // This flag releases WaitStep for every SMTP request: Connect, Helo, Mail and Quit.
  RequestDoneFlag = true;
  Log("RequestDone Rq=" + std::to_string(RqType) + " Error=" + std::to_string(Error));
}

void TEmailer::Pop3ClientDisplay(TPop3Cli*, const std::string& Msg) { Log(Msg); }

}  // namespace mail
