// The POP3 client against a private dovecot on loopback: list, read and delete with
// USER/PASS and with APOP; a message sent by our SMTP client through aiosmtpd, read back
// by POP3 and decoded by our MIME decoder, gives the attached file byte for byte.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "mail/mimedecode.h"
#include "mail/pop3_client.h"
#include "mail/smtp_client.h"
#include "peers/peers.h"

namespace {

using mail::TPop3Cli;
using mail::TPop3ProtocolState;
using mail::TPop3Request;
using mailtest::RunLoopUntil;
namespace fs = std::filesystem;

// The real recipe file sent as the attachment in the POP3 round trip; the test that uses it skips
// when the shared data folder lacks it.
const std::string kRecipes = std::string(BRIMVALE_SHARED_DATA) + "/recipes/mealmaster/31000.mmf";

// Runs the request to its end; each request reports its end exactly once.
int RunRequest(TPop3Cli& c, void (TPop3Cli::*request)()) {
  // Every report is kept, not just a flag, so a request that reports its end twice is caught by
  // the count below.
  std::vector<int> reports;
  c.OnRequestDone = [&](TPop3Cli*, TPop3Request, int e) { reports.push_back(e); };
  (c.*request)();
  // -2 means no report came within 20 s; it can't be confused with the codes a request reports (0
  // on success, 500 or 426 on failure in these tests).
  if (!RunLoopUntil([&] { return !reports.empty(); }, 20000)) return -2;
  // reports[0] is safe here because the wait above only succeeds once the vector is non-empty.
  EXPECT_EQ(reports.size(), 1u) << "reported done " << reports.size() << " times, first with " << reports[0];
  return reports.back();
}

// False both when dovecot is absent (PeerAvailable has already skipped or failed the test) and
// when it would not start (a failure is added with its log), so callers just return.
bool ServerReady(mailtest::Pop3Server& server) {
  if (!mailtest::PeerAvailable("/usr/sbin/dovecot", "dovecot-pop3d")) return false;
  // These credentials must match the UserName and PassWord each test sets; the password holds a
  // blank, and tests check that "s3cret" never shows in the displayed dialogue.
  if (!server.Start("cook", "s3cret pass")) {
    ADD_FAILURE() << "dovecot did not start; its log: " << mailtest::ReadFileText(server.folder.Path() + "/dovecot.log");
    return false;
  }
  return true;
}

// A message made by our SMTP client and received by aiosmtpd, with the file attached.
std::string MessageFromSmtp(const std::string& attachment) {
  // The sink and its folder go away when this function returns, so the received text is read out
  // before then.
  mailtest::SmtpSink sink;
  if (!sink.Start()) return "";
  mail::TSmtpCli c;
  c.Host = "127.0.0.1";
  c.Port = std::to_string(sink.port);
  c.FromName = "cook@kitchen.example";
  c.RcptName = {"cook@example.com"};
  c.HdrSubject = "Recipes";
  c.EmailFiles = {attachment};
  // Only the first call supplies a line; every later call sets more to false, so the body is the
  // single line.
  c.OnGetData = [](mail::TCustomSmtpClient*, int n, std::string& line, bool& more) {
    more = n == 1;
    line = "The recipes are attached.";
  };
  bool finished = false;
  int error = 0;
  c.OnRequestDone = [&](mail::TCustomSmtpClient*, mail::TSmtpRequest, int e) {
    finished = true;
    error = e;
  };
  // Open, Mail and Quit run in that order, each waiting for its own report; a time-out or any
  // nonzero error gives "", which the caller asserts against.
  for (auto step : {&mail::TCustomSmtpClient::Open, &mail::TCustomSmtpClient::Mail, &mail::TCustomSmtpClient::Quit}) {
    finished = false;
    (c.*step)();
    if (!RunLoopUntil([&] { return finished; }, 20000) || error != 0) return "";
  }
  // The sink numbers messages from 1, so the only message sent is 1.eml.
  const std::string eml = sink.folder.Path() + "/1.eml";
  // The file may appear only after QUIT has ended; this wait's result is not checked, the caller's
  // comparisons judge what is read.
  RunLoopUntil([&] { return fs::exists(eml); }, 5000);
  return mailtest::ReadFileText(eml);
}

// The bytes of the message's part `number`, as our MIME decoder gives them.
std::string DecodedPart(const std::string& message, int number) {
  mail::TMimeDecode decoder;
  std::string part;
  // The decoder calls this for every line of every part; only lines while its PartNumber equals
  // the wanted one are kept.
  decoder.OnPartLine = [&](const char* data, size_t n, mail::TPartLineEnd end) {
    if (decoder.PartNumber != number) return;
    part.append(data, n);
    // A hard line end gets its CRLF back; any other end adds nothing, so lines split by the
    // transfer encoding join up again.
    if (end == mail::TPartLineEnd::Hard) part += "\r\n";
  };
  std::istringstream in(message);
  decoder.DecodeStream(in);
  return part;
}

TEST(Pop3Client, ListReadAndDeleteWithUserPassAndWithApop) {
  if (!fs::exists(kRecipes)) GTEST_SKIP() << "shared test data missing: " << kRecipes;
  if (!mailtest::PeerAvailable("/usr/bin/python3", "python3-aiosmtpd")) return;
  const std::string sent = MessageFromSmtp(kRecipes);
  ASSERT_FALSE(sent.empty());
  // Each mode gets its own dovecot, because each round deletes both messages and checks the
  // mailbox is empty at its end.
  for (bool apop : {false, true}) {
    SCOPED_TRACE(apop ? "APOP" : "USER/PASS");
    mailtest::Pop3Server server;
    if (!ServerReady(server)) return;
    // The last line begins with a dot, which POP3 doubles on the wire; the check at message 1
    // proves the client removes the extra dot.
    server.Deliver("From: a@example.com\r\nSubject: first\r\n\r\nfirst body\r\n.starts with a dot\r\n");
    server.Deliver(sent);
    TPop3Cli c;
    c.Host = "127.0.0.1";
    c.Port = std::to_string(server.port);
    c.UserName = "cook";
    c.PassWord = "s3cret pass";
    std::vector<std::string> display;
    c.OnDisplay = [&](TPop3Cli*, const std::string& t) { display.push_back(t); };
    // With APOP on, Open does the whole login and the client shows an APOP command with the secret
    // masked; the other branch logs in step by step with USER and PASS.
    if (apop) {
      ASSERT_EQ(RunRequest(c, &TPop3Cli::Open), 0) << c.ErrorMessage;
      EXPECT_NE(std::find(display.begin(), display.end(), "> APOP cook ****"), display.end());
    } else {
      ASSERT_EQ(RunRequest(c, &TPop3Cli::Connect), 0) << c.ErrorMessage;
      // The server's greeting carries the APOP timestamp because the server has APOP on.
      EXPECT_FALSE(c.Timestamp().empty());
      ASSERT_EQ(RunRequest(c, &TPop3Cli::User), 0) << c.ErrorMessage;
      ASSERT_EQ(RunRequest(c, &TPop3Cli::Pass), 0) << c.ErrorMessage;
      EXPECT_NE(std::find(display.begin(), display.end(), "> PASS ****"), display.end());
    }
    EXPECT_EQ(c.ProtocolState(), TPop3ProtocolState::pop3Transaction);
    for (const std::string& line : display) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;

    std::vector<std::string> listed;
    c.OnListLine = [&](TPop3Cli*, const std::string& l) { listed.push_back(l); };
    // MsgNum 0 asks LIST for every message, so two delivered messages give two listed lines.
    c.MsgNum = 0;
    ASSERT_EQ(RunRequest(c, &TPop3Cli::List), 0);
    ASSERT_EQ(listed.size(), 2u);
    ASSERT_EQ(RunRequest(c, &TPop3Cli::Stat), 0);
    EXPECT_EQ(c.MsgCount, 2);

    // Message 2 is still addressed as 2 after 1 is deleted, since POP3 does not renumber within a
    // session.
    for (int n : {1, 2}) {
      std::string message;
      int begins = 0, ends = 0;
      c.OnMessageBegin = [&](TPop3Cli*) { ++begins; };
      c.OnMessageEnd = [&](TPop3Cli*) { ++ends; };
      // Lines arrive without their ends; CRLF is added back so the decoder sees the message as it
      // was on the wire.
      c.OnMessageLine = [&](TPop3Cli*, const std::string& l) { message += l + "\r\n"; };
      c.MsgNum = n;
      ASSERT_EQ(RunRequest(c, &TPop3Cli::Retr), 0);
      EXPECT_EQ(begins, 1);
      EXPECT_EQ(ends, 1);
      if (n == 1) {
        EXPECT_NE(message.find("\r\n.starts with a dot\r\n"), std::string::npos);
      } else {
        // The attachment, decoded, must equal the file byte for byte.
        EXPECT_EQ(DecodedPart(message, 2), mailtest::ReadFileText(kRecipes));
      }
      ASSERT_EQ(RunRequest(c, &TPop3Cli::Dele), 0);
    }
    ASSERT_EQ(RunRequest(c, &TPop3Cli::Quit), 0);
    EXPECT_EQ(c.ProtocolState(), TPop3ProtocolState::pop3Disconnected);
    // The deletions take effect at QUIT; the maildir is polled because its files may go a little
    // later.
    EXPECT_TRUE(RunLoopUntil([&] { return server.MessageFiles() == 0; }, 5000));
  }
}

TEST(Pop3Client, WrongPasswordFailsOpenWithTheServersAnswer) {
  mailtest::Pop3Server server;
  if (!ServerReady(server)) return;
  TPop3Cli c;
  c.Host = "127.0.0.1";
  c.Port = std::to_string(server.port);
  c.UserName = "cook";
  c.PassWord = "wrong";
  std::vector<std::string> display;
  c.OnDisplay = [&](TPop3Cli*, const std::string& t) { display.push_back(t); };
  EXPECT_EQ(RunRequest(c, &TPop3Cli::Open), 500);
  // rfind with position 0 is a starts-with test: the message begins with the server's own "-ERR"
  // answer.
  EXPECT_EQ(c.ErrorMessage.rfind("-ERR", 0), 0u) << c.ErrorMessage;
  for (const std::string& line : display) EXPECT_EQ(line.find("wrong"), std::string::npos) << line;
  // After the failed login, a new request is refused with an exception.
  EXPECT_THROW(c.List(), mail::Pop3Exception);
}

TEST(Pop3Client, ThroughMicrosocks) {
  if (!mailtest::PeerAvailable("/usr/bin/microsocks", "microsocks")) return;
  mailtest::Pop3Server server;
  if (!ServerReady(server)) return;
  server.Deliver("Subject: one\r\n\r\nbody\r\n");
  mailtest::SocksServer proxy;
  ASSERT_TRUE(proxy.Start());
  TPop3Cli c;
  // Only the socket knows the proxy; Host and Port still name dovecot, which the proxy connects
  // to.
  c.Socket().SetSocksServer("127.0.0.1");
  c.Socket().SetSocksPort(std::to_string(proxy.port));
  c.Host = "127.0.0.1";
  c.Port = std::to_string(server.port);
  c.UserName = "cook";
  c.PassWord = "s3cret pass";
  ASSERT_EQ(RunRequest(c, &TPop3Cli::Open), 0) << c.ErrorMessage;
  ASSERT_EQ(RunRequest(c, &TPop3Cli::Stat), 0);
  EXPECT_EQ(c.MsgCount, 1);
  EXPECT_EQ(RunRequest(c, &TPop3Cli::Quit), 0);
}

// A server of one connection that says `greeting` (nothing when empty) and then waits.
class OneShotServer {
 public:
  // Port 0 lets the kernel pick a free port, which getsockname then reads back into port_.
  explicit OneShotServer(std::string greeting) : greeting_(std::move(greeting)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 1);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // The thread takes one connection, sends the greeting, then waits up to 5 s for a byte or a
    // close from the client before closing its end.
    thread_ = std::thread([this] {
      pollfd p{fd_, POLLIN, 0};
      // Without a client within 5 s the thread ends without accepting anything.
      if (::poll(&p, 1, 5000) <= 0) return;
      int peer = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      // MSG_NOSIGNAL keeps a client that has already gone from raising SIGPIPE in the test
      // process.
      if (!greeting_.empty()) (void)::send(peer, greeting_.data(), greeting_.size(), MSG_NOSIGNAL);
      char b;
      pollfd q{peer, POLLIN, 0};
      ::poll(&q, 1, 5000);
      (void)::recv(peer, &b, 1, 0);
      ::close(peer);
    });
  }
  // Joining before closing fd_ keeps the thread from polling a closed listener; the join can take
  // up to about 10 s.
  ~OneShotServer() {
    thread_.join();
    ::close(fd_);
  }
  std::string Port() const { return std::to_string(port_); }

