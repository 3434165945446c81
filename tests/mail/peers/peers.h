// Private peer servers for the mail tests: processes started on loopback with free ports,
// ended (and waited for) when the object goes, on every path of a test.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace mailtest {

// A child process started from an argument vector (no shell), its output on a pipe.
class PeerProcess {
 public:
  PeerProcess() = default;
  ~PeerProcess();
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  bool Start(const std::vector<std::string>& argv, std::string& error);
  // The next line of the child's standard output ("" after `timeoutMs` or at its end).
  std::string ReadLine(int timeoutMs);
  void Stop();
  bool Running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string pending_;
};

// A port on 127.0.0.1 that was free a moment ago.
int FreeLoopbackPort();
// A new empty folder for one test, removed with its contents when the object goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// True when the program file exists. When it does not, the test is skipped with the
// reason printed, except under CI, where a missing peer is a failure.
bool PeerAvailable(const std::string& program, const std::string& package);

// Lets the socket loop run until `done` answers true or `timeoutMs` pass.
bool RunLoopUntil(const std::function<bool()>& done, int timeoutMs = 10000);

// Waits until something accepts connections on 127.0.0.1:port.
bool WaitForPort(int port, int timeoutMs = 10000);

std::string ReadFileText(const std::string& path);
void WriteFileText(const std::string& path, const std::string& text);

// The private SMTP server (aiosmtpd): messages land in its folder as <n>.eml / <n>.env.
struct SmtpSink {
  bool Start(const std::string& host = "127.0.0.1");
  ScratchFolder folder;
  PeerProcess process;
  int port = 0;
};

// A message the sink received, as Python's email package reads it: its fields ("from",
// "to", "subject", "date-zone", "defects", "charset", "encoding"), the text part decoded
// from its transfer encoding (line ends LF), and the folder holding "attach-<name>" files.
struct Received {
  std::map<std::string, std::string> fields;
  std::string text;
  std::string folder;
};
// The n-th message of the sink, read into `out`.
Received ReadReceived(const SmtpSink& sink, int n, const ScratchFolder& out);

// A private POP3 server (dovecot) with its own configuration and passwd-file, one user
// whose mailbox is a maildir the test fills; APOP is on.
struct Pop3Server {
  bool Start(const std::string& user, const std::string& password);
  // Puts a message into the user's mailbox (before the session starts).
  void Deliver(const std::string& message);
  int MessageFiles() const;
  ScratchFolder folder;
  PeerProcess process;
  int port = 0;
  std::string maildir;
};

// A private SOCKS5 server (microsocks), optionally with a user and password.
struct SocksServer {
  bool Start(const std::string& user = "", const std::string& password = "");
  PeerProcess process;
  int port = 0;
};

}  // namespace mailtest
