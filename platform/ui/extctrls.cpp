// Images, shapes, scroll boxes, radio groups and string grids over Qt widgets.
#include "platform/ui/extctrls.h"

#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QMetaObject>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <utility>

#include <algorithm>
#include <tuple>

#include "platform/ui/forms.h"
#include "platform/ui/qt_internal.h"
#include "platform/ui/text_limit.h"

namespace platform {

// ------------------------------------------------------------------ TShape

namespace {
// Qt widget that hands its painting to the owning TShape. It keeps only a non-owning pointer back
// to the control, so the shape's current pen, brush and size are read at each repaint.
class ShapeWidget : public QWidget {
 public:
  explicit ShapeWidget(TShape* shape) : shape_(shape) {}

 protected:
  // Each repaint builds a fresh QPainter wrapped in a TQtCanvas, so the setters only need to call
  // Invalidate for a change to show.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    TQtCanvas canvas(&p);
    shape_->PaintOn(canvas);
  }

 private:
  TShape* shape_;
};

// Looks the layout identifier up in a fixed table. An unknown name throws EFormLayoutError instead
// of falling back to a default, so a misspelt style stops the form from loading; the two lookups
// below work the same way.
TPenStyle PenStyleFromName(const std::string& n) {
  static const std::pair<const char*, TPenStyle> kStyles[] = {
      {"psSolid", TPenStyle::psSolid}, {"psDash", TPenStyle::psDash}, {"psDot", TPenStyle::psDot},
      {"psDashDot", TPenStyle::psDashDot}, {"psDashDotDot", TPenStyle::psDashDotDot}, {"psClear", TPenStyle::psClear},
      {"psInsideFrame", TPenStyle::psInsideFrame}};
  for (const auto& [name, value] : kStyles) {
    if (n == name) return value;
  }
  throw EFormLayoutError("unknown pen style " + n);
}

TPenMode PenModeFromName(const std::string& n) {
  static const std::pair<const char*, TPenMode> kModes[] = {
      {"pmCopy", TPenMode::pmCopy}, {"pmXor", TPenMode::pmXor}, {"pmNot", TPenMode::pmNot},
      {"pmNotXor", TPenMode::pmNotXor}, {"pmMask", TPenMode::pmMask}, {"pmMerge", TPenMode::pmMerge},
      {"pmNotCopy", TPenMode::pmNotCopy}, {"pmBlack", TPenMode::pmBlack}, {"pmWhite", TPenMode::pmWhite},
      {"pmNop", TPenMode::pmNop}};
  for (const auto& [name, value] : kModes) {
    if (n == name) return value;
  }
  throw EFormLayoutError("unknown pen mode " + n);
}

TBrushStyle BrushStyleFromName(const std::string& n) {
  static const std::pair<const char*, TBrushStyle> kStyles[] = {
      {"bsSolid", TBrushStyle::bsSolid}, {"bsClear", TBrushStyle::bsClear},
      {"bsHorizontal", TBrushStyle::bsHorizontal}, {"bsVertical", TBrushStyle::bsVertical},
      {"bsFDiagonal", TBrushStyle::bsFDiagonal}, {"bsBDiagonal", TBrushStyle::bsBDiagonal},
      {"bsCross", TBrushStyle::bsCross}, {"bsDiagCross", TBrushStyle::bsDiagCross}};
  for (const auto& [name, value] : kStyles) {
    if (n == name) return value;
  }
  throw EFormLayoutError("unknown brush style " + n);
}
}  // namespace

// Defaults to 65 by 65 pixels with a rectangle, as a fresh control of the class library does; the
// widget is created here and paints through PaintOn.
TShape::TShape(TComponent* owner) : TGraphicControl(owner) {
  width_ = 65;
  height_ = 65;
  SetWidget(new ShapeWidget(this));
}

void TShape::SetShape(TShapeType s) {
  shape_ = s;
  Invalidate();
}

void TShape::SetPen(const TPen& p) {
  pen_ = p;
  Invalidate();
}

void TShape::SetBrush(const TBrush& b) {
  brush_ = b;
  Invalidate();
}

// As the class library draws it: inset by half the pen, squares and circles centred.
void TShape::PaintOn(TCanvas& canvas) const {
  canvas.Pen = pen_;
  canvas.Brush = brush_;
  // The rectangle is inset by half the pen width so that a wide pen stays inside the control. For
  // 65x65 with pen 3: x = y = 1 and w = h = 63, giving {1, 1, 64, 64}.
  int x = pen_.Width / 2, y = x;
  int w = width_ - pen_.Width + 1, h = height_ - pen_.Width + 1;
  // Without this step a width-0 pen would give w = 66 for a 65-wide control; with it, pens 0 and 1
  // both give 65.
  if (pen_.Width == 0) {
    --w;
    --h;
  }
  // Square, rounded square and circle take the shorter side and are centred along the longer one.
  // For 65x41 with pen 1: w = 65 and h = 41, so x grows by (65 - 41) / 2 = 12 and w becomes 41,
  // giving {12, 0, 53, 41}.
  if (w < h) {
    if (shape_ == TShapeType::stSquare || shape_ == TShapeType::stRoundSquare || shape_ == TShapeType::stCircle) {
      y += (h - w) / 2;
      h = w;
    }
  } else if (shape_ == TShapeType::stSquare || shape_ == TShapeType::stRoundSquare || shape_ == TShapeType::stCircle) {
    x += (w - h) / 2;
    w = h;
  }
  TRect r{x, y, x + w, y + h};
  switch (shape_) {
    case TShapeType::stRectangle:
    case TShapeType::stSquare: canvas.Rectangle(r); break;
    case TShapeType::stRoundRect:
    // Both corner radii are a quarter of the shorter side; a 41x41 rounded square gets corners of
    // 10.
    case TShapeType::stRoundSquare: canvas.RoundRect(r, std::min(w, h) / 4, std::min(w, h) / 4); break;
    // Covers stEllipse and stCircle; the circle was already made square above.
    default: canvas.Ellipse(r); break;
  }
}

