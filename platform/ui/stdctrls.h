// The standard controls as thin classes over Qt widgets, with the class library's names:
// buttons (TButton, TBitBtn, TSpeedButton), TLabel, TEdit, TMemo, TCheckBox, TRadioButton,
// TComboBox, TListBox, TGroupBox, TPanel, the tab strip TTabSet, TPageControl with its
// TTabSheet pages, and TTimer. Text is 1252 inside; Qt sees UTF-8 only here.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/stringlist.h"

namespace platform {

class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* owner);
  bool Default() const { return default_; }
  void SetDefault(bool v);
  bool Cancel = false;
  int ModalResult = mrNone;
  // Press as a click does: sets the form's ModalResult when nonzero, runs OnClick.
  void Click() override;
  void SetCaption(const std::string& text) override;
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;

 protected:
  LRESULT DialogCode(WPARAM) const override { return DLGC_BUTTON; }

 private:
  bool default_ = false;
};

enum class TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

class TBitBtn : public TButton {
 public:
  explicit TBitBtn(TComponent* owner) : TButton(owner) {}
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;
};

class TSpeedButton : public TGraphicControl {
 public:
  explicit TSpeedButton(TComponent* owner);
  int GroupIndex = 0;
  bool AllowAllUp = false;
  bool Down() const;
  void SetDown(bool v);
  void SetCaption(const std::string& text) override;
  void Click() override;
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;
};

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TComponent* owner);
  void SetCaption(const std::string& text) override;
  TWinControl* FocusControl = nullptr;
  void SetAlignment(TAlignment a);
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;
  void Notification(TComponent* component, TOperation operation) override;

 protected:
  void ApplyColor() override;

 private:
  TAlignment alignment_ = TAlignment::taLeftJustify;
  bool transparent_ = false;
};

class TEdit : public TWinControl {
 public:
  explicit TEdit(TComponent* owner);
  std::string Caption() const override;
  void SetCaption(const std::string& text) override;
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int n);
  bool ReadOnly() const;
  void SetReadOnly(bool v);
  int SelStart() const;
  int SelLength() const;
  void SelectAll();
  TNotifyEvent OnChange;
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;

 private:
  int maxLength_ = 0;
};

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo : public TWinControl {
 public:
  explicit TMemo(TComponent* owner);
  // The lines; changing them updates the control.
  TStringList& Lines() { return lines_; }
  std::string Caption() const override;
  void SetCaption(const std::string& text) override;
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int n) { maxLength_ = n; }
  void SetReadOnly(bool v);
  void SetScrollBars(TScrollStyle s);
  void SetWordWrap(bool v);
  bool WantReturns = true;
  bool WantTabs = false;
  // Caret line and column (0-based), and moving the caret.
  int CaretLine() const;
  int CaretColumn() const;
  void SetCaret(int line, int column);
  TNotifyEvent OnChange;
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;

 protected:
  LRESULT DialogCode(WPARAM key) const override;

 private:
  void LinesToWidget();
  TStringList lines_;
  int maxLength_ = 0;
  bool syncing_ = false;
};

class TCheckBox : public TWinControl {
 public:
  explicit TCheckBox(TComponent* owner);
  bool Checked() const;
  void SetChecked(bool v);
  void SetCaption(const std::string& text) override;
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;

 protected:
  LRESULT DialogCode(WPARAM) const override { return DLGC_BUTTON; }
};

// Radio buttons of one parent exclude each other; only the checked one is a tab stop.
class TRadioButton : public TWinControl {
 public:
  explicit TRadioButton(TComponent* owner);
  bool Checked() const;
  void SetChecked(bool v);
  void SetCaption(const std::string& text) override;
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;

 protected:
  // Arrows move among the radio buttons of the parent and check the one reached.
  LRESULT DialogCode(WPARAM) const override { return DLGC_BUTTON | DLGC_RADIOBUTTON | DLGC_WANTARROWS; }
};

