// The SMTP client against a private aiosmtpd on loopback: real recipe files arrive intact
// as the text and as an attachment (checked by Python's email package), headers cannot be
// injected, a refused recipient shows the server's error, SOCKS5 through microsocks.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "mail/smtp_client.h"
#include "peers/peers.h"
#include "platform/base/textlines.h"

namespace {

using mail::TCustomSmtpClient;
using mail::TSmtpCli;
using mail::TSmtpRequest;
using mailtest::RunLoopUntil;
namespace fs = std::filesystem;

const std::string kMealMaster = std::string(BRIMVALE_SHARED_DATA) + "/recipes/mealmaster/0222-1.TXT";

// Splits on LF and drops one CR before it; a last line without LF is kept only when non-empty, so
// "a\n" gives {"a"} and "" gives none.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// "" when equal, else where the texts part and what each holds there (texts here are long).
std::string Difference(const std::string& got, const std::string& want) {
  if (got == want) return "";
  size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  // The excerpt starts 20 bytes before i (or at 0) and is at most 60 long: a difference at byte
  // 100 shows bytes 80 to 139.
  auto around = [i](const std::string& t) { return t.substr(i < 20 ? 0 : i - 20, 60); };
  return "differ at byte " + std::to_string(i) + " of " + std::to_string(got.size()) + "/" +
         std::to_string(want.size()) + ": got [" + around(got) + "] want [" + around(want) + "]";
}

// Every line ends with LF, the last one too.
std::string JoinLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// Runs one request and waits for its end; answers its error.
int RunRequest(TCustomSmtpClient& c, void (TCustomSmtpClient::*request)(), std::vector<TSmtpRequest>* done = nullptr) {
  bool finished = false;
  // -1 is never a reported code, and -2 below means no report within 20 s.
  int error = -1;
  c.OnRequestDone = [&](TCustomSmtpClient*, TSmtpRequest rq, int e) {
    finished = true;
    error = e;
    // The optional list records which request each report belonged to, in order.
    if (done) done->push_back(rq);
  };
  (c.*request)();
  if (!RunLoopUntil([&] { return finished; }, 20000)) return -2;
  return error;
}

bool SinkReady(mailtest::SmtpSink& sink, const std::string& host = "127.0.0.1") {
  if (!mailtest::PeerAvailable("/usr/bin/python3", "python3-aiosmtpd")) return false;
  if (!sink.Start(host)) {
    ADD_FAILURE() << "the SMTP server did not start (python3-aiosmtpd installed?)";
    return false;
  }
  return true;
}

// RcptName and FromName are the envelope addresses, HdrTo and HdrFrom the header lines; the sink's
// .env file records the envelope.
void Address(TCustomSmtpClient& c, const mailtest::SmtpSink& sink, const std::string& host = "127.0.0.1") {
  c.Host = host;
  c.Port = std::to_string(sink.port);
  c.SignOn = "kitchen.example";
  c.FromName = "cook@kitchen.example";
  c.HdrFrom = "Cook <cook@kitchen.example>";
  c.RcptName = {"friend@example.com"};
  c.HdrTo = "friend@example.com";
}

TEST(SmtpClient, MealMasterFileArrivesIntactAsTextAndAttachment) {
  if (!fs::exists(kMealMaster)) GTEST_SKIP() << "shared test data missing: " << kMealMaster;
  mailtest::SmtpSink sink;
  if (!SinkReady(sink)) return;
  const std::string file = mailtest::ReadFileText(kMealMaster);
  // The recipes, and lines a careless sender would turn into the end of the message.
  std::vector<std::string> body = SplitLines(file);
  // A lone ".", a leading dot and a line of 8-bit bytes: dots must be doubled on the wire, and
  // 0x93, 0x94 and 0x80 only exist in windows-1252, which is why that charset is expected below.
  body.insert(body.begin(), {".", "..two dots", ".hidden", "caf\xE9 \x93quoted\x94 \x80 5"});
  TSmtpCli c;
  Address(c, sink);
  // 0x96 is the en dash in windows-1252; the subject must arrive as U+2013.
  c.HdrSubject = "Recettes \x96 \xE9t\xE9";
  c.EmailFiles = {kMealMaster};
  std::vector<std::string> display;
  c.OnDisplay = [&](TCustomSmtpClient*, const std::string& t) { display.push_back(t); };
  c.OnGetData = [&](TCustomSmtpClient*, int n, std::string& line, bool& more) {
    // n counts from 1; the call with n one past the last line sets more to false and ends the
    // text.
    more = n <= static_cast<int>(body.size());
    if (more) line = body[static_cast<size_t>(n - 1)];
  };
  std::vector<TSmtpRequest> done;
  ASSERT_EQ(RunRequest(c, &TCustomSmtpClient::Open, &done), 0) << c.ErrorMessage;
  ASSERT_EQ(RunRequest(c, &TCustomSmtpClient::Mail, &done), 0) << c.ErrorMessage;
  ASSERT_EQ(RunRequest(c, &TCustomSmtpClient::Quit, &done), 0) << c.ErrorMessage;
  // Each request reports its end once, in the order made.
  EXPECT_EQ(done, (std::vector<TSmtpRequest>{mail::smtpOpen, mail::smtpMail, mail::smtpQuit}));
  EXPECT_FALSE(c.Connected());
  EXPECT_NE(std::find(display.begin(), display.end(), "> EHLO kitchen.example"), display.end());
  EXPECT_NE(std::find(display.begin(), display.end(), "> QUIT"), display.end());

  mailtest::ScratchFolder out;
  mailtest::Received r = mailtest::ReadReceived(sink, 1, out);
  EXPECT_EQ(r.fields["defects"], "0");
  EXPECT_EQ(r.fields["subject"], "Recettes \u2013 \u00e9t\u00e9");
  EXPECT_NE(r.fields["date-zone"], "none");
  EXPECT_EQ(r.fields["charset"], "windows-1252");
  EXPECT_EQ(r.fields["encoding"], "quoted-printable");
  // In a multipart message the last line break belongs to the boundary that follows.
  std::string want = JoinLf(body);
  // The last LF is dropped before the comparison.
  want.pop_back();
  EXPECT_EQ(Difference(r.text, want), "");
  EXPECT_EQ(Difference(mailtest::ReadFileText(out.Path() + "/attach-0222-1.TXT"), file), "");
  EXPECT_EQ(mailtest::ReadFileText(sink.folder.Path() + "/1.env"), "cook@kitchen.example\nfriend@example.com\n");
}

// A file name outside ASCII travels in 7-bit headers and arrives as the same name.
TEST(SmtpClient, AttachmentNamesOutsideAsciiArriveEncoded) {
  mailtest::SmtpSink sink;
  if (!SinkReady(sink)) return;
  mailtest::ScratchFolder files;
  const std::string plainName = "Cr\u00e8me br\u00fbl\u00e9e (2) 100% \u201cbest\u201d.txt";  // as the OS names it
  mailtest::WriteFileText(files.Path() + "/" + plainName, "custard\r\n");
  TSmtpCli c;
  Address(c, sink);
  c.HdrSubject = "Dessert";
  c.EmailFiles = {files.Path() + "/Cr\xE8me br\xFBl\xE9" "e (2) 100% \x93" "best\x94.txt"};  // program text
  c.OnGetData = [](TCustomSmtpClient*, int n, std::string& line, bool& more) {
    more = n == 1;
    line = "See the file.";
  };
  ASSERT_EQ(RunRequest(c, &TCustomSmtpClient::Open), 0) << c.ErrorMessage;
  ASSERT_EQ(RunRequest(c, &TCustomSmtpClient::Mail), 0) << c.ErrorMessage;
  ASSERT_EQ(RunRequest(c, &TCustomSmtpClient::Quit), 0) << c.ErrorMessage;

  const std::string raw = mailtest::ReadFileText(sink.folder.Path() + "/1.eml");
  // Every byte below 0x80: the 8-bit name may only travel encoded.
  for (unsigned char ch : raw) ASSERT_LT(ch, 0x80u) << "8-bit byte in the message";
  // An RFC 2231 parameter: charset, empty language, then percent escapes (a blank is %20, "(" %28,
  // "%" %25).
  EXPECT_NE(raw.find("filename*=windows-1252''Cr%E8me%20br%FBl%E9e%20%282%29%20100%25%20%93best%94.txt"),
            std::string::npos);
  mailtest::ScratchFolder out;
  mailtest::Received r = mailtest::ReadReceived(sink, 1, out);
  EXPECT_EQ(r.fields["defects"], "0");
  EXPECT_EQ(mailtest::ReadFileText(out.Path() + "/attach-" + plainName), "custard\r\n");
}

// An all-ASCII body goes as 7bit under the default iso-8859-1 label, and without multipart the
// text keeps its last LF.
TEST(SmtpClient, PlainTextGoesAs7bitOverIPv6) {
  mailtest::SmtpSink sink;
  if (!SinkReady(sink, "::1")) return;
  TSmtpCli c;
  Address(c, sink, "::1");
  c.HdrSubject = "Plain";
  const std::vector<std::string> body = {"Pancakes", "", "1 cup flour"};
  c.OnGetData = [&](TCustomSmtpClient*, int n, std::string& line, bool& more) {
    more = n <= static_cast<int>(body.size());
    if (more) line = body[static_cast<size_t>(n - 1)];
  };
  ASSERT_EQ(RunRequest(c, &TCustomSmtpClient::Open), 0) << c.ErrorMessage;
  ASSERT_EQ(RunRequest(c, &TCustomSmtpClient::Mail), 0) << c.ErrorMessage;
  ASSERT_EQ(RunRequest(c, &TCustomSmtpClient::Quit), 0) << c.ErrorMessage;
  mailtest::ScratchFolder out;
  mailtest::Received r = mailtest::ReadReceived(sink, 1, out);
  EXPECT_EQ(r.fields["encoding"], "7bit");
  EXPECT_EQ(r.fields["charset"], "iso-8859-1");
  EXPECT_EQ(r.text, JoinLf(body));
}

TEST(SmtpClient, LineBreaksInHeadersAndAddressesAddNothing) {
  mailtest::SmtpSink sink;
  if (!SinkReady(sink)) return;
  TSmtpCli c;
  Address(c, sink);
  // Each value tries to add a header line or an envelope recipient through CRLF.
  c.HdrSubject = "Hello\r\nBcc: victim@example.com";
  c.HdrTo = "friend@example.com\r\nX-Injected: yes";
  c.FromName = "cook@kitchen.example>\r\nRCPT TO:<victim@example.com";
  c.OnGetData = [&](TCustomSmtpClient*, int, std::string&, bool& more) { more = false; };
  ASSERT_EQ(RunRequest(c, &TCustomSmtpClient::Open), 0) << c.ErrorMessage;
  // The Mail result and message are kept before Quit, whose result is not checked, can change
  // ErrorMessage.
  const int mailed = RunRequest(c, &TCustomSmtpClient::Mail);
  const std::string answer = c.ErrorMessage;
  RunRequest(c, &TCustomSmtpClient::Quit);
  // Either the sink refused the sender with 501 and stored nothing, or the stored message must
  // show no added lines.
  if (!fs::exists(sink.folder.Path() + "/1.eml")) {
    // The server refused the odd sender as one malformed address: nothing was injected.
    EXPECT_EQ(mailed, 501);
    EXPECT_EQ(answer.rfind("501 ", 0), 0u) << answer;
    return;
  }
  const std::string raw = mailtest::ReadFileText(sink.folder.Path() + "/1.eml");
  // "\nBcc:" would only match a header that starts a line of its own.
  EXPECT_EQ(raw.find("\nBcc:"), std::string::npos);
  EXPECT_EQ(raw.find("\nX-Injected:"), std::string::npos);
  EXPECT_EQ(mailtest::ReadFileText(sink.folder.Path() + "/1.env").find("victim"), std::string::npos);
}

TEST(SmtpClient, RefusedRecipientEndsWithTheServersError) {
  mailtest::SmtpSink sink;
  if (!SinkReady(sink)) return;
  TSmtpCli c;
  Address(c, sink);
  // The second recipient is refused by the sink, which ends Mail with 550 and the server's text.
  c.RcptName = {"friend@example.com", "nobody@reject.invalid"};
  c.OnGetData = [&](TCustomSmtpClient*, int, std::string&, bool& more) { more = false; };
  ASSERT_EQ(RunRequest(c, &TCustomSmtpClient::Open), 0) << c.ErrorMessage;
  EXPECT_EQ(RunRequest(c, &TCustomSmtpClient::Mail), 550);
  EXPECT_EQ(c.RequestResult, 550);
  EXPECT_EQ(c.ErrorMessage, "550 5.1.1 <nobody@reject.invalid>: Recipient address rejected");
  // The session stays usable after the refusal, and nothing was stored.
  EXPECT_EQ(RunRequest(c, &TCustomSmtpClient::Quit), 0);
  EXPECT_FALSE(fs::exists(sink.folder.Path() + "/1.eml"));
}

TEST(SmtpClient, RequestsOutOfTurnAreRefused) {
  TSmtpCli c;
  // Mail before any connection throws at once.
  EXPECT_THROW(c.Mail(), mail::SmtpException);  // not connected
  c.Host = "127.0.0.1";
  // The port was free a moment ago, so the connect is expected to be refused.
  c.Port = std::to_string(mailtest::FreeLoopbackPort());
  c.Open();
  EXPECT_THROW(c.Quit(), mail::SmtpException);  // not ready
  bool finished = false;
  int error = 0;
  // The handler is set after Open but before the loop runs, so the refusal's report is still
  // caught.
  c.OnRequestDone = [&](TCustomSmtpClient*, TSmtpRequest, int e) {
    finished = true;
    error = e;
  };
  ASSERT_TRUE(RunLoopUntil([&] { return finished; }));
  EXPECT_EQ(error, 500);
  EXPECT_EQ(c.ErrorMessage, "500 Connection refused (Winsock error #10061)");
  c.EmailFiles = {"/no/such/file.txt"};
  c.RcptName = {"a@b"};
  // A missing attachment file also makes Mail throw rather than start a request.
  EXPECT_THROW(c.Mail(), mail::SmtpException);
}

// A port that is no number nor service name ends the connect at once with the reason,
// not after the caller's time-out with none.
TEST(SmtpClient, PortThatIsNoNumberEndsTheConnectAtOnce) {
  // "99999" is a number but beyond 65535, so it fails like a name.
  for (const std::string port : {"notaport", "99999"}) {
    SCOPED_TRACE(port);
    TSmtpCli c;
    c.Host = "127.0.0.1";
    c.Port = port;
    EXPECT_EQ(RunRequest(c, &TCustomSmtpClient::Open), 500);
    EXPECT_EQ(c.ErrorMessage, "500 WSocketResolvePort: Cannot convert port '" + port + "'");
    EXPECT_FALSE(c.Connected());
  }
}

TEST(SmtpClient, ThroughMicrosocks) {
  if (!mailtest::PeerAvailable("/usr/bin/microsocks", "microsocks")) return;
  mailtest::SmtpSink sink;
  if (!SinkReady(sink)) return;
  mailtest::SocksServer proxy;
  ASSERT_TRUE(proxy.Start());
  TSmtpCli c;
  Address(c, sink);
  // Only the socket knows the proxy; Host and Port still name the sink.
  c.Socket().SetSocksServer("127.0.0.1");
  c.Socket().SetSocksPort(std::to_string(proxy.port));
  c.HdrSubject = "By proxy";
  c.OnGetData = [&](TCustomSmtpClient*, int n, std::string& line, bool& more) {
    more = n == 1;
    line = "Through the proxy";
  };
  ASSERT_EQ(RunRequest(c, &TCustomSmtpClient::Open), 0) << c.ErrorMessage;
  ASSERT_EQ(RunRequest(c, &TCustomSmtpClient::Mail), 0) << c.ErrorMessage;
  ASSERT_EQ(RunRequest(c, &TCustomSmtpClient::Quit), 0) << c.ErrorMessage;
  mailtest::ScratchFolder out;
  // The one body line arrives with its LF.
  EXPECT_EQ(mailtest::ReadReceived(sink, 1, out).text, "Through the proxy\n");
}

}  // namespace
