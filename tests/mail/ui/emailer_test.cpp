// The recipe mailer driven as a user drives it, headless on its real form: recipes
// exported to email.txt (Meal-Master and the own format) are mailed by SMTP after a POP3
// log-in against private aiosmtpd and dovecot servers, and arrive intact; a refused
// recipient or a closed port shows the error and goes on to the end, saying nothing was
// sent; the time-out aborts the session; the password is
// kept only when asked; MAPI hands the body to the mail program.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QTimer>

#include "mail/ui/emailer.h"
#include "mail/ui/mailer_host.h"
#include "peers/peers.h"
#include "peers/scratch_desktop.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/base/textlines.h"
#include "platform/testing/ui_testing.h"
#include "recipe/export/recipe_export.h"
#include "tests/recipe/import/import_test_support.h"

namespace {

using namespace platform;
using namespace platform::testing;
namespace fs = std::filesystem;

// The main window as the mailer sees it: marks, filter, and the export to email.txt.
class TestHost : public mail::TMailerHost {
 public:
  int MarkCount() const override { return marks; }
  bool FilterInUse() const override { return filtered; }
  bool ExportForMail(mail::TMailRecipes which, mail::TMailFormat format) override {
    asked.emplace_back(which, format);
    if (!writeExport) return exportSucceeds;
    recipe::RecipeExportFile file;
    EXPECT_TRUE(file.Open(DataDir() + "email.txt", false));
    for (const storage::TRecipeRec& r : recipes) {
      if (format == mail::TMailFormat::MealMaster) file.ExportMealMaster(r);
      else file.ExportOwnFile(r);
    }
    EXPECT_TRUE(file.Close());
    return exportSucceeds;
  }
  void ShowHelpTopic(const std::string& topic) override { help.push_back(topic); }

  int marks = 0;
  bool filtered = false;
  bool writeExport = true;
  bool exportSucceeds = true;
  std::vector<storage::TRecipeRec> recipes;
  std::vector<std::pair<mail::TMailRecipes, mail::TMailFormat>> asked;
  std::vector<std::string> help;
};

// A server on loopback that takes connections and never says a word; closed when it goes.
class SilentServer {
 public:
  SilentServer() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    listening_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 1) == 0 &&
                 ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0;
    port_ = ntohs(a.sin_port);
  }
  ~SilentServer() {
    if (fd_ >= 0) ::close(fd_);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  bool Listening() const { return listening_; }
  int Port() const { return port_; }

 private:
  int fd_;
  bool listening_ = false;
  int port_ = 0;
};

class EmailerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("BRIMVALE_HOME", (home.Path() + "/data").c_str(), 1);
    ::setenv("BRIMVALE_CONFIG", (home.Path() + "/config").c_str(), 1);
    host.recipes = {
        recipe::testing::Recipe("Cr\xE8me Br\xFBl\xE9" "e", "Dessert", "Cream",
                                {{"2 Cup", "cream"}, {"1/2 Cup", "sugar", "fine"}, {"4", "egg yolks"}},
                                "From the caf\xE9", "Heat the cream.\r\n.Whisk the yolks.\r\nBake at 300 \xB0" "F."),
        recipe::testing::Recipe("Pancakes", "Breakfast", "Flour", {{"1 Cup", "flour"}, {"1", "egg"}}, "",
                                "Mix and fry."),
    };
    mail::SetMailerHost(&host);
    form = std::make_unique<mail::TEmailer>(nullptr);
  }
  void TearDown() override {
    form.reset();
    ProcessPending();
    mail::SetMailerHost(nullptr);
  }
  void Open() {
    form->Show();
    ProcessPending();
  }
  std::vector<std::string> Log() const { return form->DisplayMemo->Lines().Items(); }
  bool Logged(const std::string& line) const {
    auto log = Log();
    return std::find(log.begin(), log.end(), line) != log.end();
  }
  std::string Settings() const { return mailtest::ReadFileText(home.Path() + "/config/BRIMVALE.INI"); }

  mailtest::SavedVariables saved{{"BRIMVALE_HOME", "BRIMVALE_CONFIG"}};
  mailtest::ScratchFolder home;
  TestHost host;
  std::unique_ptr<mail::TEmailer> form;
};

