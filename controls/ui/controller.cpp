// The controller, its timer pool and the base control (see controller.h).
#include "controls/ui/controller.h"

#include <cstdint>

#include <algorithm>

#include "controls/ovc_exceptions.h"
#include "platform/base/dialogs.h"
#include "platform/ui/forms.h"

namespace controls {

using namespace platform;

namespace {
// Id of the one window timer the pool runs; every SetTimer and KillTimer call uses it.
constexpr UINT kTimerId = 1;
// Shortest period the window timer is ever set to: RecomputePeriod raises anything lower to this.
constexpr uint16_t kMinPeriod = 55;
constexpr uint32_t kEarlyFiring = 27;  // a trigger may fire this much before its interval

// Gives 0 for a null control or one whose window is not made yet, so posting a notice never
// creates a window just to name it.
HWND HandleOf(TWinControl* c) { return c != nullptr && c->HandleAllocated() ? c->Handle() : 0; }
}  // namespace

// --------------------------------------------------------------- TOvcTimerPool

TOvcTimerPool::TOvcTimerPool(TComponent* owner) : TComponent(owner) {
  // The hidden window runs DoTimer for each WM_TIMER and hands every other message to the default
  // procedure.
  wnd_ = AllocateHWnd([this](UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_TIMER) {
      DoTimer();
      return 0;
    }
    return DefWindowProc(wnd_, msg, w, l);
  });
}

TOvcTimerPool::~TOvcTimerPool() {
  *alive_ = false;
  period_ = 0;
  KillTimer(wnd_, kTimerId);
  triggers_.clear();
  DeallocateHWnd(wnd_);
}

int32_t TOvcTimerPool::Add(TTriggerEvent onTrigger, uint16_t interval) {
  return AddTrigger(std::move(onTrigger), interval, true);
}

int32_t TOvcTimerPool::AddOneTime(TTriggerEvent onTrigger, uint16_t interval) {
  return AddTrigger(std::move(onTrigger), interval, false);
}

// The handle is one more than the largest in use: with handles 0, 1 and 2, removing 2 makes the
// next add get 2 again, while removing only 1 gives 3. The serial always grows and is never
// reused.
int32_t TOvcTimerPool::AddTrigger(TTriggerEvent onTrigger, uint16_t interval, bool recurring) {
  Trigger t;
  for (const Trigger& other : triggers_) t.Handle = std::max(t.Handle, other.Handle + 1);
  t.StartTicks = t.LastTicks = GetTickCount();
  t.Interval = interval;
  t.OnTrigger = std::move(onTrigger);
  t.Recurring = recurring;
  t.Serial = ++nextSerial_;
  int32_t handle = t.Handle;
  triggers_.push_back(std::move(t));
  Recount();
  RecomputePeriod();
  // A stable sort by interval, so DoTimer visits shorter intervals first and equal intervals keep
  // their order of adding.
  std::stable_sort(triggers_.begin(), triggers_.end(),
                   [](const Trigger& a, const Trigger& b) { return a.Interval < b.Interval; });
  ResetWindowTimer();
  return handle;
}

// An unknown handle is ignored; otherwise the count, period and window timer are brought up to
// date.
void TOvcTimerPool::Remove(int32_t handle) {
  auto it = std::find_if(triggers_.begin(), triggers_.end(), [&](const Trigger& t) { return t.Handle == handle; });
  if (it == triggers_.end()) return;
  triggers_.erase(it);
  Recount();
  RecomputePeriod();
  ResetWindowTimer();
}

// The pointer holds only until triggers_ next changes, since adding or removing triggers may move
// the elements.
TOvcTimerPool::Trigger* TOvcTimerPool::FindSerial(uint64_t serial) {
  for (Trigger& t : triggers_) {
    if (t.Serial == serial) return &t;
  }
  return nullptr;
}

void TOvcTimerPool::Recount() {
  activeCount_ = static_cast<uint16_t>(std::count_if(triggers_.begin(), triggers_.end(),
                                                      [](const Trigger& t) { return t.Active; }));
}

