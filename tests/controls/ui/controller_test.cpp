// The timer pool on a virtual clock, the controller's deferred notifications and the
// base control's search for its controller.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/ovc_exceptions.h"
#include "controls/ui/controller.h"
#include "controls/ui/meter.h"
#include "platform/base/clock.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/forms.h"

namespace controls {
namespace {

using namespace platform;

// Each test installs a fake clock through ScopedClock, so time moves only when the test advances
// it. The third FakeClock argument is the starting tick count, as the wrap test's value near 2^32
// shows.
class TimerPoolTest : public ::testing::Test {
 protected:
  FakeClock clock{0, 0, 1000};
  ScopedClock use{clock};
  TOvcTimerPool pool{nullptr};
  std::vector<std::string> log;

  // The returned handler records "name hHANDLE iINTERVAL eELAPSED", so each test can compare whole
  // dispatch sequences.
  TTriggerEvent Logger(const std::string& name) {
    return [this, name](TObject*, int32_t handle, uint32_t interval, uint32_t elapsed) {
      log.push_back(name + " h" + std::to_string(handle) + " i" + std::to_string(interval) + " e" +
                    std::to_string(elapsed));
    };
  }
  // Advances the clock, then delivers the WM_TIMER that the window timer would send to the pool's
  // window.
  void Tick(uint32_t ms) {
    clock.Advance(ms);
    SendMessage(pool.Handle(), WM_TIMER, 1, 0);
  }
};

// The period is the greatest common divisor of the intervals, but never below 55 ms. For example,
// {100, 150} has divisor 50 and so gives 55, a single 30 gives 55, and {250, 1000, 500} gives 250.
TEST_F(TimerPoolTest, PeriodFollowsTheIntervals) {
  struct Case {
    std::vector<uint16_t> intervals;
    uint16_t period;
  } cases[] = {{{100, 150}, 55}, {{200, 300}, 100}, {{1000}, 1000}, {{30}, 55}, {{250, 1000, 500}, 250}};
  for (const Case& c : cases) {
    TOvcTimerPool p(nullptr);
    for (uint16_t i : c.intervals) p.Add(nullptr, i);
    EXPECT_EQ(p.Period(), c.period) << c.intervals.size() << " triggers from " << c.intervals[0];
    EXPECT_TRUE(p.TimerRunning());
  }
}

// A new handle is one above the largest handle in use, not the lowest free one. After handle 0 is
// removed, the next Add returns 2. Removing the last trigger sets the period to 0 and stops the
// timer.
TEST_F(TimerPoolTest, HandlesAreOneAboveTheLargestAndRemovingTheLastStopsTheTimer) {
  int32_t a = pool.Add(nullptr, 200);
  int32_t b = pool.Add(nullptr, 300);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  pool.Remove(a);
  EXPECT_EQ(pool.Add(nullptr, 100), 2);
  pool.Remove(1);
  pool.Remove(2);
  EXPECT_EQ(pool.ActiveCount(), 0);
  EXPECT_EQ(pool.Period(), 0);
  EXPECT_FALSE(pool.TimerRunning());
}

// The trigger's own handler runs before OnAllTriggers. Elapsed counts from when the trigger was
// added: the second firing reports 1973, and the further 500 ms tick is too soon for a third.
TEST_F(TimerPoolTest, RecurringTriggerFiresFrom973MillisecondsOn) {
  pool.Add(Logger("a"), 1000);
  pool.OnAllTriggers = Logger("all");
  Tick(972);
  EXPECT_TRUE(log.empty());
  Tick(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a h0 i1000 e973", "all h0 i1000 e973"}));
  log.clear();
  Tick(1000);
  Tick(500);
  EXPECT_EQ(log, (std::vector<std::string>{"a h0 i1000 e1973", "all h0 i1000 e1973"}));
}

// The one-time trigger reports its own handle 1 and interval 300, then leaves the pool. At 600 ms
// the recurring trigger fires once, having last fired at 200.
TEST_F(TimerPoolTest, OneTimeTriggerFiresOnceWithItsOwnFields) {
  pool.Add(Logger("r"), 200);
  pool.AddOneTime(Logger("once"), 300);
  Tick(200);
  Tick(100);
  EXPECT_EQ(log, (std::vector<std::string>{"r h0 i200 e200", "once h1 i300 e300"}));
  EXPECT_EQ(pool.Count(), 1);
  log.clear();
  Tick(300);
  EXPECT_EQ(log, (std::vector<std::string>{"r h0 i200 e600"}));
}

TEST_F(TimerPoolTest, OneTimeTriggerReportsItsOwnFieldsAfterItsRemoval) {
  // Sorted by interval the one-time trigger comes first; once it is removed the recurring
  // one takes its place in the list, and the pool-wide event must still get the fired one.
  pool.Add(Logger("r"), 300);
  pool.AddOneTime(Logger("once"), 100);
  pool.OnAllTriggers = Logger("all");
  // OnAllTriggers must receive handle 1 and interval 100 from the fired one-time trigger, not the
  // 0 and 300 of the recurring trigger now first in the list.
  Tick(100);
  EXPECT_EQ(log, (std::vector<std::string>{"once h1 i100 e100", "all h1 i100 e100"}));
  EXPECT_EQ(pool.Count(), 1);
}

TEST_F(TimerPoolTest, HandlersMayAddAndRemoveTriggers) {
  int32_t victim = -1;
  // On its first run only, this handler removes the second trigger and adds a one-time one while
  // the pool is dispatching.
  pool.Add(
      [&](TObject*, int32_t, uint32_t, uint32_t) {
        log.push_back("killer");
        if (victim < 0) return;
        pool.Remove(victim);
        victim = -1;  // handles are reused: the next trigger may get the same one
        pool.AddOneTime(Logger("late"), 100);
      },
      100);
  victim = pool.Add(Logger("victim"), 100);
  Tick(100);
  EXPECT_EQ(log, (std::vector<std::string>{"killer"}));  // the removed one no longer fires
  log.clear();
  Tick(100);
  // The trigger added during the previous tick fires now, next to the recurring one.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "killer");
  EXPECT_EQ(log[1].substr(0, 4), "late");
}

TEST_F(TimerPoolTest, ATriggerAddedDuringDispatchWaitsForItsInterval) {
  // The handler takes time and replaces the trigger after it; the new one gets the freed
  // handle but must not fire in the same pass.
  int32_t victim = -1;
  pool.Add(
      [&](TObject*, int32_t, uint32_t, uint32_t) {
        log.push_back("slow");
        if (victim < 0) return;
        // The handler moves the clock 5 ms past the pass's tick before adding the new trigger.
        clock.Advance(5);
        pool.Remove(victim);
        victim = -1;
        pool.Add(Logger("new"), 500);
      },
      100);
  victim = pool.Add(Logger("old"), 100);
  Tick(100);
  EXPECT_EQ(log, (std::vector<std::string>{"slow"}));
  log.clear();
  Tick(465);  // 465 ms after the new trigger was added: not yet due
  EXPECT_EQ(log, (std::vector<std::string>{"slow"}));
  log.clear();
  Tick(20);
  // The reported 485 is 465 + 20, counted from the tick at which the pass began, not from the 5 ms
  // later moment of the Add.
  EXPECT_EQ(log, (std::vector<std::string>{"new h1 i500 e485"}));
}

// With the pool's window gone, Add cannot start a window timer. It throws ENoTimersAvailable with
// this text and leaves the timer stopped.
TEST_F(TimerPoolTest, NoWindowTimerRaisesTheError) {
  TOvcTimerPool p(nullptr);
  DeallocateHWnd(p.Handle());  // no window, so no window timer
  try {
    p.Add(nullptr, 100);
    FAIL() << "no error";
  } catch (const ENoTimersAvailable& e) {
    EXPECT_STREQ(e.what(), "No Window's timers are available");
  }
  EXPECT_FALSE(p.TimerRunning());
}

// The clock starts 256 ms before the 32-bit tick count wraps. Elapsed time is still right across
// the wrap: 300 ms is under the interval, and 500 ms gives exactly 500. DoTimer is called
// directly, without a window message.
TEST_F(TimerPoolTest, TickCountWrapIsHarmless) {
  FakeClock nearWrap(0, 0, 0xFFFFFF00u);
  ScopedClock useIt(nearWrap);
  TOvcTimerPool p(nullptr);
  std::vector<uint32_t> elapsed;
  p.Add([&](TObject*, int32_t, uint32_t, uint32_t e) { elapsed.push_back(e); }, 500);
  nearWrap.Advance(300);  // past the wrap: ticks are small again
  p.DoTimer();
  EXPECT_TRUE(elapsed.empty());
  nearWrap.Advance(200);
  p.DoTimer();
  EXPECT_EQ(elapsed, (std::vector<uint32_t>{500}));
}

// There is no fake clock here. RunLoopFor runs the real message loop for 400 ms, and the window
// timer at the 60 ms period fires the one-time trigger once.
TEST(TimerPoolLoop, TheWindowTimerDrivesThePoolThroughTheLoop) {
  TOvcTimerPool pool(nullptr);
  int fired = 0;
  pool.AddOneTime([&](TObject*, int32_t, uint32_t, uint32_t) { ++fired; }, 60);
  EXPECT_EQ(pool.Period(), 60);
  platform::testing::RunLoopFor(400);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(pool.TimerRunning());  // the one-time trigger took the timer with it
}

// Epoch starts at 1900, and SetEpoch ignores values outside 1600..3999, both ends included. A new
// controller also has the three built-in entry command tables and starts in insert mode.
TEST(Controller, EpochAcceptsOnly1600To3999) {
  TOvcController c(nullptr);
  EXPECT_EQ(c.Epoch(), 1900);
  for (int bad : {1599, 4000}) {
    c.SetEpoch(bad);
    EXPECT_EQ(c.Epoch(), 1900);
  }
  c.SetEpoch(1600);
  EXPECT_EQ(c.Epoch(), 1600);
  c.SetEpoch(3999);
  EXPECT_EQ(c.Epoch(), 3999);
  EXPECT_EQ(c.EntryCommands().TableCount(), 3);
  EXPECT_TRUE(c.InsertMode);
}

// A trigger added to the controller's pool without its own handler reaches OnTimerTrigger with the
// controller as sender.
TEST(Controller, TimerTriggersReachTheController) {
  FakeClock clock(0, 0, 0);
  ScopedClock use(clock);
  TOvcController c(nullptr);
  int fired = 0;
  c.OnTimerTrigger = [&](TObject* sender, int32_t, uint32_t interval, uint32_t) {
    EXPECT_EQ(sender, &c);
    EXPECT_EQ(interval, 100u);
    ++fired;
  };
  c.TimerPool().Add(nullptr, 100);
  clock.Advance(100);
  c.TimerPool().DoTimer();
  EXPECT_EQ(fired, 1);
}

// Creating the meter's window on a form with no controller throws ENoControllerAssigned and leaves
// no window. A controller then placed on the form is found by Controller() at once, and deleting
// it makes Controller() null again.
TEST(Controller, FormWithoutControllerRaisesTheError) {
  TForm form(nullptr);
  auto* meter = new TOvcMeter(&form);
  meter->SetParent(&form);
  try {
    meter->HandleNeeded();
    FAIL() << "no error";
  } catch (const ENoControllerAssigned& e) {
    EXPECT_STREQ(e.what(), "No Controller assigned");
  }
  EXPECT_FALSE(meter->HandleAllocated());
  auto* controller = new TOvcController(&form);
  EXPECT_EQ(meter->Controller(), controller);  // a controller put on the form is taken at once
  meter->HandleNeeded();
  EXPECT_TRUE(meter->HandleAllocated());
  EXPECT_EQ(meter->Controller(), controller);
  delete controller;
  EXPECT_EQ(meter->Controller(), nullptr);
}

TEST(Controller, DeferredNoticesNameControlsByWindowAndDropDeadOnes) {
  TForm form(nullptr);
  auto* controller = new TOvcController(&form);
  auto* a = new TOvcMeter(&form);
  auto* b = new TOvcMeter(&form);
  a->SetParent(&form);
  b->SetParent(&form);
  a->HandleNeeded();
  b->HandleNeeded();
  std::vector<std::string> log;
  controller->OnDelayNotify = [&](TObject* sender, uint16_t code) {
    log.push_back((sender == a ? "a " : "? ") + std::to_string(code));
  };
  controller->OnPreEdit = [&](TObject* sender, TWinControl* losing) {
    log.push_back(std::string("pre ") + (sender == a ? "a" : "?") + (losing == nullptr ? " -" : " ?"));
  };
  // All three notices are queued here. They run only when the pending messages are processed,
  // after b has been deleted.
  controller->PostDelayNotify(a, 7);
  controller->PostDelayNotify(b, 8);
  controller->PostPreEdit(a, b);
  delete b;  // its notices must not reach anyone
  EXPECT_EQ(PendingMessageCount(), 3);
  platform::testing::ProcessPending();
  // b's own notice never arrives, and the pre-edit notice arrives with null as the control losing
  // focus.
  EXPECT_EQ(log, (std::vector<std::string>{"a 7", "pre a -"}));
}

// Without OnError, DoError shows an error-kind message box with the text, answered here by the
// scripted dialog. Once OnError is set, it receives the code and text instead.
TEST(Controller, ErrorsGoToOnErrorOrAMessageBox) {
  TOvcController c(nullptr);
  ScriptedDialogs script;
  script.ExpectMessage("Bad value", DialogResult::OK);
  c.DoError(&c, 256, "Bad value");
  EXPECT_EQ(script.Pending(), 0u);
  EXPECT_TRUE(script.Failures().empty());
  EXPECT_EQ(script.LastKind(), MessageKind::Error);
  std::string seen;
  c.OnError = [&](TObject*, uint16_t code, const std::string& msg) { seen = std::to_string(code) + " " + msg; };
  c.DoError(&c, 257, "Not a number");
  EXPECT_EQ(seen, "257 Not a number");
}

}  // namespace
}  // namespace controls

namespace controls {
namespace {

using namespace platform;

// BtnCancel refers to a meter defined later in the same layout. Each TableList entry is a name, an
// active flag and stored (packed keys, command) pairs applied to the built-in table of that name.
// Grid is listed first, so it becomes table 0.
TEST(ControllerLayout, ReadsKeyTablesEpochAndSpecialButtons) {
  RegisterMeterClasses();
  TForm form(nullptr);
  form.LoadLayoutText(
      "object EditForm: TForm\n"
      "  object OvcController1: TOvcController\n"
      "    BtnCancel = Meter1\n"
      "    Epoch = 1950\n"
      "    EntryCommands.TableList = (\n"
      "      'Grid' True (38 256 40 257)\n"
      "      'Default' True (1037 0 121 259)\n"
      "      'WordStar' False ())\n"
      "  end\n"
      "  object Meter1: TOvcMeter\n"
      "    Percent = 150\n"
      "  end\n"
      "end\n");
  auto* c = form.Find<TOvcController>("OvcController1");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Epoch(), 1950);
  EXPECT_EQ(c->BtnCancel(), form.Find<TOvcMeter>("Meter1"));
  // A Percent of 150 in the layout is read back as 100.
  EXPECT_EQ(form.Find<TOvcMeter>("Meter1")->Percent(), 100);
  TOvcCommandProcessor& p = c->EntryCommands();
  ASSERT_EQ(p.TableCount(), 3);
  EXPECT_EQ(p.Table(0)->TableName, "Grid");
  EXPECT_EQ(p.TranslateKey(VK_UP, 0), 256);  // Grid is asked first
  EXPECT_EQ(p.TranslateKey(VK_F1 + 9, 0), 259);
  // The pair 1037 with command 0 removed Ctrl+Enter from Default, so nothing matches it.
  EXPECT_EQ(p.TranslateKey(VK_RETURN, ssCtrl), NoCommand);
}

}  // namespace
}  // namespace controls

