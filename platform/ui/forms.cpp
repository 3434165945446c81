// TForm, layout loading, TApplication and TScreen.
#include "platform/ui/forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QWindow>
#include <QEventLoop>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QStyleFactory>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/base/dialogs.h"
#include "platform/base/paths.h"
#include "platform/base/resources.h"
#include "platform/ui/menus.h"
#include "platform/ui/modal_gate.h"
#include "platform/ui/qt_internal.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/x11_colormap.h"
#include "platform/ui/x11_focus.h"
#include "platform/ui/x11_withdrawal.h"

namespace platform {

namespace {

// Activations the program makes itself are never superseded (see ActivationSuperseded).
int& ProgramActivationDepth() {
  static int depth = 0;
  return depth;
}

// Asks the window system to activate `window` and makes it Qt's active window now, as a
// window manager does (some platforms leave a window shown again after hiding inactive, and
// the window system's answer comes later).
void MakeActive(QWidget* window) {
  struct Depth {
    Depth() { ++ProgramActivationDepth(); }
    ~Depth() { --ProgramActivationDepth(); }
  } depth;
  window->activateWindow();
  if (QApplication::activeWindow() != window) QApplication::setActiveWindow(window);
}

// Whether an activation the window system reports for `window` is already superseded
// (defined below, after the form's frame).
bool ActivationSuperseded(QWidget* window);

// A hidden window hands the activation on, as the window manager of Windows does, and the
// keys the window system still gives it (defined below, after the form's frame).
void HandOnActivation(QWidget* hidden, QWidget* before);
void HandOnKey(QWidget* hidden, QWidget* before, const QEvent& key);

// The top-level widget of a form: menu bar on top, client widget below.
class FormFrame : public QWidget {
 public:
  explicit FormFrame(TForm* form) : form_(form) {}
  QMenuBar* bar = nullptr;
  QWidget* client = nullptr;

  void Arrange() {
    int top = barHeightUsed;
    if (bar != nullptr && !bar->isHidden()) bar->setGeometry(0, 0, width(), top);
    client->setGeometry(0, top, width(), std::max(0, height() - top));
  }
  int BarHeight() const { return bar != nullptr && !bar->isHidden() ? bar->sizeHint().height() : 0; }
  int barHeightUsed = 0;  // menu bar height the frame's size was computed with
  // The size came as a client size (the layout): a bar that grows keeps it, the frame
  // grows. A size the program gave for the whole window (a place read back from the
  // settings) stays as given, or what is written would never be what was read.
  bool clientSizeGiven = true;
  QPointer<QWidget> activeBefore;  // the window that was active when the form showed

 protected:
  void showEvent(QShowEvent* e) override {
    AdjustForBar();
    QWidget::showEvent(e);
  }

 public:
  // The bar's height is final once it is polished for the screen: a client size given
  // by the layout is kept, a whole-window size given by the program is kept.
  void AdjustForBar() {
    if (bar != nullptr) {
      ensurePolished();
      bar->ensurePolished();
    }
    int now = BarHeight();
    if (now == barHeightUsed) return;
    int delta = now - barHeightUsed;
    barHeightUsed = now;
    if (clientSizeGiven) {
      form_->SetBounds(form_->Left(), form_->Top(), form_->Width(), form_->Height() + delta);
      clientSizeGiven = true;
    } else {
      Arrange();
      form_->NotifyResized();
    }
  }
  void resizeEvent(QResizeEvent*) override {
    Arrange();
    form_->NotifyResized();
  }
  // Expose and key events of the frame's native window (installed on it by TForm::Show).
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed())
      form_->NotifyExposed();
    // A window shown for a moment may still have the window system's focus after it hid
    // (the window manager got to it late): the keys are for the window the person sees.
    const bool key = e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease;
    if (key && watched == windowHandle() && !isVisible()) {
      HandOnKey(this, activeBefore, *e);
      return true;
    }
    return QWidget::eventFilter(watched, e);
  }
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    Application().Guard([this] { form_->Close(); });
  }
  void changeEvent(QEvent* e) override {
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
      // The window system's activation can arrive after the form was hidden again (a
      // progress window shown for a moment): it is handed on once this event is done.
      if (!isVisible()) {
        QTimer::singleShot(0, this, [this] {
          if (!isVisible() && isActiveWindow()) HandOnActivation(this, activeBefore);
        });
      } else if (!ActivationSuperseded(this)) {
        form_->NotifyActivated();
      }
    }
    QWidget::changeEvent(e);
  }

 private:
  TForm* form_;
};

// The window to go back to from a form that hid: the one active when it showed; when that
// one has hidden meanwhile too (a progress window with a window shown over it for a moment),
// the one active when that one showed, and so on.
QWidget* ShownWindowBefore(QWidget* before) {
  constexpr int kMaxChain = 64;
  for (int steps = 0; before != nullptr && !before->isVisible() && steps < kMaxChain; ++steps) {
    auto* frame = dynamic_cast<FormFrame*>(before);
    before = frame != nullptr ? frame->activeBefore.data() : nullptr;
  }
  return before;
}

