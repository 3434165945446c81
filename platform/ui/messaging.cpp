// The message layer over the Qt event loop (see messaging.h).
#include "platform/ui/messaging.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <array>
#include <deque>
#include <limits>
#include <map>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/codepage.h"
#include "platform/ui/forms.h"
#include "platform/ui/qt_internal.h"

namespace platform {

namespace {

// One slot of the handle table. Generation and the slot index together make the handle. A freed
// slot keeps its generation, so handles from its earlier use stop matching. timers maps each timer
// id to its QTimer.
struct WindowEntry {
  std::uint16_t generation = 0;
  bool alive = false;
  TWindowProc proc;
  QWidget* widget = nullptr;
  std::map<UINT, QTimer*> timers;
  int cursor = crDefault;
};

struct PostedMessage {
  HWND wnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

const QEvent::Type kDrainEvent = static_cast<QEvent::Type>(QEvent::User + 613);

class MessagePump : public QObject {
 public:
  bool event(QEvent* e) override;
};

// The layer's whole state, one instance for the program. Slot 0 of windows is never handed out, so
// a handle whose low 16 bits are 0, including 0 itself, names no window. freeSlots holds freed
// indices, reused last freed first.
struct Layer {
  std::vector<WindowEntry> windows = std::vector<WindowEntry>(1);  // slot 0 unused
  std::vector<std::uint16_t> freeSlots;
  std::deque<PostedMessage> queue;
  bool drainScheduled = false;
  MessagePump* pump = nullptr;
  std::array<std::uint8_t, 256> keys{};  // bit 0x80 down, bit 1 toggled
  HWND capture = 0;
  int beeps = 0;
  // Caret
  HWND caretOwner = 0;
  int caretWidth = 0, caretHeight = 0;
  TPoint caretPos;
  int caretHide = 1;  // a new caret starts hidden
  bool caretPhase = true;
  QTimer* caretTimer = nullptr;
  UINT caretBlink = 530;
};

Layer& L() {
  static Layer layer;
  return layer;
}

// Created on first use and kept for the program's life; it receives the drain events and parents
// every timer.
MessagePump* Pump() {
  Layer& l = L();
  if (l.pump == nullptr) l.pump = new MessagePump;
  return l.pump;
}

// A handle is the generation in the high 16 bits and the slot index in the low 16. Example: slot 3
// at generation 2 is 0x20003. Once that slot is freed and reused at generation 3, 0x20003 meets a
// generation mismatch and yields null.
WindowEntry* Entry(HWND wnd) {
  std::uint16_t index = static_cast<std::uint16_t>(wnd & 0xFFFF);
  std::uint16_t gen = static_cast<std::uint16_t>(wnd >> 16);
  Layer& l = L();
  if (index == 0 || index >= l.windows.size()) return nullptr;
  WindowEntry& e = l.windows[index];
  if (!e.alive || e.generation != gen) return nullptr;
  return &e;
}

// Asks the event loop to drain the queue once (no second request while one waits).
void ScheduleDrain() {
  Layer& l = L();
  if (l.drainScheduled) return;
  l.drainScheduled = true;
  QCoreApplication::postEvent(Pump(), new QEvent(kDrainEvent));
}

void DrainQueue() {
  Layer& l = L();
  l.drainScheduled = false;
  // Only the messages present at the start are delivered. Ones posted by a handler wait for the
  // next drain, so a window that posts on each message cannot keep the event loop from running.
  // The flag is cleared first so those posts schedule that drain.
  size_t budget = l.queue.size();
  while (budget-- > 0 && !l.queue.empty()) {
    PostedMessage m = l.queue.front();
    l.queue.pop_front();
    if (Entry(m.wnd) == nullptr) continue;  // the window died meanwhile
    Application().Guard([&] { SendMessage(m.wnd, m.msg, m.wParam, m.lParam); });
  }
  if (!l.queue.empty()) ScheduleDrain();
}

bool MessagePump::event(QEvent* e) {
  if (e->type() == kDrainEvent) {
    DrainQueue();
    return true;
  }
  return QObject::event(e);
}

// The caret's rectangle. A caret may be put far off the window (at 2147483647): its far
// edges then stop at the largest coordinate instead of wrapping round.
TRect CaretRect() {
  Layer& l = L();
  // Example: a caret at X 2147483640 with width 20 gives 2147483660 in 64 bits, which is cut to
  // 2147483647.
  auto far = [](int from, int size) {
    return static_cast<int>(std::min<std::int64_t>(std::int64_t{from} + size, std::numeric_limits<int>::max()));
  };
  return TRect{l.caretPos.X, l.caretPos.Y, far(l.caretPos.X, l.caretWidth), far(l.caretPos.Y, l.caretHeight)};
}

void CaretInvalidate() {
  Layer& l = L();
  if (l.caretOwner == 0) return;
  // Only the part inside the client area is invalidated; a caret wholly outside it asks for no
  // painting.
  TRect r = IntersectRect(CaretRect(), GetClientRect(l.caretOwner));
  if (!r.IsEmpty()) InvalidateRect(l.caretOwner, &r);
}

TControlHost* HostOf(HWND wnd) { return dynamic_cast<TControlHost*>(WidgetOfHandle(wnd)); }

// The host of a window whose own scroll bar `bar` (SB_HORZ or SB_VERT) is asked for, or null.
TControlHost* BarHostOf(HWND wnd, int bar) { return bar == SB_HORZ || bar == SB_VERT ? HostOf(wnd) : nullptr; }

// A timer may be killed from its own WM_TIMER: it is stopped now and freed later.
void StopTimer(QTimer* timer) {
  timer->stop();
  timer->disconnect();
  timer->deleteLater();
}

}  // namespace

HWND AllocateHWnd(TWindowProc proc) {
  Layer& l = L();
  std::uint16_t index;
  // Freed slots are reused before the table grows. The table stops at 0xFFFF entries so indices
  // fit 16 bits, and 0 is returned when it is full.
  if (!l.freeSlots.empty()) {
    index = l.freeSlots.back();
    l.freeSlots.pop_back();
  } else {
    if (l.windows.size() >= 0xFFFF) return 0;
    index = static_cast<std::uint16_t>(l.windows.size());
    l.windows.emplace_back();
  }
  WindowEntry& e = l.windows[index];
  // The generation rises on each use of the slot and skips 0 when it wraps from 0xFFFF. A handle
  // is thus never 0, and it differs from the slot's earlier handles until the generation wraps.
  e.generation = static_cast<std::uint16_t>(e.generation + 1);
  if (e.generation == 0) e.generation = 1;
  e.alive = true;
  e.proc = std::move(proc);
  e.widget = nullptr;
  e.cursor = crDefault;
  return (static_cast<HWND>(e.generation) << 16) | index;
}

void DeallocateHWnd(HWND wnd) {
  WindowEntry* e = Entry(wnd);
  if (e == nullptr) return;
  // Timers die with the window, and capture and caret stop naming it, so later calls do not reach
  // a dead handle.
  for (auto& [id, timer] : e->timers) StopTimer(timer);
  e->timers.clear();
  e->alive = false;
  e->proc = nullptr;
  e->widget = nullptr;
  Layer& l = L();
  if (l.capture == wnd) l.capture = 0;
  if (l.caretOwner == wnd) l.caretOwner = 0;
  l.freeSlots.push_back(static_cast<std::uint16_t>(wnd & 0xFFFF));
}

bool IsWindow(HWND wnd) { return Entry(wnd) != nullptr; }

QWidget* WidgetOfHandle(HWND wnd) {
  WindowEntry* e = Entry(wnd);
  return e == nullptr ? nullptr : e->widget;
}

void SetHandleWidget(HWND wnd, QWidget* w) {
  if (WindowEntry* e = Entry(wnd)) e->widget = w;
}

LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowEntry* e = Entry(wnd);
  // A dead handle, or one without a procedure, answers 0.
  if (e == nullptr || !e->proc) return 0;
  TWindowProc proc = e->proc;  // the window may die inside its own procedure
  return proc(msg, wParam, lParam);
}

bool PostMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A post to a dead handle fails at once; one that dies before the drain is dropped there.
  if (Entry(wnd) == nullptr) return false;
  L().queue.push_back(PostedMessage{wnd, msg, wParam, lParam});
  ScheduleDrain();
  return true;
}

