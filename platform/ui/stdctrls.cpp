// The standard controls over Qt widgets.
#include "platform/ui/stdctrls.h"

#include <algorithm>
#include <limits>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextBlock>
#include <QToolButton>

#include "platform/ui/dialog_components.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"
#include "platform/ui/qt_internal.h"
#include "platform/ui/text_limit.h"

namespace platform {

namespace {

// Unchecked cast: only use W as the widget class the control's constructor created, e.g.
// QPushButton for TButton.
template <class W>
W* As(const TControl* c) {
  return static_cast<W*>(c->Widget());
}

// Maps a layout identifier; any other name throws, so a misspelt value is reported rather than
// ignored.
TAlignment AlignmentFromName(const std::string& n) {
  if (n == "taRightJustify") return TAlignment::taRightJustify;
  if (n == "taCenter") return TAlignment::taCenter;
  if (n == "taLeftJustify") return TAlignment::taLeftJustify;
  throw EFormLayoutError("unknown alignment " + n);
}

// Auto-fill makes the widget paint its Window colour; without it a QLabel shows the parent's
// background and the palette change would not appear.
void SetBackground(QWidget* w, TColor c) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, ToQColor(c));
  w->setPalette(pal);
  w->setAutoFillBackground(true);
}

QStringList ToQtList(const TStringList& l) {
  QStringList out;
  for (const auto& s : l.Items()) out << ToQt(s);
  return out;
}

// Any name outside the four layouts throws EFormLayoutError.
TButtonLayout ButtonLayoutFromName(const std::string& n) {
  static const std::pair<const char*, TButtonLayout> kLayouts[] = {
      {"blGlyphLeft", TButtonLayout::blGlyphLeft}, {"blGlyphRight", TButtonLayout::blGlyphRight},
      {"blGlyphTop", TButtonLayout::blGlyphTop},   {"blGlyphBottom", TButtonLayout::blGlyphBottom}};
  for (const auto& [name, value] : kLayouts) {
    if (n == name) return value;
  }
  throw EFormLayoutError("unknown button layout " + n);
}

// The glyph's pictures as an icon: the first is the normal one, the second the disabled,
// the third the pressed one. Pixels of the bottom-left pixel's colour are transparent.
QIcon GlyphIcon(const TGlyph& glyph, int numGlyphs) {
  QImage image = PictureFromBytes(glyph.bytes).convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) return QIcon();
  // The key colour comes from the whole picture, so pixels of that colour become transparent in
  // every part, not only the first.
  QRgb clear = image.pixel(0, image.height() - 1);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (line[x] == clear) line[x] = qRgba(0, 0, 0, 0);
    }
  }
  // The picture is split into n equal parts side by side: a 64-pixel-wide picture with NumGlyphs 4
  // gives 16-pixel parts at x 0, 16 and 32; a fourth part gets no role. An unreadable picture
  // gives an empty icon above.
  int n = std::clamp(numGlyphs, 1, 4);
  int w = image.width() / n;
  QIcon icon;
  icon.addPixmap(QPixmap::fromImage(image.copy(0, 0, w, image.height())), QIcon::Normal);
  if (n >= 2) icon.addPixmap(QPixmap::fromImage(image.copy(w, 0, w, image.height())), QIcon::Disabled);
  if (n >= 3) icon.addPixmap(QPixmap::fromImage(image.copy(2 * w, 0, w, image.height())), QIcon::Active, QIcon::On);
  return icon;
}

// Layout values outside 1 to 4 throw, whereas SetNumGlyphs clamps values from code.
int NumGlyphsOf(const TLayoutValue& v) {
  int n = LayoutInt(v);
  if (n < 1 || n > 4) throw EFormLayoutError("NumGlyphs must be 1 to 4");
  return n;
}

// Spacing and Margin: the layer shows the class library's defaults only.
void RequireDefault(const std::string& name, const TLayoutValue& v, int defaultValue) {
  // A value equal to the default is accepted and has no effect: Spacing 4 passes, Spacing 2 throws
  // "Spacing other than 4 is not supported".
  if (LayoutInt(v) != defaultValue)
    throw EFormLayoutError(name + " other than " + std::to_string(defaultValue) + " is not supported");
}

// Glyph properties shared by both button classes; false for another property.
template <class Button>
bool GlyphProperty(Button* b, const std::string& name, const TLayoutValue& v) {
  // True for the five names handled here. "Layout" goes to the button's own SetLayout, which may
  // throw for placements that button does not show.
  if (name == "Glyph.Data") {
    if (!b->SetGlyph(LayoutBytes(v))) throw EFormLayoutError("the glyph is no readable picture");
  } else if (name == "NumGlyphs") b->SetNumGlyphs(NumGlyphsOf(v));
  else if (name == "Layout") b->SetLayout(ButtonLayoutFromName(LayoutIdent(v)));
  else if (name == "Spacing") RequireDefault(name, v, 4);
  else if (name == "Margin") RequireDefault(name, v, -1);
  else return false;
  return true;
}

}  // namespace

// The bytes and the size change only when the picture reads; a failed load keeps the previous
// glyph.
bool TGlyph::Load(const std::string& pictureBytes) {
  QImage image = PictureFromBytes(pictureBytes);
  if (image.isNull()) return false;
  bytes = pictureBytes;
  width = image.width();
  height = image.height();
  return true;
}

// ------------------------------------------------------------------ buttons

TButton::TButton(TComponent* owner) : TWinControl(owner) {
  width_ = 75;
  height_ = 25;
  auto* b = new QPushButton;
  // Without this a Qt push button in a dialog becomes the default while it has the focus; here
  // only SetDefault makes a button default.
  b->setAutoDefault(false);
  SetWidget(b);
  // Qt's clicked signal reaches Click only through Application().Guard.
  QObject::connect(b, &QPushButton::clicked, [this] { Application().Guard([this] { Click(); }); });
}

void TButton::SetDefault(bool v) {
  default_ = v;
  As<QPushButton>(this)->setDefault(v);
}

// A ModalResult other than mrNone goes to the parent form before the base class's Click runs; with
// no parent form only the base Click runs.
void TButton::Click() {
  if (ModalResult != mrNone) {
    if (TForm* f = ParentForm()) f->ModalResult = ModalResult;
  }
  TWinControl::Click();
}

void TButton::SetCaption(const std::string& text) {
  caption_ = text;
  As<QPushButton>(this)->setText(ToQt(text));
}

namespace {
int ModalResultFromName(const std::string& n) {
  static const std::pair<const char*, int> kResults[] = {
      {"mrNone", mrNone}, {"mrOk", mrOk}, {"mrCancel", mrCancel}, {"mrAbort", mrAbort}, {"mrRetry", mrRetry},
      {"mrIgnore", mrIgnore}, {"mrYes", mrYes}, {"mrNo", mrNo}, {"mrAll", mrAll}};
  for (auto [name, value] : kResults) {
    if (n == name) return value;
  }
  throw EFormLayoutError("unknown modal result " + n);
}
}  // namespace

// ModalResult takes either a number or an identifier such as mrOk; unknown names go to
// TWinControl.
bool TButton::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "Default") SetDefault(LayoutBool(v));
  else if (name == "Cancel") Cancel = LayoutBool(v);
  else if (name == "ModalResult") ModalResult = v.kind == TLayoutValue::Kind::Integer ? LayoutInt(v) : ModalResultFromName(LayoutIdent(v));
  else return TWinControl::SetLayoutProperty(name, v, events);
  return true;
}

// Kind sets the caption only when none is set yet, but always overwrites ModalResult, Default and
// Cancel, so those properties must come after Kind to keep their own values. bkCustom changes
// nothing.
bool TBitBtn::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "Kind") {
    // The kind gives the button its default caption and modal result.
    std::string k = LayoutIdent(v);
    struct KindInfo { const char* name; const char* caption; int result; bool isDefault; bool isCancel; };
    static const KindInfo kKinds[] = {
        {"bkOK", "OK", mrOk, true, false},       {"bkCancel", "Cancel", mrCancel, false, true},
        {"bkHelp", "&Help", mrNone, false, false}, {"bkYes", "&Yes", mrYes, true, false},
        {"bkNo", "&No", mrNo, false, true},       {"bkClose", "&Close", mrNone, false, false},
        {"bkAbort", "Abort", mrAbort, false, true}, {"bkRetry", "&Retry", mrRetry, false, false},
        {"bkIgnore", "&Ignore", mrIgnore, false, false}, {"bkAll", "&All", mrAll, true, false}};
    for (const auto& info : kKinds) {
      if (k == info.name) {
        if (Caption().empty()) SetCaption(info.caption);
        ModalResult = info.result;
        SetDefault(info.isDefault);
        Cancel = info.isCancel;
        return true;
      }
    }
    if (k == "bkCustom") return true;
    throw EFormLayoutError("unknown button kind " + k);
  }
  if (GlyphProperty(this, name, v)) return true;
  return TButton::SetLayoutProperty(name, v, events);
}

// On an unreadable picture both the glyph and the shown icon stay as they were.
bool TBitBtn::SetGlyph(const std::string& pictureBytes) {
  if (!glyph_.Load(pictureBytes)) return false;
  ShowGlyph();
  return true;
}

void TBitBtn::ClearGlyph() {
  glyph_ = TGlyph{};
  As<QPushButton>(this)->setIcon(QIcon());
}

