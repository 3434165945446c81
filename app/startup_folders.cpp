// The private folders at start-up (see startup_folders.h).
#include "app/startup_folders.h"

#include <cstdio>
#include <exception>

#include "platform/base/dialogs.h"
#include "platform/base/folders.h"
#include "platform/base/scratch.h"

namespace app {

bool CheckStartupFolders(platform::DialogService* dialogs) {
  std::string folders[3];
  try {
    folders[0] = platform::SettingsFolder();
    folders[1] = platform::WorkFolder();
    folders[2] = platform::DataFolder();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Brimvale could not start: %s\n", e.what());
    if (dialogs != nullptr)
      dialogs->MessageBox(e.what(), kStartupFailureCaption, platform::MessageKind::Error,
                          platform::MessageButtons::OK);
    return false;
  }
  for (const std::string& folder : folders) platform::RemoveAbandonedScratch(folder);
  return true;
}

}  // namespace app
