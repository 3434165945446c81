// One printout at a time. Recording a report, previewing it and printing it all let waiting
// messages run, so a print command of another window (or the same one, reached again) can
// be chosen while a printout is under way. A second printout would share the report file,
// the previewer, the setup and card forms and the printer with the first, and fail inside
// the report engine half way through. Each printout therefore holds a TPrintoutTurn while
// it runs; one asked for meanwhile is refused up front with kPrintoutBusy, and the running
// preview, when one shows, is brought forward.
#pragma once

namespace platform {
class TForm;
}

namespace app {

inline constexpr const char* kPrintoutBusy =
    "Another report is being printed or previewed.\rFinish it first, then try again.";

class TPrintoutTurn {
 public:
  // Takes the turn, or (another printout running, or the printer busy with a job of its
  // own) tells the person so and holds nothing.
  TPrintoutTurn();
  ~TPrintoutTurn();
  TPrintoutTurn(const TPrintoutTurn&) = delete;
  TPrintoutTurn& operator=(const TPrintoutTurn&) = delete;

  bool Refused() const { return refused_; }

 private:
  bool refused_ = false;
};

// Whether a printout holds the turn now.
bool PrintoutRunning();

// The window that stands for the running printout (its preview while shown; null when
// none): brought forward when another printout is refused.
void SetPrintoutWindow(platform::TForm* form);
platform::TForm* PrintoutWindow();

}  // namespace app