 private:
  std::string greeting_;
  int fd_;
  int port_ = 0;
  std::thread thread_;
};

// A port that is no number nor service name ends the connect at once with the reason.
TEST(Pop3Client, PortThatIsNoNumberEndsTheOpenAtOnce) {
  TPop3Cli c;
  c.Host = "127.0.0.1";
  c.Port = "notaport";
  EXPECT_EQ(RunRequest(c, &TPop3Cli::Open), 500);
  // The reason names the unresolvable port, and the state returns to disconnected.
  EXPECT_EQ(c.ErrorMessage, "-ERR WSocketResolvePort: Cannot convert port 'notaport'");
  EXPECT_EQ(c.ProtocolState(), TPop3ProtocolState::pop3Disconnected);
}

TEST(Pop3Client, ErrGreetingFailsOpenAndAbortEndsAWaitingRequest) {
  {
    OneShotServer server("-ERR too busy\r\n");
    TPop3Cli c;
    c.Host = "127.0.0.1";
    c.Port = server.Port();
    EXPECT_EQ(RunRequest(c, &TPop3Cli::Open), 500);
    // The greeting's own text, without its line end, becomes the error message.
    EXPECT_EQ(c.ErrorMessage, "-ERR too busy");
    EXPECT_EQ(c.ProtocolState(), TPop3ProtocolState::pop3Disconnected);
  }
  {
    OneShotServer server("");  // never greets
    TPop3Cli c;
    c.Host = "127.0.0.1";
    c.Port = server.Port();
    bool finished = false;
    int error = 0;
    c.OnRequestDone = [&](TPop3Cli*, TPop3Request, int e) {
      finished = true;
      error = e;
    };
    c.Open();
    // A condition that is never true just runs the socket loop for 200 ms, long enough for the
    // client to connect and wait.
    RunLoopUntil([] { return false; }, 200);
    EXPECT_FALSE(finished);
    c.Abort();
    // Abort reports the waiting request's end at once, without running the loop.
    EXPECT_TRUE(finished);
    EXPECT_EQ(error, 426);
    EXPECT_EQ(c.ErrorMessage, "426 Operation aborted.");
  }
}

}  // namespace