int PendingMessageCount() { return static_cast<int>(L().queue.size()); }

// Nothing is done for a window by default: WM_ERASEBKGND answered 0 lets the layer fill
// the background, WM_SETCURSOR answered 0 lets it show the control's cursor.
LRESULT DefWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

UINT SetTimer(HWND wnd, UINT id, UINT ms) {
  WindowEntry* e = Entry(wnd);
  if (e == nullptr) return 0;
  // There is one timer per id and window. Setting an id again restarts its timer with the new
  // period instead of adding one. The handler holds only the handle and id, copied, and goes
  // through SendMessage's handle check.
  QTimer*& timer = e->timers[id];
  if (timer == nullptr) {
    timer = new QTimer(Pump());
    QObject::connect(timer, &QTimer::timeout, [wnd, id] {
      Application().Guard([&] { SendMessage(wnd, WM_TIMER, id, 0); });
    });
  }
  timer->start(static_cast<int>(std::max<UINT>(ms, 10)));  // the system's shortest period
  return id;
}

bool KillTimer(HWND wnd, UINT id) {
  WindowEntry* e = Entry(wnd);
  if (e == nullptr) return false;
  auto it = e->timers.find(id);
  // An unknown id returns false. A known one is stopped and forgotten, so a later SetTimer with it
  // makes a fresh timer.
  if (it == e->timers.end()) return false;
  StopTimer(it->second);
  e->timers.erase(it);
  return true;
}

