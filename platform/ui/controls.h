// Controls of the class library over Qt widgets: TControl (bounds, alignment, visibility,
// caption, font, colour, hint, cursor, pop-up menu, mouse events), TWinControl (window
// handle with a window procedure, focus, tab order, key events) and TCustomControl, the
// base of the system's own message-driven, custom-drawn controls.
//
// Key input reaches a windowed control in this order: the form's OnKeyDown/OnKeyPress when
// KeyPreview is on, then the control's own events (either may consume the key by setting it
// to 0), then the dialog keys — Tab, arrows, Enter and Escape move the focus or press the
// default or cancel button unless the control's WM_GETDLGCODE asks for them — and finally the
// control itself (a custom control gets WM_KEYDOWN, or WM_SYSKEYDOWN and WM_SYSCHAR with Alt,
// then WM_CHAR). Characters the 1252 code page lacks arrive as '?'.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/classes.h"
#include "platform/ui/messaging.h"

class QWidget;

namespace platform {

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum class TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow };

class TWinControl;
class TForm;
class TPopupMenu;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return TRect{left_, top_, left_ + width_, top_ + height_}; }
  virtual TRect ClientRect() const { return TRect{0, 0, width_, height_}; }
  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }
  TPoint ClientToScreen(TPoint p) const;

  TAlign Align() const { return align_; }
  void SetAlign(TAlign a);

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible and every parent up to the form visible.
  bool Showing() const;

  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool v);

  virtual std::string Caption() const { return caption_; }
  virtual void SetCaption(const std::string& text);
  std::string Text() const { return Caption(); }
  void SetText(const std::string& text) { SetCaption(text); }

  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& hint);
  bool ShowHint = true;
  // ShowHint follows the parent's while ParentShowHint is on.
  bool ParentShowHint = true;
  // Sunken three-dimensional border (else a flat one), and following the parent's.
  bool Ctl3D = true;
  bool ParentCtl3D = true;
  // Whether the control takes its parent's colour.
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool v);

  TColor Color() const { return color_; }
  // A colour set by the program or the layout (the class's own default is left to Qt).
  virtual void SetColor(TColor c);
  const TFont& Font() const { return font_; }
  // Setting a font gives the control its own (ParentFont off); controls with ParentFont
  // on follow their parent's font.
  virtual void SetFont(const TFont& f);
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool v);
  int Cursor() const { return cursor_; }
  void SetCursor(int c);

  TPopupMenu* PopupMenu = nullptr;

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;

  // Runs OnClick (the class library's Click).
  virtual void Click();
  void Invalidate();
  void Repaint();
  void BringToFront();

  // The form this control is on (itself for a form), or null.
  TForm* ParentForm() const;
  // The form is scaled by m / d (TForm::ScaleBy): after the control's bounds and font, it
  // scales what else it measures in pixels. Nothing here.
  virtual void ChangeScale(int m, int d) { (void)m, (void)d; }

  // Qt side of the layer only.
  QWidget* Widget() const { return widget_; }

  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;
  void Notification(TComponent* component, TOperation operation) override;

 protected:
  // Subclasses create their widget in their constructor and hand it over here.
  void SetWidget(QWidget* widget);
  // Puts the widget at the control's bounds, in the parent's client coordinates.
  void PlaceWidget();
  virtual void ApplyFont();
  // Takes a font from the parent and passes it on to children that follow theirs.
  void InheritFont(const TFont& f);
  virtual void ApplyColor();
  virtual void BoundsChanged() {}

  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TAlign align_ = TAlign::alNone;
  bool visible_ = true;
  bool enabled_ = true;
  std::string caption_;
  std::string hint_;
  TColor color_ = clBtnFace;
  TFont font_;
  int cursor_ = crDefault;
  bool colorSet_ = false;
  bool parentFont_ = true;
  bool parentColor_ = false;

 private:
  friend class TWinControl;
  QWidget* widget_ = nullptr;
};

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  // The window handle, created (CreateWnd) on first request.
  HWND Handle();
  bool HandleAllocated() const { return handle_ != 0; }
  void HandleNeeded() { Handle(); }
  // A new handle in place of the old one (messages still queued for the old are dropped).
  void RecreateWnd();

  // Sends a message straight to WndProc.
  LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam);

  int TabOrder() const;
  void SetTabOrder(int order);
  bool TabStop = true;
  bool CanFocus() const;
  bool Focused() const;
  virtual void SetFocus();
  // Presses and releases the left button at (x, y) of the control's client area as the
  // user would, so the control reacts as to a real click (a caret put where clicked).
  void RepeatClick(int x, int y);

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int i) const { return controls_.at(static_cast<size_t>(i)); }
  // Next control in tab order after `current` among this control's descendants.
  TWinControl* FindNextControl(TWinControl* current, bool forward, bool checkTabStop) const;
  void SelectNext(TWinControl* current, bool forward, bool checkTabStop);

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;

  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;

  // Lays out the aligned children (called on resize and when alignment changes).
  void Realign();

  // Where the client area's (0, 0) lies in the control's own window. Children's Left and
  // Top are client coordinates: a bordered custom control's children start inside the
  // border, a scroll box's move with its scrolled area.
  virtual TPoint ClientOffset() const { return TPoint{0, 0}; }
  // The part of the client area that aligned children share (a panel keeps its bevels).
  virtual TRect AlignArea() const { return ClientRect(); }
  // Places every child's window again (after the client offset changed).
  void PlaceChildren();
  // Told when a child's bounds changed (a scroll box recomputes its range).
  virtual void ChildBoundsChanged(TControl* child) { (void)child; }
  // Qt side of the layer: the widget children's widgets go into.
  virtual QWidget* ChildHost() const { return Widget(); }

  // Key chain steps, also used by the layer's input filter. Answer true when the key
  // was consumed.
  virtual bool DoKeyDown(std::uint16_t& key, TShiftState shift);
  virtual bool DoKeyUp(std::uint16_t& key, TShiftState shift);
  virtual bool DoKeyPress(char& key);

  // The window procedure. The default answers WM_GETDLGCODE with DialogCode(), turns mouse
  // messages into OnMouseDown/OnMouseUp/OnMouseMove/OnDblClick and the pop-up menu, obeys
  // WM_SETREDRAW, and gives everything else to DefWindowProc. SetFont and SetEnabled send
  // CM_FONTCHANGED and CM_ENABLEDCHANGED once the handle exists.
  virtual LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam);

 protected:
  // Creates the window handle; custom controls extend it (and call it first or last as
  // their class library parent did).
  virtual void CreateWnd();
  virtual void DestroyWnd();
  // Keys a standard control takes from the dialog manager (WM_GETDLGCODE answer).
  virtual LRESULT DialogCode(WPARAM key) const {
    (void)key;
    return DLGC_WANTARROWS | DLGC_WANTCHARS;
  }
  // Lays the aligned children out again after a change of size.
  void BoundsChanged() override;

 private:
  friend class TControl;
  friend class TForm;
  void AddChild(TControl* c);
  void RemoveChild(TControl* c);
  // The windowed children, ordered by TabOrder (creation order among equals).
  std::vector<TWinControl*> WinChildrenInTabOrder() const;
  void CollectTabList(std::vector<TWinControl*>& out) const;

  HWND handle_ = 0;
  std::vector<TControl*> controls_;
  int tabOrder_ = -1;
};

