// A private dovecot POP3 server: its own configuration, passwd-file and maildir in a
// scratch folder, listening on a free loopback port, APOP on. Run as root, the login and
// internal services take dovecot's own unprivileged users and the mailbox belongs to
// "nobody"; otherwise everything runs as the calling user.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "peers.h"

namespace mailtest {

namespace fs = std::filesystem;

namespace {

// Owner of the mailbox when running as root; the same number goes into the passwd file.
constexpr unsigned kNobody = 65534;

std::string Config(const std::string& dir, int port, bool root) {
  std::string c;
  // Run, state and log files all live in the scratch folder, so no system dovecot folders are
  // used.
  c += "base_dir = " + dir + "/run\n";
  c += "state_dir = " + dir + "/state\n";
  c += "log_path = " + dir + "/dovecot.log\n";
  c += "protocols = pop3\nlisten = 127.0.0.1\nssl = no\ndisable_plaintext_auth = no\n";
  // APOP needs the server to know the plain password, which is why the passwd file stores it with
  // the {PLAIN} scheme.
  c += "auth_mechanisms = plain apop\n";
  if (root) {
    c += "default_internal_user = dovecot\ndefault_internal_group = dovecot\ndefault_login_user = dovenull\n";
  } else {
    const std::string me = std::to_string(::getuid());
    // Without root the services run as the calling user; the numeric uid stands in when USER is
    // unset.
    c += "default_internal_user = " + std::string(::getenv("USER") ? ::getenv("USER") : me) + "\n";
    c += "default_login_user = " + std::string(::getenv("USER") ? ::getenv("USER") : me) + "\n";
  }
  c += "first_valid_uid = 1\n";
  c += "mail_location = maildir:" + dir + "/mail/%u/Maildir\n";
  c += "pop3_uidl_format = %08Xu%08Xv\n";
  c += "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u " + dir + "/passwd\n}\n";
  c += "userdb {\n  driver = passwd-file\n  args = username_format=%u " + dir + "/passwd\n}\n";
  // chroot is set empty for the login services and anvil, so they run without a chroot.
  c += "service pop3-login {\n  inet_listener pop3 {\n    address = 127.0.0.1\n    port = " + std::to_string(port) +
       "\n  }\n  chroot =\n}\n";
  c += "service imap-login {\n  chroot =\n}\nservice anvil {\n  chroot =\n}\n";
  return c;
}

}  // namespace

bool Pop3Server::Start(const std::string& user, const std::string& password) {
  const std::string dir = folder.Path();
  const bool root = ::geteuid() == 0;
  const unsigned uid = root ? kNobody : ::getuid();
  const unsigned gid = root ? kNobody : ::getgid();
  ::chmod(dir.c_str(), 0755);
  maildir = dir + "/mail/" + user + "/Maildir";
  for (const char* sub : {"/new", "/cur", "/tmp"}) fs::create_directories(maildir + sub);
  for (const std::string& p : {dir + "/mail", dir + "/mail/" + user, maildir, maildir + "/new", maildir + "/cur", maildir + "/tmp"})
    if (::chown(p.c_str(), uid, gid) != 0 && root) return false;
  // passwd-file line: user, password, uid, gid, an empty field, home folder, and two empty fields.
  WriteFileText(dir + "/passwd", user + ":{PLAIN}" + password + ":" + std::to_string(uid) + ":" + std::to_string(gid) +
                                     "::" + dir + "/mail/" + user + "::\n");
  port = FreeLoopbackPort();
  WriteFileText(dir + "/dovecot.conf", Config(dir, port, root));
  std::string error;
  // -F keeps dovecot in the foreground, so the spawned pid is the server PeerProcess stops; Start
  // also waits until the port accepts connections.
  return process.Start({"/usr/sbin/dovecot", "-F", "-c", dir + "/dovecot.conf"}, error) && WaitForPort(port);
}

void Pop3Server::Deliver(const std::string& message) {
  static int serial = 0;
  // The pid plus a serial shared by all servers in the process keep file names unique; new/ is
  // where unseen maildir messages go.
  const std::string name = maildir + "/new/" + std::to_string(::getpid()) + "." + std::to_string(++serial) + ".test";
  WriteFileText(name, message);
  const bool root = ::geteuid() == 0;
  if (root && ::chown(name.c_str(), kNobody, kNobody) != 0) return;
}

// Messages move from new to cur once the server has seen them, so counting both keeps the total
// steady until one is deleted.
int Pop3Server::MessageFiles() const {
  int n = 0;
  for (const char* sub : {"/new", "/cur"})
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(maildir + sub)) ++n;
  return n;
}

}  // namespace mailtest
