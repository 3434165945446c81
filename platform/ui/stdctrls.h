// The standard controls as thin classes over Qt widgets, with the class library's names:
// buttons (TButton, TBitBtn, TSpeedButton), TLabel, TEdit, TMemo, TCheckBox, TRadioButton,
// TComboBox, TListBox, TGroupBox, TPanel, the tab strip TTabSet, TPageControl with its
// TTabSheet pages, and TTimer. Text is 1252 inside; Qt sees UTF-8 only here.
#pragma once

#include <string>
#include <string_view>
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

// Where a button's glyph sits beside its caption. Buttons show the glyph left or right of
// the caption, speed buttons also above it; the layer refuses what it cannot show.
enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// A button picture as the class library keeps it: NumGlyphs (1 to 4) images side by side
// (up, disabled, down, held down); the colour of the bottom-left pixel is transparent.
struct TGlyph {
  // Reads a picture file's bytes (BMP, PNG ...); false when they are no picture.
  bool Load(const std::string& pictureBytes);
  bool Empty() const { return width == 0; }
  int width = 0, height = 0;
  std::string bytes;  // the picture file as loaded
};

class TBitBtn : public TButton {
 public:
  explicit TBitBtn(TComponent* owner) : TButton(owner) {}
  const TGlyph& Glyph() const { return glyph_; }
  // Shows the picture (see TGlyph); false when the bytes are no picture.
  bool SetGlyph(const std::string& pictureBytes);
  // Takes the picture away: the button shows its caption alone.
  void ClearGlyph();
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int n);
  void SetLayout(TButtonLayout layout);
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;

 private:
  void ShowGlyph();
  TGlyph glyph_;
  int numGlyphs_ = 1;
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
  const TGlyph& Glyph() const { return glyph_; }
  bool SetGlyph(const std::string& pictureBytes);
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int n);
  void SetLayout(TButtonLayout layout);
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;

 private:
  void ShowGlyph();
  TGlyph glyph_;
  int numGlyphs_ = 1;
  TButtonLayout layout_ = TButtonLayout::blGlyphLeft;
};

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TTextLayout { tlTop, tlCenter, tlBottom };

class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TComponent* owner);
  void SetCaption(const std::string& text) override;
  TWinControl* FocusControl = nullptr;
  void SetAlignment(TAlignment a);
  // Vertical place of the text in the label.
  void SetLayout(TTextLayout layout);
  // With AutoSize the label takes the size of its text (width only when it wraps words).
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  void SetWordWrap(bool v);
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;
  void Notification(TComponent* component, TOperation operation) override;

 protected:
  void ApplyColor() override;
  void ApplyFont() override;

 private:
  void FitText();
  TAlignment alignment_ = TAlignment::taLeftJustify;
  TTextLayout layout_ = TTextLayout::tlTop;
  bool transparent_ = false;
  bool autoSize_ = false;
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
  // Selects `length` characters from `start` (the caret goes to the selection's end).
  void SetSelection(int start, int length);
  // Replaces the selection (or inserts at the caret) as typing would, without setting
  // the modified flag.
  void SetSelText(const std::string& text);
  // Set when the user changed the text; setting the text from the program clears it.
  bool Modified() const;
  void SetModified(bool v);
  // Whether the selection stays marked while another control has the focus (false) or
  // is hidden then (true, the default).
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool v);
  // Entering the edit selects its whole text (else the text is left unselected).
  bool AutoSelect = true;
  // With AutoSize the edit's height follows its font.
  void SetAutoSize(bool v);
  // bsNone: no frame; bsSingle (the default): a sunken frame.
  void SetBorderStyle(TBorderStyle s);
  // Shown in place of each character typed (passwords); 0 shows the text itself.
  char PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char c);
  TNotifyEvent OnChange;
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;
  LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Loaded() override;

 protected:
  void ApplyFont() override;

 private:
  void FitHeight();
  int maxLength_ = 0;
  bool autoSize_ = false;
  char passwordChar_ = 0;
  bool hideSelection_ = true;
};

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo : public TWinControl {
 public:
  explicit TMemo(TComponent* owner);
  // The lines; changing them updates the control.
  TStringList& Lines() { return lines_; }
  std::string Caption() const override;
  void SetCaption(const std::string& text) override;
  // What Caption() gives back after SetCaption(text), worked out without a memo: the text
  // held line by line, read back with CR LF between the lines.
  static std::string HeldText(std::string_view text);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int n) { maxLength_ = n; }
  void SetReadOnly(bool v);
  void SetScrollBars(TScrollStyle s);
  void SetWordWrap(bool v);
  // bsNone: no frame; bsSingle (the default): a sunken frame.
  void SetBorderStyle(TBorderStyle s);
  bool WantReturns = true;
  bool WantTabs = false;
  // Caret line and column (0-based), and moving the caret.
  int CaretLine() const;
  int CaretColumn() const;
  void SetCaret(int line, int column);
  // Selection in positions of Text() (a line break counts as its two characters CR LF),
  // as the edit control counts them.
  int SelStart() const;
  int SelLength() const;
  void SetSelection(int start, int length);
  // Replaces the selection as typing would, without setting the modified flag.
  void SetSelText(const std::string& text);
  // Set when the user changed the text; setting the text from the program clears it.
  bool Modified() const;
  void SetModified(bool v);
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool v);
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
  bool hideSelection_ = true;
};

enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCheckBox : public TWinControl {
 public:
  explicit TCheckBox(TComponent* owner);
  bool Checked() const;
  void SetChecked(bool v);
  // The third state shows only with AllowGrayed.
  TCheckBoxState State() const;
  void SetState(TCheckBoxState s);
  void SetAllowGrayed(bool v);
  // taRightJustify (the default): caption right of the box; taLeftJustify: left of it.
  void SetAlignment(TAlignment a);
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
  // taRightJustify (the default): caption right of the button; taLeftJustify: left of it.
  void SetAlignment(TAlignment a);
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
  // What Caption() gives back after SetItemIndex(-1) and SetCaption(text), worked out
  // without changing the box: on an editable box the text as its line holds it (cut to
  // the line's length, line breaks as blanks), else the entry equal to it or nothing.
  std::string HeldText(const std::string& text) const;
  void SetSorted(bool v);
  void SetStyle(TComboBoxStyle s);
  bool DroppedDown() const;
  void SetDroppedDown(bool v);
  // Rows the dropped list shows at most, and the height of one row in pixels.
  void SetDropDownCount(int n);
  void SetItemHeight(int pixels);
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
  // The height of one row in pixels.
  void SetItemHeight(int pixels);
  int ItemHeight() const;
  // The first row shown, and scrolling so that a row is the first shown.
  int TopIndex() const;
  void SetTopIndex(int i);
  // With IntegralHeight the list's height shrinks to whole rows.
  bool IntegralHeight = false;
  // With MultiSelect several rows can be selected (Ctrl and Shift with the mouse).
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool v);
  bool Selected(int i) const;
  void SetSelected(int i, bool v);
  int SelCount() const;
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;
  void Loaded() override;

 private:
  void ItemsToWidget();
  bool multiSelect_ = false;
  TStringList items_;
  int itemHeight_ = 0;
  bool syncing_ = false;
};

class TGroupBox : public TWinControl {
 public:
  explicit TGroupBox(TComponent* owner);
  void SetCaption(const std::string& text) override;
  TRect ClientRect() const override;
};

enum class TBevelCut { bvNone, bvLowered, bvRaised };

// A panel draws, from the outside in: a frame (BorderStyle bsSingle), the outer bevel,
// BorderWidth pixels of its colour, the inner bevel (each bevel BevelWidth wide), then its
// face with the caption centred vertically. Aligned children fill what lies inside.
class TPanel : public TWinControl {
 public:
  explicit TPanel(TComponent* owner);
  void SetCaption(const std::string& text) override;
  TBevelCut BevelOuter() const { return bevelOuter_; }
  TBevelCut BevelInner() const { return bevelInner_; }
  int BevelWidth() const { return bevelWidth_; }
  int BorderWidth() const { return borderWidth_; }
  TBorderStyle BorderStyle() const { return borderStyle_; }
  TAlignment Alignment() const { return alignment_; }
  void SetBevelOuter(TBevelCut b);
  void SetBevelInner(TBevelCut b);
  void SetBevelWidth(int w);
  void SetBorderWidth(int w);
  void SetBorderStyle(TBorderStyle s);
  void SetAlignment(TAlignment a);
  TPoint ClientOffset() const override;
  TRect ClientRect() const override;
  TRect AlignArea() const override;
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;

 protected:
  void ApplyColor() override;
  LRESULT DialogCode(WPARAM) const override { return 0; }

 private:
  void Changed();
  TBevelCut bevelOuter_ = TBevelCut::bvRaised;
  TBevelCut bevelInner_ = TBevelCut::bvNone;
  int bevelWidth_ = 1;
  int borderWidth_ = 0;
  TBorderStyle borderStyle_ = TBorderStyle::bsNone;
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
  // Colours of the selected tab, the other tabs and the strip behind them; with
  // DitherBackground the strip is a dotted mix of its colour and white. The margins are
  // the free pixels before the first tab and after the last.
  TColor SelectedColor = clBtnFace;
  TColor UnselectedColor = clWindow;
  TColor BackgroundColor = clBtnFace;
  bool DitherBackground = true;
  int StartMargin = 5;
  int EndMargin = 5;
  // Applies the colours and margins above after the program changed them.
  void UpdateLook();
  TTabChangeEvent OnChange;
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;
  void Loaded() override;

 private:
  void TabsToWidget();
  void UserChangedTab(int index);
  TStringList tabs_;
  bool syncing_ = false;
  bool changingInCode_ = false;
  int shownIndex_ = -1;
};

class TPageControl;

class TTabSheet : public TWinControl {
 public:
  explicit TTabSheet(TComponent* owner);
  TPageControl* PageControl() const { return pageControl_; }
  void SetPageControl(TPageControl* pc);
  int PageIndex() const;
  int ImageIndex = -1;
  void SetCaption(const std::string& text) override;
  // Whether the page's tab shows (a hidden tab's page cannot be chosen).
  bool TabVisible() const;
  void SetTabVisible(bool visible);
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
  // Fixed tab sizes in pixels (0: as wide or high as the caption needs).
  void SetTabSize(int width, int height);
  TRect ClientRect() const override;
  // Layer and test use: the tab strip.
  QWidget* TabBar() const;
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;
  void Loaded() override;

 protected:
  // The pages fill the pages' area at every size of the control.
  void BoundsChanged() override;

 private:
  friend class TTabSheet;
  void PlacePages();
  void InsertPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);
  std::vector<TTabSheet*> pages_;
  std::string activePageName_;
  int tabIndex_ = -1;
  int tabWidth_ = 0, tabHeight_ = 0;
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