namespace controls {
namespace {

using namespace platform;

// Focus changes reach AfterEnter and AfterExit through posted messages, so they run only when the
// pending messages are processed.
TEST(OvcBase, FocusChangesBecomeAfterEnterAndAfterExitAndErrorsFocusTheField) {
  TForm form(nullptr);
  form.SetBounds(10, 10, 300, 120);
  auto* controller = new TOvcController(&form);
  auto* a = new TOvcMeter(&form);
  auto* b = new TOvcMeter(&form);
  a->SetParent(&form);
  b->SetParent(&form);
  b->SetTop(40);
  std::vector<std::string> log;
  a->AfterEnter = [&](TObject*) { log.push_back("a enter"); };
  a->AfterExit = [&](TObject*) { log.push_back("a exit"); };
  form.Show();
  a->SetFocus();
  EXPECT_TRUE(log.empty());  // posted, not yet run
  platform::testing::ProcessPending();
  b->SetFocus();
  platform::testing::ProcessPending();
  EXPECT_EQ(log, (std::vector<std::string>{"a enter", "a exit"}));
  controller->SetBtnCancel(b);
  EXPECT_TRUE(controller->IsSpecialControl(b->Handle()));
  EXPECT_FALSE(controller->IsSpecialControl(a->Handle()));
  // Once the handler is set, it decides what counts as special, so a becomes special.
  controller->OnIsSpecialControl = [&](TObject*, TWinControl* c, bool& special) { special = c == a; };
  EXPECT_TRUE(controller->IsSpecialControl(a->Handle()));
  controller->SetBtnHelp(new TOvcMeter(&form));  // a button that has no window yet
  EXPECT_FALSE(controller->IsSpecialControl(0));  // focus going nowhere is no special button
  // The error report is posted: focus stays on b until the message runs, and then it moves back to
  // a.
  controller->PostReportError(a);
  EXPECT_TRUE(b->Focused());
  platform::testing::ProcessPending();
  EXPECT_TRUE(a->Focused());
  form.Hide();
}

}  // namespace
}  // namespace controls

