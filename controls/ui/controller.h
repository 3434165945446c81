// The controller of a form's data-entry controls (key tables, Epoch, insert mode, the
// pending error, special buttons, deferred notifications through a hidden window), its
// timer pool that multiplexes logical timers onto one window timer, and TOvcBase, the
// base control that finds its controller when its window is made.
//
// Deferred notifications carry window handles, never object pointers: a notification for
// a control whose window is gone finds nothing and is dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/ui/command_processor.h"
#include "platform/ui/controls.h"
#include "platform/ui/messaging.h"

namespace controls {

// Private messages of the controller's hidden window and of the controls.
enum : platform::UINT {
  OM_REPORTERROR = 32513,
  OM_PREEDIT = 32518,
  OM_POSTEDIT = 32519,
  OM_AFTERENTER = 32520,
  OM_AFTEREXIT = 32521,
  OM_DELAYNOTIFY = 32522,
};

inline constexpr const char* kOvcVersion = "2.17";

class TOvcTimerPool;
using TTriggerEvent = std::function<void(platform::TObject* Sender, int32_t Handle, uint32_t Interval,
                                         uint32_t ElapsedTime)>;

class TOvcTimerPool : public platform::TComponent {
 public:
  explicit TOvcTimerPool(platform::TComponent* owner);
  ~TOvcTimerPool() override;

  // A recurring trigger; answers its handle. ENoTimersAvailable when no window timer.
  int32_t Add(TTriggerEvent onTrigger, uint16_t interval);
  // A trigger that fires once and then removes itself.
  int32_t AddOneTime(TTriggerEvent onTrigger, uint16_t interval);
  void Remove(int32_t handle);
  // The work of one WM_TIMER.
  virtual void DoTimer();

  uint16_t Period() const { return period_; }
  uint16_t ActiveCount() const { return activeCount_; }
  int Count() const { return static_cast<int>(triggers_.size()); }
  // True while the window timer runs (tests).
  bool TimerRunning() const { return timerRunning_; }
  platform::HWND Handle() const { return wnd_; }
  std::string Version() const { return kOvcVersion; }

  TTriggerEvent OnAllTriggers;

 private:
  struct Trigger {
    bool Active = true;
    int32_t Handle = 0;
    uint32_t StartTicks = 0;
    uint16_t Interval = 0;
    uint32_t LastTicks = 0;
    TTriggerEvent OnTrigger;
    bool Recurring = true;
    uint64_t Serial = 0;  // never reused, unlike handles
  };
  int32_t AddTrigger(TTriggerEvent onTrigger, uint16_t interval, bool recurring);
  Trigger* FindSerial(uint64_t serial);
  void Recount();
  void RecomputePeriod();
  void ResetWindowTimer();

  std::vector<Trigger> triggers_;
  platform::HWND wnd_ = 0;
  uint16_t period_ = 0;
  uint16_t activeCount_ = 0;
  uint64_t nextSerial_ = 0;
  bool timerRunning_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

using TDelayNotifyEvent = std::function<void(platform::TObject* Sender, uint16_t NotifyCode)>;
using TValidationErrorEvent =
    std::function<void(platform::TObject* Sender, uint16_t ErrorCode, const std::string& ErrorMsg)>;
using TIsSpecialControlEvent =
    std::function<void(platform::TObject* Sender, platform::TWinControl* Control, bool& Special)>;
using TPostEditEvent = std::function<void(platform::TObject* Sender, platform::TWinControl* GainingControl)>;
using TPreEditEvent = std::function<void(platform::TObject* Sender, platform::TWinControl* LosingControl)>;

class TOvcController : public platform::TComponent {
 public:
  explicit TOvcController(platform::TComponent* owner);
  ~TOvcController() override;

  platform::TWinControl* BtnCancel() const { return btnCancel_; }
  platform::TWinControl* BtnHelp() const { return btnHelp_; }
  platform::TWinControl* BtnRestore() const { return btnRestore_; }
  void SetBtnCancel(platform::TWinControl* c) { SetSpecial(btnCancel_, c); }
  void SetBtnHelp(platform::TWinControl* c) { SetSpecial(btnHelp_, c); }
  void SetBtnRestore(platform::TWinControl* c) { SetSpecial(btnRestore_, c); }

  TOvcCommandProcessor& EntryCommands() { return entryCommands_; }
  TOvcTimerPool& TimerPool() { return *timerPool_; }

  int32_t Epoch() const { return epoch_; }
  // Values outside 1600..3999 are ignored.
  void SetEpoch(int32_t value);

  bool ErrorPending = false;
  std::string ErrorText;
  bool InsertMode = true;
  std::string Version() const { return kOvcVersion; }

  TDelayNotifyEvent OnDelayNotify;
  TValidationErrorEvent OnError;
  TIsSpecialControlEvent OnIsSpecialControl;
  TPostEditEvent OnPostEdit;
  TPreEditEvent OnPreEdit;
  TTriggerEvent OnTimerTrigger;

  // OnError, else a message box with the text.
  void DoError(platform::TObject* Sender, uint16_t ErrorCode, const std::string& ErrorMsg);
  // Post the pre-/post-edit notice to the hidden window (handles of both controls).
  void PostPreEdit(platform::TWinControl* Sender, platform::TWinControl* LosingControl);
  void PostPostEdit(platform::TWinControl* Sender, platform::TWinControl* GainingControl);
  // Posts the field-error report: the field is shown and focused when the loop gets to it.
  void PostReportError(platform::TWinControl* Field);
  void PostDelayNotify(platform::TWinControl* Sender, uint16_t NotifyCode);
  bool IsSpecialControl(platform::HWND wnd);
  // The hidden window, created on first request.
  platform::HWND Handle();

  // The windowed control that has this window, or null (also when the window is gone).
  platform::TWinControl* ControlOfHandle(platform::HWND wnd) const;

  void Notification(platform::TComponent* component, platform::TOperation operation) override;
  // Layout properties: BtnCancel, BtnHelp, BtnRestore (by name, found when the layout is
  // loaded), Epoch, EntryCommands.TableList and the events.
  bool SetLayoutProperty(const std::string& name, const platform::TLayoutValue& value,
                         const platform::TEventTable& events) override;
  void Loaded() override;

 private:
  std::string btnNames_[3];
  void SetSpecial(platform::TWinControl*& slot, platform::TWinControl* c);
  void AttachToControlsWithout();
  platform::LRESULT WindowProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam);
  void ShowAndFocus(platform::TWinControl* field);

  platform::TWinControl* btnCancel_ = nullptr;
  platform::TWinControl* btnHelp_ = nullptr;
  platform::TWinControl* btnRestore_ = nullptr;
  TOvcCommandProcessor entryCommands_;
  int32_t epoch_ = 1900;
  platform::HWND wnd_ = 0;
  TOvcTimerPool* timerPool_;
};

// The first controller among the form's components, or null.
TOvcController* FindController(platform::TComponent* form);

// Base of the set's windowed controls.
class TOvcBase : public platform::TCustomControl {
 public:
  explicit TOvcBase(platform::TComponent* owner);

  TOvcController* Controller() const { return controller_; }
  void SetController(TOvcController* c);
  std::string Version() const { return kOvcVersion; }

  platform::TNotifyEvent AfterEnter;
  platform::TNotifyEvent AfterExit;

  platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
  void Notification(platform::TComponent* component, platform::TOperation operation) override;

 protected:
  // Finds the form's controller; ENoControllerAssigned when there is none.
  void CreateWnd() override;

 private:
  TOvcController* controller_ = nullptr;
};

}  // namespace controls
