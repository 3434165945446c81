// The canvas over QPainter, and the conversions between the layer's values and Qt's.
#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainterPath>

#include <cmath>
#include <numbers>

#include "platform/base/codepage.h"
#include "platform/ui/canvas_design_fonts.h"
#include "platform/ui/qt_internal.h"

namespace platform {

// The text is passed through Cp1252ToUtf8, and QString::fromStdString reads the result as UTF-8,
// so every character of the layer's single-byte strings reaches Qt as a proper Unicode character.
QString ToQt(std::string_view cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)); }

// The reverse of ToQt: Qt's UTF-8 form goes back through Utf8ToCp1252 into the layer's single-byte
// text.
std::string FromQt(const QString& s) { return Utf8ToCp1252(s.toStdString()); }

QColor ToQColor(TColor c) {
  // ColorToRGB first turns c into a plain RGB value, whose red, green and blue bytes GetRValue,
  // GetGValue and GetBValue then pick out.
  TColor rgb = ColorToRGB(c);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

QFont ToQFont(const TFont& f) {
  QFont q(ToQt(MapFontFace(f.Name)));
  // Examples of the mapping below: Height -12 gives pixel size 12; Height 16 gives 16 * 7 / 8 =
  // 14; Height 1 gives 0, which max raises to 1, so the pixel size is never 0.
  int h = f.Height();
  // A negative height is the character height (the em size); a positive one the cell
  // height, of which the em is about 7/8 for the installed faces.
  q.setPixelSize(h < 0 ? -h : std::max(1, h * 7 / 8));
  q.setBold(f.Style & fsBold);
  q.setItalic(f.Style & fsItalic);
  q.setUnderline(f.Style & fsUnderline);
  q.setStrikeOut(f.Style & fsStrikeOut);
  // Only a fixed pitch is passed on; any other pitch leaves the QFont's default.
  if (f.Pitch == TFontPitch::fpFixed) q.setFixedPitch(true);
  q.setStyleStrategy(QFont::NoSubpixelAntialias);
  q.setHintingPreference(QFont::PreferFullHinting);
  return q;
}

Qt::CursorShape ToQtCursor(int cursor) {
  // Paired cursor ids (crSizeNS and crRowSizing, crSizeWE and crColSizing, crNoDrop and crNo)
  // share one Qt shape; any id not listed, including unknown values, gives the arrow.
  switch (cursor) {
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS:
    case crRowSizing: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE:
    case crColSizing: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crDrag: return Qt::DragMoveCursor;
    case crNoDrop:
    case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
  }
}

namespace {

// Built from the TRect's width and height rather than its right and bottom, so QRect's inclusive
// right() and bottom() never enter the conversion.
QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

Qt::PenStyle ToQtPenStyle(TPenStyle s) {
  // psClear turns the pen off; psSolid and any style not listed draw solid lines.
  switch (s) {
    case TPenStyle::psDash: return Qt::DashLine;
    case TPenStyle::psDot: return Qt::DotLine;
    case TPenStyle::psDashDot: return Qt::DashDotLine;
    case TPenStyle::psDashDotDot: return Qt::DashDotDotLine;
    case TPenStyle::psClear: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}

}  // namespace

namespace {

// The colour a pen mode draws with, and how it combines with the screen.
struct PenMix {
  QColor color;
  QPainter::CompositionMode mode;
};

PenMix MixOf(TPenMode mode, QColor pen) {
  // pmNot XORs white, which inverts each colour channel of the destination. pmNotCopy inverts the
  // pen colour itself, for example (255, 0, 0) becomes (0, 255, 255). pmNop falls to the default
  // here; UsePen switches that pen off.
  switch (mode) {
    case TPenMode::pmXor: return {pen, QPainter::RasterOp_SourceXorDestination};
    case TPenMode::pmNot: return {Qt::white, QPainter::RasterOp_SourceXorDestination};
    case TPenMode::pmNotXor: return {pen, QPainter::RasterOp_NotSourceXorDestination};
    case TPenMode::pmMask: return {pen, QPainter::RasterOp_SourceAndDestination};
    case TPenMode::pmMerge: return {pen, QPainter::RasterOp_SourceOrDestination};
    case TPenMode::pmNotCopy: return {QColor(255 - pen.red(), 255 - pen.green(), 255 - pen.blue()), QPainter::CompositionMode_SourceOver};
    case TPenMode::pmBlack: return {Qt::black, QPainter::CompositionMode_SourceOver};
    case TPenMode::pmWhite: return {Qt::white, QPainter::CompositionMode_SourceOver};
    default: return {pen, QPainter::CompositionMode_SourceOver};
  }
}

Qt::BrushStyle ToQtBrushStyle(TBrushStyle s) {
  // bsSolid and any style not listed fill solidly; bsClear gives no brush.
  switch (s) {
    case TBrushStyle::bsHorizontal: return Qt::HorPattern;
    case TBrushStyle::bsVertical: return Qt::VerPattern;
    case TBrushStyle::bsFDiagonal: return Qt::FDiagPattern;
    case TBrushStyle::bsBDiagonal: return Qt::BDiagPattern;
    case TBrushStyle::bsCross: return Qt::CrossPattern;
    case TBrushStyle::bsDiagCross: return Qt::DiagCrossPattern;
    case TBrushStyle::bsClear: return Qt::NoBrush;
    default: return Qt::SolidPattern;
  }
}

// True for every pattern style, e.g. bsCross, whose gaps need a background under them.
bool Hatched(TBrushStyle s) { return s != TBrushStyle::bsSolid && s != TBrushStyle::bsClear; }

}  // namespace

// Returns whether a line will actually be drawn, so shape callers can skip the outline. The pen
// mix's composition mode stays in the painter afterwards, so the fill that FillWithBrush does next
// is combined in the same way.
bool TQtCanvas::UsePen() {
  PenMix mix = MixOf(Pen.Mode, ToQColor(Pen.Color));
  QPen pen(mix.color);
  pen.setWidth(Pen.Width);
  // pmNop draws no line, whatever Pen.Style is.
  pen.setStyle(Pen.Mode == TPenMode::pmNop ? Qt::NoPen : ToQtPenStyle(Pen.Style));
  pen.setCapStyle(Qt::FlatCap);
  painter_->setPen(pen);
  painter_->setBackgroundMode(BkMode == TBkMode::Opaque ? Qt::OpaqueMode : Qt::TransparentMode);
  painter_->setBackground(QBrush(ToQColor(BkColor)));
  painter_->setCompositionMode(mix.mode);
  return pen.style() != Qt::NoPen;
}

// The brush for shapes; its hatch gaps are filled by FillWithBrush first.
void TQtCanvas::UseBrush() { painter_->setBrush(Qt::NoBrush); }

// The fill goes through whatever composition mode is in the painter. With an opaque background, a
// hatched brush first fills the whole path with BkColor so the pattern's gaps show that colour;
// with a transparent background the gaps keep what was already under them.
void TQtCanvas::FillWithBrush(const QPainterPath& path) {
  if (Brush.Style == TBrushStyle::bsClear) return;
  // Shapes fill under the pen's mix (XOR shapes invert); FillRect keeps plain copying.
  if (Hatched(Brush.Style) && BkMode == TBkMode::Opaque) painter_->fillPath(path, ToQColor(BkColor));
  painter_->fillPath(path, QBrush(ToQColor(Brush.Color), ToQtBrushStyle(Brush.Style)));
}

// Text takes its background from this call's state, never from the mode the last pen
// left in the painter: an opaque background mode with a solid brush gives the text cells
// the brush colour, anything else draws the glyphs alone.
QFont TQtCanvas::CanvasFont() const {
  // With design metrics on, the font comes from the design font for Font, which is also what
  // TextOut and TextExtent measure with; otherwise it is ToQFont's conversion.
  return designMetrics_ ? DesignFontFor(Font).Font() : ToQFont(Font);
}

void TQtCanvas::UseFont() {
  // The pen takes the font colour because Qt draws glyphs with the pen. The composition mode is
  // reset so that an XOR or other mode left behind by a pen does not affect the text.
  painter_->setFont(CanvasFont());
  painter_->setPen(ToQColor(Font.Color));
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (TextBackground()) {
    painter_->setBackgroundMode(Qt::OpaqueMode);
    painter_->setBackground(QBrush(ToQColor(Brush.Color)));
  } else {
    painter_->setBackgroundMode(Qt::TransparentMode);
  }
}

bool TQtCanvas::TextBackground() const {
  // Only an opaque background mode together with a solid brush counts; a hatched brush never fills
  // text cells.
  return BkMode == TBkMode::Opaque && Brush.Style == TBrushStyle::bsSolid;
}

namespace {

// Draws `text` with its baseline starting at `at` in the painter's font. Printer text is
// laid out once per font and drawn from that layout; screen text and turned text go through
// drawText.
void DrawPiece(QPainter& painter, QPointF at, std::string_view text, TDesignFont* design) {
  // A layout is only available with a design font. A layout that breaks into more than one line is
  // not used, and the text goes through drawText instead.
  const QTextLayout* laid = design ? design->Laid(text, painter.font(), painter.device()->logicalDpiY()) : nullptr;
  if (laid != nullptr && laid->lineCount() == 1) {
    QTextLine line = laid->lineAt(0);
    // QTextLine::draw places the top of the line at the given point, so the ascent is subtracted
    // to put the baseline at `at`.
    line.draw(&painter, QPointF(at.x(), at.y() - line.ascent()));
  } else {
    painter.drawText(at, ToQt(text));
  }
}

}  // namespace

// y is the top of the text cell, and the baseline lies at y plus the ascent. The current position
// moves to the end of the text, so consecutive calls continue one after another.
void TQtCanvas::TextOut(int x, int y, std::string_view text) {
  UseFont();
  painter_->setBackgroundMode(Qt::TransparentMode);  // the cell is filled here
  std::optional<QFontMetrics> own;
  TDesignFont* design = designMetrics_ ? &DesignFontFor(Font) : nullptr;
  // `own` only holds metrics when there is no design font; the reference binds to it, so it stays
  // valid until the function returns.
  const QFontMetrics& fm = design ? design->WholeMetrics() : own.emplace(painter_->font());
  int width = design ? design->WholeAdvance(text) : fm.horizontalAdvance(ToQt(text));
  if (Font.Orientation == 0) {
    // Drawn in place: saving and restoring the painter around every piece of text costs a
    // state change per piece on a printer.
    if (TextBackground()) painter_->fillRect(QRect(x, y, width, fm.height()), ToQColor(Brush.Color));
    DrawPiece(*painter_, QPointF(x, y + fm.ascent()), text, design);
    pos_ = {x + width, y};
    return;
  }
  // A turned font turns the text cell around its top-left corner.
  painter_->save();
  painter_->translate(x, y);
  // Font.Orientation is in tenths of a degree, counter-clockwise. Qt rotates clockwise on screen,
  // hence the minus sign: 900 turns the text to run upward.
  painter_->rotate(-Font.Orientation / 10.0);
  if (TextBackground()) painter_->fillRect(QRect(0, 0, width, fm.height()), ToQColor(Brush.Color));
  DrawPiece(*painter_, QPointF(0, fm.ascent()), text, nullptr);  // turned glyphs come out otherwise from a layout
  painter_->restore();
  // The position advances along the turned baseline. For example, Orientation 900 and width 100
  // give cos 0 and sin 1, so pos_ becomes (x, y - 100).
  double a = Font.Orientation / 10.0 * std::numbers::pi / 180.0;
  pos_ = {x + static_cast<int>(std::lround(width * std::cos(a))), y - static_cast<int>(std::lround(width * std::sin(a)))};
}

// The clip is narrowed to r, within the canvas clip if one is set. A solid brush fills all of r
// whatever BkMode is. save and restore undo the clip and the font state. Text is measured with the
// painter's font, never with design metrics.
void TQtCanvas::TextRect(const TRect& r, int x, int y, std::string_view text) {
  painter_->save();
  painter_->setClipRect(ToQRect(r), clipped_ ? Qt::IntersectClip : Qt::ReplaceClip);
  if (Brush.Style == TBrushStyle::bsSolid) painter_->fillRect(ToQRect(r), ToQColor(Brush.Color));
  UseFont();
  painter_->setBackgroundMode(Qt::TransparentMode);  // the rectangle is the background
  QFontMetrics fm(painter_->font());
  painter_->drawText(x, y + fm.ascent(), ToQt(text));
  painter_->restore();
}

int TQtCanvas::DrawText(std::string_view text, TRect& r, unsigned flags) {
  UseFont();
  int qflags = 0;
  // DT_CENTER wins over DT_RIGHT; with neither, text is left-aligned.
  qflags |= (flags & DT_CENTER) ? Qt::AlignHCenter : (flags & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
  // Vertical alignment is only honoured for single-line text; multi-line text always starts at the
  // top.
  if (flags & DT_SINGLELINE)
    qflags |= (flags & DT_VCENTER) ? Qt::AlignVCenter : (flags & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
  else
    qflags |= Qt::AlignTop;
  if (flags & DT_WORDBREAK) qflags |= Qt::TextWordWrap;
  if (flags & DT_EXPANDTABS) qflags |= Qt::TextExpandTabs;
  // Unless DT_NOPREFIX is given, '&' marks a mnemonic and is not drawn.
  if (!(flags & DT_NOPREFIX)) qflags |= Qt::TextShowMnemonic;
  QString s = ToQt(text);
  QFontMetrics fm(painter_->font());
  // The text is elided to the rectangle's width before it is measured, so DT_CALCRECT reports the
  // shortened text.
  if (flags & DT_END_ELLIPSIS) s = fm.elidedText(s, Qt::ElideRight, r.Width());
  QRect bound = fm.boundingRect(ToQRect(r), qflags, s);
  // DT_CALCRECT draws nothing. It moves r's right and bottom edges to fit the text from its left
  // and top corner, and only the bound's size is used, not its offset.
  if (flags & DT_CALCRECT) {
    r.Right = r.Left + bound.width();
    r.Bottom = r.Top + bound.height();
    return bound.height();
  }
  painter_->save();
  if (!(flags & DT_NOCLIP)) painter_->setClipRect(ToQRect(r), clipped_ ? Qt::IntersectClip : Qt::ReplaceClip);
  painter_->drawText(ToQRect(r), qflags, s);
  painter_->restore();
  return bound.height();
}

TSize TQtCanvas::TextExtent(std::string_view text) {
  // Works without a painter: design metrics are rounded to whole pixels, and otherwise the metrics
  // come from Font directly rather than from the painter's current font.
  if (designMetrics_) {
    TDesignFont& design = DesignFontFor(Font);
    return TSize{static_cast<int>(std::lround(design.Advance(text))), static_cast<int>(std::lround(design.Metrics().height()))};
  }
  QFontMetrics fm(ToQFont(Font));
  return TSize{fm.horizontalAdvance(ToQt(text)), fm.height()};
}

TTextMetric TQtCanvas::GetTextMetrics() {
  QFont font = CanvasFont();
  QFontMetrics fm(font);
  TTextMetric tm;
  tm.tmAscent = fm.ascent();
  tm.tmDescent = fm.descent();
  // For example, an ascent of 13 and a descent of 3 at pixel size 14 give a height of 16 and an
  // internal leading of 2. Both leadings are clamped at 0, because Qt's leading can be negative.
  tm.tmHeight = fm.ascent() + fm.descent();
  tm.tmInternalLeading = std::max(0, tm.tmHeight - font.pixelSize());
  tm.tmExternalLeading = std::max(0, fm.leading());
  tm.tmAveCharWidth = fm.averageCharWidth();
  tm.tmMaxCharWidth = fm.maxWidth();
  return tm;
}

void TQtCanvas::FillRect(const TRect& r) {
  // An empty rectangle or a clear brush draws nothing. The composition mode is reset because
  // FillWithBrush would otherwise use the mode left behind by the last pen.
  if (Brush.Style == TBrushStyle::bsClear || r.IsEmpty()) return;
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  QPainterPath path;
  path.addRect(ToQRect(r));
  FillWithBrush(path);
}

// A one-pixel frame inside r in the brush colour, whatever the brush style. For r = {0, 0, 10, 5},
// the rows drawn are y 0 and 4 and the columns x 0 and 9.
void TQtCanvas::FrameRect(const TRect& r) {
  if (r.IsEmpty()) return;
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  QColor c = ToQColor(Brush.Color);
  painter_->fillRect(QRect(r.Left, r.Top, r.Width(), 1), c);
  painter_->fillRect(QRect(r.Left, r.Bottom - 1, r.Width(), 1), c);
  painter_->fillRect(QRect(r.Left, r.Top, 1, r.Height()), c);
  painter_->fillRect(QRect(r.Right - 1, r.Top, 1, r.Height()), c);
}

void TQtCanvas::Rectangle(const TRect& r) {
  // Windows draws the outline inside the rectangle (right and bottom exclusive).
  UseBrush();
  // The fill comes before the outline, so the outline lies on top. The outline's rectangle is one
  // pixel smaller in each direction because Qt's one-pixel outline of a w-wide QRect covers w + 1
  // pixels.
  bool pen = UsePen();
  QPainterPath path;
  path.addRect(QRect(r.Left, r.Top, r.Width(), r.Height()));
  FillWithBrush(path);
  if (pen) painter_->drawRect(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
}

void TQtCanvas::MoveTo(int x, int y) { pos_ = {x, y}; }

void TQtCanvas::LineTo(int x, int y) {
  // When UsePen reports no pen, drawLine draws nothing, but the current position still moves.
  UsePen();
  // With a flat cap the end point is not drawn, as on Windows.
  if (x != pos_.X || y != pos_.Y) painter_->drawLine(pos_.X, pos_.Y, x, y);
  pos_ = {x, y};
}

void TQtCanvas::Polyline(const std::vector<TPoint>& points) {
  // An empty list leaves the position unchanged; a single point only moves it. Afterwards the
  // position is the last point.
  if (points.empty()) return;
  MoveTo(points[0].X, points[0].Y);
  for (size_t i = 1; i < points.size(); ++i) LineTo(points[i].X, points[i].Y);
}

void TQtCanvas::Polygon(const std::vector<TPoint>& points) {
  QPolygon poly;
  for (const auto& p : points) poly << QPoint(p.X, p.Y);
  UseBrush();
  bool pen = UsePen();
  QPainterPath path;
  path.addPolygon(poly);
  // The fill path is closed explicitly; drawPolygon closes the outline from the last point back to
  // the first by itself.
  path.closeSubpath();
  FillWithBrush(path);
  if (pen) painter_->drawPolygon(poly);
}

void TQtCanvas::Ellipse(const TRect& r) {
  UseBrush();
  bool pen = UsePen();
  // The bounding box is shrunk by one pixel, as in Rectangle, so the outline stays inside r.
  QRect q(r.Left, r.Top, r.Width() - 1, r.Height() - 1);
  QPainterPath path;
  path.addEllipse(q);
  FillWithBrush(path);
  if (pen) painter_->drawEllipse(q);
}

void TQtCanvas::RoundRect(const TRect& r, int cx, int cy) {
  UseBrush();
  bool pen = UsePen();
  QRectF q(r.Left, r.Top, r.Width() - 1, r.Height() - 1);
  QPainterPath path;
  // cx and cy are the corner ellipse's width and height; Qt takes radii, so they are halved: cx 20
  // becomes a radius of 10.
  path.addRoundedRect(q, cx / 2.0, cy / 2.0);
  FillWithBrush(path);
  if (pen) painter_->drawRoundedRect(q, cx / 2.0, cy / 2.0);
}

namespace {
// Qt's angle (degrees) of the point where the line from the ellipse's centre through (x, y)
// meets the ellipse; Qt measures ellipse angles on the circle the ellipse is squeezed from.
double EllipseAngle(const QRectF& r, double x, double y) {
  // Offsets are scaled by the half-axes, and max keeps a rectangle narrower than 2 from dividing
  // by less than 1. dy is flipped because y grows downward, so angles run counter-clockwise. For
  // rect (0, 0, 100, 50) and point (100, 0), dx = 1 and dy = 1, giving 45°.
  double dx = (x - r.center().x()) / std::max(1.0, r.width() / 2);
  double dy = (r.center().y() - y) / std::max(1.0, r.height() / 2);
  return std::atan2(dy, dx) * 180.0 / std::numbers::pi;
}
}  // namespace

void TQtCanvas::DrawCurve(Curve kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  // The rectangle spans the two corners in either order and is shrunk by one pixel like Ellipse; a
  // degenerate one draws nothing.
  QRectF r(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) - 1, std::abs(y2 - y1) - 1);
  if (r.width() <= 0 || r.height() <= 0) return;
  double start = EllipseAngle(r, x3, y3);
  // The span is brought into (0, 360]: a start of 90 and an end of 0 give -90, which becomes 270.
  // Equal angles give 360.
  double span = EllipseAngle(r, x4, y4) - start;
  while (span <= 0) span += 360;  // counter-clockwise; the same line is the whole ellipse
  // QPainter's arc calls take sixteenths of a degree, so 45° becomes 720.
  int a = static_cast<int>(std::lround(start * 16)), len = static_cast<int>(std::lround(span * 16));
  UseBrush();
  bool pen = UsePen();
  // An arc is only an outline; nothing is filled.
  if (kind == Curve::Arc) {
    if (pen) painter_->drawArc(r, a, len);
    return;
  }
  QPainterPath path;
  // A pie is closed through the centre; a chord starts on the arc, and closeSubpath joins its two
  // ends with a straight line.
  if (kind == Curve::Pie) path.moveTo(r.center());
  else path.arcMoveTo(r, start);
  path.arcTo(r, start, span);
  path.closeSubpath();
  FillWithBrush(path);
  if (pen) kind == Curve::Pie ? painter_->drawPie(r, a, len) : painter_->drawChord(r, a, len);
}

void TQtCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  DrawCurve(Curve::Arc, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TQtCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  DrawCurve(Curve::Pie, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TQtCanvas::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  DrawCurve(Curve::Chord, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TQtCanvas::DrawFocusRect(const TRect& r) {
  if (r.IsEmpty()) return;
  painter_->save();
  // XOR with white makes a second call on the same rectangle restore the pixels.
  painter_->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  // Every other pixel along the edge, counted from the top-left corner.
  auto dot = [&](int x, int y) {
    if (((x - r.Left) + (y - r.Top)) % 2 == 0) painter_->fillRect(QRect(x, y, 1, 1), Qt::white);
  };
  for (int x = r.Left; x < r.Right; ++x) {
    dot(x, r.Top);
    // The guards keep a one-pixel-high or one-pixel-wide rectangle from drawing the same edge
    // twice, which would XOR it back. For r = {0, 0, 4, 3}, the pixels drawn are (0,0), (2,0),
    // (0,2) and (2,2).
    if (r.Bottom - 1 > r.Top) dot(x, r.Bottom - 1);
  }
  for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
    dot(r.Left, y);
    if (r.Right - 1 > r.Left) dot(r.Right - 1, y);
  }
  painter_->restore();
}

void TQtCanvas::InvertRect(const TRect& r) {
  painter_->save();
  // XOR with white inverts each RGB channel. save and restore bring back the previous composition
  // mode; the painter's clip applies.
  painter_->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter_->fillRect(ToQRect(r), Qt::white);
  painter_->restore();
}

void TQtCanvas::SetClipRect(const TRect& r) {
  clip_ = r;
  clipped_ = true;
  // Replaces any earlier painter clip. clip_ is kept so that Restarted, TextRect and DrawText can
  // build on it.
  painter_->setClipRect(ToQRect(r));
}

void TQtCanvas::RemoveClip() {
  clipped_ = false;
  // With clipping off, ClipRect reports a fixed large rectangle.
  clip_ = TRect{0, 0, 32767, 32767};
  painter_->setClipping(false);
}

TRect TQtCanvas::ClipRect() const { return clip_; }

void TQtCanvas::Restarted() {
  // The clip is re-applied after the painter has been begun again, as FloodFill does, because
  // begin resets the painter's state.
  if (clipped_) painter_->setClipRect(ToQRect(clip_));
}

void TQtCanvas::BitBlt(int x, int y, int w, int h, TCanvas& source, int sx, int sy, TCopyMode mode) {
  auto* src = dynamic_cast<TQtCanvas*>(&source);
  // DstInvert ignores the source. Every other mode needs a TQtCanvas source that has an image;
  // otherwise nothing is drawn.
  if (mode == TCopyMode::DstInvert) {
    InvertRect(TRect{x, y, x + w, y + h});
    return;
  }
  if (src == nullptr || src->Image() == nullptr) return;
  painter_->save();
  switch (mode) {
    case TCopyMode::SrcInvert: painter_->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case TCopyMode::SrcAnd: painter_->setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    case TCopyMode::SrcPaint: painter_->setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    // SrcCopy and any other mode replace the destination pixels outright. The w×h block at (sx,
    // sy) is copied to (x, y) without scaling.
    default: painter_->setCompositionMode(QPainter::CompositionMode_Source); break;
  }
  painter_->drawImage(QPoint(x, y), *src->Image(), QRect(sx, sy, w, h));
  painter_->restore();
}

void TQtCanvas::StretchBlt(const TRect& dest, TCanvas& source, const TRect& sourceRect, TCopyMode mode) {
  auto* src = dynamic_cast<TQtCanvas*>(&source);
  if (mode == TCopyMode::DstInvert) {
    InvertRect(dest);
    return;
  }
  if (src == nullptr || src->Image() == nullptr || dest.IsEmpty() || sourceRect.IsEmpty()) return;
  painter_->save();
  switch (mode) {
    case TCopyMode::SrcInvert: painter_->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case TCopyMode::SrcAnd: painter_->setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    case TCopyMode::SrcPaint: painter_->setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    default: painter_->setCompositionMode(QPainter::CompositionMode_Source); break;
  }
  // The source rectangle is scaled to fill dest.
  painter_->drawImage(ToQRect(dest), *src->Image(), ToQRect(sourceRect));
  painter_->restore();
}

void TQtCanvas::StretchDIBits(const TRect& dest, const TDIBits& bits, TCopyMode mode) {
  // The size check means that reading Width * Height pixels, row by row starting at the top row,
  // never goes past the end of Pixels.
  if (bits.Empty() || dest.IsEmpty() || bits.Pixels.size() < static_cast<std::size_t>(bits.Width) * bits.Height) return;
  QImage image(bits.Width, bits.Height, QImage::Format_RGB32);
  for (int y = 0; y < bits.Height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < bits.Width; ++x) {
      std::uint32_t c = bits.Pixels[static_cast<std::size_t>(y) * bits.Width + x];
      row[x] = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    }
  }
  painter_->save();
  bool raster = painter_->paintEngine() && painter_->paintEngine()->type() == QPaintEngine::Raster;
  // SrcAnd is only combined on a raster paint engine; other engines, and every other mode, copy
  // the image over the destination.
  if (mode == TCopyMode::SrcAnd && raster) painter_->setCompositionMode(QPainter::RasterOp_SourceAndDestination);
  else painter_->setCompositionMode(QPainter::CompositionMode_Source);
  painter_->drawImage(ToQRect(dest), image);
  painter_->restore();
}

// Scan-line fill of a memory image: the connected pixels of `color` (fsSurface) or those
// not of `color` (fsBorder) are painted with the brush, a row span at a time.
void TQtCanvas::FloodFill(int x, int y, TColor color, TFillStyle style) {
  const QImage* shown = Image();
  if (shown == nullptr || !shown->valid(x, y)) return;
  // Ending the painter puts everything drawn so far into the image. The copy taken next is what
  // all the tests read, so the spans painted afterwards do not change what is being compared.
  painter_->end();  // what was drawn so far is in the image
  QImage image = shown->convertToFormat(QImage::Format_RGB32);
  painter_->begin(const_cast<QImage*>(shown));
  Restarted();
  // Alpha is masked off both sides, so only RGB is compared. fsSurface fills pixels equal to the
  // colour; fsBorder fills pixels that differ from it.
  const QRgb target = qRgb(GetRValue(color), GetGValue(color), GetBValue(color)) & 0xFFFFFF;
  const int w = image.width(), h = image.height();
  auto at = [&](int px, int py) { return reinterpret_cast<const QRgb*>(image.constScanLine(py))[px] & 0xFFFFFF; };
  auto fills = [&](int px, int py) { return (at(px, py) == target) == (style == TFillStyle::fsSurface); };
  // A seed pixel that does not qualify, or a clear brush, leaves the image untouched; the painter
  // has already been restarted by then.
  if (!fills(x, y)) return;
  if (Brush.Style == TBrushStyle::bsClear) return;
  const QBrush brush(ToQColor(Brush.Color), ToQtBrushStyle(Brush.Style));
  // Because the copy never changes, `done` is the only thing that stops a pixel from being filled
  // and pushed again; without it the loop would never end.
  std::vector<bool> done(static_cast<std::size_t>(w) * h, false);
  auto open = [&](int px, int py) { return !done[static_cast<std::size_t>(py) * w + px] && fills(px, py); };
  std::vector<std::pair<int, int>> todo{{x, y}};
  while (!todo.empty()) {
    auto [sx, sy] = todo.back();
    todo.pop_back();
    // Seeds can be pushed more than once or get covered by a later span, so each one is checked
    // again when it is taken.
    if (!open(sx, sy)) continue;
    int left = sx, right = sx;
    while (left > 0 && open(left - 1, sy)) --left;
    while (right + 1 < w && open(right + 1, sy)) ++right;
    for (int px = left; px <= right; ++px) done[static_cast<std::size_t>(sy) * w + px] = true;
    painter_->fillRect(QRect(left, sy, right - left + 1, 1), brush);
    // One seed per run of open pixels in the rows above and below the span.
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= h) continue;
      bool inRun = false;
      for (int px = left; px <= right; ++px) {
        bool o = open(px, ny);
        // Only the first pixel of each open run becomes a seed. For example, if the row above is
        // open at x 3..5 and 8, then (3, ny) and (8, ny) are pushed.
        if (o && !inRun) todo.emplace_back(px, ny);
        inRun = o;
      }
    }
  }
}

}  // namespace platform