// The window a hidden one hands the activation on to, as the window manager of Windows
// does: the window that was active when the form showed (or before it, see
// ShownWindowBefore), else the modal window in charge, else the main form; null when none
// is shown.
QWidget* NextActive(QWidget* hidden, QWidget* before) {
  TForm* main = Application().MainForm();
  for (QWidget* next :
       {ShownWindowBefore(before), QApplication::activeModalWidget(), main != nullptr ? main->Widget() : nullptr}) {
    if (next != nullptr && next != hidden && next->isVisible()) return next;
  }
  return nullptr;
}

// Otherwise the hidden window may keep the keys (a progress window shown for a moment took
// every later key of the main window).
void HandOnActivation(QWidget* hidden, QWidget* before) { ActivateAgain(NextActive(hidden, before)); }

void HandOnKey(QWidget* hidden, QWidget* before, const QEvent& key) {
  QWidget* next = QApplication::activeWindow();
  if (next == nullptr || next == hidden || !next->isVisible()) next = NextActive(hidden, before);
  if (next == nullptr || next->windowHandle() == nullptr) return;
  std::unique_ptr<QEvent> copy(key.clone());
  QCoreApplication::sendEvent(next->windowHandle(), copy.get());
}

// Whether an activation of `window` is Qt catching up on a FocusIn the X server has already
// gone past: Qt's focus went to the window while the server's focus is on another shown
// form (one hidden and shown again at once, the window manager's answer to the activation
// handed on at its hiding coming late). That form's own FocusIn follows and activates it
// again; counting the moment between as an activation would give both forms one too many.
bool ActivationSuperseded(QWidget* window) {
  if (ProgramActivationDepth() > 0 || QGuiApplication::focusWindow() != window->windowHandle()) return false;
  const WId server = ServerFocusWindow();
  if (server == 0 || server == window->winId()) return false;
  QWidget* focused = QWidget::find(server);
  return dynamic_cast<FormFrame*>(focused) != nullptr && focused->isVisible();
}

FormFrame* FrameOf(const TForm* f) { return static_cast<FormFrame*>(f->Widget()); }

std::function<std::optional<std::string>(const std::string&)>& LayoutSource() {
  static std::function<std::optional<std::string>(const std::string&)> source;
  return source;
}

std::vector<std::string>& LayoutFolders() {
  static std::vector<std::string> folders;
  return folders;
}

TPosition PositionFromName(const std::string& n) {
  static const std::pair<const char*, TPosition> kPositions[] = {
      {"poDesigned", TPosition::poDesigned},           {"poDefault", TPosition::poDefault},
      {"poDefaultPosOnly", TPosition::poDefault},      {"poDefaultSizeOnly", TPosition::poDefault},
      {"poScreenCenter", TPosition::poScreenCenter},   {"poDesktopCenter", TPosition::poScreenCenter},
      {"poMainFormCenter", TPosition::poMainFormCenter}, {"poOwnerFormCenter", TPosition::poMainFormCenter}};
  for (const auto& [name, value] : kPositions) {
    if (n == name) return value;
  }
  throw EFormLayoutError("unknown position " + n);
}

TBorderStyle FormBorderFromName(const std::string& n) {
  static const std::pair<const char*, TBorderStyle> kStyles[] = {
      {"bsNone", TBorderStyle::bsNone},     {"bsSingle", TBorderStyle::bsSingle},
      {"bsSizeable", TBorderStyle::bsSizeable}, {"bsDialog", TBorderStyle::bsDialog},
      {"bsToolWindow", TBorderStyle::bsToolWindow}, {"bsSizeToolWin", TBorderStyle::bsSizeable}};
  for (const auto& [name, value] : kStyles) {
    if (n == name) return value;
  }
  throw EFormLayoutError("unknown border style " + n);
}

TBorderIcons BorderIconsOf(const TLayoutValue& v) {
  if (v.kind != TLayoutValue::Kind::Set) throw EFormLayoutError("set of border icons expected");
  TBorderIcons icons = 0;
  for (const auto& n : v.set) {
    if (n == "biSystemMenu") icons |= biSystemMenu;
    else if (n == "biMinimize") icons |= biMinimize;
    else if (n == "biMaximize") icons |= biMaximize;
    else if (n == "biHelp") icons |= biHelp;
    else throw EFormLayoutError("unknown border icon " + n);
  }
  return icons;
}

TFormStyle FormStyleFromName(const std::string& n) {
  if (n == "fsNormal") return TFormStyle::fsNormal;
  if (n == "fsStayOnTop") return TFormStyle::fsStayOnTop;
  throw EFormLayoutError("unsupported form style " + n);
}

// The work area of the screen a frame stands on (the primary screen's when it is on none).
QRect WorkAreaFor(const QRect& frame) {
  QScreen* screen = QGuiApplication::screenAt(frame.center());
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect();
}

// The top-left corner that moves `frame` (around a window with these margins) into `area`:
// the whole title bar inside, the window itself wholly inside where it fits (else by its
// left edge); the side borders may stand off the edges.
QPoint FrameCornerInside(const QRect& frame, const QMargins& margins, const QRect& area) {
  const int left = area.x() - margins.left();
  const int right = area.x() + area.width() - frame.width() + margins.right();
  const int bottom = area.y() + area.height() - margins.top();
  return QPoint(std::clamp(frame.x(), left, std::max(left, right)),
                std::clamp(frame.y(), area.y(), std::max(area.y(), bottom)));
}

