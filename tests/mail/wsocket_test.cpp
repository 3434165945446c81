// The asynchronous socket against peers on loopback: refused and dropped connections,
// over-long lines, graceful close, SOCKS5 (microsocks, and a scripted server for the
// replies microsocks never sends).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "mail/line_wsocket.h"
#include "peers/peers.h"
#include "platform/net/winsock_errors.h"

namespace {

using mail::TCustomWSocket;
using mail::TSocketState;
using mail::TWSocket;
using mailtest::RunLoopUntil;

// A listening socket on 127.0.0.1 (or ::1) with a free port; the test accepts on it.
class Listener {
 public:
  // The address is zero-initialised, so its port is 0 and bind lets the system choose a free one;
  // getsockname then reads back the chosen port for Port() to hand to the client under test.
  explicit Listener(bool ipv6 = false) {
    fd_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage s{};
    socklen_t len;
    if (ipv6) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&s);
      a->sin6_family = AF_INET6;
      a->sin6_addr = in6addr_loopback;
      len = sizeof *a;
    } else {
      auto* a = reinterpret_cast<sockaddr_in*>(&s);
      a->sin_family = AF_INET;
      a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      len = sizeof *a;
    }
    ::bind(fd_, reinterpret_cast<sockaddr*>(&s), len);
    ::listen(fd_, 4);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&s), &len);
    // sin_port and sin6_port are in network byte order, hence ntohs before the port is turned into
    // text.
    port_ = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&s)->sin6_port : reinterpret_cast<sockaddr_in*>(&s)->sin_port);
  }
  ~Listener() { ::close(fd_); }
  std::string Port() const { return std::to_string(port_); }
  // The next connection (up to 5 s, the socket loop running meanwhile).
  int Accept() {
    // The poll has a zero timeout and is retried inside RunLoopUntil, because the client's connect
    // only advances while the socket loop on this same thread runs; a blocking poll here would
    // stall it. Gives -1 if nothing arrives within 5000 ms.
    pollfd p{fd_, POLLIN, 0};
    if (!RunLoopUntil([&] { return ::poll(&p, 1, 0) > 0; }, 5000)) return -1;
    return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  }
  // The same for a server thread (the loop belongs to the test's thread).
  int AcceptBlocking() {
    // Here poll itself waits up to 5000 ms, which is fine because the client's loop keeps running
    // on the test's thread.
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) return -1;
    return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  }

 private:
  int fd_;
  int port_ = 0;
};

// send may take only part of the data, so the loop resumes at the offset already written.
// MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE, and any
// error or zero return simply ends the loop.
void WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// Returns fewer than count bytes when a 5 s wait passes, the peer closes or recv fails. Each recv
// asks for at most the bytes still missing, so nothing past count is consumed: with count 5, the
// first recv asks for min(512, 5) = 5.
std::string ReadExactly(int fd, size_t count) {
  std::string out;
  char buf[512];
  while (out.size() < count) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) break;
    ssize_t n = ::recv(fd, buf, std::min(sizeof buf, count - out.size()), 0);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

// Records every callback of one socket so tests can check how often each fired and with which
// error code.
struct Events {
  std::vector<int> connected;
  std::vector<int> closed;
  std::vector<std::string> lines;
  int tooLong = 0;
  bool open = false;
  void Attach(TWSocket& s) {
    s.OnSessionConnected = [this](TCustomWSocket*, int e) { connected.push_back(e); };
    s.OnSessionClosed = [this](TCustomWSocket*, int e) { closed.push_back(e); };
    // Each call takes at most 256 bytes, so a longer line arrives over several calls. `open` says
    // the last entry is still incomplete: a new entry is started only after the previous one was
    // finished, otherwise the bytes are appended to it.
    s.OnDataAvailable = [this](TCustomWSocket* sock, int) {
      char buf[256];
      int n = sock->Receive(buf, sizeof buf);
      if (n > 0) {
        if (!open) lines.emplace_back();
        lines.back().append(buf, static_cast<size_t>(n));
        open = sock->RcvdCount() > 0;  // the line is not handed out whole yet
      }
    };
    s.OnLineTooLong = [this](TCustomWSocket*) { ++tooLong; };
  }
};

// A refused connect is reported only through OnSessionConnected with the error; the socket ends up
// closed without any OnSessionClosed.
TEST(WSocket, RefusedConnectionReportsOnceAndCloses) {
  TWSocket s;
  Events ev;
  ev.Attach(s);
  s.SetAddr("127.0.0.1");
  s.SetPort(std::to_string(mailtest::FreeLoopbackPort()));
  s.Connect();
  ASSERT_TRUE(RunLoopUntil([&] { return !ev.connected.empty(); }));
  EXPECT_EQ(ev.connected, std::vector<int>{platform::WSAECONNREFUSED});
  EXPECT_EQ(s.State(), TSocketState::wsClosed);
  // The predicate never holds, so this just runs the loop for 100 ms to let any late close event
  // show up.
  mailtest::RunLoopUntil([] { return false; }, 100);
  EXPECT_TRUE(ev.closed.empty());
}

