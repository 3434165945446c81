// Menu shortcuts in the key chain: tried before the form's preview and the control's own
// keys (also keys an edit would take itself), the control's pop-up menus before the form's
// menu, parents' OnClick first, a control that claims every key keeps it, and an Alt letter
// reaches a control that shows it before the menu bar.
#include <gtest/gtest.h>

#include <QMenu>

#include <algorithm>
#include <memory>

#include "platform/testing/ui_testing.h"
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"

namespace platform {
namespace {

using namespace platform::testing;

// A custom control that asks for every key.
class TGreedy : public TCustomControl {
 public:
  explicit TGreedy(TComponent* owner) : TCustomControl(owner) {}
  std::vector<std::string> keys;
  LRESULT WndProc(UINT msg, WPARAM w, LPARAM l) override {
    if (msg == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
    if (msg == WM_KEYDOWN) keys.push_back(std::to_string(w));
    return TCustomControl::WndProc(msg, w, l);
  }
};

const char* const kLayout = R"(object F: TF
  ClientWidth = 300
  ClientHeight = 120
  KeyPreview = True
  Menu = Main
  OnKeyDown = FormKeyDown
  object Main: TMainMenu
    object Edit1: TMenuItem
      Caption = '&Edit'
      OnClick = EditMenuClick
      object Copy1: TMenuItem
        Caption = '&Copy'
        ShortCut = 'Ctrl+C'
        OnClick = CopyClick
      end
      object Mark1: TMenuItem
        Caption = '&Mark'
        ShortCut = 'Ctrl+M'
        Enabled = False
        OnClick = MarkClick
      end
      object Find1: TMenuItem
        Caption = 'Find'
        ShortCut = 'F3'
        OnClick = FindClick
      end
    end
  end
  object Pop: TPopupMenu
    object Again1: TMenuItem
      Caption = 'Again'
      ShortCut = 'F3'
      OnClick = AgainClick
    end
  end
  object Name: TEdit
    Left = 8
    Top = 8
    Text = 'Apple'
    OnKeyDown = EditKeyDown
  end
  object Other: TEdit
    Left = 8
    Top = 40
    PopupMenu = Pop
  end
  object EditIt: TButton
    Left = 8
    Top = 80
    Caption = '&Edit it'
    OnClick = EditItClick
  end
end
)";

class KeyChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr);
    auto note = [this](const char* what) { return [this, what](TObject*) { log.push_back(what); }; };
    form->Events().Add<TNotifyEvent>("EditMenuClick", note("edit menu"));
    form->Events().Add<TNotifyEvent>("CopyClick", note("copy"));
    form->Events().Add<TNotifyEvent>("MarkClick", note("mark"));
    form->Events().Add<TNotifyEvent>("FindClick", note("find"));
    form->Events().Add<TNotifyEvent>("AgainClick", note("again"));
    form->Events().Add<TNotifyEvent>("EditItClick", note("edit it"));
    // The Ctrl and Alt keys' own presses are left out of the log.
    form->Events().Add<TKeyEvent>("FormKeyDown", [this](TObject*, std::uint16_t& k, TShiftState) {
      if (k != VK_CONTROL && k != VK_MENU) log.push_back("form key " + std::to_string(k));
    });
    form->Events().Add<TKeyEvent>("EditKeyDown", [this](TObject*, std::uint16_t& k, TShiftState) {
      if (k != VK_CONTROL && k != VK_MENU) log.push_back("edit key " + std::to_string(k));
    });
    form->LoadLayoutText(kLayout);
    form->Show();
    ProcessPending();
  }
  void TearDown() override {
    form.reset();
    ProcessPending();
  }
  std::unique_ptr<TForm> form;
  std::vector<std::string> log;
};

TEST_F(KeyChainTest, AShortcutComesBeforeThePreviewAndTheControl) {
  form->Find<TEdit>("Name")->SetFocus();
  ProcessPending();
  PressKey('C', ssCtrl);  // an edit would copy; the menu has the key
  EXPECT_EQ(log, (std::vector<std::string>{"edit menu", "copy"}));
  log.clear();
  PressKey('X', ssCtrl);  // no shortcut: preview, then the control
  EXPECT_EQ(log, (std::vector<std::string>{"form key 88", "edit key 88"}));
  log.clear();
  PressKey('M', ssCtrl);  // a disabled item takes its key and does nothing
  EXPECT_EQ(log, (std::vector<std::string>{"edit menu"}));
}

// Alt+letter goes to the control that shows the letter before the menu bar's item of that
// letter, and to the menu bar only while no showing, enabled control shows it.
TEST_F(KeyChainTest, AltLetterReachesAControlBeforeTheMenuBar) {
  auto* button = form->Find<TButton>("EditIt");
  QMenu* menu = form->Find<TMainMenu>("Main")->FindItem("Edit1")->SubMenu();
  form->Find<TEdit>("Name")->SetFocus();
  ProcessPending();
  PressKey('E', ssAlt);
  ProcessPending();
  EXPECT_EQ(log, (std::vector<std::string>{"edit it"}));
  EXPECT_FALSE(menu->isVisible());
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "hidden" : "disabled");
    log.clear();
    button->SetEnabled(hidden);
    button->SetVisible(!hidden);
    PressKey('E', ssAlt);
    ProcessPending();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(std::count(log.begin(), log.end(), "edit it"), 0);
    menu->close();
    ProcessPending();
  }
}

TEST_F(KeyChainTest, TheControlsPopupMenuComesBeforeTheFormsMenu) {
  form->Find<TEdit>("Other")->SetFocus();
  ProcessPending();
  PressKey(VK_F1 + 2);
  EXPECT_EQ(log, (std::vector<std::string>{"again"}));
  log.clear();
  form->Find<TEdit>("Name")->SetFocus();
  ProcessPending();
  PressKey(VK_F1 + 2);
  EXPECT_EQ(log, (std::vector<std::string>{"edit menu", "find"}));
}

