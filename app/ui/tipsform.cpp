// The tip of the day over the tips file (app/tips.h).
#include "app/ui/tipsform.h"

#include <algorithm>

#include "app/program_state.h"
#include "app/tips.h"

namespace app {

using namespace platform;

Ttips::Ttips(TComponent* owner) : TTraceForm(owner, "Tips") {
  RegisterImageClass();
  Events().Add<TNotifyEvent>("FormActivate", [this](TObject* s) { FormActivate(s); });
  Events().Add<TNotifyEvent>("Button1Click", [this](TObject* s) { Button1Click(s); });
  Events().Add<TNotifyEvent>("Button2Click", [this](TObject* s) { Button2Click(s); });
  Events().Add<TNotifyEvent>("Button3Click", [this](TObject* s) { Button3Click(s); });
  LoadLayout("TIPS");
  Panel1 = Find<TPanel>("Panel1");
  Shape1 = Find<TPanel>("Shape1");
  Image1 = Find<TImage>("Image1");
  Label1 = Find<TLabel>("Label1");
  tipmemo = Find<TMemo>("tipmemo");
  Button1 = Find<TButton>("Button1");
  Button2 = Find<TButton>("Button2");
  Button3 = Find<TButton>("Button3");
  showonstart = Find<TCheckBox>("showonstart");
  // However the dialog is left (OK, Escape, the title bar's X), its switch is the setting.
  OnClose = [this](TObject*, TCloseAction&) {
    KeepStartupSwitch();
    activated_ = false;
  };
}

void Ttips::KeepStartupSwitch() {
  if (!tipsMissing_) Options.TipsOn = showonstart->Checked();
}

void Ttips::ShowTip() {
  tipmemo->Lines().Clear();
  tipmemo->SetText(ReadTip(TipNumber));
}

// Once per showing: the window becoming active again (after a click elsewhere) neither
// moves on to another tip nor puts the switch back.
void Ttips::FormActivate(TObject*) {
  if (activated_) return;
  activated_ = true;
  ShowTip();
  tipsMissing_ = TipNumber == 0;
  if (tipsMissing_) {
    ModalResult = mrOk;
    if (!Modal()) {
      activated_ = false;
      Hide();
    }
    return;
  }
  showonstart->SetChecked(Options.TipsOn);
  Button1->SetFocus();
}

void Ttips::Button1Click(TObject*) { KeepStartupSwitch(); }

void Ttips::Button2Click(TObject*) { ShowTip(); }

void Ttips::Button3Click(TObject*) {
  TipNumber = std::max(1, TipNumber - 2);
  ShowTip();
}

}  // namespace app