// Pen and brush fields are written directly, not through SetPen or SetBrush, and every property
// recognised here ends in the single Invalidate at the bottom. Names this class does not know go
// to the base class, whose result is returned without a repaint.
bool TShape::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "Shape") {
    static const std::pair<const char*, TShapeType> kShapes[] = {
        {"stRectangle", TShapeType::stRectangle}, {"stSquare", TShapeType::stSquare},
        {"stRoundRect", TShapeType::stRoundRect}, {"stRoundSquare", TShapeType::stRoundSquare},
        {"stEllipse", TShapeType::stEllipse},     {"stCircle", TShapeType::stCircle}};
    // LayoutEnum maps the identifier through the table; the enum values are listed in declaration
    // order.
    SetShape(LayoutEnum(v, kShapes));
  } else if (name == "Pen.Color") pen_.Color = LayoutColor(v);
  else if (name == "Pen.Width") pen_.Width = LayoutInt(v);
  else if (name == "Pen.Style") pen_.Style = PenStyleFromName(LayoutIdent(v));
  else if (name == "Pen.Mode") pen_.Mode = PenModeFromName(LayoutIdent(v));
  else if (name == "Brush.Color") brush_.Color = LayoutColor(v);
  else if (name == "Brush.Style") brush_.Style = BrushStyleFromName(LayoutIdent(v));
  else return TGraphicControl::SetLayoutProperty(name, v, events);
  Invalidate();
  return true;
}

// -------------------------------------------------------------- TScrollBox

namespace {
// The scroll box's frame with its two bars; children go into the inner area.
class ScrollBoxWidget : public QFrame {
 public:
  // Both bars start hidden and only UpdateBars shows them. NoFocus keeps keyboard focus on the
  // children instead of on the bars.
  ScrollBoxWidget() : area(new QWidget(this)), hbar(new QScrollBar(Qt::Horizontal, this)), vbar(new QScrollBar(Qt::Vertical, this)) {
    hbar->hide();
    vbar->hide();
    hbar->setFocusPolicy(Qt::NoFocus);
    vbar->setFocusPolicy(Qt::NoFocus);
  }
  // Parent of the children's widgets (see ChildHost). Its geometry is the client area, so the
  // children are clipped to it and never paint under the border or the bars.
  QWidget* area;
  QScrollBar* hbar;
  QScrollBar* vbar;
  // Sizes the inner area and the bars for a border of `b` pixels.
  void Arrange(int b) {
    // A hidden bar takes no room. For a 185x41 box with a border of 2 and a showing vertical bar
    // whose hint is 16 wide, the area is 165x37 at (2, 2) and the bar sits at x = 167.
    int vw = vbar->isHidden() ? 0 : vbar->sizeHint().width();
    int hh = hbar->isHidden() ? 0 : hbar->sizeHint().height();
    area->setGeometry(b, b, std::max(0, width() - 2 * b - vw), std::max(0, height() - 2 * b - hh));
    vbar->setGeometry(width() - b - vw, b, vw, std::max(0, height() - 2 * b - hh));
    hbar->setGeometry(b, height() - b - hh, std::max(0, width() - 2 * b - vw), hh);
  }

 protected:
  // Forwards every resize to the hook the TScrollBox sets, which recomputes the bars.
  void resizeEvent(QResizeEvent*) override { onResize(); }

 public:
  // Set in the TScrollBox constructor and cleared in its destructor.
  std::function<void()> onResize;
};

// The static_cast holds because the constructor installs a ScrollBoxWidget as the control's
// widget.
ScrollBoxWidget* BoxOf(const TScrollBox* b) { return static_cast<ScrollBoxWidget*>(b->Widget()); }
}  // namespace

// The position is clamped to [0, MaxPosition], and a position that is already current does
// nothing. The delta is old minus new: scrolling from 0 to 10 gives -10, so the children move 10
// pixels left or up. UpdateBars then brings the Qt bar's value into line.
void TScrollBoxBar::SetPosition(int p) {
  int clamped = std::clamp(p, 0, MaxPosition());
  if (clamped == position_) return;
  int delta = position_ - clamped;
  position_ = clamped;
  if (horizontal_) box_->ScrollBy(delta, 0);
  else box_->ScrollBy(0, delta);
  box_->UpdateBars();
}

