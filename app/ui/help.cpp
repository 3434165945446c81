// The help pages and their opener (see help.h).
#include "app/ui/help.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/base/datadir_fill.h"
#include "platform/base/dialogs.h"
#include "platform/base/paths.h"

namespace app {

namespace {

constexpr const char* kViewer = "xdg-open";
constexpr int kExecFailed = 127;

struct TopicPage {
  const char* topic;
  const char* page;
};

// The topics the windows ask for: names given to F1 and the help menus, and the help
// context numbers of the shopping list (3137), the planner (3138) and the coupons (3201).
constexpr TopicPage kTopicPages[] = {
    {"IDH_BROWSE", "browse.htm"},    {"IDH_EDIT", "editor.htm"},     {"IDH_EMAIL", "mail.htm"},
    {"IDH_CALENDAR", "planner.htm"}, {"3138", "planner.htm"},        {"IDH_AISLEEDIT", "aisles.htm"},
    {"3137", "shopping.htm"},        {"3201", "coupons.htm"},
};

bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void Tell(const std::string& text) {
  platform::Dialogs().MessageBox(text, "", platform::MessageKind::Information, platform::MessageButtons::OK);
}

bool ShowPage(const std::string& page) {
  const std::string path = platform::JoinPath(HelpFolder(), page);
  if (!IsFile(path)) {
    Tell(kNoHelpInstalled);
    return false;
  }
  const HelpOpener& opener = TheHelpOpener();
  if (!opener || !opener({kViewer, path})) {
    Tell(kNoHelpViewer);
    return false;
  }
  return true;
}

}  // namespace

std::string HelpFolder() { return platform::JoinPath(platform::InstalledDataFolder(), kHelpFolderName); }

std::string HelpPageOfTopic(const std::string& topic) {
  for (const TopicPage& t : kTopicPages)
    if (topic == t.topic) return t.page;
  return kHelpContentsPage;
}

// The child starts a grandchild and ends at once, so nothing waits for the browser; the
// grandchild's exec closes the pipe (close-on-exec), a failed exec writes its errno to it.
bool StartDetached(const std::vector<std::string>& args) {
  if (args.empty()) return false;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (child == 0) {
    ::close(fds[0]);
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
      ::execvp(argv[0], argv.data());
      const int error = errno;
      [[maybe_unused]] const ssize_t written = ::write(fds[1], &error, sizeof error);
      ::_exit(kExecFailed);
    }
    ::_exit(grandchild < 0 ? kExecFailed : 0);
  }
  ::close(fds[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  int error = 0;
  ssize_t got = 0;
  do {
    got = ::read(fds[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  ::close(fds[0]);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
}

HelpOpener& TheHelpOpener() {
  static HelpOpener opener = StartDetached;
  return opener;
}

bool ShowHelpContents() { return ShowPage(kHelpContentsPage); }
bool ShowHelpIndex() { return ShowPage(kHelpIndexPage); }
bool ShowHelpTopic(const std::string& topic) { return ShowPage(HelpPageOfTopic(topic)); }

}  // namespace app
