// Starting and ending the private peers of the mail tests.
#include "peers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <thread>

#include "platform/net/net_loop.h"

// Children get this process's environment, so setenv calls made by a test reach every peer spawned
// afterwards.
extern char** environ;

namespace mailtest {

namespace fs = std::filesystem;

PeerProcess::~PeerProcess() { Stop(); }

bool PeerProcess::Start(const std::vector<std::string>& argv, std::string& error) {
  int pipeFds[2];
  // O_CLOEXEC closes both ends in the child on exec; the dup2 onto stdout makes a copy without
  // that flag, so only stdout stays open there.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    error = "pipe failed";
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // args point into argv's strings, which outlive the call; posix_spawn returns an error number
  // rather than setting errno.
  int rc = posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (rc != 0) {
    ::close(pipeFds[0]);
    pid_ = -1;
    error = "cannot start " + argv[0];
    return false;
  }
  out_ = pipeFds[0];
  return true;
}

// Returns the next line without its '\n', or "" on timeout, end of file or a read error, so an
// empty line cannot be told apart from those. Bytes after the last newline stay in pending_ for
// the next call.
std::string PeerProcess::ReadLine(int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (out_ >= 0) {
    size_t nl = pending_.find('\n');
    if (nl != std::string::npos) {
      std::string line = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      return line;
    }
    // The time left is recomputed on each pass, so several reads share one deadline.
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (left <= 0) return "";
    pollfd p{out_, POLLIN, 0};
    if (::poll(&p, 1, left) <= 0) return "";
    char buf[512];
    ssize_t n = ::read(out_, buf, sizeof buf);
    if (n <= 0) return "";
    pending_.append(buf, static_cast<size_t>(n));
  }
  return "";
}

void PeerProcess::Stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    // SIGTERM first, polled for up to 100 × 20 ms = 2 s, then SIGKILL and a blocking wait so the
    // child is reaped.
    for (int i = 0; i < 100; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  // Afterwards pid_ and out_ are both -1, so a second call, as from the destructor, does nothing.
  if (out_ >= 0) ::close(out_);
  out_ = -1;
}

int FreeLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port. The socket is closed before returning, so the server
  // given the number must bind it itself; 0 comes back if bind or getsockname fails.
  a.sin_port = 0;
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

bool WaitForPort(int port, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    // A fresh socket for each try; a refused connect is retried every 50 ms until the deadline
    // passes.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    if (ok) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

ScratchFolder::ScratchFolder() {
  std::string pattern = (fs::temp_directory_path() / "brimvale-mail-XXXXXX").string();
  // mkdtemp fills in the X's and creates the folder; on failure path_ stays empty and the
  // destructor removes nothing.
  if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing.
  if (!path_.empty()) fs::remove_all(path_, ec);
}

bool PeerAvailable(const std::string& program, const std::string& package) {
  if (::access(program.c_str(), X_OK) == 0) return true;
  const char* ci = std::getenv("CI");
  // Under CI, meaning a non-empty CI variable, a missing program fails the test; elsewhere it is
  // only reported, and callers return early on false.
  if (ci != nullptr && *ci != '\0') {
    ADD_FAILURE() << program << " is missing: install the Debian package " << package;
  } else {
    std::printf("skipped: %s is missing (Debian package %s)\n", program.c_str(), package.c_str());
  }
  return false;
}

bool RunLoopUntil(const std::function<bool()>& done, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // done is checked before the deadline, so a condition already met returns true at once; each
  // wait lets the network loop run pending work for up to 20 ms.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    platform::NetLoop().WaitForMessages(20);
  }
  return true;
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFileText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

bool SmtpSink::Start(const std::string& host) {
  std::string error;
  const std::string script = std::string(BRIMVALE_SOURCE_DIR) + "/tests/mail/peers/smtp_sink.py";
  if (!process.Start({"/usr/bin/python3", script, host, folder.Path()}, error)) return false;
  // The sink script prints its port as its first line; no line within 15 s gives atoi("") = 0, and
  // Start fails.
  port = std::atoi(process.ReadLine(15000).c_str());
  return port > 0;
}

bool SocksServer::Start(const std::string& user, const std::string& password) {
  port = FreeLoopbackPort();
  std::vector<std::string> argv = {"/usr/bin/microsocks", "-i", "127.0.0.1", "-p", std::to_string(port)};
  // Credentials are passed only when a user is given; otherwise microsocks is started without
  // them.
  if (!user.empty()) argv.insert(argv.end(), {"-u", user, "-P", password});
  std::string error;
  return process.Start(argv, error) && WaitForPort(port);
}

// The n-th message the sink received, read by Python's email package.
Received ReadReceived(const SmtpSink& sink, int n, const ScratchFolder& out) {
  Received r;
  const std::string eml = sink.folder.Path() + "/" + std::to_string(n) + ".eml";
  // The network loop is pumped while waiting, so client network work can go on until the sink has
  // written the file.
  EXPECT_TRUE(RunLoopUntil([&] { return fs::exists(eml); }, 5000));
  const std::string script = std::string(BRIMVALE_SOURCE_DIR) + "/tests/mail/peers/read_message.py";
  PeerProcess p;
  std::string error;
  EXPECT_TRUE(p.Start({"/usr/bin/python3", script, eml, out.Path()}, error));
  p.ReadLine(15000);  // the script ends: its output closes
  p.Stop();
  std::istringstream f(ReadFileText(out.Path() + "/fields"));
  for (std::string line; std::getline(f, line);) {
    // Each "Name: value" line splits at the first ": "; a repeated name keeps its last value and
    // lines without ": " are skipped.
    size_t colon = line.find(": ");
    if (colon != std::string::npos) r.fields[line.substr(0, colon)] = line.substr(colon + 2);
  }
  r.text = ReadFileText(out.Path() + "/text.bin");
  r.folder = out.Path();
  return r;
}

}  // namespace mailtest
