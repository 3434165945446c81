// "Which Meal?": the meal type of a recipe added to the meal plan, one of eleven choices.
#pragma once

#include <array>

#include "app/ui/trace_form.h"
#include "platform/ui/stdctrls.h"
#include "planning/meal_plan.h"

namespace app {

class Tmealtype : public TTraceForm {
 public:
  explicit Tmealtype(platform::TComponent* owner);

  std::array<platform::TRadioButton*, planning::kMealTypeCount> r{};  // r1..r11
  platform::TCheckBox* CheckBox1;  // "Don't show this box again": hidden, never checked
  platform::TButton* OKBtn;

  // The checked choice as a meal type 1..11; 0 when none is checked.
  int CheckedType() const;
};

}  // namespace app
