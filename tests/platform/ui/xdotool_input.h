// Keys, typing and clicks given through the X server (xdotool), as a person's keyboard and
// mouse give them, for tests run under a window manager. The tools run to their end while
// the program's loop keeps running (a tool may ask the program for the clipboard, or change
// the keyboard map while it types).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <QPoint>
#include <QWidget>

#include "platform/testing/ui_testing.h"
#include "platform/ui/controls.h"

extern char** environ;

namespace platform::testing {

// The full path of a program on PATH, "" when there is none.
inline std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string full = dir + "/" + name;
    if (access(full.c_str(), X_OK) == 0) return full;
  }
  return {};
}

// Runs a tool to its end with the loop running; its output.
inline std::string RunTool(const std::vector<std::string>& argv) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  std::vector<std::string> args = argv;
  std::vector<char*> raw;
  for (std::string& a : args) raw.push_back(a.data());
  raw.push_back(nullptr);
  pid_t pid = -1;
  const std::string program = OnPath(argv[0]);
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, raw.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  std::string out;
  auto drain = [&] {
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  };
  bool ended = pid <= 0;
  RunLoopUntil(
      [&] {
        drain();
        if (!ended && waitpid(pid, nullptr, WNOHANG) == pid) ended = true;
        return ended;
      },
      20000);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  drain();
  close(fds[0]);
  RunLoopFor(150);  // the events the tool caused
  return out;
}

// Key presses in xdotool's names ("ctrl+a", "BackSpace" ...), one after another.
inline void Keys(const std::vector<std::string>& keys) {
  std::vector<std::string> argv{"xdotool", "key", "--delay", "30"};
  argv.insert(argv.end(), keys.begin(), keys.end());
  RunTool(argv);
}
inline void Type(const std::string& utf8) { RunTool({"xdotool", "type", "--delay", "30", utf8}); }
// A click (count 1 or 2) at client point (x, y) of `control`.
inline void ClickAt(TControl* control, int x, int y, int count = 1, const std::string& modifier = "",
                    const std::string& button = "1") {
  const QPoint p = control->Widget()->mapToGlobal(QPoint(x, y));
  RunTool({"xdotool", "mousemove", "--sync", std::to_string(p.x()), std::to_string(p.y())});
  if (!modifier.empty()) RunTool({"xdotool", "keydown", modifier});
  RunTool({"xdotool", "click", "--repeat", std::to_string(count), "--delay", "60", button});
  if (!modifier.empty()) RunTool({"xdotool", "keyup", modifier});
}

}  // namespace platform::testing