TEST_F(EmailerTest, FormFollowsTheProtocolAndTheMarks) {
  Open();
  EXPECT_EQ(form->Caption(), "Recipe Mailer");
  EXPECT_TRUE(form->MAPI->Checked());
  EXPECT_TRUE(form->velldict->Checked());
  EXPECT_TRUE(form->current->Checked());
  EXPECT_EQ(form->Width(), 400);
  EXPECT_FALSE(form->smtpgroup->Visible());
  EXPECT_FALSE(form->EmailMarked->Visible());
  EXPECT_EQ(form->SubjectEdit->Text(), "New Recipes from Brimvale");
  EXPECT_EQ(form->smtpportedit->Text(), "25");
  EXPECT_EQ(form->popportedit->Text(), "110");
  Click(form->SMTP);
  ProcessPending();
  EXPECT_EQ(form->Width(), 600);
  EXPECT_TRUE(form->smtpgroup->Visible());
  EXPECT_EQ(form->PasswordEdit->PasswordChar(), '*');
  EXPECT_EQ(form->PasswordEdit2->PasswordChar(), '*');
  CaptureToPng(form.get(), "emailer_smtp");
  Click(form->MAPI);
  ProcessPending();
  EXPECT_EQ(form->Width(), 400);

  form->Hide();
  host.marks = 3;
  form->EmailFiltered->SetChecked(true);
  Open();
  form->FormActivate(form.get());
  EXPECT_TRUE(form->EmailMarked->Visible());
  EXPECT_FALSE(form->EmailFiltered->Visible());
  EXPECT_TRUE(form->current->Checked());  // a choice no longer offered falls back
}

// A whole cookbook in the body: the memo is filled at once (line by line it redrew its whole
// text for every line, and a few thousand recipes took minutes).
TEST_F(EmailerTest, GetRecipesLoadsAWholeCookbookQuickly) {
  const std::vector<storage::TRecipeRec> one = host.recipes;
  for (int i = 0; i < 1500; ++i) host.recipes.push_back(one[size_t(i) % one.size()]);
  Open();
  form->EmailAll->SetChecked(true);
  const auto start = std::chrono::steady_clock::now();
  Click(form->Button3);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
  const std::string exported = mailtest::ReadFileText(home.Path() + "/data/email.txt");
  EXPECT_EQ(form->eMessage->Lines().Items(), SplitTextLines(exported));
  EXPECT_GT(form->eMessage->Lines().Count(), 20000);
  EXPECT_LT(seconds.count(), 30);
}

TEST_F(EmailerTest, GetRecipesFillsTheBodyFromTheExport) {
  Open();
  form->mealmaster->SetChecked(true);
  form->EmailAll->SetChecked(true);
  Click(form->Button3);
  ASSERT_EQ(host.asked.size(), 1u);
  EXPECT_EQ(host.asked[0], std::make_pair(mail::TMailRecipes::All, mail::TMailFormat::MealMaster));
  const std::string exported = mailtest::ReadFileText(home.Path() + "/data/email.txt");
  EXPECT_EQ(form->eMessage->Lines().Items(), SplitTextLines(exported));
  EXPECT_GT(form->eMessage->Lines().Count(), 10);

  ScriptedDialogs dialogs;
  fs::remove(home.Path() + "/data/email.txt");
  host.writeExport = false;
  dialogs.ExpectMessage("Unable to open " + DataDir() + "email.txt, unable to email.", DialogResult::OK);
  Click(form->Button3);
  EXPECT_EQ(form->eMessage->Lines().Count(), 0);
  dialogs.ExpectMessage("Click on Get Recipes first to load\rthe recipes into the body of the message.",
                        DialogResult::OK);
  Click(form->Button1);
  EXPECT_EQ(dialogs.Pending(), 0u);
}