// A negative range becomes 0, which means the extent is taken from the children (see Extent).
void TScrollBoxBar::SetRange(int r) {
  range_ = std::max(0, r);
  box_->UpdateBars();
}

void TScrollBoxBar::SetVisible(bool v) {
  visible_ = v;
  box_->UpdateBars();
}

// Extent minus the visible size. For an extent of 300 and a client width of 165, the largest
// position is 135; when everything fits, it is 0.
int TScrollBoxBar::MaxPosition() const {
  TRect client = box_->ClientRect();
  int size = horizontal_ ? client.Width() : client.Height();
  return std::max(0, box_->Extent(horizontal_) - size);
}

// Reports whether UpdateBars last showed the Qt bar, which can differ from Visible(): Visible only
// allows the bar, and it shows only when the content overflows.
bool TScrollBoxBar::IsShowing() const {
  QScrollBar* bar = horizontal_ ? BoxOf(box_)->hbar : BoxOf(box_)->vbar;
  return !bar->isHidden();
}

// Defaults to 185x41 and is not a tab stop itself; focus goes to its children.
TScrollBox::TScrollBox(TComponent* owner) : TWinControl(owner) {
  width_ = 185;
  height_ = 41;
  TabStop = false;
  auto* w = new ScrollBoxWidget;
  w->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  // The lambda captures this; the destructor clears it so the widget no longer calls into the box.
  w->onResize = [this] { UpdateBars(); };
  SetWidget(w);
  // User drags and arrow clicks become SetPosition calls. updating_ stops the setValue calls
  // inside UpdateBars from feeding back into SetPosition.
  QObject::connect(w->hbar, &QScrollBar::valueChanged, [this](int v) {
    if (!updating_) horz_.SetPosition(v);
  });
  QObject::connect(w->vbar, &QScrollBar::valueChanged, [this](int v) {
    if (!updating_) vert_.SetPosition(v);
  });
}

// Widget() may already be null here, hence the check before clearing the hook.
TScrollBox::~TScrollBox() {
  if (auto* w = BoxOf(this)) w->onResize = nullptr;
}

// Children are placed inside the inner area, so their coordinates count from its top-left corner
// and the offset below is zero.
QWidget* TScrollBox::ChildHost() const { return BoxOf(this)->area; }

TPoint TScrollBox::ClientOffset() const { return TPoint{0, 0}; }  // children live in the inner area

// Worked out from width_ and height_ rather than the Qt widget's size. A bsSingle border counts 2
// pixels per side, and only bars that are showing are subtracted: 185x41 with a border and no bars
// gives 181x37.
TRect TScrollBox::ClientRect() const {
  ScrollBoxWidget* w = BoxOf(this);
  int b = borderStyle_ == TBorderStyle::bsSingle ? 2 : 0;
  int vw = w->vbar->isHidden() ? 0 : w->vbar->sizeHint().width();
  int hh = w->hbar->isHidden() ? 0 : w->hbar->sizeHint().height();
  return TRect{0, 0, std::max(0, width_ - 2 * b - vw), std::max(0, height_ - 2 * b - hh)};
}

// Reads the vertical bar's size hint whether or not the bar is showing, so callers can plan for a
// bar before it appears.
int TScrollBox::BarThickness() const { return BoxOf(this)->vbar->sizeHint().width(); }

// Border only; both bars are treated as hidden.
TSize TScrollBox::ClientSizeWithoutBars() const {
  int b = borderStyle_ == TBorderStyle::bsSingle ? 2 : 0;
  return TSize{std::max(0, width_ - 2 * b), std::max(0, height_ - 2 * b)};
}

// The 2-pixel border used by ClientRect, Arrange and UpdateBars assumes the StyledPanel frame set
// here for bsSingle; the two must change together.
void TScrollBox::SetBorderStyle(TBorderStyle s) {
  borderStyle_ = s;
  BoxOf(this)->setFrameStyle(s == TBorderStyle::bsSingle ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
  UpdateBars();
}

// How far the scrolled area reaches: the set range, or the children's far edges counted
// from the scrolled origin.
int TScrollBox::Extent(bool horizontal) const {
  // An explicit range wins. Without one and with AutoScroll off, the extent is 0, so no bar shows
  // and MaxPosition is 0.
  const TScrollBoxBar& bar = horizontal ? horz_ : vert_;
  if (bar.range_ > 0) return bar.range_;
  if (!AutoScroll) return 0;
  // Children's Left and Top are already shifted by the scroll, so adding position_ gives the far
  // edge unscrolled. With position 50 and a child at Left 200 of width 80, the far edge is 280 and
  // the extent is 330. Hidden children do not count.
  int far = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!c->Visible()) continue;
    far = std::max(far, horizontal ? c->Left() + c->Width() : c->Top() + c->Height());
  }
  return far + bar.position_;
}

