// The card chooser: the checked button gives the print run its starting card position.
#include "app/ui/avery_setup.h"

#include <cstdint>

#include "app/ui/print_form_links.h"

namespace app {

using namespace platform;

namespace {
// Positions handed to SetCardPosition, counted from the top of the sheet.
constexpr std::uint16_t kTopCard = 1, kMiddleCard = 2, kBottomCard = 3;
}

TAverySetup::TAverySetup(TComponent* owner) : TTraceForm(owner, "AverySetup") {
  Events().Add<TNotifyEvent>("FormActivate", [this](TObject* s) { FormActivate(s); });
  Events().Add<TNotifyEvent>("r1Click", [this](TObject* s) { r1Click(s); });
  Events().Add<TNotifyEvent>("OKBtnClick", [this](TObject* s) { OKBtnClick(s); });
  LoadLayout("AVERYSETUP");
  OKBtn = Find<TBitBtn>("OKBtn");
  CancelBtn = Find<TBitBtn>("CancelBtn");
  GroupBox1 = Find<TGroupBox>("GroupBox1");
  r1 = Find<TRadioButton>("r1");
  r2 = Find<TRadioButton>("r2");
  r3 = Find<TRadioButton>("r3");
}

void TAverySetup::FormActivate(TObject*) {
  // Each activation starts again from the top card, dropping the choice made last time.
  r1->SetChecked(true);
  // A 4x6 sheet hides the middle button; r1 has just been checked, so the hidden r2 is not left as
  // the choice.
  r2->SetVisible(CurrentPaperMode() != recipe::PaperMode::Card4x6);
}

void TAverySetup::r1Click(TObject*) { TakeCardPosition(); }

void TAverySetup::OKBtnClick(TObject*) { TakeCardPosition(); }

void TAverySetup::TakeCardPosition() {
  // r3 wins over r2, and otherwise the top card is used: with r2 checked, the position is 2.
  const std::uint16_t position = r3->Checked() ? kBottomCard : r2->Checked() ? kMiddleCard : kTopCard;
  // With no SetCardPosition link set, the choice goes nowhere.
  if (PrintFormLinks().SetCardPosition) PrintFormLinks().SetCardPosition(position);
}

}  // namespace app
