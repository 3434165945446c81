// TForm (show, modal loop, modal result, close, key preview, default and cancel buttons,
// placement, menu, layouts loaded by name), TApplication (message loop, ProcessMessages,
// Terminate, Title, exception display that keeps the loop running) and TScreen
// (busy cursor, active form and control).
//
// A form of the program names its handlers, then loads its layout:
//   class TBrowser : public TForm {
//    public:
//     explicit TBrowser(TComponent* owner) : TForm(owner) {
//       Events().Add<TNotifyEvent>("FormCreate", [this](TObject* s) { FormCreate(s); });
//       Events().Add<TKeyEvent>("FvcBrowser1KeyDown", [this](TObject* s, uint16_t& k, TShiftState sh) { ... });
//       LoadLayout("BROWSER");              // creates the components, binds the events, OnCreate
//       Tabs = Find<TTabSet>("Tabs");        // the form's fields
//     }
//   };
// Classes of the program's own controls are registered once with RegisterComponentClass
// (classes.h) before a layout names them.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/exception.h"
#include "platform/ui/controls.h"

namespace platform {

class TMainMenu;
class TButton;

enum class TPosition { poDesigned, poDefault, poScreenCenter, poMainFormCenter };
enum class TFormStyle { fsNormal, fsStayOnTop };
// Title-bar buttons (set of flags); the close button comes with biSystemMenu.
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = unsigned;

// Raised by ShowModal for a form whose modal loop already runs.
class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
};

class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  // Reads the layout named `name` (see SetFormLayoutSource), creates its components,
  // binds its events through Events(), then fires OnCreate.
  void LoadLayout(const std::string& name);
  // The same from layout text (tests, tools).
  void LoadLayoutText(const std::string& text);
  TEventTable& Events() { return events_; }

  void Show();
  // Shows the form for a program that goes on working without reading its events (a
  // splash screen): the window shows painted from the moment the window system maps it
  // (on X11 its picture is its background until it hides), and the call returns once it
  // is on the screen and painted (or after two seconds at most), so that repaints made
  // meanwhile reach the screen.
  void ShowPainted();
  void Hide();
  // Runs a nested loop until ModalResult becomes nonzero; returns it. A form already
  // running its modal loop raises EInvalidOperation.
  int ShowModal();
  bool Modal() const { return modalLevel_ > 0; }
  int ModalResult = mrNone;
  // Asks OnCloseQuery, then OnClose; hides (or ends the modal loop with mrCancel).
  void Close();
  void Release();

  bool KeyPreview = false;
  // Where Show puts the form the first time: poDesigned keeps Left and Top, poScreenCenter
  // centres it on the screen, poMainFormCenter on the main form (on the screen when there
  // is none). A centred form is kept on the screen's top-left edge.
  TPosition Position = TPosition::poDesigned;
  // The window's frame, applied when the form shows: bsSizeable can be resized; bsSingle,
  // bsDialog and bsToolWindow keep their size; a bsDialog form is a dialog window owned by
  // the form that was active when it showed (or the main form): it stays above that window
  // and has no minimise or maximise button. bsNone has no frame. A form shown modally is
  // owned the same way, whatever its frame.
  TBorderStyle FormBorderStyle = TBorderStyle::bsSizeable;
  TBorderIcons BorderIcons = biSystemMenu | biMinimize | biMaximize;
  TFormStyle FormStyle = TFormStyle::fsNormal;
  std::string HelpFile;
  // The layout's design resolution and whether the form scales to the screen's
  // (Screen().PixelsPerInch()) when they differ: positions, sizes and fonts of the form and
  // its controls grow or shrink by screen / design.
  int DesignPixelsPerInch = 96;
  bool Scaled = true;
  // Scales the form and every control on it by m / d (positions, sizes, font heights).
  void ScaleBy(int m, int d);
  // The window's icon from a picture file's bytes (ICO, BMP or PNG); false when they are
  // no readable picture.
  bool SetIconData(const std::string& bytes);
  // The form this one is owned by while shown (a bsDialog or modal form's), or null.
  TForm* OwnerWindow() const { return ownerWindow_; }
  TWinControl* ActiveControl() const;
  void SetActiveControl(TWinControl* c);

  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* menu);

  void SetCaption(const std::string& text) override;
  // Left and Top place the client area (below the window system's title bar). Wherever a
  // form is placed, its title bar stays on the screen: once the window system has framed
  // the window, a window standing off the screen's work area is moved into it (its whole
  // title bar, and the window wholly where it fits, else by its left edge).
  void SetBounds(int left, int top, int width, int height) override;
  // The window's outer rectangle on the screen, title bar and borders included (the
  // form's bounds while the window system has put no frame around it).
  TRect FrameRect() const;
  // Puts the frame's top-left corner at (left, top), kept on the screen as above: at once
  // when the window is framed, else as soon as the window system has framed it.
  void PlaceFrame(int left, int top);
  // Whether the form has been shown at least once (its place is then the window system's).
  bool EverShown() const { return placed_; }
  TRect ClientRect() const override;
  void SetClientSize(int width, int height);
  void SetVisible(bool v) override;

  // The buttons Enter and Escape press (their Default / Cancel flags).
  TButton* DefaultButton() const;
  TButton* CancelButton() const;

  TNotifyEvent OnCreate;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  // OnActivate runs when the form becomes the program's active form: once each time it
  // shows, and when the person comes back to it from another form of the program. Coming
  // back from a message box, a dialog of the dialog service or another application is no
  // activation. OnDeactivate runs when another form becomes the active one, or the form
  // hides while it is.
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnResize;
  TNotifyEvent OnDestroy;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

  bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                         const TEventTable& events) override;

  // Layer use: the inner client widget, and focus and activation notices. FocusArrived
  // runs OnExit of the form's previous focused control and OnEnter of the new one (focus
  // moving to another window changes nothing here, as in the class library).
  QWidget* ClientWidget() const { return client_; }
  QWidget* ChildHost() const override { return client_; }
  void NotifyActivated();
  void NotifyResized();
  // The window was exposed on the screen: a placement waiting for its frame is done.
  void NotifyExposed();
  void FocusArrived(TWinControl* control);
  void ControlDestroyed(TWinControl* control);

 protected:
  void ApplyColor() override;

 private:
  void BuildFromLayout(const TLayoutObject& root);
  // Asks OnCloseQuery, then OnClose with `action` (caHide on entry); false when either
  // refuses (OnCloseQuery's CanClose false, or caNone).
  bool CloseAllowed(TCloseAction& action);
  void Place();
  void ApplyFrame();
  // Moves the framed window to the frame place asked for (or keeps it where it is) with
  // its title bar on the screen; false while the window has no frame yet.
  bool KeepTitleBarOnScreen();
  // Whether `other`'s window is this form's window or owned by it, however indirectly.
  bool OwnsWindowOf(const TForm* other) const;
  // The form stops being the program's active form (OnDeactivate when it was).
  void LeaveProgramActivation();

  TEventTable events_;
  QWidget* client_ = nullptr;
  TMainMenu* menu_ = nullptr;
  int modalLevel_ = 0;
  bool placed_ = false;
  TWinControl* lastActive_ = nullptr;
  TWinControl* focused_ = nullptr;
  TForm* ownerWindow_ = nullptr;
  // A placement waiting for the window system's frame, and the frame corner asked for.
  bool placementPending_ = false;
  std::optional<TPoint> framePlace_;
  std::optional<TRect> placedClient_;
};

