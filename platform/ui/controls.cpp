// TControl, TWinControl, TCustomControl and the host widget of custom controls.
#include "platform/ui/controls.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <exception>

#include "platform/base/codepage.h"
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"
#include "platform/ui/qt_internal.h"

namespace platform {

// Used after painting to invert the caret over everything drawn in the client.
bool CaretDrawnIn(HWND wnd, TRect& r);  // messaging.cpp

namespace {
// This is the Qt property under which a widget holds a plain pointer to its TControl; the widget
// does not own the control.
const char* const kControlProperty = "brimvaleControl";
}

void BindWidget(QWidget* w, TControl* c) {
  w->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(c)));
}

// The walk goes up the parent chain, so a child widget inside a control's widget, such as a host's
// scroll bar, maps to the nearest bound ancestor control.
TControl* ControlOfWidget(const QWidget* w) {
  for (; w != nullptr; w = w->parentWidget()) {
    QVariant v = w->property(kControlProperty);
    if (v.isValid()) return static_cast<TControl*>(v.value<void*>());
  }
  return nullptr;
}

// Unlike ControlOfWidget, a bound control that is not a TWinControl is passed over and the walk
// continues upward.
TWinControl* WinControlOfWidget(const QWidget* w) {
  for (; w != nullptr; w = w->parentWidget()) {
    QVariant v = w->property(kControlProperty);
    if (v.isValid()) {
      if (auto* wc = dynamic_cast<TWinControl*>(static_cast<TControl*>(v.value<void*>()))) return wc;
    }
  }
  return nullptr;
}

// Names must match exactly, letter case included; anything else throws.
TAlign AlignFromName(const std::string& name) {
  if (name == "alTop") return TAlign::alTop;
  if (name == "alBottom") return TAlign::alBottom;
  if (name == "alLeft") return TAlign::alLeft;
  if (name == "alRight") return TAlign::alRight;
  if (name == "alClient") return TAlign::alClient;
  if (name == "alNone") return TAlign::alNone;
  throw EFormLayoutError("unknown alignment " + name);
}

TWinControl* FindControl(HWND wnd) {
  if (!IsWindow(wnd)) return nullptr;
  TWinControl* c = WinControlOfWidget(WidgetOfHandle(wnd));
  // The control's current handle must still be wnd, so a handle left over from a destroyed or
  // recreated window answers null.
  return c != nullptr && c->HandleAllocated() && c->Handle() == wnd ? c : nullptr;
}

// ---------------------------------------------------------------- TControl

TControl::TControl(TComponent* owner) : TComponent(owner) {}

// The control leaves its parent's child list before the widget is deleted. Clearing widget_ after
// the delete keeps later base-class teardown from touching it.
TControl::~TControl() {
  MarkDestroying();
  if (parent_ != nullptr) parent_->RemoveChild(this);
  parent_ = nullptr;
  delete widget_;
  widget_ = nullptr;
}

void TControl::SetWidget(QWidget* widget) {
  widget_ = widget;
  BindWidget(widget, this);
  // If Qt deletes the widget first, for example together with a parent widget, widget_ is cleared
  // so later calls see no widget. The check ignores a widget that has since been replaced.
  QObject::connect(widget, &QObject::destroyed, [this, widget] {
    if (widget_ == widget) widget_ = nullptr;
  });
  PlaceWidget();
  ApplyFont();
  ApplyColor();
}

void TControl::PlaceWidget() {
  if (widget_ == nullptr) return;
  // The widget sits at Left/Top plus the parent's client offset. For example, Left 10 inside a
  // bsSingle custom control is placed at x 12.
  TPoint o = parent_ != nullptr ? parent_->ClientOffset() : TPoint{0, 0};
  widget_->setGeometry(left_ + o.X, top_ + o.Y, width_, height_);
}

// The order is: leave the old parent, join the new one, take the inherited font, colour and Ctl3D,
// move the widget under the parent's ChildHost, and then realign if aligned. A null parent only
// takes the widget out of its Qt parent.
void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_ != nullptr) parent_->RemoveChild(this);
  parent_ = parent;
  if (parent_ != nullptr) {
    parent_->AddChild(this);
    if (parentFont_ && !(font_ == parent_->font_)) InheritFont(parent_->font_);
    if (parentColor_ && parent_->color_ != color_) SetParentColor(true);
    if (ParentCtl3D) Ctl3D = parent_->Ctl3D;
    if (widget_ != nullptr) {
      QWidget* host = parent_->ChildHost();
      widget_->setParent(host);
      PlaceWidget();
      widget_->setVisible(visible_);
      // The window scroll bars of a custom control stay above its children.
      if (auto* bars = dynamic_cast<TControlHost*>(host)) bars->LayoutBars();
    }
    if (align_ != TAlign::alNone) parent_->Realign();
  } else if (widget_ != nullptr) {
    widget_->setParent(nullptr);
  }
}

// Negative sizes are clamped to 0, and the widget is placed even when nothing changed. A change
// notifies the control itself, then the parent, then realigns the parent for aligned controls.
void TControl::SetBounds(int left, int top, int width, int height) {
  bool changed = left != left_ || top != top_ || width != width_ || height != height_;
  left_ = left;
  top_ = top;
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  PlaceWidget();
  if (changed) {
    BoundsChanged();
    if (parent_ != nullptr) parent_->ChildBoundsChanged(this);
    if (parent_ != nullptr && align_ != TAlign::alNone) parent_->Realign();
  }
}

TPoint TControl::ClientToScreen(TPoint p) const {
  // With no widget the point comes back unchanged, still in client coordinates.
  if (widget_ == nullptr) return p;
  QPoint q = widget_->mapToGlobal(QPoint(p.X, p.Y));
  return TPoint{q.x(), q.y()};
}