// updating_ is a re-entry guard: setVisible, Arrange and setValue cause resize and valueChanged
// signals that would otherwise call back into this method or into SetPosition.
void TScrollBox::UpdateBars() {
  if (updating_) return;
  updating_ = true;
  ScrollBoxWidget* w = BoxOf(this);
  int b = borderStyle_ == TBorderStyle::bsSingle ? 2 : 0;
  // Showing one bar narrows the area and may call for the other: settle in two passes.
  for (int pass = 0; pass < 2; ++pass) {
    TRect client = ClientRect();
    w->hbar->setVisible(horz_.visible_ && Extent(true) > client.Width());
    w->vbar->setVisible(vert_.visible_ && Extent(false) > client.Height());
  }
  // Border width must match the one ClientRect used, or the Qt geometry and the client rectangle
  // disagree.
  w->Arrange(b);
  TRect client = ClientRect();
  // Each Qt bar runs from 0 to the control's MaxPosition. Its page is the visible size, and its
  // arrow step is Increment, at least 1 so a zero Increment still scrolls.
  for (auto [bar, q, page] : {std::tuple{&horz_, w->hbar, client.Width()}, std::tuple{&vert_, w->vbar, client.Height()}}) {
    q->setRange(0, bar->MaxPosition());
    q->setPageStep(std::max(1, page));
    q->setSingleStep(std::max(1, bar->Increment));
    q->setTracking(true);
    q->setValue(bar->position_);
  }
  // Cleared before the clamping below so that SetPosition's own call to UpdateBars can run.
  updating_ = false;
  // A position past the new end scrolls back.
  if (horz_.position_ > horz_.MaxPosition()) horz_.SetPosition(horz_.MaxPosition());
  if (vert_.position_ > vert_.MaxPosition()) vert_.SetPosition(vert_.MaxPosition());
}

// Moves every child, visible or not. updating_ suppresses the UpdateBars that each child's
// SetBounds triggers through ChildBoundsChanged; the extent does not change because Extent adds
// the position back. On leaving, updating_ is set to false whatever it was before.
void TScrollBox::ScrollBy(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  updating_ = true;  // the children move; the range stays
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
  }
  updating_ = false;
}

// Child coordinates are relative to the visible area. A child hanging off the far side is scrolled
// forward by its overflow, but never further than its own Left, so a child wider than the view
// keeps its left edge showing. For a client width of 165, a child at 150 of width 40 scrolls by
// 25; one at 10 of width 300 scrolls by 10.
void TScrollBox::ScrollInView(TControl* child) {
  TRect client = ClientRect();
  if (child->Left() < 0) horz_.SetPosition(horz_.position_ + child->Left());
  else if (child->Left() + child->Width() > client.Width())
    horz_.SetPosition(horz_.position_ + std::min(child->Left(), child->Left() + child->Width() - client.Width()));
  if (child->Top() < 0) vert_.SetPosition(vert_.position_ + child->Top());
  else if (child->Top() + child->Height() > client.Height())
    vert_.SetPosition(vert_.position_ + std::min(child->Top(), child->Top() + child->Height() - client.Height()));
}

// Any child that moves or resizes may change the extent; this does nothing while updating_ is set.
void TScrollBox::ChildBoundsChanged(TControl*) { UpdateBars(); }

void TScrollBox::BoundsChanged() {
  TWinControl::BoundsChanged();
  UpdateBars();
}

// Layout properties write range_ and position_ directly, bypassing SetPosition, so the bars are
// settled once the form is loaded, and a position beyond the new maximum is clamped.
void TScrollBox::Loaded() {
  TWinControl::Loaded();
  UpdateBars();
}

// Sub-properties are written to the fields without clamping against MaxPosition or moving
// children; Loaded settles them. An unknown sub-property returns false and falls through to the
// base class.
bool TScrollBox::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  auto barProperty = [&](TScrollBoxBar& bar, const std::string& prop) {
    if (prop == "Range") bar.range_ = std::max(0, LayoutInt(v));
    else if (prop == "Position") bar.position_ = std::max(0, LayoutInt(v));
    else if (prop == "Increment") bar.Increment = LayoutInt(v);
    else if (prop == "Visible") bar.visible_ = LayoutBool(v);
    else if (prop == "Tracking") bar.Tracking = LayoutBool(v);
    else return false;
    return true;
  };
  // rfind with position 0 is a prefix test; 14 is the length of both "HorzScrollBar." and
  // "VertScrollBar.".
  if (name.rfind("HorzScrollBar.", 0) == 0) return barProperty(horz_, name.substr(14)) || TWinControl::SetLayoutProperty(name, v, events);
  if (name.rfind("VertScrollBar.", 0) == 0) return barProperty(vert_, name.substr(14)) || TWinControl::SetLayoutProperty(name, v, events);
  if (name == "BorderStyle") {
    static const std::pair<const char*, TBorderStyle> kStyles[] = {{"bsNone", TBorderStyle::bsNone}, {"bsSingle", TBorderStyle::bsSingle}};
    SetBorderStyle(LayoutEnum(v, kStyles));
  } else if (name == "AutoScroll") AutoScroll = LayoutBool(v);
  else return TWinControl::SetLayoutProperty(name, v, events);
  return true;
}

// ------------------------------------------------------------- TRadioGroup

