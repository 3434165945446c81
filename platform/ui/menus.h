// Menus: TMenuItem (caption with & accelerator, shortcut, checked, enabled, visible, hint,
// nested items, OnClick), TMainMenu (the form's menu bar) and TPopupMenu (shown at a screen
// point, or on a right click of a control whose PopupMenu it is).
#pragma once

#include <string>
#include <vector>

#include "platform/ui/classes.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace platform {

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& text);
  // Shortcut text as the class library shows it ("Ctrl+P", "F1", "Shift+Del"); empty for none.
  const std::string& ShortCut() const { return shortcut_; }
  void SetShortCut(const std::string& text);
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  std::string Hint;
  int HelpContext = 0;
  bool RadioItem = false;
  int GroupIndex = 0;

  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int i) const { return items_.at(static_cast<size_t>(i)); }
  TMenuItem* Parent() const { return parent_; }
  void Add(TMenuItem* item);
  void Remove(TMenuItem* item);

  TNotifyEvent OnClick;
  // What choosing the item does: runs OnClick.
  void Click();

  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;
  bool AddLayoutChild(TComponent* child) override;

  // Layer use.
  QAction* Action() const { return action_; }
  QMenu* SubMenu();
  // The item under this one (itself included) whose shortcut is `key` (a Qt key
  // combination), or null. Menu shortcuts are not Qt's: the layer's key chain tries them
  // first, for the focused control's pop-up menus and then the form's menu.
  TMenuItem* FindShortCut(int key);
  // What pressing the item's shortcut does: each parent's OnClick runs first (the program
  // brings the item up to date there), then the item's when it is enabled.
  void ShortCutClick();

 private:
  void Rebuild();
  std::string caption_;
  std::string shortcut_;
  bool checked_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  std::vector<TMenuItem*> items_;
  TMenuItem* parent_ = nullptr;
  QAction* action_ = nullptr;
  QMenu* subMenu_ = nullptr;
};

class TMenu : public TComponent {
 public:
  explicit TMenu(TComponent* owner);
  ~TMenu() override;
  TMenuItem* Items() const { return root_; }
  // Runs the item whose shortcut the key is (a Qt key combination); false when none has it.
  bool IsShortCut(int key);
  // The item of that name anywhere in the menu, or null.
  TMenuItem* FindItem(const std::string& name) const;
  bool AddLayoutChild(TComponent* child) override;

 protected:
  TMenuItem* root_;
};

class TMainMenu : public TMenu {
 public:
  explicit TMainMenu(TComponent* owner) : TMenu(owner) {}
  // Layer use: fills a menu bar with the top-level items.
  void AttachTo(QMenuBar* bar);
};

class TPopupMenu : public TMenu {
 public:
  explicit TPopupMenu(TComponent* owner) : TMenu(owner) {}
  TNotifyEvent OnPopup;
  TComponent* PopupComponent = nullptr;
  // Whether a right click on a control whose PopupMenu this is shows it.
  bool AutoPopup = true;
  // Shows the menu at a screen point (does not wait for a choice).
  void Popup(int x, int y);
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;
  QMenu* Menu() const { return root_->SubMenu(); }
};

}  // namespace platform
