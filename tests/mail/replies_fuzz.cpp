// Fuzz target: server replies fed to the SMTP client, the POP3 client and the socket's
// SOCKS5 layer over a real loopback connection. The first byte picks the client; the rest
// is everything the server says before it closes, handed out a reply for each command as
// a server would (the seeds are dialogues recorded from the real servers, see
// peers/record_dialogues.py). No input may crash, hang or leak.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "mail/line_wsocket.h"
#include "mail/pop3_client.h"
#include "mail/smtp_client.h"
#include "platform/net/net_loop.h"

namespace {

constexpr int kMaxRounds = 4000;

struct Server {
  Server() {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 8);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = std::to_string(ntohs(a.sin_port));
  }
  int fd;
  std::string port;
};

Server& Listener() {
  static Server server;
  return server;
}

enum class Protocol { Smtp, Pop3, Socks };

// The server's side of one connection. It accepts the client and answers as a server
// does, a turn at a time: the greeting, then one reply for each command the client
// sends (SMTP: the lines up to one whose code has a blank after it, and nothing while
// the message after "354" comes; POP3: one line, or a whole list ended by "." for a
// LIST, UIDL, RETR or TOP that is answered "+OK"). SOCKS answers go out at once. When
// every reply has gone, it closes its sending side.
struct Conversation {
  Conversation(std::string r, Protocol p) : replies(std::move(r)), protocol(p) {}
  ~Conversation() {
    if (peer >= 0) ::close(peer);
  }
  // Runs the loop until `done` (or a bounded number of rounds).
  void Run(const std::function<bool()>& done);
  std::string replies;
  Protocol protocol;
  int peer = -1;
  size_t due = 0;   // the replies up to here are to be sent
  size_t sent = 0;
  std::string heard;  // what the client sent that is no whole line yet
  bool inMessage = false;

 private:
  void Answer(const std::string& command);
  size_t LineEnd(size_t from) const {
    const size_t lf = replies.find('\n', from);
    return lf == std::string::npos ? replies.size() : lf + 1;
  }
  void Listen();
  void Speak();
};

void Conversation::Answer(const std::string& command) {
  if (protocol == Protocol::Socks) {
    due = replies.size();
    return;
  }
  if (protocol == Protocol::Smtp) {
    if (inMessage) {
      if (command != ".") return;
      inMessage = false;
    }
    size_t end = due;
    for (;;) {
      const size_t start = end;
      end = LineEnd(start);
      if (end >= replies.size() || end - start < 4 || replies[start + 3] != '-') break;
    }
    inMessage = replies.compare(due, 3, "354") == 0 && command.rfind("DATA", 0) == 0;
    due = end;
    return;
  }
  const bool list = replies.compare(due, 1, "+") == 0 &&
                    (command == "LIST" || command == "UIDL" || command.rfind("RETR ", 0) == 0 ||
                     command.rfind("TOP ", 0) == 0);
  size_t end = LineEnd(due);
  while (list && end < replies.size()) {
    const size_t start = end;
    end = LineEnd(start);
    if (replies.compare(start, end - start, ".\r\n") == 0) break;
  }
  due = end;
}

// Takes the client's whole lines as commands.
void Conversation::Listen() {
  char buffer[4096];
  ssize_t n;
  while ((n = ::recv(peer, buffer, sizeof buffer, 0)) > 0) heard.append(buffer, static_cast<size_t>(n));
  for (size_t lf; (lf = heard.find('\n')) != std::string::npos;) {
    std::string command = heard.substr(0, lf);
    heard.erase(0, lf + 1);
    if (!command.empty() && command.back() == '\r') command.pop_back();
    Answer(command);
  }
}

void Conversation::Speak() {
  if (sent < due) {
    const ssize_t n = ::send(peer, replies.data() + sent, due - sent, MSG_NOSIGNAL);
    if (n > 0) sent += static_cast<size_t>(n);
    if (sent == replies.size()) ::shutdown(peer, SHUT_WR);
  }
}

