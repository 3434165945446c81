// A custom control on the message layer: virtual keys and 1252 characters, WM_GETDLGCODE
// and the dialog keys, focus messages with the other window, posted-message order and
// dropping, timers, the caret, mouse, scroll bars, painting, clipboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>
#include <QWidget>

#include <limits>
#include <memory>

#include "platform/base/exception.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/recording_canvas.h"
#include "test_form.h"

namespace platform::test {
namespace {

using namespace platform::testing;

// Formats v as upper-case hexadecimal with no prefix and no padding, the form the key logs compare
// against: 0x74 gives "74", 0xC4 gives "C4" and 1 gives "1".
std::string Hex(unsigned v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", v);
  return buf;
}

// Writes every message it gets as one line, and paints a caption and a frame.
class TProbe : public TCustomControl {
 public:
  explicit TProbe(TComponent* owner) : TCustomControl(owner) {}
  // The reply to WM_GETDLGCODE, set per case by
  // DialogCodeDecidesWhetherTabAndArrowsReachTheControl; 0 asks for no dialog keys, so Tab and the
  // arrows move the focus instead of arriving here.
  LRESULT dlgCode = 0;
  std::vector<std::string> log;
  // Optional hook run after the message has been logged and before the base handler, so a test
  // sees each entry already in log and can post, kill timers or read key state from inside the
  // handling.
  std::function<void(UINT, WPARAM, LPARAM)> onMessage;
  // When set, its result answers WM_SETCURSOR and the base handler is skipped; when unset the
  // message falls through to TCustomControl.
  std::function<LRESULT()> onSetCursor;
  // The rcPaint of the last WM_PAINT, compared with the invalidated and scrolled rectangles in
  // PaintingGoesThroughTheCanvas.
  TRect lastPaint;

  LRESULT WndProc(UINT msg, WPARAM w, LPARAM l) override {
    switch (msg) {
      case WM_KEYDOWN: log.push_back("KEYDOWN " + Hex(static_cast<unsigned>(w))); break;
      case WM_SYSKEYDOWN: log.push_back("SYSKEYDOWN " + Hex(static_cast<unsigned>(w))); break;
      case WM_KEYUP: log.push_back("KEYUP " + Hex(static_cast<unsigned>(w))); break;
      case WM_CHAR: log.push_back("CHAR " + Hex(static_cast<unsigned>(w))); break;
      case WM_SYSCHAR: log.push_back("SYSCHAR " + Hex(static_cast<unsigned>(w))); break;
      case WM_MOUSEWHEEL:
        // The high word of wParam holds the wheel delta as a 16-bit signed value, so it is cast to
        // int16_t before printing: a downward turn stored as 0xFF10 prints as -240. The low word
        // holds the MK_ flags of keys and buttons.
        log.push_back("WHEEL " + std::to_string(static_cast<std::int16_t>(HIWORD(w))) + " keys " +
                      std::to_string(LOWORD(w)));
        break;
      // For WM_SETFOCUS, wParam is the window that lost the focus; for WM_KILLFOCUS it is the
      // window that gains it. FocusMessagesCarryTheOtherWindow reads otherWindow for both.
      case WM_SETFOCUS: log.push_back("SETFOCUS"); otherWindow = static_cast<HWND>(w); break;
      case WM_KILLFOCUS: log.push_back("KILLFOCUS"); otherWindow = static_cast<HWND>(w); break;
      case WM_TIMER: log.push_back("TIMER " + std::to_string(w)); break;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN: {
        const char* name = msg == WM_LBUTTONDOWN ? "LDOWN" : msg == WM_LBUTTONUP ? "LUP" : msg == WM_LBUTTONDBLCLK ? "LDBL" : "RDOWN";
        // GET_X_LPARAM and GET_Y_LPARAM sign-extend the packed coordinates, which
        // MouseMessagesUseClientCoordinates checks are relative to the client area.
        log.push_back(std::string(name) + " " + std::to_string(GET_X_LPARAM(l)) + "," + std::to_string(GET_Y_LPARAM(l)));
        break;
      }
      case WM_VSCROLL:
      case WM_HSCROLL:
        // The low word is the scroll action code and the high word the thumb position, which is
        // only non-zero for the thumb actions, as in "VSCROLL 5 40".
        log.push_back(std::string(msg == WM_VSCROLL ? "VSCROLL " : "HSCROLL ") + std::to_string(LOWORD(w)) + " " +
                      std::to_string(HIWORD(w)));
        break;
      // lParam packs the new client width in its low word and the height in its high word, so a
      // 120 by 60 client logs "SIZE 120x60".
      case WM_SIZE: log.push_back("SIZE " + std::to_string(LOWORD(static_cast<WPARAM>(l))) + "x" + std::to_string(HIWORD(static_cast<WPARAM>(l)))); break;
      // Returned directly, without onMessage or the base handler, so the control's answer is
      // exactly dlgCode.
      case WM_GETDLGCODE: return dlgCode;
      case WM_SETCURSOR:
        if (onSetCursor) return onSetCursor();
        break;
      // On this layer, the WM_PAINT that reaches WndProc carries a TPaintStruct pointer in wParam.
      case WM_PAINT: lastPaint = reinterpret_cast<TPaintStruct*>(w)->rcPaint; break;
      default:
        // Any message from WM_USER upward is logged as its offset and wParam, giving "USER+1 2"
        // for WM_USER + 1 with wParam 2.
        if (msg >= WM_USER) log.push_back("USER+" + std::to_string(msg - WM_USER) + " " + std::to_string(w));
        break;
    }
    if (onMessage) onMessage(msg, w, l);
    return TCustomControl::WndProc(msg, w, l);
  }
  HWND otherWindow = 0;

