// The monkey's steps (see monkey_driver.h).
#include "tests/app/monkey/monkey_driver.h"

#include <QApplication>
#include <QClipboard>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <typeinfo>

#include "platform/base/codepage.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/wintypes.h"
#include "platform/ui/messaging.h"
#include "platform/ui/modal_gate.h"
#include "tests/app/monkey/monkey_log.h"
#include "tests/app/monkey/monkey_watchdog.h"

namespace app::testing {

using namespace platform;
namespace pt = platform::testing;

namespace {

constexpr int kStepMs = 2;
// Nested loops (modal forms, dialogs waiting for an answer, progress loops) the monkey goes
// into before it only closes forms.
constexpr int kMaxDepth = 8;
// A form on top this many steps (a random number in the range) is closed.
constexpr int kMinOpenSteps = 12, kMaxOpenSteps = 90;
// Closing a form is tried for this long before the run reports it as stuck and hides it.
constexpr int64_t kStuckMs = 60'000;
// While winding down, the main window is asked to close every few steps, this many times.
constexpr int kMainCloseEvery = 5, kMainCloseTries = 40;
// The longest text the monkey pastes.
constexpr size_t kMaxPasteBytes = 100'000;

std::string ClassName(const TObject* o) {
  std::string n = typeid(*o).name();
  // Itanium names: "N8platform7TButtonE" -> "TButton" (last component is enough here).
  std::string last;
  size_t i = 0;
  while (i < n.size()) {
    if (std::isdigit(static_cast<unsigned char>(n[i]))) {
      size_t len = 0;
      while (i < n.size() && std::isdigit(static_cast<unsigned char>(n[i]))) len = len * 10 + size_t(n[i++] - '0');
      last = n.substr(i, len);
      i += len;
    } else {
      ++i;
    }
  }
  return last.empty() ? n : last;
}

std::string Describe(const TControl* c) { return ClassName(c) + " " + c->Name(); }

std::string PlainCaption(const std::string& caption) {
  std::string out;
  for (char ch : caption)
    if (ch != '&') out += char(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}

void Collect(TComponent* owner, TForm* form, std::vector<TControl*>& out) {
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    TComponent* child = owner->Components(i);
    if (dynamic_cast<TForm*>(child) != nullptr) continue;
    auto* control = dynamic_cast<TControl*>(child);
    if (control != nullptr && control->ParentForm() == form && control->Showing() && control->Enabled() &&
        control->Width() > 2 && control->Height() > 2)
      out.push_back(control);
    Collect(child, form, out);
  }
}

void CollectPopups(TComponent* owner, std::vector<TPopupMenu*>& out) {
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    TComponent* child = owner->Components(i);
    if (dynamic_cast<TForm*>(child) != nullptr) continue;
    if (auto* popup = dynamic_cast<TPopupMenu*>(child)) out.push_back(popup);
    CollectPopups(child, out);
  }
}

// How many owners stand between the form and a window of its own (0 for none).
int OwnerDepth(TForm* form) {
  int depth = 0;
  for (TForm* o = form->OwnerWindow(); o != nullptr && depth < 16; o = o->OwnerWindow()) ++depth;
  return depth;
}

// The forms a person can reach now: the shown ones no running modal form holds.
std::vector<TForm*> UsableForms() {
  std::vector<TForm*> usable;
  for (TForm* f : Screen().Forms())
    if (!HeldByModalForm(f->Widget())) usable.push_back(f);
  return usable;
}

// The usable forms a person would close, first choice first: modal ones, then the most
// deeply owned; never the main one.
std::vector<TForm*> ClosingOrder(const std::vector<TForm*>& usable) {
  TForm* main = Application().MainForm();
  std::vector<TForm*> order;
  for (TForm* f : usable)
    if (f != main) order.push_back(f);
  const auto rank = [](TForm* f) { return (f->Modal() ? 100 : 0) + OwnerDepth(f); };
  std::stable_sort(order.begin(), order.end(), [&](TForm* a, TForm* b) { return rank(a) > rank(b); });
  return order;
}

}  // namespace

