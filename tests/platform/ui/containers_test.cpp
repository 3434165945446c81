// Pages, speed-button groups, timers and pop-up menus from a layout; the program's loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTabBar>
#include <QtTest/QTest>
#include <QWidget>

#include <memory>

#include "platform/testing/ui_testing.h"
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"

namespace platform {
namespace {

using namespace platform::testing;

// A form whose page control opens on Sheet2, two speed buttons grouped under index 1 with Speed1
// down, a 20 ms timer and a popup menu attached to Edit1; each On... value names a handler that
// the fixture registers in the form's event table.
const char* const kLayout = R"(object EditForm: TEditForm
  ClientWidth = 300
  ClientHeight = 200
  OnClose = FormClose
  object Pages: TPageControl
    Width = 300
    Height = 150
    ActivePage = Sheet2
    TabOrder = 0
    OnChange = PagesChange
    object Sheet1: TTabSheet
      Caption = 'Ingredients'
      object Edit1: TEdit
        PopupMenu = Popup1
        TabOrder = 0
      end
    end
    object Sheet2: TTabSheet
      Caption = 'Preparation'
      object Memo1: TMemo
        TabOrder = 0
      end
    end
  end
  object Speed1: TSpeedButton
    Top = 160
    GroupIndex = 1
    Down = True
  end
  object Speed2: TSpeedButton
    Left = 30
    Top = 160
    GroupIndex = 1
    Hint = 'Sort by Name'
    OnClick = SpeedClick
  end
  object Timer1: TTimer
    Interval = 20
    OnTimer = TimerTick
  end
  object Popup1: TPopupMenu
    OnPopup = PopupShown
    object Insert1: TMenuItem
      Caption = 'Insert Ingredient Line'
    end
  end
end
)";

class ContainersTest : public ::testing::Test {
 protected:
  // Handlers are registered under the layout's names before the layout is loaded; each one logs a
  // tag or counts a tick, and the close handler hands back closeAction so a test can choose what
  // Close does.
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr);
    form->Events().Add<TNotifyEvent>("PagesChange", [this](TObject*) { log.push_back("pages"); });
    form->Events().Add<TNotifyEvent>("SpeedClick", [this](TObject*) { log.push_back("speed"); });
    form->Events().Add<TNotifyEvent>("TimerTick", [this](TObject*) { ++ticks; });
    form->Events().Add<TNotifyEvent>("PopupShown", [this](TObject*) { log.push_back("popup"); });
    form->Events().Add<TCloseEvent>("FormClose", [this](TObject*, TCloseAction& a) {
      log.push_back("close");
      a = closeAction;
    });
    form->LoadLayoutText(kLayout);
    form->Show();
    ProcessPending();
  }
  std::unique_ptr<TForm> form;
  std::vector<std::string> log;
  int ticks = 0;
  TCloseAction closeAction = TCloseAction::caHide;
};

TEST_F(ContainersTest, PagesShowOnePageAtATime) {
  auto* pages = form->Find<TPageControl>("Pages");
  auto* edit = form->Find<TEdit>("Edit1");
  auto* memo = form->Find<TMemo>("Memo1");
  ASSERT_EQ(pages->PageCount(), 2);
  EXPECT_EQ(pages->ActivePage()->Name(), "Sheet2");
  EXPECT_TRUE(memo->Showing());
  EXPECT_FALSE(edit->Showing());
  // Pages has TabOrder 0, so it holds the focus once the form is shown.
  EXPECT_TRUE(pages->Focused());  // the first tab stop
  pages->SetActivePageIndex(0);
  // Changing the page from code does not fire OnChange; the tab click further down does.
  EXPECT_TRUE(log.empty());  // OnChange is for the user's choice
  EXPECT_TRUE(edit->Showing());
  EXPECT_FALSE(memo->Showing());
  edit->SetFocus();
  PressKey(VK_TAB);
  EXPECT_TRUE(pages->Focused());  // the hidden page's memo is skipped
  // The user's click on the second tab.
  auto* bar = static_cast<QTabBar*>(pages->TabBar());
  // A click at the centre of the second tab's rectangle stands for the user's choice of that page.
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
  EXPECT_EQ(log, std::vector<std::string>{"pages"});
  EXPECT_TRUE(memo->Showing());
}

TEST_F(ContainersTest, SpeedButtonsOfAGroupExcludeEachOther) {
  auto* s1 = form->Find<TSpeedButton>("Speed1");
  auto* s2 = form->Find<TSpeedButton>("Speed2");
  EXPECT_TRUE(s1->Down());
  Click(s2);
  EXPECT_TRUE(s2->Down());
  EXPECT_FALSE(s1->Down());
  EXPECT_EQ(log, std::vector<std::string>{"speed"});
  Click(s2);
  // Clicking the button that is already down leaves it down.
  EXPECT_TRUE(s2->Down());  // a group keeps one button down
}

TEST_F(ContainersTest, TimerTicksWhileEnabled) {
  // At a 20 ms interval, two ticks arrive well before RunLoopUntil gives up.
  EXPECT_TRUE(RunLoopUntil([&] { return ticks >= 2; }));
  form->Find<TTimer>("Timer1")->SetEnabled(false);
  int seen = ticks;
  // 60 ms is three intervals, so an enabled timer would have ticked again.
  RunLoopFor(60);
  EXPECT_EQ(ticks, seen);
}

