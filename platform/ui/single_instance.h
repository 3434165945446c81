// One running copy of the program per program name and user.
//
// The first copy holds a lock for the life of its process: an flock'ed file
// "instance-<h>.lock" in the work folder (per user, mode 0700; platform/base/folders.h),
// where <h> is the first 16 bytes, in hex, of the SHA-256 of the instance name
// "PREVINST:" + the application's default title (the executable's name, read before the
// program sets its own title). The kernel drops the lock when the process ends however it
// ends, so a crashed copy leaves nothing that blocks the next start; the file itself stays.
//
// Beside the lock the first copy listens on a local socket "instance-<h>.sock" in the same
// folder. A later copy connects and sends the line "ACTIVATE\n"; the first copy, when the
// peer runs as the same user, brings itself forward: the main window is restored when it
// is minimised; otherwise the last form that was active, when it is another form that is
// shown and not held by a modal form, is raised; else the running modal form, when one
// runs (the windows under it take no input); else the main window is raised. Anything
// else on the socket is ignored. Copies started under different program names use
// different names and do not see each other.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

class InstanceGuard {
 public:
  // Takes the lock for `instanceName` (see InstanceName). Failing to make or lock the file
  // counts as "not the first copy".
  explicit InstanceGuard(const std::string& instanceName);
  ~InstanceGuard();
  InstanceGuard(const InstanceGuard&) = delete;
  InstanceGuard& operator=(const InstanceGuard&) = delete;

  bool IsOnlyInstance() const { return first_; }
  // First copy: answers later copies from the message loop (from now on; the requests of
  // copies that come before the loop runs wait in the socket's queue).
  void Listen();
  // Later copy: asks the first copy to come forward; false when none answered the call.
  bool ActivateRunningInstance();

  // What a request does in the first copy; the default brings the program forward
  // (BringProgramForward). Tests may watch it.
  std::function<void()> OnActivate;

  // The lock and socket files of a name.
  static std::string LockPath(const std::string& instanceName);
  static std::string SocketPath(const std::string& instanceName);

 private:
  struct Listener;
  std::string name_;
  int lockFd_ = -1;
  bool first_ = false;
  std::unique_ptr<Listener> listener_;
};

// "PREVINST:" + the application's default title (at most 512 characters of it): the
// executable's name, until the program sets a title of its own.
std::string InstanceName();

// Brings the running program forward as described above.
enum class ForwardResult { Nothing, RestoredMainWindow, RaisedLastActiveForm, RaisedMainWindow, RaisedModalForm };
ForwardResult BringProgramForward();

}  // namespace platform
