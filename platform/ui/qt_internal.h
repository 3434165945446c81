// Qt side of the window layer, shared by its own sources and platform/testing only:
// text and colour conversion, fonts, key translation, the QPainter canvas and the host
// widget that carries a custom control's window procedure.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPrinter>
#include <QPainterPath>
#include <QPalette>
#include <QRegion>
#include <QScrollBar>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"

namespace platform {

class TForm;

QString ToQt(std::string_view cp1252);
std::string FromQt(const QString& s);
QColor ToQColor(TColor c);
// A colour role for the enabled states only (active and inactive windows); the disabled
// state keeps its own colour.
void SetEnabledColor(QPalette& palette, QPalette::ColorRole role, const QColor& color);
// Text of disabled controls and menu items in the grey of disabled text (clGrayText).
void SetDisabledTextColors(QPalette& palette);
QFont ToQFont(const TFont& f);
Qt::CursorShape ToQtCursor(int cursor);
// The picture in a picture file's bytes (BMP, ICO, PNG ...), also when a 32-bit length of
// the rest goes before them as the class library stores pictures; null when unreadable.
QImage PictureFromBytes(const std::string& bytes);
// A memory bitmap's pixels as they stand (what its canvas drew so far is in them), and a
// new bitmap holding an image's.
class TBitmap;
QImage BitmapPixels(TBitmap& bitmap);
std::unique_ptr<TBitmap> BitmapFromImage(const QImage& image);

// The printer the print dialogs show (the program's, or the one that opened them), and its
// settings handed to and taken from a Qt printer (printer, file, page layout, copies,
// collation, duplex).
class TPrinter;
TPrinter& PrinterInDialog();
void PrinterToQt(const TPrinter& from, QPrinter& to);
void PrinterFromQt(const QPrinter& from, TPrinter& to);

// Virtual-key code of a Qt key event (0 when it has none).
int VirtualKeyOf(const QKeyEvent& e);
// Qt key and text for a virtual key (used by input simulation).
int QtKeyOfVirtualKey(int vk);
TShiftState ShiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons = Qt::NoButton);

// The control a widget belongs to (the widget's own or its nearest ancestor's).
TControl* ControlOfWidget(const QWidget* w);
TWinControl* WinControlOfWidget(const QWidget* w);
void BindWidget(QWidget* w, TControl* c);

// Handle-table access for the layer.
QWidget* WidgetOfHandle(HWND wnd);
void SetHandleWidget(HWND wnd, QWidget* w);

// Key state bookkeeping from input events.
void NoteKeyDown(int vk);
void NoteKeyUp(int vk);
void NoteMouseButtons(Qt::MouseButtons buttons);
// Sets the toggle bit of a key the system toggles (Caps Lock) as input shows it.
void NoteKeyToggled(int vk, bool on);

// The form that was activated last and still exists (null when none).
TForm* LastActiveForm();

// Gives `window` the activation back after a modal window over it closed, as a form's
// ShowModal does for the window active before it: Qt's active window at once, the window
// manager asked, and Qt told where the server's focus is should the manager have moved it
// back already. Does nothing when `window` is null or hidden.
void ActivateAgain(QWidget* window);

// Installs the application-wide input filter and focus hook (once).
void InstallInputHooks();

class TQtCanvas : public TCanvas {
 public:
  explicit TQtCanvas(QPainter* painter) : painter_(painter) {}
  QPainter* Painter() const { return painter_; }

  void TextOut(int x, int y, std::string_view text) override;
  void TextRect(const TRect& r, int x, int y, std::string_view text) override;
  int DrawText(std::string_view text, TRect& r, unsigned flags) override;
  TSize TextExtent(std::string_view text) override;
  TTextMetric GetTextMetrics() override;
  void FillRect(const TRect& r) override;
  void FrameRect(const TRect& r) override;
  void Rectangle(const TRect& r) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Polyline(const std::vector<TPoint>& points) override;
  void Polygon(const std::vector<TPoint>& points) override;
  void Ellipse(const TRect& r) override;
  void InvertRect(const TRect& r) override;
  void DrawFocusRect(const TRect& r) override;
  void RoundRect(const TRect& r, int cx, int cy) override;
  void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
  void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
  void Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
  void SetClipRect(const TRect& r) override;
  void RemoveClip() override;
  TRect ClipRect() const override;
  void BitBlt(int x, int y, int w, int h, TCanvas& source, int sx, int sy,
              TCopyMode mode) override;
  void StretchBlt(const TRect& dest, TCanvas& source, const TRect& sourceRect,
                  TCopyMode mode) override;
  void StretchDIBits(const TRect& dest, const TDIBits& bits, TCopyMode mode) override;
  void FloodFill(int x, int y, TColor color, TFillStyle style) override;