// A name is looked up first: a connect that then cannot start still ends, once, with
// the reason kept for OnError's handler.
TEST(WSocket, ConnectThatCannotStartAfterTheLookupEnds) {
  TWSocket s;
  Events ev;
  ev.Attach(s);
  int errors = 0;
  s.OnError = [&](TCustomWSocket*) { ++errors; };
  s.SetAddr("localhost");
  s.SetPort("notaport");
  s.Connect();
  ASSERT_TRUE(RunLoopUntil([&] { return !ev.connected.empty(); }));
  EXPECT_EQ(ev.connected, std::vector<int>{platform::WSAEINVAL});
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(s.LastErrorMessage, "WSocketResolvePort: Cannot convert port 'notaport'");
  EXPECT_EQ(s.State(), TSocketState::wsClosed);
}

// While the state is wsConnecting, a send with no OnError handler throws; once a handler is set,
// the same send instead returns -1, calls the handler once and leaves the error in LastError.
TEST(WSocket, SendWhileConnectingFailsWithSend) {
  Listener l;
  TWSocket s;
  s.SetAddr("127.0.0.1");
  s.SetPort(l.Port());
  s.Connect();
  // Connect returns before the connection is made, which is what lets the send below be tried
  // during the connect.
  ASSERT_EQ(s.State(), TSocketState::wsConnecting);
  try {
    s.SendStr("early");
    FAIL() << "no exception";
  } catch (const mail::ESocketException& e) {
    // The number in the message is the same error that LastError shows below as WSAENOTCONN.
    EXPECT_STREQ(e.what(), "Error 10057 Socket is not connected in function Send");
  }
  int errors = 0;
  s.OnError = [&](TCustomWSocket*) { ++errors; };
  EXPECT_EQ(s.SendStr("early"), -1);
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(s.LastError, platform::WSAENOTCONN);
}

// The connect succeeds (error 0) and the peer's immediate close then gives exactly one
// OnSessionClosed.
TEST(WSocket, PeerThatClosesAtOnceGivesConnectedThenOneClose) {
  Listener l;
  TWSocket s;
  Events ev;
  ev.Attach(s);
  s.SetAddr("127.0.0.1");
  s.SetPort(l.Port());
  s.Connect();
  int peer = l.Accept();
  ASSERT_GE(peer, 0);
  ::close(peer);
  ASSERT_TRUE(RunLoopUntil([&] { return !ev.closed.empty(); }));
  // A further 100 ms of loop shows that no second close event follows.
  mailtest::RunLoopUntil([] { return false; }, 100);
  EXPECT_EQ(ev.connected, std::vector<int>{0});
  EXPECT_EQ(ev.closed.size(), 1u);
  EXPECT_EQ(s.State(), TSocketState::wsClosed);
}

// Runs over IPv6 loopback. "tw" must be held until "o\r\n" completes it, and the unfinished
// "mid-li" is still handed out when the peer closes.
TEST(WSocket, LinesSplitAcrossReadsAndALastLineWithoutEnd) {
  Listener l(true);
  TWSocket s;
  Events ev;
  ev.Attach(s);
  s.SetLineMode(true);
  s.SetAddr("::1");
  s.SetPort(l.Port());
  s.Connect();
  int peer = l.Accept();
  ASSERT_GE(peer, 0);
  ASSERT_TRUE(RunLoopUntil([&] { return !ev.connected.empty(); }));
  WriteAll(peer, "one\r\ntw");
  // Waiting for the first line keeps the second write from arriving in the same read as the first.
  ASSERT_TRUE(RunLoopUntil([&] { return ev.lines.size() == 1; }));
  WriteAll(peer, "o\r\nmid-li");
  ::close(peer);  // the peer goes in the middle of a line
  ASSERT_TRUE(RunLoopUntil([&] { return !ev.closed.empty(); }));
  EXPECT_EQ(ev.lines, (std::vector<std::string>{"one\r\n", "two\r\n", "mid-li"}));
  EXPECT_EQ(ev.closed.size(), 1u);
}

