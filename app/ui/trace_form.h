// The base of the program's forms: a form that writes "Destroying <its trace name>" to
// the trace file when it is destroyed (while tracing is on).
#pragma once

#include <string>

#include "platform/ui/forms.h"

namespace app {

class TTraceForm : public platform::TForm {
 public:
  TTraceForm(platform::TComponent* owner, std::string traceName);
  ~TTraceForm() override;

 private:
  std::string traceName_;
};

}  // namespace app