// Clamped to 1 to 4; the icon and its size are rebuilt from the new split.
void TBitBtn::SetNumGlyphs(int n) {
  numGlyphs_ = std::clamp(n, 1, 4);
  ShowGlyph();
}

void TBitBtn::ShowGlyph() {
  auto* b = As<QPushButton>(this);
  b->setIcon(GlyphIcon(glyph_, numGlyphs_));
  // The icon size is one part of the picture: a 48×16 glyph with NumGlyphs 3 shows a 16×16 icon.
  b->setIconSize(QSize(glyph_.width / numGlyphs_, glyph_.height));
}

void TBitBtn::SetLayout(TButtonLayout layout) {
  if (layout == TButtonLayout::blGlyphTop || layout == TButtonLayout::blGlyphBottom)
    throw EFormLayoutError("a button shows its glyph left or right of the caption only");
  // The layout is not stored; right-to-left direction puts the icon right of the caption, any
  // other accepted layout leaves it left.
  Widget()->setLayoutDirection(layout == TButtonLayout::blGlyphRight ? Qt::RightToLeft : Qt::LeftToRight);
}

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner) {
  width_ = 25;
  height_ = 25;
  auto* b = new QToolButton;
  // Not flat by default; the Flat property switches auto-raise on. NoFocus keeps a click from
  // taking the focus from the control that has it.
  b->setAutoRaise(false);
  b->setFocusPolicy(Qt::NoFocus);
  SetWidget(b);
  QObject::connect(b, &QToolButton::clicked, [this] { Application().Guard([this] { Click(); }); });
}

bool TSpeedButton::Down() const { return As<QToolButton>(this)->isChecked(); }

// A button with GroupIndex 0 is not checkable, so Qt ignores the checked state and Down stays
// false; Down only holds once GroupIndex is nonzero.
void TSpeedButton::SetDown(bool v) {
  auto* b = As<QToolButton>(this);
  b->setCheckable(GroupIndex != 0);
  b->setChecked(v);
}

void TSpeedButton::SetCaption(const std::string& text) {
  caption_ = text;
  As<QToolButton>(this)->setText(ToQt(text));
  // The tool button style depends on whether there is a caption, so it is chosen again.
  ShowGlyph();
}

void TSpeedButton::Click() {
  if (GroupIndex != 0 && parent_ != nullptr) {
    // One button of a group stays down.
    bool wasDown = Down();
    for (int i = 0; i < parent_->ControlCount(); ++i) {
      auto* other = dynamic_cast<TSpeedButton*>(parent_->Controls(i));
      if (other != nullptr && other != this && other->GroupIndex == GroupIndex) other->SetDown(false);
    }
    SetDown(AllowAllUp ? !wasDown : true);
  }
  TGraphicControl::Click();
}

bool TSpeedButton::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  // Properties apply in the order read: "Down" before "GroupIndex" meets a non-checkable button
  // and is lost.
  if (name == "GroupIndex") GroupIndex = LayoutInt(v);
  else if (name == "AllowAllUp") AllowAllUp = LayoutBool(v);
  else if (name == "Down") SetDown(LayoutBool(v));
  else if (name == "Flat") As<QToolButton>(this)->setAutoRaise(LayoutBool(v));
  else if (GlyphProperty(this, name, v)) return true;
  else return TGraphicControl::SetLayoutProperty(name, v, events);
  return true;
}

bool TSpeedButton::SetGlyph(const std::string& pictureBytes) {
  if (!glyph_.Load(pictureBytes)) return false;
  ShowGlyph();
  return true;
}

void TSpeedButton::SetNumGlyphs(int n) {
  numGlyphs_ = std::clamp(n, 1, 4);
  ShowGlyph();
}

// Unlike a bit button, the layout is stored, since ShowGlyph reads it to pick the tool button
// style.
void TSpeedButton::SetLayout(TButtonLayout layout) {
  if (layout == TButtonLayout::blGlyphBottom)
    throw EFormLayoutError("a speed button shows its glyph left, right or above the caption only");
  layout_ = layout;
  ShowGlyph();
}

void TSpeedButton::ShowGlyph() {
  auto* b = As<QToolButton>(this);
  // Without a glyph the old icon is left in place; the text-only style below hides it.
  if (!glyph_.Empty()) {
    b->setIcon(GlyphIcon(glyph_, numGlyphs_));
    b->setIconSize(QSize(glyph_.width / numGlyphs_, glyph_.height));
  }
  b->setLayoutDirection(layout_ == TButtonLayout::blGlyphRight ? Qt::RightToLeft : Qt::LeftToRight);
  // No glyph: text only. A glyph and no caption: icon only. Both: caption under the icon for
  // blGlyphTop, else beside it, on the right for blGlyphRight through the layout direction.
  if (glyph_.Empty()) b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  else if (caption_.empty()) b->setToolButtonStyle(Qt::ToolButtonIconOnly);
  else b->setToolButtonStyle(layout_ == TButtonLayout::blGlyphTop ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
}

// ------------------------------------------------------------------- labels

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
  width_ = 65;
  height_ = 13;
  auto* l = new QLabel;
  // Plain text, so a caption is never read as rich text markup.
  l->setTextFormat(Qt::PlainText);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  SetWidget(l);
}

void TLabel::SetCaption(const std::string& text) {
  caption_ = text;
  if (FocusControl != nullptr) {
    // Qt shows the accelerator and moves the focus to the buddy, as the class library does.
    As<QLabel>(this)->setText(ToQt(text));
    FitText();
    return;
  }
  // '&' marks the accelerator; "&&" is an ampersand.
  std::string shown;
  // "&File" shows "File", "A&&B" shows "A&B"; a lone '&' at the end is dropped.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') shown += '&', ++i;
      continue;
    }
    shown += text[i];
  }
  As<QLabel>(this)->setText(ToQt(shown));
  FitText();
}

void TLabel::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  // A removed focus control is forgotten so the label keeps no pointer to it; the QLabel's buddy
  // is cleared only while the widget exists.
  if (operation == TOperation::opRemove && component == FocusControl) {
    FocusControl = nullptr;
    if (Widget() != nullptr) As<QLabel>(this)->setBuddy(nullptr);
  }
}

void TLabel::SetAlignment(TAlignment a) {
  alignment_ = a;
  // Horizontal and vertical alignment are set together in SetLayout, so a change of either
  // re-applies both.
  SetLayout(layout_);
}

void TLabel::SetLayout(TTextLayout layout) {
  layout_ = layout;
  // Unknown or default values fall back to left and top.
  Qt::Alignment h = alignment_ == TAlignment::taRightJustify ? Qt::AlignRight
                    : alignment_ == TAlignment::taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
  Qt::Alignment v = layout == TTextLayout::tlCenter ? Qt::AlignVCenter
                    : layout == TTextLayout::tlBottom ? Qt::AlignBottom : Qt::AlignTop;
  As<QLabel>(this)->setAlignment(h | v);
}

void TLabel::SetAutoSize(bool v) {
  autoSize_ = v;
  FitText();
}

void TLabel::SetWordWrap(bool v) {
  // The wrap setting lives only in the QLabel; FitText reads it back from there.
  As<QLabel>(this)->setWordWrap(v);
  FitText();
}

void TLabel::ApplyFont() {
  TGraphicControl::ApplyFont();
  FitText();
}

void TLabel::FitText() {
  // Only an auto-sizing label changes size. A wrapping one keeps its width and takes the height
  // its text needs at that width; otherwise both sides come from the size hint, with the position
  // kept.
  if (!autoSize_ || Widget() == nullptr) return;
  auto* l = As<QLabel>(this);
  if (l->wordWrap()) SetHeight(l->heightForWidth(width_));
  else {
    QSize hint = l->sizeHint();
    SetBounds(left_, top_, hint.width(), hint.height());
  }
}

void TLabel::ApplyColor() {
  // A transparent label, or one in clBtnFace, keeps the palette it has and shows what lies behind
  // it.
  if (Widget() != nullptr && !transparent_ && color_ != clBtnFace) SetBackground(Widget(), color_);
}

bool TLabel::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "Alignment") SetAlignment(AlignmentFromName(LayoutIdent(v)));
  else if (name == "Transparent") transparent_ = LayoutBool(v);
  else if (name == "WordWrap") SetWordWrap(LayoutBool(v));
  else if (name == "AutoSize") SetAutoSize(LayoutBool(v));
  else if (name == "Layout") {
    static const std::pair<const char*, TTextLayout> kLayouts[] = {
        {"tlTop", TTextLayout::tlTop}, {"tlCenter", TTextLayout::tlCenter}, {"tlBottom", TTextLayout::tlBottom}};
    SetLayout(LayoutEnum(v, kLayouts));
  }
  else if (name == "FocusControl") {
    // The control is looked up by name among the owner's components when the property is read, so
    // it must already exist then; a missing or non-windowed control throws.
    FocusControl = Owner() != nullptr ? Owner()->TryFind<TWinControl>(LayoutIdent(v)) : nullptr;
    if (FocusControl == nullptr) throw EFormLayoutError("no control named " + LayoutIdent(v));
    As<QLabel>(this)->setTextFormat(Qt::PlainText);
    As<QLabel>(this)->setBuddy(FocusControl->Widget());
    // Re-applying the caption hands the raw '&' marks to the QLabel now that it has a buddy.
    SetCaption(caption_);
  } else return TGraphicControl::SetLayoutProperty(name, v, events);
  return true;
}