// The mail file of an earlier mailing is never taken for the recipes chosen now: an
// export that wrote nothing, or failed part way, leaves the body empty and says so.
TEST_F(EmailerTest, FailedExportNeverMailsAnEarlierMailFile) {
  Open();
  struct Case {
    const char* what;
    bool writes, succeeds;
  } const cases[] = {{"nothing written", false, true}, {"written part way", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form->eMessage->Lines().Assign({"A body of before"});
    mailtest::WriteFileText(DataDir() + "email.txt", "MMMMM----- Recipe via Meal-Master\r\nOld Stew\r\n");
    host.writeExport = c.writes;
    host.exportSucceeds = c.succeeds;
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Unable to open " + DataDir() + "email.txt, unable to email.", DialogResult::OK);
    Click(form->Button3);
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_EQ(form->eMessage->Lines().Count(), 0);
  }
}

TEST_F(EmailerTest, MailsBothFormatsBySmtpAfterAPopLogIn) {
  mailtest::SmtpSink sink;
  mailtest::Pop3Server pop;
  if (!mailtest::PeerAvailable("/usr/sbin/dovecot", "dovecot-pop3d")) return;
  ASSERT_TRUE(sink.Start());
  ASSERT_TRUE(pop.Start("cook", "pa55 word"));
  Open();
  Click(form->SMTP);
  form->ToEdit->SetText("friend@example.com; other@example.com");
  form->HostEdit->SetText("127.0.0.1");
  form->smtpportedit->SetText(std::to_string(sink.port));
  form->FromEdit->SetText("cook@kitchen.example");
  form->Edit1->SetText("127.0.0.1");
  form->popportedit->SetText(std::to_string(pop.port));
  form->SignOnEdit->SetText("cook");
  form->PasswordEdit->SetText("pa55 word");
  form->PasswordEdit2->SetText("pa55 word");
  int n = 0;
  for (auto* format : {form->mealmaster, form->velldict}) {
    SCOPED_TRACE(format->Caption());
    format->SetChecked(true);
    Click(form->Button3);
    Click(form->Button1);
    ++n;
    EXPECT_TRUE(Logged("Open ok"));
    EXPECT_TRUE(Logged("List ok"));
    EXPECT_TRUE(Logged("Quit ok"));
    EXPECT_TRUE(Logged("Done Sending..."));
    EXPECT_EQ(form->Pop3Client.ProtocolState(), mail::TPop3ProtocolState::pop3Disconnected);
    EXPECT_FALSE(form->SmtpClient.Connected());
    for (const std::string& line : Log()) EXPECT_EQ(line.find("pa55"), std::string::npos) << line;
    mailtest::ScratchFolder out;
    mailtest::Received r = mailtest::ReadReceived(sink, n, out);
    std::string exported = mailtest::ReadFileText(home.Path() + "/data/email.txt");
    exported.erase(std::remove(exported.begin(), exported.end(), '\r'), exported.end());
    EXPECT_EQ(r.text, exported);
    EXPECT_EQ(r.fields["subject"], "New Recipes from Brimvale");
    EXPECT_EQ(r.fields["to"], "friend@example.com, other@example.com");
    EXPECT_EQ(mailtest::ReadFileText(sink.folder.Path() + "/" + std::to_string(n) + ".env"),
              "cook@kitchen.example\nfriend@example.com\nother@example.com\n");
  }
}

TEST_F(EmailerTest, RefusedRecipientShowsTheServersErrorAndThatNothingWasSent) {
  mailtest::SmtpSink sink;
  if (!mailtest::PeerAvailable("/usr/bin/python3", "python3-aiosmtpd")) return;
  ASSERT_TRUE(sink.Start());
  Open();
  Click(form->SMTP);
  form->ToEdit->SetText("nobody@reject.invalid");
  form->HostEdit->SetText("127.0.0.1");
  form->smtpportedit->SetText(std::to_string(sink.port));
  form->FromEdit->SetText("cook@kitchen.example");
  form->eMessage->Lines().Add("A recipe");
  Click(form->Button1);
  // The session is closed, then the end is said.
  const std::vector<std::string> log = Log();
  ASSERT_GE(log.size(), 3u);
  EXPECT_TRUE(Logged("550 5.1.1 <nobody@reject.invalid>: Recipient address rejected"));
  EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
            (std::vector<std::string>{"RequestDone Rq=7 Error=0", "The mail was not sent.", "Done Sending..."}));
  EXPECT_FALSE(form->SmtpClient.Connected());  // quit after the refusal
}