  // Memory images that BitBlt can read from.
  virtual const QImage* Image() const { return nullptr; }
  // The painter was ended and begun again (a memory image read or resized): the clip
  // rectangle is set on it again.
  void Restarted();
  // Text measured and drawn with the faces' unhinted design metrics (printers): widths
  // then scale with the resolution, so a page lays out alike at 300 and 1200 dpi.
  void SetDesignMetrics(bool on) { designMetrics_ = on; }

 private:
  QFont CanvasFont() const;
  // False when the pen draws nothing (psClear or pmNop).
  bool UsePen();
  void UseBrush();
  // Fills `path` (or a rectangle) with the brush, hatch gaps included.
  void FillWithBrush(const QPainterPath& path);
  enum class Curve { Arc, Pie, Chord };
  void DrawCurve(Curve kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  void UseFont();
  bool TextBackground() const;
  QPainter* painter_;
  TPoint pos_;
  TRect clip_{0, 0, 32767, 32767};
  bool clipped_ = false;
  bool designMetrics_ = false;
};

class TControlHost;

// A custom control's canvas outside painting: it measures text with its font, and what it
// draws shows on the control until the control paints that place again. XOR drawing
// (pmXor, pmNot, pmNotXor pens, InvertRect, DrawFocusRect, SrcInvert copies) is kept on a
// layer of its own that every paint applies on top, so a temporary line drawn twice is gone
// whatever was painted between.
class TOverlayCanvas : public TCanvas {
 public:
  explicit TOverlayCanvas(TControlHost* host) : host_(host) {}

  void TextOut(int x, int y, std::string_view text) override;
  void TextRect(const TRect& r, int x, int y, std::string_view text) override;
  int DrawText(std::string_view text, TRect& r, unsigned flags) override;
  TSize TextExtent(std::string_view text) override;
  TTextMetric GetTextMetrics() override;
  void FillRect(const TRect& r) override;
  void FrameRect(const TRect& r) override;
  void Rectangle(const TRect& r) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Polyline(const std::vector<TPoint>& points) override;
  void Polygon(const std::vector<TPoint>& points) override;
  void Ellipse(const TRect& r) override;
  void InvertRect(const TRect& r) override;
  void DrawFocusRect(const TRect& r) override;
  void RoundRect(const TRect& r, int cx, int cy) override;
  void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
  void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
  void Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
  void SetClipRect(const TRect& r) override;
  void RemoveClip() override;
  TRect ClipRect() const override { return clip_; }
  void BitBlt(int x, int y, int w, int h, TCanvas& source, int sx, int sy,
              TCopyMode mode) override;
  void StretchBlt(const TRect& dest, TCanvas& source, const TRect& sourceRect,
                  TCopyMode mode) override;

 private:
  enum class Layer { Copy, Xor };
  Layer ForPen() const;
  // Runs `draw` on a canvas of the layer with this canvas's state, then shows the result.
  void On(Layer layer, const std::function<void(TCanvas&)>& draw);
  TControlHost* host_;
  TPoint pos_;
  TRect clip_{0, 0, 32767, 32767};
  bool clipped_ = false;
};

// The widget of a TCustomControl: border, client area, window scroll bars, caret.
class TControlHost : public QWidget {
 public:
  explicit TControlHost(TCustomControl* control);
  TCustomControl* Control() const { return control_; }
  int BorderWidth() const;
  TRect ClientRectOfControl() const;
  QScrollBar* Bar(int bar) const { return bar == SB_HORZ ? hbar_ : vbar_; }
  // A bar that is on shows while its range is not empty, as window scroll bars do.
  void ShowBar(int bar, bool show);
  void RangeChanged(int bar);
  void LayoutBars();
  QPoint ClientOrigin() const { return QPoint(BorderWidth(), BorderWidth()); }
  // Invalidated and not yet painted (widget coordinates).
  QRegion pending;
  // The canvas for drawing outside painting, and its two layers (client size; made on
  // first use, emptied when the size changes).
  TCanvas* OutOfPaintCanvas();
  QImage& CopyLayer();
  QImage& XorLayer();
  // The layers changed: shows them without the control losing what it painted.
  void LayersChanged();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  // The control's handle for a Qt event, or 0. Creating it may raise (a control that finds
  // no controller): the error is shown once the event is over and the event is dropped; an
  // event does not try again until the program has asked for the handle itself.
  HWND EventHandle();
  void SendMouse(UINT msg, QMouseEvent* e);
  void ScrollAction(int bar, int action);
  void SetBarVisible(int bar, bool visible);
  TCustomControl* control_;
  QScrollBar* hbar_;
  QScrollBar* vbar_;
  void PaintLayers(QPainter& p, const QRect& update, bool repainted);
  bool wanted_[2] = {false, false};
  bool creationFailed_ = false;
  std::unique_ptr<TOverlayCanvas> overlay_;
  QImage copyLayer_, xorLayer_;
  QRegion shownOnly_;  // updates asked for by the layers alone
};

}  // namespace platform
