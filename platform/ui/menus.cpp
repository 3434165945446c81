// Menus over QMenu / QAction.
#include "platform/ui/menus.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

#include "platform/ui/forms.h"
#include "platform/ui/qt_internal.h"

namespace platform {

// The item owns a parentless QAction, deleted in the destructor. Its triggered signal runs Click
// through Application().Guard, so a chosen menu entry reaches OnClick the same way Click does.
TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {
  action_ = new QAction;
  QObject::connect(action_, &QAction::triggered, [this] { Application().Guard([this] { Click(); }); });
}

// Leaves the parent's list first, so the parent never keeps a pointer to a dead item. Children are
// only unlinked, not deleted, so their later destruction skips Remove on this item. The submenu
// goes before the action that points at it.
TMenuItem::~TMenuItem() {
  MarkDestroying();
  if (parent_ != nullptr) parent_->Remove(this);
  for (TMenuItem* child : std::vector<TMenuItem*>(items_)) child->parent_ = nullptr;
  delete subMenu_;
  delete action_;
}

void TMenuItem::SetCaption(const std::string& text) {
  caption_ = text;
  // A separator carries no text: some styles would draw it as a section title.
  action_->setSeparator(text == "-");
  action_->setText(text == "-" ? QString() : ToQt(text));
  if (subMenu_ != nullptr) subMenu_->setTitle(ToQt(text));
}

void TMenuItem::SetShortCut(const std::string& text) {
  shortcut_ = text;
  // PortableText reads the English form, such as "Ctrl+P". Empty text gives an empty sequence and
  // so no shortcut.
  action_->setShortcut(QKeySequence(ToQt(text), QKeySequence::PortableText));
  // Shown in the menu and working while it is open; the form's keys go through the key chain.
  action_->setShortcutContext(Qt::WidgetShortcut);
}

// Searches depth first, the item before its children, and returns the first match. A hidden item
// hides its whole subtree. Only single-chord shortcuts match: toCombined gives key plus modifiers,
// so a two-chord sequence is never found.
TMenuItem* TMenuItem::FindShortCut(int key) {
  if (!visible_) return nullptr;
  if (!shortcut_.empty() && action_->shortcut().count() == 1 && action_->shortcut()[0].toCombined() == key)
    return this;
  for (TMenuItem* child : items_) {
    if (TMenuItem* found = child->FindShortCut(key)) return found;
  }
  return nullptr;
}

void TMenuItem::ShortCutClick() {
  std::vector<TMenuItem*> parents;
  // Inserting at the front puts the chain outermost first. For item C under B under the menu's
  // root A, parents is A, B, so A's OnClick runs, then B's.
  for (TMenuItem* p = parent_; p != nullptr; p = p->parent_) parents.insert(parents.begin(), p);
  for (TMenuItem* p : parents) {
    if (p->OnClick) p->OnClick(p);
  }
  // Enabled is read only after the parents' handlers, which may change it.
  if (enabled_) Click();
}

// An item whose check the program sets is a switch: it shows its box ticked or not.
void TMenuItem::SetChecked(bool v) {
  checked_ = v;
  // Any call, even with false, makes the action checkable.
  action_->setCheckable(true);
  action_->setChecked(v);
}

void TMenuItem::SetEnabled(bool v) {
  enabled_ = v;
  action_->setEnabled(v);
}

void TMenuItem::SetVisible(bool v) {
  visible_ = v;
  action_->setVisible(v);
}

QMenu* TMenuItem::SubMenu() {
  // Created on first use, parentless and titled with the caption; setMenu makes the action open
  // it.
  if (subMenu_ == nullptr) {
    subMenu_ = new QMenu(ToQt(caption_));
    action_->setMenu(subMenu_);
  }
  return subMenu_;
}

void TMenuItem::Add(TMenuItem* item) {
  // An item sits in at most one list: moving it to another parent takes it out of the old one
  // first.
  if (item->parent_ != nullptr) item->parent_->Remove(item);
  item->parent_ = this;
  items_.push_back(item);
  SubMenu()->addAction(item->action_);
}

void TMenuItem::Remove(TMenuItem* item) {
  // Removing an item that is not a child leaves the list as it was but still clears the item's
  // parent_.
  items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
  if (subMenu_ != nullptr) subMenu_->removeAction(item->action_);
  item->parent_ = nullptr;
}

void TMenuItem::Click() {
  // A checkable action flips itself; the item's Checked stays what the program sets.
  if (action_->isChecked() != checked_) action_->setChecked(checked_);
  if (OnClick) OnClick(this);
}

bool TMenuItem::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "Caption") SetCaption(LayoutString(v));
  else if (name == "ShortCut") {
    // A shortcut given as a number is accepted only as 0, meaning none; any other number fails the
    // layout.
    if (v.kind == TLayoutValue::Kind::String) SetShortCut(LayoutString(v));
    else if (LayoutInt(v) != 0) throw EFormLayoutError("shortcuts are written as text, e.g. 'Ctrl+P'");
  } else if (name == "Checked") SetChecked(LayoutBool(v));
  else if (name == "Enabled") SetEnabled(LayoutBool(v));
  else if (name == "Visible") SetVisible(LayoutBool(v));
  else if (name == "Hint") Hint = LayoutString(v);
  else if (name == "RadioItem") { RadioItem = LayoutBool(v); action_->setCheckable(true); }
  else if (name == "GroupIndex") GroupIndex = LayoutInt(v);
  else if (name == "OnClick") OnClick = events.Get<TNotifyEvent>(LayoutIdent(v));
  else if (name == "HelpContext") HelpContext = LayoutInt(v);
  else return TComponent::SetLayoutProperty(name, v, events);
  // Known names return true; other names go to TComponent, whose answer is passed on.
  return true;
}