TRadioGroup::TRadioGroup(TComponent* owner) : TWinControl(owner) {
  // Defaults to 185x105 and, unlike the scroll box, takes tab focus.
  width_ = 185;
  height_ = 105;
  TabStop = true;
  SetWidget(new QGroupBox);
  // Every change to Items rebuilds the buttons; the destructor clears the hook so later changes to
  // items_ during teardown do not reach the group.
  items_.OnChange = [this] { MakeButtons(); };
}

TRadioGroup::~TRadioGroup() { items_.OnChange = nullptr; }

void TRadioGroup::SetCaption(const std::string& text) {
  caption_ = text;
  static_cast<QGroupBox*>(Widget())->setTitle(ToQt(text));
}

// Returns nullptr for any index outside the current buttons, including -1.
QWidget* TRadioGroup::Button(int i) const {
  return i >= 0 && i < static_cast<int>(buttons_.size()) ? buttons_[static_cast<size_t>(i)] : nullptr;
}

// Rebuilds all buttons from scratch, so the captured index i always matches the button's item.
// Each button gets the group's font explicitly. show() is needed because a child added to a widget
// that is already visible stays hidden until shown. An index past the new count becomes -1 without
// running Click.
void TRadioGroup::MakeButtons() {
  for (QWidget* b : buttons_) delete b;
  buttons_.clear();
  for (int i = 0; i < items_.Count(); ++i) {
    auto* b = new QRadioButton(ToQt(items_[i]), Widget());
    b->setFont(Widget()->font());
    b->setChecked(i == itemIndex_);
    QObject::connect(b, &QRadioButton::clicked, [this, i] { Application().Guard([this, i] { SetItemIndex(i); }); });
    b->show();
    buttons_.push_back(b);
  }
  if (itemIndex_ >= items_.Count()) itemIndex_ = -1;
  ArrangeButtons();
}

// As the class library lays them out: columns of equal width, rows of equal height below
// the caption.
void TRadioGroup::ArrangeButtons() {
  // For 5 items in 2 columns: perColumn = 3 and, for width 185, buttonWidth = 87. With a font
  // height of 16, free = 84, buttonHeight = 28 and topMargin = 17, so item 3 lands at (95, 17).
  // Any remainder of free is split to centre the rows.
  int count = static_cast<int>(buttons_.size());
  // With no buttons perColumn would be 0, and the division by it below would fail.
  if (count == 0) return;
  int perColumn = (count + columns_ - 1) / columns_;
  int buttonWidth = (width_ - 10) / columns_;
  int fontHeight = QFontMetrics(Widget()->font()).height();
  int free = height_ - fontHeight - 5;
  int buttonHeight = free / perColumn;
  int topMargin = fontHeight + 1 + (free % perColumn) / 2;
  for (int i = 0; i < count; ++i) {
    buttons_[static_cast<size_t>(i)]->setGeometry((i / perColumn) * buttonWidth + 8, (i % perColumn) * buttonHeight + topMargin,
                                                  buttonWidth, buttonHeight);
  }
}

// While loading, the index is stored unchecked because Items may come later in the layout; Loaded
// applies it. Otherwise an out-of-range index becomes -1. Auto-exclusivity is turned off around
// setChecked because an auto-exclusive Qt radio button cannot be unchecked, which -1 needs. Click
// runs only on a real change, so clicking the checked button does nothing.
void TRadioGroup::SetItemIndex(int i) {
  if (Loading()) {
    itemIndex_ = i;  // the items may follow in the layout; checked once loaded
    return;
  }
  if (i < -1 || i >= items_.Count()) i = -1;
  bool changed = i != itemIndex_;
  itemIndex_ = i;
  for (int k = 0; k < static_cast<int>(buttons_.size()); ++k) {
    auto* b = static_cast<QRadioButton*>(buttons_[static_cast<size_t>(k)]);
    b->setAutoExclusive(false);
    b->setChecked(k == i);
    b->setAutoExclusive(true);
  }
  if (changed && !Loading()) Click();
}

void TRadioGroup::SetColumns(int n) {
  // Clamped to 1 to 16; at least 1 also keeps the divisions in ArrangeButtons valid.
  columns_ = std::clamp(n, 1, 16);
  ArrangeButtons();
}

void TRadioGroup::BoundsChanged() {
  TWinControl::BoundsChanged();
  ArrangeButtons();
}

// The buttons were given an explicit font in MakeButtons, so they do not follow the group's font
// on their own; the row layout also depends on the font height.
void TRadioGroup::ApplyFont() {
  TWinControl::ApplyFont();
  for (QWidget* b : buttons_) b->setFont(Widget()->font());
  ArrangeButtons();
}

// Loading is over by now, so the index stored during loading is range-checked and the matching
// button checked. The index passed equals the stored one, so no Click runs.
void TRadioGroup::Loaded() {
  TWinControl::Loaded();
  SetItemIndex(itemIndex_);
}

bool TRadioGroup::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  // Assigning the strings fires items_.OnChange, which rebuilds the buttons.
  if (name == "Items.Strings") items_.Assign(LayoutStrings(v));
  else if (name == "ItemIndex") SetItemIndex(LayoutInt(v));
  else if (name == "Columns") SetColumns(LayoutInt(v));
  else return TWinControl::SetLayoutProperty(name, v, events);
  return true;
}

