// The test form as a real X11 window: run by the platform_ui_xvfb test under xvfb-run with
// QT_QPA_PLATFORM=xcb. In the offscreen run it has nothing to show and skips.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/testing/ui_testing.h"
#include "platform/testing/x11_input.h"
#include "platform/ui/dialogs_qt.h"
#include "platform/ui/x11_events.h"
#include "platform/ui/x11_focus.h"
#include "platform/ui/x11_withdrawal.h"
#include "test_form.h"

namespace platform::test {
namespace {

using namespace platform::testing;

constexpr xcb_keysym_t kKeysymK = 0x6b;

WId WindowOf(TForm& form) { return form.Widget()->windowHandle()->winId(); }

xcb_keycode_t KeycodeOf(xcb_connection_t* c, xcb_keysym_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  const int count = setup->max_keycode - setup->min_keycode + 1;
  X11Reply<xcb_get_keyboard_mapping_reply_t> map(xcb_get_keyboard_mapping_reply(
      c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<uint8_t>(count)), nullptr));
  if (map == nullptr) return 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
  for (int i = 0; i < count; ++i)
    if (syms[i * map->keysyms_per_keycode] == keysym) return static_cast<xcb_keycode_t>(setup->min_keycode + i);
  return 0;
}

// A key pressed and released as the server delivers it to `window`.
void DeliverKey(xcb_connection_t* c, WId window, xcb_keycode_t code) {
  for (uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
    xcb_key_press_event_t key{};
    key.response_type = type;
    key.detail = code;
    key.root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    key.event = static_cast<xcb_window_t>(window);
    key.same_screen = 1;
    SendCoreEvent(c, key.event, type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE, key);
  }
  xcb_flush(c);
}

TEST(Xvfb, TestFormShowsAsAnX11WindowAndIsScreenshotted) {
  if (PlatformName() != "xcb") GTEST_SKIP() << "runs under xvfb-run with QT_QPA_PLATFORM=xcb (test platform_ui_xvfb)";
  auto form = std::make_unique<TTestForm>(nullptr);
  form->Show();
  // Mapped, exposed, painted and active: keys reach the form once its window has the focus.
  ASSERT_TRUE(WaitForActivation(form->Widget()));
  ASSERT_TRUE(form->Widget()->isVisible());
  form->NameEdit->SetFocus();
  TypeText("Xvfb");
  PressKey(VK_TAB);
  EXPECT_TRUE(form->CategoryCombo->Focused());
  EXPECT_EQ(form->NameEdit->Text(), "Xvfb");
  ASSERT_TRUE(WaitForX11Events());
  std::string path = ScreenshotToPng(form.get(), "test_form_xcb");
  ASSERT_FALSE(path.empty());
  QImage shot(QString::fromStdString(path));
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.width(), form->Width());
  EXPECT_EQ(shot.height(), form->Height());
  // What the X server shows: the grey face and the white inside of the edit.
  QPoint edit = form->NameEdit->Widget()->mapTo(form->Widget(), QPoint(150, 10));
  EXPECT_EQ(shot.pixelColor(edit), QColor(255, 255, 255));
  EXPECT_EQ(shot.pixelColor(4, form->Height() - 40), QColor(0xC0, 0xC0, 0xC0));
}

TEST(Xvfb, AFocusInHandledAfterItsWindowHidSendsNoKeysThere) {
  if (PlatformName() != "xcb") GTEST_SKIP() << "runs under xvfb-run with QT_QPA_PLATFORM=xcb (test platform_ui_xvfb)";
  xcb_connection_t* c = X11Connection();
  ASSERT_NE(c, nullptr);
  auto form = std::make_unique<TTestForm>(nullptr);
  form->Show();
  ASSERT_TRUE(WaitForPlacement(form->Widget()));
  ASSERT_TRUE(RunLoopUntil([&] { return ServerFocusWindow() == WindowOf(*form); }, kX11EventsMs));
  form->NameEdit->SetFocus();
  TTestDialog flash(nullptr);  // a progress window, shown for a moment
  flash.Show();
  ASSERT_TRUE(WaitForPlacement(flash.Widget()));
  flash.Hide();
  // The server's focus goes back to the form when the flashed window is unmapped.
  ASSERT_TRUE(RunLoopUntil([&] { return ServerFocusWindow() == WindowOf(*form); }, kX11EventsMs));
  ASSERT_TRUE(WaitForX11Events());
  // The server's FocusIn for the flashed window, handled only once it was unmapped; the
  // server's own focus stays on the form.
  SendServerFocusIn(WindowOf(flash));
  ASSERT_TRUE(WaitForX11Events());
  EXPECT_EQ(QGuiApplication::focusWindow(), form->Widget()->windowHandle());
  // A key the server gives the form's window reaches the form's control.
  const xcb_keycode_t k = KeycodeOf(c, kKeysymK);
  ASSERT_NE(k, 0);
  const std::string before = form->NameEdit->Text();
  DeliverKey(c, WindowOf(*form), k);
  ASSERT_TRUE(WaitForX11Events());
  EXPECT_EQ(form->NameEdit->Text().size(), before.size() + 1);
  EXPECT_NE(form->NameEdit->Text().find('k'), std::string::npos);
  EXPECT_EQ(flash.ValueEdit->Text(), "");
}