 protected:
  // The white fill is what the caret tests rely on: an inverted caret turns its pixels black,
  // while pixels beside it stay white. PaintingGoesThroughTheCanvas checks the fill, the dotted
  // line at row 20 and the text call by call.
  void Paint() override {
    Canvas()->Brush.Color = clWindow;
    Canvas()->FillRect(ClientRect());
    Canvas()->Pen.Color = clNavy;
    Canvas()->Pen.Style = TPenStyle::psDot;
    Canvas()->MoveTo(0, 20);
    Canvas()->LineTo(ClientWidth(), 20);
    Canvas()->Font.Name = "Courier New";
    Canvas()->TextOut(2, 2, "Cr\xE8me");
  }
};

class MessageLayerTest : public ::testing::Test {
 protected:
  // Builds a tab order of before, probe and after, so Tab and Down from the probe land on after,
  // and Shift+Tab and Left land on before. The log is cleared after the focus is set, so the
  // setup's own focus messages never appear in a test's expectations.
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr);
    form->SetClientSize(300, 200);
    before = new TEdit(form.get());
    before->SetParent(form.get());
    before->SetBounds(8, 8, 100, 21);
    probe = new TProbe(form.get());
    probe->SetParent(form.get());
    probe->SetBounds(8, 40, 200, 100);
    after = new TEdit(form.get());
    after->SetParent(form.get());
    after->SetBounds(8, 150, 100, 21);
    form->Show();
    probe->SetFocus();
    ProcessPending();
    probe->log.clear();
  }
  // ProcessPending after the form is destroyed handles whatever is still queued for the destroyed
  // windows before the next test starts.
  void TearDown() override {
    form.reset();
    ProcessPending();
  }
  std::unique_ptr<TForm> form;
  TEdit* before;
  // Owned by the form. Tests that delete it also rely on it being removed from its parent, which
  // is why ControlCount stays 2 afterwards.
  TProbe* probe;
  TEdit* after;
};

TEST_F(MessageLayerTest, KeysArriveAsVirtualKeysAndCp1252Characters) {
  PressKey(VK_F1 + 4);
  PressKey('A', ssCtrl);
  TypeText("a\xC4");
  PressKey('X', ssAlt);
  PressKey('7', ssAlt);
  EXPECT_EQ(probe->log, (std::vector<std::string>{
                            "KEYDOWN 74", "KEYUP 74",                // F5
                            "KEYDOWN 11", "KEYDOWN 41", "CHAR 1",    // Ctrl+A gives ^A
                            "KEYUP 41", "KEYUP 11",
                            "KEYDOWN 41", "CHAR 61", "KEYUP 41",     // a
                            "KEYDOWN C4", "CHAR C4", "KEYUP C4",     // Ä
                            "SYSKEYDOWN 12", "SYSKEYDOWN 58",        // Alt+X: a system character,
                            "SYSCHAR 78", "KEYUP 12",                // no WM_CHAR
                            "SYSKEYDOWN 12", "SYSKEYDOWN 37", "SYSCHAR 37", "KEYUP 12",
                        }));
}