// -------------------------------------------------------------- TStringGrid

namespace {
// The cast holds because the constructor installs a QTableWidget as the control's widget.
QTableWidget* TableOf(const TStringGrid* g) { return static_cast<QTableWidget*>(g->Widget()); }

// A cell holds one line, as an edit does: a line break typed, pasted or dropped into its
// editor becomes one blank.
class OneLineCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Only a QLineEdit editor without a validator of its own gets the one-line validator; it is
  // parented to the editor and goes away with it.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor); line != nullptr && line->validator() == nullptr)
      line->setValidator(new OneLineValidator(line));
    return editor;
  }
};
}  // namespace

// Defaults to 320x120 with 5x5 cells, one heading row and one heading column, so the Qt table
// starts with 4x4 cells. Resize and SetOptions must run after SetWidget because both go through
// TableOf.
TStringGrid::TStringGrid(TComponent* owner) : TWinControl(owner) {
  width_ = 320;
  height_ = 120;
  color_ = clWindow;
  auto* t = new QTableWidget;
  t->setItemDelegate(new OneLineCellDelegate(t));
  t->verticalHeader()->setDefaultSectionSize(24);
  t->horizontalHeader()->setDefaultSectionSize(64);
  t->horizontalHeader()->setMinimumSectionSize(1);
  SetWidget(t);
  Resize();
  SetOptions(options_);
  // Qt reports table indexes; adding the fixed counts gives grid coordinates. syncing_ drops the
  // changes the program makes itself through SetCell, Resize and MoveColumn.
  QObject::connect(t, &QTableWidget::currentCellChanged, [this](int row, int col, int, int) {
    if (syncing_ || !OnSelectCell) return;
    bool can = true;
    Application().Guard([&] { OnSelectCell(this, col + fixedCols_, row + fixedRows_, can); });
    (void)can;
  });
  // The new text is read back through Cells in grid coordinates. syncing_ keeps SetCells and
  // MoveColumn from reporting the program's own writes as edits.
  QObject::connect(t, &QTableWidget::cellChanged, [this](int row, int col) {
    if (syncing_ || !OnSetEditText) return;
    std::string text = Cells(col + fixedCols_, row + fixedRows_);
    Application().Guard([&] { OnSetEditText(this, col + fixedCols_, row + fixedRows_, text); });
  });
  // The header only shows a dragged column elsewhere; the cells themselves move, so that
  // Cells() and what the program saves follow the order on the screen.
  QObject::connect(t->horizontalHeader(), &QHeaderView::sectionMoved,
                   [this](int, int from, int to) { MoveColumn(from, to); });
}

// Qt's header only reorders the view. Here the visual move is undone with the header's signals
// blocked, to avoid a second sectionMoved, and the cells are moved so that logical and visual
// order stay equal. Moving 1 to 3: column 1 is taken out, columns 2 and 3 shift to 1 and 2, and
// the moved column goes to 3.
void TStringGrid::MoveColumn(int from, int to) {
  QTableWidget* t = TableOf(this);
  QHeaderView* header = t->horizontalHeader();
  if (from == to || syncing_) return;
  syncing_ = true;
  {
    const QSignalBlocker quiet(header);
    header->moveSection(to, from);  // the view's order as it was: the data moves instead
  }
  const int rows = t->rowCount(), current = t->currentColumn(), currentRow = t->currentRow();
  // The first element is the heading item, followed by one item per row; the column width travels
  // with them.
  auto take = [&](int col) {
    std::vector<QTableWidgetItem*> items;
    items.push_back(t->takeHorizontalHeaderItem(col));
    for (int r = 0; r < rows; ++r) items.push_back(t->takeItem(r, col));
    return std::make_pair(items, header->sectionSize(col));
  };
  auto put = [&](int col, const std::pair<std::vector<QTableWidgetItem*>, int>& column) {
    t->setHorizontalHeaderItem(col, column.first[0]);
    for (int r = 0; r < rows; ++r) t->setItem(r, col, column.first[r + 1]);
    header->resizeSection(col, column.second);
  };
  const auto moving = take(from);
  const int step = from < to ? 1 : -1;
  // Steps towards `to` one column at a time, each column taking its neighbour's items and width.
  for (int c = from; c != to; c += step) put(c, take(c + step));
  put(to, moving);
  // Only a current cell in the moved column is followed to its new place.
  if (current == from) t->setCurrentCell(currentRow, to);
  syncing_ = false;
}

