/*
 * Builds the sort order dialog from its "SORTBYFORM" layout. On each activation it checks the
 * radio button that matches storage::SortKeyNr. The caller then reads ChosenKey to learn which key
 * number the user picked.
 */
#include "app/ui/sortbyform.h"

#include "platform/ui/accelerators.h"
#include "storage/cookbook/cookbook_state.h"

namespace app {

using namespace platform;

Tsortbyform::Tsortbyform(TComponent* owner) : TTraceForm(owner, "SortByForm") {
  Events().Add<TNotifyEvent>("FormActivate", [this](TObject* s) { FormActivate(s); });
  LoadLayout("SORTBYFORM");
  Panel1 = Find<TPanel>("Panel1");
  Label1 = Find<TLabel>("Label1");
  Label2 = Find<TLabel>("Label2");
  Panel2 = Find<TPanel>("Panel2");
  Sort1 = Find<TRadioButton>("Sort1");
  sort2 = Find<TRadioButton>("sort2");
  sort3 = Find<TRadioButton>("sort3");
  OKBtn = Find<TButton>("OKBtn");
  CancelBtn = Find<TButton>("CancelBtn");
}

// Runs when the form shows: the choice made stays while the form is up.
void Tsortbyform::FormActivate(TObject*) {
  // The heading is read again on every activation, so a renamed third key shows without the form
  // being rebuilt.
  sort3->SetCaption(LiteralCaption(storage::ThirdKeyHeading));
  Sort1->SetChecked(storage::SortKeyNr == 1);
  sort2->SetChecked(storage::SortKeyNr == 2);
  sort3->SetChecked(storage::SortKeyNr == 3);
}

int16_t Tsortbyform::ChosenKey() const {
  if (Sort1->Checked()) return 1;
  if (sort2->Checked()) return 2;
  if (sort3->Checked()) return 3;
  // This is reached when SortKeyNr was outside 1..3 and the user checked nothing.
  return 0;
}

}  // namespace app