// A key as a keyboard layout other than the tests' own gives it to the focused widget.
void SendTyped(int qtKey, Qt::KeyboardModifiers mods, const QString& text) {
  // Sends the press and the release straight to the focused widget, with text chosen freely, so
  // characters a real key press through PressKey could not give still take the same path into the
  // message layer.
  QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
  QApplication::sendEvent(QApplication::focusWidget(), &press);
  QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
  QApplication::sendEvent(QApplication::focusWidget(), &release);
}

// Characters outside the code page become '?' (0x3F). Qt::Key_unknown yields a WM_CHAR without any
// KEYDOWN or KEYUP, as the third group of the expected log shows.
TEST_F(MessageLayerTest, CharactersOutsideTheCodePageArriveAsQuestionMarks) {
  const QString lWithStroke = QString::fromUtf8("\xC5\x82");
  const QString smiley = QString::fromUtf8("\xF0\x9F\x98\x80");
  SendTyped(Qt::Key_L, Qt::NoModifier, lWithStroke);
  SendTyped(Qt::Key_unknown, Qt::NoModifier, smiley);
  SendTyped(Qt::Key_E, Qt::NoModifier, QString::fromUtf8("\xE2\x82\xAC"));  // the euro sign is 0x80
  EXPECT_EQ(probe->log, (std::vector<std::string>{"KEYDOWN 4C", "CHAR 3F", "KEYUP 4C", "CHAR 3F", "KEYDOWN 45",
                                                  "CHAR 80", "KEYUP 45"}));
  // A standard control shows what the program reads from it.
  before->SetFocus();
  SendTyped(Qt::Key_E, Qt::NoModifier, QString::fromUtf8("\xE2\x82\xAC"));
  SendTyped(Qt::Key_L, Qt::NoModifier, lWithStroke);
  SendTyped(Qt::Key_unknown, Qt::NoModifier, smiley);
  // Text() holds code page bytes, while the Qt widget keeps Unicode. Both replace the two unmapped
  // characters with '?', and the euro sign round-trips as 0x80.
  EXPECT_EQ(before->Text(), "\x80??");
  auto* line = qobject_cast<QLineEdit*>(before->Widget());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(), QString::fromUtf8("\xE2\x82\xAC??"));
}

// Caps Lock is learnt from the letters typed; an Alt letter follows it too.
TEST_F(MessageLayerTest, CapsLockToggleFollowsTheLettersTyped) {
  // Caps Lock is inferred from the case each key's text has against the Shift state: unshifted "A"
  // turns it on, shifted "a" keeps it on, unshifted "a" turns it off, and shifted "A" keeps it
  // off.
  auto type = [](Qt::KeyboardModifiers mods, const char* text) { SendTyped(Qt::Key_A, mods, QString::fromLatin1(text)); };
  type(Qt::NoModifier, "A");
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
  probe->log.clear();
  PressKey('X', ssAlt);
  // The third entry, after the two SYSKEYDOWN entries, is the system character. It is 0x58 here,
  // whereas the same Alt+X without Caps Lock gives 0x78 in
  // KeysArriveAsVirtualKeysAndCp1252Characters.
  EXPECT_EQ(probe->log[2], "SYSCHAR 58");  // upper case with Caps Lock on
  type(Qt::ShiftModifier, "a");
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
  type(Qt::NoModifier, "a");
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
  type(Qt::ShiftModifier, "A");
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
}