// -------------------------------------------------------------------- edits

TEdit::TEdit(TComponent* owner) : TWinControl(owner) {
  width_ = 121;
  height_ = 21;
  color_ = clWindow;
  // textChanged also fires for text set by the program, so OnChange runs for both.
  auto* e = new LimitedLineEdit;
  SetWidget(e);
  QObject::connect(e, &QLineEdit::textChanged, [this] {
    if (OnChange) Application().Guard([this] { OnChange(this); });
  });
}

// The text is read from the widget each time; no copy is kept.
std::string TEdit::Caption() const { return FromQt(As<QLineEdit>(this)->text()); }

void TEdit::SetCaption(const std::string& text) { As<QLineEdit>(this)->setText(ToQt(text)); }

void TEdit::SetMaxLength(int n) {
  maxLength_ = n;
  // Zero or a negative length means no limit of its own; the widget then takes 32767. The given
  // value is kept as maxLength_.
  As<QLineEdit>(this)->setMaxLength(n > 0 ? n : 32767);
}

bool TEdit::ReadOnly() const { return As<QLineEdit>(this)->isReadOnly(); }
void TEdit::SetReadOnly(bool v) { As<QLineEdit>(this)->setReadOnly(v); }
void TEdit::SetPasswordChar(char c) {
  passwordChar_ = c;
  // Any nonzero character switches to Qt's password echo; the character itself is not drawn.
  As<QLineEdit>(this)->setEchoMode(c == 0 ? QLineEdit::Normal : QLineEdit::Password);
}
int TEdit::SelStart() const {
  auto* e = As<QLineEdit>(this);
  // Without a selection Qt's selectionStart gives -1, so the caret position stands in for it.
  return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}
// Counted in the widget's UTF-16 units, as positions are.
int TEdit::SelLength() const { return static_cast<int>(As<QLineEdit>(this)->selectedText().size()); }
void TEdit::SelectAll() { As<QLineEdit>(this)->selectAll(); }
void TEdit::SetSelection(int start, int length) {
  auto* e = As<QLineEdit>(this);
  // A nonzero length selects from start, a negative one backwards.
  if (length != 0) {
    e->setSelection(start, length);
    return;
  }
  e->deselect();  // only the caret: Qt refuses an empty selection at the end of the text
  e->setCursorPosition(start);
}

void TEdit::SetSelText(const std::string& text) {
  auto* e = As<QLineEdit>(this);
  // The insertion replaces the selection at the caret; the Modified flag is put back as it was
  // before it.
  const bool modified = e->isModified();
  e->insert(ToQt(text));
  e->setModified(modified);
}

bool TEdit::Modified() const { return As<QLineEdit>(this)->isModified(); }
void TEdit::SetModified(bool v) { As<QLineEdit>(this)->setModified(v); }

namespace {
// Without the focus a widget draws its selection with the inactive colours: the text's
// own colours hide it, the active highlight keeps it marked.
void ShowSelectionUnfocused(QWidget* w, bool show) {
  QPalette p = w->palette();
  // Shown: the inactive roles take the active highlight. Hidden: they take the normal base and
  // text colours, so the selection looks like unselected text.
  p.setColor(QPalette::Inactive, QPalette::Highlight,
             show ? p.color(QPalette::Active, QPalette::Highlight) : p.color(QPalette::Inactive, QPalette::Base));
  p.setColor(QPalette::Inactive, QPalette::HighlightedText,
             show ? p.color(QPalette::Active, QPalette::HighlightedText) : p.color(QPalette::Inactive, QPalette::Text));
  w->setPalette(p);
}
}  // namespace

void TEdit::SetHideSelection(bool v) {
  hideSelection_ = v;
  ShowSelectionUnfocused(Widget(), !v);
}

namespace {
// Only the two frame styles a line edit and a memo can show; others throw.
TBorderStyle FrameStyleFromName(const std::string& n) {
  if (n == "bsNone") return TBorderStyle::bsNone;
  if (n == "bsSingle") return TBorderStyle::bsSingle;
  throw EFormLayoutError("border style must be bsNone or bsSingle");
}
}  // namespace

void TEdit::SetAutoSize(bool v) {
  autoSize_ = v;
  FitHeight();
}

void TEdit::FitHeight() {
  // Skipped while loading; Loaded calls it once at the end, with the font in place.
  if (autoSize_ && !Loading() && Widget() != nullptr) SetHeight(Widget()->sizeHint().height());
}

void TEdit::ApplyFont() {
  TWinControl::ApplyFont();
  FitHeight();
}

void TEdit::Loaded() {
  TWinControl::Loaded();
  FitHeight();
}

// The style is not stored; only bsNone drops the frame.
void TEdit::SetBorderStyle(TBorderStyle s) { As<QLineEdit>(this)->setFrame(s != TBorderStyle::bsNone); }

LRESULT TEdit::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Entering by keyboard or program selects the text; a click places the caret instead.
  if (msg == WM_SETFOCUS && GetKeyState(VK_LBUTTON) >= 0) {
    if (AutoSelect) SelectAll();
    else As<QLineEdit>(this)->deselect();
  }
  return TWinControl::WndProc(msg, wParam, lParam);
}

bool TEdit::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "MaxLength") SetMaxLength(LayoutInt(v));
  else if (name == "ReadOnly") SetReadOnly(LayoutBool(v));
  else if (name == "OnChange") OnChange = events.Get<TNotifyEvent>(LayoutIdent(v));
  else if (name == "AutoSelect") AutoSelect = LayoutBool(v);
  else if (name == "AutoSize") SetAutoSize(LayoutBool(v));
  else if (name == "BorderStyle") SetBorderStyle(FrameStyleFromName(LayoutIdent(v)));
  else if (name == "PasswordChar") {
    const std::string c = LayoutString(v);
    // Only the first character of the layout string counts; an empty string means no password
    // echo.
    SetPasswordChar(c.empty() ? '\0' : c[0]);
  } else return TWinControl::SetLayoutProperty(name, v, events);
  return true;
}

TMemo::TMemo(TComponent* owner) : TWinControl(owner) {
  width_ = 185;
  height_ = 89;
  color_ = clWindow;
  // What the limit leaves for text in place of the selection (a line break takes two).
  auto* e = new LimitedPlainTextEdit([this] {
    // With no limit the room is the largest int. Example: MaxLength 10, text "ab", CR LF, "cd" (6
    // characters) and nothing selected leaves 4.
    if (maxLength_ <= 0) return std::numeric_limits<int>::max();
    return maxLength_ - static_cast<int>(Caption().size()) + SelLength();
  });
  // Qt inserts the tab character instead of moving the focus; DialogCode tells which keys the memo
  // wants.
  e->setTabChangesFocus(false);
  SetWidget(e);
  // Lines changed in code go to the widget; edits in the widget come back through textChanged
  // below. syncing_ stops each direction from echoing into the other.
  lines_.OnChange = [this] { LinesToWidget(); };
  QObject::connect(e, &QPlainTextEdit::textChanged, [this, e] {
    if (syncing_) return;
    syncing_ = true;
    lines_.SetText(FromQt(e->toPlainText()));
    syncing_ = false;
    // A change made by CutLastInsertion itself only updates the lines; the insertion that caused
    // it goes on below and reports OnChange once.
    if (e->Cutting()) return;
    // The editor inserts only what fits; an insertion that came past it is cut here.
    const int excess = maxLength_ > 0 ? static_cast<int>(Caption().size()) - maxLength_ : 0;
    if (excess > 0) e->CutLastInsertion(excess);
    if (OnChange) Application().Guard([this] { OnChange(this); });
  });
}

void TMemo::LinesToWidget() {
  if (syncing_) return;
  syncing_ = true;
  std::string text;
  for (int i = 0; i < lines_.Count(); ++i) {
    // The widget takes '\n' between lines; the CR LF form belongs to Caption.
    if (i > 0) text += '\n';
    text += lines_[i];
  }
  As<QPlainTextEdit>(this)->setPlainText(ToQt(text));
  // Text set by the program does not mark the memo modified.
  As<QPlainTextEdit>(this)->document()->setModified(false);
  syncing_ = false;
  // A memo reports every change of its text, also one made by the program.
  if (!Loading() && OnChange) OnChange(this);
}

namespace {

std::string MemoText(const TStringList& lines) {
  // Text() ends every line with CR LF, so the last two characters are the line end of the last
  // line; an empty list gives an empty text.
  std::string s = lines.Text();
  if (s.size() >= 2) s.resize(s.size() - 2);  // no line end after the last line
  return s;
}

// True when every line break of `text` is CR LF, it holds no Ctrl-Z and it ends in no
// line break: the lines give back the text as it is.
bool HeldAsItIs(std::string_view text) {
  // Example: "a", CR LF, "b" passes; "a\nb" fails (no CR), so does a text ending in CR LF, and
  // "a\rb" fails the CR count below. i == 0 is checked before text[i - 1] is read.
  if (text.find('\x1A') != std::string_view::npos) return false;
  size_t lineFeeds = 0;
  for (size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1), ++lineFeeds)
    if (i == 0 || text[i - 1] != '\r' || i + 1 == text.size()) return false;
  // Each CR stands before one of those line feeds.
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\r')) == lineFeeds;
}

}  // namespace