MonkeyDriver::MonkeyDriver(std::mt19937& random, MonkeyLog& log, int64_t endMs)
    : random_(random), log_(log), endMs_(endMs) {}

bool MonkeyDriver::TimeUp() const { return MonkeyLog::NowMs() >= endMs_; }

bool MonkeyDriver::RunOver() const { return MonkeyLog::NowMs() >= runEndMs_; }

void MonkeyDriver::BeginRun(int64_t runEndMs) {
  runEndMs_ = runEndMs;
  mainCloseTries_ = 0;
}

void MonkeyDriver::Start() {
  if (started_) return;
  started_ = true;
  QTimer::singleShot(kStepMs, qApp, [this] { Step(); });
}

std::string MonkeyDriver::FormName(TForm* form) {
  return form->Name().empty() ? ClassName(form) : form->Name();
}

std::vector<std::string> MonkeyDriver::NeverReached() const {
  std::vector<std::string> out;
  for (const std::string& name : seen_)
    if (!actions_.count(name)) out.push_back(name);
  return out;
}

void MonkeyDriver::Step() {
  if (stopped_) return;
  // The next step first: this one may open a modal form, whose loop then runs it.
  QTimer::singleShot(kStepMs, qApp, [this] { Step(); });
  ++steps_;
  log_.Touch();
  // Steps run inside the loops that steps opened; past a depth no person would reach the
  // monkey only closes forms until the loops unwind (the stack stays bounded).
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  } depth(depth_);
  maxDepth_ = std::max(maxDepth_, depth_);
  Application().Guard([this] {
    for (TForm* f : Screen().AllForms()) seen_.insert(FormName(f));
    if (QWidget* popup = QApplication::activePopupWidget()) {
      log_.Add("close pop-up " + popup->objectName().toStdString());
      popup->close();
      return;
    }
    std::vector<TForm*> usable = UsableForms();
    if (usable.empty()) return;
    if (TimeUp() || RunOver()) {
      WindDown(usable);
      return;
    }
    if (depth_ > kMaxDepth) {
      CloseNext(usable);
      return;
    }
    if (CloseLongOpenForms(usable)) return;
    Drive(Pick(usable));
  });
}

bool MonkeyDriver::CloseLongOpenForms(const std::vector<TForm*>& usable) {
  TForm* main = Application().MainForm();
  std::set<std::string> open;
  bool overdue = false;
  for (TForm* f : usable) {
    if (f == main) continue;
    const std::string name = FormName(f);
    open.insert(name);
    if (!openLimit_.count(name)) openLimit_[name] = kMinOpenSteps + int(random_() % (kMaxOpenSteps - kMinOpenSteps));
    if (++openSteps_[name] > openLimit_[name]) overdue = true;
  }
  // Forms no longer up start afresh next time.
  for (auto it = openSteps_.begin(); it != openSteps_.end();) {
    if (open.count(it->first)) {
      ++it;
    } else {
      closeTries_.erase(it->first);
      openLimit_.erase(it->first);
      it = openSteps_.erase(it);
    }
  }
  if (!overdue) return false;
  CloseNext(usable);
  return true;
}