std::uint32_t GetTickCount() { return CurrentClock().TickCount(); }

bool CreateCaret(HWND wnd, int width, int height) {
  if (Entry(wnd) == nullptr) return false;
  DestroyCaret();
  Layer& l = L();
  l.caretOwner = wnd;
  // A width of 0 or less becomes 1, while the height is kept as given. Each new caret starts
  // hidden, so it shows only after one ShowCaret.
  l.caretWidth = width <= 0 ? 1 : width;
  l.caretHeight = height;
  l.caretPos = {0, 0};
  l.caretHide = 1;
  l.caretPhase = true;
  // One blink timer serves every caret, since only one exists at a time. Each tick flips the phase
  // and repaints only a shown caret.
  if (l.caretTimer == nullptr) {
    l.caretTimer = new QTimer(Pump());
    QObject::connect(l.caretTimer, &QTimer::timeout, [] {
      Layer& lay = L();
      lay.caretPhase = !lay.caretPhase;
      if (lay.caretHide == 0) CaretInvalidate();
    });
  }
  l.caretTimer->start(static_cast<int>(l.caretBlink));
  return true;
}

UINT GetCaretBlinkTime() { return L().caretBlink; }

bool SetCaretBlinkTime(UINT ms) {
  Layer& l = L();
  if (ms == 0) return false;
  // 0 is refused; larger values are capped at the largest int so the period fits QTimer's int.
  l.caretBlink = std::min<UINT>(ms, 0x7FFFFFFF);
  if (l.caretTimer != nullptr) l.caretTimer->setInterval(static_cast<int>(l.caretBlink));
  return true;
}

bool DestroyCaret() {
  Layer& l = L();
  if (l.caretOwner == 0) return false;
  // A shown caret is invalidated before its owner is cleared, so the next paint erases it.
  if (l.caretHide == 0) CaretInvalidate();
  l.caretOwner = 0;
  if (l.caretTimer != nullptr) l.caretTimer->stop();
  return true;
}

bool SetCaretPos(int x, int y) {
  Layer& l = L();
  if (l.caretOwner == 0) return false;
  // Both the old and new places are invalidated, and the phase is reset so the caret shows at once
  // where it now is.
  if (l.caretHide == 0) CaretInvalidate();
  l.caretPos = {x, y};
  l.caretPhase = true;
  if (l.caretHide == 0) CaretInvalidate();
  return true;
}

