// The word-count window: the words and the distinct words counted so far, and OK, which
// closes it (and, while a count runs, stops the count).
#pragma once

#include <cstdint>

#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

namespace spell {

class TWordForm : public platform::TForm {
 public:
  explicit TWordForm(platform::TComponent* owner);
  platform::TLabel* lblWords;
  platform::TLabel* lblUniqueWords;
  platform::TButton* btnOK;
  void ShowCounts(int32_t words, int32_t unique);
};

}  // namespace spell