// The megabyte is written from another thread because WriteAll blocks until the client reads, and
// the client reads only while the loop runs here.
TEST(WSocket, MegabyteLineIsCutWithANotice) {
  Listener l;
  TWSocket s;
  Events ev;
  ev.Attach(s);
  s.SetLineMode(true);
  s.LineMaxLength = 4096;
  s.SetAddr("127.0.0.1");
  s.SetPort(l.Port());
  s.Connect();
  int peer = l.Accept();
  ASSERT_GE(peer, 0);
  std::thread writer([peer] {
    WriteAll(peer, std::string(1 << 20, 'x') + "\r\nafter\r\n");
    ::close(peer);
  });
  bool closed = RunLoopUntil([&] { return !ev.closed.empty(); }, 20000);
  writer.join();
  ASSERT_TRUE(closed);
  // 1 MiB / 4096 = 256 pieces, so at least 255 too-long notices are expected before the line ends.
  EXPECT_GE(ev.tooLong, (1 << 20) / 4096 - 1);
  ASSERT_FALSE(ev.lines.empty());
  // A piece may be up to LineMaxLength plus the two bytes of CRLF.
  for (const std::string& line : ev.lines) EXPECT_LE(line.size(), 4096u + 2);
  EXPECT_EQ(ev.lines.back(), "after\r\n");
}

TEST(WSocket, CloseAfterSendDeliversEverythingWithoutReset) {
  Listener l;
  TWSocket s;
  Events ev;
  ev.Attach(s);
  s.SetAddr("127.0.0.1");
  s.SetPort(l.Port());
  s.Connect();
  int peer = l.Accept();
  ASSERT_GE(peer, 0);
  ASSERT_TRUE(RunLoopUntil([&] { return !ev.connected.empty(); }));
  // 3 << 20 is 3 MiB.
  const std::string payload(3 << 20, 'p');  // more than the system takes at once
  std::atomic<size_t> received{0};
  std::atomic<int> endError{-1};
  // The reader drains the peer side so the client's pending data can keep flowing. recv returning
  // 0 (an orderly shutdown) records 0; a failure records errno, such as ECONNRESET.
  std::thread reader([&] {
    char buf[65536];
    for (;;) {
      ssize_t n = ::recv(peer, buf, sizeof buf, 0);
      if (n > 0) {
        received += static_cast<size_t>(n);
        continue;
      }
      endError = n == 0 ? 0 : errno;
      return;
    }
  });
  s.SendStr(payload);
  s.Close();
  // The loop has to run after Close so the client can finish sending what is still queued before
  // the connection ends.
  bool done = RunLoopUntil([&] { return endError.load() >= 0; }, 20000);
  reader.join();
  ::close(peer);
  ASSERT_TRUE(done);
  EXPECT_EQ(endError.load(), 0);  // an orderly end, not ECONNRESET
  EXPECT_EQ(received.load(), payload.size());
}

// The handler is set after DnsLookup because the result only arrives later through the loop. A
// name ending in the reserved ".invalid" never resolves, so the second lookup must report a
// non-zero error.
TEST(WSocket, NameLookupConnectsWithoutBlocking) {
  Listener l;
  TWSocket s;
  Events ev;
  ev.Attach(s);
  s.DnsLookup("localhost");
  bool done = false;
  int lookupError = -1;
  s.OnDnsLookupDone = [&](TCustomWSocket*, int e) {
    done = true;
    lookupError = e;
  };
  ASSERT_TRUE(RunLoopUntil([&] { return done; }));
  EXPECT_EQ(lookupError, 0);
  EXPECT_FALSE(s.DnsResultList().empty());

  s.OnDnsLookupDone = nullptr;
  s.DnsLookup("name.that.does.not.exist.invalid");
  done = false;
  s.OnDnsLookupDone = [&](TCustomWSocket*, int e) {
    done = true;
    lookupError = e;
  };
  ASSERT_TRUE(RunLoopUntil([&] { return done; }));
  EXPECT_NE(lookupError, 0);
}

// A scripted SOCKS5 server: answers the greeting with `method`, then the connect request
// with `reply`, followed by `after` in the same write.
void ScriptedSocks(Listener& l, char method, const std::string& reply, const std::string& after,
                   std::string& request) {
  // The greeting is read as three bytes: version, number of methods and one method. Only for
  // method 0 (no authentication) is the connect request read, as a five-byte head whose last byte
  // is the name length, then the name and two port bytes: "mail.example" gives 12 + 2 more bytes,
  // 19 in all.
  int peer = l.AcceptBlocking();
  if (peer < 0) return;
  std::string greeting = ReadExactly(peer, 3);
  WriteAll(peer, std::string{5, method});
  if (method == 0) {
    std::string head = ReadExactly(peer, 5);
    if (head.size() == 5) request = head + ReadExactly(peer, static_cast<unsigned char>(head[4]) + 2u);
    WriteAll(peer, reply + after);
  }
  // Blocks until the client sends a byte or closes (or 5 s pass), keeping the connection open
  // while the test checks it.
  ReadExactly(peer, 1);  // until the client goes
  ::close(peer);
}