int MulDivRound(int value, int m, int d) {
  long long p = static_cast<long long>(value) * m;
  return static_cast<int>(p >= 0 ? (p + d / 2) / d : -((-p + d / 2) / d));
}

}  // namespace

void ActivateAgain(QWidget* window) {
  if (window == nullptr || !window->isVisible()) return;
  MakeActive(window);
  // The window manager may have given `window` the server's focus already, leaving Qt's
  // focus window behind on the one that hid (see x11_focus.h).
  ReassertServerFocus(window);
}

// ------------------------------------------------------------------ layouts

void SetFormLayoutSource(std::function<std::optional<std::string>(const std::string&)> source) {
  LayoutSource() = std::move(source);
}

void AddFormLayoutFolder(const std::string& folder) { LayoutFolders().push_back(folder); }

std::optional<std::string> FindFormLayout(const std::string& name) {
  if (LayoutSource()) {
    if (auto text = LayoutSource()(name)) return text;
  }
  auto bytes = FindProgramResource(name, kResourceRcData);
  if (!bytes.empty()) return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (const auto& folder : LayoutFolders()) {
    std::ifstream in(ToOsPath(JoinPath(folder, name + ".lay")), std::ios::binary);
    if (in) return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  return std::nullopt;
}

// ------------------------------------------------------------------- TForm

namespace {
// Every live form, in the order they were made (Screen().Forms).
std::vector<TForm*>& LiveForms() {
  static std::vector<TForm*> forms;
  return forms;
}
// The form activated last (LastActiveForm).
TForm*& LastActivated() {
  static TForm* form = nullptr;
  return form;
}
// The program's active form: the form activated last while it stays shown. Only another
// form changes it: a message box or a dialog of the dialog service is no form, and going to
// another application and back leaves it as it was. Cleared when the form hides or goes,
// so that the next showing activates it afresh.
TForm*& ProgramActiveForm() {
  static TForm* form = nullptr;
  return form;
}
}  // namespace

TForm::TForm(TComponent* owner) : TWinControl(owner) {
  LiveForms().push_back(this);
  auto* frame = new FormFrame(this);
  frame->client = new QWidget(frame);
  frame->client->setAutoFillBackground(true);
  client_ = frame->client;
  BindWidget(client_, this);
  visible_ = false;
  width_ = 320;
  height_ = 240;
  SetWidget(frame);
  frame->setAttribute(Qt::WA_DontShowOnScreen, false);
  frame->Arrange();
  ApplyColor();
}

TForm::~TForm() {
  MarkDestroying();
  std::erase(LiveForms(), this);
  if (LastActivated() == this) LastActivated() = nullptr;
  if (ProgramActiveForm() == this) ProgramActiveForm() = nullptr;
  Application().FormDestroyed(this);
  if (OnDestroy) {
    TNotifyEvent handler = OnDestroy;
    Application().Guard([&] { handler(this); });
  }
  // Children go while the form is still a form.
  while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
}

void TForm::LoadLayout(const std::string& name) {
  auto text = FindFormLayout(name);
  if (!text) throw EFormLayoutError("form layout " + name + " not found");
  try {
    BuildFromLayout(ParseFormLayout(*text));
  } catch (const EFormLayoutError& e) {
    throw EFormLayoutError("form layout " + name + ": " + e.what());
  }
}

void TForm::LoadLayoutText(const std::string& text) { BuildFromLayout(ParseFormLayout(text)); }

void TForm::BuildFromLayout(const TLayoutObject& root) {
  RegisterStandardClasses();
  struct Pending {
    TComponent* component;
    const TLayoutObject* object;
  };
  std::vector<Pending> order;
  order.push_back({this, &root});
  BeginLoading();
  SetName(root.name);
  // Pass 1: create every component and put it in its place.
  std::function<void(const TLayoutObject&, TComponent*)> create = [&](const TLayoutObject& obj, TComponent* parent) {
    for (const auto& child : obj.children) {
      TComponent* c = nullptr;
      try {
        c = CreateComponentByClass(child.className, this);
      } catch (const EFormLayoutError& e) {
        throw EFormLayoutError("line " + std::to_string(child.line) + ": " + e.what());
      }
      c->SetName(child.name);
      c->BeginLoading();
      auto* ctl = dynamic_cast<TControl*>(c);
      auto* parentCtl = dynamic_cast<TWinControl*>(parent);
      if (ctl != nullptr) {
        if (parentCtl == nullptr) throw EFormLayoutError("line " + std::to_string(child.line) + ": control " + child.name + " outside a windowed control");
        ctl->SetParent(parentCtl);
      } else if (parent != this && !parent->AddLayoutChild(c)) {
        throw EFormLayoutError("line " + std::to_string(child.line) + ": " + child.name + " cannot be placed in " + obj.name);
      }
      order.push_back({c, &child});
      create(child, c);
    }
  };
  create(root, this);
  // Pass 2: properties, in the order of the text, once every name exists.
  for (const auto& p : order) {
    for (const auto& prop : p.object->properties) {
      bool known = false;
      try {
        known = p.component->SetLayoutProperty(prop.name, prop.value, events_);
      } catch (const std::exception& e) {
        throw EFormLayoutError("line " + std::to_string(prop.line) + ": " + p.object->name + "." + prop.name + ": " + e.what());
      }
      if (!known)
        throw EFormLayoutError("line " + std::to_string(prop.line) + ": " + p.object->className + " has no property " + prop.name);
    }
  }
  for (const auto& p : order) p.component->Loaded();
  int screenPpi = Screen().PixelsPerInch();
  if (Scaled && DesignPixelsPerInch != screenPpi) ScaleBy(screenPpi, DesignPixelsPerInch);
  if (OnCreate) OnCreate(this);
}

namespace {
void ScaleFont(TControl* c, int m, int d) {
  TFont f = c->Font();
  f.SetHeight(MulDivRound(f.Height(), m, d));
  c->SetFont(f);
}

void ScaleControl(TControl* c, int m, int d);

// What a control measures beyond its font, then its children's places, sizes and fonts.
void ScaleContents(TControl* c, int m, int d) {
  c->ChangeScale(m, d);
  auto* w = dynamic_cast<TWinControl*>(c);
  if (w == nullptr) return;
  for (int i = 0; i < w->ControlCount(); ++i) {
    TControl* child = w->Controls(i);
    child->SetBounds(MulDivRound(child->Left(), m, d), MulDivRound(child->Top(), m, d),
                     MulDivRound(child->Width(), m, d), MulDivRound(child->Height(), m, d));
    ScaleControl(child, m, d);
  }
}

// A font that follows the parent's grows with it; an own font is scaled here.
void ScaleControl(TControl* c, int m, int d) {
  if (!c->ParentFont()) ScaleFont(c, m, d);
  ScaleContents(c, m, d);
}
}  // namespace

void TForm::ScaleBy(int m, int d) {
  if (m <= 0 || d <= 0 || m == d) return;
  TRect client = ClientRect();
  ScaleFont(this, m, d);  // once: the form's font is its own
  ScaleContents(this, m, d);
  SetClientSize(MulDivRound(client.Width(), m, d), MulDivRound(client.Height(), m, d));
}

bool TForm::SetIconData(const std::string& bytes) {
  QImage image = PictureFromBytes(bytes);
  if (image.isNull()) return false;
  Widget()->setWindowIcon(QIcon(QPixmap::fromImage(image)));
  return true;
}

bool TForm::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "ClientWidth") SetClientSize(LayoutInt(v), ClientHeight());
  else if (name == "ClientHeight") SetClientSize(ClientWidth(), LayoutInt(v));
  else if (name == "KeyPreview") KeyPreview = LayoutBool(v);
  else if (name == "Position") Position = PositionFromName(LayoutIdent(v));
  else if (name == "BorderStyle") FormBorderStyle = FormBorderFromName(LayoutIdent(v));
  else if (name == "BorderIcons") BorderIcons = BorderIconsOf(v);
  else if (name == "FormStyle") FormStyle = FormStyleFromName(LayoutIdent(v));
  else if (name == "HelpFile") HelpFile = LayoutString(v);
  else if (name == "PixelsPerInch") {
    DesignPixelsPerInch = LayoutInt(v);
    if (DesignPixelsPerInch <= 0) throw EFormLayoutError("pixels per inch must be positive");
  } else if (name == "Scaled") Scaled = LayoutBool(v);
  else if (name == "Icon.Data") {
    if (!SetIconData(LayoutBytes(v))) throw EFormLayoutError("the icon is no readable picture");
  }
  else if (name == "ActiveControl") {
    auto* c = TryFind<TWinControl>(LayoutIdent(v));
    if (c == nullptr) throw EFormLayoutError("no control named " + LayoutIdent(v));
    lastActive_ = c;
  } else if (name == "Menu") {
    auto* m = TryFind<TMainMenu>(LayoutIdent(v));
    if (m == nullptr) throw EFormLayoutError("no main menu named " + LayoutIdent(v));
    SetMenu(m);
  } else if (name == "OnCreate") OnCreate = events.Get<TNotifyEvent>(LayoutIdent(v));
  else if (name == "OnShow") OnShow = events.Get<TNotifyEvent>(LayoutIdent(v));
  else if (name == "OnHide") OnHide = events.Get<TNotifyEvent>(LayoutIdent(v));
  else if (name == "OnActivate") OnActivate = events.Get<TNotifyEvent>(LayoutIdent(v));
  else if (name == "OnDeactivate") OnDeactivate = events.Get<TNotifyEvent>(LayoutIdent(v));
  else if (name == "OnResize") OnResize = events.Get<TNotifyEvent>(LayoutIdent(v));
  else if (name == "OnDestroy") OnDestroy = events.Get<TNotifyEvent>(LayoutIdent(v));
  else if (name == "OnClose") OnClose = events.Get<TCloseEvent>(LayoutIdent(v));
  else if (name == "OnCloseQuery") OnCloseQuery = events.Get<TCloseQueryEvent>(LayoutIdent(v));
  else if (name == "Visible") visible_ = LayoutBool(v);  // a layout never shows its form
  else if (name == "TextHeight" || name == "OldCreateOrder") {
    // Records of the designer (the height of its sample text, its event order) that
    // change nothing at run time; checked for their kind only.
    (void)(name == "TextHeight" ? LayoutInt(v) : LayoutBool(v));
  } else return TWinControl::SetLayoutProperty(name, v, events);
  return true;
}

