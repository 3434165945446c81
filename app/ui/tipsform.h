// The "Tip of the Day" dialog: one tip at a time from the tips file, stepping forwards
// and backwards, and the switch that shows it at start-up.
#pragma once

#include "app/ui/trace_form.h"
#include "platform/ui/image.h"
#include "platform/ui/stdctrls.h"

namespace app {

class Ttips : public TTraceForm {
 public:
  explicit Ttips(platform::TComponent* owner);
  platform::TPanel* Panel1;
  platform::TPanel* Shape1;
  platform::TImage* Image1;
  platform::TLabel* Label1;
  platform::TMemo* tipmemo;
  platform::TButton* Button1;
  platform::TButton* Button2;
  platform::TButton* Button3;
  platform::TCheckBox* showonstart;

  // Shows the tip TipNumber; closes at once when there is no tips file.
  void FormActivate(platform::TObject* Sender);
  void Button1Click(platform::TObject* Sender);  // OK
  void Button2Click(platform::TObject* Sender);  // next
  void Button3Click(platform::TObject* Sender);  // previous
  // "Show Tips at Startup" into the settings (not after the tips file was missing).
  void KeepStartupSwitch();

 private:
  void ShowTip();
  bool tipsMissing_ = false;  // the tips file could not be read: tips are off
  bool activated_ = false;     // shown and activated; cleared as the dialog closes
};

}  // namespace app