// Built from the lines on every call, so every read costs a join.
std::string TMemo::Caption() const { return MemoText(lines_); }

std::string TMemo::HeldText(std::string_view text) {
  // What Caption would give back after SetCaption(text): the text itself when it passes the check,
  // otherwise the text split into lines and joined with CR LF.
  if (HeldAsItIs(text)) return std::string(text);
  TStringList lines;
  lines.SetText(text);
  return MemoText(lines);
}

// The change goes through lines_.OnChange to LinesToWidget, which updates the widget and runs
// OnChange.
void TMemo::SetCaption(const std::string& text) { lines_.SetText(text); }
void TMemo::SetReadOnly(bool v) { As<QPlainTextEdit>(this)->setReadOnly(v); }

void TMemo::SetScrollBars(TScrollStyle s) {
  auto* e = As<QPlainTextEdit>(this);
  bool h = s == TScrollStyle::ssHorizontal || s == TScrollStyle::ssBoth;
  bool vert = s == TScrollStyle::ssVertical || s == TScrollStyle::ssBoth;
  // Bars are always on or always off; no style shows them only as needed.
  e->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  e->setVerticalScrollBarPolicy(vert ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetWordWrap(bool v) {
  As<QPlainTextEdit>(this)->setLineWrapMode(v ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

// A block is one line of the text; a line wrapped on screen is still one block, so line and column
// count text lines, not screen rows.
int TMemo::CaretLine() const { return As<QPlainTextEdit>(this)->textCursor().blockNumber(); }
int TMemo::CaretColumn() const { return As<QPlainTextEdit>(this)->textCursor().positionInBlock(); }

void TMemo::SetCaret(int line, int column) {
  auto* e = As<QPlainTextEdit>(this);
  // A negative line takes the first line, one past the end the last.
  QTextBlock b = e->document()->findBlockByNumber(std::max(0, line));
  if (!b.isValid()) b = e->document()->lastBlock();
  QTextCursor c(b);
  // Block length counts the line's end, so the column stops at the end of the line.
  c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, std::min(column, b.length() - 1));
  e->setTextCursor(c);
}

namespace {
// Positions of the memo's text (CR LF between lines) and of the widget's (one character
// between lines).
int WidgetPosition(const std::string& text, int position) {
  // Negative positions count as 0 and positions past the end as the end. Example: in "ab", CR LF,
  // "cd", position 4 (the 'c') has one '\n' before it and maps to 3.
  const size_t end = std::min(text.size(), static_cast<size_t>(std::max(0, position)));
  return static_cast<int>(end) - static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}
int TextPosition(const std::string& text, int widgetPosition) {
  size_t i = 0;
  // A CR LF pair is one widget character: widget position 3 in the same text walks 'a', 'b' and
  // the pair and gives 4.
  for (int q = 0; q < widgetPosition && i < text.size(); ++q)
    i += (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
  return static_cast<int>(i);
}
}  // namespace

int TMemo::SelStart() const {
  return TextPosition(Caption(), As<QPlainTextEdit>(this)->textCursor().selectionStart());
}

int TMemo::SelLength() const {
  const QTextCursor c = As<QPlainTextEdit>(this)->textCursor();
  const std::string text = Caption();
  // Both ends are converted, so a selection across a line break counts 2 for it.
  return TextPosition(text, c.selectionEnd()) - TextPosition(text, c.selectionStart());
}

void TMemo::SetSelection(int start, int length) {
  auto* e = As<QPlainTextEdit>(this);
  const std::string text = Caption();
  QTextCursor c(e->document());
  c.setPosition(WidgetPosition(text, start));
  // The anchor stays at start and the caret goes to start + length.
  c.setPosition(WidgetPosition(text, start + length), QTextCursor::KeepAnchor);
  e->setTextCursor(c);
}

void TMemo::SetSelText(const std::string& text) {
  auto* e = As<LimitedPlainTextEdit>(this);
  const bool modified = e->document()->isModified();
  QTextCursor c = e->textCursor();
  std::string plain = text;
  // CRs are dropped so a CR LF pair becomes the widget's single line break.
  plain.erase(std::remove(plain.begin(), plain.end(), '\r'), plain.end());
  // As typing would: only what fits under the limit goes in.
  c.insertText(FittingStart(ToQt(plain), e->Room()));
  e->setTextCursor(c);
  // Text inserted by the program keeps the Modified flag as it was; the lines and OnChange follow
  // through textChanged.
  e->document()->setModified(modified);
}

bool TMemo::Modified() const { return As<QPlainTextEdit>(this)->document()->isModified(); }
void TMemo::SetModified(bool v) { As<QPlainTextEdit>(this)->document()->setModified(v); }

void TMemo::SetHideSelection(bool v) {
  hideSelection_ = v;
  ShowSelectionUnfocused(Widget(), !v);
}

LRESULT TMemo::DialogCode(WPARAM key) const {
  // Arrows and characters are always wanted; Return only with WantReturns, Tab only with WantTabs.
  LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  if (key == VK_RETURN && WantReturns) code |= DLGC_WANTALLKEYS;
  if (key == VK_TAB && WantTabs) code |= DLGC_WANTTAB;
  return code;
}

bool TMemo::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  // The lines go to the widget through lines_.OnChange; LinesToWidget does not run OnChange while
  // loading.
  if (name == "Lines.Strings") lines_.Assign(LayoutStrings(v));
  else if (name == "MaxLength") SetMaxLength(LayoutInt(v));
  else if (name == "ReadOnly") SetReadOnly(LayoutBool(v));
  else if (name == "WordWrap") SetWordWrap(LayoutBool(v));
  else if (name == "WantReturns") WantReturns = LayoutBool(v);
  else if (name == "WantTabs") WantTabs = LayoutBool(v);
  else if (name == "ScrollBars") {
    static const std::pair<const char*, TScrollStyle> kStyles[] = {{"ssNone", TScrollStyle::ssNone},
        {"ssHorizontal", TScrollStyle::ssHorizontal}, {"ssVertical", TScrollStyle::ssVertical}, {"ssBoth", TScrollStyle::ssBoth}};
    SetScrollBars(LayoutEnum(v, kStyles));
  } else if (name == "OnChange") OnChange = events.Get<TNotifyEvent>(LayoutIdent(v));
  else if (name == "BorderStyle") SetBorderStyle(FrameStyleFromName(LayoutIdent(v)));
  else return TWinControl::SetLayoutProperty(name, v, events);
  return true;
}

void TMemo::SetBorderStyle(TBorderStyle s) {
  As<QPlainTextEdit>(this)->setFrameStyle(s == TBorderStyle::bsNone ? QFrame::NoFrame : QFrame::StyledPanel | QFrame::Sunken);
}

// ------------------------------------------------------- check and radio boxes

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner) {
  width_ = 97;
  height_ = 17;
  auto* b = new QCheckBox;
  SetWidget(b);
  // Qt's clicked comes only from the user; SetState runs Click itself for changes made in code.
  QObject::connect(b, &QCheckBox::clicked, [this] { Application().Guard([this] { Click(); }); });
}

// A grayed box is not checked.
bool TCheckBox::Checked() const { return As<QCheckBox>(this)->checkState() == Qt::Checked; }

void TCheckBox::SetChecked(bool v) { SetState(v ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked); }

void TCheckBox::SetCaption(const std::string& text) {
  caption_ = text;
  As<QCheckBox>(this)->setText(ToQt(text));
}

TCheckBoxState TCheckBox::State() const {
  switch (As<QCheckBox>(this)->checkState()) {
    case Qt::Checked: return TCheckBoxState::cbChecked;
    case Qt::PartiallyChecked: return TCheckBoxState::cbGrayed;
    default: return TCheckBoxState::cbUnchecked;
  }
}

void TCheckBox::SetState(TCheckBoxState s) {
  // An unchanged state does nothing, so OnClick does not run.
  if (s == State()) return;
  // Grayed turns the tristate mode on even without AllowGrayed, so the state can be shown.
  if (s == TCheckBoxState::cbGrayed) As<QCheckBox>(this)->setTristate(true);
  As<QCheckBox>(this)->setCheckState(s == TCheckBoxState::cbChecked ? Qt::Checked
                                     : s == TCheckBoxState::cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
  if (!Loading()) Click();  // changing the state runs OnClick, as in the class library
}

// With tristate on the user's clicks also pass through the grayed state.
void TCheckBox::SetAllowGrayed(bool v) { As<QCheckBox>(this)->setTristate(v); }

namespace {
// The class library puts the caption right of the box unless the alignment says left.
void SetCaptionSide(QWidget* w, TAlignment a) {
  // Right-to-left direction puts the box on the right and the caption on its left.
  w->setLayoutDirection(a == TAlignment::taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}
}  // namespace

void TCheckBox::SetAlignment(TAlignment a) { SetCaptionSide(Widget(), a); }

bool TCheckBox::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "Checked") SetChecked(LayoutBool(v));
  else if (name == "State") {
    static const std::pair<const char*, TCheckBoxState> kStates[] = {{"cbUnchecked", TCheckBoxState::cbUnchecked},
        {"cbChecked", TCheckBoxState::cbChecked}, {"cbGrayed", TCheckBoxState::cbGrayed}};
    SetState(LayoutEnum(v, kStates));
  } else if (name == "Alignment") SetAlignment(AlignmentFromName(LayoutIdent(v)));
  else if (name == "AllowGrayed") SetAllowGrayed(LayoutBool(v));
  else return TWinControl::SetLayoutProperty(name, v, events);
  return true;
}

TRadioButton::TRadioButton(TComponent* owner) : TWinControl(owner) {
  width_ = 113;
  height_ = 17;
  auto* b = new QRadioButton;
  SetWidget(b);
  // Only the checked button of a group is a tab stop; toggled keeps that as the check moves.
  TabStop = false;
  QObject::connect(b, &QRadioButton::clicked, [this] { Application().Guard([this] { Click(); }); });
  QObject::connect(b, &QRadioButton::toggled, [this](bool on) { TabStop = on; });
}

bool TRadioButton::Checked() const { return As<QRadioButton>(this)->isChecked(); }

void TRadioButton::SetChecked(bool v) {
  QRadioButton* button = As<QRadioButton>(this);
  // An exclusive button refuses to be unchecked directly; a group may need none checked.
  const bool exclusive = button->autoExclusive();
  // Checking keeps exclusivity, so Qt unchecks the other buttons of the same parent. TabStop is
  // set here as well, since toggled does not fire when the state stays the same.
  if (!v) button->setAutoExclusive(false);
  button->setChecked(v);
  button->setAutoExclusive(exclusive);
  TabStop = v;
}

void TRadioButton::SetCaption(const std::string& text) {
  caption_ = text;
  As<QRadioButton>(this)->setText(ToQt(text));
}

void TRadioButton::SetAlignment(TAlignment a) { SetCaptionSide(Widget(), a); }

bool TRadioButton::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "Checked") SetChecked(LayoutBool(v));
  else if (name == "Alignment") SetAlignment(AlignmentFromName(LayoutIdent(v)));
  else return TWinControl::SetLayoutProperty(name, v, events);
  return true;
}