void TControl::SetAlign(TAlign a) {
  align_ = a;
  if (parent_ != nullptr) parent_->Realign();
}

// Every control up to the first TForm must be visible, and that form's widget must really be
// shown. A chain with no form answers false.
bool TControl::Showing() const {
  for (const TControl* c = this; c != nullptr; c = c->parent_) {
    if (!c->visible_) return false;
    if (dynamic_cast<const TForm*>(c) != nullptr) return c->widget_ != nullptr && c->widget_->isVisible();
  }
  return false;
}

void TControl::SetVisible(bool v) {
  visible_ = v;
  // An unparented control only records the flag; SetParent applies it to the widget later.
  if (widget_ != nullptr && parent_ != nullptr) widget_->setVisible(v);
  if (parent_ != nullptr && align_ != TAlign::alNone) parent_->Realign();
}

void TControl::SetEnabled(bool v) {
  bool changed = v != enabled_;
  enabled_ = v;
  if (widget_ != nullptr) widget_->setEnabled(v);
  auto* w = dynamic_cast<TWinControl*>(this);
  // The message goes only on a real change and only when a handle already exists, because Perform
  // does not create one.
  if (changed && w != nullptr && w->HandleAllocated()) w->Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetCaption(const std::string& text) { caption_ = text; }

void TControl::SetHint(const std::string& hint) {
  hint_ = hint;
  bool show = ShowHint;
  // While ParentShowHint holds, the setting comes from the parent, and the walk continues up to
  // the first ancestor with ParentShowHint false, whose ShowHint decides. For example, "Save|Saves
  // the record" shows "Save", and a hint without '|' is shown whole.
  for (const TControl* c = this; c->ParentShowHint && c->parent_ != nullptr; c = c->parent_) show = c->parent_->ShowHint;
  // A hint "short|long" shows its short part as the tooltip.
  std::string shortHint = hint.substr(0, hint.find('|'));
  if (widget_ != nullptr) widget_->setToolTip(show ? ToQt(shortHint) : QString());
}

void TControl::SetParentColor(bool v) {
  parentColor_ = v;
  if (v && parent_ != nullptr) {
    SetColor(parent_->Color());
    // SetColor clears parentColor_, so the flag is set back afterwards.
    parentColor_ = true;
  }
}

void TControl::SetColor(TColor c) {
  // An explicit colour ends inheritance. colorSet_ is what lets ApplyColor touch the palette at
  // all.
  color_ = c;
  colorSet_ = true;
  parentColor_ = false;
  ApplyColor();
  Invalidate();
}

// The control's own font stops inheriting. CM_FONTCHANGED goes only to an existing handle, and
// each child with ParentFont takes the new font. That reaches grandchildren because InheritFont
// goes through SetFont again.
void TControl::SetFont(const TFont& f) {
  parentFont_ = false;
  font_ = f;
  ApplyFont();
  auto* w = dynamic_cast<TWinControl*>(this);
  if (w != nullptr && w->HandleAllocated()) w->Perform(CM_FONTCHANGED, 0, 0);
  Invalidate();
  if (w != nullptr) {
    for (TControl* child : std::vector<TControl*>(w->controls_)) {
      if (child->parentFont_) child->InheritFont(f);
    }
  }
}

void TControl::SetParentFont(bool v) {
  parentFont_ = v;
  if (v && parent_ != nullptr) InheritFont(parent_->font_);
}

void TControl::InheritFont(const TFont& f) {
  // SetFont clears parentFont_, so it is restored after.
  SetFont(f);  // through the control's own SetFont, which may measure the new font
  parentFont_ = true;
}

void TControl::SetCursor(int c) {
  cursor_ = c;
  if (widget_ != nullptr) widget_->setCursor(ToQtCursor(c));
}

void TControl::ApplyFont() {
  if (widget_ == nullptr) return;
  widget_->setFont(ToQFont(font_));
  // The font's colour is the enabled text's; disabled text stays grey.
  QPalette pal = widget_->palette();
  // The font colour goes to the Active and Inactive groups of the three text roles. Disabled text
  // is always set to clGrayText instead.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    SetEnabledColor(pal, role, ToQColor(font_.Color));
  SetDisabledTextColors(pal);
  widget_->setPalette(pal);
}

void SetEnabledColor(QPalette& palette, QPalette::ColorRole role, const QColor& color) {
  palette.setColor(QPalette::Active, role, color);
  palette.setColor(QPalette::Inactive, role, color);
}

void SetDisabledTextColors(QPalette& palette) {
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, ToQColor(clGrayText));
}

void TControl::ApplyColor() {
  // Custom controls are skipped because they paint their own background with the canvas brush set
  // from color_. Without an explicit colour the widget keeps its default palette.
  if (widget_ == nullptr || !colorSet_ || dynamic_cast<TCustomControl*>(this) != nullptr) return;
  QPalette pal = widget_->palette();
  pal.setColor(QPalette::Base, ToQColor(color_));
  pal.setColor(QPalette::Window, ToQColor(color_));
  widget_->setPalette(pal);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::Invalidate() {
  if (widget_ != nullptr) widget_->update();
}

void TControl::Repaint() {
  if (widget_ != nullptr) widget_->repaint();
}

void TControl::BringToFront() {
  if (widget_ != nullptr) widget_->raise();
}

TForm* TControl::ParentForm() const {
  const TControl* c = this;
  while (c != nullptr) {
    // The control itself counts when it is a form.
    if (auto* f = dynamic_cast<const TForm*>(c)) return const_cast<TForm*>(f);
    c = c->parent_;
  }
  return nullptr;
}

void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // A menu bound through the PopupMenu property registers FreeNotification, so its destruction
  // reaches here and clears the dangling pointer.
  if (operation == TOperation::opRemove && component == PopupMenu) PopupMenu = nullptr;
}

