// The monkey's hands: a chain of timer steps that runs inside whatever loop the program is
// in (the main loop, a modal form's nested loop, a caller waiting for a window), so the
// top-most usable forms are always the ones driven. Each step picks one of them (any shown
// form that no running modal form holds) and does one random thing to it: a menu command (parents
// first, as opening the menu does), a pop-up menu command, a click, double click or drag on
// a control, a key (letters, digits, Tab, Enter, Escape, arrows, paging, F-keys, with Shift
// or Ctrl), text typed into a control, a scroll-bar action or a resize. Forms that stay up
// too long are closed (their Cancel or Close button, Escape, Close, a cancel result), and
// when the time is up every form is closed and the main window last, which ends the run.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace platform {
class TComponent;
class TControl;
class TForm;
class TMenuItem;
class TWinControl;
}  // namespace platform

namespace app::testing {

class MonkeyLog;

class MonkeyDriver {
 public:
  MonkeyDriver(std::mt19937& random, MonkeyLog& log, int64_t endMs);
  // Starts the chain of steps (once; the chain outlives program restarts).
  void Start();
  // A new start of the program: it is wound down at `runEndMs` at the latest (before the
  // whole run's end), so a start can be given a slice of the run.
  void BeginRun(int64_t runEndMs);
  // The driver stops making steps (before it is destroyed).
  void Stop() { stopped_ = true; }
  bool TimeUp() const;

  // Actions per form, and the forms that existed but were never driven.
  const std::map<std::string, int>& Actions() const { return actions_; }
  std::vector<std::string> NeverReached() const;
  int64_t Steps() const { return steps_; }
  // The deepest nesting of loops a step ran in.
  int MaxDepth() const { return maxDepth_; }

 private:
  void Step();
  void Drive(platform::TForm* form);
  void WindDown(const std::vector<platform::TForm*>& usable);
  // Closes the innermost form when one has been up longer than its limit; true then.
  bool CloseLongOpenForms(const std::vector<platform::TForm*>& usable);
  void CloseForm(platform::TForm* form);
  // Tries to close one of the usable forms other than the main one; false when there is none.
  bool CloseNext(const std::vector<platform::TForm*>& usable);

  bool MenuCommand(platform::TForm* form);
  bool PopupCommand(platform::TForm* form);
  bool RunMenuWalk(platform::TMenuItem* root, const std::string& where);
  bool ClickControl(platform::TForm* form);
  bool PressRandomKey(platform::TForm* form);
  bool TypeIntoControl(platform::TForm* form);
  // Puts a random text (up to 100 KB, line breaks and 1252 characters) on the clipboard
  // and pastes it into a control of the form with Ctrl+V or Shift+Insert.
  bool PasteIntoControl(platform::TForm* form);
  std::string RandomPasteText();
  bool RunOver() const;
  bool ScrollOrResize(platform::TForm* form);
  void FocusSomething(platform::TForm* form);

  std::vector<platform::TControl*> UsableControls(platform::TForm* form) const;
  std::vector<platform::TWinControl*> FocusableControls(platform::TForm* form) const;
  static std::string FormName(platform::TForm* form);
  bool Chance(int percent) { return int(random_() % 100) < percent; }
  template <class T>
  T& Pick(std::vector<T>& v) {
    return v[random_() % v.size()];
  }

  std::mt19937& random_;
  MonkeyLog& log_;
  const int64_t endMs_;
  int64_t runEndMs_ = INT64_MAX;
  bool started_ = false;
  bool stopped_ = false;
  int64_t steps_ = 0;
  std::map<std::string, int> actions_;
  std::set<std::string> seen_;
  // Steps a form has been on top (modal) or shown (others) without a break, and how many
  // times its closing has been tried.
  std::map<std::string, int> openSteps_;
  std::map<std::string, int> openLimit_;
  std::map<std::string, int> closeTries_;
  std::map<std::string, int64_t> closeSinceMs_;
  int mainCloseTries_ = 0;
  int closeRound_ = 0;
  int depth_ = 0, maxDepth_ = 0;
  std::map<std::string, int> stuck_;

 public:
  // Forms that would not close when asked, with how often.
  const std::map<std::string, int>& Stuck() const { return stuck_; }
};

}  // namespace app::testing