// ----------------------------------------------------------- combo and list

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner) {
  width_ = 145;
  height_ = 21;
  color_ = clWindow;
  auto* c = new QComboBox;
  // Editable by default. NoInsert keeps Enter from adding the typed text to the items; without a
  // completer the typed text is not completed from them.
  c->setEditable(true);
  c->setInsertPolicy(QComboBox::NoInsert);
  c->setCompleter(nullptr);
  SetWidget(c);
  items_.OnChange = [this] { ItemsToWidget(); };
  // currentTextChanged comes from typing and from choosing an item; changes made in code run under
  // syncing_ and stay quiet.
  QObject::connect(c, &QComboBox::currentTextChanged, [this] {
    if (!syncing_ && OnChange) Application().Guard([this] { OnChange(this); });
  });
}

// No change of items_ reaches ItemsToWidget once the box is being destroyed.
TComboBox::~TComboBox() { items_.OnChange = nullptr; }

void TComboBox::ItemsToWidget() {
  auto* c = As<QComboBox>(this);
  syncing_ = true;
  QString text = c->currentText();
  c->clear();
  c->addItems(ToQtList(items_));
  // The row height set by SetItemHeight is kept as a widget property because the rows are rebuilt
  // here.
  if (int h = c->property("brimvaleItemHeight").toInt(); h > 0) {
    for (int i = 0; i < c->count(); ++i) c->setItemData(i, QSize(0, h), Qt::SizeHintRole);
  }
  // An editable box keeps its text and has no row chosen after the items are rebuilt.
  if (c->isEditable()) {
    c->setCurrentIndex(-1);
    c->setEditText(text);
  }
  syncing_ = false;
}

int TComboBox::ItemIndex() const {
  auto* c = As<QComboBox>(this);
  // An editable box reports the item equal to its text, exactly and with case: items "a", "b" and
  // text "b" give 1, text "B" gives -1.
  if (c->isEditable()) return c->findText(c->currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
  return c->currentIndex();
}

void TComboBox::SetItemIndex(int i) {
  auto* c = As<QComboBox>(this);
  syncing_ = true;
  c->setCurrentIndex(i);
  // -1 also empties the text of an editable box. No OnChange runs.
  if (i < 0 && c->isEditable()) c->setEditText(QString());
  syncing_ = false;
}

std::string TComboBox::Caption() const { return FromQt(As<QComboBox>(this)->currentText()); }

void TComboBox::SetCaption(const std::string& text) {
  // Set by the program: no OnChange, which is for the user's edits and choices.
  auto* c = As<QComboBox>(this);
  syncing_ = true;
  if (c->isEditable()) {
    c->setEditText(ToQt(text));
  } else {
    // A text that is no item gives index -1, so nothing is shown.
    c->setCurrentIndex(items_.IndexOf(text));
  }
  syncing_ = false;
}

std::string TComboBox::HeldText(const std::string& text) const {
  auto* c = As<QComboBox>(this);
  // A list-only box can hold only one of its items, or nothing.
  if (!c->isEditable()) {
    const int i = items_.IndexOf(text);
    return i < 0 ? std::string() : items_[i];
  }
  const QLineEdit* line = c->lineEdit();
  // An editable box keeps at most maxLength characters: with 5, "abcdefg" holds "abcde".
  QString held = ToQt(text).left(line->maxLength());
  // The one-line check folds what was cut to length; the folded text is cut again.
  if (dynamic_cast<const OneLineValidator*>(line->validator()) != nullptr)
    held = OneLineText(held).left(line->maxLength());
  return FromQt(held);
}

void TComboBox::SetSorted(bool v) { items_.SetSorted(v); }

void TComboBox::SetStyle(TComboBoxStyle s) {
  style_ = s;
  // Only csDropDownList takes away the text line; csSimple behaves as csDropDown.
  As<QComboBox>(this)->setEditable(s != TComboBoxStyle::csDropDownList);
  // The line edit exists only in editable styles; the length and the one-line validator are put on
  // it again whenever the style is set.
  if (auto* le = As<QComboBox>(this)->lineEdit()) {
    le->setMaxLength(MaxLength > 0 ? MaxLength : 32767);
    // The box's line holds one line, as an edit does.
    if (!le->validator()) le->setValidator(new OneLineValidator(le));
  }
}

// Dropped down while the popup list is visible.
bool TComboBox::DroppedDown() const { return As<QComboBox>(this)->view()->isVisible(); }

void TComboBox::SetDroppedDown(bool v) {
  if (v) As<QComboBox>(this)->showPopup();
  else As<QComboBox>(this)->hidePopup();
}

bool TComboBox::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "Items.Strings") items_.Assign(LayoutStrings(v));
  else if (name == "Sorted") SetSorted(LayoutBool(v));
  else if (name == "ItemIndex") SetItemIndex(LayoutInt(v));
  else if (name == "MaxLength") { MaxLength = LayoutInt(v); SetStyle(style_); }
  else if (name == "Style") {
    static const std::pair<const char*, TComboBoxStyle> kStyles[] = {{"csDropDown", TComboBoxStyle::csDropDown},
        {"csDropDownList", TComboBoxStyle::csDropDownList}, {"csSimple", TComboBoxStyle::csSimple}};
    SetStyle(LayoutEnum(v, kStyles));
  } else if (name == "OnChange") OnChange = events.Get<TNotifyEvent>(LayoutIdent(v));
  else if (name == "ItemHeight") SetItemHeight(LayoutInt(v));
  else if (name == "DropDownCount") SetDropDownCount(LayoutInt(v));
  else return TWinControl::SetLayoutProperty(name, v, events);
  return true;
}

// At least one row shows.
void TComboBox::SetDropDownCount(int n) { As<QComboBox>(this)->setMaxVisibleItems(std::max(1, n)); }

void TComboBox::SetItemHeight(int pixels) {
  // The rows of the dropped list take the height as their size hint.
  auto* c = As<QComboBox>(this);
  // "brimvaleItemHeight" keeps the height for rows that ItemsToWidget builds later; a width of 0
  // leaves the row width to the view.
  c->setProperty("brimvaleItemHeight", pixels);
  for (int i = 0; i < c->count(); ++i) c->setItemData(i, QSize(0, pixels), Qt::SizeHintRole);
}

TListBox::TListBox(TComponent* owner) : TWinControl(owner) {
  width_ = 121;
  height_ = 97;
  color_ = clWindow;
  auto* l = new QListWidget;
  SetWidget(l);
  items_.OnChange = [this] { ItemsToWidget(); };
  QObject::connect(l, &QListWidget::currentRowChanged, [this] {
    // A change of the current row, by mouse or keys, runs Click; rows changed in code or while
    // loading do not.
    if (!syncing_ && !Loading() && OnClick) Application().Guard([this] { Click(); });
  });
  // The rows lie in an inner part of the widget: their double clicks come through here.
  QObject::connect(l, &QListWidget::itemDoubleClicked, [this] {
    if (OnDblClick) Application().Guard([this] { OnDblClick(this); });
  });
}

TListBox::~TListBox() { items_.OnChange = nullptr; }

void TListBox::ItemsToWidget() {
  auto* l = As<QListWidget>(this);
  // Rebuilding clears the current row and the selection; syncing_ keeps the row changes this
  // causes from running Click.
  syncing_ = true;
  l->clear();
  l->addItems(ToQtList(items_));
  if (itemHeight_ > 0) {
    for (int i = 0; i < l->count(); ++i) l->item(i)->setSizeHint(QSize(0, itemHeight_));
  }
  syncing_ = false;
}