void TForm::SetCaption(const std::string& text) {
  caption_ = text;
  Widget()->setWindowTitle(ToQt(text));
}

void TForm::SetBounds(int left, int top, int width, int height) {
  if (std::max(0, width) != width_ || std::max(0, height) != height_) FrameOf(this)->clientSizeGiven = false;
  // A new place given for the client replaces a frame place still waiting for the frame.
  if (left != left_ || top != top_) framePlace_.reset();
  left_ = left;
  top_ = top;
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  // A fixed frame keeps the size the program gives it.
  if (Widget()->minimumSize() == Widget()->maximumSize()) Widget()->setFixedSize(width_, height_);
  Widget()->setGeometry(left_, top_, width_, height_);
  FrameOf(this)->Arrange();
  Realign();
  if (!Widget()->isVisible()) return;
  placedClient_ = TRect{left_, top_, left_ + width_, top_ + height_};
  if (!KeepTitleBarOnScreen()) placementPending_ = true;
}

TRect TForm::FrameRect() const {
  const QRect frame = Widget()->frameGeometry();
  return TRect{frame.x(), frame.y(), frame.x() + frame.width(), frame.y() + frame.height()};
}

void TForm::PlaceFrame(int left, int top) {
  framePlace_ = TPoint{left, top};
  placementPending_ = true;
  if (Widget()->isVisible()) KeepTitleBarOnScreen();
}