// Where layouts come from: the function answers the layout text of a name, or nothing.
// The default looks for a resource of that name and then for "<folder>/<name>.lay" in the
// folders given with AddFormLayoutFolder.
void SetFormLayoutSource(std::function<std::optional<std::string>(const std::string&)> source);
void AddFormLayoutFolder(const std::string& folder);
std::optional<std::string> FindFormLayout(const std::string& name);

class TApplication : public TComponent {
 public:
  TApplication();

  // Makes sure the Qt application exists (argc/argv are kept by the caller).
  static void Initialize(int& argc, char** argv);

  // Shows the main form and runs the loop until Terminate or the main form closes. On
  // return the terminated flag is cleared again, so that a later Run starts afresh. Once
  // the session ends (EndSession) it returns at once, the main form not shown.
  void Run(TForm* mainForm);
  void ProcessMessages();
  // Waits for the next message (input, timer, posted message) and handles what came: the
  // way a non-modal window's caller waits for the user step by step.
  void HandleMessage();
  void Terminate();
  bool Terminated() const { return terminated_ || sessionEnding_; }
  // The session ends from outside (session_end.h): every loop ends now, and no later Run
  // or modal loop starts.
  void EndSession();
  bool SessionEnding() const { return sessionEnding_; }
  // The window system went away under the program: from now on nothing is taken from it
  // (ProcessMessages and HandleMessage return at once).
  void WindowSystemGone() { windowSystemGone_ = true; }
  bool WindowSystemIsGone() const { return windowSystemGone_; }
  TForm* MainForm() const { return mainForm_; }
  // Called by a form that is being freed.
  void FormDestroyed(const TForm* form) {
    if (mainForm_ == form) mainForm_ = nullptr;
  }

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title);
  std::string HelpFile;

  // Shows the exception's message (the dialog service's error box) unless OnException
  // takes it; the loop goes on.
  void HandleException(const std::exception& e);
  std::function<void(const std::exception&)> OnException;
  // Runs `work`, turning an escaping exception into HandleException.
  void Guard(const std::function<void()>& work);
  // The same for work inside painting or resizing, where a message box would run its loop
  // in the middle of the event: the error is shown from the loop once the event is over.
  void GuardDeferred(const std::function<void()>& work);

 private:
  bool terminated_ = false;
  bool sessionEnding_ = false;
  bool windowSystemGone_ = false;
  TForm* mainForm_ = nullptr;
  std::string title_;
};

TApplication& Application();

class TScreen {
 public:
  // crHourGlass etc. for the whole program; crDefault restores.
  int Cursor() const { return cursor_; }
  void SetCursor(int cursor);
  int Width() const;
  int Height() const;
  // Logical dots per inch of the primary screen (96 when there is no screen).
  int PixelsPerInch() const;
  TForm* ActiveForm() const;
  TWinControl* ActiveControl() const;
  // The program's forms that are shown.
  std::vector<TForm*> Forms() const;
  // Every form that exists, shown or not, in the order they were made.
  std::vector<TForm*> AllForms() const;
  // The mouse pointer in screen coordinates.
  TPoint CursorPos() const;
  void SetCursorPos(TPoint p);

 private:
  int cursor_ = crDefault;
};

TScreen& Screen();

}  // namespace platform