// Returns at once when the current cell has no open editor.
void TStringGrid::EndEdit() {
  QTableWidget* t = TableOf(this);
  QWidget* editor = t->indexWidget(t->currentIndex());  // the open editor, if any
  if (editor == nullptr) return;
  // The view's own slots, as when the editor loses the focus.
  QMetaObject::invokeMethod(t, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
  QMetaObject::invokeMethod(t, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
                            Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

// The fixed heading row and column are the table's headers; the others its cells.
void TStringGrid::Resize() {
  // The table holds only the non-fixed part: ColCount 5 with FixedCols 1 gives 4 table columns.
  // syncing_ hides the current-cell changes that shrinking the table can cause.
  QTableWidget* t = TableOf(this);
  syncing_ = true;
  t->setColumnCount(std::max(0, colCount_ - fixedCols_));
  t->setRowCount(std::max(0, rowCount_ - fixedRows_));
  t->horizontalHeader()->setVisible(fixedRows_ > 0);
  t->verticalHeader()->setVisible(fixedCols_ > 0);
  syncing_ = false;
}

void TStringGrid::SetColCount(int n) {
  // At least one cell column beyond the heading. The minimum uses the current fixedCols_, and
  // setting FixedCols later changes the table's column count without touching colCount_.
  colCount_ = std::max(fixedCols_ + 1, n);
  Resize();
}

void TStringGrid::SetRowCount(int n) {
  rowCount_ = std::max(fixedRows_ + 1, n);
  Resize();
}

void TStringGrid::SetFixedCols(int n) {
  // Only 0 or 1, because the heading maps onto Qt's single header.
  if (n < 0 || n > 1) throw EFormLayoutError("a grid has at most one fixed column");
  fixedCols_ = n;
  Resize();
}

void TStringGrid::SetFixedRows(int n) {
  if (n < 0 || n > 1) throw EFormLayoutError("a grid has at most one fixed row");
  fixedRows_ = n;
  Resize();
}

// With both headings, Cells(3, 0) reads horizontal header item 2 and Cells(3, 2) reads item (1,
// 2). The corner (0, 0), an empty cell and any out-of-range position all give an empty string.
std::string TStringGrid::Cells(int col, int row) const {
  QTableWidget* t = TableOf(this);
  if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return std::string();
  const QTableWidgetItem* item = nullptr;
  if (row < fixedRows_ && col >= fixedCols_) item = t->horizontalHeaderItem(col - fixedCols_);
  else if (col < fixedCols_ && row >= fixedRows_) item = t->verticalHeaderItem(row - fixedRows_);
  else if (row >= fixedRows_ && col >= fixedCols_) item = t->item(row - fixedRows_, col - fixedCols_);
  return item != nullptr ? FromQt(item->text()) : std::string();
}

// Every write installs a new item in place of the old one. The corner and out-of-range positions
// are ignored, and syncing_ keeps the write from reaching OnSetEditText.
void TStringGrid::SetCells(int col, int row, const std::string& text) {
  QTableWidget* t = TableOf(this);
  if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return;
  syncing_ = true;
  if (row < fixedRows_ && col >= fixedCols_) t->setHorizontalHeaderItem(col - fixedCols_, new QTableWidgetItem(ToQt(text)));
  else if (col < fixedCols_ && row >= fixedRows_) t->setVerticalHeaderItem(row - fixedRows_, new QTableWidgetItem(ToQt(text)));
  else if (row >= fixedRows_ && col >= fixedCols_) t->setItem(row - fixedRows_, col - fixedCols_, new QTableWidgetItem(ToQt(text)));
  syncing_ = false;
}

// The heading column's width is the vertical header's width; any col below fixedCols_ reports it.
int TStringGrid::ColWidths(int col) const {
  QTableWidget* t = TableOf(this);
  if (col < fixedCols_) return t->verticalHeader()->width();
  return t->columnWidth(col - fixedCols_);
}

// The heading column's width is set by fixing the vertical header's width.
void TStringGrid::SetColWidths(int col, int width) {
  QTableWidget* t = TableOf(this);
  if (col < fixedCols_) t->verticalHeader()->setFixedWidth(width);
  else t->setColumnWidth(col - fixedCols_, width);
}

// The default width also sizes the heading column when there is one.
void TStringGrid::SetDefaultColWidth(int width) {
  TableOf(this)->horizontalHeader()->setDefaultSectionSize(width);
  if (fixedCols_ > 0) TableOf(this)->verticalHeader()->setFixedWidth(width);
}

// Keeps the header's minimum at or below the default, so a low DefaultRowHeight such as 6 is not
// raised to a larger minimum.
void TStringGrid::SetDefaultRowHeight(int height) {
  TableOf(this)->verticalHeader()->setDefaultSectionSize(height);
  TableOf(this)->verticalHeader()->setMinimumSectionSize(std::min(height, 8));
}

// Qt draws all grid lines or none, so either line option turns them on. goEditing opens the editor
// on double click, the edit key or typing, and goAlwaysShowEditor also opens it on moving to a
// cell. Row heights are never user-sized.
void TStringGrid::SetOptions(TGridOptions o) {
  options_ = o;
  QTableWidget* t = TableOf(this);
  t->setShowGrid((o & (goVertLine | goHorzLine)) != 0);
  t->setEditTriggers((o & goEditing) ? (QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                        QAbstractItemView::AnyKeyPressed | ((o & goAlwaysShowEditor) ? QAbstractItemView::CurrentChanged : QAbstractItemView::NoEditTriggers))
                                     : QAbstractItemView::NoEditTriggers);
  t->setSelectionBehavior((o & goRowSelect) ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
  t->setSelectionMode((o & goRangeSelect) ? QAbstractItemView::ContiguousSelection : QAbstractItemView::SingleSelection);
  t->horizontalHeader()->setSectionResizeMode((o & goColSizing) ? QHeaderView::Interactive : QHeaderView::Fixed);
  t->horizontalHeader()->setSectionsMovable((o & goColMoving) != 0);
  t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  t->setTabKeyNavigation((o & goTabs) != 0);
  t->verticalScrollBar()->setTracking((o & goThumbTracking) != 0);
  t->horizontalScrollBar()->setTracking((o & goThumbTracking) != 0);
}

// With no current cell, Qt reports -1, which comes out as fixedCols_ - 1 (0 with a heading
// column); Row works the same way.
int TStringGrid::Col() const { return TableOf(this)->currentColumn() + fixedCols_; }
int TStringGrid::Row() const { return TableOf(this)->currentRow() + fixedRows_; }

// syncing_ keeps the program's own move from running OnSelectCell.
void TStringGrid::SetCell(int col, int row) {
  syncing_ = true;
  TableOf(this)->setCurrentCell(row - fixedRows_, col - fixedCols_);
  syncing_ = false;
}

// Arrows and typed characters always stay in the grid; Tab does so only with goTabs and otherwise
// moves the focus on.
LRESULT TStringGrid::DialogCode(WPARAM key) const {
  LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  if ((options_ & goTabs) && key == VK_TAB) code |= DLGC_WANTTAB;
  return code;
}

// The property order matters: FixedCols after ColCount keeps colCount_ and so changes how many
// cell columns there are.
bool TStringGrid::SetLayoutProperty(const std::string& name, const TLayoutValue& v, const TEventTable& events) {
  if (name == "ColCount") SetColCount(LayoutInt(v));
  else if (name == "RowCount") SetRowCount(LayoutInt(v));
  else if (name == "FixedCols") SetFixedCols(LayoutInt(v));
  else if (name == "FixedRows") SetFixedRows(LayoutInt(v));
  else if (name == "DefaultColWidth") SetDefaultColWidth(LayoutInt(v));
  else if (name == "DefaultRowHeight") SetDefaultRowHeight(LayoutInt(v));
  else if (name == "Options") {
    // The set replaces the options as a whole: Options = [goEditing] drops the default grid lines
    // and range selection. Any unknown name throws.
    if (v.kind != TLayoutValue::Kind::Set) throw EFormLayoutError("set of grid options expected");
    static const std::pair<const char*, TGridOption> kOptions[] = {
        {"goFixedVertLine", goFixedVertLine}, {"goFixedHorzLine", goFixedHorzLine}, {"goVertLine", goVertLine},
        {"goHorzLine", goHorzLine}, {"goRangeSelect", goRangeSelect}, {"goDrawFocusSelected", goDrawFocusSelected},
        {"goColSizing", goColSizing}, {"goRowSelect", goRowSelect}, {"goEditing", goEditing}, {"goTabs", goTabs},
        {"goAlwaysShowEditor", goAlwaysShowEditor}, {"goThumbTracking", goThumbTracking},
        {"goColMoving", goColMoving}};
    TGridOptions o = 0;
    for (const auto& n : v.set) {
      auto it = std::find_if(std::begin(kOptions), std::end(kOptions), [&](const auto& k) { return n == k.first; });
      if (it == std::end(kOptions)) throw EFormLayoutError("unsupported grid option " + n);
      o |= it->second;
    }
    SetOptions(o);
  } else if (name == "ScrollBars") {
    static const std::pair<const char*, TScrollStyle> kStyles[] = {{"ssNone", TScrollStyle::ssNone},
        {"ssHorizontal", TScrollStyle::ssHorizontal}, {"ssVertical", TScrollStyle::ssVertical}, {"ssBoth", TScrollStyle::ssBoth}};
    // ssNone turns both bars off; any other choice lets Qt show the chosen bars only when needed.
    TScrollStyle s = LayoutEnum(v, kStyles);
    bool h = s == TScrollStyle::ssHorizontal || s == TScrollStyle::ssBoth;
    bool vert = s == TScrollStyle::ssVertical || s == TScrollStyle::ssBoth;
    TableOf(this)->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    TableOf(this)->setVerticalScrollBarPolicy(vert ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  } else if (name == "OnSelectCell") OnSelectCell = events.Get<TSelectCellEvent>(LayoutIdent(v));
  else if (name == "OnSetEditText") OnSetEditText = events.Get<TSetEditEvent>(LayoutIdent(v));
  else return TWinControl::SetLayoutProperty(name, v, events);
  return true;
}

// ---------------------------------------------------------------- registry

void RegisterExtraClasses() {
  // The static flag makes repeated calls do nothing. TImage is registered through
  // RegisterImageClass along with the four classes of this file.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterImageClass();
  RegisterComponentClass("TShape", [](TComponent* o) { return new TShape(o); });
  RegisterComponentClass("TScrollBox", [](TComponent* o) { return new TScrollBox(o); });
  RegisterComponentClass("TRadioGroup", [](TComponent* o) { return new TRadioGroup(o); });
  RegisterComponentClass("TStringGrid", [](TComponent* o) { return new TStringGrid(o); });
}

}  // namespace platform