TEST_F(MessageLayerTest, KeyStateDuringAKey) {
  std::int16_t shiftDuring = 0;
  // GetKeyState is read inside the WM_KEYDOWN handling, where a held Shift must show as a negative
  // value (high bit set). The second press overwrites shiftDuring with a non-negative value.
  probe->onMessage = [&](UINT msg, WPARAM, LPARAM) {
    if (msg == WM_KEYDOWN) shiftDuring = GetKeyState(VK_SHIFT);
  };
  PressKey(VK_HOME, ssShift);
  EXPECT_LT(shiftDuring, 0);
  PressKey(VK_HOME);
  EXPECT_GE(shiftDuring, 0);
}

TEST_F(MessageLayerTest, DialogCodeDecidesWhetherTabAndArrowsReachTheControl) {
  struct Case {
    LRESULT code;
    int key;
    TShiftState shift;
    bool reaches;
    TWinControl* focusAfter;
  };
  const Case cases[] = {
      {0, VK_TAB, 0, false, after},
      {0, VK_TAB, ssShift, false, before},
      {DLGC_WANTTAB, VK_TAB, 0, true, probe},
      {DLGC_WANTALLKEYS, VK_TAB, 0, true, probe},
      {0, VK_DOWN, 0, false, after},
      {0, VK_LEFT, 0, false, before},
      {DLGC_WANTARROWS, VK_DOWN, 0, true, probe},
      {DLGC_WANTARROWS, VK_TAB, 0, false, after},
  };
  // Each case first puts the focus back on the probe and clears its log, because the previous case
  // may have moved the focus away. A key counts as reaching the control only if the first log
  // entry is its own KEYDOWN.
  for (const auto& c : cases) {
    probe->SetFocus();
    ProcessPending();
    probe->log.clear();
    probe->dlgCode = c.code;
    PressKey(c.key, c.shift);
    bool reached = !probe->log.empty() && probe->log[0] == "KEYDOWN " + Hex(static_cast<unsigned>(c.key));
    EXPECT_EQ(reached, c.reaches) << "code " << c.code << " key " << c.key;
    EXPECT_TRUE(c.focusAfter->Focused()) << "code " << c.code << " key " << c.key;
  }
}

TEST_F(MessageLayerTest, FocusMessagesCarryTheOtherWindow) {
  // Moving the focus away logs only KILLFOCUS, and the window named in it is the one taking the
  // focus.
  after->SetFocus();
  ProcessPending();
  EXPECT_EQ(probe->log, (std::vector<std::string>{"KILLFOCUS"}));
  EXPECT_EQ(probe->otherWindow, after->Handle());
  // No ProcessPending runs between the two SetFocus calls, yet SETFOCUS names before as the window
  // that lost the focus.
  before->SetFocus();
  probe->SetFocus();
  ProcessPending();
  EXPECT_EQ(probe->log.back(), "SETFOCUS");
  EXPECT_EQ(probe->otherWindow, before->Handle());
  EXPECT_EQ(GetFocus(), probe->Handle());
}

TEST_F(MessageLayerTest, PostedMessagesArriveInOrderAfterTheCurrentHandler) {
  HWND wnd = probe->Handle();
  probe->onMessage = [&](UINT msg, WPARAM w, LPARAM) {
    if (msg == WM_USER && w == 0) {
      PostMessage(wnd, WM_USER, 1, 0);
      PostMessage(wnd, WM_USER + 1, 2, 0);
      probe->log.push_back("handler end");
    }
  };
  // SendMessage runs the handler synchronously. The two posts made inside it are queued, so the
  // log holds only "USER+0 0" and "handler end" until ProcessPending delivers them in posting
  // order.
  SendMessage(wnd, WM_USER, 0, 0);
  EXPECT_EQ(probe->log, (std::vector<std::string>{"USER+0 0", "handler end"}));
  ProcessPending();
  EXPECT_EQ(probe->log, (std::vector<std::string>{"USER+0 0", "handler end", "USER+0 1", "USER+1 2"}));
}