void TForm::NotifyExposed() {
  if (placementPending_) KeepTitleBarOnScreen();
}

bool TForm::KeepTitleBarOnScreen() {
  QWidget* w = Widget();
  const QWindow* handle = w->windowHandle();
  if (handle == nullptr || !w->isVisible()) return false;
  const QMargins margins = handle->frameMargins();
  if (margins.top() <= 0) return false;  // no title bar (yet)
  // The bounds the program set last: the window manager may have put its own while it
  // framed the window.
  QRect client = w->geometry();
  if (placedClient_)
    client = QRect(placedClient_->Left, placedClient_->Top, placedClient_->Width(), placedClient_->Height());
  QRect frame = client.marginsAdded(margins);
  if (framePlace_) frame.moveTopLeft(QPoint(framePlace_->X, framePlace_->Y));
  const QRect area = WorkAreaFor(frame);
  placementPending_ = false;
  framePlace_.reset();
  placedClient_.reset();
  if (area.isEmpty()) return true;
  client.moveTopLeft(FrameCornerInside(frame, margins, area) + QPoint(margins.left(), margins.top()));
  if (client == w->geometry()) return true;
  w->setGeometry(client);
  left_ = client.x();
  top_ = client.y();
  width_ = client.width();
  height_ = client.height();
  return true;
}

TRect TForm::ClientRect() const {
  return TRect{0, 0, width_, std::max(0, height_ - FrameOf(this)->barHeightUsed)};
}

void TForm::SetClientSize(int width, int height) {
  FrameOf(this)->barHeightUsed = FrameOf(this)->BarHeight();
  SetBounds(left_, top_, width, height + FrameOf(this)->barHeightUsed);
  FrameOf(this)->clientSizeGiven = true;
}

void TForm::SetMenu(TMainMenu* menu) {
  FormFrame* frame = FrameOf(this);
  int clientHeight = ClientHeight();
  menu_ = menu;
  if (frame->bar == nullptr) {
    frame->bar = new QMenuBar(frame);
    frame->bar->ensurePolished();
  }
  frame->bar->clear();
  if (menu != nullptr) {
    menu->AttachTo(frame->bar);
    frame->bar->show();
  } else {
    frame->bar->hide();
  }
  SetClientSize(width_, clientHeight);
}

void TForm::SetVisible(bool v) {
  if (v) Show();
  else Hide();
}

namespace {
void CreateHandles(TWinControl* c) {
  c->HandleNeeded();
  for (int i = 0; i < c->ControlCount(); ++i) {
    if (auto* w = dynamic_cast<TWinControl*>(c->Controls(i))) CreateHandles(w);
  }
}
}  // namespace

void TForm::Place() {
  if (placed_) return;
  placed_ = true;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  QWidget* anchor = nullptr;
  if (Position == TPosition::poMainFormCenter && Application().MainForm() != nullptr && Application().MainForm() != this)
    anchor = Application().MainForm()->Widget();
  if (Position == TPosition::poScreenCenter || Position == TPosition::poMainFormCenter) {
    QRect around = anchor != nullptr ? anchor->geometry() : screen->geometry();
    int left = std::max(0, around.x() + (around.width() - width_) / 2);
    int top = std::max(0, around.y() + (around.height() - height_) / 2);
    SetBounds(left, top, width_, height_);
  }
}

