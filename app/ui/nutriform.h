// The excluded-ingredients window: the lines the last nutrition calculation wrote for
// the ingredients it left out.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/extctrls.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

namespace app {

class TNutriForm : public platform::TForm {
 public:
  explicit TNutriForm(platform::TComponent* owner);
  ~TNutriForm() override;

  platform::TScrollBox* ScrollBox1;
  platform::TListBox* IngredientList;

  void FormActivate(platform::TObject* Sender);
};

}  // namespace app
