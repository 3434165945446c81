// Program entry. Until the main window exists the program hands the cookbook store its
// services, fills the data folder from the installed resources (telling on stderr what
// could not be copied), reports its version and the folders it uses, then ends.
#include <cstdio>

#include "app/cookbook_zip.h"
#include "platform/base/datadir_fill.h"
#include "platform/base/folders.h"
#include "platform/base/version.h"

int main() {
  app::InstallCookbookServices();
  for (const platform::DataFillProblem& problem : platform::FillDataFolder().problems)
    std::fprintf(stderr, "%s\n", platform::DescribeDataFillProblem(problem).c_str());
  std::printf("%s %s\n", platform::kProgramName, platform::kProgramVersion);
  std::printf("Data folder:     %s\n", platform::DataFolder().c_str());
  std::printf("Settings folder: %s\n", platform::SettingsFolder().c_str());
  std::printf("Work folder:     %s\n", platform::WorkFolder().c_str());
  return 0;
}