namespace {
// For example, [fsBold, fsItalic] becomes fsBold|fsItalic, an empty set gives 0, and a name
// outside the four throws.
TFontStyles FontStylesOf(const TLayoutValue& v) {
  if (v.kind != TLayoutValue::Kind::Set) throw EFormLayoutError("set of font styles expected");
  TFontStyles s = 0;
  for (const auto& n : v.set) {
    if (n == "fsBold") s |= fsBold;
    else if (n == "fsItalic") s |= fsItalic;
    else if (n == "fsUnderline") s |= fsUnderline;
    else if (n == "fsStrikeOut") s |= fsStrikeOut;
    else throw EFormLayoutError("unknown font style " + n);
  }
  return s;
}
}  // namespace

// Font.* properties copy the current font, change one part and apply it through SetFont, which
// also ends ParentFont. ShowHint and ParentShowHint re-apply the stored hint so the tooltip
// follows the new setting. Unknown names fall through to TComponent.
bool TControl::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "Left") SetLeft(LayoutInt(v));
  else if (name == "Top") SetTop(LayoutInt(v));
  else if (name == "Width") SetWidth(LayoutInt(v));
  else if (name == "Height") SetHeight(LayoutInt(v));
  else if (name == "Caption" || name == "Text") SetCaption(LayoutString(v));
  else if (name == "Visible") SetVisible(LayoutBool(v));
  else if (name == "Enabled") SetEnabled(LayoutBool(v));
  else if (name == "Hint") SetHint(LayoutString(v));
  else if (name == "ShowHint") { ShowHint = LayoutBool(v); ParentShowHint = false; SetHint(hint_); }
  else if (name == "ParentShowHint") { ParentShowHint = LayoutBool(v); SetHint(hint_); }
  else if (name == "ParentFont") SetParentFont(LayoutBool(v));
  else if (name == "ParentColor") SetParentColor(LayoutBool(v));
  else if (name == "Ctl3D") { Ctl3D = LayoutBool(v); ParentCtl3D = false; }
  else if (name == "ParentCtl3D") {
    ParentCtl3D = LayoutBool(v);
    // Turning ParentCtl3D on copies the parent's Ctl3D at once; with no parent yet, SetParent
    // copies it later.
    if (ParentCtl3D && parent_ != nullptr) Ctl3D = parent_->Ctl3D;
  } else if (name == "Align") SetAlign(AlignFromName(LayoutIdent(v)));
  else if (name == "Color") SetColor(LayoutColor(v));
  else if (name == "Cursor") {
    static const std::pair<const char*, int> kCursors[] = {
        {"crDefault", crDefault}, {"crArrow", crArrow}, {"crIBeam", crIBeam}, {"crCross", crCross},
        {"crHourGlass", crHourGlass}, {"crHandPoint", crHandPoint}, {"crSizeWE", crSizeWE},
        {"crSizeNS", crSizeNS}};
    std::string id = LayoutIdent(v);
    auto it = std::find_if(std::begin(kCursors), std::end(kCursors), [&](auto& p) { return id == p.first; });
    if (it == std::end(kCursors)) throw EFormLayoutError("unknown cursor " + id);
    SetCursor(it->second);
  } else if (name == "Font.Name") { TFont f = font_; f.Name = LayoutString(v); SetFont(f); }
  else if (name == "Font.Height") { TFont f = font_; f.SetHeight(LayoutInt(v)); SetFont(f); }
  else if (name == "Font.Size") { TFont f = font_; f.SetSize(LayoutInt(v)); SetFont(f); }
  else if (name == "Font.Color") { TFont f = font_; f.Color = LayoutColor(v); SetFont(f); }
  else if (name == "Font.Style") { TFont f = font_; f.Style = FontStylesOf(v); SetFont(f); }
  else if (name == "Font.Pitch") {
    static const std::pair<const char*, TFontPitch> kPitches[] = {
        {"fpDefault", TFontPitch::fpDefault}, {"fpVariable", TFontPitch::fpVariable}, {"fpFixed", TFontPitch::fpFixed}};
    TFont f = font_;
    f.Pitch = LayoutEnum(v, kPitches);
    SetFont(f);
  } else if (name == "Font.Charset") {
    // Text is 1252 throughout: only the default and the Western character sets fit it.
    std::string cs = v.kind == TLayoutValue::Kind::Integer ? std::to_string(LayoutInt(v)) : LayoutIdent(v);
    // An accepted value changes nothing. An integer is compared by its digits, so only 0 and 1
    // pass.
    if (cs != "DEFAULT_CHARSET" && cs != "ANSI_CHARSET" && cs != "0" && cs != "1")
      throw EFormLayoutError("unsupported character set " + cs);
  }
  else if (name == "PopupMenu") {
    auto* form = dynamic_cast<TComponent*>(Owner());
    // The menu is looked up among the owner's components by name, so it must already exist when
    // this property is applied. A missing menu, or a component of another class, throws.
    TComponent* menu = form != nullptr ? form->FindComponent(LayoutIdent(v)) : nullptr;
    PopupMenu = dynamic_cast<TPopupMenu*>(menu);
    if (PopupMenu == nullptr) throw EFormLayoutError("no pop-up menu named " + LayoutIdent(v));
    PopupMenu->FreeNotification(this);
  } else if (name == "OnClick") OnClick = events.Get<TNotifyEvent>(LayoutIdent(v));
  else if (name == "OnDblClick") OnDblClick = events.Get<TNotifyEvent>(LayoutIdent(v));
  else if (name == "OnMouseDown") OnMouseDown = events.Get<TMouseEvent>(LayoutIdent(v));
  else if (name == "OnMouseUp") OnMouseUp = events.Get<TMouseEvent>(LayoutIdent(v));
  else if (name == "OnMouseMove") OnMouseMove = events.Get<TMouseMoveEvent>(LayoutIdent(v));
  else return TComponent::SetLayoutProperty(name, v, events);
  return true;
}

