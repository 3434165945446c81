#include "spell/messages.h"

#include <stdexcept>

namespace spell {

// If Dialogs() throws std::logic_error, no service is installed and the message is dropped; the
// box's caption is empty.
void ShowSpellMessage(const std::string& text, platform::MessageKind kind) {
  platform::DialogService* service = nullptr;
  try {
    service = &platform::Dialogs();
  } catch (const std::logic_error&) {
    return;  // no dialog service installed
  }
  service->MessageBox(text, "", kind, platform::MessageButtons::OK);
}

}  // namespace spell