// Starts from the sentinel 65535 and takes, over active triggers, the smallest of each interval
// and the time it still has to wait (never below 0). Then it lowers the period until it divides
// every trigger's interval. Example: intervals 200 and 300 just added give 200; 300 % 200 = 100
// gives 100, which divides both.
void TOvcTimerPool::RecomputePeriod() {
  uint32_t now = GetTickCount();
  int64_t period = 65535;
  for (const Trigger& t : triggers_) {
    if (!t.Active) continue;
    int64_t left = static_cast<int64_t>(t.Interval) - static_cast<int64_t>(now - t.LastTicks);
    period = std::min({period, static_cast<int64_t>(t.Interval), std::max<int64_t>(left, 0)});
  }
  if (period < kMinPeriod) period = kMinPeriod;
  // Still the sentinel: no active trigger asked for less, and period_ 0 keeps the window timer
  // off.
  if (period == 65535) {
    period_ = 0;
    return;
  }
  bool again = true;
  while (again && period > kMinPeriod) {
    again = false;
    for (const Trigger& t : triggers_) {
      int64_t rest = t.Interval % period;
      if (rest != 0) {
        period -= rest;
        again = true;
        break;
      }
    }
  }
  period_ = static_cast<uint16_t>(std::max<int64_t>(period, kMinPeriod));
}

// Always kills and restarts the timer, so each add or remove restarts its phase. No timer runs
// while period_ is 0 or no trigger is active.
void TOvcTimerPool::ResetWindowTimer() {
  KillTimer(wnd_, kTimerId);
  timerRunning_ = false;
  if (period_ != 0 && activeCount_ > 0) {
    if (SetTimer(wnd_, kTimerId, period_) == 0) throw ENoTimersAvailable();
    timerRunning_ = true;
  }
}

void TOvcTimerPool::DoTimer() {
  uint32_t now = GetTickCount();
  // A local copy keeps the flag alive even when a handler destroys the pool.
  std::shared_ptr<bool> alive = alive_;
  // Handlers may add and remove triggers: walk a snapshot of the triggers and look each
  // up again. Handles are reused, so a trigger added meanwhile could take a removed one's
  // handle; serials are not, and such a trigger waits for the next tick.
  std::vector<uint64_t> serials;
  for (const Trigger& t : triggers_) serials.push_back(t.Serial);
  for (uint64_t serial : serials) {
    Trigger* t = FindSerial(serial);
    if (t == nullptr || !t->Active) continue;
    int32_t handle = t->Handle;
    uint32_t elapsed = now - t->LastTicks;  // unsigned: right across the wrap of the tick count
    // Example: an interval of 100 fires once 73 ms have passed, so a window tick that comes
    // slightly early still counts.
    if (static_cast<int64_t>(elapsed) < static_cast<int64_t>(t->Interval) - kEarlyFiring) continue;
    // Set to now rather than advanced by the interval, so a late firing is not made up later.
    t->LastTicks = now;
    Trigger fired = *t;  // a one-time trigger is gone before its handler runs
    // Remove recomputes the period and resets the window timer; the copy still holds the handler.
    if (!fired.Recurring) Remove(handle);
    // Time since the trigger was added, not since it last fired.
    uint32_t sinceStart = now - fired.StartTicks;
    if (fired.OnTrigger) fired.OnTrigger(this, handle, fired.Interval, sinceStart);
    // The handler may have destroyed the pool; stop before touching any member.
    if (!*alive) return;
    if (OnAllTriggers) OnAllTriggers(this, handle, fired.Interval, sinceStart);
    if (!*alive) return;
  }
}

// -------------------------------------------------------------- TOvcController