void TForm::ApplyFrame() {
  QWidget* frame = Widget();
  Qt::WindowFlags flags = Qt::Window;
  switch (FormBorderStyle) {
    case TBorderStyle::bsDialog: flags = Qt::Dialog; break;
    case TBorderStyle::bsToolWindow: flags = Qt::Tool; break;
    case TBorderStyle::bsNone: flags = Qt::Window | Qt::FramelessWindowHint; break;
    default: break;
  }
  // The window system keeps a window above the one it belongs to (below) only when it is a
  // dialog: a form shown modally is one, with the buttons of its own frame.
  if (modalLevel_ > 0 && (flags & Qt::WindowType_Mask) == Qt::Window)
    flags = Qt::Dialog | (flags & ~Qt::WindowFlags(Qt::WindowType_Mask));
  if (FormBorderStyle != TBorderStyle::bsNone) {
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (BorderIcons & biSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    bool dialogLike = FormBorderStyle == TBorderStyle::bsDialog || FormBorderStyle == TBorderStyle::bsToolWindow;
    if ((BorderIcons & biMinimize) && !dialogLike) flags |= Qt::WindowMinimizeButtonHint;
    if ((BorderIcons & biMaximize) && !dialogLike && FormBorderStyle == TBorderStyle::bsSizeable)
      flags |= Qt::WindowMaximizeButtonHint;
    if ((BorderIcons & biHelp) && dialogLike) flags |= Qt::WindowContextHelpButtonHint;
  }
  if (FormStyle == TFormStyle::fsStayOnTop) flags |= Qt::WindowStaysOnTopHint;
  if (frame->windowFlags() != flags) frame->setWindowFlags(flags);
  if (FormBorderStyle == TBorderStyle::bsSizeable) {
    frame->setMinimumSize(0, 0);
    frame->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    frame->setFixedSize(width_, height_);
  }
  // A dialog, and any form shown modally, belongs to the window it was opened from: the
  // window manager keeps it above that window (a modal form under the window it blocks,
  // one kept on top, could be neither seen nor answered). Only the window system learns of
  // it; Qt's ownership stays as it is, so either form may go first. An owner that this
  // form itself owns (it went and came back while a window it owned stayed) would make the
  // ownership a loop: the main form owns it instead.
  ownerWindow_ = nullptr;
  frame->winId();
  frame->windowHandle()->setTransientParent(nullptr);
  if (FormBorderStyle == TBorderStyle::bsDialog || modalLevel_ > 0) {
    const auto usable = [this](TForm* owner) {
      return owner != nullptr && owner != this && owner->Widget()->isVisible() && !OwnsWindowOf(owner);
    };
    TForm* owner = Screen().ActiveForm();
    if (!usable(owner)) owner = Application().MainForm();
    if (usable(owner)) {
      ownerWindow_ = owner;
      owner->Widget()->winId();
      frame->windowHandle()->setTransientParent(owner->Widget()->windowHandle());
    }
  }
}

bool TForm::OwnsWindowOf(const TForm* other) const {
  const QWindow* mine = Widget()->windowHandle();
  constexpr int kMaxOwnerChain = 64;
  int steps = 0;
  for (const QWindow* w = other->Widget()->windowHandle(); w != nullptr && steps < kMaxOwnerChain;
       w = w->transientParent(), ++steps)
    if (w == mine) return true;
  return false;
}

void TForm::Show() {
  CreateHandles(this);
  FrameOf(this)->AdjustForBar();
  Place();
  bool wasVisible = Widget()->isVisible();
  if (!wasVisible) {
    ApplyFrame();
    Widget()->windowHandle()->installEventFilter(FrameOf(this));
    placementPending_ = true;
  }
  if (!wasVisible && QApplication::activeWindow() != Widget()) FrameOf(this)->activeBefore = QApplication::activeWindow();
  visible_ = true;
  // On activation Qt focuses the window's focus child, or else its first child in creation
  // order. The form's first control goes by tab order (or is its active control), so it is
  // made the focus child before the window shows; OnActivate may still move the focus.
  auto focusFirst = [this] {
    TWinControl* first = lastActive_ != nullptr && lastActive_->CanFocus() ? lastActive_ : FindNextControl(nullptr, true, true);
    if (first != nullptr) first->SetFocus();
  };
  if (!wasVisible) {
    focusFirst();
    // Mapped again before the window manager has taken it down, the window may be lost.
    AwaitWithdrawal(Widget());
  }
  Widget()->show();
  Widget()->raise();
  MakeActive(Widget());  // a shown form is the active window
  if (!wasVisible) {
    if (OnShow) OnShow(this);
    focusFirst();
  }
}

void TForm::Hide() {
  if (!Widget()->isVisible()) {
    visible_ = false;
    return;
  }
  visible_ = false;
  const QWindow* handle = Widget()->windowHandle();
  const bool wasActive = QApplication::activeWindow() == Widget() ||
                         (handle != nullptr && QGuiApplication::focusWindow() == handle);
  // Whichever form takes the activation next is activated afresh, this one too when it
  // shows again.
  LeaveProgramActivation();
  Widget()->hide();
  if (wasActive) HandOnActivation(Widget(), FrameOf(this)->activeBefore);
  if (OnHide) OnHide(this);
}

int TForm::ShowModal() {
  // A second loop for the same form would end the first one's too, with its result lost.
  if (modalLevel_ > 0) throw EInvalidOperation("Cannot make a visible window modal");
  ModalResult = mrNone;
  QPointer<QWidget> previous = QApplication::activeWindow();
  // Whatever ends the loop (a result, Terminate, an exception from a close handler), the
  // form is hidden and the window that was active before gets the activation back.
  struct ModalScope {
    TForm* form;
    QPointer<QWidget> previous;
    ModalGate gate;
    ~ModalScope() {
      --form->modalLevel_;
      form->Hide();
      if (previous != nullptr && previous->isVisible()) MakeActive(previous);
    }
  };
  // As in the class library, only the windows shown now are held; one opened beside the
  // modal form later stays usable.
  ++modalLevel_;
  ModalScope scope{this, previous, ModalGate(Widget())};
  Show();
  QEventLoop loop;
  while (ModalResult == mrNone && !Application().Terminated() && Widget()->isVisible()) {
    loop.processEvents(QEventLoop::WaitForMoreEvents);
    TCloseAction action = TCloseAction::caHide;
    if (ModalResult != mrNone && !CloseAllowed(action)) ModalResult = mrNone;
  }
  if (ModalResult == mrNone) ModalResult = mrCancel;
  return ModalResult;
}

bool TForm::CloseAllowed(TCloseAction& action) {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  if (!canClose) return false;
  if (OnClose) OnClose(this, action);
  return action != TCloseAction::caNone;
}

void TForm::Close() {
  if (modalLevel_ > 0) {
    // The modal loop runs the close handlers.
    ModalResult = mrCancel;
    return;
  }
  TCloseAction action = TCloseAction::caHide;
  if (!CloseAllowed(action)) return;
  Hide();
  if (Application().MainForm() == this) Application().Terminate();
  else if (action == TCloseAction::caFree) Release();
}

void TForm::Release() {
  // Freed from the loop once the current handler is done (unless its owner freed it first).
  QPointer<QWidget> alive = Widget();
  TForm* form = this;
  QTimer::singleShot(0, [alive, form] {
    if (alive) delete form;
  });
}

TWinControl* TForm::ActiveControl() const {
  TWinControl* focused = WinControlOfWidget(QApplication::focusWidget());
  if (focused != nullptr && focused->ParentForm() == this && focused != this) return focused;
  return lastActive_;
}

void TForm::SetActiveControl(TWinControl* c) { lastActive_ = c; }

void TForm::ApplyColor() {
  // Only the face: the controls on the form keep their own colours.
  if (client_ == nullptr || !colorSet_) return;
  QPalette pal = client_->palette();
  pal.setColor(QPalette::Window, ToQColor(color_));
  client_->setPalette(pal);
}

void TForm::FocusArrived(TWinControl* control) {
  // A hidden form may still get a late activation from the window manager (its modal loop
  // ended while a nested form was closing); the control Qt then focuses is no choice of the
  // user's and is not kept for the next showing.
  if (!Widget()->isVisible()) return;
  lastActive_ = control;
  if (focused_ == control) return;
  TWinControl* previous = focused_;
  focused_ = control;
  if (previous != nullptr && previous->OnExit) previous->OnExit(previous);
  if (focused_ == control && control->OnEnter) control->OnEnter(control);
}

void TForm::ControlDestroyed(TWinControl* control) {
  if (lastActive_ == control) lastActive_ = nullptr;
  if (focused_ == control) focused_ = nullptr;
}

TForm* LastActiveForm() { return LastActivated(); }

void TForm::NotifyActivated() {
  LastActivated() = this;
  TForm* previous = ProgramActiveForm();
  if (previous == this) return;  // back from a message box, a dialog or another application
  if (previous != nullptr) previous->LeaveProgramActivation();
  ProgramActiveForm() = this;
  if (OnActivate) Application().Guard([this] { OnActivate(this); });
}

void TForm::LeaveProgramActivation() {
  if (ProgramActiveForm() != this) return;
  ProgramActiveForm() = nullptr;
  if (OnDeactivate) Application().Guard([this] { OnDeactivate(this); });
}

void TForm::NotifyResized() {
  QRect g = Widget()->geometry();
  left_ = g.x();
  top_ = g.y();
  width_ = g.width();
  height_ = g.height();
  Realign();
  if (OnResize) Application().Guard([this] { OnResize(this); });
}

namespace {
template <class Pred>
TButton* FindButton(const TWinControl* c, Pred pred) {
  for (int i = 0; i < c->ControlCount(); ++i) {
    TControl* child = c->Controls(i);
    if (auto* b = dynamic_cast<TButton*>(child); b != nullptr && pred(b) && b->Visible() && b->Enabled()) return b;
    if (auto* w = dynamic_cast<TWinControl*>(child)) {
      if (!w->Visible()) continue;
      if (TButton* found = FindButton(w, pred)) return found;
    }
  }
  return nullptr;
}
}  // namespace

TButton* TForm::DefaultButton() const {
  return FindButton(this, [](TButton* b) { return b->Default(); });
}

TButton* TForm::CancelButton() const {
  return FindButton(this, [](TButton* b) { return b->Cancel; });
}

// ------------------------------------------------------------- TApplication

TApplication::TApplication() : TComponent(nullptr) {}

TApplication& Application() {
  static TApplication* app = new TApplication;
  return *app;
}

void TApplication::Initialize(int& argc, char** argv) {
  if (qApp == nullptr) {
    new QApplication(argc, argv);
  }
  // The toolkit takes the machine's locale into the C library when it starts; numbers
  // the program formats or reads must keep their point whatever that locale says (the
  // [intl] settings are the only national conventions the program follows).
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  TFont f;
  QApplication::setFont(ToQFont(f));
  QPalette pal;
  pal.setColor(QPalette::Window, ToQColor(clBtnFace));
  pal.setColor(QPalette::Button, ToQColor(clBtnFace));
  pal.setColor(QPalette::Base, ToQColor(clWindow));
  SetEnabledColor(pal, QPalette::WindowText, ToQColor(clWindowText));
  SetEnabledColor(pal, QPalette::Text, ToQColor(clWindowText));
  SetEnabledColor(pal, QPalette::ButtonText, ToQColor(clBtnText));
  SetDisabledTextColors(pal);
  pal.setColor(QPalette::Highlight, ToQColor(clHighlight));
  pal.setColor(QPalette::HighlightedText, ToQColor(clHighlightText));
  pal.setColor(QPalette::ToolTipBase, ToQColor(clInfoBk));
  pal.setColor(QPalette::ToolTipText, ToQColor(clInfoText));
  QApplication::setPalette(pal);
  InstallInputHooks();
  UseScreenColormaps();
  RegisterStandardClasses();
}

void TApplication::Run(TForm* mainForm) {
  mainForm_ = mainForm;
  if (sessionEnding_) return;  // ended while the program started
  terminated_ = false;
  if (mainForm != nullptr) Guard([&] { mainForm->Show(); });
  QEventLoop loop;
  while (!Terminated()) loop.processEvents(QEventLoop::WaitForMoreEvents);
  terminated_ = false;
}

void TApplication::ProcessMessages() {
  if (windowSystemGone_) return;
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::HandleMessage() {
  if (windowSystemGone_) return;
  QCoreApplication::sendPostedEvents();
  QEventLoop loop;
  loop.processEvents(QEventLoop::WaitForMoreEvents);
}

void TApplication::Terminate() {
  terminated_ = true;
  QCoreApplication::postEvent(qApp, new QEvent(QEvent::User));  // wake the loop
}

void TApplication::EndSession() {
  sessionEnding_ = true;
  Terminate();
}

void TApplication::SetTitle(const std::string& title) {
  title_ = title;
  QCoreApplication::setApplicationName(ToQt(title));
}

void TApplication::HandleException(const std::exception& e) {
  if (OnException) {
    OnException(e);
    return;
  }
  try {
    Dialogs().MessageBox(e.what(), title_, MessageKind::Error, MessageButtons::OK);
  } catch (const std::exception& shown) {
    std::fprintf(stderr, "error: %s (while showing: %s)\n", shown.what(), e.what());
  }
}

void TApplication::GuardDeferred(const std::function<void()>& work) {
  try {
    work();
  } catch (...) {
    std::exception_ptr error = std::current_exception();
    QTimer::singleShot(0, [this, error] { Guard([&] { std::rethrow_exception(error); }); });
  }
}

void TApplication::Guard(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& e) {
    HandleException(e);
  } catch (...) {
    HandleException(std::runtime_error("Unknown error"));
  }
}

// ------------------------------------------------------------------ TScreen

TScreen& Screen() {
  static TScreen screen;
  return screen;
}

void TScreen::SetCursor(int cursor) {
  if (cursor_ != crDefault) QApplication::restoreOverrideCursor();
  cursor_ = cursor;
  if (cursor != crDefault) QApplication::setOverrideCursor(ToQtCursor(cursor));
}

int TScreen::Width() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s != nullptr ? s->geometry().width() : 0;
}

int TScreen::PixelsPerInch() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s != nullptr ? static_cast<int>(s->logicalDotsPerInchY() + 0.5) : 96;
}

int TScreen::Height() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s != nullptr ? s->geometry().height() : 0;
}

TForm* TScreen::ActiveForm() const {
  QWidget* w = QApplication::activeWindow();
  return dynamic_cast<TForm*>(ControlOfWidget(w));
}

TWinControl* TScreen::ActiveControl() const { return WinControlOfWidget(QApplication::focusWidget()); }

std::vector<TForm*> TScreen::Forms() const {
  std::vector<TForm*> forms;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible()) continue;
    if (auto* form = dynamic_cast<TForm*>(ControlOfWidget(w))) forms.push_back(form);
  }
  return forms;
}

std::vector<TForm*> TScreen::AllForms() const { return LiveForms(); }

TPoint TScreen::CursorPos() const {
  const QPoint p = QCursor::pos();
  return TPoint{p.x(), p.y()};
}

void TScreen::SetCursorPos(TPoint p) { QCursor::setPos(p.X, p.Y); }

}  // namespace platform
