// Program entry. Until the main window exists the program hands the cookbook store its
// services, reports its version and the folders it uses, then ends.
#include <cstdio>

#include "app/cookbook_zip.h"
#include "platform/base/folders.h"
#include "platform/base/version.h"

int main() {
  app::InstallCookbookServices();
  std::printf("%s %s\n", platform::kProgramName, platform::kProgramVersion);
  std::printf("Data folder:     %s\n", platform::DataFolder().c_str());
  std::printf("Settings folder: %s\n", platform::SettingsFolder().c_str());
  std::printf("Work folder:     %s\n", platform::WorkFolder().c_str());
  return 0;
}
