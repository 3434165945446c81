// The first focus of a shown form: the first control in tab order that can take it, however
// the layout declares its controls, or the form's active control when one is set; Tab then
// walks on in tab order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/ui_testing.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"
#include "test_form.h"

namespace platform::test {
namespace {

using namespace platform::testing;

// FOCUSFORM declares its controls out of tab order; the lowest tab orders are a control that
// is no tab stop, a disabled one and a hidden one.
class FirstFocusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseSourceLayouts();
    form = std::make_unique<TForm>(nullptr);
    form->LoadLayout("FOCUSFORM");
    start = form->Find<TEdit>("StartEdit");
    middle = form->Find<TEdit>("MiddleEdit");
    end = form->Find<TButton>("EndButton");
    ASSERT_TRUE(start != nullptr && middle != nullptr && end != nullptr);
  }
  void TearDown() override {
    form.reset();
    ProcessPending();
  }
  // Shown and active: under an X server a window shown again is activated a few events later
  // (longer on a busy machine), and no control has the focus before.
  void ShowAndSettle() {
    form->Show();
    ProcessPending();
    RunLoopUntil([this] { return Screen().ActiveForm() == form.get(); }, kActivationMs);
  }
  static constexpr int kActivationMs = kConditionMs;
  std::unique_ptr<TForm> form;
  TEdit* start = nullptr;
  TEdit* middle = nullptr;
  TButton* end = nullptr;
};

TEST_F(FirstFocusTest, FirstFocusGoesByTabOrderAndTabWalksOn) {
  std::vector<std::string> entered;
  for (TWinControl* c : {static_cast<TWinControl*>(start), static_cast<TWinControl*>(middle),
                         static_cast<TWinControl*>(end)})
    c->OnEnter = [&entered, c](TObject*) { entered.push_back(c->Name()); };
  ShowAndSettle();
  EXPECT_TRUE(start->Focused());
  EXPECT_EQ(form->ActiveControl(), start);
  EXPECT_EQ(entered, std::vector<std::string>{"StartEdit"});  // no control entered on the way
  std::vector<TWinControl*> expected = {middle, end, start};  // wraps round past the skipped ones
  for (TWinControl* c : expected) {
    PressKey(VK_TAB);
    EXPECT_TRUE(c->Focused()) << c->Name();
  }
  EXPECT_EQ(entered, (std::vector<std::string>{"StartEdit", "MiddleEdit", "EndButton", "StartEdit"}));
}

TEST_F(FirstFocusTest, ActiveControlWinsWhenItCanTakeTheFocus) {
  form->SetActiveControl(middle);
  ShowAndSettle();
  EXPECT_TRUE(middle->Focused());
  PressKey(VK_TAB);
  EXPECT_TRUE(end->Focused());

  // One that cannot take the focus leaves the first focus to the tab order.
  TForm other(nullptr);
  other.LoadLayout("FOCUSFORM");
  auto* disabled = other.Find<TEdit>("DisabledEdit");
  other.SetActiveControl(disabled);
  other.Show();
  ProcessPending();
  EXPECT_TRUE(other.Find<TEdit>("StartEdit")->Focused());
}

TEST_F(FirstFocusTest, ShowAndActivateHandlersMayMoveTheFirstFocus) {
  form->OnActivate = [&](TObject*) { end->SetFocus(); };
  ShowAndSettle();
  EXPECT_TRUE(end->Focused());

  TForm other(nullptr);
  other.LoadLayout("FOCUSFORM");
  auto* otherMiddle = other.Find<TEdit>("MiddleEdit");
  other.OnShow = [&](TObject*) { otherMiddle->SetFocus(); };
  other.Show();
  ProcessPending();
  EXPECT_TRUE(otherMiddle->Focused());
}

TEST_F(FirstFocusTest, ShownAgainTheFormKeepsItsLastControl) {
  ShowAndSettle();
  middle->SetFocus();
  form->Hide();
  ProcessPending();
  ShowAndSettle();
  EXPECT_TRUE(middle->Focused());
}

// A late activation from the window manager can reach a form that has just hidden (its
// modal loop ended while a nested form was closing); the control Qt focuses then is not the
// user's, and the form shown again goes on where the user left it.
TEST_F(FirstFocusTest, AFocusWhileHiddenIsNotKept) {
  ShowAndSettle();
  middle->SetFocus();
  form->Hide();
  ProcessPending();
  form->FocusArrived(end);  // the layer's notice of that late focus
  ShowAndSettle();
  EXPECT_TRUE(middle->Focused());
}

TEST_F(FirstFocusTest, ModalFormStartsOnItsFirstControlInTabOrder) {
  TWinControl* focused = nullptr;
  WhenIdle([&] {
    focused = Screen().ActiveControl();
    form->ModalResult = mrCancel;
  });
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_EQ(focused, start);
}

}  // namespace
}  // namespace platform::test