// ------------------------------------------------------------- TWinControl

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  MarkDestroying();
  // The form is told first, so it can drop references to this control. Children are only detached,
  // not deleted, since their owner deletes them. The window handle goes last.
  if (TForm* f = ParentForm(); f != nullptr && f != this) f->ControlDestroyed(this);
  for (TControl* c : std::vector<TControl*>(controls_)) c->SetParent(nullptr);
  DestroyWnd();
}

HWND TWinControl::Handle() {
  // The handle is created lazily here; HandleAllocated asks without creating one.
  if (handle_ == 0) CreateWnd();
  return handle_;
}

void TWinControl::CreateWnd() {
  if (handle_ != 0) return;
  // The window procedure forwards to the virtual WndProc, so overrides in derived classes receive
  // messages sent to the handle.
  handle_ = AllocateHWnd([this](UINT msg, WPARAM w, LPARAM l) { return WndProc(msg, w, l); });
  if (Widget() != nullptr) SetHandleWidget(handle_, Widget());
}

void TWinControl::RecreateWnd() {
  // Without a handle this does nothing, and the next Handle() call creates one.
  if (handle_ == 0) return;
  DestroyWnd();
  CreateWnd();
}

void TWinControl::DestroyWnd() {
  if (handle_ == 0) return;
  DeallocateHWnd(handle_);
  handle_ = 0;
}

// Perform calls WndProc directly, with no handle and no message queue involved.
LRESULT TWinControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) { return WndProc(msg, wParam, lParam); }

namespace {
TShiftState MouseShift(WPARAM keys) {
  TShiftState s = 0;
  if (keys & MK_SHIFT) s |= ssShift;
  if (keys & MK_CONTROL) s |= ssCtrl;
  if (keys & MK_LBUTTON) s |= ssLeft;
  if (keys & MK_RBUTTON) s |= ssRight;
  if (keys & MK_MBUTTON) s |= ssMiddle;
  // The mouse key flags carry no Alt bit, so Alt is read from the keyboard state.
  if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
  return s;
}
}  // namespace

LRESULT TWinControl::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The coordinates are decoded for every message but used only by the mouse cases.
  int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  switch (msg) {
    case WM_GETDLGCODE:
      return DialogCode(wParam);
    case WM_SETREDRAW:
      if (Widget() != nullptr) Widget()->setUpdatesEnabled(wParam != 0);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      TMouseButton b = msg == WM_LBUTTONDOWN ? TMouseButton::mbLeft
                       : msg == WM_RBUTTONDOWN ? TMouseButton::mbRight : TMouseButton::mbMiddle;
      if (OnMouseDown) OnMouseDown(this, b, MouseShift(wParam), x, y);
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      TMouseButton b = msg == WM_LBUTTONUP ? TMouseButton::mbLeft
                       : msg == WM_RBUTTONUP ? TMouseButton::mbRight : TMouseButton::mbMiddle;
      if (OnMouseUp) OnMouseUp(this, b, MouseShift(wParam), x, y);
      // After OnMouseUp, a right-button release pops an AutoPopup menu at the screen point, with
      // this control recorded as PopupComponent.
      if (msg == WM_RBUTTONUP && PopupMenu != nullptr && PopupMenu->AutoPopup) {
        TPoint p = ClientToScreen(TPoint{x, y});
        PopupMenu->PopupComponent = this;
        PopupMenu->Popup(p.X, p.Y);
      }
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      if (OnDblClick) OnDblClick(this);
      return 0;
    case WM_MOUSEMOVE:
      if (OnMouseMove) OnMouseMove(this, MouseShift(wParam), x, y);
      return 0;
    default:
      return DefWindowProc(handle_, msg, wParam, lParam);
  }
}

std::vector<TWinControl*> TWinControl::WinChildrenInTabOrder() const {
  std::vector<TWinControl*> list;
  for (TControl* c : controls_) {
    if (auto* w = dynamic_cast<TWinControl*>(c)) list.push_back(w);
  }
  // The stable sort keeps insertion order among equal tab orders.
  std::stable_sort(list.begin(), list.end(), [](TWinControl* a, TWinControl* b) { return a->tabOrder_ < b->tabOrder_; });
  return list;
}

// The answer is the position in the sorted list, not the stored value. For example, with tab
// orders 5, 2 and 9, the control set to 5 answers 1; without a parent the answer is -1.
int TWinControl::TabOrder() const {
  if (parent_ == nullptr) return -1;
  std::vector<TWinControl*> list = parent_->WinChildrenInTabOrder();
  auto it = std::find(list.begin(), list.end(), this);
  return static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int order) { tabOrder_ = order; }

bool TWinControl::CanFocus() const {
  for (const TControl* c = this; c != nullptr; c = c->Parent()) {
    // Each ancestor must be visible and enabled as well.
    if (!c->Visible() || !c->Enabled()) return false;
  }
  return true;
}

bool TWinControl::Focused() const {
  // A focused Qt child inside this control's widget also counts, since the lookup goes to the
  // nearest TWinControl.
  return Widget() != nullptr && WinControlOfWidget(QApplication::focusWidget()) == this;
}

void TWinControl::SetFocus() {
  // The form records the active control before Qt moves focus.
  if (TForm* f = ParentForm(); f != nullptr && f != this) f->SetActiveControl(this);
  if (Widget() != nullptr) Widget()->setFocus(Qt::OtherFocusReason);
}

