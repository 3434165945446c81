// Holding the program's windows still while work runs (see input_hold.h).
#include "platform/ui/input_hold.h"

#include "platform/ui/forms.h"
#include "platform/ui/modal_gate.h"

namespace platform {

TInputHold::TInputHold(TForm* front)
    : gate_(std::make_unique<ModalGate>(front != nullptr ? front->Widget() : nullptr)) {}

TInputHold::~TInputHold() = default;

}  // namespace platform
