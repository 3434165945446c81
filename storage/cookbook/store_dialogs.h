// The store's questions and notices, through the program's dialog service.
#pragma once

#include <string>

#include "platform/base/dialogs.h"

namespace storage {

// A question with Yes and No (a confirmation unless told otherwise); true for Yes.
inline bool AskYesNo(const std::string& text,
                     platform::MessageKind kind = platform::MessageKind::Confirmation) {
  return platform::Dialogs().MessageBox(text, "", kind,
                                        platform::MessageButtons::YesNo) ==
         platform::DialogResult::Yes;
}

// A notice with OK only.
inline void TellUser(const std::string& text) {
  platform::Dialogs().MessageBox(text, "", platform::MessageKind::Information,
                                 platform::MessageButtons::OK);
}

}  // namespace storage
