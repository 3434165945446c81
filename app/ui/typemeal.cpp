// The meal type dialog (see typemeal.h).
#include "app/ui/typemeal.h"

#include <string>

namespace app {

using namespace platform;

Tmealtype::Tmealtype(TComponent* owner) : TTraceForm(owner, "MealType") {
  LoadLayout("MEALTYPE");
  for (size_t i = 0; i < r.size(); ++i) r[i] = Find<TRadioButton>("r" + std::to_string(i + 1));
  CheckBox1 = Find<TCheckBox>("CheckBox1");
  OKBtn = Find<TButton>("OKBtn");
  // The dialog comes on every "Add": its "don't show" choice is never offered.
  CheckBox1->SetChecked(false);
  CheckBox1->SetVisible(false);
}

int Tmealtype::CheckedType() const {
  for (size_t i = 0; i < r.size(); ++i)
    if (r[i]->Checked()) return int(i) + 1;
  return 0;
}

}  // namespace app
