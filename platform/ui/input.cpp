// Keyboard and focus: Qt key codes to virtual keys, and the application-wide filter that
// runs the class library's key chain (form preview, control events, dialog keys, window
// procedure) and turns focus changes into WM_KILLFOCUS / WM_SETFOCUS and OnExit / OnEnter.
#include <QApplication>
#include <QMouseEvent>

#include <vector>

#include "platform/base/codepage.h"
#include "platform/ui/accelerators.h"
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"
#include "platform/ui/qt_internal.h"
#include "platform/ui/stdctrls.h"

namespace platform {

namespace {

struct KeyPair {
  int qt;
  int vk;
};

constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},        {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},  {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},      {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},   {Qt::Key_PageDown, VK_NEXT},  {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},      {Qt::Key_Left, VK_LEFT},      {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},    {Qt::Key_Down, VK_DOWN},      {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},  {Qt::Key_Help, VK_HELP},      {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL}, {Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Semicolon, VK_OEM_1}, {Qt::Key_Colon, VK_OEM_1},   {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},  {Qt::Key_Comma, VK_OEM_COMMA}, {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS}, {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD}, {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2},    {Qt::Key_Question, VK_OEM_2}, {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_AsciiTilde, VK_OEM_3}, {Qt::Key_BracketLeft, VK_OEM_4}, {Qt::Key_BraceLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5}, {Qt::Key_Bar, VK_OEM_5},     {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_BraceRight, VK_OEM_6}, {Qt::Key_Apostrophe, VK_OEM_7}, {Qt::Key_QuoteDbl, VK_OEM_7},
};

}  // namespace

namespace {
// Ctrl+Backspace types DEL (code 127), as the keyboard of Windows does.
constexpr int kCtrlBackspaceChar = 0x7F;
}  // namespace

int VirtualKeyOf(const QKeyEvent& e) {
  int k = e.key();
  if (e.modifiers() & Qt::KeypadModifier) {
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return VK_NUMPAD0 + (k - Qt::Key_0);
    if (k == Qt::Key_Asterisk) return VK_MULTIPLY;
    if (k == Qt::Key_Plus) return VK_ADD;
    if (k == Qt::Key_Minus) return VK_SUBTRACT;
    if (k == Qt::Key_Slash) return VK_DIVIDE;
    if (k == Qt::Key_Period || k == Qt::Key_Comma) return VK_DECIMAL;
  }
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return VK_F1 + (k - Qt::Key_F1);
  // Shifted digits on a US keyboard arrive as their symbols.
  static constexpr std::pair<int, char> kShiftedDigits[] = {
      {Qt::Key_Exclam, '1'}, {Qt::Key_At, '2'}, {Qt::Key_NumberSign, '3'}, {Qt::Key_Dollar, '4'},
      {Qt::Key_Percent, '5'}, {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},
      {Qt::Key_Asterisk, '8'}, {Qt::Key_ParenLeft, '9'}, {Qt::Key_ParenRight, '0'}};
  for (auto [q, d] : kShiftedDigits) {
    if (k == q) return d;
  }
  for (const auto& p : kKeys) {
    if (p.qt == k) return p.vk;
  }
  // Letters beyond ASCII (Ä, ß ...) keep their 1252 code as the key, as a German layout does.
  if (k >= 0xA0 && k <= 0xFF) return static_cast<int>(AnsiUpper(static_cast<unsigned char>(UnicodeToCp1252(k))));
  return 0;
}

int QtKeyOfVirtualKey(int vk) {
  if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
  if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
  if (vk >= VK_F1 && vk <= VK_F24) return Qt::Key_F1 + (vk - VK_F1);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return Qt::Key_0 + (vk - VK_NUMPAD0);
  for (const auto& p : kKeys) {
    if (p.vk == vk) return p.qt;
  }
  return Qt::Key_unknown;
}

