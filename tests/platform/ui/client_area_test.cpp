// Children of a custom control: placed in its client coordinates (inside a border), moved
// by ScrollWindow with the scrolled area, and reached by the mouse where they show.
#include <gtest/gtest.h>

#include <QWidget>

#include <memory>

#include "platform/testing/ui_testing.h"
#include "platform/ui/forms.h"
#include "platform/ui/messaging.h"
#include "platform/ui/stdctrls.h"

namespace platform {
namespace {

using namespace platform::testing;

// A bordered custom control that scrolls its content (and its children) by 10 pixels a
// line, as a table with a cell editor does.
class TScroller : public TCustomControl {
 public:
  explicit TScroller(TComponent* owner) : TCustomControl(owner) { SetBorderStyle(TBorderStyle::bsSingle); }
  int offset = 0;
  LRESULT WndProc(UINT msg, WPARAM w, LPARAM l) override {
    if (msg == WM_VSCROLL && LOWORD(w) == SB_LINEDOWN) {
      offset += 10;
      ScrollWindow(Handle(), 0, -10, nullptr);
      return 0;
    }
    return TCustomControl::WndProc(msg, w, l);
  }

 protected:
  void Paint() override {
    Canvas()->Brush.Color = clWindow;
    Canvas()->FillRect(ClientRect());
  }
};

// Where the control's window sits in the form's client area.
QPoint InForm(TControl* c, TForm* form) { return c->Widget()->mapTo(form->ClientWidget(), QPoint(0, 0)); }

class ClientAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr);
    form->SetClientSize(300, 200);
    scroller = new TScroller(form.get());
    scroller->SetParent(form.get());
    scroller->SetBounds(20, 10, 200, 150);
    edit = new TEdit(scroller);
    edit->SetParent(scroller);
    edit->SetBounds(0, 0, 80, 21);
    inner = new TEdit(scroller);
    inner->SetParent(scroller);
    inner->SetBounds(5, 60, 80, 21);
    form->Show();
    ProcessPending();
  }
  void TearDown() override {
    form.reset();
    ProcessPending();
  }
  std::unique_ptr<TForm> form;
  TScroller* scroller;
  TEdit* edit;
  TEdit* inner;
};

TEST_F(ClientAreaTest, ChildrenSitInTheClientAreaInsideTheBorder) {
  ASSERT_EQ(scroller->ClientOffset().X, 2);
  EXPECT_EQ(InForm(edit, form.get()), QPoint(22, 12));   // client (0,0) is past the border
  EXPECT_EQ(InForm(inner, form.get()), QPoint(27, 72));
  EXPECT_EQ(edit->Left(), 0);  // the control keeps client coordinates
  // A border taken away moves the children with the client area.
  scroller->SetBorderStyle(TBorderStyle::bsNone);
  EXPECT_EQ(InForm(edit, form.get()), QPoint(20, 10));
  scroller->SetBorderStyle(TBorderStyle::bsSingle);
  EXPECT_EQ(InForm(edit, form.get()), QPoint(22, 12));
}

TEST_F(ClientAreaTest, AlignedChildFillsTheClientAreaOnly) {
  auto* panel = new TPanel(scroller);
  panel->SetParent(scroller);
  panel->SetAlign(TAlign::alClient);
  EXPECT_EQ(panel->BoundsRect(), (TRect{0, 0, 196, 146}));
  EXPECT_EQ(InForm(panel, form.get()), QPoint(22, 12));
}

TEST_F(ClientAreaTest, ScrollWindowMovesTheChildrenWithTheContent) {
  SendMessage(scroller->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  ProcessPending();
  EXPECT_EQ(scroller->offset, 10);
  EXPECT_EQ(inner->Top(), 50);
  EXPECT_EQ(InForm(inner, form.get()), QPoint(27, 62));
  EXPECT_EQ(edit->Top(), -10);
  // A part of the area scrolled alone leaves the children where they are.
  TRect part{0, 0, 100, 40};
  ScrollWindow(scroller->Handle(), 0, -5, &part);
  EXPECT_EQ(inner->Top(), 50);
}

TEST_F(ClientAreaTest, TheMouseReachesAChildWhereItShows) {
  edit->SetFocus();
  Click(inner, 10, 10);
  ProcessPending();
  EXPECT_TRUE(inner->Focused());
  EXPECT_EQ(form->ActiveControl(), inner);
}

}  // namespace
}  // namespace platform