void Conversation::Run(const std::function<bool()>& done) {
  for (int round = 0; round < kMaxRounds && !done(); ++round) {
    if (peer < 0) {
      pollfd p{Listener().fd, POLLIN, 0};
      if (::poll(&p, 1, 0) > 0) {
        peer = ::accept4(Listener().fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (peer >= 0) Answer("");  // the greeting
      }
    }
    if (peer >= 0) {
      Listen();
      Speak();
    }
    try {
      platform::NetLoop().WaitForMessages(1);
    } catch (const std::exception&) {
      // a client's exception for a reply that makes no sense: reported, not a fault
    }
  }
}

void Smtp(const std::string& replies) {
  mail::TSmtpCli c;
  c.Host = "127.0.0.1";
  c.Port = Listener().port;
  c.FromName = "a@example.com";
  c.RcptName = {"b@example.com", "c@example.com"};
  c.OnGetData = [](mail::TCustomSmtpClient*, int n, std::string& line, bool& more) {
    more = n < 3;
    line = ".line";
  };
  bool finished = false;
  int error = 0;
  c.OnRequestDone = [&](mail::TCustomSmtpClient*, mail::TSmtpRequest, int e) {
    finished = true;
    error = e;
  };
  Conversation talk(replies, Protocol::Smtp);
  for (auto step : {&mail::TCustomSmtpClient::Open, &mail::TCustomSmtpClient::Mail, &mail::TCustomSmtpClient::Quit}) {
    finished = false;
    try {
      (c.*step)();
    } catch (const std::exception&) {
      return;
    }
    talk.Run([&] { return finished; });
    if (!finished || error != 0) return;
  }
}

void Pop3(const std::string& replies) {
  mail::TPop3Cli c;
  c.Host = "127.0.0.1";
  c.Port = Listener().port;
  c.UserName = "user";
  c.PassWord = "secret";
  bool finished = false;
  int error = 0;
  c.OnRequestDone = [&](mail::TPop3Cli*, mail::TPop3Request, int e) {
    finished = true;
    error = e;
  };
  Conversation talk(replies, Protocol::Pop3);
  for (auto step : {&mail::TPop3Cli::Open, &mail::TPop3Cli::Stat, &mail::TPop3Cli::List, &mail::TPop3Cli::Retr,
                    &mail::TPop3Cli::Dele, &mail::TPop3Cli::Quit}) {
    finished = false;
    c.MsgNum = step == &mail::TPop3Cli::List ? 0 : 1;
    try {
      (c.*step)();
    } catch (const std::exception&) {
      return;
    }
    talk.Run([&] { return finished; });
    if (!finished || error != 0) return;
  }
}

void Socks(const std::string& replies, bool password) {
  mail::TWSocket s;
  s.OnError = [](mail::TCustomWSocket*) {};
  s.SetLineMode(true);
  s.LineMaxLength = 256;
  s.SetSocksServer("127.0.0.1");
  s.SetSocksPort(Listener().port);
  if (password) {
    s.SocksAuthentication = mail::TSocksAuthentication::socksAuthenticateUsercode;
    s.SocksUsercode = "user";
    s.SocksPassword = "secret";
  }
  s.SetAddr("mail.example");
  s.SetPort("25");
  bool closed = false;
  s.OnSessionConnected = [&](mail::TCustomWSocket*, int e) { closed = closed || e != 0; };
  s.OnSessionClosed = [&](mail::TCustomWSocket*, int) { closed = true; };
  s.OnDataAvailable = [](mail::TCustomWSocket* sock, int) {
    char buf[64];
    sock->Receive(buf, sizeof buf);
  };
  s.Connect();
  Conversation talk(replies, Protocol::Socks);
  talk.Run([&] { return closed; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // No window layer runs here: the sockets' events come through the poll loop.
  static const platform::ScopedNetLoop loop(platform::PollNetLoop());
  if (size < 1) return 0;
  const std::string replies(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0: Smtp(replies); break;
    case 1: Pop3(replies); break;
    case 2: Socks(replies, false); break;
    default: Socks(replies, true); break;
  }
  return 0;
}