TEST_F(MessageLayerTest, MessagesForADestroyedWindowAreDropped) {
  int received = 0;
  // The handler counts calls, so any delivery of the message posted before DeallocateHWnd would
  // show up in received.
  HWND hidden = AllocateHWnd([&](UINT, WPARAM, LPARAM) -> LRESULT { return ++received; });
  EXPECT_TRUE(PostMessage(hidden, WM_USER, 0, 0));
  HWND probeWnd = probe->Handle();
  EXPECT_EQ(FindControl(probeWnd), probe);
  EXPECT_TRUE(PostMessage(probeWnd, WM_USER, 7, 0));
  DeallocateHWnd(hidden);
  delete probe;
  // A new window in the freed slot must not get the old window's messages.
  int newReceived = 0;
  // Allocated after both windows are gone. It must get a different handle, so the stale posted
  // messages cannot be routed to it, and after ProcessPending nothing is left in the queue.
  HWND reused = AllocateHWnd([&](UINT, WPARAM, LPARAM) -> LRESULT { return ++newReceived; });
  EXPECT_NE(reused, hidden);
  ProcessPending();
  EXPECT_EQ(received, 0);
  EXPECT_EQ(newReceived, 0);
  EXPECT_EQ(PendingMessageCount(), 0);
  EXPECT_FALSE(PostMessage(hidden, WM_USER, 0, 0));
  // Once the windows are destroyed, a post to the dead handle fails and a send returns 0 without
  // reaching any handler.
  EXPECT_EQ(SendMessage(probeWnd, WM_USER, 0, 0), 0);
  EXPECT_EQ(FindControl(probeWnd), nullptr);
  DeallocateHWnd(reused);
}

TEST_F(MessageLayerTest, APreviewHandlerMayFreeTheFocusedControl) {
  std::vector<std::string> seen;
  form->KeyPreview = true;
  // The form's preview runs before the focused control's OnKeyPress. Deleting the probe here must
  // stop the chain, so "probe" never appears in seen and only before and after remain on the form.
  form->OnKeyPress = [&](TObject*, char& key) {
    seen.push_back(std::string(1, key));
    if (key == 'a') delete probe;
  };
  probe->OnKeyPress = [&](TObject*, char&) { seen.push_back("probe"); };
  TypeText("a");
  ProcessPending();
  EXPECT_EQ(seen, std::vector<std::string>{"a"});
  EXPECT_EQ(form->ControlCount(), 2);
}

TEST_F(MessageLayerTest, TimersFireUntilKilled) {
  HWND wnd = probe->Handle();
  // SetTimer returns the timer id (7). At least two WM_TIMER entries show that the timer repeats.
  // After KillTimer, 60 ms, three periods of 20, pass with no new entry, and a second KillTimer of
  // the same id reports failure.
  EXPECT_EQ(SetTimer(wnd, 7, 20), 7u);
  EXPECT_TRUE(RunLoopUntil([&] { return probe->log.size() >= 2; }));
  size_t fired = probe->log.size();
  EXPECT_EQ(probe->log.front(), "TIMER 7");
  EXPECT_TRUE(KillTimer(wnd, 7));
  RunLoopFor(60);
  EXPECT_EQ(probe->log.size(), fired);
  EXPECT_FALSE(KillTimer(wnd, 7));
  // A handle value that no window here was given cannot get a timer, and SetTimer returns 0 for
  // it.
  EXPECT_EQ(SetTimer(0x12345678, 1, 10), 0u);
  // A handler that kills its own timer and arms another, as a timer pool does.
  probe->log.clear();
  // Timer 1 fires once, kills itself and arms timer 2, which also fires once and kills itself. The
  // log therefore ends with exactly two entries, even after 60 more milliseconds.
  probe->onMessage = [&](UINT msg, WPARAM w, LPARAM) {
    if (msg != WM_TIMER) return;
    KillTimer(wnd, static_cast<UINT>(w));
    if (w == 1) SetTimer(wnd, 2, 15);
  };
  SetTimer(wnd, 1, 15);
  EXPECT_TRUE(RunLoopUntil([&] { return probe->log.size() >= 2; }));
  RunLoopFor(60);
  EXPECT_EQ(probe->log, (std::vector<std::string>{"TIMER 1", "TIMER 2"}));
}

