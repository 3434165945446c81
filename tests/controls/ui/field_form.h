// The entry-field test form: built from the FIELDTESTFORM layout, which holds one field of
// every data type and the masks of the application's forms.
#pragma once

#include <memory>
#include <string>

#include "controls/ui/picture_field.h"
#include "platform/testing/ui_testing.h"
#include "platform/ui/forms.h"

namespace controls::testing {

class FieldTestForm : public platform::TForm {
 public:
  FieldTestForm() : platform::TForm(nullptr) {
    RegisterEntryFieldClasses();
    LoadLayout("FIELDTESTFORM");
  }
  TOvcBaseEntryField* Field(const std::string& name) { return Find<TOvcBaseEntryField>(name); }
  TOvcPictureField* Picture(const std::string& name) { return Find<TOvcPictureField>(name); }
  TOvcNumericField* Numeric(const std::string& name) { return Find<TOvcNumericField>(name); }
  TOvcController* Controller() { return Find<TOvcController>("OvcController1"); }

  // Focuses the field (its text selected, as on entry by Tab) and types `text`.
  void TypeInto(const std::string& name, const std::string& text) {
    Field(name)->SetFocus();
    platform::testing::ProcessPending();
    platform::testing::TypeText(text);
  }
};

}  // namespace controls::testing