TOvcController::TOvcController(TComponent* owner) : TComponent(owner), timerPool_(new TOvcTimerPool(this)) {
  // The pool's catch-all event is handed on as OnTimerTrigger, with the controller as sender
  // instead of the pool.
  timerPool_->OnAllTriggers = [this](TObject*, int32_t handle, uint32_t interval, uint32_t elapsed) {
    if (OnTimerTrigger) OnTimerTrigger(this, handle, interval, elapsed);
  };
  AttachToControlsWithout();
}

// The owner announces a new component while its base part is being built, before it is a
// controller; the controls that have none take this one now.
void TOvcController::AttachToControlsWithout() {
  // A controller without an owner has no sibling controls to attach.
  if (Owner() == nullptr) return;
  for (int i = 0; i < Owner()->ComponentCount(); ++i) {
    auto* control = dynamic_cast<TOvcBase*>(Owner()->Components(i));
    // Controls that already have a controller keep it.
    if (control != nullptr && control->Controller() == nullptr) control->SetController(this);
  }
}

TOvcController::~TOvcController() {
  // The hidden window exists only if Handle was ever called.
  if (wnd_ != 0) DeallocateHWnd(wnd_);
  wnd_ = 0;
}

void TOvcController::SetEpoch(int32_t value) {
  if (value >= 1600 && value <= 3999) epoch_ = value;
}

void TOvcController::SetSpecial(TWinControl*& slot, TWinControl* c) {
  slot = c;
  // Asks to be notified of the control's removal, so Notification clears the slot before the
  // pointer dangles.
  if (c != nullptr) c->FreeNotification(this);
}

void TOvcController::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  // Every slot holding the removed component is cleared, since one control may fill more than one
  // slot.
  for (TWinControl** slot : {&btnCancel_, &btnHelp_, &btnRestore_}) {
    if (*slot == component) *slot = nullptr;
  }
}

// Made lazily, so the first Post call creates the hidden window.
HWND TOvcController::Handle() {
  if (wnd_ == 0) wnd_ = AllocateHWnd([this](UINT msg, WPARAM w, LPARAM l) { return WindowProc(msg, w, l); });
  return wnd_;
}

// An assigned OnError replaces the message box entirely; the box shows only the text and drops the
// error code.
void TOvcController::DoError(TObject* Sender, uint16_t ErrorCode, const std::string& ErrorMsg) {
  if (OnError) {
    OnError(Sender, ErrorCode, ErrorMsg);
    return;
  }
  Dialogs().MessageBox(ErrorMsg, "", MessageKind::Error, MessageButtons::OK);
}

void TOvcController::PostPreEdit(TWinControl* Sender, TWinControl* LosingControl) {
  // wParam carries the other control and lParam the sender; WindowProc reads them back in that
  // order.
  PostMessage(Handle(), OM_PREEDIT, HandleOf(LosingControl), static_cast<LPARAM>(HandleOf(Sender)));
}

void TOvcController::PostPostEdit(TWinControl* Sender, TWinControl* GainingControl) {
  PostMessage(Handle(), OM_POSTEDIT, HandleOf(GainingControl), static_cast<LPARAM>(HandleOf(Sender)));
}

void TOvcController::PostReportError(TWinControl* Field) {
  // Only the field is carried; wParam is unused.
  PostMessage(Handle(), OM_REPORTERROR, 0, static_cast<LPARAM>(HandleOf(Field)));
}

void TOvcController::PostDelayNotify(TWinControl* Sender, uint16_t NotifyCode) {
  // The code travels in wParam and is read back with LOWORD.
  PostMessage(Handle(), OM_DELAYNOTIFY, NotifyCode, static_cast<LPARAM>(HandleOf(Sender)));
}

// The three buttons are matched first, and only for a nonzero window. Otherwise OnIsSpecialControl
// decides, starting from false and given the control or null.
bool TOvcController::IsSpecialControl(HWND wnd) {
  for (TWinControl* b : {btnCancel_, btnHelp_, btnRestore_}) {
    if (wnd != 0 && b != nullptr && HandleOf(b) == wnd) return true;
  }
  bool special = false;
  if (OnIsSpecialControl) OnIsSpecialControl(this, ControlOfHandle(wnd), special);
  return special;
}

