// Alt+letter accelerators of a form (see accelerators.h).
#include "platform/ui/accelerators.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "platform/ui/forms.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"

namespace platform {

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// On screen (its page and window shown) and enabled with all its parents.
bool Reachable(const TControl& c) {
  if (c.Widget() == nullptr || !c.Widget()->isVisible()) return false;
  for (const TControl* p = &c; p != nullptr; p = p->Parent())
    if (!p->Enabled()) return false;
  return true;
}

// The menu bar's top-level item whose caption marks `letter`, or null (also without a bar).
TMenuItem* MenuBarItem(TForm& form, char letter) {
  TMainMenu* menu = form.Menu();
  if (menu == nullptr || form.Widget() == nullptr) return nullptr;
  auto* bar = form.Widget()->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
  if (bar == nullptr || bar->isHidden()) return nullptr;
  TMenuItem* root = menu->Items();
  for (int i = 0; i < root->Count(); ++i) {
    TMenuItem* item = root->Items(i);
    if (item->Visible() && AcceleratorOf(item->Caption()) == letter) return item;
  }
  return nullptr;
}

bool OpenMenuBarItem(TForm& form, char letter) {
  TMenuItem* item = MenuBarItem(form, letter);
  if (item == nullptr) return false;
  if (!item->Enabled()) return true;  // the letter is the item's, even while it is off
  if (item->Count() == 0) {
    item->Click();
    return true;
  }
  // Open, with its first item highlighted for Enter and the arrow keys.
  auto* bar = form.Widget()->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
  QMenu* sub = item->SubMenu();
  bar->setActiveAction(sub->menuAction());
  for (QAction* a : sub->actions()) {
    if (a->isSeparator() || !a->isVisible() || !a->isEnabled()) continue;
    sub->setActiveAction(a);
    break;
  }
  return true;
}

// A check box or radio button pressed as a click presses it: it takes the focus, its state
// moves on (a radio button is checked) and its OnClick runs, once.
void PressAsClicked(TWinControl& c) {
  HWND wnd = c.Handle();
  c.SetFocus();
  if (!IsWindow(wnd)) return;
  if (auto* button = qobject_cast<QAbstractButton*>(c.Widget())) button->click();
}

// Runs what the letter does on `c`; false when `c` is not its target.
bool RunOnControl(TControl& c, char letter) {
  if (auto* sheet = dynamic_cast<TTabSheet*>(&c)) {
    TPageControl* pages = sheet->PageControl();
    if (pages == nullptr || !Reachable(*pages) || !sheet->Enabled() || AcceleratorOf(sheet->Caption()) != letter)
      return false;
    pages->SetActivePage(sheet);
    return true;
  }
  if (!Reachable(c)) return false;
  // A custom control answers for itself; the focused one has the key as WM_SYSCHAR.
  if (auto* custom = dynamic_cast<TCustomControl*>(&c))
    return !custom->Focused() &&
           custom->Perform(CM_DIALOGCHAR, static_cast<WPARAM>(static_cast<unsigned char>(letter)), 0) != 0;
  if (AcceleratorOf(c.Caption()) != letter) return false;
  if (auto* label = dynamic_cast<TLabel*>(&c)) {
    if (label->FocusControl == nullptr || !label->FocusControl->CanFocus()) return false;
    label->FocusControl->SetFocus();
  } else if (dynamic_cast<TCheckBox*>(&c) != nullptr || dynamic_cast<TRadioButton*>(&c) != nullptr) {
    PressAsClicked(static_cast<TWinControl&>(c));
  } else if (dynamic_cast<TButton*>(&c) != nullptr || dynamic_cast<TSpeedButton*>(&c) != nullptr) {
    c.Click();
  } else {
    return false;
  }
  return true;
}

bool RunInControls(TWinControl& parent, char letter) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* c = parent.Controls(i);
    if (RunOnControl(*c, letter)) return true;
    auto* inner = dynamic_cast<TWinControl*>(c);
    if (inner != nullptr && dynamic_cast<TCustomControl*>(c) == nullptr && RunInControls(*inner, letter)) return true;
  }
  return false;
}

}  // namespace

char AcceleratorOf(const std::string& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&') return Upper(caption[i + 1]);
    ++i;  // "&&" shows one "&"
  }
  return 0;
}

std::string LiteralCaption(const std::string& text) {
  std::string caption;
  for (char c : text) {
    if (c == '&') caption += '&';
    caption += c;
  }
  return caption;
}

bool MenuBarHasAccelerator(TForm& form, char letter) {
  letter = Upper(letter);
  return letter != 0 && MenuBarItem(form, letter) != nullptr;
}

bool RunAccelerator(TForm& form, char letter) {
  letter = Upper(letter);
  if (letter == 0) return false;
  return RunInControls(form, letter) || OpenMenuBarItem(form, letter);
}

}  // namespace platform