TEST_F(MessageLayerTest, CaretShowsWhereItIsPut) {
  HWND wnd = probe->Handle();
  // A caret 2 wide and 14 high, put at 100,30, covers the rectangle 100,30 to 102,44. Pixel 101,35
  // lies inside it and 104,35 lies beside it.
  ASSERT_TRUE(CreateCaret(wnd, 2, 14));
  EXPECT_FALSE(GetCaretState().visible);  // a new caret is hidden
  SetCaretPos(100, 30);
  ShowCaret(wnd);
  TCaretState s = GetCaretState();
  EXPECT_EQ(s.owner, wnd);
  EXPECT_TRUE(s.visible);
  EXPECT_EQ(s.rect, Rect(100, 30, 102, 44));
  QImage shot = probe->Widget()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(101, 35), QColor(0, 0, 0));      // inverted white
  EXPECT_EQ(shot.pixelColor(104, 35), QColor(255, 255, 255));  // beside it
  // Hides nest as a count: two hides need two shows before the caret is visible again.
  HideCaret(wnd);
  HideCaret(wnd);
  ShowCaret(wnd);
  EXPECT_FALSE(GetCaretState().visible);  // hides nest
  ShowCaret(wnd);
  EXPECT_TRUE(GetCaretState().visible);
  // Put far off the window, as a field parks it: nothing wraps round into view.
  const int far = std::numeric_limits<int>::max();
  // The rectangle is clamped rather than computed as far+2 and far+14, which would overflow int
  // and could wrap into view, so all four edges stay at far.
  SetCaretPos(far, far);
  EXPECT_EQ(GetCaretState().rect, Rect(far, far, far, far));
  EXPECT_EQ(probe->Widget()->grab().toImage().pixelColor(101, 35), QColor(255, 255, 255));
  DestroyCaret();
  EXPECT_EQ(GetCaretState().owner, 0u);
  shot = probe->Widget()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(101, 35), QColor(255, 255, 255));
}

TEST_F(MessageLayerTest, CaretBlinksAtTheBlinkTime) {
  // The blink time is process-wide state with a default of 530 ms, and 0 is refused. It is set
  // back to 530 at the end so that later tests see the default again.
  EXPECT_EQ(GetCaretBlinkTime(), 530u);
  EXPECT_FALSE(SetCaretBlinkTime(0));
  HWND wnd = probe->Handle();
  ASSERT_TRUE(CreateCaret(wnd, 4, 14));
  SetCaretPos(100, 30);
  ShowCaret(wnd);
  auto caretDrawn = [&] { return probe->Widget()->grab().toImage().pixelColor(101, 35) == QColor(0, 0, 0); };
  ASSERT_TRUE(caretDrawn());
  ASSERT_TRUE(SetCaretBlinkTime(30));
  EXPECT_EQ(GetCaretBlinkTime(), 30u);
  // With a 30 ms blink, the caret pixel has to turn white and then black again, each within one
  // second.
  EXPECT_TRUE(RunLoopUntil([&] { return !caretDrawn(); }, 1000));
  EXPECT_TRUE(RunLoopUntil(caretDrawn, 1000));
  SetCaretBlinkTime(530);
  DestroyCaret();
}