TWinControl* TOvcController::ControlOfHandle(HWND wnd) const { return FindControl(wnd); }

void TOvcController::ShowAndFocus(TWinControl* field) {
  // A hidden field is shown first; focus is set only when CanFocus allows it.
  if (!field->Visible()) field->Show();
  if (field->CanFocus()) field->SetFocus();
}

LRESULT TOvcController::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // lParam names a control by its window; a control that died meanwhile drops the message.
  TWinControl* field = ControlOfHandle(static_cast<HWND>(lParam));
  switch (msg) {
    case OM_REPORTERROR:
      if (field != nullptr) ShowAndFocus(field);
      return 0;
    case OM_PREEDIT:
      // The sender must still exist, but the losing control is passed as null if its window is
      // gone.
      if (field != nullptr && OnPreEdit) OnPreEdit(field, ControlOfHandle(static_cast<HWND>(wParam)));
      return 0;
    case OM_POSTEDIT:
      if (field != nullptr && OnPostEdit) OnPostEdit(field, ControlOfHandle(static_cast<HWND>(wParam)));
      return 0;
    case OM_DELAYNOTIFY:
      if (field != nullptr && OnDelayNotify) OnDelayNotify(field, LOWORD(wParam));
      return 0;
    default:
      return DefWindowProc(wnd_, msg, wParam, lParam);
  }
}

namespace {
// "('Default' True (1037 0 38 256) 'Grid' False ())": name, active flag, integer pairs.
std::vector<TStoredCommandTable> TableListOf(const TLayoutValue& v) {
  // The list must be flat triples of name, active flag and a list of integer pairs.
  if (v.kind != TLayoutValue::Kind::List || v.list.size() % 3 != 0)
    throw EFormLayoutError("EntryCommands.TableList: (name active (pairs)) triples expected");
  std::vector<TStoredCommandTable> tables;
  for (size_t i = 0; i < v.list.size(); i += 3) {
    TStoredCommandTable t;
    t.Name = LayoutString(v.list[i]);
    t.Active = LayoutBool(v.list[i + 1]);
    const TLayoutValue& pairs = v.list[i + 2];
    if (pairs.kind != TLayoutValue::Kind::List || pairs.list.size() % 2 != 0)
      throw EFormLayoutError("EntryCommands.TableList: pairs of integers expected");
    for (size_t j = 0; j < pairs.list.size(); j += 2) {
      // A two-key sequence whose second shift byte has its top bit set passes 2^31:
      // layouts hold it as a negative or as an unsigned number, both meaning the same bits.
      const TLayoutValue& keyValue = pairs.list[j];
      // Example: Ctrl+Q then S with flags 128 is 81 + 4·256 + 83·65536 + 128·16777216 =
      // 2152924241. It may be stored as that number or as −2142043055; both cast to the same bits.
      if (keyValue.kind != TLayoutValue::Kind::Integer || keyValue.integer < INT32_MIN || keyValue.integer > UINT32_MAX)
        throw EFormLayoutError("EntryCommands.TableList: key sequence out of range");
      const uint32_t keys = static_cast<uint32_t>(keyValue.integer);
      const int cmd = LayoutInt(pairs.list[j + 1]);
      if (cmd < 0 || cmd > 65535) throw EFormLayoutError("EntryCommands.TableList: command out of range");
      t.Pairs.emplace_back(keys, static_cast<uint16_t>(cmd));
    }
    tables.push_back(std::move(t));
  }
  return tables;
}
}  // namespace