void TListBox::SetItemHeight(int pixels) {
  // The list is rebuilt so every row takes the new height.
  itemHeight_ = pixels;
  ItemsToWidget();
}

void TListBox::Loaded() {
  TWinControl::Loaded();
  if (!IntegralHeight) return;
  auto* l = As<QListWidget>(this);
  int row = itemHeight_ > 0 ? itemHeight_ : l->fontMetrics().height();
  int frame = 2 * l->frameWidth();
  // The height shrinks to whole rows: height 100 with 2 pixels of frame and rows of 13 keeps 7
  // rows and becomes 93.
  if (row > 0 && height_ > frame) SetHeight(frame + (height_ - frame) / row * row);
}

int TListBox::ItemHeight() const {
  // An explicit height wins, then the first row's size hint, then the font's height for an empty
  // list.
  if (itemHeight_ > 0) return itemHeight_;
  auto* l = As<QListWidget>(this);
  const int h = l->count() > 0 ? l->sizeHintForRow(0) : 0;
  return h > 0 ? h : l->fontMetrics().height();
}

int TListBox::TopIndex() const {
  auto* l = As<QListWidget>(this);
  // The row at the top-left of the visible rows; 0 when none is there, as in an empty list.
  const QModelIndex i = l->indexAt(QPoint(1, 1));
  return i.isValid() ? i.row() : 0;
}

void TListBox::SetTopIndex(int i) {
  auto* l = As<QListWidget>(this);
  // An index with no row is ignored.
  if (QListWidgetItem* item = l->item(i)) l->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

int TListBox::ItemIndex() const { return As<QListWidget>(this)->currentRow(); }

void TListBox::SetItemIndex(int i) {
  syncing_ = true;
  // No Click runs for a row set in code.
  As<QListWidget>(this)->setCurrentRow(i);
  syncing_ = false;
}

void TListBox::SetSorted(bool v) { items_.SetSorted(v); }

void TListBox::SetMultiSelect(bool v) {
  multiSelect_ = v;
  // Extended selection takes Shift and Ctrl clicks; otherwise one row at a time.
  As<QListWidget>(this)->setSelectionMode(v ? QAbstractItemView::ExtendedSelection
                                            : QAbstractItemView::SingleSelection);
}

bool TListBox::Selected(int i) const {
  const QListWidgetItem* item = As<QListWidget>(this)->item(i);
  // An index with no row is not selected; SetSelected ignores it.
  return item != nullptr && item->isSelected();
}

void TListBox::SetSelected(int i, bool v) {
  if (QListWidgetItem* item = As<QListWidget>(this)->item(i)) {
    syncing_ = true;
    item->setSelected(v);
    syncing_ = false;
  }
}

int TListBox::SelCount() const { return int(As<QListWidget>(this)->selectedItems().size()); }

bool TListBox::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "Items.Strings") items_.Assign(LayoutStrings(v));
  else if (name == "Sorted") SetSorted(LayoutBool(v));
  else if (name == "ItemHeight") SetItemHeight(LayoutInt(v));
  else if (name == "IntegralHeight") IntegralHeight = LayoutBool(v);
  else if (name == "MultiSelect") SetMultiSelect(LayoutBool(v));
  else return TWinControl::SetLayoutProperty(name, v, events);
  return true;
}

// -------------------------------------------------------- group box, panel

TGroupBox::TGroupBox(TComponent* owner) : TWinControl(owner) {
  width_ = 185;
  height_ = 105;
  TabStop = false;
  SetWidget(new QGroupBox);
}

void TGroupBox::SetCaption(const std::string& text) {
  caption_ = text;
  As<QGroupBox>(this)->setTitle(ToQt(text));
}

// The whole box, title included, is the client area: children are placed from its top-left corner.
TRect TGroupBox::ClientRect() const { return TRect{0, 0, width_, height_}; }

namespace {
// The panel's face: frame, bevels, colour and caption, as TPanel describes them.
class PanelWidget : public QWidget {
 public:
  explicit PanelWidget(TPanel* panel) : panel_(panel) {}

 protected:
  // Each ring drawn narrows r: single border, outer bevel, BorderWidth in the panel colour, inner
  // bevel, then the rest is filled and the caption centred vertically. Example: bsSingle with
  // Ctl3D, a raised bevel of width 1 and BorderWidth 2 leave r 5 pixels in from each side.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QRect r = rect();
    if (panel_->BorderStyle() == TBorderStyle::bsSingle) {
      Frame(p, r, panel_->Ctl3D ? clBtnShadow : clWindowFrame, panel_->Ctl3D ? clBtnHighlight : clWindowFrame, 1);
      // Two rings with Ctl3D, one without, as ClientOffset counts them.
      if (panel_->Ctl3D) Frame(p, r, cl3DDkShadow, cl3DLight, 1);
    }
    Bevel(p, r, panel_->BevelOuter());
    Frame(p, r, panel_->Color(), panel_->Color(), panel_->BorderWidth());
    Bevel(p, r, panel_->BevelInner());
    p.fillRect(r, ToQColor(panel_->Color()));
    p.setFont(font());
    p.setPen(ToQColor(panel_->Font().Color));
    Qt::Alignment h = panel_->Alignment() == TAlignment::taLeftJustify ? Qt::AlignLeft
                      : panel_->Alignment() == TAlignment::taRightJustify ? Qt::AlignRight : Qt::AlignHCenter;
    p.drawText(r, static_cast<int>(h | Qt::AlignVCenter), ToQt(panel_->Caption()));
  }

 private:
  void Bevel(QPainter& p, QRect& r, TBevelCut cut) {
    if (cut == TBevelCut::bvNone) return;
    bool lowered = cut == TBevelCut::bvLowered;
    // Raised: light top-left, shadow bottom-right; lowered swaps them.
    Frame(p, r, lowered ? clBtnShadow : clBtnHighlight, lowered ? clBtnHighlight : clBtnShadow, panel_->BevelWidth());
  }
  // `width` rings: top and left in `topLeft`, bottom and right in `bottomRight`; `r`
  // shrinks by the width.
  static void Frame(QPainter& p, QRect& r, TColor topLeft, TColor bottomRight, int width) {
    // Drawing stops early once the rectangle is used up.
    for (int i = 0; i < width && r.width() > 0 && r.height() > 0; ++i) {
      p.fillRect(QRect(r.left(), r.top(), r.width(), 1), ToQColor(topLeft));
      p.fillRect(QRect(r.left(), r.top(), 1, r.height()), ToQColor(topLeft));
      // QRect's bottom() and right() are the last row and column inside, so each ring stays within
      // r.
      p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), ToQColor(bottomRight));
      p.fillRect(QRect(r.right(), r.top(), 1, r.height()), ToQColor(bottomRight));
      r.adjust(1, 1, -1, -1);
    }
  }
  TPanel* panel_;
};

// Any other name throws EFormLayoutError.
TBevelCut BevelFromName(const std::string& n) {
  static const std::pair<const char*, TBevelCut> kCuts[] = {
      {"bvNone", TBevelCut::bvNone}, {"bvLowered", TBevelCut::bvLowered}, {"bvRaised", TBevelCut::bvRaised}};
  for (const auto& [name, value] : kCuts) {
    if (n == name) return value;
  }
  throw EFormLayoutError("unknown bevel " + n);
}
}  // namespace

TPanel::TPanel(TComponent* owner) : TWinControl(owner) {
  width_ = 185;
  height_ = 41;
  TabStop = false;
  SetWidget(new PanelWidget(this));
}

void TPanel::SetCaption(const std::string& text) {
  caption_ = text;
  Invalidate();
}

// Changes that move the inner edge place and align the children again; caption, alignment and
// colour only repaint.
void TPanel::Changed() {
  PlaceChildren();
  Realign();
  Invalidate();
}

void TPanel::SetBevelOuter(TBevelCut b) {
  bevelOuter_ = b;
  Changed();
}

void TPanel::SetBevelInner(TBevelCut b) {
  bevelInner_ = b;
  Changed();
}

void TPanel::SetBevelWidth(int w) {
  // At least 1 pixel; BorderWidth below takes 0 or more.
  bevelWidth_ = std::max(1, w);
  Changed();
}

void TPanel::SetBorderWidth(int w) {
  borderWidth_ = std::max(0, w);
  Changed();
}

void TPanel::SetBorderStyle(TBorderStyle s) {
  borderStyle_ = s;
  Changed();
}

void TPanel::SetAlignment(TAlignment a) {
  alignment_ = a;
  Invalidate();
}

// A single border is outside the client area (children start inside it); bevels and the
// border width are inside it.
TPoint TPanel::ClientOffset() const {
  // 2 pixels with Ctl3D, 1 without, matching the rings paintEvent draws.
  int b = borderStyle_ == TBorderStyle::bsSingle ? (Ctl3D ? 2 : 1) : 0;
  return TPoint{b, b};
}

TRect TPanel::ClientRect() const {
  TPoint o = ClientOffset();
  // Example: 185×41 with a single Ctl3D border gives 181×37; never below 0.
  return TRect{0, 0, std::max(0, width_ - 2 * o.X), std::max(0, height_ - 2 * o.Y)};
}

