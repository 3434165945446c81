// A private CUPS for the printing tests: its own configuration folder, spool and port on
// loopback, never the system's daemon. It has a cups-pdf queue with the cups-pdf driver and a
// driver-less queue (no PPD: jobs reach its device, /dev/null, as they are sent); the
// cups-pdf queue writes into an output folder of the instance's own. Start() sets
// CUPS_SERVER for this process, so the window layer's printer sees only these queues;
// Stop() (also run by the destructor) ends the daemon and removes every file it made.
#pragma once

#include <sys/types.h>

#include <set>
#include <string>
#include <vector>

namespace reports::testing {

class PrivateCups {
 public:
  ~PrivateCups() { Stop(); }
  // False (with Error()) when CUPS or cups-pdf is not installed or the daemon does not start.
  bool Start();
  void Stop();
  const std::string& Error() const { return error_; }

  std::string PdfQueue() const { return pdfQueue_; }
  std::string RawQueue() const { return rawQueue_; }
  // Waits for the next PDF the queue's backend writes, until its job has ended, and
  // answers its path ("" after the time-out).
  std::string WaitForPdf(const std::string& queue, int timeoutMs = 60000);
  // Waits until the queue has a completed job.
  bool WaitForCompletedJob(const std::string& queue, int timeoutMs = 30000);
  // Runs lpadmin against this instance; false when it fails.
  bool Admin(const std::vector<std::string>& args);

 private:
  bool WriteConfig();
  std::string Server() const { return "127.0.0.1:" + std::to_string(port_); }
  // A PDF of the queue's output folder that is not in `seen` ("" when there is none).
  std::string NewPdf(const std::string& queue, const std::set<std::string>& seen) const;
  // True when the server lists no job of the queue that has not finished.
  bool NoJobLeft(const std::string& queue) const;
  bool WriteQueueConfig(const std::string& queue);
  std::string dir_, pdfQueue_, rawQueue_;
  std::vector<std::string> queueConfigs_;
  int port_ = 0;
  pid_t pid_ = -1;
  std::string error_;
};

// Runs a program (an argument vector, no shell) and answers its standard output; `ok` tells
// whether it ended with status 0.
std::string RunProgram(const std::vector<std::string>& args, bool* ok = nullptr);

}  // namespace reports::testing