namespace controls {
namespace {

using namespace platform;

// A second key with the "any or Ctrl" shift byte puts the sequence above 2^31; layouts
// hold it signed or unsigned, and both mean the same entry.
TEST(ControllerLayout, KeySequencesAbove2To31AreUnsigned) {
  RegisterMeterClasses();
  // The sequence is Ctrl+Q then Y with second shift byte 128. The packed value has its top bit set
  // and is written once unsigned and once as a negative signed number.
  const uint32_t ctrlQThenY = 'Q' | 4u << 8 | uint32_t{'Y'} << 16 | 128u << 24;
  for (const std::string& keys : {std::to_string(ctrlQThenY), std::to_string(static_cast<int32_t>(ctrlQThenY))}) {
    TForm form(nullptr);
    form.LoadLayoutText("object F: TForm\n  object C: TOvcController\n    EntryCommands.TableList = (\n"
                        "      'Mine' True (" + keys + " 300))\n  end\nend\n");
    TOvcCommandProcessor& p = form.Find<TOvcController>("C")->EntryCommands();
    ASSERT_EQ(p.Table(0)->Count(), 1) << keys;
    EXPECT_EQ(p.Table(0)->GetCommand(0), (TOvcCmdRec{'Q', 4, 'Y', 128, 300}));
    EXPECT_EQ(p.TranslateKey('Q', ssCtrl), PartialPair);
    EXPECT_EQ(p.TranslateKey('Y', 0), 300);
  }
  // 2^32 does not fit in 32 bits, so the layout load fails with EFormLayoutError.
  TForm form(nullptr);
  EXPECT_THROW(form.LoadLayoutText("object F: TForm\n  object C: TOvcController\n    EntryCommands.TableList = (\n"
                                   "      'Mine' True (4294967296 300))\n  end\nend\n"),
               EFormLayoutError);
}

}  // namespace
}  // namespace controls