TEST_F(KeyChainTest, AControlThatClaimsEveryKeyKeepsIt) {
  auto* greedy = new TGreedy(form.get());
  greedy->SetParent(form.get());
  greedy->SetBounds(150, 8, 100, 60);
  greedy->SetFocus();
  ProcessPending();
  PressKey('C', ssCtrl);
  EXPECT_EQ(greedy->keys, (std::vector<std::string>{"17", "67"}));  // Ctrl, then C
  EXPECT_EQ(std::count(log.begin(), log.end(), "copy"), 0);
}

// Arrows on a radio button move among the radio buttons of its parent and check the one
// they reach, wrapping round, also when none was checked before (a choice asked afresh)
// or when the focused one is not the checked one; each button checked so is clicked.
TEST(RadioArrowsTest, ArrowsCheckTheRadioButtonTheyReach) {
  TForm form(nullptr);
  std::vector<std::string> clicks;
  form.Events().Add<TNotifyEvent>("Clicked", [&](TObject* s) { clicks.push_back(static_cast<TControl*>(s)->Name()); });
  form.LoadLayoutText(R"(object F: TF
  ClientWidth = 200
  ClientHeight = 120
  object A: TRadioButton
    Top = 8
    Caption = 'A'
    OnClick = Clicked
  end
  object B: TRadioButton
    Top = 32
    Caption = 'B'
    OnClick = Clicked
  end
  object C: TRadioButton
    Top = 56
    Caption = 'C'
    OnClick = Clicked
  end
  object OK: TButton
    Top = 88
    Caption = 'OK'
  end
end
)");
  auto* a = form.Find<TRadioButton>("A");
  auto* b = form.Find<TRadioButton>("B");
  auto* c = form.Find<TRadioButton>("C");
  form.Show();
  a->SetFocus();
  ProcessPending();
  PressKey(VK_DOWN);
  EXPECT_EQ(Screen().ActiveControl(), b);
  EXPECT_TRUE(b->Checked());
  PressKey(VK_RIGHT);
  EXPECT_TRUE(c->Checked());
  EXPECT_FALSE(b->Checked());
  PressKey(VK_DOWN);  // round to the first
  EXPECT_TRUE(a->Checked());
  PressKey(VK_UP);
  EXPECT_TRUE(c->Checked());
  EXPECT_EQ(clicks, (std::vector<std::string>{"B", "C", "A", "C"}));
  // The focus on an unchecked button (the checked one is elsewhere): the arrow checks too.
  b->SetFocus();
  ProcessPending();
  PressKey(VK_UP);
  EXPECT_EQ(Screen().ActiveControl(), a);
  EXPECT_TRUE(a->Checked());
  EXPECT_FALSE(c->Checked());
}

// An Alt+letter on a radio button or check box presses it as a click of the mouse does:
// the same state, the focus, and its OnClick run once (the handler sees the new state).
TEST(AcceleratorPressTest, AltLetterPressesAsTheMouseDoes) {
  TForm form(nullptr);
  std::vector<std::string> clicks;
  form.Events().Add<TNotifyEvent>("Clicked", [&](TObject* s) {
    auto* c = static_cast<TControl*>(s);
    bool on = false;
    if (auto* r = dynamic_cast<TRadioButton*>(c)) on = r->Checked();
    if (auto* b = dynamic_cast<TCheckBox*>(c)) on = b->Checked();
    clicks.push_back(c->Name() + (on ? " on" : " off"));
  });
  form.LoadLayoutText(R"(object F: TF
  ClientWidth = 200
  ClientHeight = 120
  object Printer: TRadioButton
    Top = 8
    Caption = '&Printer'
    Checked = True
    OnClick = Clicked
  end
  object File: TRadioButton
    Top = 32
    Caption = '&File'
    OnClick = Clicked
  end
  object Collate: TCheckBox
    Top = 56
    Caption = 'C&ollate'
    OnClick = Clicked
  end
  object Name: TEdit
    Top = 88
  end
end
)");
  form.Show();
  form.Find<TEdit>("Name")->SetFocus();
  ProcessPending();
  struct Step {
    const char* control;
    char letter;
  };
  const Step steps[] = {{"File", 'F'}, {"Printer", 'P'}, {"Printer", 'P'}, {"Collate", 'O'}, {"Collate", 'O'}};
  // Once by the mouse, once by the letter: the same clicks, states and focus each time.
  std::vector<std::string> byMouse;
  for (const bool letters : {false, true}) {
    SCOPED_TRACE(letters ? "letters" : "mouse");
    form.Find<TRadioButton>("Printer")->SetChecked(true);
    form.Find<TCheckBox>("Collate")->SetChecked(false);
    clicks.clear();
    for (const Step& step : steps) {
      auto* c = form.Find<TWinControl>(step.control);
      if (letters) PressKey(step.letter, ssAlt);
      else Click(c, 6, 8);
      ProcessPending();
      EXPECT_EQ(Screen().ActiveControl(), c) << step.control;
    }
    if (!letters) byMouse = clicks;
    else EXPECT_EQ(clicks, byMouse);
  }
  EXPECT_EQ(byMouse, (std::vector<std::string>{"File on", "Printer on", "Printer on", "Collate on", "Collate off"}));
  EXPECT_TRUE(form.Find<TRadioButton>("Printer")->Checked());
  EXPECT_FALSE(form.Find<TRadioButton>("File")->Checked());
}

}  // namespace
}  // namespace platform