enum class TComboBoxStyle { csDropDown, csDropDownList, csSimple };

class TComboBox : public TWinControl {
 public:
  explicit TComboBox(TComponent* owner);
  ~TComboBox() override;
  TStringList& Items() { return items_; }
  int ItemIndex() const;
  void SetItemIndex(int i);
  std::string Caption() const override;
  void SetCaption(const std::string& text) override;
  void SetSorted(bool v);
  void SetStyle(TComboBoxStyle s);
  bool DroppedDown() const;
  void SetDroppedDown(bool v);
  int MaxLength = 0;
  // The user edited the text or chose an item (not fired when the program sets them).
  TNotifyEvent OnChange;
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;

 private:
  void ItemsToWidget();
  TStringList items_;
  TComboBoxStyle style_ = TComboBoxStyle::csDropDown;
  bool syncing_ = false;
};

class TListBox : public TWinControl {
 public:
  explicit TListBox(TComponent* owner);
  ~TListBox() override;
  TStringList& Items() { return items_; }
  int ItemIndex() const;
  void SetItemIndex(int i);
  void SetSorted(bool v);
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;

 private:
  void ItemsToWidget();
  TStringList items_;
  bool syncing_ = false;
};

class TGroupBox : public TWinControl {
 public:
  explicit TGroupBox(TComponent* owner);
  void SetCaption(const std::string& text) override;
  TRect ClientRect() const override;
};

enum class TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public TWinControl {
 public:
  explicit TPanel(TComponent* owner);
  void SetCaption(const std::string& text) override;
  void SetBevelOuter(TBevelCut b);
  void SetAlignment(TAlignment a);
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;

 protected:
  void ApplyColor() override;
  LRESULT DialogCode(WPARAM) const override { return 0; }

 private:
  TBevelCut bevelOuter_ = TBevelCut::bvRaised;
  TAlignment alignment_ = TAlignment::taCenter;
};

// A row of tabs along the bottom of a list (no pages of its own).
class TTabSet : public TWinControl {
 public:
  explicit TTabSet(TComponent* owner);
  ~TTabSet() override;
  TStringList& Tabs() { return tabs_; }
  int TabIndex() const;
  void SetTabIndex(int i);
  TTabChangeEvent OnChange;
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;

 private:
  void TabsToWidget();
  TStringList tabs_;
  bool syncing_ = false;
};

class TPageControl;

class TTabSheet : public TWinControl {
 public:
  explicit TTabSheet(TComponent* owner);
  TPageControl* PageControl() const { return pageControl_; }
  void SetPageControl(TPageControl* pc);
  int PageIndex() const;
  void SetCaption(const std::string& text) override;
  void SetParent(TWinControl* parent) override;
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;

 private:
  friend class TPageControl;
  TPageControl* pageControl_ = nullptr;
};

class TPageControl : public TWinControl {
 public:
  explicit TPageControl(TComponent* owner);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TTabSheet* Pages(int i) const { return pages_.at(static_cast<size_t>(i)); }
  TTabSheet* ActivePage() const;
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const;
  void SetActivePageIndex(int i);
  // The user chose another page (not fired when the program sets the page).
  TNotifyEvent OnChange;
  TRect ClientRect() const override;
  // Layer and test use: the tab strip.
  QWidget* TabBar() const;
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;
  void Loaded() override;

 private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);
  std::vector<TTabSheet*> pages_;
  std::string activePageName_;
  bool settingPage_ = false;  // OnChange is for the user's choice only
};

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned ms);
  TNotifyEvent OnTimer;
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;
  void Loaded() override;

 private:
  void Update();
  HWND window_ = 0;
  bool enabled_ = true;
  unsigned interval_ = 1000;
};

// Registers the classes of this header and of menus.h for layouts (done once, by the
// layer itself before the first layout is read).
void RegisterStandardClasses();

}  // namespace platform