bool ShowCaret(HWND wnd) {
  Layer& l = L();
  // A handle of 0 stands for whichever window owns the caret. Shows and hides nest: after two
  // HideCaret calls it takes two ShowCaret calls to bring the caret back, and extra ShowCaret
  // calls stop at 0.
  if (l.caretOwner == 0 || (wnd != 0 && wnd != l.caretOwner)) return false;
  if (l.caretHide > 0) --l.caretHide;
  if (l.caretHide == 0) {
    l.caretPhase = true;
    CaretInvalidate();
  }
  return true;
}

bool HideCaret(HWND wnd) {
  Layer& l = L();
  if (l.caretOwner == 0 || (wnd != 0 && wnd != l.caretOwner)) return false;
  // The caret is invalidated while still counted as shown, so the paint this causes erases it.
  if (l.caretHide == 0) CaretInvalidate();
  ++l.caretHide;
  return true;
}

TCaretState GetCaretState() {
  Layer& l = L();
  TCaretState s;
  s.owner = l.caretOwner;
  if (l.caretOwner != 0) {
    s.rect = CaretRect();
    s.visible = l.caretHide == 0;
  }
  return s;
}

// Used by the host widget when it paints.
bool CaretDrawnIn(HWND wnd, TRect& r) {
  Layer& l = L();
  // True only while the caret is shown and in the on half of its blink; r is then set to the
  // caret's rectangle.
  if (l.caretOwner != wnd || l.caretHide != 0 || !l.caretPhase) return false;
  r = CaretRect();
  return true;
}

void NoteKeyDown(int vk) {
  if (vk <= 0 || vk > 255) return;
  std::uint8_t& k = L().keys[static_cast<size_t>(vk)];
  // Bit 0x80 stays set while the key is down, and bit 1 flips only on a fresh press, so
  // auto-repeat does not flip it. Two presses leave the toggle as before.
  if ((k & 0x80) == 0) k ^= 1;  // toggles on each fresh press
  k |= 0x80;
}

void NoteKeyUp(int vk) {
  if (vk <= 0 || vk > 255) return;
  L().keys[static_cast<size_t>(vk)] &= static_cast<std::uint8_t>(~0x80);
}

void NoteKeyToggled(int vk, bool on) {
  if (vk <= 0 || vk > 255) return;
  std::uint8_t& k = L().keys[static_cast<size_t>(vk)];
  // Sets or clears only the toggle bit, leaving the down bit alone.
  k = on ? static_cast<std::uint8_t>(k | 1) : static_cast<std::uint8_t>(k & ~1);
}

void NoteMouseButtons(Qt::MouseButtons buttons) {
  // Mouse buttons set only the down bit; their toggle bit is left as it was.
  auto set = [](int vk, bool down) {
    std::uint8_t& k = L().keys[static_cast<size_t>(vk)];
    k = down ? static_cast<std::uint8_t>(k | 0x80) : static_cast<std::uint8_t>(k & ~0x80);
  };
  set(VK_LBUTTON, buttons & Qt::LeftButton);
  set(VK_RBUTTON, buttons & Qt::RightButton);
  set(VK_MBUTTON, buttons & Qt::MiddleButton);
}

std::int16_t GetKeyState(int vk) {
  if (vk <= 0 || vk > 255) return 0;
  std::uint8_t k = L().keys[static_cast<size_t>(vk)];
  std::int16_t r = 0;
  // Down maps to the sign bit and toggled to bit 0. A toggled key held down gives 0x8001, a
  // negative value; codes outside 1..255 give 0.
  if (k & 0x80) r = static_cast<std::int16_t>(0x8000);
  if (k & 1) r = static_cast<std::int16_t>(r | 1);
  return r;
}

std::int16_t GetAsyncKeyState(int vk) {
  // Keeps only the down bit, read from the same table GetKeyState uses.
  return static_cast<std::int16_t>(GetKeyState(vk) & static_cast<std::int16_t>(0x8000));
}

HWND SetCapture(HWND wnd) {
  Layer& l = L();
  HWND old = l.capture;
  // Setting the same window again sends nothing. An invalid handle clears the capture, and the old
  // holder gets WM_CAPTURECHANGED with the new handle in lParam.
  if (old == wnd) return old;
  l.capture = Entry(wnd) != nullptr ? wnd : 0;
  if (old != 0) SendMessage(old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(wnd));
  return old;
}

