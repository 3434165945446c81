/*
 * Takes the main window's cookbook commands away for the length of a search walk and drives the
 * progress window during it. WalkCommandsOff records the enabled state of each listed menu item
 * and control it finds, turns it off, and on destruction restores each state, the book commands
 * and the focus. WalkWindow shows the progress form while it lives, and Step updates the meter and
 * match count after each recipe, checking "Stop" at most once per interval.
 */
#include "app/ui/search_walk.h"

#include "app/ui/browser.h"
#include "app/ui/small_dialogs.h"
#include "controls/ui/meter.h"

namespace app {

using namespace platform;

namespace {

// Step reports true without checking "Stop" while less than this has passed since the last check.
constexpr auto kMessageInterval = std::chrono::milliseconds(20);

constexpr const char* kWalkMenuItems[] = {
    "New1", "Open1", "SaveAs1", "Delete1", "CookbookInfo1", "Import1", "Search1", "Replace1", "FindNext1",
    "Filter1", "CookbookSearch1", "Mark1", "MarkAll1", "ClearMarks1", "MarkUnMark1", "Order1", "Rebuild1",
    "ReformatRecipeMnu", "CheckforDuplicateRecipes1", "PKZIPacookbook1", "Unzipacookbook1"};
constexpr const char* kWalkControls[] = {"SpeedButton1", "SpeedButton2", "SaveAsButton", "DeleteButton",
                                         "SpeedButton6", "SpeedButton8", "SpeedButton17", "SpeedButton9",
                                         "SpeedButton10", "SpeedButton11", "FilterOff", "FvcBrowser1", "Tabs"};

}  // namespace

WalkCommandsOff::WalkCommandsOff(TBrowser& window) : window_(window), focus_(window.ActiveControl()) {
  window.DisableBookCommands();
  for (const char* name : kWalkMenuItems)
    if (TMenuItem* item = window.TryFind<TMenuItem>(name)) {
      items_.push_back({item, item->Enabled()});
      item->SetEnabled(false);
    }
  for (const char* name : kWalkControls)
    if (TControl* control = window.TryFind<TControl>(name)) {
      controls_.push_back({control, control->Enabled()});
      control->SetEnabled(false);
    }
}

WalkCommandsOff::~WalkCommandsOff() {
  for (auto& [item, enabled] : items_) item->SetEnabled(enabled);
  for (auto& [control, enabled] : controls_) control->SetEnabled(enabled);
  window_.EnableBookCommands();
  if (focus_ != nullptr && focus_->CanFocus()) focus_->SetFocus();
}

WalkWindow::WalkWindow(TStatForm& form, const std::string& caption) : form_(form) {
  form.Progress().Show(caption, "");
  form.pctcomplete->SetPercent(0);
  form.pctcomplete->Show();
  form.Label2->SetCaption(kMatchesLabel + std::string("0"));
}

WalkWindow::~WalkWindow() { form_.Progress().Hide(); }

bool WalkWindow::Step(int32_t visited, int32_t total, int32_t matches) {
  // Widened to 64 bits so visited*100 cannot overflow; for example 150 of 600 shows 25. A total of
  // zero shows 0.
  form_.pctcomplete->SetPercent(total > 0 ? int(int64_t(visited) * 100 / total) : 0);
  if (matches != shownMatches_) {
    shownMatches_ = matches;
    form_.Label2->SetCaption(kMatchesLabel + std::to_string(matches));
  }
  const auto now = std::chrono::steady_clock::now();
  if (now - lastMessages_ < kMessageInterval) return true;
  // lastMessages_ starts at the clock's epoch, so the first Step always checks "Stop".
  lastMessages_ = now;
  return !form_.Progress().StopPressed();
}

}  // namespace app