TRect TPanel::AlignArea() const {
  TRect r = ClientRect();
  // Example: a 181×37 client area, BorderWidth 2 and one bevel of width 1 give an inset of 3 and
  // the area {3, 3, 178, 34}; right and bottom never come before left and top.
  int inset = borderWidth_ + (bevelOuter_ != TBevelCut::bvNone ? bevelWidth_ : 0) +
              (bevelInner_ != TBevelCut::bvNone ? bevelWidth_ : 0);
  return TRect{r.Left + inset, r.Top + inset, std::max(r.Left + inset, r.Right - inset),
               std::max(r.Top + inset, r.Bottom - inset)};
}

// paintEvent reads the colour each time, so a repaint is enough.
void TPanel::ApplyColor() { Invalidate(); }

bool TPanel::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "BevelOuter") SetBevelOuter(BevelFromName(LayoutIdent(v)));
  else if (name == "BevelInner") SetBevelInner(BevelFromName(LayoutIdent(v)));
  else if (name == "BevelWidth") SetBevelWidth(LayoutInt(v));
  else if (name == "BorderWidth") SetBorderWidth(LayoutInt(v));
  else if (name == "BorderStyle") SetBorderStyle(FrameStyleFromName(LayoutIdent(v)));
  else if (name == "Alignment") SetAlignment(AlignmentFromName(LayoutIdent(v)));
  else return TWinControl::SetLayoutProperty(name, v, events);
  return true;
}

// ------------------------------------------------------------------ tab set

namespace {
// The tab strip with its own background: plain, or dotted with white.
class TabSetBar : public QTabBar {
 public:
  explicit TabSetBar(TTabSet* set) : set_(set) {}

 protected:
  void paintEvent(QPaintEvent* e) override {
    {
      QPainter p(this);
      p.fillRect(rect(), ToQColor(set_->BackgroundColor));
      // A white dot pattern is laid over the background colour.
      if (set_->DitherBackground) p.fillRect(rect(), QBrush(Qt::white, Qt::Dense4Pattern));
    }
    QTabBar::paintEvent(e);
  }

 private:
  TTabSet* set_;
};
}  // namespace

TTabSet::TTabSet(TComponent* owner) : TWinControl(owner) {
  width_ = 185;
  height_ = 21;
  auto* bar = new TabSetBar(this);
  // Tabs at the bottom edge, sized to their captions, with no base line.
  bar->setShape(QTabBar::RoundedSouth);
  bar->setExpanding(false);
  bar->setDrawBase(false);
  SetWidget(bar);
  tabs_.OnChange = [this] { TabsToWidget(); };
  QObject::connect(bar, &QTabBar::currentChanged, [this](int index) {
    // Changes made under syncing_ or while loading only record the shown tab.
    if (syncing_ || Loading()) {
      shownIndex_ = index;
      return;
    }
    Application().Guard([this, index] { UserChangedTab(index); });
  });
}

// A tab picked by the user (mouse or keys) asks OnChange first, as setting TabIndex does;
// a refused change puts the strip back on the tab it showed.
void TTabSet::UserChangedTab(int index) {
  // A change started by SetTabIndex has asked OnChange already, so it is not asked twice.
  if (!changingInCode_) {
    bool allow = true;
    if (OnChange) OnChange(this, index, allow);
    if (!allow) {
      syncing_ = true;
      // Putting the tab back runs under syncing_, so it asks nothing and runs no Click.
      As<QTabBar>(this)->setCurrentIndex(shownIndex_);
      syncing_ = false;
      return;
    }
  }
  shownIndex_ = index;
  Click();
}

TTabSet::~TTabSet() { tabs_.OnChange = nullptr; }

void TTabSet::TabsToWidget() {
  auto* bar = As<QTabBar>(this);
  syncing_ = true;
  while (bar->count() > 0) bar->removeTab(0);
  for (const auto& t : tabs_.Items()) bar->addTab(ToQt(t));
  syncing_ = false;
}

int TTabSet::TabIndex() const { return As<QTabBar>(this)->currentIndex(); }

namespace {
QString CssColor(TColor c) { return ToQColor(c).name(); }
}  // namespace

void TTabSet::UpdateLook() {
  // %1 to %3 take the unselected, selected and shadow colours, %4 and %5 the margins. The colours
  // and margins are read only here, so properties set while loading show once Loaded calls this.
  As<QTabBar>(this)->setStyleSheet(
      QString("QTabBar::tab { background: %1; border: 1px solid %3; padding: 1px 6px; }"
              "QTabBar::tab:selected { background: %2; }"
              "QTabBar::tab:first { margin-left: %4px; } QTabBar::tab:last { margin-right: %5px; }")
          .arg(CssColor(UnselectedColor), CssColor(SelectedColor), CssColor(clBtnShadow))
          .arg(StartMargin)
          .arg(EndMargin));
  Invalidate();
}

void TTabSet::Loaded() {
  TWinControl::Loaded();
  UpdateLook();
}

void TTabSet::SetTabIndex(int i) {
  // The same index again does nothing, and OnChange is not asked.
  if (i == TabIndex()) return;
  bool allow = true;
  if (OnChange) OnChange(this, i, allow);
  if (!allow) return;
  // Setting the index in code runs OnClick too, as the tab strip's users expect.
  changingInCode_ = true;
  // The tab change comes back through currentChanged to UserChangedTab, which runs Click.
  As<QTabBar>(this)->setCurrentIndex(i);
  changingInCode_ = false;
}

bool TTabSet::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "Tabs.Strings") tabs_.Assign(LayoutStrings(v));
  else if (name == "TabIndex") {
    // A tab set while loading runs neither OnChange nor Click.
    syncing_ = true;
    As<QTabBar>(this)->setCurrentIndex(LayoutInt(v));
    syncing_ = false;
  } else if (name == "OnChange") OnChange = events.Get<TTabChangeEvent>(LayoutIdent(v));
  else if (name == "DitherBackground") DitherBackground = LayoutBool(v);
  else if (name == "StartMargin") StartMargin = LayoutInt(v);
  else if (name == "EndMargin") EndMargin = LayoutInt(v);
  else if (name == "SelectedColor") SelectedColor = LayoutColor(v);
  else if (name == "UnselectedColor") UnselectedColor = LayoutColor(v);
  else if (name == "BackgroundColor") BackgroundColor = LayoutColor(v);
  else return TWinControl::SetLayoutProperty(name, v, events);
  return true;
}

// ------------------------------------------------------------ page control

namespace {
// A page control's widget: tabs on top, the pages' area below.
class PageWidget : public QWidget {
 public:
  PageWidget() : tabs(new QTabBar(this)), area(new QFrame(this)) {
    area->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    tabs->setExpanding(false);
  }
  QTabBar* tabs;
  QFrame* area;

 protected:
  void resizeEvent(QResizeEvent*) override {
    // The tab strip takes its hinted height; the pages' area takes the rest, never below 0.
    int h = tabs->sizeHint().height();
    tabs->setGeometry(0, 0, width(), h);
    area->setGeometry(0, h, width(), std::max(0, height() - h));
  }
};

// Valid only for a TPageControl, whose constructor makes a PageWidget.
QTabBar* TabsOf(const TPageControl* pc) { return static_cast<PageWidget*>(pc->Widget())->tabs; }

// Page `i` shows, every other page hides.
void ShowOnlyPage(const TPageControl* pc, int i) {
  for (int k = 0; k < pc->PageCount(); ++k) pc->Pages(k)->SetVisible(k == i);
}
}  // namespace

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner) {
  width_ = 289;
  height_ = 193;
  auto* w = new PageWidget;
  SetWidget(w);
  QObject::connect(w->tabs, &QTabBar::currentChanged, [this](int i) {
    // -1 (no tab left) and indexes with no page are ignored. The page always shows; OnChange runs
    // only for changes the user makes.
    if (i < 0 || i >= PageCount()) return;
    ShowOnlyPage(this, i);
    if (!settingPage_ && !Loading() && OnChange) Application().Guard([this] { OnChange(this); });
  });
}

QWidget* TPageControl::TabBar() const { return TabsOf(this); }

TRect TPageControl::ClientRect() const {
  int h = TabsOf(this)->sizeHint().height();
  // The pages sit 4 pixels in below the tabs: 289×193 with a tab hint of 20 gives {4, 24, 285,
  // 189}.
  return TRect{4, h + 4, std::max(4, width_ - 4), std::max(h + 4, height_ - 4)};
}

void TPageControl::InsertPage(TTabSheet* page) {
  // The page is listed before its tab is added, so a currentChanged raised by addTab already finds
  // it.
  pages_.push_back(page);
  TabsOf(this)->addTab(ToQt(page->Caption()));
  page->SetVisible(PageCount() == 1 || page == ActivePage());
  TRect r = ClientRect();
  page->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  // Pages are placed by PlacePages, not by alignment.
  page->SetAlign(TAlign::alNone);
}

void TPageControl::RemovePage(TTabSheet* page) {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  if (it == pages_.end()) return;
  int index = static_cast<int>(it - pages_.begin());
  pages_.erase(it);
  // Removing the current tab makes Qt choose another, and currentChanged then shows that page. The
  // tab is left alone once the widget is gone.
  if (Widget() != nullptr) TabsOf(this)->removeTab(index);
}

TTabSheet* TPageControl::ActivePage() const {
  int i = ActivePageIndex();
  return i >= 0 && i < PageCount() ? pages_[static_cast<size_t>(i)] : nullptr;
}

