// The card chooser: on which card of a sheet of index cards the next recipe card is printed
// (top, middle or bottom of a 3x5 sheet; top or bottom of a 4x6 sheet).
#pragma once

#include "app/ui/trace_form.h"
#include "platform/ui/stdctrls.h"

namespace app {

class TAverySetup : public TTraceForm {
 public:
  explicit TAverySetup(platform::TComponent* owner);

  platform::TBitBtn* OKBtn;
  platform::TBitBtn* CancelBtn;
  platform::TGroupBox* GroupBox1;
  platform::TRadioButton* r1;
  platform::TRadioButton* r2;
  platform::TRadioButton* r3;

  // Starts at the top card; a 4x6 sheet has no middle card.
  void FormActivate(platform::TObject* Sender);
  // The checked button becomes the card position.
  void r1Click(platform::TObject* Sender);
  void OKBtnClick(platform::TObject* Sender);

 private:
  void TakeCardPosition();
};

}  // namespace app