void TWinControl::RepeatClick(int x, int y) {
  QWidget* w = Widget();
  if (w == nullptr) return;
  // Coordinates are in this widget's space. The press and release go to the deepest child under
  // the point, or to the widget itself, and sendEvent delivers them synchronously.
  QWidget* target = w->childAt(x, y) != nullptr ? w->childAt(x, y) : w;
  const QPointF local = target->mapFrom(w, QPoint(x, y));
  const QPointF global = target->mapToGlobal(local);
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

void TWinControl::AddChild(TControl* c) { controls_.push_back(c); }

void TWinControl::PlaceChildren() {
  // Used when the client offset changes, so each child widget moves to its new place.
  for (TControl* c : controls_) c->PlaceWidget();
}

void TWinControl::RemoveChild(TControl* c) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
}

// The list is depth first: each child is followed by its own descendants, in tab order at every
// level.
void TWinControl::CollectTabList(std::vector<TWinControl*>& out) const {
  for (TWinControl* w : WinChildrenInTabOrder()) {
    out.push_back(w);
    w->CollectTabList(out);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool forward, bool checkTabStop) const {
  std::vector<TWinControl*> list;
  CollectTabList(list);
  if (list.empty()) return nullptr;
  int n = static_cast<int>(list.size());
  int start = static_cast<int>(std::find(list.begin(), list.end(), current) - list.begin());
  // When current is not in the list, the start is set so that the first step lands on the first
  // entry going forward, or on the last going backward.
  if (start == n) start = forward ? n - 1 : 0;
  for (int step = 1; step <= n; ++step) {
    // The double modulo keeps backward indices non-negative. For example, with n 3, start 0 and
    // step 1, ((-1)%3+3)%3 gives 2.
    int i = forward ? (start + step) % n : ((start - step) % n + n) % n;
    TWinControl* c = list[static_cast<size_t>(i)];
    // Coming back round to current means no other control qualifies, so the answer is null.
    if (c == current) break;
    if (!c->CanFocus()) continue;
    if (checkTabStop && !c->TabStop) continue;
    // Containers (panels, group boxes, pages) hold the focus only when nothing inside can.
    if (c->ControlCount() > 0 && !c->TabStop) continue;
    return c;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool forward, bool checkTabStop) {
  if (TWinControl* next = FindNextControl(current, forward, checkTabStop)) next->SetFocus();
}

// A resized container lays out its aligned children again.
void TWinControl::BoundsChanged() { Realign(); }

// Edges are taken in the order top, bottom, left, right, client, and each placed control shrinks
// the remaining area. For example, in 0,0,200,100 a top control of height 20 gets 0,0,200,20 and a
// client control then gets 0,20,200,80. Hidden controls are skipped, and several client controls
// all get the same rectangle.
void TWinControl::Realign() {
  TRect area = AlignArea();
  auto place = [&](TAlign which) {
    for (TControl* c : controls_) {
      if (c->align_ != which || !c->visible_) continue;
      int l = c->left_, t = c->top_, w = c->width_, h = c->height_;
      switch (which) {
        case TAlign::alTop: l = area.Left; t = area.Top; w = area.Width(); area.Top += h; break;
        case TAlign::alBottom: l = area.Left; w = area.Width(); area.Bottom -= h; t = area.Bottom; break;
        case TAlign::alLeft: l = area.Left; t = area.Top; h = area.Height(); area.Left += w; break;
        case TAlign::alRight: t = area.Top; h = area.Height(); area.Right -= w; l = area.Right; break;
        case TAlign::alClient: l = area.Left; t = area.Top; w = area.Width(); h = area.Height(); break;
        default: break;
      }
      TAlign keep = c->align_;
      // While alignment is off, SetBounds does not call the parent's Realign, which would start
      // this pass over again.
      c->align_ = TAlign::alNone;  // no realign loop from inside
      c->SetBounds(l, t, w, h);
      c->align_ = keep;
    }
  };
  place(TAlign::alTop);
  place(TAlign::alBottom);
  place(TAlign::alLeft);
  place(TAlign::alRight);
  place(TAlign::alClient);
}

bool TWinControl::DoKeyDown(std::uint16_t& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
  // A handler marks the key as consumed by setting it to 0, and true is then returned to the
  // caller.
  return key == 0;
}

bool TWinControl::DoKeyUp(std::uint16_t& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
  return key == 0;
}

bool TWinControl::DoKeyPress(char& key) {
  if (OnKeyPress) OnKeyPress(this, key);
  return key == 0;
}

bool TWinControl::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "TabOrder") SetTabOrder(LayoutInt(v));
  else if (name == "TabStop") TabStop = LayoutBool(v);
  else if (name == "OnEnter") OnEnter = events.Get<TNotifyEvent>(LayoutIdent(v));
  else if (name == "OnExit") OnExit = events.Get<TNotifyEvent>(LayoutIdent(v));
  else if (name == "OnKeyDown") OnKeyDown = events.Get<TKeyEvent>(LayoutIdent(v));
  else if (name == "OnKeyUp") OnKeyUp = events.Get<TKeyEvent>(LayoutIdent(v));
  else if (name == "OnKeyPress") OnKeyPress = events.Get<TKeyPressEvent>(LayoutIdent(v));
  else return TControl::SetLayoutProperty(name, v, events);
  return true;
}

// ----------------------------------------------------------- TCustomControl

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {
  // Custom controls default to the window colour and always carry their own host widget.
  color_ = clWindow;
  auto* host = new TControlHost(this);
  SetWidget(host);
}

// The border changes both the client offset and the client area, so the bars are laid out again,
// the host repaints, children are re-placed and aligned children are laid out again.
void TCustomControl::SetBorderStyle(TBorderStyle s) {
  borderStyle_ = s;
  if (auto* host = dynamic_cast<TControlHost*>(Widget())) {
    host->LayoutBars();
    host->update();
  }
  PlaceChildren();
  Realign();
}

