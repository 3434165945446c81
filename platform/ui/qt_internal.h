// Qt side of the window layer, shared by its own sources and platform/testing only:
// text and colour conversion, fonts, key translation, the QPainter canvas and the host
// widget that carries a custom control's window procedure.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QString>
#include <QWidget>

#include <string>
#include <string_view>

#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"

namespace platform {

QString ToQt(std::string_view cp1252);
std::string FromQt(const QString& s);
QColor ToQColor(TColor c);
QFont ToQFont(const TFont& f);
Qt::CursorShape ToQtCursor(int cursor);
// The picture in a picture file's bytes (BMP, ICO, PNG ...), also when a 32-bit length of
// the rest goes before them as the class library stores pictures; null when unreadable.
QImage PictureFromBytes(const std::string& bytes);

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
  void SetClipRect(const TRect& r) override;
  void RemoveClip() override;
  TRect ClipRect() const override;
  void BitBlt(int x, int y, int w, int h, TCanvas& source, int sx, int sy,
              TCopyMode mode) override;

  // Memory images that BitBlt can read from.
  virtual const QImage* Image() const { return nullptr; }
  // The painter was ended and begun again (a memory image read or resized): the clip
  // rectangle is set on it again.
  void Restarted();

 private:
  void UsePen();
  void UseBrush();
  void UseFont();
  bool TextBackground() const;
  QPainter* painter_;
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
  bool wanted_[2] = {false, false};
  bool creationFailed_ = false;
};

}  // namespace platform
