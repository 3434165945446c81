/*
 * Runs a throwaway CUPS daemon for tests. Start checks that the programs are installed, makes a
 * scratch folder under /tmp and picks a loopback port. It then writes the cupsd and cups-pdf
 * configuration, forks cupsd in the foreground and polls until the port accepts connections.
 * Finally it adds a cups-pdf queue and a /dev/null queue with lpadmin and points CUPS_SERVER at
 * the daemon. Admin, NoJobLeft and WaitForCompletedJob reach the daemon through RunProgram with
 * "-h Server()", so they need Start to have set port_ first. Stop ends the daemon and removes the
 * per-queue files in /etc/cups and the scratch folder, and each failure path of Start calls it.
 */
#include "tests/reports/private_cups.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

namespace reports::testing {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kLpadmin = "/usr/sbin/lpadmin";
constexpr const char* kLpstat = "/usr/bin/lpstat";
constexpr const char* kCupsPdfBackend = "/usr/lib/cups/backend/cups-pdf";
constexpr const char* kCupsPdfPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
constexpr const char* kCupsPdfConfigDir = "/etc/cups";

// Binding to port 0 on loopback makes the kernel assign a port, which getsockname reads back; the
// answer is 0 when binding or the lookup fails. The socket is closed before returning, so cupsd
// can bind the same port afterwards.
int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

// Makes one blocking connect to loopback and answers true only when something already listens on
// the port; Start polls with it.
bool Accepts(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

// The stream is checked after writing, so a failed open and a failed write both answer false.
bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// The pointers refer to the strings inside args, so the array is usable only while args lives
// unchanged; the trailing null is the terminator execv requires.
std::vector<char*> Argv(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

std::string RunProgram(const std::vector<std::string>& args, bool* ok) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  // In the child, stdout goes to the pipe and stderr to /dev/null. Exit status 127 after a failed
  // execv makes ok come out false.
  if (pid == 0) {
    dup2(fds[1], 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    close(fds[0]);
    auto argv = Argv(args);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent closes its write end so that read returns 0 once the child exits. Everything is
  // read before waitpid, so the child never stalls on a full pipe.
  close(fds[1]);
  std::string out;
  char buf[65536];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal, or any nonzero exit status, counts as a failure.
  if (ok) *ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return out;
}

bool PrivateCups::WriteConfig() {
  for (const char* sub : {"conf", "spool", "cache", "state", "log", "tmp", "pdfspool", "anon"})
    fs::create_directories(dir_ + "/" + sub);
  fs::create_directories(dir_ + "/out-" + pdfQueue_);
  // Every subfolder is opened to all users (0777) because cups-files.conf runs the daemon as User
  // lp, which must write spool, logs and output; the root folder itself is then set to 0755.
  for (const auto& e : fs::recursive_directory_iterator(dir_)) chmod(e.path().c_str(), 0777);
  chmod(dir_.c_str(), 0755);
  std::string port = std::to_string(port_);
  // The config listens only on the chosen loopback port, with no web interface, no browsing and no
  // authentication, and every client is allowed. LogLevel is debug when the keep-folder
  // environment variable is set.
  bool ok = WriteFile(dir_ + "/conf/cupsd.conf",
                      "Listen 127.0.0.1:" + port + "\nLogLevel " + std::string(std::getenv("BRIMVALE_KEEP_CUPS") ? "debug" : "warn") + "\nWebInterface No\nBrowsing Off\n"
                      "DefaultAuthType None\nMaxJobs 100\n"
                      "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                      "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
  ok = ok && WriteFile(dir_ + "/conf/cups-files.conf",
                       "ServerRoot " + dir_ + "/conf\nRequestRoot " + dir_ + "/spool\nCacheDir " + dir_ +
                           "/cache\nStateDir " + dir_ + "/state\nTempDir " + dir_ + "/tmp\nErrorLog " + dir_ +
                           "/log/error_log\nAccessLog " + dir_ + "/log/access_log\nPageLog " + dir_ +
                           "/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                           "FileDevice Yes\nSandboxing Relaxed\nUser lp\nGroup lp\n");
  return ok && WriteQueueConfig(pdfQueue_);
}

// cups-pdf reads the configuration named by its device's path beside its main one: each
// queue writes into its own folder here.
bool PrivateCups::WriteQueueConfig(const std::string& queue) {
  std::string path = std::string(kCupsPdfConfigDir) + "/cups-pdf-" + queue + ".conf";
  // The path is recorded before writing, so Stop removes it even when the write fails.
  queueConfigs_.push_back(path);
  return WriteFile(path, "Out " + dir_ + "/out-" + queue + "\nAnonDirName " + dir_ + "/anon\nSpool " + dir_ +
                             "/pdfspool\nLog " + dir_ + "/log\nGrp root\nLogType 1\n");
}

bool PrivateCups::Start() {
  // The installation check runs before anything is created, so a missing package leaves no folder
  // behind.
  for (const char* f : {kCupsd, kLpadmin, kCupsPdfBackend, kCupsPdfPpd}) {
    if (!fs::exists(f)) {
      error_ = std::string("not installed: ") + f;
      return false;
    }
  }
  char tmpl[] = "/tmp/brimvale-cups-XXXXXX";
  if (!mkdtemp(tmpl)) {
    error_ = "no scratch folder";
    return false;
  }
  dir_ = tmpl;
  // The random suffix that mkdtemp put into the folder name tags both queue names. Two instances
  // running at once therefore get distinct queues and distinct cups-pdf files in /etc/cups.
  std::string tag = fs::path(dir_).filename().string().substr(std::string("brimvale-cups-").size());
  pdfQueue_ = "BrimvalePDF_" + tag;
  rawQueue_ = "BrimvaleRaw_" + tag;
  port_ = FreePort();
  // A port of 0 means FreePort failed.
  if (port_ == 0 || !WriteConfig()) {
    error_ = "cannot write the configuration";
    Stop();
    return false;
  }
  pid_ = fork();
  if (pid_ == 0) {
    // The daemon is killed if this process dies, and -f keeps cupsd in the foreground, so pid_ is
    // the daemon itself, which Stop signals.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int log = open((dir_ + "/log/cupsd.out").c_str(), O_WRONLY | O_CREAT, 0644);
    dup2(log, 1);
    dup2(log, 2);
    std::vector<std::string> args{kCupsd, "-f", "-c", dir_ + "/conf/cupsd.conf", "-s", dir_ + "/conf/cups-files.conf"};
    auto argv = Argv(args);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // Polls every 50 ms for up to 20 s. A nonzero waitpid means the child has gone, so the loop ends
  // early instead of waiting out the deadline.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!Accepts(port_)) {
    if (std::chrono::steady_clock::now() > deadline || waitpid(pid_, nullptr, WNOHANG) != 0) {
      error_ = "cupsd did not start (see " + dir_ + "/log)";
      Stop();
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The device's path names the cups-pdf configuration the queue uses (cups-pdf-<path>.conf).
  if (!Admin({"-p", pdfQueue_, "-E", "-v", "cups-pdf:/" + pdfQueue_, "-P", kCupsPdfPpd}) ||
      !Admin({"-p", rawQueue_, "-E", "-v", "file:///dev/null"})) {
    error_ = "lpadmin failed";
    Stop();
    return false;
  }
  // Set only after both queues exist, and it overwrites any earlier value, so later CUPS clients
  // in this process reach this daemon.
  setenv("CUPS_SERVER", Server().c_str(), 1);
  return true;
}

bool PrivateCups::Admin(const std::vector<std::string>& args) {
  std::vector<std::string> all{kLpadmin, "-h", Server()};
  all.insert(all.end(), args.begin(), args.end());
  bool ok = false;
  RunProgram(all, &ok);
  return ok;
}

// cups-pdf writes its PDF in place while the job runs, so a new file is taken only once no
// job of the queue is left unfinished (asked after the file was seen: the job that wrote
// it has ended). At the time-out a file that is there is answered all the same, so that a
// caller who expects none still learns that something reached the queue.
std::string PrivateCups::WaitForPdf(const std::string& queue, int timeoutMs) {
  // The set is function-local static, so paths already answered stay excluded across calls and
  // across all instances.
  static std::set<std::string> seen;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string pdf;
  for (;;) {
    pdf = NewPdf(queue, seen);
    // NoJobLeft is asked only after a file was seen; at the deadline the loop ends with whatever
    // NewPdf found.
    if (std::chrono::steady_clock::now() >= deadline || (!pdf.empty() && NoJobLeft(queue))) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!pdf.empty()) seen.insert(pdf);
  return pdf;
}

std::string PrivateCups::NewPdf(const std::string& queue, const std::set<std::string>& seen) const {
  std::error_code ec;
  // With the error_code form, a missing output folder ends the loop without throwing. The first
  // unseen .pdf in iteration order is answered.
  for (const auto& e : fs::recursive_directory_iterator(dir_ + "/out-" + queue, ec)) {
    if (e.path().extension() == ".pdf" && !seen.count(e.path().string())) return e.path().string();
  }
  return {};
}

bool PrivateCups::NoJobLeft(const std::string& queue) const {
  bool ok = false;
  const std::string unfinished = RunProgram({kLpstat, "-h", Server(), "-o", queue}, &ok);
  // lpstat -o lists unfinished jobs, named "<queue>-<id>", so any such substring means a job
  // remains. A failing lpstat answers false, so the caller keeps waiting.
  return ok && unfinished.find(queue + "-") == std::string::npos;
}

bool PrivateCups::WaitForCompletedJob(const std::string& queue, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string done = RunProgram({kLpstat, "-h", Server(), "-W", "completed", "-o", queue});
    // "-W completed" lists finished jobs instead, and a job id of the queue in the output means
    // one has completed.
    if (done.find(queue + "-") != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

void PrivateCups::Stop() {
  // Sends SIGTERM and polls up to 100 times at 50 ms (5 s) for the exit, then sends SIGKILL.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    for (int i = 0; i < 100 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, WNOHANG);
    // With pid_ at -1, a second Stop (for example the destructor after a failed Start) skips the
    // daemon part.
    pid_ = -1;
  }
  std::error_code ec;
  for (const auto& c : queueConfigs_) fs::remove(c, ec);
  queueConfigs_.clear();
  // BRIMVALE_KEEP_CUPS keeps the folder (configuration, spool and logs) for a look after a failure.
  if (!dir_.empty() && !std::getenv("BRIMVALE_KEEP_CUPS")) fs::remove_all(dir_, ec);
  // Clearing dir_ makes a repeated Stop remove nothing more.
  dir_.clear();
}

}  // namespace reports::testing