TCanvas* TCustomControl::Canvas() const {
  // During WM_PAINT this is the painting canvas. Outside painting it is the host's overlay canvas,
  // created on first use.
  if (canvas_ != nullptr) return canvas_;
  auto* host = dynamic_cast<TControlHost*>(Widget());
  return host != nullptr ? host->OutOfPaintCanvas() : nullptr;
}

TPoint TCustomControl::ClientOffset() const {
  auto* host = dynamic_cast<TControlHost*>(Widget());
  // The offset is the border width: 2 for bsSingle, 0 otherwise.
  return host != nullptr ? TPoint{host->BorderWidth(), host->BorderWidth()} : TPoint{0, 0};
}

TRect TCustomControl::ClientRect() const {
  if (auto* host = dynamic_cast<TControlHost*>(Widget())) {
    // The client starts at 0,0 and excludes the border and any visible bars.
    TRect r = host->ClientRectOfControl();
    return TRect{0, 0, r.Width(), r.Height()};
  }
  return TRect{0, 0, width_, height_};
}

LRESULT TCustomControl::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // wParam carries a TPaintStruct pointer, and a null one or one without a canvas is ignored.
  // canvas_ points at the painting canvas only for Paint and is restored even when Paint throws.
  // The font and brush are reset from the control at every paint.
  if (msg == WM_PAINT) {
    auto* ps = reinterpret_cast<TPaintStruct*>(wParam);
    if (ps == nullptr || ps->canvas == nullptr) return 0;
    TCanvas* saved = canvas_;
    canvas_ = ps->canvas;
    canvas_->Font = font_;
    canvas_->Brush.Color = color_;
    try {
      Paint();
    } catch (...) {
      canvas_ = saved;
      throw;
    }
    canvas_ = saved;
    return 0;
  }
  return TWinControl::WndProc(msg, wParam, lParam);
}

void TCustomControl::PaintTo(TCanvas& canvas, const TRect& updateRect) {
  TPaintStruct ps{&canvas, updateRect};
  // Painting into any canvas goes through the handle, which is created here if needed.
  SendMessage(Handle(), WM_PAINT, reinterpret_cast<WPARAM>(&ps), 0);
}

bool TCustomControl::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "BorderStyle") {
    static const std::pair<const char*, TBorderStyle> kStyles[] = {
        {"bsNone", TBorderStyle::bsNone}, {"bsSingle", TBorderStyle::bsSingle}};
    SetBorderStyle(LayoutEnum(v, kStyles));
    return true;
  }
  return TWinControl::SetLayoutProperty(name, v, events);
}

// ------------------------------------------------------------ TControlHost

TControlHost::TControlHost(TCustomControl* control)
    : control_(control), hbar_(new QScrollBar(Qt::Horizontal, this)), vbar_(new QScrollBar(Qt::Vertical, this)) {
  // Opaque painting means the whole update area is drawn each time. Mouse tracking lets moves
  // without a button pressed reach WM_MOUSEMOVE. The bars stay hidden and take no focus until
  // shown, and a slider release arrives as action -1, which ScrollAction maps to SB_THUMBPOSITION.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::TabFocus);
  setMouseTracking(true);
  hbar_->hide();
  vbar_->hide();
  hbar_->setFocusPolicy(Qt::NoFocus);
  vbar_->setFocusPolicy(Qt::NoFocus);
  QObject::connect(hbar_, &QScrollBar::actionTriggered, [this](int a) { ScrollAction(SB_HORZ, a); });
  QObject::connect(vbar_, &QScrollBar::actionTriggered, [this](int a) { ScrollAction(SB_VERT, a); });
  QObject::connect(hbar_, &QScrollBar::sliderReleased, [this] { ScrollAction(SB_HORZ, -1); });
  QObject::connect(vbar_, &QScrollBar::sliderReleased, [this] { ScrollAction(SB_VERT, -1); });
}

int TControlHost::BorderWidth() const { return control_->BorderStyle() == TBorderStyle::bsSingle ? 2 : 0; }

// The rectangle is in host coordinates and clamped at 0. For example, 100x50 with bsSingle and a
// visible 16-pixel vertical bar gives {2,2,82,48}.
TRect TControlHost::ClientRectOfControl() const {
  int b = BorderWidth();
  int w = width() - 2 * b - (vbar_->isHidden() ? 0 : vbar_->sizeHint().width());
  int h = height() - 2 * b - (hbar_->isHidden() ? 0 : hbar_->sizeHint().height());
  return TRect{b, b, b + std::max(0, w), b + std::max(0, h)};
}

void TControlHost::ShowBar(int bar, bool show) {
  // wanted_ records the request so RangeChanged can hide a wanted bar while its range is empty and
  // show it again once the range has room.
  wanted_[bar == SB_HORZ ? 0 : 1] = show;
  SetBarVisible(bar, show);
}

void TControlHost::RangeChanged(int bar) {
  QScrollBar* sb = Bar(bar);
  if (wanted_[bar == SB_HORZ ? 0 : 1]) SetBarVisible(bar, sb->maximum() > sb->minimum());
}

void TControlHost::SetBarVisible(int bar, bool visible) {
  QScrollBar* sb = Bar(bar);
  // Nothing happens when the state is unchanged. Otherwise the bars are laid out again, and a
  // synthetic resize event sends the control WM_SIZE with the new client size.
  if (sb->isHidden() == !visible) return;
  sb->setVisible(visible);
  LayoutBars();
  QResizeEvent e(size(), size());
  resizeEvent(&e);
  update();
}

void TControlHost::LayoutBars() {
  int b = BorderWidth();
  int vw = vbar_->sizeHint().width(), hh = hbar_->sizeHint().height();
  bool hv = !hbar_->isHidden(), vv = !vbar_->isHidden();
  // Both bars sit inside the border, each shortened by the other's thickness when both show, and
  // they are raised above the control's children.
  vbar_->setGeometry(width() - b - vw, b, vw, height() - 2 * b - (hv ? hh : 0));
  hbar_->setGeometry(b, height() - b - hh, width() - 2 * b - (vv ? vw : 0), hh);
  vbar_->raise();
  hbar_->raise();
}