bool ReleaseCapture() {
  Layer& l = L();
  HWND old = l.capture;
  l.capture = 0;
  if (old != 0) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return true;
}

HWND GetCapture() {
  Layer& l = L();
  // A holder that died is dropped here, so callers never get a dead handle back.
  if (l.capture != 0 && Entry(l.capture) == nullptr) l.capture = 0;
  return l.capture;
}

HWND GetFocus() {
  TWinControl* c = WinControlOfWidget(QApplication::focusWidget());
  // The focused widget is mapped to its control; one without an allocated handle counts as no
  // focus.
  return c == nullptr || !c->HandleAllocated() ? 0 : c->Handle();
}

HWND SetFocus(HWND wnd) {
  HWND old = GetFocus();
  // An unknown handle leaves focus alone; the previous focus is returned either way.
  if (QWidget* w = WidgetOfHandle(wnd)) w->setFocus(Qt::OtherFocusReason);
  return old;
}

void SetWindowCursor(HWND wnd, int cursor) {
  WindowEntry* e = Entry(wnd);
  if (e == nullptr) return;
  // The cursor is stored even while the window has no widget, and set on the widget when there is
  // one.
  e->cursor = cursor;
  if (e->widget != nullptr) e->widget->setCursor(ToQtCursor(cursor));
}

int GetWindowCursor(HWND wnd) {
  WindowEntry* e = Entry(wnd);
  return e == nullptr ? crDefault : e->cursor;
}

TRect GetClientRect(HWND wnd) {
  // Client coordinates start at 0,0. A host gives its client area's size, a plain widget its own,
  // and an unknown handle an empty rectangle.
  if (TControlHost* h = HostOf(wnd)) {
    TRect r = h->ClientRectOfControl();
    return TRect{0, 0, r.Width(), r.Height()};
  }
  if (QWidget* w = WidgetOfHandle(wnd)) return TRect{0, 0, w->width(), w->height()};
  return TRect{};
}

void InvalidateRect(HWND wnd, const TRect* r) {
  QWidget* w = WidgetOfHandle(wnd);
  if (w == nullptr) return;
  TControlHost* h = HostOf(wnd);
  if (h == nullptr) {
    w->update();
    return;
  }
  // What lies outside the client area is never painted, so it never leaves the region.
  const TRect client = h->ClientRectOfControl();
  const QRect clientQ(client.Left, client.Top, client.Width(), client.Height());
  QPoint o = h->ClientOrigin();
  if (r == nullptr) {
    h->pending += clientQ;
    w->update();  // the frame and the scroll bars' corner too
    return;
  }
  // pending is kept in widget coordinates, so r, given in client coordinates, is shifted by the
  // client origin. Example: origin 2,2 and r 0,0,10,10 give QRect(2,2,10,10), then clipped to the
  // client area.
  const QRect q = QRect(r->Left + o.x(), r->Top + o.y(), r->Width(), r->Height()).intersected(clientQ);
  if (q.isEmpty()) return;
  h->pending += q;
  w->update(q);
}

void UpdateWindow(HWND wnd) {
  QWidget* w = WidgetOfHandle(wnd);
  // Repaints at once rather than through the event loop. A hidden window is skipped, and a host
  // with nothing pending paints nothing.
  if (w == nullptr || !w->isVisible()) return;
  TControlHost* h = HostOf(wnd);
  if (h == nullptr) {
    w->repaint();
  } else if (!h->pending.isEmpty()) {
    w->repaint(h->pending);
  }
}