TEST_F(EmailerTest, TimeOutAbortsASilentServer) {
  SilentServer server;
  ASSERT_TRUE(server.Listening());
  Open();
  Click(form->SMTP);
  form->Timer1->SetInterval(10);  // the 30 ticks of a second each, faster
  form->ToEdit->SetText("friend@example.com");
  form->HostEdit->SetText("127.0.0.1");
  form->smtpportedit->SetText(std::to_string(server.Port()));
  form->eMessage->Lines().Add("A recipe");
  Click(form->Button1);
  EXPECT_TRUE(Logged("Connecting to mail server."));
  EXPECT_TRUE(Logged("Aborted..."));
  EXPECT_FALSE(Logged("Sending mail."));
  EXPECT_FALSE(form->Timer1->Enabled());
  EXPECT_FALSE(form->SmtpClient.Connected());
  EXPECT_EQ(form->SmtpClient.Socket().State(), mail::TSocketState::wsClosed);
}

// The protocol kept from the last session sets the window's layout on the very first
// opening: the SMTP fields are there when SMTP is the choice shown.
TEST_F(EmailerTest, FirstOpeningShowsTheLayoutOfTheKeptProtocol) {
  WritePrivateProfileString("EMailer", "SMTP", "1", "BRIMVALE.INI");
  WritePrivateProfileString("EMailer", "MAPI", "0", "BRIMVALE.INI");
  Open();
  EXPECT_TRUE(form->SMTP->Checked());
  EXPECT_EQ(form->Width(), 600);
  EXPECT_TRUE(form->smtpgroup->Visible());
  EXPECT_TRUE(form->HostEdit->Visible());
}