bool TOvcController::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  // Button names are only remembered here; Loaded resolves them, because the named control may be
  // read later in the layout.
  if (name == "BtnCancel") btnNames_[0] = LayoutIdent(v);
  else if (name == "BtnHelp") btnNames_[1] = LayoutIdent(v);
  else if (name == "BtnRestore") btnNames_[2] = LayoutIdent(v);
  else if (name == "Epoch") SetEpoch(LayoutInt(v));
  else if (name == "EntryCommands.TableList") entryCommands_.LoadTables(TableListOf(v));
  else if (name == "OnDelayNotify") OnDelayNotify = events.Get<TDelayNotifyEvent>(LayoutIdent(v));
  else if (name == "OnError") OnError = events.Get<TValidationErrorEvent>(LayoutIdent(v));
  else if (name == "OnIsSpecialControl") OnIsSpecialControl = events.Get<TIsSpecialControlEvent>(LayoutIdent(v));
  else if (name == "OnPostEdit") OnPostEdit = events.Get<TPostEditEvent>(LayoutIdent(v));
  else if (name == "OnPreEdit") OnPreEdit = events.Get<TPreEditEvent>(LayoutIdent(v));
  else if (name == "OnTimerTrigger") OnTimerTrigger = events.Get<TTriggerEvent>(LayoutIdent(v));
  else return TComponent::SetLayoutProperty(name, v, events);
  // True tells the layout reader the name was handled; unknown names go to the base class.
  return true;
}

void TOvcController::Loaded() {
  TComponent::Loaded();
  TWinControl** slots[] = {&btnCancel_, &btnHelp_, &btnRestore_};
  for (int i = 0; i < 3; ++i) {
    // Empty names are skipped, but a name with no matching windowed control fails the whole load.
    if (btnNames_[i].empty() || Owner() == nullptr) continue;
    auto* c = dynamic_cast<TWinControl*>(Owner()->FindComponent(btnNames_[i]));
    if (c == nullptr) throw EFormLayoutError("no control named " + btnNames_[i]);
    SetSpecial(*slots[i], c);
  }
}

TOvcController* FindController(TComponent* form) {
  if (form == nullptr) return nullptr;
  for (int i = 0; i < form->ComponentCount(); ++i) {
    // Only the first controller in component order is found; any others are ignored.
    if (auto* c = dynamic_cast<TOvcController*>(form->Components(i))) return c;
  }
  return nullptr;
}

// -------------------------------------------------------------------- TOvcBase

TOvcBase::TOvcBase(TComponent* owner) : TCustomControl(owner) {}

void TOvcBase::SetController(TOvcController* c) {
  controller_ = c;
  // Asks to be notified when the controller is destroyed, so Notification can clear controller_.
  if (c != nullptr) c->FreeNotification(this);
}

void TOvcBase::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation == TOperation::opRemove && component == controller_) controller_ = nullptr;
  // A control still without a controller takes the first controller announced to it.
  if (operation == TOperation::opInsert && controller_ == nullptr) {
    if (auto* c = dynamic_cast<TOvcController*>(component)) SetController(c);
  }
}

void TOvcBase::CreateWnd() {
  TForm* form = ParentForm();
  // The form is searched only once it has finished loading. During loading a controller must
  // already be set, or the throw below follows.
  if (controller_ == nullptr && form != nullptr && !form->Loading()) SetController(FindController(form));
  if (controller_ == nullptr) throw ENoControllerAssigned();
  TCustomControl::CreateWnd();
}

LRESULT TOvcBase::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETFOCUS: {
      // The base handles the focus change first; the posted message makes AfterEnter run later
      // from the control's own queue, once that handling has returned.
      LRESULT r = TCustomControl::WndProc(msg, wParam, lParam);
      PostMessage(Handle(), OM_AFTERENTER, 0, 0);
      return r;
    }
    case WM_KILLFOCUS: {
      LRESULT r = TCustomControl::WndProc(msg, wParam, lParam);
      PostMessage(Handle(), OM_AFTEREXIT, 0, 0);
      return r;
    }
    case OM_AFTERENTER:
      if (AfterEnter) AfterEnter(this);
      return 0;
    case OM_AFTEREXIT:
      if (AfterExit) AfterExit(this);
      return 0;
    default:
      return TCustomControl::WndProc(msg, wParam, lParam);
  }
}

}  // namespace controls