void TControlHost::ScrollAction(int bar, int action) {
  QScrollBar* sb = Bar(bar);
  // Qt actions are mapped to SB codes and any other action is ignored.
  int code = -1;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
    case -1: code = SB_THUMBPOSITION; break;
    default: return;
  }
  // The position is given only for thumb messages, as Windows does.
  int pos = (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) ? sb->sliderPosition() : 0;
  // The control decides where the bar goes: undo Qt's own step.
  if (code != SB_THUMBTRACK && code != SB_THUMBPOSITION) sb->setSliderPosition(sb->value());
  UINT msg = bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
  HWND wnd = EventHandle();
  if (wnd == 0) return;
  Application().Guard([&] {
    // The code goes in the low word and the position in the high word; the position is masked to
    // 16 bits, so values above 65535 wrap. A thumb release is followed by SB_ENDSCROLL.
    SendMessage(wnd, msg, static_cast<WPARAM>((code & 0xFFFF) | ((pos & 0xFFFF) << 16)), 0);
    if (code == SB_THUMBPOSITION) SendMessage(wnd, msg, SB_ENDSCROLL, 0);
  });
}

void TControlHost::paintEvent(QPaintEvent* e) {
  pending -= e->region();
  QPainter p(this);
  // The border is a sunken frame of two pixels: shadow and highlight outside, dark shadow and
  // light inside.
  int b = BorderWidth();
  if (b > 0) {
    p.setPen(ToQColor(clBtnShadow));
    p.drawLine(0, 0, width() - 1, 0);
    p.drawLine(0, 0, 0, height() - 1);
    p.setPen(ToQColor(clBtnHighlight));
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    p.setPen(ToQColor(cl3DDkShadow));
    p.drawLine(1, 1, width() - 2, 1);
    p.drawLine(1, 1, 1, height() - 2);
    p.setPen(ToQColor(cl3DLight));
    p.drawLine(1, height() - 2, width() - 2, height() - 2);
    p.drawLine(width() - 2, 1, width() - 2, height() - 2);
  }
  TRect client = ClientRectOfControl();
  QRect clientQ(client.Left, client.Top, client.Width(), client.Height());
  QRect update = e->rect().intersected(clientQ);
  // The corner square between two visible bars belongs to no client, so it is filled with the face
  // colour.
  if (!hbar_->isHidden() && !vbar_->isHidden()) {
    p.fillRect(QRect(client.Right, client.Bottom, width() - b - client.Right, height() - b - client.Bottom),
               ToQColor(clBtnFace));
  }
  if (update.isEmpty()) return;
  // Translating the painter puts canvas coordinates in client space. rc has an exclusive right and
  // bottom, hence the +1 on Qt's inclusive edges.
  p.translate(b, b);
  p.setClipRect(update.translated(-b, -b));
  TQtCanvas canvas(&p);
  TRect rc{update.left() - b, update.top() - b, update.right() + 1 - b, update.bottom() + 1 - b};
  canvas.SetClipRect(rc);
  canvas.Font = control_->Font();
  canvas.Brush.Color = control_->Color();
  HWND wnd = EventHandle();
  // Without a handle only the background is filled.
  if (wnd == 0) {
    canvas.FillRect(rc);
    return;
  }
  Application().GuardDeferred([&] {
    // A zero answer to WM_ERASEBKGND means the control did not erase, so the brush fills the area
    // before WM_PAINT.
    if (SendMessage(wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(&canvas), 0) == 0) canvas.FillRect(rc);
    TPaintStruct ps{&canvas, rc};
    SendMessage(wnd, WM_PAINT, reinterpret_cast<WPARAM>(&ps), 0);
  });
  // What was drawn outside painting goes on top; a place painted anew for an invalidation
  // loses the plain (not XOR) drawing there, as a window's pixels would.
  QRegion shown = shownOnly_.intersected(e->region());
  shownOnly_ -= e->region();
  // repainted is true when part of the update was not asked for only by LayersChanged; the copy
  // layer is then cleared there.
  PaintLayers(p, update.translated(-b, -b), !(QRegion(update) - shown).isEmpty());
  TRect caret;
  // The caret is inverted last, on top of the layers.
  if (CaretDrawnIn(wnd, caret)) canvas.InvertRect(caret);
}

TCanvas* TControlHost::OutOfPaintCanvas() {
  if (!overlay_) {
    // The overlay takes the control's font and colour only when created; later changes are not
    // copied to it.
    overlay_ = std::make_unique<TOverlayCanvas>(this);
    overlay_->Font = control_->Font();
    overlay_->Brush.Color = control_->Color();
  }
  return overlay_.get();
}

namespace {
// A layer of the client's size; a layer of another size starts again empty.
QImage& SizedLayer(QImage& layer, const TRect& client, QImage::Format format, QRgb empty) {
  // Layers are at least 1x1, so an empty client still gets a valid image.
  QSize size(std::max(1, client.Width()), std::max(1, client.Height()));
  if (layer.size() != size) {
    layer = QImage(size, format);
    layer.fill(empty);
  }
  return layer;
}
}  // namespace

QImage& TControlHost::CopyLayer() {
  // Transparent pixels leave the painted control visible wherever nothing was copied.
  return SizedLayer(copyLayer_, ClientRectOfControl(), QImage::Format_ARGB32_Premultiplied, qRgba(0, 0, 0, 0));
}

// XOR drawing on black: black pixels leave the screen as it is when XORed on top.
QImage& TControlHost::XorLayer() { return SizedLayer(xorLayer_, ClientRectOfControl(), QImage::Format_RGB32, qRgb(0, 0, 0)); }