TEST_F(MessageLayerTest, WheelTurnsArriveAsMouseWheelMessages) {
  QPointF at(20, 20);
  QPointF global = probe->Widget()->mapToGlobal(at);
  // The angle delta is passed through unchanged, -240 being two notches of 120. The key flags come
  // from the Control modifier on the first event and from the held left button on the second.
  QWheelEvent down(at, global, QPoint(), QPoint(0, -240), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(probe->Widget(), &down);
  QWheelEvent up(at, global, QPoint(), QPoint(0, 120), Qt::LeftButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(probe->Widget(), &up);
  EXPECT_EQ(probe->log, (std::vector<std::string>{"WHEEL -240 keys " + std::to_string(MK_CONTROL),
                                                  "WHEEL 120 keys " + std::to_string(MK_LBUTTON)}));
}

// A control whose window cannot be created (one that finds no controller) raises from its
// CreateWnd; Qt's paint, resize and mouse events must not carry that out of the loop.
class TNoWindow : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;

 protected:
  // Throws instead of creating the window, so the handle is never allocated and every later
  // attempt to get it fails in the same way.
  void CreateWnd() override { throw Exception("No Controller assigned"); }
};

TEST_F(MessageLayerTest, AControlWithoutAWindowLeavesTheLoopRunning) {
  ScriptedDialogs script;
  // Exactly one error message is expected across the reparent, resize, repaint and click;
  // ScriptedDialogs reports both a missing message and an extra one.
  script.ExpectMessage("No Controller assigned", DialogResult::OK);
  auto* bad = new TNoWindow(form.get());
  bad->SetBounds(220, 40, 60, 60);
  bad->SetParent(form.get());  // on a form already shown: painted and resized by Qt
  ProcessPending();
  bad->SetBounds(220, 40, 70, 70);
  bad->Widget()->repaint();
  Click(bad, 5, 5);
  ProcessPending();
  EXPECT_FALSE(bad->HandleAllocated());
  EXPECT_EQ(script.Pending(), 0u);
  EXPECT_TRUE(script.Failures().empty()) << script.Failures().front();  // shown once only
  probe->log.clear();
  // After the failing control has been painted, resized and clicked, the event loop still delivers
  // a click to the probe.
  Click(probe, 3, 3);
  EXPECT_EQ(probe->log.front(), "LDOWN 3,3");
}

TEST_F(MessageLayerTest, MouseMessagesUseClientCoordinates) {
  // With a single border, the 200 by 100 bounds leave a 196 by 96 client area, 2 pixels in from
  // each side. Mouse positions are still measured from the client origin.
  probe->SetBorderStyle(TBorderStyle::bsSingle);
  Click(probe, 10, 12);
  // A double click arrives as down, up, double-click, up, all at the same point.
  DoubleClick(probe, 30, 5);
  Click(probe, 4, 4, TMouseButton::mbRight);
  EXPECT_EQ(probe->log, (std::vector<std::string>{"LDOWN 10,12", "LUP 10,12", "LDOWN 30,5", "LUP 30,5", "LDBL 30,5",
                                                  "LUP 30,5", "RDOWN 4,4"}));
  EXPECT_EQ(GetClientRect(probe->Handle()), Rect(0, 0, 196, 96));  // inside the 2-pixel border
}

TEST_F(MessageLayerTest, ScrollBarActionsArriveAsScrollMessages) {
  HWND wnd = probe->Handle();
  ShowScrollBar(wnd, SB_BOTH, true);
  SetScrollRange(wnd, SB_HORZ, 0, 10, true);
  SetScrollRange(wnd, SB_VERT, 0, 63, true);
  SetScrollPos(wnd, SB_VERT, 10, true);
  probe->log.clear();
  // Each action is only reported to the control. The layer does not move the bar itself, so the
  // position stays at 10. One thumb-track action logs three messages: the track at 40, the
  // position at 40, and an end of scrolling with position 0.
  ScrollBarAction(probe, SB_VERT, SB_LINEDOWN);
  ScrollBarAction(probe, SB_VERT, SB_PAGEUP);
  ScrollBarAction(probe, SB_VERT, SB_BOTTOM);
  EXPECT_EQ(GetScrollPos(wnd, SB_VERT), 10);  // the control moves the bar, not the layer
  ScrollBarAction(probe, SB_VERT, SB_THUMBTRACK, 40);
  ScrollBarAction(probe, SB_HORZ, SB_LINEUP);
  EXPECT_EQ(probe->log, (std::vector<std::string>{"VSCROLL 1 0", "VSCROLL 2 0", "VSCROLL 7 0", "VSCROLL 5 40",
                                                  "VSCROLL 4 40", "VSCROLL 8 0", "HSCROLL 0 0"}));
  TRect client = GetClientRect(wnd);
  EXPECT_LT(client.Width(), 200);
  EXPECT_LT(client.Height(), 100);
  // An empty range hides the bar and gives its room back to the client area.
  SetScrollRange(wnd, SB_HORZ, 0, 0, true);
  EXPECT_FALSE(IsScrollBarShown(wnd, SB_HORZ));
  SetScrollRange(wnd, SB_VERT, 1, 1, true);
  EXPECT_FALSE(IsScrollBarShown(wnd, SB_VERT));
  EXPECT_EQ(GetClientRect(wnd), Rect(0, 0, 200, 100));
  SetScrollRange(wnd, SB_VERT, 1, 5, true);
  EXPECT_TRUE(IsScrollBarShown(wnd, SB_VERT));
}

TEST_F(MessageLayerTest, PaintingGoesThroughTheCanvas) {
  TRecordingCanvas canvas;
  // PaintTo renders into the recording canvas, so the Paint calls can be compared as text without
  // any pixels.
  probe->PaintTo(canvas, Rect(0, 0, 200, 100));
  EXPECT_EQ(canvas.Calls(), (std::vector<std::string>{
                                "FillRect 0,0,200,100 brush=#FFFFFF",
                                "Line 0,20 200,20 pen=#000080/dot/gaps=#FFFFFF",
                                "TextOut 2,2 \"Cr\xE8me\" font=Courier New/-11/#000000 brush=#FFFFFF",
                            }));
  // A real repaint asks only for what was invalidated.
  HWND wnd = probe->Handle();
  TRect r = Rect(10, 10, 30, 20);
  // UpdateWindow paints only the invalidated rectangle and then empties the update region.
  InvalidateRect(wnd, &r);
  EXPECT_EQ(GetUpdateRect(wnd), r);
  UpdateWindow(wnd);
  EXPECT_EQ(probe->lastPaint, r);
  EXPECT_TRUE(GetUpdateRect(wnd).IsEmpty());
  // Scrolling the content up by one row leaves only the new bottom row to paint.
  ScrollWindow(wnd, 0, -16, nullptr);
  EXPECT_EQ(GetUpdateRect(wnd), Rect(0, 84, 200, 100));
  UpdateWindow(wnd);
  EXPECT_EQ(probe->lastPaint, Rect(0, 84, 200, 100));
}

TEST_F(MessageLayerTest, ResizeSendsTheNewClientSize) {
  // The probe has no border, so the client size equals the new bounds of 120 by 60.
  probe->SetBounds(8, 40, 120, 60);
  ProcessPending();
  ASSERT_FALSE(probe->log.empty());
  EXPECT_EQ(probe->log.back(), "SIZE 120x60");
}

TEST_F(MessageLayerTest, CursorFollowsWmSetCursorAndCaptureIsTracked) {
  HWND wnd = probe->Handle();
  bool sizing = false;
  // Returning 0 leaves the control's own Cursor (crIBeam) in force. Returning 1 after
  // SetWindowCursor makes the chosen cursor stick, and it shows on the widget as
  // Qt::SizeHorCursor.
  probe->onSetCursor = [&]() -> LRESULT {
    if (!sizing) return 0;
    SetWindowCursor(wnd, crColSizing);
    return 1;  // the control chose the cursor
  };
  probe->SetCursor(crIBeam);
  MouseMove(probe, 5, 5);
  EXPECT_EQ(probe->Widget()->cursor().shape(), Qt::IBeamCursor);  // the control's own cursor
  sizing = true;
  MouseMove(probe, 6, 5);
  EXPECT_EQ(probe->Widget()->cursor().shape(), Qt::SizeHorCursor);
  EXPECT_EQ(GetWindowCursor(wnd), crColSizing);

  int changes = 0;
  HWND other = AllocateHWnd([&](UINT msg, WPARAM, LPARAM) -> LRESULT { return msg == WM_CAPTURECHANGED ? ++changes : 0; });
  // SetCapture returns the previous holder: 0 the first time, then other. The window that loses
  // the capture gets one WM_CAPTURECHANGED.
  EXPECT_EQ(SetCapture(other), 0u);
  EXPECT_EQ(GetCapture(), other);
  EXPECT_EQ(SetCapture(wnd), other);
  EXPECT_EQ(changes, 1);  // the window that lost the capture is told
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), 0u);
  SetCapture(other);
  // Deallocating the window that holds the capture also clears the capture.
  DeallocateHWnd(other);
  EXPECT_EQ(GetCapture(), 0u);  // a destroyed window holds no capture
}

TEST(Clipboard, HoldsCp1252Text) {
  // Non-ASCII code page bytes, 0x80 included, survive the round trip through the clipboard as
  // CF_TEXT unchanged.
  ASSERT_TRUE(SetClipboardText("Cr\xE8me br\xFBl\xE9" "e \x80"));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(GetClipboardText(), "Cr\xE8me br\xFBl\xE9" "e \x80");
}

}  // namespace
}  // namespace platform::test
