// The private folders at start-up (see startup_folders.h).
#include "app/startup_folders.h"

#include <cstdio>
#include <exception>

#include "platform/base/dialogs.h"
#include "platform/base/folders.h"
#include "platform/base/scratch.h"

namespace app {

bool CheckStartupFolders(platform::DialogService* dialogs) {
  std::string work;
  try {
    platform::SettingsFolder();
    work = platform::WorkFolder();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Brimvale could not start: %s\n", e.what());
    if (dialogs != nullptr)
      dialogs->MessageBox(e.what(), kStartupFailureCaption, platform::MessageKind::Error,
                          platform::MessageButtons::OK);
    return false;
  }
  platform::RemoveAbandonedScratch(work);
  return true;
}

}  // namespace app