TEST_F(ContainersTest, RightClickOpensThePopupMenu) {
  form->Find<TPageControl>("Pages")->SetActivePageIndex(0);
  auto* edit = form->Find<TEdit>("Edit1");
  auto* popup = form->Find<TPopupMenu>("Popup1");
  Click(edit, 5, 5, TMouseButton::mbRight);
  EXPECT_EQ(log.back(), "popup");
  // The popup records which control was right-clicked.
  EXPECT_EQ(popup->PopupComponent, edit);
  EXPECT_TRUE(popup->Menu()->isVisible());
  popup->Menu()->hide();
}

TEST_F(ContainersTest, ClosingTheMainFormEndsTheLoop) {
  // The close is queued to run only once Run has started its loop, so Run has something that ends
  // it.
  WhenIdle([this] { form->Close(); });
  Application().Run(form.get());  // returns
  EXPECT_EQ(log, std::vector<std::string>{"close"});
  EXPECT_FALSE(form->Widget()->isVisible());
}

TEST_F(ContainersTest, CloseActionNoneKeepsTheFormAndFreeReleasesIt) {
  // With caNone from the close handler, Close leaves the form shown.
  closeAction = TCloseAction::caNone;
  form->Close();
  EXPECT_TRUE(form->Showing());
  closeAction = TCloseAction::caFree;
  // The form is released from the unique_ptr because caFree makes the form delete itself; the
  // unique_ptr would otherwise delete it a second time.
  TForm* raw = form.release();
  bool destroyed = false;
  raw->OnDestroy = [&](TObject*) { destroyed = true; };
  raw->Close();
  EXPECT_FALSE(destroyed);  // freed once the current handler is done
  ProcessPending();
  EXPECT_TRUE(destroyed);
}

TEST(ParentFont, ChildrenFollowTheirParentsFontUnlessTheyHaveTheirOwn) {
  TForm form(nullptr);
  form.LoadLayoutText(R"(object F: TForm
  Font.Name = 'Arial'
  Font.Size = 10
  object Panel1: TPanel
    object Edit1: TEdit
    end
    object Edit2: TEdit
      Font.Name = 'Courier New'
    end
  end
end
)");
  auto* edit1 = form.Find<TEdit>("Edit1");
  auto* edit2 = form.Find<TEdit>("Edit2");
  EXPECT_EQ(edit1->Font().Name, "Arial");
  EXPECT_EQ(edit1->Font().Size(), 10);
  EXPECT_TRUE(edit1->ParentFont());
  // Edit2 sets only its font name, yet takes the size from the form's font.
  EXPECT_EQ(edit2->Font().Name, "Courier New");
  EXPECT_EQ(edit2->Font().Size(), 10);  // the rest of the font came from the form
  TFont bigger = form.Font();
  bigger.SetSize(14);
  form.SetFont(bigger);
  // Edit1 still follows its parent and changes to 14, while Edit2, which has a font of its own,
  // stays at 10.
  EXPECT_EQ(edit1->Font().Size(), 14);
  EXPECT_EQ(edit2->Font().Size(), 10);
  auto* late = new TEdit(&form);
  late->SetParent(form.Find<TPanel>("Panel1"));
  // A child added later takes the parent's current font, 14.
  EXPECT_EQ(late->Font().Size(), 14);
}

TEST_F(ContainersTest, ModalCloseHandlersMayRefuse) {
  form->Hide();
  int queries = 0;
  // The first query refuses and every later query allows the close.
  form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++queries > 1; };
  WhenIdle([this] {
    // Setting ModalResult asks for the close, and the first query refuses it; the queued Close
    // then asks again, is allowed, and ShowModal answers mrCancel rather than the refused mrOk.
    form->ModalResult = mrOk;  // refused by the first query
    WhenIdle([this] { form->Close(); });
  });
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_EQ(queries, 2);
  EXPECT_FALSE(form->Modal());
  EXPECT_FALSE(form->Showing());
}

TEST(ApplicationServices, TitleBusyCursorBeepAndPendingMessages) {
  Application().SetTitle("Brimvale");
  EXPECT_EQ(Application().Title(), "Brimvale");
  // The hourglass cursor becomes a Qt override cursor with the wait shape, and crDefault removes
  // the override.
  Screen().SetCursor(crHourGlass);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  Screen().SetCursor(crDefault);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  int beeps = BeepCount();
  MessageBeep(0);
  EXPECT_EQ(BeepCount(), beeps + 1);
  int handled = 0;
  // The handler counts the messages it receives; the posted WM_USER reaches it only once
  // ProcessMessages runs the pending messages.
  HWND wnd = AllocateHWnd([&](UINT, WPARAM, LPARAM) -> LRESULT { return ++handled; });
  PostMessage(wnd, WM_USER, 0, 0);
  Application().ProcessMessages();
  EXPECT_EQ(handled, 1);
  DeallocateHWnd(wnd);
}

}  // namespace
}  // namespace platform