void TPageControl::SetActivePage(TTabSheet* page) {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  // A page not in this control, or null, is ignored.
  if (it != pages_.end()) SetActivePageIndex(static_cast<int>(it - pages_.begin()));
}

int TPageControl::ActivePageIndex() const { return TabsOf(this)->currentIndex(); }

void TPageControl::SetActivePageIndex(int i) {
  // Out-of-range indexes are ignored. The current index again only re-applies which page shows;
  // another index changes the tab under settingPage_, so OnChange does not run.
  if (i < 0 || i >= PageCount()) return;
  QTabBar* tabs = TabsOf(this);
  if (tabs->currentIndex() == i) {
    ShowOnlyPage(this, i);
  } else {
    settingPage_ = true;
    tabs->setCurrentIndex(i);
    settingPage_ = false;
  }
}

bool TPageControl::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  // ActivePage and TabIndex are kept until Loaded, when the pages exist. TabHeight and TabWidth
  // each keep the other size.
  if (name == "ActivePage") activePageName_ = LayoutIdent(v);
  else if (name == "OnChange") OnChange = events.Get<TNotifyEvent>(LayoutIdent(v));
  else if (name == "TabIndex") tabIndex_ = LayoutInt(v);
  else if (name == "MultiLine") {
    if (LayoutBool(v)) throw EFormLayoutError("tabs in several rows are not supported");
  } else if (name == "TabHeight") SetTabSize(tabWidth_, LayoutInt(v));
  else if (name == "TabWidth") SetTabSize(LayoutInt(v), tabHeight_);
  else return TWinControl::SetLayoutProperty(name, v, events);
  return true;
}

void TPageControl::SetTabSize(int width, int height) {
  tabWidth_ = std::max(0, width);
  tabHeight_ = std::max(0, height);
  QString css;
  // Zero leaves that size free; with both zero the style sheet is cleared. Width 80 alone gives
  // "QTabBar::tab { min-width: 80px; max-width: 80px; }".
  if (tabWidth_ > 0) css += QString("min-width: %1px; max-width: %1px; ").arg(tabWidth_);
  if (tabHeight_ > 0) css += QString("min-height: %1px; max-height: %1px; ").arg(tabHeight_);
  TabsOf(this)->setStyleSheet(css.isEmpty() ? QString() : "QTabBar::tab { " + css + "}");
}

void TPageControl::Loaded() {
  TWinControl::Loaded();
  // An ActivePage name takes precedence over TabIndex; a name not found selects nothing, a
  // negative TabIndex selects page 0.
  if (!activePageName_.empty() && Owner() != nullptr) SetActivePage(Owner()->TryFind<TTabSheet>(activePageName_));
  else SetActivePageIndex(std::max(0, tabIndex_));
  PlacePages();
}

void TPageControl::BoundsChanged() {
  TWinControl::BoundsChanged();
  PlacePages();
}

void TPageControl::PlacePages() {
  const TRect r = ClientRect();
  for (TTabSheet* p : pages_) p->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
  TabStop = false;
  SetWidget(new QWidget);
}

void TTabSheet::SetPageControl(TPageControl* pc) {
  if (pc == pageControl_) return;
  // pageControl_ is set before SetParent, so the override below finds it current and does not call
  // back. A null control detaches the page but keeps its parent.
  if (pageControl_ != nullptr) pageControl_->RemovePage(this);
  pageControl_ = pc;
  if (pc != nullptr) {
    if (Parent() != pc) SetParent(pc);
    pc->InsertPage(this);
  }
}

void TTabSheet::SetParent(TWinControl* parent) {
  TWinControl::SetParent(parent);
  // Parenting to a page control also makes the sheet one of its pages.
  if (auto* pc = dynamic_cast<TPageControl*>(parent); pc != nullptr && pc != pageControl_) SetPageControl(pc);
}

int TTabSheet::PageIndex() const {
  // -1 when the sheet belongs to no page control.
  if (pageControl_ == nullptr) return -1;
  for (int i = 0; i < pageControl_->PageCount(); ++i) {
    if (pageControl_->Pages(i) == this) return i;
  }
  return -1;
}

void TTabSheet::SetCaption(const std::string& text) {
  caption_ = text;
  int i = PageIndex();
  // Outside a page control only the caption is kept; InsertPage reads it for the new tab.
  if (i >= 0) TabsOf(pageControl_)->setTabText(i, ToQt(text));
}

bool TTabSheet::TabVisible() const {
  int i = PageIndex();
  // A sheet outside a page control counts as having a visible tab.
  return i < 0 || TabsOf(pageControl_)->isTabVisible(i);
}

// A page whose tab is hidden cannot be chosen; when it was the page shown, the first page
// with a visible tab is shown instead.
void TTabSheet::SetTabVisible(bool visible) {
  int i = PageIndex();
  if (i < 0) return;
  TabsOf(pageControl_)->setTabVisible(i, visible);
  // When no other page has a visible tab, the page stays shown.
  if (visible || pageControl_->ActivePage() != this) return;
  for (int k = 0; k < pageControl_->PageCount(); ++k)
    if (k != i && pageControl_->Pages(k)->TabVisible()) {
      pageControl_->SetActivePageIndex(k);
      return;
    }
}

bool TTabSheet::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "PageControl") {
    // The control is looked up by name among the owner's components; a missing one throws.
    auto* pc = Owner() != nullptr ? Owner()->TryFind<TPageControl>(LayoutIdent(v)) : nullptr;
    if (pc == nullptr) throw EFormLayoutError("no page control named " + LayoutIdent(v));
    SetPageControl(pc);
    return true;
  }
  if (name == "ImageIndex") {
    // The picture of the tab in the page control's image list; page controls here have
    // none, so, as in the class library without one, no picture shows.
    ImageIndex = LayoutInt(v);
    return true;
  }
  return TWinControl::SetLayoutProperty(name, v, events);
}

// -------------------------------------------------------------------- timer

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
  // Timer messages for this window run OnTimer; every timer here has id 1.
  window_ = AllocateHWnd([this](UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg == WM_TIMER && OnTimer) OnTimer(this);
    return 0;
  });
}

TTimer::~TTimer() { DeallocateHWnd(window_); }

void TTimer::SetEnabled(bool v) {
  // Enabled and Interval restart the timer, so a new interval counts from now.
  enabled_ = v;
  Update();
}

void TTimer::SetInterval(unsigned ms) {
  interval_ = ms;
  Update();
}

void TTimer::Loaded() {
  TComponent::Loaded();
  Update();
}

void TTimer::Update() {
  // Killing first leaves at most one timer; none runs while loading, when disabled or with
  // interval 0.
  KillTimer(window_, 1);
  if (enabled_ && interval_ > 0 && !Loading()) SetTimer(window_, 1, interval_);
}

bool TTimer::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  // Layout values only set the fields; Loaded starts the timer.
  if (name == "Enabled") enabled_ = LayoutBool(v);
  else if (name == "Interval") interval_ = static_cast<unsigned>(LayoutInt(v));
  else if (name == "OnTimer") OnTimer = events.Get<TNotifyEvent>(LayoutIdent(v));
  else return TComponent::SetLayoutProperty(name, v, events);
  return true;
}

// ---------------------------------------------------------------- registry

void RegisterStandardClasses() {
  // Later calls return at once, so every class is registered only once.
  static bool done = false;
  if (done) return;
  done = true;
  // Each class is registered under the name a form layout uses for it; the extra and dialog
  // classes follow.
  RegisterComponentClass("TButton", [](TComponent* o) { return new TButton(o); });
  RegisterComponentClass("TBitBtn", [](TComponent* o) { return new TBitBtn(o); });
  RegisterComponentClass("TSpeedButton", [](TComponent* o) { return new TSpeedButton(o); });
  RegisterComponentClass("TLabel", [](TComponent* o) { return new TLabel(o); });
  RegisterComponentClass("TEdit", [](TComponent* o) { return new TEdit(o); });
  RegisterComponentClass("TMemo", [](TComponent* o) { return new TMemo(o); });
  RegisterComponentClass("TCheckBox", [](TComponent* o) { return new TCheckBox(o); });
  RegisterComponentClass("TRadioButton", [](TComponent* o) { return new TRadioButton(o); });
  RegisterComponentClass("TComboBox", [](TComponent* o) { return new TComboBox(o); });
  RegisterComponentClass("TListBox", [](TComponent* o) { return new TListBox(o); });
  RegisterComponentClass("TGroupBox", [](TComponent* o) { return new TGroupBox(o); });
  RegisterComponentClass("TPanel", [](TComponent* o) { return new TPanel(o); });
  RegisterComponentClass("TTabSet", [](TComponent* o) { return new TTabSet(o); });
  RegisterComponentClass("TPageControl", [](TComponent* o) { return new TPageControl(o); });
  RegisterComponentClass("TTabSheet", [](TComponent* o) { return new TTabSheet(o); });
  RegisterComponentClass("TTimer", [](TComponent* o) { return new TTimer(o); });
  RegisterComponentClass("TMainMenu", [](TComponent* o) { return new TMainMenu(o); });
  RegisterComponentClass("TPopupMenu", [](TComponent* o) { return new TPopupMenu(o); });
  RegisterComponentClass("TMenuItem", [](TComponent* o) { return new TMenuItem(o); });
  RegisterExtraClasses();
  RegisterDialogClasses();
}

}  // namespace platform