// A message box, once answered, leaves the window it was opened over active with the
// server's focus, and the next key typed reaches that window's control: the window system
// alone handed the focus back late or never (with no window manager, never).
TEST(Xvfb, AnAnsweredMessageBoxGivesTheActivationBackToItsOwner) {
  if (PlatformName() != "xcb") GTEST_SKIP() << "runs under xvfb-run with QT_QPA_PLATFORM=xcb (test platform_ui_xvfb)";
  auto form = std::make_unique<TTestForm>(nullptr);
  form->Show();
  ASSERT_TRUE(WaitForActivation(form->Widget()));
  form->NameEdit->SetFocus();
  QTimer answer;
  answer.setInterval(5);
  QObject::connect(&answer, &QTimer::timeout, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box != nullptr && box->isActiveWindow() && box->windowHandle()->isExposed()) box->done(QMessageBox::Ok);
  });
  answer.start();
  QtDialogs dialogs;
  for (MessageButtons buttons : {MessageButtons::OK, MessageButtons::YesNo}) {
    dialogs.MessageBox("Value is not within required range", "", MessageKind::Error, buttons);
    EXPECT_EQ(QApplication::activeWindow(), form->Widget());
    EXPECT_TRUE(RunLoopUntil([&] { return ServerFocusWindow() == WindowOf(*form); }, kX11EventsMs));
  }
  answer.stop();
  if (ProgramOnPath("xdotool").empty()) return;
  const std::string before = form->NameEdit->Text();
  XType("k");
  ASSERT_TRUE(WaitForX11Events());
  EXPECT_EQ(form->NameEdit->Text(), before + "k");
  EXPECT_TRUE(form->NameEdit->Focused());
}

// A window manager on a connection of its own that has not yet taken a hidden window down:
// the window still carries WM_STATE Normal, or still stands in a frame. `FinishAfter` ends the
// withdrawal as the window manager would, from another thread after `delay`. The program can
// see the withdrawal only once its request is sent, so a form mapped before `WithdrawalSent`
// was mapped too early.
class SlowWithdrawal {
 public:
  enum class Left { State, Frame };
  SlowWithdrawal(xcb_window_t window, Left left) : window_(window), left_(left) {
    c_ = xcb_connect(nullptr, nullptr);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    if (left_ == Left::State) {
      const uint32_t normal[] = {1, 0};
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, WmState(), WmState(), 32, 2, normal);
    } else {
      frame_ = xcb_generate_id(c_);
      xcb_create_window(c_, XCB_COPY_FROM_PARENT, frame_, root_, 0, 0, 800, 600, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                        XCB_COPY_FROM_PARENT, 0, nullptr);
      xcb_reparent_window(c_, window_, frame_, 0, 0);
    }
    Sync();
  }
  ~SlowWithdrawal() {
    if (finisher_.joinable()) finisher_.join();
    Withdraw();
    if (frame_ != 0) xcb_destroy_window(c_, frame_);
    Sync();
    xcb_disconnect(c_);
  }
  void FinishAfter(std::chrono::milliseconds delay) {
    finisher_ = std::thread([this, delay] {
      std::this_thread::sleep_for(delay);
      sent_ = true;
      Withdraw();
      Sync();
    });
  }
  bool WithdrawalSent() const { return sent_; }

 private:
  xcb_atom_t WmState() {
    X11Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, 8, "WM_STATE"), nullptr));
    return r != nullptr ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
  }
  void Withdraw() {
    if (left_ == Left::State) xcb_delete_property(c_, window_, WmState());
    else xcb_reparent_window(c_, window_, root_, 0, 0);
  }
  void Sync() { free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

  xcb_connection_t* c_ = nullptr;
  xcb_window_t window_, root_ = 0, frame_ = 0;
  Left left_;
  std::thread finisher_;
  std::atomic<bool> sent_{false};
};

// A form shown again maps its window only once the window manager is done taking it down
// (its WM_STATE gone, back on the root from the frame); a window manager that never gets
// there holds it up for a bounded time only.
TEST(Xvfb, AFormShownAgainWaitsForTheWindowManagerToHaveTakenItDown) {
  if (PlatformName() != "xcb") GTEST_SKIP() << "runs under xvfb-run with QT_QPA_PLATFORM=xcb (test platform_ui_xvfb)";
  auto form = std::make_unique<TTestForm>(nullptr);
  form->Show();
  ASSERT_TRUE(WaitForPlacement(form->Widget()));
  const auto window = static_cast<xcb_window_t>(WindowOf(*form));
  constexpr auto kWithdrawnAfter = std::chrono::milliseconds(400);
  for (SlowWithdrawal::Left left : {SlowWithdrawal::Left::State, SlowWithdrawal::Left::Frame}) {
    SCOPED_TRACE(left == SlowWithdrawal::Left::State ? "WM_STATE left" : "frame left");
    form->Hide();
    ASSERT_TRUE(WaitForX11Events());
    SlowWithdrawal wm(window, left);
    wm.FinishAfter(kWithdrawnAfter);
    form->Show();
    EXPECT_TRUE(wm.WithdrawalSent()) << "the window was mapped before the window manager had taken it down";
    EXPECT_TRUE(WaitForPlacement(form->Widget())) << "the form is not on the screen";
  }
  // Never withdrawn: shown all the same, once the window manager's time is up.
  form->Hide();
  ASSERT_TRUE(WaitForX11Events());
  {
    SlowWithdrawal wm(window, SlowWithdrawal::Left::State);
    const auto start = std::chrono::steady_clock::now();
    form->Show();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kWithdrawalPatienceMs));
    EXPECT_TRUE(WaitForPlacement(form->Widget())) << "the form is not on the screen";
  }
}

}  // namespace
}  // namespace platform::test