void MonkeyDriver::CloseForm(TForm* form) {
  const std::string name = FormName(form);
  const int tries = ++closeTries_[name];
  if (tries == 1) closeSinceMs_[name] = MonkeyLog::NowMs();
  // A form busy with long work (a whole cookbook printed) closes when the work is done;
  // one that still will not close after kStuckMs of trying is hidden and reported.
  if (MonkeyLog::NowMs() - closeSinceMs_[name] > kStuckMs) {
    log_.Add("STUCK form " + name + " would not close; hidden");
    std::fprintf(stderr, "monkey: form %s would not close after %d tries (seed %u)\n", name.c_str(), tries - 1,
                 log_.Seed());
    ++stuck_[name];
    closeTries_.erase(name);
    for (TForm* f : Screen().Forms())
      std::fprintf(stderr, "  shown: %s modal %d owner %s active %d\n", FormName(f).c_str(), int(f->Modal()),
                   f->OwnerWindow() ? FormName(f->OwnerWindow()).c_str() : "-", int(f == Screen().ActiveForm()));
    DumpStacks();
    // The wait for the stack dump is the monkey's own, not the program's: the hang
    // watchdog's patience starts again after it.
    log_.Touch();
    if (form->Modal()) form->ModalResult = mrCancel;
    form->Hide();
    return;
  }
  switch (tries % 3) {
    case 0: {
      FocusSomething(form);
      log_.Add("close " + name + " by Escape");
      pt::PressKey(VK_ESCAPE);
      return;
    }
    case 1: {
      std::vector<TControl*> controls = UsableControls(form);
      for (TControl* c : controls) {
        auto* button = dynamic_cast<TButton*>(c);
        if (button == nullptr) continue;
        const std::string caption = PlainCaption(button->Caption());
        if (caption == "CANCEL" || caption == "CLOSE" || caption == "DONE" || caption == "OK" || caption == "EXIT") {
          log_.Add("close " + name + " by " + caption);
          pt::Click(button);
          return;
        }
      }
      [[fallthrough]];
    }
    default:
      log_.Add("close " + name + " by Close");
      form->Close();
      return;
  }
}

// A form may not close while another runs a loop of its own inside it (a spelling dialog
// waiting inside the editor's modal loop): after a few tries the next form is tried.
bool MonkeyDriver::CloseNext(const std::vector<TForm*>& usable) {
  const std::vector<TForm*> order = ClosingOrder(usable);
  if (order.empty()) return false;
  constexpr int kTriesEach = 3;
  CloseForm(order[size_t(closeRound_++ / kTriesEach) % order.size()]);
  return true;
}

void MonkeyDriver::WindDown(const std::vector<TForm*>& usable) {
  if (CloseNext(usable)) return;
  TForm* main = Application().MainForm();
  if (main == nullptr || ++mainCloseTries_ % kMainCloseEvery != 1) return;
  if (mainCloseTries_ > kMainCloseEvery * kMainCloseTries) {
    std::fprintf(stderr, "monkey: the main window would not close (seed %u)\n", log_.Seed());
    ++stuck_[FormName(main)];
    Application().Terminate();
    return;
  }
  log_.Add("close the main window");
  main->Close();
}

void MonkeyDriver::Drive(TForm* form) {
  ++actions_[FormName(form)];
  const int r = int(random_() % 100);
  bool done = false;
  if (r < 20) done = MenuCommand(form);
  else if (r < 27) done = PopupCommand(form);
  else if (r < 57) done = ClickControl(form);
  else if (r < 79) done = PressRandomKey(form);
  else if (r < 90) done = TypeIntoControl(form);
  else if (r < 94) done = PasteIntoControl(form);
  else done = ScrollOrResize(form);
  if (!done) ClickControl(form);
}

bool MonkeyDriver::RunMenuWalk(TMenuItem* root, const std::string& where) {
  TMenuItem* item = root;
  std::string path;
  while (item->Count() > 0) {
    std::vector<TMenuItem*> choices;
    for (int i = 0; i < item->Count(); ++i) {
      TMenuItem* child = item->Items(i);
      if (child->Visible() && child->Caption() != "-") choices.push_back(child);
    }
    if (choices.empty()) return false;
    TMenuItem* next = Pick(choices);
    if (next->Count() > 0) {
      if (!next->Enabled()) return false;
      next->Click();  // opening the sub-menu brings its items up to date
      path += PlainCaption(next->Caption()) + " > ";
    }
    item = next;
  }
  if (!item->Enabled()) return false;
  log_.Add(where + " menu " + path + PlainCaption(item->Caption()));
  item->Click();
  return true;
}