void TControlHost::LayersChanged() {
  TRect c = ClientRectOfControl();
  QRect all(c.Left, c.Top, c.Width(), c.Height());
  // The whole client is marked as shown only, so the repaint composites the layers without
  // clearing the copy layer.
  shownOnly_ += all;
  update(all);
}

// `update` in client coordinates; the painter is already moved to the client's origin.
void TControlHost::PaintLayers(QPainter& p, const QRect& update, bool repainted) {
  // A layer whose size no longer matches the client is skipped, not scaled.
  TRect c = ClientRectOfControl();
  QSize size(c.Width(), c.Height());
  if (!copyLayer_.isNull() && copyLayer_.size() == size) {
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(update.topLeft(), copyLayer_, update);
    if (repainted) {
      QPainter clear(&copyLayer_);
      clear.setCompositionMode(QPainter::CompositionMode_Clear);
      clear.fillRect(update, Qt::transparent);
    }
  }
  if (!xorLayer_.isNull() && xorLayer_.size() == size) {
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.drawImage(update.topLeft(), xorLayer_, update);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
}

// After a failed creation no further attempt is made until a handle exists, which resets the flag.
// The error is reported from the event loop.
HWND TControlHost::EventHandle() {
  if (control_->HandleAllocated()) {
    creationFailed_ = false;
    return control_->Handle();
  }
  if (creationFailed_) return 0;
  try {
    return control_->Handle();
  } catch (...) {
    creationFailed_ = true;
    // Shown from the loop: a dialog inside a paint or resize event would run a loop there.
    std::exception_ptr error = std::current_exception();
    Application().GuardDeferred([&] { std::rethrow_exception(error); });
  }
  return 0;
}

void TControlHost::resizeEvent(QResizeEvent*) {
  LayoutBars();
  TRect c = ClientRectOfControl();
  HWND wnd = EventHandle();
  if (wnd == 0) return;
  // lParam carries the client size, without border or bars, not the widget size.
  Application().GuardDeferred([&] { SendMessage(wnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.Width(), c.Height())); });
}

namespace {
// The mouse-key flags of mouse messages.
WPARAM MouseKeys(Qt::MouseButtons b, Qt::KeyboardModifiers mods) {
  // There is no Alt flag, matching Windows mouse key flags.
  WPARAM keys = 0;
  if (b & Qt::LeftButton) keys |= MK_LBUTTON;
  if (b & Qt::RightButton) keys |= MK_RBUTTON;
  if (b & Qt::MiddleButton) keys |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (mods & Qt::ControlModifier) keys |= MK_CONTROL;
  return keys;
}
}  // namespace

void TControlHost::SendMouse(UINT msg, QMouseEvent* e) {
  WPARAM keys = MouseKeys(e->buttons(), e->modifiers());
  NoteMouseButtons(e->buttons());
  // Positions are made relative to the client origin, so the border and bars do not shift them.
  QPoint p = e->position().toPoint() - ClientOrigin();
  HWND wnd = EventHandle();
  if (wnd == 0) return;
  Application().Guard([&] {
    // On a move, WM_SETCURSOR goes first; a zero answer lets the host show the control's Cursor.
    if (msg == WM_MOUSEMOVE && SendMessage(wnd, WM_SETCURSOR, wnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)) == 0)
      setCursor(ToQtCursor(control_->Cursor()));
    SendMessage(wnd, msg, keys, MAKELPARAM(p.x(), p.y()));
  });
}

namespace {
UINT DownMessage(Qt::MouseButton b) {
  // Buttons other than right and middle are treated as the left button.
  return b == Qt::RightButton ? WM_RBUTTONDOWN : b == Qt::MiddleButton ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
}
UINT UpMessage(Qt::MouseButton b) {
  return b == Qt::RightButton ? WM_RBUTTONUP : b == Qt::MiddleButton ? WM_MBUTTONUP : WM_LBUTTONUP;
}
UINT DblMessage(Qt::MouseButton b) {
  return b == Qt::RightButton ? WM_RBUTTONDBLCLK : b == Qt::MiddleButton ? WM_MBUTTONDBLCLK : WM_LBUTTONDBLCLK;
}
}  // namespace

void TControlHost::mousePressEvent(QMouseEvent* e) { SendMouse(DownMessage(e->button()), e); }
void TControlHost::mouseReleaseEvent(QMouseEvent* e) { SendMouse(UpMessage(e->button()), e); }
void TControlHost::mouseDoubleClickEvent(QMouseEvent* e) { SendMouse(DblMessage(e->button()), e); }
void TControlHost::mouseMoveEvent(QMouseEvent* e) { SendMouse(WM_MOUSEMOVE, e); }

// WM_MOUSEWHEEL: the key flags in the low word of wParam, the turn in the high word (120
// a notch, positive away from the user), the pointer in screen coordinates in lParam.
void TControlHost::wheelEvent(QWheelEvent* e) {
  // Only the vertical turn is used, and zero (for example a horizontal scroll) is ignored so the
  // parent widget can take it. A negative delta such as -120 is masked to 0xFF88 in the high word.
  int delta = e->angleDelta().y();
  HWND wnd = delta == 0 ? 0 : EventHandle();
  if (wnd == 0) {
    e->ignore();
    return;
  }
  WPARAM keys = MouseKeys(e->buttons(), e->modifiers());
  QPoint g = e->globalPosition().toPoint();
  Application().Guard([&] {
    SendMessage(wnd, WM_MOUSEWHEEL, (keys & 0xFFFF) | (static_cast<WPARAM>(delta & 0xFFFF) << 16),
                MAKELPARAM(g.x(), g.y()));
  });
}

}  // namespace platform
