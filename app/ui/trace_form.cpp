// Forms that leave a line in the trace file when destroyed.
#include "app/ui/trace_form.h"

#include "app/trace.h"

namespace app {

TTraceForm::TTraceForm(platform::TComponent* owner, std::string traceName)
    : platform::TForm(owner), traceName_(std::move(traceName)) {}

TTraceForm::~TTraceForm() { TraceDestroying(traceName_); }

}  // namespace app