bool MonkeyDriver::MenuCommand(TForm* form) {
  if (form->Menu() == nullptr) return false;
  return RunMenuWalk(form->Menu()->Items(), FormName(form));
}

bool MonkeyDriver::PopupCommand(TForm* form) {
  std::vector<TPopupMenu*> popups;
  CollectPopups(form, popups);
  if (popups.empty()) return false;
  TPopupMenu* popup = Pick(popups);
  if (popup->OnPopup) popup->OnPopup(popup);
  return RunMenuWalk(popup->Items(), FormName(form) + " pop-up " + popup->Name());
}

std::vector<TControl*> MonkeyDriver::UsableControls(TForm* form) const {
  std::vector<TControl*> out;
  Collect(form, form, out);
  return out;
}

bool MonkeyDriver::ClickControl(TForm* form) {
  std::vector<TControl*> controls = UsableControls(form);
  if (controls.empty()) return false;
  TControl* c = Pick(controls);
  const int x = int(random_() % unsigned(c->Width())), y = int(random_() % unsigned(c->Height()));
  const int how = int(random_() % 100);
  const std::string where = FormName(form) + " " + Describe(c) + " at " + std::to_string(x) + "," + std::to_string(y);
  if (how < 70) {
    log_.Add("click " + where);
    pt::Click(c, x, y);
  } else if (how < 80) {
    log_.Add("right click " + where);
    pt::Click(c, x, y, TMouseButton::mbRight);
  } else if (how < 92) {
    log_.Add("double click " + where);
    pt::DoubleClick(c, x, y);
  } else {
    const int x2 = int(random_() % unsigned(c->Width())), y2 = int(random_() % unsigned(c->Height()));
    log_.Add("drag " + where + " to " + std::to_string(x2) + "," + std::to_string(y2));
    pt::MouseDown(c, x, y);
    pt::MouseMove(c, (x + x2) / 2, (y + y2) / 2);
    pt::MouseMove(c, x2, y2);
    pt::MouseUp(c, x2, y2);
  }
  return true;
}

std::vector<TWinControl*> MonkeyDriver::FocusableControls(TForm* form) const {
  std::vector<TWinControl*> focusable;
  for (TControl* c : UsableControls(form))
    if (auto* w = dynamic_cast<TWinControl*>(c); w != nullptr && w->CanFocus()) focusable.push_back(w);
  return focusable;
}

void MonkeyDriver::FocusSomething(TForm* form) {
  form->Widget()->activateWindow();
  std::vector<TWinControl*> focusable = FocusableControls(form);
  if (!focusable.empty()) Pick(focusable)->SetFocus();
}

bool MonkeyDriver::PressRandomKey(TForm* form) {
  static const int kSpecial[] = {VK_TAB,  VK_RETURN, VK_ESCAPE, VK_SPACE, VK_BACK, VK_DELETE, VK_INSERT,
                                 VK_LEFT, VK_RIGHT,  VK_UP,     VK_DOWN,  VK_PRIOR, VK_NEXT,  VK_HOME, VK_END};
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr || focus->window() != form->Widget()->window() || Chance(15)) FocusSomething(form);
  int vk = 0;
  const int kind = int(random_() % 100);
  if (kind < 35) vk = 'A' + int(random_() % 26);
  else if (kind < 45) vk = '0' + int(random_() % 10);
  else if (kind < 90) vk = kSpecial[random_() % std::size(kSpecial)];
  else vk = VK_F1 + int(random_() % 12);
  TShiftState shift = 0;
  const int mods = int(random_() % 100);
  if (mods < 12) shift = ssShift;
  else if (mods < 27) shift = ssCtrl;
  else if (mods < 30) shift = ssCtrl | ssShift;
  else if (mods < 35) shift = ssAlt;
  log_.Add("key " + FormName(form) + " vk " + std::to_string(vk) + " shift " + std::to_string(shift));
  pt::PressKey(vk, shift);
  return true;
}

