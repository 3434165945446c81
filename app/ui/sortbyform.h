// The browser sort order dialog: by name, by category or by the third key.
#pragma once

#include <cstdint>

#include "app/ui/trace_form.h"
#include "platform/ui/stdctrls.h"

namespace app {

class Tsortbyform : public TTraceForm {
 public:
  explicit Tsortbyform(platform::TComponent* owner);

  platform::TPanel* Panel1;
  platform::TLabel* Label1;
  platform::TLabel* Label2;
  platform::TPanel* Panel2;
  platform::TRadioButton* Sort1;
  platform::TRadioButton* sort2;
  platform::TRadioButton* sort3;
  platform::TButton* OKBtn;
  platform::TButton* CancelBtn;

  // The third button takes the third key's heading; the button of the key in use is
  // checked (none while the filter key is in use).
  void FormActivate(platform::TObject* Sender);
  // The key of the checked button (1..3), 0 when none is checked.
  int16_t ChosenKey() const;
};

}  // namespace app