bool TMenuItem::AddLayoutChild(TComponent* child) {
  // Only menu items can be laid out under an item; anything else is refused with false.
  auto* item = dynamic_cast<TMenuItem*>(child);
  if (item == nullptr) return false;
  Add(item);
  return true;
}

// The root item has no owner and is deleted by the menu; its destructor unlinks the top-level
// items.
TMenu::TMenu(TComponent* owner) : TComponent(owner), root_(new TMenuItem(nullptr)) {}

TMenu::~TMenu() {
  MarkDestroying();
  delete root_;
}

namespace {
// Walks depth first from the root's children. The root itself is never compared, and the first
// item with that name wins.
TMenuItem* FindIn(TMenuItem* item, const std::string& name) {
  for (int i = 0; i < item->Count(); ++i) {
    TMenuItem* c = item->Items(i);
    if (c->Name() == name) return c;
    if (TMenuItem* found = FindIn(c, name)) return found;
  }
  return nullptr;
}
}  // namespace

TMenuItem* TMenu::FindItem(const std::string& name) const { return FindIn(root_, name); }

bool TMenu::IsShortCut(int key) {
  TMenuItem* item = root_->FindShortCut(key);
  if (item == nullptr) return false;
  item->ShortCutClick();
  return true;
}

bool TMenu::AddLayoutChild(TComponent* child) { return root_->AddLayoutChild(child); }

void TMainMenu::AttachTo(QMenuBar* bar) {
  // Top-level items with children become submenus of the bar; childless ones become plain actions
  // on it.
  for (int i = 0; i < root_->Count(); ++i) {
    TMenuItem* item = root_->Items(i);
    if (item->Count() > 0) bar->addMenu(item->SubMenu());
    else bar->addAction(item->Action());
  }
}

void TPopupMenu::Popup(int x, int y) {
  // OnPopup runs before the menu shows, so the handler can change items first. Popup returns
  // without waiting for a choice.
  if (OnPopup) OnPopup(this);
  QMenu* menu = root_->SubMenu();
  menu->popup(QPoint(x, y));
}

bool TPopupMenu::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "OnPopup") OnPopup = events.Get<TNotifyEvent>(LayoutIdent(v));
  else if (name == "AutoPopup") AutoPopup = LayoutBool(v);
  else return TComponent::SetLayoutProperty(name, v, events);
  return true;
}

}  // namespace platform