// With no mailing running, "Exit" and Escape (wherever the focus is) close the window and
// its settings are kept.
TEST_F(EmailerTest, ExitAndEscapeCloseTheIdleWindow) {
  struct Case {
    const char* how;
    std::function<void()> press;
  };
  const std::vector<Case> cases = {
      {"Exit", [this] { Click(form->Button2); }},
      {"Escape in the body", [this] { form->eMessage->SetFocus(); PressKey(VK_ESCAPE); }},
      {"Escape on a choice", [this] { form->current->SetFocus(); PressKey(VK_ESCAPE); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Open();
    ASSERT_TRUE(form->Visible());
    form->ToEdit->SetText(std::string("closed by ") + c.how);
    c.press();
    ProcessPending();
    EXPECT_FALSE(form->Visible());
    EXPECT_NE(Settings().find(std::string("KeyTo=closed by ") + c.how), std::string::npos);
  }
}

// During a mailing "Exit" ends the mailing at once and leaves the window open.
TEST_F(EmailerTest, ExitDuringAMailingAbortsItAndKeepsTheWindow) {
  SilentServer server;
  ASSERT_TRUE(server.Listening());
  Open();
  Click(form->SMTP);
  form->ToEdit->SetText("friend@example.com");
  form->HostEdit->SetText("127.0.0.1");
  form->smtpportedit->SetText(std::to_string(server.Port()));
  form->eMessage->Lines().Add("A recipe");
  QTimer::singleShot(300, [this] { Click(form->Button2); });
  const auto start = std::chrono::steady_clock::now();
  Click(form->Button1);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(Logged("Aborted..."));
  EXPECT_LT(waited, std::chrono::seconds(10));  // not the 30-second time-out
  ProcessPending();
  EXPECT_TRUE(form->Visible());
}

// A port mistyped in the form is named in the log at once, not met with "Aborted..."
// half a minute later.
TEST_F(EmailerTest, MistypedPortIsReportedNotWaitedOut) {
  Open();
  Click(form->SMTP);
  form->Timer1->SetInterval(10);  // a wait would end in "Aborted..." quickly
  form->ToEdit->SetText("friend@example.com");
  form->HostEdit->SetText("127.0.0.1");
  form->smtpportedit->SetText("2 5");
  form->eMessage->Lines().Add("A recipe");
  Click(form->Button1);
  EXPECT_TRUE(Logged("500 WSocketResolvePort: Cannot convert port '2 5'"));
  EXPECT_FALSE(Logged("Aborted..."));
  EXPECT_EQ(Log().back(), "Done Sending...");
}

// A closed port on loopback: the connect step (request 2) reports the refusal, and the
// mailing goes on to its end, saying that nothing was sent.
TEST_F(EmailerTest, ClosedPortGoesOnToTheEndSayingNothingWasSent) {
  int port = 0;
  {
    SilentServer taken;  // a free port, closed again as the server goes
    ASSERT_TRUE(taken.Listening());
    port = taken.Port();
  }
  Open();
  Click(form->SMTP);
  form->Timer1->SetInterval(10);  // a wait would end in "Aborted..." quickly
  form->ToEdit->SetText("friend@example.com");
  form->HostEdit->SetText("127.0.0.1");
  form->smtpportedit->SetText(std::to_string(port));
  form->eMessage->Lines().Add("A recipe");
  Click(form->Button1);
  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 7u) << ::testing::PrintToString(log);
  EXPECT_EQ(log[0], "Connecting to mail server.");
  EXPECT_EQ(log[1], "RequestDone Rq=2 Error=500");
  EXPECT_EQ(log[2].rfind("500 Connection refused", 0), 0u) << log[2];
  EXPECT_EQ(std::vector<std::string>(log.begin() + 3, log.end()),
            (std::vector<std::string>{"Sending mail.", "SMTP component not connected", "The mail was not sent.",
                                      "Done Sending..."}));
  EXPECT_FALSE(form->Timer1->Enabled());
  EXPECT_FALSE(form->SmtpClient.Connected());
}

TEST_F(EmailerTest, PopServerWithoutAccountStopsBeforeAnyTraffic) {
  Open();
  Click(form->SMTP);
  form->Edit1->SetText("pop.example");
  form->eMessage->Lines().Add("A recipe");
  Click(form->Button1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"If you include a POP name you must supply",
                                             "an account name and password.", "Aborted..."}));
  form->SignOnEdit->SetText("cook");
  form->PasswordEdit->SetText("one");
  form->PasswordEdit2->SetText("two");
  Click(form->Button1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"Password and confirmation don't match.", "Aborted..."}));
}