// A windowed control that paints itself through the canvas and receives Windows-numbered
// messages in WndProc. Paint() is called for WM_PAINT with Canvas() set.
class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* owner);

  // The canvas: while painting, the paint's; at other times one that measures text with
  // its font and draws straight onto the control (shown until the control paints that
  // place again; XOR drawing stays until drawn again, for temporary lines).
  TCanvas* Canvas() const;
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle s);
  TRect ClientRect() const override;
  TPoint ClientOffset() const override;

  LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;

  // Paints through `canvas` as for WM_PAINT (tests pass a recording canvas).
  void PaintTo(TCanvas& canvas, const TRect& updateRect);

 protected:
  virtual void Paint() {}
  // Custom controls take no dialog keys unless their WndProc answers WM_GETDLGCODE.
  LRESULT DialogCode(WPARAM) const override { return 0; }

 private:
  TCanvas* canvas_ = nullptr;
  TBorderStyle borderStyle_ = TBorderStyle::bsNone;
};

// A non-windowed control drawn by the layer (labels, speed buttons, shapes, images).
class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* owner) : TControl(owner) {}
};

TAlign AlignFromName(const std::string& name);

// The windowed control whose handle this is, or null (also for a handle of a control that
// was destroyed): posted messages carry handles, and the receiver finds the control here.
TWinControl* FindControl(HWND wnd);

}  // namespace platform