TEST(WSocket, SocksReplyWithIPv6AddressIsReadWhole) {
  Listener l;
  TWSocket s;
  Events ev;
  ev.Attach(s);
  s.SetLineMode(true);
  s.SetSocksServer("127.0.0.1");
  s.SetSocksPort(l.Port());
  s.SetAddr("mail.example");
  s.SetPort("25");
  // Version 5, reply 0 (success), a reserved byte, then address type 4, which announces a 16-byte
  // IPv6 address followed by a two-byte port.
  std::string reply = {5, 0, 0, 4};
  reply += std::string("\x20\x01\x0d\xb8", 4) + std::string(11, '\0') + std::string("\x07", 1);  // 2001:db8::7
  reply += std::string("\x01\xbb", 2);  // port 443
  std::string request;
  std::thread server([&] { ScriptedSocks(l, 0, reply, "220 ready\r\n", request); });
  s.Connect();
  bool got = RunLoopUntil([&] { return !ev.lines.empty(); });
  // Abort ends the connection so the server thread's last read returns and join does not wait the
  // full 5 s.
  s.Abort();
  server.join();
  ASSERT_TRUE(got);
  EXPECT_EQ(ev.connected, std::vector<int>{0});
  EXPECT_EQ(s.BoundAddr, "2001:db8::7");
  EXPECT_EQ(s.BoundPort, "443");
  EXPECT_EQ(ev.lines.front(), "220 ready\r\n");
  // The request is version 5, command 1 (connect), reserved 0, address type 3 (domain name), the
  // length 12, the name and port 25 as two bytes.
  EXPECT_EQ(request, std::string("\x05\x01\x00\x03\x0cmail.example\x00\x19", 19));
}

// Method 0xFF in the greeting reply refuses every offered method; the client reports this both
// through OnSocksError and as the OnSessionConnected error, and ends closed.
TEST(WSocket, SocksMethodRefusedIsAnErrorAndNoConnection) {
  Listener l;
  TWSocket s;
  Events ev;
  ev.Attach(s);
  std::vector<int> socksErrors;
  s.OnSocksError = [&](TCustomWSocket*, int e, const std::string&) { socksErrors.push_back(e); };
  s.SetSocksServer("127.0.0.1");
  s.SetSocksPort(l.Port());
  s.SetAddr("mail.example");
  s.SetPort("25");
  std::string request;
  // With a non-zero method the scripted server skips the request and just waits for the client to
  // go.
  std::thread server([&] { ScriptedSocks(l, static_cast<char>(0xFF), "", "", request); });
  s.Connect();
  bool got = RunLoopUntil([&] { return !ev.connected.empty(); });
  server.join();
  ASSERT_TRUE(got);
  EXPECT_EQ(socksErrors, std::vector<int>{mail::kSocksNoAcceptableMethod});
  EXPECT_EQ(ev.connected, std::vector<int>{mail::kSocksNoAcceptableMethod});
  EXPECT_EQ(s.State(), TSocketState::wsClosed);
}

// The test returns early, without failing, when the microsocks binary is not there. Each pass
// starts its own proxy, and both directions of data are checked through it.
TEST(WSocket, ThroughMicrosocksWithAndWithoutPassword) {
  if (!mailtest::PeerAvailable("/usr/bin/microsocks", "microsocks")) return;
  for (bool withPassword : {false, true}) {
    SCOPED_TRACE(withPassword ? "user and password" : "no authentication");
    mailtest::SocksServer proxy;
    ASSERT_TRUE(withPassword ? proxy.Start("cook", "s3cret") : proxy.Start());
    Listener l(true);
    TWSocket s;
    Events ev;
    ev.Attach(s);
    s.SetLineMode(true);
    s.SetSocksServer("127.0.0.1");
    s.SetSocksPort(std::to_string(proxy.port));
    if (withPassword) {
      s.SocksAuthentication = mail::TSocksAuthentication::socksAuthenticateUsercode;
      s.SocksUsercode = "cook";
      s.SocksPassword = "s3cret";
    }
    s.SetAddr("::1");
    s.SetPort(l.Port());
    s.Connect();
    int peer = l.Accept();
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(RunLoopUntil([&] { return !ev.connected.empty(); }));
    EXPECT_EQ(ev.connected, std::vector<int>{0});
    WriteAll(peer, "hello through the proxy\r\n");
    s.SendStr("and back\r\n");
    // 10 is the length of "and back\r\n".
    EXPECT_EQ(ReadExactly(peer, 10), "and back\r\n");
    ASSERT_TRUE(RunLoopUntil([&] { return !ev.lines.empty(); }));
    EXPECT_EQ(ev.lines.front(), "hello through the proxy\r\n");
    ::close(peer);
    ASSERT_TRUE(RunLoopUntil([&] { return !ev.closed.empty(); }));
  }
}

}  // namespace
