// One printout at a time (see printout_turn.h).
#include "app/ui/printout_turn.h"

#include "platform/base/dialogs.h"
#include "platform/ui/forms.h"
#include "reports/device.h"

namespace app {

namespace {

bool running = false;
platform::TForm* shownWindow = nullptr;

void BringRunningForward() {
  if (shownWindow != nullptr && shownWindow->Visible()) shownWindow->Show();
}

}  // namespace

TPrintoutTurn::TPrintoutTurn() {
  // The printer may also be busy with a job no printout here started (another window's
  // list printed straight to it).
  if (!running && !reports::RPDevPrinting()) {
    running = true;
    return;
  }
  refused_ = true;
  BringRunningForward();
  platform::Dialogs().MessageBox(kPrintoutBusy, "", platform::MessageKind::Information,
                                 platform::MessageButtons::OK);
}

TPrintoutTurn::~TPrintoutTurn() {
  if (refused_) return;
  running = false;
  shownWindow = nullptr;
}

bool PrintoutRunning() { return running; }

void SetPrintoutWindow(platform::TForm* form) { shownWindow = form; }

platform::TForm* PrintoutWindow() { return shownWindow; }

}  // namespace app