TRect GetUpdateRect(HWND wnd) {
  TControlHost* h = HostOf(wnd);
  if (h == nullptr || h->pending.isEmpty()) return TRect{};
  // The bounding box is shifted back to client coordinates. QRect's right and bottom are
  // inclusive, so 1 is added for TRect's exclusive edges: QRect(0,0,10,10) has right 9 and gives
  // Right 10.
  QRect b = h->pending.boundingRect().translated(-h->ClientOrigin());
  return TRect{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
}

void ScrollWindow(HWND wnd, int dx, int dy, const TRect* r) {
  TControlHost* h = HostOf(wnd);
  if (h == nullptr) return;
  TRect client = h->ClientRectOfControl();
  TRect area = r == nullptr ? TRect{0, 0, client.Width(), client.Height()} : *r;
  QPoint o = h->ClientOrigin();
  const QRect q = QRect(area.Left + o.x(), area.Top + o.y(), area.Width(), area.Height())
                      .intersected(QRect(client.Left, client.Top, client.Width(), client.Height()));
  // What was invalid moves with the content; what the move uncovers becomes invalid.
  QRegion inside = h->pending.intersected(q);
  QRegion moved = inside.translated(dx, dy).intersected(q);
  // Example: q is 0,0 100x100 and dy is -10. The moved area covers y -10 to 89, so the strip y 90
  // to 99 is uncovered and joins pending.
  QRegion uncovered = QRegion(q).subtracted(QRegion(q.translated(dx, dy)));
  h->pending = h->pending.subtracted(QRegion(q)).united(moved).united(uncovered);
  h->scroll(dx, dy, q);
  // Scrolling the whole client area takes the child windows along, as on Windows.
  if (r == nullptr) {
    // Child controls are moved through their bounds; scrolling only part of the area leaves them
    // in place.
    TCustomControl* c = h->Control();
    for (int i = 0; i < c->ControlCount(); ++i) {
      TControl* child = c->Controls(i);
      child->SetBounds(child->Left() + dx, child->Top() + dy, child->Width(), child->Height());
    }
  }
}

bool ShowScrollBar(HWND wnd, int bar, bool show) {
  TControlHost* h = HostOf(wnd);
  if (h == nullptr) return false;
  // SB_BOTH shows or hides both bars; any other code is passed to ShowBar as it is.
  if (bar == SB_BOTH) {
    h->ShowBar(SB_HORZ, show);
    h->ShowBar(SB_VERT, show);
  } else {
    h->ShowBar(bar, show);
  }
  return true;
}

bool SetScrollRange(HWND wnd, int bar, int min, int max, bool) {
  TControlHost* h = BarHostOf(wnd, bar);
  if (h == nullptr) return false;
  {
    // Signals are blocked so a value change caused by the new range sends no signal; RangeChanged
    // then runs once.
    QSignalBlocker block(h->Bar(bar));
    h->Bar(bar)->setRange(min, max);
  }
  h->RangeChanged(bar);
  return true;
}

int SetScrollPos(HWND wnd, int bar, int pos, bool) {
  TControlHost* h = BarHostOf(wnd, bar);
  if (h == nullptr) return 0;
  QScrollBar* sb = h->Bar(bar);
  int old = sb->value();
  // Blocked so setting the position sends no change signal; the value before the change is
  // returned.
  QSignalBlocker block(sb);
  sb->setValue(pos);
  return old;
}

int GetScrollPos(HWND wnd, int bar) {
  TControlHost* h = BarHostOf(wnd, bar);
  if (h == nullptr) return 0;
  return h->Bar(bar)->value();
}

bool GetScrollRange(HWND wnd, int bar, int& min, int& max) {
  TControlHost* h = BarHostOf(wnd, bar);
  if (h == nullptr) return false;
  min = h->Bar(bar)->minimum();
  max = h->Bar(bar)->maximum();
  return true;
}

bool IsScrollBarShown(HWND wnd, int bar) {
  TControlHost* h = BarHostOf(wnd, bar);
  if (h == nullptr) return false;
  return !h->Bar(bar)->isHidden();
}

bool SetClipboardText(std::string_view text) {
  QGuiApplication::clipboard()->setText(ToQt(text));
  return true;
}

std::string GetClipboardText() { return FromQt(QGuiApplication::clipboard()->text()); }

bool IsClipboardFormatAvailable(UINT format) {
  // Only CF_TEXT is ever reported, and only when the clipboard holds non-empty text.
  return format == CF_TEXT && !QGuiApplication::clipboard()->text().isEmpty();
}

void MessageBeep(UINT) {
  // Each beep is counted, and BeepCount reads the total.
  ++L().beeps;
  QApplication::beep();
}

int BeepCount() { return L().beeps; }

}  // namespace platform