bool MonkeyDriver::TypeIntoControl(TForm* form) {
  std::vector<TWinControl*> focusable = FocusableControls(form);
  if (focusable.empty()) return false;
  TWinControl* target = Pick(focusable);
  static const char* const kTexts[] = {"1/2", "-3", "99999999999", "0", "2 1/4", "cup", "Apple", "a&b", "%", "\xBD",
                                       "Soup", "12.5", ",", "..", "x"};
  std::string text;
  if (Chance(50)) {
    text = kTexts[random_() % std::size(kTexts)];
  } else {
    static const std::string kChars = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJ0123456789/.-,'\"&%*\xE9";
    const size_t length = 1 + random_() % 24;
    for (size_t i = 0; i < length; ++i) text += kChars[random_() % kChars.size()];
  }
  form->Widget()->activateWindow();
  target->SetFocus();
  log_.Add("type " + FormName(form) + " " + Describe(target) + " '" + text + "'");
  pt::TypeText(text);
  return true;
}

// Lengths spread evenly over their orders of magnitude: most pastes are short, some fill a
// memo past its limit. Lines end in CR LF or LF; every 1252 character may appear.
std::string MonkeyDriver::RandomPasteText() {
  const int digits = 1 + int(random_() % 5);
  size_t length = 1;
  for (int i = 0; i < digits; ++i) length *= 10;
  length = std::min(kMaxPasteBytes, 1 + random_() % length);
  std::string text;
  text.reserve(length);
  while (text.size() < length) {
    const int kind = int(random_() % 100);
    if (kind < 3) text += Chance(50) ? "\r\n" : "\n";
    else if (kind < 13) text += char(0x80 + random_() % 0x80);
    else if (kind < 28) text += ' ';
    else text += char(0x21 + random_() % 0x5E);
  }
  text.resize(length);
  return text;
}

bool MonkeyDriver::PasteIntoControl(TForm* form) {
  std::vector<TWinControl*> focusable = FocusableControls(form);
  if (focusable.empty()) return false;
  TWinControl* target = Pick(focusable);
  const std::string text = RandomPasteText();
  QApplication::clipboard()->setText(QString::fromStdString(Cp1252ToUtf8(text)));
  form->Widget()->activateWindow();
  target->SetFocus();
  const bool shiftInsert = Chance(30);
  log_.Add("paste " + FormName(form) + " " + Describe(target) + " " + std::to_string(text.size()) + " bytes by " +
           (shiftInsert ? "Shift+Insert" : "Ctrl+V"));
  if (shiftInsert) pt::PressKey(VK_INSERT, ssShift);
  else pt::PressKey('V', ssCtrl);
  return true;
}

bool MonkeyDriver::ScrollOrResize(TForm* form) {
  if (Chance(50) && form->FormBorderStyle == TBorderStyle::bsSizeable) {
    const int w = 20 + int(random_() % 1200), h = 20 + int(random_() % 900);
    log_.Add("resize " + FormName(form) + " to " + std::to_string(w) + "x" + std::to_string(h));
    form->SetBounds(form->Left(), form->Top(), w, h);
    return true;
  }
  std::vector<TControl*> controls = UsableControls(form);
  std::vector<TCustomControl*> custom;
  for (TControl* c : controls)
    if (auto* cc = dynamic_cast<TCustomControl*>(c)) custom.push_back(cc);
  if (custom.empty()) return false;
  TCustomControl* target = Pick(custom);
  static const int kActions[] = {SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_TOP, SB_BOTTOM, SB_THUMBTRACK};
  const int bar = Chance(50) ? SB_HORZ : SB_VERT;
  const int action = kActions[random_() % std::size(kActions)];
  const int thumb = int(random_() % 2000);
  log_.Add("scroll " + FormName(form) + " " + Describe(target) + " bar " + std::to_string(bar) + " action " +
           std::to_string(action));
  pt::ScrollBarAction(target, bar, action, thumb);
  return true;
}

}  // namespace app::testing