TEST_F(EmailerTest, PasswordIsKeptOnlyWhenAskedFor) {
  Open();
  form->SignOnEdit->SetText("cook");
  form->PasswordEdit->SetText("s3cret");
  form->PasswordEdit2->SetText("s3cret");
  form->Close();
  ProcessPending();
  EXPECT_EQ(Settings().find("s3cret"), std::string::npos);
  EXPECT_NE(Settings().find("Account=cook"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat((home.Path() + "/config/BRIMVALE.INI").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  Open();
  EXPECT_EQ(form->PasswordEdit->Text(), "");
  form->PasswordEdit->SetText("s3cret");
  form->RememberPassword->SetChecked(true);
  ASSERT_EQ(::chmod((home.Path() + "/config/BRIMVALE.INI").c_str(), 0644), 0);  // as an older copy left it
  form->Close();
  ProcessPending();
  // Kept sealed, never in the clear, in a file no one else may read.
  EXPECT_EQ(Settings().find("s3cret"), std::string::npos);
  EXPECT_NE(Settings().find("SealedPassword=1:"), std::string::npos);
  EXPECT_NE(Settings().find("Account=cook"), std::string::npos);
  ASSERT_EQ(::stat((home.Path() + "/config/BRIMVALE.INI").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  Open();
  EXPECT_EQ(form->PasswordEdit->Text(), "s3cret");
  EXPECT_TRUE(form->RememberPassword->Checked());
  form->RememberPassword->SetChecked(false);
  form->Close();
  ProcessPending();
  EXPECT_EQ(Settings().find("s3cret"), std::string::npos);
}

// A password an older copy kept in the clear is still remembered, but sealed from then
// on; every other setting stays as it was.
TEST_F(EmailerTest, PasswordKeptInTheClearIsSealedOnFirstUse) {
  const std::string ini = home.Path() + "/config/BRIMVALE.INI";
  ASSERT_TRUE(MakeFolders(home.Path() + "/config", 0700));
  mailtest::WriteFileText(ini, "[Configuration]\r\nSubtitle=My Book\r\n[EMailer]\r\nAccount=cook\r\n"
                               "Password=old pa55\r\nPOPPort=1110\r\n");
  ASSERT_EQ(::chmod(ini.c_str(), 0644), 0);
  Open();
  EXPECT_EQ(form->PasswordEdit->Text(), "old pa55");
  EXPECT_TRUE(form->RememberPassword->Checked());
  EXPECT_EQ(Settings().find("old pa55"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(ini.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(GetPrivateProfileString("Configuration", "Subtitle", "", ini), "My Book");
  EXPECT_EQ(GetPrivateProfileString("EMailer", "POPPort", "", ini), "1110");
  form->Close();
  ProcessPending();
  Open();
  EXPECT_EQ(form->PasswordEdit->Text(), "old pa55");
  // Without the sealing key the value gives nothing back: the password is asked for again.
  form->Close();
  ProcessPending();
  ASSERT_EQ(::unlink((home.Path() + "/config/BRIMVALE.KEY").c_str()), 0);
  Open();
  EXPECT_EQ(form->PasswordEdit->Text(), "");
}

// A key file that others may read is not used: the password is not kept, and the
// person is told which file is at fault and the mode it must have.
TEST_F(EmailerTest, AKeyFileOfAnotherModeIsNamedWhenNothingIsKept) {
  const std::string key = home.Path() + "/config/BRIMVALE.KEY";
  ASSERT_TRUE(MakeFolders(home.Path() + "/config", 0700));
  mailtest::WriteFileText(key, std::string(32, 'k'));
  ASSERT_EQ(::chmod(key.c_str(), 0644), 0);
  Open();
  form->PasswordEdit->SetText("s3cret");
  form->RememberPassword->SetChecked(true);
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("The password was not remembered. The key file " + key +
                            " has mode 0644; it must have mode 0600.",
                        DialogResult::OK);
  form->Close();
  ProcessPending();
  EXPECT_EQ(dialogs.Pending(), 0u);
  EXPECT_TRUE(dialogs.Failures().empty());
  EXPECT_EQ(Settings().find("SealedPassword"), std::string::npos);
  EXPECT_EQ(Settings().find("s3cret"), std::string::npos);
}

TEST_F(EmailerTest, MapiHandsTheBodyToTheMailProgram) {
  if (!mailtest::PeerAvailable("/usr/bin/xdg-email", "xdg-utils")) return;
  mailtest::ScratchDesktop desktop;
  Open();
  Click(form->Button3);
  form->ToEdit->SetText("friend@example.com");
  ScriptedDialogs dialogs;
  dialogs.ExpectMessage("Email finished...", DialogResult::OK);
  Click(form->Button1);
  ASSERT_TRUE(desktop.Ran());
  ASSERT_EQ(desktop.Arguments().size(), 1u);
  EXPECT_EQ(desktop.Arguments()[0].rfind("mailto:?", 0), 0u);
  EXPECT_NE(desktop.Arguments()[0].find("to=friend@example.com"), std::string::npos);

  form->ToEdit->SetText("-oProxyCommand=evil");
  dialogs.ExpectMessage("Unable to send email, check your MAPI configuration.", DialogResult::OK);
  Click(form->Button1);
  EXPECT_EQ(dialogs.Pending(), 0u);
}

// A server that answers every command, each reply after a pause, on a thread; it takes
// one session.
class SlowSmtpServer {
 public:
  explicit SlowSmtpServer(std::chrono::milliseconds pause, std::string greeting = "220 slow")
      : pause_(pause), greeting_(std::move(greeting)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, 4);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~SlowSmtpServer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  int port = 0;
  std::string received;  // everything the client sent

 private:
  void Serve() {
    const int c = ::accept(listener_, nullptr, nullptr);
    if (c < 0) return;
    auto say = [&](const std::string& s) {
      std::this_thread::sleep_for(pause_);
      ::send(c, s.data(), s.size(), MSG_NOSIGNAL);
    };
    say(greeting_ + "\r\n");
    std::string pending;
    bool data = false;
    char chunk[4096];
    for (ssize_t n; (n = ::recv(c, chunk, sizeof chunk, 0)) > 0;) {
      pending.append(chunk, static_cast<size_t>(n));
      received.append(chunk, static_cast<size_t>(n));
      for (size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 2);
        if (data) {
          if (line == ".") data = false, say("250 queued\r\n");
        } else if (line == "DATA") {
          data = true;
          say("354 go on\r\n");
        } else {
          say(line == "QUIT" ? "221 bye\r\n" : "250 ok\r\n");
        }
      }
    }
    ::close(c);
  }
  std::chrono::milliseconds pause_;
  std::string greeting_;
  int listener_ = -1;
  std::thread thread_;
};

// "Mail" and "Get Recipes" pressed again while a slow server is still answering neither
// start a second session over the running one nor change the body being sent.
TEST_F(EmailerTest, SecondClickWhileMailingIsIgnored) {
  SlowSmtpServer server(std::chrono::milliseconds(100));
  Open();
  Click(form->SMTP);
  form->ToEdit->SetText("friend@example.com");
  form->HostEdit->SetText("127.0.0.1");
  form->smtpportedit->SetText(std::to_string(server.port));
  form->eMessage->Lines().Add("A recipe");
  bool pressed = false;
  QTimer again;
  again.setInterval(5);
  QObject::connect(&again, &QTimer::timeout, [&] {
    if (pressed || !Logged("Connecting to mail server.")) return;
    pressed = true;
    EXPECT_FALSE(form->Button1->Enabled());
    EXPECT_FALSE(form->Button3->Enabled());
    Click(form->Button1);
    Click(form->Button3);
  });
  again.start();
  Click(form->Button1);
  again.stop();
  EXPECT_TRUE(pressed);
  EXPECT_TRUE(Logged("Done Sending...")) << ::testing::PrintToString(Log());
  EXPECT_TRUE(host.asked.empty());
  EXPECT_EQ(form->eMessage->Lines().Items(), std::vector<std::string>{"A recipe"});
  EXPECT_NE(server.received.find("\r\n\r\nA recipe\r\n.\r\n"), std::string::npos);
  EXPECT_TRUE(form->Button1->Enabled());
  EXPECT_TRUE(form->Button3->Enabled());
}

// A server refusing the session at its greeting ends the connect step once, with its words.
TEST_F(EmailerTest, RefusedGreetingEndsTheStepOnceWithTheServersWords) {
  SlowSmtpServer server(std::chrono::milliseconds(0), "554 no service here");
  Open();
  Click(form->SMTP);
  form->ToEdit->SetText("friend@example.com");
  form->HostEdit->SetText("127.0.0.1");
  form->smtpportedit->SetText(std::to_string(server.port));
  form->eMessage->Lines().Add("A recipe");
  Click(form->Button1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"Connecting to mail server.", "< 554 no service here",
                                             "RequestDone Rq=" + std::to_string(mail::smtpConnect) + " Error=554",
                                             "554 no service here", "Sending mail.", "SMTP component not connected",
                                             "The mail was not sent.", "Done Sending..."}));
  EXPECT_FALSE(form->SmtpClient.Connected());
}

}  // namespace
