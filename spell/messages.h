// Messages of the spelling engine that the user sees, shown through the dialog service.
#pragma once

#include <string>

#include "platform/base/dialogs.h"

namespace spell {

// Shows `text` (1252) in a message box with an OK button when a dialog service is
// installed; engine code running without one (tools, engine tests) shows nothing.
void ShowSpellMessage(const std::string& text, platform::MessageKind kind);

}  // namespace spell