TShiftState ShiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  TShiftState s = 0;
  if (mods & Qt::ShiftModifier) s |= ssShift;
  if (mods & Qt::ControlModifier) s |= ssCtrl;
  if (mods & Qt::AltModifier) s |= ssAlt;
  if (buttons & Qt::LeftButton) s |= ssLeft;
  if (buttons & Qt::RightButton) s |= ssRight;
  if (buttons & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

namespace {

void NoteModifiers(Qt::KeyboardModifiers mods) {
  (mods & Qt::ShiftModifier) ? NoteKeyDown(VK_SHIFT) : NoteKeyUp(VK_SHIFT);
  (mods & Qt::ControlModifier) ? NoteKeyDown(VK_CONTROL) : NoteKeyUp(VK_CONTROL);
  (mods & Qt::AltModifier) ? NoteKeyDown(VK_MENU) : NoteKeyUp(VK_MENU);
}

// The 1252 character a key event types, or -1 when it types none. A character the code
// page lacks arrives as '?', as the system types it for a 1252 window.
int CharOf(const QKeyEvent& e) {
  QString t = e.text();
  if (t.isEmpty()) return -1;
  char32_t u = t.at(0).unicode();
  if (t.size() > 1 && t.at(0).isHighSurrogate()) u = QChar::surrogateToUcs4(t.at(0), t.at(1));
  int c = UnicodeToCp1252(u);
  return c >= 0 ? c : '?';
}

// True when the event types one character that is not the 1252 character `c` shows as.
bool TypesOtherThan(const QKeyEvent& e, int c) {
  QString t = e.text();
  bool one = t.size() == 1 || (t.size() == 2 && t.at(0).isHighSurrogate());
  return one && t != ToQt(std::string(1, static_cast<char>(c)));
}

// The character an Alt combination types (WM_SYSCHAR), or -1. Qt may give no text with
// Alt held; the letter or digit of the key is then taken, cased as the keyboard would.
int SysCharOf(const QKeyEvent& e, int vk, TShiftState shift) {
  int ch = CharOf(e);
  if (ch >= 0x20) return ch;
  if (vk >= 'A' && vk <= 'Z') {
    bool upper = ((shift & ssShift) != 0) != ((GetKeyState(VK_CAPITAL) & 1) != 0);
    return upper ? vk : vk + 32;
  }
  if (vk >= '0' && vk <= '9' && !(shift & ssShift)) return vk;
  if (vk == VK_SPACE) return ' ';
  return -1;
}

// The system keeps the Caps Lock toggle; the layer learns it from the letters typed: a
// letter key whose case differs from what Shift alone gives means Caps Lock is on.
void NoteCapsLockFrom(const QKeyEvent& e, int vk) {
  if (vk < 'A' || vk > 'Z' || e.text().size() != 1) return;
  QChar c = e.text().at(0);
  if (c.toUpper().unicode() != static_cast<char16_t>(vk)) return;  // not the key's own letter
  bool shifted = (e.modifiers() & Qt::ShiftModifier) != 0;
  NoteKeyToggled(VK_CAPITAL, c.isUpper() != shifted);
}

// The focused widget, or the one a pop-up window (a combo box's list) has the keys in.
bool IsTarget(QObject* obj) {
  auto* w = qobject_cast<QWidget*>(obj);
  if (w == nullptr) return false;
  if (w == QApplication::focusWidget()) return true;
  QWidget* popup = QApplication::activePopupWidget();
  return popup != nullptr && w->window() == popup && (popup->focusWidget() == w || popup == w);
}

// The control that a focus change in `w` is a change of. A window of its own parented to a
// control (a message box or dialog the form opened) is no part of it: the focus going there
// leaves the form as a switch to another application does, and a field left so checks
// nothing (else each activation that came and went while the box was up reported the bad
// value again). A pop-up window (a combo box's list) belongs to the control it drops from.
TWinControl* FocusControlOf(QWidget* w) {
  TWinControl* c = WinControlOfWidget(w);
  if (c == nullptr || c->Widget() == nullptr) return c;
  QWidget* window = w->window();
  return window == c->Widget()->window() || window->windowType() == Qt::Popup ? c : nullptr;
}

class InputFilter : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* e) override {
    switch (e->type()) {
      case QEvent::ShortcutOverride:
        // Keys that are menu shortcuts of the form reach the key chain as key presses.
        if (!resending_ && IsTarget(obj) &&
            (IsMenuShortCut(static_cast<QWidget*>(obj), static_cast<QKeyEvent*>(e)) ||
             IsFormAccelerator(static_cast<QWidget*>(obj), static_cast<QKeyEvent*>(e)))) {
          e->accept();
          return true;
        }
        return false;
      case QEvent::KeyPress:
        if (resending_ || !IsTarget(obj)) return false;
        return KeyPress(static_cast<QWidget*>(obj), static_cast<QKeyEvent*>(e));
      case QEvent::KeyRelease:
        if (resending_ || !IsTarget(obj)) return false;
        return KeyRelease(static_cast<QWidget*>(obj), static_cast<QKeyEvent*>(e));
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        return Mouse(obj, static_cast<QMouseEvent*>(e));
      default:
        return false;
    }
  }

  void FocusChanged(QWidget* old, QWidget* now) {
    TWinControl* from = FocusControlOf(old);
    TWinControl* to = FocusControlOf(now);
    if (from == to) return;
    HWND fromWnd = from != nullptr && from->HandleAllocated() ? from->Handle() : 0;
    HWND toWnd = 0;
    if (to != nullptr) Application().Guard([&] { toWnd = to->Handle(); });  // creating it may raise
    Application().Guard([&] {
      if (fromWnd != 0) SendMessage(fromWnd, WM_KILLFOCUS, toWnd, 0);
      if (toWnd == 0 || !IsWindow(toWnd)) return;
      if (TForm* f = to->ParentForm(); f != nullptr && f != to) f->FocusArrived(to);
      if (IsWindow(toWnd)) SendMessage(toWnd, WM_SETFOCUS, fromWnd, 0);
    });
  }

 private:
  bool KeyPress(QWidget* w, QKeyEvent* e) {
    TWinControl* ctl = WinControlOfWidget(w);
    if (ctl == nullptr) return false;
    auto* combo = dynamic_cast<TComboBox*>(ctl);
    const bool inList = combo != nullptr && w->window() != ctl->Widget()->window() && combo->DroppedDown();
    // A Qt dialog parented to a form (a message box) keeps its own keys.
    if (!inList && ctl->Widget()->window() != w->window()) return false;
    int vk = VirtualKeyOf(*e);
    NoteModifiers(e->modifiers());
    NoteKeyDown(vk);
    NoteCapsLockFrom(*e, vk);
    TShiftState shift = ShiftOf(e->modifiers());
    bool consumed = false;
    Application().Guard([&] { consumed = inList ? ListKeyChain(w, e, combo, vk, shift) : KeyChain(w, e, ctl, vk, shift); });
    return consumed;
  }

  // A key while a combo box's list is dropped down: the box keeps the focus, as far as the
  // program sees. Tab and an Alt+letter choose the entry the list highlights (as its Enter
  // does), close the list and go on as from the box. The other keys reach the form's key
  // preview and the box's OnKeyDown first, then the list (arrows pick, Enter chooses,
  // Escape closes); a handler that moves the focus away closes the list.
  bool ListKeyChain(QWidget* list, QKeyEvent* e, TComboBox* combo, int vk, TShiftState shift) {
    TForm* form = combo->ParentForm();
    HWND wnd = combo->Handle();
    std::uint16_t key = static_cast<std::uint16_t>(vk);
    if (form != nullptr && (IsAcceleratorKey(e) || (key == VK_TAB && !(shift & (ssCtrl | ssAlt))))) {
      QKeyEvent choose(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      resending_ = true;
      QApplication::sendEvent(list, &choose);
      resending_ = false;
      if (!IsWindow(wnd)) return true;
      if (combo->DroppedDown()) combo->SetDroppedDown(false);
      return KeyChain(combo->Widget(), e, combo, vk, shift);
    }
    bool used = false;
    if (key != 0 && !IsModifierKey(e->key())) {
      used = form != nullptr && form->KeyPreview && form->DoKeyDown(key, shift);
      if (!used && IsWindow(wnd)) used = combo->DoKeyDown(key, shift);
    }
    if (!IsWindow(wnd)) return true;
    if (combo->DroppedDown() && QApplication::focusWidget() != list) combo->SetDroppedDown(false);
    return used;
  }

  // Menu shortcuts come first: the pop-up menus of the control and its parents, then the
  // form's menu, unless the control claims every key (WM_GETDLGCODE).
  static bool ShortCut(QKeyEvent* e, TWinControl* ctl, TForm* form, std::uint16_t key) {
    if (key == 0 || IsModifierKey(e->key())) return false;
    if (SendMessage(ctl->Handle(), WM_GETDLGCODE, key, 0) & DLGC_WANTALLKEYS) return false;
    int combined = QKeyCombination(e->modifiers() & ~Qt::KeypadModifier, Qt::Key(e->key())).toCombined();
    for (TControl* c = ctl; c != nullptr; c = c->Parent()) {
      if (c->PopupMenu != nullptr && c->PopupMenu->IsShortCut(combined)) return true;
    }
    return form != nullptr && form->Menu() != nullptr && form->Menu()->IsShortCut(combined);
  }

  // Alt with a letter or digit (no Ctrl): a caption's accelerator, resolved by the layer.
  static bool IsAcceleratorKey(const QKeyEvent* e) {
    const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods != Qt::AltModifier) return false;
    const int k = e->key();
    return (k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9);
  }

  // An accelerator key in one of the program's forms (a Qt dialog keeps its own).
  static bool IsFormAccelerator(QWidget* w, const QKeyEvent* e) {
    if (!IsAcceleratorKey(e)) return false;
    TWinControl* ctl = WinControlOfWidget(w);
    return ctl != nullptr && ctl->Widget()->window() == w->window() && ctl->ParentForm() != nullptr;
  }

  static bool IsModifierKey(int k) {
    return k == Qt::Key_Shift || k == Qt::Key_Control || k == Qt::Key_Alt || k == Qt::Key_Meta;
  }

  // Answers true when the Qt event is used up.
  bool KeyChain(QWidget* w, QKeyEvent* e, TWinControl* ctl, int vk, TShiftState shift) {
    TForm* form = ctl->ParentForm();
    HWND wnd = ctl->Handle();
    std::uint16_t key = static_cast<std::uint16_t>(vk);
    if (ShortCut(e, ctl, form, key)) return true;
    if (!IsWindow(wnd)) return true;
    // A letter of the menu bar goes to its target (a control that shows it, else the menu)
    // before the form's key preview and the focused control.
    if (form != nullptr && IsAcceleratorKey(e) && MenuBarHasAccelerator(*form, static_cast<char>(key)) &&
        RunAccelerator(*form, static_cast<char>(key)))
      return true;
    if (!IsWindow(wnd)) return true;
    if (key != 0) {
      if (form != nullptr && form != ctl && form->KeyPreview && form->DoKeyDown(key, shift)) return true;
      if (!IsWindow(wnd) || ctl->DoKeyDown(key, shift)) return true;
    }
    if (!IsWindow(wnd)) return true;
    // Alt+letter: the form's one target for the letter (accelerators.h), not Qt's mnemonics.
    if (form != nullptr && IsAcceleratorKey(e) && RunAccelerator(*form, static_cast<char>(key))) return true;
    if (!IsWindow(wnd)) return true;
    bool custom = dynamic_cast<TCustomControl*>(ctl) != nullptr;
    // An Alt+letter that no control and no menu takes does nothing: a standard control
    // (edit, memo, combo box) would type the letter. The custom controls have it as
    // WM_SYSKEYDOWN and WM_SYSCHAR below, which type nothing.
    if (form != nullptr && !custom && IsAcceleratorKey(e)) return true;
    if (key != 0 && !(shift & (ssCtrl | ssAlt)) && DialogKey(ctl, form, key, shift)) return true;
    if (!IsWindow(wnd)) return true;
    int ch = (shift & ssAlt) ? -1 : CharOf(*e);
    if (vk == VK_DELETE) ch = -1;  // X11 types DEL for the Delete key; Windows types nothing
    if (vk == VK_BACK && (shift & ssCtrl)) ch = kCtrlBackspaceChar;  // as Windows types it
    if (custom) {
      if (key != 0) {
        LPARAM l = 1 | ((shift & ssAlt) ? (1 << 29) : 0);
        SendMessage(wnd, (shift & ssAlt) ? WM_SYSKEYDOWN : WM_KEYDOWN, key, l);
      }
      if (int sys = (shift & ssAlt) ? SysCharOf(*e, key, shift) : -1; sys >= 0 && IsWindow(wnd)) {
        SendMessage(wnd, WM_SYSCHAR, static_cast<WPARAM>(sys), 1 | (1 << 29));
      }
      if (ch >= 0 && IsWindow(wnd)) {
        char c = static_cast<char>(ch);
        if (CharChain(ctl, wnd, form, c) && IsWindow(wnd)) SendMessage(wnd, WM_CHAR, static_cast<unsigned char>(c), 1);
      }
      return true;
    }
    if (ch >= 0) {
      char c = static_cast<char>(ch);
      if (!CharChain(ctl, wnd, form, c)) return true;
      if (static_cast<unsigned char>(c) != ch || TypesOtherThan(*e, ch)) {
        // A handler changed the character, or the code page lacks the one typed: the control
        // gets the character the program saw. One put in place of a control character
        // (Ctrl+A made "ä") is typed as itself, not as the Ctrl key the control would take
        // for a command of its own (select all, ...).
        const bool forControlChar = (ch < ' ' || ch == kCtrlBackspaceChar) && static_cast<unsigned char>(c) >= ' ' &&
                                    static_cast<unsigned char>(c) != kCtrlBackspaceChar;
        const int qtKey = forControlChar ? int(Qt::Key_unknown) : e->key();
        const Qt::KeyboardModifiers mods = forControlChar ? e->modifiers() & ~Qt::ControlModifier : e->modifiers();
        QKeyEvent changed(QEvent::KeyPress, qtKey, mods, ToQt(std::string(1, c)));
        resending_ = true;
        QApplication::sendEvent(w, &changed);
        resending_ = false;
        return true;
      }
    }
    if (key != static_cast<std::uint16_t>(vk)) return true;  // replaced by a handler
    return false;
  }

  // Form preview, then the control's OnKeyPress; false when the character was consumed.
  // A preview handler may free the control (`wnd` then is no window any more).
  static bool CharChain(TWinControl* ctl, HWND wnd, TForm* form, char& c) {
    if (form != nullptr && form != ctl && form->KeyPreview && form->DoKeyPress(c)) return false;
    if (!IsWindow(wnd)) return false;
    return !ctl->DoKeyPress(c);
  }

  // Tab, arrows, Enter and Escape when the control does not take them.
  static bool DialogKey(TWinControl* ctl, TForm* form, std::uint16_t key, TShiftState shift) {
    if (form == nullptr) return false;
    LRESULT code = SendMessage(ctl->Handle(), WM_GETDLGCODE, key, 0);
    bool all = code & DLGC_WANTALLKEYS;
    switch (key) {
      case VK_TAB:
        if (all || (code & DLGC_WANTTAB)) return false;
        form->SelectNext(ctl, !(shift & ssShift), true);
        return true;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
        if (!all && (code & DLGC_RADIOBUTTON)) return MoveInRadioGroup(ctl, key == VK_RIGHT || key == VK_DOWN);
        if (all || (code & DLGC_WANTARROWS) || ctl->Parent() == nullptr) return false;
        ctl->Parent()->SelectNext(ctl, key == VK_RIGHT || key == VK_DOWN, false);
        return true;
      case VK_RETURN: {
        if (all) return false;
        TButton* b = dynamic_cast<TButton*>(ctl);
        if (b == nullptr) b = form->DefaultButton();
        if (b == nullptr || !b->CanFocus()) return false;
        b->Click();
        return true;
      }
      case VK_ESCAPE: {
        if (all) return false;
        TButton* b = form->CancelButton();
        if (b == nullptr || !b->CanFocus()) return false;
        b->Click();
        return true;
      }
      default:
        return false;
    }
  }

  // Arrows on a radio button: the next (previous) radio button of the same parent, round
  // from the last to the first, takes the focus and is checked and clicked, as the
  // keyboard picks in a radio group, also when none was checked or the focused one is not.
  static bool MoveInRadioGroup(TWinControl* ctl, bool forward) {
    TWinControl* parent = ctl->Parent();
    if (parent == nullptr) return false;
    std::vector<TRadioButton*> group;
    int at = -1;
    for (int i = 0; i < parent->ControlCount(); ++i) {
      auto* radio = dynamic_cast<TRadioButton*>(parent->Controls(i));
      if (radio == nullptr || (radio != ctl && !radio->CanFocus())) continue;
      if (radio == ctl) at = static_cast<int>(group.size());
      group.push_back(radio);
    }
    if (at < 0 || group.size() < 2) return at >= 0;
    const int n = static_cast<int>(group.size());
    TRadioButton* next = group[static_cast<size_t>((at + (forward ? 1 : n - 1)) % n)];
    HWND wnd = next->Handle();
    next->SetFocus();
    if (!IsWindow(wnd) || next->Checked()) return true;
    next->SetChecked(true);
    if (IsWindow(wnd)) next->Click();
    return true;
  }

  static bool IsMenuShortCut(QWidget* w, QKeyEvent* e) {
    TWinControl* ctl = WinControlOfWidget(w);
    if (ctl == nullptr || IsModifierKey(e->key())) return false;
    int combined = QKeyCombination(e->modifiers() & ~Qt::KeypadModifier, Qt::Key(e->key())).toCombined();
    for (TControl* c = ctl; c != nullptr; c = c->Parent()) {
      if (c->PopupMenu != nullptr && c->PopupMenu->Items()->FindShortCut(combined) != nullptr) return true;
    }
    TForm* form = ctl->ParentForm();
    return form != nullptr && form->Menu() != nullptr && form->Menu()->Items()->FindShortCut(combined) != nullptr;
  }

  bool KeyRelease(QWidget* w, QKeyEvent* e) {
    TWinControl* ctl = WinControlOfWidget(w);
    int vk = VirtualKeyOf(*e);
    NoteKeyUp(vk);
    NoteModifiers(e->modifiers());
    if (ctl == nullptr || vk == 0 || ctl->Widget()->window() != w->window()) return false;
    TShiftState shift = ShiftOf(e->modifiers());
    bool consumed = false;
    Application().Guard([&] {
      TForm* form = ctl->ParentForm();
      HWND wnd = ctl->Handle();
      std::uint16_t key = static_cast<std::uint16_t>(vk);
      if (form != nullptr && form != ctl && form->KeyPreview && form->DoKeyUp(key, shift)) {
        consumed = true;
        return;
      }
      if (ctl->DoKeyUp(key, shift)) {
        consumed = true;
        return;
      }
      if (dynamic_cast<TCustomControl*>(ctl) != nullptr && IsWindow(wnd)) {
        SendMessage(wnd, (shift & ssAlt) ? WM_SYSKEYUP : WM_KEYUP, key, 1);
        consumed = true;
      }
    });
    return consumed;
  }

  // Mouse events of standard controls (custom controls get theirs as messages).
  bool Mouse(QObject* obj, QMouseEvent* e) {
    auto* w = qobject_cast<QWidget*>(obj);
    if (w == nullptr || !w->isWidgetType()) return false;
    NoteMouseButtons(e->buttons());
    TControl* c = ControlOfWidget(w);
    if (c == nullptr || dynamic_cast<TCustomControl*>(c) != nullptr) return false;
    if (c->Widget() != w && dynamic_cast<TComboBox*>(c) == nullptr && dynamic_cast<TEdit*>(c) == nullptr &&
        dynamic_cast<TMemo*>(c) == nullptr)
      return false;  // inner parts of a composite widget report through their control
    QPoint p = c->Widget()->mapFromGlobal(e->globalPosition().toPoint());
    TShiftState shift = ShiftOf(e->modifiers(), e->buttons() | e->button());
    TMouseButton b = e->button() == Qt::RightButton ? TMouseButton::mbRight
                     : e->button() == Qt::MiddleButton ? TMouseButton::mbMiddle : TMouseButton::mbLeft;
    bool consumed = false;
    Application().Guard([&] {
      switch (e->type()) {
        case QEvent::MouseButtonPress:
          if (c->OnMouseDown) c->OnMouseDown(c, b, shift, p.x(), p.y());
          break;
        case QEvent::MouseButtonRelease:
          if (c->OnMouseUp) c->OnMouseUp(c, b, shift, p.x(), p.y());
          if (b == TMouseButton::mbRight && c->PopupMenu != nullptr && c->PopupMenu->AutoPopup) {
            c->PopupMenu->PopupComponent = c;
            QPoint g = e->globalPosition().toPoint();
            c->PopupMenu->Popup(g.x(), g.y());
            consumed = true;
          } else if (b == TMouseButton::mbLeft && (dynamic_cast<TLabel*>(c) != nullptr || dynamic_cast<TPanel*>(c) != nullptr ||
                                                   dynamic_cast<TGroupBox*>(c) != nullptr)) {
            if (w->rect().contains(e->position().toPoint())) c->Click();
          }
          break;
        case QEvent::MouseButtonDblClick:
          if (c->OnDblClick) c->OnDblClick(c);
          break;
        default:
          break;
      }
    });
    return consumed;
  }

  bool resending_ = false;
};

}  // namespace

void InstallInputHooks() {
  static InputFilter* filter = nullptr;
  if (filter != nullptr || qApp == nullptr) return;
  filter = new InputFilter;
  qApp->installEventFilter(filter);
  QObject::connect(qApp, &QApplication::focusChanged, [](QWidget* old, QWidget* now) { filter->FocusChanged(old, now); });
}

}  // namespace platform
